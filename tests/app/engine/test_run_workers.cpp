// Runs with several hashing threads: the files, events, counts and results are
// those of a run that hashes one file after another, also when it is cancelled.

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"
#include "test_run_refusals.h"
#include "app/engine/task.h"
#include "test_run_threads.h"
#include "fakes.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

using namespace enginetest;

namespace {

const QString kHeader =
    QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n; <datetime><O>\r\n");

// What a run leaves behind: its events in order, its result and counters,
// and the files it wrote.
struct Record
{
    std::vector<std::string> events;
    QString result;
    std::vector<qint32> counts;
    std::vector<QByteArray> files;

    bool operator==(const Record &) const = default;
};

// Where the first difference of two records lies, for the failure message.
std::string firstDifference(const Record &a, const Record &b)
{
    for (size_t i = 0; i < std::min(a.events.size(), b.events.size()); ++i) {
        if (a.events[i] != b.events[i])
            return "event " + std::to_string(i) + ": " + a.events[i] + " / " + b.events[i];
    }
    if (a.events.size() != b.events.size())
        return "event count " + std::to_string(a.events.size()) + " / " + std::to_string(b.events.size());
    if (a.result != b.result)
        return "result " + a.result.toStdString() + " / " + b.result.toStdString();
    if (a.counts != b.counts)
        return "counts";
    return "written files";
}

class RunWorkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
        root = dir.path() + QStringLiteral("/data/");
        // 1,000 files in ten folders: most of them small, some empty, three
        // of several blocks.
        for (int i = 0; i < 1000; ++i) {
            qint64 size = (i * 7919) % 6000;
            if (i % 97 == 5)
                size = 0;
            if (i == 111 || i == 480 || i == 901)
                size = (2 << 20) + i;
            const QString path = root + QStringLiteral("d%1/f%2.bin").arg(i % 10).arg(i, 4, 10, QLatin1Char('0'));
            writeFile(path, content(size, quint32(i)));
            files << path;
            if (size > (1 << 20))
                bigFiles << path;
        }
        files.sort();
    }

    // Runs `body` on a new engine with `workers` hashing threads and records
    // what it raises. `onEvent` may act on an event (by its number, from 1).
    Record record(int workers, const std::function<QString(cFileHash &)> &body,
                  const std::function<void(cFileHash &, int, const std::string &)> &onEvent = {},
                  const QStringList &written = {})
    {
        Record r;
        cFileHash hash;
        hash.setWorkerCount(workers);
        hash.setFileHeader(kHeader);
        auto add = [&](std::string e) {
            r.events.push_back(e);
            if (onEvent)
                onEvent(hash, int(r.events.size()), r.events.back());
        };
        QObject::connect(&hash, &cFileHash::Status, [&](qint32 m, qint32 v, qint16 p) {
            add("S " + std::to_string(m) + " " + std::to_string(v) + " " + std::to_string(p) + " "
                + std::to_string(hash.currentFiles()) + " " + hash.currentFile().toStdString());
        });
        QObject::connect(&hash, &cFileHash::FileStatus,
                         [&](qint32 m, qint16 p) { add("F " + std::to_string(m) + " " + std::to_string(p)); });
        QObject::connect(&hash, &cFileHash::Error, [&](qint32 m, qint32 t) {
            add("E " + std::to_string(m) + " " + std::to_string(t) + " " + hash.currentFile().toStdString());
        });
        QObject::connect(&hash, &cFileHash::Changed, [&](qint32 which, const QString &digest, const QString &path) {
            add("C " + std::to_string(which) + " " + digest.toStdString() + "\t" + path.toStdString());
        });
        r.result = body(hash);
        r.counts = {hash.fileCount(),    hash.currentFiles(), hash.changedFiles(),
                    hash.deletedFiles(), hash.newFiles(),     hash.errors()};
        for (const QString &path : written)
            r.files.push_back(readAll(path));
        for (const QString &path : {hash.tempHash(), hash.eventLogPath()})
            r.files.push_back(readAll(path));
        return r;
    }

    // The same run with one thread and with several; both must agree.
    void expectSameAsOneThread(const std::function<QString(cFileHash &)> &body,
                               const std::function<void(cFileHash &, int, const std::string &)> &onEvent = {},
                               const QStringList &written = {}, const std::function<void()> &before = {})
    {
        if (before)
            before();
        const Record one = record(1, body, onEvent, written);
        for (int workers : {3, 8}) {
            if (before)
                before();
            const Record many = record(workers, body, onEvent, written);
            EXPECT_TRUE(many == one) << workers << " threads differ from one at " << firstDifference(one, many);
        }
    }

    std::shared_ptr<cTask> folderTask() const
    {
        auto task = std::make_shared<cTask>();
        task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
        return task;
    }

    QString createCheckFile(cFileHash &hash, const QString &output)
    {
        hash.setCustomOutput(output);
        hash.setTask(folderTask());
        return hash.HashFile(cFileHash::modusFolder);
    }

    static QString verifyFile(cFileHash &hash, const QString &path)
    {
        auto task = std::make_shared<cTask>();
        task->setFilename(path);
        task->saveEvents()->setNewFiles(true);
        task->saveEvents()->setDeletedFiles(true);
        hash.setCustomFolder(QString());
        hash.setTask(task);
        hash.checkFile();
        return QString();
    }

    sw::test::FakeClock clock;
    QTemporaryDir dir;
    QString root;
    QStringList files;
    QStringList bigFiles;
};

