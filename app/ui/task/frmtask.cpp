#include "app/ui/task/frmtask.h"

#include <QCloseEvent>

frmTask::frmTask(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sumwright"));
}

void frmTask::closeEvent(QCloseEvent *event)
{
    if (!doUnload) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}
