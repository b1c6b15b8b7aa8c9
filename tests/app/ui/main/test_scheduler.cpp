// The minute timer of the main window: the processor-load gate, the guards,
// the daily re-arm and the choice of the task to start, first on the decision
// alone with scripted loads and guards, then through the window's own tick
// with the fake clock, the fake CPU times and real task files.

#include "tests/app/ui/common/shownbox.h"
#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskscheduler.h"
#include "environment.h"
#include "fakes.h"
#include "filebytes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <deque>
#include <map>
#include <vector>
#include <optional>

namespace {

const QDate kDay(2026, 12, 14);

QDateTime at(const QDate &day, int h, int m)
{
    return QDateTime(day, QTime(h, m));
}

// A schedule object for a daily task at h:mm that catches up a missed start.
std::shared_ptr<cTaskTime> dailyTask(const QString &file, int h, int m, bool active = true)
{
    auto schedule = std::make_shared<cTimeType>();
    schedule->setTimeType(cTimeType::scheduleDaily);
    schedule->setStartTime(formatTimeWithKey(QTime(h, m)));
    schedule->setRepeat(true);
    auto task = std::make_shared<cTaskTime>();
    task->setName(file);
    task->setTaskTime(schedule);
    task->setFilename(file);
    task->setActive(active);
    return task;
}

// The decision with scripted loads and guards; the start records the file.
class SchedulerDecision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tasks.clear();
        scheduler.cpuGateOn = [this] { return gateOn; };
        scheduler.cpuUsage = [this] {
            if (loads.empty()) {
                ADD_FAILURE() << "load read more often than scripted";
                return 0;
            }
            const int load = loads.front();
            loads.pop_front();
            return load;
        };
        scheduler.holdReason = [this] {
            ++guardChecks;
            return free ? TaskScheduler::Hold::none : TaskScheduler::Hold::run;
        };
        scheduler.startTask = [this](cTaskTime &task) { started.append(task.Filename()); };
        scheduler.reset();
    }
    void TearDown() override { tasks.clear(); }

    void add(const std::shared_ptr<cTaskTime> &task) { ASSERT_TRUE(tasks.addSchedule(task->Name(), task)); }

    sw::test::FakeClock clock{at(kDay, 8, 0)};
    TaskList tasks;
    TaskScheduler scheduler{tasks};
    bool gateOn = false;
    bool free = true;
    std::deque<int> loads;
    int guardChecks = 0;
    QStringList started;
};

} // namespace

TEST_F(SchedulerDecision, LoadGateCountsCalmTicks)
{
    struct Case
    {
        const char *label;
        std::vector<int> loads;
        // Per tick: 1 when the tick got past the gate to the guards.
        std::vector<int> passed;
        std::vector<int> calm;
    };
    const Case cases[] = {
        {"9 per cent is calm; the fifth calm tick and all later ones pass",
         {9, 9, 9, 9, 9, 9, 0},
         {0, 0, 0, 0, 1, 1, 1},
         {1, 2, 3, 4, 5, 5, 5}},
        {"10 per cent resets the count",
         {9, 9, 9, 9, 10, 9, 9, 9, 9, 9},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         {1, 2, 3, 4, 0, 1, 2, 3, 4, 5}},
        {"one busy tick after an open gate closes it for five ticks",
         {0, 0, 0, 0, 0, 55, 3, 3, 3, 3, 3},
         {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
         {1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        scheduler.reset();
        gateOn = true;
        loads.assign(c.loads.begin(), c.loads.end());
        for (size_t i = 0; i < c.loads.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const int before = guardChecks;
            scheduler.tick();
            EXPECT_EQ(guardChecks - before, c.passed[i]);
            EXPECT_EQ(scheduler.cpuCalmTicks(), c.calm[i]);
        }
        EXPECT_TRUE(loads.empty());
    }
}

TEST_F(SchedulerDecision, WithTheGateOffTheLoadIsNotReadAndTheCountStays)
{
    gateOn = false; // a read of the load would fail the test: none is scripted
    add(dailyTask(QStringLiteral("/t/a.md5"), 7, 0));
    EXPECT_TRUE(scheduler.tick());
    EXPECT_EQ(scheduler.cpuCalmTicks(), 0);
    EXPECT_EQ(started, QStringList{QStringLiteral("/t/a.md5")});
}

TEST_F(SchedulerDecision, DueTasksRunBackToBackInInsertionOrderAndInactiveOnesAreNeverAsked)
{
    // Inserted first but switched off: it is due by its time, yet never asked
    // (asking would record the run in lastRun).
    const auto off = dailyTask(QStringLiteral("/t/off.md5"), 7, 0, false);
    const auto late = dailyTask(QStringLiteral("/t/late.md5"), 9, 0);
    const auto second = dailyTask(QStringLiteral("/t/b.md5"), 7, 30);
    const auto first = dailyTask(QStringLiteral("/t/a.md5"), 7, 45);
    for (const auto &task : {off, late, second, first})
        add(task);
    // While the first runs, the second waits for it, named.
    QList<QList<TaskScheduler::Waiting>> waitingAtStart;
    scheduler.startTask = [&](cTaskTime &task) {
        started.append(task.Filename());
        waitingAtStart.append(scheduler.waiting());
    };

    EXPECT_TRUE(scheduler.tick());
    EXPECT_EQ(started, (QStringList{QStringLiteral("/t/b.md5"), QStringLiteral("/t/a.md5")}));
    ASSERT_EQ(waitingAtStart.size(), 2);
    EXPECT_EQ(waitingAtStart[0], (QList<TaskScheduler::Waiting>{
                                     {QStringLiteral("/t/a.md5"), QStringLiteral("/t/a.md5"), TaskScheduler::Hold::run}}));
    EXPECT_TRUE(waitingAtStart[1].isEmpty());
    EXPECT_TRUE(scheduler.waiting().isEmpty());
    EXPECT_FALSE(scheduler.tick());
    EXPECT_EQ(started.size(), 2);
    EXPECT_TRUE(off->lastRun().isEmpty());
    EXPECT_EQ(off->State(), cTaskTime::stateWaiting);

    // The late one comes when its time has come.
    clock.set(at(kDay, 9, 0));
    EXPECT_TRUE(scheduler.tick());
    EXPECT_EQ(started.last(), QStringLiteral("/t/late.md5"));
    EXPECT_TRUE(off->lastRun().isEmpty());
}

TEST_F(SchedulerDecision, GuardsStopTheTickAndTheReArmWaitsForThem)
{
    const auto task = dailyTask(QStringLiteral("/t/a.md5"), 7, 0);
    add(task);
    EXPECT_TRUE(scheduler.tick());
    EXPECT_EQ(task->State(), cTaskTime::stateDone);
    EXPECT_FALSE(scheduler.tick()); // ran today
    EXPECT_EQ(scheduler.lastTaskDate(), QStringLiteral("14.12.2026"));

    // The next day, while something holds the window: no re-arm, no start.
    clock.set(at(kDay.addDays(1), 8, 0));
    free = false;
    EXPECT_FALSE(scheduler.tick());
    EXPECT_EQ(task->State(), cTaskTime::stateDone);
    EXPECT_EQ(scheduler.lastTaskDate(), QStringLiteral("14.12.2026"));

    // Once free, the first tick re-arms and starts it again.
    free = true;
    EXPECT_TRUE(scheduler.tick());
    EXPECT_EQ(scheduler.lastTaskDate(), QStringLiteral("15.12.2026"));
    EXPECT_EQ(started.size(), 2);
    // The same day: no second re-arm, so the task stays done.
    EXPECT_FALSE(scheduler.tick());
    EXPECT_EQ(task->State(), cTaskTime::stateDone);
    EXPECT_EQ(started.size(), 2);
}

TEST_F(SchedulerDecision, ADueTaskHeldByTheLoadGateRunsAtTheFirstTickThroughIt)
{
    // Due at 08:30; the gate is open from 08:24,
    // then the load stays high from 08:25 for 16 ticks and four calm ticks
    // follow: 20 held ticks. The fifth calm tick, at 08:45, passes the gate.
    // A start held over midnight runs, and the new day still gets its own.
    struct Case
    {
        const char *label;
        QTime start;
        QDateTime firstTick;
        std::vector<QDateTime> expectedRuns;
    };
    const QDate next = kDay.addDays(1);
    const Case cases[] = {
        {"08:30", QTime(8, 30), at(kDay, 8, 20), {at(kDay, 8, 45), at(next, 8, 30)}},
        {"23:50, held over midnight", QTime(23, 50), at(kDay, 23, 40), {at(next, 0, 5), at(next, 23, 50)}},
    };
    for (const Case &c : cases) {
        for (const bool repeat : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (repeat ? " with catch-up" : " without catch-up"));
            tasks.clear();
            scheduler.reset();
            gateOn = true;
            started.clear();
            clock.set(c.firstTick);
            const auto task = dailyTask(QStringLiteral("/t/a.md5"), c.start.hour(), c.start.minute());
            task->taskTime()->setRepeat(repeat);
            task->setName(QStringLiteral("A"));
            add(task);
            std::vector<QDateTime> runs;
            int heldTicks = 0;
            bool listedAsWaiting = true;
            for (int i = 0; i < 2 * 24 * 60; ++i) {
                if (i > 0)
                    clock.advanceSeconds(60);
                const bool busy = i >= 5 && i < 21;
                loads.assign({busy ? 60 : 2});
                const int before = guardChecks;
                if (scheduler.tick())
                    runs.push_back(clock.now());
                if (i >= 5 && i < 25) {
                    heldTicks += guardChecks == before;
                    // Due from the start minute on: waiting, for the load.
                    if (i >= 10) {
                        listedAsWaiting = listedAsWaiting && scheduler.waiting().size() == 1
                                          && scheduler.waiting()[0].reason == TaskScheduler::Hold::cpuLoad
                                          && scheduler.waiting()[0].name == QStringLiteral("A");
                    }
                }
            }
            EXPECT_EQ(heldTicks, 20);
            EXPECT_TRUE(listedAsWaiting);
            EXPECT_TRUE(scheduler.waiting().isEmpty());
            EXPECT_EQ(runs, c.expectedRuns);
        }
    }
}

TEST_F(SchedulerDecision, ATaskSwitchedOffOrRemovedLeavesTheWaitingListAtOnce)
{
    const auto a = dailyTask(QStringLiteral("/t/a.md5"), 7, 0);
    const auto b = dailyTask(QStringLiteral("/t/b.md5"), 7, 0);
    add(a);
    add(b);
    free = false;
    EXPECT_FALSE(scheduler.tick());
    ASSERT_EQ(scheduler.waiting().size(), 2);
    a->setActive(false);
    scheduler.refreshWaiting();
    ASSERT_EQ(scheduler.waiting().size(), 1);
    EXPECT_EQ(scheduler.waiting()[0].fileName, QStringLiteral("/t/b.md5"));
    ASSERT_TRUE(tasks.removeTask(QStringLiteral("/t/b.md5")));
    scheduler.refreshWaiting();
    EXPECT_TRUE(scheduler.waiting().isEmpty());
}

TEST_F(SchedulerDecision, TheTaskListTellsTheSchedulerOfTasksSwitchedOffOrRemoved)
{
    const QString fileA = QStringLiteral("/t/a.md5");
    const QString fileB = QStringLiteral("/t/b.md5");
    add(dailyTask(fileA, 7, 0));
    add(dailyTask(fileB, 7, 0));
    tasks.appendRow(TaskListRow{fileA, QStringLiteral("A"), QStringLiteral("20261201080000"), QString(), true});
    free = false;
    EXPECT_FALSE(scheduler.tick());
    ASSERT_EQ(scheduler.waiting().size(), 2);
    // No refreshWaiting: the scheduler observes the list.
    tasks.setActive(tasks.indexOf(fileA), false);
    EXPECT_FALSE(tasks.item(fileA)->Active());
    ASSERT_EQ(scheduler.waiting().size(), 1);
    EXPECT_EQ(scheduler.waiting()[0].fileName, fileB);
    ASSERT_TRUE(tasks.removeTask(fileB));
    EXPECT_TRUE(scheduler.waiting().isEmpty());
}

TEST_F(SchedulerDecision, EachHoldIsNamedForTheWaitingTask)
{
    const auto task = dailyTask(QStringLiteral("/t/a.md5"), 7, 0);
    add(task);
    TaskScheduler::Hold hold = TaskScheduler::Hold::wizard;
    int changes = 0;
    scheduler.waitingChanged = [&] { ++changes; };
    scheduler.holdReason = [&] { return hold; };
    for (const TaskScheduler::Hold h : {TaskScheduler::Hold::wizard, TaskScheduler::Hold::messageBox,
                                        TaskScheduler::Hold::run, TaskScheduler::Hold::window}) {
        hold = h;
        EXPECT_FALSE(scheduler.tick());
        ASSERT_EQ(scheduler.waiting().size(), 1);
        EXPECT_EQ(scheduler.waiting()[0].reason, h);
        EXPECT_EQ(scheduler.waiting()[0].fileName, QStringLiteral("/t/a.md5"));
    }
    EXPECT_EQ(changes, 4);
    // Nothing changed: the list stays.
    scheduler.refreshWaiting();
    EXPECT_EQ(scheduler.waiting().size(), 1);
    EXPECT_EQ(changes, 4);
    hold = TaskScheduler::Hold::none;
    EXPECT_TRUE(scheduler.tick());
    EXPECT_TRUE(scheduler.waiting().isEmpty());
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(started, QStringList{QStringLiteral("/t/a.md5")});
}

namespace {

using sw::test::writeBytes;

class WindowScheduler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_FALSE(msgBoxOpen());
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}});
        QDir().mkpath(programState().settings.tasksFolder());
        taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
        ASSERT_EQ(sw::test::engineCheckFile(root, taskFile), taskFile);
        window = std::make_unique<frmMain>(programState());
        window->load();
        sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(0);
    }
    void TearDown() override
    {
        window.reset();
        sw::test::runPostedEvents();
        sw::test::cleanUpAfterWindow(root);
        openBox.reset();
    }

    std::shared_ptr<cTaskTime> addTask(const QString &file, bool showMessage = false)
    {
        auto task = dailyTask(file, 7, 0);
        task->setShowMessage(showMessage);
        EXPECT_TRUE(window->tasks().addSchedule(file, task));
        return task;
    }
    void expectAtRest()
    {
        EXPECT_FALSE(window->Active());
        EXPECT_FALSE(window->runs().isScheduledRun());
        EXPECT_EQ(window->progressWindow(), nullptr);
        EXPECT_FALSE(window->tray().trayAnimating());
    }

    sw::test::FakeTrayFactory trays;
    sw::test::FakeMessageBox messages;
    sw::test::FakeFileDialogs dialogs;
    sw::test::FakeShell shell;
    sw::test::FakeClock clock{at(kDay, 8, 0)};
    QString root;
    QString taskFile;
    std::unique_ptr<frmMain> window;
    // A message box counted as open while it is set.
    std::optional<OpenBoxScope> openBox;
};

} // namespace

