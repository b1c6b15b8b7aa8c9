// The hashing library, loaded at run time exactly as the program loads it.

#include "childprocess.h"
#include "environment.h"
#include "filebytes.h"
#include "platform/paths.h"
#include "pthash/pthash.h"
#include "pthash/seams.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <dlfcn.h>
#include <sched.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cstdio>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

using DescFn = int32_t (*)(char *, int32_t);
using LenFn = int32_t (*)();
using FileW = uint32_t (*)(const uint16_t *, uint8_t *, PTHashProgress, void *, int32_t);
using FileA = uint32_t (*)(const char *, uint8_t *, PTHashProgress, void *, int32_t);

void *library()
{
    static void *handle = [] {
        const QString path = sw::platform::programFolder() + QStringLiteral("/libPTHash.so");
        return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    }();
    return handle;
}

template<typename Fn>
Fn bind(const char *name)
{
    void *lib = library();
    return lib ? reinterpret_cast<Fn>(dlsym(lib, name)) : nullptr;
}

class PTHashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(library(), nullptr) << "libPTHash.so not found next to the test: " << dlerror();
        ASSERT_TRUE(dir.isValid());
        block = bind<LenFn>("PTHashIOBlock")();
        ASSERT_GT(block, 0);
    }

    QString writeFile(const QString &name, qint64 size)
    {
        QByteArray data(size, Qt::Uninitialized);
        quint32 x = 2463534242u + quint32(size);
        for (qint64 i = 0; i < size; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            data[i] = char(x);
        }
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // Gives the file times an hour back: a change now shows in them, and the
    // file counts as untouched for a while.
    static void makeOld(const QString &path)
    {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    static QByteArray expected(const QString &path, QCryptographicHash::Algorithm algo)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QCryptographicHash h(algo);
        h.addData(&f);
        return h.result();
    }

    static QByteArray viaW(FileW fn, const QString &path, int length, uint32_t *status = nullptr)
    {
        std::vector<uint8_t> out(length, 0);
        const uint32_t s = fn(reinterpret_cast<const uint16_t *>(path.utf16()), out.data(), nullptr, nullptr, 75);
        if (status)
            *status = s;
        return QByteArray(reinterpret_cast<const char *>(out.data()), length);
    }

    QTemporaryDir dir;
    int32_t block = 0;
};

// Runs `body` on a thread of its own and ends the test program with a message
// when it has not returned within `seconds`: a loop in the library must not
// hang the suite.
void finishesWithin(int seconds, const std::string &what, const std::function<void()> &body)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread runner([&] {
        body();
        done.set_value();
    });
    if (ended.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what.c_str(), seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    runner.join();
}

TEST_F(PTHashTest, VersionTextInTwoCalls)
{
    auto desc = bind<DescFn>("PTHashDescA");
    ASSERT_NE(desc, nullptr);
    const int32_t n = desc(nullptr, 0);
    ASSERT_GT(n, 0);
    QByteArray buf(n, '\0');
    EXPECT_EQ(desc(buf.data(), n), n);
    EXPECT_TRUE(buf.startsWith("PTHash"));
    EXPECT_EQ(buf.indexOf('\0'), -1); // the whole buffer is text

    // A short buffer gets only what fits.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(desc(small, 3), 3);
    EXPECT_EQ(QByteArray(small, 3), buf.left(3));
}

TEST_F(PTHashTest, LengthsOfTheSixTypes)
{
    const struct
    {
        const char *ctx;
        const char *sig;
        int32_t digest;
    } table[] = {
        {"PTMD5CtxLen", "PTMD5SigLen", 16},       {"PTSHA1CtxLen", "PTSHA1SigLen", 20},
        {"PTSHA224CtxLen", "PTSHA224SigLen", 28}, {"PTSHA256CtxLen", "PTSHA256SigLen", 32},
        {"PTSHA384CtxLen", "PTSHA384SigLen", 48}, {"PTSHA512CtxLen", "PTSHA512SigLen", 64},
    };
    for (const auto &row : table) {
        auto ctx = bind<LenFn>(row.ctx);
        auto sig = bind<LenFn>(row.sig);
        ASSERT_NE(ctx, nullptr) << row.ctx;
        ASSERT_NE(sig, nullptr) << row.sig;
        EXPECT_GT(ctx(), row.digest) << row.ctx;
        EXPECT_EQ(sig(), row.digest) << row.sig;
    }
}

TEST_F(PTHashTest, Md5AroundBlockBoundaries)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto md5A = bind<FileA>("PTMD5FileProgA");
    ASSERT_NE(md5W, nullptr);
    ASSERT_NE(md5A, nullptr);
    // The last sizes take the path that reads ahead on a second thread.
    const qint64 sizes[] = {
        0, 1, 55, 64, block - 1, block, block + 1, 2 * block, 4 * block, 4 * block + 1, 5 * block - 7, 33 * block + 5};
    for (qint64 size : sizes) {
        const QString path = writeFile(QStringLiteral("f%1 ä.bin").arg(size), size);
        const QByteArray want = expected(path, QCryptographicHash::Md5);
        uint32_t status = 1;
        EXPECT_EQ(viaW(md5W, path, 16, &status), want) << "size " << size;
        EXPECT_EQ(status, PTHASH_OK);

        uint8_t out[16] = {};
        EXPECT_EQ(md5A(QFile::encodeName(path).constData(), out, nullptr, nullptr, 75), PTHASH_OK);
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), want) << "A form, size " << size;
    }
}

TEST_F(PTHashTest, ShaTypesMatch)
{
    const struct
    {
        const char *fn;
        QCryptographicHash::Algorithm algo;
        int length;
    } table[] = {
        {"PTSHA1FileProgW", QCryptographicHash::Sha1, 20},     {"PTSHA224FileProgW", QCryptographicHash::Sha224, 28},
        {"PTSHA256FileProgW", QCryptographicHash::Sha256, 32}, {"PTSHA384FileProgW", QCryptographicHash::Sha384, 48},
        {"PTSHA512FileProgW", QCryptographicHash::Sha512, 64},
    };
    const QString path = writeFile(QStringLiteral("sha.bin"), block + 17);
    for (const auto &row : table) {
        auto fn = bind<FileW>(row.fn);
        ASSERT_NE(fn, nullptr) << row.fn;
        EXPECT_EQ(viaW(fn, path, row.length), expected(path, row.algo)) << row.fn;
    }
}

struct Recorder
{
    std::vector<std::pair<int32_t, int32_t>> calls; // blockCnt, blockTot
    int cancelAt = -1; // call index that asks to stop
    int32_t cancelValue = -1;

    static int32_t callback(void *ctx, int32_t, int32_t, int32_t cnt, int32_t tot, int32_t *cancel)
    {
        auto *self = static_cast<Recorder *>(ctx);
        self->calls.emplace_back(cnt, tot);
        if (int(self->calls.size()) - 1 == self->cancelAt)
            *cancel = self->cancelValue;
        return 0;
    }
};

// Also after another file of the folder, as in a run, for files fresh or
// untouched for an hour (whose first bytes, read before the stat, are then
// taken as read).
TEST_F(PTHashTest, ProgressRisesToTheTotal)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const struct
    {
        qint64 size;
        int32_t total;
    } table[] = {{0, 0}, {1, 1}, {block - 1, 1}, {block, 1}, {block + 1, 2}, {6 * block + 3, 7}, {17 * block + 1, 18}};
    for (const auto &row : table) {
        for (const bool old : {false, true}) {
            const QString primer = writeFile(QStringLiteral("primer.bin"), 10);
            ASSERT_EQ(viaW(md5W, primer, 16), expected(primer, QCryptographicHash::Md5));
            const QString path = writeFile(QStringLiteral("p%1-%2.bin").arg(row.size).arg(old), row.size);
            if (old)
                makeOld(path);
            Recorder rec;
            uint8_t out[16] = {};
            EXPECT_EQ(md5W(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Recorder::callback, &rec, 75),
                      PTHASH_OK);
            ASSERT_FALSE(rec.calls.empty()) << row.size;
            EXPECT_EQ(rec.calls.front().first, 0);
            EXPECT_EQ(rec.calls.back().first, row.total) << row.size;
            for (size_t i = 0; i < rec.calls.size(); ++i) {
                EXPECT_EQ(rec.calls[i].second, row.total);
                if (i > 0) {
                    EXPECT_EQ(rec.calls[i].first, rec.calls[i - 1].first + 1) << "size " << row.size << " call " << i;
                }
            }
            EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), expected(path, QCryptographicHash::Md5))
                << row.size << (old ? " old" : " fresh");
        }
    }
}

// Many large files digested at once: while the processors are busy they are
// read on their own threads, and each goes over to reading ahead on a helper
// once others end. Every file's progress still counts its blocks once each,
// in order, and every digest is the file's.
TEST_F(PTHashTest, LargeFilesReadAtOnceKeepTheirProgressAndDigests)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    ASSERT_NE(md5W, nullptr);
    const int files = std::max(4, QThread::idealThreadCount() + 2);
    std::vector<QString> paths;
    for (int i = 0; i < files; ++i)
        paths.push_back(writeFile(QStringLiteral("large%1.bin").arg(i), 6 * qint64(block) + 3 + i));
    std::vector<Recorder> recorders;
    recorders.resize(size_t(files));
    std::vector<uint32_t> statuses(size_t(files), 1);
    std::vector<std::vector<uint8_t>> digests(size_t(files), std::vector<uint8_t>(16));
    std::vector<std::thread> threads;
    for (int i = 0; i < files; ++i)
        threads.emplace_back([&, i] {
            statuses[i] = md5W(reinterpret_cast<const uint16_t *>(paths[i].utf16()), digests[i].data(),
                               &Recorder::callback, &recorders[i], 75);
        });
    finishesWithin(60, "the digests of large files on threads of their own", [&] {
        for (std::thread &t : threads)
            t.join();
    });
    for (int i = 0; i < files; ++i) {
        EXPECT_EQ(statuses[i], PTHASH_OK) << i;
        const auto &calls = recorders[size_t(i)].calls;
        ASSERT_EQ(calls.size(), 8u) << i; // the start and 7 blocks
        for (size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].first, int32_t(k)) << "file " << i << " call " << k;
            EXPECT_EQ(calls[k].second, 7) << "file " << i << " call " << k;
        }
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(digests[i].data()), 16),
                  expected(paths[i], QCryptographicHash::Md5))
            << i;
    }
}

