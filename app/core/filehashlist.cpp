// The single-file page's list of added files and their digests: FileHashList.

#include "app/core/filehashlist.h"
#include "app/core/listorder.h"

#include "app/core/files.h"

#include <algorithm>

FileHashList::FileHashList(QObject *parent)
    : QObject(parent)
{
}

// Each path becomes a Pending row whose name comes from splitPath with an empty parent, so only
// the last part is computed. rowsAdded fires once for the whole batch and not at all for an empty
// list; in that case the returned position equals the unchanged count.
int FileHashList::append(const QStringList &paths)
{
    const int first = count();
    for (const QString &path : paths) {
        QString noParent;
        FileHashRow row;
        row.path = path;
        row.name = splitPath(path, noParent);
        m_rows.append(row);
    }
    if (count() > first)
        emit rowsAdded(first, count() - first);
    return first;
}

void FileHashList::setProcessing(int index)
{
    if (!has(index))
        return;
    m_rows[index].state = FileHashRow::State::Processing;
    emit rowChanged(index);
}

void FileHashList::setDigest(int index, const QString &digest)
{
    if (!has(index))
        return;
    m_rows[index].state = FileHashRow::State::Hashed;
    m_rows[index].digest = digest;
    emit rowChanged(index);
}

void FileHashList::setFailed(int index)
{
    if (!has(index))
        return;
    m_rows[index].state = FileHashRow::State::Failed;
    m_rows[index].digest.clear();
    emit rowChanged(index);
}

// The percent is clamped, so 150 is stored as 100 and -5 as 0. progressChanged is a signal of its
// own, apart from rowChanged.
void FileHashList::setProgress(int index, int percent)
{
    if (!has(index))
        return;
    m_rows[index].progress = std::clamp(percent, 0, 100);
    emit progressChanged(index);
}

void FileHashList::setOrder(const QList<int> &order)
{
    reorderRows(m_rows, order);
}

void FileHashList::clear()
{
    m_rows.clear();
    emit listReset();
}

// Only Hashed rows pass on their digest; any other state exports an empty one, which
// isExportedHashRow then drops.
QList<HashListRow> FileHashList::exportRows() const
{
    QList<HashListRow> rows;
    rows.reserve(m_rows.size());
    for (const FileHashRow &row : m_rows)
        rows.append(HashListRow{row.state == FileHashRow::State::Hashed ? row.digest : QString(), row.path});
    return rows;
}