namespace {

// The task file "Backup" of `root` with the schedule `define` gives it, the
// list file that lists it (its schedule as `scheduleText`) as last run on
// the day before at 9:00, and stored options that do not wait for a calm CPU.
void storeTask(const QString &root, const QString &taskFile, const std::function<void(cTimeType &)> &define,
               const QString &scheduleText)
{
    cFileHash engine;
    engine.setFileHeader(programState().texts.checkFileHeader());
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, root, 0, QStringLiteral("*"), true, true);
    task->setName(QStringLiteral("Backup"));
    task->setFilename(taskFile);
    define(*task->startTime());
    engine.setTask(task);
    ASSERT_EQ(engine.HashFile(cFileHash::modusTask), taskFile);
    sw::test::writeBytes(taskListFile(),
                         (formatTaskListLine({true, QStringLiteral("Backup"), scheduleText, taskFile,
                                              dateTimeKey(at(kDay.addDays(-1), 9, 0)), QString()})
                          + QStringLiteral("\r\n"))
                             .toUtf8());
    const QString tasksFolder = programState().settings.defaultTasksFolder();
    MainSettings stored = defaultSettings(tasksFolder);
    stored.chkCPU = 0;
    ASSERT_TRUE(writeSettingsFile(settingsFile(), stored, tasksFolder));
}

// An interval schedule (defined with the other schedule makers below).
std::function<void(cTimeType &)> every(qint32 days, qint16 hours, qint16 minutes, bool repeat);

// The same with a daily start at `startTime` that catches up a missed start.
void storeDailyTask(const QString &root, const QString &taskFile, QTime startTime = QTime(7, 0))
{
    storeTask(
        root, taskFile,
        [startTime](cTimeType &s) {
            s.setTimeType(cTimeType::scheduleDaily);
            s.setStartTime(formatTimeWithKey(startTime));
            s.setRepeat(true);
        },
        QStringLiteral("Täglich um 07:00"));
}

} // namespace

// A task whose stored schedule can never let it run (a hand-edited or
// damaged task file), or that runs after each login in a session the
// program was not started with, is listed like any other, and its row says
// that it will not run and why, whole in the row's tool tip.
TEST_F(WindowScheduler, ATaskThatWillNotRunSaysWhyOnItsRow)
{
    struct Case
    {
        const char *label;
        std::function<void(cTimeType &)> schedule;
        bool autoStarted;
        const char *words; // none: the row shows its schedule alone
    };
    const auto interval = [](qint32 days, qint16 hours, qint16 minutes) { return every(days, hours, minutes, true); };
    const auto kind = [](qint32 type, bool monday = false) {
        return [=](cTimeType &s) {
            s.setTimeType(type);
            s.setStartTime(formatTimeWithKey(QTime(7, 0)));
            s.setRepeat(true);
            s.setMonday(monday);
        };
    };
    const char *shortInterval = "wird nie ausgeführt: sein Intervall ist kürzer als eine Minute";
    const Case cases[] = {
        {"an interval of 0", interval(0, 0, 0), false, shortInterval},
        {"a negative interval", interval(0, 1, -61), false, shortInterval},
        {"an interval of more minutes than 32 bits hold", interval(1491308, 0, 128), false,
         "wird nie ausgeführt: sein Intervall ist zu lang"},
        {"a weekly schedule without a day", kind(cTimeType::scheduleWeekly), false,
         "wird nie ausgeführt: kein Wochentag gewählt"},
        {"after each login, in a session not started with the program", kind(cTimeType::scheduleAtStart), false,
         "wird in dieser Sitzung nicht ausgeführt: das Programm wurde nicht mit der Anmeldung gestartet"},
        {"after each login, in a session started with the program", kind(cTimeType::scheduleAtStart), true, nullptr},
        {"an interval of as many minutes as 32 bits hold", interval(1491308, 0, 127), false, nullptr},
        {"a weekly schedule on Monday", kind(cTimeType::scheduleWeekly, true), false, nullptr},
        {"a daily schedule", kind(cTimeType::scheduleDaily), false, nullptr},
    };
    const QString scheduleText = QStringLiteral("Zeitplan von Hand");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        window.reset();
        sw::test::runPostedEvents();
        programState().settings.setAutoStarted(c.autoStarted);
        ASSERT_NO_FATAL_FAILURE(storeTask(root, taskFile, c.schedule, scheduleText));
        window = std::make_unique<frmMain>(programState());
        window->load();
        window->show();
        tessellink::Grid *grid = window->taskGrid();
        ASSERT_EQ(grid->ItemCount(), 1);
        const QString words = c.words ? QString::fromUtf8(c.words) : QString();
        EXPECT_EQ(grid->CellText(0, 3), words.isEmpty() ? scheduleText : scheduleText + QStringLiteral(" – ") + words);
        const QPoint point(grid->ColLeft(3) + 4, grid->RowTop(0) + 2);
        QHelpEvent help(QEvent::ToolTip, point, grid->mapToGlobal(point));
        QApplication::sendEvent(grid, &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        EXPECT_EQ(tip, words.isEmpty() ? QString() : QStringLiteral("Auftrag \"Backup\" ") + words);
    }
    programState().settings.setAutoStarted(false);
}

TEST_F(WindowScheduler, ATickBeforeTheLaterPagesAreMadeRunsTheTaskTheLoadListed)
{
    // The clock stands at 8:00. The tick comes before the settings page is
    // made, so it can only know the options from the file.
    window.reset();
    sw::test::runPostedEvents();
    ASSERT_NO_FATAL_FAILURE(storeDailyTask(root, taskFile));
    window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_FALSE(window->allPagesBuilt());
    ASSERT_EQ(window->findChild<tessellink::Check *>(QStringLiteral("chkCPU")), nullptr);
    window->tmrTask_Timer();
    const auto listed = window->tasks().item(taskFile);
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->lastRun().isEmpty());
    expectAtRest();
    // The list file keeps the run, and the grid shows the task.
    EXPECT_TRUE(sw::test::readText(taskListFile()).contains(listed->lastRun()));
    ASSERT_EQ(window->taskGrid()->ItemCount(), 1);
    EXPECT_EQ(window->taskGrid()->ItemTag(0), taskFile);
}

TEST_F(WindowScheduler, ARunTheSessionsEndCutShortIsNotTheDaysRun)
{
    // The 7:00 start is caught up at 8:00, and the session ends while its
    // run goes on: the run is cancelled and leaves no report, and the list
    // file keeps the run of the day before, so the next start runs the task.
    window.reset();
    sw::test::runPostedEvents();
    ASSERT_NO_FATAL_FAILURE(storeDailyTask(root, taskFile));
    const QByteArray yesterday = dateTimeKey(at(kDay.addDays(-1), 9, 0)).toUtf8();
    window = std::make_unique<frmMain>(programState());
    window->load();
    bool cutShort = false;
    QObject::connect(window->runs().engine().get(), &cFileHash::Status, window.get(), [&] {
        if (!std::exchange(cutShort, true))
            window->endSession();
    });
    window->tmrTask_Timer();
    ASSERT_TRUE(cutShort) << "the run never reported a step";
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Cancelled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->hasEnded(); }, 5000)) << "the program's end never came";
    const QByteArray listed = sw::test::readBytes(taskListFile());
    EXPECT_TRUE(listed.contains(yesterday)) << listed.constData();
    EXPECT_FALSE(listed.contains(dateKey(kDay).toUtf8())) << listed.constData();
    EXPECT_TRUE(QDir(programState().settings.tasksFolder() + QStringLiteral("/Log")).entryList(QDir::Files).isEmpty());

    // The next start, a minute later.
    window.reset();
    sw::test::runPostedEvents();
    setMessagesUnattended(false);
    clock.advanceSeconds(60);
    window = std::make_unique<frmMain>(programState());
    window->load();
    window->tmrTask_Timer();
    const auto listedTask = window->tasks().item(taskFile);
    ASSERT_TRUE(listedTask);
    EXPECT_EQ(listedTask->lastRun(), dateTimeKey(at(kDay, 8, 1)));
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Done);
    expectAtRest();
}