TEST_F(PTHashTest, CancelStopsADigestInProgress)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    // Both the plain and the read-ahead path; cancel before the first block
    // and in the middle.
    for (qint64 size : {qint64(3 * block + 5), qint64(8 * block)}) {
        const QString path = writeFile(QStringLiteral("c%1.bin").arg(size), size);
        for (int at : {0, 2}) {
            Recorder rec;
            rec.cancelAt = at;
            uint8_t out[16] = {};
            EXPECT_EQ(md5W(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Recorder::callback, &rec, 75),
                      PTHASH_CANCELLED);
            EXPECT_EQ(int(rec.calls.size()), at + 1) << "no call after the cancel";
            EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), QByteArray(16, '\0'));
        }
    }
}

// Changes a file at one progress call of its digest.
struct Changer
{
    static void rewriteKeepingTimes(int fd, const struct stat &st)
    {
        QByteArray other(qsizetype(st.st_size), 'r');
        (void)!::pwrite(fd, other.constData(), size_t(other.size()), 0);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
    }

    enum Change {
        RewriteStart, // the first bytes overwritten, the size kept
        Append,
        CutShort, // truncated to `cutTo` bytes
        // Every byte rewritten, the size kept and the old modification time
        // put back: only the change time tells.
        RewriteKeepTimes,
        ChangeTimeOnly, // the mode set as it was: the change time moves
    };
    QByteArray path;
    int atCall = 0;
    Change change = RewriteStart;
    qint64 cutTo = 0;
    int calls = 0;

    static int32_t callback(void *ctx, int32_t, int32_t, int32_t, int32_t, int32_t *)
    {
        auto *self = static_cast<Changer *>(ctx);
        if (self->calls++ != self->atCall)
            return 0;
        const int fd = ::open(self->path.constData(), O_WRONLY);
        if (fd < 0)
            return 0;
        struct stat st;
        ::fstat(fd, &st);
        const char bytes[16] = "0123456789abcde";
        if (self->change == RewriteStart)
            (void)!::pwrite(fd, bytes, sizeof bytes, 0);
        else if (self->change == Append)
            (void)!::pwrite(fd, bytes, sizeof bytes, st.st_size);
        else if (self->change == RewriteKeepTimes)
            rewriteKeepingTimes(fd, st);
        else if (self->change == ChangeTimeOnly)
            (void)!::fchmod(fd, st.st_mode & 07777);
        else
            (void)!::ftruncate(fd, self->cutTo);
        ::close(fd);
        return 0;
    }
};

// A file that changes while it is read gets no digest, whether read on the
// caller's thread or ahead on a second one (the larger file). A file of one
// block is read once more and gets the digest of what it holds now.
TEST_F(PTHashTest, FileChangedWhileReadGetsNoDigest)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const struct
    {
        qint64 size;
        int atCall;
        Changer::Change change;
        uint32_t status;
    } table[] = {
        {3 * block + 5, 1, Changer::RewriteStart, PTHASH_CHANGED_WHILE_READ},
        {3 * block + 5, 1, Changer::Append, PTHASH_CHANGED_WHILE_READ},
        {3 * block + 5, 1, Changer::CutShort, PTHASH_CHANGED_WHILE_READ},
        {8 * block, 2, Changer::RewriteStart, PTHASH_CHANGED_WHILE_READ},
        {8 * block, 2, Changer::Append, PTHASH_CHANGED_WHILE_READ},
        {8 * block, 2, Changer::CutShort, PTHASH_CHANGED_WHILE_READ},
        {1000, 1, Changer::RewriteStart, PTHASH_OK},
        {1000, 1, Changer::Append, PTHASH_OK},
        // Changed at the first call, after a small file's bytes were read
        // (every file is read before its stat): the bytes read are not taken
        // for the file's, though its size stays.
        {1000, 0, Changer::RewriteStart, PTHASH_OK},
        {1000, 0, Changer::Append, PTHASH_OK},
        // Only the change time shows these: the file's modification time
        // stays an hour old.
        {1000, 0, Changer::RewriteKeepTimes, PTHASH_OK},
        {3 * block + 5, 1, Changer::RewriteKeepTimes, PTHASH_CHANGED_WHILE_READ},
        {3 * block + 5, 1, Changer::ChangeTimeOnly, PTHASH_CHANGED_WHILE_READ},
        // Exactly one block: not read whole before its stat, read once more
        // after it changed all the same.
        {block, 1, Changer::RewriteStart, PTHASH_OK},
        {3 * block + 5, 0, Changer::RewriteStart, PTHASH_CHANGED_WHILE_READ},
    };
    int row = 0;
    for (const auto &r : table) {
        const QString path = writeFile(QStringLiteral("changing%1.bin").arg(row++), r.size);
        Changer changer;
        changer.path = QFile::encodeName(path);
        changer.atCall = r.atCall;
        changer.change = r.change;
        changer.cutTo = 2 * block + 1; // more than one block: not read again
        makeOld(path);

        uint8_t out[16] = {};
        const uint32_t status =
            md5W(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Changer::callback, &changer, 75);
        EXPECT_GT(changer.calls, r.atCall) << "row " << row;
        EXPECT_EQ(status, r.status) << "row " << row;
        const QByteArray digest(reinterpret_cast<char *>(out), 16);
        if (r.status == PTHASH_OK)
            EXPECT_EQ(digest, expected(path, QCryptographicHash::Md5)) << "the content as it is now, row " << row;
        else
            EXPECT_EQ(digest, QByteArray(16, '\0')) << "row " << row;
    }
}

TEST_F(PTHashTest, AnythingButARegularFileFailsAtOnce)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreadable = dir.filePath(QStringLiteral("missing/none.bin"));
    const QString link = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), link));
    for (const QString &path :
         {fifo, dir.path(), QStringLiteral("/dev/null"), QStringLiteral("/dev/zero"), unreadable, link, QString()}) {
        uint32_t status = 0;
        EXPECT_EQ(viaW(md5W, path, 16, &status), QByteArray(16, '\0')) << path.toStdString();
        EXPECT_EQ(status, PTHASH_OPEN_FAILED) << path.toStdString();
    }
    // A name that is not valid UTF-16 is refused, not mangled into another file.
    const uint16_t lone[] = {'/', 't', 'm', 'p', '/', 0xD800, 0};
    uint8_t out[16] = {};
    EXPECT_EQ(md5W(lone, out, nullptr, nullptr, 75), PTHASH_OPEN_FAILED);

    // Nor when an ordinary character follows it: the name must not be read as
    // the file of what a careless decoder makes of it (the surrogate dropped,
    // replaced, or paired with the "A"), all of which exist.
    for (const QString &mangled : {QStringLiteral("A"), QStringLiteral("\uFFFDA"), QStringLiteral("\u2441")}) {
        const QString path = writeFile(mangled, 10);
        ASSERT_EQ(viaW(md5W, path, 16), expected(path, QCryptographicHash::Md5));
    }
    const QString folder = dir.path() + QLatin1Char('/');
    std::vector<uint16_t> name(folder.utf16(), folder.utf16() + folder.size());
    name.insert(name.end(), {0xD800, 'A', 0});
    EXPECT_EQ(md5W(name.data(), out, nullptr, nullptr, 75), PTHASH_OPEN_FAILED);
}

// Among regular files (each read by position before its stat), a pipe named
// for a digest fails and gives up none of what waits in it.
TEST_F(PTHashTest, APipeAmongFilesKeepsWhatWaitsInIt)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const QString regular = writeFile(QStringLiteral("regular.bin"), 100);
    ASSERT_EQ(viaW(md5W, regular, 16), expected(regular, QCryptographicHash::Md5));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Both ends at once: the open does not wait for a reader.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "waiting", 7), 7);
    uint32_t status = 0;
    EXPECT_EQ(viaW(md5W, fifo, 16, &status), QByteArray(16, '\0'));
    EXPECT_EQ(status, PTHASH_OPEN_FAILED);
    char got[16] = {};
    EXPECT_EQ(::read(fd, got, sizeof got), 7);
    EXPECT_EQ(std::string(got, 7), "waiting");
    ::close(fd);
}

// The pages of `path` the system holds in memory, or -1 when unknown.
int residentPages(const QString &path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in(size_t((size + page - 1) / page));
    const int result = ::mincore(map, size_t(size), in.data()) == 0
                           ? int(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }))
                           : -1;
    ::munmap(map, size_t(size));
    return result;
}

// A large file of which only the start is in memory (read from its start
// before its stat as far as memory holds it), after another file of its
// folder: read whole all the same, not taken for a file that changed.
TEST_F(PTHashTest, ALargeFileOnlyPartlyInMemoryIsReadWhole)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const QString primer = writeFile(QStringLiteral("primer.bin"), 10);
    ASSERT_EQ(viaW(md5W, primer, 16), expected(primer, QCryptographicHash::Md5));
    const qint64 size = 3 * qint64(block) + 7;
    const QString path = writeFile(QStringLiteral("partly.bin"), size);
    const QByteArray want = expected(path, QCryptographicHash::Md5);
    makeOld(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    char start[4096];
    ASSERT_EQ(::pread(fd, start, sizeof start, 0), ssize_t(sizeof start));
    ::close(fd);
    const int resident = residentPages(path, size);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (resident < 1 || resident * page >= block)
        GTEST_SKIP() << "the file's pages could not be dropped from memory here (" << resident << " in memory)";

    Recorder rec;
    uint8_t out[16] = {};
    EXPECT_EQ(md5W(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Recorder::callback, &rec, 75), PTHASH_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), want);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls.back(), std::make_pair(4, 4)) << "the progress ends with all four blocks";
}

