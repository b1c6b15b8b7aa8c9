// The hashing threads' pool on its own, with a stand-in for the library's
// digest that records which files the workers began: the order of claims,
// each file begun once at most, the files a caller skipped, took itself or
// gave up, and the last files of a list, which the workers take without
// being asked for each.

#include "app/engine/hashpool.h"
#include "test_run_refusals.h"
#include "test_run_threads.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <chrono>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace poolrules {

// What the workers did, for the stand-in digest (a plain function).
struct Ledger
{
    std::mutex mutex;
    std::map<std::string, int> begun; // by name
    // A file the worker stays on, once begun, until it is given up (at most
    // 20 s); set before the pool starts.
    std::string hold;
    // Files named "big..." are of four blocks; their worker stays on the
    // first block until this is set (at most 20 s).
    std::atomic<bool> bigGo{false};
    // While cleared, a "big..." file's worker stays after its first block
    // (at most 20 s).
    std::atomic<bool> bigRestGo{true};
    // Small files whose worker stays on them, once begun, until as many
    // gates are open as come before them here (at most 20 s); set before
    // the pool starts.
    std::vector<std::string> gated;
    std::atomic<int> gatesOpen{0};
    // While set, every digest waits before it begins (at most 20 s).
    std::atomic<bool> startsHeld{false};
};
Ledger *g_ledger = nullptr;

constexpr uint32_t kCancelled = 0x80000009u;

// The digest of a name: its first bytes, then the length.
std::string digestOf(const std::string &name)
{
    std::string d = name.substr(0, 15);
    d.resize(15, '.');
    d.push_back(char('A' + name.size() % 26));
    return d;
}

// One block, with the calls before and after it, as the library makes them
// for a small file; a cancel seen in the first ends the digest. A file named
// "big..." has four blocks.
uint32_t standInDigest(const char *name, uchar *out, HashPool::ProgressFn progress, void *context, int32_t)
{
    const auto heldUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_ledger->startsHeld && std::chrono::steady_clock::now() < heldUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(g_ledger->mutex);
        ++g_ledger->begun[name];
    }

    int32_t cancel = 0;
    if (std::string(name).rfind("big", 0) == 0) {
        progress(context, 1, 1, 0, 4, &cancel);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cancel == 0 && !g_ledger->bigGo && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int32_t block = 1; block <= 4 && cancel == 0; ++block) {
            progress(context, 1, 1, block, 4, &cancel);
            while (block == 1 && cancel == 0 && !g_ledger->bigRestGo && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (cancel != 0)
            return kCancelled;
        const std::string d = digestOf(name);
        std::copy(d.begin(), d.end(), out);
        return 0;
    }
    progress(context, 1, 1, 0, 1, &cancel);
    if (!g_ledger->hold.empty() && g_ledger->hold == name) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cancel == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            progress(context, 1, 1, 0, 1, &cancel);
        }
    }
    const auto gate = std::find(g_ledger->gated.begin(), g_ledger->gated.end(), std::string(name));
    if (gate != g_ledger->gated.end()) {
        const int position = int(gate - g_ledger->gated.begin());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ledger->gatesOpen <= position && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (cancel != 0)
        return kCancelled;
    const std::string d = digestOf(name);
    std::copy(d.begin(), d.end(), out);
    progress(context, 1, 1, 1, 1, &cancel);
    return 0;
}

class HashPoolRules : public ::testing::Test
{
protected:
    void SetUp() override { g_ledger = &ledger; }
    void TearDown() override { g_ledger = nullptr; }

    static HashPool::Library library()
    {
        HashPool::Library l;
        l.bytes = &standInDigest;
        l.digestLength = 16;
        return l;
    }

    static QString nameOf(int i) { return QStringLiteral("file%1").arg(i); }
    static QString bigName(int i) { return QStringLiteral("big%1").arg(i); }

