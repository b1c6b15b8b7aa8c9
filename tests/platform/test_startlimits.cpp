// The limits a start asks of the system: the address space and open files
// against what the start needs, read as the process has them. Each case sets
// its limit in a child process of its own.

#include "platform/startlimits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include <sys/resource.h>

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
