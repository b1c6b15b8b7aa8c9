// The key codes the controls raise for Qt's keys: the digit, letter and
// function key ranges, the keys with a code of their own, and the keys the
// keypad gives a code of their own.

#include "tessellink/inputcodes.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

using namespace tessellink;

TEST(InputCodes, QtKeysMapOntoTheirKeyCodes)
{
    const struct
    {
        Qt::Key key;
        bool keypad;
        qint16 code;
    } cases[] = {
        {Qt::Key_0, false, 48},           {Qt::Key_9, false, 57},         {Qt::Key_7, true, 103},
        {Qt::Key_A, false, 65},           {Qt::Key_Z, true, 90},          {Qt::Key_F1, false, 112},
        {Qt::Key_F2, false, 113},         {Qt::Key_F24, false, 135},      {Qt::Key_Return, false, 13},
        {Qt::Key_Enter, true, 13},        {Qt::Key_Backtab, false, 9},    {Qt::Key_Escape, false, 27},
        {Qt::Key_Home, false, 36},        {Qt::Key_Down, true, 40},       {Qt::Key_Delete, false, 46},
        {Qt::Key_Minus, false, 189},      {Qt::Key_Minus, true, 109},     {Qt::Key_Asterisk, false, 187},
        {Qt::Key_Asterisk, true, 106},    {Qt::Key_Slash, true, 111},     {Qt::Key_Period, false, 190},
        {Qt::Key_Apostrophe, false, 222}, {Qt::Key_Semicolon, true, 186}, {Qt::Key_Eacute, false, 0},
        {Qt::Key_VolumeUp, false, 0},
    };
    for (const auto &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(keyCodeOf(&event), c.code) << "key " << std::hex << int(c.key) << (c.keypad ? " on the keypad" : "");
    }
}
