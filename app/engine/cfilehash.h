// The hashing engine's face: cFileHash, its run kinds, progress and result.

#pragma once

#include "app/engine/cfiles.h"
#include "app/engine/chash.h"
#include "app/engine/findinglist.h"
#include "app/engine/task.h"
#include "platform/savefile.h"

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace checkfile {
class Writer;
} // namespace checkfile
class PathCounts;

// The hashing engine. One object performs one run at a time: the digest of one
// file, a check file for a folder, a task file, the update of a task file, the
// verification of a check file or task file and the run report after it. It
// shows its progress through its signals, raised synchronously from inside the
// run method, and returns from a run only when the run is over, with what the
// run found (RunResult). Whoever started the run takes its decisions from that
// result after the call: the handlers of the signals only show progress.
//
// Work files live in the private work folder of the process (`tempFolder`).
class cFileHash : public QObject
{
    Q_OBJECT
public:
    // The run kinds (`modus` of the events; 0 to 2 are HashFile's `process`).
    enum Modus : qint32 {
        modusSingleFile = 0,
        modusFolder = 1,
        modusTask = 2,
        modusVerifyCheckFile = 3,
        modusVerifyTask = 4,
        modusReport = 5,
    };
    // The steps of a run (`Value` of the Status event).
    enum Step : qint32 {
        stepStarted = 1,
        stepCollecting = 2,
        stepCancelled = 3,
        stepHashing = 4,
        stepFileProgress = 5,
        stepDone = 6,
        stepReportStarted = 7,
        stepReportLine = 8,
        stepReportDone = 9,
    };
    // `errorType` of the Error event.
    enum ErrorType : qint32 {
        errorInvalidFile = 1,
        errorDigestFailed = 2, // also for a name with a line break: see skippedEntries()
        errorFolderUnreadable = 3 // currentFile() names the folder
    };
    // `which` of the Changed event.
    enum Which : qint32 {
        whichChanged = 0,
        whichDeleted = 1,
        whichNew = 2
    };

