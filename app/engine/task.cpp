// A task: cTask, its block and its damage.

#include "app/engine/task.h"

#include "app/core/checkfileformat.h"
#include "app/core/checkfilereader.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/taskblockkeys.h"
#include "app/core/textcodec.h"
#include "app/engine/cfiles.h"
#include "app/engine/runfiles.h"
#include "app/engine/reasontexts.h"
#include "app/engine/visiblecontrols.h"
#include "app/engine/taskblock.h"
#include "app/engine/enginefailures.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <limits>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// These are the numbers a cTaskError carries. fail turns every number except the first two into
// errFileNotFound or errFileAccess.
enum ErrorNumber {
    errInvalidArgument = 5,
    errOverflow = 6,
    errFileNotFound = 53,
    errFileAccess = 75,
};

// Throws the task's error with its words: what is wrong with the block, or
// why the file could not be read (`reason`, else the system's reason of a
// failed access, taken from errno at once).
[[noreturn]] void fail(int number, QString reason = {})
{
    // Saved before any other call, so nothing later in this function can change the errno the
    // reason is taken from.
    const int systemError = errno;
    switch (number) {
    case errInvalidArgument:
        throw cTaskError{number, getText(QStringLiteral("Messages.TaskBlockValue"),
                                         QStringLiteral("Der Auftragsblock enthält einen Wert, der nicht gelesen "
                                                        "werden kann."))};
    case errOverflow:
        throw cTaskError{number, getText(QStringLiteral("Messages.TaskBlockNumber"),
                                         QStringLiteral("Der Auftragsblock enthält eine Zahl außerhalb des "
                                                        "erlaubten Bereichs."))};
    default:
        // With no reason given, a not-found error gets the words for ENOENT; any other error gets
        // the words for the errno saved above.
        if (reason.isEmpty())
            reason = systemReason(number == errFileNotFound ? ENOENT : systemError);
        // If the system has no words either, the generic text is used and the number becomes
        // errFileAccess.
        if (reason.isEmpty())
            throw cTaskError{errFileAccess, getText(QStringLiteral("Messages.TaskFileNotRead"),
                                                    QStringLiteral("Die Datei konnte nicht gelesen werden."))};
        // Only errFileNotFound keeps its number; every other number reaching here is reported as
        // errFileAccess.
        throw cTaskError{number == errFileNotFound ? number : errFileAccess,
                         getText(QStringLiteral("Messages.TaskFileUnreadable"),
                                 QStringLiteral("Die Datei konnte nicht gelesen werden: %1."))
                             .replace(QStringLiteral("%1"), reason)};
    }
}

// A task error's words for its box: the task file it concerns on a line of
// its own after the error, when the task has one.
QString describedFor(const cTaskError &error, const QString &file)
{
    if (file.isEmpty())
        return error.description;
    return error.description + kCrLf
           + getText(QStringLiteral("Messages.FailureFile"), QStringLiteral("Datei: \"%1\""))
                 .replace(QStringLiteral("%1"), QDir::toNativeSeparators(file));
}

// The number at the start of a text (blanks before it skipped, a sign,
// digits, a fraction, an exponent); 0 when there is none.
double leadingNumber(const QString &text)
{
    // Only spaces and tabs are skipped. For example, "  -12.5e3x" takes "-12.5e3" and gives
    // -12500, while "7e" takes only "7", because an exponent without digits is left off.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    // Only ASCII digits count, even where isDigit would accept the digits of other scripts.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            ++i;
            ++digits;
        }
    }
    // A sign or point alone, or no number at all, gives 0 rather than an error; "-.x" gives 0.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (j < text.size() && text.at(j).unicode() >= '0' && text.at(j).unicode() <= '9') {
            while (j < text.size() && text.at(j).unicode() >= '0' && text.at(j).unicode() <= '9')
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

