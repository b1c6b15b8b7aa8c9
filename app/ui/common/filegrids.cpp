// Filling the grids that list files and locations.

#include "app/ui/common/filegrids.h"
#include "app/core/programstate.h"

#include "app/core/filehashlist.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/common/redrawguard.h"
#include "platform/specialfolders.h"

#include <tessellink/grid.h>

namespace {

// A folder and a name joined as a path ("/" and "a.txt" give "/a.txt").
QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The desktop icon of the path under "<prefix><picture count>"; the key is
// returned whether or not there was an icon (the grid ignores a key that
// names no picture).
QString addIcon(ImageList &images, const QString &prefix, const QString &path)
{
    // The count is read before Add, so with 5 pictures in the list the key is "H5".
    const QString key = prefix + QString::number(images.Count());
    // getFileIcon returns a null icon for a missing path; the key is still returned.
    images.Add(getFileIcon(257, path), key);
    return key;
}

struct Placeholder
{
    const char *name; // upper case
    // "{SYSDIR}" and "{SYSDIR32}" share name index 0 and differ only by their suffix.
    int displayName; // index into the placeholder names of SharedTexts
    const char *suffix;
    int image;
};

// The names are upper case because placeholderLook compares an upper-cased tag against them.
const Placeholder placeholders[] = {
    {"{SYSDIR}", 0, "", 1}, {"{SYSDIR32}", 0, " (32-Bit)", 1}, {"{WINDIR}", 1, "", 2},
    {"{MYDOCS}", 2, "", 3}, {"{MAINDRIVE}", 3, "", 4},         {"{HOSTS}", 4, "", 2},
};

} // namespace

std::optional<PlaceholderLook> placeholderLook(const QString &tag)
{
    // "{sysdir}" and "{SysDir}" both match "{SYSDIR}".
    const QString upper = tag.toUpper();
    for (const Placeholder &p : placeholders) {
        if (upper == QLatin1String(p.name))
            return PlaceholderLook{
                programState().texts.folderPlaceholderNames().at(size_t(p.displayName)) + QLatin1String(p.suffix),
                p.image};
    }
    // Any tag that is not in the table ends here, including one without a brace.
    return std::nullopt;
}

std::optional<QStringList> filesToAdd(QWidget *dialogOwner, const QStringList *droppedFiles, bool allowFolders)
{
    if (!droppedFiles) {
        // The flags are a local because showFileDialog writes to them through its reference.
        qint32 flags = fdOpenSeveralFiles;
        const QString answer = showFileDialog(
            dialogOwner, QStringLiteral("open"), QStringLiteral("Dateien auswählen"), QString(),
            getText(QStringLiteral("Main.AddFilesFilter"), QStringLiteral("Alle Dateien (*.*)|*.*")), flags);
        // Cancelling gives nothing, unlike drops that leave an empty list, for which
        // addFilesToGrid returns the row count and not -1.
        if (answer.isEmpty())
            return std::nullopt;
        // The first entry of splitMultiSelection's list is left out; the rest are the paths that
        // are added.
        return splitMultiSelection(answer).mid(1);
    }
    QStringList paths;
    for (const QString &path : *droppedFiles) {
        // Dropped files are always taken; dropped folders are taken only with allowFolders.
        if (allowFolders || !isFolder(path))
            paths << path;
    }
    return paths;
}

