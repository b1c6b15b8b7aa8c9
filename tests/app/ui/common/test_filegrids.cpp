/*
 * Covers the helpers that fill a tessellink::Grid: addFilesToGrid taking paths from a file dialog
 * or from a drop, fillLocationGrid turning stored locations into rows with names, paths and icon
 * keys, addFolderToGrid adding one browsed folder, and clearSelectedTags. File and folder dialogs
 * are answered by the queued fakes. Each test starts from a freshly emptied sandbox folder that
 * holds sub/, a.txt, "b c.txt" and A.TXT. addFilesToGrid returns the number of rows the grid had
 * before it was called, or -1 when the dialog is cancelled.
 */
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/ui/common/filegrids.h"
#include "app/ui/common/imagelist.h"
#include "environment.h"
#include "fixtures/programstate.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>

#include <QDir>
#include <QFile>

namespace {

using tessellink::Grid;

// Creates an empty file. A failed ASSERT here ends only this helper, so the message carries the
// path.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The columns of the task editor's location grid.
void setUpLocationGrid(Grid &grid)
{
    for (const char *caption : {"Name", "Pfad", "Dateitypen", "Unterverzeichnisse", "Versteckte"})
        grid.AddColumn(QString::fromUtf8(caption), 1500);
}

// The columns of the single-file page's list.
void setUpFileList(Grid &grid)
{
    grid.AddColumn(QStringLiteral("Datei"), 3200);
    grid.AddColumn(QStringLiteral("Status"), 1200);
    grid.AddColumn(QStringLiteral("MD5 Prüfsumme"), 3200);
}

// Reads Cols() + 1 cells: three for the three-column file list and five for the location grid, as
// the expected rows show.
QStringList row(const Grid &grid, int r)
{
    QStringList out;
    for (int c = 0; c < grid.Cols() + 1; ++c)
        out << grid.CellText(r, c);
    return out;
}

class FileGrids : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sw::test::defaultTexts();
        root = sw::test::sandboxRoot() + QStringLiteral("/filegrids");
        // Emptied first, so files left by an earlier run or test cannot end up in the rows.
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub")));
        touch(root + QStringLiteral("/a.txt"));
        touch(root + QStringLiteral("/b c.txt"));
        // Differs from a.txt only in case, and is listed as a file of its own.
        touch(root + QStringLiteral("/A.TXT"));
    }
    // Clears the data types from the shared texts, so the next test starts without them.
    void TearDown() override { programState().texts.clearDataTypes(); }
    QString root;
};

} // namespace

TEST_F(FileGrids, FilesFromTheDialogOnTheFileList)
{
    sw::test::FakeFileDialogs dialogs;
    dialogs.answerFileDialog(root + QChar(0) + QStringLiteral("a.txt") + QChar(0) + QStringLiteral("b c.txt"));
    dialogs.answerFileDialog(QString()); // cancelled
    Grid grid;
    setUpFileList(grid);
    ImageList images;
    grid.setImageList(&images);
    // One row is already there, so the call below returns 1, the count before the files are added.
    grid.AddItem(QStringLiteral("old.txt\t\tAusstehend"));

    // The file name goes into column 0, and this text gives the other columns, so each new row
    // reads name, empty digest, "Ausstehend".
    const QString rowText = QStringLiteral("\t\tAusstehend");
    EXPECT_EQ(addFilesToGrid(nullptr, grid, images, rowText, false, nullptr, QString(), false, false), 1);
    ASSERT_EQ(grid.ItemCount(), 3);
    EXPECT_EQ(row(grid, 1), (QStringList{"a.txt", "", "Ausstehend"}));
    EXPECT_EQ(row(grid, 2), (QStringList{"b c.txt", "", "Ausstehend"}));
    // The tag holds the full path, while the cell shows only the name.
    EXPECT_EQ(grid.ItemTag(1), root + QStringLiteral("/a.txt"));
    EXPECT_EQ(grid.ItemTag(2), root + QStringLiteral("/b c.txt"));
    // One desktop icon per row, under "H" and the picture count before it.
    EXPECT_EQ(images.Count(), 2);
    EXPECT_EQ(images.imageKey(1), QStringLiteral("H0"));
    EXPECT_EQ(grid.ItemImage(2).toString(), QStringLiteral("H1"));
    // Painting is switched back on after the rows are added.
    EXPECT_TRUE(grid.Redraw());

    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Dateien auswählen"));
    EXPECT_EQ(dialogs.calls()[0].filter, QStringLiteral("Alle Dateien (*.*)|*.*"));
    // The same dialog title, filter and flags as the open-several-files test expects.
    EXPECT_EQ(dialogs.calls()[0].flags, 1577472);

    EXPECT_EQ(addFilesToGrid(nullptr, grid, images, rowText, false, nullptr, QString(), false, false), -1);
    EXPECT_EQ(grid.ItemCount(), 3);
}