// A run by hand at 8:00 of a task due daily at 9:00, cut short by the end of
// the session: it is no run, the list file keeps no run of that day, and
// the next start of the program runs the task at 9:00.
TEST_F(WindowScheduler, ARunByHandTheSessionsEndCutShortLeavesTheDaysStart)
{
    window.reset();
    sw::test::runPostedEvents();
    ASSERT_NO_FATAL_FAILURE(storeDailyTask(root, taskFile, QTime(9, 0)));
    window = std::make_unique<frmMain>(programState());
    window->load();
    window->tmrTask_Timer();
    const auto listed = window->tasks().item(taskFile);
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->lastRun().isEmpty());
    bool cutShort = false;
    QObject::connect(window->runs().engine().get(), &cFileHash::Status, window.get(), [&] {
        if (!std::exchange(cutShort, true))
            window->endSession();
    });
    window->startTaskRun(taskFile);
    ASSERT_TRUE(cutShort) << "the run never reported a step";
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Cancelled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->hasEnded(); }, 5000)) << "the program's end never came";
    const QByteArray stored = sw::test::readBytes(taskListFile());
    EXPECT_FALSE(stored.contains(dateKey(kDay).toUtf8())) << stored.constData();

    window.reset();
    sw::test::runPostedEvents();
    setMessagesUnattended(false);
    clock.set(at(kDay, 9, 0).addSecs(30));
    window = std::make_unique<frmMain>(programState());
    window->load();
    window->tmrTask_Timer();
    const auto again = window->tasks().item(taskFile);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->lastRun(), dateTimeKey(at(kDay, 9, 0).addSecs(30)));
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Done);
    expectAtRest();
}

// Only the program's end takes a run back: a scheduled run the user stops
// is the day's run, and the next tick does not start the task again.
TEST_F(WindowScheduler, ARunTheUserStopsIsTheDaysRun)
{
    window.reset();
    sw::test::runPostedEvents();
    ASSERT_NO_FATAL_FAILURE(storeDailyTask(root, taskFile));
    window = std::make_unique<frmMain>(programState());
    window->load();
    // The stop button's effect, at the run's first step.
    bool stopped = false;
    const auto stop = QObject::connect(window->runs().engine().get(), &cFileHash::Status, window.get(), [&] {
        if (!std::exchange(stopped, true))
            window->Hash()->setCancel(true);
    });
    window->tmrTask_Timer();
    QObject::disconnect(stop);
    ASSERT_TRUE(stopped) << "the run never reported a step";
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Cancelled);
    const auto listed = window->tasks().item(taskFile);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->lastRun(), dateTimeKey(at(kDay, 8, 0)));

    // The next tick, a minute later, starts nothing.
    clock.advanceSeconds(60);
    window->tmrTask_Timer();
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Cancelled);
    EXPECT_EQ(listed->lastRun(), dateTimeKey(at(kDay, 8, 0)));
    expectAtRest();
}

TEST_F(WindowScheduler, EachGuardKeepsTheDueTaskUnasked)
{
    QWidget wizard;
    window->setTaskWizard(&wizard);
    struct Case
    {
        const char *label;
        std::function<void(bool)> hold;
    };
    const Case cases[] = {
        {"a run is active", [&](bool on) { window->runs().holdBusy(on); }},
        {"a scheduled run is being prepared",
         [&](bool on) {
             on ? void(window->runs().prepare(RunRequest::from(RunRequest::Origin::scheduler, taskFile)))
                : window->runs().dropPrepared();
         }},
        {"the window is disabled", [&](bool on) { window->setEnabled(!on); }},
        {"the task wizard is open", [&](bool on) { wizard.setVisible(on); }},
        {"a message box is open", [&](bool on) { on ? void(openBox.emplace()) : openBox.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        window->tasks().clear();
        const auto task = addTask(taskFile);
        c.hold(true);
        window->tmrTask_Timer();
        EXPECT_TRUE(task->lastRun().isEmpty());
        EXPECT_EQ(task->State(), cTaskTime::stateWaiting);
        c.hold(false);
        window->tmrTask_Timer();
        EXPECT_FALSE(task->lastRun().isEmpty());
        expectAtRest();
    }
}

TEST_F(WindowScheduler, TheFifthCalmTickRunsTheTaskWhichEndsThroughTheEpilogue)
{
    sw::test::FakeCpuTimes cpu;
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(1);
    const auto task = addTask(taskFile, true);
    // 2 per cent between readings; the first reading only sets the start.
    for (quint64 i = 0; i < 5; ++i)
        cpu.push(2 * i, 100 * i);
    for (int tick = 1; tick <= 4; ++tick)
        window->tmrTask_Timer();
    EXPECT_TRUE(task->lastRun().isEmpty());
    EXPECT_EQ(window->scheduler().cpuCalmTicks(), 4);

    window->tmrTask_Timer();
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261214080000"));
    EXPECT_EQ(task->State(), cTaskTime::stateDone);
    EXPECT_FALSE(window->runs().lastRequest().isPageRun());
    EXPECT_TRUE(window->runs().lastRequest().showMessage);
    // Nothing changed, so the scheduled run leaves no report and asks nothing.
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_TRUE(QDir(programState().settings.tasksFolder() + QStringLiteral("/Log")).entryList(QDir::Files).isEmpty());
    expectAtRest();
}

TEST_F(WindowScheduler, AWaitingTaskIsNamedInTheTrayToolTipAndOnItsRow)
{
    sw::test::FakeCpuTimes cpu;
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(1);
    const auto task = addTask(taskFile);
    task->setName(QStringLiteral("Sicherung"));
    const QString schedule = QStringLiteral("Täglich um 07:00");
    window->tasks().appendRow({taskFile, QStringLiteral("Sicherung"), QStringLiteral("20261201090000"), schedule, true});
    ASSERT_EQ(window->taskGrid()->ItemCount(), 1);
    const qint32 row = 0;
    ASSERT_EQ(window->taskGrid()->ItemTag(row), taskFile);
    // The schedule column of the row, as the grid paints it.
    const auto rowText = [&] { return window->taskGrid()->CellText(row, 3); };
    EXPECT_EQ(rowText(), schedule);
    ASSERT_EQ(trays.created().size(), 1u);
    sw::test::FakeTray *tray = trays.created()[0];

    // The first reading only sets the start; the second finds 15 per cent.
    cpu.push(0, 0);
    cpu.push(15, 100);
    for (int tick = 0; tick < 2; ++tick)
        window->tmrTask_Timer();
    const QString waits = QStringLiteral("Auftrag \"Sicherung\" wartet auf geringe CPU-Auslastung");
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Sumwright\r\n") + waits);
    EXPECT_EQ(window->tasksPage()->taskRowToolTip(row), waits);
    // The row's own text says it after the schedule.
    const QString waitingRow = schedule + QStringLiteral(" – wartet auf geringe CPU-Auslastung");
    EXPECT_EQ(rowText(), waitingRow);
    EXPECT_TRUE(task->lastRun().isEmpty());
    // A new schedule text keeps the words while the task waits.
    window->tasks().setRowTexts(0, QStringLiteral("Sicherung"), QStringLiteral("Täglich um 07:30"));
    EXPECT_EQ(rowText(), QStringLiteral("Täglich um 07:30 – wartet auf geringe CPU-Auslastung"));
    window->tasks().setRowTexts(0, QStringLiteral("Sicherung"), schedule);

    // Idle from now on (the mean of the readings falls to 8 per cent at
    // once): the fifth calm tick runs it, and the text goes.
    for (quint64 i = 2; i < 6; ++i)
        cpu.push(15, 100 * i);
    for (int tick = 0; tick < 4; ++tick)
        window->tmrTask_Timer();
    EXPECT_TRUE(task->lastRun().isEmpty());
    EXPECT_EQ(window->tasksPage()->taskRowToolTip(row), waits);
    EXPECT_EQ(rowText(), waitingRow);
    cpu.push(15, 600);
    window->tmrTask_Timer();
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261214080000"));
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Sumwright"));
    EXPECT_TRUE(window->tasksPage()->taskRowToolTip(row).isEmpty());
    EXPECT_EQ(rowText(), schedule);
    expectAtRest();
}

TEST_F(WindowScheduler, WithMessagesOffTheRunAsksForNoPopup)
{
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkNoMessage"))->setValue(1);
    const auto task = addTask(taskFile, true);
    window->tmrTask_Timer();
    EXPECT_FALSE(task->lastRun().isEmpty());
    EXPECT_FALSE(window->runs().lastRequest().showMessage);
    expectAtRest();
}

TEST_F(WindowScheduler, RunsThatFailOrNeverStartLeaveTheSchedulerWorking)
{
    // A plain check file that is not there: the folder question for its own
    // folder is cancelled, so no run starts at all.
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCustomFolder"))->setValue(1);
    const auto refused = addTask(root + QStringLiteral("/refused.md5"));
    dialogs.answerFolder(QString());
    window->tmrTask_Timer();
    EXPECT_FALSE(refused->lastRun().isEmpty());
    EXPECT_EQ(dialogs.calls().size(), 1u);
    expectAtRest();

    // A run over a file that is no check file ends with its message.
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCustomFolder"))->setValue(0);
    const QString bad = root + QStringLiteral("/bad.md5");
    writeBytes(bad, "this is no check file\r\n");
    const auto invalid = addTask(bad);
    messages.answerNext(1);
    window->tmrTask_Timer();
    EXPECT_FALSE(invalid->lastRun().isEmpty());
    ASSERT_EQ(messages.calls().size(), 1u);
    expectAtRest();

    // The next due task still starts.
    const auto good = addTask(taskFile);
    window->tmrTask_Timer();
    EXPECT_EQ(good->State(), cTaskTime::stateDone);
    EXPECT_FALSE(good->lastRun().isEmpty());
    expectAtRest();
}

TEST_F(WindowScheduler, TheTrayToolTipNamesEveryWaitingTaskOrCountsTheRestWithinItsLimit)
{
    // Four tasks held by an open message box; what the tray shows.
    struct Case
    {
        const char *label;
        QStringList names;
        QString expected; // empty: checked by its parts
    };
    const Case cases[] = {
        {"short names: all four on one line",
         {QStringLiteral("Fotos"), QStringLiteral("Musik"), QStringLiteral("Texte"), QStringLiteral("Post")},
         QStringLiteral("Sumwright\r\nAufträge \"Fotos\", \"Musik\", \"Texte\" und \"Post\" warten auf das "
                        "Schließen einer Meldung")},
        {"one left over is counted as one",
         {QStringLiteral("Fotos 2025"), QStringLiteral("Musiksammlung"), QStringLiteral("Steuer"),
          QStringLiteral("Projekte der Firma Beispiel")},
         QStringLiteral("Sumwright\r\nAufträge \"Fotos 2025\", \"Musiksammlung\", \"Steuer\" und ein weiterer "
                        "warten auf das Schließen einer Meldung")},
        {"long names: shortened, the rest counted",
         {QStringLiteral("Urlaubsfotos 2025, alle Kameras"), QStringLiteral("Musiksammlung im Wohnzimmer"),
          QStringLiteral("Projektordner der Firma Beispiel"), QStringLiteral("Steuerunterlagen aller Jahre")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        window->tasks().clear();
        for (int i = 0; i < 4; ++i) {
            // All of them run once the box is closed.
            const QString file = i == 0 ? taskFile : root + QStringLiteral("/task%1.md5").arg(i);
            if (i > 0) {
                ASSERT_EQ(sw::test::engineCheckFile(root, file), file);
            }
            const auto task = addTask(file);
            task->setName(c.names[i]);
        }
        openBox.emplace();
        window->tmrTask_Timer();
        ASSERT_EQ(window->scheduler().waiting().size(), 4);
        const QString tip = trays.created()[0]->toolTip();
        EXPECT_LE(tip.size(), 127);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(tip, c.expected);
        } else {
            // Each task is named (maybe shortened) or counted, none twice.
            const QStringList lines = tip.split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[0], QStringLiteral("Sumwright"));
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Aufträge \""))) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" warten auf das Schließen einer Meldung")));
            int named = 0;
            for (const QString &name : c.names)
                named += lines[1].contains(QLatin1Char('"') + name.left(10));
            const QRegularExpressionMatch more =
                QRegularExpression(QStringLiteral(" und (\\d+) weitere warten")).match(lines[1]);
            ASSERT_TRUE(more.hasMatch()) << lines[1].toStdString();
            EXPECT_GE(named, 1);
            EXPECT_EQ(named + more.captured(1).toInt(), 4);
        }
        // The box closes: the tasks run one after the other, and the tip
        // names none any more.
        openBox.reset();
        window->tmrTask_Timer();
        EXPECT_TRUE(window->scheduler().waiting().isEmpty());
        EXPECT_EQ(trays.created()[0]->toolTip(), QStringLiteral("Sumwright"));
    }
}

