// Runs on a system short of memory: an allocation that a thread of a run
// cannot have ends the run in words that name its file, leaves no thread of
// the run behind and keeps the check file there was; a failure inside one of
// the walk's helper threads reaches the walk's caller. Every thread of a run
// carries a name of its own.

#include "app/engine/cfilehash.h"
#include "app/engine/cfiles.h"
#include "app/engine/chash.h"
#include "app/engine/enginefailures.h"
#include "app/engine/hashpool.h"
#include "app/engine/runthreads.h"
#include "test_run_refusals.h"
#include "app/engine/task.h"
#include "app/engine/virtualfs.h"
#include "test_engine_support.h"
#include "test_run_threads.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <stdio.h>
#include <sys/resource.h>

// Every allocation of the test program asks whether a test refuses it (see
// runthreads::setThreadAllocationsRefused).
#include "refusingnew.h"

bool refuseAllocation(std::size_t)
{
    return runthreads::refusesAllocation();
}

using namespace enginetest;

namespace littlememory {

// True on the walk's writer (its helpers are "sw-walk-1" and so on).
bool onWalkWriter()
{
    return std::strcmp(runthreads::thisThreadName(), "sw-walk") == 0;
}

// The walk has helper threads only on four processors or more.
bool walkHasHelpers()
{
    return runthreads::processors() >= 4;
}

class LittleMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/tree/");
        for (int d = 0; d < 60; ++d)
            for (int f = 0; f < 5; ++f)
                writeFile(root + QStringLiteral("d%1/f%2.txt").arg(d).arg(f), content(100 + d * 7 + f, quint32(d)));
        // A folder in each, met once the root's folders wait to be read.
        for (int d = 0; d < 60; ++d)
            writeFile(root + QStringLiteral("d%1/s/g.txt").arg(d), content(50, quint32(d)));
    }

    void TearDown() override
    {
        runthreads::setThreadAllocationsRefused(nullptr);
        virtualfs::setProbe({});
    }

    // Holds the walk's writer at the first folder it opens below a folder
    // of the root (the root's folders wait for the helpers then), until a
    // helper was refused an allocation (at most 10 s). The probe of virtual
    // file systems is asked for each folder opened, on its own thread.
    void holdWriterUntilAHelperFails()
    {
        writerHeld = false;
        virtualfs::setProbe([this](const QByteArray &folder) {
            if (onWalkWriter() && (folder.endsWith("/s/") || folder.endsWith("/s")) && !writerHeld.exchange(true)) {
                QDeadlineTimer limit(10000);
                while (runthreads::refusedAllocations() == 0 && !limit.hasExpired())
                    QThread::msleep(1);
            }
            return false;
        });
    }

    QTemporaryDir dir;
    QString root;
    std::atomic<bool> writerHeld{false};
};

