#include "app/core/ui/messagebox_button.h"

#include <QPushButton>

QAbstractButton *createMsgBoxButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    // The box handles Enter itself, on the focused button only.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->resize(80, msgBoxButtonHeight());
    return button;
}

int msgBoxButtonHeight()
{
    return 23;
}
