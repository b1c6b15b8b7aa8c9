// A task: cTask, its block and its damage.

#pragma once

#include "app/engine/filetype.h"
#include "app/engine/handletype.h"
#include "app/engine/taskblock.h"
#include "app/engine/timetype.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace checkfile {
class EntryCensus;
enum class EntryDamage;
} // namespace checkfile

// What is wrong with a damaged entry line, in words: its digest's length or
// the character in it that is no hexadecimal digit, or its missing name.
QString entryDamageText(checkfile::EntryDamage damage, QStringView digest);

// A task definition: its locations and exceptions, what it records and
// announces, and its schedule. It renders its task block for the engine to
// write and reads the block back from a task file.
class cTask
{
public:
    enum ElementKind : qint32 {
        elementLocation = 0,
        elementException = 1
    };

    // One element of the block as the reader sees it.
    using ParsedElement = taskblock::Element;

    cTask();
    ~cTask();
    cTask(const cTask &) = delete;
    cTask &operator=(const cTask &) = delete;

    bool update() const { return m_update; }
    void setUpdate(bool value) { m_update = value; }

    QString logFile() const { return m_logFile; }
    void setLogFile(const QString &value) { m_logFile = value; }

    // The number of entries the task file records (its files= line).
    qint32 fileCount() const { return m_fileCount; }

    QString Filename() const { return m_filename; }
    void setFilename(const QString &value) { m_filename = value; }

    QString Description() const { return m_description; }
    void setDescription(const QString &value) { m_description = value; }

    QString Name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }

    QString Created() const { return m_created; }
    void setCreated(const QString &value) { m_created = value; }

    QString Changed() const { return m_changed; }
    void setChanged(const QString &value) { m_changed = value; }

    // The stored elements themselves (not copies); index 0 .. count - 1, null
    // for any other index.
    std::shared_ptr<cFileType> locationList(qint32 index) const;
    qint32 locationListCount() const { return qint32(m_locations.size()); }
    std::shared_ptr<cFileType> exceptionList(qint32 index) const;
    qint32 exceptionListCount() const { return qint32(m_exceptions.size()); }

    // Made on first use and the same object on every later read.
    std::shared_ptr<cHandleType> saveEvents() const;
    std::shared_ptr<cHandleType> messages() const;
    std::shared_ptr<cTimeType> startTime() const;

    // Empties the locations and, unless noException, the exceptions.
    void Clear(bool noException = false);

    // Appends an exception when kind is elementException, else a location.
    void addElement(qint32 kind, const QString &name, qint32 type, const QString &files = QString(),
                    bool subfolders = true, bool hidden = true);

    // Parses block text into the task (level 0 is a whole block). A malformed
    // element ends the parse and is reported ("cTask - readHeader()"); what
    // was read before it stays set.
    void readHeader(const QString &source, const QString &separator = QStringLiteral("\r\n"), qint16 level = 0,
                    const QString &parentTag = QString());

    // Reads the task block of the file named by Filename; false when the file
    // is no check file, carries no block, or cannot be read. A damaged task
    // file is read as far as it goes (see damage()); a block whose values
    // cannot be read is reported and gives false, with its damage named.
    bool loadFromFile();

    // Why the task file the last loadFromFile read cannot be run: its block
    // breaks off before its end (the file was cut short), its last line lost
    // its line end (cut short after the block), a key of its block is missing
    // or holds a value no task is written with, it names no location, or
    // (told by checkEntries) an entry line is damaged or its entries are not
    // as many as its block states. A damaged task file is refused, never
    // verified or updated.
    enum class Damage { none, blockCut, lastLineCut, blockValue, noLocation, countMismatch, entryDamaged };
    Damage damage() const { return m_damage; }
    // The damage in words, "" for none.
    QString damageText() const;
    // Compares the entries the task file holds with the count its block
    // states: another number is damage, unless the file is damaged already.
    void checkEntryCount(qint64 entries);
    // The same, and before it whether an entry line is damaged (its digest
    // is not 32 hexadecimal digits, or it names no file): the first such
    // line is the damage.
    void checkEntries(const checkfile::EntryCensus &census);

    // Puts `folder` (ending in "/") before every relative location and
    // exception name: a task file's relative names mean places beside it.
    void resolveRelativeNames(const QString &folder);

    // Replaces both lists by one location: the folder of the plain check file
    // named by Filename, all files, with the switches of its header.
    void loadFolderSettings();

    // The task block, every line ending in CR LF; with withoutHeader only the
    // location and exception lines.
    QString toString(bool withoutHeader = false) const;

    // The value of one key="value" text; empty when it has none.
    QString getTagValue(const QString &source) const;

    // The element parser of the block reader; throws cTaskError on a value
    // too short to carry its enclosing characters.
    static ParsedElement parseElement(const QString &p);

private:
    void appendFileType(QList<std::shared_ptr<cFileType>> &list, const QString &name, qint32 type, const QString &files,
                        bool subfolders, bool hidden);
    // The text of one line of the task block read from the file.
    QString blockLineText(const QByteArray &line) const;
    // readHeader without its error report: throws cTaskError.
    void readBlock(const QString &source, const QString &separator, qint16 level, const QString &parentTag);
    // The items of a location or exception group, gathered until the group ends.
    struct ElementDraft
    {
        QString name;
        QString files;
        qint32 type = cFileType::typeFolder;
        bool subfolders = true;
        bool hidden = true;
        void take(const QString &tag, const QString &value);
    };
    // One key of the block by where it stands: the task's own keys, the
    // schedule, a group of switches (saved events or messages), a weekday.
    // A number out of range throws cTaskError.
    void readTaskValue(const QString &tag, const QString &value);
    void readStartTimeValue(const QString &tag, const QString &value);
    static void readSwitchValue(const std::shared_ptr<cHandleType> &switches, const QString &tag, const QString &value);
    void readWeekdayValue(const QString &tag, const QString &value);

    bool m_update = false;
    Damage m_damage = Damage::none;
    QString m_blockDamage; // what is wrong with the block's values
    qint64 m_entriesFound = 0; // for countMismatch
    QString m_entryDamage; // for entryDamaged: the line and what is wrong with it
    QString m_logFile;
    qint32 m_fileCount = 0;
    QString m_filename;
    QString m_description;
    QString m_name;
    QString m_created;
    QString m_changed;
    QList<std::shared_ptr<cFileType>> m_locations;
    QList<std::shared_ptr<cFileType>> m_exceptions;
    mutable std::shared_ptr<cHandleType> m_saveEvents;
    mutable std::shared_ptr<cHandleType> m_messages;
    mutable std::shared_ptr<cTimeType> m_startTime;
};

// A failure of the block reader or of the file access inside cTask, with the
// error number and description that the error report shows.
struct cTaskError
{
    int number;
    QString description;
};
