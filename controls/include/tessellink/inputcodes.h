// The codes the controls' events carry: key codes, shift state, mouse buttons,
// drop effects.

#pragma once

// The codes the controls' events carry: key codes of the virtual-key table
// (Space 32, Enter 13, "A" 65, F1 112), the shift state (1 Shift, 2 Ctrl,
// 4 Alt), mouse buttons (1 left, 2 right, 4 middle) and the character code
// of a typed key, the effect of a drop.

#include "tessellink/tessellink.h"

#include <QtGlobal>
#include <qnamespace.h>

class QKeyEvent;

namespace tessellink {

enum MouseButtonCode : qint16 {
    vbLeftButton = 1,
    vbRightButton = 2,
    vbMiddleButton = 4,
};

enum ShiftCode : qint16 {
    vbShiftMask = 1,
    vbCtrlMask = 2,
    vbAltMask = 4,
};

// The virtual-key code of the key of `event`; 0 for a key without one.
TESSELLINK_EXPORT qint16 keyCodeOf(const QKeyEvent *event);
// The shift state of `modifiers`.
TESSELLINK_EXPORT qint16 shiftStateOf(Qt::KeyboardModifiers modifiers);
// The code of one mouse button (0 for none).
TESSELLINK_EXPORT qint16 buttonCodeOf(Qt::MouseButton button);
// The codes of every button in `buttons`, added up.
TESSELLINK_EXPORT qint16 buttonCodesOf(Qt::MouseButtons buttons);
// The effect code of a drop (1 copy, 2 move, 4 link; 0 for any other action).
TESSELLINK_EXPORT qint32 dropEffectOf(Qt::DropAction action);
// The character a key press types (Enter 13, Backspace 8, Escape 27, a
// letter its Unicode value); 0 when it types none.
TESSELLINK_EXPORT qint16 keyAsciiOf(const QKeyEvent *event);

} // namespace tessellink
