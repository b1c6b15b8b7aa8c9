// The tasks page of the main window: a new task through the wizard with the
// real engine, edit, delete, tick, start, the standard task, the exports and
// the context menu, with the files on disk checked.

#include "app/core/datekeys.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/settingsfile.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "environment.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <functional>

namespace {

// Return codes queued on the message box with messages.answerNext for the prompts the page shows
// next; the tests use them by these names.
constexpr int msgOK = 1;
constexpr int msgYes = 6;
constexpr int msgNo = 7;

using sw::test::readBytes;
using sw::test::writeBytes;

// The lines of "tasks.dat"; an empty list when there is no file.
std::vector<TaskListLine> taskListLines()
{
    // Builds the list only from lines that parseTaskListLine accepts, so a malformed line makes
    // the list shorter and the size checks in the tests fail.
    std::vector<TaskListLine> lines;
    QFile f(taskListFile());
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    // SkipEmptyParts keeps a trailing CRLF from producing an extra empty entry; without it the
    // file's final line break would be handed to the parser.
    for (const QString &text : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (const auto line = parseTaskListLine(text))
            lines.push_back(*line);
    }
    return lines;
}

// Three tasks A, B and C in the task list, newest first; A and C have
// schedule objects, B runs after each start of the session and (started
// without "-s") has none; B is the standard task. A report of A lies in the
// reports folder.
class TasksPageTest : public ::testing::Test, public sw::test::WindowFakes
{
public:
    // The order matters: state is reset and the standard task cleared before the window loads, the
    // clock is set before the window exists, and the rows are added through the loaded window's
    // task list. Table tests call TearDown and SetUp once per case, so each case gets a new window
    // over a new data folder.
    void SetUp() override
    {
        sw::test::resetProgramState();
        // Cleared before the window is built, so the window never loads a standard task left over
        // from an earlier test or case.
        programState().reports.setStandardTask(QString());
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
        // The export target is wiped and made again, so each case of an export table starts with
        // an empty folder.
        out = sw::test::sandboxRoot() + QStringLiteral("/out");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        sw::test::setWizardFolders(folders);
        // The wizard stamps new task files and their creation keys with this moment; the first
        // test expects the name 2026-12-14_09-05-07_Daily.md5 from it.
        clock.set(sw::test::testMoment());
        window = std::make_unique<frmMain>(programState());
        window->load();
        // A load that ends the window would leave no page to test, so SetUp stops here.
        ASSERT_FALSE(window->hasEnded());
        // Taken after load; every helper below reads rows through this pointer, so it must be set
        // again whenever the window is rebuilt.
        grid = window->taskGrid();
        // Only B is added without a schedule object, which the delete and tick tests depend on.
        for (const char *name : {"A", "B", "C"})
            addTask(QLatin1String(name), QLatin1String(name) != QLatin1String("B"));
        // Row 1 is B; the delete cases expect the standard task to be cleared exactly when B is
        // among the deleted rows.
        programState().reports.setStandardTask(taskFile(1));
        // A report of A that no task operation may touch; the delete cases check that it survives.
        reportFile = programState().settings.tasksFolder() + QStringLiteral("/Log/A_report.txt");
        writeBytes(reportFile, "report of A");
        // Table tests set the window up again; the fakes live on.
        messageMark = messages.calls().size();
        dialogMark = dialogs.calls().size();
    }
    // The window goes first and posted deletions are flushed before the folders are removed, so no
    // deferred widget outlives the window; the standard task is cleared again for the next test.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(out).removeRecursively();
        sw::test::cleanUpAfterWindow(root);
        programState().reports.setStandardTask(QString());
    }