// Files the kernel makes up as they are read (some without end) are never
// read: named directly, through a link, or named ahead.
TEST_F(PTHashTest, FilesOfTheProcessFileSystemFailAtOnce)
{
    struct statfs fs;
    if (::statfs("/proc/self", &fs) != 0 || fs.f_type != 0x9fa0)
        GTEST_SKIP() << "no process file system here";
    using HintW = void (*)(const uint16_t *);
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto hint = bind<HintW>("PTHashPrefetchW");
    const QString link = dir.filePath(QStringLiteral("pagemap.bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), link));
    // A real file before them, as in a run: the link is named right after a
    // regular file of its folder.
    const QString real = writeFile(QStringLiteral("real.bin"), 100);
    EXPECT_EQ(viaW(md5W, real, 16), expected(real, QCryptographicHash::Md5));
    for (const QString &path : {link, QStringLiteral("/proc/self/status"), QStringLiteral("/proc/self/pagemap")}) {
        hint(reinterpret_cast<const uint16_t *>(path.utf16()));
        uint32_t status = 0;
        EXPECT_EQ(viaW(md5W, path, 16, &status), QByteArray(16, '\0')) << path.toStdString();
        EXPECT_EQ(status, PTHASH_OPEN_FAILED) << path.toStdString();
    }
    // A real file after them is read as ever.
    EXPECT_EQ(viaW(md5W, real, 16), expected(real, QCryptographicHash::Md5));
}

// A name that is not valid UTF-8 comes with each stray byte as U+DC80..U+DCFF
// standing alone: the file of those very bytes is read, also ahead.
TEST_F(PTHashTest, NameBytesThatAreNotUtf8)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    using HintW = void (*)(const uint16_t *);
    auto hintW = bind<HintW>("PTHashPrefetchW");
    ASSERT_NE(hintW, nullptr);
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray content("the bytes of caf\xe9");
    // "caf\xe9.txt", and a decoy under the name a careless decoder would
    // make of it (U+FFFD in place of the byte).
    for (const QByteArray &name : {QByteArray("caf\xe9.txt"), QByteArray("caf\xef\xbf\xbd.txt")}) {
        FILE *f = std::fopen((folder + name).constData(), "wb");
        ASSERT_NE(f, nullptr);
        const QByteArray data = name.size() == 8 ? content : QByteArray("decoy");
        std::fwrite(data.constData(), 1, size_t(data.size()), f);
        std::fclose(f);
    }
    std::vector<uint16_t> wide(dir.path().utf16(), dir.path().utf16() + dir.path().size());
    wide.insert(wide.end(), {'/', 'c', 'a', 'f', 0xDCE9, '.', 't', 'x', 't', 0});
    const QByteArray md5 = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    uint8_t out[16] = {};
    EXPECT_EQ(md5W(wide.data(), out, nullptr, nullptr, 75), PTHASH_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), md5);

    hintW(wide.data());
    std::fill(std::begin(out), std::end(out), 0);
    EXPECT_EQ(md5W(wide.data(), out, nullptr, nullptr, 75), PTHASH_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), md5);

    // Below U+DC80 no byte is meant: still refused.
    wide[wide.size() - 6] = 0xDC69;
    EXPECT_EQ(md5W(wide.data(), out, nullptr, nullptr, 75), PTHASH_OPEN_FAILED);
}

// The wide form's name reaches the file system as the file's UTF-8 bytes,
// whatever the length of its characters' encodings; a file under a name
// spelled one byte off (a decoy) must never be the one read.
TEST_F(PTHashTest, WideNamesOfEveryCharacterLength)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    ASSERT_NE(md5W, nullptr);
    const QString names[] = {
        QStringLiteral("plain.txt"),
        QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                          "e.txt"), // two bytes each
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.txt"), // three bytes each
        QString::fromUtf8("\xf0\x9f\x98\x80.txt"), // four bytes: a surrogate pair
        QString::fromUtf8("a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80z"), // all of them in a row
        QString(120, QChar(0x00e9)), // a long name of two-byte characters (240 bytes)
    };
    for (const QString &name : names) {
        const QString path = writeFile(name, 100 + name.size());
        // The decoy: the same name with its last byte one higher.
        QByteArray decoy = QFile::encodeName(path);
        decoy[decoy.size() - 1] = char(decoy.back() + 1);
        if (FILE *f = std::fopen(decoy.constData(), "wb")) {
            std::fputs("decoy", f);
            std::fclose(f);
        }
        uint32_t status = 0;
        EXPECT_EQ(viaW(md5W, path, 16, &status), expected(path, QCryptographicHash::Md5)) << name.toStdString();
        EXPECT_EQ(status, PTHASH_OK) << name.toStdString();
    }
    // A high surrogate without its low half, last or followed by a plain
    // character: no file has such a name.
    for (const QString &bad : {dir.filePath(QStringLiteral("x")) + QChar(0xD83D),
                               dir.filePath(QStringLiteral("x")) + QChar(0xD83D) + QLatin1Char('a')}) {
        uint32_t status = 0;
        viaW(md5W, bad, 16, &status);
        EXPECT_EQ(status, PTHASH_OPEN_FAILED);
    }
}

// Descriptors of the calling thread that lead into `folder`.
int threadFilesIn(const QByteArray &folder)
{
    int count = 0;
    QDir fds(QStringLiteral("/proc/thread-self/fd"));
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds.filePath(name));
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n).startsWith(folder + '/'))
            ++count;
    }
    return count;
}

// Runs `body` on a thread with a descriptor table of its own; false (and
// `body` not run) where a thread cannot have one.
bool onThreadWithOwnTable(const std::function<void()> &body)
{
    bool ownTable = false;
    std::thread worker([&] {
        ownTable = ::unshare(CLONE_FILES) == 0;
        if (ownTable)
            body();
    });
    finishesWithin(60, "the work of a thread with its own descriptor table", [&] { worker.join(); });
    return ownTable;
}

// A thread with a descriptor table of its own may have its files closed in
// groups: the digests stay the same, the descriptors are all closed at the
// latest when asked or after sixteen files, and a descriptor the thread
// opened itself among them is never closed by the library.
TEST_F(PTHashTest, DeferredClosingClosesOnlyTheLibrarysFiles)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto defer = bind<void (*)(int32_t)>("PTHashDeferClose");
    auto closeDeferred = bind<void (*)()>("PTHashCloseDeferred");
    ASSERT_NE(defer, nullptr);
    ASSERT_NE(closeDeferred, nullptr);
    QStringList files;
    for (int i = 0; i < 24; ++i)
        files << writeFile(QStringLiteral("g%1.bin").arg(i), 50 + 97 * i);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());

    struct Seen
    {
        int afterFive = -1, afterOwnAndTwo = -1, afterFlush = -1, ownStillOpen = -1, afterTwenty = -1, afterEnd = -1;
        int wrong = 0;
    } seen;
    const bool ownTable = onThreadWithOwnTable([&] {
        auto digest = [&](int i) {
            if (viaW(md5W, files[i], 16) != expected(files[i], QCryptographicHash::Md5))
                ++seen.wrong;
        };
        defer(1);
        for (int i = 0; i < 5; ++i)
            digest(i);
        seen.afterFive = threadFilesIn(folder);
        // A descriptor of the thread's own among the library's.
        const int own = ::open(QFile::encodeName(files[23]).constData(), O_RDONLY | O_CLOEXEC);
        digest(5);
        digest(6);
        seen.afterOwnAndTwo = threadFilesIn(folder);
        closeDeferred();
        seen.afterFlush = threadFilesIn(folder);
        seen.ownStillOpen = ::fcntl(own, F_GETFD) != -1 ? 1 : 0;
        ::close(own);
        for (int i = 0; i < 20; ++i)
            digest(i);
        seen.afterTwenty = threadFilesIn(folder);
        defer(0);
        seen.afterEnd = threadFilesIn(folder);
    });
    if (!ownTable)
        GTEST_SKIP() << "no descriptor table of its own for a thread here";
    EXPECT_EQ(seen.wrong, 0);
    EXPECT_EQ(seen.afterFive, 5) << "deferred: still open";
    EXPECT_EQ(seen.afterOwnAndTwo, 8);
    EXPECT_EQ(seen.afterFlush, 1) << "only the thread's own descriptor is left";
    EXPECT_EQ(seen.ownStillOpen, 1);
    EXPECT_EQ(seen.afterTwenty, 4) << "sixteen were closed as a group";
    EXPECT_EQ(seen.afterEnd, 0);
}

using AheadW = void (*)(const uint16_t *const *, int32_t);

// The library's calls that open files ahead and close them in groups.
struct AheadCalls
{
    FileW md5W = bind<FileW>("PTMD5FileProgW");
    AheadW ahead = bind<AheadW>("PTHashOpenAheadW");
    void (*defer)(int32_t) = bind<void (*)(int32_t)>("PTHashDeferClose");
    void (*closeDeferred)() = bind<void (*)()>("PTHashCloseDeferred");
};

// Files opened ahead in one go (and read whole, when small, with their
// open): each digest is the file's as it is when asked for, a name asked for
// out of order or not at all costs nothing but its descriptor, which is
// closed, and a missing file or a pipe fails as ever, the pipe keeping what
// waits in it.
TEST_F(PTHashTest, FilesOpenedAheadGiveTheSameResultsAndLeaveNothingOpen)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << writeFile(QStringLiteral("ahead%1.bin").arg(i), 10 + 4000 * i);
    files << writeFile(QStringLiteral("large.bin"), 2 * qint64(block) + 9);
    for (int i = 0; i < files.size(); i += 2)
        makeOld(files[i]); // half of them untouched for an hour
    const QString changing = writeFile(QStringLiteral("changing.bin"), 1000);
    makeOld(changing);
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());

    struct Seen
    {
        int wrong = 0, before = -1, afterEnd = -1, fifoKept = -1;
        uint32_t missingStatus = 0, fifoStatus = 0, changingStatus = 1;
        QByteArray changingDigest;
    } seen;
    const bool ownTable = onThreadWithOwnTable([&] {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        (void)!::write(writer, "waiting", 7);
        seen.before = threadFilesIn(folder);
        defer(1);
        auto check = [&](const QString &path) {
            if (viaW(md5W, path, 16) != expected(path, QCryptographicHash::Md5))
                ++seen.wrong;
        };
        const QStringList names{files[0], files[1], missing, fifo, changing, files[2], files[3], files[4], files[5]};
        std::vector<const uint16_t *> wide;
        for (const QString &name : names)
            wide.push_back(reinterpret_cast<const uint16_t *>(name.utf16()));
        ahead(wide.data(), int32_t(wide.size()));
        check(files[0]); // files[1] is not asked for
        viaW(md5W, missing, 16, &seen.missingStatus);
        viaW(md5W, fifo, 16, &seen.fifoStatus);
        Changer changer;
        changer.path = QFile::encodeName(changing);
        changer.atCall = 0;
        uint8_t out[16] = {};
        seen.changingStatus =
            md5W(reinterpret_cast<const uint16_t *>(changing.utf16()), out, &Changer::callback, &changer, 75);
        seen.changingDigest = QByteArray(reinterpret_cast<char *>(out), 16);
        check(files[3]); // before files[2]
        check(files[2]);
        check(files[5]); // files[4] is not asked for
        char got[16] = {};
        seen.fifoKept = ::read(writer, got, sizeof got) == 7 && std::memcmp(got, "waiting", 7) == 0 ? 1 : 0;
        ::close(writer);
        // Named ahead again, none asked for.
        ahead(wide.data(), int32_t(wide.size()));
        closeDeferred();
        defer(0);
        seen.afterEnd = threadFilesIn(folder);
    });
    if (!ownTable)
        GTEST_SKIP() << "no descriptor table of its own for a thread here";
    EXPECT_EQ(seen.wrong, 0);
    EXPECT_EQ(seen.missingStatus, PTHASH_OPEN_FAILED);
    EXPECT_EQ(seen.fifoStatus, PTHASH_OPEN_FAILED);
    EXPECT_EQ(seen.fifoKept, 1) << "the pipe keeps what waits in it";
    EXPECT_EQ(seen.changingStatus, PTHASH_OK);
    EXPECT_EQ(seen.changingDigest, expected(changing, QCryptographicHash::Md5)) << "the content as it is now";
    EXPECT_EQ(seen.afterEnd, seen.before - 1) << "only the pipe's writer, now closed, was the thread's own";
}