TEST_F(WindowScheduler, TasksThatComeDueDuringAScheduledRunAreShownAsWaiting)
{
    // The scheduler's own timer starts the run; while it runs, the event loop
    // goes on (as the engine's yields let it) and the timer keeps ticking.
    const auto first = addTask(taskFile);
    first->setName(QStringLiteral("Sicherung"));
    const QString secondFile = root + QStringLiteral("/second.md5");
    ASSERT_EQ(sw::test::engineCheckFile(root, secondFile), secondFile);
    const auto second = addTask(secondFile);
    second->setName(QStringLiteral("Fotos"));
    auto *timer = sw::test::allPages(*window).findChild<QTimer *>(QStringLiteral("tmrTask"));
    ASSERT_TRUE(timer);
    timer->setInterval(0);
    int yields = 0;
    bool heldDuringRun = false;
    const auto connection = QObject::connect(
        window->runs().engine().get(), &cFileHash::Status, [&] {
            if (yields > 0)
                return;
            ++yields;
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            heldDuringRun = window->Active() && window->scheduler().waiting().size() == 1;
            timer->stop();
        });
    for (int i = 0; i < 20 && first->lastRun().isEmpty(); ++i)
        QCoreApplication::processEvents();
    timer->stop();
    QObject::disconnect(connection);
    ASSERT_EQ(yields, 1);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_FALSE(first->lastRun().isEmpty());
    // The end of the first run started the second at once: the timer had
    // been stopped during the first.
    EXPECT_FALSE(second->lastRun().isEmpty());
    const QStringList &tips = trays.created()[0]->requests();
    EXPECT_TRUE(tips.contains(QStringLiteral(
        "tip:Hash-Werte berechnen...\r\nAuftrag \"Fotos\" wartet auf das Ende des laufenden Vorgangs")))
        << tips.join(QLatin1Char('|')).toStdString();
    expectAtRest();
    EXPECT_TRUE(window->scheduler().waiting().isEmpty());
    EXPECT_EQ(trays.created()[0]->toolTip(), QStringLiteral("Sumwright"));
}

TEST_F(WindowScheduler, ATaskThatWaitsNoMoreLeavesTheTrayToolTip)
{
    // Two tasks wait for an open box; one of them gets a new schedule
    // object (the wizard saved it), which waits for nothing.
    const auto first = addTask(taskFile);
    first->setName(QStringLiteral("Fotos"));
    const QString secondFile = root + QStringLiteral("/second.md5");
    const auto second = addTask(secondFile);
    second->setName(QStringLiteral("Musik"));
    openBox.emplace();
    window->tmrTask_Timer();
    EXPECT_EQ(trays.created()[0]->toolTip(),
              QStringLiteral("Sumwright\r\nAuftrag \"Fotos\" wartet auf das Schließen einer Meldung\r\nAuftrag "
                             "\"Musik\" wartet auf das Schließen einer Meldung"));
    auto fresh = dailyTask(secondFile, 23, 0);
    fresh->setName(QStringLiteral("Musik"));
    window->tasks().replaceSchedule(secondFile, fresh);
    EXPECT_EQ(trays.created()[0]->toolTip(),
              QStringLiteral("Sumwright\r\nAuftrag \"Fotos\" wartet auf das Schließen einer Meldung"));
    window->tasks().removeTask(taskFile);
    EXPECT_EQ(trays.created()[0]->toolTip(), QStringLiteral("Sumwright"));
}

TEST_F(WindowScheduler, NoTaskStartsAfterTheEndWasAskedForDuringARun)
{
    // Two due tasks; the tray's end is chosen during the first run, which
    // the end cuts short: neither is recorded as run (the first's start is
    // still owed), the second is not started, and the program ends.
    const auto first = addTask(taskFile);
    const QString secondFile = root + QStringLiteral("/second.md5");
    ASSERT_EQ(sw::test::engineCheckFile(root, secondFile), secondFile);
    const auto second = addTask(secondFile);
    QAction *end = window->tray().trayMenu()->findChild<QAction *>(QStringLiteral("mnuEnd"));
    ASSERT_TRUE(end);
    bool asked = false;
    const auto connection = QObject::connect(window->runs().engine().get(), &cFileHash::Status, [&] {
        if (!asked)
            end->trigger();
        asked = true;
    });
    window->tmrTask_Timer();
    QObject::disconnect(connection);
    ASSERT_TRUE(asked);
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Cancelled);
    EXPECT_TRUE(first->lastRun().isEmpty());
    EXPECT_TRUE(second->lastRun().isEmpty());
    sw::test::runPostedEvents();
    EXPECT_TRUE(window->hasEnded());
}

namespace {

std::shared_ptr<cTaskTime> scheduled(const QString &file, const std::function<void(cTimeType &)> &define,
                                     const QString &creation = {}, const QString &lastRun = {})
{
    auto schedule = std::make_shared<cTimeType>();
    define(*schedule);
    auto task = std::make_shared<cTaskTime>();
    task->setName(file);
    task->setCreationDate(creation);
    task->setTaskTime(schedule);
    task->setFilename(file);
    task->setActive(true);
    task->setLastRun(lastRun);
    return task;
}

std::function<void(cTimeType &)> atTime(qint32 type, int h, int m, bool repeat, std::vector<int> weekdays = {},
                                        QDate day = {})
{
    return [=](cTimeType &s) {
        s.setTimeType(type);
        s.setStartTime(formatTimeWithKey(QTime(h, m)));
        if (day.isValid())
            s.setStartDate(formatDateWithKey(day));
        s.setRepeat(repeat);
        for (const int d : weekdays) {
            switch (d) {
            case 1: s.setMonday(true); break;
            case 2: s.setTuesday(true); break;
            case 4: s.setThursday(true); break;
            default: break;
            }
        }
    };
}

std::function<void(cTimeType &)> every(qint32 days, qint16 hours, qint16 minutes, bool repeat)
{
    return [=](cTimeType &s) {
        s.setTimeType(cTimeType::scheduleInterval);
        s.setDays(days);
        s.setHours(hours);
        s.setMinutes(minutes);
        s.setRepeat(repeat);
    };
}

} // namespace