    // Appends a task row with its task file (and schedule object).
    void addTask(const QString &name, bool scheduled)
    {
        // The row index is taken before the row is added; it feeds both the file name and the
        // creation key.
        const qint32 row = grid->ItemCount();
        // Row 0 gives "2026-01-01_08-00-00_A.md5", row 1 "2026-01-02_08-00-00_B.md5"; the day is a
        // single digit, which holds for the at most five rows any test adds.
        const QString file = programState().settings.defaultTasksFolder() + QStringLiteral("/2026-01-0%1_08-00-00_%2.md5").arg(row + 1).arg(name);
        // Each task file gets bytes naming its task, so export comparisons can tell the files
        // apart.
        writeBytes(file, "; task " + name.toUtf8() + "\r\n");
        // Each row older than the one before, so that the list, shown newest
        // first, keeps the order of adding.
        window->tasks().appendRow(
            TaskListRow{file, name, QStringLiteral("2026010%1080000").arg(9 - row), QStringLiteral("Täglich um 08:00"), true});
        // The creation key is "2026010" plus 9 minus the row, so row 0 gets 20260109080000 and row
        // 2 gets 20260107080000.
        if (scheduled) {
            // Active from the start, so the tick test can see the first Space switch it off.
            auto entry = std::make_shared<cTaskTime>();
            entry->setFilename(file);
            entry->setName(name);
            entry->setActive(true);
            window->tasks().addSchedule(file, entry);
        }
    }
    // Read from the grid tag, so it follows the current row order after a sort, a delete or a
    // retag.
    QString taskFile(qint32 row) const { return grid->ItemTag(row); }
    // What the message box and the dialogs were asked since SetUp.
    std::vector<sw::test::FakeMessageBox::Call> msgCalls() const
    {
        // Slices off the calls made before the mark taken in SetUp.
        return {messages.calls().begin() + qsizetype(messageMark), messages.calls().end()};
    }
    std::vector<sw::test::FakeFileDialogs::Call> dialogCalls() const
    {
        return {dialogs.calls().begin() + qsizetype(dialogMark), dialogs.calls().end()};
    }
    // Column 1 holds the task name.
    QStringList names() const
    {
        QStringList result;
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            result << grid->CellText(row, 1);
        return result;
    }
    // Sets every row's selection, not only the listed ones, so an earlier selection never carries
    // over; the page then updates its buttons, as the tests read their enabled state right away.
    void select(const QList<int> &rows)
    {
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            grid->setItemSelected(row, rows.contains(row));
        window->tasksPage()->updateTaskButtons();
    }
    template<typename T>
    T *child(const char *name) const
    {
        // Searched across all pages of the window; a missing child is recorded as a failure naming
        // it.
        T *found = sw::test::allPages(*window).findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    tessellink::VistaButton *button(const char *name) const { return child<tessellink::VistaButton>(name); }
    QAction *menuEntry(const char *name) const
    {
        // Menu entries are looked up inside the context menu "mnuTaskPopUp" only.
        return child<QMenu>("mnuTaskPopUp")->findChild<QAction *>(QLatin1String(name));
    }

    // Fills the open wizard as a user would: the tree with an extension
    // pattern, the name, every five minutes; then finishes it.
    void finishWizard(frmTask &wizard, const QString &name)
    {
        // Mirrors the helper of the edit tests: name, one dropped folder with "txt" in column 2,
        // then kind 4 with a five-minute interval.
        wizard.findChild<tessellink::XPText *>(QStringLiteral("txtName"))->setText(name);
        tessellink::Grid *locations = wizard.locationEditor()->grid();
        locations->Clear();
        wizard.locationEditor()->dropFiles({root});
        // Dropping a folder gives exactly one location row, whose column 2 takes the extension
        // pattern.
        ASSERT_EQ(locations->ItemCount(), 1);
        locations->setCellText(0, 2, QStringLiteral("txt"));
        ScheduleForm form = wizard.schedulePage()->form();
        form.kind = 4;
        form.intervalDays = 0;
        form.intervalHours = 0;
        form.intervalMinutes = 5;
        wizard.schedulePage()->setForm(form);
        // Queued for the closing success message; without it that prompt would have no answer.
        messages.answerNext(msgOK);
        // Five calls of nextPage step the wizard through its pages and finish it.
        for (int page = 0; page < 5; ++page)
            wizard.nextPage();
    }

    sw::test::FakeSpecialFolders folders;
    QString root;
    QString out;
    QString reportFile;
    std::unique_ptr<frmMain> window;
    tessellink::Grid *grid = nullptr;
    size_t messageMark = 0;
    size_t dialogMark = 0;
};

} // namespace

TEST_F(TasksPageTest, NewTaskThroughTheButtonIsWrittenListedScheduledAndAnnounced)
{
    // The window must be shown and exposed before a real mouse click can reach the button;
    // TabClicked(4) opens the tasks page.
    window->show();
    window->TabClicked(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "window: not shown within 5 s";
    QTest::mouseClick(button("cmdAddTask"), Qt::LeftButton);

    frmTask *wizard = window->taskWizard();
    ASSERT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->Changed());
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Auftrag anlegen"));
    EXPECT_FALSE(window->isEnabled());
    finishWizard(*wizard, QStringLiteral("Daily"));

    // Built from the clock moment of SetUp and the task name.
    const QString file = programState().settings.defaultTasksFolder() + QStringLiteral("/2026-12-14_09-05-07_Daily.md5");
    ASSERT_TRUE(QFile::exists(file));
    cTask written;
    written.setFilename(file);
    ASSERT_TRUE(written.loadFromFile());
    EXPECT_EQ(written.Name(), QStringLiteral("Daily"));
    EXPECT_TRUE(readBytes(file).contains("a.txt"));

    // Three rows from SetUp plus the new one; with its December creation key it is the newest and
    // so comes first.
    ASSERT_EQ(grid->ItemCount(), 4);
    EXPECT_EQ(grid->ItemTag(0), file);
    EXPECT_TRUE(grid->RowChecked(0));
    EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("Alle 5 Minuten"));
    // Column 4 holds the creation key, the clock moment set in SetUp.
    EXPECT_EQ(grid->CellText(0, 4), QStringLiteral("20261214090507"));
    // The list file is rewritten with all four tasks in row order, the new one first.
    const auto lines = taskListLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].taskFile, file);
    EXPECT_EQ(lines[0].name, QStringLiteral("Daily"));
    ASSERT_TRUE(window->tasks().item(file));
    EXPECT_TRUE(window->tasks().item(file)->Active());
    // The only message is the success message, answered by the msgOK that finishWizard queued.
    ASSERT_EQ(msgCalls().size(), 1u);
    EXPECT_EQ(msgCalls()[0].prompt,
              QStringLiteral("Vorgang abgeschlossen!\r\nDer Auftrag wurde erfolgreich angelegt."));
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(window->isEnabled());

    // The wizard is kept: the next new task opens the same window afresh.
    emit button("cmdAddTask")->Click();
    // The same wizard object serves the next task and starts again on page 0.
    EXPECT_EQ(window->taskWizard(), wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->currentPage(), 0);
    wizard->close();
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(TasksPageTest, NewAndEditDoNothingWhileARunHoldsTheEngine)
{
    // One row is selected so that the edit triggers would otherwise have a task to open.
    select({1});
    // While runs are held busy, every way to open the wizard must leave it hidden and the window
    // enabled.
    window->runs().holdBusy(true);
    const std::pair<const char *, std::function<void()>> triggers[] = {
        {"cmdAddTask", [&] { emit button("cmdAddTask")->Click(); }},
        {"mnuNewTask", [&] { menuEntry("mnuNewTask")->trigger(); }},
        {"cmdEditTask", [&] { emit button("cmdEditTask")->Click(); }},
        {"mnuEditTask", [&] { menuEntry("mnuEditTask")->trigger(); }},
        {"double click", [&] { emit grid->DblClick(); }},
    };
    for (const auto &[label, trigger] : triggers) {
        trigger();
        EXPECT_FALSE(window->taskWizard()->isVisible()) << label;
        EXPECT_TRUE(window->isEnabled()) << label;
    }
    // Released so that TearDown and later tests are not blocked.
    window->runs().holdBusy(false);
}

