// The reader of whole check files and task files: what one pass over a
// file's bytes finds (the entries and their damage, the header's options, the
// root line, the task block) and where the reading stops (a line longer than
// any of a check file, a file cut inside its last line).

#include "app/core/checkfilereader.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Feeds byte strings through a QBuffer into checkfile::Reader and compares what one full pass
// reports against expected values, mostly from one table of rows. readAll drains the reader line
// by line and only afterwards copies the census, header options, root line and task block into a
// Found, so the reader's counts and flags are read once reading has stopped. kSum is a
// 32-character digest used as the digest of every entry line built here.
const QByteArray kSum = "0123456789abcdef0123456789abcdef";

// What the reader found in a whole file.
struct Found
{
    qint64 lines = 0;
    qint64 entries = 0;
    qint64 fromFirst = 0;
    qint64 damaged = 0;
    qint64 firstDamagedLine = 0;
    // The defaults true for subfolders and hidden are what the reader is expected to report when
    // no options line has set them; the "no header" and "an empty file" rows depend on this.
    bool subfolders = true;
    bool hidden = true;
    QString types;
    QByteArray root;
    QList<QByteArray> block;
    bool blockClosed = false;
    bool slash = false;
    bool backslash = false;
    bool fullPathsOnly = false;
    bool tooLong = false;
    bool cut = false;
};

// The loop must run until next returns false before the census is read, because the counts are
// only complete once the reading has ended; lines, when given, receives each line as the reader
// hands it out.
Found readAll(const QByteArray &bytes, QList<QByteArray> *lines = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    checkfile::Reader reader(buffer);
    QByteArrayView line;
    while (reader.next(line)) {
        if (lines)
            *lines << line.toByteArray();
    }
    // A memory buffer gives the reader no device error, so failed is expected to stay false in
    // every row.
    EXPECT_FALSE(reader.failed());
    const checkfile::EntryCensus &census = reader.census();
    Found found;
    found.lines = reader.lines();
    found.entries = census.entries();
    found.fromFirst = census.linesFromFirstEntry();
    found.damaged = census.damagedEntries();
    found.firstDamagedLine = census.firstDamagedLine();
    found.subfolders = reader.folderOptions().subfolders;
    found.hidden = reader.folderOptions().hidden;
    found.types = reader.fileTypes();
    found.root = reader.rootLine();
    // The block's lines are taken only when a block was found, so a file without one compares
    // against an empty list.
    found.block = reader.taskBlock().found() ? reader.taskBlock().lines() : QList<QByteArray>();
    found.blockClosed = reader.taskBlock().closed();
    found.slash = census.relativeWithSlash();
    found.backslash = census.relativeWithBackslash();
    found.fullPathsOnly = census.fullPathsOnly();
    found.tooLong = reader.tooLong();
    found.cut = reader.cutOff();
    return found;
}

// A CRLF follows every line including the last, which is why chopped(2) on a built file removes
// exactly the final line end.
QByteArray crLf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

} // namespace

