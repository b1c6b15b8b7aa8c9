// The message box's button.

#pragma once

class QWidget;

namespace tessellink {
class VistaButton;
}

// A button of the message box: the control library's command button, created
// as a new instance (enabled, Arial 8.25 pt), 80 pixels wide and
// msgBoxButtonHeight() high, on the light grey of the button bar.
tessellink::VistaButton *createMsgBoxButton(QWidget *parent);

// The height of such a button, in pixels.
int msgBoxButtonHeight();
