#include "app/core/programstate.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/runcontroller.h"
#include "environment.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// An existing folder, so that the folder browser opens in it.
QString oldFolder()
{
    return sw::test::sandboxRoot();
}

// The settings page on its own: given the program's settings and a run
// controller, without a main window around it.
class SettingsPageAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.settings.setTasksFolder(oldFolder());
        page.fillDayList();
        page.applySettings(MainSettings{});
        page.showLoadedSettings();
    }

    // A state of its own, so the tasks folder chosen here goes with the test.
    ProgramState state;
    sw::test::FakeFileDialogs dialogs;
    RunController runs{state.texts};
    SettingsPage page{state.settings, runs, nullptr};
    QSignalSpy changed{&page, &SettingsPage::settingsChanged};
};

TEST_F(SettingsPageAlone, TheDayListFollowsTheReportOptionAndEachClickIsAChange)
{
    ASSERT_TRUE(page.cboDays->isEnabled());
    for (const bool enabledAfter : {false, true}) {
        QTest::mouseClick(page.chkReport, Qt::LeftButton, {}, page.chkReport->glyphRect().center());
        EXPECT_EQ(page.cboDays->isEnabled(), enabledAfter);
    }
    EXPECT_EQ(changed.count(), 2);
    MainSettings stored;
    stored.chkReport = 0;
    page.storeSettings(stored);
    EXPECT_EQ(stored.chkReport, 1);
    EXPECT_TRUE(page.reportAgeFilter().enabled);
    EXPECT_EQ(page.reportAgeFilter().dayLimit, 30);
}

TEST_F(SettingsPageAlone, AChosenTasksFolderIsShownAndTakenACancelKeepsTheOld)
{
    EXPECT_EQ(page.txtSaveTasks->Text(), oldFolder());
    dialogs.answerFolder(QString());
    QTest::mouseClick(page.cmdSaveTasks, Qt::LeftButton);
    EXPECT_EQ(page.txtSaveTasks->Text(), oldFolder());
    EXPECT_EQ(state.settings.tasksFolder(), oldFolder());

    dialogs.answerFolder(QStringLiteral("/new/tasks"));
    QTest::mouseClick(page.cmdSaveTasks, Qt::LeftButton);
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls().back().startFolder, oldFolder());
    EXPECT_EQ(page.txtSaveTasks->Text(), QStringLiteral("/new/tasks"));
    EXPECT_EQ(state.settings.tasksFolder(), QStringLiteral("/new/tasks"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SettingsPageAlone, NoTasksFolderIsChosenDuringARun)
{
    runs.setActive(true);
    // The fake fails the test if a dialog is asked for: it has no answer.
    QTest::mouseClick(page.cmdSaveTasks, Qt::LeftButton);
    runs.setActive(false);
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(state.settings.tasksFolder(), oldFolder());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
