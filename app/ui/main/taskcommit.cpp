// The task wizard's finish: the task, its file and its place in the lists.

#include "app/core/programstate.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/taskcommit.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/main/checkruns.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/task/frmtask.h"


#include <QEvent>

using namespace formhelpers;

namespace {

// The row, the schedule object and the list file of a written task.
void listNewTask(frmMain &main, const cTask &task, const QString &taskFile, const QString &schedule)
{
    // The tasks page shows the list (read first) and the list keeps the
    // grid's order, the newest task at the top.
    main.pagePanel(MainPage::Tasks);
    TaskList &tasks = main.tasks();
    const QDateTime now = currentDateTime();
    // The grid shows it ticked, the newest task at the top.
    tasks.appendRow(TaskListRow{taskFile, task.Name(), dateTimeKey(now), schedule, true});

    const std::shared_ptr<cTimeType> startTime = task.startTime();
    // A task that runs after each start of the session is only scheduled in a
    // session that the program was started with.
    if (startTime->timeType() != cTimeType::scheduleAtStart || main.state().settings.autoStarted()) {
        auto entry = std::make_shared<cTaskTime>();
        // The scheduler reads a date-time key here, never a display text.
        entry->setCreationDate(extractKey(task.Changed()));
        const auto messages = task.messages();
        entry->setShowMessage(messages->newFiles() || messages->changedFiles() || messages->deletedFiles());
        entry->setTaskTime(startTime);
        entry->setFilename(taskFile);
        entry->setActive(true);
        if (startTime->timeType() == cTimeType::scheduleInterval)
            entry->setLastRun(dateTimeKey(now));
        entry->setName(task.Name());
        tasks.replaceSchedule(taskFile, entry);
    } else {
        tasks.markUnscheduled(taskFile);
    }
    saveTaskList(tasks);
}

// The row, the schedule object and the list file of an edited task.
void listEditedTask(frmMain &main, const cTask &task, qint32 row, const QString &taskFile, const QString &schedule)
{
    main.pagePanel(MainPage::Tasks);
    TaskList &tasks = main.tasks();
    const bool listed = row >= 0 && row < tasks.count();
    const std::shared_ptr<cTimeType> startTime = task.startTime();
    std::shared_ptr<cTaskTime> entry = tasks.item(taskFile);
    // A task listed without a schedule object (one that ran after each start
    // of a session the program was not started with) gets one when it is
    // scheduled now, as the task list's loading would give it.
    if (!entry && listed
        && (startTime->timeType() != cTimeType::scheduleAtStart || main.state().settings.autoStarted())) {
        entry = std::make_shared<cTaskTime>();
        entry->setFilename(taskFile);
        entry->setActive(tasks.row(row).active);
        tasks.addSchedule(taskFile, entry);
    }
    if (entry) {
        // A start that was due when the task was saved, or held back (by the
        // open wizard, a box, a run or the load gate), stays owed and runs
        // when nothing holds the window: the edit never drops it.
        if (entry->Active())
            entry->holdIfDue();
        // The scheduler reads a date-time key here, never a display text.
        entry->setCreationDate(extractKey(task.Changed()));
        entry->setLastRun(startTime->timeType() == cTimeType::scheduleInterval ? dateTimeKey(currentDateTime())
                                                                               : QString());
        entry->setName(task.Name());
        const auto messages = task.messages();
        entry->setShowMessage(messages->newFiles() || messages->changedFiles() || messages->deletedFiles());
        entry->setTaskTime(startTime);
    } else if (listed) {
        tasks.markUnscheduled(taskFile);
    }
    // The row last: what it says of the task's schedule is of the new one.
    if (listed)
        tasks.setRowTexts(row, task.Name(), schedule);
    saveTaskList(tasks);
}

// Keeps the main window disabled while the wizard is shown, whoever enables
// it meanwhile: a run's progress window gives it back when it closes, also
// when the wizard stays open after a finish that found no file.
class WizardHoldsMainWindow : public QObject
{
public:
    WizardHoldsMainWindow(frmTask &wizard, QWidget &main)
        : QObject(&main)
        , m_wizard(wizard)
    {
        main.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *main = static_cast<QWidget *>(watched);
            if (main->isEnabled() && m_wizard.isVisible())
                main->setEnabled(false);
        }
        return false;
    }

private:
    frmTask &m_wizard;
};

