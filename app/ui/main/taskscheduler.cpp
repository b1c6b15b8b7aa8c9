// The minute timer's decision: which scheduled task may start now, and
// which ones wait and for what.

#include "app/ui/main/taskscheduler.h"

#include "app/core/datekeys.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/main/formhelpers.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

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

TaskScheduler::Hold TaskScheduler::currentHold() const
{
    return holdReason ? holdReason() : Hold::none;
}

void TaskScheduler::setWaiting(QList<Waiting> waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = std::move(waiting);
    if (waitingChanged)
        waitingChanged();
}

void TaskScheduler::holdDueTasks(Hold reason)
{
    setWaiting(dueTasks(reason));
}

// Every task that is due now, or was due at an earlier look, stays due; the
// day's re-arm waits like the start.
QList<TaskScheduler::Waiting> TaskScheduler::dueTasks(Hold reason)
{
    QList<Waiting> queue;
    const auto queued = [&queue](const QString &fileName) {
        for (const Waiting &task : std::as_const(queue)) {
            if (task.fileName == fileName)
                return true;
        }
        return false;
    };
    // Those that wait already keep their turns.
    for (const Waiting &task : std::as_const(m_waiting)) {
        const auto object = m_tasks.item(task.fileName);
        if (object && object->Active() && object->isWaiting() && !queued(task.fileName))
            queue.append({object->Name(), task.fileName, reason});
    }
    try {
        const TaskTimeCollection &schedules = m_tasks.schedules();
        // On a new day whose re-arm waits, the tasks it would arm are asked
        // too: a start of the new day is held like any other.
        const bool newDay = todayText() != m_lastTaskDate;
        for (int i = 0; i < schedules.count(); ++i) {
            const auto task = schedules.at(i);
            if (!task || !task->Active())
                continue;
            if (task->State() == cTaskTime::stateDone && !(newDay && task->wouldArm()))
                continue;
            const QString fileName = schedules.keyAt(i);
            if (task->holdIfDue() && !queued(fileName))
                queue.append({task->Name(), fileName, reason});
        }
    } catch (...) {
        // As on a free tick: a failing object ends the visit.
    }
    return queue;
}

const TaskScheduler::Waiting *TaskScheduler::waitingTask(const QString &taskFile) const
{
    for (const Waiting &task : m_waiting) {
        if (task.fileName == taskFile)
            return &task;
    }
    return nullptr;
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
    return guardedTick();
}

bool TaskScheduler::resumeHeld()
{
    if (m_ticking || m_waiting.isEmpty() || m_waiting.first().reason == Hold::cpuLoad)
        return false;
    const Hold hold = currentHold();
    if (hold == m_waiting.first().reason)
        return false;
    if (hold != Hold::none) {
        holdDueTasks(hold);
        return false;
    }
    return guardedTick();
}

bool TaskScheduler::guardedTick()
{
    const QScopedValueRollback ticking(m_ticking, true);
    if (const Hold hold = currentHold(); hold != Hold::none) {
        holdDueTasks(hold);
        return false;
    }
    bool started = false;
    try {
        const QString today = todayText();
        if (today != m_lastTaskDate) {
            const TaskTimeCollection &schedules = m_tasks.schedules();
            for (int i = 0; i < schedules.count(); ++i) {
                if (const auto task = schedules.at(i))
                    task->checkActive();
            }
            m_lastTaskDate = today;
        }
        // The load gate was passed for this tick: the runs that follow one
        // another do not read it again, but each start is preceded by the
        // guards (the run's end may have left a box or the wizard open).
        while (true) {
            // The task whose turn it is waits no more; the others wait for
            // its run.
            const QList<Waiting> queue = dueTasks(Hold::run);
            setWaiting(queue.mid(1));
            if (queue.isEmpty())
                break;
            const QString fileName = queue.first().fileName;
            // The object stays alive for the run even if the task list drops
            // it meanwhile.
            const auto task = m_tasks.item(fileName);
            if (!task || task->checkState() != cTaskTime::stateDue)
                continue;
            started = true;
            {
                const auto ended = qScopeGuard([&task] { task->scheduledStartEnded(); });
                if (startTask)
                    startTask(*task);
            }
            if (const Hold hold = currentHold(); hold != Hold::none) {
                holdDueTasks(hold);
                return true;
            }
        }
    } catch (...) {
        // A schedule object that fails ends this tick; the next one starts
        // afresh.
    }
    return started;
}

