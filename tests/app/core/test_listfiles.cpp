#include "filebytes.h"
#include "app/core/datekeys.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using sw::test::readBytes;
using sw::test::writeBytes;

class ListFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = sw::test::sandboxRoot() + QStringLiteral("/listfiles");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString folder;
};

} // namespace

TEST(ListLines, TaskLineNeedsSixFields)
{
    struct Case
    {
        QString line;
        std::optional<TaskListLine> expected;
    };
    const std::vector<Case> cases = {
        {QString(), std::nullopt},
        {QStringLiteral("no tab at all"), std::nullopt},
        // Too few fields: the line is no task.
        {QStringLiteral("1\tName\tTäglich\t/t/a.md5\t20261201120000"), std::nullopt},
        {QStringLiteral("1\tName\tTäglich\t/t/a.md5\t20261201120000\t20261213080000"),
         TaskListLine{true, QStringLiteral("Name"), QStringLiteral("Täglich"), QStringLiteral("/t/a.md5"),
                      QStringLiteral("20261201120000"), QStringLiteral("20261213080000")}},
        // Anything but "1" is an inactive task; an empty last run stays empty.
        {QStringLiteral("x\tN\t\t/t/b.md5\t20261201120000\t"),
         TaskListLine{false, QStringLiteral("N"), QString(), QStringLiteral("/t/b.md5"),
                      QStringLiteral("20261201120000"), QString()}},
        // Fields beyond the sixth are ignored.
        {QStringLiteral("0\tN\tS\t/t/c.md5\t20261201120000\t\textra"),
         TaskListLine{false, QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("/t/c.md5"),
                      QStringLiteral("20261201120000"), QString()}},
    };
    for (const Case &c : cases) {
        const auto parsed = parseTaskListLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.line.toStdString();
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->active, c.expected->active) << c.line.toStdString();
        EXPECT_EQ(parsed->name, c.expected->name);
        EXPECT_EQ(parsed->schedule, c.expected->schedule);
        EXPECT_EQ(parsed->taskFile, c.expected->taskFile);
        EXPECT_EQ(parsed->createdKey, c.expected->createdKey);
        EXPECT_EQ(parsed->lastRun, c.expected->lastRun);
    }
}

TEST(ListLines, ReportLineNeedsFourFields)
{
    EXPECT_FALSE(parseReportListLine(QStringLiteral("a\tb\tc")));
    EXPECT_FALSE(parseReportListLine(QStringLiteral("")));
    const auto parsed = parseReportListLine(QStringLiteral("Backup\t2 geändert\t/l/r.txt\t20261213080000"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, QStringLiteral("Backup"));
    EXPECT_EQ(parsed->result, QStringLiteral("2 geändert"));
    EXPECT_EQ(parsed->reportFile, QStringLiteral("/l/r.txt"));
    EXPECT_EQ(parsed->runKey, QStringLiteral("20261213080000"));
}

TEST(ListLines, SeparatorsInsideFieldsBecomeBlanks)
{
    const TaskListLine task{true,
                            QStringLiteral("a\tb\r\nc"),
                            QStringLiteral("x\ny"),
                            QStringLiteral("/t/a\tb.md5"),
                            QStringLiteral("20261201120000"),
                            QString()};
    const QString line = formatTaskListLine(task);
    EXPECT_EQ(line, QStringLiteral("1\ta b  c\tx y\t/t/a b.md5\t20261201120000\t"));
    const auto back = parseTaskListLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("a b  c"));
    EXPECT_EQ(back->lastRun, QString());

    const ReportListLine report{QStringLiteral("R\t1"), QStringLiteral("ok\r"), QStringLiteral("/l/r.txt"),
                                QStringLiteral("20261213080000")};
    EXPECT_EQ(formatReportListLine(report), QStringLiteral("R 1\tok \t/l/r.txt\t20261213080000"));
}

TEST_F(ListFiles, ReadAcceptsCrLfLfAndWindows1252)
{
    const QString path = folder + QStringLiteral("/tasks.dat");
    writeBytes(path, "a\tb\r\nc\td\nlast");
    EXPECT_EQ(readListFile(path),
              (QStringList{QStringLiteral("a\tb"), QStringLiteral("c\td"), QStringLiteral("last")}));

    // "Prüfung" from a file made on Windows.
    writeBytes(path, "Pr\xfc"
                     "fung\t1\r\n\r\n");
    EXPECT_EQ(readListFile(path), (QStringList{QStringLiteral("Prüfung\t1"), QString()}));

    bool ok = false;
    EXPECT_TRUE(readListFile(folder + QStringLiteral("/missing.dat"), &ok).isEmpty());
    EXPECT_TRUE(ok);
    // A folder in the file's place cannot be read.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/log.dat")));
    readListFile(folder + QStringLiteral("/log.dat"), &ok);
    EXPECT_FALSE(ok);
}

