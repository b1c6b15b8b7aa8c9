#include "filebytes.h"
#include "app/core/datekeys.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/core/reportlist.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/common/listgrids.h"
#include "environment.h"
#include "fakes.h"
#include "waits.h"
#include "platform/savefile.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tessellink::Grid;

using sw::test::readBytes;
using sw::test::writeBytes;

// The task grid's columns as the main window sets them up.
void setUpTaskGrid(Grid &grid)
{
    grid.AddColumn(QStringLiteral("Aktiv"), 600);
    grid.AddColumn(QStringLiteral("Name"), 2200);
    grid.AddColumn(QStringLiteral("Erstellt am"), 2000, 4, 0, QString(), 0, 4);
    grid.AddColumn(QStringLiteral("Häufigkeit"), 2400);
    grid.AddColumn(QStringLiteral("Sort"), 0);
    grid.setCheckBoxes(true);
}

// The report grid's columns as the main window sets them up.
void setUpReportGrid(Grid &grid)
{
    grid.AddColumn(QStringLiteral("Name"), 2200);
    grid.AddColumn(QStringLiteral("Ergebnis"), 3000);
    grid.AddColumn(QStringLiteral("Ausgeführt am"), 2000, 4, 0, QString(), 0, 3);
    grid.AddColumn(QStringLiteral("Sort"), 0);
}

QStringList column(const Grid &grid, int col)
{
    QStringList out;
    for (int row = 0; row < grid.ItemCount(); ++row)
        out << grid.CellText(row, col);
    return out;
}

QStringList tags(const Grid &grid)
{
    QStringList out;
    for (int row = 0; row < grid.ItemCount(); ++row)
        out << grid.ItemTag(row);
    return out;
}

class ListGrids : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = sw::test::sandboxRoot() + QStringLiteral("/listgrids");
        QDir(root).removeRecursively();
        previousData = programState().settings.dataFolder();
        programState().settings.setDataFolder(root + QStringLiteral("/data"));
        ASSERT_TRUE(QDir().mkpath(programState().settings.dataFolder()));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/tasks")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/log")));
        programState().settings.setAutoStarted(false);
        programState().settings.setClockUsesAmPm(false);
        taskList.clear();
        programState().reports.clearRecentReports();
    }
    void TearDown() override
    {
        taskList.clear();
        programState().reports.clearRecentReports();
        programState().settings.setAutoStarted(false);
        programState().settings.setDataFolder(previousData);
    }

    // A task file with the schedule type and message switches.
    QString taskFile(const QString &name, qint32 scheduleType, bool messages = true)
    {
        cTask task;
        task.setName(name);
        task.setChanged(QStringLiteral("01.12.26 08:00:00 [20261201080000]"));
        task.startTime()->setTimeType(scheduleType);
        task.messages()->setNewFiles(messages);
        task.messages()->setChangedFiles(messages);
        task.messages()->setDeletedFiles(messages);
        task.addElement(cTask::elementLocation, root, 0);
        const QString path = root + QStringLiteral("/tasks/") + name + QStringLiteral(".md5");
        writeBytes(path, (QStringLiteral("; Prüfsummen\r\n; 01.12.26 08:00:00\r\n\r\n") + task.toString()
                          + QStringLiteral("\r\n0123456789abcdef0123456789abcdef\t/data/a.txt\r\n"))
                             .toUtf8());
        return path;
    }

    QString reportFile(const QString &name)
    {
        const QString path = root + QStringLiteral("/log/") + name + QStringLiteral(".txt");
        writeBytes(path, "Bericht\r\n");
        return path;
    }

    QString tasksDat() const { return programState().settings.dataFolder() + QStringLiteral("/tasks.dat"); }
    QString logDat() const { return programState().settings.dataFolder() + QStringLiteral("/log.dat"); }

    // Shows the task list or the report list in a grid as the window does,
    // reading its file; what the reading answered.
    bool showList(bool tasks, Grid &grid, ReportList &reports)
    {
        if (tasks) {
            setUpTaskGrid(grid);
            new TaskGridView(grid, taskList);
            return loadTaskList(taskList);
        }
        setUpReportGrid(grid);
        new ReportGridView(grid, reports);
        return loadReportList(reports, {});
    }

    // A data folder made anew whose task list ("tasks.dat") or report list
    // ("log.dat") holds `bytes`, with no task in memory; the list's path in `list`.
    void freshList(bool tasks, const QByteArray &bytes, QString *list)
    {
        QDir(programState().settings.dataFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(programState().settings.dataFolder()));
        *list = tasks ? tasksDat() : logDat();
        writeBytes(*list, bytes);
        taskList.clear();
    }

    // The copy a damaged list is kept as (at the fake clock's 14.12.2026 10:00).
    static QString copyOf(const QString &list) { return list + QStringLiteral(".beschädigt-20261214-100000"); }

    // The one box said of a damaged list: it names the list and its copy,
    // which holds the list's bytes as they were; its words in `prompt`.
    static void expectDamageSaid(const sw::test::FakeMessageBox &boxes, const QString &list, const QByteArray &bytes,
                                 QString *prompt)
    {
        EXPECT_EQ(readBytes(copyOf(list)), bytes);
        ASSERT_EQ(boxes.calls().size(), 1u);
        *prompt = boxes.calls()[0].prompt;
        EXPECT_TRUE(prompt->contains(list)) << prompt->toStdString();
        EXPECT_TRUE(prompt->contains(copyOf(list))) << prompt->toStdString();
    }

    // A fresh list of `bytes` shown in `grid` with the damage box answered:
    // the grid shows `shown` in its name column and `boxes` holds the one box
    // said of the damage, its words in `prompt`; the list's path in `list`.
    void showDamagedList(bool tasks, const QByteArray &bytes, const QStringList &shown, Grid &grid, ReportList &reports,
                         sw::test::FakeMessageBox &boxes, QString *list, QString *prompt)
    {
        ASSERT_NO_FATAL_FAILURE(freshList(tasks, bytes, list));
        boxes.answerNext(1);
        ASSERT_TRUE(showList(tasks, grid, reports));
        EXPECT_EQ(column(grid, tasks ? 1 : 0), shown);
        ASSERT_NO_FATAL_FAILURE(expectDamageSaid(boxes, *list, bytes, prompt));
    }

    QString root;
    QString previousData;
    // The lists the grids show.
    TaskList taskList;
    ReportList reportList;
};

} // namespace

