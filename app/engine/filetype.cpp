// One location or exception of a task: cFileType.

#include "app/engine/filetype.h"

#include "app/engine/taskblock.h"

// Blanks are removed before the empty test, so "a, b" is stored as "a,b", and a value of only
// spaces falls back to "*".
void cFileType::setFileFiles(const QString &value)
{
    QString files = value;
    files.remove(QLatin1Char(' '));
    m_fileFiles = files.isEmpty() ? QStringLiteral("*") : files;
}

QString cFileType::toString() const
{
    using taskblock::yesNo;
    // Stays empty for a kind value other than folder or file, which is then written with an empty
    // type.
    QString type;
    if (m_fileType == typeFolder)
        type = QStringLiteral("folder");
    else if (m_fileType == typeFile)
        type = QStringLiteral("file");
    QList<taskblock::Item> items{{QStringLiteral("name"), m_filename}, {QStringLiteral("type"), type}};
    // Only a folder adds its filter and walk switches; a file's text holds just its name and type.
    if (m_fileType == typeFolder) {
        items << taskblock::Item{QStringLiteral("files"), m_fileFiles}
              << taskblock::Item{QStringLiteral("subfolders"), yesNo(m_fileSubfolders)}
              << taskblock::Item{QStringLiteral("hidden"), yesNo(m_fileHidden)};
    }
    return taskblock::writeGroup(items);
}