TEST_F(SchedulerDecision, ThreeWeeksWithPausedTicksRunEverySlotOnce)
{
    // Three weeks of minute ticks (at :29 of each minute) from Monday
    // 30 November 2026, 08:00, with the process paused now and then so that
    // a tick comes late into the minute of a due slot and the next one on
    // the timer's beat falls into the same minute. Every kind of schedule,
    // with and without catch-up; each run stamps the task's last run as the
    // verify page does.
    const QDate first(2026, 11, 30);
    const QDateTime begin(first, QTime(8, 0, 29));
    const QDateTime end = begin.addDays(21);
    const auto day = [&](int n, int h, int m, int s = 0) { return QDateTime(first.addDays(n), QTime(h, m, s)); };
    clock.set(begin); // the tasks are loaded and armed at the start
    struct Kind
    {
        QString file;
        std::shared_ptr<cTaskTime> task;
        std::vector<QDateTime> due; // empty: checked by its gaps
        int early;                    // seconds a run may come before its slot
        int late;                     // and after it
    };
    const QString created = dateTimeKey(day(-2, 13, 15));
    std::vector<Kind> kinds;
    kinds.reserve(16);
    const auto kind = [&](const char *file, std::shared_ptr<cTaskTime> task, int early, int late) {
        kinds.push_back({QLatin1String(file), std::move(task), {}, early, late});
        return &kinds.back().due;
    };
    // Intervals from the reference 28 November 13:15.
    {
        auto *due = kind("/t/every30.md5", scheduled(QStringLiteral("/t/every30.md5"), every(0, 0, 30, false),
                                                        dateTimeKey(day(-2, 13, 7))),
                           0, 240);
        // The slot at 10:07 on day 16 passes while the process stands still
        // (10:05 to 10:09:40): without catch-up it is not made up.
        for (QDateTime s = day(-2, 13, 7); s < end; s = s.addSecs(30 * 60))
            if (s >= begin && s != day(16, 10, 7))
                due->push_back(s);
    }
    kind("/t/every30c.md5", scheduled(QStringLiteral("/t/every30c.md5"), every(0, 0, 30, true)), 0, 0);
    {
        auto *due = kind("/t/every2d.md5",
                           scheduled(QStringLiteral("/t/every2d.md5"), every(2, 0, 0, false), created), 0, 60);
        for (QDateTime s = day(-2, 13, 15); s < end; s = s.addDays(2))
            if (s >= begin)
                due->push_back(s);
    }
    // Daily at midnight without catch-up: the window starts at midnight.
    {
        auto *due = kind("/t/midnight.md5",
                           scheduled(QStringLiteral("/t/midnight.md5"),
                                     atTime(cTimeType::scheduleDaily, 0, 0, false)),
                           0, 120);
        for (int n = 1; n <= 21; ++n)
            due->push_back(day(n, 0, 0));
    }
    {
        auto *due = kind("/t/midnightc.md5",
                           scheduled(QStringLiteral("/t/midnightc.md5"), atTime(cTimeType::scheduleDaily, 0, 0, true),
                                     {}, dateTimeKey(day(0, 0, 0, 31))),
                           0, 120);
        for (int n = 1; n <= 21; ++n)
            due->push_back(day(n, 0, 0));
    }
    {
        auto *due = kind("/t/morning.md5",
                           scheduled(QStringLiteral("/t/morning.md5"), atTime(cTimeType::scheduleDaily, 8, 30, false)),
                           0, 120);
        for (int n = 0; n < 21; ++n)
            due->push_back(day(n, 8, 30));
    }
    // Weekly: Monday and Thursday at noon with catch-up, Tuesday 23:59 without.
    {
        auto *due = kind("/t/monthu.md5",
                           scheduled(QStringLiteral("/t/monthu.md5"),
                                     atTime(cTimeType::scheduleWeekly, 12, 0, true, {1, 4})),
                           0, 120);
        for (int n = 0; n < 21; ++n)
            if (first.addDays(n).dayOfWeek() == 1 || first.addDays(n).dayOfWeek() == 4)
                due->push_back(day(n, 12, 0));
    }
    {
        auto *due = kind("/t/tuesday.md5",
                           scheduled(QStringLiteral("/t/tuesday.md5"),
                                     atTime(cTimeType::scheduleWeekly, 23, 59, false, {2})),
                           0, 120);
        for (int n = 0; n < 21; ++n)
            if (first.addDays(n).dayOfWeek() == 2)
                due->push_back(day(n, 23, 59));
    }
    // Once, on day 10 without and on day 12 with catch-up; after logon.
    kind("/t/once.md5",
         scheduled(QStringLiteral("/t/once.md5"),
                   atTime(cTimeType::scheduleOnce, 12, 0, false, {}, first.addDays(10))),
         0, 120)
        ->push_back(day(10, 12, 0));
    kind("/t/oncec.md5",
         scheduled(QStringLiteral("/t/oncec.md5"), atTime(cTimeType::scheduleOnce, 6, 0, true, {}, first.addDays(12))),
         0, 120)
        ->push_back(day(12, 6, 0));
    {
        kind("/t/logon.md5", scheduled(QStringLiteral("/t/logon.md5"), [](cTimeType &s) {
                 s.setTimeType(cTimeType::scheduleAtStart);
             }),
             0, 0)
            ->push_back(begin);
    }

    for (const Kind &k : kinds)
        add(k.task);
    scheduler.reset();
    std::map<QString, std::vector<QDateTime>> runs;
    scheduler.startTask = [&](cTaskTime &task) {
        runs[task.Filename()].push_back(clock.now());
        task.setLastRun(dateTimeKey(clock.now()));
    };

    // The pauses: from the first moment the process stands still to the
    // moment it goes on, where the late tick comes; the timer's regular beat
    // (at :29) goes on after it.
    const std::vector<std::pair<QDateTime, QDateTime>> pauses{
        {day(1, 10, 6, 20), day(1, 10, 7, 10)},   // the late tick and the next one share the slot 10:07
        {day(4, 13, 14, 20), day(4, 13, 15, 10)}, // the same for the two-day slot
        {day(2, 23, 58, 20), day(2, 23, 59, 10)}, // up to the minute before midnight's window
        {day(8, 23, 58, 20), day(8, 23, 59, 10)}, // Tuesday 23:59 and midnight
        {day(9, 23, 59, 20), day(10, 0, 0, 10)},  // late into midnight itself
        {day(10, 8, 29, 20), day(10, 8, 30, 10)}, // into the morning's start
        {day(14, 8, 28, 0), day(14, 8, 31, 1)},   // over the start of the morning's window
        {day(10, 11, 59, 20), day(10, 12, 0, 10)}, // into the one-time start
        {day(14, 11, 59, 20), day(14, 12, 0, 10)}, // weekly noon, Monday
        {day(16, 10, 5, 0), day(16, 10, 9, 40)},  // over an interval slot, which is not made up
    };
    int ticks = 0;
    for (QDateTime regular = begin; regular < end; regular = regular.addSecs(60)) {
        bool standing = false;
        for (const auto &[stop, resume] : pauses)
            standing = standing || (regular >= stop && regular < resume);
        for (const auto &[stop, resume] : pauses) {
            // The late tick, just before the first regular one after the pause.
            if (regular > resume && regular.addSecs(-60) <= resume) {
                clock.set(resume);
                scheduler.tick();
                ++ticks;
            }
        }
        if (standing)
            continue;
        clock.set(regular);
        scheduler.tick();
        ++ticks;
    }
    EXPECT_GT(ticks, 21 * 24 * 60 - 20);

    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.file.toStdString());
        const std::vector<QDateTime> &ran = runs[k.file];
        if (k.due.empty()) {
            // Counted from the last run: the first tick, then one run per
            // 30 minutes, never two in one.
            ASSERT_FALSE(ran.empty());
            EXPECT_EQ(ran.front(), begin);
            for (size_t i = 1; i < ran.size(); ++i) {
                const qint64 gap = ran[i - 1].secsTo(ran[i]);
                EXPECT_GE(gap, 29 * 60 + 10) << ran[i].toString(Qt::ISODate).toStdString();
                EXPECT_LE(gap, 32 * 60) << ran[i].toString(Qt::ISODate).toStdString();
            }
            EXPECT_GE(ran.size(), size_t(21 * 48 * 30 / 32));
            continue;
        }
        ASSERT_EQ(ran.size(), k.due.size());
        for (size_t i = 0; i < ran.size(); ++i) {
            const qint64 offset = k.due[i].secsTo(ran[i]);
            EXPECT_GE(offset, -k.early) << k.due[i].toString(Qt::ISODate).toStdString();
            EXPECT_LE(offset, k.late + 60) << k.due[i].toString(Qt::ISODate).toStdString();
        }
    }
}

namespace {

// The timer's beat on the fake clock: a tick every 60 real seconds from the
// first moment on, and runs that take time. A run stamps its task's last run
// (as a task run does) and lasts `runSeconds`; the ticks that fall into it
// come while it runs, held by it, as the timer's ticks come in the run's
// event loop. Once the time given to pass() is over, no further run starts
// (more work than time would otherwise run on for ever).
class Timeline
{
public:
    // The first tick comes `firstTickAfter` seconds after the start, as the
    // program's comes a minute after it started.
    Timeline(sw::test::FakeClock &clock, TaskScheduler &scheduler, int runSeconds, qint64 firstTickAfter = 0)
        : m_clock(clock)
        , m_scheduler(scheduler)
        , m_runSeconds(runSeconds)
        , m_nextTick(firstTickAfter)
    {
        scheduler.holdReason = [this] {
            if (m_running)
                return TaskScheduler::Hold::run;
            return m_real > m_end ? TaskScheduler::Hold::window : TaskScheduler::Hold::none;
        };
        scheduler.startTask = [this](cTaskTime &task) {
            EXPECT_FALSE(m_running) << "a run started inside a run";
            runs[task.Filename()].push_back(m_clock.now());
            task.setLastRun(dateTimeKey(m_clock.now()));
            m_running = true;
            passTo(m_real + m_runSeconds);
            m_running = false;
        };
    }

    // Real time passes by `seconds`, with the ticks that come meanwhile.
    void pass(qint64 seconds)
    {
        m_end = m_real + seconds;
        passTo(m_end);
    }
    // The program stands still for `seconds` (paused), or the machine sleeps
    // (suspended): no tick meanwhile; the tick that fell into it comes at
    // once after it, and the beat goes on from there.
    void standStill(qint64 seconds, bool suspend)
    {
        if (suspend)
            m_clock.suspend(seconds);
        else
            m_clock.advanceSeconds(seconds);
        m_real += seconds;
        m_end = m_real;
        if (m_nextTick <= m_real)
            m_nextTick = m_real;
        passTo(m_real);
    }
    // The time of day is set by `seconds` by hand; the beat goes on.
    void setClock(qint64 seconds) { m_clock.changeClock(m_clock.now().addSecs(seconds)); }

    // The runs of each task file, by the clock's time.
    std::map<QString, std::vector<QDateTime>> runs;

private:
    void passTo(qint64 until)
    {
        while (m_nextTick <= until) {
            m_clock.advanceSeconds(m_nextTick - m_real);
            m_real = m_nextTick;
            m_nextTick += 60;
            m_scheduler.tick();
        }
        if (until > m_real) {
            m_clock.advanceSeconds(until - m_real);
            m_real = until;
        }
    }

    sw::test::FakeClock &m_clock;
    TaskScheduler &m_scheduler;
    const int m_runSeconds;
    qint64 m_real = 0;
    qint64 m_nextTick;
    qint64 m_end = 0;
    bool m_running = false;
};

} // namespace

TEST_F(SchedulerDecision, EveryDueTaskRunsInItsTurnWhenMoreAreDueThanOneAMinute)
{
    // Twelve tasks every 5 minutes (slots from 07:55 on), a day of ticks at
    // :30. With runs of 20 s every slot of every task runs once, in the slot;
    // with runs of 30 s more is due than can run (ten runs per slot), a run
    // that ends up in the next slot answers that one too, and each task
    // still runs in its turn, never more than two slots apart.
    for (const int runSeconds : {20, 30}) {
        SCOPED_TRACE(runSeconds);
        tasks.clear();
        clock.set(at(kDay, 8, 0).addSecs(30));
        QStringList files;
        for (int i = 1; i <= 12; ++i) {
            files << QStringLiteral("/t/every5-%1.md5").arg(i, 2, 10, QLatin1Char('0'));
            add(scheduled(files.last(), every(0, 0, 5, false), dateTimeKey(at(kDay, 7, 55))));
        }
        scheduler.reset();
        Timeline timeline(clock, scheduler, runSeconds);
        timeline.pass(24 * 3600 - 31);
        for (const QString &file : std::as_const(files)) {
            SCOPED_TRACE(file.toStdString());
            const std::vector<QDateTime> &ran = timeline.runs[file];
            if (runSeconds == 20) {
                ASSERT_EQ(ran.size(), size_t(24 * 12));
                for (size_t k = 0; k < ran.size(); ++k) {
                    const QDateTime slot = at(kDay, 8, 0).addSecs(qint64(k) * 300);
                    EXPECT_TRUE(ran[k] >= slot && ran[k] < slot.addSecs(300)) << ran[k].toString().toStdString();
                }
            } else {
                ASSERT_GE(ran.size(), size_t(24 * 6 - 1));
                for (size_t k = 1; k < ran.size(); ++k)
                    EXPECT_LE(ran[k - 1].secsTo(ran[k]), 600) << ran[k].toString().toStdString();
            }
        }
        EXPECT_LE(scheduler.waiting().size(), 12);
    }

    // Two hundred tasks due at 10:00, runs of 3 s: all of them once, back to
    // back in list order, none before 10:00.
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "200 at 10:00 with catch-up" : "200 at 10:00 without catch-up");
        tasks.clear();
        clock.set(at(kDay, 9, 58).addSecs(30));
        QStringList names;
        for (int i = 1; i <= 200; ++i) {
            names << QStringLiteral("/t/ten-%1.md5").arg(i, 3, 10, QLatin1Char('0'));
            add(scheduled(names.last(), atTime(cTimeType::scheduleDaily, 10, 0, repeat)));
        }
        scheduler.reset();
        Timeline timeline(clock, scheduler, 3);
        timeline.pass(2 * 3600);
        const QDateTime first = at(kDay, 10, 0).addSecs(30);
        for (int i = 0; i < 200; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const std::vector<QDateTime> &ran = timeline.runs[names[i]];
            ASSERT_EQ(ran.size(), 1u);
            EXPECT_EQ(ran[0], first.addSecs(3 * i)) << ran[0].toString().toStdString();
        }
    }
}

