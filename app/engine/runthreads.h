// The named threads a run starts, started in one place.

#pragma once

// The threads a run starts (the hashing workers, the walk's helpers, the
// reading threads, and the hashing library's helpers): each with a name of
// its own, so that a thread list (top -H, a debugger, a profile) tells them
// apart, and started in one place (runthreads_system.h, where a test program
// may refuse a start as a system short of threads would).
//
// Within a run (RunAccount), a start the system refused is not asked for
// again: every later start of the run fails at once, without a system call,
// and the run's result says that it worked with fewer threads.

#include <cstddef>
#include <cstdint>
#include <new>
#include <pthread.h>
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
//
// Under a limit it also sizes the stack of every thread started afterwards
// (the run's, the library's and the toolkit's alike): each reserves its
// whole stack in the address space, 8 MiB by default, so that the twenty or
// so threads of a run would take most of a tight limit, and the window then
// found no room to paint. The threads' work keeps little on the stack.
void fitToAddressSpace();
// The arenas fitToAddressSpace allows under a limit of `limitBytes` (0: as
// many as the C library takes by itself).
int arenasForAddressSpace(unsigned long long limitBytes);
// The stack fitToAddressSpace gives each new thread under a limit of
// `limitBytes` when the C library would give it `givenBytes`: one MiB per
// 256 MiB of the limit, at least one MiB, never more than given.
std::size_t threadStackForAddressSpace(unsigned long long limitBytes, std::size_t givenBytes);

// Gives the calling thread its name.
void nameThisThread(const Name &name);
// The name the calling thread was given by nameThisThread (empty when none).
const char *thisThreadName();

// Throws std::system_error when a start is refused before the system is
// asked: a start refused earlier in the run (EAGAIN), or the refusal of
// runthreads_system.h.
void checkStart();
// Notes that the run got fewer threads than it asked for: a start the
// system refused (within a run, later starts then fail at once), or no
// memory for a worker's slots.
void noteFewerThreads();

// A run's account of its threads, from its start to its end: while one
// lives, a refused start is remembered (see above). Runs may overlap; the
// account begins anew when the first of them begins.
class RunAccount
{
public:
    RunAccount();
    ~RunAccount();
    RunAccount(const RunAccount &) = delete;
    RunAccount &operator=(const RunAccount &) = delete;
};
// True when a thread was refused, or a run got fewer threads than it asked
// for, since the latest run began.
bool fewerThreadsInRun();

// The thread start handed to the hashing library (PTHashSetThreadStart):
// `body(argument)` on a new thread through the same gate as the engine's
// own; 0, else the errno value of the refusal.
int32_t startLibraryThread(void *(*body)(void *), void *argument, pthread_t *thread) noexcept;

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
// thread's record), or when the start is refused before it is asked.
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
        noteFewerThreads();
        throwNoMemoryForThread();
    } catch (const std::system_error &) {
        noteFewerThreads();
        throw;
    }
}

} // namespace runthreads