// Descriptors left open never make a digest fail for want of descriptors:
// with only two numbers free, every file is still read.
TEST_F(PTHashTest, DeferredClosingNeverRunsOutOfDescriptors)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto defer = bind<void (*)(int32_t)>("PTHashDeferClose");
    ASSERT_NE(defer, nullptr);
    QStringList files;
    QList<QByteArray> digests;
    for (int i = 0; i < 6; ++i) {
        files << writeFile(QStringLiteral("m%1.bin").arg(i), 300 + i);
        digests << expected(files.last(), QCryptographicHash::Md5);
    }
    struct rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536)
        GTEST_SKIP() << "too many descriptors allowed to fill them here";

    int wrong = 0;
    const bool ownTable = onThreadWithOwnTable([&] {
        // Every number but the last two taken, in this thread's table only.
        std::vector<int> fillers;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            fillers.push_back(fd);
        }
        for (int i = 0; i < 2 && !fillers.empty(); ++i) {
            ::close(fillers.back());
            fillers.pop_back();
        }
        defer(1);
        for (int i = 0; i < files.size(); ++i) {
            uint32_t status = 0;
            if (viaW(md5W, files[i], 16, &status) != digests[i] || status != PTHASH_OK)
                ++wrong;
        }
        defer(0);
        for (int fd : fillers)
            ::close(fd);
    });
    if (!ownTable)
        GTEST_SKIP() << "no descriptor table of its own for a thread here";
    EXPECT_EQ(wrong, 0);
}

// A thread that ends while its descriptors wait to be closed leaves none of
// them open, also when it shares the process's descriptor table.
TEST_F(PTHashTest, DeferredClosingEndsWithTheThread)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto defer = bind<void (*)(int32_t)>("PTHashDeferClose");
    ASSERT_NE(defer, nullptr);
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writeFile(QStringLiteral("e%1.bin").arg(i), 70 + i);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());

    int wrong = 0;
    int openWhileDeferring = -1;
    std::thread worker([&] {
        defer(1);
        for (const QString &file : std::as_const(files)) {
            if (viaW(md5W, file, 16) != expected(file, QCryptographicHash::Md5))
                ++wrong;
        }
        openWhileDeferring = threadFilesIn(folder);
    });
    finishesWithin(30, "the digests of a thread that ends while deferring", [&] { worker.join(); });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(openWhileDeferring, 3);
    EXPECT_EQ(threadFilesIn(folder), 0) << "the ended thread's files are closed";
}

// The seams of the library's tests, set for one scope.
class SeamsSet
{
public:
    explicit SeamsSet(const PTHashSeams &seams)
        : m_set(bind<void (*)(const PTHashSeams *)>("PTHashSetSeamsForTests"))
    {
        if (m_set)
            m_set(&seams);
    }
    ~SeamsSet()
    {
        if (m_set)
            m_set(nullptr);
    }
    SeamsSet(const SeamsSet &) = delete;
    SeamsSet &operator=(const SeamsSet &) = delete;
    bool ok() const { return m_set != nullptr; }

private:
    void (*m_set)(const PTHashSeams *);
};


// Makes the kernel refuse the calling thread (and only it) a submission ring,
// as a sandbox's system call filter does. False where no filter can be set.
bool refuseRingsOnThisThread()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

std::vector<const uint16_t *> wideNames(const QStringList &names)
{
    std::vector<const uint16_t *> wide;
    for (const QString &name : names)
        wide.push_back(reinterpret_cast<const uint16_t *>(name.utf16()));
    return wide;
}

// Wherever the ring gives anything but a result for a file (no ring at all,
// a probe without the operations, an operation that fails, a submission that
// fails after a partial one), the file is opened the usual way: every file
// is read with its right digest, a missing file and a pipe fail as ever, the
// pipe keeps what waits in it, nothing is left open, and nothing loops.
TEST_F(PTHashTest, FilesAreOpenedTheUsualWayWhereverTheRingGivesNoResult)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << writeFile(QStringLiteral("ring%1.bin").arg(i), 7 + 1000 * i);
    for (int i = 0; i < files.size(); i += 2)
        makeOld(files[i]);
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    // Two batches as a worker names them, the pipe and the missing file
    // among the first.
    const QStringList first = files.mid(0, 7) + QStringList{missing, fifo} + files.mid(7, 7);
    const QStringList second = files.mid(14);

    struct Row
    {
        const char *what;
        PTHashSeams seams;
        bool filtered = false; // the ring refused by a system call filter
    };
    const Row rows[] = {
        {"no ring", {.ringSetupError = ENOSYS}},
        {"the ring refused by a system call filter", {}, true},
        {"no open in the ring", {.ringUnsupported = PTHASH_RING_OPENAT}},
        {"no read in the ring", {.ringUnsupported = PTHASH_RING_READ}},
        {"no statx in the ring", {.ringUnsupported = PTHASH_RING_STATX}},
        {"statx fails", {.ringFailing = PTHASH_RING_STATX, .ringOperationError = EINVAL}},
        {"open fails: EINVAL", {.ringFailing = PTHASH_RING_OPENAT, .ringOperationError = EINVAL}},
        {"open fails: EBADF", {.ringFailing = PTHASH_RING_OPENAT, .ringOperationError = EBADF}},
        {"read fails: EOPNOTSUPP", {.ringFailing = PTHASH_RING_READ, .ringOperationError = EOPNOTSUPP}},
        {"submission fails after a partial one: EBADF", {.ringSubmitTakes = 3, .ringSubmitError = EBADF}},
        {"submission fails after a partial one: EINVAL", {.ringSubmitTakes = 3, .ringSubmitError = EINVAL}},
        {"submission asks to be repeated after a partial one", {.ringSubmitTakes = 3, .ringSubmitError = EAGAIN}},
        {"every wait for a completion is interrupted", {.ringWaitError = EINTR}},
        {"every wait for a completion fails: EBADF", {.ringWaitError = EBADF}},
        {"every wait for an open fails", {.ringUnsupported = PTHASH_RING_STATX, .ringWaitError = EBADF}},
        {"the ring as it is", {}},
    };
    for (const Row &row : rows) {
        const SeamsSet seams(row.seams);
        ASSERT_TRUE(seams.ok());
        struct Seen
        {
            int wrong = 0, before = -1, afterEnd = -1, fifoKept = -1;
            uint32_t missingStatus = 0, fifoStatus = 0;
        } seen;
        bool ownTable = false;
        bool filtered = false;
        finishesWithin(20, row.what, [&] {
            ownTable = onThreadWithOwnTable([&] {
                if (row.filtered && !(filtered = refuseRingsOnThisThread()))
                    return;
                const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
                (void)!::write(writer, "waiting", 7);
                seen.before = threadFilesIn(folder);
                defer(1);
                for (const QStringList &batch : {first, second}) {
                    const std::vector<const uint16_t *> wide = wideNames(batch);
                    ahead(wide.data(), int32_t(wide.size()));
                    for (const QString &path : batch) {
                        if (path == missing)
                            viaW(md5W, path, 16, &seen.missingStatus);
                        else if (path == fifo)
                            viaW(md5W, path, 16, &seen.fifoStatus);
                        else if (viaW(md5W, path, 16) != expected(path, QCryptographicHash::Md5))
                            ++seen.wrong;
                    }
                }
                char got[16] = {};
                seen.fifoKept = ::read(writer, got, sizeof got) == 7 && std::memcmp(got, "waiting", 7) == 0 ? 1 : 0;
                ::close(writer);
                closeDeferred();
                defer(0);
                seen.afterEnd = threadFilesIn(folder);
            });
        });
        if (!ownTable)
            GTEST_SKIP() << "no descriptor table of its own for a thread here";
        if (row.filtered && !filtered) {
            std::fprintf(stderr, "note: no system call filter could be set here; row left out\n");
            continue;
        }
        EXPECT_EQ(seen.wrong, 0) << row.what;
        EXPECT_EQ(seen.missingStatus, PTHASH_OPEN_FAILED) << row.what;
        EXPECT_EQ(seen.fifoStatus, PTHASH_OPEN_FAILED) << row.what;
        EXPECT_EQ(seen.fifoKept, 1) << row.what;
        EXPECT_EQ(seen.afterEnd, seen.before - 1) << row.what << ": only the pipe's writer was the thread's own";
    }
}

// Descriptors of the calling thread that are submission rings.
int threadRings()
{
    int count = 0;
    QDir fds(QStringLiteral("/proc/thread-self/fd"));
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[256];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target);
        count += n > 0 && QByteArray(target, n) == "anon_inode:[io_uring]";
    }
    return count;
}

// A kernel that sets rings up only with their array of slot numbers still
// gives the thread a ring, through which the files are opened alike.
TEST_F(PTHashTest, ARingIsSetUpWhereTheKernelWantsItsSlotNumbers)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const QStringList files{writeFile(QStringLiteral("one.bin"), 10), writeFile(QStringLiteral("two.bin"), 3000)};
    for (const PTHashSeams &row : {PTHashSeams{}, PTHashSeams{.ringIndexArrayError = EINVAL}}) {
        const SeamsSet seams(row);
        ASSERT_TRUE(seams.ok());
        int rings = -1;
        QList<QByteArray> digests;
        std::thread worker([&] {
            const std::vector<const uint16_t *> wide = wideNames(files);
            ahead(wide.data(), int32_t(wide.size()));
            rings = threadRings();
            for (const QString &file : files)
                digests << viaW(md5W, file, 16);
        });
        finishesWithin(30, "the digests through a ring", [&] { worker.join(); });
        if (rings == 0 && row.ringIndexArrayError == 0)
            GTEST_SKIP() << "no submission ring here";
        EXPECT_EQ(rings, 1) << "index array refused: " << row.ringIndexArrayError;
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(digests[i], expected(files[i], QCryptographicHash::Md5));
    }
}

