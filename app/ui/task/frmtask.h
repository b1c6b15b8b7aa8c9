#pragma once

#include <QWidget>

// The task editor; closing it only hides it until `doUnload` is set.
class frmTask : public QWidget
{
    Q_OBJECT
public:
    explicit frmTask(QWidget *parent = nullptr);

    bool doUnload = false;

protected:
    void closeEvent(QCloseEvent *event) override;
};
