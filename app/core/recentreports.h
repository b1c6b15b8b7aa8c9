#pragma once

// The recent-reports list of the tray menu (recentReports and
// recentReportCount in app/core/globals.h): at most five reports, newest
// first. Reading the report list fills it, each report a run writes is added
// at the front, and deleting reports rebuilds it from the report grid
// (rebuildRecentReports in app/ui/common/listgrids.h).

#include "app/core/globals.h"

#include <QList>
#include <QString>

// The most entries the list holds.
constexpr int maxRecentReports = 5;

// Puts a new entry at the front; beyond five entries the oldest drops out.
// The run key is kept for a later rebuild.
void addRecentReport(const QString &text, const QString &reportFile, const QString &runKey = QString());

// Sorts the entries from `first` to `last` (both included; by default the
// whole list) in ascending order of their run keys, compared as texts
// character by character. Indexes outside the list are brought inside it.
void sortRecentReports(QList<RecentReportEntry> &entries, int first = -1, int last = -1);

// Makes the list the newest five of the entries (by run key), newest first.
void setRecentReports(QList<RecentReportEntry> entries);

// Empties the list.
void clearRecentReports();
