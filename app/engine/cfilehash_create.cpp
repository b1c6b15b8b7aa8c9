// Creating check files and task files: HashFile and the folder walk of a task.

#include "app/core/checkfileformat.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/runguard.h"
#include "app/engine/engineyield.h"
#include "app/engine/lookahead.h"
#include "app/engine/runfiles.h"
#include "app/engine/runprogress.h"
#include "app/engine/enginefailures.h"
#include "platform/savefile.h"
#include "platform/specialfolders.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const QString kCheckFileName = QStringLiteral("checksum.md5");

// Runs a folder walk on a thread of its own while this thread keeps the
// windows' events running (a cancel request reaches the walk): the walk's
// system calls and list writing do not weigh on the thread of the windows.
// Its count, or its error, comes back here.
qint32 walkOffThread(const std::function<qint32()> &walk)
{
    qint32 count = 0;
    runWithEvents([&] { count = walk(); }, "sw-walk");
    return count;
}

} // namespace

qint32 cFileHash::collectTaskFiles(const std::shared_ptr<cTask> &task, qint32 process, qint32 modus,
                                   const QString &excludePath)
{
    const qint32 m = modus == -1 ? process : modus;
    const QString list = listFilePath();
    raiseStatus(m, stepCollecting, 0);

    // Walks the folder or file `name` with the file types and options of
    // `element` into the list (marking its lines in mark mode); the count the
    // walk gives. The file being written is never one of its own entries:
    // the walk leaves it out.
    const auto walk = [&](const QString &name, const auto &element, bool markMode) {
        const qint32 count = walkOffThread([&] {
            return m_files.addFiles(list, name, element->fileFiles(), element->fileSubfolders(),
                                    element->fileHidden(), markMode, excludePath);
        });
        engineYield();
        return count;
    };

    qint32 listed = 0;
    const qint32 locations = task ? task->locationListCount() : 0;
    if (m_useCustomRoot && locations > 0) {
        listed = walk(m_customFolder, task->locationList(0), false);
    } else {
        const qint32 last = process == modusTask ? locations - 1 : qMin(locations - 1, 0);
        for (qint32 i = 0; i <= last && !m_cancel; ++i) {
            const auto loc = task->locationList(i);
            listed = walk(loc->Filename(), loc, false);
        }
    }
    raiseStatus(m, stepCollecting, 2);
    // Folders the walk could not open, and entries that are no regular
    // files, are errors named one by one, each once: locations that overlap
    // meet the same entries again.
    QSet<QString> named;
    for (const SkippedEntry &skipped : m_files.takeSkipped()) {
        const qsizetype before = named.size();
        named.insert(QString::number(skipped.reason) + QLatin1Char(' ') + skipped.path);
        if (named.size() == before)
            continue;
        m_result.skipped.append(skipped);
        if (skipped.reason == SkippedEntry::LinkNotFollowed)
            continue; // named with the result
        m_currentFile = skipped.path;
        raiseError(m, skipped.reason == SkippedEntry::FolderUnreadable ? errorFolderUnreadable : errorDigestFailed);
    }

    qint32 marked = 0;
    const qint32 exceptions = task ? task->exceptionListCount() : 0;
    for (qint32 i = 0; i < exceptions && !m_cancel; ++i) {
        const auto ex = task->exceptionList(i);
        marked += walk(ex->Filename(), ex, true);
    }
    raiseStatus(m, stepCollecting, 3);

    // Locations that reach the same files listed them more than once.
    const bool overlap = process == modusTask && !m_useCustomRoot && task && locationsOverlap(*task);
    if (marked == 0 && !overlap)
        return listed;
    return m_files.clearFile(list, scratchFilePath(), overlap);
}

bool cFileHash::locationsOverlap(const cTask &task)
{
    // Asked by path alone: where two locations might share a file, each
    // file is made sure to be taken once.
    struct Place
    {
        QString path;
        bool folder;
    };
    std::vector<Place> places;
    for (qint32 i = 0; i < task.locationListCount(); ++i) {
        const auto loc = task.locationList(i);
        const QString name = sw::platform::locationFolder(loc->Filename());
        if (!name.isEmpty())
            places.push_back({QDir::cleanPath(name), loc->fileType() == 0});
    }
    const auto reaches = [](const Place &outer, const Place &inner) {
        return outer.path == inner.path
               || (outer.folder && inner.path.startsWith(runfiles::withSlash(outer.path)));
    };
    for (size_t a = 0; a < places.size(); ++a) {
        for (size_t b = 0; b < places.size(); ++b) {
            if (a != b && reaches(places[a], places[b]))
                return true;
        }
    }
    return false;
}

// Where a folder run or a task run writes, decided before the walk.
struct cFileHash::CreateTarget
{
    // The hashed folder, ending with "/" ("" for a task).
    QString folder;
    QString output;
    // The folder a root line names ("" for none).
    QString rootFolder;
    // The folder the check file goes to, opened when it was checked: the
    // file lands there even if the folder's name is given to another folder
    // while the run goes on.
    std::shared_ptr<const sw::platform::SaveFolder> saveFolder;
    // The folder cannot be listed: no check file, and no question about
    // writing there.
    bool unreadable = false;
};

