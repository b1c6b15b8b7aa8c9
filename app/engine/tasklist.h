// The task list's rows and their schedule objects: TaskList.

#pragma once

// The task list: one row per listed task (what the task grid shows and
// "tasks.dat" stores) and the schedule objects of the scheduled tasks. The
// main window owns it; the task grid shows its rows and the scheduler visits
// its schedule objects, both told of changes through its signals.

#include "app/core/listfiles.h"
#include "app/engine/tasktime.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// One listed task.
struct TaskListRow
{
    QString taskFile;   // the task file's path, the row's key
    QString name;       // the task's name
    QString createdKey; // creation date-time key (14 digits)
    QString schedule;   // the schedule as text
    bool active = true; // its scheduled runs are switched on
    // The encoding of its line in "tasks.dat", which it is written back in.
    ListEncoding encoding = ListEncoding::Utf8;
    bool operator==(const TaskListRow &) const = default;
};

class TaskList : public QObject
{
    Q_OBJECT

public:
    explicit TaskList(QObject *parent = nullptr);

    // ---- rows, in the order in which they are shown -------------------------
    int count() const { return int(m_rows.size()); }
    // The row at the position; index must lie in 0..count()-1.
    const TaskListRow &row(int index) const { return m_rows.at(index); }
    // The position of the task file's row, or -1.
    int indexOf(const QString &taskFile) const;
    // The listed names, in the rows' order.
    QStringList names() const;

    // Puts these rows in place of all rows (listReset); the schedule objects
    // stay.
    void setRows(QList<TaskListRow> rows);
    // Adds the row at the end (rowAdded).
    void appendRow(const TaskListRow &row);
    // A new name and schedule text for the row (rowChanged); nothing outside
    // the rows.
    void setRowTexts(int index, const QString &name, const QString &schedule);
    // Switches the task's scheduled runs on or off: the row and its schedule
    // object, when it has one (rowChanged, schedulesChanged); nothing outside
    // the rows.
    void setActive(int index, bool active);
    // Drops the task file's row and schedule object (rowRemoved,
    // schedulesChanged). False when it has neither.
    bool removeTask(const QString &taskFile);
    // Puts the rows in the order of the task files given, which are the
    // rows' files in a new order (the shown list was sorted); anything else
    // is ignored. Tells nobody: the one who sorted shows that order already.
    void setOrder(const QStringList &taskFiles);
    // Drops every row and schedule object (listReset, schedulesChanged).
    void clear();

    // The list's file held entries when it was read, and none of them could
    // be kept (their files were gone): the list saved empty then leaves an
    // empty file in its place instead of removing it. (Lines that could not
    // be read at all are no entries: a list of nothing else is removed once
    // its copy is kept.)
    bool readEmptyFromLines() const { return m_readEmptyFromLines; }
    void setReadEmptyFromLines(bool value) { m_readEmptyFromLines = value; }

    // ---- schedule objects, by task file, in the order they were added --------
    std::shared_ptr<cTaskTime> item(const QString &taskFile) const { return m_schedules.item(taskFile); }
    bool contains(const QString &taskFile) const { return m_schedules.contains(taskFile); }
    const TaskTimeCollection &schedules() const { return m_schedules; }
    // False (and nothing added) when the task file has one already.
    bool addSchedule(const QString &taskFile, std::shared_ptr<cTaskTime> schedule);
    // Puts the object in place of the task file's one, at the end of the
    // order.
    void replaceSchedule(const QString &taskFile, std::shared_ptr<cTaskTime> schedule);
    // Drops every schedule object; the rows stay.
    void clearSchedules();
    // A listed task that runs after each start of a session the program was
    // not started with has no schedule object in this session: marked so,
    // its row can say that it will not run. A schedule object given to the
    // task later, or the task's removal, ends the mark.
    void markUnscheduled(const QString &taskFile);
    bool isUnscheduled(const QString &taskFile) const { return m_unscheduled.contains(taskFile); }

signals:
    // Every row changed (the list was filled anew or cleared).
    void listReset();
    void rowAdded(int index);
    void rowChanged(int index);
    // The row that was at the position has gone; its task file is given.
    void rowRemoved(int index, const QString &taskFile);
    // A schedule object was added, dropped or switched on or off.
    void schedulesChanged();

private:
    QList<TaskListRow> m_rows;
    bool m_readEmptyFromLines = false;
    TaskTimeCollection m_schedules;
    QSet<QString> m_unscheduled;
};
