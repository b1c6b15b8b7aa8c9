// The task block: its exact text, reading it back, escaping of values the
// block cannot carry as they are, and reading task files and plain check files.

#include "app/core/datekeys.h"
#include "app/core/taskblockkeys.h"
#include "app/core/textcodec.h"
#include "app/engine/task.h"
#include "app/engine/taskblock.h"
#include "app/engine/enginefailures.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <iterator>

#include <sys/stat.h>

namespace {

const QString kBlockHeader = QStringLiteral("; Prüfsummen\r\n; erstellt mit Sumwright\r\n; 14.12.26 08:30:00\r\n\r\n");
const QString kEntry = QStringLiteral("0123456789abcdef0123456789abcdef\t/data/a.txt\r\n");

// Collects what the task model reports; fails the test on a report that the
// test did not expect.
class ErrorSink
{
public:
    explicit ErrorSink(bool expectErrors = false)
    {
        setEngineErrorSink([this, expectErrors](const QString &text) {
            texts << text;
            if (!expectErrors)
                ADD_FAILURE() << "unexpected error report: " << text.toStdString();
        });
    }
    ~ErrorSink() { setEngineErrorSink(nullptr); }
    QStringList texts;
};

class TaskBlock : public ::testing::Test
{
protected:
    sw::test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 30))};
    ErrorSink errors;
    QTemporaryDir dir;

    QString writeFile(const QString &name, const QString &text) { return writeBytes(name, text.toUtf8()); }
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A task file as the engine writes it: header, block, empty line, entries.
    QString writeTaskFile(const cTask &task, const QString &entries = kEntry)
    {
        return writeFile(QStringLiteral("task.md5"), kBlockHeader + task.toString() + QStringLiteral("\r\n") + entries);
    }
};

// Every value that the block carries, as one comparable text.
QString describe(const cTask &t)
{
    QStringList out;
    out << t.Name() << t.Description() << t.Created() << t.Changed() << QString::number(t.update());
    const auto s = t.startTime();
    out << QString::number(s->timeType()) << QString::number(s->repeat());
    switch (s->timeType()) {
    case cTimeType::scheduleOnce:
        out << s->startDate() << s->startTime();
        break;
    case cTimeType::scheduleDaily:
        out << s->startTime();
        break;
    case cTimeType::scheduleWeekly:
        out << s->startTime();
        for (int d = 1; d <= 7; ++d)
            out << QString::number(s->weekday(d));
        break;
    case cTimeType::scheduleInterval:
        out << QString::number(s->days()) << QString::number(s->hours()) << QString::number(s->minutes());
        break;
    default:
        break;
    }
    for (const auto &h : {t.saveEvents(), t.messages()})
        out << QStringLiteral("%1%2%3").arg(h->newFiles()).arg(h->changedFiles()).arg(h->deletedFiles());
    auto element = [](const std::shared_ptr<cFileType> &e) {
        return QStringLiteral("[%1|%2|%3|%4|%5]")
            .arg(e->Filename())
            .arg(e->fileType())
            .arg(e->fileFiles())
            .arg(e->fileSubfolders())
            .arg(e->fileHidden());
    };
    for (int i = 0; i < t.locationListCount(); ++i)
        out << QStringLiteral("L") + element(t.locationList(i));
    for (int i = 0; i < t.exceptionListCount(); ++i)
        out << QStringLiteral("E") + element(t.exceptionList(i));
    return out.join(QStringLiteral("\n"));
}

struct RoundTripCase
{
    const char *label;
    std::function<void(cTask &)> fill;
};

void baseTask(cTask &t)
{
    t.setName(QStringLiteral("Dokumente prüfen"));
    t.setDescription(QStringLiteral("Alle Dokumente, täglich"));
    t.setCreated(formatDateTimeWithKey(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7))));
    t.setChanged(formatDateTimeWithKey(QDateTime(QDate(2026, 12, 1), QTime(23, 59, 0))));
}

