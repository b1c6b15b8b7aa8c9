// The file given to verify: anything but a regular file is refused without
// waiting on it, and a file of any size that is no check file is refused
// from its first lines, without being read whole.

#include "app/core/checkfileformat.h"
#include "app/engine/cfiles.h"
#include "app/engine/checkfilerefusal.h"
#include "app/engine/task.h"
#include "fifowatch.h"
#include "filebytes.h"
#include "test_verify_support.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>

using namespace verifytest;

namespace {

// Bytes this process has read through read calls so far.
qint64 bytesRead()
{
    return sw::test::ioCount(QStringLiteral("/proc/self/io"), "rchar");
}

// A file of `size` bytes that begins with `head` and ends with `tail`, the
// rest zeros; sparse, so that a large one takes no room on the disk.
QString sparseFile(const QString &path, const QByteArray &head, qint64 size, const QByteArray &tail = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size() || !f.resize(size))
        return QString();
    if (!tail.isEmpty() && (!f.seek(size - tail.size()) || f.write(tail) != tail.size()))
        return QString();
    return path;
}

class GivenFile : public EngineWorld
{
protected:
    QString fifo()
    {
        const QString path = dir.path() + QStringLiteral("/given.md5");
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    // A socket bound to a name in the folder.
    QString socketFile()
    {
        const QString path = dir.path() + QStringLiteral("/s.md5");
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        EXPECT_LT(size_t(name.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        return path;
    }
    QString memLink() const
    {
        const QString path = dir.path() + QStringLiteral("/mem.md5");
        EXPECT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
        return path;
    }
    void TearDown() override
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }

    int m_socket = -1;
};

} // namespace

// A FIFO, a device, a socket or a file of a virtual file system given to
// verify is refused with what it is, as the walk names such an entry,
// before anything opens it; the run starts nothing.
TEST_F(GivenFile, ThatIsNoRegularFileIsRefusedUnopenedWithWhatItIs)
{
    const struct
    {
        const char *name;
        QString path;
        const char *kind;
        bool watchOpens; // others open /dev/null all the time
    } cases[] = {
        {"FIFO", fifo(), "FIFO", true},
        {"device", QStringLiteral("/dev/null"), "Gerät", false},
        {"socket", socketFile(), "Socket", true},
        // A regular file to the system, of length 0, made up as it is read:
        // one reason, not that of an empty check file as well.
        {"link into a virtual file system", memLink(), "virtuelles Dateisystem, sein Inhalt wird nicht gelesen", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OpenWatch opens(c.path);
        ASSERT_TRUE(opens.watching() || !c.watchOpens);
        sw::test::FifoWatch watch(c.path);
        verify(c.path);
        watch.stop();
        EXPECT_FALSE(watch.released()) << "the run waited on the FIFO for a writer";
        if (c.watchOpens) {
            EXPECT_FALSE(opens.opened()) << "the run opened it";
        }
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(result.outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(result.givenFileKind, QString::fromUtf8(c.kind));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], (Event{'E', 3, cFileHash::errorInvalidFile, 0}));
    }
}

// A file that turns into a FIFO after the run looked at it is opened without
// waiting, found to be none, and the run fails naming it; each reader of the
// given file, asked on its own, answers without waiting too.
TEST_F(GivenFile, ThatBecomesAFifoDuringTheRunIsNotWaitedOn)
{
    const QString checkFile = createCheckFile(root);
    ASSERT_FALSE(checkFile.isEmpty());
    onStatus = [&](qint32, qint32 step, qint16) {
        if (step != cFileHash::stepStarted)
            return;
        QFile::remove(checkFile);
        ASSERT_EQ(::mkfifo(QFile::encodeName(checkFile).constData(), 0600), 0);
    };
    ErrorReports reports;
    {
        sw::test::FifoWatch watch(checkFile);
        verify(checkFile);
        watch.stop();
        EXPECT_FALSE(watch.released()) << "the run waited on the FIFO for a writer";
    }
    onStatus = nullptr;
    EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Failed);
    ASSERT_EQ(reports.texts.size(), 1);
    EXPECT_TRUE(reports.texts[0].contains(checkFile)) << reports.texts[0].toStdString();

    const std::function<void()> readers[] = {
        [&] { EXPECT_FALSE(cFiles().isGoodFile(checkFile)); },
        [&] {
            qint32 nth = 0;
            EXPECT_EQ(cFiles().readLastLine(checkFile, true, nth), QString());
        },
        [&] { EXPECT_EQ(cFiles().findRootTag(checkFile), QString()); },
        [&] {
            cTask task;
            task.setFilename(checkFile);
            EXPECT_FALSE(task.loadFromFile());
        },
        [&] {
            cTask task;
            task.setFilename(checkFile);
            task.loadFolderSettings();
        },
    };
    int row = 0;
    for (const auto &read : readers) {
        SCOPED_TRACE(row++);
        sw::test::FifoWatch watch(checkFile);
        read();
        watch.stop();
        EXPECT_FALSE(watch.released()) << "the reader waited on the FIFO for a writer";
    }
}

