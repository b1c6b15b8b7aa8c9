// The recent reports of the tray menu: RecentReports.

#pragma once

// The recent-reports list of the tray menu: at most five reports, newest
// first. Reading the report list fills it, each report a run writes is added
// at the front, and deleting reports rebuilds it from the report list
// (rebuildRecentReports in app/ui/common/listgrids.h). The same object keeps
// the standard task the tray menu offers to run. One object per program run,
// owned by its ProgramState (app/core/programstate.h).

#include <QList>
#include <QString>

// One entry of the recent-reports list.
struct RecentReportEntry
{
    QString menuText;
    QString reportFile;
    QString runKey;
};

// The most entries the list holds.
constexpr int maxRecentReports = 5;

class RecentReports
{
public:
    // The list, newest first, and its number of entries.
    const QList<RecentReportEntry> &recentReports() const { return m_entries; }
    qint16 recentReportCount() const { return qint16(m_entries.size()); }

    // Puts a new entry at the front; beyond five entries the oldest drops
    // out. The run key is kept for a later rebuild.
    void addRecentReport(const QString &text, const QString &reportFile, const QString &runKey = QString());
    // Makes the list the newest five of the entries (by run key), newest first.
    void setRecentReports(QList<RecentReportEntry> entries);
    // Empties the list.
    void clearRecentReports() { m_entries.clear(); }

    // Task file of the standard task; empty for none.
    const QString &standardTask() const { return m_standardTask; }
    void setStandardTask(const QString &taskFile) { m_standardTask = taskFile; }

private:
    QList<RecentReportEntry> m_entries;
    QString m_standardTask;
};

// Sorts the entries from `first` to `last` (both included; by default the
// whole list) in ascending order of their run keys, compared as texts
// character by character. Indexes outside the list are brought inside it.
void sortRecentReports(QList<RecentReportEntry> &entries, int first = -1, int last = -1);