// One pass over a whole file finds every section, whatever the file's
// damage; each row changes one thing of a good check file.
TEST(CheckFileReader, OnePassFindsEverySection)
{
    // Two comment lines and a blank line make three header lines; with root, blank, a and b the
    // good file has 3 + 4 = 7 lines.
    const QByteArray header = "; Pr\xc3\xbc" "fsummen\r\n; 05.03.26 14:07:09 -h\r\n\r\n";
    const QByteArray root = "root=\"/srv/data/\"";
    const QByteArray a = kSum + "\tsub/a.txt";
    const QByteArray b = kSum + "\tb.txt";
    const QByteArray good = header + crLf({root, "", a, b});
    Found base;
    base.lines = 7;
    base.entries = 2;
    // Counting from the first entry a to the end gives a and b, so 2.
    base.fromFirst = 2;
    base.subfolders = false;
    base.root = root;
    // sub/a.txt is a relative name with a slash, which sets this flag for the good file.
    base.slash = true;
    // Each row starts from base and changes only the fields its case alters, so a row states only
    // its differences from a good check file.
    const auto with = [&base](auto change) {
        Found found = base;
        change(found);
        return found;
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
        Found found;
    } table[] = {
        {"a good check file", good, base},
        {"LF alone ends lines too", QByteArray(good).replace("\r\n", "\n"), base},
        {"a CR inside a line stays in it",
         header + crLf({root, "", a, kSum + "\tb\rc.txt"}), base},
        {"the last line without its line end was cut", good.chopped(2), with([](Found &f) { f.cut = true; })},
        {"a damaged digest is counted and named by its line",
         header + crLf({root, "", a, kSum.left(31) + "g\tb.txt"}),
         with([](Found &f) { f.damaged = 1, f.firstDamagedLine = 7; })},
        {"an entry without a name is damaged", header + crLf({root, "", a, kSum + "\t"}),
         with([](Found &f) { f.damaged = 1, f.firstDamagedLine = 7; })},
        {"a digest that lost digits before the entries is damaged, not the first entry",
         header + crLf({root, "", kSum.left(31) + "\tz.txt", a, b}), with([](Found &f) {
             f.lines = 8, f.damaged = 1, f.firstDamagedLine = 6;
         })},
        {"a first entry with a TAB in its digest is damaged, not a header line",
         header + crLf({root, "", kSum.left(5) + "\tz.txt", a, b}), with([](Found &f) {
             f.lines = 8, f.damaged = 1, f.firstDamagedLine = 6;
         })},
        {"a line of types closes the header", QByteArray(header).insert(header.size() - 2, "; types=\"txt,pdf\"\r\n")
                                                  + crLf({root, "", a, b}),
         with([](Found &f) { f.lines = 8, f.types = QStringLiteral("txt,pdf"); })},
        {"a NUL byte in a name is part of the name", header + crLf({root, "", a, kSum + "\tb" + QByteArray(1, '\0')}),
         base},
        {"a NUL byte in a digest damages it",
         header + crLf({root, "", a, kSum.left(31) + QByteArray(1, '\0') + "\tb.txt"}),
         with([](Found &f) { f.damaged = 1, f.firstDamagedLine = 7; })},
        {"names that are no UTF-8 are entries as well", header + crLf({root, "", a, kSum + "\tb\xe4\xff.txt"}), base},
        {"a root line that is no UTF-8 keeps its bytes",
         header + crLf({"root=\"/srv/d\xe4t\"", "", a, b}),
         with([](Found &f) { f.root = "root=\"/srv/d\xe4t\""; })},
        {"a root line after the first entry is none", header + crLf({"", a, root, b}),
         with([](Found &f) { f.fromFirst = 3, f.root.clear(); })},
        {"backslashes and no slash in relative names", header + crLf({root, "", kSum + "\tsub\\a.txt", b}),
         with([](Found &f) { f.slash = false, f.backslash = true; })},
        {"full paths only", header + crLf({kSum + "\t/d/a.txt", kSum + "\t/d/b.txt"}), with([](Found &f) {
             // Three header lines and two entries make 5; absolute names give no relative slash
             // and no root line.
             f.lines = 5, f.root.clear(), f.slash = false, f.fullPathsOnly = true;
         })},
        {"a task block", header + crLf({"files=\"2\"   ", "name=\"n\"", "", kSum + "\t/d/a.txt", kSum + "\t/d/b.txt"}),
         with([](Found &f) {
             // Header 3, two block lines, a blank and two entries make 8 lines.
             f.lines = 8, f.root.clear(), f.slash = false, f.fullPathsOnly = true;
             // The block's lines keep their trailing spaces, and with the blank line after them
             // the block is reported closed.
             f.block = {"files=\"2\"   ", "name=\"n\""}, f.blockClosed = true;
         })},
        {"no header", crLf({a, b}), with([](Found &f) {
             // Without a header no options line sets subfolders, so it keeps the default true.
             f.lines = 2, f.subfolders = true, f.root.clear();
         })},
        {"an empty file", QByteArray(), Found()},
    };
    // Every field is compared in every row, so a change that alters any unexpected field fails the
    // row named by SCOPED_TRACE.
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const Found found = readAll(row.bytes);
        EXPECT_EQ(found.lines, row.found.lines);
        EXPECT_EQ(found.entries, row.found.entries);
        EXPECT_EQ(found.fromFirst, row.found.fromFirst);
        EXPECT_EQ(found.damaged, row.found.damaged);
        EXPECT_EQ(found.firstDamagedLine, row.found.firstDamagedLine);
        EXPECT_EQ(found.subfolders, row.found.subfolders);
        EXPECT_EQ(found.hidden, row.found.hidden);
        EXPECT_EQ(found.types, row.found.types);
        EXPECT_EQ(found.root, row.found.root);
        EXPECT_EQ(found.block, row.found.block);
        EXPECT_EQ(found.blockClosed, row.found.blockClosed);
        EXPECT_EQ(found.slash, row.found.slash);
        EXPECT_EQ(found.backslash, row.found.backslash);
        EXPECT_EQ(found.fullPathsOnly, row.found.fullPathsOnly);
        EXPECT_EQ(found.tooLong, row.found.tooLong);
        EXPECT_EQ(found.cut, row.found.cut);
    }
}

