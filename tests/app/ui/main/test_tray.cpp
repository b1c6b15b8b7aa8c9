// The main window's tray icon through a fake tray: the menu as it opens, its
// commands, the double click, the tool tip and animation of a run, and the
// popup that announces a scheduled run's findings.

#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/engine/cfilehash.h"
#include "app/engine/tasktime.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frminfo.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/runwording.h"
#include "environment.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"
#include "tests/app/ui/common/shownbox.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/noticlet.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

using sw::test::runPostedEvents;
using sw::test::writeBytes;

// Drives the main window's tray icon through the fake tray, message box, shell and clock that
// WindowFakes supplies, and checks the menu, the icon's clicks, the tool tip and animation during
// a run, and the popup after a scheduled run. SetUp resets the process-wide program state, makes a
// fresh data folder and a small file tree, fixes the clock, loads an frmMain and keeps the one
// tray that loading created. Each test then works on that window and tray. TearDown destroys the
// window and runs its posted events before it removes the tree and clears the standard task and
// recent reports. Helpers open the menu by emitting aboutToShow, read the report submenu as a user
// sees it, write check files for the tree and start runs the way the scheduler does.
class Tray : public ::testing::Test, public sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        // programState() is shared by every test in the process, so each test starts from a reset
        // state with no standard task.
        sw::test::resetProgramState();
        programState().reports.setStandardTask(QString());
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
        // The clock is fixed before the window exists, so the report file names and times a run
        // writes are the same on every run; tests that need a second report advance it.
        clock.set(sw::test::testMoment());
        window = std::make_unique<frmMain>(programState());
        window->load();
        // Loading the window must create exactly one tray through the fake; tray refers to it for
        // the rest of the test.
        ASSERT_EQ(trays.created().size(), 1u);
        tray = trays.created()[0];
    }
    void TearDown() override
    {
        // The window goes first and the events it posted while closing are run before the tree is
        // removed.
        window.reset();
        runPostedEvents();
        sw::test::cleanUpAfterWindow(root);
        // A run or the window can have set the standard task or added reports during the test, so
        // both are cleared again here.
        programState().reports.setStandardTask(QString());
        programState().reports.clearRecentReports();
    }

    QAction *action(const char *name)
    {
        // findChild searches recursively, so actions in submenus are found too; a missing name
        // records a failure naming it and returns null.
        auto *found = window->tray().trayMenu()->findChild<QAction *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // What the tray does on a right click: the menu fills itself and shows.
    void openMenu() { emit window->tray().trayMenu()->aboutToShow(); }
    // The report submenu's entries as the user sees them: text, and "-" for a
    // disabled one.
    QStringList reportEntries()
    {
        auto *reports = window->tray().trayMenu()->findChild<QMenu *>(QStringLiteral("mnuReports"));
        EXPECT_TRUE(reports);
        QStringList shown;
        for (QAction *entry : reports->actions()) {
            // Hidden entries are left out; a disabled one is marked, so a disabled "(Keine)" comes
            // back as "-(Keine)" and an enabled "Gestern" as it is.
            if (entry->isVisible())
                shown << (entry->isEnabled() ? entry->text() : QStringLiteral("-") + entry->text());
        }
        return shown;
    }
    QString taskFile(const QString &name, const QString &taskName)
    {
        // The folder is made first because a fresh data folder need not contain it; the engine
        // then writes a check file of the test tree under the given task name, and the test
        // expects it at exactly that path.
        QDir().mkpath(programState().settings.tasksFolder());
        const QString path = programState().settings.tasksFolder() + QLatin1Char('/') + name;
        EXPECT_EQ(sw::test::engineCheckFile(root, path, taskName), path);
        return path;
    }
    void runScheduled(const QString &file, bool message)
    {
        // checkHashfile returns only after the run, so the tests look at its results right after
        // this call; the flag travels in the request.
        window->checkHashfile(RunRequest::from(RunRequest::Origin::scheduler, file, message));
    }

    // Answer queued for the fake message box before a run started by hand, which asks whether to
    // view the report.
    static constexpr int msgNo = 7;

    // Records the tool tip, visibility, context menu and the requests the window sends to the
    // tray.
    sw::test::FakeTray *tray = nullptr;
    QString root;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(Tray, TheIconReachesTheTrayWithTheMenuAndTheProductName)
{
    // What the window hands the tray on load: shown, the product name as tool tip, the tray menu
    // as context menu, fixed Noticlet settings, and mnuShow as the default action.
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Sumwright"));
    EXPECT_EQ(tray->contextMenu(), window->tray().trayMenu());
    EXPECT_EQ(window->tray().trayIcon()->MessageStyle(), 2);
    EXPECT_EQ(window->tray().trayIcon()->MessageAutoHideDelay(), 0);
    EXPECT_EQ(window->tray().trayIcon()->AnimationDelay(), 150);
    EXPECT_EQ(window->tray().trayMenu()->defaultAction(), action("mnuShow"));
}

TEST_F(Tray, TheMenuListsTheRecentReportsAndTheStandardTaskAsItOpens)
{
    // The lists are read (with the pages that show them) before the menu
    // is filled from them.
    window->pagePanel(MainPage::Tasks);
    const QString scheduled = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daten & Bilder"));
    auto times = std::make_shared<cTaskTime>();
    times->setName(QStringLiteral("Daten & Bilder"));
    times->setFilename(scheduled);
    window->tasks().addSchedule(scheduled, times);
    // A task without schedule is named as the task list shows it.
    const QString listed = taskFile(QStringLiteral("boot.md5"), QStringLiteral("Beim Start"));
    window->tasks().appendRow(TaskListRow{listed, QStringLiteral("Beim Start"), QString(), QString(), false});
    const QString deleted = programState().settings.tasksFolder() + QStringLiteral("/gone.md5");

    // Each case sets the number of recent reports and the standard task.
    struct Case
    {
        int reports;
        QString standard;
        QString caption; // empty: no standard-task entry
    };
    // The cases cover a scheduled task named from its schedule, a task named from the task list,
    // no task, and a task file that does not exist, which hides the entry like no task. An
    // ampersand in a name is doubled, since a single one marks a shortcut in a Qt menu text.
    const Case cases[] = {
        {5, scheduled, QStringLiteral("Auftrag \"Daten && Bilder\" ausführen")},
        {3, QString(), QString()},
        {0, deleted, QString()},
        {1, QString(), QString()}, // exactly one report is listed, not "(Keine)"
        {3, listed, QStringLiteral("Auftrag \"Beim Start\" ausführen")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reports);
        programState().reports.clearRecentReports();
        QStringList expected;
        for (int i = 0; i < c.reports; ++i) {
            const QString text = QStringLiteral("Backup & Co (14.12.26 - 09:0%1)").arg(i);
            programState().reports.addRecentReport(text, programState().settings.tasksFolder() + QStringLiteral("/Log/r%1.txt").arg(i),
                            QStringLiteral("2026121409000%1").arg(i));
            // Each added report goes to the top of the list, so the expected texts are prepended:
            // with three reports the menu shows 09:02, 09:01, 09:00 in that order.
            expected.prepend(QString(text).replace(QStringLiteral("&"), QStringLiteral("&&")));
        }
        // No report gives one disabled "(Keine)" entry.
        if (expected.isEmpty())
            expected << QStringLiteral("-(Keine)");
        programState().reports.setStandardTask(c.standard);

        // The menu is filled only as it opens, so every case opens it anew after changing the
        // lists.
        openMenu();

        EXPECT_EQ(reportEntries(), expected);
        // The two bars mnuBar11 and mnuBar12 follow the standard-task entry's visibility.
        const bool offered = !c.caption.isEmpty();
        EXPECT_EQ(action("mnuStandardTask")->isVisible(), offered);
        EXPECT_EQ(action("mnuBar11")->isVisible(), offered);
        EXPECT_EQ(action("mnuBar12")->isVisible(), offered);
        if (offered) {
            EXPECT_EQ(action("mnuStandardTask")->text(), c.caption);
            EXPECT_TRUE(action("mnuStandardTask")->isEnabled());
        }
        // In every case mnuShow is shown and mnuSettings stays hidden.
        EXPECT_TRUE(action("mnuShow")->isVisible());
        EXPECT_FALSE(action("mnuSettings")->isVisible());
    }
}

TEST_F(Tray, AReportEntryOpensTheReportItShowedAndAMissingOneNothing)
{
    const QString present = programState().settings.tasksFolder() + QStringLiteral("/Log/present.txt");
    writeBytes(present, "report");
    // The menu reads the report list when it first opens.
    openMenu();
    // Gone's file is never written; Present is added last, so it is the first entry.
    programState().reports.addRecentReport(QStringLiteral("Gone"), programState().settings.tasksFolder() + QStringLiteral("/Log/gone.txt"), QStringLiteral("1"));
    programState().reports.addRecentReport(QStringLiteral("Present"), present, QStringLiteral("2"));
    openMenu();
    auto *reports = window->tray().trayMenu()->findChild<QMenu *>(QStringLiteral("mnuReports"));
    // Two entries: the menu opened before the reports were added shows them only once it opens
    // again.
    ASSERT_EQ(reports->actions().size(), 2);
    // A report listed after the menu opened does not shift what its entries open.
    programState().reports.addRecentReport(QStringLiteral("Later"), programState().settings.tasksFolder() + QStringLiteral("/Log/later.txt"), QStringLiteral("3"));

    // The first entry opens the present file; the second, whose file is missing, opens nothing, so
    // the opened list stays one long.
    shell.expectOpen();
    reports->actions()[0]->trigger();
    EXPECT_EQ(shell.opened(), QStringList{present});
    reports->actions()[1]->trigger();
    EXPECT_EQ(shell.opened(), QStringList{present});
}

TEST_F(Tray, TheStandardTaskRunsFromTheMenuButNotDuringARun)
{
    programState().reports.setStandardTask(taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily")));
    openMenu();

    // During a run the command is refused.
    ASSERT_TRUE(window->runs().run(RunRequest{}, [&](cFileHash &) { action("mnuStandardTask")->trigger(); }));
    runPostedEvents();
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_EQ(sw::test::allPages(*window).findChild<tessellink::Grid *>(QStringLiteral("grdReport"))->ItemCount(), 0);

    // Hidden first, so the run started from the menu is seen to bring the window up.
    window->hide();
    messages.answerNext(msgNo); // the report question of a run started by hand
    action("mnuStandardTask")->trigger();
    runPostedEvents();
    EXPECT_TRUE(window->isVisible());
    // The one question is the end-of-run report prompt; the report grid then holds the task's row
    // named Daily, and the window is not left active.
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_TRUE(messages.calls()[0].prompt.endsWith(QStringLiteral("Möchten Sie den Bericht ansehen?")));
    auto *reports = sw::test::allPages(*window).findChild<tessellink::Grid *>(QStringLiteral("grdReport"));
    ASSERT_EQ(reports->ItemCount(), 1);
    EXPECT_EQ(reports->CellText(0, 0), QStringLiteral("Daily"));
    EXPECT_FALSE(window->Active());
}

TEST_F(Tray, TheStartOptionEntryTogglesTheOptionAndItsAutostartEntry)
{
    // A fresh state has the start option checked, so the first trigger turns it off.
    const QString entry = sw::platform::autostartFile(QStringLiteral("Sumwright"));
    auto *option = sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkWindowsStart"));
    ASSERT_EQ(option->Value(), 1);
    openMenu();
    EXPECT_TRUE(action("mnuStartWithWindows")->isChecked());

    // Triggering a checkable action flips its check mark itself; the handler sets the start option
    // and removes or writes the autostart file to match.
    action("mnuStartWithWindows")->trigger();
    EXPECT_EQ(option->Value(), 0);
    EXPECT_FALSE(QFile::exists(entry));
    openMenu();
    EXPECT_FALSE(action("mnuStartWithWindows")->isChecked());

    action("mnuStartWithWindows")->trigger();
    EXPECT_EQ(option->Value(), 1);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(action("mnuStartWithWindows")->isChecked());
}

TEST_F(Tray, EndDuringARunCancelsItAndEndsAfterItReturned)
{
    bool cancelled = false;
    // End is triggered while the engine is still inside the run, then the run is cancelled; the
    // window must not end under the running call, only after run returns and the posted events are
    // processed.
    ASSERT_TRUE(window->runs().run(RunRequest{}, [&](cFileHash &engine) {
        action("mnuEnd")->trigger();
        cancelled = engine.Cancel();
        runPostedEvents();
        EXPECT_FALSE(window->hasEnded()) << "the program ended under the running call";
    }));
    runPostedEvents();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(window->hasEnded());
    // Ending also hides the tray icon.
    EXPECT_FALSE(tray->isVisible());
}

TEST_F(Tray, DoubleClickHidesAShownWindowAndShowsAHiddenOrMinimisedOne)
{
    enum class State {
        Shown,
        Hidden,
        Minimised
    };
    struct Case
    {
        State before;
        bool visibleAfter;
    };
    // Each case starts from a shown normal window; the double click hides a shown window and shows
    // a hidden or minimised one, which also leaves the minimised state.
    const Case cases[] = {{State::Shown, false}, {State::Hidden, true}, {State::Minimised, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.before));
        window->showNormal();
        if (c.before == State::Hidden)
            window->hide();
        if (c.before == State::Minimised)
            window->showMinimized();
        tray->activate(sw::platform::TrayBackend::DoubleClick);
        EXPECT_EQ(window->isVisible(), c.visibleAfter);
        EXPECT_FALSE(window->isMinimized());
    }
    // A single click does nothing.
    window->hide();
    tray->activate(sw::platform::TrayBackend::Click);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Tray, ADoubleClickOnTheIconWhileTheAboutWindowOrAQuestionIsOpenBringsThatWindowForward)
{
    using sw::platform::TrayBackend;
    window->show();
    {
        // The QPointer turns null if the about window is deleted, so the assertion stops the test
        // when no window is open.
        window->showInfo();
        QPointer<frmInfo> info = window->infoWindow();
        ASSERT_TRUE(info);
        // Another window is in front of it.
        QWidget other;
        other.show();
        other.activateWindow();
        // qWaitForWindowActive waits up to its default five seconds, as the failure messages say.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "other: not active within 5 s";
        // With the about window open, the double click activates that window instead of toggling
        // the main one, and the menu stays closed.
        tray->activate(TrayBackend::DoubleClick);
        EXPECT_TRUE(QTest::qWaitForWindowActive(info.data())) << "info: not active within 5 s";
        EXPECT_TRUE(window->isVisible()) << "the double click does not hide the held window";
        EXPECT_FALSE(window->tray().trayMenu()->isVisible());
        // unloadInfo and the posted events close the about window before the question part starts.
        window->unloadInfo();
        runPostedEvents();
    }
    // A question: the double click leaves the window where it is and the
    // question stays in front.
    bool stayed = false;
    // The first function asks a question with a real box; the second gets that open frmMsg, and
    // the double click must leave the main window shown and the box the active modal widget.
    EXPECT_TRUE(sw::test::withRealBox(
        [] { msgBox(QStringLiteral("Wirklich?"), msgYesNo | msgQuestion); },
        [&](frmMsg &box) {
            tray->activate(TrayBackend::DoubleClick);
            stayed = window->isVisible() && QApplication::activeModalWidget() == &box;
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box)) << "box: not active within 5 s";
        }));
    EXPECT_TRUE(stayed);
}