// The kernel's worker threads of the calling thread's rings ("iou-wrk-<tid>"),
// which it starts for work it does not do inline.
int ringWorkersOf(pid_t tid)
{
    const QByteArray name = "iou-wrk-" + QByteArray::number(tid);
    int count = 0;
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        count += comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
    }
    return count;
}

// The types of a batch whose folder is not listed are found on the thread
// itself: the ring does the opens and reads inline and never wakes a worker
// thread of the kernel for a look-up of a name, and the files named ahead
// give their digests all the same.
TEST_F(PTHashTest, TypesOfABatchAreFoundWithoutTheKernelsWorkerThreads)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    QStringList files;
    for (int i = 0; i < 16; ++i)
        files << writeFile(QStringLiteral("type%1.bin").arg(i), 100 + 900 * i);
    int rings = -1, workers = -1;
    QList<QByteArray> digests;
    std::thread worker([&] {
        const pid_t tid = pid_t(::syscall(SYS_gettid));
        const std::vector<const uint16_t *> wide = wideNames(files);
        for (int round = 0; round < 4; ++round) {
            ahead(wide.data(), int32_t(wide.size()));
            rings = threadRings();
            digests.clear();
            for (const QString &file : std::as_const(files))
                digests << viaW(md5W, file, 16);
        }
        workers = ringWorkersOf(tid);
    });
    finishesWithin(30, "the digests of the batches named ahead", [&] { worker.join(); });
    if (rings == 0)
        GTEST_SKIP() << "no submission ring here";
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(workers, 0) << "the kernel started worker threads for the batch";
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(digests[i], expected(files[i], QCryptographicHash::Md5)) << i;
}

// Nothing that is not a regular file is ever opened, named directly, through
// a link or ahead (its type found in the ring, by a stat each, or with no
// ring): a FIFO with no writer does not hold the digest up, one with data
// keeps it, devices are not opened (opening one may act by itself), and a
// socket fails like them. The file system reports every open of the nodes
// watched.
TEST_F(PTHashTest, NothingButARegularFileIsOpened)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const QString regular = writeFile(QStringLiteral("regular.bin"), 300);
    const QString empty = dir.filePath(QStringLiteral("empty-fifo"));
    const QString full = dir.filePath(QStringLiteral("full-fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(empty).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(full).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(full).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "waiting", 7), 7);
    const QString socketPath = dir.filePath(QStringLiteral("socket"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    QStringList watched{empty, full, socketPath};
    // Device nodes of the zero, random and kernel-log devices, where they may
    // be made (as root): the ones under /dev are opened by others too.
    const struct
    {
        const char *name;
        unsigned minor;
    } devices[] = {{"zero", 5}, {"urandom", 9}, {"kmsg", 11}};
    for (const auto &device : devices) {
        const QString node = dir.filePath(QString::fromLatin1(device.name));
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, device.minor)) == 0)
            watched << node;
    }
    const QString link = dir.filePath(QStringLiteral("link-to-fifo"));
    ASSERT_TRUE(QFile::link(empty, link));
    const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notify, 0);
    for (const QString &node : std::as_const(watched))
        ASSERT_GE(::inotify_add_watch(notify, QFile::encodeName(node).constData(), IN_OPEN | IN_ACCESS), 0);
    const QStringList names = watched + QStringList{link, QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom"),
                                                    QStringLiteral("/dev/kmsg"), regular};

    struct Mode
    {
        const char *what;
        bool ahead;
        PTHashSeams seams;
    };
    const Mode modes[] = {
        {"named", false, {}},
        {"named ahead, types in the ring", true, {}},
        {"named ahead, a stat each", true, {.ringUnsupported = PTHASH_RING_STATX}},
        {"named ahead, no ring", true, {.ringSetupError = ENOSYS}},
        {"named ahead, types from the folders' listings", true, {.listFoldersAt = 1}},
    };
    for (const Mode &mode : modes) {
        const SeamsSet seams(mode.seams);
        std::vector<uint32_t> statuses(size_t(names.size()), 0);
        QByteArray regularDigest;
        finishesWithin(20, mode.what, [&] {
            std::thread worker([&] {
                const std::vector<const uint16_t *> wide = wideNames(names);
                if (mode.ahead)
                    ahead(wide.data(), int32_t(wide.size()));
                for (int i = 0; i < names.size(); ++i)
                    regularDigest = viaW(md5W, names[i], 16, &statuses[size_t(i)]);
            });
            worker.join();
        });
        for (int i = 0; i + 1 < names.size(); ++i)
            EXPECT_EQ(statuses[size_t(i)], PTHASH_OPEN_FAILED) << mode.what << ": " << names[i].toStdString();
        EXPECT_EQ(statuses.back(), PTHASH_OK) << mode.what;
        EXPECT_EQ(regularDigest, expected(regular, QCryptographicHash::Md5)) << mode.what;
        // Every open and read of a node watched, as the file system saw them.
        alignas(struct inotify_event) char events[4096];
        const ssize_t got = ::read(notify, events, sizeof events);
        EXPECT_EQ(got, -1) << mode.what << ": a node was opened or read";
    }
    char kept[16] = {};
    EXPECT_EQ(::read(writer, kept, sizeof kept), 7);
    EXPECT_EQ(std::string(kept, 7), "waiting");
    if (watched.size() < 6)
        std::fprintf(stderr, "note: device nodes could not be made here; FIFOs and the socket were watched\n");
    ::close(notify);
    ::close(writer);
    ::close(sock);
}

// Names a folder's listing shows as regular files are opened without a
// look-up of their own, in the folder listed: whatever took a name's place
// since the listing is found out. A FIFO put in a file's place gives up none
// of what waits in it, a link put in a file's place is followed the usual
// way (a link to a FIFO never opens it), a file written anew gets the new
// digest, a folder put in the listed folder's place has its own files read,
// and nothing of the folders stays open once the thread is done.
TEST_F(PTHashTest, NamesListedAsRegularFilesAreOpenedAsWhatTheyAreNow)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const SeamsSet seams({.listFoldersAt = 1});
    ASSERT_TRUE(seams.ok());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("listed")));
    QStringList files;
    for (int i = 0; i < 8; ++i)
        files << writeFile(QStringLiteral("listed/f%1.bin").arg(i), 50 + 300 * i);
    QList<QByteArray> before;
    for (const QString &file : std::as_const(files)) {
        makeOld(file);
        before << expected(file, QCryptographicHash::Md5);
    }
    const QString elsewhere = writeFile(QStringLiteral("elsewhere.bin"), 77);
    const QString aside = dir.filePath(QStringLiteral("aside"));
    const QString pipeAside = dir.filePath(QStringLiteral("pipe-aside"));
    ASSERT_EQ(mkfifo(QFile::encodeName(aside).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipeAside).constData(), 0600), 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    auto rename = [](const QString &from, const QString &to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };

    struct Seen
    {
        QList<QByteArray> first, second, third;
        std::vector<uint32_t> statuses;
        int before = -1, afterEnd = -1;
        bool kept = false, replaced = false;
        ssize_t fifoEvents = 0;
    } seen;
    bool ownTable = false;
    finishesWithin(20, "listed names", [&] {
        ownTable = onThreadWithOwnTable([&] {
            seen.before = threadFilesIn(folder);
            defer(1);
            auto digestAll = [&](QList<QByteArray> *digests) {
                const std::vector<const uint16_t *> wide = wideNames(files);
                ahead(wide.data(), int32_t(wide.size()));
                seen.statuses.assign(size_t(files.size()), 0);
                for (int i = 0; i < files.size(); ++i)
                    *digests << viaW(md5W, files[i], 16, &seen.statuses[size_t(i)]);
            };
            digestAll(&seen.first); // lists the folder

            // f1 becomes a FIFO with bytes waiting, f2 a link to a FIFO, f3
            // a link to a regular file, f4 a file written anew.
            const int writer = ::open(QFile::encodeName(aside).constData(), O_RDWR | O_NONBLOCK);
            (void)!::write(writer, "waiting", 7);
            const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ::inotify_add_watch(notify, QFile::encodeName(pipeAside).constData(), IN_OPEN | IN_ACCESS);
            ::inotify_add_watch(notify, QFile::encodeName(aside).constData(), IN_ACCESS);
            const QString link = dir.filePath(QStringLiteral("link"));
            const QString fileLink = dir.filePath(QStringLiteral("file-link"));
            const QString fresh = dir.filePath(QStringLiteral("fresh"));
            QFile::link(pipeAside, link);
            QFile::link(elsewhere, fileLink);
            QFile out(fresh);
            if (out.open(QIODevice::WriteOnly))
                out.write("written anew");
            out.close();
            seen.replaced = rename(aside, files[1]) && rename(link, files[2]) && rename(fileLink, files[3])
                            && rename(fresh, files[4]);
            digestAll(&seen.second);
            alignas(struct inotify_event) char events[1024];
            seen.fifoEvents = ::read(notify, events, sizeof events);
            char got[16] = {};
            seen.kept = ::read(writer, got, sizeof got) == 7 && std::memcmp(got, "waiting", 7) == 0;
            ::close(notify);
            ::close(writer);

            // Another folder in the listed folder's place, its files of other content.
            seen.replaced = seen.replaced && rename(dir.filePath(QStringLiteral("listed")), dir.filePath(QStringLiteral("old")));
            QDir(dir.path()).mkdir(QStringLiteral("listed"));
            for (int i = 0; i < files.size(); ++i)
                writeFile(QStringLiteral("listed/f%1.bin").arg(i), 20 + i);
            digestAll(&seen.third);
            closeDeferred();
            defer(0);
            seen.afterEnd = threadFilesIn(folder);
        });
    });
    if (!ownTable)
        GTEST_SKIP() << "no descriptor table of its own for a thread here";
    ASSERT_TRUE(seen.replaced);
    EXPECT_EQ(seen.first, before);
    EXPECT_EQ(seen.second[1], QByteArray(16, '\0'));
    EXPECT_TRUE(seen.kept) << "the FIFO in a file's place gave up what waited in it";
    EXPECT_EQ(seen.second[2], QByteArray(16, '\0'));
    EXPECT_EQ(seen.fifoEvents, -1) << "a FIFO was opened through a link, or read";
    EXPECT_EQ(seen.second[3], expected(elsewhere, QCryptographicHash::Md5));
    EXPECT_EQ(seen.second[4], QCryptographicHash::hash("written anew", QCryptographicHash::Md5));
    for (int i : {0, 5, 6, 7})
        EXPECT_EQ(seen.second[i], seen.first[i]) << "f" << i;
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(seen.third[i], expected(files[i], QCryptographicHash::Md5)) << "f" << i << " of the new folder";
        EXPECT_NE(seen.third[i], seen.first[i]) << "f" << i;
    }
    EXPECT_EQ(seen.afterEnd, seen.before);
}