// What a run that wrote the task file left out: the count beside what was
// written, then the first names with the system's reason.
QString leftOutText(const cFileHash::RunResult &result)
{
    constexpr qsizetype kNamed = 10;
    const QString crLf = QStringLiteral("\r\n");
    QString out = text("Messages.TaskLeftOut", "Einträge im Auftrag: %1; nicht lesbar oder nicht verfolgt und "
                                               "ausgelassen: %2")
                      .replace(QStringLiteral("%1"), QString::number(result.written))
                      .replace(QStringLiteral("%2"), QString::number(result.skipped.size()));
    for (qsizetype i = 0; i < result.skipped.size() && i < kNamed; ++i) {
        const SkippedEntry &entry = result.skipped.at(i);
        out += crLf + visibleLineBreaks(entry.path);
        if (entry.reason == SkippedEntry::LineBreakInName)
            out += QStringLiteral(" (") + text("Reason.LineBreakInName", "Zeilenumbruch im Namen") + QLatin1Char(')');
        else if (entry.reason == SkippedEntry::FileChangedWhileRead)
            out += text("Log.ChangedWhileRead", " (während des Lesens verändert, nicht geprüft)");
        else if (!entry.detail.isEmpty())
            out += QStringLiteral(" (") + entry.detail + QLatin1Char(')');
    }
    if (result.skipped.size() > kNamed)
        out += crLf
               + text("Messages.TaskLeftOutMore", "... und %1 weitere")
                     .replace(QStringLiteral("%1"), QString::number(result.skipped.size() - kNamed));
    return out;
}

// The end of the editor's commit: when the task file was written the task is
// listed and the user told, and the wizard closes; a run that named its file
// but wrote none says so (`done` is "angelegt" or "geändert") and gives the
// task back to the wizard, which stays open on its locations with what was
// entered (`edited`: an existing task was changed). The progress window closes.
void endCommit(frmMain &main, frmTask &wizard, const cFileHash::RunResult &result, bool written, bool edited,
               const QString &done, const std::function<void()> &listTask, const std::shared_ptr<cTask> &task)
{
    bool nothingFound = false;
    const QString title = text("Messages.TaskProcessCompletedTitle", "Checkfile erstellen");
    frmStatus *status = main.progressWindow();
    if (written) {
        listTask();
        QString message =
            text("Messages.TaskProcessCompleted", "Vorgang abgeschlossen!\r\nDer Auftrag wurde erfolgreich %1.")
                .replace(QStringLiteral("%1"), done);
        // An edit whose entries were made anew took in whatever changed since
        // the task's last run: the user learns that it will not be reported.
        if (edited && result.entriesMadeAnew)
            message += QStringLiteral("\r\n\r\n")
                       + text("Messages.TaskEntriesMadeAnew",
                              "Die Einträge des Auftrags wurden aus den Dateien, wie sie jetzt sind, neu "
                              "erstellt.\r\nÄnderungen seit der letzten Durchführung werden daher nicht gemeldet.");
        if (result.skipped.isEmpty())
            msgBox(message, msgOKOnly | msgInformation, title, status);
        else
            msgBox(message + QStringLiteral("\r\n\r\n") + leftOutText(result), msgOKOnly | msgExclamation, title, status);
    } else if (!result.output.isEmpty()) {
        msgBox(text("Messages.TaskProcessNotCompleted",
                    "Da keine Datei gefunden wurde, konnte\r\nder Auftrag nicht %1 werden.")
                   .replace(QStringLiteral("%1"), done),
               msgOKOnly | msgInformation, title, status);
        nothingFound = true;
    }
    main.unloadProgress();
    if (nothingFound)
        wizard.returnToLocations(task);
    else
        wizard.close();
}