TEST_F(SchedulerDecision, AStartOfTheNewDayHeldByARunOverMidnightRunsAfterIt)
{
    // Daily at 00:00 without catch-up, run yesterday: done for today until
    // the re-arm, which waits while a run holds the ticks from 23:58 to
    // 00:05. The new day's start is held all the same and runs after it.
    clock.set(at(kDay, 0, 0).addSecs(30));
    const auto task = scheduled(QStringLiteral("/t/midnight.md5"), atTime(cTimeType::scheduleDaily, 0, 0, false));
    add(task);
    ASSERT_TRUE(scheduler.tick());
    ASSERT_EQ(task->State(), cTaskTime::stateDone);
    started.clear();
    clock.set(at(kDay, 23, 57));
    for (int minute = 0; minute < 12; ++minute) {
        free = minute < 1 || minute > 8;
        scheduler.tick();
        if (minute == 5) {
            ASSERT_EQ(scheduler.waiting().size(), 1);
            EXPECT_EQ(scheduler.waiting()[0].reason, TaskScheduler::Hold::run);
        }
        clock.advanceSeconds(60);
    }
    EXPECT_EQ(started, QStringList{QStringLiteral("/t/midnight.md5")});
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261215000600"));
}

TEST_F(SchedulerDecision, AStartThatRanWithoutItsStampLeavesALaterRunByHandItsOwnDay)
{
    // The scheduled start at 07:00 runs, but its run stamps nothing (it was
    // refused). The next morning at 06:00 the task is run by hand: that run
    // is the day's run, so the 07:00 start of that day does not run again.
    clock.set(at(kDay, 7, 0).addSecs(30));
    const auto task = dailyTask(QStringLiteral("/t/a.md5"), 7, 0);
    add(task);
    EXPECT_TRUE(scheduler.tick());
    clock.set(at(kDay.addDays(1), 6, 0));
    task->setLastRun(dateTimeKey(clock.now()));
    clock.set(at(kDay.addDays(1), 7, 0).addSecs(30));
    EXPECT_FALSE(scheduler.tick());
    EXPECT_EQ(started, QStringList{QStringLiteral("/t/a.md5")});
}

TEST(WaitingSummary, TextsAtTheirLimitsStayWhole)
{
    // Two tasks that wait for a box: each on a line of its own as long as
    // that fits the limit exactly; else one line for both, whose names (of
    // exactly the 40 characters of room a name has first) stay whole.
    using Hold = TaskScheduler::Hold;
    const QString a(40, QLatin1Char('a'));
    const QString b(40, QLatin1Char('b'));
    const QList<TaskScheduler::Waiting> waiting{{a, QStringLiteral("/t/a.md5"), Hold::messageBox},
                                                {b, QStringLiteral("/t/b.md5"), Hold::messageBox}};
    const QString each = QStringLiteral("Sumwright\r\nAuftrag \"") + a
                         + QStringLiteral("\" wartet auf das Schließen einer Meldung\r\nAuftrag \"") + b
                         + QStringLiteral("\" wartet auf das Schließen einer Meldung");
    const QString both = QStringLiteral("Sumwright\r\nAufträge \"") + a + QStringLiteral("\" und \"") + b
                         + QStringLiteral("\" warten auf das Schließen einer Meldung");
    EXPECT_EQ(waitingSummary(QStringLiteral("Sumwright"), waiting, each.size()), each);
    EXPECT_EQ(waitingSummary(QStringLiteral("Sumwright"), waiting, each.size() - 1), both);
    EXPECT_EQ(waitingSummary(QStringLiteral("Sumwright"), waiting, both.size()), both);
}

TEST(WaitingWords, TheRowSaysTheLineWithoutTheQuotedName)
{
    using Hold = TaskScheduler::Hold;
    struct Case
    {
        const char *label;
        Hold reason;
        const char *key;      // the language text put in place, or null
        const char *language; // its text
        const char *expected;
    };
    const Case cases[] = {
        {"the load gate", Hold::cpuLoad, nullptr, nullptr, "wartet auf geringe CPU-Auslastung"},
        {"a running task", Hold::run, nullptr, nullptr, "wartet auf das Ende des laufenden Vorgangs"},
        {"an open box", Hold::messageBox, nullptr, nullptr, "wartet auf das Schließen einer Meldung"},
        {"a language with the name first", Hold::wizard, "Main.TaskWaitsWizard", "Task \"%1\" waits for the wizard",
         "waits for the wizard"},
        {"a language with the name last", Hold::window, "Main.TaskWaitsWindow", "Still waiting: \"%1\"",
         "Still waiting: \"Sicherung\""},
        {"a language without quotes", Hold::cpuLoad, "Main.TaskWaitsCPU", "%1 waits for a calm processor",
         "Sicherung waits for a calm processor"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        programState().texts.languageTexts().clear();
        programState().texts.setLanguageLoaded(c.key != nullptr);
        if (c.key)
            programState().texts.languageTexts().insert(QString::fromUtf8(c.key).toUpper(),
                                                         QString::fromUtf8(c.language));
        EXPECT_EQ(waitingWords({QStringLiteral("Sicherung"), QStringLiteral("/t/a.md5"), c.reason}),
                  QString::fromUtf8(c.expected));
    }
    sw::test::forgetLanguage();
}

TEST_F(SchedulerDecision, APauseIsNoClockChange)
{
    // One task through the real scheduler with ticks at :30 and runs of 10
    // s. A start passed while the program stood still (paused, or the
    // machine suspended) runs only with catch-up; one the wall clock jumped
    // over (set forward by hand, the hour skipped for summer time) runs
    // once either way.
    const QDate spring(2026, 3, 29);
    const auto when = [](const QDate &day, int h, int m, int s = 30) { return QDateTime(day, QTime(h, m, s)); };
    struct Case
    {
        const char *label;
        std::function<void(cTimeType &)> schedule; // catch-up set per run of the case
        QDateTime begin;
        // Seconds of real time before the event, the event, the seconds after it.
        qint64 before;
        std::function<void(Timeline &)> event;
        qint64 after;
        std::vector<QDateTime> withoutCatchUp;
        std::vector<QDateTime> withCatchUp;
    };
    const auto pause = [](qint64 seconds) { return [=](Timeline &t) { t.standStill(seconds, false); }; };
    const auto suspend = [](qint64 seconds) { return [=](Timeline &t) { t.standStill(seconds, true); }; };
    const auto forward = [](qint64 seconds) { return [=](Timeline &t) { t.setClock(seconds); }; };
    const Case cases[] = {
        // Standing still from 09:58:40 for five hours: 10:00 passes unlived.
        {"paused over a daily start", atTime(cTimeType::scheduleDaily, 10, 0, false), when(kDay, 9, 50), 490,
         pause(5 * 3600), 24 * 3600,
         {when(kDay.addDays(1), 10, 0, 40)},
         {when(kDay, 14, 58, 40), when(kDay.addDays(1), 10, 0, 40)}},
        // Standing still from 23:48:40 for two hours: yesterday's 23:50
        // passed unlived, and the new day's start is that day's own.
        {"paused over a daily start before midnight", atTime(cTimeType::scheduleDaily, 23, 50, false),
         when(kDay, 23, 40), 490, pause(2 * 3600), 24 * 3600,
         {when(kDay.addDays(1), 23, 50, 40)},
         {when(kDay.addDays(1), 1, 48, 40), when(kDay.addDays(1), 23, 50, 40)}},
        {"suspended over a daily start", atTime(cTimeType::scheduleDaily, 10, 0, false), when(kDay, 9, 50), 490,
         suspend(5 * 3600), 24 * 3600,
         {when(kDay.addDays(1), 10, 0, 40)},
         {when(kDay, 14, 58, 40), when(kDay.addDays(1), 10, 0, 40)}},
        {"suspended over a one-time start", atTime(cTimeType::scheduleOnce, 10, 0, false, {}, kDay), when(kDay, 9, 50),
         490, suspend(5 * 3600), 3600,
         {},
         {when(kDay, 14, 58, 40)}},
        // Every 30 minutes from 09:07 (catch-up: from the last run).
        {"suspended over interval slots", every(0, 0, 30, false), when(kDay, 9, 50), 490, suspend(5 * 3600), 3000,
         {when(kDay, 15, 7, 40), when(kDay, 15, 37, 40)},
         {when(kDay, 14, 58, 40), when(kDay, 15, 28, 40)}},
        // Set forward by an hour at 09:50:10: the next tick reads 10:50:30.
        {"clock set forward over a daily start", atTime(cTimeType::scheduleDaily, 10, 0, false), when(kDay, 9, 49),
         40, forward(3600), 3600,
         {when(kDay, 10, 50)},
         {when(kDay, 10, 50)}},
        // 01:59:30 is followed by 03:00:30 on the day summer time begins.
        {"the hour skipped for summer time", atTime(cTimeType::scheduleDaily, 2, 30, false), when(spring, 1, 50), 0,
         [](Timeline &) {}, 3 * 3600,
         {when(spring, 3, 0)},
         {when(spring, 3, 0)}},
    };
    for (const Case &c : cases) {
        for (const bool repeat : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (repeat ? " with catch-up" : " without catch-up"));
            tasks.clear();
            clock.set(c.begin);
            const QString file = QStringLiteral("/t/task.md5");
            const auto task = scheduled(file, c.schedule, dateTimeKey(QDateTime(kDay, QTime(9, 7))));
            if (task->taskTime()->timeType() != cTimeType::scheduleOnce)
                task->setLastRun(dateTimeKey(c.begin.addDays(-1)));
            task->taskTime()->setRepeat(repeat);
            if (c.schedule && task->taskTime()->timeType() == cTimeType::scheduleInterval && repeat)
                task->setLastRun(dateTimeKey(QDateTime(kDay, QTime(9, 37))));
            add(task);
            scheduler.reset();
            Timeline timeline(clock, scheduler, 10);
            timeline.pass(c.before);
            c.event(timeline);
            timeline.pass(c.after);
            QStringList ran;
            for (const QDateTime &moment : timeline.runs[file])
                ran << moment.toString(QStringLiteral("dd.MM. HH:mm:ss"));
            QStringList expected;
            for (const QDateTime &moment : repeat ? c.withCatchUp : c.withoutCatchUp)
                expected << moment.toString(QStringLiteral("dd.MM. HH:mm:ss"));
            EXPECT_EQ(ran, expected);
        }
    }
}