// A helper of the walk that cannot have memory ends the walk: the failure
// reaches the caller (a failure dropped would leave the caller waiting for
// the helper's folders for ever), and no helper is left.
TEST_F(LittleMemory, AFailureInAWalkHelperReachesTheCaller)
{
    if (!walkHasHelpers())
        GTEST_SKIP() << "the walk has no helper threads on fewer than four processors";
    holdWriterUntilAHelperFails();
    const std::string openBefore = openDescriptors();
    runthreads::setThreadAllocationsRefused("sw-walk-");
    bool threw = false;
    int refused = 0;
    boundedRun(60, "a walk whose helpers get no memory", [&] {
        // The caller is the walk's writer.
        runthreads::nameThisThread(runthreads::Name("sw-walk"));
        cFiles files;
        try {
            files.addFiles(dir.path() + QStringLiteral("/list.dat"), root, QStringLiteral("*"), true, false, false);
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        refused = runthreads::refusedAllocations();
    });
    runthreads::setThreadAllocationsRefused(nullptr);
    EXPECT_GT(refused, 0) << "no helper asked for memory";
    EXPECT_TRUE(threw) << "the helper's failure did not reach the caller";
    EXPECT_TRUE(noThreadLeft("sw-walk")) << "a thread of the walk is left";
    EXPECT_EQ(openDescriptors(), openBefore) << "a folder of the walk is left open";
}

// A run whose walk helper or reading thread gets no memory ends within its
// bound in words that say so and name its file or folder; the check file
// there was stays byte for byte, and no thread of the run is left.
TEST_F(LittleMemory, ARunShortOfMemoryEndsInWordsAndKeepsTheCheckFile)
{
    const QString checkFile = root + QStringLiteral("checksum.md5");
    {
        cFileHash hash;
        hash.setFileHeader(QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n; <datetime><O>\r\n"));
        auto task = std::make_shared<cTask>();
        task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
        hash.setTask(task);
        ASSERT_EQ(hash.HashFile(cFileHash::modusFolder), checkFile);
    }
    writeFile(root + QStringLiteral("d3/f1.txt"), "changed");
    const QByteArray old = readAll(checkFile);
    ASSERT_FALSE(old.isEmpty());

    const struct
    {
        const char *what;
        bool create;
        const char *threads; // whose allocations are refused
        bool needsWalkHelpers;
    } cases[] = {
        {"create, a walk helper", true, "sw-walk-", true},
        {"create, the thread reading the file list", true, "sw-read-", false},
        {"verify, a thread reading the check file", false, "sw-read-", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsWalkHelpers && !walkHasHelpers())
            continue;
        if (c.needsWalkHelpers)
            holdWriterUntilAHelperFails();
        QStringList failures;
        int refused = 0;
        const std::string openBefore = openDescriptors();
        boundedRun(60, std::string("a run short of memory: ") + c.what, [&] {
            EngineFailures reported;
            {
                cFileHash hash;
                hash.setWorkerCount(4);
                hash.setFileHeader(QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n"));
                auto task = std::make_shared<cTask>();
                if (c.create) {
                    task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true,
                                     true);
                } else {
                    task->setFilename(checkFile);
                }
                hash.setTask(task);
                runthreads::setThreadAllocationsRefused(c.threads);
                if (c.create)
                    hash.HashFile(cFileHash::modusFolder);
                else
                    hash.checkFile();
                refused = runthreads::refusedAllocations();
                runthreads::setThreadAllocationsRefused(nullptr);
            }
            failures = reported.take();
        });
        virtualfs::setProbe({});
            EXPECT_GT(refused, 0) << "the threads refused memory asked for none";
        ASSERT_EQ(failures.size(), 1) << failures.join(QStringLiteral(" | ")).toStdString();
        const QString named = c.create ? root : checkFile;
        EXPECT_TRUE(failures[0].contains(QStringLiteral("nicht genug Arbeitsspeicher"))) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("\"") + named + QStringLiteral("\""))
                    || failures[0].contains(QStringLiteral("\"") + named.chopped(1) + QStringLiteral("\"")))
            << failures[0].toStdString();
        EXPECT_EQ(readAll(checkFile), old) << "the check file was touched";
        for (const char *stem : {"sw-walk", "sw-read-", "sw-hash-"})
            EXPECT_TRUE(noThreadLeft(stem)) << "a thread of the run is left: " << stem;
        EXPECT_EQ(openDescriptors(), openBefore) << "a folder or file of the run is left open";
    }
}

