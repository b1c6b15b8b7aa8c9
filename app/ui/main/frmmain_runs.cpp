// The main window's side of a run: the progress the engine's events show
// (progress window, page lines, tray animation), and, once the engine has
// returned, the end of a verification taken from its result: summaries,
// closing question, the check file's replacement, report, lists and popup.

#include "app/ui/main/formhelpers.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/reportlist.h"
#include "app/core/textcodec.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/tasklist.h"
#include "app/engine/reportname.h"
#include "app/engine/tasktime.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_verify.h"
#include "platform/errortext.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/tab.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QDir>

#include <cerrno>
#include <QFile>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

using namespace formhelpers;

namespace {

// The page log's line for a file that changed while it was read ("%1": the file).
QString changedWhileReadText()
{
    return text("Messages.ChangedWhileRead", "Fehler: Die Datei \"%1\" wurde während des Lesens verändert; ihre "
                                             "Prüfsumme wurde diesmal nicht übernommen.");
}

} // namespace

// ---- helpers ----------------------------------------------------------------

void frmMain::connectEngine(cFileHash *engine)
{
    if (!engine)
        return;
    connect(engine, &cFileHash::Status, this, &frmMain::hash_Status, Qt::DirectConnection);
    connect(engine, &cFileHash::FileStatus, this, &frmMain::hash_FileStatus, Qt::DirectConnection);
    connect(engine, &cFileHash::Error, this, &frmMain::hash_Error, Qt::DirectConnection);
    connect(engine, &cFileHash::SelectNewFolder, this, &frmMain::hash_SelectNewFolder, Qt::DirectConnection);
}

frmStatus *frmMain::statusForm()
{
    if (!m_status)
        m_status = new frmStatus(this, *m_runs, [this] { saveSettings(); });
    return m_status;
}

void frmMain::closeStatusForm()
{
    if (!m_status)
        return;
    unloadProgress();
    // The window deletes itself later; from now on it counts as unloaded, so
    // that the next run loads a fresh one.
    if (!m_runs->isActive())
        m_status = nullptr;
}

void frmMain::appendLine(tessellink::XPText *box, const QString &line, bool clearFirst)
{
    if (!box)
        return;
    // Added at the end: thousands of lines cost in proportion to their count.
    if (clearFirst)
        box->setText(line + crLf);
    else
        box->appendText(line + crLf);
}

void frmMain::queueLogLine(tessellink::XPText *box, const QString &line)
{
    if (m_pendingLogBox != box)
        flushLog();
    m_pendingLogBox = box;
    m_pendingLog += line;
    m_pendingLog += crLf;
    if (!m_pendingLogClock.isValid())
        m_pendingLogClock.start();
    else if (m_pendingLogClock.elapsed() >= 100)
        flushLog();
}

void frmMain::flushLog()
{
    if (!m_pendingLog.isEmpty() && m_pendingLogBox)
        m_pendingLogBox->appendText(m_pendingLog);
    m_pendingLog.clear();
    m_pendingLogBox = nullptr;
    m_pendingLogClock.invalidate();
}

QString frmMain::resultLine(const QString &line)
{
    return formatDateTime(currentDateTime()) + QStringLiteral(": ") + line;
}

// ---- the engine's events: progress only ---------------------------------------
//
// The handlers below show a run's progress and nothing else: they open no
// window, replace no file and end nothing. What a run leads to is decided
// after the engine has returned, from its result (finishVerification,
// finishCreate and the task editor's commit).

