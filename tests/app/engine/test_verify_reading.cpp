// How verify reads the file it is given: the threads that make its lines
// into entries on machines of few processors, the last line of a file cut
// short or of another program's file without a final line end wherever it
// falls among the stretches the threads take, and a read that fails inside
// the last line.

#include "test_verify_support.h"

#include "app/engine/lookahead.h"
#include "app/engine/runfiles.h"

#include <QThread>

#include <sched.h>

using namespace verifytest;

namespace {

const QString kCutLineReason =
    QStringLiteral("die Datei endet mitten in dieser Zeile (abgeschnitten); sie wurde nicht geprüft");

// The paths of a list of findings.
QSet<QString> readingPaths(const cFileHash::FindingList &findings)
{
    QSet<QString> out;
    for (const cFileHash::Finding &finding : findings)
        out.insert(finding.path);
    return out;
}

// Limits the process to its first `cores` processors while it lives.
class FewProcessors
{
public:
    explicit FewProcessors(int cores)
    {
        m_saved = ::sched_getaffinity(0, sizeof m_old, &m_old) == 0;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &m_old)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        }
        m_set = m_saved && ::sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~FewProcessors()
    {
        if (m_saved)
            ::sched_setaffinity(0, sizeof m_old, &m_old);
    }
    bool set() const { return m_set; }

private:
    cpu_set_t m_old;
    bool m_saved = false;
    bool m_set = false;
};

class VerifyReading : public EngineWorld
{
protected:
    // A check file of `entries` entries, each naming a file that is not
    // there, behind a header of three lines; made by this program or by
    // another, with or without its last line end, cut or not.
    QByteArray checkFileOf(int entries, bool ours) const
    {
        QByteArray bytes = ours ? "; MD5 Prüfsummen erstellt von Sumwright\r\n; 14.12.26 09:05:07\r\n\r\n"
                                : "; made by another program\r\n; 14.12.26 09:05:07\r\n\r\n";
        for (int i = 1; i <= entries; ++i)
            bytes += "0123456789abcdef0123456789abcdef\tgone/f" + QByteArray::number(i) + ".txt\r\n";
        return bytes;
    }
    QSet<QString> gone(int from, int to) const
    {
        QSet<QString> out;
        for (int i = from; i <= to; ++i)
            out.insert(root + QStringLiteral("gone/f%1.txt").arg(i));
        return out;
    }
};

// Verify's reading threads: a quarter of the processors, at least one (a
// machine of one, two or three has one: none would leave the lines unread)
// and at most three. The processors the process may use are what count.
TEST_F(VerifyReading, ReadingThreadsFollowTheProcessors)
{
    const struct
    {
        int cores, threads;
    } table[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 3}, {13, 3}, {64, 3}};
    for (const auto &row : table)
        EXPECT_EQ(runfiles::readingThreads(row.cores), row.threads) << row.cores << " processors";

    // On one processor, and on three where the machine has them, a check
    // file of several stretches is verified whole.
    const QString checkFile = root + QStringLiteral("checksum.md5");
    writeFile(checkFile, checkFileOf(1500, true));
    for (const int cores : {1, 3}) {
        SCOPED_TRACE(cores);
        const FewProcessors few(cores);
        ASSERT_TRUE(few.set());
        if (QThread::idealThreadCount() < cores)
            continue;
        EXPECT_EQ(QThread::idealThreadCount(), cores);
        verify(checkFile, false, true);
        EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Done);
        EXPECT_EQ(readingPaths(hash->lastResult().deleted), gone(1, 1500));
    }
}

