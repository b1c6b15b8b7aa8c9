// Verifying check files and task files: checkFile.

#include "app/core/checkfileformat.h"
#include "app/core/checkfilereader.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/runguard.h"
#include "app/engine/checkfilerefusal.h"
#include "app/engine/engineyield.h"
#include "app/engine/entrynames.h"
#include "app/engine/pathcounts.h"
#include "app/engine/reasontexts.h"
#include "app/engine/lookahead.h"
#include "app/engine/runfiles.h"
#include "app/engine/runprogress.h"
#include "app/engine/enginefailures.h"
#include "platform/specialfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <exception>

#include <climits>
#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

using namespace runfiles;

namespace {

const QString kTab = QStringLiteral("\t");

// Where the count of a task file stands in the rewritten check file.
struct CountPatch
{
    qint64 offset = -1; // byte offset of the text files="<total>"
    qint64 room = 0; // bytes from there to the end of its line
};

void patchCount(const QString &path, const CountPatch &patch, qint64 count)
{
    if (patch.offset < 0)
        return;
    if (!checkfile::rewriteCount(path, patch.offset, patch.room, count, nullptr))
        throw fileFailure(kErrDeviceIO, path);
}

// One finding of the run ("CHA", "DEL", "NEW", "ERR") in the event log.
void logFinding(QFile &eventLog, const char *code, const QString &path)
{
    putLine(eventLog, QLatin1String(code) + kTab + oneLine(path), eventLog.fileName());
}

// Why an entry was left out, as the report gives it after its path: in
// brackets, the system's words or what the entry is; a file that changed
// while it was read and a name with a line break are said in words of their
// own when nothing more is known.
QString reportReason(SkippedEntry::Reason why, const QString &detail)
{
    if (detail.isEmpty() && why == SkippedEntry::FileChangedWhileRead)
        return getText(QStringLiteral("Log.ChangedWhileRead"),
                       QStringLiteral(" (während des Lesens verändert, nicht geprüft)"));
    if (detail.isEmpty() && why == SkippedEntry::LineBreakInName)
        return QStringLiteral(" (")
               + getText(QStringLiteral("Reason.LineBreakInName"), QStringLiteral("Zeilenumbruch im Namen"))
               + QLatin1Char(')');
    return detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')');
}

// The path with every link resolved; "" when it cannot be resolved.
QString canonicalPath(const QString &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(encodeFileName(path).constData(), resolved))
        return QString();
    return decodeFileName(QByteArrayView(resolved, qsizetype(std::strlen(resolved))));
}

// True when `path` is one of the homes (folders ending with "/") or lies below one of them.
bool insideHomes(const QString &path, const QStringList &homes)
{
    for (const QString &home : homes) {
        if (path.startsWith(home) || path + QLatin1Char('/') == home)
            return true;
    }
    return false;
}

// A home as written and as its links lead, ending with "/"; a file's home is
// its folder.
void addHome(QStringList &homes, QStringList &canonical, const QString &path, bool folder)
{
    QString clean = QDir::cleanPath(path);
    if (!folder)
        clean = QFileInfo(clean).path();
    homes << withSlash(clean);
    const QString real = canonicalPath(clean);
    if (!real.isEmpty())
        canonical << withSlash(real);
}

// A path that cleaning leaves as it is: no "." or ".." to resolve, no
// doubled "/", none at the end.
bool isCleanPath(QStringView path)
{
    if (path.isEmpty() || path.front() == QLatin1Char('.') || path.back() == QLatin1Char('/'))
        return false;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        if (path[i] == QLatin1Char('/') && (path[i + 1] == QLatin1Char('/') || path[i + 1] == QLatin1Char('.')))
            return false;
    }
    return true;
}

// The count line of the walk's list: how many files it listed (-1: not known).
qint64 listedCountOf(checkfile::LineReader &listLines)
{
    QByteArrayView raw;
    if (!listLines.next(raw))
        return -1;
    const QByteArrayView count = raw.trimmed();
    qsizetype digits = 0;
    while (digits < count.size() && count[digits] >= '0' && count[digits] <= '9')
        ++digits;
    bool ok = false;
    const qint64 listed = count.first(digits).toLongLong(&ok);
    return ok ? listed : -1;
}

// Whether a path names the same file as the one given, as written: equal,
// or equal once cleaned. The given path's clean form is made once.
class SamePathAs
{
public:
    explicit SamePathAs(QString path)
        : m_path(std::move(path))
        , m_clean(m_path.isEmpty() ? QString() : QDir::cleanPath(m_path))
    {
    }
    bool operator()(const QString &other) const
    {
        if (other == m_path)
            return true;
        if (other.isEmpty() || m_path.isEmpty())
            return false;
        return isCleanPath(other) ? other == m_clean : QDir::cleanPath(other) == m_clean;
    }

private:
    QString m_path;
    QString m_clean;
};

// The same for two paths that are both asked about once.
bool samePath(const QString &a, const QString &b)
{
    return SamePathAs(a)(b);
}

// Whether the text holds "..".
bool hasTwoDots(QStringView text)
{
    for (qsizetype at = text.indexOf(QLatin1Char('.')); at >= 0 && at + 1 < text.size();
         at = text.indexOf(QLatin1Char('.'), at + 1)) {
        if (text[at + 1] == QLatin1Char('.'))
            return true;
    }
    return false;
}

// An entry's line as written back, encoded with its line end, and where its TAB stands.
struct EntryBytes
{
    QByteArray bytes;
    qsizetype tab = 0;
};

// What was judged of an entry's full path before its turn: whether its
// file lies outside where the entries belong, and whether it is the
// check file itself; and its line as written back with its digest unchanged.
struct Judged
{
    bool outside = false;
    bool self = false;
    const EntryBytes *written = nullptr;
};

// The verdicts of leavesHome for the folders asked about: each folder's
// in a table, the last one's also at hand (the entries of a folder
// mostly follow one another).
struct FolderVerdicts
{
    QHash<QString, bool> byFolder;
    QString last;
    bool lastOutside = false;
};

struct VerifyRun
{
    // The run keeps its own reference: a handler may hand the engine another task.
    std::shared_ptr<cTask> task;
    QString checkPath;
    // The check file's own folder: relative roots and entries are resolved there.
    QString checkFolder;
    bool isTask = false;
    qint32 modus = 0;
    // The lines from the first entry on (the progress runs over them), the
    // entry lines among them, and the entries examined so far.
    qint64 total = 0;
    qint64 entryCount = 0;
    qint64 examined = 0;
    QString root;
    // What the census saw of the relative entries' separators, and whether
    // "\" separates their folders (decided before the lines are read).
    bool relativeWithSlash = false;
    bool relativeWithBackslash = false;
    bool backslashSeparates = false;
    bool searchDeleted = false;
    bool searchNew = false;
    double scale = 95;
    QString runStart;

    // The task's locations that no longer exist (cleaned, without a closing
    // "/"): their entries are kept as they stand, never called deleted.
    QStringList missingLocations;
    // Folders that could not be searched, named once each.
    QSet<QString> namedFolders;
    // What the walk met that is no regular file, named as an error already.
    QSet<QString> namedFiles;
    // Where entries belong (the root, or a task's locations, each ending
    // with "/" for a folder), as written and with links resolved; and for
    // each folder of an entry met so far whether it lies outside them.
    QStringList homes;
    QStringList canonicalHomes;
    FolderVerdicts folderOutside;

    // When the run began (the folders' times are compared with it), the
    // folders in which an entry's file was found (each with the folders
    // above it) and the folder of the last one; the folders that went away
    // while the run went on, and the last folder found gone before it.
    struct timespec began
    {};
    QSet<QString> seenFolders;
    QString lastSeenFolder;
    QStringList vanishedFolders;
    QString goneBefore;

