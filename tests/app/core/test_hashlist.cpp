/*
 * Checks how rows of digest and file name become the exported list text and file: which rows are
 * kept, the header with its formatted time, CR LF line ends, how a failed write is reported, and
 * that the clipboard text equals the file's body. The HashList fixture takes default texts and a
 * working folder named by the string it passes to DefaultTextsWithFolder. readBytes reads files as
 * raw bytes, so encodings are compared exactly.
 */
#include "filebytes.h"
#include "app/core/hashlist.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/core/textcodec.h"
#include "tests/app/core/texts_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// 32 hex digits each. Rows whose first field is not such a digest are left out, and upper-case
// digits are accepted, as the clipboard test shows.
const QString digestA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString digestB = QStringLiteral("fedcba9876543210fedcba9876543210");

class HashList : public DefaultTextsWithFolder
{
protected:
    HashList()
        : DefaultTextsWithFolder(QStringLiteral("hashlist"))
    {
    }
};

using sw::test::readBytes;

} // namespace

// Only the first and last rows are kept. An empty field, an error text, a 31-digit digest and
// names containing CR or LF are dropped, while a TAB inside a name is kept. Each kept line is
// digest, TAB, name, CR LF.
TEST_F(HashList, OnlyRowsWithADigestAreExported)
{
    const QList<HashListRow> rows = {
        {digestA, QStringLiteral("/d/a.txt")},
        {QString(), QStringLiteral("/d/pending.txt")},
        {QStringLiteral("Datei konnte nicht geöffnet werden"), QStringLiteral("/d/locked.txt")},
        {digestA.left(31), QStringLiteral("/d/short.txt")},
        // A name with a line break cannot stand on one line.
        {digestA, QStringLiteral("/d/two\nlines.txt")},
        {digestA, QStringLiteral("/d/carriage\rreturn.txt")},
        {digestB, QStringLiteral("/d/tab\there.txt")},
    };
    EXPECT_EQ(hashListText(rows),
              digestA + QStringLiteral("\t/d/a.txt\r\n") + digestB + QStringLiteral("\t/d/tab\there.txt\r\n"));
    // With no exportable row the text is empty, not a lone line end.
    EXPECT_EQ(hashListText({{QString(), QStringLiteral("/x")}}), QString());
}

TEST_F(HashList, FileStartsWithTheHeaderAndAnEmptyLine)
{
    const QString path = folder + QStringLiteral("/export.txt");
    const QDateTime now(QDate(2026, 12, 14), QTime(16, 5, 7));
    ASSERT_TRUE(
        writeHashListFile(path, {{digestA, QStringLiteral("/d/ä.txt")}, {QStringLiteral("Ausstehend"), "/d/b"}}, now));
    const QStringList lines = QString::fromUtf8(readBytes(path)).split(QStringLiteral("\r\n"));
    // Six parts: two comment lines, the time line, a blank line, the one digest row, and the empty
    // part after the final CR LF. The "Ausstehend" row is not a digest and is dropped.
    ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("; Bitte laden Sie")));
    // The time is written as two-digit day, month and year separated by dots, then hours, minutes
    // and seconds.
    EXPECT_EQ(lines.at(2), QStringLiteral("; 14.12.26 16:05:07"));
    EXPECT_EQ(lines.at(3), QString());
    EXPECT_EQ(lines.at(4), digestA + QStringLiteral("\t/d/ä.txt"));
    EXPECT_EQ(lines.at(5), QString()); // the last line ends with CR LF

    // No digests at all: the header only.
    ASSERT_TRUE(writeHashListFile(path, {{QString(), "/d/b"}}, now));
    // With nothing to export, the file is exactly the header, which itself ends in a blank line.
    EXPECT_EQ(readBytes(path), hashListHeader(now).toUtf8());
    EXPECT_TRUE(readBytes(path).endsWith("16:05:07\r\n\r\n"));
}

TEST_F(HashList, HeaderDropsTheOptionMarkAndTakesLfTemplates)
{
    // A template with bare LF: each LF becomes CR LF, <O> is removed, and a blank line follows.
    programState().texts.setCheckFileHeader(QStringLiteral("; eins\n; <datetime><O>\n"));
    EXPECT_EQ(hashListHeader(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("; eins\r\n; 02.01.26 03:04:05\r\n\r\n"));
}

TEST_F(HashList, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const QString path = folder + QStringLiteral("/export.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString error;
    // The target lies below a regular file, so nothing can be written there. The error text is
    // filled and the file blocking the path keeps its old content.
    EXPECT_FALSE(writeHashListFile(path + QStringLiteral("/below-a-file.txt"), {{digestA, "/a"}},
                                   QDateTime::currentDateTime(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(path), QByteArray("old"));
}

// The clipboard's text is the export file's entries, byte for byte: names
// beyond ASCII, a TAB in a name and a name that is not UTF-8 alike.
TEST_F(HashList, ClipboardTextIsTheExportFilesEntries)
{
    const QString path = folder + QStringLiteral("/export.txt");
    const QDateTime now(QDate(2026, 12, 14), QTime(16, 5, 7));
    const QList<HashListRow> rows = {
        {digestA, QStringLiteral("/d/ä €.txt")},
        {QString(), QStringLiteral("/d/pending.txt")},
        {digestB, QStringLiteral("/d/tab\there.txt")},
        {digestA.toUpper(), decodeFileName("/d/\xe4\xff.bin")},
    };
    ASSERT_TRUE(writeHashListFile(path, rows, now));
    const QByteArray file = readBytes(path);
    const QByteArray header = hashListHeader(now).toUtf8();
    ASSERT_TRUE(file.startsWith(header));
    const QByteArray entries = file.mid(header.size());
    // The file's body after the header equals the list text converted back to file-name bytes, so
    // the name that is not UTF-8 comes back as its original bytes. Three CR LF mark the three rows
    // with digests.
    EXPECT_EQ(encodeFileName(hashListText(rows)), entries);
    EXPECT_TRUE(entries.endsWith("\t/d/\xe4\xff.bin\r\n"));
    EXPECT_EQ(entries.count("\r\n"), 3);
}