TEST_F(RunWorkers, CreateRaisesTheEventsOfOneThread)
{
    const QString output = dir.path() + QStringLiteral("/out.md5");
    // A file that goes away after the walk fails its digest in the middle of the run.
    const QString vanishing = files[600];
    const QByteArray kept = readAll(vanishing);
    auto onEvent = [&](cFileHash &, int, const std::string &e) {
        if (e.rfind("S 1 2 3 ", 0) == 0)
            QFile::remove(vanishing);
    };
    expectSameAsOneThread([&](cFileHash &hash) { return createCheckFile(hash, output); }, onEvent, {output},
                          [&] { writeFile(vanishing, kept); });

    // A task file over two locations: a folder and a single file.
    const QString taskFile = dir.path() + QStringLiteral("/task.md5");
    expectSameAsOneThread(
        [&](cFileHash &hash) {
            auto task = folderTask();
            task->setFilename(taskFile);
            task->setName(QStringLiteral("Sicherung"));
            task->addElement(cTask::elementLocation, files[3], cFileType::typeFile);
            hash.setTask(task);
            return hash.HashFile(cFileHash::modusTask);
        },
        {}, {taskFile});
}

TEST_F(RunWorkers, VerifyRaisesTheEventsOfOneThread)
{
    const QString output = dir.path() + QStringLiteral("/out.md5");
    {
        cFileHash hash;
        hash.setFileHeader(kHeader);
        ASSERT_EQ(createCheckFile(hash, output), output);
    }
    // Changed, deleted and new files among the others.
    for (int i = 0; i < 1000; i += 41)
        writeFile(files[i], "changed");
    for (int i = 7; i < 1000; i += 53)
        QFile::remove(files[i]);
    for (int i = 0; i < 12; ++i)
        writeFile(root + QStringLiteral("d%1/new%2.txt").arg(i % 10).arg(i), content(100 * i, 77));
    expectSameAsOneThread([&](cFileHash &hash) { return verifyFile(hash, output); });
}

TEST_F(RunWorkers, TaskUpdateRaisesTheEventsOfOneThread)
{
    const QString taskFile = dir.path() + QStringLiteral("/task.md5");
    const QString outside = dir.path() + QStringLiteral("/outside/");
    QStringList added;
    for (int i = 0; i < 40; ++i)
        added << writeFile(outside + QStringLiteral("x%1.bin").arg(i), content(i * 300, 5));
    auto task = std::make_shared<cTask>();
    task->setFilename(taskFile);
    task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
    QByteArray original;
    {
        cFileHash hash;
        hash.setFileHeader(kHeader);
        hash.setTask(task);
        ASSERT_EQ(hash.HashFile(cFileHash::modusTask), taskFile);
        original = readAll(taskFile);
    }
    // Forty single files join the task: they are hashed and appended.
    expectSameAsOneThread(
        [&](cFileHash &hash) {
            auto edited = std::make_shared<cTask>();
            edited->setFilename(taskFile);
            EXPECT_TRUE(edited->loadFromFile());
            for (const QString &path : added)
                edited->addElement(cTask::elementLocation, path, cFileType::typeFile);
            hash.setTask(edited);
            return hash.changeTask();
        },
        {}, {taskFile}, [&] { writeFile(taskFile, original); });
}

