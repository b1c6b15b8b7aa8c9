// The Delete and Enter keys of the program's grids, fields and buttons.

#include "app/ui/common/gridkeys.h"

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>

namespace {

// Enter on the button it watches presses it, as Space does.
class EnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events other than key presses pass on untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The cast holds because pressOnEnterKey installs this filter only on VistaButtons.
        auto *button = static_cast<tessellink::VistaButton *>(watched);
        event->accept();
        // An auto-repeated Enter is swallowed without a click, so holding the key presses once; a
        // disabled button swallows Enter too.
        if (!key->isAutoRepeat() && button->isEnabled())
            emit button->Click();
        return true;
    }
};

} // namespace

void removeOnDeleteKey(tessellink::Grid *grid, tessellink::VistaButton *removeButton)
{
    constexpr qint16 deleteKey = 46;
    // Because the button is the receiver, the connection ends when the button is destroyed; the
    // QPointer also turns null then.
    QObject::connect(grid, &tessellink::Grid::KeyDown, removeButton,
                     [button = QPointer<tessellink::VistaButton>(removeButton)](qint16 &keyCode, qint16 &shift) {
                         // Shift must be 0, so Shift+Delete or Ctrl+Delete goes to the grid as
                         // usual.
                         if (keyCode != deleteKey || shift != 0 || !button || !button->isEnabled())
                             return;
                         // The key code the grid passes by reference is cleared before the click
                         // is emitted.
                         keyCode = 0;
                         emit button->Click();
                     });
}

void actOnEnterKey(tessellink::Grid *grid, std::function<void()> action)
{
    constexpr qint16 enterKey = 13;
    // Unlike Delete, Enter's key code is left as it is after the action.
    QObject::connect(grid, &tessellink::Grid::KeyDown, grid, [action = std::move(action)](qint16 &keyCode, qint16 &) {
        if (keyCode == enterKey)
            action();
    });
}

void actOnEnterKey(tessellink::XPText *field, std::function<void()> action)
{
    constexpr qint16 enterKey = 13;
    // A direct connection runs the action inside the field's emit, before the field carries on
    // with the key.
    QObject::connect(
        field, &tessellink::XPText::KeyDown, field,
        [action = std::move(action)](qint16 &keyCode, qint16 &) {
            if (keyCode == enterKey)
                action();
        },
        Qt::DirectConnection);
}

void pressOnEnterKey(QWidget *root)
{
    // Each button once, and only those of the root's own window (not of a
    // dialog it owns).
    const char *const watched = "sw_pressOnEnter";
    for (tessellink::VistaButton *button : root->findChildren<tessellink::VistaButton *>()) {
        if (button->window() != root->window() || button->property(watched).toBool())
            continue;
        button->setProperty(watched, true);
        // The filter is the button's child and is deleted with it.
        button->installEventFilter(new EnterPresses(button));
    }
}
