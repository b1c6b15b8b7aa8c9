// The limits of the process that decide whether the window can start.

#include "platform/startlimits.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace sw::platform {

namespace {

std::uint64_t softLimit(const struct rlimit &limit)
{
    // Mapping RLIM_INFINITY to `unlimited` lets the callers' >= comparisons treat no limit as the
    // largest.
    return limit.rlim_cur == RLIM_INFINITY ? unlimited : std::uint64_t(limit.rlim_cur);
}

} // namespace

StartLimit openFilesFor(std::uint64_t least)
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {unlimited, true};
    StartLimit found{softLimit(limit), true};
    if (found.given >= least)
        return found;
    // Only the soft limit is raised, to exactly `least`: soft 1024, hard 4096, least 2048 raises
    // it to 2048 while `given` still reports 1024; least 8192 tries nothing.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= least) {
        limit.rlim_cur = rlim_t(least);
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return found;
    }
    found.enough = false;
    return found;
}

StartLimit addressSpaceFor(std::uint64_t leastBytes)
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return {unlimited, true};
    const std::uint64_t given = softLimit(limit);
    return {given, given >= leastBytes};
}

bool threadsCanBeHad(int count)
{
    std::mutex mutex;
    std::condition_variable allThere;
    bool release = false;
    std::vector<std::thread> threads;
    bool refused = false;
    // Each thread blocks until `release`, so all started ones are alive together; after the first
    // refusal no more are tried.
    for (int i = 0; i < count && !refused; ++i) {
        try {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                allThere.wait(lock, [&] { return release; });
            });
        } catch (const std::system_error &) {
            refused = true;
        }
    }
    {
        // Setting `release` under the mutex means a thread that has not yet begun waiting still
        // sees it, and every started thread is joined even after a refusal.
        const std::lock_guard lock(mutex);
        release = true;
    }
    allThere.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    return !refused;
}

} // namespace sw::platform
