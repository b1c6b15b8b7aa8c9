// The task list's rows and their schedule objects: TaskList.

#include "app/engine/tasklist.h"

#include <QHash>

// Keeps the shown rows in a list, the schedule objects in a collection keyed by task file, and a
// set of task files marked unscheduled, and emits the matching signal after each change so the
// grid and the scheduler can follow. Rows and schedule objects change apart: setRows touches only
// rows, clearSchedules only schedules, while removeTask and clear drop both. A mark is dropped
// when the task gets a schedule object through addSchedule or replaceSchedule, or is removed.
TaskList::TaskList(QObject *parent)
    : QObject(parent)
{
}

int TaskList::indexOf(const QString &taskFile) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows.at(i).taskFile == taskFile)
            return i;
    }
    return -1;
}

QStringList TaskList::names() const
{
    QStringList names;
    for (const TaskListRow &row : m_rows)
        names << row.name;
    return names;
}

void TaskList::setRows(QList<TaskListRow> rows)
{
    m_rows = std::move(rows);
    emit listReset();
}

void TaskList::appendRow(const TaskListRow &row)
{
    m_rows.append(row);
    emit rowAdded(count() - 1);
}

void TaskList::setRowTexts(int index, const QString &name, const QString &schedule)
{
    if (index < 0 || index >= count())
        return;
    m_rows[index].name = name;
    m_rows[index].schedule = schedule;
    emit rowChanged(index);
}

void TaskList::setActive(int index, bool active)
{
    if (index < 0 || index >= count())
        return;
    m_rows[index].active = active;
    // The schedule object is found by the row's task file, so schedulesChanged is emitted only
    // when one exists.
    const auto schedule = item(m_rows.at(index).taskFile);
    if (schedule)
        schedule->setActive(active);
    emit rowChanged(index);
    if (schedule)
        emit schedulesChanged();
}

bool TaskList::removeTask(const QString &taskFile)
{
    const int index = indexOf(taskFile);
    if (index >= 0) {
        m_rows.removeAt(index);
        emit rowRemoved(index, taskFile);
    }
    // The mark and schedule object go even without a row, so the result is true when either the
    // row or the schedule existed.
    m_unscheduled.remove(taskFile);
    const bool scheduled = m_schedules.remove(taskFile);
    if (scheduled)
        emit schedulesChanged();
    return index >= 0 || scheduled;
}

void TaskList::setOrder(const QStringList &taskFiles)
{
    QHash<QString, int> position;
    for (int i = 0; i < taskFiles.size(); ++i)
        position.insert(taskFiles.at(i), i);
    // The order changes only when the distinct files number the rows and every row's file is among
    // them. Example: rows a,b,c with files c,a,b give positions c=0, a=1, b=2, sorted to c,a,b.
    if (position.size() != count())
        return;
    for (const TaskListRow &row : std::as_const(m_rows)) {
        if (!position.contains(row.taskFile))
            return;
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TaskListRow &a, const TaskListRow &b) {
        return position.value(a.taskFile) < position.value(b.taskFile);
    });
}

void TaskList::clear()
{
    m_rows.clear();
    m_schedules.clear();
    m_unscheduled.clear();
    emit listReset();
    emit schedulesChanged();
}

bool TaskList::addSchedule(const QString &taskFile, std::shared_ptr<cTaskTime> schedule)
{
    if (!m_schedules.add(taskFile, std::move(schedule)))
        return false;
    m_unscheduled.remove(taskFile);
    emit schedulesChanged();
    return true;
}

void TaskList::replaceSchedule(const QString &taskFile, std::shared_ptr<cTaskTime> schedule)
{
    // Removing first keeps add from refusing and puts the new object last in the order.
    m_schedules.remove(taskFile);
    m_schedules.add(taskFile, std::move(schedule));
    m_unscheduled.remove(taskFile);
    emit schedulesChanged();
}

void TaskList::markUnscheduled(const QString &taskFile)
{
    // The signal goes out only for a new mark on a task without a schedule object.
    if (m_schedules.contains(taskFile) || m_unscheduled.contains(taskFile))
        return;
    m_unscheduled.insert(taskFile);
    emit schedulesChanged();
}

void TaskList::clearSchedules()
{
    m_schedules.clear();
    emit schedulesChanged();
}