// The window manager minimises a window together with the windows it owns
// and restores the window alone: the double click brings back the window,
// its progress window and the question over it, the question in front.
TEST_F(Tray, ADoubleClickBringsTheMinimisedWindowBackWithItsProgressWindowAndQuestion)
{
    window->show();
    frmStatus *status = window->showProgress(QStringLiteral("Prüfen"));
    ASSERT_TRUE(status);
    QWidget other;
    const sw::test::BroughtBack back = sw::test::bringBackWithQuestion(*window, *status, [&] {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "other: not active within 5 s";
        tray->activate(sw::platform::TrayBackend::DoubleClick);
    });
    // back.minimised names the windows still minimised after the double click and is joined into
    // the failure message.
    EXPECT_TRUE(back.minimised.isEmpty()) << back.minimised.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(back.questionInFront) << "box: not active within 5 s";
    // Closes the progress window this test opened.
    window->unloadProgress();
}

// While a question waits the right click still opens the menu: the menu the
// tray opened stays, and its entries that would start a run or end the
// program without an answer are disabled until the question is answered.
TEST_F(Tray, WhileAQuestionWaitsTheMenuOpensWithoutTheStandardTaskAndTheEnd)
{
    const QString daily = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily"));
    // The standard task is both listed and set, so its entry is visible at each opening and only
    // its enabled state varies.
    window->tasks().appendRow(TaskListRow{daily, QStringLiteral("Daily"), QString(), QString(), false});
    programState().reports.setStandardTask(daily);
    window->show();
    struct Entries
    {
        bool standard, show, end;
    };
    // Opens the menu and reads the three entries' enabled states at that moment.
    const auto entries = [&] {
        openMenu();
        EXPECT_TRUE(action("mnuStandardTask")->isVisible());
        return Entries{action("mnuStandardTask")->isEnabled(), action("mnuShow")->isEnabled(),
                       action("mnuEnd")->isEnabled()};
    };
    Entries whileAsked{};
    bool menuStayed = false;
    EXPECT_TRUE(sw::test::withRealBox(
        [] { msgBox(QStringLiteral("Möchten Sie fortfahren?"), msgYesNo | msgQuestion); },
        [&](frmMsg &) {
            whileAsked = entries();
            // What an embedding tray does on the right click: it opens the
            // menu, then tells the program of the click.
            QMenu *menu = window->tray().trayMenu();
            // The menu is shown before the Context activation arrives; that activation must not
            // close or replace the open menu.
            menu->popup(QPoint(20, 20));
            tray->activate(sw::platform::TrayBackend::Context);
            runPostedEvents();
            menuStayed = menu->isVisible();
            menu->hide();
        }));
    EXPECT_TRUE(menuStayed);
    // While asked, the standard task and End are disabled and Show enabled; after the answer both
    // come back.
    EXPECT_FALSE(whileAsked.standard);
    EXPECT_TRUE(whileAsked.show);
    EXPECT_FALSE(whileAsked.end);
    const Entries answered = entries();
    EXPECT_TRUE(answered.standard);
    EXPECT_TRUE(answered.end);
}