    // A task whose locations overlap may list a file twice (as an older
    // wizard wrote it): each file is judged, counted and written once.
    bool onceEach = false;
    QSet<QString> judged;
    // The verified files in the order in which they were verified, each as
    // often as it was verified (without digests): what the walk found beyond
    // them are the new files.
    FindingList verifiedInOrder;
    bool entries = false;
    qint64 lineIndex = 0;
    qint64 written = 0;
    QString countText;
    CountPatch countPatch;
    // A check file of the program's own that was cut short: its last line,
    // which lost its line end, is named and judged by nothing, and stands
    // as it is at the end of the copy.
    bool holdCutLine = false;
    QByteArray cutLine;
    // What is left of the cut line's path: a file it may have named is not
    // called new either, but named as not judged, and its entry goes into the
    // copy, so that once the copy is taken it is verified as any other.
    QString cutPrefix;
    // The cut line lost its name (cut inside its digest or right after its
    // TAB): every file not listed may be the one it named.
    bool cutNamesAny = false;
    FindingList cutLineFiles;

    QFile eventLog;
    QFile out;

    // The folder relative entries lie in: the root, or beside the check file
    // when it has none (a task file, a list of full paths).
    const QString &entryBase() const { return root.isEmpty() ? checkFolder : root; }
    // A walked file's path as its entry gives it: below the root, or in full.
    QString entryText(const QString &path) const
    {
        return !root.isEmpty() && path.startsWith(root) ? path.mid(root.size()) : path;
    }
    // Entry lines of `out` not yet written: they go out in large pieces.
    QByteArray pending;

    // An entry line: the digest, TAB, the path as it stands in the file.
    void putEntry(QStringView digest, QStringView pathText)
    {
        checkfile::appendEntry(pending, digest, pathText);
        flushWhenFull();
    }
    // The same from an entry's line made already (its bytes with the line end):
    // as it stands, or with another digest before its TAB.
    void putEntry(const EntryBytes &line)
    {
        appendPending(line.bytes);
        flushWhenFull();
    }
    void putEntry(QStringView digest, const EntryBytes &line)
    {
        appendFileName(pending, digest);
        appendPending(QByteArrayView(line.bytes).sliced(line.tab));
        flushWhenFull();
    }
    // Copies the bytes behind the pending ones, into the room kept from the
    // last lines written.
    void appendPending(QByteArrayView bytes)
    {
        const qsizetype at = pending.size();
        pending.resize(at + bytes.size());
        std::memcpy(pending.data() + at, bytes.data(), size_t(bytes.size()));
    }
    void flushWhenFull()
    {
        if (pending.size() >= 64 * 1024)
            flushEntries();
    }
    void flushEntries()
    {
        if (pending.isEmpty())
            return;
        put(out, pending, out.fileName());
        pending.truncate(0); // the buffer stays for the next lines
    }
};

} // namespace

// The steps of a verification, on the engine that runs it: each takes the
// state of the run (VerifyRun).
struct cFileHash::VerifySteps
{
    cFileHash &engine;

    // Tells a task file from a plain check file and finds the root and what
    // is searched; false (and errorInvalidFile) for anything else.
    bool classifyCheckFile(VerifyRun &run);
    // Its first step: a task file or a check file of either program, a file
    // of neither kind refused (false); sets the run's mode.
    bool tellKindOfFile(VerifyRun &run);
    // For a plain check file: the root its entries lie below, and what is
    // searched; false (and errorInvalidFile) for a damaged root line.
    bool findRootAndSearch(VerifyRun &run, const checkfile::EntryCensus &census);
    // Walks the locations for the new-file search and opens the work files.
    void prepareVerification(VerifyRun &run);
    // Reads the check file, copying its header and verifying every entry.
    void verifyEntries(VerifyRun &run);
    // One line of the check file as a reading thread made it, ahead of its turn.
    struct VerifyLine;
    // Cuts the check file into stretches and makes their lines on the reading threads.
    class CheckFileStretches;
    // Takes one line of the check file at its turn (`fileLine` its number in
    // the file, from 1): copies a header line, names a damaged or cut one,
    // verifies an entry. True when the events get a turn after it.
    bool verifyLine(VerifyRun &run, runfiles::LookAhead<VerifyLine> &lines, VerifyLine &line, qint64 fileLine);
    // Copies a line before the first entry (header, root line, task block).
    void copyHeaderLine(VerifyRun &run, const QString &text, const QByteArray &bytes);
    // The full path an entry's path text names: a full path as it stands, a
    // relative one below the root (or beside the check file without one).
    static QString entryFullPath(const VerifyRun &run, QStringView pathText);
    // Verifies one entry (its full path as entryFullPath gives it): changed, deleted or unreadable.
    // `judged`: what was judged already for `fullPath`, when it was (only
    // for a path without a backslash). A path written with backslashes may
    // be replaced in `fullPath`.
    void verifyEntry(VerifyRun &run, QStringView stored, QStringView pathText, QString &fullPath,
                     std::optional<Judged> judged);
    // Names a line of the check file that names no file it could verify, as
    // an error of the run shown as `shown`, with why, as the run's progress.
    void nameInvalidLine(VerifyRun &run, const QString &shown, const QString &reason);
    // The same without the progress, for any reason `why` a line or its file
    // was left out: logged, counted and listed under `shown`, with the words
    // for why (when there are any).
    void recordSkipped(VerifyRun &run, SkippedEntry::Reason why, const QString &shown, const QString &reason);
    // An entry whose full path is longer than any file's: refused as invalid, kept.
    void refuseLongEntry(VerifyRun &run, QStringView stored, QStringView pathText, const QString &fullPath);
    void nameSelfEntry(VerifyRun &run, QStringView stored, QStringView pathText, const QString &fullPath);
    void nameCutLine(VerifyRun &run, const QString &text, const QByteArray &bytes, qint64 line);
    // An entry line whose digest or name is damaged (line: its number in the
    // file): named, judged by nothing, kept as its bytes stand.
    void nameDamagedLine(VerifyRun &run, QStringView stored, const QString &fullPath, checkfile::EntryDamage damage,
                         qint64 line, const EntryBytes &bytes);
    // An entry whose file is not there: deleted, or waiting for its location.
    void entryGone(VerifyRun &run, QStringView stored, QStringView pathText, const QString &fullPath);
    // An entry whose file could not be examined or read: an error, kept.
    void keepUnreadEntry(VerifyRun &run, QStringView stored, QStringView pathText, const QString &fullPath,
                         const FileState &state);
    // Names an entry the walk met that is no regular file (listed as left
    // out, its error raised) as an error of the run in the event log; an
    // entry of the check file naming it is not named again.
    void nameUnhashedFile(VerifyRun &run, const SkippedEntry &skipped);
    void keepLinkedEntry(VerifyRun &run, QStringView stored, QStringView pathText, const QString &fullPath,
                         const QString &why);
    // Names a folder that could not be searched once as an error of the run
    // (a folder below one already named is not named again); `raise` also
    // lists it as left out and raises errorFolderUnreadable.
    void nameUnsearchedFolder(VerifyRun &run, const QString &folder, const QString &reason, bool raise);
    // True when the path lies in a location of the task that is gone.
    static bool inMissingLocation(const VerifyRun &run, const QString &path);
    // True when the missing `path` lies in a folder that went away while the
    // run went on, after the run saw it (`walked`: the walk listed the path);
    // the folder is named once, and its files are not judged.
    bool inVanishedFolder(VerifyRun &run, const QString &path, bool walked);
    // Whether the walk listed a file below `folder`.
    bool walkListedBelow(const QString &folder) const;
    static void noteSeenFolder(VerifyRun &run, const QString &path);
    // Names a folder that went away or came while the run went on.
    void nameChangedFolder(VerifyRun &run, const QString &folder, const QString &reason);
    void nameAppearedFolders(VerifyRun &run);
    // True when the entry's file lies outside where the check file's entries
    // belong: its root, or the task's locations. `folderOutside` keeps the
    // verdict for each folder asked about.
    static bool leavesHome(const VerifyRun &run, FolderVerdicts &folderOutside, const QString &path);
    // What the walk found and no entry named: hashed and appended as new.
    void verifyNewFiles(VerifyRun &run);
    // The walk's files that no entry named, in the walk's order (without digests).
    FindingList unverifiedListedFiles(VerifyRun &run);
    // Its second part, from the first listed file (`raw`) that is not the
    // next verified one: the paths left on either side are counted, the
    // smaller side in a table, and each listed file no verification is left
    // over for is new (or one the cut last line may have named). `listedCount`
    // and `verifiedCount` are the files left on each side (-1: not known).
    void judgeLeftOver(VerifyRun &run, checkfile::LineReader &listLines, QByteArrayView raw,
                       FindingList::Reader &verified, bool verifiedLeft, qint64 listedCount, qint64 verifiedCount,
                       FindingList &fresh);
    // Hashes one new file and appends it as new, or names it as an error;
    // a file the cut last line may have named (`cutLine`) is appended and
    // named as not judged.
    void addNewFile(VerifyRun &run, const QString &path, bool listable, bool cutLine = false);
    // Closes the work files, writes the count and the report, ends the run.
    void finishVerification(VerifyRun &run, RunGuard &guard);
};