// A large file that is no check file is refused from its first lines: the
// run and the task file's loader read a small part of it, never the whole
// file, and nothing holds a line of it whole. With a check file's first line
// and an entry as its last line the run still meets a line longer than any
// of a check file early on, and stops there.
TEST_F(GivenFile, ThatIsLargeAndNoCheckFileIsRefusedFromItsFirstLines)
{
    constexpr qint64 kSize = qint64(1) << 30;
    const QByteArray entry = md5Of("x").toLatin1() + "\ta.txt\r\n";
    const struct
    {
        const char *name;
        QByteArray head;
        QByteArray tail;
    } cases[] = {
        {"zeros", QByteArray(), QByteArray()},
        {"a header, then zeros", kHeader.toUtf8() + "\r\n", QByteArray()},
        {"a header and an entry, zeros, an entry last", kHeader.toUtf8() + "\r\n" + entry, "\r\n" + entry},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = sparseFile(dir.path() + QStringLiteral("/large.md5"), c.head, kSize, c.tail);
        ASSERT_FALSE(path.isEmpty());
        const qint64 before = bytesRead();
        cTask task;
        task.setFilename(path);
        EXPECT_FALSE(task.loadFromFile());
        verify(path);
        const qint64 read = bytesRead() - before;
        EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_TRUE(hash->lastResult().givenFileKind.isEmpty());
        EXPECT_LT(read, 8 * checkfile::kMaxLineBytes) << "bytes read of a file of " << kSize;
        QFile::remove(path);
    }
}

// A file whose first bytes begin no check file is refused from them: the
// look for its last line, which could read far back from its end, is never
// made, even when that last line is an entry.
TEST_F(GivenFile, WhoseFirstBytesBeginNoCheckFileIsRefusedWithoutReadingItsEnd)
{
    constexpr qint64 kSize = qint64(64) << 20;
    // No line end before it: the last line runs back over all the zeros.
    const QByteArray entry = md5Of("x").toLatin1() + "\ta.txt\r\n";
    const struct
    {
        const char *name;
        QByteArray head;
    } cases[] = {
        {"zeros", QByteArray()},
        {"an archive's first bytes", QByteArrayLiteral("PK\x03\x04\x14\x00\x00\x00")},
        {"an entry first, no header", entry},
        {"a header after a blank line", "\r\n" + kHeader.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = sparseFile(dir.path() + QStringLiteral("/first.md5"), c.head, kSize, entry);
        ASSERT_FALSE(path.isEmpty());
        const qint64 before = bytesRead();
        EXPECT_FALSE(cFiles().isGoodFile(path));
        EXPECT_LT(bytesRead() - before, 1 << 20) << "bytes read of a file of " << kSize;
        QFile::remove(path);
    }
}

// A line longer than any of a check file that came into the file after its
// entries were counted fails the run where it stands, in words that name the
// file: no entry after it is judged, and the file stays as it is.
TEST_F(GivenFile, WithALineTooLongSinceItsEntriesWereCountedFailsTheRunInWords)
{
    const QString checkFile = createCheckFile(root);
    ASSERT_FALSE(checkFile.isEmpty());
    const QByteArray changed = kHeader.toUtf8() + "\r\n" + md5Of("x").toLatin1() + "\ta.txt\r\n"
                               + QByteArray(checkfile::kMaxLineBytes + 1, 'x') + "\r\n" + md5Of("x").toLatin1()
                               + "\tgone.txt\r\n";
    onStatus = [&](qint32, qint32 step, qint16) {
        if (step == cFileHash::stepStarted)
            writeFile(checkFile, changed);
    };
    ErrorReports reports;
    verify(checkFile);
    onStatus = nullptr;
    EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Failed);
    ASSERT_EQ(reports.texts.size(), 1);
    EXPECT_TRUE(reports.texts[0].contains(checkFile)) << reports.texts[0].toStdString();
    EXPECT_EQ(hash->deletedFiles(), 0) << "an entry after the long line was judged";
    EXPECT_TRUE(readAll(checkFile) == changed) << "the check file was written";
}

// The entries of a long check file are counted with the windows' events
// running: an event that is due is served before the run has started its
// entries, and a cancel it brings ends the run there.
TEST_F(GivenFile, OfManyEntriesIsCountedWithTheEventsRunning)
{
    QByteArray text = kHeader.toUtf8() + "\r\n";
    const QByteArray line = md5Of("x").toLatin1() + "\tgone.txt\r\n";
    for (int i = 0; i < 50000; ++i)
        text += line;
    const QString checkFile = writeFile(root + QStringLiteral("long.md5"), text);
    bool served = false;
    QTimer::singleShot(0, hash.get(), [&] {
        served = true;
        EXPECT_TRUE(events.empty()) << "the run had started before the event was served";
        hash->setCancel(true);
    });
    // Long enough ago that the next chance to run the events is taken.
    QThread::msleep(30);
    verify(checkFile, false, true);
    EXPECT_TRUE(served);
    EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Cancelled);
    EXPECT_EQ(hash->deletedFiles(), 0) << "no entry was judged after the cancel";
}

// The last line of a file too large to be counted through is named without
// its number; a smaller file's by its number.
TEST(CheckFileRefusal, TheLastLineIsNumberedWhereTheFileIsSmallEnough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *label;
        qint64 gap; // bytes of zeros between the header and the last line
        QString reason;
    } cases[] = {
        {"small", 10,
         QStringLiteral("Die letzte Zeile (Zeile 3), \u201Ekaputt\u201C, ist kein Eintrag.\r\nErwartet werden 32 "
                        "Zeichen Prüfsumme, ein Tabulator und der Pfad.")},
        {"beyond 64 MiB", 65 * 1024 * 1024,
         QStringLiteral("Die letzte Zeile, \u201Ekaputt\u201C, ist kein Eintrag.\r\nErwartet werden 32 Zeichen "
                        "Prüfsumme, ein Tabulator und der Pfad.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QString::fromLatin1(c.label));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("; Kopf\n");
        // Sparse: the zeros take no room on the disk.
        ASSERT_TRUE(file.seek(7 + c.gap));
        file.write("\nkaputt\n");
        file.close();
        EXPECT_EQ(checkFileRefusalReason(path), c.reason);
    }
}