TEST_F(FileGrids, DuplicatesOnALocationGrid)
{
    Grid grid;
    setUpLocationGrid(grid);
    ImageList images;
    // Location rows keep the name and the folder in separate columns; a row with folder "/" must
    // match "/x" without a doubled slash.
    grid.AddItem(QStringLiteral("a.txt\t") + root);
    grid.AddItem(QStringLiteral("x\t/"));
    const QStringList dropped = {root + QStringLiteral("/a.txt"), root + QStringLiteral("/A.TXT"),
                                 QStringLiteral("/x")};
    // The first and the last are listed already (the last at the root); the
    // name in another case is another file.
    EXPECT_EQ(addFilesToGrid(nullptr, grid, images, QString(), true, &dropped, QStringLiteral("1"), false, true), 2);
    ASSERT_EQ(grid.ItemCount(), 3);
    EXPECT_EQ(grid.CellText(2, 0), QStringLiteral("A.TXT"));
    EXPECT_EQ(grid.CellText(2, 1), root);
    EXPECT_EQ(grid.ItemTag(2), QStringLiteral("1"));
    // Every path listed already: nothing added, the former count returned.
    EXPECT_EQ(addFilesToGrid(nullptr, grid, images, QString(), true, &dropped, QStringLiteral("1"), false, true), 3);
    EXPECT_EQ(grid.ItemCount(), 3);
}

TEST_F(FileGrids, OnlyLocationGridsTakeDroppedFolders)
{
    const QStringList dropped = {root + QStringLiteral("/sub"), root + QStringLiteral("/a.txt")};
    // The file list takes no folders.
    Grid files;
    setUpFileList(files);
    ImageList fileImages;
    // The folder is skipped and a.txt is added; 0 is the empty grid's former count.
    EXPECT_EQ(addFilesToGrid(nullptr, files, fileImages, QStringLiteral("\t\tAusstehend"), false, &dropped, QString(),
                             false, false),
              0);
    ASSERT_EQ(files.ItemCount(), 1);
    EXPECT_EQ(files.ItemTag(0), root + QStringLiteral("/a.txt"));

    // A location grid takes the folder with its full path as tag.
    Grid locations;
    setUpLocationGrid(locations);
    ImageList images;
    // Here the folder row's tag is its full path, while the file row gets the passed-in "1".
    EXPECT_EQ(addFilesToGrid(nullptr, locations, images, QString(), true, &dropped, QStringLiteral("1"), true, true),
              0);
    ASSERT_EQ(locations.ItemCount(), 2);
    EXPECT_EQ(row(locations, 0).mid(0, 2), (QStringList{"sub", root}));
    EXPECT_EQ(locations.ItemTag(0), root + QStringLiteral("/sub"));
    EXPECT_EQ(row(locations, 1).mid(0, 2), (QStringList{"a.txt", root}));
    EXPECT_EQ(locations.ItemTag(1), QStringLiteral("1"));
}