cFileHash::RunResult cFileHash::checkFile()
{
    if (m_active)
        return RunResult{};

    RunGuard guard(*this, beginRun());
    m_currentModus = modusVerifyCheckFile; // until the file shows its kind
    VerifyRun run;
    run.task = m_task;
    if (!run.task) {
        raiseError(m_currentModus, errorInvalidFile);
        return endResult();
    }
    if (!run.task->Filename().isEmpty() && QFileInfo(run.task->Filename()).isRelative())
        run.task->setFilename(absoluteFileName(run.task->Filename()));
    run.checkPath = run.task->Filename();
    run.checkFolder = withSlash(QFileInfo(run.checkPath).absolutePath());
    ::clock_gettime(CLOCK_REALTIME, &run.began);

    try {
        // The hashing threads start while the check file is read through.
        hashOBJ->startWorkers();
        VerifySteps steps{*this};
        if (!steps.classifyCheckFile(run))
            return endResult();
        steps.prepareVerification(run);
        steps.verifyEntries(run);
        if (run.searchNew && !m_cancel)
            steps.verifyNewFiles(run);
        steps.nameAppearedFolders(run);
        steps.finishVerification(run, guard);
    } catch (const cFilesError &error) {
        reportEngineError(error.description);
    } catch (const std::exception &error) {
        // Memory or a thread the system could not give.
        reportEngineError(runStoppedText(run.checkPath, error));
    }
    return endResult();
}

bool cFileHash::VerifySteps::classifyCheckFile(VerifyRun &run)
{
    if (!tellKindOfFile(run))
        return false;
    run.modus = engine.m_currentModus;
    // What is counted and shown comes from the entries themselves, never
    // from a count the file states.
    checkfile::EntryCensus census;
    if (!givenFileCensus(run.checkPath, engine.m_cancel, census)) {
        engine.raiseError(engine.m_currentModus, errorInvalidFile);
        return false;
    }
    run.total = census.linesFromFirstEntry();
    run.entryCount = census.entries();
    run.relativeWithSlash = census.relativeWithSlash();
    run.relativeWithBackslash = census.relativeWithBackslash();
    if (!run.isTask)
        return findRootAndSearch(run, census);
    const std::shared_ptr<cTask> &task = run.task;
    // Entries lost from a task file (or added to it, or damaged) would come back as
    // new files, or be stored anew: the file is refused as damaged.
    task->checkEntries(census);
    if (task->damage() != cTask::Damage::none) {
        engine.refuseDamagedTask(*task);
        return false;
    }
    task->resolveRelativeNames(run.checkFolder);
    run.onceEach = locationsOverlap(*task);
    run.searchDeleted = task->saveEvents()->deletedFiles() || task->messages()->deletedFiles();
    run.searchNew = task->saveEvents()->newFiles() || task->messages()->newFiles();
    return true;
}

bool cFileHash::VerifySteps::tellKindOfFile(VerifyRun &run)
{
    const std::shared_ptr<cTask> &task = run.task;
    // Anything but a regular file is refused before it is opened: a FIFO
    // would hold the run until someone writes to it. So is a file of a
    // virtual file system, which would read as anything but a check file.
    const QString kind = givenFileUnreadableKind(run.checkPath);
    if (!kind.isEmpty()) {
        engine.m_result.givenFileKind = kind;
        engine.raiseError(engine.m_currentModus, errorInvalidFile);
        return false;
    }
    // The kind of file: a task file carries its own definition (read once:
    // the caller may have read it just now).
    const bool isTask =
        engine.m_taskRead == TaskRead::notRead ? task->loadFromFile() : engine.m_taskRead == TaskRead::taskFile;
    if (task->damage() != cTask::Damage::none) {
        // A task file cut short or without a location is refused as a file
        // of neither kind is, and says what is wrong with it.
        engine.m_currentModus = modusVerifyTask;
        engine.refuseDamagedTask(*task);
        return false;
    }
    if (isTask) {
        run.isTask = true;
        engine.m_currentModus = modusVerifyTask;
    } else if (const runfiles::FileEnds ends = fileEnds(run.checkPath);
               engine.m_files.isGoodFile(run.checkPath) || (ends.cut && madeByThisProgram(ends) && [&] {
                   // Counted as the run counts: no line longer than a check file's is held.
                   checkfile::EntryCensus probe;
                   return givenFileCensus(run.checkPath, engine.m_cancel, probe) && probe.entries() > 0;
               }())) {
        // Cut inside its last digest, a check file of the program's is no
        // less one: its whole lines are verified.
        engine.m_currentModus = modusVerifyCheckFile;
        task->loadFolderSettings();
        run.holdCutLine = ends.cut && madeByThisProgram(ends);
    } else {
        engine.m_result.notCheckFileReason = checkFileRefusalReason(run.checkPath);
        engine.raiseError(engine.m_currentModus, errorInvalidFile);
        return false;
    }
    return true;
}

bool cFileHash::VerifySteps::findRootAndSearch(VerifyRun &run, const checkfile::EntryCensus &census)
{
    const std::shared_ptr<cTask> &task = run.task;
    if (!engine.m_customFolder.isEmpty()) {
        run.root = withSlash(engine.m_customFolder);
        engine.m_useCustomRoot = true;
    } else {
        qint64 rootLineNumber = 0;
        QByteArray rootBytes;
        const QString rootLine = engine.m_files.findRootTag(run.checkPath, &rootLineNumber, &rootBytes);
        if (!rootLine.isEmpty() && !checkfile::isWholeRootLine(rootLine)) {
            // Text after the closing quote, or none: the line names no
            // folder, and no part of it is taken for one.
            engine.m_result.invalidReason = damagedRootLineReason(rootLineNumber, rootBytes);
            engine.raiseError(engine.m_currentModus, errorInvalidFile);
            return false;
        }
        const QString value = rootLine.isEmpty() ? QString() : task->getTagValue(rootLine).trimmed();
        if (!value.isEmpty()) {
            run.root = withSlash(QFileInfo(value).isRelative() ? run.checkFolder + value : value);
            engine.m_customFolder = run.root;
            engine.m_useCustomRoot = true;
        } else {
            run.root = withSlash(engine.m_files.getPath(run.checkPath));
        }
    }
    // A check file whose entries all name full paths (such as the hash list
    // export) lists no folder's files: there is no folder to search. Among
    // relative entries a full path is only read where it points.
    const bool fullPaths = census.fullPathsOnly();
    if (fullPaths)
        run.root.clear();
    run.searchDeleted = task->saveEvents()->deletedFiles();
    run.searchNew = task->saveEvents()->newFiles() && !fullPaths;
    if (fullPaths && task->saveEvents()->newFiles())
        engine.m_result.newFilesNotSearched =
            getText(QStringLiteral("Reason.NoFolderToSearch"),
                    QStringLiteral("die Checkfile nennt nur volle Pfade und keinen Ordner"));
    return true;
}