const RoundTripCase kRoundTrips[] = {
    {"empty task", [](cTask &) {}},
    {"several locations and exceptions, once, all switches off",
     [](cTask &t) {
         baseTask(t);
         t.setUpdate(true);
         t.addElement(0, QStringLiteral("/home/anna/Dokumente"), 0, QStringLiteral("*.txt,*.doc"), true, false);
         t.addElement(0, QStringLiteral("/etc/hosts"), 1);
         t.addElement(0, QStringLiteral("/srv/data"), 0, QString(), false, true);
         t.addElement(1, QStringLiteral("/home/anna/Dokumente/tmp"), 0, QStringLiteral("*"), false, false);
         t.addElement(1, QStringLiteral("/home/anna/Dokumente/x.log"), 1);
         auto s = t.startTime();
         s->setTimeType(cTimeType::scheduleOnce);
         s->setStartDate(formatDateWithKey(QDate(2026, 12, 24)));
         s->setStartTime(formatTimeWithKey(QTime(18, 0)));
         s->setRepeat(false);
         for (const auto &h : {t.saveEvents(), t.messages()}) {
             h->setNewFiles(false);
             h->setChangedFiles(false);
             h->setDeletedFiles(false);
         }
     }},
    {"placeholders, at start, mixed switches",
     [](cTask &t) {
         baseTask(t);
         t.addElement(0, QStringLiteral("{windir}"), 0, QStringLiteral("*.exe, *.dll"));
         t.addElement(0, QStringLiteral("{mydocs}"), 0);
         t.addElement(1, QStringLiteral("{sysdir}"), 0, QStringLiteral("*.tmp"), false, true);
         t.startTime()->setTimeType(cTimeType::scheduleAtStart);
         t.saveEvents()->setChangedFiles(false);
         t.messages()->setNewFiles(false);
         t.messages()->setDeletedFiles(false);
     }},
    {"daily with catch-up",
     [](cTask &t) {
         baseTask(t);
         t.addElement(0, QStringLiteral("/"), 0, QStringLiteral("*"), true, true);
         t.startTime()->setTimeType(cTimeType::scheduleDaily);
         t.startTime()->setStartTime(formatTimeWithKey(QTime(0, 0)));
         t.saveEvents()->setNewFiles(false);
         t.messages()->setChangedFiles(false);
     }},
    {"weekly, every day",
     [](cTask &t) {
         baseTask(t);
         t.addElement(0, QStringLiteral("/data"), 0);
         auto s = t.startTime();
         s->setTimeType(cTimeType::scheduleWeekly);
         s->setStartTime(formatTimeWithKey(QTime(7, 15)));
         for (int d = 1; d <= 7; ++d)
             s->setWeekday(d, true);
         s->setRepeat(false);
         t.saveEvents()->setDeletedFiles(false);
     }},
    {"weekly, Sunday and Wednesday",
     [](cTask &t) {
         baseTask(t);
         t.addElement(0, QStringLiteral("/data"), 0);
         auto s = t.startTime();
         s->setTimeType(cTimeType::scheduleWeekly);
         s->setStartTime(formatTimeWithKey(QTime(23, 59)));
         s->setSunday(true);
         s->setWednesday(true);
     }},
    {"weekly, no day",
     [](cTask &t) {
         baseTask(t);
         t.startTime()->setTimeType(cTimeType::scheduleWeekly);
         t.startTime()->setStartTime(formatTimeWithKey(QTime(12, 0)));
     }},
    {"interval with extreme parts",
     [](cTask &t) {
         baseTask(t);
         t.addElement(0, QStringLiteral("/data"), 0);
         auto s = t.startTime();
         s->setTimeType(cTimeType::scheduleInterval);
         s->setDays(2147483647);
         s->setHours(-32768);
         s->setMinutes(32767);
         s->setRepeat(false);
     }},
    {"awkward paths and texts",
     [](cTask &t) {
         t.setName(QStringLiteral("Müller, Schmidt & \"Partner\" = <%,%>"));
         t.setDescription(QStringLiteral("  zwei\r\nZeilen\tmit TAB und \nLF  "));
         t.setCreated(QStringLiteral("x"));
         t.setChanged(QString());
         t.addElement(0, QStringLiteral("/home/u/Smith, John/Bilder"), 0, QStringLiteral("*.jpg,*.png"));
         t.addElement(0, QStringLiteral("/home/u/Musik (2020)"), 0, QStringLiteral("*(1).mp3,*.flac"));
         t.addElement(0, QStringLiteral("/home/u/a (x, y), b (c,d)"), 1);
         t.addElement(0, QStringLiteral("/home/u/open (paren"), 0, QStringLiteral("*.a)"));
         t.addElement(0, QStringLiteral("/home/u/close) paren, (x"), 1);
         t.addElement(1, QStringLiteral("/tmp/<%,%>/<%(%>/<%"), 0);
         t.addElement(1, QStringLiteral("/tmp/line\nbreak\rand\ttab"), 1);
         t.addElement(1, QStringLiteral(" /lead and trail/ "), 0);
         t.addElement(1, QStringLiteral("C:\\Windows\\name=\"q\", type=\"file\""), 1);
         t.addElement(1, QString(), 0);
         auto s = t.startTime();
         s->setTimeType(cTimeType::scheduleWeekly);
         s->setStartTime(QStringLiteral("9:00 (AM, local) [090000]"));
         s->setMonday(true);
         s->setFriday(true);
     }},
    {"once with a start date of another locale",
     [](cTask &t) {
         t.addElement(0, QStringLiteral("/data"), 0);
         auto s = t.startTime();
         s->setTimeType(cTimeType::scheduleOnce);
         s->setStartDate(QStringLiteral("Dec 24, 2026 [20261224]"));
         s->setStartTime(QStringLiteral("6:00 PM [180000]"));
     }},
};

} // namespace

