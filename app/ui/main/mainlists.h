// The task list and the report list of the main window: MainLists.

#pragma once

// The task list and the report list of the main window. Each is read the
// first time it is needed once the settings are read (nothing before),
// saved on the way out only when it was read whole (a start that ended
// early, or a list file that could not be read, leaves the file as it is),
// and the report list's age rule is applied when it is read and then once a
// day while the program runs.

#include "app/ui/common/listgrids.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>

class AppSettings;
class ReportList;
class TaskList;

class MainLists
{
public:
    // Where a list stands: not read yet, read whole, or its reading failed
    // (the list holds what could be read and its file is never written).
    enum class State { notRead, read, failed };

    // `ageFilter` gives the report-age rule of the options as they stand.
    MainLists(const AppSettings &settings, std::function<ReportAgeFilter()> ageFilter);
    ~MainLists();

    TaskList &tasks() { return *m_tasks; }
    ReportList &reports() { return *m_reports; }
    State taskState() const { return m_taskState; }
    State reportState() const { return m_reportState; }

    // The settings are read: the lists may be read from now on.
    void setSettingsRead() { m_settingsRead = true; }
    // Read each list the first time (nothing before the settings, or after).
    void readTaskList();
    void readReportList();

    // The report-age rule, and the program's report folders, in which the
    // files of dropped reports are deleted.
    ReportAgeFilter reportAgeFilter() const { return m_ageFilter(); }
    QStringList reportFolders() const;
    // Once a day while the program runs, the report-age rule through
    // `prune` (the reports page drops the rows and their files); not before
    // the list is read, nor while `busy` (a run or a question may still use
    // the list).
    void pruneOnNewDay(bool busy, const std::function<void(const ReportAgeFilter &, const QStringList &)> &prune);

private:
    const AppSettings &m_settings;
    std::function<ReportAgeFilter()> m_ageFilter;
    std::unique_ptr<TaskList> m_tasks;
    std::unique_ptr<ReportList> m_reports;
    State m_taskState = State::notRead;
    State m_reportState = State::notRead;
    bool m_settingsRead = false;
    // The day the report-age rule was last applied.
    QDate m_prunedOn;
};