namespace {

// What a held task waits for, said of one task ("%1" its quoted name) or of
// several ("%1" the tasks, as waitingSubject makes it).
QString waitPattern(TaskScheduler::Hold reason, bool several)
{
    using Hold = TaskScheduler::Hold;
    switch (reason) {
    case Hold::cpuLoad:
        return several ? formhelpers::text("Main.TasksWaitCPU", "%1 warten auf geringe CPU-Auslastung")
                       : formhelpers::text("Main.TaskWaitsCPU", "Auftrag \"%1\" wartet auf geringe CPU-Auslastung");
    case Hold::wizard:
        return several ? formhelpers::text("Main.TasksWaitWizard", "%1 warten auf das Schließen des Auftrags-Assistenten")
                       : formhelpers::text("Main.TaskWaitsWizard",
                                           "Auftrag \"%1\" wartet auf das Schließen des Auftrags-Assistenten");
    case Hold::messageBox:
        return several ? formhelpers::text("Main.TasksWaitMessage", "%1 warten auf das Schließen einer Meldung")
                       : formhelpers::text("Main.TaskWaitsMessage",
                                           "Auftrag \"%1\" wartet auf das Schließen einer Meldung");
    case Hold::run:
        return several ? formhelpers::text("Main.TasksWaitRun", "%1 warten auf das Ende des laufenden Vorgangs")
                       : formhelpers::text("Main.TaskWaitsRun",
                                           "Auftrag \"%1\" wartet auf das Ende des laufenden Vorgangs");
    case Hold::window:
    case Hold::none:
        break;
    }
    return several ? formhelpers::text("Main.TasksWaitWindow", "%1 warten, bis das Programmfenster wieder frei ist")
                   : formhelpers::text("Main.TaskWaitsWindow",
                                       "Auftrag \"%1\" wartet, bis das Programmfenster wieder frei ist");
}

QString fillIn(QString pattern, const QString &value)
{
    return pattern.replace(QStringLiteral("%1"), value);
}

// Several waiting tasks as the subject of a line: the first `named` of them
// by name, the rest as a count ("Aufträge "A", "B" und 2 weitere"), or only
// the count when none is named ("4 Aufträge").
QString waitingSubject(const QStringList &names, qsizetype named)
{
    const qsizetype rest = names.size() - named;
    if (named == 0)
        return fillIn(formhelpers::text("Main.WaitingTaskCount", "%1 Aufträge"), QString::number(names.size()));
    QStringList quoted;
    for (qsizetype i = 0; i < named; ++i)
        quoted.append(QLatin1Char('"') + names.at(i) + QLatin1Char('"'));
    const QString separator = QStringLiteral(", ");
    const QString last = formhelpers::text("Main.WaitingAnd", "und");
    QString list;
    if (rest > 0) {
        list = quoted.join(separator) + QLatin1Char(' ') + last + QLatin1Char(' ')
               + (rest == 1 ? formhelpers::text("Main.WaitingOneMore", "ein weiterer")
                            : fillIn(formhelpers::text("Main.WaitingMore", "%1 weitere"), QString::number(rest)));
    } else {
        list = quoted.mid(0, named - 1).join(separator) + QLatin1Char(' ') + last + QLatin1Char(' ') + quoted.last();
    }
    return fillIn(formhelpers::text("Main.WaitingTasks", "Aufträge %1"), list);
}

// A task name shortened to `room` characters, its end replaced by "...".
QString shortName(const QString &name, qsizetype room)
{
    if (name.size() <= room)
        return name;
    QString cut = name.left(qMax<qsizetype>(room - 3, 1));
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1); // never half a character
    return cut + QStringLiteral("...");
}

} // namespace

QString waitingLine(const TaskScheduler::Waiting &task)
{
    return fillIn(waitPattern(task.reason, false), task.name);
}

