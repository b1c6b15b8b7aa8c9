// The create and verify runs: their start, and their end once the engine
// has returned.

#include "app/ui/main/checkruns.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/reportlist.h"
#include "app/core/textcodec.h"
#include "app/engine/reasontexts.h"
#include "app/engine/reportname.h"
#include "app/engine/visiblecontrols.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/enginefailures.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/shellopen.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/mainoptions.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/runview.h"
#include "app/ui/main/runwording.h"

#include <tessellink/check.h>
#include <tessellink/xptext.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

using namespace formhelpers;
using namespace runwording;

namespace {

// Why the file given to verify is not read, as an entry of that kind is named.
QString notRegularFileText(const QString &path, const QString &kind)
{
    // One pass over the text: a "%2" in the path stays as it is.
    return text("Messages.NotRegularFile", "Die Datei \"%1\" konnte nicht geöffnet werden (%2).").arg(path, kind);
}

} // namespace

CheckRuns::CheckRuns(frmMain &window, ProgramState &state, RunController &runs, RunView &view, MainLists &lists,
                     MainOptions &options)
    : m_window(window)
    , m_state(state)
    , m_runs(runs)
    , m_view(view)
    , m_lists(lists)
    , m_options(options)
{
}

void CheckRuns::verifyPageRun()
{
    checkHashfile(m_window.verifyPage()->request());
}

