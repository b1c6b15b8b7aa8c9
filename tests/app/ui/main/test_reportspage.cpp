/*
 * Tests the reports page of the main window with GoogleTest and QTest. ReportsPageTest builds a
 * window whose report grid holds four rows, A to D, backed by text files under Tasks/Log; the file
 * for C is never written. Its tests delete, open and select through the page, the keyboard, the
 * mouse and the popup menu, then check the grid rows, the files on disk, the report list file and
 * the recent reports. ReportAgeRule writes a report list with rows of chosen ages, starts the
 * window under a fake clock, and checks which files the age rule removes at start and on later
 * timer ticks. Each fixture resets the shared program state and the data folder in SetUp, and
 * destroys its window first in TearDown.
 */
#include "tests/app/ui/common/shownbox.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/reportlist.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/settingsfile.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

using sw::test::readText;

// Four reports A to D, newest first; the file of C is missing.
class ReportsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared program state is reset and the data folder made fresh before the window is
        // built, so every window loads from the same starting point.
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        // load() must not end the program, or the remaining checks would run against a window that
        // has shut down.
        window = std::make_unique<frmMain>(programState());
        window->load();
        ASSERT_FALSE(window->hasEnded());
        // The grid is borrowed from the page, which the window owns. SetUp assigns it again each
        // time it builds a new window.
        grid = window->reportsPage()->grdReport;
        ASSERT_TRUE(grid);
        QDir().mkpath(programState().settings.dataFolder() + QStringLiteral("/Tasks/Log"));
        // Each row gets a run key whose last digit is 9 - i, so A ends in 09, B in 08, C in 07 and
        // D in 06. A is therefore the newest and the rows are added newest first. No file is
        // written for i == 2, so C's row points at a missing file.
        for (int i = 0; i < 4; ++i) {
            const QString name = QString(QChar('A' + i));
            const QString path = reportPath(i);
            if (i != 2) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("report " + name.toUtf8());
            }
            window->reportList().appendRow(
                ReportListRow{name, QStringLiteral("OK"), path, QStringLiteral("2026121410000") + QString::number(9 - i)});
        }
        // The recent reports are rebuilt from the four rows so they match the list, because the
        // tests later compare recentFiles() against what was deleted.
        rebuildRecentReports(window->reportList());
    }
    void TearDown() override
    {
        // The window, and with it the page and grid, is destroyed before the autostart file and
        // data types are cleared. The case loop below also calls TearDown by hand.
        window.reset();
        QFile::remove(sw::platform::autostartFile(QStringLiteral("Sumwright")));
        programState().texts.clearDataTypes();
    }

    // This path is used both to write each file and to check it later. For example, i = 1 gives
    // <data folder>/Tasks/Log/B.txt.
    static QString reportPath(int i)
    {
        return programState().settings.dataFolder() + QStringLiteral("/Tasks/Log/") + QChar('A' + i) + QStringLiteral(".txt");
    }
    QStringList names() const
    {
        QStringList result;
        // Returns the text of column 0 in the grid's current row order, which is the order the
        // expected lists use.
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            result << grid->CellText(row, 0);
        return result;
    }
    static QStringList recentFiles()
    {
        QStringList result;
        // Returns the file of each recent entry, in the order the program state keeps them.
        for (const RecentReportEntry &entry : programState().reports.recentReports())
            result << entry.reportFile;
        return result;
    }
    void select(const QList<int> &rows)
    {
        // Every row's selection is set explicitly, so rows missing from the list are deselected
        // and no earlier selection carries over.
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            grid->setItemSelected(row, rows.contains(row));
    }
    template<typename T>
    T *child(const char *name) const
    {
        // The search covers all pages of the window. A missing object is reported as a test
        // failure that names it.
        T *found = sw::test::allPages(*window).findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QAction *menuEntry(const char *name) const
    {
        // Menu entries are looked up by object name among the children of the mnuLogPopUp menu.
        return child<QMenu>("mnuLogPopUp")->findChild<QAction *>(QLatin1String(name));
    }

    // This member is declared before the window, so it is destroyed after it and outlives every
    // window the fixture builds.
    sw::test::FakeTrayFactory trays;
    std::unique_ptr<frmMain> window;
    tessellink::Grid *grid = nullptr;
};

