#include "tessellink/tessellink.h"

namespace tessellink {

const char *libraryVersion()
{
    return "1.0";
}

} // namespace tessellink
