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
    // Only the program folder is searched; when the file is absent, the earlier texts and the
    // loaded flag stay as they were.
    const QString path = sw::platform::programFolder() + QStringLiteral("/language.lng");
    if (!QFile::exists(path))
        return false;
    // Cleared first, so a failed load leaves no texts, and text() returns the defaults.
    m_languageTexts.clear();
    m_languageLoaded = loadLanguageFile(path, m_languageTexts);
    return m_languageLoaded;
}

QString SharedTexts::text(const QString &key, const QString &defaultText) const
{
    if (!m_languageLoaded)
        return defaultText;
    // The key is looked up in upper case: "Main.DataType1" is read as "MAIN.DATATYPE1".
    QString found = m_languageTexts.value(key.toUpper());
    // A literal backslash-n in a language text becomes CR LF; default texts are returned
    // unchanged, and an empty or absent entry yields the default.
    found.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return found.isEmpty() ? defaultText : found;
}

void SharedTexts::addDataType(const QString &name, const QString &extensions)
{
    // The limit is 32,767 entries, the largest qint16.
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
    // Clearing first lets repeated calls rebuild the four rows instead of adding to them.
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
    return typePatternFault(currentText, entries, pattern).isEmpty();
}

QString SharedTexts::typePatternFault(const QString &currentText, const QStringList &entries,
                                      const QString &pattern) const
{
    const QString noneTyped =
        text(QStringLiteral("Messages.TypeFault.NoneTyped"), QStringLiteral("Es ist keine Dateiendung eingetragen."));
    // The custom label still standing in the box means no extension was typed.
    if (currentText == m_customDataTypeLabel)
        return noneTyped;
    // A pattern equal to any entry but the last is accepted without further checks; with five
    // entries, positions 0 to 3 are compared.
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        if (entries.at(i) == pattern)
            return {};
    }

    // Spaces go and semicolons become commas: "jpg; png" becomes "jpg,png".
    QString normalised = pattern;
    normalised.remove(QLatin1Char(' '));
    normalised.replace(QLatin1Char(';'), QLatin1Char(','));
    if (normalised.isEmpty())
        return noneTyped;
    // split keeps empty parts, so "jpg,,png", ",jpg" and "jpg," are refused here.
    const QStringList parts = normalised.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (part.isEmpty())
            return text(QStringLiteral("Messages.TypeFault.EmptyPart"),
                        QStringLiteral("Vor, zwischen oder nach den Trennzeichen (\",\" oder \";\") fehlt eine "
                                       "Dateiendung."));
    }
    // A lone "*" is accepted before the character check, which would refuse it; "*,txt" is still
    // refused there.
    if (normalised == QLatin1String("*"))
        return {};
    static const QString forbidden = QStringLiteral("?:/\\*<>|");
    // The first forbidden character is named in the message: "*.txt" reports "*".
    for (const QChar c : normalised) {
        if (forbidden.contains(c))
            return text(QStringLiteral("Messages.TypeFault.WrongChar"),
                        QStringLiteral("Das Zeichen \"%1\" darf in einer Dateiendung nicht stehen; Endungen "
                                       "werden ohne \"*.\" eingetragen."))
                .replace(QStringLiteral("%1"), c);
    }
    // An empty result means the pattern is valid; isValidTypePattern relies on this.
    return {};
}

QString SharedTexts::typePatternRefusal(const QString &key, const QString &defaultText, const QString &fault) const
{
    QString refusal = text(key, defaultText);
    // When the text holds %1, every occurrence is replaced by the fault.
    if (refusal.contains(QStringLiteral("%1")))
        return refusal.replace(QStringLiteral("%1"), fault);
    // Otherwise the fault becomes the second line: "A\r\nB" gives "A\r\nF\r\nB" for fault F, and
    // "A" gives "A\r\nF".
    const qsizetype end = refusal.indexOf(QStringLiteral("\r\n"));
    return end < 0 ? refusal + QStringLiteral("\r\n") + fault : refusal.insert(end, QStringLiteral("\r\n") + fault);
}