TEST_F(SchedulerDecision, AClockSetForwardOverADailyStartRunsItOnce)
{
    // A daily 10:00 start and the wall clock set forward by hand, the
    // program started 1 to 120 s before (its first tick a minute after its
    // start, so up to one tick before the jump, at every second of the
    // minute): whatever the jump's size and moment, before the start's
    // window, inside it (up to its last minute) or over it, the day's start runs exactly once (runs
    // of 10 s), with catch-up and without.
    const qint64 jumpsBeforeStart[] = {185, 66, 6, 1, -30, -90, -150};
    const qint64 jumpSizes[] = {60, 90, 660, 5 * 3600};
    const QDateTime start(kDay, QTime(10, 0));
    for (const bool repeat : {false, true}) {
        for (const qint64 before : jumpsBeforeStart) {
            for (const qint64 size : jumpSizes) {
                for (qint64 lead = 1; lead <= 120; ++lead) {
                    const QDateTime jumpAt = start.addSecs(-before);
                    const QDateTime begin = jumpAt.addSecs(-lead);
                    const std::string label = (repeat ? "with catch-up, started " : "without catch-up, started ")
                                              + begin.toString(QStringLiteral("HH:mm:ss")).toStdString() + ", "
                                              + jumpAt.toString(QStringLiteral("HH:mm:ss")).toStdString() + " set "
                                              + std::to_string(size) + " s forward";
                    tasks.clear();
                    clock.set(begin);
                    const QString file = QStringLiteral("/t/daily.md5");
                    add(scheduled(file, atTime(cTimeType::scheduleDaily, 10, 0, repeat), QString(),
                                  dateTimeKey(start.addDays(-1))));
                    scheduler.reset();
                    Timeline timeline(clock, scheduler, 10, 60);
                    timeline.pass(lead);
                    timeline.setClock(size);
                    timeline.pass(2 * 3600);
                    const std::vector<QDateTime> &runs = timeline.runs[file];
                    ASSERT_EQ(runs.size(), 1u) << label;
                    EXPECT_EQ(runs.front().date(), kDay) << label;
                }
            }
        }
    }
}

TEST_F(WindowScheduler, AnOpenMessageBoxSaysWhichTasksWaitForIt)
{
    // The tray's tool tip does not show while a box holds the program: the
    // box itself says that a run waits for it.
    const auto task = addTask(taskFile);
    task->setName(QStringLiteral("Sicherung"));
    QString note;
    bool noteAboveBar = false;
    int before = 0;
    int after = 0;
    ASSERT_TRUE(sw::test::withRealBox(
        [] { msgBox(QStringLiteral("Möchten Sie fortfahren?"), msgYesNo | msgQuestion); },
        [&](frmMsg &box) {
            before = box.height();
            window->tmrTask_Timer();
            const auto *label = box.findChild<QLabel *>(QStringLiteral("Note"));
            if (!label || !label->isVisible())
                return;
            note = label->text();
            noteAboveBar = label->geometry().bottom() < box.Picture1()->y()
                           && label->geometry().right() < box.width()
                           && box.Label1()->geometry().bottom() < label->y();
            after = box.height();
        }));
    EXPECT_EQ(note, QStringLiteral("Auftrag \"Sicherung\" wartet auf das Schließen einer Meldung"));
    EXPECT_TRUE(noteAboveBar);
    EXPECT_GT(after, before);
    EXPECT_TRUE(task->lastRun().isEmpty());
    // Closed, the box lets the task run at the next tick.
    window->tmrTask_Timer();
    EXPECT_FALSE(task->lastRun().isEmpty());
    expectAtRest();
}

// While the box is open each task that comes due adds a line to its note,
// and a long name widens it: the box grows above its buttons and to their
// left, so the button a user aims at stays where it is on the screen.
TEST_F(WindowScheduler, AnOpenBoxKeepsItsButtonsWhereTheyAreAsTasksComeDue)
{
    const QStringList names{QStringLiteral("Sicherung"), QStringLiteral("Fotos"),
                            QStringLiteral("Wochenendarchiv")};
    QStringList notes;
    std::vector<QRect> places;
    std::vector<QSize> sizes;
    std::vector<bool> fixed;
    ASSERT_TRUE(sw::test::withRealBox(
        [] { msgBox(QStringLiteral("Möchten Sie fortfahren?"), msgYesNo | msgQuestion); },
        [&](frmMsg &box) {
            const auto note = [&] {
                const auto *label = box.findChild<QLabel *>(QStringLiteral("Note"));
                return label && label->isVisible() ? label->text() : QString();
            };
            const auto seen = [&] {
                QCoreApplication::processEvents();
                for (int i = 0; i < box.buttonCount(); ++i)
                    places.emplace_back(box.button(i)->mapToGlobal(QPoint(0, 0)), box.button(i)->size());
                sizes.push_back(box.size());
                // The box keeps a size of its own: the window manager offers
                // no handle to pull it out of its layout.
                fixed.push_back(box.minimumSize() == box.size() && box.maximumSize() == box.size());
                notes << note();
            };
            seen();
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QString file = programState().settings.tasksFolder() + QStringLiteral("/task%1.md5").arg(i);
                ASSERT_EQ(sw::test::engineCheckFile(root, file), file);
                addTask(file)->setName(names[i]);
                window->tmrTask_Timer();
                seen();
            }
        }));
    ASSERT_EQ(notes.size(), 4);
    for (qsizetype i = 1; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].count(QLatin1Char('\n')), i - 1) << notes[i].toStdString();
        EXPECT_TRUE(notes[i].contains(names[i - 1])) << notes[i].toStdString();
        EXPECT_GT(sizes[i].height(), sizes[i - 1].height()) << "step " << i;
        EXPECT_TRUE(fixed[size_t(i)]) << "the box can be resized after step " << i;
    }
    EXPECT_GT(sizes[3].width(), sizes[2].width()) << "the longer name widened the box";
    // Yes and No, after each step.
    ASSERT_EQ(places.size(), 8u);
    for (size_t i = 2; i < places.size(); ++i)
        EXPECT_EQ(places[i], places[i % 2]) << "button " << i % 2 << " after step " << i / 2;
}

namespace {

enum class Kind {
    once,
    daily,
    weekly,
    interval,
};

// A task as the task list loads it, saved three days before its start at
// `start`: once on that day, daily and weekly on that weekday, both last run
// at their start before, or hourly with a slot at `start` (from its last run
// an hour before with catch-up, else from its reference).
std::shared_ptr<cTaskTime> loadedTask(const QString &file, Kind kind, const QDateTime &start, bool repeat)
{
    const QString saved = dateTimeKey(start.addDays(-3));
    const int h = start.time().hour();
    const int m = start.time().minute();
    switch (kind) {
    case Kind::once:
        return scheduled(file, atTime(cTimeType::scheduleOnce, h, m, repeat, {}, start.date()), saved);
    case Kind::daily:
        return scheduled(file, atTime(cTimeType::scheduleDaily, h, m, repeat), saved,
                         dateTimeKey(start.addDays(-1).addSecs(30)));
    case Kind::weekly:
        return scheduled(
            file,
            [=](cTimeType &s) {
                atTime(cTimeType::scheduleWeekly, h, m, repeat)(s);
                s.setWeekday(start.date().dayOfWeek(), true);
            },
            saved, dateTimeKey(start.addDays(-7).addSecs(30)));
    case Kind::interval:
        break;
    }
    return scheduled(file, every(0, 1, 0, repeat), saved, repeat ? dateTimeKey(start.addSecs(-3600)) : QString());
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::once: return "once";
    case Kind::daily: return "daily";
    case Kind::weekly: return "weekly";
    case Kind::interval: return "hourly";
    }
    return "?";
}

} // namespace

// A start never runs before its minute. Without catch-up its window is the
// start's minute and the two after it (an interval slot: its minute, and the
// next for a late tick); with catch-up it runs at any tick from its minute
// on. Two starts at the year's end: midnight of the new year, and 23:59 of
// the old one, whose window crosses midnight. A task armed ten minutes
// before is ticked once at every second from two minutes before its start
// to three after it; then ticked at the timer's beat, at every phase of the
// minute, it runs once, at the first tick from its minute on.
TEST_F(SchedulerDecision, NoStartRunsBeforeItsMinuteAndEachRunsOnceInItsWindow)
{
    const QDateTime starts[] = {QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                                QDateTime(QDate(2026, 12, 31), QTime(23, 59))};
    const QString file = QStringLiteral("/t/task.md5");
    for (const QDateTime &start : starts) {
        for (const Kind kind : {Kind::once, Kind::daily, Kind::weekly, Kind::interval}) {
            for (const bool repeat : {false, true}) {
                const std::string label = start.toString(Qt::ISODate).toStdString() + " " + kindName(kind)
                                          + (repeat ? " with catch-up" : " without catch-up");
                SCOPED_TRACE(label);
                const qint64 window = kind == Kind::interval ? 120 : 180;
                const auto armed = [&](const QDateTime &moment) {
                    tasks.clear();
                    clock.set(moment);
                    const auto task = loadedTask(file, kind, start, repeat);
                    add(task);
                    scheduler.reset();
                    return task;
                };
                for (qint64 second = -120; second <= 180; ++second) {
                    const auto task = armed(start.addSecs(-600));
                    EXPECT_FALSE(scheduler.tick()) << "armed";
                    const QDateTime tick = start.addSecs(second);
                    clock.set(tick);
                    const bool ran = scheduler.tick();
                    EXPECT_EQ(ran, second >= 0 && (repeat || second < window))
                        << "tick at " << tick.toString(Qt::ISODate).toStdString();
                    if (ran) {
                        EXPECT_EQ(task->lastRun(), dateTimeKey(tick));
                    }
                }
                for (int phase = 0; phase < 60; ++phase) {
                    armed(start.addSecs(-600 + phase));
                    std::vector<QDateTime> runs;
                    for (QDateTime tick = start.addSecs(-600 + phase); tick <= start.addSecs(240);
                         tick = tick.addSecs(60)) {
                        clock.set(tick);
                        if (scheduler.tick())
                            runs.push_back(tick);
                    }
                    EXPECT_EQ(runs, std::vector<QDateTime>{start.addSecs(phase)}) << "phase " << phase;
                }
            }
        }
    }
}

