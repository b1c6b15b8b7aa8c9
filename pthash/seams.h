// Seams for the hashing library's own tests.

#pragma once

// Seams for the library's own tests, bound by name (dlsym) like the digests
// (C++ only: the fields have defaults). The program never calls them: without
// a call everything is as it is.

#include <stdint.h>

#include "pthash/pthash.h"

// Operations of the submission ring, as bits. The ring is not asked for a
// statx (types are found by a stat on the thread): its bit changes nothing.
#define PTHASH_RING_STATX 1u
#define PTHASH_RING_OPENAT 2u
#define PTHASH_RING_READ 4u

struct PTHashSeams
{
    // The ring cannot be set up: the setup gives this errno (0: as it is).
    int32_t ringSetupError = 0;
    // A ring without the array of slot numbers cannot be set up: the setup
    // gives this errno (0: as it is).
    int32_t ringIndexArrayError = 0;
    // Operations the ring's probe reports as not supported (submitted
    // anyway, they fail with EINVAL).
    uint32_t ringUnsupported = 0;
    // Operations that end with -ringOperationError instead of their result
    // (an open that did open is closed again).
    uint32_t ringFailing = 0;
    int32_t ringOperationError = 0;
    // > 0: the first submission of each step of a batch takes only this many
    // entries, and every submission after it fails with ringSubmitError.
    int32_t ringSubmitTakes = 0;
    int32_t ringSubmitError = 0;
    // > 0: the completions of a submission are not collected with it, and
    // every wait for one fails with this errno (what completed is collected
    // once the batch gives up).
    int32_t ringWaitError = 0;
    // The type every file's file system gives (statfs f_type; 0: as it is).
    int64_t fileSystemType = 0;
    // Seconds the clock that file times are compared with is read ahead:
    // file times that lag it (as on a file system that keeps them in coarse
    // steps, or a server's clock running behind), or time gone by.
    int32_t clockAhead = 0;
    // > 0: a folder's listing is read once this many of its names were
    // opened ahead, whatever the folder's size (0: as it is).
    int32_t listFoldersAt = 0;
    // Called with the path about to be opened, right after it was looked at:
    // a file to digest after its type was found regular, a folder held for
    // its listed names after its path was found to lead to the folder listed.
    // A test can put something else in its place at that moment.
    void (*beforeOpen)(const char *path, void *context) = nullptr;
    void *beforeOpenContext = nullptr;
    // Every open of a file to digest the usual way (not in the ring) fails
    // with this errno (0: as it is).
    int32_t openError = 0;
};

// Sets the seams for every thread (null: none). Only while no digest runs.
PTHASH_EXPORT void PTHashSetSeamsForTests(const struct PTHashSeams *seams);