TEST_F(TaskBlock, WritesTheBlockByteForByte)
{
    cTask t;
    t.setName(QStringLiteral("Fotos"));
    t.setDescription(QStringLiteral("Sicherung"));
    t.setCreated(QStringLiteral("05.03.26 09:05:07 [20260305090507]"));
    t.setChanged(QStringLiteral("06.03.26 10:00:00 [20260306100000]"));
    t.addElement(0, QStringLiteral("/home/anna/Fotos"), 0, QStringLiteral(" *.jpg , *.png "), true, false);
    t.addElement(0, QStringLiteral("/etc/hosts"), 1);
    t.addElement(1, QStringLiteral("/home/anna/Fotos/alt (2019)"), 0, QString(), false, true);
    auto s = t.startTime();
    s->setTimeType(cTimeType::scheduleWeekly);
    s->setStartTime(QStringLiteral("08:30 [083000]"));
    s->setMonday(true);
    s->setFriday(true);
    t.messages()->setChangedFiles(false);

    const QString expected = QStringLiteral(
        "files=\"\"          \r\n"
        "created=\"05.03.26 09:05:07 [20260305090507]\"\r\n"
        "changed=\"06.03.26 10:00:00 [20260306100000]\"\r\n"
        "name=\"Fotos\"\r\n"
        "description=\"Sicherung\"\r\n"
        "update=\"no\"\r\n"
        "start_time=(type=\"weekly\", time=\"08:30 [083000]\", days=(mon=\"yes\", fri=\"yes\"), repeat=\"yes\")\r\n"
        "save_events=(new_files=\"yes\", changed_files=\"yes\", deleted_files=\"yes\")\r\n"
        "messages=(new_files=\"yes\", changed_files=\"no\", deleted_files=\"yes\")\r\n"
        "location=(name=\"/home/anna/Fotos\", type=\"folder\", files=\"*.jpg,*.png\", subfolders=\"yes\", "
        "hidden=\"no\")\r\n"
        "location=(name=\"/etc/hosts\", type=\"file\")\r\n"
        "exception=(name=\"/home/anna/Fotos/alt (2019)\", type=\"folder\", files=\"*\", subfolders=\"no\", "
        "hidden=\"yes\")\r\n");
    EXPECT_EQ(t.toString(), expected);
    EXPECT_EQ(t.toString(true), expected.mid(expected.indexOf(QStringLiteral("location="))));
}

TEST_F(TaskBlock, ScheduleTextsOfEveryType)
{
    cTimeType s;
    s.setStartTime(QStringLiteral("08:30 [083000]"));
    s.setStartDate(QStringLiteral("24.12.26 [20261224]"));
    s.setRepeat(false);
    s.setTimeType(cTimeType::scheduleOnce);
    EXPECT_EQ(s.toString(),
              QStringLiteral("type=\"once\", date=\"24.12.26 [20261224]\", time=\"08:30 [083000]\", repeat=\"no\""));
    s.setTimeType(cTimeType::scheduleAtStart);
    EXPECT_EQ(s.toString(), QStringLiteral("type=\"system_start\""));
    s.setTimeType(cTimeType::scheduleDaily);
    EXPECT_EQ(s.toString(), QStringLiteral("type=\"daily\", time=\"08:30 [083000]\", repeat=\"no\""));
    s.setTimeType(cTimeType::scheduleWeekly);
    EXPECT_EQ(s.toString(), QStringLiteral("type=\"weekly\", time=\"08:30 [083000]\", repeat=\"no\""));
    s.setSunday(true);
    s.setTuesday(true);
    EXPECT_EQ(
        s.toString(),
        QStringLiteral("type=\"weekly\", time=\"08:30 [083000]\", days=(tue=\"yes\", sun=\"yes\"), repeat=\"no\""));
    s.setTimeType(cTimeType::scheduleInterval);
    s.setDays(-3);
    s.setHours(4);
    s.setMinutes(5);
    s.setRepeat(true);
    EXPECT_EQ(s.toString(),
              QStringLiteral("type=\"interval\", interval_days=\"-3\", hours=\"4\", minutes=\"5\", repeat=\"yes\""));
}

