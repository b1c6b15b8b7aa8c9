// What a run asks the system for beyond plain allocations: thread starts and the hashing slots' memory.

#pragma once

// Every thread a run starts (the engine's and the hashing library's) and the
// memory of the hashing slots are asked for here, in one place. The program
// links runthreads_system.cpp, which leaves the answer to the system; a test
// program links its own definitions instead, which may refuse a start or a
// mapping as a system short of threads or memory would. Kept in a file of
// their own (not grouped with other files in the build), so that a program
// with its own definitions never pulls these in beside them.

#include <cstddef>

namespace runthreads::system {

// Asked just before every thread start: 0 lets the system start it; an
// errno value refuses it with that error, without asking the system.
int threadStartRefused();

// `bytes` (whole pages) of zeroed memory, mapped and touched at once; null
// when the system gives none.
void *mapWhole(std::size_t bytes);
void unmapWhole(void *memory, std::size_t bytes);

} // namespace runthreads::system
