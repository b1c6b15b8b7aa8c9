// The scheduler: the minute timer that starts due tasks.

#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskscheduler.h"

#include <tessellink/check.h>
#include <tessellink/cpu.h>

#include <QTimer>

namespace {

QString todayText()
{
    return currentDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TaskScheduler::TaskScheduler(TaskList &tasks)
    : m_tasks(tasks)
    , m_observing(QObject::connect(&tasks, &TaskList::schedulesChanged, [this] { refreshWaiting(); }))
{
}

TaskScheduler::~TaskScheduler()
{
    QObject::disconnect(m_observing);
}

void TaskScheduler::reset()
{
    m_cpuCalmTicks = 0;
    m_lastTaskDate = todayText();
}

bool TaskScheduler::passCpuGate()
{
    if (!cpuGateOn || !cpuGateOn())
        return true;
    const int usage = cpuUsage ? cpuUsage() : 0;
    if (usage >= busyLoad)
        m_cpuCalmTicks = 0;
    else
        ++m_cpuCalmTicks;
    if (m_cpuCalmTicks < calmTicksNeeded)
        return false;
    m_cpuCalmTicks = calmTicksNeeded;
    return true;
}

void TaskScheduler::setWaiting(QList<Waiting> waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = std::move(waiting);
    if (waitingChanged)
        waitingChanged();
}

// Every task that is due now, or was due at an earlier held tick, stays due;
// the day's re-arm waits like the start.
void TaskScheduler::holdDueTasks(Hold reason)
{
    QList<Waiting> waiting;
    try {
        const TaskTimeCollection &schedules = m_tasks.schedules();
        for (int i = 0; i < schedules.count(); ++i) {
            const auto task = schedules.at(i);
            if (!task || !task->Active() || task->State() == cTaskTime::stateDone)
                continue;
            if (task->holdIfDue())
                waiting.append({task->Name(), task->Filename(), reason});
        }
    } catch (...) {
        // As on a free tick: a failing object ends the visit.
    }
    setWaiting(std::move(waiting));
}

void TaskScheduler::refreshWaiting()
{
    QList<Waiting> still;
    for (const Waiting &task : std::as_const(m_waiting)) {
        const auto object = m_tasks.item(task.fileName);
        if (object && object->Active() && object->isWaiting())
            still.append(task);
    }
    setWaiting(std::move(still));
}

bool TaskScheduler::tick()
{
    if (!passCpuGate()) {
        holdDueTasks(Hold::cpuLoad);
        return false;
    }
    if (const Hold hold = holdReason ? holdReason() : Hold::none; hold != Hold::none) {
        holdDueTasks(hold);
        return false;
    }
    setWaiting({});
    try {
        const TaskTimeCollection &schedules = m_tasks.schedules();
        const QString today = todayText();
        if (today != m_lastTaskDate) {
            for (int i = 0; i < schedules.count(); ++i) {
                if (const auto task = schedules.at(i))
                    task->checkActive();
            }
            m_lastTaskDate = today;
        }
        for (int i = 0; i < schedules.count(); ++i) {
            const auto task = schedules.at(i);
            if (!task || !task->Active() || task->State() == cTaskTime::stateDone)
                continue;
            if (task->checkState() != cTaskTime::stateDue)
                continue;
            // The object stays alive for the run even if the task list
            // drops it meanwhile.
            if (startTask)
                startTask(*task);
            task->scheduledStartEnded();
            return true;
        }
    } catch (...) {
        // A schedule object that fails ends this tick; the next one starts
        // afresh.
    }
    return false;
}

void frmMain::setUpScheduler()
{
    m_scheduler = std::make_unique<TaskScheduler>(*m_tasks);
    CPU = new tessellink::CPU(this);
    m_scheduler->cpuGateOn = [this] { return chkCPU && chkCPU->Value() == 1; };
    m_scheduler->cpuUsage = [this] { return int(CPU->Usage()); };
    m_scheduler->holdReason = [this] {
        using Hold = TaskScheduler::Hold;
        if (m_taskWizard && m_taskWizard->isVisible())
            return Hold::wizard;
        if (msgBoxOpen())
            return Hold::messageBox;
        if (Active() || m_runs->isScheduledRun())
            return Hold::run;
        if (!isEnabled())
            return Hold::window;
        return Hold::none;
    };
    m_scheduler->startTask = [this](cTaskTime &task) { startScheduledTask(task); };
    m_scheduler->waitingChanged = [this] { updateTrayToolTip(); };
    tmrTask = new QTimer(this);
    tmrTask->setInterval(60000);
    connect(tmrTask, &QTimer::timeout, this, &frmMain::tmrTask_Timer);
    tmrTask->start();
}

QString frmMain::waitingText(const QString &taskFile) const
{
    using Hold = TaskScheduler::Hold;
    for (const TaskScheduler::Waiting &task : m_scheduler->waiting()) {
        if (task.fileName != taskFile)
            continue;
        QString pattern;
        switch (task.reason) {
        case Hold::cpuLoad:
            pattern = formhelpers::text("Main.TaskWaitsCPU", "Auftrag \"%1\" wartet auf geringe CPU-Auslastung");
            break;
        case Hold::wizard:
            pattern = formhelpers::text("Main.TaskWaitsWizard", "Auftrag \"%1\" wartet auf das Schließen des Auftrags-Assistenten");
            break;
        case Hold::messageBox:
            pattern = formhelpers::text("Main.TaskWaitsMessage", "Auftrag \"%1\" wartet auf das Schließen einer Meldung");
            break;
        case Hold::run:
            pattern = formhelpers::text("Main.TaskWaitsRun", "Auftrag \"%1\" wartet auf das Ende des laufenden Vorgangs");
            break;
        case Hold::window:
        case Hold::none:
            pattern = formhelpers::text("Main.TaskWaitsWindow", "Auftrag \"%1\" wartet, bis das Programmfenster wieder frei ist");
            break;
        }
        return pattern.replace(QStringLiteral("%1"), task.name);
    }
    return {};
}

void frmMain::tmrTask_Timer()
{
    m_scheduler->tick();
}

void frmMain::startScheduledTask(cTaskTime &task)
{
    m_runs->setScheduledRun(true);
    if (chkNoMessage->Value() == 0)
        m_runs->setShowRunMessage(task.showMessage());
    m_runs->setPageRun(false);
    try {
        checkHashfile(task.Filename());
    } catch (...) {
        // The run controller has ended the run; the scheduler goes on.
    }
    // A run that never started (refused before the run controller took it)
    // must not leave the flag behind that keeps every later task waiting.
    if (!Active())
        m_runs->setScheduledRun(false);
}

void frmMain::setTaskWizard(QWidget *wizard)
{
    m_taskWizard = wizard;
}

const TaskScheduler &frmMain::scheduler() const
{
    return *m_scheduler;
}