qint32 addFilesToGrid(QWidget *dialogOwner, tessellink::Grid &grid, ImageList &images, const QString &rowText,
                      bool withFolderColumn, const QStringList *droppedFiles, const QString &tag, bool allowFolders,
                      bool skipDuplicates)
{
    const std::optional<QStringList> paths = filesToAdd(dialogOwner, droppedFiles, allowFolders);
    if (!paths)
        return -1;
    // splitPath gets `parent` as a single space when there is a folder column and empty otherwise;
    // column 1 is written only when `parent` is non-empty after the call.
    const QString folderArgument = withFolderColumn ? QStringLiteral(" ") : QString();
    const RedrawGuard noPainting(grid);
    // This is returned even when every path was skipped as a duplicate, and it then equals the row
    // count.
    const qint32 first = grid.ItemCount();
    for (const QString &path : *paths) {
        if (skipDuplicates) {
            bool listed = false;
            // The scan also covers rows added earlier in this call, so a path dropped twice is
            // added once. The shown path is rebuilt with joinPath: "/docs" and "a.txt" give
            // "/docs/a.txt".
            for (qint32 row = 0; row < grid.ItemCount() && !listed; ++row)
                listed = joinPath(grid.CellText(row, 1), grid.CellText(row, 0)) == path;
            if (listed)
                continue;
        }
        // A dropped folder is tagged with its full path.
        const QString rowTag = droppedFiles && allowFolders && isFolder(path) ? QString() : tag;
        grid.AddItem(rowText);
        const qint32 row = grid.ItemCount() - 1;
        grid.setItemImage(row, addIcon(images, QStringLiteral("H"), path));
        QString parent = folderArgument;
        grid.setCellText(row, 0, splitPath(path, parent));
        if (!parent.isEmpty())
            grid.setCellText(row, 1, parent);
        grid.setItemTag(row, rowTag.isEmpty() ? path : rowTag);
    }
    return first;
}

QString fileHashStatusText(const FileHashRow &row)
{
    // Failed breaks out to the error text after the switch, and so does any value outside the four
    // cases.
    switch (row.state) {
    case FileHashRow::State::Pending:
        return QStringLiteral("Ausstehend");
    case FileHashRow::State::Processing:
        return getText(QStringLiteral("Status.Processing"), QStringLiteral("Wird bearbeitet..."));
    case FileHashRow::State::Hashed:
        return row.digest;
    case FileHashRow::State::Failed:
        break;
    }
    return getText(QStringLiteral("Status.Error"), QStringLiteral("Datei konnte nicht geöffnet werden."));
}

// Parented to the grid, so it is deleted together with the grid.
FileHashGridView::FileHashGridView(tessellink::Grid &grid, FileHashList &files, ImageList &images)
    : QObject(&grid)
    , m_grid(grid)
    , m_files(files)
    , m_images(images)
{
    connect(&files, &FileHashList::listReset, this, &FileHashGridView::fill);
    connect(&files, &FileHashList::rowsAdded, this, &FileHashGridView::addRows);
    connect(&files, &FileHashList::rowChanged, this, &FileHashGridView::showRow);
    connect(&files, &FileHashList::progressChanged, this, &FileHashGridView::showProgress);
    // A sort made by the grid hands the new row order back to the list.
    connect(&grid, &tessellink::Grid::SortComplete, this, &FileHashGridView::takeGridOrder);
    // Rows already in the list are shown at once; from then on only the list's signals change the
    // grid.
    if (files.count() > 0)
        fill();
}

void FileHashGridView::fill()
{
    // The grid is rebuilt from list index 0, so grid row i shows list row i.
    if (m_grid.ItemCount() > 0)
        m_grid.Clear();
    addRows(0, m_files.count());
}

void FileHashGridView::addRows(int first, int count)
{
    // A zero or negative count adds nothing, so filling from an empty list leaves the grid empty.
    if (count <= 0)
        return;
    const RedrawGuard noPainting(m_grid);
    for (int index = first; index < first + count; ++index) {
        const FileHashRow &file = m_files.row(index);
        m_grid.AddItem(QStringLiteral("\t\t") + fileHashStatusText(file));
        const qint32 row = m_grid.ItemCount() - 1;
        m_grid.setItemImage(row, addIcon(m_images, QStringLiteral("H"), file.path));
        m_grid.setCellText(row, 0, file.name);
        m_grid.setItemTag(row, file.path);
        // The list's position, so that a sort by the grid can be handed back.
        m_grid.setItemData(row, index);
        if (file.state == FileHashRow::State::Failed)
            m_grid.setCellForeColor(row, 2, 0xFF);
        // A progress of 0 leaves column 1's bar unset; the value is narrowed to qint16.
        if (file.progress > 0)
            m_grid.setCellProgressValue(row, 1, qint16(file.progress));
    }
}

void FileHashGridView::showRow(int index)
{
    // An index that has no grid row yet (its rowsAdded not handled) is ignored; grid row and list
    // index agree because takeGridOrder renumbers them after each sort.
    if (index >= m_grid.ItemCount())
        return;
    const FileHashRow &file = m_files.row(index);
    m_grid.setCellText(index, 2, fileHashStatusText(file));
    if (file.state == FileHashRow::State::Failed)
        m_grid.setCellForeColor(index, 2, 0xFF);
}

