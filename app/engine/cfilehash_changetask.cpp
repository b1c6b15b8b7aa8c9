// Bringing a task file up to date after its definition was edited: changeTask.
//
// Everything is decided in memory; the task file is written through a
// SaveFile beside it and replaced only when the update completes, so a
// cancel, a failure or a crash leaves it byte for byte as it was.

#include "app/core/checkfileformat.h"
#include "app/core/checkfilereader.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/runguard.h"
#include "app/engine/engineyield.h"
#include "app/engine/entrynames.h"
#include "app/engine/lookahead.h"
#include "app/engine/runfiles.h"
#include "app/engine/runprogress.h"
#include "app/engine/enginefailures.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>

using namespace runfiles;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The element lines of a block text (locations and exceptions), in order.
QStringList elementLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(kCrLf))
        if (!line.isEmpty())
            lines << line;
    return lines;
}

// The one element of a location or exception line, read by the block reader.
std::shared_ptr<cFileType> elementOf(const QString &line, bool *isException)
{
    cTask reader;
    reader.readHeader(line, kCrLf);
    if (reader.locationListCount() == 1 && reader.exceptionListCount() == 0) {
        *isException = false;
        return reader.locationList(0);
    }
    if (reader.exceptionListCount() == 1 && reader.locationListCount() == 0) {
        *isException = true;
        return reader.exceptionList(0);
    }
    return nullptr;
}

// The location and exception lines that name single files.
struct FileEntries
{
    QStringList locations;
    QStringList exceptions;
};

FileEntries splitFileEntries(const QStringList &lines)
{
    FileEntries result;
    for (const QString &line : lines) {
        bool isException = false;
        const auto element = elementOf(line, &isException);
        if (!element || element->fileType() != cFileType::typeFile)
            continue;
        (isException ? result.exceptions : result.locations) << line;
    }
    return result;
}

// The lines of a that have no equal line in b, in the order of a.
QStringList diffLines(const QStringList &a, const QStringList &b)
{
    QStringList result;
    for (const QString &line : a)
        if (!b.contains(line))
            result << line;
    return result;
}

// Two element lines naming the same element: the path exactly (names that
// differ in letter case are two files here), the type filter without regard
// to case, as the walk matches extensions.
bool sameElement(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    bool firstIsException = false;
    bool secondIsException = false;
    const auto x = elementOf(a, &firstIsException);
    const auto y = elementOf(b, &secondIsException);
    return x && y && firstIsException == secondIsException && x->fileType() == y->fileType()
           && x->Filename() == y->Filename() && x->fileFiles().compare(y->fileFiles(), Qt::CaseInsensitive) == 0
           && x->fileSubfolders() == y->fileSubfolders() && x->fileHidden() == y->fileHidden();
}

// A folder element of the old definition that the new one no longer has:
// its files can only be known by hashing anew.
bool needsFullRehash(const QStringList &oldLines, const QStringList &newLines)
{
    for (const QString &line : oldLines) {
        if (!line.contains(QStringLiteral("type=\"folder\"")))
            continue;
        if (std::none_of(newLines.begin(), newLines.end(),
                         [&line](const QString &candidate) { return sameElement(line, candidate); }))
            return true;
    }
    return false;
}

// Reads the task file's lines from its first entry line on.
class EntryReader
{
public:
    explicit EntryReader(const QString &path)
        : m_readings(path,
                     [folder = cFiles().getPath(absoluteFileName(path)) + QLatin1Char('/')](const QString &pathText) {
                         return checkfile::entryPath(folder, pathText);
                     })
    {
        openOrFail(m_file, path, QIODevice::ReadOnly);
    }

