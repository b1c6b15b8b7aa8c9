// What the user sees of a run while it goes on: RunView.

#include "app/ui/main/runview.h"

#include "app/core/programstate.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "platform/errortext.h"
#include "app/engine/enginefailures.h"

#include <tessellink/xptext.h>

#include <cerrno>

using namespace formhelpers;

namespace {

// The page log's line for a file that changed while it was read ("%1": the file).
QString changedWhileReadText()
{
    return text("Messages.ChangedWhileRead", "Fehler: Die Datei \"%1\" wurde während des Lesens verändert; ihre "
                                             "Prüfsumme wurde diesmal nicht übernommen.");
}

} // namespace

RunView::RunView(frmMain &window, RunController &runs)
    : m_window(window)
    , m_runs(runs)
{
}

RunView::~RunView()
{
    for (const QPointer<cFileHash> &engine : std::as_const(m_engines)) {
        if (engine && engine->watcher() == this)
            engine->setWatcher(nullptr);
    }
    delete m_status.data();
}

void RunView::applyEngineTexts(cFileHash &engine) const
{
    // Without a language file the engine keeps its own defaults.
    if (!m_window.state().texts.languageLoaded())
        return;
    const auto log = [](const char *key, const char *german) {
        return getText(QStringLiteral("Log.") + QLatin1String(key), QString::fromUtf8(german));
    };
    engine.setLogTextTask(log("Task", "Auftrag"));
    engine.setLogTextDescription(log("Description", "Beschreibung"));
    engine.setLogTextCreated(log("Created", "Erstellt"));
    engine.setLogTextExecuted(log("Executed", "Ausgeführt"));
    engine.setLogTextCompleted(log("Completed", "Abgeschlossen"));
    engine.setLogTextCheckedFiles(log("CheckedFiles", "Untersuchte Dateien"));
    engine.setLogTextChangedFiles(log("ChangedFiles", "Geänderte Dateien"));
    engine.setLogTextDeletedFiles(log("DeletedFiles", "Gelöschte Dateien"));
    engine.setLogTextNewFiles(log("NewFiles", "Neue Dateien"));
    engine.setLogTextErrors(log("Errors", "Fehler"));
}

frmStatus *RunView::status() const
{
    return m_status;
}

void RunView::unloadProgress()
{
    if (m_status)
        m_status->close();
}


void RunView::connectEngine(cFileHash *engine)
{
    if (!engine)
        return;
    // The events a run raises for each file come by a plain call, not
    // through the engine's signals.
    engine->setWatcher(this);
    m_engines.removeAll(nullptr);
    if (!m_engines.contains(engine))
        m_engines.append(engine);
    connect(engine, &cFileHash::SelectNewFolder, this, &RunView::hash_SelectNewFolder, Qt::DirectConnection);
}


frmStatus *RunView::statusForm()
{
    if (!m_status) {
        m_status = new frmStatus(&m_window, m_runs, [this] { m_window.saveSettings(); });
        m_lastFilePercent = -1;
    }
    return m_status;
}


void RunView::closeStatusForm()
{
    if (!m_status)
        return;
    unloadProgress();
    // The window deletes itself later; from now on it counts as unloaded, so
    // that the next run loads a fresh one.
    if (!m_runs.isActive())
        m_status = nullptr;
}