// The leading number rounded to the nearest integer (halves to even) within
// [low, high]; outside it an overflow error.
qint64 leadingInteger(const QString &text, qint64 low, qint64 high)
{
    const double value = leadingNumber(text);
    // A value that is not finite is treated as out of range.
    if (!std::isfinite(value))
        fail(errOverflow);
    // The range is checked after rounding. "2.5" gives 2, "3.5" gives 4, and "32767.4" still fits
    // a qint16 bound because it rounds to 32767.
    const double rounded = std::nearbyint(value);
    if (rounded < double(low) || rounded > double(high))
        fail(errOverflow);
    return qint64(rounded);
}

// A block line holding a group: key=(group) and the line end.
QString groupLine(const char *key, const QString &group)
{
    return blockkey::writtenKey(key) + QStringLiteral("=(") + group + QLatin1Char(')') + kCrLf;
}

bool pathExists(const QString &path)
{
    // An empty path counts as absent without a system call. stat follows symbolic links, so a link
    // to nothing counts as absent. The name goes in as encodeFileName's bytes, so a name that is
    // not valid UTF-8 is looked up as written.
    struct stat st;
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &st) == 0;
}

bool isRegularFile(const QString &path)
{
    struct stat st;
    // Uses the same lookup as pathExists, and is true only when the target, after following links,
    // is a regular file.
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a task file or check file through the format's reader, with the
// task's errors: nothing but a regular file is opened, without waiting, and
// no line longer than any of a check file is held: the reading ends there
// (reader().tooLong()).
class TaskFileReader
{
public:
    TaskFileReader(const QString &path, checkfile::Reader::Shape shape)
        : m_reader(m_file, shape)
    {
        // What the file is when it is no regular file, else the system's reason.
        OtherKind kind = OtherKind::None;
        // A path that does not exist gives errFileNotFound; any other failure gives errFileAccess.
        // The kind's text is the reason, and where that text is empty fail takes the reason from
        // errno.
        if (!openRegularFile(m_file, path, &kind))
            fail(pathExists(path) ? errFileAccess : errFileNotFound, fileKindText(kind));
    }
    // Returns true for each line read and false at the end; a read error throws errFileAccess
    // instead of ending quietly.
    bool next()
    {
        QByteArrayView line;
        if (m_reader.next(line))
            return true;
        if (m_reader.failed())
            fail(errFileAccess);
        return false;
    }
    const checkfile::Reader &reader() const { return m_reader; }

private:
    // Must stay declared before m_reader: the constructor hands m_file to the reader, and members
    // are built in declaration order.
    QFile m_file;
    checkfile::Reader m_reader; // reads nothing before the file is opened
};

} // namespace

cTask::cTask()
{
    Clear(false);
}

cTask::~cTask()
{
    Clear(false);
}

// QList::value gives an empty pointer for an index out of range rather than failing.
std::shared_ptr<cFileType> cTask::locationList(qint32 index) const
{
    return m_locations.value(index);
}

std::shared_ptr<cFileType> cTask::exceptionList(qint32 index) const
{
    return m_exceptions.value(index);
}

std::shared_ptr<cHandleType> cTask::saveEvents() const
{
    // Made on first use, even from a const caller, and the same object is returned afterwards, so
    // changes through it stay with the task.
    if (!m_saveEvents)
        m_saveEvents = std::make_shared<cHandleType>();
    return m_saveEvents;
}

std::shared_ptr<cHandleType> cTask::messages() const
{
    if (!m_messages)
        m_messages = std::make_shared<cHandleType>();
    return m_messages;
}

std::shared_ptr<cTimeType> cTask::startTime() const
{
    if (!m_startTime)
        m_startTime = std::make_shared<cTimeType>();
    return m_startTime;
}

// With noException true, the exceptions are kept and only the locations are dropped.
void cTask::Clear(bool noException)
{
    m_locations.clear();
    if (!noException)
        m_exceptions.clear();
}