    // The next line from the first entry on, as text.
    bool next(QString &text)
    {
        QByteArrayView line;
        while (m_lines.next(line)) {
            // The entries begin where the census of the file saw them begin.
            m_started = m_started || checkfile::isEntryBytes(line);
            if (!m_started)
                continue;
            text = m_readings.lineText(line);
            return true;
        }
        if (m_lines.failed())
            throw fileFailure(kErrDeviceIO, m_file.fileName());
        return false;
    }

private:
    QFile m_file;
    // Read whole, as the census of the same file is (entryCensus).
    checkfile::LineReader m_lines{m_file, 0};
    bool m_started = false;
    EntryReadings m_readings;
};

// What an entry update does: the elements whose files are walked and
// appended, and the paths whose entries are dropped.
struct FileChanges
{
    QString walk;
    QStringList drop;
};

FileChanges fileChanges(const QStringList &oldLines, const QStringList &newLines)
{
    const FileEntries oldFiles = splitFileEntries(oldLines);
    const FileEntries newFiles = splitFileEntries(newLines);
    const QStringList removedLocations = diffLines(oldFiles.locations, newFiles.locations);
    const QStringList addedLocations = diffLines(newFiles.locations, oldFiles.locations);
    const QStringList removedExceptions = diffLines(oldFiles.exceptions, newFiles.exceptions);
    const QStringList addedExceptions = diffLines(newFiles.exceptions, oldFiles.exceptions);
    const QStringList keptExceptions = diffLines(oldFiles.exceptions, removedExceptions);

    FileChanges changes;
    // Files to add: the new locations and what a removed exception had kept
    // out, less what the exceptions still exclude.
    auto addWalk = [&changes](const QString &line) {
        if (line.size() > 3)
            changes.walk += line + kCrLf;
    };
    for (const QString &line : addedLocations)
        addWalk(line);
    for (QString line : removedExceptions)
        addWalk(line.replace(QStringLiteral("exception=("), QStringLiteral("location=(")));
    for (const QString &line : addedExceptions)
        addWalk(line);
    for (const QString &line : keptExceptions)
        addWalk(line);

    // Entries to drop: files newly excepted and removed file locations.
    for (const QStringList *lines : {&addedExceptions, &removedLocations}) {
        for (const QString &line : *lines) {
            bool isException = false;
            if (const auto element = elementOf(line, &isException))
                changes.drop << element->Filename();
        }
    }
    return changes;
}

struct TaskUpdate
{
    // The edited task; the run keeps its own reference.
    std::shared_ptr<cTask> task;
    // The definition as the file has it now.
    std::shared_ptr<cTask> stored;
    QString output;
    QStringList oldLines;
    QStringList newLines;
    // The task file's replacement, committed only when the update completes.
    std::unique_ptr<SaveFile> out;
    std::unique_ptr<checkfile::Writer> writer;
    // Lines of the update so far (kept entries, then joining files) and the
    // entries written of them.
    qint64 lines = 0;
    qint64 written = 0;
    // Locations that overlap: a joining file that an entry kept names
    // already is not written again.
    bool onceEach = false;
    QSet<QString> kept;
};

} // namespace

// The steps of a task update, on the engine that runs it: each takes the
// state of the update (TaskUpdate).
struct cFileHash::TaskUpdateSteps
{
    cFileHash &engine;

    // The entries copied as they are under the new header and block.
    QString updateHeaderOnly(TaskUpdate &update);
    // Entries of files leaving the task dropped, files joining it appended.
    QString updateFileEntries(TaskUpdate &update);
    // The task file's entries copied, but for those of files leaving the task.
    void copyKeptEntries(TaskUpdate &update, QStringList drop);
    // The files joining the task hashed and appended.
    void appendJoiningFiles(TaskUpdate &update);
    // Opens the task file's replacement and writes the header and block.
    void beginTaskOutput(TaskUpdate &update);
    // Writes the count and replaces the task file unless cancelled.
    QString endTaskOutput(TaskUpdate &update, qint64 count);
};

