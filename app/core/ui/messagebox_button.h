#pragma once

class QAbstractButton;
class QWidget;

// The buttons of the message box. A plain push button for now; the themed
// command button of the control library takes its place here.
QAbstractButton *createMsgBoxButton(QWidget *parent);

// The height of such a button, in pixels.
int msgBoxButtonHeight();
