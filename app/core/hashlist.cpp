#include "app/core/hashlist.h"
#include "app/core/programstate.h"

#include "app/core/datekeys.h"
#include "platform/savefile.h"


bool isExportedHashRow(const HashListRow &row)
{
    return row.digest.size() == 32 && !row.path.contains(QLatin1Char('\r')) && !row.path.contains(QLatin1Char('\n'));
}

QString hashListText(const QList<HashListRow> &rows)
{
    QString text;
    for (const HashListRow &row : rows) {
        if (isExportedHashRow(row))
            text += row.digest + QLatin1Char('\t') + row.path + QStringLiteral("\r\n");
    }
    return text;
}

QString hashListHeader(const QDateTime &now)
{
    QString header = programState().texts.checkFileHeader();
    header.replace(QStringLiteral("<datetime>"), formatDateTime(now));
    header.remove(QStringLiteral("<O>"));
    // A template that breaks its lines with LF alone is written the same way.
    header.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString text;
    for (const QString &line : header.split(QLatin1Char('\n')))
        text += line + QStringLiteral("\r\n");
    return text;
}

bool writeHashListFile(const QString &path, const QList<HashListRow> &rows, const QDateTime &now, QString *error)
{
    sw::platform::SaveFile file(path);
    const QByteArray bytes = (hashListHeader(now) + hashListText(rows)).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