void cFileHash::VerifySteps::prepareVerification(VerifyRun &run)
{
    // A task file that lists no files (all were gone when it was last
    // updated) is verified like any other: its folders may have files again.
    engine.raiseStatus(run.modus, stepStarted, 0);
    // The last run's work files may be as large as the check file (its copy,
    // its list of findings, the walk's list): the system takes a while to
    // free them, and the window goes on meanwhile.
    if (run.searchNew) {
        runWithEvents([this] {
            engine.m_files.killFile(engine.scratchFilePath());
            engine.m_files.killFile(engine.listFilePath());
        });
        engine.collectTaskFiles(run.task, run.isTask ? modusTask : modusFolder, run.modus);
        run.scale = 92;
    }

    runWithEvents([this] {
        engine.m_files.killFile(engine.eventLogPath());
        engine.m_files.killFile(engine.tempHash());
    });
    engine.m_result.tempCheckFile = engine.tempHash();

    run.eventLog.setFileName(engine.eventLogPath());
    openOrFail(run.eventLog, QIODevice::WriteOnly | QIODevice::Append);

    // Folders the search for new files could not open are errors of the run;
    // the links it did not follow are logged once the entries are judged (a
    // listed file that is now such a link is an error of its entry's).
    for (const SkippedEntry &skipped : std::as_const(engine.m_result.skipped)) {
        if (skipped.reason == SkippedEntry::FolderUnreadable)
            nameUnsearchedFolder(run, skipped.path, skipped.detail, false);
        else if (skipped.reason == SkippedEntry::FileUnreadable)
            nameUnhashedFile(run, skipped);
    }
    // Where the entries belong; a task's location that is gone is an error
    // of every run, and its entries stay as they are until the task changes.
    if (run.isTask) {
        const qint32 locations = run.task->locationListCount();
        for (qint32 i = 0; i < locations; ++i) {
            const QString name = sw::platform::locationFolder(run.task->locationList(i)->Filename());
            if (name.isEmpty())
                continue;
            FileState state = cFiles::examine(name);
            // A name longer than the system allows names nothing that exists.
            if (state.kind == FileState::Unexamined && state.error == ENAMETOOLONG)
                state.kind = FileState::Missing;
            if (state.kind == FileState::Missing) {
                run.missingLocations << QDir::cleanPath(name);
                engine.m_result.missingLocations << checkfile::shownPath(name);
                logFinding(run.eventLog, "ERR",
                           checkfile::shownPath(name) + QStringLiteral(" (")
                               + getText(QStringLiteral("Reason.LocationMissing"),
                                         QStringLiteral("Ort nicht gefunden, umbenannt oder gelöscht; seine "
                                                        "Einträge bleiben im Auftrag erhalten"))
                               + QLatin1Char(')'));
            }
            addHome(run.homes, run.canonicalHomes, name, state.kind != FileState::Present || state.isFolder);
        }
    } else if (!run.root.isEmpty()) {
        addHome(run.homes, run.canonicalHomes, run.root, true);
    }
    run.runStart = formatDateTimeWithKey(currentDateTime());
    run.out.setFileName(engine.tempHash());
    // The count as the block states it marks where the new count goes.
    run.countText = run.isTask ? checkfile::countText(run.task->fileCount()) : QString();
}

// A line of the check file, made on a reading thread; a line that could not
// be read fails the run only when its turn comes.
struct cFileHash::VerifySteps::VerifyLine
{
    QString text;
    QString path; // a line with a TAB: the full path its path text names
    qsizetype tab = -1; // where the first TAB stands (-1: none)
    bool entry = false; // the line starts the entries (the rule is asked of its bytes)
    bool failed = false;
    bool namedAhead = false; // its file is named ahead to the library by `path`
    // For a file named ahead: whether it lies outside where the entries
    // belong, and whether it is the check file itself.
    bool outside = false;
    bool self = false;
    EntryBytes written; // its line as written back
    bool cut = false; // the file's last line, without its line end
    QByteArray cutBytes; // that line's bytes as they stand
    // A line with a TAB whose digest or name is damaged: nothing is
    // judged from it, and `written` holds its bytes as they stand.
    checkfile::EntryDamage damage = checkfile::EntryDamage::none;
};

// The check file's lines are cut from the file one stretch after another,
// which only finds their ends, and each stretch is decoded, its paths built
// and judged on one of a few threads of their own, ahead of the entries'
// turns; nothing else touches the reader. Each thread keeps its own
// verdicts by folder (the run's are the caller's).
class cFileHash::VerifySteps::CheckFileStretches
{
public:
    CheckFileStretches(const VerifyRun &run, QFile &in, EntryReadings &readings, int threads)
        : m_run(run)
        , m_reader(in, checkfile::kMaxLineBytes)
        , m_readings(readings)
        , m_folderOutside(static_cast<size_t>(threads))
        , m_isCheckFile(run.checkPath)
    {
    }
    int threads() const { return int(m_folderOutside.size()); }

    // The next stretch of at most `size` lines, and what makes them; an
    // empty function at the end of the file. On one thread at a time.
    LookAhead<VerifyLine>::Make cut(size_t size)
    {
        if (m_ended)
            return {};
        Stretch stretch;
        stretch.ends.reserve(size);
        stretch.bytes.reserve(qsizetype(size) * 128);
        QByteArrayView raw;
        while (stretch.ends.size() < size) {
            if (!m_reader.next(raw)) {
                m_ended = true;
                // A line too long for a check file came in since the
                // census: the file changed under the run.
                stretch.failed = m_reader.failed() || m_reader.tooLong();
                break;
            }
            stretch.bytes.append(raw);
            stretch.ends.push_back(stretch.bytes.size());
            if (m_reader.cutOff()) {
                stretch.cut = true;
                stretch.cutBytes = m_reader.cutBytes();
            }
        }
        if (stretch.ends.empty() && !stretch.failed)
            return {};
        return [this, stretch = std::move(stretch)](std::vector<VerifyLine> &made, int thread) {
            make(stretch, made, thread);
        };
    }

private:
    // One stretch: its lines' bytes one after another, where each ends, and
    // how the file ended after them.
    struct Stretch
    {
        QByteArray bytes;
        std::vector<qsizetype> ends;
        bool cut = false; // its last line is the file's, without its line end
        QByteArray cutBytes; // that line's bytes as they stand
        bool failed = false; // the reading failed after its lines
    };

    void make(const Stretch &stretch, std::vector<VerifyLine> &made, int thread)
    {
        made.resize(stretch.ends.size() + (stretch.failed ? 1 : 0));
        qsizetype begin = 0;
        for (size_t i = 0; i < stretch.ends.size(); ++i) {
            const qsizetype end = stretch.ends[i];
            makeLine(QByteArrayView(stretch.bytes).sliced(begin, end - begin), made[i],
                     m_folderOutside[size_t(thread)]);
            begin = end;
        }
        if (stretch.cut) {
            made[stretch.ends.size() - 1].cut = true;
            made[stretch.ends.size() - 1].cutBytes = stretch.cutBytes;
        }
        if (stretch.failed)
            made.back().failed = true;
    }