// A start in a minute before the one the task was saved in is the task's
// too: saved with its start time just passed (11:41, saved at 11:42:10) or
// longer ago, a task with catch-up makes the start up at the first tick; one
// without runs it while the start's window (its minute and the two after it)
// holds the tick. Saved before its start, it runs at its start. Each once.
TEST_F(SchedulerDecision, AStartFromBeforeTheTaskWasSavedIsMadeUpOrRunInItsWindow)
{
    const QDateTime start(kDay, QTime(11, 41));
    const QString file = QStringLiteral("/t/new.md5");
    for (const Kind kind : {Kind::once, Kind::daily, Kind::weekly}) {
        for (const bool repeat : {false, true}) {
            for (const qint64 savedAfter : {-70, -1, 0, 10, 59, 60, 70, 130, 178, 179, 200, 4 * 3600}) {
                const QDateTime saved = start.addSecs(savedAfter);
                SCOPED_TRACE(std::string(kindName(kind)) + (repeat ? " with catch-up" : " without catch-up")
                             + ", saved at " + saved.toString(QStringLiteral("HH:mm:ss")).toStdString());
                tasks.clear();
                clock.set(saved);
                // As the task wizard lists a new task: its reference is the
                // moment it was saved, and it has never run.
                const auto task = loadedTask(file, kind, start, repeat);
                task->setCreationDate(dateTimeKey(saved));
                task->setLastRun(QString());
                add(task);
                scheduler.reset();
                std::vector<QDateTime> runs;
                for (QDateTime tick = saved.addSecs(1); tick <= start.addSecs(5 * 3600); tick = tick.addSecs(60)) {
                    clock.set(tick);
                    if (scheduler.tick())
                        runs.push_back(tick);
                }
                QDateTime first = saved.addSecs(1);
                while (first < start)
                    first = first.addSecs(60);
                if (repeat || first < start.addSecs(180)) {
                    EXPECT_EQ(runs, std::vector<QDateTime>{first});
                } else {
                    EXPECT_TRUE(runs.empty()) << runs.front().toString(Qt::ISODate).toStdString();
                }
                if (kind == Kind::daily) {
                    // The next day's start is the task's.
                    clock.set(start.addDays(1).addSecs(20));
                    EXPECT_TRUE(scheduler.tick());
                }
            }
        }
    }
}

// A start in the very minute the task was saved runs once, at the first tick
// after the saving, whatever the second of that minute the task was saved at,
// the phase of the timer's ticks, and how far the wall clock was set off the
// time the program has measured since it read it first (the task saved anew
// by an edit of a task listed before the clock was set).
TEST_F(SchedulerDecision, AStartInTheMinuteTheTaskWasSavedRunsOnce)
{
    const QString file = QStringLiteral("/t/saved.md5");
    for (const Kind kind : {Kind::once, Kind::daily, Kind::weekly}) {
        for (const bool repeat : {false, true}) {
            for (const qint64 clockSet : {0, 1, 20, 59, -1, -20, -59}) {
                for (const int second : {0, 1, 30, 58, 59}) {
                    for (const int tickAfter : {1, 29, 59}) {
                        const QDateTime start(kDay, QTime(11, 41));
                        const QDateTime saved = start.addSecs(second);
                        SCOPED_TRACE(std::string(kindName(kind)) + (repeat ? " with catch-up" : " without catch-up")
                                     + ", clock set by " + std::to_string(clockSet) + " s, saved at second "
                                     + std::to_string(second) + ", ticks " + std::to_string(tickAfter)
                                     + " s after");
                        tasks.clear();
                        // Listed (and its clocks read) an hour before, with
                        // another start; then the wall clock is set.
                        clock.set(start.addSecs(-3600 - clockSet));
                        const auto task = loadedTask(file, kind, start.addSecs(1800), repeat);
                        add(task);
                        scheduler.reset();
                        EXPECT_FALSE(scheduler.tick());
                        clock.changeClock(start.addSecs(-3600));
                        clock.set(saved);
                        // Saved as the wizard saves an edited task, for a
                        // start in this minute.
                        const auto edited = loadedTask(file, kind, start, repeat);
                        task->setCreationDate(dateTimeKey(saved));
                        task->setLastRun(QString());
                        task->setTaskTime(edited->taskTime());
                        std::vector<QDateTime> runs;
                        for (QDateTime tick = saved.addSecs(tickAfter); tick <= start.addSecs(600);
                             tick = tick.addSecs(60)) {
                            clock.set(tick);
                            if (scheduler.tick())
                                runs.push_back(tick);
                        }
                        EXPECT_EQ(runs, std::vector<QDateTime>{saved.addSecs(tickAfter)});
                    }
                }
            }
        }
    }
}

// A daily 10:00 start held back (a run is active) while the task is moved
// to 10:02 and saved at 10:00:50: the held start stays owed and runs at the
// first tick that is free; it was the day's run, so 10:02 makes no second.
TEST_F(SchedulerDecision, ATaskMovedToALaterMinuteWhileItsStartIsHeldKeepsThatStart)
{
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "with catch-up" : "without catch-up");
        tasks.clear();
        started.clear();
        const QString file = QStringLiteral("/t/moved.md5");
        clock.set(at(kDay, 9, 59).addSecs(13));
        const auto task = scheduled(file, atTime(cTimeType::scheduleDaily, 10, 0, repeat),
                                    dateTimeKey(at(kDay.addDays(-3), 9, 0)),
                                    dateTimeKey(at(kDay.addDays(-1), 10, 0).addSecs(13)));
        add(task);
        scheduler.reset();
        EXPECT_FALSE(scheduler.tick());
        free = false;
        clock.set(at(kDay, 10, 0).addSecs(13));
        EXPECT_FALSE(scheduler.tick());
        ASSERT_EQ(scheduler.waiting().size(), 1);
        // Saved as the wizard saves an edited task.
        clock.set(at(kDay, 10, 0).addSecs(50));
        auto moved = std::make_shared<cTimeType>();
        atTime(cTimeType::scheduleDaily, 10, 2, repeat)(*moved);
        task->setCreationDate(dateTimeKey(clock.now()));
        task->setLastRun(QString());
        task->setTaskTime(moved);
        EXPECT_EQ(scheduler.waiting().size(), 1);
        free = true;
        clock.set(at(kDay, 10, 1).addSecs(13));
        EXPECT_TRUE(scheduler.tick());
        EXPECT_EQ(started, QStringList{file});
        EXPECT_EQ(task->lastRun(), dateTimeKey(at(kDay, 10, 1).addSecs(13)));
        clock.set(at(kDay, 10, 2).addSecs(13));
        EXPECT_FALSE(scheduler.tick());
        EXPECT_EQ(started.size(), 1);
    }
}

// A task held back says so on its row, whole in the row's tool tip; when
// the hold ends (the box or the wizard closes, the run by hand ends, the
// window is free again) the task starts at once and the note goes with the
// wait, without waiting for the next tick.
TEST_F(WindowScheduler, AWaitingNoteIsWholeInTheToolTipAndGoesWhenTheHoldEnds)
{
    QWidget wizard;
    window->setTaskWizard(&wizard);
    window->show();
    struct Case
    {
        const char *label;
        std::function<void(bool)> hold;
        const char *words;
    };
    const Case cases[] = {
        {"the task wizard is open", [&](bool on) { wizard.setVisible(on); },
         "wartet auf das Schließen des Auftrags-Assistenten"},
        {"a message box is open", [&](bool on) { on ? void(openBox.emplace()) : openBox.reset(); },
         "wartet auf das Schließen einer Meldung"},
        {"a run by hand is active", [&](bool on) { window->runs().holdBusy(on); },
         "wartet auf das Ende des laufenden Vorgangs"},
        {"the window is held by another dialog", [&](bool on) { window->setEnabled(!on); },
         "wartet, bis das Programmfenster wieder frei ist"},
    };
    const QString schedule = QStringLiteral("Täglich um 07:00");
    tessellink::Grid *grid = window->taskGrid();
    const auto rowTip = [&] {
        const QPoint at(grid->ColLeft(3) + 4, grid->RowTop(0) + 2);
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        window->tasks().clear();
        const auto task = addTask(taskFile);
        task->setName(QStringLiteral("Sicherung der Urlaubsfotos aller Jahre"));
        window->tasks().appendRow(
            {taskFile, task->Name(), QStringLiteral("20261201090000"), schedule, true});
        ASSERT_EQ(grid->ItemCount(), 1);
        c.hold(true);
        window->tmrTask_Timer();
        const QString words = QString::fromUtf8(c.words);
        EXPECT_EQ(grid->CellText(0, 3), schedule + QStringLiteral(" – ") + words);
        EXPECT_EQ(rowTip(), QStringLiteral("Auftrag \"") + task->Name() + QStringLiteral("\" ") + words);
        EXPECT_TRUE(task->lastRun().isEmpty());
        c.hold(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !task->lastRun().isEmpty(); }, 5000))
            << "the task never started after its hold ended";
        EXPECT_EQ(grid->CellText(0, 3), schedule);
        EXPECT_EQ(rowTip(), QString());
        EXPECT_TRUE(window->scheduler().waiting().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Active(); }, 5000)) << "the run never ended";
        expectAtRest();
    }
}

// When the hold that keeps due tasks back ends, the first of them starts at
// once and the rest follow it; a hold of another kind takes the place of the
// first; tasks that wait for the load gate, and a call while a tick's run
// goes on, are left to the ticks.
TEST_F(SchedulerDecision, HeldTasksStartWhenTheirHoldEnds)
{
    using Hold = TaskScheduler::Hold;
    Hold hold = Hold::messageBox;
    scheduler.holdReason = [&] { return hold; };
    bool running = false;
    scheduler.startTask = [&](cTaskTime &task) {
        EXPECT_FALSE(running) << "a run started inside a run";
        started.append(task.Filename());
        running = true;
        EXPECT_FALSE(scheduler.resumeHeld());
        running = false;
    };
    add(dailyTask(QStringLiteral("/t/a.md5"), 7, 0));
    add(dailyTask(QStringLiteral("/t/b.md5"), 7, 30));
    EXPECT_FALSE(scheduler.tick());
    ASSERT_EQ(scheduler.waiting().size(), 2);
    EXPECT_FALSE(scheduler.resumeHeld());
    EXPECT_EQ(scheduler.waiting()[0].reason, Hold::messageBox);
    hold = Hold::wizard;
    EXPECT_FALSE(scheduler.resumeHeld());
    ASSERT_EQ(scheduler.waiting().size(), 2);
    EXPECT_EQ(scheduler.waiting()[1].reason, Hold::wizard);
    EXPECT_TRUE(started.isEmpty());
    hold = Hold::none;
    EXPECT_TRUE(scheduler.resumeHeld());
    EXPECT_EQ(started, (QStringList{QStringLiteral("/t/a.md5"), QStringLiteral("/t/b.md5")}));
    EXPECT_TRUE(scheduler.waiting().isEmpty());

    // Held by the load: the gate decides at the next tick (a read of the
    // load here would fail the test: one reading is scripted).
    started.clear();
    clock.set(at(kDay, 9, 0));
    add(dailyTask(QStringLiteral("/t/c.md5"), 9, 0));
    gateOn = true;
    loads.assign({60});
    EXPECT_FALSE(scheduler.tick());
    ASSERT_EQ(scheduler.waiting().size(), 1);
    EXPECT_FALSE(scheduler.resumeHeld());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(scheduler.waiting().size(), 1);
}
