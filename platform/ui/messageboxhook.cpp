// The replaceable hook behind the program's message box.

#include "platform/ui/messageboxhook.h"

namespace sw::platform {

namespace {
MessageBoxHook *s_hook = nullptr;
}

MessageBoxHook *MessageBoxHook::installed()
{
    return s_hook;
}

void MessageBoxHook::install(MessageBoxHook *hook)
{
    s_hook = hook;
}

} // namespace sw::platform
