// The named threads a run starts, started in one place.

#include "app/engine/runthreads.h"

#include <algorithm>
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

void fitToAddressSpace()
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    if (const int arenas = arenasForAddressSpace(limit.rlim_cur))
        ::mallopt(M_ARENA_MAX, arenas);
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