TEST_F(ListGrids, TaskListRoundTripsByteForByte)
{
    const QString daily = taskFile(QStringLiteral("täglich"), cTimeType::scheduleDaily);
    const QString atStart = taskFile(QStringLiteral("start"), cTimeType::scheduleAtStart);
    const QString weekly = taskFile(QStringLiteral("wöchentlich"), cTimeType::scheduleWeekly, false);
    // Newest first, as the grid shows and saves it; the task that runs after
    // each start has no schedule object without "-s" and so no last run.
    const QByteArray file = ("1\tTäglich\tTäglich um 08:00\t" + daily.toUtf8()
                             + "\t20261203091500\t20261213080000\r\n"
                               "0\tStart\tNach jedem Start\t"
                             + atStart.toUtf8()
                             + "\t20261202120000\t\r\n"
                               "1\tWoche\tMontags\t"
                             + weekly.toUtf8() + "\t20261201070000\t\r\n");
    writeBytes(tasksDat(), file);

    Grid grid;
    setUpTaskGrid(grid);
    new TaskGridView(grid, taskList);
    ASSERT_TRUE(loadTaskList(taskList));
    ASSERT_EQ(grid.ItemCount(), 3);
    EXPECT_EQ(column(grid, 1), (QStringList{"Täglich", "Start", "Woche"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"03.12.26 - 09:15", "02.12.26 - 12:00", "01.12.26 - 07:00"}));
    EXPECT_EQ(column(grid, 3), (QStringList{"Täglich um 08:00", "Nach jedem Start", "Montags"}));
    EXPECT_EQ(tags(grid), (QStringList{daily, atStart, weekly}));
    EXPECT_TRUE(grid.RowChecked(0));
    EXPECT_FALSE(grid.RowChecked(1));
    EXPECT_TRUE(grid.RowChecked(2));

    ASSERT_EQ(taskList.schedules().count(), 2);
    EXPECT_FALSE(taskList.contains(atStart));
    const auto first = taskList.item(daily);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), QStringLiteral("Täglich"));
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(first->lastRun(), QStringLiteral("20261213080000"));
    EXPECT_EQ(first->creationDate(), QStringLiteral("20261201080000"));
    EXPECT_EQ(first->Filename(), daily);
    EXPECT_TRUE(first->showMessage());
    ASSERT_TRUE(first->taskTime());
    EXPECT_EQ(first->taskTime()->timeType(), cTimeType::scheduleDaily);
    EXPECT_FALSE(taskList.item(weekly)->showMessage());

    ASSERT_TRUE(saveTaskList(taskList));
    EXPECT_EQ(readBytes(tasksDat()), file);
}

TEST_F(ListGrids, AtStartTaskIsScheduledWhenAutoStarted)
{
    programState().settings.setAutoStarted(true);
    const QString atStart = taskFile(QStringLiteral("start"), cTimeType::scheduleAtStart);
    writeBytes(tasksDat(), "1\tStart\tNach jedem Start\t" + atStart.toUtf8() + "\t20261202120000\t20261214070000\r\n");
    Grid grid;
    setUpTaskGrid(grid);
    new TaskGridView(grid, taskList);
    ASSERT_TRUE(loadTaskList(taskList));
    ASSERT_TRUE(taskList.contains(atStart));
    EXPECT_EQ(taskList.item(atStart)->lastRun(), QStringLiteral("20261214070000"));
}

