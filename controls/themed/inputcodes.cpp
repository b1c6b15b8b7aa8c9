// The key codes, shift states, mouse buttons and drop effects of the
// toolkit's events as the controls' events carry them.

#include "tessellink/inputcodes.h"

#include <QKeyEvent>

namespace tessellink {

namespace {

// The code of every key outside the ranges keyCodeOf works out, and where
// the keypad has a key of its own, that key's code.
struct KeyCodeEntry
{
    int key;
    qint16 code;
    qint16 keypadCode = 0; // 0: as off the keypad
};

// Searched in order by keyCodeOf, so the first entry with a matching key wins. Several keys share
// one code: Tab and Backtab both give 9, and Return and Enter both give 13.
constexpr KeyCodeEntry kKeyCodes[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_Asterisk, 187, 106},
    {Qt::Key_Plus, 187, 107},
    {Qt::Key_Minus, 189, 109},
    {Qt::Key_Period, 190, 110},
    {Qt::Key_Slash, 191, 111},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
};

} // namespace

// Tries the digit, letter and function-key ranges first, then searches kKeyCodes front to back.
// The keypad modifier only matters for digits and for table entries with a keypadCode. A key found
// in none of these gives 0.
qint16 keyCodeOf(const QKeyEvent *event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Off the keypad a digit returns its Qt key value as it is. On the keypad it counts from 96,
    // so keypad 7 gives 96 + 7 = 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return qint16(keypad ? 96 + (key - Qt::Key_0) : key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return qint16(key);
    // Qt numbers F1 to F24 consecutively, so the offset from F1 is added to 112: F1 gives 112 and
    // F12 gives 123.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return qint16(112 + (key - Qt::Key_F1));
    for (const KeyCodeEntry &entry : kKeyCodes) {
        if (entry.key == key)
            return keypad && entry.keypadCode != 0 ? entry.keypadCode : entry.code;
    }
    return 0;
}

// Only Shift, Control and Alt set bits; Meta and the keypad flag are dropped. Shift+Ctrl, for
// example, gives vbShiftMask | vbCtrlMask.
qint16 shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    qint16 shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

// Takes one button at a time. NoButton, and any button other than left, right or middle, gives 0.
qint16 buttonCodeOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// Each of the three buttons is masked out on its own, so buttonCodeOf receives either that button
// or NoButton, which maps to 0. The results are ORed, and any other held buttons are left out.
qint16 buttonCodesOf(Qt::MouseButtons buttons)
{
    return qint16(buttonCodeOf(Qt::MouseButton(int(buttons & Qt::LeftButton)))
                  | buttonCodeOf(Qt::MouseButton(int(buttons & Qt::RightButton)))
                  | buttonCodeOf(Qt::MouseButton(int(buttons & Qt::MiddleButton))));
}

// Takes a single action rather than a set of them. IgnoreAction and every other action give 0.
qint32 dropEffectOf(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    case Qt::LinkAction:
        return 4;
    default:
        return 0;
    }
}

// Return, Enter, Backspace and Escape get fixed values whatever text the event carries. Any other
// key gives the first UTF-16 unit of its typed text, or 0 when it types nothing.
qint16 keyAsciiOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c == 0x7F) // Delete types nothing
        return 0;
    return qint16(c);
}

} // namespace tessellink
