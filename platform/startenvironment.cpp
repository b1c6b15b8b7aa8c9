// What the launcher (app/launcher.c) hands the program in its environment.

#include "platform/startenvironment.h"

#include <cstring>

namespace sw::platform {

// `kept` never passes `entry`, so compacting the list overwrites only entries already read.
const char *takeFromEnvironment(char **environment, const char *name)
{
    if (!environment || !name)
        return nullptr;
    const std::size_t length = std::strlen(name);
    const char *value = nullptr;
    char **kept = environment;
    for (char **entry = environment; *entry; ++entry) {
        // The '=' check keeps an entry for a longer name, such as "AB=1" when `name` is "A".
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') {
            value = *entry + length + 1;
            // Matches are not copied down.
            continue;
        }
        *kept++ = *entry;
    }
    *kept = nullptr;
    return value;
}

} // namespace sw::platform