TEST_F(TaskBlock, EmptyTaskHasNineLines)
{
    cTask t;
    const QStringList lines = t.toString().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 10); // nine lines and the empty piece after the last CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(t.toString(true), QString());
}

TEST_F(TaskBlock, RoundTripsThroughATaskFile)
{
    for (const RoundTripCase &c : kRoundTrips) {
        SCOPED_TRACE(c.label);
        cTask written;
        c.fill(written);
        const QString path = writeTaskFile(written);

        cTask read;
        read.setFilename(path);
        ASSERT_TRUE(read.loadFromFile());
        EXPECT_EQ(describe(read), describe(written));
        EXPECT_EQ(read.fileCount(), 0); // the count is patched in by the engine
        // Written again, the block is the same text.
        EXPECT_EQ(read.toString(), written.toString());
    }
}

// The table of keys: the writer writes a line for each key, in the table's
// order, and the check-file reader knows each key but the count's as a line
// of a block whose first line is missing.
TEST_F(TaskBlock, EveryKeyOfTheTableIsWrittenAndKnownToTheReader)
{
    cTask written;
    baseTask(written);
    written.addElement(0, QStringLiteral("/data"), 0);
    written.addElement(1, QStringLiteral("/data/alt"), 0);
    const QStringList lines = written.toString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(blockkey::all)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString key = QString::fromLatin1(blockkey::all[i]);
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(lines.at(i).startsWith(key.toLower() + QLatin1Char('='))) << lines.at(i).toStdString();
        if (key == QLatin1String(blockkey::files))
            continue;
        cTask read;
        read.setFilename(
            writeFile(QStringLiteral("stray.md5"), kBlockHeader + lines.at(i) + QStringLiteral("\r\n\r\n") + kEntry));
        EXPECT_TRUE(read.loadFromFile());
        EXPECT_EQ(read.damageText(), QStringLiteral("Im Auftragsblock fehlt \"files\"."));
    }
    // A line of another key is no block's: the file is a plain check file.
    cTask plain;
    plain.setFilename(
        writeFile(QStringLiteral("plain.md5"), kBlockHeader + QStringLiteral("other=\"x\"\r\n\r\n") + kEntry));
    EXPECT_FALSE(plain.loadFromFile());
}

TEST_F(TaskBlock, OrdinaryValuesAreWrittenWithoutEscapes)
{
    // Values that the block carries as they are: no escape may appear.
    const QString ordinary[] = {
        QStringLiteral("/home/u/Musik (2020)"), QStringLiteral("/a,b/c"),        QStringLiteral("/a (x,y)/z"),
        QStringLiteral("/a (x, y)/z"),          QStringLiteral("/quote\"d/=eq"), QStringLiteral("C:\\Windows\\<%x"),
    };
    for (const QString &name : ordinary) {
        SCOPED_TRACE(name.toStdString());
        cTask t;
        t.addElement(0, name, 0, QStringLiteral("*.a,*.b"));
        EXPECT_EQ(
            t.toString(true),
            QStringLiteral("location=(name=\"") + name
                + QStringLiteral("\", type=\"folder\", files=\"*.a,*.b\", subfolders=\"yes\", hidden=\"yes\")\r\n"));
    }
}