// The lines come without their line ends, a CR inside one kept; the last
// line of a file cut short is given as it stands.
TEST(CheckFileReader, LinesComeWithoutTheirEnds)
{
    QList<QByteArray> lines;
    readAll("; h\r\n\r\na\rb\nlast", &lines);
    // The bare CR between a and b stays in its line, and "last", which has no line end, is still
    // given.
    EXPECT_EQ(lines, (QList<QByteArray>{"; h", "", "a\rb", "last"}));
}

// No line longer than any of a check file is held: the reading ends there,
// after the lines before it; a line of the longest length is read.
TEST(CheckFileReader, ALineLongerThanAnyOfACheckFileEndsTheReading)
{
    const QByteArray head = "; h\r\n\r\n" + kSum + "\ta.txt\r\n";
    // 32 digest bytes, one TAB and kMaxLineBytes - 33 bytes of x make a line of exactly
    // kMaxLineBytes; one more x in the next case goes over.
    const QByteArray longest = kSum + "\t" + QByteArray(checkfile::kMaxLineBytes - 33, 'x');
    // Both line ends are tried, so the limit applies to the line without its end.
    for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n")}) {
        SCOPED_TRACE(end.size());
        const Found fits = readAll(head + longest + end + kSum + "\tb.txt\r\n");
        EXPECT_FALSE(fits.tooLong);
        // The three entries are a, the longest line and b.
        EXPECT_EQ(fits.entries, 3);
        const Found over = readAll(head + longest + "x" + end + kSum + "\tb.txt\r\n");
        EXPECT_TRUE(over.tooLong);
        // Reading stops at the long line: "; h", the blank line and a are the 3 lines read, with a
        // the only entry.
        EXPECT_EQ(over.lines, 3);
        EXPECT_EQ(over.entries, 1);
    }
}

// What a line decided stays: a later root line or option mark changes
// nothing, and the entries begin at the first entry line.
TEST(CheckFileReader, WhatALineDecidedStays)
{
    // A reader made without a device is fed lines one at a time through take.
    checkfile::Reader reader;
    reader.take("; h -s");
    EXPECT_TRUE(reader.folderOptionsKnown());
    reader.take("root=\"/a/\"");
    reader.take("root=\"/b/\"");
    // The later -n mark leaves the options set by -s: subfolders true and hidden false.
    reader.take("; later -n");
    EXPECT_EQ(reader.rootLine(), "root=\"/a/\"");
    EXPECT_TRUE(reader.folderOptions().subfolders);
    EXPECT_FALSE(reader.folderOptions().hidden);
    // Root lines and header lines do not begin the entries; only the entry line below does.
    EXPECT_FALSE(reader.entriesBegun());
    reader.take(kSum + "\ta");
    EXPECT_TRUE(reader.entriesBegun());
}