// The progress window disables the main window while it is shown (and while
// its question waits): the tray menu takes a click on its entry all the
// same. The toolkit closes a disabled menu at the first press or release it
// gets, without the entry.
TEST_F(Tray, WhileTheProgressWindowHoldsTheWindowTheMenuTakesAClick)
{
    window->show();
    frmStatus *status = window->showProgress(QStringLiteral("Prüfen"));
    ASSERT_TRUE(status);
    // The test rests on the progress window disabling the main window; the assertion stops it
    // before it can pass without that case.
    ASSERT_FALSE(window->isEnabled()) << "the progress window no longer holds the main window";
    // Hidden, so a working click is seen as the window showing again.
    window->hide();
    QMenu *menu = window->tray().trayMenu();
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << "tray menu: not shown within 5 s";
    const QPoint entry = menu->actionGeometry(action("mnuShow")).center();
    // The mouse is moved onto the entry first so the menu makes it active, then pressed and
    // released there through the menu's own window.
    QTest::mouseMove(menu->windowHandle(), entry);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, entry);
    runPostedEvents();
    // The click must show the window and close the menu.
    EXPECT_TRUE(window->isVisible()) << "the click on \"Sumwright öffnen\" did not show the window";
    EXPECT_FALSE(menu->isVisible());
    window->unloadProgress();
}

