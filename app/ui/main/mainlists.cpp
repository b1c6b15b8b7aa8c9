// The task list and the report list of the main window: MainLists.

#include "app/ui/main/mainlists.h"

#include "app/core/appsettings.h"
#include "app/core/datekeys.h"
#include "app/core/reportlist.h"
#include "app/engine/tasklist.h"

MainLists::MainLists(const AppSettings &settings, std::function<ReportAgeFilter()> ageFilter)
    : m_settings(settings)
    , m_ageFilter(std::move(ageFilter))
    , m_tasks(std::make_unique<TaskList>())
    , m_reports(std::make_unique<ReportList>())
{
}

MainLists::~MainLists() = default;

void MainLists::readTaskList()
{
    if (m_taskState != State::notRead || !m_settingsRead)
        return;
    // Marked first: a question the reading asks must not read it again, and
    // until the reading has succeeded the file must not be written.
    m_taskState = State::failed;
    if (loadTaskList(*m_tasks))
        m_taskState = State::read;
}

void MainLists::readReportList()
{
    if (m_reportState != State::notRead || !m_settingsRead)
        return;
    // Marked first, as the task list.
    m_reportState = State::failed;
    if (loadReportList(*m_reports, reportAgeFilter(), reportFolders()))
        m_reportState = State::read;
    m_prunedOn = currentDateTime().date();
}

QStringList MainLists::reportFolders() const
{
    // The runs write their reports into the tasks folder's "Log"; those
    // written before the tasks folder was changed lie in the default one's.
    QStringList folders{m_settings.tasksFolder() + QStringLiteral("/Log")};
    if (m_settings.defaultTasksFolder() != m_settings.tasksFolder())
        folders.append(m_settings.defaultTasksFolder() + QStringLiteral("/Log"));
    return folders;
}

void MainLists::pruneOnNewDay(bool busy,
                              const std::function<void(const ReportAgeFilter &, const QStringList &)> &prune)
{
    const QDate today = currentDateTime().date();
    if (m_reportState != State::read || today == m_prunedOn || busy)
        return;
    m_prunedOn = today;
    prune(reportAgeFilter(), reportFolders());
}