    // A claimed file's digest as the engine takes it: the caller computes a
    // file no worker has begun itself ("" then); else it waits for the
    // worker, up to a bound.
    struct Taken
    {
        bool claimed = false;
        bool byCaller = false;
        bool finished = false;
        uint32_t status = 0;
        std::string digest;
    };
    static Taken take(HashPool &pool, const QString &name)
    {
        Taken t;
        HashPool::Job *job = pool.claim(name);
        if (!job) {
            t.byCaller = true;
            t.finished = true;
            return t;
        }
        t.claimed = true;
        if (pool.steal(job)) {
            t.byCaller = true;
            t.finished = true;
            pool.release(job);
            return t;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!job->done() && std::chrono::steady_clock::now() < deadline)
            pool.waitForProgress(job, job->calls(), 20);
        t.finished = job->done();
        if (!t.finished)
            return t; // left to the pool's end, which gives it up
        t.status = job->status();
        if (t.status == 0)
            t.digest.assign(reinterpret_cast<const char *>(job->digest()), 16);
        pool.release(job);
        return t;
    }

    // Names `count` more files from `next` on.
    static void name(HashPool &pool, int &next, int count)
    {
        for (const int end = next + count; next < end; ++next)
            ASSERT_TRUE(pool.queue(nameOf(next), nameOf(next).toUtf8()));
    }

    // A run of small files, a whole batch and more, named and claimed: the
    // worker's last batch then held small files only, and it would hold back
    // from fewer than a batch while more are named.
    static void nameAndTakeARun(HashPool &pool, int &next)
    {
        const int first = next;
        name(pool, next, 40);
        for (int i = first; i < next; ++i)
            ASSERT_TRUE(take(pool, nameOf(i)).finished) << "file " << i << " was not done within 20 s";
    }

    // Files begun by the workers so far.
    int beganAny()
    {
        std::lock_guard lock(ledger.mutex);
        int n = 0;
        for (const auto &entry : ledger.begun)
            n += entry.second;
        return n;
    }

    int begun(const QString &name)
    {
        std::lock_guard lock(ledger.mutex);
        const auto it = ledger.begun.find(name.toStdString());
        return it == ledger.begun.end() ? 0 : it->second;
    }

    Ledger ledger;
};

} // namespace poolrules

using poolrules::HashPoolRules;
using poolrules::digestOf;

// A caller that names files ahead and claims them in order gets each file's
// own digest, whether it skips files, gives up the named ones (a cancel
// request) or takes a file no worker has begun; no file is begun twice, and
// none the caller took itself is begun by a worker.
TEST_F(HashPoolRules, ClaimsGetTheirOwnFilesAndNoFileIsBegunTwice)
{
    struct Case
    {
        int workers;
        int files;
        int skipEvery; // every so many files one is not claimed (0: none)
        int abortEvery; // every so many files the named ones are given up (0: never)
    };
    const Case cases[] = {
        {2, 3000, 0, 0},
        {8, 3000, 0, 0},
        {8, 3000, 7, 0},
        {4, 3000, 0, 333},
        {8, 3000, 11, 97},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, skip every " << c.skipEvery << ", abort every "
                                        << c.abortEvery);
        ledger.begun.clear();
        std::vector<bool> byCaller(size_t(c.files), false);
        std::vector<bool> givenUp(size_t(c.files), false);
        {
            HashPool pool(c.workers, library());
            int named = 0;
            for (int i = 0; i < c.files; ++i) {
                named = std::max(named, i);
                for (int room = pool.room(); room > 0 && named < c.files; --room, ++named) {
                    const QString name = nameOf(named);
                    ASSERT_TRUE(pool.queue(name, name.toUtf8()));
                }
                if (i == 0) {
                    // The workers get under way before the caller claims:
                    // else a busy machine may leave every file to the caller.
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (beganAny() == 0 && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ASSERT_GT(beganAny(), 0) << "the workers began no file within 20 s";
                }
                if (c.skipEvery && i % c.skipEvery == 1)
                    continue;
                if (c.abortEvery && i % c.abortEvery == 0) {
                    // Given up while a worker may have begun them: the
                    // caller takes them itself from here on.
                    pool.abort();
                    for (int k = i; k < named; ++k)
                        givenUp[size_t(k)] = true;
                }
                const Taken t = take(pool, nameOf(i));
                ASSERT_TRUE(t.finished) << "file " << i << " was not done within 20 s";
                if (t.byCaller) {
                    byCaller[size_t(i)] = true;
                    continue;
                }
                EXPECT_EQ(t.status, 0u) << "file " << i;
                EXPECT_EQ(t.digest, digestOf(nameOf(i).toStdString())) << "file " << i;
            }
            pool.dropAll();
        }
        int byWorkers = 0;
        for (int i = 0; i < c.files; ++i) {
            const int n = begun(nameOf(i));
            EXPECT_LE(n, 1) << "file " << i << " begun " << n << " times";
            if (byCaller[size_t(i)] && !givenUp[size_t(i)]) {
                EXPECT_EQ(n, 0) << "file " << i << " was taken by the caller and begun by a worker too";
            }
            byWorkers += n;
        }
        EXPECT_GT(byWorkers, 0) << "the workers began no file";
    }
}