TEST_F(Tray, ShowDuringAHiddenScheduledRunShowsTheProgressWindowToo)
{
    window->hide();
    // A prepared scheduled request makes the progress window opened next belong to a hidden
    // scheduled run, so it stays hidden; dropPrepared discards the request at the end.
    ASSERT_TRUE(window->runs().prepare(RunRequest::from(RunRequest::Origin::scheduler, QStringLiteral("task.md5"))));
    frmStatus *status = window->showProgress(QStringLiteral("Auftrag"));
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->isVisible());
    // Show from the tray brings up the hidden progress window with the main window.
    action("mnuShow")->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(status->isVisible());
    window->runs().dropPrepared();
    window->unloadProgress();
}

TEST_F(Tray, TheToolTipAndTheAnimationFollowARun)
{
    const QString file = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily"));
    QStringList during;
    bool animating = false;
    // FileStatus is emitted while the engine works, so the lambda samples the tool tip and
    // animation state mid-run.
    QObject::connect(window->Hash().get(), &cFileHash::FileStatus, window.get(), [&] {
        during << tray->toolTip();
        animating = window->tray().trayIcon()->AnimateState();
    });
    // Requests recorded during load are cleared, so the counts below cover this run alone.
    tray->clearRequests();
    runScheduled(file, true);

    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during.first(), QStringLiteral("Hash-Werte berechnen..."));
    EXPECT_TRUE(animating);
    // After the run the tool tip is back to the product name, and the animation has stopped on the
    // icon and in the tray's own flag.
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Sumwright"));
    EXPECT_FALSE(window->tray().trayIcon()->AnimateState());
    EXPECT_FALSE(window->tray().trayAnimating());
    // Exactly one start and one stop.
    EXPECT_EQ(tray->requests().count(QStringLiteral("tip:Hash-Werte berechnen...")), 1);
    EXPECT_EQ(tray->requests().count(QStringLiteral("tip:Sumwright")), 1);
}

