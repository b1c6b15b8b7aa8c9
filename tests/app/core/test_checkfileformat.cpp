// The rules of the check file: which line is an entry, a root line, the
// header's folder options, where a task file's block stands, the count of a
// task file and the paths no system file can have.

#include "app/core/checkfileformat.h"
#include "app/core/checkfilereader.h"
#include "app/core/textcodec.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

const QByteArray kDigest = "0123456789abcdef0123456789abcdef";

QByteArray repeated(const char *piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// One rule, whether the line is given as bytes or as the text they read as:
// the first TAB follows exactly 32 characters of the line as read (UTF-8 when
// the line is valid UTF-8, else Windows-1252, a byte a character).
TEST(CheckFileFormat, FirstTabFollowsExactlyThirtyTwoCharacters)
{
    const struct
    {
        const char *name;
        QByteArray line;
        bool entry;
    } table[] = {
        {"digest, TAB, path", kDigest + "\tsub/a.txt", true},
        {"any 32 characters", repeated("x", 32) + "\ta", true},
        {"an empty path", kDigest + "\t", true},
        {"the first TAB decides", kDigest + "\tpath\twith tab", true},
        {"31 characters", kDigest.left(31) + "\ta", false},
        {"33 characters", kDigest + "0\ta", false},
        {"no TAB", kDigest + " a", false},
        {"a TAB first", "\t" + kDigest, false},
        // 32 characters of two bytes each: 64 bytes, 32 characters.
        {"32 characters in 64 bytes of UTF-8", repeated("\xc3\xa4", 32) + "\ta", true},
        // 32 bytes, but 16 characters.
        {"32 bytes of UTF-8 that are 16 characters", repeated("\xc3\xa4", 16) + "\ta", false},
        {"32 characters beyond the first plane", repeated("\xf0\x9f\x98\x80", 32) + "\ta", true},
        // Not valid UTF-8: Windows-1252, one character a byte.
        {"32 bytes of Windows-1252", repeated("\xe4", 32) + "\t\xe4.txt", true},
        {"64 bytes of Windows-1252", repeated("\xe4", 64) + "\ta", false},
    };
    for (const auto &row : table) {
        EXPECT_EQ(checkfile::isEntryBytes(row.line), row.entry) << row.name;
        EXPECT_EQ(checkfile::isEntryLine(decodeAnsiText(row.line)), row.entry) << row.name;
    }
}

// A root line is known by its key; it is whole when its closing quote ends
// it: any other root line is damage of the file, never a root.
TEST(CheckFileFormat, RootLineIsKnownOnlyInItsExactShape)
{
    const struct
    {
        QString line;
        bool root;
        bool whole = root;
    } table[] = {
        {QStringLiteral("root=\"/data/\""), true},
        {QStringLiteral("  Root=\"/data/\"  "), true},
        {QStringLiteral("ROOT=\"relative/\""), true},
        {QStringLiteral("root= \"/data/\""), false},
        {QStringLiteral("root=/data/"), false},
        {QStringLiteral("; root=\"/data/\""), false},
        {QStringLiteral("root=\"/da\tta/\""), false},
        {QStringLiteral("root=\"/T/\"xyz"), true, false},
        {QStringLiteral("root=\"/T/"), true, false},
        {QStringLiteral("root=\""), true, false},
        {QStringLiteral("root=\"/T/\"") + QString(64, QChar(0)), true, false},
        {QStringLiteral("root=\"/a\"b/\""), true, true},
    };
    for (const auto &row : table) {
        EXPECT_EQ(checkfile::isRootLine(row.line), row.root) << row.line.toStdString();
        EXPECT_EQ(checkfile::isWholeRootLine(row.line), row.whole) << row.line.toStdString();
    }
}

TEST(CheckFileFormat, CheckFileShapeAndFullPaths)
{
    EXPECT_TRUE(checkfile::looksLikeCheckFile("; header", QString::fromLatin1(kDigest + "\ta")));
    EXPECT_FALSE(checkfile::looksLikeCheckFile("header", QString::fromLatin1(kDigest + "\ta")));
    EXPECT_FALSE(checkfile::looksLikeCheckFile("; header", QStringLiteral("; header")));
    EXPECT_TRUE(checkfile::isFullPath(u"/data/a.txt"));
    EXPECT_FALSE(checkfile::isFullPath(u"data/a.txt"));
    EXPECT_FALSE(checkfile::isFullPath(u"C:\\data\\a.txt"));
}

// The header's last option mark decides; the search ends at the first empty
// line after a header line and after 50 lines.
TEST(CheckFileFormat, FolderOptionsFromTheHeader)
{
    const struct
    {
        const char *name;
        QStringList lines;
        bool subfolders, hidden;
        QString types = QString(); // null: no line of types
    } table[] = {
        {"no mark", {"; eins", "; 05.03.26 14:07:09", "", "x"}, true, true},
        // A check file made for chosen types names them on a header line.
        {"types after the mark", {"; eins", "; 05.03.26 14:07:09 -s", "; types=\"pdf,txt\"", ""}, true, false,
         QStringLiteral("pdf,txt")},
        {"types without a mark", {"; eins", "; 05.03.26 14:07:09", "; types=\"pdf\"", "", "; -n"}, true, true,
         QStringLiteral("pdf")},
        {"types whose last ends in -n are no mark", {"; 05.03.26", "; TYPES=\"a-n\""}, true, true,
         QStringLiteral("a-n")},
        {"types after the header's end", {"; eins", "", "; types=\"pdf\""}, true, true},
        {"a line of types without its closing quote", {"; eins", "; types=\"pdf", ""}, true, true},
        {"-s", {"; eins", "; 05.03.26 14:07:09 -s", ""}, true, false},
        {"-h", {"; 05.03.26 14:07:09 -h"}, false, true},
        {"-N in upper case", {"; 05.03.26 14:07:09 -N"}, false, false},
        {"a header line of 4 characters is no mark", {"; -n", ""}, true, true},
        {"a line without ; is no mark", {"; eins", "text -n"}, true, true},
        {"after the header's empty line", {"; eins", "", "; later -n"}, true, true},
        {"an empty line before any header line", {"", "; eins -s"}, true, false},
        {"4 characters in 5 bytes are no mark", {QStringLiteral(";\u00e4-s")}, true, true},
    };
    for (const auto &row : table) {
        checkfile::Reader reader;
        for (const QString &line : row.lines) {
            reader.take(line.toUtf8());
            if (reader.folderOptionsKnown() && reader.fileTypesKnown())
                break;
        }
        EXPECT_EQ(reader.folderOptions().subfolders, row.subfolders) << row.name;
        EXPECT_EQ(reader.folderOptions().hidden, row.hidden) << row.name;
        EXPECT_EQ(reader.fileTypes(), row.types) << row.name;
        EXPECT_EQ(reader.fileTypes().isNull(), row.types.isNull()) << row.name;
    }

    checkfile::Reader longHeader;
    int taken = 0;
    while (taken < 60) {
        longHeader.take("; line");
        if (longHeader.folderOptionsKnown())
            break;
        ++taken;
    }
    EXPECT_EQ(taken, 49) << "the 50th line is the last one read";
    longHeader.take("; 05.03.26 14:07:09 -n");
    EXPECT_TRUE(longHeader.folderOptionsKnown());
    EXPECT_TRUE(longHeader.folderOptions().subfolders && longHeader.folderOptions().hidden);
}

// A block found is closed by an empty line or an entry; a block the file
// ends inside was cut short.
TEST(CheckFileFormat, TaskBlockIsFoundAfterTheHeader)
{
    using checkfile::Reader;
    using checkfile::TaskBlock;
    const QByteArray entry = kDigest + "\t/data/a.txt";
    const struct
    {
        const char *name;
        bool checkFileShape;
        QList<QByteArray> lines;
        bool found;
        QList<QByteArray> block;
        bool closed = true;
    } table[] = {
        {"a task file", true, {"; h", "", "files=\"2\"   ", "name=\"n\"", "", entry}, true,
         {"files=\"2\"   ", "name=\"n\""}},
        {"a root line before the block", true, {"; h", "", "root=\"/d/\"", "FILES=\"1\"", "", entry}, true,
         {"FILES=\"1\""}},
        {"a block ended by an entry", true, {"; h", "", "files=\"1\"", entry}, true, {"files=\"1\""}},
        {"a plain check file", true, {"; h", "", entry, "files=\"1\""}, false, {}},
        {"a task file without entries", false, {"; h", "", "files=\"0\"", "name=\"n\"", ""}, true,
         {"files=\"0\"", "name=\"n\""}},
        {"no header line first", false, {"files=\"0\"", "", "files=\"0\""}, false, {}},
        {"an entry after the block of a file of another shape", false, {"; h", "", "files=\"1\"", "", entry}, false,
         {"files=\"1\""}},
        {"a block line before the header ended", true, {"; h", "files=\"1\"", "", entry}, false, {}},
        {"the file ends after a location", false, {"; h", "", "files=\"0\"", "location=(name=\"/d/\")"}, true,
         {"files=\"0\"", "location=(name=\"/d/\")"}, false},
        {"the file ends inside the block", false, {"; h", "", "files=\"0\"", "name=\"n"}, true,
         {"files=\"0\"", "name=\"n"}, false},
    };
    for (const auto &row : table) {
        Reader reader(row.checkFileShape ? Reader::Shape::checkFile : Reader::Shape::other);
        const TaskBlock &block = reader.taskBlock();
        for (qsizetype i = 0; i < row.lines.size() && block.step() == TaskBlock::More; ++i)
            reader.take(row.lines.at(i));
        EXPECT_EQ(block.step() != TaskBlock::NotTaskFile && block.found(), row.found) << row.name;
        // The block is found only in a file that can be a task file.
        EXPECT_EQ(block.found(), row.found) << row.name;
        if (row.found) {
            EXPECT_EQ(block.lines(), row.block) << row.name;
            EXPECT_EQ(block.closed(), row.closed) << row.name;
        }
    }
}

// A task file's count is written over the block's first line in place: the
// blanks behind it stay, and nothing else moves.
TEST(CheckFileFormat, CountIsWrittenIntoTheBlock)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    checkfile::Writer writer(buffer);
    ASSERT_TRUE(writer.header(QStringLiteral("; kopf\n; <datetime><O>\n"), QStringLiteral(" -s"),
                              QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))));
    ASSERT_TRUE(writer.taskBlock(checkfile::blockCountLine() + QStringLiteral("\r\nname=\"n\"\r\n")));
    ASSERT_TRUE(writer.entry(QString::fromLatin1(kDigest), u"/d/ä"));
    ASSERT_TRUE(writer.count(123));
    ASSERT_TRUE(writer.entry(QString::fromLatin1(kDigest), u"/d/b"));
    EXPECT_EQ(buffer.data(), "; kopf\r\n; 05.03.26 14:07:09 -s\r\n\r\n"
                             "files=\"123\"       \r\nname=\"n\"\r\n\r\n"
                             + kDigest + "\t/d/\xc3\xa4\r\n" + kDigest + "\t/d/b\r\n");

    // Without a block there is no count to write.
    QBuffer plain;
    ASSERT_TRUE(plain.open(QIODevice::ReadWrite));
    checkfile::Writer plainWriter(plain);
    ASSERT_TRUE(plainWriter.rootLine(QStringLiteral("/d/")));
    ASSERT_TRUE(plainWriter.count(5));
    EXPECT_EQ(plain.data(), "root=\"/d/\"\r\n\r\n");
}

