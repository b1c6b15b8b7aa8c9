// The export of the single-file page's list as a text file or for the clipboard.

#pragma once

// The export of the single-file page's list: digest and full path of every
// hashed file, into a text file after the check-file header, or as plain
// text for the clipboard. The rows come from the page's list
// (FileHashList::exportRows, app/core/filehashlist.h); saveHashList in
// app/ui/common/hashlist_ui.h hands them here.

#include <QDateTime>
#include <QList>
#include <QString>

// One row of the list: its digest (empty when it has none) and its full path.
struct HashListRow
{
    QString digest;
    QString path;
};

// True for a row that is exported: a digest of exactly 32 characters and a
// path that can stand on one line (no CR or LF in it).
bool isExportedHashRow(const HashListRow &row);

// "digest TAB path CR LF" for every exported row, in the given order.
QString hashListText(const QList<HashListRow> &rows);

// The header of an export file: the lines of checkFileHeader with
// "<datetime>" replaced by the date and time `now` and "<O>" removed, each
// piece between two line breaks ended by CR LF (the template's closing line
// break so gives an empty line after the header).
QString hashListHeader(const QDateTime &now);

// Writes the header and the exported rows to the file, replacing an existing
// file in one step. False with a reason in `error` (when given) when the file
// cannot be written; an old file then stays as it was.
bool writeHashListFile(const QString &path, const QList<HashListRow> &rows, const QDateTime &now,
                       QString *error = nullptr);