TEST_F(Tray, AScheduledRunWithFindingsAnnouncesItselfInThePopup)
{
    const QString file = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily"));
    // Changing a.txt after the check file was written gives the run a finding: the summary counts
    // one changed file.
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    runScheduled(file, true);

    tessellink::Noticlet *icon = window->tray().trayIcon();
    EXPECT_TRUE(icon->messageWindow()->isVisible());
    // Text 0 holds the heading, text 1 the completion line, a blank line and the run's summary.
    EXPECT_EQ(icon->messageText(0), QStringLiteral("Auftrag ausgeführt"));
    const QString summary = runwording::getSummary(window->runs().lastResult());
    EXPECT_TRUE(summary.contains(QStringLiteral("Geänderte Dateien: 1")));
    EXPECT_EQ(icon->messageText(1), QStringLiteral("Vorgang abgeschlossen!\r\n\r\n") + summary);
    // The window switches to the reports page and asks no question for a scheduled run.
    EXPECT_EQ(window->currentPage(), MainPage::Reports);
    EXPECT_TRUE(messages.calls().empty());
    // popupReport keeps the path of the report the popup announced, under Log in the tasks folder.
    EXPECT_EQ(window->tray().popupReport(), programState().settings.tasksFolder() + QStringLiteral("/Log/2026-12-14_09-05-07_Daily_0.txt"));
}

