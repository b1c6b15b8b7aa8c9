#include "app/ui/common/listgrids.h"
#include "app/core/programstate.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/listfiles.h"
#include "app/core/recentreports.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/redrawguard.h"
#include "app/engine/handletype.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"

#include <tessellink/grid.h>

#include <QSet>

#include <algorithm>

namespace {

constexpr qint32 reportKeyColumn = 3;
constexpr qint32 displayTimeColumn = 2;

// Writes the list file; a failure is told to the user.
bool writeListOrSay(const QString &path, const QStringList &lines)
{
    QString error;
    if (writeListFile(path, lines, &error))
        return true;
    showSaveFailure(path, error);
    return false;
}

// A path that cannot stand as a field of a list line.
bool breaksListLine(const QString &path)
{
    return path.contains(QLatin1Char('\t')) || path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n'));
}

// The schedule object of a listed task.
std::shared_ptr<cTaskTime> makeTaskTime(const cTask &task, const TaskListLine &line)
{
    auto taskTime = std::make_shared<cTaskTime>();
    taskTime->setCreationDate(extractKey(task.Changed()));
    const auto messages = task.messages();
    taskTime->setShowMessage(messages->newFiles() || messages->deletedFiles() || messages->changedFiles());
    taskTime->setTaskTime(task.startTime());
    taskTime->setFilename(line.taskFile);
    taskTime->setActive(line.active);
    taskTime->setLastRun(line.lastRun);
    taskTime->setName(line.name);
    return taskTime;
}

} // namespace

TaskGridView::TaskGridView(tessellink::Grid &grid, TaskList &tasks)
    : QObject(&grid)
    , m_grid(grid)
    , m_tasks(tasks)
{
    connect(&tasks, &TaskList::listReset, this, &TaskGridView::fill);
    connect(&tasks, &TaskList::rowAdded, this, &TaskGridView::addRow);
    connect(&tasks, &TaskList::rowChanged, this, &TaskGridView::showRow);
    connect(&tasks, &TaskList::rowRemoved, this, [this](int, const QString &taskFile) { removeRow(taskFile); });
    connect(&grid, &tessellink::Grid::SortComplete, this, &TaskGridView::takeGridOrder);
    if (tasks.count() > 0)
        fill();
}

qint32 TaskGridView::gridRow(const QString &taskFile) const
{
    for (qint32 row = 0; row < m_grid.ItemCount(); ++row) {
        if (m_grid.ItemTag(row) == taskFile)
            return row;
    }
    return -1;
}

void TaskGridView::appendToGrid(const TaskListRow &row)
{
    m_grid.AddItem(
        QStringList{QString(), row.name, listTimeText(parseDateTimeKey(row.createdKey)), row.schedule, row.createdKey}
            .join(QLatin1Char('\t')));
    const qint32 added = m_grid.ItemCount() - 1;
    m_grid.setRowChecked(added, row.active);
    m_grid.setItemTag(added, row.taskFile);
}

void TaskGridView::fill()
{
    const RedrawGuard noPainting(m_grid);
    if (m_grid.ItemCount() > 0)
        m_grid.Clear();
    if (m_tasks.count() == 0)
        return;
    for (int index = 0; index < m_tasks.count(); ++index)
        appendToGrid(m_tasks.row(index));
    m_grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
}

void TaskGridView::addRow(int index)
{
    const RedrawGuard noPainting(m_grid);
    appendToGrid(m_tasks.row(index));
    // The newest task at the top.
    m_grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
}

void TaskGridView::showRow(int index)
{
    const TaskListRow &row = m_tasks.row(index);
    const qint32 shown = gridRow(row.taskFile);
    if (shown < 0)
        return;
    const RedrawGuard noPainting(m_grid);
    m_grid.setCellText(shown, 1, row.name);
    m_grid.setCellText(shown, 3, row.schedule);
    if (m_grid.RowChecked(shown) != row.active)
        m_grid.setRowChecked(shown, row.active);
}

void TaskGridView::removeRow(const QString &taskFile)
{
    const qint32 shown = gridRow(taskFile);
    if (shown >= 0)
        m_grid.RemoveItem(shown);
}

void TaskGridView::takeGridOrder()
{
    QStringList order;
    for (qint32 row = 0; row < m_grid.ItemCount(); ++row)
        order << m_grid.ItemTag(row);
    m_tasks.setOrder(order);
}

