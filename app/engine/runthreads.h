// The named threads a run starts, started in one place.

#pragma once

// The threads a run starts (the hashing workers, the walk's helpers, the
// reading threads): each with a name of its own, so that a thread list
// (top -H, a debugger, a profile) tells them apart, and started in one place,
// where a test can refuse a start (runthreads_refusals.h) as a system short
// of threads would.

#include <cstddef>
#include <new>
#include <system_error>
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

// Fits the C library's memory arenas to a limit of the address space (ulimit
// -v): each thread that allocates may get an arena of its own, which holds
// 64 MiB of address space or more, used or not, so that under a tight limit
// a few threads would take it all and a run would end for want of memory
// never used. Under a limit: one arena per 256 MiB of it, at least one
// (all threads then share the few). Without a limit nothing changes. Called
// once as the program starts, before its threads.
void fitToAddressSpace();
// The arenas fitToAddressSpace allows under a limit of `limitBytes` (0: as
// many as the C library takes by itself).
int arenasForAddressSpace(unsigned long long limitBytes);

// Gives the calling thread its name (also for the tests' refusals below).
void nameThisThread(const Name &name);
// The name the calling thread was given by nameThisThread (empty when none).
const char *thisThreadName();

// Throws std::system_error(EAGAIN) when a test refuses the next thread start
// (the refusals are set in runthreads_refusals.h).
void checkStart();

// The last resort for a failure that a thread's body let escape (a body hands
// what it throws to its caller; one that did not would leave its caller
// waiting for it): says on standard error which thread failed and why
// ("nicht genug Arbeitsspeicher" for want of memory) and ends the process
// with exit code 2, where the runtime would abort it. Called only inside a
// handler.
[[noreturn]] void endForEscapedFailure(const Name &name) noexcept;

// Throws std::system_error(ENOMEM) without asking for memory (a copy of one
// made as the program starts).
[[noreturn]] void throwNoMemoryForThread();

// Starts `body` on a new thread named `name`. Throws std::system_error when
// the system gives no thread (also ENOMEM when there is no memory for the
// thread's record), or when a test refuses it.
template<typename Body>
std::thread start(const Name &name, Body &&body)
{
    checkStart();
    try {
        return std::thread([name, body = std::forward<Body>(body)]() mutable {
            nameThisThread(name);
            try {
                body();
            } catch (...) {
                endForEscapedFailure(name);
            }
        });
    } catch (const std::bad_alloc &) {
        throwNoMemoryForThread();
    }
}

} // namespace runthreads
