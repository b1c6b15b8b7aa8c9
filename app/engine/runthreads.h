// The named threads a run starts, started in one place.

#pragma once

// The threads a run starts (the hashing workers, the walk's helpers, the
// reading threads): each with a name of its own, so that a thread list
// (top -H, a debugger, a profile) tells them apart, and started in one place,
// where a test can refuse a start or an allocation as a system short of memory
// would.

#include <cstddef>
#include <thread>
#include <utility>

namespace runthreads {

// A thread's name: at most 15 bytes, as the system keeps them.
struct Name
{
    char text[16] = {};

    Name() = default;
    // `stem` alone, or `stem`-`number` for a number of zero or more (cut
    // to 15 bytes).
    explicit Name(const char *stem, int number = -1);
};

// The processors this process may run on (as many as the machine has when
// the system does not say).
int processors();

// Gives the calling thread its name (also for the tests' refusals below).
void nameThisThread(const Name &name);
// The name the calling thread was given by nameThisThread (empty when none).
const char *thisThreadName();

// Throws std::system_error(EAGAIN) when a test refuses the next thread start.
void checkStart();

// Starts `body` on a new thread named `name`. Throws what std::thread throws
// when the system gives no thread (std::system_error), or when a test
// refuses it.
template<typename Body>
std::thread start(const Name &name, Body &&body)
{
    checkStart();
    return std::thread([name, body = std::forward<Body>(body)]() mutable {
        nameThisThread(name);
        body();
    });
}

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