void FileHashGridView::showProgress(int index)
{
    // Only column 1's bar is updated; the status text stays as it is until rowChanged.
    if (index < m_grid.ItemCount())
        m_grid.setCellProgressValue(index, 1, qint16(m_files.row(index).progress));
}

void FileHashGridView::takeGridOrder()
{
    // For example, rows carrying the data 2, 0, 1 after a sort make the order {2, 0, 1}: entry k
    // is the list index now shown at grid row k.
    QList<int> order;
    order.reserve(m_grid.ItemCount());
    for (qint32 row = 0; row < m_grid.ItemCount(); ++row)
        order << m_grid.itemData(row);
    m_files.setOrder(order);
    // The data is renumbered 0..n-1 to match the list's new order, so the next sort reports
    // positions in that order.
    for (qint32 row = 0; row < m_grid.ItemCount(); ++row)
        m_grid.setItemData(row, row);
}

void fillLocationGrid(tessellink::Grid &grid, ImageList &images, const QStringList &paths, const QStringList &rowTexts,
                      const QList<LocationKind> &kinds)
{
    const RedrawGuard noPainting(grid);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        grid.AddItem(rowTexts.value(i));
        const qint32 row = grid.ItemCount() - 1;
        // Only a leading "{" marks a placeholder; any other path is a file or folder row.
        if (!path.startsWith(QLatin1Char('{'))) {
            // What the task stores decides; a folder that is missing now stays
            // a folder, so that saving the task does not turn it into a file.
            const bool folderRow = i < kinds.size() ? kinds.at(i) == LocationKind::Folder : isExistingFolder(path);
            grid.setItemImage(row, addIcon(images, QStringLiteral("H"), path));
            // A folder row is tagged with its path and a file row with "1".
            grid.setItemTag(row, folderRow ? path : QStringLiteral("1"));
            QString parent = QStringLiteral(" ");
            grid.setCellText(row, 0, splitPath(path, parent));
            // A folder row shows its full path in column 1, and a file row shows the parent that
            // splitPath left.
            grid.setCellText(row, 1, folderRow ? path : parent);
            continue;
        }
        // The placeholder is kept as stored, letter case and all, even when it is unknown.
        grid.setItemTag(row, path);
        // An unknown placeholder keeps only its row text and its tag, with no picture or cells.
        if (const std::optional<PlaceholderLook> look = placeholderLook(path)) {
            grid.setItemImage(row, look->image);
            grid.setCellText(row, 0, look->name);
            grid.setCellText(row, 1, sw::platform::placeholderFolder(path));
        }
    }
}

void addFolderToGrid(tessellink::Grid &grid, ImageList &images, const QString &rowText)
{
    const QString path =
        browseFolder(getText(QStringLiteral("Main.ChooseFolder"), QStringLiteral("Wählen Sie ein Verzeichnis aus:")));
    // A cancelled browser gives an empty path, and a path that is not a folder is dropped as well.
    if (path.isEmpty() || !isFolder(path))
        return;
    {
        const RedrawGuard noPainting(grid);
        grid.AddItem(rowText);
        const qint32 row = grid.ItemCount() - 1;
        // Browsed folders use the "F" prefix; the picture count still runs across both prefixes.
        const QString key = addIcon(images, QStringLiteral("F"), path);
        QString noParent;
        QString name = splitPath(path, noParent);
        // An empty name, as for the root "/", becomes "Laufwerk /" with the default text.
        if (name.isEmpty())
            name = getText(QStringLiteral("Main.Drive"), QStringLiteral("Laufwerk")) + QLatin1Char(' ') + path;
        grid.setCellText(row, 0, name);
        grid.setCellText(row, 1, path);
        grid.setItemImage(row, key);
    }
    // This runs after the block has closed, so the redraw guard is gone before the grid scrolls.
    grid.ScrollDown();
}

void clearSelectedTags(tessellink::Grid &grid)
{
    // Only the tags are emptied; the rows and their cells stay.
    const RedrawGuard noPainting(grid);
    for (qint32 row = 0; row < grid.ItemCount(); ++row) {
        if (grid.ItemSelected(row))
            grid.setItemTag(row, QString());
    }
}
