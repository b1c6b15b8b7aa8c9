/*
 * Tests hash list export and the grid view of a FileHashList. The list holds rows that each have a
 * path and then a digest, a pending or processing state, or a failure. A FileHashGridView ties the
 * list to a grid so that changes to the list and sorts in the grid show in both. saveHashList
 * writes only the rows that have digests, as "digest TAB path" lines ending in CR LF, in the
 * list's current order. It writes either to a file with a commented header and the fake clock's
 * time, or to the clipboard without a header.
 */
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/core/filehashlist.h"
#include "app/ui/common/filegrids.h"
#include "app/ui/common/hashlist_ui.h"
#include "app/ui/common/imagelist.h"
#include "tests/app/core/texts_fixture.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>

#include <QDir>
#include <QFile>

namespace {

// Two different digests let the order of the exported rows be seen.
const QString digestA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString digestB = QStringLiteral("fedcba9876543210fedcba9876543210");

// The single-file page's grid columns.
void setUpColumns(tessellink::Grid &grid)
{
    // Column 0 shows the file name, column 1 shows the status or progress, and column 2 shows the
    // digest or a state text.
    grid.AddColumn(QStringLiteral("Datei"), 3200);
    grid.AddColumn(QStringLiteral("Status"), 1200, 4, 4);
    grid.AddColumn(QStringLiteral("MD5 Prüfsumme"), 3200);
}

// The single-file page's list with a hashed, a pending, a hashed and a
// failed file.
void fill(FileHashList &files)
{
    // Rows 0 and 2 get digests, row 1 stays pending and row 3 fails, so an export holds only b.txt
    // and "a b.txt".
    files.append({QStringLiteral("/d/b.txt"), QStringLiteral("/d/c.txt"), QStringLiteral("/d/a b.txt"),
                  QStringLiteral("/d/x.txt")});
    files.setDigest(0, digestB);
    files.setDigest(2, digestA);
    files.setFailed(3);
}

class HashListUi : public DefaultTextsWithFolder
{
protected:
    HashListUi()
        : DefaultTextsWithFolder(QStringLiteral("hashlist_ui"))
    {
    }
};

} // namespace

TEST_F(HashListUi, FileHoldsTheHeaderAndTheHashedRowsInGridOrder)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(16, 5, 7)));
    tessellink::Grid grid;
    setUpColumns(grid);
    ImageList images;
    FileHashList files;
    new FileHashGridView(grid, files, images);
    fill(files);
    const QString path = folder + QStringLiteral("/liste.txt");
    QString error;
    ASSERT_TRUE(saveHashList(path, files, false, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // The lines are three header comments, a blank line and two rows; the CR LF at the end leaves
    // a seventh, empty element after the split.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("; MD5 Prüfsummen")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("; Bitte laden Sie")));
    // The time comes from the fake clock, 14 Dec 2026 16:05:07, written as dd.MM.yy hh:mm:ss.
    EXPECT_EQ(lines.at(2), QStringLiteral("; 14.12.26 16:05:07"));
    EXPECT_EQ(lines.at(3), QString());
    EXPECT_EQ(lines.at(4), digestB + QStringLiteral("\t/d/b.txt"));
    EXPECT_EQ(lines.at(5), digestA + QStringLiteral("\t/d/a b.txt"));
    EXPECT_EQ(lines.at(6), QString());
    EXPECT_TRUE(grid.Redraw());
}

TEST_F(HashListUi, ClipboardGetsTheRowsWithoutHeader)
{
    sw::test::FakeClipboard clipboard;
    FileHashList files;
    fill(files);
    // An empty path together with the clipboard flag writes the rows to the clipboard, with no
    // header.
    ASSERT_TRUE(saveHashList(QString(), files, true));
    EXPECT_EQ(clipboard.text(),
              digestB + QStringLiteral("\t/d/b.txt\r\n") + digestA + QStringLiteral("\t/d/a b.txt\r\n"));

    // An empty list leaves the clipboard as it was; rows without digests give an empty text.
    FileHashList empty;
    fill(empty);
    empty.clear();
    // A list cleared after filling is empty, so the save succeeds and leaves the clipboard's
    // earlier text in place.
    ASSERT_TRUE(saveHashList(QString(), empty, true));
    EXPECT_FALSE(clipboard.text().isEmpty());
    FileHashList pending;
    pending.append({QStringLiteral("/d/c.txt")});
    // A single pending row has no digest, so the clipboard gets an empty text.
    ASSERT_TRUE(saveHashList(QString(), pending, true));
    EXPECT_EQ(clipboard.text(), QString());
}

TEST_F(HashListUi, FailureIsReturnedWithAText)
{
    FileHashList files;
    fill(files);
    QString error;
    // A missing parent folder makes the save fail, and the reason is put in error.
    EXPECT_FALSE(saveHashList(folder + QStringLiteral("/missing/liste.txt"), files, false, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The grid shows each row's state, and a sort by a column header is the
// order the list is exported in, each row keeping its own digest and path.
TEST_F(HashListUi, TheGridShowsTheListAndTheExportFollowsTheOrderShown)
{
    sw::test::FakeClipboard clipboard;
    tessellink::Grid grid;
    setUpColumns(grid);
    ImageList images;
    grid.setImageList(&images);
    FileHashList files;
    new FileHashGridView(grid, files, images);
    fill(files);
    // Row 1 shows a processing text in its digest column and 40 as the progress of its status
    // cell.
    files.setProcessing(1);
    files.setProgress(1, 40);

    const auto column = [&grid](int col) {
        QStringList out;
        for (qint32 row = 0; row < grid.ItemCount(); ++row)
            out << grid.CellText(row, col);
        return out;
    };
    EXPECT_EQ(column(0), (QStringList{"b.txt", "c.txt", "a b.txt", "x.txt"}));
    EXPECT_EQ(column(2), (QStringList{digestB, "Wird bearbeitet...", digestA, "Datei konnte nicht geöffnet werden."}));
    // The failed row's digest cell has a different fore colour from a hashed row's.
    EXPECT_EQ(grid.CellForeColor(3, 2), 0xFF);
    EXPECT_NE(grid.CellForeColor(0, 2), 0xFF);
    EXPECT_EQ(grid.CellProgressValue(1, 1), 40);
    // The item tag keeps the full path, while column 0 shows only the name.
    EXPECT_EQ(grid.ItemTag(2), QStringLiteral("/d/a b.txt"));

    // After each sort the list's rows are reordered to match the grid. Sorting by name ascending
    // puts "a b.txt" before "b.txt" in the export, and descending reverses them.
    for (const qint32 order : {tessellink::Grid::gdSTSmallestFirst, tessellink::Grid::gdSTGreatestFirst}) {
        grid.Sort(0, order);
        QStringList names;
        for (const FileHashRow &row : files.rows())
            names << row.name;
        ASSERT_EQ(names, column(0));
        ASSERT_TRUE(saveHashList(QString(), files, true));
        const QString a = digestA + QStringLiteral("\t/d/a b.txt\r\n");
        const QString b = digestB + QStringLiteral("\t/d/b.txt\r\n");
        EXPECT_EQ(clipboard.text(), order == tessellink::Grid::gdSTSmallestFirst ? a + b : b + a);
    }
    // Rows changed after a sort are shown in their place.
    const int c = column(0).indexOf(QStringLiteral("c.txt"));
    files.setDigest(c, digestA);
    EXPECT_EQ(grid.CellText(c, 2), digestA);
    EXPECT_EQ(grid.CellText(c, 0), QStringLiteral("c.txt"));
}
