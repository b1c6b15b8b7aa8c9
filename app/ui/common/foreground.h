// Bringing a window to the front.

#pragma once

class QWidget;

// Brings a window (or the window that holds a widget) to the front, restored
// when it was minimised, and asks the window system to activate it. True when
// it is the active window on return; the window system may activate it a
// moment later.
bool forceForeground(QWidget *window);