    // How a run ended.
    enum class Outcome {
        Refused,     // another run was active: nothing was done
        Done,        // the run went to its end
        NothingFound, // a create run found no file to hash: nothing was written
        Cancelled,   // Cancel stopped it
        InvalidFile, // the file to verify or update is neither a task file nor a check file
        Failed,      // a file could not be opened, read or written (already reported)
    };
    // A digest as text, one finding and the findings of one kind (findinglist.h).
    using DigestText = ::DigestText;
    using Finding = ::Finding;
    using FindingList = ::FindingList;
    // Where a run stands, as its Status signal carries it.
    struct Progress
    {
        // Files of the run (known from stepHashing on) and the ordinal of
        // the file or entry in work.
        qint32 fileCount = 0;
        qint32 processed = 0;
        // Full path of the file being hashed or verified.
        QString file;
        // Changed and deleted files a verification has found so far.
        qint32 changed = 0;
        qint32 deleted = 0;
        // The name of the task a task file's verification runs ("" otherwise).
        QString taskName;
    };
    // What a run returns. Each finding is held once, in the list of its kind;
    // the counts are the lengths of the lists, and nothing else counts them:
    // the progress a run shows reads them as it goes (each length is kept by
    // its list), the report and the pages read them after it. What the run
    // comes to is decided from them by runVerdict (runverdict.h).
    struct RunResult
    {
        Outcome outcome = Outcome::Refused;
        Modus modus = modusSingleFile;
        // The file written (check file or task file), or the digest of a
        // single file; "" when nothing was written.
        QString output;
        // Files walked for a create run, the entries a verification examined
        // (the engine's fileCount; never a count the file itself states).
        qint32 fileCount = 0;
        FindingList changed;
        FindingList deleted;
        FindingList added;
        // Files that exist but whose digest failed, and files and folders that
        // could not be examined (full paths).
        QStringList failed;
        // The task's locations that were not found (renamed, deleted, a drive
        // not there); their entries were kept. Each counts as an error.
        QStringList missingLocations;
        // Entries whose file lies outside the check file's folder (written
        // with "..", or reached through a link); verified all the same.
        QStringList outside;
        // Everything the run left out because it could not be read or named
        // on a line (folders, files, names with CR or LF), in the order met.
        QList<SkippedEntry> skipped;
        // Why the file was refused (Outcome::InvalidFile), worded, when more
        // can be said than that it is neither kind of file: what is wrong with
        // a damaged task file, or with a check file's root line (`modus`
        // tells which). "" otherwise.
        QString invalidReason;
        // Why the file is neither a check file nor a task file
        // (Outcome::InvalidFile): the line that decided it and what was
        // expected there (checkFileRefusalReason). "" otherwise.
        QString notCheckFileReason;
        // What the file given to verify is when it is no regular file
        // ("FIFO", "Gerät", "Socket"): the run refused it unopened
        // (Outcome::InvalidFile). "" otherwise.
        QString givenFileKind;
        // Files the rewritten copy lists that the verified file did not,
        // named as not judged (those the cut last line may have named): the
        // copy is worth taking although nothing was found.
        qint32 unjudgedAdded = 0;
        // Why no search for new files was made although the run was asked
        // for one, in the program's words ("" when it searched or was not asked).
        QString newFilesNotSearched;
        // The entries a create run wrote into its check file.
        qint32 written = 0;
        // A task file was written whole: every entry made anew from its file
        // as it is now (a new task, or an edit that rebuilt its entries), so
        // a change since the task's last run is in it unreported.
        bool entriesMadeAnew = false;
        // The verification's rewritten copy of the check file (tempHash), and
        // the state of the check file as the run read it: the copy may take
        // its place only while it is still in that state.
        QString tempCheckFile;
        sw::platform::FileVersion checkFileVersion;
        // The run report the verification of a task file wrote ("" for none).
        QString reportPath;
        // Duration, "hh:mm:ss".
        QString elapsed;
        // The task the run worked on.
        std::shared_ptr<cTask> task;
        // Where the run stood when it ended (the last file, the counts).
        Progress progress;
        // The system refused a thread, or the memory of a worker, that the
        // run asked for: it worked with fewer threads (its results are whole).
        bool fewerThreads = false;

        qint32 changedCount() const { return qint32(changed.size()); }
        qint32 deletedCount() const { return qint32(deleted.size()); }
        qint32 newCount() const { return qint32(added.size()); }
        qint32 errorCount() const { return qint32(failed.size() + missingLocations.size()); }
        qint32 findingCount() const { return changedCount() + deletedCount() + newCount(); }
        bool isVerification() const { return modus == modusVerifyCheckFile || modus == modusVerifyTask; }
    };

    explicit cFileHash(QObject *parent = nullptr);
    ~cFileHash() override;

    // The check file a folder run writes instead of "checksum.md5" in the
    // folder; when not empty the root line is written. Never cleared by the engine.
    void setCustomOutput(const QString &value) { m_customOutput = value; }
    // Duration of the last run, "hh:mm:ss" (whole seconds, halves to even).
    QString getTime() const;
    // The owner's answer to SelectNewFolder: taken when a file can be created
    // there, otherwise SelectNewFolder is raised again before this returns.
    void letCustomFolder(const QString &value);
    // Why the folder of the last SelectNewFolder cannot take the check file:
    // the system's error number (ENOSPC for a full disk, EROFS, EACCES...).
    int outputFolderError() const { return m_outputFolderError; }
    // The temporary check file of the last verification.
    QString tempHash() const { return m_tempFolder + QStringLiteral("~tmpsdf7234_hash.md5"); }