bool loadTaskList(TaskList &tasks)
{
    bool readable = true;
    const QStringList lines = readListFile(taskListFile(), &readable);
    if (!readable)
        return false;
    if (lines.isEmpty())
        return true;

    QList<TaskListRow> rows;
    QSet<QString> listed;
    for (const QString &text : lines) {
        const auto line = parseTaskListLine(text);
        if (!line || listed.contains(line->taskFile) || !isExistingFile(line->taskFile))
            continue;
        if (!parseDateTimeKey(line->createdKey).isValid())
            continue;
        listed.insert(line->taskFile);
        rows.append(TaskListRow{line->taskFile, line->name, line->createdKey, line->schedule, line->active});

        cTask task;
        task.setFilename(line->taskFile);
        task.loadFromFile();
        // A task that runs after each start of the session is only scheduled
        // in a session that the program was started with.
        if (task.startTime()->timeType() == cTimeType::scheduleAtStart && !programState().settings.autoStarted())
            continue;
        tasks.addSchedule(line->taskFile, makeTaskTime(task, *line));
    }
    tasks.setRows(std::move(rows));
    return true;
}

bool saveTaskList(const TaskList &tasks)
{
    QStringList lines;
    for (int index = 0; index < tasks.count(); ++index) {
        const TaskListRow &row = tasks.row(index);
        if (breaksListLine(row.taskFile))
            continue;
        TaskListLine line;
        line.taskFile = row.taskFile;
        line.active = row.active;
        line.name = row.name;
        line.schedule = row.schedule;
        line.createdKey = row.createdKey;
        if (const auto taskTime = tasks.item(line.taskFile))
            line.lastRun = taskTime->lastRun();
        lines.append(formatTaskListLine(line));
    }
    return writeListOrSay(taskListFile(), lines);
}

bool loadReportList(tessellink::Grid &grid, const ReportAgeFilter &filter, const QStringList &reportFolders)
{
    bool readable = true;
    const QStringList lines = readListFile(reportListFile(), &readable);
    if (!readable)
        return false;
    if (!lines.isEmpty()) {
        const RedrawGuard noPainting(grid);
        for (const QString &text : lines) {
            const auto line = parseReportListLine(text);
            if (!line || !isExistingFile(line->reportFile))
                continue;
            const QDateTime runTime = parseDateTimeKey(line->runKey);
            if (!runTime.isValid())
                continue;
            grid.AddItem(
                QStringList{line->name, line->result, listTimeText(runTime), line->runKey}.join(QLatin1Char('\t')));
            grid.setItemTag(grid.ItemCount() - 1, line->reportFile);
        }
        pruneOldReports(grid, filter, reportFolders);
        grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
    }
    rebuildRecentReports(grid);
    return true;
}

int pruneOldReports(tessellink::Grid &grid, const ReportAgeFilter &filter, const QStringList &reportFolders)
{
    if (!filter.enabled)
        return 0;
    const QDateTime now = currentDateTime();
    QList<qint32> old;
    QSet<QString> kept;
    for (qint32 row = 0; row < grid.ItemCount(); ++row) {
        const QDateTime runTime = parseDateTimeKey(grid.CellText(row, reportKeyColumn));
        if (runTime.isValid() && isReportTooOld(runTime, now, filter.dayLimit))
            old.append(row);
        else
            kept.insert(grid.ItemTag(row));
    }
    if (old.isEmpty())
        return 0;
    const RedrawGuard noPainting(grid);
    int removed = 0;
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        const qint32 row = old.at(i);
        const QString report = grid.ItemTag(row);
        if (!kept.contains(report) && !removeOldReportFile(report, reportFolders))
            continue; // our own file that stays: so does its row
        grid.RemoveItem(row);
        ++removed;
    }
    return removed;
}

bool saveReportList(const tessellink::Grid &grid)
{
    QList<ReportListLine> reports;
    for (qint32 row = 0; row < grid.ItemCount(); ++row) {
        ReportListLine line{grid.CellText(row, 0), grid.CellText(row, 1), grid.ItemTag(row),
                            grid.CellText(row, reportKeyColumn)};
        if (!breaksListLine(line.reportFile))
            reports.append(line);
    }
    // Oldest first; reports of one moment keep the grid's order.
    std::stable_sort(reports.begin(), reports.end(), [](const ReportListLine &a, const ReportListLine &b) {
        return QString::compare(a.runKey, b.runKey, Qt::CaseSensitive) < 0;
    });
    QStringList lines;
    for (const ReportListLine &line : reports)
        lines.append(formatReportListLine(line));
    return writeListOrSay(reportListFile(), lines);
}

void rebuildRecentReports(const tessellink::Grid &grid)
{
    QList<RecentReportEntry> entries;
    for (qint32 row = 0; row < grid.ItemCount(); ++row) {
        entries.append(RecentReportEntry{grid.CellText(row, 0) + QStringLiteral(" (")
                                             + grid.CellText(row, displayTimeColumn) + QLatin1Char(')'),
                                         grid.ItemTag(row), grid.CellText(row, reportKeyColumn)});
    }
    programState().reports.setRecentReports(entries);
}