// A listing is trusted for a second. Within it, a FIFO that took a listed
// file's place is opened without waiting and refused unread; after it, the
// name is looked up again and the FIFO is never opened.
TEST_F(PTHashTest, AListingIsTrustedForASecondOnly)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const SeamsSet seams({.listFoldersAt = 1});
    ASSERT_TRUE(seams.ok());
    struct Seen
    {
        bool ownTable = false, replaced = false, opened = false;
        int rings = 0;
        uint32_t fifo = 0, file = 0;
    };
    int made = 0;
    // Lists a folder of eight files, puts a FIFO in the place of the second,
    // waits, and digests them again.
    auto run = [&](unsigned long millisecondsLater) {
        Seen seen;
        const QString sub = QStringLiteral("listed%1").arg(made++);
        if (!QDir(dir.path()).mkdir(sub))
            return seen;
        QStringList files;
        for (int i = 0; i < 8; ++i) {
            files << writeFile(sub + QStringLiteral("/f%1.bin").arg(i), 100 + i);
            makeOld(files.back());
        }
        const QByteArray fifo = QFile::encodeName(dir.filePath(sub + QStringLiteral("-fifo")));
        if (mkfifo(fifo.constData(), 0600) != 0)
            return seen;
        finishesWithin(20, "a listing growing old", [&] {
            seen.ownTable = onThreadWithOwnTable([&] {
                defer(1);
                const std::vector<const uint16_t *> wide = wideNames(files);
                std::vector<uint32_t> statuses(size_t(files.size()), 0);
                auto digestAll = [&] {
                    ahead(wide.data(), int32_t(wide.size()));
                    for (int i = 0; i < files.size(); ++i)
                        viaW(md5W, files[i], 16, &statuses[size_t(i)]);
                };
                digestAll(); // lists the folder
                seen.rings = threadRings();
                const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
                ::inotify_add_watch(notify, fifo.constData(), IN_OPEN | IN_ACCESS | IN_CLOSE);
                seen.replaced = ::rename(fifo.constData(), QFile::encodeName(files[1]).constData()) == 0;
                QThread::msleep(millisecondsLater);
                digestAll();
                alignas(struct inotify_event) char events[1024];
                seen.opened = ::read(notify, events, sizeof events) > 0;
                ::close(notify);
                seen.fifo = statuses[1];
                seen.file = statuses[0];
                closeDeferred();
                defer(0);
            });
        });
        return seen;
    };

    // The listing's clock counts whole seconds: at once, the second may just
    // have turned (then it is tried again); a second and a half later, one
    // has gone by for sure.
    Seen soon;
    for (int tries = 0; tries < 5 && !soon.opened; ++tries)
        soon = run(0);
    if (!soon.ownTable)
        GTEST_SKIP() << "no descriptor table of its own for a thread here";
    if (soon.rings == 0)
        GTEST_SKIP() << "no submission ring here: nothing is opened ahead, no folder listed";
    ASSERT_TRUE(soon.replaced);
    EXPECT_TRUE(soon.opened) << "within the second, the listed name is opened as it is now";
    EXPECT_EQ(soon.fifo, PTHASH_OPEN_FAILED);
    EXPECT_EQ(soon.file, PTHASH_OK);

    const Seen later = run(1500);
    ASSERT_TRUE(later.replaced);
    EXPECT_FALSE(later.opened) << "a listing older than a second was trusted";
    EXPECT_EQ(later.fifo, PTHASH_OPEN_FAILED);
    EXPECT_EQ(later.file, PTHASH_OK);
}

// A thread whose work is done (it defers no more) leaves no listing behind:
// the next thread looks its few names up, and a FIFO that took a listed
// file's place is never opened.
TEST_F(PTHashTest, NoListingOutlivesTheWorkOfItsThreads)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const SeamsSet seams({.listFoldersAt = 8});
    ASSERT_TRUE(seams.ok());
    QStringList files;
    for (int i = 0; i < 8; ++i)
        files << writeFile(QStringLiteral("f%1.bin").arg(i), 40 + i);
    auto digestOn = [&](const QStringList &names, bool deferring) {
        std::thread worker([&] {
            if (deferring)
                defer(1);
            const std::vector<const uint16_t *> wide = wideNames(names);
            ahead(wide.data(), int32_t(wide.size()));
            for (const QString &name : names)
                viaW(md5W, name, 16);
            if (deferring)
                defer(0);
        });
        finishesWithin(30, "the digests of a listed folder", [&] { worker.join(); });
    };
    digestOn(files, true); // lists the folder
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(files[1]).constData()), 0);
    const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notify, 0);
    ASSERT_GE(::inotify_add_watch(notify, QFile::encodeName(files[1]).constData(), IN_OPEN), 0);
    digestOn(files.mid(0, 2), false);
    alignas(struct inotify_event) char events[1024];
    EXPECT_EQ(::read(notify, events, sizeof events), -1) << "the FIFO was opened";
    ::close(notify);
}

// The one-stat shortcut (a small file read whole before its fstat counts as
// unchanged when its times lie two seconds before the open) trusts that the
// file's times come from this machine's clock. Here the file times lag the
// clock by an hour, as a server's clock may run behind, and the file is
// rewritten between its read and its fstat: on a network or FUSE file system
// it is read once more and gets the digest of what it holds now.
TEST_F(PTHashTest, TheOneStatShortcutIsKeptToFileSystemsOfThisMachinesClock)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const struct
    {
        const char *what;
        int64_t type;
    } rows[] = {
        {"nfs", 0x6969},
        {"cifs", 0xff534d42},
        {"smb2", 0xfe534d42},
        {"fuse", 0x65735546},
        {"ceph", 0x00c36400},
    };
    for (const auto &row : rows) {
        const QString path = writeFile(QStringLiteral("%1.bin").arg(QString::fromLatin1(row.what)), 1000);
        const SeamsSet seams({.fileSystemType = row.type, .clockAhead = 3600});
        Changer changer;
        changer.path = QFile::encodeName(path);
        changer.atCall = 0;
        uint8_t out[16] = {};
        EXPECT_EQ(md5W(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Changer::callback, &changer, 75),
                  PTHASH_OK)
            << row.what;
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), expected(path, QCryptographicHash::Md5))
            << row.what << ": the content as it is now";
    }
}

// On a local file system, file times that lag the clock by up to two
// seconds (as where times are kept in steps of two seconds) never make a
// file rewritten between its read and its fstat count as unchanged.
TEST_F(PTHashTest, FileTimesWithinTwoSecondsOfTheOpenAreNotTrusted)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const QString path = writeFile(QStringLiteral("margin.bin"), 1000);
    makeOld(path);
    const SeamsSet seams({.clockAhead = 2});
    Changer changer;
    changer.path = QFile::encodeName(path);
    changer.atCall = 0;
    uint8_t out[16] = {};
    EXPECT_EQ(md5W(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Changer::callback, &changer, 75),
              PTHASH_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 16), expected(path, QCryptographicHash::Md5))
        << "the content as it is now";
}

// A small file of which only the start is in memory gives a short first read
// (it takes only what is in memory): that is not the whole file, though the
// file is settled, whether read first on the digest's thread or ahead with
// its open; also when what is in memory fills just what is read with the
// open, and nothing after it is.
TEST_F(PTHashTest, ASmallFileOnlyPartlyInMemoryIsReadWhole)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    const qint64 size = 200 * 1024;
    const long page = ::sysconf(_SC_PAGESIZE);
    // The file's times count as settled: the clock is read an hour ahead.
    const SeamsSet seams({.clockAhead = 3600});
    const struct
    {
        bool named;
        size_t inMemory;
    } rows[] = {{false, 4096}, {true, 4096}, {true, 16 * 1024}};
    for (const auto &row : rows) {
        const bool named = row.named;
        const size_t inMemory = row.inMemory;
        const QString path = writeFile(QStringLiteral("small-partly-%1-%2.bin").arg(int(named)).arg(inMemory), size);
        const QByteArray want = expected(path, QCryptographicHash::Md5);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fdatasync(fd), 0);
        ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM), 0);
        std::vector<char> start(inMemory);
        ASSERT_EQ(::pread(fd, start.data(), inMemory, 0), ssize_t(inMemory));
        ::close(fd);
        const int resident = residentPages(path, size);
        if (resident < 1 || resident * page >= size)
            GTEST_SKIP() << "the file's pages could not be dropped from memory here (" << resident << " in memory)";
        uint32_t status = 0;
        QByteArray got;
        std::thread worker([&] {
            if (named) {
                const std::vector<const uint16_t *> wide = wideNames({path});
                ahead(wide.data(), 1);
            }
            got = viaW(md5W, path, 16, &status);
        });
        finishesWithin(30, "the digest of a small file partly in memory", [&] { worker.join(); });
        EXPECT_EQ(status, PTHASH_OK) << (named ? "named ahead, " : "named, ") << inMemory << " bytes in memory";
        EXPECT_EQ(got, want) << (named ? "named ahead, " : "named, ") << inMemory << " bytes in memory";
    }
}

// The bytes read ahead with a file's open are judged by the clock before that
// open, not by the time the file is asked for: a file rewritten after it was
// read ahead (its size and modification time kept) and asked for long after
// (the clock an hour on) gets the digest of what it holds now. So does a
// file larger than what is read with the open, whose further bytes are read
// when it is asked for, and a file of several blocks.
TEST_F(PTHashTest, BytesReadWithTheOpenAreJudgedByTheTimeOfTheirRead)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    for (const qint64 size : {qint64(3000), qint64(40000), 2 * qint64(block) + 9}) {
        const QString path = writeFile(QStringLiteral("read-with-open-%1.bin").arg(size), size);
        makeOld(path);
        uint32_t status = 1;
        QByteArray got;
        std::thread worker([&] {
            const std::vector<const uint16_t *> wide = wideNames({path});
            ahead(wide.data(), 1);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0)
                Changer::rewriteKeepingTimes(fd, st);
            ::close(fd);
            const SeamsSet later({.clockAhead = 3600});
            got = viaW(md5W, path, 16, &status);
        });
        finishesWithin(30, "the digest of a file rewritten after it was read ahead", [&] { worker.join(); });
        EXPECT_EQ(status, PTHASH_OK) << size << " bytes";
        EXPECT_EQ(got, expected(path, QCryptographicHash::Md5)) << size << " bytes: the content as it is now";
    }
}