TEST_F(TasksPageTest, EditOpensTheWizardOnTheCurrentTaskAndADoubleClickNeedsASelection)
{
    // A real task file, so that the wizard can load it.
    window->show();
    emit button("cmdAddTask")->Click();
    finishWizard(*window->taskWizard(), QStringLiteral("Daily"));
    ASSERT_EQ(grid->ItemCount(), 4);
    frmTask *wizard = window->taskWizard();

    // With no selection, neither a double click nor Return opens the wizard.
    select({});
    emit grid->DblClick();
    EXPECT_FALSE(wizard->isVisible());
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(wizard->isVisible()) << "Enter without a chosen row";

    const std::pair<const char *, std::function<void()>> triggers[] = {
        {"cmdEditTask", [&] { emit button("cmdEditTask")->Click(); }},
        {"mnuEditTask", [&] { menuEntry("mnuEditTask")->trigger(); }},
        {"double click", [&] { emit grid->DblClick(); }},
        {"Enter on the row", [&] { QTest::keyClick(grid, Qt::Key_Return); }},
        {"Enter of the keypad", [&] { QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const auto &[label, trigger] : triggers) {
        // Selected again for each trigger, so every one starts from row 0 chosen.
        select({0});
        trigger();
        ASSERT_TRUE(wizard->isVisible()) << label;
        // Changed() true marks edit mode, as opposed to the new-task mode seen in the first test.
        EXPECT_TRUE(wizard->Changed()) << label;
        EXPECT_EQ(wizard->taskFileName(), taskFile(0)) << label;
        EXPECT_EQ(wizard->taskIndex(), 0) << label;
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Auftrag bearbeiten")) << label;
        EXPECT_FALSE(window->isEnabled()) << label;
        // Closing the wizard must re-enable the main window each time.
        wizard->close();
        EXPECT_TRUE(window->isEnabled()) << label;
    }
}

TEST_F(TasksPageTest, AnEditFinishedInTheWizardChangesTheRowItWasOpenedFor)
{
    window->show();
    emit button("cmdAddTask")->Click();
    finishWizard(*window->taskWizard(), QStringLiteral("Daily"));
    const QString file = programState().settings.defaultTasksFolder() + QStringLiteral("/2026-12-14_09-05-07_Daily.md5");
    // The new task goes last, so that its row is not the first one.
    grid->Sort(2, tessellink::Grid::gdSTSmallestFirst);
    ASSERT_EQ(grid->ItemTag(3), file);
    const QStringList before = names();

    select({3});
    emit button("cmdEditTask")->Click();
    frmTask *wizard = window->taskWizard();
    ASSERT_TRUE(wizard->isVisible());
    // A minute passes, so the edit moment differs from the creation moment.
    clock.advanceSeconds(60);
    wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"))->setText(QStringLiteral("Nightly"));
    messages.answerNext(msgOK);
    for (int page = 0; page < 5; ++page)
        wizard->nextPage();

    // The first message is the creation's, the second the edit's.
    ASSERT_EQ(msgCalls().size(), 2u);
    EXPECT_EQ(msgCalls()[1].prompt,
              QStringLiteral("Vorgang abgeschlossen!\r\nDer Auftrag wurde erfolgreich geändert."));
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(window->isEnabled());
    // Only row 3 changes name; the order and its tag stay.
    QStringList after = before;
    after[3] = QStringLiteral("Nightly");
    EXPECT_EQ(names(), after);
    EXPECT_EQ(grid->ItemTag(3), file);
    cTask written;
    written.setFilename(file);
    ASSERT_TRUE(written.loadFromFile());
    EXPECT_EQ(written.Name(), QStringLiteral("Nightly"));
    // The list file follows the grid order, so its fourth line is the edited task.
    const auto lines = taskListLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].name, QStringLiteral("Nightly"));
    EXPECT_EQ(lines[3].taskFile, file);
}