// An entry written from its path's bytes is the line written from its path's
// text, whatever the digest's text holds.
TEST(CheckFileFormat, AnEntryFromAPathsBytesIsTheLineOfItsText)
{
    const struct
    {
        QString digest;
        QByteArray line;
    } rows[] = {
        {QString::fromLatin1(kDigest), kDigest + "\t/d/\xc3\xa4 b\r\n"},
        {QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"), "D41D8CD98F00B204E9800998ECF8427E\t/d/\xc3\xa4 b\r\n"},
        {QStringLiteral("\u00e4bc"), "\xc3\xa4" "bc\t/d/\xc3\xa4 b\r\n"},
        {QStringLiteral("ab\u00e4"), "ab\xc3\xa4\t/d/\xc3\xa4 b\r\n"},
        {QString(), "\t/d/\xc3\xa4 b\r\n"},
    };
    const QString path = QStringLiteral("/d/\u00e4 b");
    for (const auto &row : rows) {
        QBuffer byText;
        QBuffer byBytes;
        ASSERT_TRUE(byText.open(QIODevice::WriteOnly));
        ASSERT_TRUE(byBytes.open(QIODevice::WriteOnly));
        checkfile::Writer textWriter(byText);
        checkfile::Writer bytesWriter(byBytes);
        // Twice: the second line is laid out where the first one was.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(textWriter.entry(row.digest, QStringView(path)));
            ASSERT_TRUE(bytesWriter.entry(row.digest, QByteArrayView(path.toUtf8())));
        }
        EXPECT_EQ(byText.data(), row.line + row.line) << row.line.constData();
        EXPECT_EQ(byBytes.data(), row.line + row.line) << row.line.constData();
    }
}

