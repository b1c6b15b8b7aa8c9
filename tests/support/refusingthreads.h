// Thread starts refused on demand, as a process or address-space limit
// refuses them. Included by one file of a test program.

#pragma once

#include "threadstarts.h"

#include <atomic>
#include <cerrno>
#include <memory>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace sw::test::detail {
// A thread started under a number of spare threads: says when it has ended.
struct CountedStart
{
    void *(*run)(void *);
    void *argument;
    std::shared_ptr<std::atomic<bool>> ended;
};

inline void *runCounted(void *start)
{
    const std::unique_ptr<CountedStart> counted(static_cast<CountedStart *>(start));
    void *result = counted->run(counted->argument);
    --g_runningThreads;
    counted->ended->store(true);
    return result;
}
} // namespace sw::test::detail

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
    if (const int spare = sw::test::g_spareThreads; spare > 0) {
        if (sw::test::g_runningThreads >= spare) {
            ++sw::test::g_refusedThreads;
            return EAGAIN;
        }
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto *start = new sw::test::detail::CountedStart{run, argument, ended};
        ++sw::test::g_runningThreads;
        if (const int failed = real(thread, attributes, sw::test::detail::runCounted, start); failed != 0) {
            --sw::test::g_runningThreads;
            delete start;
            return failed;
        }
        for (int waited = 0; waited < 50 && !ended->load(); ++waited)
            ::usleep(10000);
        return 0;
    }
    return real(thread, attributes, run, argument);
}
