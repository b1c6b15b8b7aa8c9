#include "app/engine/filetype.h"

namespace {
QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}
} // namespace

void cFileType::setFileFiles(const QString &value)
{
    QString files = value;
    files.remove(QLatin1Char(' '));
    m_fileFiles = files.isEmpty() ? QStringLiteral("*") : files;
}

QString cFileType::toString() const
{
    QString type;
    if (m_fileType == typeFolder)
        type = QStringLiteral("folder");
    else if (m_fileType == typeFile)
        type = QStringLiteral("file");
    QString text = QStringLiteral("name=\"") + m_filename + QStringLiteral("\", type=\"") + type
                   + QLatin1Char('"');
    if (m_fileType == typeFolder) {
        text += QStringLiteral(", files=\"") + m_fileFiles + QStringLiteral("\", subfolders=\"")
                + yesNo(m_fileSubfolders) + QStringLiteral("\", hidden=\"") + yesNo(m_fileHidden)
                + QLatin1Char('"');
    }
    return text;
}
