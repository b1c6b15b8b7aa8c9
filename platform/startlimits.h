// The limits of the process that decide whether the window can start: open
// files, threads and address space, each asked of the system once.

#pragma once

#include <cstdint>

namespace sw::platform {

// A limit as the start found it.
struct StartLimit
{
    // The soft limit found, before any raise; `unlimited` when there is none.
    std::uint64_t given = 0;
    // The start has what it needs (perhaps after raising the soft limit).
    bool enough = true;
};

inline constexpr std::uint64_t unlimited = UINT64_MAX;

// The limit of open files against the `least` a start needs: a soft limit
// below it is raised to it where the hard limit allows. A limit that cannot
// be read counts as none.
StartLimit openFilesFor(std::uint64_t least);

// The limit of the address space in bytes against the `leastBytes` a start
// needs. A limit that cannot be read counts as none.
StartLimit addressSpaceFor(std::uint64_t leastBytes);

// True when `count` threads can be had side by side: each is started and
// waits for the others, then all end again.
bool threadsCanBeHad(int count);

} // namespace sw::platform
