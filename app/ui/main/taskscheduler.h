#pragma once

// The decision of the main window's minute timer: whether a scheduled task may
// start now and which one. The window supplies what the decision reads (the
// processor-load option and probe, its guards, the message option) and the
// start itself; the schedule objects come from taskTimes.

#include <QString>

#include <functional>

class cTaskTime;

class TaskScheduler
{
public:
    // Calm ticks in a row needed before a task may start while the load gate
    // is on; the count never goes beyond it.
    static constexpr int calmTicksNeeded = 5;
    // A load of this many per cent or more is busy.
    static constexpr int busyLoad = 10;

    // The load gate is switched on (the window's chkCPU).
    std::function<bool()> cpuGateOn;
    // The processor load in per cent.
    std::function<int()> cpuUsage;
    // Nothing holds the window: no run, no pending scheduled run, no task
    // wizard, no message box, the window enabled.
    std::function<bool()> mayStart;
    // Starts the due task; returns when its run has ended.
    std::function<void(cTaskTime &task)> startTask;

    // The state at load: no calm ticks yet, the schedule objects armed for
    // today.
    void reset();

    // One tick of the timer: the load gate, the guards, the re-arm once per
    // new day, then at most one due task started, the first by position.
    // Returns whether a task was started.
    bool tick();

    int cpuCalmTicks() const { return m_cpuCalmTicks; }
    // Today as "dd.MM.yyyy" when the objects were last armed.
    QString lastTaskDate() const { return m_lastTaskDate; }

private:
    bool passCpuGate();

    int m_cpuCalmTicks = 0;
    QString m_lastTaskDate;
};
