// The language texts and the texts several windows build from them: SharedTexts.

#include "app/core/sharedtexts.h"

#include "app/core/checkfileformat.h"
#include "app/core/language.h"
#include "platform/paths.h"

#include <QFile>

#include <limits>
#include <stdexcept>

bool SharedTexts::loadProgramLanguage()
{
    const QString path = sw::platform::programFolder() + QStringLiteral("/language.lng");
    if (!QFile::exists(path))
        return false;
    m_languageTexts.clear();
    m_languageLoaded = loadLanguageFile(path, m_languageTexts);
    return m_languageLoaded;
}

QString SharedTexts::text(const QString &key, const QString &defaultText) const
{
    if (!m_languageLoaded)
        return defaultText;
    QString found = m_languageTexts.value(key.toUpper());
    found.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return found.isEmpty() ? defaultText : found;
}

void SharedTexts::addDataType(const QString &name, const QString &extensions)
{
    if (m_dataTypes.size() >= std::numeric_limits<qint16>::max())
        throw std::overflow_error("file-type table full");
    m_dataTypes.append(DataTypeEntry{name, extensions});
}

QString defaultCheckFileHeaderText()
{
    return QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n"
                          "; Bitte laden Sie die aktuelle Version unter "
                          "https://www.sumwright.example/download herunter.\r\n");
}

void SharedTexts::initSharedTexts()
{
    clearDataTypes();
    // Programs in the system folders carry no extension and libraries carry
    // version numbers after theirs ("libc.so.6"), so no extension list names
    // them: the system-file row takes every file.
    addDataType(text(QStringLiteral("Main.DataType1"), QStringLiteral("Systemdateien")), QStringLiteral("*"));
    addDataType(text(QStringLiteral("Main.DataType2"), QStringLiteral("Dokumente")),
                QStringLiteral("pdf,txt,doc,docx"));
    addDataType(text(QStringLiteral("Main.DataType3"), QStringLiteral("Grafikdateien")),
                QStringLiteral("jpg,png,gif,bmp,jpeg"));
    addDataType(text(QStringLiteral("Main.DataType4"), QStringLiteral("Alle Dateien")), QStringLiteral("*"));

    m_customDataTypeLabel = text(QStringLiteral("Main.DataTypeCustom"), QStringLiteral("Benutzerdefiniert"));

    m_checkFileHeader =
        checkfile::headerTemplate(text(QStringLiteral("Main.FileHeader"), defaultCheckFileHeaderText()));

    m_folderPlaceholderNames = {
        text(QStringLiteral("Task.SysDir"), QStringLiteral("Systemprogramme")),
        text(QStringLiteral("Task.WinDir"), QStringLiteral("Systemverzeichnis")),
        text(QStringLiteral("Task.MyDocs"), QStringLiteral("Dokumente")),
        text(QStringLiteral("Task.MainDrive"), QStringLiteral("Wurzelverzeichnis")),
        text(QStringLiteral("Task.Hosts"), QStringLiteral("Konfigurationsverzeichnis")),
    };
}

bool SharedTexts::isValidTypePattern(const QString &currentText, const QStringList &entries,
                                     const QString &pattern) const
{
    if (currentText == m_customDataTypeLabel)
        return false;
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        if (entries.at(i) == pattern)
            return true;
    }

    QString normalised = pattern;
    normalised.remove(QLatin1Char(' '));
    normalised.replace(QLatin1Char(';'), QLatin1Char(','));
    if (normalised.isEmpty())
        return false;
    const QStringList parts = normalised.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
    }
    if (normalised == QLatin1String("*"))
        return true;
    static const QString forbidden = QStringLiteral("?:/\\*<>|");
    for (const QChar c : normalised) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}
