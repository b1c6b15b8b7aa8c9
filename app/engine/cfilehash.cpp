// The hashing engine's common parts: runs' start and end, events, findings.

#include "app/engine/cfilehash.h"
#include "app/engine/runthreads.h"

#include "app/core/elapsedtext.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "app/engine/virtualfs.h"

#include <QScopeGuard>

#include <QElapsedTimer>

#include <cmath>

cFileHash::cFileHash(QObject *parent)
    : QObject(parent)
{
    hashOBJ = new cHash(this);
    // Each progress call of a digest becomes a `FileStatus`, by a direct call.
    hashOBJ->setStatusRelay([](void *owner, qint16 percent) { static_cast<cFileHash *>(owner)->hashOBJ_Status(percent); },
                            this);
    m_cancel = false;
    m_active = false;
    m_tempFolder = m_files.getTmpPath();
}

cFileHash::~cFileHash() = default;

namespace {

// Signals of engines being delivered now (an engine's handler may run a
// nested event loop in which another engine raises its own).
int eventDepth = 0;

// Counts one signal being delivered while it lives.
class EventScope
{
public:
    EventScope() { ++eventDepth; }
    ~EventScope() { --eventDepth; }
    EventScope(const EventScope &) = delete;
    EventScope &operator=(const EventScope &) = delete;
};

} // namespace

bool cFileHash::insideEvent()
{
    return eventDepth > 0;
}

void cFileHash::raiseStatus(qint32 modus, Step step, qint16 percent)
{
    if (modus != modusReport) {
        if (step == stepDone)
            m_result.outcome = Outcome::Done;
        else if (step == stepCancelled)
            m_result.outcome = Outcome::Cancelled;
    }
    // A run that starts has named no file yet: the last run's file is not
    // reported as its own.
    if (step == stepStarted)
        m_currentFile.clear();
    const Progress now = progressNow();
    const EventScope scope;
    if (m_watcher)
        m_watcher->runStatus(Modus(modus), step, percent, now);
    emit Status(Modus(modus), step, percent, now);
}

cFileHash::Progress cFileHash::progressNow() const
{
    Progress now;
    now.fileCount = m_fileCount;
    now.processed = m_currentFiles;
    now.file = m_currentFile;
    now.changed = m_result.changedCount();
    now.deleted = m_result.deletedCount();
    if (m_task && m_currentModus == modusVerifyTask)
        now.taskName = m_task->Name();
    return now;
}

QString cFileHash::digestFailureDetail(const QString &path) const
{
    if (hashOBJ->lastOnVirtualFileSystem() || virtualfs::fileIsVirtual(encodeFileName(path), true))
        return virtualFileSystemText();
    return digestFailure() == SkippedEntry::FileUnreadable ? cFiles::unreadableReason(path) : QString();
}

SkippedEntry::Reason cFileHash::digestFailure() const
{
    return hashOBJ->lastChangedWhileRead() ? SkippedEntry::FileChangedWhileRead : SkippedEntry::FileUnreadable;
}

void cFileHash::raiseError(qint32 modus, ErrorType type)
{
    if (type == errorInvalidFile)
        m_result.outcome = Outcome::InvalidFile;
    else if (type == errorDigestFailed)
        addFailed(m_currentFile);
    const QList<SkippedEntry> &skipped = m_result.skipped;
    const bool named = !skipped.isEmpty() && skipped.last().path == m_currentFile;
    const EventScope scope;
    const qint32 reason = named ? skipped.last().reason : 0;
    const QString detail = named ? skipped.last().detail : QString();
    if (m_watcher)
        m_watcher->runError(Modus(modus), type, m_currentFile, reason, detail);
    emit Error(Modus(modus), type, m_currentFile, reason, detail);
}

void cFileHash::addFinding(Which which, const QString &digest, const QString &path, bool raise)
{
    FindingList &list = which == whichChanged ? m_result.changed
                        : which == whichDeleted ? m_result.deleted
                                                : m_result.added;
    list.append(path, digest);
    if (!raise)
        return;
    const EventScope scope;
    emit Changed(which, digest, path);
}

void cFileHash::hashOBJ_Status(qint16 percent)
{
    const EventScope scope;
    if (m_watcher)
        m_watcher->runFileStatus(Modus(m_currentModus), percent);
    emit FileStatus(Modus(m_currentModus), percent);
}

void cFileHash::setCancel(bool value)
{
    m_cancel = value;
    m_files.setCancel(value);
    hashOBJ->setCancel(value);
}

void cFileHash::raiseSelectNewFolder(const QString &folder)
{
    const EventScope scope;
    emit SelectNewFolder(folder);
}

void cFileHash::refuseDamagedTask(const cTask &task)
{
    m_result.invalidReason = task.damageText();
    raiseError(m_currentModus, errorInvalidFile);
}

cFileHash::RunResult cFileHash::checkFile(std::shared_ptr<cTask> task, const QString &customFolder, TaskRead read)
{
    if (m_active)
        return RunResult{};
    m_task = std::move(task);
    m_customFolder = customFolder;
    m_taskRead = read;
    const auto forget = qScopeGuard([this] {
        m_customFolder.clear();
        m_taskRead = TaskRead::notRead;
    });
    return checkFile();
}

cFileHash::RunResult cFileHash::createFile(qint32 process, std::shared_ptr<cTask> task, const QString &customOutput)
{
    if (m_active)
        return RunResult{};
    m_task = std::move(task);
    m_customOutput = customOutput;
    // A folder chosen in answer to SelectNewFolder is this run's too.
    m_customFolder.clear();
    const auto forget = qScopeGuard([this] {
        m_customOutput.clear();
        m_customFolder.clear();
    });
    return createFile(process);
}

void cFileHash::letCustomFolder(const QString &value)
{
    m_customFolder = value;
    if (m_files.canSaveInFolder(value, &m_outputFolderError)) {
        m_folderAccepted = true;
        return;
    }
    raiseSelectNewFolder(value);
}

double cFileHash::TimerEx()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Seconds with four decimal places.
    return double(clock.nsecsElapsed() / 100000) / 10000.0;
}

QString cFileHash::getTime() const
{
    // Whole seconds, a half going to the even neighbour.
    return formatElapsed(qint64(std::nearbyint(m_elapsed)));
}

void cFileHash::startResult()
{
    m_result = RunResult{};
    m_result.outcome = Outcome::Failed; // until the run says how it ended
    m_result.task = m_task;
}

double cFileHash::beginRun()
{
    // Every field a run changes starts here, whichever run ran before.
    startResult();
    m_elapsed = 0;
    m_active = true;
    m_cancel = false;
    m_fileCount = 0;
    m_currentFiles = 0;
    m_currentFile.clear();
    m_folderAccepted = false;
    m_outputFolderError = 0;
    // A folder chosen for an earlier verification has no say in this run.
    m_useCustomRoot = false;
    m_files.takeSkipped();
    hashOBJ->beginRun();
    return TimerEx();
}

cFileHash::RunResult cFileHash::endResult()
{
    m_result.modus = Modus(m_currentModus);
    m_result.fileCount = m_fileCount;
    m_result.elapsed = getTime();
    if (!m_result.task)
        m_result.task = m_task;
    m_result.progress = progressNow();
    m_result.fewerThreads = runthreads::fewerThreadsInRun();
    return m_result;
}
