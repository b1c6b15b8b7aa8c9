// The check-file probes of cFiles: whether a file is a check file, its root line, its last line, its line count.

#include "app/engine/cfiles.h"

#include "app/core/checkfilereader.h"
#include "app/core/files.h"
#include "app/engine/cfiles_parts.h"
#include "app/engine/enginefailures.h"

#include <QFile>

using namespace cfilesparts;

bool cFiles::isGoodFile(const QString &path)
{
    try {
        if (!fileExists(path))
            return false;
        QFile f;
        if (!openRegularFile(f, path))
            fail(kErrPathAccess, path);
        return checkfile::hasCheckFileShape(f);
    } catch (const cFilesError &error) {
        reportEngineError(error.description);
        return false;
    }
}

qint32 cFiles::fileLineCount(const QString &file, qint32 bufferSize)
{
    qint32 count = 0;
    QFile f;
    const bool opened = openFileByName(f, file, QIODevice::ReadOnly);
    if (!opened)
        return 0;
    const qint64 chunk = bufferSize > 0 ? bufferSize : 16384;
    for (;;) {
        const QByteArray data = f.read(chunk);
        if (data.isEmpty())
            break;
        count += qint32(data.count('\n'));
    }
    return count;
}

QString cFiles::findRootTag(const QString &path, qint64 *lineNumber, QByteArray *rootBytes)
{
    m_cancel = false;
    QFile f;
    const bool opened = openRegularFile(f, path);
    if (!opened)
        return QString();
    // The reading ends at the root line or where the entries begin.
    checkfile::Reader lines(f);
    QByteArrayView raw;
    while (!m_cancel && lines.rootLine().isEmpty() && !lines.entriesBegun() && lines.next(raw)) {
    }
    const QByteArray &bytes = lines.rootLine();
    if (bytes.isEmpty())
        return QString();
    if (lineNumber)
        *lineNumber = lines.rootLineNumber();
    if (rootBytes)
        *rootBytes = bytes;
    // A line that is not valid UTF-8 names a folder by its bytes when
    // that folder exists, else it was made on Windows.
    if (!isValidUtf8(bytes)) {
        const QString kept = decodeFileName(bytes).trimmed();
        QString folder = kept.mid(6);
        if (folder.endsWith(QLatin1Char('"')))
            folder.chop(1);
        if (!folder.startsWith(QLatin1Char('/')))
            folder = getPath(path) + QLatin1Char('/') + folder;
        if (dirExists(folder))
            return kept;
    }
    return decodeAnsiText(bytes).trimmed();
}

QString cFiles::readLastLine(const QString &path, bool skipBlankLines, qint32 &nthLastLine)
{
    QFile f;
    if (!openRegularFile(f, path))
        return QString();
    return decodeAnsiText(checkfile::lastLine(f, skipBlankLines, nthLastLine));
}
