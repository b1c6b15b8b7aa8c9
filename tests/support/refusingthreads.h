// Thread starts refused on demand, as a process or address-space limit
// refuses them. Included by one file of a test program.

#pragma once

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace sw::test {
// While set, every thread start of the program is refused and counted.
inline std::atomic<bool> g_refuseThreads{false};
inline std::atomic<int> g_refusedThreads{0};
} // namespace sw::test

// Every thread start of the test program, the toolkit's included, comes here
// before the C library's.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *),
                              void *argument)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (sw::test::g_refuseThreads) {
        ++sw::test::g_refusedThreads;
        return EAGAIN;
    }
    return real(thread, attributes, run, argument);
}
