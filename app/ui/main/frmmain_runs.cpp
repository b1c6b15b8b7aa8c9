// The main window's side of a run: the engine's five events, the progress
// window and result boxes they drive, the tray animation, and the end of a
// verification with its summaries, closing question, report and lists.

#include "app/ui/main/formhelpers.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/recentreports.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/reportname.h"
#include "app/engine/tasktime.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/tab.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStyle>
#include <QTimer>

#include <utility>

using namespace formhelpers;

namespace {

const QString crLf = QStringLiteral("\r\n");

} // namespace

// ---- helpers ----------------------------------------------------------------

void frmMain::connectEngine(cFileHash *engine)
{
    if (!engine)
        return;
    connect(engine, &cFileHash::Status, this, &frmMain::hash_Status, Qt::DirectConnection);
    connect(engine, &cFileHash::FileStatus, this, &frmMain::hash_FileStatus, Qt::DirectConnection);
    connect(engine, &cFileHash::Error, this, &frmMain::hash_Error, Qt::DirectConnection);
    connect(engine, &cFileHash::Changed, this, &frmMain::hash_Changed, Qt::DirectConnection);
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
    box->setText((clearFirst ? QString() : box->Text()) + line + crLf);
}

void frmMain::scrollToEnd(tessellink::XPText *box)
{
    box->setSelStart(qint32(box->Text().size()));
    box->setSelLength(0);
}

QString frmMain::resultLine(const QString &line)
{
    return formatDateTime(currentDateTime()) + QStringLiteral(": ") + line;
}

// ---- the engine's events ------------------------------------------------------

void frmMain::hash_Status(qint32 modus, qint32 value, qint16 percent)
{
    if (modus <= cFileHash::modusSingleFile || modus > cFileHash::modusReport)
        return;
    auto *engine = qobject_cast<cFileHash *>(sender());
    if (!engine)
        engine = Hash().get();
    if (!engine)
        return;
    try {
        if (modus == cFileHash::modusReport) {
            if (value == cFileHash::stepReportDone)
                reportDone(*engine);
            return;
        }
        const bool verifying = modus >= cFileHash::modusVerifyCheckFile;
        tessellink::XPText *box = verifying ? txtCheckHashfile : txtCreateHashfile;
        if (value == cFileHash::stepFileProgress) {
            // Each file's state; the window shows it at display rate.
            RunProgress progress;
            progress.overall = percent;
            if (detailsVisible) {
                progress.file = engine->currentFile();
                progress.processed = engine->currentFiles();
            }
            if (verifying) {
                progress.changed = engine->changedFiles();
                progress.deleted = engine->deletedFiles();
            }
            statusForm()->report(progress);
            return;
        }
        // The other steps are few: what is pending shows first, then the step.
        statusForm()->flushProgress();
        statusForm()->setOverall(percent);
        switch (value) {
        case cFileHash::stepStarted:
            if (verifying) {
                verifyStarted(*engine, modus);
            } else {
                statusForm()->setAction(text("Status.Start", "Verzeichnisse durchsuchen..."));
                if (m_pageRun)
                    appendLine(box, resultLine(text("Log.ProcessStartet", "Vorgang gestartet.")), true);
                startTrayAnimation();
            }
            break;
        case cFileHash::stepCancelled:
            stopTrayAnimation();
            if (m_pageRun) {
                appendLine(box, resultLine(text("Log.Cancel", "Vorgang abgebrochen.")) + (verifying ? crLf : QString()),
                           false);
                if (verifying)
                    showCheckResult();
            }
            m_runs->setActive(false);
            closeStatusForm();
            if (verifying)
                m_runs->setScheduledRun(false);
            break;
        case cFileHash::stepHashing:
            statusForm()->setAction(text("Status.BeginCalculation", "Hash-Werte berechnen..."));
            statusForm()->setFileCount(engine->fileCount());
            break;
        case cFileHash::stepDone:
            if (verifying) {
                verifyDone(*engine, modus);
            } else {
                stopTrayAnimation();
                statusForm()->setAction(text("Status.Complete", "Abgeschlossen."));
                if (m_pageRun)
                    appendLine(box, resultLine(text("Log.Complete", "Vorgang abgeschlossen.")), false);
            }
            break;
        default:
            break;
        }
    } catch (...) {
        // A failing step ends the handling of this event; the next event is
        // handled afresh.
    }
}