// A file the caller skips before the worker that took it in its batch came
// to it is never begun: the worker, held on the file before it, finds it
// given up and goes on to the next.
TEST_F(HashPoolRules, AFileGivenUpBeforeItsWorkerCameToItIsNeverBegun)
{
    ledger.hold = nameOf(0).toStdString();
    HashPool pool(1, library());
    int next = 0;
    ASSERT_NO_FATAL_FAILURE(name(pool, next, 20));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (begun(nameOf(0)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(begun(nameOf(0)), 1) << "the worker did not begin file 0 within 20 s";
    // Skipping to file 2 stops file 0 and gives up file 1, which the worker
    // holds in its batch unbegun.
    const Taken t = take(pool, nameOf(2));
    ASSERT_TRUE(t.finished) << "file 2 was not done within 20 s";
    if (!t.byCaller) {
        EXPECT_EQ(t.digest, digestOf(nameOf(2).toStdString()));
    }
    EXPECT_EQ(begun(nameOf(1)), 0) << "file 1, given up before its worker came to it, was begun";
    pool.dropAll();
}

// The last files of a list, fewer than a batch, are not left to the caller:
// once it has claimed the ones before them, a worker takes them, whether the
// caller waits for the first of them or takes that one itself (as it does a
// file no worker has begun).
TEST_F(HashPoolRules, TheLastFilesOfAListAreTakenByAWorker)
{
    for (const bool callerWaits : {false, true}) {
        ledger.begun.clear();
        HashPool pool(1, library());
        int next = 0;
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", the caller waits " << callerWaits);
            ASSERT_NO_FATAL_FAILURE(nameAndTakeARun(pool, next));
            const int tail = next;
            ASSERT_NO_FATAL_FAILURE(name(pool, next, 5));
            HashPool::Job *job = pool.claim(nameOf(tail));
            ASSERT_NE(job, nullptr);
            if (callerWaits) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!job->done() && std::chrono::steady_clock::now() < deadline)
                    pool.waitForProgress(job, job->calls(), 20);
                ASSERT_TRUE(job->done()) << "no worker took the file waited for within 20 s";
                EXPECT_EQ(std::string(reinterpret_cast<const char *>(job->digest()), 16),
                          digestOf(nameOf(tail).toStdString()));
            } else {
                pool.steal(job);
            }
            pool.release(job);
            // The others are begun without the caller asking for them.
            bool allBegun = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!allBegun && std::chrono::steady_clock::now() < deadline) {
                allBegun = true;
                for (int i = tail + 1; i < next; ++i)
                    allBegun = allBegun && begun(nameOf(i)) == 1;
                if (!allBegun)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(allBegun) << "the last four files of the list were not taken by the worker within 20 s";
            for (int i = tail + 1; i < next; ++i) {
                const Taken t = take(pool, nameOf(i));
                ASSERT_TRUE(t.finished) << "file " << i << " was not done within 20 s";
                EXPECT_FALSE(t.byCaller) << "file " << i;
                EXPECT_EQ(t.digest, digestOf(nameOf(i).toStdString())) << "file " << i;
            }
        }
    }
}

