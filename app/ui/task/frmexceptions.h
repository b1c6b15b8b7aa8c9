// The exceptions dialog of the task wizard: frmExceptions.

#pragma once

// The exceptions dialog of the task wizard: the location list editor over
// the wizard's task's exception list. It shows the exceptions when it opens
// and, however it is closed, stores its rows as the task's exceptions. The
// wizard is disabled while it is open. It deletes itself when closed. It has
// no parent widget: a child window of the disabled wizard would be disabled
// with it.

#include <QWidget>

class QLabel;
class LocationEditor;
class frmTask;

namespace tessellink {
class FrameXP;
class SEngine;
class VistaButton;
} // namespace tessellink

class frmExceptions : public QWidget
{
    Q_OBJECT
public:
    explicit frmExceptions(frmTask *wizard);
    ~frmExceptions() override;

    // Appends the exceptions of the wizard's task to the grid.
    void taskToGrid();

    LocationEditor *locationEditor() const { return m_locations; }
    tessellink::VistaButton *closeButton() const { return m_cmdClose; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void unload();

    frmTask *m_wizard;
    QLabel *m_lblWhere = nullptr;
    tessellink::FrameXP *m_fraGeneral = nullptr;
    LocationEditor *m_locations = nullptr;
    tessellink::VistaButton *m_cmdClose = nullptr;
    tessellink::SEngine *m_engine = nullptr;
    bool m_unloaded = false;
};