// A hashing worker that finds no memory for a file leaves it to the caller,
// which digests it itself: the run ends as it would have, with no file named
// unreadable and nothing said of the shortage.
TEST_F(LittleMemory, AHashingWorkerShortOfMemoryLeavesItsFileToTheCaller)
{
    // Files of several blocks: their workers record more progress calls
    // than a file of one block, which takes memory.
    for (int i = 0; i < 6; ++i)
        writeFile(root + QStringLiteral("big/b%1.bin").arg(i), content((3 << 20) + i, quint32(i)));
    const QString checkFile = root + QStringLiteral("checksum.md5");
    const auto run = [&](cFileHash &hash, bool create) {
        hash.setWorkerCount(4);
        hash.setFileHeader(QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n"));
        auto task = std::make_shared<cTask>();
        if (create)
            task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
        else
            task->setFilename(checkFile);
        hash.setTask(task);
        return create ? cFileHash::RunResult{} : hash.checkFile();
    };
    {
        cFileHash hash;
        run(hash, true);
        ASSERT_EQ(hash.HashFile(cFileHash::modusFolder), checkFile);
    }
    writeFile(root + QStringLiteral("big/b2.bin"), content((3 << 20) + 2, 99));
    QStringList failures;
    int refused = 0;
    qint32 changed = -1;
    qint32 errors = -1;
    boundedRun(60, "a verification whose workers get no memory", [&] {
        EngineFailures reported;
        cFileHash hash;
        runthreads::setThreadAllocationsRefused("sw-hash-");
        const cFileHash::RunResult result = run(hash, false);
        refused = runthreads::refusedAllocations();
        runthreads::setThreadAllocationsRefused(nullptr);
        changed = result.changedCount();
        errors = hash.errors();
        failures = reported.take();
    });
    EXPECT_GT(refused, 0) << "no worker asked for memory";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(errors, 0) << "a file was named unreadable";
}

// A thread start that finds no memory for the thread's record is a start
// the system refuses (std::system_error), which every caller of
// runthreads::start takes as fewer threads; a std::bad_alloc instead would
// pass them by and end the run (or, from a pool's constructor, the program).
TEST(RunThreadStarts, NoMemoryForAThreadIsARefusedStart)
{
    bool refusedStart = false;
    bool otherFailure = false;
    int refused = 0;
    boundedRun(30, "a thread start without memory", [&] {
        runthreads::nameThisThread(runthreads::Name("sw-starter"));
        runthreads::setThreadAllocationsRefused("sw-starter");
        try {
            std::thread started = runthreads::start(runthreads::Name("sw-started"), [] {});
            started.join();
        } catch (const std::system_error &error) {
            refusedStart = error.code() == std::errc::not_enough_memory;
        } catch (...) {
            otherFailure = true;
        }
        refused = runthreads::refusedAllocations();
        runthreads::setThreadAllocationsRefused(nullptr);
    });
    EXPECT_GT(refused, 0) << "the start asked for no memory";
    EXPECT_FALSE(otherFailure) << "the start threw something else than a refused start";
    EXPECT_TRUE(refusedStart) << "the start was not refused with ENOMEM";
}

// A stand-in for the library's digest, for a pool of its own.
uint32_t standInDigest(const char *, uchar *out, HashPool::ProgressFn, void *, int32_t)
{
    std::fill(out, out + 16, uchar(7));
    return PTHASH_OK;
}

// A stand-in for the library's open-ahead that finds no memory.
std::atomic<int> g_hintsWithoutMemory{0};

void openAheadWithoutMemory(const char *const *, int32_t)
{
    g_hintsWithoutMemory.fetch_add(1);
    throw std::bad_alloc();
}

// A worker that finds no memory while it has its batch opened ahead passes
// the hint over: the program goes on, and every file gets its digest. Run
// in a fresh process: a failure that escaped the worker would end it.
TEST(HashWorkerMemory, AnOpenAheadHintWithoutMemoryIsPassedOver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HashPool::Library library;
            library.bytes = &standInDigest;
            library.openAheadA = &openAheadWithoutMemory;
            library.digestLength = 16;
            int digested = 0;
            {
                HashPool pool(1, library);
                for (int i = 0; i < 32; ++i)
                    pool.queue(QStringLiteral("/nowhere/f%1").arg(i), QByteArray(), HashPool::Hand::withNext);
                pool.publish();
                // The worker has taken its batch once it asked for the hint.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (g_hintsWithoutMemory.load() == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for (int i = 0; i < 32; ++i) {
                    HashPool::Job *job = pool.claim(QStringLiteral("/nowhere/f%1").arg(i));
                    if (job && !pool.steal(job)) {
                        while (!job->done())
                            pool.waitForProgress(job, job->calls(), 20);
                        digested += job->status() == PTHASH_OK;
                    }
                    if (job)
                        pool.release(job);
                }
            }
            std::fprintf(stderr, "the program went on: %s\n",
                         g_hintsWithoutMemory.load() > 0 && digested > 0 ? "hint without memory, files digested"
                                                                         : "no hint asked for");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "the program went on: hint without memory, files digested");
}