// The task editor's run: it writes or updates the task's file.
RunRequest taskEditorRequest(const std::shared_ptr<cTask> &task)
{
    return RunRequest::from(RunRequest::Origin::taskEditor, task ? task->Filename() : QString());
}

} // namespace

void connectTaskWizard(frmMain &main, frmTask &wizard)
{
    wizard.setTaskNames([&main] { return main.taskNames(); });
    new WizardHoldsMainWindow(wizard, main);
    QObject::connect(&wizard, &frmTask::editingStarted, &main, [&main] { main.setEnabled(false); });
    QObject::connect(&wizard, &frmTask::editingEnded, &main, [&main] { main.setEnabled(true); });
    QObject::connect(&wizard, &frmTask::helpRequested, &main, &frmMain::showHelp);
    QObject::connect(&wizard, &frmTask::finishRequested, &main, [&main, &wizard] {
        if (wizard.Changed())
            commitEditedTask(main, wizard);
        else
            commitNewTask(main, wizard);
    });
}

bool commitNewTask(frmMain &main, frmTask &wizard)
{
    if (main.Active())
        return false;
    const QString schedule = wizard.formToTask();
    const std::shared_ptr<cTask> task = wizard.task();

    return main.runs().run(
        taskEditorRequest(task),
        [&](cFileHash &engine) {
            wizard.hide();
            frmStatus *status = main.showProgress(text("Status.CreateTask", "Auftrag erstellen"));
            status->setAction(text("Status.Start", "Verzeichnisse durchsuchen..."));
            status->disableResults();

            // From here on the engine holds the task.
            wizard.setTask(nullptr);
            return engine.createFile(cFileHash::modusTask, task, QString());
        },
        [&](const cFileHash::RunResult &result) {
            const bool written = !result.output.isEmpty() && isExistingFile(result.output);
            endCommit(
                main, wizard, result, written, false, text("Messages.TaskProcessCompletedAdded", "angelegt"),
                [&] { listNewTask(main, *task, result.output, schedule); }, task);
        });
}

bool commitEditedTask(frmMain &main, frmTask &wizard)
{
    if (main.Active())
        return false;
    const QString schedule = wizard.formToTask();
    const std::shared_ptr<cTask> task = wizard.task();
    const bool changesOnly = wizard.changesOnly();
    const qint32 row = wizard.taskIndex();

    return main.runs().run(
        taskEditorRequest(task),
        [&](cFileHash &engine) {
            wizard.hide();
            frmStatus *status = main.showProgress(text("Status.EditTask", "Auftrag bearbeiten"));
            status->setAction(text("Status.ChangeTask", "Auftrag wird geändert..."));
            status->setCurrentFile(QStringLiteral("-"));
            if (main.runs().detailsVisible())
                status->setFileProgress(100);
            status->disableResults();

            // From here on the engine holds the task.
            wizard.setTask(nullptr);
            if (!changesOnly)
                return engine.createFile(cFileHash::modusTask, task, QString());
            engine.setTask(task);
            return engine.updateTask();
        },
        [&](const cFileHash::RunResult &result) {
            if (result.outcome == cFileHash::Outcome::InvalidFile) {
                main.checkRuns().endInvalidRun(result);
                wizard.close();
                return;
            }
            // The task file is replaced only when the run went to its end; a
            // rebuild that found no file writes nothing and leaves the old
            // file in place.
            const bool written =
                result.outcome == cFileHash::Outcome::Done && !result.output.isEmpty() && isExistingFile(result.output);
            endCommit(
                main, wizard, result, written, true, text("Messages.TaskProcessCompletedChanged", "geändert"),
                [&] { listEditedTask(main, *task, row, result.output, schedule); }, task);
        });
}
