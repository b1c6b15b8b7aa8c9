#pragma once

// Filling the grids that list files and locations: the single-file page's
// file list (column 0 the file name, further columns from the caller's row
// text, the row tag the full path) and the location grids of the task editor
// and its exceptions dialog (0 the name, 1 the folder, 2 file types,
// 3 subfolders, 4 hidden files; the row tag: a folder's path, "1" for a
// file, or the folder placeholder as stored). Every file or folder row gets
// its desktop icon in the window's image list under the key "H" (or "F" for
// a folder chosen in the folder browser) followed by the list's picture
// count before the addition. Placeholder rows use the list's first four
// pictures: 1 the system folder, 2 the system's own folder (also for the
// hosts folder), 3 the documents folder, 4 the main drive.

#include <QList>
#include <QString>
#include <QStringList>

class ImageList;
class QWidget;

namespace tessellink {
class Grid;
}

// Adds files to a grid: without dropped files from the open dialog (owned by
// `dialogOwner`, several existing files), else the dropped files in their
// order, where folders are taken only with `allowFolders`. With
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

// Empties the tag of every selected row.
void clearSelectedTags(tessellink::Grid &grid);