    QString logTextTask() const { return m_logTextTask; }
    void setLogTextTask(const QString &v) { m_logTextTask = v; }
    QString logTextDescription() const { return m_logTextDescription; }
    void setLogTextDescription(const QString &v) { m_logTextDescription = v; }
    QString logTextCreated() const { return m_logTextCreated; }
    void setLogTextCreated(const QString &v) { m_logTextCreated = v; }
    QString logTextExecuted() const { return m_logTextExecuted; }
    void setLogTextExecuted(const QString &v) { m_logTextExecuted = v; }
    QString logTextCompleted() const { return m_logTextCompleted; }
    void setLogTextCompleted(const QString &v) { m_logTextCompleted = v; }
    QString logTextCheckedFiles() const { return m_logTextCheckedFiles; }
    void setLogTextCheckedFiles(const QString &v) { m_logTextCheckedFiles = v; }
    QString logTextChangedFiles() const { return m_logTextChangedFiles; }
    void setLogTextChangedFiles(const QString &v) { m_logTextChangedFiles = v; }
    QString logTextDeletedFiles() const { return m_logTextDeletedFiles; }
    void setLogTextDeletedFiles(const QString &v) { m_logTextDeletedFiles = v; }
    QString logTextNewFiles() const { return m_logTextNewFiles; }
    void setLogTextNewFiles(const QString &v) { m_logTextNewFiles = v; }
    QString logTextErrors() const { return m_logTextErrors; }
    void setLogTextErrors(const QString &v) { m_logTextErrors = v; }

    qint32 currentFiles() const { return m_currentFiles; }
    qint32 fileCount() const { return m_fileCount; }
    // The header template with "<datetime>" and "<O>" (see checkFileHeader).
    QString fileHeader() const { return m_fileHeader; }
    void setFileHeader(const QString &v) { m_fileHeader = v; }
    QString Filename() const { return m_filename; }
    void setFilename(const QString &v) { m_filename = v; }
    // The counts of the last run (or of the run in progress), read from its
    // result's lists: the one place they are kept.
    qint32 errors() const { return m_result.errorCount(); }
    qint32 newFiles() const { return m_result.newCount(); }
    qint32 changedFiles() const { return m_result.changedCount(); }
    qint32 deletedFiles() const { return m_result.deletedCount(); }
    // What the last run left out because it could not be read or named on a
    // line (folders of the walk, files, names with CR or LF), in the order met.
    const QList<SkippedEntry> &skippedEntries() const { return m_result.skipped; }
    // The entries the last create wrote into its check file.
    qint32 writtenEntries() const { return m_result.written; }

    std::shared_ptr<cTask> task() const { return m_task; }
    void setTask(std::shared_ptr<cTask> value) { m_task = std::move(value); }

    // Stops the run in progress; passed on to the folder walk and the digest.
    void setCancel(bool value);
    bool Cancel() const { return m_cancel; }
    QString currentFile() const { return m_currentFile; }
    bool Active() const { return m_active; }

    // process 0: the digest of location 0's file; 1: the check file of
    // location 0's folder, its path in `output`; 2: the task file
    // task.Filename with the task block, its path in `output`. `output` is ""
    // when cancelled (and for a single file whose digest failed); Refused at
    // once while a run is active.
    RunResult createFile(qint32 process);
    // createFile's output.
    QString HashFile(qint32 process) { return createFile(process).output; }
    // Brings a task file up to date after its definition changed; `output`
    // is the task file once it was replaced.
    RunResult updateTask();
    // updateTask's output.
    QString changeTask() { return updateTask().output; }
    // Verifies the file named by task.Filename.
    RunResult checkFile();
    // The same runs with their inputs handed in: the task, and for this run
    // only the folder a verification resolves its entries against ("" for
    // the check file's own root) or the check file a folder run writes ("" for
    // "checksum.md5" in the folder). After the run the engine holds neither
    // input, so the next run starts without them. Refused at once, changing
    // nothing, while a run is active.
    // `read` says what the caller already knows of the file: a task it has
    // just read from the file (`taskFile`: the run does not read the block
    // again), a file it found to hold no task block, a damaged task file
    // (the task handed in is the one read, whose damage() says what is
    // wrong: the run refuses it), or nothing yet.
    enum class TaskRead { notRead, taskFile, noTaskFile, damagedTaskFile };
    RunResult checkFile(std::shared_ptr<cTask> task, const QString &customFolder,
                        TaskRead read = TaskRead::notRead);
    RunResult createFile(qint32 process, std::shared_ptr<cTask> task, const QString &customOutput);
    // The result of the last run that was not refused.
    const RunResult &lastResult() const { return m_result; }

