#pragma once

// The task list and the report list between their files ("tasks.dat",
// "log.dat", app/core/listfiles.h) and the main window's grids.
//
// The task grid: column 0 the row's check box (ticked: the task is active),
// 1 the name, 2 the creation time as display text, 3 the schedule text, 4 the
// creation date-time key (hidden, the sort field of column 2); the row tag is
// the task file's path.
// The report grid: column 0 the report name, 1 the result text, 2 the run
// time as display text, 3 the run date-time key (hidden, the sort field of
// column 2); the row tag is the report file's path.
// The window sets the columns up before it loads a list.

namespace tessellink {
class Grid;
}

// The report list's age filter: the settings page's check box and day limit.
struct ReportAgeFilter
{
    bool enabled = false;
    int dayLimit = 30; // in days, 1 to 90
};

// Appends a row per listed task whose task file still exists, newest first,
// and makes the schedule object of each task in taskTimes (a task that runs
// after each start of the session only when the program was started with
// "-s"). Lines that are no task line, with an unreadable creation key or
// with a task file listed before are passed over. False when the file exists
// but cannot be read; a missing file is an empty list.
bool loadTaskList(tessellink::Grid &grid);

// Writes one line per row of the task grid, in the grid's order; the last run
// comes from the row's schedule object (empty when it has none). An empty
// grid removes the file. False (and the old file as it was) when the file
// cannot be written.
bool saveTaskList(const tessellink::Grid &grid);

// Appends a row per listed report whose report file still exists and, with
// the age filter on, whose run is not older than the limit (the report file
// itself stays on disk), newest first; then rebuilds the recent-reports list.
// Lines that are no report line or with an unreadable run key are passed
// over. False when the file exists but cannot be read.
bool loadReportList(tessellink::Grid &grid, const ReportAgeFilter &filter);

// Writes one line per row of the report grid, oldest first; the grid's own
// order is left as it is. An empty grid removes the file. False (and the old
// file as it was) when the file cannot be written.
bool saveReportList(const tessellink::Grid &grid);

// Refills the recent-reports list from the report grid: the newest five
// reports, newest first.
void rebuildRecentReports(const tessellink::Grid &grid);