cFileHash::RunResult cFileHash::createFile(qint32 process)
{
    if (m_active)
        return RunResult{};

    RunGuard guard(*this, beginRun());
    m_currentModus = process;
    // The run keeps its own reference: a handler may hand the engine another task.
    const std::shared_ptr<cTask> task = m_task;
    const auto location0 = task && task->locationListCount() > 0 ? task->locationList(0) : nullptr;

    QString result;
    try {
        m_files.killFile(listFilePath());
        m_files.killFile(scratchFilePath());

        if (process == modusSingleFile) {
            result = hashOBJ->getFileHash(location0 ? location0->Filename() : QString());
            raiseStatus(process, stepDone, 100);
        } else {
            const CreateTarget target =
                chooseCreateTarget(process, task, location0 ? location0->Filename() : QString());
            if (!target.unreadable)
                result = hashIntoTarget(process, task, target);
            if (m_cancel)
                result.clear();
        }
    } catch (const cFilesError &error) {
        reportEngineError(error.description);
        result.clear();
    } catch (const std::exception &error) {
        // Memory or a thread the system could not give: the check file is
        // the one there was.
        reportEngineError(runStoppedText(location0 ? location0->Filename() : QString(), error));
        result.clear();
    }

    guard.end();
    if (m_cancel)
        raiseStatus(process, stepCancelled, 0);
    m_result.output = result;
    return endResult();
}

// The folder of a chosen output, opened once as the run starts: the check
// file lands there whatever the folder's name leads to later. A folder that
// cannot be opened, or a link on the way that another user planted, ends the
// run before the walk, in words that name the file; nothing is written.
std::shared_ptr<const sw::platform::SaveFolder> cFileHash::openChosenFolder(const QString &output)
{
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : output.left(slash);
    QByteArray planted;
    errno = 0;
    auto opened = sw::platform::SaveFolder::open(encodeFileName(folder), &planted);
    if (opened)
        return opened;
    const QString reason = planted.isEmpty() ? sw::platform::writeErrorText(errno ? errno : EACCES)
                                             : sw::platform::plantedFolderLinkText(planted);
    throw cFilesError{kErrDeviceIO, runfiles::notSavedText(output, reason)};
}

cFileHash::CreateTarget cFileHash::chooseCreateTarget(qint32 process, const std::shared_ptr<cTask> &task,
                                                      const QString &locationName)
{
    CreateTarget target;
    if (process != modusFolder) {
        target.output = task ? task->Filename() : QString();
        return target;
    }
    const QString location = sw::platform::locationFolder(locationName);
    if (location.isEmpty())
        return target; // no folder given: nothing to walk (an empty name is never the root folder)
    if (int error = 0; !m_files.canReadFolder(location, &error)) {
        target.unreadable = true;
        m_result.skipped.append(SkippedEntry{SkippedEntry::FolderUnreadable, location, systemReason(error)});
        m_result.outcome = Outcome::Failed;
        m_currentFile = location;
        raiseError(process, errorFolderUnreadable);
        return target;
    }
    target.folder = runfiles::withSlash(location);
    target.output = target.folder + kCheckFileName;
    if (m_customOutput.isEmpty()) {
        target.saveFolder = m_files.openSaveFolder(target.folder, &m_outputFolderError);
        if (!target.saveFolder) {
            raiseSelectNewFolder(target.folder);
            while (!m_folderAccepted && !m_cancel) {
                engineYieldNow();
                if (!m_folderAccepted && !m_cancel)
                    QThread::msleep(10);
            }
            target.output = runfiles::withSlash(m_customFolder) + kCheckFileName;
            if (!m_cancel)
                target.saveFolder = openChosenFolder(target.output);
        }
    } else {
        target.output = m_customOutput;
        target.saveFolder = openChosenFolder(target.output);
    }
    // Entries are relative to the hashed folder: a check file elsewhere
    // names that folder in its root line.
    if (!m_customOutput.isEmpty() || target.output != target.folder + kCheckFileName)
        target.rootFolder = target.folder;
    return target;
}

QString cFileHash::hashIntoTarget(qint32 process, const std::shared_ptr<cTask> &task, const CreateTarget &target)
{
    raiseStatus(process, stepStarted, 0);
    // The hashing threads start while the folder is walked.
    hashOBJ->startWorkers();
    const qint32 count = collectTaskFiles(task, process, -1, target.output);
    m_fileCount = count;
    if (m_cancel)
        return QString();
    raiseStatus(process, stepHashing, 5);
    raiseStatus(process, stepFileProgress, 5);
    if (count > 0 && m_files.fileExists(listFilePath()))
        hashFileList(task, process, target.output, count, target.folder, target.rootFolder, target.saveFolder);
    else
        m_result.outcome = Outcome::NothingFound; // no file: nothing is written
    return target.output;
}