void frmMain::hash_FileStatus(qint32 modus, qint16 percent)
{
    if (modus == cFileHash::modusSingleFile) {
        if (grdFileHash && hashingRow >= 0 && hashingRow < grdFileHash->ItemCount())
            grdFileHash->setCellProgressValue(hashingRow, 1, percent);
        return;
    }
    if (modus >= cFileHash::modusFolder && modus <= cFileHash::modusVerifyTask && percent > 0 && detailsVisible) {
        RunProgress progress;
        progress.filePercent = percent;
        statusForm()->report(progress);
    }
}

void frmMain::hash_Error(qint32 modus, qint32 errorType)
{
    auto *engine = qobject_cast<cFileHash *>(sender());
    if (!engine)
        engine = Hash().get();
    if (errorType == cFileHash::errorInvalidFile) {
        stopTrayAnimation();
        m_runs->setActive(false);
        closeStatusForm();
        m_runs->setScheduledRun(false);
        // The running call keeps the old engine until it returns.
        m_runs->replaceEngine();
        msgBox(text("Messages.InvalidFile", "Die Datei ist ungültig!"), msgOKOnly | msgExclamation, windowTitle());
        return;
    }
    if (!engine)
        return;
    const QString message = text("Messages.CouldntOpenFile", "Fehler: Die Datei \"%1\" konnte nicht geöffnet werden.");
    QString file = engine->currentFile();
    if (modus == cFileHash::modusFolder) {
        // Inside the page's folder the name is shown relative to it.
        QString folder = txtFolder->Text();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (folder != QLatin1String("/") && file.startsWith(folder))
            file = file.mid(folder.size());
        appendLine(txtCreateHashfile, QString(message).replace(QStringLiteral("%1"), file), false);
    } else if (modus == cFileHash::modusVerifyCheckFile) {
        appendLine(txtCheckHashfile, QString(message).replace(QStringLiteral("%1"), file), false);
    }
}

void frmMain::hash_Changed(qint32 which, const QString &file)
{
    // The entry itself is kept; its path is its part after the digest and TAB.
    switch (which) {
    case cFileHash::whichChanged:
        m_changedEntries.append(file);
        break;
    case cFileHash::whichDeleted:
        m_deletedEntries.append(file);
        break;
    case cFileHash::whichNew:
        m_newEntries.append(file);
        break;
    default:
        break;
    }
}

void frmMain::clearFindings()
{
    m_changedEntries = QStringList();
    m_deletedEntries = QStringList();
    m_newEntries = QStringList();
}

void frmMain::hash_SelectNewFolder(const QString &)
{
    auto *engine = qobject_cast<cFileHash *>(sender());
    if (!engine)
        engine = Hash().get();
    if (!engine)
        return;
    if (msgBox(text("Messages.CustomFolder",
                    "Das Zielverzeichnis ist schreibgeschützt!\r\nMöchten Sie ein anderes Verzeichnis auswählen?"),
               msgYesNo | msgCritical, windowTitle(), this)
        == msgResultYes) {
        const QString folder = browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"));
        if (!folder.isEmpty()) {
            engine->letCustomFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
            return;
        }
    }
    engine->setCancel(true);
}

// ---- start and end of a verification -------------------------------------------

void frmMain::verifyStarted(cFileHash &engine, qint32 modus)
{
    m_reportAdded = false;
    startTrayAnimation();
    statusForm()->setAction(text("Status.CheckFileStart", "Dateien durchsuchen..."));
    const std::shared_ptr<cTask> task = engine.task();
    const bool taskRun = modus == cFileHash::modusVerifyTask && task;
    const QDateTime now = currentDateTime();
    if (taskRun) {
        // A task without a schedule object (one that runs after each start of
        // the session, in a program started by hand) gets no stamp, but its
        // run goes on with caption and report like any other.
        if (const auto times = taskTimes.item(task->Filename()))
            times->setLastRun(dateTimeKey(now));
        statusForm()->setCaption(
            text("Status.CheckTask", "Auftrag \"%1\" wird ausgeführt").replace(QStringLiteral("%1"), task->Name()));
    }
    if (m_pageRun)
        appendLine(txtCheckHashfile, resultLine(text("Log.ProcessStartet", "Vorgang gestartet.")), true);
    if (taskRun) {
        QString folder = tasksFolder;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += QStringLiteral("Log");
        if (!isExistingFolder(folder) && !QDir().mkpath(folder))
            return;
        task->setLogFile(reportFilePath(folder, now, task->Name(), grdReport->ItemCount()));
    }
}

