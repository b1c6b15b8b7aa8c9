// The library's export mark and its version.

#pragma once

// Symbols the control library shows to its hosts.
#define TESSELLINK_EXPORT __attribute__((visibility("default")))

namespace tessellink {

// "major.minor" of the control library.
TESSELLINK_EXPORT const char *libraryVersion();

} // namespace tessellink