TEST_F(ListGrids, BadLinesDeletedTasksAndDuplicatesAreSkipped)
{
    const QString kept = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    const QString other = taskFile(QStringLiteral("b"), cTimeType::scheduleDaily);
    const QByteArray k = kept.toUtf8();
    writeBytes(tasksDat(), "\r\n"
                           "no tab here\r\n"
                           "1\tGelöscht\tTäglich\t"
                               + root.toUtf8()
                               + "/tasks/gone.md5\t20261203091500\t\r\n"
                                 "1\tKurz\tTäglich\t"
                               + k
                               + "\t20261203091500\r\n"
                                 "1\tSchlüssel\tTäglich\t"
                               + other.toUtf8()
                               + "\t2026-12-03\t\r\n"
                                 "1\tA\tTäglich\t"
                               + k
                               + "\t20261203091500\t\r\n"
                                 "0\tDoppelt\tTäglich\t"
                               + k + "\t20261204091500\t\r\n");
    const QByteArray before = readBytes(tasksDat());
    Grid grid;
    setUpTaskGrid(grid);
    new TaskGridView(grid, taskList);
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(1);
    ASSERT_TRUE(loadTaskList(taskList));
    EXPECT_EQ(column(grid, 1), QStringList{"A"});
    EXPECT_EQ(taskList.schedules().count(), 1);
    ASSERT_TRUE(saveTaskList(taskList));
    EXPECT_EQ(readBytes(tasksDat()), "1\tA\tTäglich\t" + k + "\t20261203091500\t\r\n");
    // The three unreadable lines (no fields, one field short, a bad key) were
    // said, and the file as it was is kept; a deleted task and a duplicate
    // are no damage.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains(QStringLiteral("3 Einträge"))) << boxes.calls()[0].prompt.toStdString();
    const QStringList copies = QDir(programState().settings.dataFolder()).entryList({QStringLiteral("tasks.dat.besch*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readBytes(programState().settings.dataFolder() + QLatin1Char('/') + copies[0]), before);
}

// A list in another encoding, with cut lines, or naming a task file that is
// now a folder: what is readable loads, the file as it was is kept beside the
// new one before any save, and one box says which file, how many entries
// were passed over and where the copy lies.
TEST_F(ListGrids, DamagedListsAreKeptAsACopyAndSaidOnce)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString task = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    const QString otherTask = taskFile(QStringLiteral("c"), cTimeType::scheduleDaily);
    const QString folderTask = root + QStringLiteral("/tasks/b.md5");
    ASSERT_TRUE(QDir().mkpath(folderTask));
    const QString report = reportFile(QStringLiteral("r"));
    const QByteArray taskLine = "1\tA\tTäglich\t" + task.toUtf8() + "\t20261203091500\t\r\n";
    const QByteArray reportLine = "R\tok\t" + report.toUtf8() + "\t20261214093000\r\n";
    // A task file is read only as the user's own regular file: neither
    // through a link nor as another user's file.
    const QString linkedTask = root + QStringLiteral("/tasks/link.md5");
    ASSERT_TRUE(QFile::link(otherTask, linkedTask));
    const QString foreignTask = taskFile(QStringLiteral("fremd"), cTimeType::scheduleDaily);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(foreignTask).constData(), 4711, 4711), 0);
    }
    const auto utf16 = [](const QByteArray &utf8) {
        const QString text = QString::fromUtf8(utf8);
        return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    const struct
    {
        const char *name;
        bool tasks; // tasks.dat, else log.dat
        QByteArray bytes;
        int passedOver;
        QStringList shown;
        bool asRootOnly = false; // another user's file can only be made by root
    } table[] = {
        {"tasks.dat in UTF-16", true, utf16(taskLine + taskLine), 2, {}},
        {"tasks.dat with a cut line", true, taskLine + "1\tB\tT\xc3\xa4glich\t" + task.toUtf8().left(10), 1, {"A"}},
        {"tasks.dat whose only line is cut", true, "1\tB\tT\xc3\xa4glich\t" + task.toUtf8().left(10), 1, {}},
        {"a task file replaced by a folder",
         true,
         taskLine + "1\tB\tTäglich\t" + folderTask.toUtf8() + "\t20261203091500\t\r\n",
         1,
         {"A"}},
        {"a task file reached through a link",
         true,
         taskLine + "1\tL\tTäglich\t" + linkedTask.toUtf8() + "\t20261203091500\t\r\n",
         1,
         {"A"}},
        {"another user's task file",
         true,
         taskLine + "1\tF\tTäglich\t" + foreignTask.toUtf8() + "\t20261202091500\t\r\n",
         1,
         {"A"},
         true},
        {"log.dat in UTF-16", false, utf16(reportLine), 1, {}},
        {"log.dat with a cut line", false, reportLine + "S\tok\t" + report.toUtf8() + "\t2026", 1, {"R"}},
        // A last line without its line end was cut, whatever of it still
        // reads: a time key cut after its day, a last field cut short.
        {"log.dat cut after the day of its last time key",
         false,
         reportLine + "S\tok\t" + report.toUtf8() + "\t20261214",
         1,
         {"R"}},
        {"tasks.dat cut inside its last field",
         true,
         taskLine + "1\tB\tTäglich\t" + otherTask.toUtf8() + "\t20261203091500\t2026121",
         1,
         {"A"}},
        // The cut line's bytes do not make the whole file Windows-1252.
        {"log.dat cut inside a character of its last line",
         false,
         "Prüfung\tok\t" + report.toUtf8() + "\t20261214093000\r\nS\tT\xc3",
         1,
         {"Prüfung"}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        if (row.asRootOnly && !asRoot)
            continue;
        QString list;
        ReportList reports;
        Grid grid;
        sw::test::FakeMessageBox boxes;
        QString prompt;
        ASSERT_NO_FATAL_FAILURE(showDamagedList(row.tasks, row.bytes, row.shown, grid, reports, boxes, &list, &prompt));
        const QString copy = copyOf(list);
        EXPECT_TRUE(prompt.contains(row.passedOver == 1 ? QStringLiteral("1 Eintrag ")
                                                        : QStringLiteral("%1 Einträge ").arg(row.passedOver)))
            << prompt.toStdString();

        // The save drops the unreadable lines; the copy keeps them.
        ASSERT_TRUE(row.tasks ? saveTaskList(taskList) : saveReportList(reports));
        EXPECT_EQ(readBytes(copy), row.bytes);
        EXPECT_EQ(boxes.calls().size(), 1u);
    }
}

// One damaged line garbles no other: each line is read in its own encoding
// and written back in it, byte for byte; every line left out is named by its
// number with why, and counted.
TEST_F(ListGrids, EachLineKeepsItsEncodingAndEveryLineLeftOutIsNamed)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString a = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    const QString b = taskFile(QStringLiteral("b"), cTimeType::scheduleDaily);
    const QByteArray utf8Task = "1\t\xc3\x9c" "bung\tT\xc3\xa4glich\t" + a.toUtf8() + "\t20261203091500\t\r\n";
    const QByteArray ansiTask = "0\tPr\xfc" "fung\tT\xe4glich\t" + b.toUtf8() + "\t20261202091500\t\r\n";
    const QString r = reportFile(QStringLiteral("r"));
    const QString s = reportFile(QStringLiteral("s"));
    const QByteArray utf8Report = "\xc3\x9c" "bung\t2 ge\xc3\xa4ndert\t" + r.toUtf8() + "\t20261214093000\r\n";
    const QByteArray ansiReport = "Pr\xfc" "fung\tok\t" + s.toUtf8() + "\t20261214080000\r\n";
    const struct
    {
        const char *name;
        bool tasks;
        QByteArray bytes;
        QStringList shown;
        QByteArray saved;
        QStringList said; // in the box, in this order
        QString unsaid = {}; // not in the box
    } table[] = {
        {"tasks.dat",
         true,
         utf8Task + "\xff\xff\xff\r\n" + ansiTask + "1\tNochmal\tT\xc3\xa4glich\t" + a.toUtf8()
             + "\t20261201091500\t\r\n",
         {"Übung", "Prüfung"},
         utf8Task + ansiTask,
         {"1 Eintrag konnte nicht gelesen werden und wird übergangen. 1 Eintrag nennt eine Datei ein zweites Mal "
          "und wird übergangen.\n",
          "\nZeile 2: 1 statt 6 durch Tabulatoren getrennte Felder",
          "\nZeile 4: nennt dieselbe Datei wie Zeile 1"}},
        {"tasks.dat with a bad time key and a cut line",
         true,
         utf8Task + "1\tX\tT\t" + b.toUtf8() + "\t2026-12-03\t\r\n" + "1\tY\tT\t" + b.toUtf8().left(5),
         {"Übung"},
         utf8Task,
         {"2 Einträge konnten nicht gelesen werden und werden übergangen.\n",
          "\nZeile 2: ungültiger Zeitpunkt \u201E2026-12-03\u201C (erwartet: 14 Ziffern JJJJMMTThhmmss)",
          "\nZeile 3: abgeschnitten (die Datei endet mitten in der Zeile)"}},
        {"log.dat",
         false,
         ansiReport + "\xff\xff\xff\r\n" + QByteArray(4, '\0') + "\r\n" + utf8Report + "X\tok\t" + r.toUtf8()
             + "\tkaputt\r\n",
         {"Übung", "Prüfung"},
         ansiReport + utf8Report,
         {"3 Einträge konnten nicht gelesen werden und werden übergangen.\n",
          "\nZeile 2: 1 statt 4 durch Tabulatoren getrennte Felder",
          "\nZeile 3: 1 statt 4 durch Tabulatoren getrennte Felder",
          "\nZeile 5: ungültiger Zeitpunkt \u201Ekaputt\u201C"}},
        // A CR that does not end its line: the line is named and kept
        // aside, never split into two rows nor written back with the CR
        // turned into a blank.
        {"log.dat with a CR inside a line",
         false,
         utf8Report + "Alpha\tok\t" + s.toUtf8() + "\t20261211100000\rBeta\tok\t" + s.toUtf8()
             + "\t20261212100000\r\n",
         {"Übung"},
         utf8Report,
         {"1 Eintrag konnte nicht gelesen werden und wird übergangen.\n",
          "\nZeile 2: ein Wagenrücklauf (CR) mitten in der Zeile, nicht an ihrem Ende"}},
        {"tasks.dat with a CR before its line end",
         true,
         utf8Task + "0\tZweit\tT\t" + b.toUtf8() + "\t20261202091500\t\r\r\n",
         {"Übung"},
         utf8Task,
         {"1 Eintrag konnte nicht gelesen werden und wird übergangen.\n",
          "\nZeile 2: ein Wagenrücklauf (CR) mitten in der Zeile, nicht an ihrem Ende"}},
        // Ten lines are named, the rest counted.
        {"tasks.dat of twelve bad lines",
         true,
         utf8Task + QByteArray("kaputt\r\n").repeated(12),
         {"Übung"},
         utf8Task,
         {"12 Einträge konnten nicht gelesen werden und werden übergangen.\n", "\nZeile 2: ", "\nZeile 11: ",
          "\nund 2 weitere\n"},
         "Zeile 12"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        QString list;
        ReportList reports;
        Grid grid;
        sw::test::FakeMessageBox boxes;
        QString prompt;
        ASSERT_NO_FATAL_FAILURE(showDamagedList(row.tasks, row.bytes, row.shown, grid, reports, boxes, &list, &prompt));
        qsizetype at = 0;
        for (const QString &words : row.said) {
            const qsizetype found = prompt.indexOf(words, at);
            EXPECT_GE(found, 0) << words.toStdString() << "\nin:\n" << prompt.toStdString();
            at = found < 0 ? at : found + words.size();
        }
        if (!row.unsaid.isEmpty()) {
            EXPECT_FALSE(prompt.contains(row.unsaid)) << prompt.toStdString();
        }
        ASSERT_TRUE(row.tasks ? saveTaskList(taskList) : saveReportList(reports));
        EXPECT_EQ(readBytes(list), row.saved);
    }
}

// Two damaged loads in the same second keep two copies: the second never
// takes the first one's name.
TEST_F(ListGrids, ASecondDamagedLoadInTheSameSecondKeepsTheFirstCopy)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString copy = copyOf(tasksDat());
    const QByteArray first = "first damaged line\r\n";
    const QByteArray second = "second damaged line\r\n";
    for (const QByteArray &bytes : {first, second}) {
        writeBytes(tasksDat(), bytes);
        taskList.clear();
        sw::test::FakeMessageBox boxes;
        boxes.answerNext(1);
        ASSERT_TRUE(loadTaskList(taskList));
    }
    EXPECT_EQ(readBytes(copy), first);
    EXPECT_EQ(readBytes(copy + QStringLiteral("-2")), second);
}