bool CheckRuns::refusesCheckFile(const QString &path, bool scheduled)
{
    if (!scheduled && (path.isEmpty() || !existsAsNoFolder(path) || path.endsWith(QLatin1Char('/')))) {
        // A typed check file that is not there is named, not asked for again;
        // a folder is said to be one.
        QString message = text("Messages.SelectCheckFile", "Bitte wählen Sie zuerst eine Checkfile aus!");
        if (!path.isEmpty() && pathKind(path) == PathKind::Folder)
            message = text("Messages.CheckFileIsFolder", "\"%1\" ist ein Ordner, keine Datei.")
                          .replace(QStringLiteral("%1"), path);
        else if (!path.isEmpty())
            message = text("Messages.FileNotThere", "Die Datei \"%1\" existiert nicht.").replace(QStringLiteral("%1"), path);
        msgBox(message, msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
        return true;
    }
    // A FIFO, a device or a socket is refused unopened: a FIFO would hold the
    // window until someone writes to it.
    const QString kind = fileKindText(otherKind(path));
    if (!kind.isEmpty()) {
        msgBox(notRegularFileText(path, kind), msgOKOnly | msgExclamation,
               text("Messages.FolderDoesntExistCaption", "Fehler"));
        return true;
    }
    return false;
}

void CheckRuns::checkHashfile(RunRequest request)
{
    if (m_runs.isActive())
        return;
    const QString path = request.path;
    const bool scheduled = request.isScheduled();
    if (refusesCheckFile(path, scheduled))
        return;
    // Held while the folder is asked for; gone again when no run follows.
    m_runs.prepare(request);
    const auto drop = qScopeGuard([this] { m_runs.dropPrepared(); });
    request.customFolder.clear();
    // The file is read once for the run: a task file's definition read here
    // is the one the run works with.
    auto task = std::make_shared<cTask>();
    task->setFilename(path);
    bool taskFile = false;
    {
        // What the read reports is told once it has returned, before the run.
        EngineFailures readFailures;
        try {
            taskFile = task->loadFromFile();
        } catch (...) {
            // Not readable as a task file: the run judges it as a check file.
        }
        m_view.showEngineFailures(readFailures.take());
    }
    // A damaged task file goes to the run as it is, which refuses it.
    const bool damaged = task->damage() != cTask::Damage::none;
    taskFile = taskFile && !damaged;
    // The verify page's options, also for a verification another starter
    // asked for.
    const MainSettings options = m_options.current();
    if (options.chkCustomFolder == 1 && !taskFile && !damaged) {
        const QString folder =
            browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"), QFileInfo(path).absolutePath());
        if (folder.isEmpty())
            return;
        request.customFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }

    if (!taskFile && !damaged) {
        task = std::make_shared<cTask>();
        task->setFilename(path);
    }
    if (!scheduled && !taskFile) {
        task->saveEvents()->setNewFiles(options.chkNewFiles == 1);
        task->saveEvents()->setDeletedFiles(options.chkDeletedFiles == 1);
    }
    m_stampedTask.clear();
    m_runs.run(
        request,
        [this, task, taskFile, damaged, &request](cFileHash &engine) {
            frmStatus *status = m_view.statusForm();
            if (m_window.isVisible())
                status->show();
            status->setCaption(text("Status.ValidateCheckFile", "Checkfile überprüfen"));
            status->setAction(text("Status.ValidateCheckFileAction", "Dateien überprüfen."));
            if (taskFile)
                prepareTaskRun(*task);
            const cFileHash::TaskRead read = taskFile  ? cFileHash::TaskRead::taskFile
                                             : damaged ? cFileHash::TaskRead::damagedTaskFile
                                                       : cFileHash::TaskRead::noTaskFile;
            return engine.checkFile(task, request.customFolder, read);
        },
        [this, &request](const cFileHash::RunResult &result) { finishVerification(request, result); });
}

void CheckRuns::prepareTaskRun(cTask &task)
{
    // A task without a schedule object (one that runs after each start of
    // the session, in a program started by hand) gets no stamp, but its run
    // goes on with caption and report like any other.
    const QDateTime now = currentDateTime();
    m_lists.readTaskList();
    if (const auto times = m_lists.tasks().item(task.Filename())) {
        times->setLastRun(dateTimeKey(now));
        m_stampedTask = task.Filename();
    }
    QString folder = m_state.settings.tasksFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("Log");
    if (!isExistingFolder(folder) && !QDir().mkpath(folder)) {
        // The run goes on without a report; the user learns why.
        msgBox(text("Messages.LogFolderFailed", "Der Ordner für die Berichte konnte nicht angelegt werden:")
                   + QStringLiteral("\r\n") + folder,
               msgOKOnly | msgExclamation, m_window.windowTitle(), m_view.status());
        return;
    }
    task.setLogFile(reportFilePath(folder, now, task.Name(), m_window.reportsPage()->reportCount()));
}

void CheckRuns::takeBackStamp()
{
    if (m_stampedTask.isEmpty())
        return;
    if (const auto times = m_lists.tasks().item(m_stampedTask))
        times->runCutShort();
    m_stampedTask.clear();
}

void CheckRuns::createHashfile()
{
    createHashfile(m_window.createPage()->request());
}

void CheckRuns::createHashfile(RunRequest request)
{
    if (m_runs.isActive())
        return;
    const QString folder = request.path;
    if (folder.isEmpty() || !isExistingFolder(folder)) {
        // A typed folder that is not there is named, not asked for again.
        const QString message = folder.isEmpty()
                                    ? text("Messages.FolderDoesntExist", "Bitte wählen Sie ein Verzeichnis aus!")
                                    : text("Messages.FolderNotThere", "Das Verzeichnis \"%1\" existiert nicht.")
                                          .replace(QStringLiteral("%1"), folder);
        msgBox(message, msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
        return;
    }
    if (const QString fault = m_window.createPage()->typePatternFault(); !fault.isEmpty()) {
        msgBox(programState().texts.typePatternRefusal(
                   QStringLiteral("Main.InvalidDataType"),
                   QStringLiteral("Der von Ihnen gewählte Datentyp ist ungültig!\r\n%1\r\nEine gültige Eingabe lautet "
                                  "beispielsweise \"txt, conf\"."),
                   fault),
               msgOKOnly | msgExclamation, m_window.windowTitle());
        m_window.createPage()->focusTypes();
        return;
    }
    if (request.chooseOutput) {
        qint32 flags = 0;
        QString output =
            showFileDialog(&m_window, QStringLiteral("save"), text("Main.CustomOutputTitle", "Ausgabedatei auswählen"),
                           QStringLiteral("checksum.md5"),
                           text("Main.Filter", "MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*"), flags, folder);
        if (output.isEmpty())
            return;
        if (!output.contains(QLatin1Char('.')))
            output += QStringLiteral(".md5");
        // An existing file is replaced only by a complete new one: the engine
        // writes beside it and swaps, so a cancelled run leaves it as it was.
        request.customOutput = output;
    }

    m_runs.run(
        request,
        [this, &request](cFileHash &engine) {
            frmStatus *status = m_view.statusForm();
            status->setCaption(text("Status.CreateCheckFile", "Checkfile erstellen"));
            status->setAction(text("Status.CreateCheckFileAction", "Verzeichnis durchsuchen..."));
            status->disableResults();
            status->show();

            auto task = std::make_shared<cTask>();
            task->addElement(cTask::elementLocation, request.path, 0, request.typePattern, request.subfolders,
                             request.hidden);
            return engine.createFile(cFileHash::modusFolder, task, request.customOutput);
        },
        [this, &request](const cFileHash::RunResult &result) { finishCreate(request, result); });
}

void CheckRuns::finishCreate(const RunRequest &request, const cFileHash::RunResult &result)
{
    m_view.log().flush();
    const RunVerdict verdict = runVerdict(result);
    if (verdict.ending == cFileHash::Outcome::Cancelled) {
        endCancelledRun(m_view.pageLog(false), request, result);
        return;
    }
    frmStatus *status = m_view.statusForm();
    QString written = result.output;
    // Nothing matched: whatever check file was there stays as it was (and
    // there may have been none).
    const bool nothingMatched = !written.isEmpty() && result.fileCount == 0;
    if (!nothingMatched && !written.isEmpty() && !isExistingFile(written))
        written.clear();
    // What could not be read (the verdict's `unread`), counted; a link not
    // followed is named below and is no error, as on the verify page.
    const qsizetype skipped = std::count_if(result.skipped.cbegin(), result.skipped.cend(), [](const SkippedEntry &entry) {
        return entry.reason != SkippedEntry::LinkNotFollowed;
    });
    const QString caption = text("Messages.FileCreatedCaption", "Checkfile erstellen");
    // What could not be read is counted beside what was written.
    QString unreadable;
    // Links to folders and link loops raise no error of their own: named here.
    for (const SkippedEntry &entry : result.skipped) {
        if (entry.reason == SkippedEntry::LinkNotFollowed)
            RunLog::appendLine(m_view.pageLog(false),
                       text("Messages.LinkNotFollowed", "Ausgelassen: \"%1\" (%2).")
                           .replace(QStringLiteral("%1"), visibleLineBreaks(entry.path))
                           .replace(QStringLiteral("%2"), entry.detail),
                       false);
    }
    if (result.fewerThreads)
        RunLog::appendLine(m_view.pageLog(false), fewerThreadsText(), false);
    if (verdict.unread) {
        unreadable = text("Log.Unreadable", "Einträge in der Checkfile: %1; nicht lesbar und ausgelassen: %2 (im "
                                            "Protokoll genannt).")
                         .replace(QStringLiteral("%1"), QString::number(result.written))
                         .replace(QStringLiteral("%2"), QString::number(skipped));
        RunLog::appendLine(m_view.pageLog(false), RunLog::resultLine(unreadable), false);
    }
    const QString unreadablePart = verdict.unread ? QStringLiteral("\r\n\r\n") + unreadable : QString();
    if (nothingMatched) {
        const QString nothing =
            text("Log.NothingWritten", "Keine Datei entspricht den Angaben; es wurde keine Checkfile geschrieben.");
        RunLog::appendLine(m_view.pageLog(false), RunLog::resultLine(nothing), false);
        msgBox(nothing + unreadablePart, msgOKOnly | msgExclamation, caption, status);
    } else if (!written.isEmpty()) {
        const QString line = text("log.FileCreated", "Die MD5 Checkfile wurde unter \"%1\" gespeichert.")
                                 .replace(QStringLiteral("%1"), written);
        RunLog::appendLine(m_view.pageLog(false), QStringLiteral("\r\n") + line, false);
        msgBox(text("Messages.FileCreated", "Vorgang abgeschlossen!") + QStringLiteral("\r\n")
                   + text("Messages.TotalTime", "Benötigte Zeit") + QStringLiteral(": ") + result.elapsed
                   + QStringLiteral("\r\n\r\n") + line + unreadablePart,
               msgOKOnly | (verdict.unread ? msgExclamation : msgInformation), caption, status);
    } else if (verdict.unread) {
        // The folder itself could not be read.
        msgBox(text("Log.FolderUnreadable", "Das Verzeichnis kann nicht gelesen werden; es wurde keine Checkfile "
                                            "geschrieben.")
                   + unreadablePart,
               msgOKOnly | msgExclamation, caption, status);
    }
    m_view.closeStatusForm();
}

// ---- after the engine has returned ------------------------------------------------
//
// What a run leads to is decided here, from the engine's result, once it has
// returned; its events only showed the progress (RunView).

void CheckRuns::endInvalidRun(const cFileHash::RunResult &result)
{
    m_view.stopAnimation();
    m_view.closeStatusForm();
    // The running call keeps the old engine until it returns.
    m_runs.replaceEngine();
    QString message = text("Messages.InvalidFile", "Die Datei ist ungültig!");
    // A file that became a FIFO or the like since the run was asked for.
    if (!result.givenFileKind.isEmpty() && result.task)
        message += crLf + crLf + notRegularFileText(result.task->Filename(), result.givenFileKind);
    // A damaged task file or check file is named with what is wrong with it.
    else if (!result.invalidReason.isEmpty() && result.task && result.modus == cFileHash::modusVerifyTask)
        message += crLf + crLf
                   + text("Messages.TaskFileDamaged", "Die Auftragsdatei \"%1\" ist beschädigt: %2")
                         .arg(result.task->Filename(), result.invalidReason);
    else if (!result.invalidReason.isEmpty() && result.task)
        message += crLf + crLf
                   + text("Messages.CheckFileDamaged", "Die Checkfile \"%1\" ist beschädigt: %2")
                         .arg(result.task->Filename(), result.invalidReason);
    // Anything else is named with the line that decided it.
    else if (result.task)
        message += crLf + crLf
                   + text("Messages.InvalidFileNamed",
                          "Die Datei \"%1\" ist weder eine Checkfile noch eine Auftragsdatei.")
                         .replace(QStringLiteral("%1"), result.task->Filename())
                   + (result.notCheckFileReason.isEmpty() ? QString() : crLf + result.notCheckFileReason);
    msgBox(message, msgOKOnly | msgExclamation, m_window.windowTitle());
}

void CheckRuns::endCancelledRun(tessellink::XPText *box, const RunRequest &request, const cFileHash::RunResult &result)
{
    m_view.log().flush();
    m_view.stopAnimation();
    if (request.isPageRun()) {
        RunLog::appendLine(box,
                   RunLog::resultLine(text("Log.Cancel", "Vorgang abgebrochen.")) + (result.isVerification() ? crLf : QString()),
                   false);
        if (result.isVerification())
            showCheckResult(result);
    }
    m_view.closeStatusForm();
}

void CheckRuns::finishVerification(const RunRequest &request, const cFileHash::RunResult &result)
{
    m_view.log().flush();
    const RunVerdict verdict = runVerdict(result);
    switch (verdict.ending) {
    case cFileHash::Outcome::InvalidFile:
        endInvalidRun(result);
        return;
    case cFileHash::Outcome::Cancelled:
        if (m_runs.isShuttingDown())
            takeBackStamp();
        endCancelledRun(m_view.pageLog(true), request, result);
        return;
    case cFileHash::Outcome::Done:
        break;
    default:
        // A failure the engine has already reported.
        return;
    }

    showVerificationDone(request, result);
    try {
        const bool listed = keepReport(request, result, verdict);
        if (request.isPageRun())
            showCheckResult(result);
        if (listed)
            closeTaskRun(request, result, verdict);
        else
            closeCheckFileRun(request, result, verdict);
    } catch (...) {
        // The closing failed; the run still ends below, and the user learns
        // which file's run could not be finished.
        msgBox(text("Messages.ClosingFailed", "Der Vorgang konnte nicht vollständig abgeschlossen werden:") + crLf
                   + (result.task ? result.task->Filename() : result.reportPath),
               msgOKOnly | msgExclamation, m_window.windowTitle(), m_view.status());
    }

    if (m_lists.taskState() == MainLists::State::read)
        saveTaskList(m_window.tasks());
    m_view.closeStatusForm();
}

void CheckRuns::showVerificationDone(const RunRequest &request, const cFileHash::RunResult &result)
{
    frmStatus *status = m_view.statusForm();
    status->setAction(text("Status.Complete", "Abgeschlossen."));
    if (m_runs.detailsVisible()) {
        status->setCurrentFile(result.progress.file);
        status->setProcessedFiles(result.progress.processed);
    }
    status->setChanged(result.changedCount());
    status->setDeleted(result.deletedCount());
    if (request.isPageRun() && result.fewerThreads)
        RunLog::appendLine(m_view.pageLog(true), fewerThreadsText(), false);
    if (request.isPageRun())
        RunLog::appendLine(m_view.pageLog(true), RunLog::resultLine(text("Log.Complete", "Vorgang abgeschlossen.")) + crLf,
                   false);
    m_view.stopAnimation();
}

void CheckRuns::closeCheckFileRun(const RunRequest &request, const cFileHash::RunResult &result,
                                  const RunVerdict &verdict)
{
    // A scheduled run that found nothing of a kind its task records and met
    // no problem says nothing.
    if (request.isScheduled() && !verdict.worthSaying())
        return;
    const CompletedMessage done = completedMessage(result, verdict);
    // Files named as not judged that the copy adds are worth an update too.
    if (!verdict.copyDiffers()) {
        msgBox(done.text, msgOKOnly | done.icon, done.title, m_view.status());
        return;
    }
    if (msgBox(done.text + crLf + crLf + text("Messages.UpdateCheckfile", "Möchten Sie die Checkfile aktualisieren?"),
               msgYesNo | done.icon, done.title, m_view.status())
        == msgResultYes)
        updateCheckFile(request, result);
}

void CheckRuns::closeTaskRun(const RunRequest &request, const cFileHash::RunResult &result, const RunVerdict &verdict)
{
    if (result.modus == cFileHash::modusVerifyTask && result.task->update() && verdict.found)
        updateCheckFile(request, result);
    const bool problems = verdict.problems();
    if (!request.isScheduled()) {
        const CompletedMessage done = completedMessage(result, verdict);
        if (msgBox(done.text + crLf + crLf + text("Messages.ShowLog", "Möchten Sie den Bericht ansehen?"),
                   msgYesNo | done.icon, done.title, m_view.status())
            == msgResultYes) {
            if (isExistingFile(result.reportPath))
                shellOpenFile(result.reportPath, m_view.status());
            showReportsPage();
        }
    } else if (!request.showMessage && !problems) {
        showReportsPage();
    } else if (verdict.worthSaying()) {
        if (m_options.pageOptions().chkNoMessage == 0)
            showPopup(getSummary(result), result.reportPath, verdict.incomplete);
        showReportsPage();
    }
}

namespace {

// Adds a line at the end of a run report (through the save path: the report
// stays whole if that fails).
bool appendReportLine(const QString &reportPath, const QString &line)
{
    QFile in;
    if (!openFileByName(in, reportPath, QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    in.close();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    // A name in it is shown as the report shows names: no control byte acts.
    bytes += runfiles::visibleControls(encodeFileName(line)) + "\r\n";
    SaveFile out(reportPath);
    out.useNewFileMode();
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

void CheckRuns::updateCheckFile(const RunRequest &request, const cFileHash::RunResult &result)
{
    QString reason;
    // What another program wrote to the file since the run read it is never
    // overwritten: the file stays as that program left it.
    const QString changedMeanwhile =
        text("Messages.UpdateFileChanged", "Die Datei wurde seit der Prüfung von einem anderen Programm geändert "
                                           "und bleibt, wie sie ist. Bitte prüfen Sie sie erneut.");
    if (result.task
        && !copyFileFailed(result.tempCheckFile, result.task->Filename(), &reason, result.checkFileVersion,
                           changedMeanwhile))
        return;
    // The file stays as it was: the user learns which one and why, in the
    // box, in the page's log and in the task's report.
    const QString what = text("Messages.UpdateFail", "Die Datei kann nicht aktualisiert werden!");
    const QString file = result.task ? result.task->Filename() : QString();
    const QString line = what + (file.isEmpty() ? QString() : QStringLiteral(" \"") + file + QLatin1Char('"'))
                         + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    if (request.isPageRun())
        RunLog::appendLine(m_view.pageLog(true), RunLog::resultLine(line), false);
    if (!result.reportPath.isEmpty() && isExistingFile(result.reportPath))
        appendReportLine(result.reportPath, text("Log.Errors", "Fehler") + QStringLiteral(": ") + line);
    msgBox(what + (file.isEmpty() ? QString() : crLf + file) + (reason.isEmpty() ? QString() : crLf + reason),
           msgOKOnly | msgExclamation, m_window.windowTitle(), m_view.status());
}

void CheckRuns::showReportsPage()
{
    m_window.showPage(MainPage::Reports);
}

bool CheckRuns::keepReport(const RunRequest &request, const cFileHash::RunResult &result, const RunVerdict &verdict)
{
    const std::shared_ptr<cTask> &task = result.task;
    const QString &logFile = result.reportPath;
    if (!task || logFile.isEmpty())
        return false;
    if (!verdict.worthSaying() && request.isScheduled()) {
        // A scheduled run keeps a report only when it found something.
        QFile report(logFile);
        if (isExistingFile(logFile) && !report.remove())
            msgBox(text("Messages.ReportRemoveFailed", "Der Bericht konnte nicht gelöscht werden:") + crLf + logFile
                       + crLf + report.errorString(),
                   msgOKOnly | msgExclamation, m_window.windowTitle(), m_view.status());
        return false;
    }
    const QDateTime now = currentDateTime();
    const QString key = dateTimeKey(now);
    // The list is read (with the page) before the report joins it.
    ReportsPage *reports = m_window.reportsPage();
    m_state.reports.addRecentReport(task->Name() + QStringLiteral(" (") + listTimeText(now) + QLatin1Char(')'), logFile,
                                    key);
    reports->addReport(ReportListRow{task->Name(), getShortSummary(result), logFile, key},
                        m_lists.reportState() == MainLists::State::read);
    return true;
}

void CheckRuns::showCheckResult(const cFileHash::RunResult &result)
{
    m_window.verifyPage()->showResult(result, getSummary(result));
}

