// Digests computed ahead by worker threads: the caller sees the same results,
// progress events and cancel behaviour as with every digest on its own thread.

#include "app/core/textcodec.h"
#include "app/engine/chash.h"
#include "app/engine/hashpool.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace enginetest;

namespace {

struct Outcome
{
    std::vector<int> events; // Status percents; -1 closes each file
    QStringList digests;

    bool operator==(const Outcome &) const = default;
};

class HashWorkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const qint64 block = 1 << 20;
        // Mostly small files, with empty ones, a missing one, a folder and a
        // few of several blocks among them.
        for (int i = 0; i < 240; ++i) {
            const QString name = dir.filePath(QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0')));
            qint64 size = (i * 977) % 5000;
            if (i % 60 == 7)
                size = 3 * block + i;
            if (i % 50 == 3)
                size = 0;
            if (i == 100) {
                files << name; // never written: missing
                continue;
            }
            if (i == 120) {
                QDir().mkpath(name);
                files << name;
                continue;
            }
            files << writeFile(name, content(size, quint32(i)));
        }
    }

    // Hashes the files in order, naming files ahead as the engine does. At
    // the Status event number `cancelAt` (counted from 1), the caller cancels;
    // the loop then stops, as the engine's loops do.
    // `before` is done to the adapter first, after the worker count is set.
    Outcome run(int workers, int cancelAt = 0, const std::function<void(cHash &)> &before = {})
    {
        Outcome out;
        cHash hash;
        hash.setWorkerCount(workers);
        if (before)
            before(hash);
        int seen = 0;
        bool cancelled = false;
        QObject::connect(&hash, &cHash::Status, [&](qint16 p) {
            out.events.push_back(p);
            if (++seen == cancelAt) {
                hash.setCancel(true);
                cancelled = true;
            }
        });
        qsizetype named = 0;
        for (qsizetype i = 0; i < files.size() && !cancelled; ++i) {
            named = std::max(named, i + 1); // the current file is asked for directly
            while (named < files.size() && hash.aheadRoom() > 0)
                hash.queueAhead(files[named++]);
            out.digests << hash.getFileHash(files[i]);
            out.events.push_back(-1);
        }
        hash.dropAhead();
        return out;
    }

    QTemporaryDir dir;
    QStringList files;
};

TEST_F(HashWorkers, ResultsAndEventsAreThoseOfOneThread)
{
    const Outcome one = run(1);
    ASSERT_EQ(one.digests.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const bool readable = i != 100 && i != 120;
        EXPECT_EQ(one.digests[i], readable ? md5OfFile(files[i]) : QString()) << i;
    }
    for (int workers : {2, 4, 8}) {
        const Outcome many = run(workers);
        EXPECT_TRUE(many == one) << workers << " workers";
    }
}

TEST_F(HashWorkers, WorkersStartedAheadServeTheRunAsItIsSetUpWhenItBegins)
{
    // The workers start while a run walks its folder or reads its check
    // file; what is set after that (the type, the number of workers) is
    // what the run's digests follow.
    const Outcome one = run(1);
    QStringList sha256;
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(files[i]);
        const bool readable = i != 100 && i != 120 && file.open(QIODevice::ReadOnly);
        sha256 << (readable ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                            : QString());
    }
    struct Case
    {
        const char *what;
        int workers;
        std::function<void(cHash &)> before;
        bool ahead;
        const QStringList *digests;
    };
    const Case cases[] = {
        {"started, then used", 4, [](cHash &h) { h.startWorkers(); }, true, &one.digests},
        {"started twice", 4, [](cHash &h) { h.startWorkers(); h.startWorkers(); }, true, &one.digests},
        {"type changed after the start", 4,
         [](cHash &h) {
             h.startWorkers();
             h.setHashType(cHash::hashSHA256);
         },
         true, &sha256},
        {"one worker set after the start", 4,
         [](cHash &h) {
             h.startWorkers();
             h.setWorkerCount(1);
         },
         false, &one.digests},
        {"started with one worker", 1, [](cHash &h) { h.startWorkers(); }, false, &one.digests},
    };
    for (const Case &c : cases) {
        bool ahead = !c.ahead;
        const Outcome got = run(c.workers, 0, [&](cHash &h) {
            c.before(h);
            ahead = h.hashesAhead();
        });
        EXPECT_EQ(ahead, c.ahead) << c.what;
        EXPECT_EQ(got.digests, *c.digests) << c.what;
        if (c.digests == &one.digests) {
            EXPECT_TRUE(got == one) << c.what;
        }
    }
}

TEST_F(HashWorkers, ATypeTheLibraryDoesNotHaveGetsNoWorkers)
{
    for (const qint32 type : {qint32(cHash::hashLastUsed), 0, 7, 1000}) {
        cHash hash;
        hash.setWorkerCount(4);
        hash.setHashType(type);
        hash.startWorkers();
        EXPECT_FALSE(hash.hashesAhead()) << "type " << type;
        EXPECT_EQ(hash.aheadRoom(), 0) << "type " << type;
    }
}