TEST_F(TasksPageTest, DeleteRemovesTheSelectedTasksFilesRowsAndScheduleObjects)
{
    // One delete case: the rows selected, the names left, whether the standard task goes, an
    // optional step run just before the delete, and the names the warning lists.
    struct Case
    {
        const char *label;
        QList<int> selected;
        QStringList left;
        bool standardCleared;
        // Set up just before the delete (a file that cannot go, a run).
        std::function<void(TasksPageTest &)> before;
        QStringList notDeleted; // the names the message lists
    };
    // A has rows 0, B row 1 and C row 2; B is the standard task without a schedule object.
    const Case cases[] = {
        {"two tasks, one the standard task, one without schedule object", {0, 1}, {"C"}, true, {}, {}},
        {"the last task", {2}, {"A", "B"}, false, {}, {}},
        {"every task", {0, 1, 2}, {}, true, {}, {}},
        {"nothing selected", {}, {"A", "B", "C"}, false, {}, {}},
        {"a task file already gone", {0}, {"B", "C"}, false, [](TasksPageTest &t) { QFile::remove(t.taskFile(0)); }, {}},
        {"a task file that cannot be deleted keeps its row",
         {0, 2},
         {"A", "B"},
         false,
         [](TasksPageTest &t) {
             // The remover refuses A's file only, so A stays while C goes and the message lists
             // "A".
             const QString stuck = t.taskFile(0);
             t.window->tasksPage()->setTaskFileRemover(
                 [stuck](const QString &path) { return path != stuck && QFile::remove(path); });
             t.messages.answerNext(msgOK);
         },
         {"A"}},
        {"the task of the run in progress keeps its row",
         {1, 2},
         {"A", "C"},
         true,
         [](TasksPageTest &t) {
             // The engine holds C's file as its running task while runs are busy, so C keeps its
             // row while B goes, which also clears the standard task.
             auto running = std::make_shared<cTask>();
             running->setFilename(t.taskFile(2));
             t.window->Hash()->setTask(running);
             t.window->runs().holdBusy(true);
             t.messages.answerNext(msgOK);
         },
         {"C"}},
    };
    for (const Case &c : cases) {
        // Each case starts from a freshly built window and data folder.
        TearDown();
        SetUp();
        // Captured before the delete, since the tags vanish with their rows.
        const QStringList files{taskFile(0), taskFile(1), taskFile(2)};
        select(c.selected);
        if (c.before)
            c.before(*this);

        window->tasksPage()->deleteTasks();
        // Released at once, so the next case and TearDown are not held.
        window->runs().holdBusy(false);

        EXPECT_EQ(names(), c.left) << c.label;
        const auto lines = taskListLines();
        ASSERT_EQ(int(lines.size()), c.left.size()) << c.label;
        for (int i = 0; i < 3; ++i) {
            const QString name = QString(QChar('A' + i));
            const bool kept = c.left.contains(name);
            // The case that removed A's file beforehand is left out of the file check.
            if (i != 0 || QString(c.label) != QLatin1String("a task file already gone")) {
                EXPECT_EQ(QFile::exists(files[i]), kept) << c.label << " " << i;
            }
            // B never has a schedule object, so only kept rows other than row 1 are expected in
            // the task list's schedule map.
            EXPECT_EQ(window->tasks().contains(files[i]), kept && i != 1) << c.label << " " << i;
            const bool listed =
                std::any_of(lines.begin(), lines.end(), [&](const TaskListLine &l) { return l.taskFile == files[i]; });
            EXPECT_EQ(listed, kept) << c.label << " " << i;
        }
        // The standard task is cleared exactly in the cases that delete B.
        EXPECT_EQ(programState().reports.standardTask().isEmpty(), c.standardCleared) << c.label;
        // Reports stay.
        EXPECT_TRUE(QFile::exists(reportFile)) << c.label;
        // After any delete, including one with nothing selected, the selection buttons are off.
        for (const char *name : {"cmdEditTask", "cmdDeleteTask", "cmdStartTask"})
            EXPECT_FALSE(button(name)->isEnabled()) << c.label << " " << name;
        // Without names to report no message is shown; otherwise one message whose text ends with
        // a CRLF and the names joined by CRLF.
        if (c.notDeleted.isEmpty()) {
            EXPECT_TRUE(msgCalls().empty()) << c.label;
        } else {
            ASSERT_EQ(msgCalls().size(), 1u) << c.label;
            EXPECT_TRUE(msgCalls()[0].prompt.endsWith(QStringLiteral("\r\n") + c.notDeleted.join("\r\n"))) << c.label;
            EXPECT_EQ(msgCalls()[0].buttons, 48) << c.label;
        }
    }
}

// Delete in the grid is the delete button: the chosen tasks go with their
// files, the grid shows it at once, and without a choice (or with Shift)
// nothing goes.
TEST_F(TasksPageTest, DeleteKeyInTheGridDeletesTheChosenTasks)
{
    // The grid needs the shown window and keyboard focus for the key clicks to reach it.
    window->show();
    window->TabClicked(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "window: not shown within 5 s";
    const QStringList files{taskFile(0), taskFile(1), taskFile(2)};
    grid->setFocus(Qt::TabFocusReason);
    select({});
    // Delete without a selection removes nothing.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    select({1});
    ASSERT_TRUE(button("cmdDeleteTask")->isEnabled());
    // Delete with Shift is ignored even with a row selected.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"})) << "Shift+Delete is no delete";
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"A", "C"}));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[0]));
    // The image taken before a forced Refresh must equal the one after, so the grid already drew
    // itself without the deleted row.
    const QImage shown = grid->grab().toImage();
    grid->Refresh();
    EXPECT_TRUE(shown == grid->grab().toImage()) << "the deleted row is still drawn";
}