    void makeLine(QByteArrayView raw, VerifyLine &line, FolderVerdicts &outside)
    {
        line.entry = checkfile::isEntryBytes(raw);
        bool asBytes = false;
        line.text = m_readings.lineText(raw, &asBytes);
        // The full path is made once, for the naming ahead and the entry's turn.
        const checkfile::EntryLine entry = checkfile::Reader::entry(line.text);
        line.tab = entry.hasTab ? entry.digest.size() : -1;
        line.path = entry.hasTab ? entryFullPath(m_run, entry.path) : QString();
        line.damage = entry.damage;
        // A line that is no entry to verify (a header line, a piece of a
        // line, a damaged entry) is written back as it stands.
        if (!entry.hasTab || line.damage != checkfile::EntryDamage::none) {
            line.written.bytes.reserve(raw.size() + crLf().size());
            line.written.bytes.append(raw).append(crLf());
            return;
        }
        // A path longer than any is refused when its turn comes, unread: it
        // is not named ahead.
        line.namedAhead = line.entry && !line.path.isEmpty() && entry.path.size() <= checkfile::kMaxPathBytes
                          && !checkfile::isPathTooLong(line.path);
        if (line.namedAhead) {
            line.outside = leavesHome(m_run, outside, line.path);
            line.self = m_isCheckFile(line.path);
            if (asBytes) {
                // The text gives the line's bytes back: they are written as they stand.
                line.written.bytes.reserve(raw.size() + crLf().size());
                line.written.bytes.append(raw).append(crLf());
            } else {
                checkfile::appendEntry(line.written.bytes, entry.digest, entry.path);
            }
            line.written.tab = line.written.bytes.indexOf('\t');
        }
    }

    const VerifyRun &m_run;
    checkfile::LineReader m_reader;
    EntryReadings &m_readings;
    std::vector<FolderVerdicts> m_folderOutside;
    const SamePathAs m_isCheckFile;
    bool m_ended = false;
};

void cFileHash::VerifySteps::verifyEntries(VerifyRun &run)
{
    QFile in;
    openGivenOrFail(in, run.checkPath);
    // Any later write to the file, by whatever program, shows as another version.
    engine.m_result.checkFileVersion = sw::platform::fileVersionOf(in.handle());
    openOrFail(run.out, QIODevice::WriteOnly | QIODevice::Append);

    // Entries are looked up where verifyEntry looks for them.
    EntryReadings readings(run.checkPath, [&run](const QString &pathText) { return entryFullPath(run, pathText); });
    run.backslashSeparates = readings.decideSeparator(run.relativeWithSlash, run.relativeWithBackslash);
    CheckFileStretches stretches(run, in, readings, readingThreads(QThread::idealThreadCount()));
    LookAhead<VerifyLine> lines([&stretches](size_t size) { return stretches.cut(size); }, stretches.threads());

    VerifyLine current;
    qint64 fileLine = 0; // the line's number in the file, from 1
    while (!engine.m_cancel && lines.take(current)) {
        if (verifyLine(run, lines, current, ++fileLine))
            engineYield();
    }
    lines.stop();
    in.close();
    run.flushEntries();
    if (!run.out.flush())
        throw fileFailure(kErrDeviceIO, engine.tempHash());
}

bool cFileHash::VerifySteps::verifyLine(VerifyRun &run, LookAhead<VerifyLine> &lines, VerifyLine &line, qint64 fileLine)
{
    if (line.failed)
        throw fileFailure(kErrDeviceIO, run.checkPath);
    if (line.cut && run.holdCutLine) {
        nameCutLine(run, line.text, line.cutBytes, fileLine);
        return false;
    }
    // The line as the reading split it.
    checkfile::EntryLine entry;
    if (line.tab >= 0) {
        entry.hasTab = true;
        entry.digest = QStringView(line.text).first(line.tab);
        entry.path = QStringView(line.text).sliced(line.tab + 1);
    }
    ++run.lineIndex;
    if (!run.entries) {
        if (!entry.hasTab) {
            copyHeaderLine(run, line.text, line.written.bytes);
            return false;
        }
        if (!line.entry) {
            // Before the first entry a line with a TAB is a header or root
            // line as what begins it says; any other is an entry whose digest
            // or name is damaged: named and kept.
            if (checkfile::isDamagedEarlyEntry(line.text))
                nameDamagedLine(run, entry.digest, line.path, line.damage, fileLine, line.written);
            else
                copyHeaderLine(run, line.text, line.written.bytes);
            return false;
        }
        run.entries = true;
        run.lineIndex = 1;
        engine.m_fileCount = qint32(run.entryCount);
        engine.raiseStatus(run.modus, stepHashing, 5);
    }
    if (entry.hasTab && run.onceEach && !line.path.isEmpty()) {
        // A second entry of a file: judged, counted and written no more.
        const qsizetype before = run.judged.size();
        run.judged.insert(line.path);
        if (run.judged.size() == before)
            return true;
    }
    if (!entry.hasTab) {
        // A line without a TAB among the entries (a piece of a line split by
        // a line break) is kept as it stands; only empty lines are dropped.
        if (!line.text.isEmpty()) {
            run.putEntry(line.written);
        }
        return true;
    }
    // The full path of an entry's file, named ahead to the library.
    const auto entryPath = [](const VerifyLine &ahead) -> const QString & {
        static const QString none;
        return ahead.namedAhead ? ahead.path : none;
    };
    nameFilesAhead(*engine.hashOBJ, lines, entryPath);
    if (line.damage != checkfile::EntryDamage::none) {
        nameDamagedLine(run, entry.digest, line.path, line.damage, fileLine, line.written);
        return false;
    }
    ++run.examined;
    verifyEntry(run, entry.digest, entry.path, line.path,
                line.namedAhead ? std::optional<Judged>(Judged{line.outside, line.self, &line.written}) : std::nullopt);
    return true;
}

void cFileHash::VerifySteps::copyHeaderLine(VerifyRun &run, const QString &text, const QByteArray &bytes)
{
    // Header, empty lines, root line and task block stay as they are, byte
    // for byte (`bytes`: the line with its line end); the place of the task
    // block's count is kept for the count written at the end.
    run.flushEntries();
    if (run.isTask && run.countPatch.offset < 0 && text.contains(run.countText)) {
        const qsizetype at = bytes.indexOf(run.countText.toLatin1());
        if (at >= 0) {
            run.countPatch.offset = run.out.pos() + at;
            run.countPatch.room = bytes.size() - crLf().size() - at;
        }
    }
    put(run.out, bytes, run.out.fileName());
}

QString cFileHash::VerifySteps::entryFullPath(const VerifyRun &run, QStringView pathText)
{
    // A file made on Windows: "\" separates the folders of its relative entries.
    if (run.backslashSeparates && !checkfile::isFullPath(pathText) && pathText.contains(QLatin1Char('\\')))
        return checkfile::entryPath(run.entryBase(), pathText.toString().replace(QLatin1Char('\\'), QLatin1Char('/')));
    return checkfile::entryPath(run.entryBase(), pathText);
}

void cFileHash::VerifySteps::verifyEntry(VerifyRun &run, QStringView stored, QStringView pathText, QString &fullPath,
                                         std::optional<Judged> judged)
{
    if (checkfile::isPathTooLong(fullPath)) {
        refuseLongEntry(run, stored, pathText, fullPath);
        return;
    }
    // Whatever the entry's outcome, its file is dealt with here: the search
    // for new files does not take it up again (a file deleted during the run
    // is deleted, not also new and unreadable).
    if (run.searchNew)
        run.verifiedInOrder.append(fullPath, QStringView());
    engine.m_currentFiles = qint32(run.lineIndex);
    engine.m_currentFile = fullPath;
    engine.raiseStatus(run.modus, stepFileProgress, progress(double(run.lineIndex), double(run.total), run.scale, 5));

    if (judged ? judged->self : samePath(run.checkPath, fullPath)) {
        nameSelfEntry(run, stored, pathText, fullPath);
        return;
    }
    // The digest of a missing file fails at once; whether the file is there
    // is asked only then (one system call less for every entry).
    const QString digest = engine.hashOBJ->getFileHash(fullPath);
    FileState state;
    state.kind = FileState::Present;
    if (digest.isEmpty() && !engine.m_cancel) {
        if (const QString why = cFiles::linkReason(fullPath); !why.isEmpty()) {
            keepLinkedEntry(run, stored, pathText, fullPath, why);
            return;
        }
    }
    if (digest.isEmpty())
        state = cFiles::examine(fullPath);
    if (state.kind == FileState::Missing || (state.kind == FileState::Present && state.isFolder)) {
        entryGone(run, stored, pathText, fullPath);
        return;
    }
    if (!engine.m_cancel && (judged ? judged->outside : leavesHome(run, run.folderOutside, fullPath))) {
        logFinding(run.eventLog, "OUT", fullPath);
        engine.m_result.outside.append(fullPath);
    }
    if (digest.isEmpty()) {
        if (!engine.m_cancel)
            keepUnreadEntry(run, stored, pathText, fullPath, state);
    } else {
        noteSeenFolder(run, fullPath);
        // The check file itself was dealt with above.
        const bool unchanged = checkfile::sameDigest(stored, digest);
        if (!unchanged) {
            logFinding(run.eventLog, "CHA", fullPath);
            engine.addFinding(whichChanged, digest, fullPath, !run.isTask);
        }
        // An unchanged entry keeps its digest as it was written.
        if (!judged)
            run.putEntry(unchanged ? stored : QStringView(digest), pathText);
        else if (unchanged)
            run.putEntry(*judged->written);
        else
            run.putEntry(digest, *judged->written);
        ++run.written;
    }
}