void cTask::addElement(qint32 kind, const QString &name, qint32 type, const QString &files, bool subfolders,
                       bool hidden)
{
    // Any kind other than elementException becomes a location.
    appendFileType(kind == elementException ? m_exceptions : m_locations, name, type, files, subfolders, hidden);
}

void cTask::appendFileType(QList<std::shared_ptr<cFileType>> &list, const QString &name, qint32 type,
                           const QString &files, bool subfolders, bool hidden)
{
    auto element = std::make_shared<cFileType>();
    element->setFileFiles(files);
    element->setFileHidden(hidden);
    element->setFilename(name);
    element->setFileSubfolders(subfolders);
    element->setFileType(type);
    list.append(element);
}

cTask::ParsedElement cTask::parseElement(const QString &p)
{
    std::optional<ParsedElement> element = taskblock::parseElement(p);
    // A piece the block parser cannot split into a tag and a value is an invalid-value error.
    if (!element)
        fail(errInvalidArgument);
    return std::move(*element);
}

void cTask::readHeader(const QString &source, const QString &separator, qint16 level, const QString &parentTag)
{
    // Errors are reported here and not passed on; whatever was read before the error stays in the
    // task.
    try {
        readBlock(source, separator, level, parentTag);
    } catch (const cTaskError &error) {
        reportEngineError(describedFor(error, m_filename));
    }
}

void cTask::readBlock(const QString &source, const QString &separator, qint16 level, const QString &parentTag)
{
    // An empty source gives no pieces at all, so an empty location group adds no element, since
    // the element is added only at the last piece.
    const QStringList pieces = source.isEmpty() ? QStringList() : source.split(separator);

    // A location or exception group adds one element, built from its items.
    const bool elementGroup =
        level == 1
        && (parentTag == QLatin1String(blockkey::location) || parentTag == QLatin1String(blockkey::exception));
    ElementDraft element;

    // At level 0 the block lines are split by the caller's separator. A group there is read again
    // with ", " at level 1, and a DAYS group inside one of those is read with "<%,%>" at level 2,
    // where only DAYS is handled.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const ParsedElement e = parseElement(pieces.at(i));
        const QString &tag = e.tag;
        // A group's value stays encoded so that its inner separators survive until its own pass;
        // plain values are decoded now.
        const QString value = e.isGroup ? e.value : taskblock::decodeValue(e.value);

        if (level == 0)
            readTaskValue(tag, value);
        else if (level == 1 && parentTag == QLatin1String(blockkey::startTime))
            readStartTimeValue(tag, value);
        else if (level == 1
                 && (parentTag == QLatin1String(blockkey::saveEvents)
                     || parentTag == QLatin1String(blockkey::messages)))
            readSwitchValue(parentTag == QLatin1String(blockkey::saveEvents) ? saveEvents() : messages(), tag, value);
        else if (elementGroup)
            element.take(tag, value);
        else if (level == 2 && parentTag == QLatin1String("DAYS"))
            readWeekdayValue(tag, value);

        if (e.isGroup)
            readBlock(e.value, level == 0 ? QStringLiteral(", ") : QStringLiteral("<%,%>"), level == 0 ? 1 : 2, tag);

        // One element is made per group, after its last item, so items may come in any order; a
        // repeated tag overwrites the earlier one.
        if (elementGroup && i == pieces.size() - 1)
            addElement(parentTag == QLatin1String(blockkey::exception) ? elementException : elementLocation,
                       element.name, element.type, element.files, element.subfolders, element.hidden);
    }
}

void cTask::ElementDraft::take(const QString &tag, const QString &value)
{
    using taskblock::isYes;
    // Unknown tags are ignored. TYPE means a folder only for "FOLDER" in any case; every other
    // value means a file.
    if (tag == QLatin1String("NAME"))
        name = value;
    else if (tag == QLatin1String("TYPE"))
        type = value.toUpper() == QLatin1String("FOLDER") ? cFileType::typeFolder : cFileType::typeFile;
    else if (tag == QLatin1String("FILES"))
        files = value;
    else if (tag == QLatin1String("SUBFOLDERS"))
        subfolders = isYes(value);
    else if (tag == QLatin1String("HIDDEN"))
        hidden = isYes(value);
}

