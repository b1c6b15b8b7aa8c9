// The limits a start asks of the system: the address space and open files
// against what the start needs, read as the process has them. Each case sets
// its limit in a child process of its own.

#include "platform/startlimits.h"

#include "childbound.h"
#include "threadstarts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
constexpr std::uint64_t floorBytes = 150 * mebibyte;

// Sets the soft limit `resource` to `soft` (RLIM_INFINITY: none), leaving the
// hard one; false when the system refuses it.
bool setSoftLimit(int resource, rlim_t soft, rlim_t hard = RLIM_SAVED_MAX)
{
    struct rlimit limit = {};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_cur = soft;
    if (hard != RLIM_SAVED_MAX)
        limit.rlim_max = hard;
    return ::setrlimit(resource, &limit) == 0;
}

// The threads this process holds (0 when they cannot be read).
rlim_t threadsOfThisProcess()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    unsigned long threads = 0;
    while (std::fgets(line, sizeof line, status) && std::sscanf(line, "Threads: %lu", &threads) != 1) {
    }
    std::fclose(status);
    return rlim_t(threads);
}

} // namespace

// <soft limit of the address space>, <what the start finds>, <enough>.
TEST(StartLimits, AddressSpaceAgainstTheLeastAStartNeeds)
{
    struct Row
    {
        rlim_t soft;
        std::uint64_t given;
        bool enough;
    };
    const Row rows[] = {
        {rlim_t(floorBytes - 1), floorBytes - 1, false}, {rlim_t(floorBytes - mebibyte), floorBytes - mebibyte, false},
        {rlim_t(floorBytes), floorBytes, true},          {rlim_t(floorBytes + mebibyte), floorBytes + mebibyte, true},
        {RLIM_INFINITY, sw::platform::unlimited, true},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.soft);
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer's runtime maps memory of its own whenever it
        // likes (a new thread's signal stack): under a limit this low it may
        // end the child before the code under test runs, as the scripts'
        // rows of the address space are left out in such a build.
        if (row.soft != RLIM_INFINITY) {
            std::printf("skipped under the address sanitizer: a soft limit of %llu bytes\n",
                        static_cast<unsigned long long>(row.soft));
            continue;
        }
#endif
        if (row.soft != RLIM_INFINITY) {
            struct rlimit hard = {};
            ASSERT_EQ(::getrlimit(RLIMIT_AS, &hard), 0);
            if (hard.rlim_max != RLIM_INFINITY && hard.rlim_max < row.soft)
                GTEST_SKIP() << "the hard limit of the address space is below " << row.soft;
        }
        // Only the soft limit is set in the child: nothing is mapped after
        // it, and the result leaves through the exit code and one line.
        EXPECT_EXIT(
            {
                if (!setSoftLimit(RLIMIT_AS, row.soft))
                    std::_Exit(3);
                const sw::platform::StartLimit found = sw::platform::addressSpaceFor(floorBytes);
                std::fprintf(stderr, "given %llu enough %d\n", static_cast<unsigned long long>(found.given),
                             int(found.enough));
                std::_Exit(found.given == row.given && found.enough == row.enough ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A soft limit of open files below the least is raised where the hard one
// allows it, and what was found is returned as it was; under a hard limit
// below the least nothing is raised and the start is refused.
// <soft>, <hard>, <enough>, <soft limit afterwards>.
TEST(StartLimits, OpenFilesRaisedWhereTheHardLimitAllows)
{
    struct Row
    {
        rlim_t soft, hard;
        bool enough;
        rlim_t after;
    };
    const Row rows[] = {
        {20, 64, true, 32}, {20, 32, true, 32}, {20, 24, false, 20}, {31, 31, false, 31}, {40, 64, true, 40}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.soft << ":" << row.hard);
        EXPECT_EXIT(
            {
                if (!setSoftLimit(RLIMIT_NOFILE, row.soft, row.hard))
                    std::_Exit(3);
                const sw::platform::StartLimit found = sw::platform::openFilesFor(32);
                struct rlimit now = {};
                ::getrlimit(RLIMIT_NOFILE, &now);
                std::fprintf(stderr, "given %llu enough %d now %llu\n", static_cast<unsigned long long>(found.given),
                             int(found.enough), static_cast<unsigned long long>(now.rlim_cur));
                std::_Exit(found.given == row.soft && found.enough == row.enough && now.rlim_cur == row.after ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Threads are had only when all `count` start side by side: under a limit of
// processes that leaves fewer spare, none is had. The child takes a user id
// of its own (root is not held by the limit), so that only its own threads
// count against it, beside those it holds. <spare threads under the limit>, <3 can be had>.
TEST(StartLimits, ThreadsCanBeHadOnlyWhenAllOfThemStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can take a user id of its own";
    const struct
    {
        rlim_t spare;
        bool had;
    } rows[] = {{0, false}, {2, false}, {3, true}};
    const uid_t user = 62000 + uid_t(::getpid() % 1000);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.spare);
        EXPECT_EXIT(
            {
                const rlim_t held = threadsOfThisProcess();
                if (held == 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0
                    || !setSoftLimit(RLIMIT_NPROC, held + row.spare, held + row.spare))
                    std::_Exit(3);
                boundChild(120, "threadsCanBeHad(3)");
                const bool had = sw::platform::threadsCanBeHad(3);
                std::fprintf(stderr, "had %d\n", int(had));
                std::_Exit(had == row.had ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A limit of processes counts the threads that run at once: the check keeps
// each thread until the last has started, so a thread that would have ended
// at once still counts when the next is asked for. <spare threads>, <had>.
TEST(StartLimits, TheThreadsOfTheCheckRunTogetherUntilTheLastHasStarted)
{
    const struct
    {
        int spare;
        bool had;
    } rows[] = {{2, false}, {3, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.spare);
        sw::test::g_spareThreads = row.spare;
        const bool had = sw::platform::threadsCanBeHad(3);
        sw::test::g_spareThreads = 0;
        EXPECT_EQ(had, row.had) << "three threads asked for with " << row.spare << " to spare";
        EXPECT_EQ(sw::test::g_runningThreads, 0) << "a thread of the check still runs after it returned";
    }
}