// The last line of a file wherever it falls among the stretches the reading
// threads take (the first of 64 lines, then 128, 256, 512 and 1,024 each):
// cut short in a file of the program's, it is named and nothing more; in
// another program's file without a final line end, its entry is verified.
TEST_F(VerifyReading, TheLastLineIsTakenRightWhereverItFalls)
{
    const QString checkFile = root + QStringLiteral("checksum.md5");
    // File lines 65, 193, 449, 961 and 1985 begin a stretch; 64 and 1984 end one.
    for (const int lastLine : {4, 64, 65, 66, 193, 449, 961, 1984, 1985, 3009}) {
        const int entries = lastLine - 3;
        for (const bool ours : {true, false}) {
            SCOPED_TRACE(QStringLiteral("last line %1, %2").arg(lastLine).arg(ours ? "cut" : "another program's")
                             .toStdString());
            QByteArray bytes = checkFileOf(entries, ours);
            bytes.chop(ours ? 4 : 2); // inside the name: "…f<n>.t"; or only the line end
            writeFile(checkFile, bytes);
            verify(checkFile, false, true);
            const cFileHash::RunResult &result = hash->lastResult();
            ASSERT_EQ(result.outcome, cFileHash::Outcome::Done);
            const QString cut = root + QStringLiteral("gone/f%1.t").arg(entries);
            EXPECT_EQ(readingPaths(result.deleted), gone(1, ours ? entries - 1 : entries));
            EXPECT_EQ(result.failed, ours ? QStringList{cut} : QStringList());
            EXPECT_EQ(hash->fileCount(), ours ? entries - 1 : entries);
            if (ours) {
                ASSERT_EQ(result.skipped.size(), 1);
                EXPECT_EQ(result.skipped.first().detail, kCutLineReason);
            }
        }
    }
}

// A device whose reading fails once `failAt` bytes of `data` are read.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(QByteArray data, qint64 failAt)
        : m_data(std::move(data))
        , m_failAt(failAt)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *out, qint64 size) override
    {
        if (m_pos >= m_failAt)
            return m_pos >= m_data.size() ? 0 : -1;
        const qint64 n = std::min(size, m_failAt - m_pos);
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

// A read that fails inside the last line ends the reading after the whole
// lines before it: the part read of the line is no line, and the file is
// not called cut short; a file that ends there was cut short, and its last
// line is given as it stands.
TEST(LineReading, AReadErrorInsideTheLastLineIsNoCut)
{
    const QByteArray data = "first\r\nsecond\r\nthird line";
    const qint64 insideLast = data.indexOf("third") + 3;
    const struct
    {
        const char *name;
        QByteArray data;
        qint64 failAt; // where the reading fails; the size: never
        QList<QByteArray> lines;
        bool failed, cut;
    } table[] = {
        {"a read error inside the last line", data, insideLast, {"first", "second"}, true, false},
        {"a read error at the start of the last line", data, data.indexOf("third"), {"first", "second"}, true, false},
        {"the file ends inside the last line", data.left(insideLast), insideLast, {"first", "second", "thi"}, false,
         true},
        {"a whole file", data + "\r\n", data.size() + 2, {"first", "second", "third line"}, false, false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        FailingDevice device(row.data, row.failAt);
        checkfile::LineReader reader(device);
        QList<QByteArray> lines;
        for (QByteArrayView line; reader.next(line);)
            lines << line.toByteArray();
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(reader.failed(), row.failed);
        EXPECT_EQ(reader.cutOff(), row.cut);
    }
}

} // namespace

namespace {

// Lines longer than the reader's reads (64 KiB), with short ones between
// them and line ends right at and around the reads' edges, come back whole
// and in order; a limit takes a line of its length and ends at a longer one.
TEST(LineReading, LinesLongerThanAReadComeBackWhole)
{
    constexpr qsizetype kRead = 64 * 1024;
    QList<QByteArray> lines;
    for (const qsizetype size : {kRead - 2, qsizetype(1), kRead - 1, kRead, kRead + 1, qsizetype(0), kRead * 2 - 3,
                                 kRead * 3 + 17, qsizetype(5)})
        lines << QByteArray(size, char('a' + lines.size()));
    QByteArray data;
    for (qsizetype i = 0; i < lines.size(); ++i)
        data += lines[i] + (i % 2 ? "\r\n" : "\n");
    const struct
    {
        const char *name;
        qsizetype limit;
        qsizetype taken; // lines given before the reading ends
        bool tooLong;
    } table[] = {
        {"no limit", 0, lines.size(), false},
        {"a limit of the longest line", kRead * 3 + 17, lines.size(), false},
        {"a limit below the longest line", kRead * 3 + 16, 7, true},
        {"a limit of one read", kRead, 4, true},
        {"a limit below the first line", kRead - 3, 0, true},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        FailingDevice device(data, data.size());
        checkfile::LineReader reader(device, row.limit);
        QList<QByteArray> read;
        for (QByteArrayView line; reader.next(line);)
            read << line.toByteArray();
        EXPECT_EQ(read, lines.mid(0, row.taken));
        EXPECT_EQ(reader.tooLong(), row.tooLong);
        EXPECT_FALSE(reader.failed());
    }
}

} // namespace
