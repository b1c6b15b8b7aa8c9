// Bringing a window to the front.

#include "app/ui/common/foreground.h"

#include <QWidget>

bool forceForeground(QWidget *window)
{
    if (!window)
        return false;
    // window() is the top-level window, so passing a child widget raises its whole window.
    QWidget *top = window->window();
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (top->isMinimized())
        top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    top->raise();
    top->activateWindow();
    return top->isActiveWindow();
}