TEST_F(TaskBlock, EscapesOnlyWhatWouldBeReadWrongly)
{
    const struct
    {
        QString name;
        QString files; // empty: a file location
        QString written;
    } cases[] = {
        // A ", " would split the group: its comma is escaped, nothing else.
        {QStringLiteral("/home/u/Smith, John"), QString(), QStringLiteral("/home/u/Smith<%c%> John")},
        {QStringLiteral("/a (x, y), b"), QString(), QStringLiteral("/a (x<%c%> y)<%c%> b")},
        {QStringLiteral("/open (x, y"), QString(), QStringLiteral("/open (x<%c%> y")},
        // Line breaks and TAB would end the block.
        {QStringLiteral("/a\tb\r\nc"), QString(), QStringLiteral("/a<%t%>b<%r%><%n%>c")},
        // Text that reads as an escape is escaped itself.
        {QStringLiteral("/x<%,%>y"), QString(), QStringLiteral("/x<%<%>,%>y")},
        {QStringLiteral("/x<%c%>y (a,b)"), QString(), QStringLiteral("/x<%<%>c%>y (a,b)")},
        // An open parenthesis whose ")" lies in a later item would glue the
        // items together: commas and parentheses of the value are escaped.
        {QStringLiteral("/open (x, y"), QStringLiteral("*.a)"), QStringLiteral("/open <%b%>x<%c%> y")},
        {QStringLiteral("/open (x"), QStringLiteral("*.a),*.b"), QStringLiteral("/open <%b%>x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        cTask t;
        if (c.files.isEmpty())
            t.addElement(0, c.name, cFileType::typeFile);
        else
            t.addElement(0, c.name, cFileType::typeFolder, c.files, false, true);
        const QString line = t.toString(true);
        EXPECT_TRUE(line.startsWith(QStringLiteral("location=(name=\"") + c.written + QStringLiteral("\", type=\"")))
            << line.toStdString();
        cTask back;
        back.readHeader(line);
        ASSERT_EQ(back.locationListCount(), 1);
        EXPECT_EQ(back.locationList(0)->Filename(), c.name);
        EXPECT_EQ(back.locationList(0)->fileFiles(), t.locationList(0)->fileFiles());
        EXPECT_FALSE(back.locationList(0)->fileSubfolders() && !c.files.isEmpty());
    }
    cTask named;
    named.setName(QStringLiteral("a\r\nb, c"));
    EXPECT_TRUE(named.toString().contains(QStringLiteral("\r\nname=\"a<%r%><%n%>b, c\"\r\n")));
}

TEST_F(TaskBlock, ReadsCommasThatTheBlockRuleHides)
{
    // A block written elsewhere holds a comma between parentheses as it is;
    // the block's own rule turns it into "<%,%>", which the reader gives back.
    cTask t;
    t.readHeader(QStringLiteral("location=(name=\"C:\\a (1,2)\\b\", type=\"file\")\r\n"));
    ASSERT_EQ(t.locationListCount(), 1);
    EXPECT_EQ(t.locationList(0)->Filename(), QStringLiteral("C:\\a (1,2)\\b"));
}

TEST_F(TaskBlock, HeaderReaderIgnoresCaseSpacesAndUnknownKeys)
{
    cTask t;
    t.readHeader(QStringLiteral("files=\"1234\"       \r\n"
                                "Update=\"Yes\"\r\n"
                                " Start_Time = ( Type=\"WEEKLY\", Time=\"08:30 [083000]\", Days=(Mon=\"YES\", "
                                "tue=\"ja\", Sun=\"yes\"), Repeat=\"1\" ) \r\n"
                                "MESSAGES=(new_files=\"no\", deleted_files=\"NO\")\r\n"
                                "unknown=\"ignored\"\r\n"
                                "no equals sign\r\n"
                                "location=(name=\"/etc/hosts\", type=\"file\")\r\n"
                                "location=()\r\n"
                                "exception=(name=\"/tmp\", type=\"Folder\", files=\"\", hidden=\"no\")\r\n"));
    EXPECT_EQ(t.fileCount(), 1234);
    EXPECT_TRUE(t.update());
    auto s = t.startTime();
    EXPECT_EQ(s->timeType(), cTimeType::scheduleWeekly);
    EXPECT_EQ(s->startTime(), QStringLiteral("08:30 [083000]"));
    EXPECT_TRUE(s->monday());
    EXPECT_FALSE(s->tuesday());
    EXPECT_TRUE(s->sunday());
    EXPECT_FALSE(s->repeat());
    EXPECT_FALSE(t.messages()->newFiles());
    EXPECT_TRUE(t.messages()->changedFiles());
    EXPECT_FALSE(t.messages()->deletedFiles());
    ASSERT_EQ(t.locationListCount(), 1);
    const auto file = t.locationList(0);
    EXPECT_EQ(file->fileType(), cFileType::typeFile);
    EXPECT_EQ(file->fileFiles(), QStringLiteral("*"));
    EXPECT_TRUE(file->fileSubfolders());
    EXPECT_TRUE(file->fileHidden());
    ASSERT_EQ(t.exceptionListCount(), 1);
    const auto folder = t.exceptionList(0);
    EXPECT_EQ(folder->fileType(), cFileType::typeFolder);
    EXPECT_EQ(folder->fileFiles(), QStringLiteral("*"));
    EXPECT_TRUE(folder->fileSubfolders());
    EXPECT_FALSE(folder->fileHidden());

    // An unknown schedule type leaves the type as it was.
    t.readHeader(QStringLiteral("start_time=(type=\"monthly\")\r\n"));
    EXPECT_EQ(s->timeType(), cTimeType::scheduleWeekly);
    // The schedule object is never replaced.
    EXPECT_EQ(t.startTime(), s);
}

// Numbers with a fraction of exactly one half go to the even neighbour, in the
// file count and in the schedule's interval alike.
TEST_F(TaskBlock, HalvesRoundToEven)
{
    const struct
    {
        const char *text;
        qint32 expected;
    } cases[] = {{"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"-2.5", -2}, {"3.5", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString value = QString::fromLatin1(c.text);
        cTask t;
        t.readHeader(QStringLiteral("files=\"%1\"\r\nstart_time=(type=\"interval\", interval_days=\"%1\", "
                                    "hours=\"%1\", minutes=\"%1\")\r\n")
                         .arg(value));
        EXPECT_EQ(t.fileCount(), c.expected);
        EXPECT_EQ(t.startTime()->days(), c.expected);
        EXPECT_EQ(t.startTime()->hours(), c.expected);
        EXPECT_EQ(t.startTime()->minutes(), c.expected);
    }
}

TEST_F(TaskBlock, MalformedBlocksFailCleanlyAndKeepWhatWasRead)
{
    const struct
    {
        const char *label;
        QString block;
        QString report;
    } cases[] = {
        {"hours out of range",
         QStringLiteral("files=\"0\"\r\nname=\"A\"\r\nlocation=(name=\"/a\", type=\"file\")\r\n"
                        "start_time=(type=\"interval\", hours=\"32768\")\r\nlocation=(name=\"/b\", type=\"file\")\r\n"),
         QStringLiteral("Der Auftragsblock enthält eine Zahl außerhalb des erlaubten Bereichs.\r\nDatei: \"%1\"")},
        {"value of one character",
         QStringLiteral("files=\"0\"\r\nname=\"A\"\r\nlocation=(name=\"/a\", type=\"file\")\r\ndescription=x\r\n"),
         QStringLiteral("Der Auftragsblock enthält einen Wert, der nicht gelesen werden kann.\r\nDatei: \"%1\"")},
        {"files count too large",
         QStringLiteral(
             "files=\"0\"\r\nname=\"A\"\r\nlocation=(name=\"/a\", type=\"file\")\r\nfiles=\"99999999999\"\r\n"),
         QStringLiteral("Der Auftragsblock enthält eine Zahl außerhalb des erlaubten Bereichs.\r\nDatei: \"%1\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        setEngineErrorSink(nullptr);
        ErrorSink expected(true);
        const QString path = writeFile(QStringLiteral("bad.md5"), kBlockHeader + c.block + QStringLiteral("\r\n") + kEntry);
        cTask t;
        t.setFilename(path);
        EXPECT_FALSE(t.loadFromFile());
        ASSERT_EQ(expected.texts.size(), 1);
        EXPECT_EQ(expected.texts.first(), c.report.arg(path)) << "the error names the task file";
        EXPECT_EQ(t.Name(), QStringLiteral("A"));
        ASSERT_EQ(t.locationListCount(), 1);
        EXPECT_EQ(t.locationList(0)->Filename(), QStringLiteral("/a"));
    }
}

TEST_F(TaskBlock, ReadHeaderReportsItsOwnFailures)
{
    setEngineErrorSink(nullptr);
    ErrorSink expected(true);
    cTask t;
    t.readHeader(QStringLiteral("name=\"A\"\r\nstart_time=(type=\"interval\", minutes=\"-40000\")\r\nname=\"B\"\r\n"));
    ASSERT_EQ(expected.texts.size(), 1);
    EXPECT_EQ(expected.texts.first(), QStringLiteral("Der Auftragsblock enthält eine Zahl außerhalb des erlaubten Bereichs."));
    EXPECT_EQ(t.Name(), QStringLiteral("A"));
    EXPECT_EQ(t.startTime()->timeType(), cTimeType::scheduleInterval);
    EXPECT_EQ(t.locationList(0), nullptr);
    EXPECT_EQ(t.exceptionList(-1), nullptr);
}

TEST_F(TaskBlock, LoadFromFileTellsTaskFilesFromOtherFiles)
{
    cTask source;
    source.setName(QStringLiteral("Leer"));
    source.addElement(0, QStringLiteral("/nothing/here"), 0);

    const struct
    {
        const char *label;
        QString content;
        bool isTask;
    } cases[] = {
        {"plain check file", kBlockHeader + kEntry, false},
        {"plain check file with a root line", kBlockHeader + QStringLiteral("root=\"/data/\"\r\n\r\n") + kEntry, false},
        {"task file", kBlockHeader + source.toString() + QStringLiteral("\r\n") + kEntry, true},
        {"task file without entries", kBlockHeader + source.toString() + QStringLiteral("\r\n"), true},
        {"task file with LF line ends",
         QString(kBlockHeader + source.toString() + QStringLiteral("\r\n") + kEntry)
             .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
         true},
        {"first line without ';'",
         QStringLiteral("x\r\n") + kBlockHeader + source.toString() + QStringLiteral("\r\n") + kEntry, false},
        {"last line no entry",
         kBlockHeader + source.toString() + QStringLiteral("\r\n") + kEntry + QStringLiteral("trailing\r\n"), false},
        {"empty file", QString(), false},
        {"block after the entries", kBlockHeader + kEntry + source.toString() + QStringLiteral("\r\n") + kEntry, false},
        {"block before the header's end",
         QStringLiteral("; a\r\n") + source.toString() + QStringLiteral("\r\n") + kEntry, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        cTask t;
        t.addElement(0, QStringLiteral("/stale"), 0);
        t.addElement(1, QStringLiteral("/stale"), 0);
        t.setFilename(writeFile(QStringLiteral("probe.md5"), c.content));
        EXPECT_EQ(t.loadFromFile(), c.isTask);
        if (c.isTask) {
            EXPECT_EQ(t.Name(), QStringLiteral("Leer"));
            ASSERT_EQ(t.locationListCount(), 1);
            EXPECT_EQ(t.locationList(0)->Filename(), QStringLiteral("/nothing/here"));
            EXPECT_EQ(t.exceptionListCount(), 0);
        } else {
            EXPECT_EQ(t.locationListCount(), 0);
            EXPECT_EQ(t.exceptionListCount(), 0);
        }
    }
    cTask missing;
    missing.setFilename(dir.filePath(QStringLiteral("gone.md5")));
    EXPECT_FALSE(missing.loadFromFile());
}

TEST_F(TaskBlock, BlockEndsAtEmptyLineOrTab)
{
    cTask t;
    t.setFilename(writeFile(QStringLiteral("t.md5"),
                            kBlockHeader + QStringLiteral("files=\"3\"  \r\nname=\"A\"\r\n\r\nname=\"B\"\r\n") + kEntry));
    ASSERT_TRUE(t.loadFromFile());
    EXPECT_EQ(t.Name(), QStringLiteral("A"));
    EXPECT_EQ(t.fileCount(), 3);

    cTask u;
    u.setFilename(writeFile(QStringLiteral("u.md5"), kBlockHeader + QStringLiteral("FILES=\"3\"\r\nname=\"A\"\r\n") + kEntry
                                                         + QStringLiteral("name=\"B\"\r\n") + kEntry));
    ASSERT_TRUE(u.loadFromFile());
    EXPECT_EQ(u.Name(), QStringLiteral("A"));
}

TEST_F(TaskBlock, ReadsWindows1252TaskFiles)
{
    cTask source;
    source.setName(QStringLiteral("Übersicht für März"));
    source.addElement(0, QStringLiteral("C:\\Dokumente\\Größe"), 0);
    const QByteArray bytes = toWindows1252(kBlockHeader + source.toString() + QStringLiteral("\r\n") + kEntry);
    ASSERT_FALSE(isValidUtf8(bytes));
    cTask t;
    t.setFilename(writeBytes(QStringLiteral("ansi.md5"), bytes));
    ASSERT_TRUE(t.loadFromFile());
    EXPECT_EQ(t.Name(), QStringLiteral("Übersicht für März"));
    EXPECT_EQ(t.locationList(0)->Filename(), QStringLiteral("C:\\Dokumente\\Größe"));
}

TEST_F(TaskBlock, LoadFolderSettingsTakesTheHeaderOptions)
{
    const struct
    {
        const char *label;
        QString header;
        bool subfolders;
        bool hidden;
    } cases[] = {
        {"no suffix", QStringLiteral("; a\r\n; b\r\n; 14.12.26 08:30:00\r\n\r\n"), true, true},
        {"-s", QStringLiteral("; a\r\n; b\r\n; 14.12.26 08:30:00 -s\r\n\r\n"), true, false},
        {"-h", QStringLiteral("; a\r\n; b\r\n; 14.12.26 08:30:00 -h\r\n\r\n"), false, true},
        {"-n", QStringLiteral("; a\r\n; b\r\n; 14.12.26 08:30:00 -n\r\n\r\n"), false, false},
        {"upper case, first suffix wins", QStringLiteral("; x -H\r\n; y -s\r\n\r\n"), false, true},
        {"short ';' line is no suffix", QStringLiteral(";-n\r\n; -s\r\n\r\n"), true, true},
        {"suffix after the header's end", QStringLiteral("; a\r\n\r\n; b -n\r\n"), true, true},
        {"suffix on line 50", QString(QStringLiteral("; x\r\n")).repeated(49) + QStringLiteral("; y -n\r\n\r\n"), false,
         false},
        {"suffix on line 51", QString(QStringLiteral("; x\r\n")).repeated(50) + QStringLiteral("; y -n\r\n\r\n"), true,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        cTask t;
        t.addElement(0, QStringLiteral("/old"), 0);
        t.addElement(1, QStringLiteral("/old"), 0);
        t.setFilename(writeFile(QStringLiteral("sub/checksum.md5"), c.header + kEntry));
        t.loadFolderSettings();
        ASSERT_EQ(t.locationListCount(), 1);
        EXPECT_EQ(t.exceptionListCount(), 0);
        const auto l = t.locationList(0);
        EXPECT_EQ(l->Filename(), dir.filePath(QStringLiteral("sub")));
        EXPECT_EQ(l->fileType(), cFileType::typeFolder);
        EXPECT_EQ(l->fileFiles(), QStringLiteral("*"));
        EXPECT_EQ(l->fileSubfolders(), c.subfolders);
        EXPECT_EQ(l->fileHidden(), c.hidden);
    }
}

TEST_F(TaskBlock, LoadFolderSettingsOnAMissingFileKeepsTheLists)
{
    setEngineErrorSink(nullptr);
    ErrorSink expected(true);
    cTask t;
    t.addElement(0, QStringLiteral("/old"), 0);
    t.setFilename(dir.filePath(QStringLiteral("gone.md5")));
    t.loadFolderSettings();
    ASSERT_EQ(expected.texts.size(), 1);
    EXPECT_EQ(expected.texts.first(),
              QStringLiteral("Die Datei konnte nicht gelesen werden: nicht vorhanden.\r\nDatei: \"%1\"")
                  .arg(dir.filePath(QStringLiteral("gone.md5"))));
    ASSERT_EQ(t.locationListCount(), 1);
    EXPECT_EQ(t.locationList(0)->Filename(), QStringLiteral("/old"));
}

// A task file that cannot be read is named with why, in the program's
// words: no error number, no class or function.
TEST_F(TaskBlock, AFileThatCannotBeReadIsNamedWithWhy)
{
    const QString fifo = dir.filePath(QStringLiteral("fifo.md5"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString mem = dir.filePath(QStringLiteral("mem.md5"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), mem));
    const struct
    {
        QString file;
        const char *why;
    } cases[] = {
        {dir.filePath(QStringLiteral("gone.md5")), "nicht vorhanden"},
        {fifo, "FIFO"},
        {mem, "Ein-/Ausgabefehler des Datenträgers"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        setEngineErrorSink(nullptr);
        ErrorSink expected(true);
        cTask t;
        t.setFilename(c.file);
        t.loadFolderSettings();
        ASSERT_EQ(expected.texts.size(), 1);
        EXPECT_EQ(expected.texts.first(), QStringLiteral("Die Datei konnte nicht gelesen werden: %1.\r\nDatei: \"%2\"")
                                              .arg(QString::fromUtf8(c.why), c.file));
    }
}

TEST_F(TaskBlock, TagValueIsTheQuotedTextAfterTheKey)
{
    cTask t;
    EXPECT_EQ(t.getTagValue(QStringLiteral("root=\"/data/sub dir/\"")), QStringLiteral("/data/sub dir/"));
    EXPECT_EQ(t.getTagValue(QStringLiteral("  ROOT = \"/x/\"  ")), QStringLiteral("/x/"));
    EXPECT_EQ(t.getTagValue(QStringLiteral("no key")), QString());
    EXPECT_EQ(t.getTagValue(QStringLiteral("root=\"")), QString());
}

// The damaged lines of a block are counted each on its own: a line the
// reader could not even split into key and value counts as damaged and
// ends nothing.
TEST(TaskBlockDamage, EveryDamagedLineIsCountedWithoutEndingTheCount)
{
    const struct
    {
        QList<QString> lines;
        QString damage;
    } cases[] = {
        {{QStringLiteral("kaputt"), QStringLiteral("x=1")},
         QStringLiteral("Im Auftragsblock steht der unerwartete Eintrag \"kaputt\". Im Auftragsblock sind 2 Zeilen "
                        "beschädigt.")},
        {{QStringLiteral("kaputt")}, QStringLiteral("Im Auftragsblock steht der unerwartete Eintrag \"kaputt\".")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taskblock::blockDamage(c.lines), c.damage) << c.lines.join(QLatin1Char('|')).toStdString();
}