TEST_F(ReportsPageTest, DeleteRemovesExactlyTheSelectedRowsAndTheirFiles)
{
    // Each case pairs the selected row indices with the names expected to remain.
    struct Case
    {
        QList<int> selected;
        QStringList left;
    };
    // Case {2} selects C, whose file never existed. The empty case deletes nothing, and the last
    // case deletes every row.
    const Case cases[] = {
        {{1}, {"A", "C", "D"}},
        {{0, 2, 3}, {"B"}},
        {{2}, {"A", "B", "D"}},
        {{}, {"A", "B", "C", "D"}},
        {{0, 1, 2, 3}, {}},
    };
    for (const Case &c : cases) {
        // Each pass rebuilds the four rows and files, because the previous case deleted some of
        // them.
        TearDown();
        SetUp();
        select(c.selected);
        // On screen, as the user sees it (a grid never shown paints afresh
        // when grabbed).
        window->show();
        // The tab switch has to leave the grid visible, which the assertion below checks, so that
        // grab() shows what the user sees.
        window->TabClicked(5);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "window: not shown within 5 s";
        ASSERT_TRUE(grid->isVisible());
        const QImage before = grid->grab().toImage();
        window->reportsPage()->deleteReports();
        EXPECT_EQ(names(), c.left);
        // The grid shows the rows left at once: its picture is what a full
        // repaint gives.
        const QImage shown = grid->grab().toImage();
        // A forced full repaint must give the same picture as the one grabbed just after the
        // delete. Otherwise the deleted rows were still drawn.
        grid->Refresh();
        EXPECT_TRUE(shown == grid->grab().toImage()) << "the deleted rows are still drawn";
        // The picture changes exactly when some row was selected; with an empty selection it stays
        // identical.
        EXPECT_EQ(shown == before, c.selected.isEmpty());
        const QString list = readText(reportListFile());
        for (int i = 0; i < 4; ++i) {
            const bool kept = c.left.contains(QString(QChar('A' + i)));
            // C is skipped in the file check because it never had a file, but its list line and
            // recent entry are still checked.
            if (i != 2) {
                EXPECT_EQ(QFile::exists(reportPath(i)), kept) << i;
            }
            EXPECT_EQ(list.contains(reportPath(i)), kept) << i;
            EXPECT_EQ(recentFiles().contains(reportPath(i)), kept) << i;
        }
        // Both buttons end up disabled after every case, including the one where nothing was
        // selected.
        EXPECT_FALSE(child<tessellink::VistaButton>("cmdShowReport")->isEnabled());
        EXPECT_FALSE(child<tessellink::VistaButton>("cmdDeleteReport")->isEnabled());
    }
}

// Delete in the grid is the delete button: the chosen reports go, and
// without a choice nothing does.
TEST_F(ReportsPageTest, DeleteKeyInTheGridDeletesTheChosenReports)
{
    window->show();
    window->TabClicked(5);
    grid->setFocus(Qt::TabFocusReason);
    // With no row chosen, Delete must leave all four rows.
    select({});
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D"}));
    // The click at y = RowTop(1) + 4 lands inside row B and selects it; the enabled button
    // confirms the selection took.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(60, grid->RowTop(1) + 4));
    ASSERT_TRUE(child<tessellink::VistaButton>("cmdDeleteReport")->isEnabled());
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"A", "C", "D"}));
    EXPECT_FALSE(QFile::exists(reportPath(1)));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(60, grid->RowTop(0) + 4));
    // Row A is chosen first, so only the Shift modifier keeps it from being deleted.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(names(), (QStringList{"A", "C", "D"})) << "Shift+Delete is no delete";
}

// Enter on a row does what a double click does: the report is shown; with
// no row chosen nothing opens.
TEST_F(ReportsPageTest, EnterOnARowShowsItsReport)
{
    window->show();
    window->TabClicked(5);
    grid->setFocus(Qt::TabFocusReason);
    // The fake shell records every open request, so the first Return, made before any expectation,
    // must record nothing.
    sw::test::FakeShell shell;
    select({});
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(shell.opened().isEmpty());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(60, grid->RowTop(1) + 4));
    // The open is declared expected just before the keypress that should cause it.
    shell.expectOpen();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(shell.opened(), QStringList({reportPath(1)}));
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(ReportsPageTest, AReportThatCannotBeDeletedKeepsItsRow)
{
    // This remover reports failure for B.txt without touching it and removes every other path.
    // Selecting A and B therefore removes A only, while B keeps its file, its row and its line in
    // the list.
    window->reportsPage()->setReportFileRemover(
        [](const QString &path) { return !path.endsWith(QStringLiteral("/B.txt")) && QFile::remove(path); });
    select({0, 1});
    window->reportsPage()->deleteReports();
    EXPECT_EQ(names(), QStringList({"B", "C", "D"}));
    EXPECT_TRUE(QFile::exists(reportPath(1)));
    EXPECT_FALSE(QFile::exists(reportPath(0)));
    EXPECT_TRUE(readText(reportListFile()).contains(reportPath(1)));
}