// A run cancelled in the middle, at the turn of a small file and inside a file
// of several blocks: the old check file stays as it was, byte for byte, and
// the events up to the cancel are those of one thread.
TEST_F(RunWorkers, CancelInTheMiddleKeepsTheOldCheckFile)
{
    const QString output = dir.path() + QStringLiteral("/out.md5");
    const QByteArray old = "; an older check file\r\n\r\n00000000000000000000000000000000\tgone.txt\r\n";
    const struct
    {
        const char *what;
        std::function<bool(cFileHash &, const std::string &)> when;
    } cases[] = {
        {"at the 500th file",
         [](cFileHash &hash, const std::string &e) { return e.rfind("S 1 5 ", 0) == 0 && hash.currentFiles() == 500; }},
        {"inside a file of several blocks",
         [&](cFileHash &hash, const std::string &e) { return e == "F 1 33" && hash.currentFile() == bigFiles[1]; }},
    };
    for (const auto &c : cases) {
        bool cancelled = false;
        auto onEvent = [&](cFileHash &hash, int, const std::string &e) {
            if (!cancelled && c.when(hash, e)) {
                cancelled = true;
                hash.setCancel(true);
            }
        };
        auto run = [&](cFileHash &hash) {
            cancelled = false;
            return createCheckFile(hash, output);
        };
        expectSameAsOneThread(run, onEvent, {output}, [&] { writeFile(output, old); });
        EXPECT_TRUE(cancelled) << c.what;
        EXPECT_EQ(readAll(output), old) << c.what;
    }

    // A verification cancelled in the middle: the same temporary check file
    // and event log as with one thread.
    {
        cFileHash hash;
        hash.setFileHeader(kHeader);
        ASSERT_EQ(createCheckFile(hash, output), output);
    }
    for (int i = 0; i < 1000; i += 37)
        writeFile(files[i], "changed");
    bool cancelled = false;
    expectSameAsOneThread(
        [&](cFileHash &hash) {
            cancelled = false;
            return verifyFile(hash, output);
        },
        [&](cFileHash &hash, int, const std::string &e) {
            if (!cancelled && e.rfind("S 3 5 ", 0) == 0 && hash.currentFiles() == 640) {
                cancelled = true;
                hash.setCancel(true);
            }
        });
    EXPECT_TRUE(cancelled);
}

} // namespace

