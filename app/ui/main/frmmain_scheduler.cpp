// The main window's scheduler glue: the minute timer, its guards and the
// scheduled start; the decision itself is TaskScheduler's.

#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/mainoptions.h"
#include "app/ui/main/mainpages.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_tasks.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskscheduler.h"

#include <tessellink/check.h>
#include <tessellink/cpu.h>
#include <tessellink/vistabutton.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>

void frmMain::setUpScheduler()
{
    m_scheduler = std::make_unique<TaskScheduler>(m_lists->tasks());
    CPU = new tessellink::CPU(this);
    m_scheduler->cpuGateOn = [this] { return m_options->pageOptions().chkCPU == 1; };
    m_scheduler->cpuUsage = [this] { return int(CPU->Usage()); };
    m_scheduler->holdReason = [this] {
        using Hold = TaskScheduler::Hold;
        if (m_taskWizard && m_taskWizard->isVisible())
            return Hold::wizard;
        if (msgBoxOpen())
            return Hold::messageBox;
        // A shutdown asked for during a run ends the program once the run has
        // returned: nothing starts after it.
        if (Active() || m_runs->isScheduledRun() || m_runs->isShuttingDown())
            return Hold::run;
        if (!isEnabled())
            return Hold::window;
        return Hold::none;
    };
    m_scheduler->startTask = [this](cTaskTime &task) { startScheduledTask(task); };
    // While tasks wait for a box, the wizard, a run or the window, the end of
    // that hold is looked for a few times a second: the waiting task starts
    // then, and its note goes with it.
    auto *holdWatch = new QTimer(this);
    holdWatch->setObjectName(QStringLiteral("tmrHoldWatch"));
    holdWatch->setInterval(250);
    connect(
        holdWatch, &QTimer::timeout, this, [this] { m_scheduler->resumeHeld(); }, Qt::QueuedConnection);
    m_scheduler->waitingChanged = [this, holdWatch] {
        const QList<TaskScheduler::Waiting> &waiting = m_scheduler->waiting();
        if (!waiting.isEmpty() && waiting.first().reason != TaskScheduler::Hold::cpuLoad)
            holdWatch->start();
        else
            holdWatch->stop();
        m_tray->updateToolTip();
        updateBoxNotes();
        if (TasksPage *page = m_pages->madeTasksPage())
            page->showWaiting();
    };
    tmrTask = new QTimer(this);
    tmrTask->setObjectName(QStringLiteral("tmrTask"));
    tmrTask->setInterval(60000);
    // Queued: the timer's own activation returns at once, so that the timer
    // goes on ticking while a tick's scheduled run keeps the event loop
    // going, and those ticks can say which tasks come due meanwhile (a
    // timer is never activated again inside its own activation).
    connect(tmrTask, &QTimer::timeout, this, &frmMain::tmrTask_Timer, Qt::QueuedConnection);
    tmrTask->start();
}

// A task whose start is held back says what it waits for; one that will not
// run says why: as a line with its name (`whole`), or as the words its row
// adds to its schedule.
QString frmMain::taskNoteText(const QString &taskFile, bool whole) const
{
    if (const TaskScheduler::Waiting *task = m_scheduler->waitingTask(taskFile))
        return whole ? waitingLine(*task) : waitingWords(*task);
    const int row = tasks().indexOf(taskFile);
    if (row < 0)
        return {};
    const QString &name = tasks().row(row).name;
    const WontRun why = wontRun(tasks(), taskFile, m_state.settings.autoStarted());
    return whole ? wontRunLine(name, why) : wontRunWords(name, why);
}

QString frmMain::taskNoteLine(const QString &taskFile) const
{
    return taskNoteText(taskFile, true);
}

QString frmMain::taskNote(const QString &taskFile) const
{
    return taskNoteText(taskFile, false);
}

void frmMain::tmrTask_Timer()
{
    m_lists->readTaskList();
    m_lists->pruneOnNewDay(Active() || msgBoxOpen(), [this](const ReportAgeFilter &filter, const QStringList &folders) {
        reportsPage()->pruneOld(filter, folders);
    });
    m_scheduler->tick();
    // A box opened since the list last changed says it too.
    updateBoxNotes();
}

void frmMain::updateBoxNotes()
{
    QList<TaskScheduler::Waiting> forBox;
    for (const TaskScheduler::Waiting &task : m_scheduler->waiting()) {
        if (task.reason == TaskScheduler::Hold::messageBox)
            forBox.append(task);
    }
    // One line per task, as the tray's tool tip has them when there is room.
    const QString note = forBox.isEmpty() ? QString() : waitingSummary(QString(), forBox, 4096).mid(2);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<frmMsg *>(window); box && box->isVisible())
            box->setNote(note);
    }
}

void frmMain::startScheduledTask(cTaskTime &task)
{
    // The popup is asked for by the task, and only while messages are on.
    const bool showMessage = m_options->pageOptions().chkNoMessage == 0 && task.showMessage();
    try {
        checkHashfile(RunRequest::from(RunRequest::Origin::scheduler, task.Filename(), showMessage));
    } catch (...) {
        // The run controller has ended the run; the scheduler goes on.
    }
}

void frmMain::setTaskWizard(QWidget *wizard)
{
    m_taskWizard = wizard;
}

const TaskScheduler &frmMain::scheduler() const
{
    return *m_scheduler;
}
