// The message box's button.

#include "app/ui/common/messagebox_button.h"

#include "app/ui/common/windowfit.h"
#include "tessellink/classfactory.h"
#include "tessellink/vistabutton.h"

tessellink::VistaButton *createMsgBoxButton(QWidget *parent)
{
    // The name the box gives its buttons; a new instance starts enabled, in
    // Arial, with this name as caption until the box sets its own.
    tessellink::Ambient ambient;
    ambient.displayName = QStringLiteral("VistaButton1");
    auto *button = tessellink::createControl<tessellink::VistaButton>(parent, ambient);
    button->resize(scaled(80), msgBoxButtonHeight());
    // Wherever the face leaves the surface uncovered, the bar's grey shows.
    button->setBackColor(0x00F0F0F0);
    return button;
}

int msgBoxButtonHeight()
{
    return scaled(23);
}
