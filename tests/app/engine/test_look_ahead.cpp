// Items read ahead on a thread of their own, or cut into stretches and made
// on several threads: the caller gets the same items in the same order as
// when it reads them itself, a failure of the reading where it happened, and
// nothing is read once the reading is stopped.

#include "app/engine/lookahead.h"
#include "app/engine/runfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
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
    // Around the batch sizes (64, 128, 256, 512, then 1,024 each), with and
    // without items named ahead in between.
    struct Case
    {
        int count;
        int aheadEvery;
    };
    const Case cases[] = {{0, 0},    {1, 0},    {63, 0},   {64, 0},   {65, 1},    {191, 0},    {192, 3},  {193, 0},
                          {1088, 0}, {1089, 7}, {1984, 0}, {1985, 5}, {5000, 16}, {5000, 300}, {12345, 0}};
    for (const Case &c : cases) {
        const std::vector<std::string> here = consume(c.count, Reader::here, c.aheadEvery);
        const std::vector<std::string> helper = consume(c.count, Reader::helper, c.aheadEvery);
        ASSERT_GE(here.size(), size_t(c.count));
        EXPECT_EQ(helper, here) << c.count << " items, named ahead every " << c.aheadEvery;
    }
}

// Runs `work` on a thread of its own and waits 20 s for it at most: a caller
// left waiting for a batch that never comes ends the test binary, saying
// what it waited for, instead of holding it until the suite's limit.
template<typename Work>
void withinBound(const std::string &what, Work work)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_one();
    });
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
        std::fprintf(stderr, "%s: not done within 20 s\n", what.c_str());
        std::fflush(stderr);
        std::abort();
    }
    lock.unlock();
    worker.join();
}

// What a caller sees of the same items cut into stretches and made on
// `threads` threads, and whether a failure reached it. Every third batch is
// made slowly, so that the batches after it are made before it; the making
// of item `failAt` throws.
struct Made
{
    std::vector<std::string> seen;
    bool thrown = false;
};

Made takeMade(int count, int threads, int aheadEvery, int failAt)
{
    Made r;
    int next = 0; // the cutting thread's
    int batches = 0;
    try {
        LookAhead<std::string> items(
            [&](size_t size) -> LookAhead<std::string>::Make {
                if (next >= count)
                    return {};
                const int first = next;
                next = std::min(count, next + int(size));
                const int last = next;
                const bool slow = batches++ % 3 == 1;
                return [first, last, slow, failAt](std::vector<std::string> &made, int) {
                    if (slow)
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                    for (int i = first; i < last; ++i) {
                        if (i == failAt)
                            throw std::runtime_error("unreadable");
                        made.push_back("item" + std::to_string(i));
                    }
                };
            },
            threads);
        std::string item;
        int taken = 0;
        while (items.take(item)) {
            r.seen.push_back(item);
            if (aheadEvery > 0 && ++taken % aheadEvery == 0)
                items.nameAhead(aheadEvery * 3, [&](const std::string &ahead) { r.seen.push_back("ahead:" + ahead); });
        }
    } catch (const std::runtime_error &e) {
        r.thrown = std::string(e.what()) == "unreadable";
    }
    return r;
}

Made consumeMade(int count, int threads, int aheadEvery, int failAt = -1)
{
    Made r;
    withinBound("taking " + std::to_string(count) + " items made on " + std::to_string(threads) + " threads",
                [&] { r = takeMade(count, threads, aheadEvery, failAt); });
    return r;
}

TEST(LookAhead, StretchesMadeSideBySideGiveTheItemsInTheirOrder)
{
    // Around the batch sizes (64, 128, 256, 512, then 1,024 each), with and
    // without items named ahead in between, on one to eight threads.
    struct Case
    {
        int count;
        int aheadEvery;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {64, 0}, {65, 1}, {192, 0}, {193, 3}, {1984, 7}, {5000, 16}, {12345, 0}};
    for (const int threads : {1, 2, 3, 8}) {
        for (const Case &c : cases) {
            const std::vector<std::string> here = consume(c.count, Reader::here, c.aheadEvery);
            const Made made = consumeMade(c.count, threads, c.aheadEvery);
            EXPECT_FALSE(made.thrown);
            EXPECT_EQ(made.seen, here) << c.count << " items on " << threads << " threads, named ahead every "
                                       << c.aheadEvery;
        }
    }
}

TEST(LookAhead, AFailureInsideAStretchReachesTheCallerAfterTheItemsBeforeItAndNothingAfter)
{
    // Inside the first batch, on a border, in the middle of a slowly made
    // batch whose followers are made first, and late.
    for (const int threads : {1, 2, 3, 8}) {
        for (const int failAt : {0, 1, 63, 64, 100, 191, 300, 4000}) {
            const Made made = consumeMade(5000, threads, 0, failAt);
            EXPECT_TRUE(made.thrown) << "failure at item " << failAt << " on " << threads << " threads";
            std::vector<std::string> before;
            // The items before the failure, all but the last (taken as the next was read).
            for (int i = 0; i + 1 < failAt; ++i)
                before.push_back("item" + std::to_string(i));
            EXPECT_EQ(made.seen, before) << "failure at item " << failAt << " on " << threads << " threads";
        }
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

TEST(LookAhead, StretchesAreCutAFewBatchesAheadAndNoneOnceStopped)
{
    withinBound("taking the items cut before a stop", [] {
        std::atomic<int> cut{0};
        LookAhead<std::string> items(
            [&](size_t size) -> LookAhead<std::string>::Make {
                const int first = cut.fetch_add(int(size));
                return [first, size](std::vector<std::string> &made, int) {
                    for (int i = 0; i < int(size); ++i)
                        made.push_back(std::to_string(first + i));
                };
            },
            3);
        std::string item;
        ASSERT_TRUE(items.take(item));
        EXPECT_EQ(item, "0");
        // While the caller takes nothing more, the cutting waits: two batches
        // a thread ahead of the one taken, at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(cut.load(), 64 + 128 + 256 + 512 + 3 * 1024);
        items.stop();
        const int cutByStop = cut.load();
        // What was made before the stop is still given, in order; then the end.
        int taken = 1;
        while (items.take(item)) {
            EXPECT_EQ(item, std::to_string(taken));
            ++taken;
        }
        EXPECT_EQ(cut.load(), cutByStop);
        EXPECT_EQ(taken, cutByStop);
    });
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