cFileHash::RunResult cFileHash::updateTask()
{
    if (m_active)
        return RunResult{};
    QString result;
    bool rehash = false;
    const double start = TimerEx();
    {
        // The run's state starts afresh on the one path every run takes.
        RunGuard guard(*this, beginRun());
        m_currentModus = modusTask;
        TaskUpdate update;
        TaskUpdateSteps steps{*this};
        update.task = m_task;
        if (!update.task) {
            raiseError(modusTask, errorInvalidFile);
            return endResult();
        }
        update.stored = std::make_shared<cTask>();
        update.stored->setFilename(update.task->Filename());
        const bool loaded = update.stored->loadFromFile();
        if (loaded && update.stored->damage() == cTask::Damage::none) {
            // Entries lost from the file (or added to it, or damaged) are damage too.
            try {
                update.stored->checkEntries(entryCensus(update.stored->Filename()));
            } catch (const cFilesError &error) {
                reportEngineError(error.description);
                guard.end();
                return endResult();
            }
        }
        if (!loaded || update.stored->damage() != cTask::Damage::none) {
            if (update.stored->damage() != cTask::Damage::none)
                refuseDamagedTask(*update.stored);
            else
                raiseError(modusTask, errorInvalidFile);
            guard.end();
            return endResult();
        }
        update.output = update.stored->Filename();
        update.oldLines = elementLines(update.stored->toString(true));
        update.newLines = elementLines(update.task->toString(true));
        try {
            if (update.oldLines == update.newLines)
                result = steps.updateHeaderOnly(update);
            else if (needsFullRehash(update.oldLines, update.newLines))
                rehash = true;
            else
                result = steps.updateFileEntries(update);
        } catch (const cFilesError &error) {
            reportEngineError(error.description);
            result.clear();
        } catch (const std::exception &error) {
            // Memory or a thread the system could not give: the task file is
            // the one there was.
            reportEngineError(runStoppedText(update.output, error));
            result.clear();
        }
    }
    if (rehash) {
        result = createFile(modusTask).output;
        // The duration is that of the whole call.
        m_elapsed = TimerEx() - start;
    }
    m_result.output = result;
    return endResult();
}

void cFileHash::TaskUpdateSteps::beginTaskOutput(TaskUpdate &update)
{
    update.out = std::make_unique<SaveFile>(update.output);
    update.out->useNewFileMode();
    openOrFail(*update.out, QIODevice::WriteOnly);
    update.writer = std::make_unique<checkfile::Writer>(*update.out);
    if (!update.writer->header(engine.m_fileHeader, QString(), currentDateTime())
        || !update.writer->taskBlock(update.task->toString(false)))
        failSave(*update.out, update.output);
}

QString cFileHash::TaskUpdateSteps::endTaskOutput(TaskUpdate &update, qint64 count)
{
    SaveFile &out = *update.out;
    if (!update.writer->count(count))
        failSave(out, update.output);
    if (engine.m_cancel) {
        out.cancelWriting();
        engine.raiseStatus(modusTask, stepCancelled, 0);
        return QString();
    }
    if (!out.commit())
        runfiles::failSave(out, update.output);
    engine.raiseStatus(modusTask, stepDone, 100);
    return update.output;
}

QString cFileHash::TaskUpdateSteps::updateHeaderOnly(TaskUpdate &update)
{
    // Only the header, name, description, schedule or switches changed.
    engine.m_currentFile = QStringLiteral("-");
    engine.raiseStatus(modusTask, stepCollecting, 0);
    // The entries as they stand in the file, never the count it states.
    const qint32 total = qint32(entryCensus(update.output).entries());
    engine.m_currentFiles = total;
    engine.m_fileCount = total;
    beginTaskOutput(update);
    // The count is known: the progress window shows it from here on.
    engine.raiseStatus(modusTask, stepHashing, 5);
    EntryReader reader(update.output);
    QString text;
    qint64 n = 0;
    qint64 entries = 0;
    while (!engine.m_cancel && reader.next(text)) {
        ++n;
        engine.m_currentFiles = qint32(n);
        engine.raiseStatus(modusTask, stepFileProgress, progress(double(n), double(total), 95, 5));
        putLine(*update.out, text, update.output);
        if (checkfile::Reader::entry(text).hasTab)
            ++entries;
        engineYield();
    }
    // The count is that of the entries copied: a count remembered from an
    // older state of the file would mislead its verification.
    return endTaskOutput(update, entries);
}