// Each line is decoded on its own: a line that is no UTF-8 does not make the
// valid ones Windows-1252.
TEST_F(ListFiles, EachLineDecidesItsOwnEncoding)
{
    const QString path = folder + QStringLiteral("/tasks.dat");
    writeBytes(path, "\xc3\x9c"
                     "bung\t1\r\n"
                     "Pr\xfc"
                     "fung\t2\r\n"
                     "\xff\xff\xff\r\n"
                     "plain\t3\n");
    const QList<ListFileLine> lines = readListLines(path);
    ASSERT_EQ(lines.size(), 4);
    const struct
    {
        QString text;
        ListEncoding encoding;
    } expected[] = {
        {QStringLiteral("Übung\t1"), ListEncoding::Utf8},
        {QStringLiteral("Prüfung\t2"), ListEncoding::Windows1252},
        {QStringLiteral("ÿÿÿ"), ListEncoding::Windows1252},
        {QStringLiteral("plain\t3"), ListEncoding::Utf8},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].encoding, expected[i].encoding) << i;
        EXPECT_EQ(lines[i].number, i + 1);
    }
}

// A line goes back in the encoding it was read in, when its text reads back
// the same from those bytes; else in UTF-8.
TEST(ListLines, ALineIsWrittenInTheEncodingItWasReadIn)
{
    const struct
    {
        QString text;
        ListEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Prüfung"), ListEncoding::Windows1252, "Pr\xfc" "fung"},
        {QStringLiteral("Prüfung"), ListEncoding::Utf8, "Pr\xc3\xbc" "fung"},
        {QStringLiteral("a\tb"), ListEncoding::Windows1252, "a\tb"},
        {QStringLiteral("€ 5"), ListEncoding::Windows1252, "\x80 5"},
        // A character the code page has no byte for: UTF-8.
        {QStringLiteral("Ω"), ListEncoding::Windows1252, "\xce\xa9"},
        // Windows-1252 bytes that would be read as UTF-8 ("Ã¼" as "ü"): UTF-8.
        {QStringLiteral("Ã¼"), ListEncoding::Windows1252, "\xc3\x83\xc2\xbc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeListLine(c.text, c.encoding), c.bytes) << c.text.toStdString();
}

TEST_F(ListFiles, WriteReplacesAndRemoves)
{
    const QString path = folder + QStringLiteral("/log.dat");
    ASSERT_TRUE(writeListFile(path, {QStringLiteral("Prüfung\ta"), QStringLiteral("b\tc")}));
    EXPECT_EQ(readBytes(path), QByteArray("Pr\xc3\xbc"
                                          "fung\ta\r\nb\tc\r\n"));
    ASSERT_TRUE(writeListFile(path, {QStringLiteral("x\ty")}));
    EXPECT_EQ(readBytes(path), QByteArray("x\ty\r\n"));
    // No lines: no file.
    ASSERT_TRUE(writeListFile(path, {}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(writeListFile(path, {}));
    // Nothing but the list file was left in the folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ListFiles, FailedWriteReturnsFalseAndLeavesTheOldFile)
{
    const QString path = folder + QStringLiteral("/tasks.dat");
    writeBytes(path, "old\tline\r\n");
    // A file where the folder should be: nothing can be written below it.
    const QString blocked = folder + QStringLiteral("/blocked");
    writeBytes(blocked, "not a folder");
    EXPECT_FALSE(writeListFile(blocked + QStringLiteral("/tasks.dat"), {QStringLiteral("new\tline")}));
    EXPECT_EQ(readBytes(blocked), QByteArray("not a folder"));
    // A folder in the list file's place is not replaced.
    const QString folderInPlace = folder + QStringLiteral("/log.dat");
    ASSERT_TRUE(QDir().mkpath(folderInPlace));
    EXPECT_FALSE(writeListFile(folderInPlace, {QStringLiteral("new\tline")}));
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir());
    EXPECT_EQ(readBytes(path), QByteArray("old\tline\r\n"));
}

TEST(ListTimes, DisplayTextAndAgeFilter)
{
    programState().settings.setClockUsesAmPm(false);
    EXPECT_EQ(listTimeText(QDateTime(QDate(2026, 12, 3), QTime(7, 5, 9))), QStringLiteral("03.12.26 - 07:05"));

    const QDateTime now(QDate(2026, 12, 14), QTime(0, 10));
    struct Case
    {
        QDateTime run;
        int limit;
        bool tooOld;
    };
    const std::vector<Case> cases = {
        {QDateTime(QDate(2026, 12, 13), QTime(0, 0)), 1, false}, // yesterday, just after midnight
        {QDateTime(QDate(2026, 12, 12), QTime(23, 59)), 1, true}, // the day before yesterday
        {QDateTime(QDate(2026, 12, 12), QTime(23, 59)), 2, false},
        {QDateTime(QDate(2026, 11, 14), QTime(12, 0)), 30, false},
        {QDateTime(QDate(2026, 11, 13), QTime(12, 0)), 30, true},
        {QDateTime(QDate(2026, 12, 14), QTime(0, 5)), 1, false},
        // A run stamped later than now (a clock set back) is not too old.
        {QDateTime(QDate(2026, 12, 20), QTime(0, 5)), 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isReportTooOld(c.run, now, c.limit), c.tooOld) << c.run.toString().toStdString() << " " << c.limit;
}

TEST(ListTimes, ListFilesLiveInTheDataFolder)
{
    const QString before = programState().settings.dataFolder();
    programState().settings.setDataFolder(QStringLiteral("/home/u/.local/share/Sumwright"));
    EXPECT_EQ(taskListFile(), QStringLiteral("/home/u/.local/share/Sumwright/tasks.dat"));
    EXPECT_EQ(reportListFile(), QStringLiteral("/home/u/.local/share/Sumwright/log.dat"));
    programState().settings.setDataFolder(before);
}

// What the program keeps for itself is written with the mode of a new file
// (what the user's mask leaves), never with the rights an older file gave
// others: a list, and the copy of a damaged one.
TEST_F(ListFiles, ListsAndCopiesGetTheModeOfANewFileNotTheOldOnes)
{
    const mode_t mask = ::umask(022);
    const auto restore = qScopeGuard([mask] { ::umask(mask); });
    const QString path = folder + QStringLiteral("/tasks.dat");
    const auto modeOf = [](const QString &file) {
        struct stat st = {};
        ::lstat(QFile::encodeName(file).constData(), &st);
        return st.st_mode & 07777;
    };
    writeBytes(path, "kaputt\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const QString copy = keepDamagedFileCopy(path);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(modeOf(copy), 0644u) << "the damaged copy";
    ASSERT_TRUE(writeListFile(path, {QStringLiteral("x\ty")}));
    EXPECT_EQ(modeOf(path), 0644u) << "the list";
}

// A list is read only as the user's own regular file: a link (the user's
// own too) is not followed, and is said; no copy is made through it.
TEST_F(ListFiles, AListIsReadOnlyAsTheUsersOwnRegularFile)
{
    const QString target = folder + QStringLiteral("/privat");
    writeBytes(target, "geheim\tzeile\r\n");
    const QString list = folder + QStringLiteral("/log.dat");
    ASSERT_TRUE(QFile::link(target, list));
    bool ok = true;
    EXPECT_TRUE(readListLines(list, &ok).isEmpty());
    EXPECT_FALSE(ok);
    QByteArray bytes;
    QString reason;
    EXPECT_EQ(readOwnFile(list, bytes, &reason), OwnFileRead::Refused);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(reason, QStringLiteral("Sie ist eine symbolische Verknüpfung; ihr wird nicht gefolgt."));
    QString error;
    EXPECT_TRUE(keepDamagedFileCopy(list, &error).isEmpty());
    EXPECT_EQ(error, reason);
    // The user's own regular file reads.
    EXPECT_EQ(readOwnFile(target, bytes, &reason), OwnFileRead::Read);
    EXPECT_EQ(bytes, QByteArray("geheim\tzeile\r\n"));
    EXPECT_EQ(readOwnFile(folder + QStringLiteral("/nichts"), bytes), OwnFileRead::Missing);
    // A missing file has no copy to keep, and says so.
    EXPECT_TRUE(keepDamagedFileCopy(folder + QStringLiteral("/nichts"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Die Datei oder das Verzeichnis ist nicht vorhanden."));
    // A FIFO in a list's place is not read (it would read as empty).
    const QString fifo = folder + QStringLiteral("/fifo.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readOwnFile(fifo, bytes, &reason), OwnFileRead::Refused);
    EXPECT_EQ(reason, QStringLiteral("Sie ist keine gewöhnliche Datei."));
}