// A scheduled run that keeps its report before the report list was read (the
// reports page is not made yet): the menu lists it before the listed ones.
TEST_F(Tray, AReportKeptBeforeTheReportListIsReadJoinsTheListedOnesInTheMenu)
{
    const QString listed = programState().settings.tasksFolder() + QStringLiteral("/Log/listed.txt");
    writeBytes(listed, "report");
    // The report list file gets one line, read later by a new window only when the list is needed.
    writeBytes(reportListFile(),
               (formatReportListLine({QStringLiteral("Gestern"), QStringLiteral("OK"), listed, QStringLiteral("20261213090000")})
                + QStringLiteral("\r\n"))
                   .toUtf8());
    // The window is rebuilt so it starts without a reports page; the assertion checks that
    // grdReport does not exist yet.
    window.reset();
    runPostedEvents();
    window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_EQ(window->findChild<QWidget *>(QStringLiteral("grdReport")), nullptr);

    const QString file = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily"));
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    // A scheduled run without popup keeps its report while the list is still unread.
    runScheduled(file, false);
    openMenu();
    QStringList names;
    for (const QString &entry : reportEntries())
        names << entry.section(QStringLiteral(" ("), 0, 0);
    EXPECT_EQ(names, (QStringList{"Daily", "Gestern"}));
}

TEST_F(Tray, NoPopupWhenMessagesAreOffOrTheRunFoundNothing)
{
    const QString file = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily"));
    // Found nothing: no popup, no report.
    runScheduled(file, true);
    EXPECT_FALSE(window->tray().trayIcon()->messageWindow()->isVisible());
    // With nothing found, the window stays on the single-file page.
    EXPECT_EQ(window->currentPage(), MainPage::SingleFile);

    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    // With chkNoMessage set, no popup appears even though the request allows it; the run still
    // switches to reports and asks nothing.
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkNoMessage"))->setValue(1);
    runScheduled(file, true);
    EXPECT_FALSE(window->tray().trayIcon()->messageWindow()->isVisible());
    EXPECT_TRUE(window->tray().popupReport().isEmpty());
    EXPECT_EQ(window->currentPage(), MainPage::Reports);
    EXPECT_TRUE(messages.calls().empty());
}

