// The named threads a run starts, started in one place.

#include "app/engine/runthreads.h"

#include "app/engine/runthreads_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace runthreads {

namespace {

thread_local Name t_name;

// Made while the program starts: thrown as a copy, which shares its text.
const std::system_error g_noMemoryForThread(ENOMEM, std::generic_category(), "no memory for a thread");

// The runs going on now, and whether one of them got fewer threads than it
// asked for since the first of them began.
std::atomic<int> g_runs{0};
std::atomic<bool> g_fewer{false};

// The errno a start is refused with before the system is asked (0: none).
int startRefusal()
{
    if (g_runs.load(std::memory_order_relaxed) > 0 && g_fewer.load(std::memory_order_relaxed))
        return EAGAIN;
    const int refused = system::threadStartRefused();
    if (refused != 0)
        noteFewerThreads();
    return refused;
}

} // namespace

Name::Name(const char *stem, int number)
{
    const std::string whole = number < 0 ? std::string(stem) : std::string(stem) + '-' + std::to_string(number);
    whole.copy(text, sizeof text - 1);
}

int processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int arenasForAddressSpace(unsigned long long limitBytes)
{
    constexpr unsigned long long kPerArena = 256ULL << 20;
    // The C library's own bound: eight arenas per processor.
    const unsigned long long most = 8ULL * unsigned(processors());
    const unsigned long long arenas = std::max(1ULL, limitBytes / kPerArena);
    return arenas >= most ? 0 : int(arenas);
}

std::size_t threadStackForAddressSpace(unsigned long long limitBytes, std::size_t givenBytes)
{
    constexpr unsigned long long kLeast = 1ULL << 20;
    const unsigned long long fitted = std::max(kLeast, limitBytes / 256);
    return std::size_t(std::min<unsigned long long>(fitted, givenBytes));
}

void fitToAddressSpace()
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    if (const int arenas = arenasForAddressSpace(limit.rlim_cur))
        ::mallopt(M_ARENA_MAX, arenas);
    pthread_attr_t defaults;
    if (::pthread_getattr_default_np(&defaults) != 0)
        return;
    std::size_t given = 0;
    if (::pthread_attr_getstacksize(&defaults, &given) == 0 && given > 0) {
        const std::size_t fitted = threadStackForAddressSpace(limit.rlim_cur, given);
        if (fitted < given && ::pthread_attr_setstacksize(&defaults, fitted) == 0)
            ::pthread_setattr_default_np(&defaults);
    }
    ::pthread_attr_destroy(&defaults);
}

void nameThisThread(const Name &name)
{
    t_name = name;
    ::pthread_setname_np(::pthread_self(), name.text);
}

const char *thisThreadName()
{
    return t_name.text;
}

void checkStart()
{
    if (const int refused = startRefusal())
        throw std::system_error(refused, std::generic_category(), "thread start refused");
}

void noteFewerThreads()
{
    g_fewer.store(true, std::memory_order_relaxed);
}

RunAccount::RunAccount()
{
    if (g_runs.fetch_add(1, std::memory_order_relaxed) == 0)
        g_fewer.store(false, std::memory_order_relaxed);
}

RunAccount::~RunAccount()
{
    g_runs.fetch_sub(1, std::memory_order_relaxed);
}

bool fewerThreadsInRun()
{
    return g_fewer.load(std::memory_order_relaxed);
}

int32_t startLibraryThread(void *(*body)(void *), void *argument, pthread_t *thread) noexcept
{
    if (const int refused = startRefusal())
        return refused;
    const int error = ::pthread_create(thread, nullptr, body, argument);
    if (error != 0)
        noteFewerThreads();
    return error;
}

void throwNoMemoryForThread()
{
    throw g_noMemoryForThread;
}

void endForEscapedFailure(const Name &name) noexcept
{
    const char *why = "unbekannter Fehler";
    try {
        throw;
    } catch (const std::bad_alloc &) {
        why = "nicht genug Arbeitsspeicher";
    } catch (const std::exception &error) {
        why = error.what();
    } catch (...) {
    }
    // Formatted into a buffer of its own and written at once: no memory is
    // asked for, and the line is not mixed with another thread's output.
    char line[512];
    const int length = std::snprintf(line, sizeof line, "Sumwright: Thread \"%s\" endete mit einem Fehler: %s\n", name.text, why);
    if (length > 0)
        (void)!::write(STDERR_FILENO, line, std::min(std::size_t(length), sizeof line - 1));
    std::_Exit(2);
}

} // namespace runthreads