void cFileHash::VerifySteps::nameCutLine(VerifyRun &run, const QString &text, const QByteArray &bytes, qint64 line)
{
    // What is left of the line names no file the check file was made
    // with (a shorter path may well exist): it is named, not verified.
    const checkfile::EntryLine entry = checkfile::Reader::entry(text);
    run.cutLine = bytes;
    if (entry.hasTab && !entry.path.isEmpty()) {
        run.cutPrefix = entryFullPath(run, entry.path);
        recordSkipped(run, SkippedEntry::InvalidLine, checkfile::shownPath(run.cutPrefix),
                      getText(QStringLiteral("Reason.CutLine"),
                              QStringLiteral("die Datei endet mitten in dieser Zeile (abgeschnitten); sie wurde "
                                             "nicht geprüft")));
        return;
    }
    // Cut inside its digest or right after its TAB, the line lost its name:
    // it is named by its number in the check file, and any file not listed
    // may be the one it named.
    run.cutNamesAny = true;
    recordSkipped(run, SkippedEntry::InvalidLine, run.checkPath,
                  getText(QStringLiteral("Reason.CutLineWithoutName"),
                          QStringLiteral("die Datei endet in Zeile %1 vor dem Namen (abgeschnitten); die Zeile "
                                         "wurde nicht geprüft"))
                      .arg(line));
}

void cFileHash::VerifySteps::nameDamagedLine(VerifyRun &run, QStringView stored, const QString &fullPath,
                                             checkfile::EntryDamage damage, qint64 line, const EntryBytes &bytes)
{
    // A digest that is not one, or a line that names no file, says nothing
    // about a file: the line is named with what is wrong (by its file, or by
    // the check file when it names none) and kept as it stands. A file it
    // names is not called new either.
    const bool named = damage != checkfile::EntryDamage::noName;
    const QString shown = checkfile::shownPath(named ? fullPath : run.checkPath);
    const QString reason = getText(QStringLiteral("Reason.DamagedLine"),
                                   QStringLiteral("%1 (Zeile %2); sie wurde nicht geprüft"))
                               .arg(entryDamageText(damage, stored), QString::number(line));
    nameInvalidLine(run, shown, reason);
    if (named && run.searchNew)
        run.verifiedInOrder.append(fullPath, QStringView());
    run.putEntry(bytes);
    ++run.written;
}

void cFileHash::VerifySteps::nameInvalidLine(VerifyRun &run, const QString &shown, const QString &reason)
{
    engine.m_currentFiles = qint32(run.lineIndex);
    engine.m_currentFile = shown;
    engine.raiseStatus(run.modus, stepFileProgress, progress(double(run.lineIndex), double(run.total), run.scale, 5));
    recordSkipped(run, SkippedEntry::InvalidLine, shown, reason);
}

void cFileHash::VerifySteps::recordSkipped(VerifyRun &run, SkippedEntry::Reason why, const QString &shown,
                                           const QString &reason)
{
    logFinding(run.eventLog, "ERR", shown + reportReason(why, reason));
    engine.addFailed(shown);
    engine.m_result.skipped.append(SkippedEntry{why, shown, reason});
}

void cFileHash::VerifySteps::refuseLongEntry(VerifyRun &run, QStringView stored, QStringView pathText,
                                             const QString &fullPath)
{
    // No file can have such a name: the line is refused as invalid, named
    // only by its beginning, and kept in the copy as it stands.
    const QString shown = checkfile::shownPath(fullPath);
    const QString reason = systemReason(ENAMETOOLONG);
    nameInvalidLine(run, shown, reason);
    run.putEntry(stored, pathText);
    ++run.written;
}

void cFileHash::VerifySteps::nameSelfEntry(VerifyRun &run, QStringView stored, QStringView pathText,
                                           const QString &fullPath)
{
    // The check file names itself: its digest changes with every rewrite,
    // so it is not judged, but said. Its line gets the digest it has now.
    --run.examined;
    const QString digest = engine.hashOBJ->getFileHash(fullPath);
    const QString reason = getText(QStringLiteral("Reason.CheckFileItself"),
                                   QStringLiteral("die Checkfile selbst: ihre Prüfsumme ändert sich mit jedem "
                                                  "Speichern, sie wurde nicht geprüft"));
    recordSkipped(run, SkippedEntry::InvalidLine, run.checkPath, reason);
    run.putEntry(digest.isEmpty() ? stored : QStringView(digest), pathText);
    ++run.written;
}

void cFileHash::VerifySteps::entryGone(VerifyRun &run, QStringView stored, QStringView pathText,
                                       const QString &fullPath)
{
    if (inMissingLocation(run, fullPath)) {
        // Its location is gone as a whole (renamed, a drive not there):
        // the run names the location, and the entry waits for it, unexamined.
        --run.examined;
        run.putEntry(stored, pathText);
        ++run.written;
    } else if (inVanishedFolder(run, fullPath, false)) {
        // Its folder went away while the run went on (renamed, moved or
        // deleted): the folder is named, and the entry is kept, unjudged,
        // for the next run to judge.
        --run.examined;
        run.putEntry(stored, pathText);
        ++run.written;
    } else if (run.searchDeleted && !samePath(run.checkPath, fullPath)) {
        logFinding(run.eventLog, "DEL", fullPath);
        engine.addFinding(whichDeleted, stored.toString(), fullPath, !run.isTask);
    }
}

void cFileHash::VerifySteps::keepUnreadEntry(VerifyRun &run, QStringView stored, QStringView pathText,
                                             const QString &fullPath, const FileState &state)
{
    // The file could not be examined or read: reported, and its stored line
    // is kept so that it is still watched next time.
    if (run.namedFiles.contains(fullPath)) {
        run.putEntry(stored, pathText);
        ++run.written;
        return; // the walk named it: no regular file
    }
    QString reason;
    if (state.kind == FileState::Unexamined) {
        reason = systemReason(state.error);
        const QString folder = cFiles::blockedFolderOn(fullPath);
        if (!folder.isEmpty())
            nameUnsearchedFolder(run, folder, reason, true);
    } else {
        reason = engine.digestFailureDetail(fullPath);
    }
    recordSkipped(run, state.kind == FileState::Unexamined ? SkippedEntry::FileUnreadable : engine.digestFailure(),
                  fullPath, reason);
    run.putEntry(stored, pathText);
    ++run.written;
}