// A damaged list of which no copy can be kept is not to be saved over in
// this session: the load says so and reports that the list is not loaded.
TEST_F(ListGrids, ADamagedListWithoutACopyIsNotToBeSaved)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    sw::platform::SaveFileFaults faults;
    faults.writeLimit = 0;
    faults.writeError = ENOSPC;
    faults.onlyFor = ".besch";
    sw::platform::setSaveFileFaults(faults);
    const auto clear = qScopeGuard([] { sw::platform::clearSaveFileFaults(); });
    const QString task = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    writeBytes(tasksDat(), "1\tA\tTäglich\t" + task.toUtf8() + "\t20261203091500\t\r\nkaputt\r\n");
    writeBytes(logDat(), "kaputt\r\n");
    for (const bool tasks : {true, false}) {
        SCOPED_TRACE(tasks ? "tasks.dat" : "log.dat");
        sw::test::FakeMessageBox boxes;
        boxes.answerNext(1);
        ReportList reports;
        EXPECT_FALSE(tasks ? loadTaskList(taskList) : loadReportList(reports, {}));
        ASSERT_EQ(boxes.calls().size(), 1u);
        const QString prompt = boxes.calls()[0].prompt;
        EXPECT_TRUE(prompt.contains(QStringLiteral("in dieser Sitzung nicht gespeichert"))) << prompt.toStdString();
        // Why the copy failed stands in its parentheses, what is not saved
        // after it.
        EXPECT_TRUE(prompt.contains(QStringLiteral("Eine Kopie der Datei konnte nicht angelegt werden (%1).")
                                        .arg(sw::platform::writeErrorText(ENOSPC))))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("geht, wird die Liste in dieser Sitzung nicht gespeichert.")))
            << prompt.toStdString();
    }
    EXPECT_TRUE(QDir(programState().settings.dataFolder()).entryList({QStringLiteral("*.besch*")}).isEmpty());
}

