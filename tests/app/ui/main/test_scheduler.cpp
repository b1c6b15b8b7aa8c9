// The minute timer of the main window: the processor-load gate, the guards,
// the daily re-arm and the choice of the task to start, first on the decision
// alone with scripted loads and guards, then through the window's own tick
// with the fake clock, the fake CPU times and real task files.

#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/engine/cfilehash.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskscheduler.h"
#include "environment.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <deque>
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

TEST_F(SchedulerDecision, OneDueTaskPerTickInInsertionOrderAndInactiveOnesAreNeverAsked)
{
    // Inserted first but switched off: it is due by its time, yet never asked
    // (asking would record the run in lastRun).
    const auto off = dailyTask(QStringLiteral("/t/off.md5"), 7, 0, false);
    const auto late = dailyTask(QStringLiteral("/t/late.md5"), 9, 0);
    const auto second = dailyTask(QStringLiteral("/t/b.md5"), 7, 30);
    const auto first = dailyTask(QStringLiteral("/t/a.md5"), 7, 45);
    for (const auto &task : {off, late, second, first})
        add(task);

    EXPECT_TRUE(scheduler.tick());
    EXPECT_EQ(started, QStringList{QStringLiteral("/t/b.md5")});
    EXPECT_TRUE(first->lastRun().isEmpty()); // the visit stopped at the first due one
    EXPECT_TRUE(scheduler.tick());
    EXPECT_FALSE(scheduler.tick());
    EXPECT_EQ(started, (QStringList{QStringLiteral("/t/b.md5"), QStringLiteral("/t/a.md5")}));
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
    // Due at 08:30 (08:29 without catch-up); the gate is open from 08:24,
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
            std::vector<QDateTime> expected = c.expectedRuns;
            if (!repeat && expected.back().time() != QTime(0, 5))
                expected.back() = expected.back().addSecs(-60); // the window's first minute
            EXPECT_EQ(runs, expected);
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
        window->findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(0);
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
        EXPECT_FALSE(window->trayAnimating());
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
        {"a run is active", [&](bool on) { window->runs().setActive(on); }},
        {"a scheduled run is pending", [&](bool on) { window->runs().setScheduledRun(on); }},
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
    window->findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(1);
    const auto task = addTask(taskFile, true);
    // 2 per cent between readings; the first reading only sets the start.
    for (quint64 i = 0; i < 5; ++i)
        cpu.push(2 * i, 100 * i);
    for (int tick = 1; tick <= 4; ++tick)
        window->tmrTask_Timer();
    EXPECT_TRUE(task->lastRun().isEmpty());
    EXPECT_EQ(window->scheduler().cpuCalmTicks(), 4);

    window->setPageRun(true);
    window->tmrTask_Timer();
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261214080000"));
    EXPECT_EQ(task->State(), cTaskTime::stateDone);
    EXPECT_FALSE(window->pageRun());
    EXPECT_TRUE(window->showRunMessage());
    // Nothing changed, so the scheduled run leaves no report and asks nothing.
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_TRUE(QDir(programState().settings.tasksFolder() + QStringLiteral("/Log")).entryList(QDir::Files).isEmpty());
    expectAtRest();
}

TEST_F(WindowScheduler, AWaitingTaskIsNamedInTheTrayToolTipAndOnItsRow)
{
    sw::test::FakeCpuTimes cpu;
    window->findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(1);
    const auto task = addTask(taskFile);
    task->setName(QStringLiteral("Sicherung"));
    const qint32 row = window->taskGrid()->AddItem(QStringLiteral("Sicherung"));
    window->taskGrid()->setItemTag(row, taskFile);
    ASSERT_EQ(trays.created().size(), 1u);
    sw::test::FakeTray *tray = trays.created()[0];

    // The first reading only sets the start; the second finds 15 per cent.
    cpu.push(0, 0);
    cpu.push(15, 100);
    for (int tick = 0; tick < 2; ++tick)
        window->tmrTask_Timer();
    const QString waits = QStringLiteral("Auftrag \"Sicherung\" wartet auf geringe CPU-Auslastung");
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Sumwright\r\n") + waits);
    EXPECT_EQ(window->taskRowToolTip(row), waits);
    EXPECT_TRUE(task->lastRun().isEmpty());

    // Idle from now on (the mean of the readings falls to 8 per cent at
    // once): the fifth calm tick runs it, and the text goes.
    for (quint64 i = 2; i < 6; ++i)
        cpu.push(15, 100 * i);
    for (int tick = 0; tick < 4; ++tick)
        window->tmrTask_Timer();
    EXPECT_TRUE(task->lastRun().isEmpty());
    EXPECT_EQ(window->taskRowToolTip(row), waits);
    cpu.push(15, 600);
    window->tmrTask_Timer();
    EXPECT_EQ(task->lastRun(), QStringLiteral("20261214080000"));
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Sumwright"));
    EXPECT_TRUE(window->taskRowToolTip(row).isEmpty());
    expectAtRest();
}

TEST_F(WindowScheduler, WithMessagesOffTheRunKeepsTheEarlierMessageSwitch)
{
    window->findChild<tessellink::Check *>(QStringLiteral("chkNoMessage"))->setValue(1);
    const auto task = addTask(taskFile, true);
    window->setShowRunMessage(false);
    window->tmrTask_Timer();
    EXPECT_FALSE(task->lastRun().isEmpty());
    EXPECT_FALSE(window->showRunMessage());
    expectAtRest();
}

TEST_F(WindowScheduler, RunsThatFailOrNeverStartLeaveTheSchedulerWorking)
{
    // A plain check file that is not there: the folder question for its own
    // folder is cancelled, so no run starts at all.
    window->findChild<tessellink::Check *>(QStringLiteral("chkCustomFolder"))->setValue(1);
    const auto refused = addTask(root + QStringLiteral("/refused.md5"));
    dialogs.answerFolder(QString());
    window->tmrTask_Timer();
    EXPECT_FALSE(refused->lastRun().isEmpty());
    EXPECT_EQ(dialogs.calls().size(), 1u);
    expectAtRest();

    // A run over a file that is no check file ends with its message.
    window->findChild<tessellink::Check *>(QStringLiteral("chkCustomFolder"))->setValue(0);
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