// Files opened ahead of every size about the bytes read with the open and
// about a block, settled (their times an hour before the clock) or fresh,
// give their own digests and the same progress calls as files opened when
// asked for: the bytes read with the open and those read after them make up
// the file's start in their order.
TEST_F(PTHashTest, FilesOpenedAheadOfEverySizeKeepTheirDigestsAndProgress)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const qint64 withOpen = 16 * 1024;
    const qint64 sizes[] = {1,         withOpen - 1, withOpen,  withOpen + 1,  40000,
                            block - 1, block,        block + 1, 2 * block + 9, 3 * block};
    QStringList paths;
    for (const qint64 size : sizes)
        paths << writeFile(QStringLiteral("every-size-%1.bin").arg(size), size);
    auto viaCalls = [](FileW md5, const QString &path, Recorder *rec) {
        uint8_t out[16] = {};
        const uint32_t status = md5(reinterpret_cast<const uint16_t *>(path.utf16()), out, &Recorder::callback, rec, 75);
        return status == PTHASH_OK ? QByteArray(reinterpret_cast<char *>(out), 16)
                                   : "status " + QByteArray::number(status, 16);
    };
    for (const int clockAhead : {0, 3600}) {
        const SeamsSet seams({.clockAhead = clockAhead});
        std::vector<Recorder> asked(paths.size()), openedAhead(paths.size());
        QList<QByteArray> got, gotAhead;
        std::thread worker([&] {
            for (qsizetype i = 0; i < paths.size(); ++i)
                got << viaCalls(md5W, paths[i], &asked[size_t(i)]);
            const std::vector<const uint16_t *> wide = wideNames(paths);
            ahead(wide.data(), int32_t(wide.size()));
            for (qsizetype i = 0; i < paths.size(); ++i)
                gotAhead << viaCalls(md5W, paths[i], &openedAhead[size_t(i)]);
        });
        finishesWithin(60, "the digests of files opened ahead", [&] { worker.join(); });
        ASSERT_EQ(gotAhead.size(), paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QByteArray want = expected(paths[i], QCryptographicHash::Md5);
            EXPECT_EQ(got[i], want) << sizes[i] << " bytes, clock ahead " << clockAhead;
            EXPECT_EQ(gotAhead[i], want) << sizes[i] << " bytes opened ahead, clock ahead " << clockAhead;
            EXPECT_EQ(openedAhead[size_t(i)].calls, asked[size_t(i)].calls)
                << sizes[i] << " bytes: the same progress calls, clock ahead " << clockAhead;
        }
    }
}

// The read system calls the calling thread made so far.
qint64 threadReadCalls()
{
    return sw::test::ioCount(QStringLiteral("/proc/thread-self/io"), "syscr");
}

// A settled file opened ahead and read whole with its open needs no read of
// its own, up to just the bytes read with the open (nothing is read to find
// that it ends there); a larger one reads the rest of its first block once.
TEST_F(PTHashTest, AFileReadWholeWithItsOpenNeedsNoFurtherRead)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const qint64 withOpen = 16 * 1024;
    const struct
    {
        qint64 size;
        qint64 reads;
    } rows[] = {{1, 0}, {withOpen - 1, 0}, {withOpen, 0}, {withOpen + 1, 1}, {40000, 1}};
    const SeamsSet seams({.clockAhead = 3600});
    for (const auto &row : rows) {
        const QString path = writeFile(QStringLiteral("whole-with-open-%1.bin").arg(row.size), row.size);
        const QByteArray want = expected(path, QCryptographicHash::Md5); // in memory now
        int rings = -1;
        qint64 reads = -1;
        uint32_t status = 1;
        QByteArray got;
        std::thread worker([&] {
            const std::vector<const uint16_t *> wide = wideNames({path});
            ahead(wide.data(), 1);
            rings = threadRings();
            // Reading the count reads too: as much as two counts in a row differ.
            const qint64 first = threadReadCalls();
            const qint64 before = threadReadCalls();
            got = viaW(md5W, path, 16, &status);
            const qint64 after = threadReadCalls();
            reads = first < 0 || before < 0 || after < 0 ? -1 : (after - before) - (before - first);
        });
        finishesWithin(30, "the digest of a file read with its open", [&] { worker.join(); });
        if (rings == 0)
            GTEST_SKIP() << "no submission ring here";
        if (reads < 0)
            GTEST_SKIP() << "no count of a thread's reads here";
        EXPECT_EQ(status, PTHASH_OK) << row.size << " bytes";
        EXPECT_EQ(got, want) << row.size << " bytes";
        EXPECT_EQ(reads, row.reads) << row.size << " bytes: reads of the digest after the open";
    }
}

// The helper reads ahead only a file settled for a while (one changed just
// now may change again within the resolution of its times); it opens a file
// to look at it, and the digest then opens it once more unless the helper's
// bytes serve. The file system reports the opens and closes.
TEST_F(PTHashTest, AFileChangedJustNowIsNotReadAhead)
{
    using HintW = void (*)(const uint16_t *);
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto hintW = bind<HintW>("PTHashPrefetchW");
    ASSERT_NE(hintW, nullptr);
    const struct
    {
        const char *what;
        int32_t clockAhead;
        int opensByTheDigest;
    } rows[] = {
        {"settled (the clock an hour on)", 3600, 0},
        {"changed just now", 0, 1},
    };
    for (const auto &row : rows) {
        const QString path = writeFile(QStringLiteral("hinted-%1.bin").arg(row.clockAhead), 40000);
        const SeamsSet seams({.clockAhead = row.clockAhead});
        const int notify = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(notify, 0);
        ASSERT_GE(::inotify_add_watch(notify, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
        // Waits for the next event of the file, at most five seconds.
        auto next = [&]() -> uint32_t {
            struct pollfd wait = {notify, POLLIN, 0};
            if (::poll(&wait, 1, 5000) != 1)
                return 0;
            // A watch of a file gives events without a name: one at a time.
            struct inotify_event event;
            return ::read(notify, &event, sizeof event) == ssize_t(sizeof event) ? event.mask : 0;
        };
        hintW(reinterpret_cast<const uint16_t *>(path.utf16()));
        ASSERT_EQ(next(), uint32_t(IN_OPEN)) << row.what << ": the helper opens the file";
        ASSERT_EQ(next(), uint32_t(IN_CLOSE_NOWRITE)) << row.what << ": and closes it";
        EXPECT_EQ(viaW(md5W, path, 16), expected(path, QCryptographicHash::Md5)) << row.what;
        // expected() opened the file once itself.
        int opens = -1;
        struct pollfd ready = {notify, POLLIN, 0};
        for (uint32_t mask; ::poll(&ready, 1, 0) == 1 && (mask = next()) != 0;)
            opens += (mask & IN_OPEN) ? 1 : 0;
        EXPECT_EQ(opens, row.opensByTheDigest) << row.what;
        ::close(notify);
    }
}

TEST_F(PTHashTest, LinkToARegularFileIsRead)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    const QString target = writeFile(QStringLiteral("target.bin"), 1000);
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(viaW(md5W, link, 16), expected(target, QCryptographicHash::Md5));
}

} // namespace

// Naming the next file lets the library read it ahead; a digest must come out
// the same whatever happens to the file between the hint and the digest. The
// library does not read ahead files changed in the last two seconds, so the
// files are left to age first.
TEST_F(PTHashTest, ReadAheadNeverChangesADigest)
{
    using HintW = void (*)(const uint16_t *);
    auto md5W = bind<FileW>("PTMD5FileProgW");
    auto hintW = bind<HintW>("PTHashPrefetchW");
    ASSERT_NE(md5W, nullptr);
    ASSERT_NE(hintW, nullptr);
    const QString a = writeFile(QStringLiteral("a.bin"), 40000);
    const QString b = writeFile(QStringLiteral("b.bin"), 30000);
    const QString small = writeFile(QStringLiteral("small.bin"), 100);
    const QString empty = writeFile(QStringLiteral("empty.bin"), 0);
    const QString gone = writeFile(QStringLiteral("gone.bin"), 500);
    const QString target = writeFile(QStringLiteral("target.bin"), 30001);
    QThread::msleep(2200);

    const auto md5 = QCryptographicHash::Md5;
    auto hint = [&](const QString &path) { hintW(reinterpret_cast<const uint16_t *>(path.utf16())); };
    // Time for the helper to have read the named file.
    auto settle = [] { QThread::msleep(100); };

    for (const QString &path : {a, b, small, empty}) {
        hint(path);
        settle();
        EXPECT_EQ(viaW(md5W, path, 16), expected(path, md5)) << path.toStdString();
    }

    // The hint named another file than the one asked for.
    hint(a);
    settle();
    EXPECT_EQ(viaW(md5W, b, 16), expected(b, md5));
    EXPECT_EQ(viaW(md5W, a, 16), expected(a, md5));

    // Rewritten in place, same size, after it was read ahead.
    hint(a);
    settle();
    {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(40000, 'z'));
    }
    EXPECT_EQ(viaW(md5W, a, 16), expected(a, md5));
    EXPECT_EQ(expected(a, md5), QCryptographicHash::hash(QByteArray(40000, 'z'), md5));

    // Deleted after it was read ahead.
    hint(gone);
    settle();
    ASSERT_TRUE(QFile::remove(gone));
    uint32_t status = 0;
    viaW(md5W, gone, 16, &status);
    EXPECT_NE(status, 0u);

    // Replaced by another file under the same name.
    const QByteArray bDigest = expected(b, md5);
    hint(target);
    settle();
    ASSERT_EQ(::rename(QFile::encodeName(b).constData(), QFile::encodeName(target).constData()), 0);
    EXPECT_EQ(viaW(md5W, target, 16), bDigest);
}

// Helper thread starts handed to the library, counted.
std::atomic<int> g_helperStarts{0};

int32_t refuseHelper(void *(*)(void *), void *, pthread_t *)
{
    g_helperStarts.fetch_add(1);
    return EAGAIN;
}

