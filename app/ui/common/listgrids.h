// The task list and the report list shown in their grids.

#pragma once

// The task list between its file ("tasks.dat", app/core/listfiles.h), its
// model (app/engine/tasklist.h) and the task grid; the report list between
// its file ("log.dat"), its model (app/core/reportlist.h), the recent reports
// and the report grid.
//
// The task grid shows the model's rows: column 0 the row's check box (ticked:
// the task is active), 1 the name, 2 the creation time as display text, 3 the
// schedule text (followed by the row's note while it has one), 4 the creation date-time key (hidden, the sort field of
// column 2); the row tag is the task file's path.
// The report grid shows the report list's rows: column 0 the report name,
// 1 the result text, 2 the run time as display text, 3 the run date-time key
// (hidden, the sort field of column 2); the row tag is the report file's path.
// The window sets the columns up before it loads a list.

#include <QObject>
#include <QStringList>

#include <functional>

class ReportList;
struct ReportListRow;
class TaskList;
struct TaskListRow;

namespace tessellink {
class Grid;
}

// The report list's age filter: the settings page's check box and day limit.
struct ReportAgeFilter
{
    bool enabled = false;
    int dayLimit = 30; // in days, 1 to 90
};

// Shows a task list in a task grid and keeps it shown: the grid's rows are
// the list's rows, filled anew when the list is, added, changed and removed
// with them. A row added or a list filled is shown newest first; whenever the
// grid is sorted (also by its column headers) the list takes the grid's
// order. Selection, current row and scrolling stay the grid's. Lives as long
// as the grid (its child); the list must outlive it or go first.
class TaskGridView : public QObject
{
public:
    TaskGridView(tessellink::Grid &grid, TaskList &tasks);

    // What a row says after its schedule text (empty: nothing), asked by the
    // task file; the rows show it at once.
    void setNote(std::function<QString(const QString &taskFile)> note);
    // Asks every row's note again (the notes have changed).
    void showNotes();

private:
    QString scheduleCell(const TaskListRow &row) const;
    void appendToGrid(const TaskListRow &row);
    void fill();
    void addRow(int index);
    void showRow(int index);
    void removeRow(const QString &taskFile);
    void takeGridOrder();
    qint32 gridRow(const QString &taskFile) const;

    tessellink::Grid &m_grid;
    TaskList &m_tasks;
    std::function<QString(const QString &taskFile)> m_note;
};

// Fills the task list with a row per listed task whose task file still
// exists, in the file's order, and makes the schedule object of each task (a
// task that runs after each start of the session only when the program was
// started with "-s"). Lines that are no task line, with an unreadable
// creation key or with a task file listed before are passed over. False
// (and the list as it was) when the file exists but cannot be read; a
// missing file is an empty list.
bool loadTaskList(TaskList &tasks);

// Writes one line per row of the task list, in the list's order (the order
// the grid shows); the last run comes from the row's schedule object (empty
// when it has none). An empty list removes the file. False (and the old file
// as it was) when the file cannot be written.
bool saveTaskList(const TaskList &tasks);

// Shows a report list in a report grid and keeps it shown: the grid's rows
// are the list's rows in the list's order, filled anew when the list is,
// added and removed with them. A list filled or a row added is shown newest
// first; whenever the grid is sorted (also by its column headers) the list
// takes the grid's order. Rows that go while exactly they are selected go in
// the grid's one pass over its selection. Selection, current row and
// scrolling stay the grid's. Lives as long as the grid (its child); the list
// must outlive it or go first.
class ReportGridView : public QObject
{
public:
    ReportGridView(tessellink::Grid &grid, ReportList &reports);

private:
    void appendToGrid(int index);
    void fill();
    void addRow(int index);
    void removeRows(const QList<int> &indices);
    void takeGridOrder();
    void numberRows();

    tessellink::Grid &m_grid;
    ReportList &m_reports;
};

// Fills the report list with a row per listed report whose report file still
// exists, applies the age filter (pruneOldReports, which deletes old report
// files in `reportFolders`) and rebuilds the recent-reports list. Lines that
// are no report line or with an unreadable run key are passed over. False
// (and the list as it was) when the file exists but cannot be read.
bool loadReportList(ReportList &reports, const ReportAgeFilter &filter, const QStringList &reportFolders = {});

// With the age filter on, removes the rows of the reports older than its
// limit and deletes their files where they are the program's own (in one of
// `reportFolders`, removeOldReportFile in app/core/listfiles.h); a report
// whose own file cannot be deleted, or whose file another kept row shows,
// keeps its file, and in the first case its row. Returns the number of rows
// removed. The caller saves the list and rebuilds the recent reports.
int pruneOldReports(ReportList &reports, const ReportAgeFilter &filter, const QStringList &reportFolders);

// Writes one line per row of the report list, oldest first (reports of one
// moment in the list's order); the list's own order is left as it is. An
// empty list removes the file. False (and the old file as it was) when the
// file cannot be written.
bool saveReportList(const ReportList &reports);

// Refills the recent-reports list from the report list: the newest five
// reports, newest first.
void rebuildRecentReports(const ReportList &reports);