// Hashes the files of the file list into the output. The output is written
// to a temporary file beside it and takes the old file's place only when the
// run completes: a cancel or a crash leaves an existing file as it was.
QString cFileHash::hashFileList(const std::shared_ptr<cTask> &task, qint32 process, const QString &output, qint32 count,
                                const QString &folder, const QString &rootFolder,
                                const std::shared_ptr<const sw::platform::SaveFolder> &target)
{
    std::optional<SaveFile> saving;
    if (target)
        saving.emplace(target, output.mid(output.lastIndexOf(QLatin1Char('/')) + 1), output);
    else
        saving.emplace(output);
    SaveFile &out = *saving;
    if (!out.open(QIODevice::WriteOnly))
        runfiles::failSave(out, output);

    const auto location0 = task && task->locationListCount() > 0 ? task->locationList(0) : nullptr;
    const QString suffix = process == modusFolder && location0
                               ? checkfile::optionSuffix(location0->fileSubfolders(), location0->fileHidden())
                               : QString();
    // A folder's check file made for a choice of types says which, so that
    // its verification searches those types alone for new files.
    const QString types = process == modusFolder && location0 && location0->fileFiles() != QLatin1String("*")
                              ? location0->fileFiles()
                              : QString();
    checkfile::Writer writer(out);
    bool headerWritten = writer.header(m_fileHeader, suffix, currentDateTime(), types);
    if (process == modusTask)
        headerWritten = headerWritten && writer.taskBlock(task ? task->toString(false) : QString());
    else if (!rootFolder.isEmpty())
        headerWritten = headerWritten && writer.rootLine(rootFolder);
    if (!headerWritten)
        runfiles::failSave(out, output);

    const qint32 written = hashListedFiles(process, count, folder, writer, out, output);
    m_result.written = written;

    if (!writer.count(written))
        runfiles::failSave(out, output);
    m_files.killFile(listFilePath());

    if (m_cancel) {
        out.cancelWriting();
        return QString();
    }
    if (!out.commit())
        runfiles::failSave(out, output);
    // A task file written whole holds the files as they are now.
    m_result.entriesMadeAnew = process == modusTask;
    raiseStatus(process, stepDone, 100);
    return output;
}

qint32 cFileHash::hashListedFiles(qint32 process, qint32 count, const QString &folder, checkfile::Writer &writer,
                                  const QIODevice &out, const QString &output)
{
    QFile list(listFilePath());
    if (!list.open(QIODevice::ReadOnly))
        throw fileFailure(kErrFileNotFound, listFilePath());
    checkfile::LineReader listLines(list);
    QByteArrayView raw;
    listLines.next(raw); // the count line

    qint32 n = 0;
    qint32 written = 0;
    // A listed file's path is written as the bytes the list holds for it
    // (they are what its path encodes to), the hashed folder cut off where
    // a folder name ends.
    const qsizetype folderBytes = encodeFileName(folder).size();
    const bool byBytes = folder.isEmpty() || folder.endsWith(QLatin1Char('/'));
    // The list is read and its paths decoded on a thread of their own, ahead
    // of the files' turns; nothing else touches the list meanwhile.
    runfiles::LookAhead<runfiles::ListedFile> entries(
        [&listLines](runfiles::ListedFile &entry) { return runfiles::nextListedFile(listLines, entry); },
        runfiles::LookAhead<runfiles::ListedFile>::Reader::helper);
    runfiles::ListedFile current;
    while (!m_cancel && entries.take(current)) {
        // The entry's path moves into the run's current file (no copy of it
        // per file); nothing changes that during the file's turn.
        m_currentFile = std::move(current.path);
        const QString &path = m_currentFile;
        const bool listable = current.listable;
        ++n;
        m_currentFiles = n;
        raiseStatus(process, stepFileProgress, runfiles::progress(double(n), double(count), 95, 5));
        runfiles::nameFilesAhead(*hashOBJ, entries, runfiles::pathAhead);
        // A name with a line break in it cannot stand on a line of the file.
        const QString digest = listable ? hashOBJ->getFileHash(path) : QString();
        if (!digest.isEmpty()) {
            // Relative to the hashed folder; a path outside it stays whole.
            const bool below = !folder.isEmpty() && path.startsWith(folder) && path.size() > folder.size();
            const bool done = !byBytes || current.bytes.isEmpty()
                                  ? writer.entry(digest, below ? QStringView(path).mid(folder.size()) : QStringView(path))
                                  : writer.entry(digest, below ? QByteArrayView(current.bytes).sliced(folderBytes)
                                                               : QByteArrayView(current.bytes));
            if (!done)
                runfiles::failSave(out, output);
            ++written;
        } else if (!m_cancel) {
            // A digest ended by a stop is no unreadable file.
            m_result.skipped.append(
                SkippedEntry{listable ? digestFailure() : SkippedEntry::LineBreakInName, path,
                             listable ? digestFailureDetail(path) : QString()});
            raiseError(process, errorDigestFailed);
        }
        engineYield();
    }
    entries.stop();
    list.close();
    return written;
}
