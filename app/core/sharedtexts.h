// The language texts and the texts several windows build from them: SharedTexts.

#pragma once

// The language texts and the texts built from them that several windows and
// the check-file writers share. One object per program run, owned by its
// ProgramState (app/core/programstate.h). text() reads this object's
// language texts; getText (app/core/language.h) reads those of the installed
// one.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One row of the file-type table: the display name and a comma-separated list
// of extensions without dots, or "*" for all files.
struct DataTypeEntry
{
    QString name;
    QString extensions;
};

class SharedTexts
{
public:
    // A language file was read and accepted.
    bool languageLoaded() const { return m_languageLoaded; }
    void setLanguageLoaded(bool loaded) { m_languageLoaded = loaded; }
    // The language texts, keyed by SECTION.NAME in upper case.
    const QHash<QString, QString> &languageTexts() const { return m_languageTexts; }
    QHash<QString, QString> &languageTexts() { return m_languageTexts; }

    // The text for a key of the form Section.Key (compared without regard to
    // case) in these language texts, the two characters "\n" turned into
    // CR LF; the default when no language file was accepted, the key is
    // missing or its text is empty.
    QString text(const QString &key, const QString &defaultText) const;

    // Loads "language.lng" from the program folder into the language texts
    // when it exists and sets languageLoaded; false when there is none or it
    // was rejected.
    bool loadProgramLanguage();
    // Forgets every language text: from then on every lookup gives its default.
    void releaseLanguageTexts() { m_languageTexts.clear(); }

    // Fills the file-type table, the custom type's label, the check-file
    // header and the placeholder names from this object's language texts (or
    // their defaults). Any earlier file-type table is replaced.
    void initSharedTexts();

    // The file-type table and its number of entries.
    const QList<DataTypeEntry> &dataTypes() const { return m_dataTypes; }
    qint16 dataTypeCount() const { return qint16(m_dataTypes.size()); }
    // Appends a row to the file-type table; throws std::overflow_error when
    // the table already holds 32,767 entries.
    void addDataType(const QString &name, const QString &extensions);
    // Erases the file-type table.
    void clearDataTypes() { m_dataTypes.clear(); }

    // Display text of the custom entry of the type combo boxes.
    const QString &customDataTypeLabel() const { return m_customDataTypeLabel; }
    void setCustomDataTypeLabel(const QString &label) { m_customDataTypeLabel = label; }
    // The check-file header template ("<datetime>" and "<O>" are replaced by the writers).
    const QString &checkFileHeader() const { return m_checkFileHeader; }
    void setCheckFileHeader(const QString &header) { m_checkFileHeader = header; }
    // Display names of the folder placeholders {SYSDIR}, {WINDIR}, {MYDOCS},
    // {MAINDRIVE}, {HOSTS}, in this order.
    const std::array<QString, 5> &folderPlaceholderNames() const { return m_folderPlaceholderNames; }

    // The file-type pattern test of the type combo boxes, given the box's
    // current text and its list entries (the last entry being the custom entry).
    bool isValidTypePattern(const QString &currentText, const QStringList &entries, const QString &pattern) const;
    // What is wrong with such a pattern, in the user's words ("" when it is
    // valid): nothing typed, an empty place between separators, or the first
    // character an extension may not hold, named.
    QString typePatternFault(const QString &currentText, const QStringList &entries, const QString &pattern) const;
    // The box's refusal of a pattern: the text of `key` (its default
    // `defaultText`), with the fault put in for "%1" (on a line of its own
    // after the first line when the text has no "%1").
    QString typePatternRefusal(const QString &key, const QString &defaultText, const QString &fault) const;

private:
    bool m_languageLoaded = false;
    QHash<QString, QString> m_languageTexts;
    QList<DataTypeEntry> m_dataTypes;
    QString m_customDataTypeLabel;
    QString m_checkFileHeader;
    std::array<QString, 5> m_folderPlaceholderNames;
};

// The default text of the check-file header (two comment lines, each ending in CR LF).
QString defaultCheckFileHeaderText();