// A stand-in for the library's open-ahead that counts its calls.
std::atomic<int> g_hintsGiven{0};

void openAheadCounted(const char *const *, int32_t)
{
    g_hintsGiven.fetch_add(1);
}

// A worker that finds no memory for the bytes of a name it would open
// ahead passes that name over: the program goes on, and the file's digest
// says it found no memory. Run in a fresh process: a failure that escaped
// the worker would end it.
TEST(HashWorkerMemory, AHintNameWithoutMemoryIsPassedOver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HashPool::Library library;
            library.bytes = &standInDigest;
            library.openAheadA = &openAheadCounted;
            library.digestLength = 16;
            // Names longer than a short string holds in place: their bytes are allocated.
            const QString stem = QStringLiteral("/nowhere/a-name-longer-than-a-short-string-%1");
            int withoutMemory = 0;
            int refused = 0;
            {
                HashPool pool(1, library);
                runthreads::setThreadAllocationsRefused("sw-hash-");
                for (int i = 0; i < 32; ++i)
                    pool.queue(stem.arg(i), QByteArray(), HashPool::Hand::withNext);
                pool.publish();
                // The worker has taken its batch once it was refused memory.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (runthreads::refusedAllocations() == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Each file is left to the worker; one it has not begun by
                // then is taken back.
                for (int i = 0; i < 32; ++i) {
                    HashPool::Job *job = pool.claim(stem.arg(i));
                    if (!job)
                        continue;
                    while (!job->done() && std::chrono::steady_clock::now() < until)
                        pool.waitForProgress(job, job->calls(), 20);
                    if (job->done() || !pool.steal(job)) {
                        while (!job->done())
                            pool.waitForProgress(job, job->calls(), 20);
                        withoutMemory += job->status() == PTHASH_OUT_OF_MEMORY;
                    }
                    pool.release(job);
                }
                refused = runthreads::refusedAllocations();
                runthreads::setThreadAllocationsRefused(nullptr);
            }
            std::fprintf(stderr, "the program went on: %s, %d hints given\n",
                         refused > 0 && withoutMemory > 0 ? "names without memory, digests say so" : "no memory refused",
                         g_hintsGiven.load());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "the program went on: names without memory, digests say so, 0 hints given");
}

// What a thread's body lets escape ends the process in words naming the
// thread and what ran short, with exit code 2, instead of an abort.
TEST(RunThreadStarts, AFailureEscapingAThreadEndsTheProcessInWords)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char *what;
        std::function<void()> body;
        const char *words;
    } cases[] = {
        {"no memory", [] { throw std::bad_alloc(); }, "Thread \"sw-hash-7\" endete mit einem Fehler: nicht genug Arbeitsspeicher"},
        {"another failure", [] { throw std::runtime_error("Platte weg"); },
         "Thread \"sw-hash-7\" endete mit einem Fehler: Platte weg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                runthreads::start(runthreads::Name("sw-hash", 7), c.body).join();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(2), c.words);
    }
}

// The address space a process may have (VmSize), in bytes.
unsigned long long addressSpaceNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}

// The arenas the C library has made so far (malloc_info lists each heap).
int arenasMade()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = ::open_memstream(&text, &size);
    if (!out)
        return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    int count = 0;
    for (const char *at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
        ++count;
    std::free(text);
    return count;
}

