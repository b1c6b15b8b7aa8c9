// The task list and the report list shown in their grids.

#include "app/ui/common/listgrids.h"
#include "app/core/programstate.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/recentreports.h"
#include "app/core/reportlist.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/redrawguard.h"
#include "app/engine/handletype.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"

#include <tessellink/grid.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint32 displayTimeColumn = 2;

// The moment of each run key, worked out once for as long as the object
// lives: reading the report list checks each row's key, prunes by it and
// names it in the recent reports, and every local time costs a look at the
// system's time zone. The read makes one and hands it to each step.
class ReportRunTimes
{
public:
    QDateTime of(const QString &key)
    {
        auto known = m_times.constFind(key);
        if (known == m_times.constEnd())
            known = m_times.insert(key, parseDateTimeKey(key));
        return *known;
    }

private:
    QHash<QString, QDateTime> m_times;
};

int pruneOldReportsBy(ReportRunTimes &runTimes, ReportList &reports, const ReportAgeFilter &filter,
                      const QStringList &reportFolders);
void rebuildRecentReportsBy(ReportRunTimes &runTimes, const ReportList &reports);

// Writes the list file; a failure is told to the user. `keepEmptyFile`: no
// lines leave an empty file instead of none.
bool writeListOrSay(const QString &path, const QList<ListFileLine> &lines, bool keepEmptyFile)
{
    QString error;
    if (writeListLines(path, lines, &error, keepEmptyFile))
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

// What a list line's file field names, with one look at the disk: a field
// that cannot be a file name of a list written here (another encoding, NUL
// bytes of UTF-16, or a name that is now a folder), an existing file, or a
// file that is gone.
enum class ListedFile {
    Unreadable,
    Present,
    Gone
};

ListedFile listedFile(const QString &path)
{
    if (path.contains(QChar(0)))
        return ListedFile::Unreadable;
    switch (pathKind(path)) {
    case PathKind::Folder:
        return ListedFile::Unreadable;
    case PathKind::File:
    case PathKind::Other:
        return ListedFile::Present;
    case PathKind::Nothing:
        break;
    }
    return ListedFile::Gone;
}

// Lines passed over as unreadable, and lines whose file is gone, are kept in
// a copy of the file before a save can drop them, and the user is told once,
// the gone files by name. False when no copy could be made: the list must
// then not be saved over.
bool keepDamagedList(const QString &path, const QList<LeftOutLine> &leftOut, const QStringList &missing,
                     const QString &entries)
{
    if (leftOut.isEmpty() && missing.isEmpty())
        return true;
    QString error;
    const QString copy = keepDamagedFileCopy(path, &error);
    msgBox(listLossText(path, leftOut, missing, entries, copy, error), msgOKOnly | msgExclamation);
    return !copy.isEmpty();
}

// Why a list line cannot be read: it holds a CR before its end, its fields
// are too few (`fields` of `wanted`), its file field names no file a list can
// hold, or its time key is no time. Empty when the line reads.
QString fieldsReason(qsizetype fields, int wanted)
{
    return getText(QStringLiteral("Messages.ListLineFields"),
                   QStringLiteral("%1 statt %2 durch Tabulatoren getrennte Felder"))
        .replace(QStringLiteral("%1"), QString::number(fields))
        .replace(QStringLiteral("%2"), QString::number(wanted));
}

QString fileFieldReason(const QString &path)
{
    if (path.contains(QChar(0)))
        return getText(QStringLiteral("Messages.ListLineNul"),
                       QStringLiteral("der Dateiname enthält NUL-Zeichen (eine Datei in UTF-16?)"));
    return getText(QStringLiteral("Messages.ListLineFolder"), QStringLiteral("\u201E%1\u201C ist ein Ordner, keine Datei"))
        .replace(QStringLiteral("%1"), path);
}

QString strayCrReason()
{
    return getText(QStringLiteral("Messages.ListLineCr"),
                   QStringLiteral("ein Wagenrücklauf (CR) mitten in der Zeile, nicht an ihrem Ende"));
}

// A task file is read only as the user's own regular file, never through a
// link: a list line that names another's file, or a link, is damage. Empty
// when the file is the user's own.
QString foreignTaskFileReason(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return getText(QStringLiteral("Messages.ListTaskFileLink"),
                       QStringLiteral("die Auftragsdatei \u201E%1\u201C ist eine symbolische Verknüpfung; ihr wird "
                                      "nicht gefolgt"))
            .replace(QStringLiteral("%1"), path);
    if (st.st_uid != ::geteuid())
        return getText(QStringLiteral("Messages.ListTaskFileForeign"),
                       QStringLiteral("die Auftragsdatei \u201E%1\u201C gehört einem anderen Benutzer"))
            .replace(QStringLiteral("%1"), path);
    return {};
}

QString timeKeyReason(const QString &key)
{
    return getText(QStringLiteral("Messages.ListLineTimeKey"),
                   QStringLiteral("ungültiger Zeitpunkt \u201E%1\u201C (erwartet: 14 Ziffern JJJJMMTThhmmss)"))
        .replace(QStringLiteral("%1"), key);
}

// Why a list line of `wanted` fields cannot be taken, empty when it can:
// `line` is the line as parsed, `path` and `key` its file and time fields,
// `keyValid` tells whether a time key reads. `file` gets where the line's
// file stands (Unreadable when the line does not parse).
template<typename Line, typename KeyValid>
QString lineReason(const QString &text, const std::optional<Line> &line, int wanted, QString Line::*path,
                   QString Line::*key, KeyValid keyValid, ListedFile &file)
{
    file = ListedFile::Unreadable;
    // A CR that does not end the line ends no line either: the fields after
    // it would be taken as part of the one before, and written back so.
    if (text.contains(QLatin1Char('\r')))
        return strayCrReason();
    if (!line)
        return fieldsReason(text.split(QLatin1Char('\t')).size(), wanted);
    if ((file = listedFile((*line).*path)) == ListedFile::Unreadable)
        return fileFieldReason((*line).*path);
    if (!keyValid((*line).*key))
        return timeKeyReason((*line).*key);
    return {};
}

// A blank line is no entry: nothing but blanks and tabs. Any other line that
// does not parse is damage, a line of NULs (a block zeroed by a crash) too.
bool isBlankLine(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// True when the list line `text` can be taken (see lineReason); a line that
// cannot, unless blank, goes to `leftOut` with why.
template<typename Line, typename KeyValid>
bool takeLine(const ListFileLine &text, const std::optional<Line> &line, int wanted, QString Line::*path,
              QString Line::*key, KeyValid keyValid, ListedFile &file, QList<LeftOutLine> &leftOut)
{
    const QString reason = lineReason(text.text, line, wanted, path, key, keyValid, file);
    if (reason.isEmpty())
        return true;
    if (!isBlankLine(text.text))
        leftOut.append(LeftOutLine{text.number, reason, LeftOutLine::Unreadable});
    return false;
}

LeftOutLine cutLineLeftOut(int number)
{
    return LeftOutLine{number,
                       getText(QStringLiteral("Messages.ListLineCut"),
                               QStringLiteral("abgeschnitten (die Datei endet mitten in der Zeile)")),
                       LeftOutLine::Unreadable};
}

// A list file that is there but cannot be read at all (a folder in its place,
// no right to read it, a link, another user's file) is said, as the settings
// are; it is not saved over in this session.
void sayUnreadableList(const QString &path)
{
    QString reason;
    QByteArray bytes;
    if (readOwnFile(path, bytes, &reason) != OwnFileRead::Refused)
        reason = QStringLiteral("Die Datei kann nicht gelesen werden.");
    QString copyError;
    const QString copy = keepDamagedFileCopy(path, &copyError);
    msgBox(unreadableListText(path, reason, copy, copyError), msgOKOnly | msgExclamation);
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
    // A row's note may follow its schedule object (a task that will not run).
    connect(&tasks, &TaskList::schedulesChanged, this, &TaskGridView::showNotes);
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
        QStringList{QString(), row.name, listTimeText(parseDateTimeKey(row.createdKey)), scheduleCell(row), row.createdKey}
            .join(QLatin1Char('\t')));
    const qint32 added = m_grid.ItemCount() - 1;
    m_grid.setRowChecked(added, row.active);
    m_grid.setItemTag(added, row.taskFile);
}

QString TaskGridView::scheduleCell(const TaskListRow &row) const
{
    const QString note = m_note ? m_note(row.taskFile) : QString();
    return note.isEmpty() ? row.schedule : row.schedule + QStringLiteral(" \u2013 ") + note;
}

void TaskGridView::setNote(std::function<QString(const QString &taskFile)> note)
{
    m_note = std::move(note);
    showNotes();
}

void TaskGridView::showNotes()
{
    for (qint32 shown = 0; shown < m_grid.ItemCount(); ++shown) {
        const int index = m_tasks.indexOf(m_grid.ItemTag(shown));
        if (index < 0)
            continue;
        const QString text = scheduleCell(m_tasks.row(index));
        if (m_grid.CellText(shown, 3) != text)
            m_grid.setCellText(shown, 3, text);
    }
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
    m_grid.setCellText(shown, 3, scheduleCell(row));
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
    int cut = 0;
    const QList<ListFileLine> lines = readListLines(taskListFile(), &readable, &cut);
    if (!readable) {
        sayUnreadableList(taskListFile());
        return false;
    }
    if (lines.isEmpty() && cut == 0)
        return true;

    QList<TaskListRow> rows;
    QHash<QString, int> listed; // task file -> the number of the line that listed it
    QStringList missing;
    QList<LeftOutLine> leftOut;
    for (const ListFileLine &text : lines) {
        const auto line = parseTaskListLine(text.text);
        ListedFile file;
        if (!takeLine(
                text, line, 6, &TaskListLine::taskFile, &TaskListLine::createdKey,
                [](const QString &key) { return parseDateTimeKey(key).isValid(); }, file, leftOut))
            continue;
        if (const auto first = listed.constFind(line->taskFile); first != listed.constEnd()) {
            leftOut.append(LeftOutLine{text.number,
                                       getText(QStringLiteral("Messages.ListLineRepeated"),
                                               QStringLiteral("nennt dieselbe Datei wie Zeile %1"))
                                           .replace(QStringLiteral("%1"), QString::number(*first)),
                                       LeftOutLine::Repeated});
            continue;
        }
        listed.insert(line->taskFile, text.number);
        if (const QString foreign = file == ListedFile::Present ? foreignTaskFileReason(line->taskFile) : QString();
            !foreign.isEmpty()) {
            leftOut.append(LeftOutLine{text.number, foreign, LeftOutLine::Unreadable});
            continue;
        }
        if (file != ListedFile::Present) {
            missing.append(line->taskFile);
            continue;
        }
        rows.append(
            TaskListRow{line->taskFile, line->name, line->createdKey, line->schedule, line->active, text.encoding});

        cTask task;
        task.setFilename(line->taskFile);
        task.loadFromFile();
        // A task that runs after each start of the session is only scheduled
        // in a session that the program was started with.
        if (task.startTime()->timeType() == cTimeType::scheduleAtStart && !programState().settings.autoStarted()) {
            tasks.markUnscheduled(line->taskFile);
            continue;
        }
        tasks.addSchedule(line->taskFile, makeTaskTime(task, *line));
    }
    // A cut last line is damage like any line that cannot be read.
    if (cut > 0)
        leftOut.append(cutLineLeftOut(cut));
    tasks.setReadEmptyFromLines(rows.isEmpty() && !missing.isEmpty());
    tasks.setRows(std::move(rows));
    return keepDamagedList(taskListFile(), leftOut, missing, QStringLiteral("Aufträge"));
}

bool saveTaskList(const TaskList &tasks)
{
    QList<ListFileLine> lines;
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
        lines.append(ListFileLine{formatTaskListLine(line), 0, row.encoding});
    }
    return writeListOrSay(taskListFile(), lines, tasks.readEmptyFromLines());
}