TEST_F(HashWorkers, CancelEndsTheDigestWhereOneThreadWouldEndIt)
{
    // Events of small files (the first, the last of a file), each event of
    // the first file of several blocks (the 20th to the 25th), later ones.
    for (int cancelAt : {1, 2, 3, 5, 19, 20, 21, 22, 23, 24, 25, 40, 333}) {
        const Outcome one = run(1, cancelAt);
        const Outcome many = run(4, cancelAt);
        EXPECT_TRUE(many == one) << "cancel at event " << cancelAt;
        ASSERT_FALSE(one.digests.isEmpty());
    }
}

TEST_F(HashWorkers, FilesAreNamedToTheWorkersBeforeTheFirstDigest)
{
    // A run names the files after its first one before it digests that one:
    // the workers must take them then, not only once the first digest is done.
    cHash hash;
    hash.setWorkerCount(4);
    ASSERT_GT(hash.aheadRoom(), 3);
    hash.queueAhead(files[1]);
    hash.queueAhead(files[2]);
    EXPECT_EQ(hash.getFileHash(files[0]), md5OfFile(files[0]));
    EXPECT_EQ(hash.getFileHash(files[1]), md5OfFile(files[1]));
    EXPECT_EQ(hash.getFileHash(files[2]), md5OfFile(files[2]));
    hash.dropAhead();
}

TEST_F(HashWorkers, SkippedFilesAreDroppedAndACancelDoesNotOutliveItsDigest)
{
    cHash hash;
    hash.setWorkerCount(4);
    // The first digest loads the library; from then on files can be named.
    EXPECT_EQ(hash.getFileHash(files[0]), md5OfFile(files[0]));
    ASSERT_GT(hash.aheadRoom(), 3);
    hash.queueAhead(files[1]);
    hash.queueAhead(files[2]);
    hash.queueAhead(files[3]);
    // files[1] and files[2] are skipped.
    EXPECT_EQ(hash.getFileHash(files[3]), md5OfFile(files[3]));
    // Asked again, out of turn: computed afresh.
    EXPECT_EQ(hash.getFileHash(files[1]), md5OfFile(files[1]));

    // A cancel given while files are named gives them up; the next digest
    // starts afresh and is not cancelled.
    hash.queueAhead(files[4]);
    hash.queueAhead(files[5]);
    hash.setCancel(true);
    EXPECT_EQ(hash.getFileHash(files[4]), md5OfFile(files[4]));
    EXPECT_EQ(hash.lastStatus(), 0);
    hash.queueAhead(files[5]);
    EXPECT_EQ(hash.getFileHash(files[5]), md5OfFile(files[5]));
}

// Descriptors, in any thread of the process, of files inside `folder`.
int openFilesIn(const QString &folder)
{
    const QByteArray real = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir fds(tasks.filePath(task + QStringLiteral("/fd")));
        for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target - 1);
            if (n > 0 && QByteArray(target, n).startsWith(real))
                ++count;
        }
    }
    return count;
}

// The workers close the files they digested in groups; once they have
// nothing left to do, none of those files may stay open.
TEST_F(HashWorkers, NoDigestedFileStaysOpenOnceTheWorkersRest)
{
    cHash hash;
    hash.setWorkerCount(4);
    qsizetype named = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        named = std::max(named, i + 1);
        while (named < files.size() && hash.aheadRoom() > 0)
            hash.queueAhead(files[named++]);
        const bool readable = i != 100 && i != 120;
        EXPECT_EQ(hash.getFileHash(files[i]), readable ? md5OfFile(files[i]) : QString()) << i;
    }
    // The workers end their last batches on their own time.
    int open = -1;
    for (int tries = 0; tries < 500 && open != 0; ++tries) { // up to 10 s on a loaded machine
        open = openFilesIn(dir.path());
        if (open != 0)
            QThread::msleep(20);
    }
    EXPECT_EQ(open, 0) << "descriptors of digested files left open by resting workers";
}

// A file digested ahead hands its progress calls over at once; a receiver
// slow to take them does not keep the windows' events from running while
// they are raised.
TEST_F(HashWorkers, EventsRunWhileTheProgressOfAFileDigestedAheadIsRaised)
{
    const QString big = writeFile(dir.filePath(QStringLiteral("big.bin")), content((8 << 20) + 1, 7));
    cHash hash;
    hash.setWorkerCount(2);
    ASSERT_GT(hash.aheadRoom(), 20);
    // With a batch's worth of files after it, a worker is woken for them.
    hash.queueAhead(big);
    for (int i = 0; i < 20; ++i)
        hash.queueAhead(files[i]);
    // Time for the worker to digest it and record every progress call.
    QThread::msleep(300);
    int events = 0;
    QObject::connect(&hash, &cHash::Status, [&](qint16) {
        ++events;
        QThread::msleep(5);
    });
    QObject context;
    bool ran = false;
    QTimer::singleShot(0, &context, [&] { ran = true; });
    EXPECT_EQ(hash.getFileHash(big), md5OfFile(big));
    EXPECT_GT(events, 3) << "the file of several blocks raised too few progress events";
    EXPECT_TRUE(ran) << "no event ran while the progress of the file was raised";
    hash.dropAhead();
}

} // namespace