// The age rule drops a report's row only with its file: a file of ours that
// cannot be deleted keeps its row, so that it can still be reached.
TEST_F(ListGrids, AnOldReportWhoseFileCannotBeDeletedStaysListed)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString older = reportFile(QStringLiteral("older"));
    const QString oldest = reportFile(QStringLiteral("oldest"));
    ReportList reports;
    reports.setRows(
        {ReportListRow{QStringLiteral("Alt"), QStringLiteral("ok"), older, QStringLiteral("20261210080000")},
         ReportListRow{QStringLiteral("Älter"), QStringLiteral("ok"), oldest, QStringLiteral("20261209080000")}});
    const QStringList folders{root + QStringLiteral("/log")};
    const QByteArray logFolder = QFile::encodeName(root + QStringLiteral("/log"));
    // No file can be deleted in a folder without the right to write it: the
    // prune runs in a child without the privileges that pass over that right
    // (root's included).
    ASSERT_EQ(::chmod(logFolder.constData(), 0555), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] = {};
        if (::syscall(SYS_capset, &header, none) != 0)
            ::_exit(100);
        const int removed = pruneOldReports(reports, ReportAgeFilter{true, 1}, folders);
        ::_exit(removed * 10 + reports.count());
    }
    int status = 0;
    const bool ended = sw::test::waitForChild(child, &status, 30000);
    ASSERT_EQ(::chmod(logFolder.constData(), 0755), 0);
    ASSERT_TRUE(ended) << "the child that prunes the reports did not end within 30 s";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "removed * 10 + rows left";
    EXPECT_TRUE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(oldest));

    // Where the files can be deleted, both go with their rows.
    EXPECT_EQ(pruneOldReports(reports, ReportAgeFilter{true, 1}, folders), 2);
    EXPECT_EQ(reports.count(), 0);
    EXPECT_FALSE(QFile::exists(older));
}

TEST_F(ListGrids, TheGridShowsTheTaskListAndTheListKeepsTheOrderTheGridIsSortedIn)
{
    const QString a = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    const QString b = taskFile(QStringLiteral("b"), cTimeType::scheduleDaily);
    const QString c = taskFile(QStringLiteral("c"), cTimeType::scheduleDaily);
    Grid grid;
    setUpTaskGrid(grid);
    new TaskGridView(grid, taskList);

    // Rows added one by one are shown newest first.
    taskList.appendRow(TaskListRow{b, QStringLiteral("Beta"), QStringLiteral("20261202080000"), QStringLiteral("Montags"), true});
    taskList.appendRow(TaskListRow{a, QStringLiteral("Alpha"), QStringLiteral("20261203080000"), QStringLiteral("Täglich"), false});
    taskList.appendRow(TaskListRow{c, QStringLiteral("Gamma"), QStringLiteral("20261201080000"), QStringLiteral("Täglich"), true});
    EXPECT_EQ(column(grid, 1), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"03.12.26 - 08:00", "02.12.26 - 08:00", "01.12.26 - 08:00"}));
    EXPECT_EQ(taskList.names(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(grid.RowChecked(0));
    EXPECT_TRUE(grid.RowChecked(1));

    // The user sorts by name: the list is saved in the order shown.
    grid.Sort(1, Grid::gdSTGreatestFirst);
    EXPECT_EQ(tags(grid), (QStringList{c, b, a}));
    EXPECT_EQ(taskList.names(), (QStringList{"Gamma", "Beta", "Alpha"}));
    ASSERT_TRUE(saveTaskList(taskList));
    const QStringList lines = QString::fromUtf8(readBytes(tasksDat())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1\tGamma\t")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0\tAlpha\t")));

    // Changes and removals reach the row of their task file.
    taskList.setRowTexts(taskList.indexOf(a), QStringLiteral("Alpha 2"), QStringLiteral("Freitags"));
    taskList.setActive(taskList.indexOf(a), true);
    EXPECT_EQ(grid.CellText(2, 1), QStringLiteral("Alpha 2"));
    EXPECT_EQ(grid.CellText(2, 3), QStringLiteral("Freitags"));
    EXPECT_TRUE(grid.RowChecked(2));
    ASSERT_TRUE(taskList.removeTask(b));
    EXPECT_EQ(tags(grid), (QStringList{c, a}));
    EXPECT_FALSE(taskList.removeTask(b));

    taskList.clear();
    EXPECT_EQ(grid.ItemCount(), 0);
}

TEST_F(ListGrids, EmptyGridsLeaveNoFiles)
{
    writeBytes(tasksDat(), "x\r\n");
    writeBytes(logDat(), "y\r\n");
    Grid tasks;
    setUpTaskGrid(tasks);
    new TaskGridView(tasks, taskList);
    Grid reports;
    setUpReportGrid(reports);
    new ReportGridView(reports, reportList);
    EXPECT_TRUE(saveTaskList(taskList));
    EXPECT_TRUE(saveReportList(reportList));
    EXPECT_FALSE(QFile::exists(tasksDat()));
    EXPECT_FALSE(QFile::exists(logDat()));
    // Missing files are empty lists.
    EXPECT_TRUE(loadTaskList(taskList));
    EXPECT_TRUE(loadReportList(reportList, {}));
    EXPECT_EQ(tasks.ItemCount(), 0);
    EXPECT_EQ(reports.ItemCount(), 0);
}