    // True while a signal of an engine is being delivered: its handlers run
    // inside the engine's run and must not open a modal window, replace a
    // file or start or end anything.
    static bool insideEvent();
    // The folder the next verification resolves its entries against, without
    // test or event ("" for the check file's own root).
    void setCustomFolder(const QString &value) { m_customFolder = value; }
    // The number of threads that compute digests: 0 (the default) as many
    // as the machine has cores, 1 every digest on the calling thread.
    void setWorkerCount(int count) { hashOBJ->setWorkerCount(count); }

    // A monotonic clock in seconds (four decimal places).
    static double TimerEx();

    // Names of the work files (full paths in tempFolder).
    QString listFilePath() const { return m_tempFolder + QStringLiteral("~tmpfa816edb.dat"); }
    QString scratchFilePath() const { return m_tempFolder + QStringLiteral("~tmp83e95bf0.dat"); }
    QString eventLogPath() const { return m_tempFolder + QStringLiteral("~tmpc8da580b_log.dat"); }

    // One watcher gets the run's Status, FileStatus and Error events by a
    // plain call, each just before its signal is sent (the windows' run
    // view): a run raises several for each file, and a call through the
    // toolkit's signals costs many times a plain call. The watcher is told
    // the same events, in the same order, with the same values as the
    // signals' receivers. Null: none.
    class Watcher
    {
    public:
        virtual void runStatus(cFileHash::Modus modus, cFileHash::Step value, qint16 percent,
                               const cFileHash::Progress &progress) = 0;
        virtual void runFileStatus(cFileHash::Modus modus, qint16 percent) = 0;
        virtual void runError(cFileHash::Modus modus, cFileHash::ErrorType errorType, const QString &file,
                              qint32 skippedReason, const QString &reasonText) = 0;

    protected:
        ~Watcher() = default;
    };
    void setWatcher(Watcher *watcher) { m_watcher = watcher; }
    Watcher *watcher() const { return m_watcher; }

signals:
    // Progress of a run: its steps, the percent of the whole and where it stands.
    void Status(cFileHash::Modus modus, cFileHash::Step Value, qint16 percent, const cFileHash::Progress &progress);
    // Progress within the file being hashed.
    void FileStatus(cFileHash::Modus modus, qint16 percent);
    // The run's file is not valid, or the digest of `file` failed.
    // `skippedReason` says why the run left `file` out (a SkippedEntry::Reason),
    // 0 when it did not; `reasonText` gives the system's words for why, when
    // there are any ("" otherwise).
    void Error(cFileHash::Modus modus, cFileHash::ErrorType errorType, const QString &file, qint32 skippedReason,
               const QString &reasonText);
    // One finding while verifying a plain check file.
    void Changed(cFileHash::Which which, const QString &digest, const QString &path);
    // The folder a folder run should write into is not writable; answered
    // through letCustomFolder or Cancel, from outside the signal (the run
    // waits for the answer).
    void SelectNewFolder(const QString &path);

private:
    // Ends a run on every way out (runguard.h).
    class RunGuard;

    // Marks a run as active with its counters and result cleared; returns its start time.
    double beginRun();
    // Clears the result for a run starting now: failed until the run says how it ended.
    void startResult();
    // The result of the run ending now, with the duration and the task.
    RunResult endResult();
    // Where the run stands now.
    Progress progressNow() const;

    // The signals, raised so that insideEvent() holds while they are delivered.
    // The end of a run (stepDone, stepCancelled) is noted in the result.
    void raiseStatus(qint32 modus, Step step, qint16 percent);
    void raiseError(qint32 modus, ErrorType type);
    // A finding goes into the result; for a plain check file it is also raised as Changed.
    void addFinding(Which which, const QString &digest, const QString &path, bool raise);
    void addFailed(const QString &path) { m_result.failed.append(path); }
    // Why the digest just asked for gave nothing: the file changed while it
    // was read, or it could not be read.
    SkippedEntry::Reason digestFailure() const;
    // The system's reason when that file could not be read ("" otherwise).
    QString digestFailureDetail(const QString &path) const;
    void raiseSelectNewFolder(const QString &folder);
    // Refuses a damaged task file as invalid, with the words for its damage.
    void refuseDamagedTask(const cTask &task);