TEST(CheckFileFormat, PathsLongerThanAnyOnTheSystem)
{
    const struct
    {
        const char *name;
        QString path;
        bool tooLong;
    } table[] = {
        {"4096 bytes", QString(4096, QLatin1Char('a')), false},
        {"4097 bytes", QString(4097, QLatin1Char('a')), true},
        {"2048 characters of two bytes", QString(2048, QChar(0xe4)), false},
        {"2049 characters of two bytes", QString(2049, QChar(0xe4)), true},
        {"1365 characters of three bytes", QString(1365, QChar(0x20ac)), false},
        {"the same and one byte more", QString(1365, QChar(0x20ac)) + QLatin1Char('a'), false},
        {"the same and two bytes more", QString(1365, QChar(0x20ac)) + QStringLiteral("ab"), true},
        // The bytes of a name that is not UTF-8, one character each.
        {"4096 kept bytes", decodeFileName(QByteArray(4096, '\xe4')), false},
        {"4097 kept bytes", decodeFileName(QByteArray(4097, '\xe4')), true},
        {"1024 characters of four bytes", QString::fromUtf8(repeated("\xf0\x9f\x98\x80", 1024)), false},
        {"1024 characters of four bytes and one more", QString::fromUtf8(repeated("\xf0\x9f\x98\x80", 1024) + "a"),
         true},
    };
    for (const auto &row : table) {
        EXPECT_EQ(checkfile::isPathTooLong(row.path), row.tooLong) << row.name;
        EXPECT_EQ(checkfile::shownPath(row.path) == row.path, !row.tooLong) << row.name;
    }

    const QString giant = QStringLiteral("/data/") + QString(1 << 20, QLatin1Char('x'));
    const QString shown = checkfile::shownPath(giant);
    EXPECT_LT(shown.size(), 200);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/data/xxx")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("(1048582 Bytes)"))) << shown.toStdString();
}

