// The hashing adapter over the hashing library in the program folder.

#include "app/engine/chash.h"
#include "app/engine/runthreads.h"
#include "platform/paths.h"
#include "pthash/seams.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <new>
#include <string>
#include <system_error>
#include <vector>

using namespace enginetest;

namespace {

class HashAdapter : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { sw::platform::setProgramFolder(QString()); }

    QString file(const QString &name, qint64 size) { return writeFile(dir.filePath(name), content(size)); }

    QTemporaryDir dir;
};

TEST_F(HashAdapter, DigestsAroundTheBlockBoundaries)
{
    cHash hash;
    ASSERT_TRUE(hash.libraryPresent()) << hash.versionText().toStdString();
    const qint64 block = 1 << 20; // the library's I/O block
    for (qint64 size : {qint64(0) + 1, block - 1, block, block + 1, 5 * block + 3}) {
        const QString path = file(QStringLiteral("f %1 ü.bin").arg(size), size);
        EXPECT_EQ(hash.getFileHash(path), md5OfFile(path)) << "size " << size;
    }
    // An empty file: its digest is d41d8cd9..., never empty.
    const QString empty = file(QStringLiteral("empty"), 0);
    EXPECT_EQ(hash.getFileHash(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST_F(HashAdapter, StatusRisesToOneHundredAndEndsWithIt)
{
    cHash hash;
    std::vector<int> seen;
    QObject::connect(&hash, &cHash::Status, [&](qint16 p) { seen.push_back(p); });
    const QString path = file(QStringLiteral("big.bin"), (4 << 20) + 10); // 5 blocks
    ASSERT_FALSE(hash.getFileHash(path).isEmpty());
    // 0, 20, 40, 60, 80, 100 from the library, then 100 at the end.
    EXPECT_EQ(seen, (std::vector<int>{0, 20, 40, 60, 80, 100, 100}));

    seen.clear();
    EXPECT_TRUE(hash.getFileHash(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_EQ(seen, std::vector<int>{100}) << "a failed digest still ends with 100";
}

TEST_F(HashAdapter, CallbackPercentAndCancelWord)
{
    cHash hash;
    const struct
    {
        qint32 cnt, tot;
        int percent;
    } table[] = {{0, 0, 100}, {5, -1, 100}, {1, 8, 12}, {3, 8, 38}, {1, 3, 33}, {2, 3, 67}, {8, 8, 100}};
    for (const auto &row : table) {
        int percent = -1;
        auto c = QObject::connect(&hash, &cHash::Status, [&](qint16 p) { percent = p; });
        qint32 word = 99;
        EXPECT_EQ(hash.HashCallBack(1, 1, row.cnt, row.tot, word), 0);
        EXPECT_EQ(percent, row.percent) << row.cnt << "/" << row.tot;
        EXPECT_EQ(word, 0);
        QObject::disconnect(c);
    }
    hash.setCancel(true);
    qint32 word = 0;
    hash.HashCallBack(1, 1, 1, 2, word);
    EXPECT_EQ(word, -1);
}

TEST_F(HashAdapter, CancelStopsTheDigestInProgressOnly)
{
    cHash hash;
    const QString path = file(QStringLiteral("big.bin"), 6 << 20);
    int calls = 0;
    auto c = QObject::connect(&hash, &cHash::Status, [&](qint16) {
        if (++calls == 2)
            hash.setCancel(true);
    });
    EXPECT_TRUE(hash.getFileHash(path).isEmpty());
    EXPECT_EQ(hash.lastStatus(), 0x80000009LL);
    EXPECT_EQ(hash.statusText(), QStringLiteral("Computation Cancelled by User"));
    EXPECT_LT(calls, 6) << "the library went on reading after the cancel";
    QObject::disconnect(c);

    // A request made before a digest starts is cleared by that digest.
    hash.setCancel(true);
    EXPECT_EQ(hash.getFileHash(path), md5OfFile(path));
}

TEST_F(HashAdapter, MissingLibraryGivesTheTextsAndRetries)
{
    QTemporaryDir emptyFolder;
    sw::platform::setProgramFolder(emptyFolder.path());
    cHash hash;
    const QString path = file(QStringLiteral("a.txt"), 10);
    std::vector<int> seen;
    QObject::connect(&hash, &cHash::Status, [&](qint16 p) { seen.push_back(p); });
    EXPECT_TRUE(hash.getFileHash(path).isEmpty());
    EXPECT_TRUE(hash.getFileHash(path).isEmpty());
    EXPECT_EQ(seen, (std::vector<int>{100, 100}));
    EXPECT_FALSE(hash.libraryPresent());
    EXPECT_EQ(hash.versionText(), QStringLiteral("File PTHash.dll is either missing, or not in correct directory.\r\n"
                                                 "Reinstall this program to correct problem."));

    // Start-up is tried again by every digest: once the library is there, it works.
    sw::platform::setProgramFolder(QString());
    EXPECT_EQ(hash.getFileHash(path), md5OfFile(path));
    EXPECT_TRUE(hash.libraryPresent());
    EXPECT_TRUE(hash.versionText().startsWith(QStringLiteral("PTHash")));
}

TEST_F(HashAdapter, UnknownTypeAndOtherTypes)
{
    cHash hash;
    EXPECT_EQ(hash.HashType(), cHash::hashMD5);
    const QString path = file(QStringLiteral("a.bin"), 1000);
    hash.setHashType(7);
    EXPECT_TRUE(hash.getFileHash(path).isEmpty());
    EXPECT_EQ(hash.lastStatus(), 0x80000004LL);
    EXPECT_EQ(hash.statusText(), QStringLiteral("Unrecognized Hash Algorithm (Formula)"));
    hash.setHashType(cHash::hashSHA256);
    EXPECT_EQ(hash.getFileHash(path),
              QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(cHash::typeName(-1), QStringLiteral("None/Last Used"));
    EXPECT_EQ(cHash::typeName(3), QStringLiteral("SHA-224"));
    EXPECT_EQ(cHash::typeName(9), QStringLiteral("Unknown"));
    EXPECT_EQ(hash.statusText(0x80000001LL), QStringLiteral("Could Not Open File"));
    EXPECT_EQ(hash.statusText(0x12345), QStringLiteral("Unknown Error"));
}

TEST_F(HashAdapter, PipeFailsWithoutBlocking)
{
    cHash hash;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(hash.getFileHash(fifo).isEmpty());
    EXPECT_EQ(hash.lastStatus(), 0x80000001LL);
    EXPECT_TRUE(hash.getFileHash(dir.path()).isEmpty());
}

// A digest the process has no descriptor or memory for says nothing of the
// file: getFileHash throws, so that the run ends in words, and never gives
// the empty digest of a file that cannot be read. The library's own opens
// are made to fail with each error (its test seams).
TEST_F(HashAdapter, AShortageOfTheProcessIsNoVerdictOnTheFile)
{
    cHash hash;
    ASSERT_TRUE(hash.libraryPresent()) << hash.versionText().toStdString();
    const QString path = file(QStringLiteral("readable.bin"), 100);
    const QByteArray library = QFile::encodeName(sw::platform::programFolder() + QStringLiteral("/libPTHash.so"));
    void *handle = dlopen(library.constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << dlerror();
    using SetSeams = void (*)(const PTHashSeams *);
    const auto setSeams = reinterpret_cast<SetSeams>(dlsym(handle, "PTHashSetSeamsForTests"));
    ASSERT_NE(setSeams, nullptr);
    const struct
    {
        int error;
        const char *thrown; // "": an empty digest, the file unreadable
    } cases[] = {
        {EMFILE, "no descriptor"},
        {ENFILE, "no descriptor"},
        {ENOMEM, "no memory"},
        {EACCES, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "errno " << c.error);
        // Without a ring every file is opened the usual way.
        const PTHashSeams seams{.ringSetupError = ENOSYS, .openError = c.error};
        setSeams(&seams);
        std::string thrown;
        QString digest;
        try {
            digest = hash.getFileHash(path);
        } catch (const std::system_error &error) {
            thrown = error.code() == std::errc::too_many_files_open ? "no descriptor" : error.what();
        } catch (const std::bad_alloc &) {
            thrown = "no memory";
        }
        setSeams(nullptr);
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_TRUE(digest.isEmpty());
    }
    EXPECT_EQ(hash.getFileHash(path), md5OfFile(path)) << "the file is read once the shortage is over";
}

// Fills the descriptor table of a hashing worker (its own) as it is about
// to open a file.
std::atomic<int> g_workerTablesFilled{0};

void fillWorkerTable(const char *, void *)
{
    if (std::strncmp(runthreads::thisThreadName(), "sw-hash-", 8) != 0)
        return;
    while (::open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
    }
    g_workerTablesFilled.fetch_add(1);
}

// Without a ring every file is opened the usual way.
const PTHashSeams kFillingSeams{.ringSetupError = ENOSYS, .beforeOpen = &fillWorkerTable};

// A worker that finds no descriptor left in its table leaves the file to the
// caller, whose table has one: the file gets its digest, and the run goes on.
// Run in a fresh process, whose descriptor limit is lowered.
TEST_F(HashAdapter, AWorkerWithoutADescriptorLeavesItsFileToTheCaller)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under the thread sanitizer the workers share the process's descriptor table";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString first = file(QStringLiteral("first.bin"), 100);
    const QString ahead = file(QStringLiteral("ahead.bin"), 200);
    const QString expected = md5OfFile(ahead);
    EXPECT_EXIT(
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = 256;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            cHash hash;
            hash.setWorkerCount(2);
            // The first digest loads the library; from then on files can be named.
            (void)hash.getFileHash(first);
            void *handle = dlopen(QFile::encodeName(sw::platform::programFolder() + QStringLiteral("/libPTHash.so")).constData(),
                                  RTLD_NOW | RTLD_NOLOAD);
            const auto setSeams = reinterpret_cast<void (*)(const PTHashSeams *)>(handle ? dlsym(handle, "PTHashSetSeamsForTests") : nullptr);
            if (!setSeams || hash.aheadRoom() == 0) {
                std::fprintf(stderr, "no seams or no workers\n");
                std::_Exit(1);
            }
            setSeams(&kFillingSeams);
            hash.queueAhead(ahead);
            hash.publishAhead();
            // The worker has tried to open the file once its table was filled.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (g_workerTablesFilled.load() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::string thrown;
            QString digest;
            try {
                digest = hash.getFileHash(ahead);
            } catch (const std::exception &error) {
                thrown = error.what();
            }
            setSeams(nullptr);
            std::fprintf(stderr, "%s, %s\n", digest == expected ? "digested" : ("not digested: " + thrown).c_str(),
                         g_workerTablesFilled.load() > 0 ? "a worker short of descriptors" : "no worker opened it");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^digested, a worker short of descriptors\n$");
}

} // namespace
