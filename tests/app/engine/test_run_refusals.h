// The test program's refusals of thread starts and mappings, as a system short of memory or threads gives them.

#pragma once

// The test program links its own answers to what a run asks the system for
// (app/engine/runthreads_system.h, defined in test_run_refusals.cpp): by
// default they are the system's; a test may refuse them as a system short of
// memory or threads would.

#include <cstddef>

namespace runthreads {

// Thread starts beyond `allowed` more are refused with EAGAIN (-1: none
// refused). Mappings of the hashing slots of `bytes` or more are refused
// (0: none). Every allocation on the threads whose name begins with
// `threadStem` is refused (null: none): for the tests' allocation hook,
// which asks refusesAllocation at each `operator new`. refusedAllocations()
// counts the allocations and mappings refused since the last setting.
void setThreadStartsAllowed(int allowed);
void setLargeAllocationsRefused(std::size_t bytes);
void setThreadAllocationsRefused(const char *threadStem);
bool refusesAllocation();
int refusedAllocations();
// The thread starts asked for at the gate (each one a start the system
// would be asked for, refused or not) since the last call.
int takeThreadStartsAsked();

} // namespace runthreads