void RunView::hash_Status(cFileHash::Modus modus, cFileHash::Step value, qint16 percent,
                          const cFileHash::Progress &now)
{
    if (modus <= cFileHash::modusSingleFile || modus >= cFileHash::modusReport)
        return;
    const bool verifying = modus >= cFileHash::modusVerifyCheckFile;
    // A check file to be made of no file has made no progress.
    if (!verifying && now.fileCount == 0 && value != cFileHash::stepDone)
        percent = 0;
    if (value == cFileHash::stepFileProgress) {
        // Once for each file of a run: only what the file changes.
        m_log.flushIfDue();
        // Each file's state; the window shows it at display rate.
        m_percentBefore = m_percentAfter;
        m_percentAfter = percent;
        m_lastFilePercent = -1;
        const bool details = m_runs.detailsVisible();
        statusForm()->reportWith([&](RunProgress &progress) {
            progress.overall = m_percentBefore;
            if (details) {
                progress.file = now.file;
                progress.processed = now.processed;
            }
            if (verifying) {
                progress.changed = now.changed;
                progress.deleted = now.deleted;
            }
        });
        return;
    }
    const RunRequest &request = m_runs.request();
    tessellink::XPText *box = pageLog(verifying);
    frmStatus *status = statusForm();
    m_lastFilePercent = -1;
    // The other steps are few: what is pending shows first, then the step.
    m_log.flush();
    status->flushProgress();
    status->setOverall(percent);
    m_percentBefore = m_percentAfter = percent;
    switch (value) {
    case cFileHash::stepStarted:
        startAnimation();
        if (verifying) {
            status->setAction(text("Status.CheckFileStart", "Dateien durchsuchen..."));
            if (modus == cFileHash::modusVerifyTask)
                status->setCaption(text("Status.CheckTask", "Auftrag \"%1\" wird ausgeführt")
                                       .replace(QStringLiteral("%1"), now.taskName));
        } else {
            status->setAction(text("Status.Start", "Verzeichnisse durchsuchen..."));
        }
        m_log.start(request.isPageRun() ? box : nullptr,
                    RunLog::resultLine(text("Log.ProcessStartet", "Vorgang gestartet."), m_log.startMoment()));
        if (request.isPageRun() && verifying) {
            // The box no longer lists the last run's findings: neither are
            // they copied nor held any longer.
            verifyRunStarted();
        }
        break;
    case cFileHash::stepCancelled:
        stopAnimation();
        break;
    case cFileHash::stepHashing:
        status->setAction(text("Status.BeginCalculation", "Hash-Werte berechnen..."));
        status->setFileCount(now.fileCount);
        break;
    case cFileHash::stepDone:
        if (!verifying) {
            stopAnimation();
            status->setAction(text("Status.Complete", "Abgeschlossen."));
            if (request.isPageRun())
                RunLog::appendLine(box, RunLog::resultLine(text("Log.Complete", "Vorgang abgeschlossen.")), false);
        }
        break;
    default:
        break;
    }
}


void RunView::hash_FileStatus(cFileHash::Modus modus, qint16 percent)
{
    if (modus == cFileHash::modusSingleFile) {
        showFileProgress(percent);
        return;
    }
    if (modus >= cFileHash::modusFolder && modus <= cFileHash::modusVerifyTask && percent > 0) {
        // A file's end is often told twice (its last block, then its digest):
        // the same share of the same file changes nothing the window shows.
        const bool details = m_runs.detailsVisible();
        if (percent == m_lastFilePercent && details == m_lastFileDetails)
            return;
        m_lastFilePercent = percent;
        m_lastFileDetails = details;
        const qint16 overall =
            qint16(m_percentBefore + (m_percentAfter - m_percentBefore) * qMin<int>(percent, 100) / 100);
        statusForm()->reportWith([&](RunProgress &progress) {
            if (details)
                progress.filePercent = percent;
            progress.overall = overall;
        });
    }
}


