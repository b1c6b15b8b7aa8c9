// Filling the grids that list files and locations.

#pragma once

// Filling the grids that list files and locations: the single-file page's
// file list (the view of its model: column 0 the file name, 1 how much was
// read, 2 the digest or what became of the file; the row tag the full path)
// and the location grids of the task editor and its exceptions dialog (0 the name, 1 the folder, 2 file types,
// 3 subfolders, 4 hidden files; the row tag: a folder's path, "1" for a
// file, or the folder placeholder as stored). Every file or folder row gets
// its desktop icon in the window's image list under the key "H" (or "F" for
// a folder chosen in the folder browser) followed by the list's picture
// count before the addition. Placeholder rows use the list's first four
// pictures: 1 the system folder, 2 the system's own folder (also for the
// hosts folder), 3 the documents folder, 4 the main drive.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class FileHashList;
struct FileHashRow;
class ImageList;
class QWidget;

namespace tessellink {
class Grid;
}

// The files to add, for the single-file list and the location grids alike:
// without dropped files those chosen in the open dialog (owned by
// `dialogOwner`, several existing files), else the dropped files in their
// order, where folders are taken only with `allowFolders`. Nothing when the
// dialog was cancelled.
std::optional<QStringList> filesToAdd(QWidget *dialogOwner, const QStringList *droppedFiles, bool allowFolders);

// Adds the files of filesToAdd (same arguments) to a grid, as the location
// grids take them. With
// `withFolderColumn` column 1 receives the file's folder. With
// `skipDuplicates` a path that a row already shows (column 1, "/" and
// column 0) is passed over. A row's tag is `tag`, or the full path when `tag`
// is empty; a dropped folder gets its full path. Returns the grid's row
// count before the call (the first added row), or -1 when the dialog was
// cancelled.
qint32 addFilesToGrid(QWidget *dialogOwner, tessellink::Grid &grid, ImageList &images, const QString &rowText,
                      bool withFolderColumn, const QStringList *droppedFiles, const QString &tag, bool allowFolders,
                      bool skipDuplicates);

// One location kind per element: what the task stores for it.
enum class LocationKind {
    Folder,
    File,
};

// How a folder placeholder is shown in a location grid: its display name
// (from the program's texts, with a suffix) and its fixed picture.
struct PlaceholderLook
{
    QString name;
    int image = 0;
};
// The look of `tag` (any letter case); none for an unknown placeholder.
std::optional<PlaceholderLook> placeholderLook(const QString &tag);

// Shows a task's locations or exceptions: one row per path, with the row
// text of the same index. A path beginning with "{" is a folder placeholder
// (any letter case): its display name, its folder and its fixed picture; an
// unknown placeholder gets only its row text and its tag. Any other path is a
// folder row or a file row by its kind, whether or not it exists now.
void fillLocationGrid(tessellink::Grid &grid, ImageList &images, const QStringList &paths, const QStringList &rowTexts,
                      const QList<LocationKind> &kinds);

// Asks for a folder in the folder browser and adds it as a row: column 0 its
// name ("Laufwerk /" for the root), column 1 its path, no tag; then scrolls
// the grid to its end. Nothing happens when the browser is cancelled.
void addFolderToGrid(tessellink::Grid &grid, ImageList &images, const QString &rowText);

// What the single-file list's digest column shows for a row: "Ausstehend"
// while it waits, the language's "being processed" text while it is read,
// its digest, or the language's error text when it could not be read.
QString fileHashStatusText(const FileHashRow &row);

// Shows the single-file list in its grid and keeps it shown: the grid's rows
// are the list's rows in the list's order; an added row gets its file's
// desktop icon in `images` (under "H" and the picture count before it), a
// row that could not be read shows its text in red, and the read share
// fills column 1. Whenever the grid is sorted (by its column headers) the
// list takes the grid's order. Selection and scrolling stay the grid's.
// Lives as long as the grid (its child); the list and the image list must
// outlive it or go first.
class FileHashGridView : public QObject
{
public:
    FileHashGridView(tessellink::Grid &grid, FileHashList &files, ImageList &images);

private:
    void fill();
    void addRows(int first, int count);
    void showRow(int index);
    void showProgress(int index);
    void takeGridOrder();

    tessellink::Grid &m_grid;
    FileHashList &m_files;
    ImageList &m_images;
};

// Empties the tag of every selected row.
void clearSelectedTags(tessellink::Grid &grid);