TEST_F(ListGrids, ReportListAgeFilterAndOrder)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString older = reportFile(QStringLiteral("older"));
    const QString yesterday = reportFile(QStringLiteral("yesterday"));
    const QString today = reportFile(QStringLiteral("today"));
    const QByteArray file = "Alt\t1 geändert\t" + older.toUtf8()
                            + "\t20261212235900\r\n"
                              "Gestern\tkeine Änderungen\t"
                            + yesterday.toUtf8()
                            + "\t20261213000100\r\n"
                              "Weg\t-\t"
                            + root.toUtf8()
                            + "/log/gone.txt\t20261213120000\r\n"
                              "Heute\t2 neu\t"
                            + today.toUtf8() + "\t20261214093000\r\n";
    writeBytes(logDat(), file);

    Grid grid;
    setUpReportGrid(grid);
    new ReportGridView(grid, reportList);
    // The gone report is named once.
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(1);
    boxes.answerNext(1);
    ASSERT_TRUE(loadReportList(reportList, ReportAgeFilter{true, 1}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains(root + QStringLiteral("/log/gone.txt")))
        << boxes.calls()[0].prompt.toStdString();
    // Newest first on screen; the report of the day before yesterday is no
    // longer listed, but its file stays.
    EXPECT_EQ(column(grid, 0), (QStringList{"Heute", "Gestern"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"14.12.26 - 09:30", "13.12.26 - 00:01"}));
    EXPECT_EQ(tags(grid), (QStringList{today, yesterday}));
    EXPECT_TRUE(QFile::exists(older));
    ASSERT_EQ(programState().reports.recentReportCount(), 2);
    EXPECT_EQ(programState().reports.recentReports().at(0).menuText, QStringLiteral("Heute (14.12.26 - 09:30)"));
    EXPECT_EQ(programState().reports.recentReports().at(0).reportFile, today);

    // The user sorts by name; saving writes oldest first and leaves the
    // grid's order alone.
    grid.Sort(0, Grid::gdSTSmallestFirst);
    const QStringList shown = column(grid, 0);
    EXPECT_EQ(shown, (QStringList{"Gestern", "Heute"}));
    ASSERT_TRUE(saveReportList(reportList));
    EXPECT_EQ(column(grid, 0), shown);
    EXPECT_EQ(readBytes(logDat()), "Gestern\tkeine Änderungen\t" + yesterday.toUtf8()
                                       + "\t20261213000100\r\n"
                                         "Heute\t2 neu\t"
                                       + today.toUtf8() + "\t20261214093000\r\n");

    // Without the filter the older report is listed again.
    writeBytes(logDat(), file);
    Grid all;
    setUpReportGrid(all);
    ReportList allReports;
    new ReportGridView(all, allReports);
    ASSERT_TRUE(loadReportList(allReports, ReportAgeFilter{false, 1}));
    EXPECT_EQ(column(all, 0), (QStringList{"Heute", "Gestern", "Alt"}));
}

TEST_F(ListGrids, FailedSavesReturnFalseAndKeepTheOldFiles)
{
    const QString kept = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    const QString report = reportFile(QStringLiteral("r"));
    const QByteArray tasksBefore = "1\tA\tTäglich\t" + kept.toUtf8() + "\t20261203091500\t\r\n";
    const QByteArray logBefore = "R\tok\t" + report.toUtf8() + "\t20261213000100\r\n";
    writeBytes(tasksDat(), tasksBefore);
    writeBytes(logDat(), logBefore);
    Grid tasks;
    setUpTaskGrid(tasks);
    new TaskGridView(tasks, taskList);
    Grid reports;
    setUpReportGrid(reports);
    new ReportGridView(reports, reportList);
    ASSERT_TRUE(loadTaskList(taskList));
    ASSERT_TRUE(loadReportList(reportList, {}));
    taskList.setRowTexts(0, QStringLiteral("Neu"), taskList.row(0).schedule);
    ReportListRow changed = reportList.row(0);
    changed.result = QStringLiteral("neu");
    reportList.setRows({changed});

    // The data folder is replaced by a file while the program runs.
    const QString away = root + QStringLiteral("/data.away");
    ASSERT_TRUE(QDir().rename(programState().settings.dataFolder(), away));
    writeBytes(programState().settings.dataFolder(), "a file");
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(1);
    boxes.answerNext(1);
    EXPECT_FALSE(saveTaskList(taskList));
    EXPECT_FALSE(saveReportList(reportList));
    EXPECT_EQ(readBytes(programState().settings.dataFolder()), QByteArray("a file"));
    // Each failure is told, naming its file.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains(tasksDat())) << boxes.calls()[0].prompt.toStdString();
    EXPECT_TRUE(boxes.calls()[1].prompt.contains(logDat())) << boxes.calls()[1].prompt.toStdString();
    ASSERT_TRUE(QFile::remove(programState().settings.dataFolder()));
    ASSERT_TRUE(QDir().rename(away, programState().settings.dataFolder()));
    EXPECT_EQ(readBytes(tasksDat()), tasksBefore);
    EXPECT_EQ(readBytes(logDat()), logBefore);
}

TEST_F(ListGrids, RecentReportsRebuiltFromTheList)
{
    const QStringList keys = {"20261203", "20261208", "20261201", "20261205",
                              "20261207", "20261202", "20261206", "20261204"};
    for (const QString &key : keys) {
        reportList.appendRow(ReportListRow{QStringLiteral("R") + key, QStringLiteral("ok"), QStringLiteral("/l/") + key,
                                           key + QStringLiteral("120000")});
    }
    rebuildRecentReports(reportList);
    ASSERT_EQ(programState().reports.recentReportCount(), 5);
    QStringList files;
    for (const auto &entry : programState().reports.recentReports())
        files << entry.reportFile;
    EXPECT_EQ(files, (QStringList{"/l/20261208", "/l/20261207", "/l/20261206", "/l/20261205", "/l/20261204"}));
    EXPECT_EQ(programState().reports.recentReports().at(0).menuText, QStringLiteral("R20261208 (08.12.26 - 12:00)"));

    ReportList empty;
    rebuildRecentReports(empty);
    EXPECT_EQ(programState().reports.recentReportCount(), 0);
}