TEST_F(ReportsPageTest, OpenShowsTheCurrentReportOrDropsItsRowWhenItIsGone)
{
    {
        sw::test::FakeShell shell;
        select({0, 1});
        // Rows 0 and 1 are selected but row 1 is current, so only B opens; the current row decides
        // what is opened.
        grid->setRow(1);
        shell.expectOpen();
        window->reportsPage()->openReport();
        EXPECT_EQ(shell.opened(), QStringList({reportPath(1)}));
        EXPECT_EQ(names(), QStringList({"A", "B", "C", "D"}));
    }
    {
        // No shell expected: the file is gone, so only its row goes.
        sw::test::FakeShell shell;
        select({0, 2, 3});
        // The current row is C, whose file is missing. Its row and line go, the selection is
        // cleared, and the selected A and D keep their files.
        grid->setRow(2);
        window->reportsPage()->openReport();
        EXPECT_EQ(names(), QStringList({"A", "B", "D"}));
        EXPECT_EQ(grid->SelectedCount(), 0);
        EXPECT_TRUE(QFile::exists(reportPath(0)));
        EXPECT_TRUE(QFile::exists(reportPath(3)));
        EXPECT_FALSE(readText(reportListFile()).contains(reportPath(2)));
    }
    {
        sw::test::FakeShell shell;
        select({});
        grid->setRow(0);
        // By now three rows remain. With nothing selected and row 0 current, the count stays 3.
        window->reportsPage()->openReport();
        EXPECT_EQ(grid->ItemCount(), 3);
    }
}

TEST_F(ReportsPageTest, AReportTheDesktopCannotOpenIsNamedInAMessage)
{
    sw::test::FakeShell shell;
    sw::test::FakeMessageBox boxes;
    select({1});
    grid->setRow(1);
    // The open is made to fail. The answer is queued so that the message box returns at once.
    shell.expectOpen(false);
    boxes.answerNext(1);
    window->reportsPage()->openReport();
    EXPECT_EQ(shell.opened(), QStringList({reportPath(1)}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    // The prompt ends with CRLF followed by the full report path.
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Die Datei konnte nicht geöffnet werden, weil kein Programm zum "
                                                      "Öffnen eingerichtet ist. Sie liegt hier:\r\n")
                                           + reportPath(1));
    // The report and its row stay.
    EXPECT_EQ(names(), QStringList({"A", "B", "C", "D"}));
    EXPECT_TRUE(QFile::exists(reportPath(1)));
}

// The box stands on the window it serves even while another window is
// active (as the progress window is, or none at all, when a run's question
// has just closed).
TEST_F(ReportsPageTest, TheBoxNamingAReportTheDesktopCannotOpenBelongsToTheMainWindow)
{
    sw::test::FakeShell shell;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "window: not shown within 5 s";
    // A second widget is made the active window, so the box must find its owner in some way other
    // than the active window.
    QWidget other;
    other.resize(120, 80);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "other: not active within 5 s";
    select({1});
    grid->setRow(1);
    shell.expectOpen(false);

    // withRealBox runs the first callable and hands the real box it raised to the second, which
    // checks that the box's owner is the main window.
    EXPECT_TRUE(sw::test::withRealBox([&] { window->reportsPage()->openReport(); },
                                      [&](frmMsg &box) { EXPECT_EQ(windowOwner(&box), window.get()); }));
    EXPECT_EQ(shell.opened(), QStringList({reportPath(1)}));
}