void RunView::hash_Error(cFileHash::Modus modus, cFileHash::ErrorType errorType, const QString &failedFile,
                         qint32 skippedReason, const QString &reasonText)
{
    // An invalid file ends the run: see endInvalidRun.
    if (errorType != cFileHash::errorDigestFailed && errorType != cFileHash::errorFolderUnreadable)
        return;
    QString message = text("Messages.CouldntOpenFile", "Fehler: Die Datei \"%1\" konnte nicht geöffnet werden.");
    QString file = failedFile;
    if (errorType == cFileHash::errorFolderUnreadable && skippedReason == SkippedEntry::TreeChanged)
        message = text("Messages.FolderNotChecked", "Fehler: Das Verzeichnis \"%1\" wurde nicht geprüft.");
    else if (errorType == cFileHash::errorFolderUnreadable)
        message = text("Messages.CouldntReadFolder", "Fehler: Das Verzeichnis \"%1\" konnte nicht gelesen werden.");
    else if (skippedReason == SkippedEntry::LineBreakInName)
        message = text("Messages.LineBreakInName", "Fehler: Der Name \"%1\" enthält einen Zeilenumbruch (CR oder LF) "
                                                   "und kann nicht in einer Zeile der Checkfile stehen.");
    else if (skippedReason == SkippedEntry::FileChangedWhileRead)
        message = changedWhileReadText();
    // Why, in the system's words, before the sentence's full stop.
    if (!reasonText.isEmpty())
        message.insert(message.endsWith(QLatin1Char('.')) ? message.size() - 1 : message.size(),
                       QStringLiteral(" (") + reasonText + QLatin1Char(')'));
    // A line break of a name is shown as what it is; the name in full, as
    // the lines of the entries left out and the verify page give it.
    file = visibleLineBreaks(file);
    if (modus == cFileHash::modusFolder) {
        m_log.queue(pageLog(false), QString(message).replace(QStringLiteral("%1"), file));
    } else if (modus == cFileHash::modusVerifyCheckFile) {
        m_log.queue(pageLog(true), QString(message).replace(QStringLiteral("%1"), file));
    }
}


void RunView::showEngineFailures(const QStringList &failures)
{
    m_log.flush();
    // Over the progress window while there is one.
    const auto say = [this](const QString &failure) {
        msgBox(failure, msgOKOnly | msgExclamation, std::nullopt, m_status ? static_cast<QWidget *>(m_status) : &m_window);
    };
    // Failures reported before the run came first.
    const QStringList earlier = std::exchange(m_laterFailures, {});
    for (const QString &failure : earlier)
        say(failure);
    for (const QString &failure : failures) {
        if (m_log.box()) {
            QString line = failure;
            line.replace(crLf, QStringLiteral(" - "));
            RunLog::appendLine(m_log.box(), RunLog::resultLine(text("Log.Errors", "Fehler") + QStringLiteral(": ") + line), false);
        }
        say(failure);
    }
}


void RunView::showEngineFailureLater(const QString &failure)
{
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            m_laterFailures << failure;
            showLaterFailures();
        },
        Qt::QueuedConnection);
}


void RunView::showLaterFailures()
{
    if (!m_runs.inRun())
        showEngineFailures({});
}


void RunView::forgetRunState()
{
    m_log.forget();
    // What waited for the run is told once it has returned.
    if (!m_laterFailures.isEmpty())
        QMetaObject::invokeMethod(this, &RunView::showLaterFailures, Qt::QueuedConnection);
}


void RunView::hash_SelectNewFolder(const QString &path)
{
    // The engine waits for the answer and lets the event loop run meanwhile:
    // the question is asked from there, not from inside the signal.
    QPointer<cFileHash> engine = qobject_cast<cFileHash *>(sender());
    if (!engine)
        engine = m_runs.engine().get();
    QMetaObject::invokeMethod(this, [this, engine, path] { askForOutputFolder(engine, path); }, Qt::QueuedConnection);
}


void RunView::askForOutputFolder(cFileHash *engine, const QString &folder)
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
    // The folder as the user named it, without the separator the run adds.
    QString shownFolder = folder;
    if (shownFolder.size() > 1 && shownFolder.endsWith(QLatin1Char('/')))
        shownFolder.chop(1);
    QString detail = QLatin1Char('"') + shownFolder + QLatin1Char('"');
    if (const QString reason = sw::platform::systemErrorText(error); !reason.isEmpty())
        detail += QStringLiteral(": ") + reason;
    // Asked before the run's log starts: the line follows its first one.
    if (m_runs.request().isPageRun())
        m_log.addEarlyLine(RunLog::resultLine(question.left(question.indexOf(crLf)) + QLatin1Char(' ') + detail));
    if (msgBox(question + crLf + crLf + detail, msgYesNo | msgCritical, m_window.windowTitle(), &m_window) == msgResultYes) {
        const QString chosen = browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"));
        if (!chosen.isEmpty()) {
            engine->letCustomFolder(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
            return;
        }
    }
    engine->setCancel(true);
}

