#include "app/core/programstate.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/runcontroller.h"
#include "childprocess.h"
#include "environment.h"
#include "fakes.h"
#include "filebytes.h"
#include "fixtures/programstate.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

    // A folder of the sandbox, made.
    static QString newFolder(const QString &name)
    {
        const QString path = oldFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }
    // Types `text` over the field's text as the user does, and confirms it
    // with `key` (Enter; Tab: the keyboard moves on to the next control).
    void typeFolder(const QString &text, Qt::Key key)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QLineEdit *field = page.txtSaveTasks->text1();
        field->setFocus();
        ASSERT_TRUE(field->hasFocus()) << "the field did not get the keyboard";
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // As typed (keyClicks takes no umlauts).
        field->insert(text);
        if (key == Qt::Key_Tab)
            page.cmdSaveTasks->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(field, key);
    }

    // A state of its own, so the tasks folder chosen here goes with the test.
    ProgramState state;
    sw::test::FakeFileDialogs dialogs;
    sw::test::FakeMessageBox messages;
    RunController runs{state.texts};
    QWidget window;
    SettingsPage page{state.settings, runs, &window};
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

    const QString chosen = newFolder(QStringLiteral("new/tasks"));
    dialogs.answerFolder(chosen);
    QTest::mouseClick(page.cmdSaveTasks, Qt::LeftButton);
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls().back().startFolder, oldFolder());
    EXPECT_EQ(page.txtSaveTasks->Text(), chosen);
    EXPECT_EQ(state.settings.tasksFolder(), chosen);
    EXPECT_EQ(changed.count(), 2);
}

// A folder typed into the field and confirmed with Enter, or the field left,
// is taken as a chosen one; one that cannot take tasks is refused with words
// that name it, and the field shows the folder in use again.
TEST_F(SettingsPageAlone, ATypedTasksFolderIsTakenOrRefusedWithWords)
{
    const QString file = newFolder(QStringLiteral("typed")) + QStringLiteral("/a.txt");
    sw::test::writeBytes(file, "a");
    struct Case
    {
        const char *label;
        QString typed;
        Qt::Key confirm;
        QString refusal; // empty: taken
    };
    const QString missing = oldFolder() + QStringLiteral("/gibt es nicht");
    const Case cases[] = {
        {"a folder, Enter", newFolder(QStringLiteral("typed/one")), Qt::Key_Return, QString()},
        {"a folder, the field left", newFolder(QStringLiteral("typed/two")), Qt::Key_Tab, QString()},
        {"a folder that is not there", missing, Qt::Key_Return,
         QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(missing)},
        {"a file", file, Qt::Key_Tab, QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(file)},
        {"no full path", QStringLiteral("Aufträge"), Qt::Key_Return,
         QStringLiteral("\"Aufträge\" ist kein vollständiger Pfad.\r\nBitte geben Sie das Verzeichnis mit seinem "
                        "ganzen Pfad an.")},
        {"nothing", QString(), Qt::Key_Return, QStringLiteral("Bitte wählen Sie ein Verzeichnis aus!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString before = state.settings.tasksFolder();
        const int changes = int(changed.count());
        const size_t boxes = messages.calls().size();
        if (!c.refusal.isEmpty())
            messages.answerNext(1);
        ASSERT_NO_FATAL_FAILURE(typeFolder(c.typed, c.confirm));
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(messages.calls().size(), boxes);
            EXPECT_EQ(state.settings.tasksFolder(), c.typed);
            EXPECT_EQ(page.txtSaveTasks->Text(), c.typed);
            EXPECT_EQ(changed.count(), changes + 1) << "the settings file is written";
        } else {
            ASSERT_EQ(messages.calls().size(), boxes + 1);
            EXPECT_EQ(messages.calls().back().prompt, c.refusal);
            EXPECT_EQ(state.settings.tasksFolder(), before);
            EXPECT_EQ(page.txtSaveTasks->Text(), before);
            EXPECT_EQ(changed.count(), changes);
        }
    }
    // A folder that is not there is named in the language's words.
    {
        programState().texts.setLanguageLoaded(true);
        programState().texts.languageTexts().insert(QStringLiteral("MESSAGES.FOLDERNOTTHERE"),
                                                    QStringLiteral("There is no folder \"%1\"."));
        const auto forget = qScopeGuard([] { sw::test::forgetLanguage(); });
        messages.answerNext(1);
        ASSERT_NO_FATAL_FAILURE(typeFolder(missing, Qt::Key_Return));
        EXPECT_EQ(messages.calls().back().prompt, QStringLiteral("There is no folder \"%1\".").arg(missing));
    }
    // The folder in use, confirmed again, is no change; during a run no
    // folder is taken, and the user is told so.
    const int changes = int(changed.count());
    ASSERT_NO_FATAL_FAILURE(typeFolder(state.settings.tasksFolder(), Qt::Key_Return));
    EXPECT_EQ(changed.count(), changes);
    const QString inUse = state.settings.tasksFolder();
    runs.holdBusy(true);
    messages.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(typeFolder(oldFolder(), Qt::Key_Return));
    runs.holdBusy(false);
    ASSERT_FALSE(messages.calls().empty());
    EXPECT_EQ(messages.calls().back().prompt,
              QStringLiteral("Der Ordner für die Aufträge kann nicht geändert werden, während ein Vorgang läuft."));
    EXPECT_EQ(state.settings.tasksFolder(), inUse);
    EXPECT_EQ(page.txtSaveTasks->Text(), inUse);
}

// The refusal box takes the focus from the field while it is open: the field
// losing it then is no second confirmation, and one box says it once.
TEST_F(SettingsPageAlone, TheFieldLosingTheFocusToItsRefusalBoxGivesOneBox)
{
    const QString missing = oldFolder() + QStringLiteral("/fehlt");
    messages.whileOpen([this] { page.cmdSaveTasks->setFocus(Qt::ActiveWindowFocusReason); });
    messages.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(typeFolder(missing, Qt::Key_Return));
    ASSERT_FALSE(page.txtSaveTasks->text1()->hasFocus()) << "the focus did not leave the field while the box was open";
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls().front().prompt, QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(missing));
    EXPECT_EQ(state.settings.tasksFolder(), oldFolder());
    EXPECT_EQ(page.txtSaveTasks->Text(), oldFolder());
    EXPECT_EQ(changed.count(), 0);
}

// A folder the user may not write into cannot take new tasks: refused,
// typed or chosen.
TEST_F(SettingsPageAlone, AFolderThatCannotBeWrittenIsRefused)
{
    if (sw::test::ranAsOrdinaryUser())
        return;
    const QString locked = newFolder(QStringLiteral("locked"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString refusal = QStringLiteral("In das Verzeichnis \"%1\" kann nicht geschrieben werden.").arg(locked);
    messages.answerNext(1);
    messages.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(typeFolder(locked, Qt::Key_Return));
    dialogs.answerFolder(locked);
    QTest::mouseClick(page.cmdSaveTasks, Qt::LeftButton);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls().at(0).prompt, refusal);
    EXPECT_EQ(messages.calls().at(1).prompt, refusal);
    EXPECT_EQ(state.settings.tasksFolder(), oldFolder());
    EXPECT_EQ(page.txtSaveTasks->Text(), oldFolder());
}

TEST_F(SettingsPageAlone, NoTasksFolderIsChosenDuringARun)
{
    runs.holdBusy(true);
    // The fake fails the test if a dialog is asked for: it has no answer.
    QTest::mouseClick(page.cmdSaveTasks, Qt::LeftButton);
    runs.holdBusy(false);
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(state.settings.tasksFolder(), oldFolder());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