TEST_F(ReportsPageTest, DeleteAllAsksFirstAndKeepsReportsThatCannotGo)
{
    {
        // During a run: no question, nothing changes.
        sw::test::FakeMessageBox boxes;
        // While the runs are held busy, delete-all changes nothing and all four rows stay.
        window->runs().holdBusy(true);
        window->reportsPage()->deleteAllReports();
        window->runs().holdBusy(false);
        EXPECT_EQ(grid->ItemCount(), 4);
    }
    {
        sw::test::FakeMessageBox boxes;
        // Answering No after the question leaves everything in place. The question carries the
        // fixed prompt, the buttons value 36 and the window's title.
        boxes.answerNext(msgResultNo);
        window->reportsPage()->deleteAllReports();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Möchten Sie wirklich alle Berichte löschen?"));
        EXPECT_EQ(boxes.calls()[0].buttons, 36);
        EXPECT_EQ(boxes.calls()[0].title, window->windowTitle());
        EXPECT_EQ(grid->ItemCount(), 4);
        EXPECT_TRUE(QFile::exists(reportPath(0)));
    }
    sw::test::FakeMessageBox boxes;
    // A report that cannot be deleted stays listed.
    window->reportsPage()->setReportFileRemover(
        [](const QString &path) { return !path.endsWith(QStringLiteral("/D.txt")) && QFile::remove(path); });
    boxes.answerNext(msgResultYes);
    window->reportsPage()->deleteAllReports();
    EXPECT_EQ(names(), QStringList({"D"}));
    EXPECT_TRUE(QFile::exists(reportPath(3)));
    EXPECT_EQ(recentFiles(), QStringList({reportPath(3)}));

    // With a remover that accepts every path, everything goes: all files, all recent reports and
    // the report list file itself.
    window->reportsPage()->setReportFileRemover([](const QString &path) { return QFile::remove(path); });
    boxes.answerNext(msgResultYes);
    window->reportsPage()->deleteAllReports();
    EXPECT_EQ(grid->ItemCount(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(QFile::exists(reportPath(i))) << i;
    EXPECT_TRUE(programState().reports.recentReports().isEmpty());
    EXPECT_FALSE(QFile::exists(reportListFile()));
}

TEST_F(ReportsPageTest, ButtonsAndMenuFollowTheUsersSelection)
{
    window->show();
    window->TabClicked(5);
    QApplication::processEvents();
    // Clicks land at x = 40, eight pixels below the top of the given row.
    const auto clickRow = [this](int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(grid, Qt::LeftButton, mods, QPoint(40, grid->RowTop(row) + 8));
    };
    // updateReportMenu runs before each check. Show and delete follow the selection, while
    // delete-all stays enabled as long as rows exist.
    const auto check = [this](bool enabled, const char *step) {
        window->reportsPage()->updateReportMenu();
        EXPECT_EQ(child<tessellink::VistaButton>("cmdShowReport")->isEnabled(), enabled) << step;
        EXPECT_EQ(child<tessellink::VistaButton>("cmdDeleteReport")->isEnabled(), enabled) << step;
        EXPECT_EQ(menuEntry("mnuShowLog")->isEnabled(), enabled) << step;
        EXPECT_EQ(menuEntry("mnuDeleteLog")->isEnabled(), enabled) << step;
        EXPECT_TRUE(menuEntry("mnuDeleteLogs")->isEnabled()) << step;
    };
    check(false, "none at start");
    clickRow(3);
    check(true, "one");
    clickRow(0);
    // After a plain click on row 0, Ctrl+click on row 2 adds it, giving two selected rows.
    // Ctrl+clicking both again deselects them, leaving zero.
    clickRow(2, Qt::ControlModifier);
    ASSERT_EQ(grid->SelectedCount(), 2);
    check(true, "two");
    clickRow(0, Qt::ControlModifier);
    clickRow(2, Qt::ControlModifier);
    ASSERT_EQ(grid->SelectedCount(), 0);
    check(false, "none again");

    // The right button opens the menu.
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(40, grid->RowTop(1) + 8));
    QMenu *menu = child<QMenu>("mnuLogPopUp");
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    // An empty list leaves all three entries disabled.
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(msgResultYes);
    // Once delete-all empties the grid, even mnuDeleteLogs is disabled.
    window->reportsPage()->deleteAllReports();
    window->reportsPage()->updateReportMenu();
    for (const char *name : {"mnuShowLog", "mnuDeleteLog", "mnuDeleteLogs"})
        EXPECT_FALSE(menuEntry(name)->isEnabled()) << name;
}

TEST_F(ReportsPageTest, LanguageFileGivesTheTextsOfBothPages)
{
    // The window is destroyed so that the next one is built after the texts are inserted. Keys
    // take the form SECTION.CONTROLNAME.
    window.reset();
    programState().texts.setLanguageLoaded(true);
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUDELETELOGS"), QStringLiteral("Delete all reports"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUCOMPARE"), QStringLiteral("Compare"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.CMDCHOOSEFILES"), QStringLiteral("Choose files"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINTOOLTIPS.CMDSHOWREPORT"), QStringLiteral("Show report"));
    window = std::make_unique<frmMain>(programState());
    window->load();
    // The reports page is made when first asked for, with the texts the
    // program has (they do not change while it runs).
    window->reportsPage();
    EXPECT_EQ(menuEntry("mnuDeleteLogs")->text(), QStringLiteral("Delete all reports"));
    EXPECT_EQ(child<QMenu>("mnuFileHashPopUp")->findChild<QAction *>(QStringLiteral("mnuCompare"))->text(),
              QStringLiteral("Compare"));
    EXPECT_EQ(child<tessellink::VistaButton>("cmdChooseFiles")->Caption(), QStringLiteral("Choose files"));
    EXPECT_EQ(child<tessellink::VistaButton>("cmdShowReport")->toolTip(), QStringLiteral("Show report"));
    // The inserted texts are dropped again so later tests see no language loaded.
    sw::test::forgetLanguage();
}

} // namespace

