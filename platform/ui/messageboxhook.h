// The replaceable hook behind the program's message box.

#pragma once

#include <QString>

namespace sw::platform {

// Takes the place of the program's modal message window when installed (tests
// answer message boxes through it, never through a real modal loop).
class MessageBoxHook
{
public:
    virtual ~MessageBoxHook() = default;
    // `buttons` is the button set + icon + default button code; the answer is
    // the code of the button pressed (1 OK ... 7 No).
    virtual int answer(const QString &prompt, int buttons, const QString &title) = 0;

    static MessageBoxHook *installed();
    static void install(MessageBoxHook *hook);
};

} // namespace sw::platform