// Files named to go with the ones after them reach the workers a whole batch
// at a time, or all at once when handed over; a claim finds one still kept
// back, with its own digest.
TEST_F(HashPoolRules, FilesNamedTogetherReachTheWorkersByTheBatchOrWhenHandedOver)
{
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(testing::Message() << "handed over " << handOver);
        ledger.begun.clear();
        HashPool pool(2, library());
        // Two whole batches and eight more.
        const int files = 40;
        for (int i = 0; i < files; ++i)
            ASSERT_TRUE(pool.queue(nameOf(i), nameOf(i).toUtf8(), HashPool::Hand::withNext));
        if (handOver)
            pool.publish();
        const int reached = handOver ? files : 32;
        bool allBegun = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!allBegun && std::chrono::steady_clock::now() < deadline) {
            allBegun = true;
            for (int i = 0; i < reached; ++i)
                allBegun = allBegun && begun(nameOf(i)) == 1;
            if (!allBegun)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(allBegun) << "files 0 to " << reached - 1 << " were not begun by the workers within 20 s";
        for (int i = 0; i < files; ++i) {
            const Taken t = take(pool, nameOf(i));
            ASSERT_TRUE(t.claimed) << "file " << i << " named but not found by its claim";
            ASSERT_TRUE(t.finished) << "file " << i << " was not done within 20 s";
            if (!t.byCaller) {
                EXPECT_EQ(t.digest, digestOf(nameOf(i).toStdString())) << "file " << i;
            }
        }
        pool.dropAll();
    }
}

// Files kept back for the ones after them and then dropped (the end of a
// run) are gone: the files named next are begun, those never.
// A few large files are digested side by side, not one after the other:
// handed over to sleeping workers, each is woken for a file; taken in one
// batch by a worker (as after a run of small files), the files it has not
// begun go to the others while it digests the first.
TEST_F(HashPoolRules, AFewLargeFilesAreDigestedSideBySide)
{
    for (const bool afterSmallFiles : {false, true}) {
        SCOPED_TRACE(testing::Message() << "after a run of small files " << afterSmallFiles);
        ledger.begun.clear();
        ledger.bigGo = false;
        HashPool pool(4, library());
        int next = 0;
        if (afterSmallFiles) {
            ASSERT_NO_FATAL_FAILURE(nameAndTakeARun(pool, next));
        }
        // The workers are asleep by now, with nothing to do.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int first = next;
        for (int i = 0; i < 4; ++i, ++next)
            ASSERT_TRUE(pool.queue(bigName(next), bigName(next).toUtf8(), HashPool::Hand::withNext));
        pool.publish();
        // Each large file holds its worker: all four begun means four
        // workers at once.
        bool allBegun = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!allBegun && std::chrono::steady_clock::now() < deadline) {
            allBegun = true;
            for (int i = first; i < next; ++i)
                allBegun = allBegun && begun(bigName(i)) == 1;
            if (!allBegun)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string begunText;
        for (int i = first; i < next; ++i)
            begunText += std::to_string(begun(bigName(i)));
        ledger.bigGo = true;
        EXPECT_TRUE(allBegun) << "the four large files were not digested side by side within 20 s (begun: "
                              << begunText << ")";
        for (int i = first; i < next; ++i) {
            const Taken t = take(pool, bigName(i));
            ASSERT_TRUE(t.finished) << "file " << i << " was not done within 20 s";
            if (!t.byCaller) {
                EXPECT_EQ(t.digest, digestOf(bigName(i).toStdString())) << "file " << i;
            }
        }
        pool.dropAll();
    }
}

