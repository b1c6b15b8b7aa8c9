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
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"

#include <tessellink/grid.h>

#include <QSet>

#include <algorithm>

namespace {

constexpr qint32 taskKeyColumn = 4;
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

bool loadTaskList(tessellink::Grid &grid)
{
    bool readable = true;
    const QStringList lines = readListFile(taskListFile(), &readable);
    if (!readable)
        return false;
    if (lines.isEmpty())
        return true;

    const RedrawGuard noPainting(grid);
    QSet<QString> listed;
    for (const QString &text : lines) {
        const auto line = parseTaskListLine(text);
        if (!line || listed.contains(line->taskFile) || !isExistingFile(line->taskFile))
            continue;
        const QDateTime created = parseDateTimeKey(line->createdKey);
        if (!created.isValid())
            continue;
        listed.insert(line->taskFile);

        grid.AddItem(QStringList{QString(), line->name, listTimeText(created), line->schedule, line->createdKey}.join(
            QLatin1Char('\t')));
        const qint32 row = grid.ItemCount() - 1;
        grid.setRowChecked(row, line->active);
        grid.setItemTag(row, line->taskFile);

        cTask task;
        task.setFilename(line->taskFile);
        task.loadFromFile();
        // A task that runs after each start of the session is only scheduled
        // in a session that the program was started with.
        if (task.startTime()->timeType() == cTimeType::scheduleAtStart && !programState().settings.autoStarted())
            continue;
        taskTimes.add(line->taskFile, makeTaskTime(task, *line));
    }
    grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
    return true;
}

bool saveTaskList(const tessellink::Grid &grid)
{
    QStringList lines;
    for (qint32 row = 0; row < grid.ItemCount(); ++row) {
        TaskListLine line;
        line.taskFile = grid.ItemTag(row);
        if (breaksListLine(line.taskFile))
            continue;
        line.active = grid.RowChecked(row);
        line.name = grid.CellText(row, 1);
        line.schedule = grid.CellText(row, 3);
        line.createdKey = grid.CellText(row, taskKeyColumn);
        if (const auto taskTime = taskTimes.item(line.taskFile))
            line.lastRun = taskTime->lastRun();
        lines.append(formatTaskListLine(line));
    }
    return writeListOrSay(taskListFile(), lines);
}

bool loadReportList(tessellink::Grid &grid, const ReportAgeFilter &filter)
{
    bool readable = true;
    const QStringList lines = readListFile(reportListFile(), &readable);
    if (!readable)
        return false;
    if (!lines.isEmpty()) {
        const QDateTime now = currentDateTime();
        const RedrawGuard noPainting(grid);
        for (const QString &text : lines) {
            const auto line = parseReportListLine(text);
            if (!line || !isExistingFile(line->reportFile))
                continue;
            const QDateTime runTime = parseDateTimeKey(line->runKey);
            if (!runTime.isValid() || (filter.enabled && isReportTooOld(runTime, now, filter.dayLimit)))
                continue;
            grid.AddItem(
                QStringList{line->name, line->result, listTimeText(runTime), line->runKey}.join(QLatin1Char('\t')));
            grid.setItemTag(grid.ItemCount() - 1, line->reportFile);
        }
        grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
    }
    rebuildRecentReports(grid);
    return true;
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
