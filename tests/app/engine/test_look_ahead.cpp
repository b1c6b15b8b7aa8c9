// Items read ahead on a thread of their own: the caller gets the same items
// in the same order as when it reads them itself, a failure of the reading
// where it happened, and nothing is read once the reading is stopped.

#include "app/engine/runfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using runfiles::LookAhead;

namespace {

using Reader = LookAhead<std::string>::Reader;

// What a caller that takes every item sees: each taken item, and what
// nameAhead handed over between the takes (marked "ahead:").
std::vector<std::string> consume(int count, Reader reader, int aheadEvery, int *reads = nullptr)
{
    int next = 0;
    LookAhead<std::string> items(
        [&](std::string &item) {
            if (next >= count)
                return false;
            item = "item" + std::to_string(next++);
            if (reads)
                ++*reads;
            return true;
        },
        reader);
    std::vector<std::string> seen;
    std::string item;
    int taken = 0;
    while (items.take(item)) {
        seen.push_back(item);
        if (aheadEvery > 0 && ++taken % aheadEvery == 0)
            items.nameAhead(aheadEvery * 3, [&](const std::string &ahead) { seen.push_back("ahead:" + ahead); });
    }
    return seen;
}

TEST(LookAhead, AHelperThreadGivesTheItemsInTheirOrder)
{
    // Around the batch sizes (the first batch of 64, then 1,024), with and
    // without items named ahead in between.
    struct Case
    {
        int count;
        int aheadEvery;
    };
    const Case cases[] = {{0, 0},    {1, 0},    {63, 0},    {64, 0},    {65, 1},
                          {1088, 0}, {1089, 7}, {5000, 16}, {5000, 300}, {12345, 0}};
    for (const Case &c : cases) {
        const std::vector<std::string> here = consume(c.count, Reader::here, c.aheadEvery);
        const std::vector<std::string> helper = consume(c.count, Reader::helper, c.aheadEvery);
        ASSERT_GE(here.size(), size_t(c.count));
        EXPECT_EQ(helper, here) << c.count << " items, named ahead every " << c.aheadEvery;
    }
}

// The items taken, and whether the reading's failure reached the caller.
struct Failing
{
    std::vector<std::string> seen;
    bool thrown = false;
    bool operator==(const Failing &) const = default;
};

Failing takeUntilFailure(int failAt, Reader reader)
{
    Failing r;
    int next = 0;
    auto read = [&](std::string &item) {
        if (next == failAt)
            throw std::runtime_error("unreadable");
        item = std::to_string(next++);
        return true;
    };
    try {
        LookAhead<std::string> items(read, reader);
        std::string item;
        while (items.take(item))
            r.seen.push_back(item);
    } catch (const std::runtime_error &e) {
        r.thrown = std::string(e.what()) == "unreadable";
    }
    return r;
}

TEST(LookAhead, AFailureOfTheReadingReachesTheCallerWhereItWouldReadingItself)
{
    for (const int failAt : {0, 1, 2, 64, 65, 700, 3000}) {
        const Failing here = takeUntilFailure(failAt, Reader::here);
        const Failing helper = takeUntilFailure(failAt, Reader::helper);
        EXPECT_TRUE(helper.thrown) << "failure at item " << failAt;
        EXPECT_EQ(helper, here) << "failure at item " << failAt;
        // The items before the failure, all but the last (taken as the next was read).
        ASSERT_EQ(helper.seen.size(), size_t(std::max(0, failAt - 1))) << "failure at item " << failAt;
    }
}

TEST(LookAhead, NothingIsReadOnceTheReadingIsStopped)
{
    std::atomic<int> reads{0};
    LookAhead<std::string> items(
        [&](std::string &item) {
            item = std::to_string(reads.fetch_add(1));
            return true; // without end
        },
        Reader::helper);
    std::string item;
    ASSERT_TRUE(items.take(item));
    EXPECT_EQ(item, "0");
    items.stop();
    const int readByStop = reads.load();
    // Read ahead no further than a few batches.
    EXPECT_LT(readByStop, 6 * 1024);
    // What was read before the stop is still given, in order; then the end.
    std::string last = item;
    int taken = 1;
    while (items.take(item)) {
        EXPECT_EQ(item, std::to_string(taken));
        last = item;
        ++taken;
    }
    EXPECT_EQ(reads.load(), readByStop);
    EXPECT_LE(taken, readByStop);
}

} // namespace