void cTask::readTaskValue(const QString &tag, const QString &value)
{
    // A count outside the qint32 range is an overflow error; "12abc" reads as 12 and "abc" as 0.
    if (tag == QLatin1String(blockkey::files))
        m_fileCount =
            qint32(leadingInteger(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    else if (tag == QLatin1String(blockkey::created))
        m_created = value;
    else if (tag == QLatin1String(blockkey::changed))
        m_changed = value;
    else if (tag == QLatin1String(blockkey::name))
        m_name = value;
    else if (tag == QLatin1String(blockkey::description))
        m_description = value;
    else if (tag == QLatin1String(blockkey::update))
        m_update = taskblock::isYes(value);
}

void cTask::readStartTimeValue(const QString &tag, const QString &value)
{
    const std::shared_ptr<cTimeType> schedule = startTime();
    if (tag == QLatin1String("TYPE")) {
        // An unknown type leaves the schedule's type as it was.
        const QString kind = value.toUpper();
        if (kind == QLatin1String("ONCE"))
            schedule->setTimeType(cTimeType::scheduleOnce);
        else if (kind == QLatin1String("SYSTEM_START"))
            schedule->setTimeType(cTimeType::scheduleAtStart);
        else if (kind == QLatin1String("DAILY"))
            schedule->setTimeType(cTimeType::scheduleDaily);
        else if (kind == QLatin1String("WEEKLY"))
            schedule->setTimeType(cTimeType::scheduleWeekly);
        else if (kind == QLatin1String("INTERVAL"))
            schedule->setTimeType(cTimeType::scheduleInterval);
    } else if (tag == QLatin1String("TIME")) {
        schedule->setStartTime(value);
    } else if (tag == QLatin1String("DATE")) {
        schedule->setStartDate(value);
    } else if (tag == QLatin1String("REPEAT")) {
        schedule->setRepeat(taskblock::isYes(value));
    } else if (tag == QLatin1String("INTERVAL_DAYS")) {
        schedule->setDays(
            qint32(leadingInteger(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    } else if (tag == QLatin1String("HOURS")) {
        // Hours and minutes must fit a qint16: "40000" is an overflow error, and "59.5" rounds to
        // 60.
        schedule->setHours(qint16(leadingInteger(value, -32768, 32767)));
    } else if (tag == QLatin1String("MINUTES")) {
        schedule->setMinutes(qint16(leadingInteger(value, -32768, 32767)));
    }
}

void cTask::readSwitchValue(const std::shared_ptr<cHandleType> &switches, const QString &tag, const QString &value)
{
    if (tag == QLatin1String("NEW_FILES"))
        switches->setNewFiles(taskblock::isYes(value));
    else if (tag == QLatin1String("CHANGED_FILES"))
        switches->setChangedFiles(taskblock::isYes(value));
    else if (tag == QLatin1String("DELETED_FILES"))
        switches->setDeletedFiles(taskblock::isYes(value));
}

void cTask::readWeekdayValue(const QString &tag, const QString &value)
{
    const std::shared_ptr<cTimeType> schedule = startTime();
    // The tags map to Qt's day numbers, Monday 1 to Sunday 7; an unknown day tag sets nothing.
    static const struct
    {
        const char *tag;
        int day;
    } kDays[] = {{"MON", Qt::Monday}, {"TUE", Qt::Tuesday},  {"WED", Qt::Wednesday}, {"THU", Qt::Thursday},
                 {"FRI", Qt::Friday}, {"SAT", Qt::Saturday}, {"SUN", Qt::Sunday}};
    for (const auto &d : kDays) {
        if (tag == QLatin1String(d.tag))
            schedule->setWeekday(d.day, taskblock::isYes(value));
    }
}

bool cTask::loadFromFile()
{
    // Everything is reset first, so a failed load never keeps the elements or damage of an earlier
    // one.
    Clear(false);
    m_damage = Damage::none;
    m_blockDamage.clear();
    try {
        // A path that is no regular file gives false, with no error reported.
        if (!isRegularFile(m_filename))
            return false;
        // A task file whose run found no file has a header and a block but no
        // entries, which the check-file probe alone would refuse. One cut
        // short after its block may end inside an entry's digest: it is
        // still read for its block, and refused as cut.
        const runfiles::FileEnds ends = runfiles::fileEnds(m_filename);
        // The checkFile shape is used for a good check file, or for one cut short whose first line
        // starts a header.
        const bool checkFile =
            (ends.cut && checkfile::isHeaderStart(ends.firstLine)) || cFiles().isGoodFile(m_filename);

        TaskFileReader file(m_filename, checkFile ? checkfile::Reader::Shape::checkFile : checkfile::Reader::Shape::other);
        const checkfile::TaskBlock &blockReader = file.reader().taskBlock();
        // step() is asked before each line, so the loop reads only as far as the block reader
        // needs, not the whole file.
        while (blockReader.step() == checkfile::TaskBlock::More && file.next()) {
        }
        // A line longer than any of a task file: none.
        if (file.reader().tooLong())
            return false;
        // Without a block the result is false. The exception is lines of a block found without its
        // first line: that counts as a damaged block, and the task loads with no elements.
        if (!blockReader.found()) {
            if (!blockReader.strayBlockLine())
                return false;
            // The lines of a block without its first: the block was damaged.
            m_blockDamage = taskblock::blockDamage({});
            m_damage = Damage::blockValue;
            return true;
        }
        QString text;
        QList<QString> lines;
        // Each line is decoded on its own and joined with CR LF, so level 0 of readBlock splits
        // the text back into the same lines.
        for (const QByteArray &blockLine : blockReader.lines()) {
            lines << blockLineText(blockLine);
            text += lines.last() + kCrLf;
        }
        // The block never reached its closing line.
        const bool cut = !blockReader.closed();
        try {
            readBlock(text, kCrLf, 0, QString());
        } catch (const cTaskError &error) {
            // The last line of a block cut short may be cut too: that is
            // part of the damage, which the run names, not a failure of its own.
            if (!cut) {
                // A value too short to hold its quotes (one cut to its opening
                // quote) is reported, and the file is a damaged task file,
                // never a plain check file.
                if (error.number == errInvalidArgument) {
                    // Damage is looked for only on an invalid value in a complete block. The error
                    // then goes on to the outer catch, which reports it and returns false with
                    // m_damage already set.
                    m_blockDamage = taskblock::blockDamage(lines);
                    if (!m_blockDamage.isEmpty())
                        m_damage = Damage::blockValue;
                }
                throw;
            }
        }
        // Only one damage is kept, in this order: a cut block, then a cut last line, then a
        // damaged value, then no location. The third test stores the damage text as it checks it.
        if (cut)
            m_damage = Damage::blockCut;
        else if (ends.cut)
            m_damage = Damage::lastLineCut;
        else if (!(m_blockDamage = taskblock::blockDamage(lines)).isEmpty())
            m_damage = Damage::blockValue;
        else if (m_locations.isEmpty())
            m_damage = Damage::noLocation;
        return true;
    } catch (const cTaskError &error) {
        reportEngineError(describedFor(error, m_filename));
        return false;
    }
}

QString cTask::damageText() const
{
    // No damage gives an empty string.
    switch (m_damage) {
    case Damage::none:
        break;
    case Damage::blockCut:
        return getText(QStringLiteral("Reason.TaskBlockCut"), QStringLiteral("Die Datei endet mitten im Auftragsblock."));
    case Damage::lastLineCut:
        return getText(QStringLiteral("Reason.TaskLastLineCut"),
                       QStringLiteral("Die letzte Zeile der Datei hat kein Zeilenende: die Datei wurde abgeschnitten."));
    case Damage::blockValue:
        return m_blockDamage;
    case Damage::noLocation:
        return getText(QStringLiteral("Reason.TaskWithoutLocation"), QStringLiteral("Der Auftrag nennt keinen Ort."));
    case Damage::entryDamaged:
        return m_entryDamage;
    case Damage::countMismatch:
        // For example, a block that names 10 entries in a file holding 9 gives 10 for %1 and 9 for
        // %2.
        return getText(QStringLiteral("Reason.TaskCountMismatch"),
                       QStringLiteral("Der Auftragsblock nennt %1 Einträge, die Datei enthält %2."))
            .arg(m_fileCount)
            .arg(m_entriesFound);
    }
    return QString();
}

void cTask::checkEntryCount(qint64 entries)
{
    // Only the first damage found is kept; a matching count, or any earlier damage, leaves
    // everything as it is.
    if (m_damage != Damage::none || entries == m_fileCount)
        return;
    m_entriesFound = entries;
    m_damage = Damage::countMismatch;
}

void cTask::checkEntries(const checkfile::EntryCensus &census)
{
    // A damaged entry outranks a wrong count and is reported by its first line only; without one,
    // the count is checked instead.
    if (m_damage == Damage::none && census.damagedEntries() > 0) {
        // Read as the verification reads the line.
        const QByteArray &bytes = census.firstDamagedBytes();
        // Valid UTF-8 is read as UTF-8; anything else is read as Windows-1252.
        const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
        const checkfile::EntryLine entry = checkfile::Reader::entry(text);
        m_entryDamage = getText(QStringLiteral("Reason.TaskEntryDamaged"),
                                QStringLiteral("Die Zeile %1 der Datei ist beschädigt: %2."))
                            .arg(census.firstDamagedLine())
                            .arg(entryDamageText(entry.damage, entry.digest));
        m_damage = Damage::entryDamaged;
        return;
    }
    checkEntryCount(census.entries());
}

QString entryDamageText(checkfile::EntryDamage damage, QStringView digest)
{
    // none gives an empty string. The other texts take the digest as read: its character count, or
    // its first character that is not a hex digit, with control characters made visible.
    switch (damage) {
    case checkfile::EntryDamage::none:
        break;
    case checkfile::EntryDamage::digestLength:
        return getText(QStringLiteral("Reason.DigestLength"), QStringLiteral("die Prüfsumme hat %1 statt 32 Zeichen"))
            .arg(checkfile::digestCharacters(digest));
    case checkfile::EntryDamage::digestNotHex:
        return getText(QStringLiteral("Reason.DigestNotHex"),
                       QStringLiteral("die Prüfsumme enthält das Zeichen \"%1\", das keine Hexadezimalziffer ist"))
            .arg(runfiles::visibleControlsText(checkfile::firstNonHexCharacter(digest).toString()));
    case checkfile::EntryDamage::noName:
        return getText(QStringLiteral("Reason.EntryWithoutName"), QStringLiteral("der Eintrag nennt keine Datei"));
    }
    return QString();
}

QString cTask::blockLineText(const QByteArray &line) const
{
    // A line that is valid UTF-8 needs no guess.
    if (isValidUtf8(line))
        return QString::fromUtf8(line);
    // A location or exception that exists under the bytes of its name was
    // made here; anything else was made on Windows.
    const QString kept = decodeFileName(line);
    if (kept.startsWith(blockkey::writtenKey(blockkey::location) + QStringLiteral("=("), Qt::CaseInsensitive)
        || kept.startsWith(blockkey::writtenKey(blockkey::exception) + QStringLiteral("=("), Qt::CaseInsensitive)) {
        // The line is parsed on its own in a throwaway task; a parse error only leaves that task
        // with fewer elements.
        cTask probe;
        try {
            probe.readBlock(kept, kCrLf, 0, QString());
        } catch (const cTaskError &) {
        }
        // Relative names are joined to the task file's folder before the name is looked up.
        probe.resolveRelativeNames(cFiles().getPath(m_filename) + QLatin1Char('/'));
        const auto &elements = probe.m_locations.isEmpty() ? probe.m_exceptions : probe.m_locations;
        // Exactly one element must result, a location if there is one and otherwise an exception.
        // Its name must hold raw bytes and exist; all else falls back to Windows-1252.
        if (elements.size() == 1 && hasRawNameBytes(elements.first()->Filename())
            && pathExists(elements.first()->Filename()))
            return kept;
    }
    return fromWindows1252(line);
}

void cTask::resolveRelativeNames(const QString &folder)
{
    for (const auto *list : {&m_locations, &m_exceptions}) {
        for (const auto &element : *list) {
            const QString name = element->Filename();
            // Absolute names and names starting with '{' stay as they are; the others get the
            // folder in front, so "data" with "/srv/" becomes "/srv/data". The folder must
            // therefore end with its slash.
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('/')) && !name.startsWith(QLatin1Char('{')))
                element->setFilename(folder + name);
        }
    }
}

void cTask::loadFolderSettings()
{
    // These are the defaults for a header that says nothing: subfolders and hidden files included,
    // all types.
    bool subfolders = true;
    bool hidden = true;
    // A check file made for a choice of types names them in its header; one
    // without that line was made for all files.
    QString types = QStringLiteral("*");
    try {
        TaskFileReader file(m_filename, checkfile::Reader::Shape::checkFile);
        // Reads only until both header facts are known, or to the end of the file.
        while (!(file.reader().folderOptionsKnown() && file.reader().fileTypesKnown()) && file.next()) {
        }
        subfolders = file.reader().folderOptions().subfolders;
        hidden = file.reader().folderOptions().hidden;
        // A null text means the header had no types line, so "*" is kept.
        if (!file.reader().fileTypes().isNull())
            types = file.reader().fileTypes();
    } catch (const cTaskError &error) {
        reportEngineError(describedFor(error, m_filename));
        // On a read error the task keeps its elements as they were.
        return;
    }
    // Clear(false) drops the exceptions too, leaving one folder element for the check file's own
    // folder.
    Clear(false);
    addElement(elementLocation, cFiles().getPath(m_filename), cFileType::typeFolder, types, subfolders, hidden);
}

QString cTask::toString(bool withoutHeader) const
{
    using blockkey::writtenKey;
    using taskblock::writeLine;
    QString text;
    // The header lines go in this fixed order. startTime(), saveEvents() and messages() make empty
    // objects when the task had none, so their groups are always written.
    if (!withoutHeader) {
        text += checkfile::blockCountLine() + kCrLf;
        text += writeLine(writtenKey(blockkey::created), m_created) + kCrLf;
        text += writeLine(writtenKey(blockkey::changed), m_changed) + kCrLf;
        text += writeLine(writtenKey(blockkey::name), m_name) + kCrLf;
        text += writeLine(writtenKey(blockkey::description), m_description) + kCrLf;
        text += writeLine(writtenKey(blockkey::update), taskblock::yesNo(m_update)) + kCrLf;
        text += groupLine(blockkey::startTime, startTime()->toString());
        text += groupLine(blockkey::saveEvents, saveEvents()->toString());
        text += groupLine(blockkey::messages, messages()->toString());
    }
    // Locations come before exceptions, one group line each, in list order.
    for (const auto &location : m_locations)
        text += groupLine(blockkey::location, location->toString());
    for (const auto &exception : m_exceptions)
        text += groupLine(blockkey::exception, exception->toString());
    return text;
}

QString cTask::getTagValue(const QString &source) const
{
    try {
        // A piece that cannot be parsed gives an empty value instead of an error.
        return parseElement(source).value;
    } catch (const cTaskError &) {
        return QString();
    }
}