void cFileHash::VerifySteps::keepLinkedEntry(VerifyRun &run, QStringView stored, QStringView pathText,
                                             const QString &fullPath, const QString &why)
{
    // A listed file whose path is now a link that leads to no file (to a
    // folder, to nothing, to a device, a FIFO or a socket, or a loop): one
    // rule whatever it leads to. The file the entry watches cannot be read
    // there, so it is an error, named once with what the link leads to, and
    // its line is kept, so that it is verified again once a file is back.
    // The search for new files may have named the link already: as an error
    // (it stands), or as a link not followed, which this naming replaces.
    if (!run.namedFiles.contains(fullPath)) {
        engine.m_result.skipped.removeOne(SkippedEntry{SkippedEntry::LinkNotFollowed, fullPath});
        run.namedFiles.insert(fullPath);
        recordSkipped(run, SkippedEntry::FileUnreadable, fullPath, why);
    }
    run.putEntry(stored, pathText);
    ++run.written;
}

void cFileHash::VerifySteps::nameUnhashedFile(VerifyRun &run, const SkippedEntry &skipped)
{
    run.namedFiles.insert(skipped.path);
    logFinding(run.eventLog, "ERR", skipped.path + QStringLiteral(" (") + skipped.detail + QLatin1Char(')'));
}

void cFileHash::VerifySteps::nameUnsearchedFolder(VerifyRun &run, const QString &folder, const QString &reason,
                                                  bool raise)
{
    for (const QString &named : std::as_const(run.namedFolders)) {
        if (folder == named || folder.startsWith(withSlash(named)))
            return;
    }
    run.namedFolders.insert(folder);
    logFinding(run.eventLog, "ERR",
               reason.isEmpty() ? folder : folder + QStringLiteral(" (") + reason + QLatin1Char(')'));
    engine.addFailed(folder);
    if (raise) {
        engine.m_result.skipped.append(SkippedEntry{SkippedEntry::FolderUnreadable, folder, reason});
        const QString entry = engine.m_currentFile;
        engine.m_currentFile = folder;
        engine.raiseError(run.modus, errorFolderUnreadable);
        engine.m_currentFile = entry;
    }
}

bool cFileHash::VerifySteps::inMissingLocation(const VerifyRun &run, const QString &path)
{
    if (run.missingLocations.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    for (const QString &location : run.missingLocations) {
        if (clean == location || clean.startsWith(withSlash(location)))
            return true;
    }
    return false;
}

bool cFileHash::VerifySteps::inVanishedFolder(VerifyRun &run, const QString &path, bool walked)
{
    for (const QString &gone : std::as_const(run.vanishedFolders)) {
        if (path.startsWith(withSlash(gone)))
            return true;
    }
    if (!run.goneBefore.isEmpty() && path.startsWith(withSlash(run.goneBefore)))
        return false;
    // The outermost folder on the way that is gone, below one that is there.
    QString gone;
    QString there = QFileInfo(path).path();
    struct stat st;
    while (there.size() > 1) {
        if (::stat(encodeFileName(there).constData(), &st) == 0)
            break;
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        gone = there;
        there = QFileInfo(there).path();
    }
    if (gone.isEmpty() || ::stat(encodeFileName(there).constData(), &st) != 0)
        return false; // the file's own folder is there: the file went away
    // The run saw it: a file in it was found, the walk listed one in it, or
    // the walk (which ran before) may have, and the folder holding it
    // changed since the run began (the times a little early: a file
    // system's clock may lag behind the system's).
    const auto since = [&run](const struct timespec &time) {
        return time.tv_sec + 2 > run.began.tv_sec;
    };
    const bool saw = walked || run.seenFolders.contains(gone)
                     || (run.searchNew && (since(st.st_mtim) || since(st.st_ctim)) && walkListedBelow(gone));
    if (!saw) {
        run.goneBefore = gone;
        return false;
    }
    run.vanishedFolders << gone;
    nameChangedFolder(run, gone,
                      getText(QStringLiteral("Reason.FolderVanished"),
                              QStringLiteral("verschwunden: umbenannt, verschoben oder gelöscht, während die "
                                             "Prüfung lief; seine Dateien wurden diesmal nicht beurteilt")));
    return true;
}

void cFileHash::VerifySteps::nameChangedFolder(VerifyRun &run, const QString &folder, const QString &reason)
{
    logFinding(run.eventLog, "ERR", folder + QStringLiteral(" (") + reason + QLatin1Char(')'));
    engine.addFailed(folder);
    engine.m_result.skipped.append(SkippedEntry{SkippedEntry::TreeChanged, folder, reason});
    const QString entry = engine.m_currentFile;
    engine.m_currentFile = folder;
    engine.raiseError(run.modus, errorFolderUnreadable);
    engine.m_currentFile = entry;
}

void cFileHash::VerifySteps::nameAppearedFolders(VerifyRun &run)
{
    // Where a folder went away while the run went on, the name it went to
    // may have come up beside it (a rename): a folder there that came since
    // the run began, which neither the walk nor an entry's file showed, is
    // named too; the run did not search it.
    QStringList parents;
    for (const QString &gone : std::as_const(run.vanishedFolders)) {
        const QString parent = QFileInfo(gone).path();
        if (!parents.contains(parent))
            parents << parent;
    }
    for (const QString &parent : std::as_const(parents)) {
        const QFileInfoList folders =
            QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &info : folders) {
            const QString folder = info.filePath();
            struct stat st;
            if (engine.m_cancel || run.vanishedFolders.contains(folder) || run.seenFolders.contains(folder)
                || ::stat(encodeFileName(folder).constData(), &st) != 0 || st.st_ctim.tv_sec + 2 <= run.began.tv_sec
                || (run.searchNew && walkListedBelow(folder)))
                continue;
            nameChangedFolder(run, folder,
                              getText(QStringLiteral("Reason.FolderAppeared"),
                                      QStringLiteral("entstanden: umbenannt, verschoben oder angelegt, während die "
                                                     "Prüfung lief; neue Dateien darin wurden diesmal nicht gesucht")));
        }
    }
}

bool cFileHash::VerifySteps::walkListedBelow(const QString &folder) const
{
    QFile list(engine.listFilePath());
    if (!list.open(QIODevice::ReadOnly))
        return false;
    checkfile::LineReader lines(list);
    const QByteArray prefix = encodeFileName(withSlash(folder));
    QByteArrayView raw;
    lines.next(raw); // the count line
    while (lines.next(raw)) {
        if (raw.startsWith(prefix))
            return true;
    }
    return false;
}

void cFileHash::VerifySteps::noteSeenFolder(VerifyRun &run, const QString &path)
{
    // The entries of a folder mostly follow one another: the folder is
    // taken up (with those above it) where it differs from the last one.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || QStringView(path).first(slash) == run.lastSeenFolder)
        return;
    run.lastSeenFolder = path.first(slash);
    for (QString folder = run.lastSeenFolder; folder.size() > 1 && !run.seenFolders.contains(folder);
         folder = QFileInfo(folder).path())
        run.seenFolders.insert(folder);
}

bool cFileHash::VerifySteps::leavesHome(const VerifyRun &run, FolderVerdicts &folderOutside, const QString &path)
{
    if (run.homes.isEmpty())
        return false;
    // Written with ".." that climbs out of where it belongs.
    if (hasTwoDots(path) && !insideHomes(QDir::cleanPath(path), run.homes))
        return true;
    // Through a link to a folder elsewhere: asked once for each folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || run.canonicalHomes.isEmpty())
        return false;
    const QStringView folder = QStringView(path).left(slash);
    if (folder == folderOutside.last)
        return folderOutside.lastOutside;
    QString name = folder.toString();
    bool outside = false;
    if (const auto known = folderOutside.byFolder.constFind(name); known != folderOutside.byFolder.constEnd()) {
        outside = known.value();
    } else {
        const QString real = canonicalPath(name);
        outside = !real.isEmpty() && !insideHomes(withSlash(real), run.canonicalHomes);
        folderOutside.byFolder.insert(name, outside);
    }
    folderOutside.last = std::move(name);
    folderOutside.lastOutside = outside;
    return outside;
}

