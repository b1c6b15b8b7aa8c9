// The single-file page's list of added files and their digests: FileHashList.

#pragma once

// The single-file page's list: one row per added file, in the order the
// page's grid shows them, with what became of its digest. The page owns it;
// its grid shows it (FileHashGridView, app/ui/common/filegrids.h) and the
// export (app/core/hashlist.h) takes its rows from it. A file added twice
// gets two rows.

#include "app/core/hashlist.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One listed file.
struct FileHashRow
{
    enum class State {
        Pending,    // waiting for its digest
        Processing, // being read
        Hashed,     // `digest` holds its digest
        Failed,     // could not be read
    };
    QString path;     // the full path
    QString name;     // the file's name as shown
    State state = State::Pending;
    QString digest;   // the digest once hashed, else empty
    int progress = 0; // how much of it was read, 0 to 100
    bool operator==(const FileHashRow &) const = default;
};

class FileHashList : public QObject
{
    Q_OBJECT

public:
    explicit FileHashList(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    // The row at the position; index must lie in 0..count()-1.
    const FileHashRow &row(int index) const { return m_rows.at(index); }
    const QList<FileHashRow> &rows() const { return m_rows; }

    // Adds a pending row per path at the end, in the given order (rowsAdded,
    // when any), and returns the position of the first, which is the count
    // before.
    int append(const QStringList &paths);
    // The row is being read, was read with this digest, or could not be
    // read (rowChanged). Positions outside the list are ignored.
    void setProcessing(int index);
    void setDigest(int index, const QString &digest);
    void setFailed(int index);
    // How much of the row's file was read, kept within 0..100
    // (progressChanged).
    void setProgress(int index, int percent);
    // Puts the rows in a new order: `order` lists, for each new position,
    // the position the row had. Anything that is no such permutation is
    // ignored. Tells nobody: the one who sorted shows that order already.
    void setOrder(const QList<int> &order);
    // Drops every row (listReset).
    void clear();

    // Digest and path of every row, in the list's order (a row without a
    // digest has an empty one), for the export.
    QList<HashListRow> exportRows() const;

signals:
    void listReset();
    // `count` rows were added from position `first` on.
    void rowsAdded(int first, int count);
    void rowChanged(int index);
    void progressChanged(int index);

private:
    bool has(int index) const { return index >= 0 && index < count(); }

    QList<FileHashRow> m_rows;
};
