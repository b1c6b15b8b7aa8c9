// The start's checks of the process's limits, said in the program's words.

#pragma once

#include <QString>

#include <cstdint>

namespace sw::platform {
class Termination;
}

// Why this start ends, where it was started: "Sumwright: <words>".
void sayOnStandardError(const QString &words);

// A box on a screen: not on the toolkit's off-screen platform, where nobody
// would ever see or answer it (a start from a script).
bool boxCanBeSeen();

// The address space (bytes) the window needs to start, paint and end a
// verification of 50,000 files in its results, with room to spare: the
// libraries, the toolkit's font and language data and the idle window take
// about 95 MB; with a limit of 125 to 135 MB such a run ends in words for
// want of memory, from 140 MB on in its results; at 120 MB the window stays
// black, below that the toolkit aborts. A box alone is shown from 95 MB on; below
// that the toolkit's thread pool or its display plug-in cannot start, and
// below about 75 MB the libraries are not even loaded.
inline constexpr std::uint64_t leastAddressSpace = std::uint64_t(150) << 20;
inline constexpr std::uint64_t leastAddressSpaceForABox = std::uint64_t(110) << 20;

// Asks, before the toolkit starts, whether the limits of open files, of the
// address space and of threads leave the window what it needs (a low soft
// limit of open files is raised where the hard one allows). When one does
// not, says so on standard error and, where the toolkit can still show one,
// in a box, and returns false: the start then ends with 1. A request to end
// (`termination`) takes such a box down at once.
bool startLimitsAllow(int &argc, char **argv, sw::platform::Termination &termination);
