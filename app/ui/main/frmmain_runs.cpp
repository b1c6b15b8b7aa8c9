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
#include "app/ui/main/mainlists.h"
#include "app/ui/main/mainoptions.h"
#include "app/ui/main/runview.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_verify.h"
#include "platform/errortext.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/runwording.h"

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
using namespace runwording;


// ---- helpers ----------------------------------------------------------------

// ---- the engine's events: progress only ---------------------------------------
//
// The handlers below show a run's progress and nothing else: they open no
// window, replace no file and end nothing. What a run leads to is decided
// after the engine has returned, from its result (finishVerification,
// finishCreate and the task editor's commit).

// ---- after the engine has returned ------------------------------------------------

void frmMain::endInvalidRun()
{
    stopTrayAnimation();
    m_view->closeStatusForm();
    // The running call keeps the old engine until it returns.
    m_runs->replaceEngine();
    msgBox(text("Messages.InvalidFile", "Die Datei ist ungültig!"), msgOKOnly | msgExclamation, windowTitle());
}

void frmMain::endCancelledRun(tessellink::XPText *box, const RunRequest &request, const cFileHash::RunResult &result)
{
    m_view->log().flush();
    stopTrayAnimation();
    if (request.isPageRun()) {
        RunLog::appendLine(box,
                   RunLog::resultLine(text("Log.Cancel", "Vorgang abgebrochen.")) + (result.isVerification() ? crLf : QString()),
                   false);
        if (result.isVerification())
            showCheckResult(result);
    }
    m_view->closeStatusForm();
}

void frmMain::finishVerification(const RunRequest &request, const cFileHash::RunResult &result)
{
    m_view->log().flush();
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
               msgOKOnly | msgExclamation, windowTitle(), m_view->status());
    }

    if (m_lists->taskState() == MainLists::State::read)
        saveTaskList(tasks());
    m_view->closeStatusForm();
}

void frmMain::showVerificationDone(const RunRequest &request, const cFileHash::RunResult &result)
{
    frmStatus *status = m_view->statusForm();
    status->setAction(text("Status.Complete", "Abgeschlossen."));
    if (m_runs->detailsVisible()) {
        status->setCurrentFile(result.progress.file);
        status->setProcessedFiles(result.progress.processed);
    }
    status->setChanged(result.changedCount());
    status->setDeleted(result.deletedCount());
    if (request.isPageRun())
        RunLog::appendLine(verifyPage()->txtCheckHashfile, RunLog::resultLine(text("Log.Complete", "Vorgang abgeschlossen.")) + crLf,
                   false);
    stopTrayAnimation();
}

void frmMain::closeCheckFileRun(const RunRequest &request, const cFileHash::RunResult &result)
{
    // A scheduled run that found nothing of a kind its task records and met
    // no problem says nothing.
    if (request.isScheduled() && !hasChanges(result) && !hasProblems(result))
        return;
    const CompletedMessage done = completedMessage(result);
    if (result.findingCount() == 0) {
        msgBox(done.text, msgOKOnly | done.icon, done.title, m_view->status());
        return;
    }
    if (msgBox(done.text + crLf + crLf + text("Messages.UpdateCheckfile", "Möchten Sie die Checkfile aktualisieren?"),
               msgYesNo | done.icon, done.title, m_view->status())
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
                   msgYesNo | done.icon, done.title, m_view->status())
            == msgResultYes) {
            if (isExistingFile(result.reportPath))
                shellOpenFile(result.reportPath, m_view->status());
            showReportsPage();
        }
    } else if (!request.showMessage && !problems) {
        showReportsPage();
    } else if (hasChanges(result) || problems) {
        if (m_options->pageOptions().chkNoMessage == 0)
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
        RunLog::appendLine(verifyPage()->txtCheckHashfile, RunLog::resultLine(line), false);
    if (!result.reportPath.isEmpty() && isExistingFile(result.reportPath))
        appendReportLine(result.reportPath, text("Log.Errors", "Fehler") + QStringLiteral(": ") + line);
    msgBox(what + (file.isEmpty() ? QString() : crLf + file) + (reason.isEmpty() ? QString() : crLf + reason),
           msgOKOnly | msgExclamation, windowTitle(), m_view->status());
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
                   msgOKOnly | msgExclamation, windowTitle(), m_view->status());
        return false;
    }
    const QDateTime now = currentDateTime();
    const QString key = dateTimeKey(now);
    // The list is read (with the page) before the report joins it.
    ReportsPage *reports = reportsPage();
    m_state.reports.addRecentReport(task->Name() + QStringLiteral(" (") + listTimeText(now) + QLatin1Char(')'), logFile,
                                    key);
    reports->addReport(ReportListRow{task->Name(), getShortSummary(result), logFile, key},
                        m_lists->reportState() == MainLists::State::read);
    return true;
}

void frmMain::showCheckResult(const cFileHash::RunResult &result)
{
    verifyPage()->showResult(result, getSummary(result));
}

void frmMain::showEngineFailures(const QStringList &failures)
{
    m_view->showEngineFailures(failures);
}

void frmMain::showEngineFailureLater(const QString &failure)
{
    m_view->showEngineFailureLater(failure);
}