    // The steps of a verification, with the state they pass between them
    // (cfilehash_verify.cpp).
    struct VerifySteps;

    // The steps of changeTask, with the state they pass between them
    // (cfilehash_changetask.cpp).
    struct TaskUpdateSteps;
    void hashOBJ_Status(qint16 percent);
    // Walks the task's locations into the file list and marks and purges the
    // exceptions (and `excludePath`, the run's own output, when listed).
    // Returns the number of files listed.
    qint32 collectTaskFiles(const std::shared_ptr<cTask> &task, qint32 process, qint32 modus,
                            const QString &excludePath = QString());
    // Whether a file may be reached by two of the task's locations: one
    // repeats another, or lies inside a folder location. The walk then lists
    // each file once, and a verification judges each listed file once.
    static bool locationsOverlap(const cTask &task);
    // Hashes the listed files into the output; `rootFolder` names the hashed
    // folder in a root line ("" for none). `target`: the output's folder as it
    // was opened when checked (null: the output is opened by its name).
    QString hashFileList(const std::shared_ptr<cTask> &task, qint32 process, const QString &output, qint32 count,
                         const QString &folder, const QString &rootFolder,
                         const std::shared_ptr<const sw::platform::SaveFolder> &target = nullptr);
    // The files of the file list hashed into entries, each relative to
    // `folder` when it lies there; returns the number of entries written.
    qint32 hashListedFiles(qint32 process, qint32 count, const QString &folder, checkfile::Writer &writer,
                           const QIODevice &out, const QString &output);
    // The folder of an output the user chose, opened as the run starts.
    static std::shared_ptr<const sw::platform::SaveFolder> openChosenFolder(const QString &output);
    // The steps of createFile for a folder or a task: where the run writes,
    // and the walk and hashing into it (the output, "" when cancelled).
    struct CreateTarget;
    CreateTarget chooseCreateTarget(qint32 process, const std::shared_ptr<cTask> &task, const QString &locationName);
    QString hashIntoTarget(qint32 process, const std::shared_ptr<cTask> &task, const CreateTarget &target);
    // Appends the run report of the verified task file to task.logFile;
    // `runStart` is the run's start as the report shows it.
    void writeLog(const QString &runStart);
    // The steps of writeLog, with the state they pass between them
    // (cfilehash_report.cpp).
    struct ReportSteps;

    std::shared_ptr<cTask> m_task;
    bool m_cancel = false;
    bool m_active = false;
    qint32 m_currentModus = 0;
    qint32 m_fileCount = 0;
    qint32 m_currentFiles = 0;
    QString m_currentFile;
    QString m_filename;
    QString m_fileHeader;
    QString m_customOutput;
    QString m_customFolder;
    QString m_logTextTask = QStringLiteral("Auftrag");
    QString m_logTextDescription = QStringLiteral("Beschreibung");
    QString m_logTextCreated = QStringLiteral("Erstellt");
    QString m_logTextExecuted = QStringLiteral("Ausgeführt");
    QString m_logTextCompleted = QStringLiteral("Abgeschlossen");
    QString m_logTextCheckedFiles = QStringLiteral("Untersuchte Dateien");
    QString m_logTextChangedFiles = QStringLiteral("Geänderte Dateien");
    QString m_logTextDeletedFiles = QStringLiteral("Gelöschte Dateien");
    QString m_logTextNewFiles = QStringLiteral("Neue Dateien");
    QString m_logTextErrors = QStringLiteral("Fehler");
    double m_elapsed = 0;
    QString m_tempFolder;
    bool m_folderAccepted = false;
    int m_outputFolderError = 0;
    bool m_useCustomRoot = false;
    TaskRead m_taskRead = TaskRead::notRead; // for the verification in progress only
    RunResult m_result;
    cFiles m_files;
    cHash *hashOBJ = nullptr;
    Watcher *m_watcher = nullptr;
};