void frmMain::verifyDone(cFileHash &engine, qint32 modus)
{
    frmStatus *status = statusForm();
    status->setAction(text("Status.Complete", "Abgeschlossen."));
    if (detailsVisible) {
        status->setCurrentFile(engine.currentFile());
        status->setProcessedFiles(engine.currentFiles());
    }
    status->setChanged(engine.changedFiles());
    status->setDeleted(engine.deletedFiles());
    if (m_pageRun)
        appendLine(txtCheckHashfile, resultLine(text("Log.Complete", "Vorgang abgeschlossen.")) + crLf, false);
    m_runs->setActive(false);
    stopTrayAnimation();

    try {
        if (m_pageRun)
            showCheckResult();
        const qint32 total = engine.deletedFiles() + engine.changedFiles() + engine.newFiles();
        const std::shared_ptr<cTask> task = engine.task();
        const bool listed = task && !task->logFile().isEmpty() && m_reportAdded;
        const bool scheduled = m_runs->isScheduledRun();
        const QString title = text("Messages.ProcessCompletedCaption", "Checkfile überprüfen");
        const QString done = text("Messages.ProcessCompleted", "Vorgang abgeschlossen!") + crLf + crLf + getSummary();

        if (!listed) {
            if (!scheduled || hasChanges()) {
                if (total > 0) {
                    if (msgBox(done + crLf + crLf
                                   + text("Messages.UpdateCheckfile", "Möchten Sie die Checkfile aktualisieren?"),
                               msgYesNo | msgInformation, title, status)
                        == msgResultYes)
                        updateCheckFile(engine);
                } else {
                    msgBox(done, msgOKOnly | msgInformation, title, status);
                }
            }
        } else {
            if (modus == cFileHash::modusVerifyTask && task->update() && total > 0)
                updateCheckFile(engine);
            if (!scheduled) {
                if (msgBox(done + crLf + crLf + text("Messages.ShowLog", "Möchten Sie den Bericht ansehen?"),
                           msgYesNo | msgInformation, title, status)
                    == msgResultYes) {
                    if (isExistingFile(task->logFile()))
                        shellOpenFile(task->logFile());
                    showReportsPage();
                }
            } else if (!m_showRunMessage) {
                showReportsPage();
            } else if (hasChanges()) {
                if (chkNoMessage->Value() == 0)
                    showRunPopup(getSummary(), task->logFile());
                showReportsPage();
            }
        }
    } catch (...) {
        // The closing failed; the run still ends below.
    }

    // Findings the page did not list are not needed any more.
    clearFindings();
    if (m_taskListLoaded)
        saveTaskList(*grdTask);
    closeStatusForm();
    m_runs->setScheduledRun(false);
}

void frmMain::updateCheckFile(cFileHash &engine)
{
    const std::shared_ptr<cTask> task = engine.task();
    if (!task || copyFileFailed(engine.tempHash(), task->Filename()))
        msgBox(text("Messages.UpdateFail", "Die Datei kann nicht aktualisiert werden!"), msgOKOnly | msgExclamation,
               windowTitle());
}

void frmMain::showReportsPage()
{
    tabMain->setCurrentTab(5);
    TabClicked(5);
}

void frmMain::reportDone(cFileHash &engine)
{
    const std::shared_ptr<cTask> task = engine.task();
    if (!task)
        return;
    const QString logFile = task->logFile();
    if (!hasChanges() && m_runs->isScheduledRun()) {
        // A scheduled run keeps a report only when it found something.
        if (!logFile.isEmpty() && isExistingFile(logFile))
            QFile::remove(logFile);
        return;
    }
    if (logFile.isEmpty())
        return;
    const QDateTime now = currentDateTime();
    const QString when =
        QLocale().toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ") + formatTimeOfDay(now);
    const QString key = dateTimeKey(now);
    grdReport->setRedraw(false);
    grdReport->AddItem(QStringList{task->Name(), getShortSummary(), when, key}.join(QLatin1Char('\t')));
    grdReport->setItemTag(grdReport->ItemCount() - 1, logFile);
    grdReport->setRedraw(true);
    m_reportAdded = true;
    addRecentReport(task->Name() + QStringLiteral(" (") + when + QLatin1Char(')'), logFile, key);
    if (m_reportListLoaded)
        saveReportList(*grdReport);
    grdReport->Sort(2, tessellink::Grid::gdSTGreatestFirst);
}

// ---- summaries ----------------------------------------------------------------