TEST_F(ListGrids, TheGridShowsTheReportListAndTheListKeepsTheOrderTheGridIsSortedIn)
{
    Grid grid;
    setUpReportGrid(grid);
    grid.setMultiSelect(true);
    new ReportGridView(grid, reportList);
    const auto listed = [this] {
        QStringList names;
        for (const ReportListRow &row : reportList.rows())
            names << row.name;
        return names;
    };
    // Two runs of one second, and two rows that name one file.
    reportList.appendRow(ReportListRow{"Beta", "ok", "/l/b.txt", "20261202080000"});
    reportList.appendRow(ReportListRow{"Alpha", "1 neu", "/l/a.txt", "20261203080000"});
    reportList.appendRow(ReportListRow{"Delta", "ok", "/l/shared.txt", "20261202080000"});
    reportList.appendRow(ReportListRow{"Gamma", "ok", "/l/shared.txt", "20261201080000"});
    // Added rows are shown newest first, and the list is in the order shown.
    EXPECT_EQ(column(grid, 2).first(), QStringLiteral("03.12.26 - 08:00"));
    EXPECT_EQ(column(grid, 0).first(), QStringLiteral("Alpha"));
    EXPECT_EQ(column(grid, 0).last(), QStringLiteral("Gamma"));
    EXPECT_EQ(listed(), column(grid, 0));

    // The user sorts by name, one way and the other: each row keeps its own
    // texts and file, and reports of one moment are saved in the order shown.
    for (const qint32 order : {Grid::gdSTSmallestFirst, Grid::gdSTGreatestFirst}) {
        grid.Sort(0, order);
        ASSERT_EQ(listed(), column(grid, 0));
        EXPECT_EQ(tags(grid), [this] {
            QStringList files;
            for (const ReportListRow &row : reportList.rows())
                files << row.reportFile;
            return files;
        }());
        EXPECT_EQ(column(grid, 1), [this] {
            QStringList results;
            for (const ReportListRow &row : reportList.rows())
                results << row.result;
            return results;
        }());
        ASSERT_TRUE(saveReportList(reportList));
        const QByteArray tie = order == Grid::gdSTSmallestFirst ? "Beta\tok\t/l/b.txt\t20261202080000\r\n"
                                                                  "Delta\tok\t/l/shared.txt\t20261202080000\r\n"
                                                                : "Delta\tok\t/l/shared.txt\t20261202080000\r\n"
                                                                  "Beta\tok\t/l/b.txt\t20261202080000\r\n";
        EXPECT_EQ(readBytes(logDat()), "Gamma\tok\t/l/shared.txt\t20261201080000\r\n" + tie
                                           + "Alpha\t1 neu\t/l/a.txt\t20261203080000\r\n");
    }

    // Shown by name, greatest first: Gamma, Delta, Beta, Alpha. The selected
    // rows go in one pass; rows that go while others are selected leave that
    // selection as it was.
    grid.setItemSelected(0, true);
    grid.setItemSelected(2, true);
    reportList.removeRows({2, 0});
    EXPECT_EQ(column(grid, 0), (QStringList{"Delta", "Alpha"}));
    EXPECT_EQ(grid.SelectedCount(), 0);
    grid.setItemSelected(1, true);
    reportList.removeRows({0});
    EXPECT_EQ(column(grid, 0), QStringList{"Alpha"});
    EXPECT_TRUE(grid.ItemSelected(0));
    EXPECT_EQ(listed(), column(grid, 0));

    reportList.clear();
    EXPECT_EQ(grid.ItemCount(), 0);
}

TEST_F(ListGrids, TaskFilesAndTaskListOfTheCurrentFormatLoadAndCountIntervalsInElapsedTime)
{
    // Files as earlier versions wrote them: nothing beside the last run's key
    // is stored; the interval's elapsed time is derived from it.
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString path = root + QStringLiteral("/tasks/intervall.md5");
    writeBytes(path, "; Pr\xc3\xbc" "fsummen\r\n; 01.12.26 08:00:00\r\n\r\n"
                     "files=\"\"          \r\n"
                     "created=\"01.12.26 08:00:00 [20261201080000]\"\r\n"
                     "changed=\"01.12.26 08:00:00 [20261201080000]\"\r\n"
                     "name=\"Intervall\"\r\n"
                     "description=\"\"\r\n"
                     "update=\"no\"\r\n"
                     "start_time=(type=\"interval\", minutes=\"30\", repeat=\"yes\")\r\n"
                     "save_events=(new_files=\"yes\", changed_files=\"yes\", deleted_files=\"yes\")\r\n"
                     "messages=(new_files=\"yes\", changed_files=\"no\", deleted_files=\"no\")\r\n"
                     "location=(name=\"/data\", type=\"folder\", files=\"*\", subfolders=\"yes\", hidden=\"no\")\r\n"
                     "\r\n0123456789abcdef0123456789abcdef\t/data/a.txt\r\n");
    const QByteArray list = "1\tIntervall\tAlle 30 Minuten\t" + path.toUtf8() + "\t20261201080000\t20261214094000\r\n";
    writeBytes(tasksDat(), list);

    Grid grid;
    setUpTaskGrid(grid);
    new TaskGridView(grid, taskList);
    ASSERT_TRUE(loadTaskList(taskList));
    ASSERT_EQ(grid.ItemCount(), 1);
    const auto task = taskList.item(path);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261214094000"));
    EXPECT_EQ(task->creationDate(), QStringLiteral("20261201080000"));
    EXPECT_TRUE(task->showMessage());
    ASSERT_TRUE(task->taskTime());
    EXPECT_EQ(task->taskTime()->timeType(), cTimeType::scheduleInterval);
    EXPECT_EQ(task->taskTime()->minutes(), 30);
    EXPECT_EQ(task->State(), cTaskTime::stateWaiting);

    // Last run 09:40: due at 10:10 in elapsed time, also when the clock is
    // set back an hour at 10:05.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 5)));
    EXPECT_EQ(task->checkState(), cTaskTime::stateNotDue);
    clock.changeClock(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 9)));
    EXPECT_EQ(task->checkState(), cTaskTime::stateNotDue);
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 10)));
    EXPECT_EQ(task->checkState(), cTaskTime::stateDue);
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261214091000"));

    // Saved as before: the same line with the new last run.
    ASSERT_TRUE(saveTaskList(taskList));
    QByteArray expected = list;
    expected.replace("20261214094000", "20261214091000");
    EXPECT_EQ(readBytes(tasksDat()), expected);
}

