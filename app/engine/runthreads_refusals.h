// The tests' refusals of thread starts and allocations, as a system short of memory or threads gives them.

#pragma once

// Where the run's threads and the hashing slots are started and allocated
// (runthreads.h, the hashing pool), a test can refuse them as a system short
// of memory or threads would. The program never sets any of the refusals.

#include <cstddef>

namespace runthreads {

// Throws std::bad_alloc when a test refuses a large allocation of `bytes`
// (the hashing slots).
void checkAllocation(std::size_t bytes);

// For tests: refusals, as a system short of memory or threads gives them;
// the program never sets any of them. Thread starts beyond `allowed` more
// are refused (-1: none refused). Large allocations of `bytes` or more are
// refused (0: none). Every allocation on the threads whose name begins with
// `threadStem` is refused (null: none): for the tests' allocation hook,
// which asks refusesAllocation at each `operator new`. refusedAllocations()
// counts the allocations refused since the last setting.
void setThreadStartsAllowed(int allowed);
void setLargeAllocationsRefused(std::size_t bytes);
void setThreadAllocationsRefused(const char *threadStem);
bool refusesAllocation();
int refusedAllocations();

} // namespace runthreads