ReportGridView::ReportGridView(tessellink::Grid &grid, ReportList &reports)
    : QObject(&grid)
    , m_grid(grid)
    , m_reports(reports)
{
    connect(&reports, &ReportList::listReset, this, &ReportGridView::fill);
    connect(&reports, &ReportList::rowAdded, this, &ReportGridView::addRow);
    connect(&reports, &ReportList::rowsRemoved, this, &ReportGridView::removeRows);
    connect(&grid, &tessellink::Grid::SortComplete, this, &ReportGridView::takeGridOrder);
    if (reports.count() > 0)
        fill();
}

void ReportGridView::appendToGrid(int index)
{
    const ReportListRow &row = m_reports.row(index);
    m_grid.AddItem(QStringList{row.name, row.result, listTimeText(parseDateTimeKey(row.runKey)), row.runKey}.join(
        QLatin1Char('\t')));
    const qint32 added = m_grid.ItemCount() - 1;
    m_grid.setItemTag(added, row.reportFile);
    // The list's position, so that a sort by the grid can be handed back.
    m_grid.setItemData(added, index);
}

void ReportGridView::numberRows()
{
    for (qint32 row = 0; row < m_grid.ItemCount(); ++row)
        m_grid.setItemData(row, row);
}

void ReportGridView::fill()
{
    const RedrawGuard noPainting(m_grid);
    if (m_grid.ItemCount() > 0)
        m_grid.Clear();
    if (m_reports.count() == 0)
        return;
    for (int index = 0; index < m_reports.count(); ++index)
        appendToGrid(index);
    m_grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
}