// A caller that waits for a file sleeps until the batches handed out with
// its file's are done as well, and then takes them in one go, rather than
// being woken for each batch; a worker on a file of several blocks among
// them wakes it as soon as its file is done.
TEST_F(HashPoolRules, AWaitingCallerIsWokenOnceForTheBatchesHandedOutTogether)
{
    for (const bool lastIsLarge : {false, true}) {
        SCOPED_TRACE(testing::Message() << "the last file handed out is of several blocks " << lastIsLarge);
        ledger.begun.clear();
        ledger.bigGo = false;
        ledger.gatesOpen = 0;
        // The caller's file (the first) and the last file stay on their
        // workers until let go.
        const QString last = lastIsLarge ? bigName(31) : nameOf(31);
        ledger.gated = {"file0", "file31"};
        HashPool pool(2, library());
        // The names reach the workers a batch at a time as they are named:
        // no file is begun before all are named, so that a worker done with
        // its first batch finds the rest waiting and takes it, however the
        // system runs the threads.
        ledger.startsHeld = true;
        for (int i = 0; i < 32; ++i) {
            const QString n = i == 31 ? last : nameOf(i);
            ASSERT_TRUE(pool.queue(n, n.toUtf8(), HashPool::Hand::withNext));
        }
        pool.publish();
        ledger.startsHeld = false;
        const auto bounded = [](const std::function<bool()> &done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return done();
        };
        // All handed out: the first file holds one worker, the last the other.
        ASSERT_TRUE(bounded([&] { return begun(nameOf(0)) == 1 && begun(last) == 1; }))
            << "the first and the last file were not begun within 10 s";
        HashPool::Job *job = pool.claim(nameOf(0));
        ASSERT_NE(job, nullptr);
        // On its file, before its only block.
        ASSERT_TRUE(bounded([&] { return job->calls() == 1; })) << "file 0's first progress call did not come in 10 s";
        ASSERT_FALSE(job->done());
        const int seen = job->calls();
        auto woken = std::async(std::launch::async, [&] { return pool.waitForProgress(job, seen, 30000); });
        // The caller asleep before its file ends (else it would not wait).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ledger.gatesOpen = 1;
        ASSERT_TRUE(bounded([&] { return job->done() && begun(nameOf(15)) == 1; }))
            << "the first batch was not done within 10 s";
        if (lastIsLarge) {
            const bool ready = woken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            ledger.bigGo = true;
            ASSERT_TRUE(ready) << "the caller was not woken within 10 s while a worker stayed on a large file";
        } else {
            // Woken now, the caller would find the second batch unfinished.
            const bool early = woken.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
            ledger.gatesOpen = 2;
            ASSERT_FALSE(early) << "the caller was woken while the batch handed out with its file's still ran";
            ASSERT_EQ(woken.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "the caller was not woken within 10 s of the last batch's end";
        }
        EXPECT_TRUE(woken.get());
        pool.release(job);
        for (int i = 1; i < 32; ++i) {
            const QString n = i == 31 ? last : nameOf(i);
            const Taken t = take(pool, n);
            ASSERT_TRUE(t.finished) << "file " << i << " was not done within 20 s";
            EXPECT_FALSE(t.byCaller) << "file " << i;
            EXPECT_EQ(t.digest, digestOf(n.toStdString())) << "file " << i;
        }
        pool.dropAll();
    }
    ledger.gated.clear();
}

// A caller that waits for a file of several blocks is woken by each block
// the worker reads, not only when the file is done: the engine raises the
// file's progress as it goes.
TEST_F(HashPoolRules, ACallerWaitingForALargeFileIsWokenByItsBlocks)
{
    ledger.bigGo = false;
    ledger.bigRestGo = false;
    HashPool pool(1, library());
    ASSERT_TRUE(pool.queue(bigName(0), bigName(0).toUtf8(), HashPool::Hand::now));
    HashPool::Job *job = pool.claim(bigName(0));
    ASSERT_NE(job, nullptr);
    const auto bounded = [](const std::function<bool()> &done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    // On its file, before its first block.
    ASSERT_TRUE(bounded([&] { return job->calls() == 1; })) << "the large file's first progress call did not come in 10 s";
    auto woken = std::async(std::launch::async, [&] { return pool.waitForProgress(job, 1, 30000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ledger.bigGo = true; // the first block is read; the worker then stays
    const bool ready = woken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const bool doneMeanwhile = job->done();
    ledger.bigRestGo = true;
    ASSERT_TRUE(ready) << "the caller was not woken within 10 s by the first block of a file still being read";
    EXPECT_FALSE(doneMeanwhile);
    EXPECT_TRUE(woken.get());
    EXPECT_GE(job->calls(), 2);
    ASSERT_TRUE(bounded([&] { return job->done(); })) << "the large file was not done within 10 s";
    pool.release(job);
}

TEST_F(HashPoolRules, FilesKeptBackAndDroppedAreNeverBegun)
{
    HashPool pool(2, library());
    int next = 0;
    for (; next < 5; ++next)
        ASSERT_TRUE(pool.queue(nameOf(next), nameOf(next).toUtf8(), HashPool::Hand::withNext));
    pool.dropAll();
    ASSERT_NO_FATAL_FAILURE(nameAndTakeARun(pool, next));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(begun(nameOf(i)), 0) << "file " << i << " was dropped before it reached the workers, but begun";
    pool.dropAll();
}

namespace poolthreads {

int hashThreads()
{
    return enginetest::threadsNamed("sw-hash-");
}

bool noHashThreadLeft()
{
    return enginetest::noThreadLeft("sw-hash-");
}

} // namespace poolthreads

using enginetest::threadNames;
using poolthreads::hashThreads;
using poolthreads::noHashThreadLeft;

// Short of threads, the pool starts as many workers as the system gives and
// digests every file with them; given none, or no memory for its slots, it
// is none (the caller digests itself) and leaves no thread behind. Each
// worker's thread carries its name.
TEST_F(HashPoolRules, StartsTheWorkersTheSystemGives)
{
    const struct
    {
        const char *what;
        int startsAllowed; // -1: as many as asked for
        size_t slotsRefusedFrom; // bytes; 0: none refused
        int workers; // 0: no pool
    } cases[] = {
        {"every thread given", -1, 0, 4},
        {"three threads given", 3, 0, 3},
        {"one thread given", 1, 0, 1},
        {"no thread given", 0, 0, 0},
        {"no memory for the slots", -1, 1, 0},
    };
    ASSERT_TRUE(noHashThreadLeft()) << "a worker of an earlier test is left";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ledger.begun.clear();
        runthreads::setThreadStartsAllowed(c.startsAllowed);
        runthreads::setLargeAllocationsRefused(c.slotsRefusedFrom);
        std::unique_ptr<HashPool> pool;
        bool refused = false;
        enginetest::boundedRun(20, std::string("starting a pool with ") + c.what, [&] {
            try {
                pool = std::make_unique<HashPool>(4, library());
            } catch (const std::system_error &error) {
                refused = error.code() == std::errc::resource_unavailable_try_again;
            } catch (const std::bad_alloc &) {
                refused = true;
            }
        });
        runthreads::setThreadStartsAllowed(-1);
        runthreads::setLargeAllocationsRefused(0);
        if (c.workers == 0) {
            EXPECT_TRUE(refused) << "no pool, but no refusal said why";
            EXPECT_EQ(pool, nullptr);
            EXPECT_TRUE(noHashThreadLeft()) << "a refused pool left a worker";
            continue;
        }
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->workers(), c.workers);
        // Each worker by its name, once.
        const std::multiset<std::string> names = threadNames();
        for (int w = 0; w < c.workers; ++w)
            EXPECT_EQ(names.count("sw-hash-" + std::to_string(w)), 1u) << "worker " << w;
        EXPECT_EQ(hashThreads(), c.workers);
        // The workers digest what is named (the caller waits before it
        // claims: else a busy machine may leave every file to it).
        int next = 0;
        ASSERT_NO_FATAL_FAILURE(name(*pool, next, 40));
        pool->publish();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (beganAny() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(beganAny(), 0) << "the workers began no file within 20 s";
        for (int i = 0; i < next; ++i)
            EXPECT_TRUE(take(*pool, nameOf(i)).finished) << "file " << i << " was not done within 20 s";
        pool.reset();
        EXPECT_TRUE(noHashThreadLeft()) << "a worker outlived its pool";
    }
}