TEST_F(Tray, APopupClickOpensTheReportOfItsOwnRunAfterALaterRun)
{
    const QString file = taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily"));
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    runScheduled(file, true);
    // The report of this run at the fixed test moment.
    const QString announced = programState().settings.tasksFolder() + QStringLiteral("/Log/2026-12-14_09-05-07_Daily_0.txt");
    ASSERT_TRUE(QFile::exists(announced));

    // A later run by hand writes a report of its own.
    clock.advanceSeconds(60);
    messages.answerNext(msgNo);
    // A run from the tasks page asks the report question, answered with msgNo; its report, read
    // from the engine's task, differs because the clock moved.
    window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, file));
    const QString later = window->Hash()->task()->logFile();
    ASSERT_NE(later, announced);
    ASSERT_TRUE(QFile::exists(later));

    shell.expectOpen();
    qint32 which = tessellink::Noticlet::enMessageText;
    // MessageTextClick takes the clicked part by reference; a click on the message text opens the
    // announced report, not the later one, and starts the popup closing.
    emit window->tray().trayIcon()->MessageTextClick(which);
    EXPECT_EQ(shell.opened(), QStringList{announced});
    EXPECT_TRUE(window->tray().trayIcon()->messageClosing());

    // Its report deleted, a click only closes the popup.
    writeBytes(root + QStringLiteral("/a.txt"), "alpha again");
    clock.advanceSeconds(60);
    runScheduled(file, true);
    ASSERT_TRUE(window->tray().trayIcon()->messageWindow()->isVisible());
    // With the new popup's report deleted, a click on the title opens nothing, so the opened list
    // still holds only the first report, and the popup still closes.
    QFile::remove(window->tray().popupReport());
    which = tessellink::Noticlet::enTitleText;
    emit window->tray().trayIcon()->MessageTextClick(which);
    EXPECT_EQ(shell.opened(), QStringList{announced});
    EXPECT_TRUE(window->tray().trayIcon()->messageClosing());
}

TEST_F(Tray, ALanguageFileGivesTheMenuItsCaptions)
{
    programState().texts.setLanguageLoaded(true);
    // Captions are read from the language texts when the window is built, so the keys are set
    // before a new window, and forgetLanguage afterwards shows that those captions stay.
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUSHOW"), QStringLiteral("Open Sumwright"));
    // %1 appears twice; both are expected to be replaced by the task name.
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUSTANDARDTASK"), QStringLiteral("Run \"%1\" now (%1)"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNULOGS"), QStringLiteral("(none)"));
    window.reset();
    window = std::make_unique<frmMain>(programState());
    window->load();
    sw::test::forgetLanguage();
    programState().reports.setStandardTask(taskFile(QStringLiteral("daily.md5"), QStringLiteral("Daily")));
    auto times = std::make_shared<cTaskTime>();
    times->setName(QStringLiteral("Daily"));
    // The schedule gives the standard task the name used in its caption.
    window->tasks().addSchedule(programState().reports.standardTask(), times);

    EXPECT_EQ(action("mnuShow")->text(), QStringLiteral("Open Sumwright"));
    // A key the file lacks leaves the caption empty.
    EXPECT_EQ(action("mnuEnd")->text(), QString());
    // The MNULOGS text is used for the disabled entry of an empty report list.
    EXPECT_EQ(reportEntries(), QStringList{QStringLiteral("-(none)")});
    // The standard-task caption is built when the menu opens, so the language is loaded again for
    // that opening and forgotten after it.
    programState().texts.setLanguageLoaded(true);
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUSTANDARDTASK"), QStringLiteral("Run \"%1\" now (%1)"));
    openMenu();
    sw::test::forgetLanguage();
    EXPECT_EQ(action("mnuStandardTask")->text(), QStringLiteral("Run \"Daily\" now (Daily)"));
}