namespace shortage {

// A run on a system that gives fewer threads, or less memory for the hashing
// slots, than it asks for: it ends as one with one thread does, with fewer
// workers or none, and reports no failure (its result says it had fewer
// threads, see below).
TEST_F(RunWorkers, RunsWithTheThreadsAndMemoryTheSystemGives)
{
    const QString output = dir.path() + QStringLiteral("/out.md5");
    QList<QByteArray> original;
    for (const QString &path : std::as_const(files))
        original << readAll(path);
    // A check file made, some files changed, the check file verified.
    const auto createAndVerify = [&](int workers, int startsAllowed, size_t slotsRefusedFrom) {
        for (qsizetype i = 0; i < files.size(); ++i)
            writeFile(files[i], original[i]);
        QFile::remove(output);
        {
            // The work files of the run before go (a record holds them).
            const cFileHash paths;
            QFile::remove(paths.tempHash());
            QFile::remove(paths.eventLogPath());
        }
        runthreads::setThreadStartsAllowed(startsAllowed);
        runthreads::setLargeAllocationsRefused(slotsRefusedFrom);
        const Record created = record(workers, [&](cFileHash &hash) { return createCheckFile(hash, output); }, {},
                                      {output});
        for (int i = 0; i < 1000; i += 41)
            writeFile(files[i], "changed");
        runthreads::setThreadStartsAllowed(startsAllowed);
        const Record verified = record(workers, [&](cFileHash &hash) { return verifyFile(hash, output); });
        runthreads::setThreadStartsAllowed(-1);
        runthreads::setLargeAllocationsRefused(0);
        return std::make_pair(created, verified);
    };
    const auto byOne = createAndVerify(1, -1, 0);

    const struct
    {
        const char *what;
        int startsAllowed; // -1: as many as asked for
        size_t slotsRefusedFrom; // bytes; 0: none refused
    } cases[] = {
        {"no thread at all", 0, 0},
        {"one thread", 1, 0},
        {"three threads", 3, 0},
        {"slots for a few workers only", -1, 600 * 1024},
        {"no slots", -1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::pair<Record, Record> got;
        QStringList failures;
        enginetest::boundedRun(120, std::string("a run with ") + c.what, [&] {
            EngineFailures reported;
            got = createAndVerify(8, c.startsAllowed, c.slotsRefusedFrom);
            failures = reported.take();
        });
        EXPECT_TRUE(failures.isEmpty()) << "a shortage the run copes with was reported: "
                                        << failures.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(got.first == byOne.first) << "create differs from one thread at "
                                              << firstDifference(byOne.first, got.first);
        EXPECT_TRUE(got.second == byOne.second) << "verify differs from one thread at "
                                                << firstDifference(byOne.second, got.second);
    }
}

} // namespace shortage

namespace refusedthreads {

const QString kRefusedHeader = QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n");

int libraryHelpers()
{
    return enginetest::threadsNamed("sw-prefetch") + enginetest::threadsNamed("sw-pipe");
}

// A thread the system refuses is asked for once in a run, not again for
// every file: the engine's threads and the hashing library's helpers start
// through one gate, which remembers the refusal for the run. The run goes
// on with the threads it has and its result says it worked with fewer. Run
// in a fresh process, where the library has started no helper yet.
TEST_F(RunWorkers, ARefusedThreadIsAskedForOnceInARun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString output = dir.path() + QStringLiteral("/out.md5");
    EXPECT_EXIT(
        {
            cFileHash hash;
            hash.setWorkerCount(8);
            hash.setFileHeader(kRefusedHeader);
            runthreads::setThreadStartsAllowed(0);
            (void)runthreads::takeThreadStartsAsked();
            const cFileHash::RunResult result = hash.createFile(cFileHash::modusFolder, folderTask(), output);
            const int asked = runthreads::takeThreadStartsAsked();
            runthreads::setThreadStartsAllowed(-1);
            std::fprintf(stderr, "written %d, asked %d, fewer %d, library helpers %d\n", result.written, asked,
                         int(result.fewerThreads), libraryHelpers());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "written 1000, asked 1, fewer 1, library helpers 0");
}

// The next run asks the system again: a pool that got fewer workers than
// it asked for is made anew with all of them, and a run that got every
// thread says nothing of fewer. Every run writes the same check file.
TEST_F(RunWorkers, ThreadsRefusedInOneRunAreAskedForInTheNext)
{
    const QString output = dir.path() + QStringLiteral("/out.md5");
    ASSERT_TRUE(enginetest::noThreadLeft("sw-hash-")) << "a worker of an earlier test is left";
    const struct
    {
        const char *what;
        bool newEngine;
        int startsAllowed; // -1: as many as asked for
        size_t slotsRefusedFrom; // bytes; 0: none refused
        bool fewer;
        int mostWorkers;
    } runs[] = {
        {"three threads given", true, 3, 0, true, 2},
        {"then every thread given", false, -1, 0, false, 8},
        {"slots for a few workers only", true, -1, 600 * 1024, true, 4},
        {"then memory for all", false, -1, 0, false, 8},
        {"no thread given", true, 0, 0, true, 0},
        {"then every thread given", false, -1, 0, false, 8},
    };
    std::unique_ptr<cFileHash> hash;
    QByteArray first;
    for (const auto &run : runs) {
        SCOPED_TRACE(run.what);
        if (run.newEngine) {
            hash.reset();
            hash = std::make_unique<cFileHash>();
            hash->setWorkerCount(8);
            hash->setFileHeader(kRefusedHeader);
        }
        QFile::remove(output);
        runthreads::setThreadStartsAllowed(run.startsAllowed);
        runthreads::setLargeAllocationsRefused(run.slotsRefusedFrom);
        cFileHash::RunResult result;
        enginetest::boundedRun(120, std::string("a run with ") + run.what,
                               [&] { result = hash->createFile(cFileHash::modusFolder, folderTask(), output); });
        runthreads::setThreadStartsAllowed(-1);
        runthreads::setLargeAllocationsRefused(0);
        EXPECT_EQ(result.fewerThreads, run.fewer);
        const int workers = enginetest::threadsNamed("sw-hash-");
        if (run.fewer)
            EXPECT_LE(workers, run.mostWorkers);
        else
            EXPECT_EQ(workers, run.mostWorkers) << "the pool of the run before was kept";
        const QByteArray written = readAll(output);
        if (first.isEmpty())
            first = written;
        EXPECT_EQ(written, first) << "the check file differs from the first run's";
    }
}

} // namespace refusedthreads

namespace descriptorlimit {

// The descriptors the process holds open now (the listing's own aside).
int openDescriptorCount()
{
    const QDir open(QStringLiteral("/proc/self/fd"));
    return int(open.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size()) - 1;
}

// A run with few descriptors left to the process either writes the whole
// check file or ends in words that say so and keeps the check file there
// was; it never names readable files unreadable nor writes a shorter check
// file. Run in a fresh process, whose descriptor limit is lowered a step at
// a time (and raised again after each run).
TEST_F(RunWorkers, TooFewDescriptorsNeverMakeAShorterCheckFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString output = dir.path() + QStringLiteral("/out.md5");
    EXPECT_EXIT(
        {
            cFileHash hash;
            hash.setWorkerCount(8);
            hash.setFileHeader(QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n"));
            hash.createFile(cFileHash::modusFolder, folderTask(), output);
            QStringList broken;
            QStringList seen;
            struct rlimit was = {};
            ::getrlimit(RLIMIT_NOFILE, &was);
            for (int room = 0; room <= 24; room += 2) {
                const QByteArray before = readAll(output);
                QStringList failures;
                cFileHash::RunResult result;
                {
                    EngineFailures reported;
                    struct rlimit tight = was;
                    tight.rlim_cur = rlim_t(openDescriptorCount() + room);
                    ::setrlimit(RLIMIT_NOFILE, &tight);
                    result = hash.createFile(cFileHash::modusFolder, folderTask(), output);
                    ::setrlimit(RLIMIT_NOFILE, &was);
                    failures = reported.take();
                }
                const bool whole = failures.isEmpty() && result.written == 1000 && result.skipped.isEmpty()
                                   && result.failed.isEmpty();
                const bool said = failures.size() == 1
                                  && failures[0].contains(QStringLiteral("zu viele geöffnete Dateien"),
                                                          Qt::CaseInsensitive)
                                  && readAll(output) == before;
                seen << QStringLiteral("%1:%2").arg(room).arg(whole ? "whole" : said ? "said" : "BROKEN");
                if (!whole && !said)
                    broken << QStringLiteral("%1 more: %2 written, %3 left out, %4")
                                  .arg(room)
                                  .arg(result.written)
                                  .arg(result.skipped.size() + result.failed.size())
                                  .arg(failures.join(QStringLiteral(" | ")));
            }
            std::fprintf(stderr, "under every limit: %s (%s)\n",
                         broken.isEmpty() ? "whole or said" : qPrintable(broken.join(QStringLiteral("; "))),
                         qPrintable(seen.join(QStringLiteral(", "))));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "under every limit: whole or said");
}

} // namespace descriptorlimit