// The one split of an entry line: at its first TAB, the digest before it and
// the path after it as they stand; read where the path points, and written
// back to the bytes it was read from, whatever its bytes are.
TEST(CheckFileFormat, EntryLineGrammar)
{
    const QString base = QStringLiteral("/check/folder/");
    const struct
    {
        const char *name;
        QByteArray line;
        bool hasTab, startsEntries;
        QByteArray digest, path;
        QString pointsTo;
    } table[] = {
        {"a valid line", kDigest + "\tsub/a.txt", true, true, kDigest, "sub/a.txt", base + "sub/a.txt"},
        {"a full path", kDigest + "\t/srv/data/s.txt", true, true, kDigest, "/srv/data/s.txt",
         QStringLiteral("/srv/data/s.txt")},
        {"31 characters and a TAB", kDigest.left(31) + "\ta.txt", true, false, kDigest.left(31), "a.txt",
         base + "a.txt"},
        {"a TAB in the path", kDigest + "\tname\twith tab", true, true, kDigest, "name\twith tab",
         base + "name\twith tab"},
        {"no TAB", kDigest + " a.txt", false, false, "", "", QString()},
        {"an empty path", kDigest + "\t", true, true, kDigest, "", base},
        {"a relative path made on Windows", kDigest + "\tsub\\a.txt", true, true, kDigest, "sub\\a.txt",
         base + "sub\\a.txt"},
        // A name that is not UTF-8 keeps its bytes, relative or full.
        {"non-UTF-8 bytes, relative", kDigest + "\tsub/\xe4\xff.txt", true, true, kDigest, "sub/\xe4\xff.txt",
         base + decodeFileName("sub/\xe4\xff.txt")},
        {"non-UTF-8 bytes, full", kDigest + "\t/d/\xe4\xff.txt", true, true, kDigest, "/d/\xe4\xff.txt",
         decodeFileName("/d/\xe4\xff.txt")},
        // "./", "//" and "/./" point where the file system leads them; the
        // text stays as written.
        {"./ and //", kDigest + "\t./sub//a.txt", true, true, kDigest, "./sub//a.txt", base + "sub/a.txt"},
        {".//", kDigest + "\t.//a.txt", true, true, kDigest, ".//a.txt", base + "a.txt"},
        {"/./ and // in a full path", kDigest + "\t/srv/./data//s.txt", true, true, kDigest, "/srv/./data//s.txt",
         QStringLiteral("/srv/data/s.txt")},
        {"names beginning with dots", kDigest + "\t.h/..x/.y", true, true, kDigest, ".h/..x/.y", base + ".h/..x/.y"},
        {"..", kDigest + "\t../up/./a.txt", true, true, kDigest, "../up/./a.txt", base + "../up/a.txt"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const QString text = decodeFileName(row.line);
        const checkfile::EntryLine entry = checkfile::Reader::entry(text);
        EXPECT_EQ(entry.hasTab, row.hasTab);
        EXPECT_EQ(checkfile::isEntryBytes(row.line), row.startsEntries);
        EXPECT_EQ(encodeFileName(entry.digest), row.digest);
        EXPECT_EQ(encodeFileName(entry.path), row.path);
        if (!row.hasTab)
            continue;
        EXPECT_EQ(checkfile::entryPath(base, entry.path), row.pointsTo);
        // Written back, the line is the bytes it was read from, in both forms.
        QByteArray written;
        checkfile::appendEntry(written, entry.digest, entry.path);
        EXPECT_EQ(written, row.line + "\r\n");
        EXPECT_EQ(encodeFileName(checkfile::entryText(entry.digest, entry.path)), row.line + "\r\n");
    }
}

// Whether a check file is a list of full paths is asked of every entry, not
// of one: a full path among relative entries, wherever it stands, leaves the
// file one of a folder.
TEST(CheckFileFormat, EntryCensusCountsEveryEntry)
{
    const QByteArray relative = kDigest + "\tsub/a.txt";
    const QByteArray full = kDigest + "\t/srv/data/s.txt";
    const struct
    {
        const char *name;
        QList<QByteArray> lines;
        qint64 entries, linesFromFirst;
        bool fullPathsOnly;
    } table[] = {
        {"relative entries", {"; h", "", relative, relative}, 2, 2, false},
        {"full paths only", {"; h", "", full, full}, 2, 2, true},
        {"a full path last among relative ones", {"; h", "", relative, relative, full}, 3, 3, false},
        {"a full path first among relative ones", {"; h", "", full, relative, relative}, 3, 3, false},
        {"a full path between relative ones", {"; h", "", relative, full, relative}, 3, 3, false},
        {"no entries", {"; h", "", "files=\"5\""}, 0, 0, false},
        // Before the entries a line with a TAB is no entry; among them a
        // line without one is passed over but is a line of the progress.
        {"a TAB line before the entries", {"; h\tx", "", "x\t/a", full}, 1, 1, true},
        {"a line without a TAB among the entries", {"; h", "", full, "stray", full}, 2, 3, true},
        {"a short digest among the entries is still an entry", {"; h", "", full, "abc\trel.txt"}, 2, 2, false},
        {"non-UTF-8 bytes", {"; h", "", kDigest + "\t/\xe4\xff"}, 1, 1, true},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        checkfile::Reader reader;
        for (const QByteArray &line : row.lines)
            reader.take(line);
        const checkfile::EntryCensus &census = reader.census();
        EXPECT_EQ(census.entries(), row.entries);
        EXPECT_EQ(census.linesFromFirstEntry(), row.linesFromFirst);
        EXPECT_EQ(census.fullPathsOnly(), row.fullPathsOnly);
    }
}

// An entry is damaged when its digest is not 32 hexadecimal digits (either
// case) or it names no file: the same answer from the line's text and from
// its bytes, as the census counts them (with the first damaged line).
TEST(CheckFileFormat, DamagedEntriesAreToldByTheirDigestAndName)
{
    using checkfile::EntryDamage;
    const struct
    {
        const char *name;
        QByteArray line;
        EntryDamage damage;
        qsizetype characters; // of the digest
        QString firstNonHex;
    } table[] = {
        {"lower case", kDigest + "\ta.txt", EntryDamage::none, 32, QString()},
        {"upper case", kDigest.toUpper() + "\ta.txt", EntryDamage::none, 32, QString()},
        {"mixed case", "0123456789ABCDEF0123456789abcdef\ta.txt", EntryDamage::none, 32, QString()},
        {"a g", kDigest.left(10) + "g" + kDigest.mid(11) + "\ta.txt", EntryDamage::digestNotHex, 32,
         QStringLiteral("g")},
        {"a blank", kDigest.left(31) + " \ta.txt", EntryDamage::digestNotHex, 32, QStringLiteral(" ")},
        {"an ä in UTF-8", kDigest.left(31) + "\xc3\xa4\ta.txt", EntryDamage::digestNotHex, 32, QStringLiteral("ä")},
        {"a byte that is no UTF-8", kDigest.left(31) + "\xe4\ta.txt", EntryDamage::digestNotHex, 32,
         QStringLiteral("ä")},
        {"31 digits", kDigest.left(31) + "\ta.txt", EntryDamage::digestLength, 31, QString()},
        {"15 digits", kDigest.left(15) + "\ta.txt", EntryDamage::digestLength, 15, QString()},
        {"33 digits", kDigest + "0\ta.txt", EntryDamage::digestLength, 33, QString()},
        {"no digest", "\ta.txt", EntryDamage::digestLength, 0, QString()},
        // 32 bytes, 31 characters: the ä is what is wrong, not a count.
        {"30 digits and an ä", kDigest.left(30) + "\xc3\xa4\ta.txt", EntryDamage::digestNotHex, 31, QStringLiteral("ä")},
        {"15 digits and a g", kDigest.left(14) + "g\ta.txt", EntryDamage::digestNotHex, 15, QStringLiteral("g")},
        {"a character beyond the first plane", kDigest.left(31) + "\xf0\x9f\x98\x80\ta.txt", EntryDamage::digestNotHex,
         32, QString::fromUtf8("\xf0\x9f\x98\x80")},
        // A line that is no UTF-8 (its name) is read byte for byte, its digest too.
        {"30 digits and the bytes of an ä, the name no UTF-8", kDigest.left(30) + "\xc3\xa4\ta\xff.txt",
         EntryDamage::digestNotHex, 32, QStringLiteral("Ã")},
        {"no name", kDigest + "\t", EntryDamage::noName, 32, QString()},
        {"no name, no digest", "\t", EntryDamage::digestLength, 0, QString()},
        {"a blank for a name", kDigest + "\t ", EntryDamage::none, 32, QString()},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const QString text = isValidUtf8(row.line) ? QString::fromUtf8(row.line) : fromWindows1252(row.line);
        const checkfile::EntryLine entry = checkfile::Reader::entry(text);
        EXPECT_EQ(checkfile::entryDamage(entry.digest, entry.path), row.damage);
        EXPECT_EQ(entry.damage, row.damage);
        EXPECT_EQ(checkfile::entryDamage(row.line), row.damage);
        EXPECT_EQ(checkfile::digestCharacters(entry.digest), row.characters);
        EXPECT_EQ(checkfile::firstNonHexCharacter(entry.digest).toString(), row.firstNonHex);

        checkfile::Reader reader;
        for (const QByteArray &line : {QByteArray("; h"), QByteArray(), kDigest + "\tfirst", row.line, row.line})
            reader.take(line);
        const checkfile::EntryCensus &census = reader.census();
        EXPECT_EQ(census.entries(), 3);
        EXPECT_EQ(census.damagedEntries(), row.damage == EntryDamage::none ? 0 : 2);
        EXPECT_EQ(census.firstDamagedLine(), row.damage == EntryDamage::none ? 0 : 4);
        EXPECT_EQ(census.firstDamagedBytes(), row.damage == EntryDamage::none ? QByteArray() : row.line);
    }
}

// Before the first entry, a line holding a TAB is a header line (";"), a
// root line (root=", any case, blanks before it) or an entry; an entry whose
// digest is not 32 characters is damaged, whatever its length; it does not
// start the entries.
TEST(CheckFileFormat, ALineBeforeTheEntriesHoldingATabIsAHeaderOrRootLineOrAnEntry)
{
    const struct
    {
        const char *name;
        QByteArray line;
        bool damaged;
    } table[] = {
        {"31 digits", kDigest.left(31) + "\ta.txt", true},
        {"8 digits", kDigest.left(8) + "\ta.txt", true},
        {"7 digits", kDigest.left(7) + "\ta.txt", true},
        {"5 digits, a TAB in place of the sixth", kDigest.left(5) + "\t" + kDigest.mid(6) + "\ta.txt", true},
        {"no digest", "\ta.txt", true},
        {"33 digits", kDigest + "0\ta.txt", true},
        {"64 digits", kDigest + kDigest + "\ta.txt", true},
        {"65 digits", kDigest + kDigest + "0\ta.txt", true},
        {"32 digits: an entry", kDigest + "\ta.txt", false},
        {"a word", "Pr\xc3\xbc" "fsummen\tx", true},
        {"31 characters with a g", kDigest.left(30) + "g\ta.txt", true},
        {"a header line", "; made\tby", false},
        {"a root line", "root=\"/da\tta/\"", false},
        {"a root line in capitals after blanks", "  ROOT=\"/da\tta/\"", false},
        {"root= without its quote", "root=/da\tta/", true},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(checkfile::isDamagedEarlyEntry(row.line), row.damaged);
        EXPECT_EQ(checkfile::isDamagedEarlyEntry(QStringView(QString::fromUtf8(row.line))), row.damaged);
        checkfile::Reader reader;
        for (const QByteArray &line : {QByteArray("; h"), QByteArray(), row.line, kDigest + "\tb.txt"})
            reader.take(line);
        const checkfile::EntryCensus &census = reader.census();
        EXPECT_EQ(census.entries(), row.line.startsWith(kDigest + '\t') ? 2 : 1);
        EXPECT_EQ(census.damagedEntries(), row.damaged ? 1 : 0);
        EXPECT_EQ(census.firstDamagedLine(), row.damaged ? 3 : 0);
    }
}

// A stored digest matches a fresh one in either case of its hex digits, and
// only then: characters that merely share a bit with a letter, other lengths
// and characters beyond ASCII are told apart as the full comparison tells them.
TEST(CheckFileFormat, StoredDigestMatchesInEitherCaseOnly)
{
    const QString fresh = QStringLiteral("0123456789abcdef0123456789abcdef");
    struct Case
    {
        QString stored;
        QString fresh;
        bool same;
    };
    const Case cases[] = {
        {fresh, fresh, true},
        {fresh.toUpper(), fresh, true},
        {QStringLiteral("0123456789AbCdEf0123456789aBcDeF"), fresh, true},
        {QStringLiteral("0123456789abcdef0123456789abcdee"), fresh, false},
        {QStringLiteral("0123456789abcdef0123456789abcde"), fresh, false},
        {QStringLiteral("0123456789abcdef0123456789abcdef0"), fresh, false},
        // '@' and '`', '[' and '{', '0' and DLE differ in the case bit alone.
        {QStringLiteral("@"), QStringLiteral("`"), false},
        {QStringLiteral("["), QStringLiteral("{"), false},
        {QStringLiteral("0"), QString(QChar(0x10)), false},
        {QStringLiteral("Z"), QStringLiteral("z"), true},
        // Beyond ASCII: folded as such (the Kelvin sign folds to k).
        {QString(QChar(0x212A)), QStringLiteral("k"), true},
        {QStringLiteral("\u00c4bc"), QStringLiteral("\u00e4BC"), true},
        {QStringLiteral("\u00c4bc"), QStringLiteral("\u00e4BD"), false},
        {QString(), QString(), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(checkfile::sameDigest(c.stored, c.fresh), c.same) << c.stored.toStdString() << " / "
                                                                    << c.fresh.toStdString();
        EXPECT_EQ(checkfile::sameDigest(c.fresh, c.stored), c.same) << c.fresh.toStdString() << " / "
                                                                    << c.stored.toStdString();
    }
}