// A line whose task file or report is gone is no longer listed: one box
// names it, the list as it was is kept in a copy before it is saved without
// it, and a list that lost every line is saved as an empty file, never
// removed. A 0xFF byte in a name turns the whole file into Windows-1252, so
// that a name with an umlaut no longer leads to its file.
TEST_F(ListGrids, LinesWhoseFileIsGoneAreNamedKeptInACopyAndNeverEmptyTheFileAway)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString task = taskFile(QStringLiteral("a"), cTimeType::scheduleDaily);
    const QString umlautTask = taskFile(QStringLiteral("prüfung"), cTimeType::scheduleDaily);
    const QString goneTask = root + QStringLiteral("/tasks/weg.md5");
    const QString report = reportFile(QStringLiteral("r"));
    const QString goneReport = root + QStringLiteral("/log/weg.txt");
    const QByteArray taskLine = "1\tA\tTäglich\t" + task.toUtf8() + "\t20261203091500\t\r\n";
    const QByteArray goneTaskLine = "1\tWeg\tTäglich\t" + goneTask.toUtf8() + "\t20261203091500\t\r\n";
    const QByteArray reportLine = "R\tok\t" + report.toUtf8() + "\t20261214093000\r\n";
    const struct
    {
        const char *name;
        bool tasks; // tasks.dat, else log.dat
        QByteArray bytes;
        QStringList named; // the gone files the box names
        QStringList shown;
        QByteArray saved; // the list file after the save
    } table[] = {
        {"a task whose file is gone", true, taskLine + goneTaskLine, {goneTask}, {"A"}, taskLine},
        {"two rows of one gone report",
         false,
         "W\tok\t" + goneReport.toUtf8() + "\t20261214080000\r\n" + reportLine + "W2\tok\t" + goneReport.toUtf8()
             + "\t20261214090000\r\n",
         {goneReport},
         {"R"},
         reportLine},
        {"a 0xFF byte that makes the only task's name lead nowhere",
         true,
         "1\tPr\xff\tTäglich\t" + umlautTask.toUtf8() + "\t20261203091500\t\r\n",
         // "ü" read byte by byte as Windows-1252.
         {QString(umlautTask).replace(QStringLiteral("\u00FC"), QStringLiteral("\u00C3\u00BC"))},
         {},
         ""},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        QString list;
        ASSERT_NO_FATAL_FAILURE(freshList(row.tasks, row.bytes, &list));
        taskList.setReadEmptyFromLines(false);
        ReportList reports;
        Grid grid;
        {
            sw::test::FakeMessageBox boxes;
            boxes.answerNext(1);
            ASSERT_TRUE(showList(row.tasks, grid, reports));
            EXPECT_EQ(column(grid, row.tasks ? 1 : 0), row.shown);
            QString prompt;
            ASSERT_NO_FATAL_FAILURE(expectDamageSaid(boxes, list, row.bytes, &prompt));
            for (const QString &gone : row.named) {
                EXPECT_EQ(prompt.count(QStringLiteral("\u201E%1\u201C").arg(gone)), 1) << prompt.toStdString();
            }

            ASSERT_TRUE(row.tasks ? saveTaskList(taskList) : saveReportList(reports));
            ASSERT_TRUE(QFile::exists(list)) << "the list file was removed";
            EXPECT_EQ(readBytes(list), row.saved);
            EXPECT_EQ(boxes.calls().size(), 1u);
        }
        // The next start lists what is left and says nothing.
        sw::test::FakeMessageBox again;
        taskList.clear();
        ReportList reread;
        EXPECT_TRUE(row.tasks ? loadTaskList(taskList) : loadReportList(reread, {}));
        EXPECT_TRUE(again.calls().empty()) << again.calls()[0].prompt.toStdString();
    }
}

// A listed report that is there but no regular file (a named pipe in its
// place) is no damage of the list: it stays listed, and nothing is said.
TEST_F(ListGrids, AListedReportThatIsThereButNoRegularFileStaysListed)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString pipe = QFileInfo(reportFile(QStringLiteral("r"))).path() + QStringLiteral("/pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray bytes = "P\tok\t" + pipe.toUtf8() + "\t20261214093000\r\n";
    QString list;
    ASSERT_NO_FATAL_FAILURE(freshList(false, bytes, &list));
    ReportList reports;
    Grid grid;
    sw::test::FakeMessageBox boxes;
    ASSERT_TRUE(showList(false, grid, reports));
    EXPECT_EQ(column(grid, 0), QStringList{QStringLiteral("P")});
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].prompt.toStdString();
}

// "tasks.dat" or "log.dat" replaced by a folder is said as "settings.dat"
// is: one box naming the list, why, and that it is not saved in this
// session; the folder stays as it is.
TEST_F(ListGrids, AListFileReplacedByAFolderIsSaidAndNotSavedOver)
{
    for (const bool tasks : {true, false}) {
        SCOPED_TRACE(tasks ? "tasks.dat" : "log.dat");
        const QString list = tasks ? tasksDat() : logDat();
        ASSERT_TRUE(QDir().mkpath(list + QStringLiteral("/inside")));
        sw::test::FakeMessageBox boxes;
        boxes.answerNext(1);
        ReportList reports;
        EXPECT_FALSE(tasks ? loadTaskList(taskList) : loadReportList(reports, {}));
        ASSERT_EQ(boxes.calls().size(), 1u);
        const QString prompt = boxes.calls()[0].prompt;
        EXPECT_TRUE(prompt.contains(QStringLiteral("\u201E%1\u201C").arg(list))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("Ordner"))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("in dieser Sitzung nicht gespeichert"))) << prompt.toStdString();
        EXPECT_TRUE(QFileInfo(list + QStringLiteral("/inside")).isDir());
    }
}
