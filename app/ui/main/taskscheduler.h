// The decision of the main window's minute timer: TaskScheduler.

#pragma once

// The decision of the main window's minute timer: whether scheduled tasks may
// start now and which one first. The window supplies what the decision reads
// (the processor-load option and probe, its guards, the message option) and
// the start itself; the schedule objects come from the task list it is given,
// which it observes: a schedule object dropped or switched off leaves the
// waiting list at once.
//
// One run at a time, and no due task lost: a task that comes due while it
// cannot start joins the waiting list behind those that wait already and
// keeps its turn until it runs; when a scheduled run ends, the task whose
// turn is next starts at once.

#include <QList>
#include <QString>

#include <QMetaObject>

#include <functional>

class cTaskTime;
class TaskList;

class TaskScheduler
{
public:
    // Calm ticks in a row needed before a task may start while the load gate
    // is on; the count never goes beyond it.
    static constexpr int calmTicksNeeded = 5;
    // A load of this many per cent or more is busy.
    static constexpr int busyLoad = 10;

    // What keeps a due task from starting now.
    enum class Hold {
        none,
        cpuLoad,    // the load gate is closed
        wizard,     // the task wizard is open
        messageBox, // the program's message box is open
        run,        // a run is active or a scheduled run pending
        window,     // the main window is held by another dialog
    };

    // A task whose due start is held back, and why.
    struct Waiting
    {
        QString name;
        QString fileName;
        Hold reason = Hold::none;
        bool operator==(const Waiting &) const = default;
    };

    // The list must outlive the scheduler.
    explicit TaskScheduler(TaskList &tasks);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler &) = delete;
    TaskScheduler &operator=(const TaskScheduler &) = delete;

    // The load gate is switched on (the window's chkCPU).
    std::function<bool()> cpuGateOn;
    // The processor load in per cent.
    std::function<int()> cpuUsage;
    // What holds the window (a run, a pending scheduled run or a shutdown,
    // the task wizard, a message box, the window disabled), or none. Asked
    // before each start.
    std::function<Hold()> holdReason;
    // Starts the due task; returns when its run has ended.
    std::function<void(cTaskTime &task)> startTask;
    // The list of waiting tasks has changed.
    std::function<void()> waitingChanged;

    // The state at load: no calm ticks yet, the schedule objects armed for
    // today.
    void reset();

    // One tick of the timer: the load gate, the guards, the re-arm once per
    // new day, then the due tasks, one after the other. Every armed task is
    // asked; the due ones join the waiting list (those due at the same look
    // by position) and the first on the list starts; when its run has ended
    // and no guard holds the window, the next one starts at once, until none
    // is left. On a tick that the gate or a guard stops, every due task is
    // kept due (and listed as waiting) until a tick can start it. Returns
    // whether a task was started.
    bool tick();

    // The hold that keeps the waiting tasks back may have ended (the box or
    // the wizard closed, the run ended, the window is free again). When
    // nothing holds the window now, the tick that held them goes on from its
    // guards (its load gate had let it through) and the first of them
    // starts at once; when another hold came in its place, they wait for
    // that one. Tasks that wait for the load gate, and a call while a tick
    // is under way, are left to the ticks. Returns whether a task started.
    bool resumeHeld();

    // The tasks held back, in the order of their turns.
    const QList<Waiting> &waiting() const { return m_waiting; }
    // The task file's entry on that list, or null.
    const Waiting *waitingTask(const QString &taskFile) const;
    // Drops from the list the tasks that no longer wait (switched off or
    // removed since the last tick).
    void refreshWaiting();

    int cpuCalmTicks() const { return m_cpuCalmTicks; }
    // Today as "dd.MM.yyyy" when the objects were last armed.
    QString lastTaskDate() const { return m_lastTaskDate; }

private:
    bool passCpuGate();
    // The tick from its guards on.
    bool guardedTick();
    Hold currentHold() const;
    // Asks every armed task whether it is due: the list of turns, where
    // those that wait keep theirs and the newly due ones join behind them
    // (by position), all waiting for `reason`.
    QList<Waiting> dueTasks(Hold reason);
    void holdDueTasks(Hold reason);
    void setWaiting(QList<Waiting> waiting);

    TaskList &m_tasks;
    QMetaObject::Connection m_observing;
    int m_cpuCalmTicks = 0;
    QString m_lastTaskDate;
    QList<Waiting> m_waiting;
    bool m_ticking = false;
};

// What one waiting task waits for, as a line ("Auftrag "X" wartet auf ...").
QString waitingLine(const TaskScheduler::Waiting &task);
// The same without the task's name, for the task's own row ("wartet auf
// ..."); the whole line when the language's line has no words after the
// quoted name.
QString waitingWords(const TaskScheduler::Waiting &task);

// Why a listed task will not run: its schedule can never let it (an interval
// under a minute or too long, a weekly schedule without a day), or it runs
// after each start of a session that the program was not started with.
enum class WontRun {
    no,
    intervalTooShort,
    intervalTooLong,
    noWeekday,
    sessionNotStarted,
};
WontRun wontRun(const TaskList &tasks, const QString &taskFile, bool autoStarted);
// The same said as a line ("Auftrag "X" wird nie ausgeführt: ..."), and as
// the words the task's row adds to its schedule; empty for WontRun::no.
QString wontRunLine(const QString &name, WontRun why);
QString wontRunWords(const QString &name, WontRun why);

// The tray's tool tip with the tasks that wait: `head`, then one line per
// task ("Auftrag "X" wartet auf ..."), or, when those do not fit into `limit`
// characters, one line per reason that names as many tasks as fit and
// counts the rest ("Aufträge "A", "B" und 2 weitere warten auf ...").
QString waitingSummary(const QString &head, const QList<TaskScheduler::Waiting> &waiting, qsizetype limit);