TEST_F(TasksPageTest, TickingARowSwitchesItsScheduleObjectAndRewritesTheList)
{
    // Captured before any tick, as the ticks below refer to these files.
    const QString fileA = taskFile(0);
    const QString fileB = taskFile(1);
    // Space on the current row is the user's tick.
    grid->setRow(0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(grid->RowChecked(0));
    EXPECT_FALSE(window->tasks().item(fileA)->Active());
    auto lines = taskListLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].active);
    EXPECT_TRUE(lines[1].active);

    // A second Space ticks it again on both the object and the list.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(window->tasks().item(fileA)->Active());
    EXPECT_TRUE(taskListLines()[0].active);

    // A task without a schedule object is still written.
    grid->setRow(1);
    // B has no schedule object, yet its tick still reaches its list line.
    QTest::keyClick(grid, Qt::Key_Space);
    lines = taskListLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].taskFile, fileB);
    EXPECT_FALSE(lines[1].active);
}

TEST_F(TasksPageTest, TheStandardTaskIsStoredInTheSettingsAndTheList)
{
    select({2});
    // The entry stores the selected task as the standard task in the program state and in the
    // settings file, and leaves the list at three lines.
    menuEntry("mnuSetStandardTask")->trigger();
    EXPECT_EQ(programState().reports.standardTask(), taskFile(2));
    MainSettings stored;
    // The settings file is read back as stored on disk, with the default tasks folder passed in.
    ASSERT_EQ(readSettingsFile(settingsFile(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
    EXPECT_EQ(stored.StandardTask, taskFile(2));
    EXPECT_EQ(taskListLines().size(), 3u);
}

TEST_F(TasksPageTest, StartRunsTheCurrentTaskAsATaskRun)
{
    window->show();
    emit button("cmdAddTask")->Click();
    finishWizard(*window->taskWizard(), QStringLiteral("Daily"));
    const QString file = taskFile(0);
    // A changed file gives the run something to report.
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");

    select({0});
    // Queued for the question whether to view the report; msgNo declines it.
    messages.answerNext(msgNo); // the report question
    emit button("cmdStartTask")->Click();

    // The request counts as coming from the tasks page and is not a page run.
    EXPECT_EQ(window->runs().lastRequest().origin, RunRequest::Origin::tasksPage);
    EXPECT_FALSE(window->runs().lastRequest().isPageRun());
    // The two messages are the creation's and the report question.
    ASSERT_EQ(msgCalls().size(), 2u);
    EXPECT_TRUE(msgCalls()[1].prompt.endsWith(QStringLiteral("Möchten Sie den Bericht ansehen?")));
    auto *reports = child<tessellink::Grid>("grdReport");
    ASSERT_EQ(reports->ItemCount(), 1);
    EXPECT_EQ(reports->CellText(0, 0), QStringLiteral("Daily"));
    // Checked without waiting, so the run has ended by the time the click returns.
    EXPECT_FALSE(window->Active());
    EXPECT_EQ(window->Hash()->task()->Filename(), file);
}

TEST_F(TasksPageTest, ExportOneTask)
{
    // One export case: the save dialog's answer, the file expected below out (empty for none),
    // whether the refusal message shows, and an optional step run first.
    struct Case
    {
        const char *label;
        std::function<QString(TasksPageTest &)> answer; // the save dialog's answer
        QString expected; // the file made, below `out`; empty for none
        bool refused; // the message that a task cannot go onto its own file
        std::function<void(TasksPageTest &)> before;
    };
    // A dot anywhere in the chosen path, even in a folder name, stops the extension from being
    // added; a longer existing file must be replaced entirely, since the bytes are compared in
    // full.
    const Case cases[] = {
        {"a plain name gets the extension", [](TasksPageTest &t) { return t.out + "/copy"; }, "copy.md5", false, {}},
        {"a dot anywhere keeps the name as typed", [](TasksPageTest &t) { return t.out + "/v1.0/copy"; }, "v1.0/copy",
         false, [](TasksPageTest &t) { QDir().mkpath(t.out + "/v1.0"); }},
        {"an existing file is replaced", [](TasksPageTest &t) { return t.out + "/old.md5"; }, "old.md5", false,
         [](TasksPageTest &t) { writeBytes(t.out + "/old.md5", "old content that is longer than the task"); }},
        {"a cancelled dialog", [](TasksPageTest &) { return QString(); }, QString(), false, {}},
        {"the task file itself", [](TasksPageTest &t) { return t.taskFile(1); }, QString(), true, {}},
        {"a link to the task file", [](TasksPageTest &t) { return t.out + "/link.md5"; }, QString(), true,
         [](TasksPageTest &t) { QFile::link(t.taskFile(1), t.out + "/link.md5"); }},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        // Row 1 is B, whose file name the save dialog suggests.
        const QString source = taskFile(1);
        const QByteArray original = readBytes(source);
        if (c.before)
            c.before(*this);
        select({1});
        dialogs.answerFileDialog(c.answer(*this));
        // A refused target shows one message, which needs an answer.
        if (c.refused)
            messages.answerNext(msgOK);

        menuEntry("mnuExportTask")->trigger();

        // Every case opens the save dialog once, with B's file name, the title and the filter.
        ASSERT_EQ(dialogCalls().size(), 1u) << c.label;
        const auto call = dialogCalls()[0];
        EXPECT_TRUE(call.save) << c.label;
        EXPECT_EQ(call.title, QStringLiteral("Auftrag exportieren")) << c.label;
        EXPECT_EQ(call.fileName, QStringLiteral("2026-01-02_08-00-00_B.md5")) << c.label;
        EXPECT_EQ(call.filter, QStringLiteral("Auftragsdatei (*.md5)|*.md5")) << c.label;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(readBytes(out + "/" + c.expected), original) << c.label;
        }
        // The source keeps its bytes and stays a regular file, not a link, whatever the target
        // was.
        EXPECT_EQ(readBytes(source), original) << c.label;
        EXPECT_TRUE(QFileInfo(source).isFile() && !QFileInfo(source).isSymLink()) << c.label;
        ASSERT_EQ(msgCalls().size(), c.refused ? 1u : 0u) << c.label;
        if (c.refused) {
            EXPECT_EQ(msgCalls()[0].buttons, 48) << c.label;
        }
    }
    // Not during a run: no dialog at all (the fake would fail on one).
    TearDown();
    SetUp();
    select({1});
    window->runs().holdBusy(true);
    menuEntry("mnuExportTask")->trigger();
    menuEntry("mnuExportTasks")->trigger();
    EXPECT_TRUE(dialogCalls().empty());
    window->runs().holdBusy(false);
}

TEST_F(TasksPageTest, ExportAllTasks)
{
    // One overwrite question: the file it names and the answer queued for it.
    struct Question
    {
        QString file;
        int answer;
    };
    struct Case
    {
        // rows is the row count the case sets up; copied and keptOld are row indexes,
        // finalMessages the closing texts in order.
        const char *label;
        int rows;
        // Prepares the target folder and returns the folder browser's answer.
        std::function<QString(TasksPageTest &)> prepare;
        std::vector<Question> questions;
        QList<int> copied; // rows whose file the target now holds
        QList<int> keptOld; // rows whose old target file was kept
        QStringList finalMessages;
    };
    // The overwrite question's text, with the file name filled in.
    const QString exists = QStringLiteral("Die Datei \"%1\" existiert bereits!\r\nMöchten Sie sie ersetzen?");
    // Five rows: rows 1 and 3 exist, B is declined and D replaced, leaving four copies. A folder
    // named like row 2's file stops the export after rows 0 and 1.
    const Case cases[] = {
        {"two of five exist, one answered No",
         5,
         [](TasksPageTest &t) {
             writeBytes(t.out + "/" + QFileInfo(t.taskFile(1)).fileName(), "old 1");
             writeBytes(t.out + "/" + QFileInfo(t.taskFile(3)).fileName(), "old 3");
             return t.out;
         },
         {{"2026-01-02_08-00-00_B.md5", msgNo}, {"2026-01-04_08-00-00_D.md5", msgYes}},
         {0, 2, 3, 4},
         {1},
         {"Es wurden 4 Aufträge erfolgreich exportiert!"}},
        {"one row",
         1,
         [](TasksPageTest &t) { return t.out + "/"; },
         {},
         {0},
         {},
         {"Es wurde ein Auftrag erfolgreich exportiert!"}},
        {"every question answered No",
         2,
         [](TasksPageTest &t) {
             writeBytes(t.out + "/" + QFileInfo(t.taskFile(0)).fileName(), "old 0");
             writeBytes(t.out + "/" + QFileInfo(t.taskFile(1)).fileName(), "old 1");
             return t.out;
         },
         {{"2026-01-01_08-00-00_A.md5", msgNo}, {"2026-01-02_08-00-00_B.md5", msgNo}},
         {},
         {0, 1},
         {}},
        {"a cancelled folder browser", 3, [](TasksPageTest &) { return QString(); }, {}, {}, {}, {}},
        {"a target that cannot be written stops the export",
         4,
         [](TasksPageTest &t) {
             QDir().mkpath(t.out + "/" + QFileInfo(t.taskFile(2)).fileName());
             return t.out;
         },
         {},
         {0, 1},
         {},
         {"Die Aufträge konnten nicht exportiert werden!"}},
        {"a folder that is gone (its medium taken out)",
         2,
         [](TasksPageTest &t) { return t.out + "/unplugged"; },
         {},
         {},
         {},
         {"Die Aufträge konnten nicht exportiert werden!\r\nDer Datenträger ist nicht bereit."}},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        // Rows D and E are added when a case needs more than three.
        for (qint32 row = 3; row < c.rows; ++row)
            addTask(QString(QChar('A' + row)), true);
        // Rows are removed from the end until the count fits; the limit of eight stops the loop if
        // removeTask leaves the grid as it is.
        for (int removed = 0; grid->ItemCount() > c.rows; ++removed) {
            ASSERT_LT(removed, 8) << "the task list keeps its rows: " << grid->ItemCount() << " left";
            window->tasks().removeTask(taskFile(grid->ItemCount() - 1));
        }
        const QString folder = c.prepare(*this);
        dialogs.answerFolder(folder);
        // Answers are queued in the order the prompts come: the questions first, then the closing
        // messages.
        for (const Question &q : c.questions)
            messages.answerNext(q.answer);
        for (qsizetype i = 0; i < c.finalMessages.size(); ++i)
            messages.answerNext(msgOK);
        select({});

        menuEntry("mnuExportTasks")->trigger();

        // The call count equals the questions plus the closing messages, so no other prompt
        // appeared.
        ASSERT_EQ(msgCalls().size(), c.questions.size() + size_t(c.finalMessages.size())) << c.label;
        for (size_t i = 0; i < c.questions.size(); ++i) {
            EXPECT_EQ(msgCalls()[i].prompt, exists.arg(c.questions[i].file)) << c.label;
            EXPECT_EQ(msgCalls()[i].buttons, 52) << c.label;
            EXPECT_EQ(msgCalls()[i].title, QStringLiteral("Aufträge exportieren")) << c.label;
        }
        for (qsizetype i = 0; i < c.finalMessages.size(); ++i)
            EXPECT_EQ(msgCalls()[c.questions.size() + size_t(i)].prompt, c.finalMessages[i]) << c.label;
        // A copied row's target equals its source, a kept one still holds "old N", and any other
        // must not exist unless it is the blocking folder.
        for (qint32 row = 0; row < grid->ItemCount(); ++row) {
            const QString target = out + "/" + QFileInfo(taskFile(row)).fileName();
            if (c.copied.contains(row)) {
                EXPECT_EQ(readBytes(target), readBytes(taskFile(row))) << c.label << " " << row;
            } else if (c.keptOld.contains(row)) {
                EXPECT_EQ(readBytes(target), QByteArray("old ") + QByteArray::number(row)) << c.label << " " << row;
            } else if (!QFileInfo(target).isDir()) {
                EXPECT_FALSE(QFile::exists(target)) << c.label << " " << row;
            }
        }
        // The grid can still be redrawn after every case, the failing ones included.
        EXPECT_TRUE(grid->Redraw()) << c.label;
    }
}

TEST_F(TasksPageTest, ExportAllIntoTheTasksOwnFolderLeavesEveryTaskFileAsItIs)
{
    struct Case
    {
        // rows is the count kept; elsewhere lists rows moved out of the tasks folder; messages are
        // the closing texts in order.
        int rows;
        QList<int> elsewhere; // rows whose task file lies in another folder
        QStringList messages;
    };
    // With row 1 moved away, one file is copied back and two are reported as already present: "ein
    // Auftrag" and "2 Auftragsdateien".
    const Case cases[] = {
        {3, {}, {"3 Auftragsdateien liegen bereits in diesem Verzeichnis und wurden nicht kopiert."}},
        {3,
         {1},
         {"Es wurde ein Auftrag erfolgreich exportiert!",
          "2 Auftragsdateien liegen bereits in diesem Verzeichnis und wurden nicht kopiert."}},
        {1, {}, {"Eine Auftragsdatei liegt bereits in diesem Verzeichnis und wurde nicht kopiert."}},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        for (int removed = 0; grid->ItemCount() > c.rows; ++removed) {
            ASSERT_LT(removed, 8) << "the task list keeps its rows: " << grid->ItemCount() << " left";
            window->tasks().removeTask(taskFile(grid->ItemCount() - 1));
        }
        for (int row : c.elsewhere) {
            // The moved file's tag is pointed at its new place, so the export reads it from there.
            const QString moved = out + QStringLiteral("/elsewhere/") + QFileInfo(taskFile(row)).fileName();
            QDir().mkpath(out + QStringLiteral("/elsewhere"));
            ASSERT_TRUE(QFile::rename(taskFile(row), moved));
            grid->setItemTag(row, moved);
        }
        QList<QByteArray> before;
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            before << readBytes(taskFile(row));
        // The target is the default tasks folder, where the unmoved task files already lie.
        dialogs.answerFolder(programState().settings.defaultTasksFolder());
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            messages.answerNext(msgOK);

        window->tasksPage()->exportTasks();

        // No question: a task file is never asked about or copied onto itself.
        ASSERT_EQ(msgCalls().size(), size_t(c.messages.size())) << c.rows;
        for (qsizetype i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(msgCalls()[size_t(i)].prompt, c.messages[i]) << c.rows;
            EXPECT_EQ(msgCalls()[size_t(i)].buttons, 64) << c.rows;
        }
        for (qint32 row = 0; row < grid->ItemCount(); ++row) {
            // Each source keeps its bytes, and the file of that name in the tasks folder matches
            // it, whether it was left in place or copied there.
            EXPECT_EQ(readBytes(taskFile(row)), before[row]) << row;
            EXPECT_EQ(readBytes(programState().settings.defaultTasksFolder() + "/" + QFileInfo(taskFile(row)).fileName()), before[row]) << row;
        }
    }
}

TEST_F(TasksPageTest, ButtonsAndContextMenuFollowTheSelection)
{
    struct Case
    {
        // rows is the count kept; selectionEntries whether the selection-bound entries are on;
        // exportAll whether exporting all is on.
        const char *label;
        int rows;
        QList<int> selected;
        bool selectionEntries;
        bool exportAll;
    };
    // Rows are only ever removed across these cases, so the empty list comes last.
    const Case cases[] = {
        {"no row selected", 3, {}, false, true},
        {"one row selected", 3, {1}, true, true},
        {"two rows selected", 3, {0, 2}, true, true},
        {"an empty list", 0, {}, false, false},
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "window: not shown within 5 s";
    window->TabClicked(4);
    for (const Case &c : cases) {
        for (int removed = 0; grid->ItemCount() > c.rows; ++removed) {
            ASSERT_LT(removed, 8) << "the task list keeps its rows: " << grid->ItemCount() << " left";
            window->tasks().removeTask(taskFile(grid->ItemCount() - 1));
        }
        select(c.selected);
        for (const char *name : {"cmdEditTask", "cmdDeleteTask", "cmdStartTask"})
            EXPECT_EQ(button(name)->isEnabled(), c.selectionEntries) << c.label << " " << name;
        EXPECT_TRUE(button("cmdAddTask")->isEnabled()) << c.label;

        // A right click below the rows opens the menu.
        QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(40, grid->height() - 10));
        // A right click near the bottom of the grid, below the rows, opens the context menu.
        auto *menu = child<QMenu>("mnuTaskPopUp");
        EXPECT_TRUE(menu->isVisible()) << c.label;
        for (const char *name : {"mnuEditTask", "mnuDeleteTask", "mnuStartTask", "mnuExportTask", "mnuSetStandardTask"})
            EXPECT_EQ(menuEntry(name)->isEnabled(), c.selectionEntries) << c.label << " " << name;
        // Exporting all needs at least one row; a new task is always possible.
        EXPECT_EQ(menuEntry("mnuExportTasks")->isEnabled(), c.exportAll) << c.label;
        EXPECT_TRUE(menuEntry("mnuNewTask")->isEnabled()) << c.label;
        // Hidden, so the next case's click opens it again.
        menu->hide();
    }

    // The menu's entries in their order, separators as "-".
    QStringList order;
    // Read after the loop, when the list is empty.
    for (QAction *action : child<QMenu>("mnuTaskPopUp")->actions())
        order << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(order, (QStringList{"Neuen Auftrag hinzufügen", "-", "Auftrag bearbeiten", "Auftrag löschen", "-",
                                  "Diesen Auftrag im Taskmenü anzeigen", "-", "Auftrag exportieren",
                                  "Alle Aufträge exportieren", "-", "Auftrag starten"}));
}

TEST_F(TasksPageTest, EnteringThePageSelectsTheFirstTaskAndEnablesItsButtons)
{
    // Cleared first, so the selection seen after entering the page comes from the page itself.
    select({});
    EXPECT_FALSE(button("cmdEditTask")->isEnabled());
    window->TabClicked(4);
    EXPECT_TRUE(grid->ItemSelected(0));
    for (const char *name : {"cmdEditTask", "cmdDeleteTask", "cmdStartTask"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_EQ(window->tasksPage()->currentTaskRow(), 0);
    EXPECT_EQ(button("cmdAddTask")->toolTip(), QStringLiteral("Neuen Auftrag mit dem Assistenten erstellen"));
}

TEST_F(TasksPageTest, PictureButtonsGetAnEnabledAndAGreyedFrameOnTheMaskColour)
{
    // Each button's picture is a strip of two square frames side by side, the enabled one and the
    // greyed one.
    for (const char *name :
         {"cmdAddTask", "cmdEditTask", "cmdDeleteTask", "cmdStartTask", "cmdShowReport", "cmdDeleteReport"}) {
        const QImage strip = button(name)->Picture().toImage();
        ASSERT_EQ(strip.width(), 2 * strip.height()) << name;
        const int w = strip.height();
        // Both frames show the picture on the mask colour, and every drawn
        // pixel of the second frame is grey.
        int masked[2] = {0, 0};
        // Counts per frame of pixels in the mask colour and of drawn pixels.
        int drawn[2] = {0, 0};
        for (int y = 0; y < strip.height(); ++y) {
            for (int x = 0; x < 2 * w; ++x) {
                // The alpha bits are forced to full, so only the colour is compared with the mask
                // colour.
                const QRgb pixel = strip.pixel(x, y) | 0xFF000000u;
                // x / w picks the frame: 0 for the left half, 1 for the right.
                const int frame = x / w;
                if (pixel == qRgb(0, 255, 0)) {
                    ++masked[frame];
                    continue;
                }
                ++drawn[frame];
                if (frame == 1) {
                    EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)) << name;
                }
            }
        }
        // The same mask count in both frames means the greyed frame keeps the picture's shape.
        EXPECT_EQ(masked[0], masked[1]) << name;
        EXPECT_GT(masked[0], 10) << name;
        EXPECT_GT(drawn[0], 10) << name;
    }
}

TEST_F(TasksPageTest, WithALanguageFileToolTipsAndMenuTextsComeFromIt)
{
    // The window is rebuilt after the texts are set, so it reads them when it is made.
    window.reset();
    programState().texts.setLanguageLoaded(true);
    // Keys take the form "section.name", as the lookups below show.
    programState().texts.languageTexts().insert(QStringLiteral("MAINTOOLTIPS.CMDADDTASK"), QStringLiteral("New task"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUEXPORTTASKS"), QStringLiteral("Export all tasks"));
    programState().texts.languageTexts().insert(QStringLiteral("MAIN.ADDTASK"), QStringLiteral("Add a task"));
    window = std::make_unique<frmMain>(programState());
    window->load();
    grid = window->taskGrid();

    EXPECT_EQ(button("cmdAddTask")->toolTip(), QStringLiteral("New task"));
    // A key the file lacks leaves the text empty.
    EXPECT_EQ(button("cmdStartTask")->toolTip(), QString());
    EXPECT_EQ(menuEntry("mnuExportTasks")->text(), QStringLiteral("Export all tasks"));
    EXPECT_EQ(menuEntry("mnuNewTask")->text(), QString());
    emit button("cmdAddTask")->Click();
    // The wizard's title for a new task comes from "MAIN.ADDTASK".
    EXPECT_EQ(window->taskWizard()->windowTitle(), QStringLiteral("Add a task"));
    window->taskWizard()->close();
    // The language is dropped again so later tests see the built-in texts.
    sw::test::forgetLanguage();
}
