// The export of the single-file page's list as a text file or for the clipboard.

#include "app/core/hashlist.h"
#include "app/core/programstate.h"

#include "app/core/checkfileformat.h"
#include "platform/savefile.h"

// A digest must have exactly 32 characters, so rows exported with an empty digest are left out. A
// path holding CR or LF would spread its entry over several lines.
bool isExportedHashRow(const HashListRow &row)
{
    return row.digest.size() == 32 && !row.path.contains(QLatin1Char('\r')) && !row.path.contains(QLatin1Char('\n'));
}

QString hashListText(const QList<HashListRow> &rows)
{
    QString text;
    for (const HashListRow &row : rows) {
        if (isExportedHashRow(row))
            text += checkfile::entryText(row.digest, row.path);
    }
    return text;
}

// The header goes through lineBytes as it would for the file, then back from UTF-8, so the copied
// text matches the file's header.
QString hashListHeader(const QDateTime &now)
{
    // No folder options: the export lists full paths.
    return QString::fromUtf8(checkfile::lineBytes(checkfile::headerText(programState().texts.checkFileHeader(),
                                                                         QString(), now)));
}

// Once a write fails, written stays false and the remaining rows are skipped. commit is then never
// called, so an existing file is not replaced.
bool writeHashListFile(const QString &path, const QList<HashListRow> &rows, const QDateTime &now, QString *error)
{
    sw::platform::SaveFile file(path);
    checkfile::Writer writer(file);
    bool written = file.open(QIODevice::WriteOnly)
                   && writer.header(programState().texts.checkFileHeader(), QString(), now);
    for (const HashListRow &row : rows) {
        if (written && isExportedHashRow(row))
            written = writer.entry(row.digest, row.path);
    }
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
