// Window handles: numbers that name the controls' windows.

#include "controls/themed/windowhandle.h"

#include <atomic>

namespace tessellink {

qint32 nextWindowHandle()
{
    // Above the numbers the command button hands out itself.
    static std::atomic<qint32> next{0x100000};
    return next.fetch_add(1);
}

} // namespace tessellink