namespace {

// The words of a line about one task ("%1" its quoted name) that follow the
// name, for the task's own row; a line that has none there (a language that
// puts the name elsewhere) is said whole.
QString wordsAfterName(const QString &pattern, const QString &name)
{
    const QString subject = QStringLiteral("\"%1\"");
    const qsizetype at = pattern.indexOf(subject);
    const QString words = at < 0 ? QString() : pattern.mid(at + subject.size()).trimmed();
    return words.isEmpty() ? fillIn(pattern, name) : words;
}

// Why a listed task will not run, said of the task ("%1" its name).
QString wontRunPattern(WontRun why)
{
    switch (why) {
    case WontRun::intervalTooShort:
        return formhelpers::text("Main.TaskNeverRunsShortInterval",
                                 "Auftrag \"%1\" wird nie ausgeführt: sein Intervall ist kürzer als eine Minute");
    case WontRun::intervalTooLong:
        return formhelpers::text("Main.TaskNeverRunsLongInterval",
                                 "Auftrag \"%1\" wird nie ausgeführt: sein Intervall ist zu lang");
    case WontRun::noWeekday:
        return formhelpers::text("Main.TaskNeverRunsNoWeekday",
                                 "Auftrag \"%1\" wird nie ausgeführt: kein Wochentag gewählt");
    case WontRun::sessionNotStarted:
        return formhelpers::text("Main.TaskNotRunThisSession",
                                 "Auftrag \"%1\" wird in dieser Sitzung nicht ausgeführt: das Programm wurde nicht "
                                 "mit der Anmeldung gestartet");
    case WontRun::no:
        break;
    }
    return {};
}

} // namespace

QString waitingWords(const TaskScheduler::Waiting &task)
{
    return wordsAfterName(waitPattern(task.reason, false), task.name);
}

WontRun wontRun(const TaskList &tasks, const QString &taskFile, bool autoStarted)
{
    const auto schedule = tasks.item(taskFile);
    if (!schedule)
        return tasks.isUnscheduled(taskFile) ? WontRun::sessionNotStarted : WontRun::no;
    const auto timeType = schedule->taskTime();
    if (timeType && timeType->timeType() == cTimeType::scheduleAtStart && !autoStarted)
        return WontRun::sessionNotStarted;
    switch (schedule->neverRuns()) {
    case cTaskTime::NeverRuns::intervalTooShort:
        return WontRun::intervalTooShort;
    case cTaskTime::NeverRuns::intervalTooLong:
        return WontRun::intervalTooLong;
    case cTaskTime::NeverRuns::noWeekday:
        return WontRun::noWeekday;
    case cTaskTime::NeverRuns::no:
        break;
    }
    return WontRun::no;
}

QString wontRunLine(const QString &name, WontRun why)
{
    return why == WontRun::no ? QString() : fillIn(wontRunPattern(why), name);
}

QString wontRunWords(const QString &name, WontRun why)
{
    return why == WontRun::no ? QString() : wordsAfterName(wontRunPattern(why), name);
}

QString waitingSummary(const QString &head, const QList<TaskScheduler::Waiting> &waiting, qsizetype limit)
{
    const QString crLf = QStringLiteral("\r\n");
    if (waiting.isEmpty())
        return head.left(limit);
    // The tasks by what they wait for, in the order they are listed.
    QList<TaskScheduler::Hold> reasons;
    QList<QStringList> names;
    for (const TaskScheduler::Waiting &task : waiting) {
        qsizetype group = reasons.indexOf(task.reason);
        if (group < 0) {
            reasons.append(task.reason);
            names.append(QStringList());
            group = reasons.size() - 1;
        }
        names[group].append(task.name);
    }
    // Each task on a line of its own, when all of them fit.
    QString full = head;
    for (const TaskScheduler::Waiting &task : waiting)
        full += crLf + waitingLine(task);
    if (full.size() <= limit)
        return full;
    // Else a line per reason, names shortened, and as many named as fit: the
    // rest counted.
    for (const qsizetype room : {qsizetype(40), qsizetype(24), qsizetype(12)}) {
        QList<qsizetype> shown;
        for (const QStringList &group : std::as_const(names))
            shown.append(group.size());
        const auto compose = [&] {
            QString tip = head;
            for (qsizetype g = 0; g < reasons.size(); ++g) {
                QStringList shortened;
                for (const QString &name : names.at(g))
                    shortened.append(shortName(name, room));
                tip += crLf
                       + (shortened.size() == 1 && shown.at(g) == 1
                              ? fillIn(waitPattern(reasons.at(g), false), shortened.first())
                              : fillIn(waitPattern(reasons.at(g), true), waitingSubject(shortened, shown.at(g))));
            }
            return tip;
        };
        // Names are dropped from the longest group first.
        while (true) {
            const QString tip = compose();
            if (tip.size() <= limit)
                return tip;
            qsizetype longest = -1;
            for (qsizetype g = 0; g < shown.size(); ++g) {
                if (shown.at(g) > 0 && (longest < 0 || shown.at(g) > shown.at(longest)))
                    longest = g;
            }
            if (longest < 0)
                break;
            --shown[longest];
        }
    }
    return full.left(limit);
}
