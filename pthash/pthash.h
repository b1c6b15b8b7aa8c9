#pragma once

// The functions of the hashing library, exported with C linkage.
#define PTHASH_EXPORT extern "C" __attribute__((visibility("default")))

PTHASH_EXPORT const char *PTHashVersion(void);