QString frmMain::getSummary() const
{
    const auto engine = Hash();
    if (!engine)
        return QString();
    const auto task = engine->task();
    const auto save = task ? task->saveEvents() : nullptr;
    QString summary = text("Log.CheckedFiles", "Untersuchte Dateien") + QStringLiteral(": ")
                      + QString::number(engine->fileCount()) + crLf;
    summary += text("Messages.TotalTime", "Benötigte Zeit") + QStringLiteral(": ") + engine->getTime() + crLf + crLf;
    if (save && save->changedFiles())
        summary += text("Log.ChangedFiles", "Geänderte Dateien") + QStringLiteral(": ")
                   + QString::number(engine->changedFiles()) + crLf;
    if (save && save->deletedFiles())
        summary += text("Log.DeletedFiles", "Gelöschte Dateien") + QStringLiteral(": ")
                   + QString::number(engine->deletedFiles()) + crLf;
    if (save && save->newFiles())
        summary +=
            text("Log.NewFiles", "Neue Dateien") + QStringLiteral(": ") + QString::number(engine->newFiles()) + crLf;
    if (engine->errors() > 0)
        summary += text("Log.Errors", "Fehler") + QStringLiteral(": ") + QString::number(engine->errors()) + crLf;
    summary.chop(2);
    return summary;
}

QString frmMain::getShortSummary() const
{
    const auto engine = Hash();
    if (!engine)
        return QString();
    const auto task = engine->task();
    const auto save = task ? task->saveEvents() : nullptr;
    const QString comma = QStringLiteral(", ");
    const auto item = [](const QString &label, qint32 count) {
        return label + QStringLiteral(": ") + QString::number(count);
    };
    QString summary = item(text("Log.CheckedFilesShort", "Untersucht"), engine->fileCount()) + comma;
    if (save && save->changedFiles() && engine->changedFiles() > 0)
        summary += item(text("Log.ChangedFilesShort", "Geändert"), engine->changedFiles()) + comma;
    if (save && save->deletedFiles() && engine->deletedFiles() > 0)
        summary += item(text("Log.DeletedFilesShort", "Gelöscht"), engine->deletedFiles()) + comma;
    if (save && save->newFiles() && engine->newFiles() > 0)
        summary += item(text("Log.NewFilesShort", "Neu"), engine->newFiles()) + comma;
    if (engine->errors() > 0)
        summary += item(text("Log.Errors", "Fehler"), engine->errors()) + crLf;
    summary.chop(2);
    return summary;
}

bool frmMain::hasChanges() const
{
    const auto engine = Hash();
    if (!engine || !engine->task())
        return false;
    const auto save = engine->task()->saveEvents();
    qint64 sum = 0;
    if (save->changedFiles())
        sum += engine->changedFiles();
    if (save->deletedFiles())
        sum += engine->deletedFiles();
    if (save->newFiles())
        sum += engine->newFiles();
    return sum > 0;
}

void frmMain::showCheckResult()
{
    const auto engine = Hash();
    m_resultGroups.clear();
    if (engine) {
        const auto add = [this](const QString &heading, QStringList &entries) {
            m_resultGroups.append({heading, std::exchange(entries, QStringList())});
        };
        if (!m_changedEntries.isEmpty() && engine->changedFiles() > 0)
            add(text("Log.ChangedFiles", "Geänderte Dateien"), m_changedEntries);
        if (!m_deletedEntries.isEmpty() && engine->deletedFiles() > 0 && chkDeletedFiles->Value() == 1)
            add(text("Log.DeletedFiles", "Gelöschte Dateien"), m_deletedEntries);
        if (!m_newEntries.isEmpty() && engine->newFiles() > 0 && chkNewFiles->Value() == 1)
            add(text("Log.NewFiles", "Neue Dateien"), m_newEntries);
    }
    // The summary and every group's paths go into the box in one piece.
    QString shown = txtCheckHashfile->Text();
    const QString summary = getSummary();
    qsizetype size = shown.size() + summary.size() + 2;
    for (const ResultGroup &group : std::as_const(m_resultGroups)) {
        size += group.heading.size() + 5;
        for (const QString &entry : group.entries)
            size += entry.size() - 33 + 2;
    }
    shown.reserve(size);
    shown += summary + crLf;
    for (const ResultGroup &group : std::as_const(m_resultGroups)) {
        shown += crLf + group.heading + QLatin1Char(':') + crLf;
        for (const QString &entry : group.entries) {
            shown += QStringView(entry).mid(33);
            shown += crLf;
        }
    }
    txtCheckHashfile->setText(shown);
    cmdClipboard->setEnabled(!m_resultGroups.isEmpty());
    clearFindings();
}

QString frmMain::clipboardText() const
{
    // Made when asked for: the findings are held once, in their groups.
    QString copied;
    for (const ResultGroup &group : m_resultGroups) {
        copied += group.heading + QLatin1Char(':') + crLf;
        for (const QString &entry : group.entries)
            copied += entry + crLf;
        copied += crLf;
    }
    copied.chop(2);
    return copied;
}