void cFileHash::VerifySteps::verifyNewFiles(VerifyRun &run)
{
    const FindingList fresh = unverifiedListedFiles(run);
    run.verifiedInOrder.clear();

    const qint64 newCount = fresh.size() + run.cutLineFiles.size();
    const qint64 base = run.entries ? run.lineIndex : 0;
    qint64 k = 0;
    FindingList::Reader next(fresh);
    LookAhead<QString> lines([&](QString &line) {
        if (!next.next())
            return false;
        line = next.path();
        return true;
    });
    // A name with a line break cannot stand on a line of the file: not hashed.
    auto listedPath = [](const QString &line) {
        bool listable = true;
        const QString path = cFiles::pathOfListLine(line, &listable);
        return listable ? path : QString();
    };
    QString line;
    while (!engine.m_cancel && lines.take(line)) {
        bool listable = true;
        const QString path = cFiles::pathOfListLine(line, &listable);
        ++k;
        engine.m_currentFiles = qint32(base + k);
        engine.m_currentFile = path;
        engine.raiseStatus(run.modus, stepFileProgress, progress(double(k), double(newCount), 3, 97));
        if (!samePath(run.checkPath, path)) {
            nameFilesAhead(*engine.hashOBJ, lines, listedPath);
            addNewFile(run, path, listable);
        }
        engineYield();
    }
    for (FindingList::Reader kept(run.cutLineFiles); !engine.m_cancel && kept.next();) {
        bool listable = true;
        const QString path = cFiles::pathOfListLine(kept.path(), &listable);
        ++k;
        engine.m_currentFiles = qint32(base + k);
        engine.m_currentFile = path;
        engine.raiseStatus(run.modus, stepFileProgress, progress(double(k), double(newCount), 3, 97));
        if (!samePath(run.checkPath, path))
            addNewFile(run, path, listable, true);
        engineYield();
    }
}

cFileHash::FindingList cFileHash::VerifySteps::unverifiedListedFiles(VerifyRun &run)
{
    FindingList fresh;
    QFile list(engine.listFilePath());
    if (!list.open(QIODevice::ReadOnly))
        return fresh;
    checkfile::LineReader listLines(list);
    const qint64 listedCount = listedCountOf(listLines);
    QByteArrayView raw;
    // The walk lists the files mostly in the order of the check file:
    // as long as each listed file is the next verified one, they are
    // compared as they come; from the first other file on (left in `raw`),
    // the files not yet compared are counted by path.
    FindingList::Reader verified(run.verifiedInOrder);
    bool verifiedLeft = verified.next();
    qsizetype inOrder = 0;
    bool listedLeft = false;
    while (listLines.next(raw)) {
        if (raw.isEmpty())
            continue;
        // A name that is not valid UTF-8 is compared by its bytes.
        if (verifiedLeft
            && (QAnyStringView::equal(QUtf8StringView(raw), verified.path()) || decodeFileName(raw) == verified.path())) {
            verifiedLeft = verified.next();
            ++inOrder;
            engineYield();
            continue;
        }
        listedLeft = true;
        break;
    }
    if (listedLeft)
        judgeLeftOver(run, listLines, raw, verified, verifiedLeft,
                      listedCount >= 0 ? listedCount - inOrder : -1, run.verifiedInOrder.size() - inOrder, fresh);
    list.close();
    return fresh;
}

void cFileHash::VerifySteps::judgeLeftOver(VerifyRun &run, checkfile::LineReader &listLines, QByteArrayView raw,
                                           FindingList::Reader &verified, bool verifiedLeft, qint64 listedCount,
                                           qint64 verifiedCount, FindingList &fresh)
{
    // How often each path left was verified: a listed file is new only
    // when no verification of its path is left over for it. The table is
    // made of the smaller side: a check file of millions of entries beside
    // a few files holds the few files, not the entries.
    const bool listedSide = listedCount >= 0 && listedCount < verifiedCount;
    PathCounts timesVerified(listedSide ? listedCount : verifiedCount);
    const auto judge = [&](const QString &path) {
        qint32 *const times = timesVerified.find(cFiles::pathOfListLine(path));
        if (times && *times > 0) {
            --*times;
            return;
        }
        if (run.cutNamesAny || (!run.cutPrefix.isEmpty() && path.startsWith(run.cutPrefix)))
            run.cutLineFiles.append(path, QStringView());
        else
            fresh.append(path, QStringView());
    };
    if (listedSide) {
        FindingList listed;
        do {
            if (raw.isEmpty())
                continue;
            const QString path = decodeFileName(raw);
            timesVerified[cFiles::pathOfListLine(path)];
            listed.append(path, QStringView());
            engineYield();
        } while (listLines.next(raw));
        for (; verifiedLeft; verifiedLeft = verified.next()) {
            if (qint32 *const times = timesVerified.find(verified.path()))
                ++*times;
            engineYield();
        }
        for (FindingList::Reader path(listed); path.next();) {
            judge(path.path());
            engineYield();
        }
    } else {
        for (; verifiedLeft; verifiedLeft = verified.next()) {
            ++timesVerified[verified.path()];
            engineYield();
        }
        do {
            if (!raw.isEmpty())
                judge(decodeFileName(raw));
            engineYield();
        } while (listLines.next(raw));
    }
}


void cFileHash::VerifySteps::addNewFile(VerifyRun &run, const QString &path, bool listable, bool cutLine)
{
    const QString digest = listable ? engine.hashOBJ->getFileHash(path) : QString();
    if (digest.isEmpty()) {
        // A file the walk listed in a folder that went away since: the
        // folder is named, the file is not judged. Else named with why, as
        // an unreadable entry is.
        if (!engine.m_cancel && listable && cFiles::examine(path).kind == FileState::Missing
            && inVanishedFolder(run, path, true))
            return;
        if (!engine.m_cancel)
            recordSkipped(run, listable ? engine.digestFailure() : SkippedEntry::LineBreakInName, path,
                          listable ? engine.digestFailureDetail(path) : QString());
        return;
    }
    if (cutLine) {
        ++engine.m_result.unjudgedAdded;
        // A cut line that names its file whole has named it already.
        if (path == run.cutPrefix) {
            run.putEntry(digest, run.entryText(path));
            ++run.written;
            return;
        }
        const QString reason = getText(QStringLiteral("Reason.CutLineMayHaveMeant"),
                                       QStringLiteral("nicht beurteilt, weil die letzte Zeile abgeschnitten ist"));
        recordSkipped(run, SkippedEntry::InvalidLine, path, reason);
    } else {
        logFinding(run.eventLog, "NEW", path);
        engine.addFinding(whichNew, digest, path, !run.isTask);
    }
    run.putEntry(digest, run.entryText(path));
    ++run.written;
}

void cFileHash::VerifySteps::finishVerification(VerifyRun &run, RunGuard &guard)
{
    // The run's count is what it examined.
    engine.m_fileCount = qint32(run.examined);
    for (const SkippedEntry &skipped : std::as_const(engine.m_result.skipped)) {
        if (skipped.reason == SkippedEntry::LinkNotFollowed)
            logFinding(run.eventLog, "SKP", skipped.path + QStringLiteral(" (") + skipped.detail + QLatin1Char(')'));
    }
    run.flushEntries();
    // The cut line stays the last, as it was, without a line end.
    if (!run.cutLine.isEmpty())
        put(run.out, run.cutLine, run.out.fileName());
    run.out.close();
    if (run.out.error() != QFileDevice::NoError)
        throw fileFailure(kErrDeviceIO, engine.tempHash());
    run.eventLog.close();

    if (run.isTask)
        patchCount(engine.tempHash(), run.countPatch, run.written);

    guard.end();
    if (run.isTask && run.task->saveEvents()->any())
        engine.writeLog(run.runStart);
    if (engine.m_cancel)
        engine.raiseStatus(run.modus, stepCancelled, 0);
    else
        engine.raiseStatus(run.modus, stepDone, 100);
}