// The workers read with descriptor tables of their own; a file the program
// closes must not stay open in them. A lock on an open file lasts while any
// descriptor of it is open, so the lock shows whether a worker kept one.
TEST(HashPoolTables, AFileTheProgramClosesIsNotKeptOpenByTheWorkers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("lock")));
    const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    HashPool::Library library;
    library.bytes = [](const char *, uchar *, HashPool::ProgressFn, void *, int32_t) -> uint32_t { return 0; };
    library.digestLength = 16;
    HashPool pool(4, library);
    ::close(held);

    const int again = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "a worker still holds the file closed above";
    ::close(again);
}

namespace {

// The digests of `files` in order, each file after the first named ahead
// (with `withBytes`, together with its bytes where it has bytes, as a listing
// gives them), with `workers` hashing threads.
QStringList digestsOf(const QStringList &files, int workers, bool withBytes)
{
    cHash hash;
    hash.setWorkerCount(workers);
    QStringList digests;
    qsizetype named = 1;
    for (qsizetype i = 0; i < files.size(); ++i) {
        named = std::max(named, i + 1);
        while (named < files.size() && hash.aheadRoom() > 0) {
            const QString &next = files[named++];
            const QByteArray bytes = encodeFileName(next);
            hash.queueAhead(next, withBytes && decodeFileName(bytes) == next ? bytes : QByteArray());
        }
        digests << hash.getFileHash(files[i]);
    }
    hash.dropAhead();
    return digests;
}

} // namespace

// Names reach the library as the bytes they are on disk, also where they are
// not valid UTF-8; a name that stands for no bytes (a stray UTF-16 surrogate)
// is refused by the workers as by the caller's own digest, and never taken
// for the file whose name holds the replacement character in its place.
TEST(HashWorkerNames, NamesReachTheLibraryAsTheirBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    auto make = [&](const QByteArray &name, const QByteArray &data) {
        const QByteArray path = folder + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << name.constData();
        EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::close(fd);
        return decodeFileName(path);
    };
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << make("plain" + QByteArray::number(i), content(100 + i, quint32(i)));
    const QString latin1 = make("caf\xe9 \xff.bin", "not UTF-8");
    const QString replaced = make("x\xef\xbf\xbd.bin", "the replacement character");
    const QString stray = dir.path() + QStringLiteral("/x") + QChar(char16_t(0xD800)) + QStringLiteral(".bin");
    files << latin1 << stray << replaced;

    const QStringList one = digestsOf(files, 1, false);
    ASSERT_EQ(one.size(), files.size());
    EXPECT_EQ(one[20], md5Of(QByteArray("not UTF-8")));
    EXPECT_EQ(one[21], QString()) << "a name without bytes";
    EXPECT_EQ(one[22], md5Of(QByteArray("the replacement character")));
    for (const bool withBytes : {false, true}) {
        for (const int workers : {2, 8}) {
            const QStringList many = digestsOf(files, workers, withBytes);
            ASSERT_EQ(many.size(), one.size());
            for (qsizetype i = 0; i < one.size(); ++i)
                EXPECT_EQ(many[i], one[i]) << "file " << i << ", " << workers << " workers, bytes given " << withBytes;
        }
    }
}

// Files of the same names in many folders, asked for in turn (one of each
// folder, then the next of each), as a check file written in another order
// lists them: each is read in its own folder, whichever folders the workers
// hold open for the names of one batch.
TEST(HashWorkersFolders, EachFileIsReadInItsOwnFolderWhenTheFoldersTakeTurns)
{
    for (const int folders : {8, 17}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList files;
        for (int n = 0; n < 120; ++n) {
            for (int f = 0; f < folders; ++f) {
                const QString folder = dir.filePath(QStringLiteral("d%1").arg(f));
                if (n == 0) {
                    ASSERT_TRUE(QDir().mkpath(folder));
                }
                files << writeFile(folder + QStringLiteral("/n%1.bin").arg(n), content(100 + n, quint32(f * 1000 + n)));
            }
        }
        cHash hash;
        hash.setWorkerCount(4);
        qsizetype named = 0;
        int wrong = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            named = std::max(named, i + 1);
            while (named < files.size() && hash.aheadRoom() > 0)
                hash.queueAhead(files[named++]);
            if (hash.getFileHash(files[i]) != md5OfFile(files[i]) && ++wrong <= 3) {
                ADD_FAILURE() << folders << " folders: the digest of " << files[i].toStdString()
                              << " is not that file's";
            }
        }
        hash.dropAhead();
        EXPECT_EQ(wrong, 0) << folders << " folders, " << files.size() << " files";
    }
}
