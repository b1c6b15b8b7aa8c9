// The Delete and Enter keys of the program's grids.

#include "app/ui/common/gridkeys.h"

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QPointer>

void removeOnDeleteKey(tessellink::Grid *grid, tessellink::VistaButton *removeButton)
{
    constexpr qint16 deleteKey = 46;
    QObject::connect(grid, &tessellink::Grid::KeyDown, removeButton,
                     [button = QPointer<tessellink::VistaButton>(removeButton)](qint16 &keyCode, qint16 &shift) {
                         if (keyCode != deleteKey || shift != 0 || !button || !button->isEnabled())
                             return;
                         keyCode = 0;
                         emit button->Click();
                     });
}

void actOnEnterKey(tessellink::Grid *grid, std::function<void()> action)
{
    constexpr qint16 enterKey = 13;
    QObject::connect(grid, &tessellink::Grid::KeyDown, grid, [action = std::move(action)](qint16 &keyCode, qint16 &) {
        if (keyCode == enterKey)
            action();
    });
}

void actOnEnterKey(tessellink::XPText *field, std::function<void()> action)
{
    constexpr qint16 enterKey = 13;
    QObject::connect(
        field, &tessellink::XPText::KeyDown, field,
        [action = std::move(action)](qint16 &keyCode, qint16 &) {
            if (keyCode == enterKey)
                action();
        },
        Qt::DirectConnection);
}