void ReportGridView::addRow(int index)
{
    {
        const RedrawGuard noPainting(m_grid);
        appendToGrid(index);
    }
    // The newest report at the top.
    m_grid.Sort(displayTimeColumn, tessellink::Grid::gdSTGreatestFirst);
}

void ReportGridView::removeRows(const QList<int> &indices)
{
    const RedrawGuard noPainting(m_grid);
    bool selectionGoes = m_grid.SelectedCount() == indices.size();
    for (qsizetype i = 0; i < indices.size() && selectionGoes; ++i)
        selectionGoes = indices.at(i) < m_grid.ItemCount() && m_grid.ItemSelected(indices.at(i));
    if (selectionGoes) {
        m_grid.deleteSelection();
    } else {
        for (qsizetype i = indices.size() - 1; i >= 0; --i) {
            if (indices.at(i) < m_grid.ItemCount())
                m_grid.RemoveItem(indices.at(i));
        }
    }
    numberRows();
}

void ReportGridView::takeGridOrder()
{
    QList<int> order;
    order.reserve(m_grid.ItemCount());
    for (qint32 row = 0; row < m_grid.ItemCount(); ++row)
        order << m_grid.itemData(row);
    m_reports.setOrder(order);
    numberRows();
}

bool loadReportList(ReportList &reports, const ReportAgeFilter &filter, const QStringList &reportFolders)
{
    bool readable = true;
    int cut = 0;
    const QList<ListFileLine> lines = readListLines(reportListFile(), &readable, &cut);
    if (!readable) {
        sayUnreadableList(reportListFile());
        return false;
    }
    ReportRunTimes runTimes;
    QList<ReportListRow> rows;
    QSet<QString> missing;
    QStringList missingInOrder;
    QList<LeftOutLine> leftOut;
    for (const ListFileLine &text : lines) {
        const auto line = parseReportListLine(text.text);
        ListedFile file;
        if (!takeLine(
                text, line, 4, &ReportListLine::reportFile, &ReportListLine::runKey,
                [&runTimes](const QString &key) { return runTimes.of(key).isValid(); }, file, leftOut))
            continue;
        if (file != ListedFile::Present) {
            // Two rows may name one report: it is named once.
            if (!missing.contains(line->reportFile)) {
                missing.insert(line->reportFile);
                missingInOrder.append(line->reportFile);
            }
            continue;
        }
        rows.append(ReportListRow{line->name, line->result, line->reportFile, line->runKey, text.encoding});
    }
    // A cut last line is damage like any line that cannot be read.
    if (cut > 0)
        leftOut.append(cutLineLeftOut(cut));
    reports.setReadEmptyFromLines(rows.isEmpty() && !missingInOrder.isEmpty());
    reports.setRows(std::move(rows));
    pruneOldReportsBy(runTimes, reports, filter, reportFolders);
    rebuildRecentReportsBy(runTimes, reports);
    return keepDamagedList(reportListFile(), leftOut, missingInOrder, QStringLiteral("Berichte"));
}