// Under a limit of the address space (ulimit -v) the threads share a few
// arenas of the C library, one per 256 MiB of the limit, instead of each
// taking one of 64 MiB or more of it (a few threads would take all of a
// tight limit, and a run would end for want of memory never used): sixteen
// threads that allocate at once, under a limit 1 GiB above what the process
// has, make four at most. Run in a fresh process, whose threads have made no
// arena yet.
TEST(AddressSpaceLimit, ThreadsUnderALimitShareAFewArenas)
{
    EXPECT_EQ(runthreads::arenasForAddressSpace(200ULL << 20), 1);
    EXPECT_EQ(runthreads::arenasForAddressSpace(1ULL << 40), 0) << "a wide limit changes nothing";

    // A sanitizer build reserves terabytes of address space, and allocates
    // through its own allocator: no limit above that fits the arenas.
    if (runthreads::arenasForAddressSpace(addressSpaceNow() + (1ULL << 30)) == 0)
        GTEST_SKIP() << "the process's address space is too wide for a limit that fits the arenas";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const unsigned long long now = addressSpaceNow();
            struct rlimit limit = {};
            limit.rlim_cur = limit.rlim_max = now + (1ULL << 30);
            if (now == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(3);
            runthreads::fitToAddressSpace();
            constexpr int kThreads = 16;
            std::atomic<int> holding{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&holding] {
                    void *block = std::malloc(100);
                    ++holding;
                    QDeadlineTimer bound(10000);
                    while (holding.load() < kThreads && !bound.hasExpired())
                        QThread::msleep(1);
                    std::free(block);
                });
            }
            for (std::thread &t : threads)
                t.join();
            const int allowed = runthreads::arenasForAddressSpace(limit.rlim_cur);
            std::fprintf(stderr, "%d threads held memory; %s\n", holding.load(),
                         arenasMade() <= allowed ? "few arenas" : "an arena per thread");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "16 threads held memory; few arenas");
}

// Under a tight limit of the address space every thread started afterwards
// gets a stack fitted to the limit instead of the C library's 8 MiB, which
// each thread reserves whole: a run's threads all start and leave room for
// the window's paint. Under a limit 96 MiB above what the process has, more
// threads start than 96 MiB would hold at 8 MiB each.
TEST(AddressSpaceLimit, ThreadsUnderALimitGetStacksFittedToIt)
{
    const struct
    {
        unsigned long long limit;
        std::size_t given;
        std::size_t fitted;
    } cases[] = {
        {200ULL << 20, 8U << 20, 1U << 20},
        {100ULL << 20, 8U << 20, 1U << 20}, // at least one MiB
        {1ULL << 30, 8U << 20, 4U << 20},
        {4ULL << 30, 8U << 20, 8U << 20}, // never more than given
        {1ULL << 30, 512U << 10, 512U << 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runthreads::threadStackForAddressSpace(c.limit, c.given), c.fitted) << c.limit << " " << c.given;

    // A sanitizer build reserves terabytes of address space: no limit above
    // that is tight.
    if (addressSpaceNow() > (64ULL << 30))
        GTEST_SKIP() << "the process's address space is too wide for a tight limit";
    constexpr unsigned long long kRoom = 96ULL << 20;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Measured in the fresh process, which has made few threads and
            // arenas yet.
            const unsigned long long now = addressSpaceNow();
            const std::size_t fitted = runthreads::threadStackForAddressSpace(now + kRoom, 8U << 20);
            // Room for half the threads at their fitted stacks, for fewer
            // than half at the C library's.
            const int threadCount = int(kRoom / (2 * fitted));
            if (threadCount * (8ULL << 20) < 2 * kRoom) {
                std::fprintf(stderr, "the fresh process holds %llu bytes: too wide for the limit\n", now);
                std::_Exit(4);
            }
            struct rlimit limit = {};
            limit.rlim_cur = limit.rlim_max = now + kRoom;
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(3);
            runthreads::fitToAddressSpace();
            std::atomic<int> running{0};
            std::atomic<bool> done{false};
            std::vector<std::thread> threads;
            int refused = 0;
            for (int i = 0; i < threadCount; ++i) {
                try {
                    threads.push_back(runthreads::start(runthreads::Name("sw-test", i), [&running, &done] {
                        ++running;
                        QDeadlineTimer bound(10000);
                        while (!done.load() && !bound.hasExpired())
                            QThread::msleep(1);
                    }));
                } catch (const std::system_error &) {
                    ++refused;
                }
            }
            done = true;
            for (std::thread &t : threads)
                t.join();
            std::fprintf(stderr, "%d threads started, %d refused\n", running.load(), refused);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "[0-9]+ threads started, 0 refused");
}

} // namespace littlememory