// Placeholders in braces become a display name and a resolved path, taken from the fake special
// folders or built in, such as "/etc" and "/". {sysdir32} shares icon 1 with {SysDir}. A
// placeholder that is not known keeps its row text.
TEST_F(FileGrids, EachLocationKindGetsItsRow)
{
    sw::test::FakeSpecialFolders folders;
    folders.set(37, QStringLiteral("/opt/system/bin"));
    folders.set(5, QStringLiteral("/home/u/Dokumente"));
    Grid grid;
    setUpLocationGrid(grid);
    ImageList images;
    grid.setImageList(&images);
    const QString missing = root + QStringLiteral("/gone");
    struct Case
    {
        QString path;
        LocationKind kind;
        QStringList cells; // columns 0 and 1
        QString tag;
        QVariant image;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("{SysDir}"), LocationKind::Folder, {"Systemprogramme", "/opt/system/bin"}, "{SysDir}", 1},
        {QStringLiteral("{hosts}"), LocationKind::Folder, {"Konfigurationsverzeichnis", "/etc"}, "{hosts}", 2},
        {QStringLiteral("{MYDOCS}"), LocationKind::Folder, {"Dokumente", "/home/u/Dokumente"}, "{MYDOCS}", 3},
        {QStringLiteral("{maindrive}"), LocationKind::Folder, {"Wurzelverzeichnis", "/"}, "{maindrive}", 4},
        {QStringLiteral("{sysdir32}"),
         LocationKind::Folder,
         {"Systemprogramme (32-Bit)", "/usr/lib32"},
         "{sysdir32}",
         1},
        {QStringLiteral("{unknown}"), LocationKind::Folder, {"*", "<TRUE>"}, "{unknown}", QVariant()},
        // A folder that is gone stays a folder row; it has no icon, so its
        // key names no picture and the next row's key takes the same number.
        {missing, LocationKind::Folder, {"gone", missing}, missing, 0},
        {root + QStringLiteral("/sub"),
         LocationKind::Folder,
         {"sub", root + QStringLiteral("/sub")},
         root + QStringLiteral("/sub"),
         "H0"},
        {root + QStringLiteral("/a.txt"), LocationKind::File, {"a.txt", root}, "1", "H1"},
    };
    QStringList paths;
    QStringList rowTexts;
    QList<LocationKind> kinds;
    for (const Case &c : cases) {
        paths << c.path;
        kinds << c.kind;
        // The unknown placeholder keeps what its row text gives.
        rowTexts << (c.path == QStringLiteral("{unknown}") ? QStringLiteral("*\t<TRUE>\t*\t<TRUE>\t<FALSE>")
                                                           : QStringLiteral("\t\t*\t<TRUE>\t<FALSE>"));
    }
    fillLocationGrid(grid, images, paths, rowTexts, kinds);
    // Every path gives exactly one row, in input order, including the unknown and missing ones.
    ASSERT_EQ(grid.ItemCount(), int(cases.size()));
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(row(grid, i).mid(0, 2), c.cells);
        // Column 3 is always taken from the row text, whatever kind of location the row is.
        EXPECT_EQ(grid.CellText(i, 3), QStringLiteral("<TRUE>"));
        EXPECT_EQ(grid.ItemTag(i), c.tag);
        // The unknown placeholder's icon is not checked.
        if (c.image.isValid()) {
            EXPECT_EQ(grid.ItemImage(i).toString(), c.image.toString());
        }
    }
    EXPECT_TRUE(grid.Redraw());
}

// Four answers but only two rows: a cancel and a folder that does not exist add nothing.
TEST_F(FileGrids, BrowsedFolderIsAddedUnlessCancelledOrGone)
{
    sw::test::FakeFileDialogs dialogs;
    dialogs.answerFolder(root + QStringLiteral("/sub"));
    dialogs.answerFolder(QStringLiteral("/"));
    dialogs.answerFolder(QString()); // cancelled
    dialogs.answerFolder(root + QStringLiteral("/gone")); // no folder
    Grid grid;
    setUpLocationGrid(grid);
    ImageList images;
    grid.setImageList(&images);
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    // One picture is already in the list, so the first folder icon is keyed "F1", after the count
    // of one.
    images.Add(QIcon(picture), QStringLiteral("sys"));
    const QString rowText = QStringLiteral("\t\t*\t<TRUE>\t<TRUE>");
    for (int i = 0; i < 4; ++i)
        addFolderToGrid(grid, images, rowText);
    ASSERT_EQ(grid.ItemCount(), 2);
    EXPECT_EQ(row(grid, 0), (QStringList{"sub", root + QStringLiteral("/sub"), "*", "<TRUE>", "<TRUE>"}));
    // A browsed folder row gets no tag.
    EXPECT_EQ(grid.ItemTag(0), QString());
    EXPECT_EQ(grid.ItemImage(0).toString(), QStringLiteral("F1"));
    // The root folder is shown as "Laufwerk /".
    EXPECT_EQ(row(grid, 1).mid(0, 2), (QStringList{"Laufwerk /", "/"}));
    EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Wählen Sie ein Verzeichnis aus:"));
}

// Only the tags of selected rows are cleared. Redraw ends as it was before the call: off stays off
// and on stays on.
TEST_F(FileGrids, ClearSelectedTagsKeepsThePaintingState)
{
    Grid grid;
    setUpLocationGrid(grid);
    grid.setMultiSelect(true);
    for (const char *tag : {"/a", "/b", "/c"}) {
        grid.AddItem(QStringLiteral("x"));
        grid.setItemTag(grid.ItemCount() - 1, QString::fromUtf8(tag));
    }
    grid.setItemSelected(0, true);
    grid.setItemSelected(2, true);
    grid.setRedraw(false);
    clearSelectedTags(grid);
    EXPECT_FALSE(grid.Redraw());
    EXPECT_EQ(grid.ItemTag(0), QString());
    EXPECT_EQ(grid.ItemTag(1), QStringLiteral("/b"));
    EXPECT_EQ(grid.ItemTag(2), QString());
    grid.setRedraw(true);
    grid.setItemSelected(1, true);
    clearSelectedTags(grid);
    EXPECT_TRUE(grid.Redraw());
}