void frmMain::hash_Status(cFileHash::Modus modus, cFileHash::Step value, qint16 percent,
                          const cFileHash::Progress &now)
{
    if (modus <= cFileHash::modusSingleFile || modus >= cFileHash::modusReport)
        return;
    const RunRequest &request = m_runs->request();
    const bool verifying = modus >= cFileHash::modusVerifyCheckFile;
    // A check file to be made of no file has made no progress.
    if (!verifying && now.fileCount == 0 && value != cFileHash::stepDone)
        percent = 0;
    tessellink::XPText *box = verifying ? verifyPage()->txtCheckHashfile : createPage()->txtCreateHashfile;
    frmStatus *status = statusForm();
    if (value == cFileHash::stepFileProgress) {
        if (m_pendingLogClock.isValid() && m_pendingLogClock.elapsed() >= 100)
            flushLog();
        // Each file's state; the window shows it at display rate.
        RunProgress progress;
        progress.overall = percent;
        if (m_runs->detailsVisible()) {
            progress.file = now.file;
            progress.processed = now.processed;
        }
        if (verifying) {
            progress.changed = now.changed;
            progress.deleted = now.deleted;
        }
        status->report(progress);
        return;
    }
    // The other steps are few: what is pending shows first, then the step.
    flushLog();
    status->flushProgress();
    status->setOverall(percent);
    switch (value) {
    case cFileHash::stepStarted:
        startTrayAnimation();
        if (verifying) {
            status->setAction(text("Status.CheckFileStart", "Dateien durchsuchen..."));
            if (modus == cFileHash::modusVerifyTask)
                status->setCaption(text("Status.CheckTask", "Auftrag \"%1\" wird ausgeführt")
                                       .replace(QStringLiteral("%1"), now.taskName));
        } else {
            status->setAction(text("Status.Start", "Verzeichnisse durchsuchen..."));
        }
        m_runLog = request.isPageRun() ? box : nullptr;
        if (request.isPageRun()) {
            appendLine(box, resultLine(text("Log.ProcessStartet", "Vorgang gestartet.")), true);
            for (const QString &line : std::exchange(m_earlyLogLines, {}))
                appendLine(box, line, false);
            if (verifying) {
                // The box no longer lists the last run's findings: neither
                // are they copied nor held any longer.
                verifyPage()->clearResult();
            }
        }
        break;
    case cFileHash::stepCancelled:
        stopTrayAnimation();
        break;
    case cFileHash::stepHashing:
        status->setAction(text("Status.BeginCalculation", "Hash-Werte berechnen..."));
        status->setFileCount(now.fileCount);
        break;
    case cFileHash::stepDone:
        if (!verifying) {
            stopTrayAnimation();
            status->setAction(text("Status.Complete", "Abgeschlossen."));
            if (request.isPageRun())
                appendLine(box, resultLine(text("Log.Complete", "Vorgang abgeschlossen.")), false);
        }
        break;
    default:
        break;
    }
}

void frmMain::hash_FileStatus(cFileHash::Modus modus, qint16 percent)
{
    if (modus == cFileHash::modusSingleFile) {
        m_singleFilePage->showFileProgress(percent);
        return;
    }
    if (modus >= cFileHash::modusFolder && modus <= cFileHash::modusVerifyTask && percent > 0 && m_runs->detailsVisible()) {
        RunProgress progress;
        progress.filePercent = percent;
        statusForm()->report(progress);
    }
}

void frmMain::hash_Error(cFileHash::Modus modus, cFileHash::ErrorType errorType, const QString &failedFile,
                         qint32 skippedReason)
{
    // An invalid file ends the run: see endInvalidRun.
    if (errorType != cFileHash::errorDigestFailed && errorType != cFileHash::errorFolderUnreadable)
        return;
    QString message = text("Messages.CouldntOpenFile", "Fehler: Die Datei \"%1\" konnte nicht geöffnet werden.");
    QString file = failedFile;
    if (errorType == cFileHash::errorFolderUnreadable)
        message = text("Messages.CouldntReadFolder", "Fehler: Das Verzeichnis \"%1\" konnte nicht gelesen werden.");
    else if (skippedReason == SkippedEntry::LineBreakInName)
        message = text("Messages.LineBreakInName", "Fehler: Der Name \"%1\" enthält einen Zeilenumbruch (CR oder LF) "
                                                   "und kann nicht in einer Zeile der Checkfile stehen.");
    else if (skippedReason == SkippedEntry::FileChangedWhileRead)
        message = changedWhileReadText();
    // A line break of a name is shown as what it is.
    file = visibleLineBreaks(file);
    if (modus == cFileHash::modusFolder) {
        // Inside the page's folder the name is shown relative to it.
        QString folder = createPage()->txtFolder->Text();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (folder != QLatin1String("/") && file.startsWith(folder))
            file = file.mid(folder.size());
        queueLogLine(createPage()->txtCreateHashfile, QString(message).replace(QStringLiteral("%1"), file));
    } else if (modus == cFileHash::modusVerifyCheckFile) {
        queueLogLine(verifyPage()->txtCheckHashfile, QString(message).replace(QStringLiteral("%1"), file));
    }
}