int32_t startHelper(void *(*body)(void *), void *argument, pthread_t *thread)
{
    g_helperStarts.fetch_add(1);
    return ::pthread_create(thread, nullptr, body, argument);
}

// The library's helper threads (the read-ahead of the next small file, the
// read one block ahead of a large one) start through the start it is given.
// A start that is refused is asked for once, not again for every file, until
// a start is given anew; the digests are right with or without helpers. Run
// in a fresh process, where no helper was started yet.
TEST_F(PTHashTest, ARefusedHelperThreadIsAskedForOnceUntilAStartIsGivenAnew)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using HintA = void (*)(const char *);
    using SetStart = void (*)(PTHashThreadStart);
    const auto md5A = bind<FileA>("PTMD5FileProgA");
    const auto hintA = bind<HintA>("PTHashPrefetchA");
    const auto setStart = bind<SetStart>("PTHashSetThreadStart");
    ASSERT_NE(md5A, nullptr);
    ASSERT_NE(hintA, nullptr);
    ASSERT_NE(setStart, nullptr);
    // Files too large to count as tiny (those are not read ahead), and one
    // of several blocks.
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files << writeFile(QStringLiteral("s%1.bin").arg(i), 20000 + i);
    files << writeFile(QStringLiteral("large.bin"), 5 * qint64(block) + 7);
    const auto digestAll = [&] {
        bool right = true;
        for (const QString &path : std::as_const(files)) {
            const QByteArray name = QFile::encodeName(path);
            hintA(name.constData());
            uint8_t out[16] = {};
            right = md5A(name.constData(), out, nullptr, nullptr, 75) == PTHASH_OK
                    && QByteArray(reinterpret_cast<const char *>(out), 16) == expected(path, QCryptographicHash::Md5)
                    && right;
        }
        return right;
    };
    EXPECT_EXIT(
        {
            setStart(&refuseHelper);
            const bool rightRefused = digestAll();
            const int askedRefused = g_helperStarts.exchange(0);
            setStart(&startHelper);
            const bool rightGiven = digestAll();
            std::fprintf(stderr, "refused: %d asked, %s; given: %d asked, %s\n", askedRefused,
                         rightRefused ? "right" : "wrong", g_helperStarts.load(), rightGiven ? "right" : "wrong");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "refused: 1 asked, right; given: [1-9][0-9]* asked, right");
}

// Files are opened ahead only where the ring can both open and read them: a
// ring without reads is not kept (every file opened the usual way), one
// without statx still opens them ahead, each type found by a stat. An
// operation left out of the probe fails if it is submitted all the same.
TEST_F(PTHashTest, FilesAreOpenedAheadOnlyWhereTheRingCanOpenAndReadThem)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << writeFile(QStringLiteral("probe%1.bin").arg(i), 20 + 700 * i);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const struct
    {
        const char *what;
        PTHashSeams seams;
        int rings; // the thread's rings once the batch is named
        int ahead; // files the thread holds open before the first digest
    } rows[] = {
        {"the ring as it is", {}, 1, 6},
        {"no statx in the ring", {.ringUnsupported = PTHASH_RING_STATX}, 1, 6},
        {"no read in the ring", {.ringUnsupported = PTHASH_RING_READ}, 0, 0},
        {"no open in the ring", {.ringUnsupported = PTHASH_RING_OPENAT}, 0, 0},
    };
    for (const auto &row : rows) {
        const SeamsSet seams(row.seams);
        ASSERT_TRUE(seams.ok());
        int rings = -1, opened = -1, afterEnd = -1;
        QList<QByteArray> digests;
        bool ownTable = false;
        finishesWithin(20, row.what, [&] {
            ownTable = onThreadWithOwnTable([&] {
                const std::vector<const uint16_t *> wide = wideNames(files);
                ahead(wide.data(), int32_t(wide.size()));
                rings = threadRings();
                opened = threadFilesIn(folder);
                for (const QString &file : std::as_const(files))
                    digests << viaW(md5W, file, 16);
                afterEnd = threadFilesIn(folder);
            });
        });
        if (!ownTable)
            GTEST_SKIP() << "no descriptor table of its own for a thread here";
        if (rings == 0 && row.rings == 1 && row.seams.ringUnsupported == 0)
            GTEST_SKIP() << "no submission ring here";
        EXPECT_EQ(rings, row.rings) << row.what;
        EXPECT_EQ(opened, row.ahead) << row.what << ": files opened ahead";
        EXPECT_EQ(afterEnd, 0) << row.what;
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(digests[i], expected(files[i], QCryptographicHash::Md5)) << row.what << ": " << i;
    }
}

namespace {

// What a seam's beforeOpen does to the path it is called with.
struct SwapAtOpen
{
    QByteArray path; // the path whose open is awaited
    std::function<void()> swap; // done the first time that path is opened
    int swaps = 0;

    static void call(const char *path, void *context)
    {
        auto *self = static_cast<SwapAtOpen *>(context);
        if (self->path == path && self->swaps++ == 0)
            self->swap();
    }
    PTHashSeams seams(PTHashSeams seams = {})
    {
        seams.beforeOpen = &SwapAtOpen::call;
        seams.beforeOpenContext = this;
        return seams;
    }
};

} // namespace

// A FIFO put in a regular file's place between the look at its type and its
// open is opened without waiting for a writer and refused unread. Should the
// open wait, the test opens the FIFO's other end after five seconds to free
// it and fails.
TEST_F(PTHashTest, AFifoPutInAFilesPlaceBeforeItsOpenIsNotWaitedFor)
{
    auto md5W = bind<FileW>("PTMD5FileProgW");
    ASSERT_NE(md5W, nullptr);
    const QString file = writeFile(QStringLiteral("file.bin"), 500);
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    SwapAtOpen swap{QFile::encodeName(file), [&] {
                        ASSERT_EQ(::rename(fifo.constData(), QFile::encodeName(file).constData()), 0);
                    }};
    const SeamsSet seams(swap.seams());
    ASSERT_TRUE(seams.ok());
    uint32_t status = 0;
    int error = 0;
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread digest([&] {
        viaW(md5W, file, 16, &status);
        error = errno;
        done.set_value();
    });
    const bool waited = ended.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    if (waited) {
        const int writer = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    digest.join();
    EXPECT_EQ(swap.swaps, 1) << "the moment between the type's look and the open was reached";
    EXPECT_FALSE(waited) << "the open of the FIFO put in the file's place waited for a writer";
    EXPECT_EQ(status, PTHASH_OPEN_FAILED);
    // What was opened is no file to read, which is no missing file.
    EXPECT_EQ(error, ENXIO) << std::strerror(error);
    // Run as root, the test runs once more as an ordinary user.
    sw::test::ranAsOrdinaryUser();
}

// The listed folder is moved away and another put in its place, holding a
// device node (a FIFO where no node may be made) under each listed name,
// between the check that the folder's path leads to the folder listed and
// the open of the folder held for its names: the folder opened is found to
// be another one, and none of the nodes is opened.
TEST_F(PTHashTest, AFolderPutInTheListedFoldersPlaceBeforeItIsHeldIsNotTrusted)
{
    const auto [md5W, ahead, defer, closeDeferred] = AheadCalls();
    ASSERT_NE(ahead, nullptr);
    const QString listed = dir.filePath(QStringLiteral("listed"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("listed")));
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << writeFile(QStringLiteral("listed/f%1.bin").arg(i), 40 + 100 * i);
        makeOld(files.back());
    }
    const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notify, 0);
    bool devices = true;
    SwapAtOpen swap{QFile::encodeName(listed), [&] {
                        ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("listed"), QStringLiteral("old")));
                        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("listed")));
                        for (const QString &file : std::as_const(files)) {
                            const QByteArray node = QFile::encodeName(file);
                            if (::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                                devices = false;
                                ASSERT_EQ(mkfifo(node.constData(), 0600), 0);
                            }
                            ASSERT_GE(::inotify_add_watch(notify, node.constData(), IN_OPEN | IN_ACCESS), 0);
                        }
                    }};
    const SeamsSet seams(swap.seams({.listFoldersAt = 1}));
    ASSERT_TRUE(seams.ok());
    std::vector<uint32_t> statuses(size_t(files.size()), 0);
    finishesWithin(20, "the digests of a folder swapped before it was held", [&] {
        std::thread worker([&] {
            const std::vector<const uint16_t *> wide = wideNames(files);
            ahead(wide.data(), int32_t(wide.size()));
            for (int i = 0; i < files.size(); ++i)
                viaW(md5W, files[i], 16, &statuses[size_t(i)]);
        });
        worker.join();
    });
    alignas(struct inotify_event) char events[1024];
    const ssize_t got = ::read(notify, events, sizeof events);
    ::close(notify);
    if (swap.swaps == 0)
        GTEST_SKIP() << "no submission ring here: nothing is opened ahead, no folder listed";
    EXPECT_EQ(swap.swaps, 1);
    EXPECT_EQ(got, -1) << (devices ? "a device node" : "a FIFO") << " in the place of a listed file was opened";
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(statuses[size_t(i)], PTHASH_OPEN_FAILED) << "f" << i;
    if (!devices)
        std::fprintf(stderr, "note: device nodes could not be made here; FIFOs took the files' places\n");
    // Run as root, the test runs once more as an ordinary user, who may make
    // FIFOs only.
    sw::test::ranAsOrdinaryUser();
}

// A file that cannot be opened for want of memory, or of a descriptor in
// the process or the system, is not said to be one that cannot be opened:
// the digest says what was missing, so that the caller neither names the
// file unreadable nor leaves it out.
TEST_F(PTHashTest, AnOpenShortOfMemorySaysSo)
{
    auto md5A = bind<FileA>("PTMD5FileProgA");
    ASSERT_NE(md5A, nullptr);
    const QString path = writeFile(QStringLiteral("short.bin"), 100);
    const struct
    {
        int error;
        uint32_t status;
    } cases[] = {
        {ENOMEM, PTHASH_OUT_OF_MEMORY},
        {EMFILE, PTHASH_NO_DESCRIPTORS},
        {ENFILE, PTHASH_NO_DESCRIPTORS},
        {EACCES, PTHASH_OPEN_FAILED},
        {0, PTHASH_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "errno " << c.error);
        // Without a ring every file is opened the usual way.
        const SeamsSet seams({.ringSetupError = ENOSYS, .openError = c.error});
        ASSERT_TRUE(seams.ok());
        uint8_t out[16] = {};
        EXPECT_EQ(md5A(QFile::encodeName(path).constData(), out, nullptr, nullptr, 75), c.status);
    }
}