namespace {

// The report-age rule on a report list with reports of every age and files
// of every kind, as the program finds it at start. The limit is the default,
// 30 days; the clock stands at 14 December 2026, 10:00.
class ReportAgeRule : public ::testing::Test, protected sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        // The fake clock is set before anything else, so the window built later sees 14 December
        // 2026, 10:00.
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        log = programState().settings.tasksFolder() + QStringLiteral("/Log");
        // The outside folder is emptied and recreated, so files there from earlier tests cannot
        // remain.
        outside = sw::test::sandboxRoot() + QStringLiteral("/outside");
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(log));
        ASSERT_TRUE(QDir().mkpath(outside));
    }
    void TearDown() override
    {
        window.reset();
        // Events posted while the window was being destroyed are delivered here, so none carries
        // over into the next test.
        sw::test::runPostedEvents();
        QDir(outside).removeRecursively();
        QFile::remove(sw::platform::autostartFile(QStringLiteral("Sumwright")));
        programState().texts.clearDataTypes();
    }

    QString file(const QString &folder, const char *name, const char *contents = "report")
    {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        sw::test::writeBytes(path, contents);
        return path;
    }
    static QString runKey(int daysAgo)
    {
        // The key uses the same yyyyMMddhhmmss form as the list. For example, daysAgo = 30 gives
        // 20261114090000.
        return QDateTime(QDate(2026, 12, 14).addDays(-daysAgo), QTime(9, 0)).toString(QStringLiteral("yyyyMMddhhmmss"));
    }
    void writeReportList(const QList<std::pair<QString, int>> &reports)
    {
        QStringList lines;
        int i = 0;
        // Rows are named R0, R1 and so on, all with status OK. The lines are joined by CRLF and
        // end with CRLF.
        for (const auto &[path, daysAgo] : reports)
            lines << formatReportListLine({QStringLiteral("R%1").arg(i++), QStringLiteral("OK"), path, runKey(daysAgo)});
        sw::test::writeBytes(reportListFile(), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    // The start: the load, then the pages made after the first frame (the
    // reports page reads the list).
    void start()
    {
        window = std::make_unique<frmMain>(programState());
        window->load();
        ASSERT_FALSE(window->hasEnded());
        window->show();
        // The pages are built after the first frame, so the test waits up to 5000 ms for them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->allPagesBuilt(); }, 5000))
            << "waited 5000 ms for: window->allPagesBuilt()";
    }
    QStringList listedFiles() const
    {
        auto *grid = sw::test::allPages(*window).findChild<tessellink::Grid *>(QStringLiteral("grdReport"));
        QStringList files;
        // The tag of each row holds its report file. Sorting makes the comparison independent of
        // grid order.
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            files << grid->ItemTag(row);
        files.sort();
        return files;
    }

    QString log;
    QString outside;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(ReportAgeRule, DeletesExactlyTheOldReportFilesAtStartAndAfterADay)
{
    const QString old = file(log, "2026-11-13_09-00-00_Alt_0.txt");
    // 2026-11-14 09:00 is 30 days and one hour before the clock, and it is kept, so only reports
    // older than the limit go.
    const QString edge = file(log, "2026-11-14_09-00-00_Grenze_1.txt"); // 30 days: kept until tomorrow
    const QString young = file(log, "2026-12-14_09-00-00_Neu_2.txt");
    // This file lies outside the log folder, so it stays although it is 60 days old.
    const QString foreign = file(outside, "fremd.txt", "not a report of ours");
    const QString target = file(outside, "ziel.txt", "the target of a link");
    const QString link = log + QStringLiteral("/2026-11-01_09-00-00_Link_3.txt");
    // The link sits in the log folder and points outside it. The link stays and its target keeps
    // its contents.
    ASSERT_TRUE(QFile::link(target, link));
    const QString notReport = file(log, "notizen.dat", "no report");
    // This file has no row in the list, so it stays despite its age. Only listed files are
    // considered.
    const QString unlisted = file(log, "2026-10-01_09-00-00_Ungelistet_4.txt");
    const QString shared = file(log, "2026-12-13_09-00-00_Geteilt_5.txt");
    const QString sub = log + QStringLiteral("/sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString inSub = file(sub, "2026-11-01_09-00-00_Unten_6.txt");
    // sub/.. resolves to the log folder itself, so this 60-day-old row removes the Punkte file
    // written there.
    const QString viaDots = sub + QStringLiteral("/../2026-11-02_09-00-00_Punkte_7.txt");
    file(log, "2026-11-02_09-00-00_Punkte_7.txt");
    // shared has rows of 40 and 1 days; the younger row keeps the file. Rows of old age are
    // dropped from the grid, so only edge, shared and young stay listed.
    writeReportList({{old, 31},
                     {edge, 30},
                     {young, 0},
                     {foreign, 60},
                     {link, 60},
                     {notReport, 60},
                     {shared, 40}, // an old row for the file a young row shows
                     {shared, 1},
                     {inSub, 60},
                     {viaDots, 60}});

    start();

    // Deleted: the old reports' own files, also one named by a path with "..".
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(log + QStringLiteral("/2026-11-02_09-00-00_Punkte_7.txt")));
    // Left alone: everything else.
    for (const QString &kept : {edge, young, foreign, target, notReport, unlisted, shared, inSub}) {
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(sw::test::readBytes(target), QByteArray("the target of a link"));
    EXPECT_EQ(listedFiles(), (QStringList{edge, shared, young})); // sorted by name

    // Later the same day: nothing more goes.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 59)));
    // At 23:59 the edge report is still within its 30 days, so this tick deletes nothing.
    window->tmrTask_Timer();
    EXPECT_TRUE(QFileInfo::exists(edge));

    // The next day, while the program runs: the report of 30 days goes at
    // the first tick, with its row and its line; the rest stays.
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 30)));
    window->tmrTask_Timer();
    EXPECT_FALSE(QFileInfo::exists(edge));
    EXPECT_EQ(listedFiles(), (QStringList{shared, young}));
    const QString after = QString::fromUtf8(sw::test::readBytes(reportListFile()));
    EXPECT_FALSE(after.contains(edge));
    EXPECT_TRUE(after.contains(young));
    for (const QString &kept : {young, foreign, target, notReport, unlisted, shared, inSub}) {
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    }
    // The two recent reports left are shared and young.
    EXPECT_EQ(programState().reports.recentReportCount(), 2);
}

TEST_F(ReportAgeRule, WithTheRuleOffNoReportGoes)
{
    const QString old = file(log, "2026-01-13_09-00-00_Alt_0.txt");
    writeReportList({{old, 300}});
    const QString defaultTasks = programState().settings.defaultTasksFolder();
    MainSettings settings = defaultSettings(defaultTasks);
    // The settings file written here turns the rule off, so a 300-day-old report survives both the
    // start and a tick on the next day.
    settings.chkReport = 0;
    settings.cboDays = 0;
    ASSERT_TRUE(writeSettingsFile(settingsFile(), settings, defaultTasks));
    start();
    EXPECT_TRUE(QFileInfo::exists(old));
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 1)));
    window->tmrTask_Timer();
    EXPECT_TRUE(QFileInfo::exists(old));
    EXPECT_EQ(listedFiles(), QStringList{old});
}