QString cFileHash::TaskUpdateSteps::updateFileEntries(TaskUpdate &update)
{
    // Only single-file locations or exceptions were added or removed.
    engine.raiseStatus(modusTask, stepCollecting, 0);
    const FileChanges changes = fileChanges(update.oldLines, update.newLines);

    engine.m_files.killFile(engine.listFilePath());
    update.stored->Clear(false);
    update.stored->readHeader(changes.walk, kCrLf);
    update.stored->resolveRelativeNames(cFiles().getPath(absoluteFileName(update.output)) + QLatin1Char('/'));
    const qint32 listed = engine.collectTaskFiles(update.stored, modusTask, -1);
    engine.m_fileCount = qint32(entryCensus(update.output).entries()) + listed;

    beginTaskOutput(update);
    engine.raiseStatus(modusTask, stepHashing, 5);
    update.onceEach = locationsOverlap(*update.task);
    copyKeptEntries(update, changes.drop);
    if (!engine.m_cancel)
        appendJoiningFiles(update);
    const QString result = endTaskOutput(update, update.written);
    engine.m_files.killFile(engine.listFilePath());
    return result;
}

void cFileHash::TaskUpdateSteps::copyKeptEntries(TaskUpdate &update, QStringList drop)
{
    EntryReader reader(update.output);
    QString text;
    while (!engine.m_cancel && reader.next(text)) {
        ++update.lines;
        engine.m_currentFiles = qint32(update.lines);
        engine.raiseStatus(modusTask, stepFileProgress,
                           progress(double(update.lines), double(engine.m_fileCount), 95, 5));
        // A whole path is compared, never a part of a longer one.
        const checkfile::EntryLine entry = checkfile::Reader::entry(text);
        if (entry.hasTab && drop.removeOne(entry.path)) {
            engineYield();
            continue;
        }
        if (entry.hasTab && update.onceEach) {
            const qsizetype before = update.kept.size();
            update.kept.insert(entry.path.toString());
            if (update.kept.size() == before) {
                engineYield();
                continue; // a second entry of the file
            }
        }
        putLine(*update.out, text, update.output);
        if (entry.hasTab)
            ++update.written;
        engineYield();
    }
}

void cFileHash::TaskUpdateSteps::appendJoiningFiles(TaskUpdate &update)
{
    QFile list(engine.listFilePath());
    if (!list.open(QIODevice::ReadOnly))
        return;
    checkfile::LineReader listLines(list);
    QByteArrayView countLine;
    listLines.next(countLine);
    LookAhead<ListedFile> entries([&listLines](ListedFile &entry) { return nextListedFile(listLines, entry); });
    ListedFile entry;
    while (!engine.m_cancel && entries.take(entry)) {
        const QString &path = entry.path;
        const bool listable = entry.listable;
        ++update.lines;
        engine.m_currentFile = path;
        engine.m_currentFiles = qint32(update.lines);
        engine.raiseStatus(modusTask, stepFileProgress,
                           progress(double(update.lines), double(engine.m_fileCount), 95, 5));
        if (update.onceEach && update.kept.contains(path)) {
            engineYield();
            continue;
        }
        nameFilesAhead(*engine.hashOBJ, entries, pathAhead);
        // A name with a line break cannot stand on a line of the file.
        const QString digest = listable ? engine.hashOBJ->getFileHash(path) : QString();
        if (digest.isEmpty()) {
            if (!engine.m_cancel)
                engine.raiseError(modusTask, errorDigestFailed);
        } else {
            if (!update.writer->entry(digest, path))
                failSave(*update.out, update.output);
            ++update.written;
        }
        engineYield();
    }
    list.close();
}