void frmMain::showEngineFailures(const QStringList &failures)
{
    flushLog();
    // Over the progress window while there is one.
    const auto say = [this](const QString &failure) {
        msgBox(failure, msgOKOnly | msgExclamation, std::nullopt, m_status ? static_cast<QWidget *>(m_status) : this);
    };
    // Failures reported before the run came first.
    const QStringList earlier = std::exchange(m_laterFailures, {});
    for (const QString &failure : earlier)
        say(failure);
    for (const QString &failure : failures) {
        if (m_runLog) {
            QString line = failure;
            line.replace(crLf, QStringLiteral(" - "));
            appendLine(m_runLog, resultLine(text("Log.Errors", "Fehler") + QStringLiteral(": ") + line), false);
        }
        say(failure);
    }
}

void frmMain::showEngineFailureLater(const QString &failure)
{
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            m_laterFailures << failure;
            showLaterFailures();
        },
        Qt::QueuedConnection);
}

void frmMain::showLaterFailures()
{
    if (!m_runs->inRun())
        showEngineFailures({});
}

void frmMain::forgetRunState()
{
    m_runLog = nullptr;
    m_earlyLogLines.clear();
    // What waited for the run is told once it has returned.
    if (!m_laterFailures.isEmpty())
        QMetaObject::invokeMethod(this, &frmMain::showLaterFailures, Qt::QueuedConnection);
}

void frmMain::hash_SelectNewFolder(const QString &path)
{
    // The engine waits for the answer and lets the event loop run meanwhile:
    // the question is asked from there, not from inside the signal.
    QPointer<cFileHash> engine = qobject_cast<cFileHash *>(sender());
    if (!engine)
        engine = Hash().get();
    QMetaObject::invokeMethod(this, [this, engine, path] { askForOutputFolder(engine, path); }, Qt::QueuedConnection);
}