int pruneOldReports(ReportList &reports, const ReportAgeFilter &filter, const QStringList &reportFolders)
{
    ReportRunTimes runTimes;
    return pruneOldReportsBy(runTimes, reports, filter, reportFolders);
}

namespace {

int pruneOldReportsBy(ReportRunTimes &runTimes, ReportList &reports, const ReportAgeFilter &filter,
                      const QStringList &reportFolders)
{
    if (!filter.enabled)
        return 0;
    const QDateTime now = currentDateTime();
    QList<int> old;
    QSet<QString> kept;
    for (int index = 0; index < reports.count(); ++index) {
        const ReportListRow &row = reports.row(index);
        const QDateTime runTime = runTimes.of(row.runKey);
        if (runTime.isValid() && isReportTooOld(runTime, now, filter.dayLimit))
            old.append(index);
        else
            kept.insert(row.reportFile);
    }
    QList<int> removed;
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        const QString &report = reports.row(old.at(i)).reportFile;
        if (!kept.contains(report) && !removeOldReportFile(report, reportFolders))
            continue; // our own file that stays: so does its row
        removed.append(old.at(i));
    }
    reports.removeRows(removed);
    return int(removed.size());
}

void rebuildRecentReportsBy(ReportRunTimes &runTimes, const ReportList &reports)
{
    QList<RecentReportEntry> entries;
    for (const ReportListRow &row : reports.rows()) {
        entries.append(RecentReportEntry{row.name + QStringLiteral(" (") + listTimeText(runTimes.of(row.runKey))
                                             + QLatin1Char(')'),
                                         row.reportFile, row.runKey});
    }
    programState().reports.setRecentReports(entries);
}

} // namespace

bool saveReportList(const ReportList &reports)
{
    QList<const ReportListRow *> lines;
    for (const ReportListRow &row : reports.rows()) {
        if (!breaksListLine(row.reportFile))
            lines.append(&row);
    }
    // Oldest first; reports of one moment keep the list's order.
    std::stable_sort(lines.begin(), lines.end(), [](const ReportListRow *a, const ReportListRow *b) {
        return QString::compare(a->runKey, b->runKey, Qt::CaseSensitive) < 0;
    });
    QList<ListFileLine> text;
    for (const ReportListRow *row : std::as_const(lines))
        text.append(ListFileLine{
            formatReportListLine(ReportListLine{row->name, row->result, row->reportFile, row->runKey}), 0,
            row->encoding});
    return writeListOrSay(reportListFile(), text, reports.readEmptyFromLines());
}

void rebuildRecentReports(const ReportList &reports)
{
    ReportRunTimes runTimes;
    rebuildRecentReportsBy(runTimes, reports);
}