void frmMain::askForOutputFolder(cFileHash *engine, const QString &folder)
{
    if (!engine || !engine->Active())
        return;
    // What keeps the check file out of the folder: a full disk is not a
    // write protection. The folder and the system's reason follow the
    // question, and the page's log keeps them.
    const int error = engine->outputFolderError();
    QString question;
    if (error == ENOSPC || error == EDQUOT)
        question = text("Messages.CustomFolderFull", "Im Zielverzeichnis ist nicht genug Platz für die Checkfile!\r\n"
                                                     "Möchten Sie ein anderes Verzeichnis auswählen?");
    else if (error == 0 || error == EROFS || error == EACCES || error == EPERM)
        question = text("Messages.CustomFolder",
                        "Das Zielverzeichnis ist schreibgeschützt!\r\nMöchten Sie ein anderes Verzeichnis auswählen?");
    else
        question = text("Messages.CustomFolderFailed", "Im Zielverzeichnis kann keine Checkfile angelegt werden!\r\n"
                                                       "Möchten Sie ein anderes Verzeichnis auswählen?");
    QString detail = QLatin1Char('"') + folder + QLatin1Char('"');
    if (const QString reason = sw::platform::systemErrorText(error); !reason.isEmpty())
        detail += QStringLiteral(": ") + reason;
    // Asked before the run's log starts: the line follows its first one.
    if (m_runs->request().isPageRun())
        m_earlyLogLines << resultLine(question.left(question.indexOf(crLf)) + QLatin1Char(' ') + detail);
    if (msgBox(question + crLf + crLf + detail, msgYesNo | msgCritical, windowTitle(), this) == msgResultYes) {
        const QString chosen = browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"));
        if (!chosen.isEmpty()) {
            engine->letCustomFolder(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
            return;
        }
    }
    engine->setCancel(true);
}

// ---- after the engine has returned ------------------------------------------------

void frmMain::endInvalidRun()
{
    stopTrayAnimation();
    closeStatusForm();
    // The running call keeps the old engine until it returns.
    m_runs->replaceEngine();
    msgBox(text("Messages.InvalidFile", "Die Datei ist ungültig!"), msgOKOnly | msgExclamation, windowTitle());
}

void frmMain::endCancelledRun(tessellink::XPText *box, const RunRequest &request, const cFileHash::RunResult &result)
{
    flushLog();
    stopTrayAnimation();
    if (request.isPageRun()) {
        appendLine(box,
                   resultLine(text("Log.Cancel", "Vorgang abgebrochen.")) + (result.isVerification() ? crLf : QString()),
                   false);
        if (result.isVerification())
            showCheckResult(result);
    }
    closeStatusForm();
}

void frmMain::finishVerification(const RunRequest &request, const cFileHash::RunResult &result)
{
    flushLog();
    switch (result.outcome) {
    case cFileHash::Outcome::InvalidFile:
        endInvalidRun();
        return;
    case cFileHash::Outcome::Cancelled:
        endCancelledRun(verifyPage()->txtCheckHashfile, request, result);
        return;
    case cFileHash::Outcome::Done:
        break;
    default:
        // A failure the engine has already reported.
        return;
    }

    showVerificationDone(request, result);
    try {
        const bool listed = keepReport(request, result);
        if (request.isPageRun())
            showCheckResult(result);
        if (listed)
            closeTaskRun(request, result);
        else
            closeCheckFileRun(request, result);
    } catch (...) {
        // The closing failed; the run still ends below, and the user learns
        // which file's run could not be finished.
        msgBox(text("Messages.ClosingFailed", "Der Vorgang konnte nicht vollständig abgeschlossen werden:") + crLf
                   + (result.task ? result.task->Filename() : result.reportPath),
               msgOKOnly | msgExclamation, windowTitle(), m_status);
    }

    if (m_taskListLoaded)
        saveTaskList(tasks());
    closeStatusForm();
}

void frmMain::showVerificationDone(const RunRequest &request, const cFileHash::RunResult &result)
{
    frmStatus *status = statusForm();
    status->setAction(text("Status.Complete", "Abgeschlossen."));
    if (m_runs->detailsVisible()) {
        status->setCurrentFile(result.progress.file);
        status->setProcessedFiles(result.progress.processed);
    }
    status->setChanged(result.changedCount());
    status->setDeleted(result.deletedCount());
    if (request.isPageRun())
        appendLine(verifyPage()->txtCheckHashfile, resultLine(text("Log.Complete", "Vorgang abgeschlossen.")) + crLf,
                   false);
    stopTrayAnimation();
}

frmMain::CompletedMessage frmMain::completedMessage(const cFileHash::RunResult &result)
{
    CompletedMessage message;
    message.title = text("Messages.ProcessCompletedCaption", "Checkfile überprüfen");
    message.text = text("Messages.ProcessCompleted", "Vorgang abgeschlossen!") + crLf + crLf + getSummary(result);
    // A run that could not look everywhere, or that counts errors ("Fehler"
    // above 0), says so with a warning, as the create page's box does.
    message.icon = runNeedsWarning(result) || result.errorCount() > 0 ? msgExclamation : msgInformation;
    return message;
}

void frmMain::closeCheckFileRun(const RunRequest &request, const cFileHash::RunResult &result)
{
    // A scheduled run that found nothing of a kind its task records and met
    // no problem says nothing.
    if (request.isScheduled() && !hasChanges(result) && !hasProblems(result))
        return;
    const CompletedMessage done = completedMessage(result);
    if (result.findingCount() == 0) {
        msgBox(done.text, msgOKOnly | done.icon, done.title, m_status);
        return;
    }
    if (msgBox(done.text + crLf + crLf + text("Messages.UpdateCheckfile", "Möchten Sie die Checkfile aktualisieren?"),
               msgYesNo | done.icon, done.title, m_status)
        == msgResultYes)
        updateCheckFile(request, result);
}

void frmMain::closeTaskRun(const RunRequest &request, const cFileHash::RunResult &result)
{
    if (result.modus == cFileHash::modusVerifyTask && result.task->update() && result.findingCount() > 0)
        updateCheckFile(request, result);
    const bool problems = hasProblems(result);
    if (!request.isScheduled()) {
        const CompletedMessage done = completedMessage(result);
        if (msgBox(done.text + crLf + crLf + text("Messages.ShowLog", "Möchten Sie den Bericht ansehen?"),
                   msgYesNo | done.icon, done.title, m_status)
            == msgResultYes) {
            if (isExistingFile(result.reportPath))
                shellOpenFile(result.reportPath, m_status);
            showReportsPage();
        }
    } else if (!request.showMessage && !problems) {
        showReportsPage();
    } else if (hasChanges(result) || problems) {
        if (settingsPageOptions().chkNoMessage == 0)
            showRunPopup(getSummary(result), result.reportPath, runNeedsWarning(result));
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
    bytes += encodeFileName(line) + "\r\n";
    SaveFile out(reportPath);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

void frmMain::updateCheckFile(const RunRequest &request, const cFileHash::RunResult &result)
{
    QString reason;
    if (result.task && !copyFileFailed(result.tempCheckFile, result.task->Filename(), &reason))
        return;
    // The file stays as it was: the user learns which one and why, in the
    // box, in the page's log and in the task's report.
    const QString what = text("Messages.UpdateFail", "Die Datei kann nicht aktualisiert werden!");
    const QString file = result.task ? result.task->Filename() : QString();
    const QString line = what + (file.isEmpty() ? QString() : QStringLiteral(" \"") + file + QLatin1Char('"'))
                         + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    if (request.isPageRun())
        appendLine(verifyPage()->txtCheckHashfile, resultLine(line), false);
    if (!result.reportPath.isEmpty() && isExistingFile(result.reportPath))
        appendReportLine(result.reportPath, text("Log.Errors", "Fehler") + QStringLiteral(": ") + line);
    msgBox(what + (file.isEmpty() ? QString() : crLf + file) + (reason.isEmpty() ? QString() : crLf + reason),
           msgOKOnly | msgExclamation, windowTitle(), m_status);
}

void frmMain::showReportsPage()
{
    tabMain->setCurrentTab(5);
    TabClicked(5);
}

bool frmMain::keepReport(const RunRequest &request, const cFileHash::RunResult &result)
{
    const std::shared_ptr<cTask> &task = result.task;
    const QString &logFile = result.reportPath;
    if (!task || logFile.isEmpty())
        return false;
    if (!hasChanges(result) && !hasProblems(result) && request.isScheduled()) {
        // A scheduled run keeps a report only when it found something.
        QFile report(logFile);
        if (isExistingFile(logFile) && !report.remove())
            msgBox(text("Messages.ReportRemoveFailed", "Der Bericht konnte nicht gelöscht werden:") + crLf + logFile
                       + crLf + report.errorString(),
                   msgOKOnly | msgExclamation, windowTitle(), m_status);
        return false;
    }
    const QDateTime now = currentDateTime();
    const QString key = dateTimeKey(now);
    // The list is read (with the page) before the report joins it.
    ReportsPage *reports = reportsPage();
    m_state.reports.addRecentReport(task->Name() + QStringLiteral(" (") + listTimeText(now) + QLatin1Char(')'), logFile,
                                    key);
    reports->addReport(ReportListRow{task->Name(), getShortSummary(result), logFile, key}, m_reportListLoaded);
    return true;
}

// ---- summaries ----------------------------------------------------------------

QString frmMain::getSummary() const
{
    return getSummary(m_runs->lastResult());
}

QString frmMain::getShortSummary() const
{
    return getShortSummary(m_runs->lastResult());
}

bool frmMain::hasChanges() const
{
    return hasChanges(m_runs->lastResult());
}

QString frmMain::getSummary(const cFileHash::RunResult &result)
{
    const auto save = result.task ? result.task->saveEvents() : nullptr;
    QString summary = text("Log.CheckedFiles", "Untersuchte Dateien") + QStringLiteral(": ")
                      + QString::number(result.fileCount) + crLf;
    summary += text("Messages.TotalTime", "Benötigte Zeit") + QStringLiteral(": ") + result.elapsed + crLf + crLf;
    if (save && save->changedFiles())
        summary += text("Log.ChangedFiles", "Geänderte Dateien") + QStringLiteral(": ")
                   + QString::number(result.changedCount()) + crLf;
    if (save && save->deletedFiles())
        summary += text("Log.DeletedFiles", "Gelöschte Dateien") + QStringLiteral(": ")
                   + QString::number(result.deletedCount()) + crLf;
    if (save && save->newFiles())
        summary +=
            text("Log.NewFiles", "Neue Dateien") + QStringLiteral(": ") + QString::number(result.newCount()) + crLf;
    if (result.errorCount() > 0)
        summary += text("Log.Errors", "Fehler") + QStringLiteral(": ") + QString::number(result.errorCount()) + crLf;
    for (const QString &location : result.missingLocations)
        summary += crLf
                   + text("Log.LocationMissing", "Der Ort \"%1\" wurde nicht gefunden (umbenannt oder gelöscht?). "
                                                 "Seine Einträge bleiben im Auftrag erhalten.")
                         .replace(QStringLiteral("%1"), location)
                   + crLf;
    if (!result.outside.isEmpty())
        summary += crLf
                   + text("Log.OutsideEntries", "Einträge außerhalb des Ordners der Checkfile (trotzdem geprüft): %1")
                         .replace(QStringLiteral("%1"), QString::number(result.outside.size()))
                   + crLf;
    summary.chop(2);
    return summary;
}

QString frmMain::getShortSummary(const cFileHash::RunResult &result)
{
    const auto save = result.task ? result.task->saveEvents() : nullptr;
    const QString comma = QStringLiteral(", ");
    const auto item = [](const QString &label, qint32 count) {
        return label + QStringLiteral(": ") + QString::number(count);
    };
    QString summary = item(text("Log.CheckedFilesShort", "Untersucht"), result.fileCount) + comma;
    if (save && save->changedFiles() && result.changedCount() > 0)
        summary += item(text("Log.ChangedFilesShort", "Geändert"), result.changedCount()) + comma;
    if (save && save->deletedFiles() && result.deletedCount() > 0)
        summary += item(text("Log.DeletedFilesShort", "Gelöscht"), result.deletedCount()) + comma;
    if (save && save->newFiles() && result.newCount() > 0)
        summary += item(text("Log.NewFilesShort", "Neu"), result.newCount()) + comma;
    if (result.errorCount() > 0)
        summary += item(text("Log.Errors", "Fehler"), result.errorCount()) + crLf;
    summary.chop(2);
    return summary;
}

bool frmMain::hasProblems(const cFileHash::RunResult &result)
{
    return result.errorCount() > 0 || !result.outside.isEmpty();
}

bool frmMain::runNeedsWarning(const cFileHash::RunResult &result)
{
    if (!result.missingLocations.isEmpty() || !result.outside.isEmpty())
        return true;
    return std::any_of(result.skipped.cbegin(), result.skipped.cend(), [](const SkippedEntry &entry) {
        return entry.reason == SkippedEntry::FolderUnreadable || !entry.detail.isEmpty();
    });
}

bool frmMain::hasChanges(const cFileHash::RunResult &result)
{
    if (!result.task)
        return false;
    const auto save = result.task->saveEvents();
    qint64 sum = 0;
    if (save->changedFiles())
        sum += result.changedCount();
    if (save->deletedFiles())
        sum += result.deletedCount();
    if (save->newFiles())
        sum += result.newCount();
    return sum > 0;
}

void frmMain::showCheckResult(const cFileHash::RunResult &result)
{
    verifyPage()->showResult(result, getSummary(result));
}
