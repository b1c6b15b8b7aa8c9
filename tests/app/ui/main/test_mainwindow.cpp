#include "app/core/globals.h"
#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/reportlist.h"
#include "app/engine/cfilehash.h"
#include "app/engine/tasklist.h"
#include "app/engine/tasktime.h"
#include "app/ui/common/buttonpicture.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/programicon.h"
#include "app/ui/main/firstpaint.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/mainoptions.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/settingsfile.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "platform/paths.h"
#include "platform/savefile.h"
#include "platform/termination.h"
#include "test_window_support.h"
#include "fixtures/settings.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/tab.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sw::test::readBytes;
using sw::test::runPostedEvents;
using sw::test::writeBytes;

class MainWindowLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        QFile::remove(autostartEntry());
    }
    void TearDown() override
    {
        // An end of the session leaves the boxes unattended for good.
        setMessagesUnattended(false);
        programState().settings.setAutoStarted(false);
        QFile::remove(autostartEntry());
        programState().texts.clearDataTypes();
    }

    static QString autostartEntry() { return sw::platform::autostartFile(QStringLiteral("Sumwright")); }
    static QString settingsPath() { return programState().settings.dataFolder() + QStringLiteral("/settings.dat"); }

    template<typename T>
    static T *child(frmMain &window, const char *name)
    {
        T *found = sw::test::allPages(window).findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Loads the window twice, without a language file and then with
    // `translated` for `key`: each load shows one box, prompts[0] and then
    // prompts[1]. `prepare` runs before each load; what it returns checks
    // the load.
    static void expectOneBoxAtLoad(const QString &key, const QString &translated, const std::array<QString, 2> &prompts,
                                   const std::function<std::function<void()>()> &prepare = {})
    {
        const auto forget = qScopeGuard([] { sw::test::forgetLanguage(); });
        for (const bool translatedText : {false, true}) {
            SCOPED_TRACE(translatedText ? "language file" : "German");
            if (translatedText) {
                programState().texts.setLanguageLoaded(true);
                programState().texts.languageTexts().insert(key, translated);
            }
            const std::function<void()> check = prepare ? prepare() : std::function<void()>();
            sw::test::FakeMessageBox boxes;
            boxes.answerNext(1);
            frmMain window(programState());
            window.load();
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].prompt, prompts[translatedText ? 1 : 0]);
            if (check)
                check();
            window.exitProgram(true);
        }
    }

    // A click of the user on a check box.
    static void click(tessellink::Check *check)
    {
        QTest::mouseClick(check, Qt::LeftButton, {}, check->glyphRect().center());
    }

    sw::test::FakeTrayFactory trays;
};

} // namespace

TEST_F(MainWindowLoad, FirstStartWritesTheAutostartEntryAndTheSettings)
{
    frmMain window(programState());
    window.load();
    EXPECT_FALSE(window.hasEnded());
    const QString entry = QString::fromUtf8(readBytes(autostartEntry()));
    EXPECT_TRUE(
        entry.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" -s")))
        << entry.toStdString();
    EXPECT_TRUE(QFile::exists(settingsPath()));
    MainSettings stored;
    ASSERT_EQ(readSettingsFile(settingsPath(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
    EXPECT_EQ(stored, defaultSettings(programState().settings.defaultTasksFolder()));
    EXPECT_EQ(child<QComboBox>(window, "cboDays")->currentText(), QStringLiteral("30"));
    EXPECT_EQ(child<QComboBox>(window, "cboDays")->count(), 90);
    EXPECT_EQ(child<tessellink::XPText>(window, "txtSaveTasks")->Text(), programState().settings.defaultTasksFolder());
    ASSERT_EQ(trays.created().size(), 1u);
    EXPECT_TRUE(trays.created()[0]->isVisible());
    EXPECT_EQ(trays.created()[0]->toolTip(), QStringLiteral("Sumwright"));
    EXPECT_TRUE(window.tray().trayIconShown());
    window.exitProgram(true);
}

TEST_F(MainWindowLoad, ReloadRestoresAllFifteenValues)
{
    const MainSettings changed = sw::test::changedSettings();
    ASSERT_TRUE(writeSettingsFile(settingsPath(), changed, programState().settings.defaultTasksFolder()));
    {
        frmMain window(programState());
        window.load();
        EXPECT_EQ(window.options().current(), changed);
        EXPECT_EQ(programState().settings.tasksFolder(), changed.SaveTasks);
        EXPECT_EQ(programState().reports.standardTask(), changed.StandardTask);
        EXPECT_FALSE(window.runs().detailsVisible());
        EXPECT_FALSE(child<QComboBox>(window, "cboDays")->isEnabled());
        EXPECT_FALSE(window.tray().trayIconShown());
        // No first start: no autostart entry.
        EXPECT_FALSE(QFile::exists(autostartEntry()));
        window.exitProgram(true);
    }
    MainSettings stored;
    ASSERT_EQ(readSettingsFile(settingsPath(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
    EXPECT_EQ(stored, changed);
}

// The load writes the settings file only when its bytes would change: a file
// that holds exactly the settings is left as it is (the same file), one with a
// value out of range is replaced by the settings the load applied.
TEST_F(MainWindowLoad, RewritesTheSettingsFileOnlyWhenItsBytesChange)
{
    const QString tasks = programState().settings.defaultTasksFolder();
    // The day list's default is not stored: the bag gets the one key of it.
    MainSettings expectedOutOfRange = sw::test::changedSettings();
    expectedOutOfRange.cboDays = defaultSettings(tasks).cboDays;
    tessellink::PropertyBag outOfRange = settingsToBag(expectedOutOfRange, tasks);
    outOfRange.append(QStringLiteral("cboDays"), QVariant::fromValue(qint16(500)));
    struct Case
    {
        const char *label;
        QByteArray bytes;
        bool replaced;
        MainSettings after;
    };
    const Case cases[] = {
        {"exact", settingsFileBytes(sw::test::changedSettings(), tasks), false, sw::test::changedSettings()},
        {"out of range", serializeBag(outOfRange), true, expectedOutOfRange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(settingsPath(), c.bytes);
        struct stat before{};
        ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &before), 0);
        {
            frmMain window(programState());
            window.load();
            ASSERT_FALSE(window.hasEnded());
            struct stat after{};
            ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &after), 0);
            EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
            EXPECT_EQ(readBytes(settingsPath()), settingsFileBytes(c.after, tasks));
            window.exitProgram(true);
        }
    }
}

TEST_F(MainWindowLoad, UnreadableSettingsGiveTheDefaultsWithAMessage)
{
    writeBytes(settingsPath(), "kaputt");
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(1);
    frmMain window(programState());
    window.load();
    EXPECT_FALSE(window.hasEnded());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(window.options().current(), defaultSettings(programState().settings.defaultTasksFolder()));
    window.exitProgram(true);
}

// A damaged settings file is kept beside it, byte for byte, before anything
// writes the settings; where no copy can be kept, the file is not written
// over in this session, and the box says which of the two happened.
TEST_F(MainWindowLoad, DamagedSettingsAreKeptAsACopyBeforeAnythingWritesThem)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString copy = settingsPath() + QStringLiteral(".beschädigt-20261214-100000");
    const QString tasks = programState().settings.defaultTasksFolder();
    for (const bool copyFails : {false, true}) {
        SCOPED_TRACE(copyFails ? "no copy can be made" : "the copy is kept");
        QFile::remove(copy);
        writeBytes(settingsPath(), "kaputt");
        sw::platform::SaveFileFaults faults;
        faults.writeLimit = 0;
        faults.onlyFor = ".besch";
        if (copyFails)
            sw::platform::setSaveFileFaults(faults);
        const auto clear = qScopeGuard([] { sw::platform::clearSaveFileFaults(); });
        sw::test::FakeMessageBox boxes;
        boxes.answerNext(1);
        {
            frmMain window(programState());
            window.load();
            ASSERT_FALSE(window.hasEnded());
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString prompt = boxes.calls()[0].prompt;
            EXPECT_TRUE(prompt.contains(copyFails ? QStringLiteral("in dieser Sitzung nicht gespeichert") : copy))
                << prompt.toStdString();
            window.exitProgram(true);
        }
        EXPECT_EQ(QFile::exists(copy), !copyFails);
        if (!copyFails) {
            EXPECT_EQ(readBytes(copy), QByteArray("kaputt"));
        }
        EXPECT_EQ(readBytes(settingsPath()),
                  copyFails ? QByteArray("kaputt") : settingsFileBytes(defaultSettings(tasks), tasks));
    }
}

TEST_F(MainWindowLoad, TrayAndStartOptionsAreCoupled)
{
    frmMain window(programState());
    window.load();
    window.show();
    window.TabClicked(6);
    auto *tray = child<tessellink::Check>(window, "chkTraySymbol");
    auto *start = child<tessellink::Check>(window, "chkWindowsStart");
    ASSERT_TRUE(QFile::exists(autostartEntry()));

    // No tray icon: starting with the session would leave the program out of reach.
    click(tray);
    EXPECT_EQ(tray->Value(), 0);
    EXPECT_EQ(start->Value(), 0);
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    EXPECT_FALSE(trays.created()[0]->isVisible());
    MainSettings stored;
    ASSERT_EQ(readSettingsFile(settingsPath(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
    EXPECT_EQ(stored.chkTraySymbol, 0);
    EXPECT_EQ(stored.chkWindowsStart, 0);

    // Starting with the session brings the tray icon back.
    click(start);
    EXPECT_EQ(start->Value(), 1);
    EXPECT_EQ(tray->Value(), 1);
    EXPECT_TRUE(QFile::exists(autostartEntry()));
    EXPECT_TRUE(trays.created()[0]->isVisible());
    ASSERT_EQ(readSettingsFile(settingsPath(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
    EXPECT_EQ(stored.chkWindowsStart, 1);

    // Unticking the report filter disables the age list, which keeps its value.
    click(child<tessellink::Check>(window, "chkReport"));
    EXPECT_FALSE(child<QComboBox>(window, "cboDays")->isEnabled());
    ASSERT_EQ(readSettingsFile(settingsPath(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
    EXPECT_EQ(stored.chkReport, 0);
    EXPECT_EQ(stored.cboDays, 29);
    window.exitProgram(true);
}

TEST_F(MainWindowLoad, AutoStartWithTheOptionOffEndsTouchingNoFile)
{
    MainSettings s = defaultSettings(programState().settings.defaultTasksFolder());
    s.chkWindowsStart = 0;
    ASSERT_TRUE(writeSettingsFile(settingsPath(), s, programState().settings.defaultTasksFolder()));
    const QByteArray settingsBefore = readBytes(settingsPath());
    // Lines whose files are gone: a load and save would drop them.
    const QByteArray tasks = "1\tA\tTäglich\t/nirgends/a.md5\t20261203091500\t\r\n";
    const QByteArray log = "R\tok\t/nirgends/r.txt\t20261213000100\r\n";
    writeBytes(programState().settings.dataFolder() + QStringLiteral("/tasks.dat"), tasks);
    writeBytes(programState().settings.dataFolder() + QStringLiteral("/log.dat"), log);
    programState().settings.setAutoStarted(true);

    frmMain window(programState());
    window.load();
    EXPECT_TRUE(window.hasEnded());
    EXPECT_EQ(readBytes(programState().settings.dataFolder() + QStringLiteral("/tasks.dat")), tasks);
    EXPECT_EQ(readBytes(programState().settings.dataFolder() + QStringLiteral("/log.dat")), log);
    EXPECT_EQ(readBytes(settingsPath()), settingsBefore);
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    EXPECT_FALSE(window.tray().trayIconShown());
}

TEST_F(MainWindowLoad, AutoStartShowsTheWindowOnlyWithoutTrayIcon)
{
    programState().settings.setAutoStarted(true);
    {
        frmMain window(programState());
        window.load();
        EXPECT_FALSE(window.isVisible());
        window.exitProgram(true);
    }
    trays.setAvailable(false);
    programState().texts.initSharedTexts();
    frmMain window(programState());
    window.load();
    EXPECT_FALSE(window.hasEnded());
    EXPECT_TRUE(window.isVisible());
    window.exitProgram(true);
}

TEST_F(MainWindowLoad, ClosingHidesToTheTrayOrAsksDuringARun)
{
    enum class Tray {
        On,
        Off,
        Unavailable
    };
    struct Case
    {
        Tray tray;
        bool running;
        int answer; // 0: no question expected
        bool hidden; // the window only hides
        bool ends;
    };
    const Case cases[] = {
        {Tray::On, false, 0, true, false},          {Tray::On, true, 0, true, false},
        {Tray::Off, false, 0, false, true},         {Tray::Off, true, 7, false, false},
        {Tray::Off, true, 6, false, true},          {Tray::Unavailable, false, 0, false, true},
        {Tray::Unavailable, true, 7, false, false}, {Tray::Unavailable, true, 6, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tray) * 100 + int(c.running) * 10 + c.answer);
        programState().texts.initSharedTexts();
        QFile::remove(settingsPath());
        if (c.tray == Tray::Off) {
            MainSettings s = defaultSettings(programState().settings.defaultTasksFolder());
            s.chkWindowsStart = 0;
            s.chkTraySymbol = 0;
            ASSERT_TRUE(writeSettingsFile(settingsPath(), s, programState().settings.defaultTasksFolder()));
        }
        trays.setAvailable(c.tray != Tray::Unavailable);
        sw::test::FakeMessageBox boxes;
        if (c.answer)
            boxes.answerNext(c.answer);

        frmMain window(programState());
        window.load();
        window.show();
        bool cancelled = false;
        if (c.running) {
            ASSERT_TRUE(window.runs().run(RunRequest{}, [&](cFileHash &engine) {
                window.close();
                cancelled = engine.Cancel();
                // The event loop turns while the engine yields.
                runPostedEvents();
                EXPECT_FALSE(window.hasEnded()) << "the program ended under the running call";
            }));
        } else {
            window.close();
        }
        runPostedEvents();
        EXPECT_EQ(boxes.calls().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.calls()[0].buttons, 36);
            EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Möchten Sie den Vorgang wirklich abbrechen?"));
        }
        EXPECT_EQ(cancelled, c.answer == 6);
        EXPECT_EQ(window.hasEnded(), c.ends);
        EXPECT_EQ(window.isVisible(), !c.hidden && !c.ends);
        if (!window.hasEnded())
            window.exitProgram(true);
    }
}

TEST_F(MainWindowLoad, DisabledWindowIgnoresClosing)
{
    trays.setAvailable(false);
    frmMain window(programState());
    window.load();
    window.show();
    frmStatus *status = window.showProgress(QStringLiteral("Checkfile erstellen"));
    ASSERT_TRUE(status);
    EXPECT_FALSE(window.isEnabled());
    window.close();
    EXPECT_FALSE(window.hasEnded());
    // The epilogue of a run unloads the progress window.
    ASSERT_TRUE(window.runs().run(RunRequest{}, [](cFileHash &) {}));
    runPostedEvents();
    EXPECT_EQ(window.progressWindow(), nullptr);
    EXPECT_TRUE(window.isEnabled());
    window.close();
    EXPECT_TRUE(window.hasEnded());
}

TEST_F(MainWindowLoad, PagesTabStopsAndGermanTexts)
{
    frmMain window(programState());
    window.load();
    auto *tab = child<tessellink::Tab>(window, "tabMain");
    QStringList captions;
    for (int i = 0; i < 6; ++i)
        captions << tab->tabCaptionText(i);
    EXPECT_EQ(captions, (QStringList{"Filehash", "Checkfile erstellen", "Checkfile prüfen", "Aufträge", "Berichte",
                                     "Einstellungen"}));
    EXPECT_EQ(child<tessellink::Check>(window, "chkTraySymbol")->Caption(),
              QStringLiteral("Programm im Infobereich ausführen"));
    auto *tasks = child<tessellink::Grid>(window, "grdTask");
    EXPECT_EQ(tasks->ColHeading(2), QStringLiteral("Erstellt am"));
    EXPECT_EQ(child<tessellink::Grid>(window, "grdReport")->ColHeading(1), QStringLiteral("Ergebnis"));
    EXPECT_EQ(child<tessellink::Grid>(window, "grdFileHash")->ColHeading(2), QStringLiteral("MD5 Prüfsumme"));

    const auto shown = [&](int page) {
        return child<QWidget>(window, qPrintable(QStringLiteral("picTab%1").arg(page)))->x() >= 0;
    };
    EXPECT_EQ(window.currentPage(), MainPage::SingleFile);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(5));
    EXPECT_EQ(tasks->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(child<QWidget>(window, "grdFileHash")->focusPolicy(), Qt::NoFocus);

    window.TabClicked(6);
    EXPECT_TRUE(shown(5));
    EXPECT_FALSE(shown(0));
    EXPECT_NE(child<QWidget>(window, "chkCPU")->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(child<QWidget>(window, "cboDays")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(child<QWidget>(window, "grdFileHash")->focusPolicy(), Qt::NoFocus);
    window.setTabStops(std::nullopt);
    EXPECT_EQ(child<QWidget>(window, "chkCPU")->focusPolicy(), Qt::NoFocus);

    // The tasks page selects its first row when none is selected.
    tasks->AddItem(QStringLiteral("\tA\t01.12.26 - 08:00\tTäglich\t20261201080000"));
    tasks->AddItem(QStringLiteral("\tB\t02.12.26 - 08:00\tTäglich\t20261202080000"));
    window.TabClicked(4);
    EXPECT_TRUE(tasks->ItemSelected(0));
    tasks->setItemSelected(0, false);
    tasks->setItemSelected(1, true);
    window.TabClicked(4);
    EXPECT_FALSE(tasks->ItemSelected(0));
    window.exitProgram(true);
}

TEST_F(MainWindowLoad, MissingHelpFileIsSaidInABox)
{
    // A program folder without the help document.
    const QString empty = sw::test::sandboxRoot() + QStringLiteral("/nohelp");
    ASSERT_TRUE(QDir().mkpath(empty));
    sw::platform::setProgramFolder(empty);
    sw::test::FakeShell shell;
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(1);
    frmMain window(programState());
    window.showHelp();
    sw::platform::setProgramFolder(QString());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Die Hilfedatei konnte nicht gefunden werden!"));
    EXPECT_EQ(boxes.calls()[0].buttons, 16);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Hilfe"));
    EXPECT_TRUE(shell.opened().isEmpty());
}

TEST_F(MainWindowLoad, HelpOpensTheDocumentShippedBesideTheProgram)
{
    // The build puts the help document beside the program, where the
    // language file is looked for too.
    EXPECT_EQ(frmMain::helpFilePath(), sw::platform::programFolder() + QStringLiteral("/help.html"));
    const QByteArray help = readBytes(frmMain::helpFilePath());
    // One section for each page of the window, the wizard and the progress window.
    for (const char *section : {"id=\"filehash\"", "id=\"erstellen\"", "id=\"pruefen\"", "id=\"auftraege\"",
                                "id=\"berichte\"", "id=\"einstellungen\"", "id=\"assistent\"", "id=\"fortschritt\""})
        EXPECT_TRUE(help.contains(section)) << section;
    EXPECT_TRUE(help.contains("lang=\"de\""));

    sw::test::FakeShell shell;
    sw::test::FakeMessageBox boxes;
    shell.expectOpen(true);
    frmMain window(programState());
    window.showHelp();
    EXPECT_EQ(shell.opened(), QStringList{frmMain::helpFilePath()});
    EXPECT_TRUE(boxes.calls().empty());

    // No program to show it: the user is told, with the document's path.
    shell.expectOpen(false);
    boxes.answerNext(1);
    window.showHelp();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains(QStringLiteral("kein Programm zum Öffnen")));
    EXPECT_TRUE(boxes.calls()[0].prompt.endsWith(frmMain::helpFilePath()));
}

namespace {

// Every text a window shows of itself: captions, labels, menu entries, list
// entries, tool tips and grid headings of the window and its children.
QStringList shownTexts(const QObject &root)
{
    QStringList texts;
    if (const auto *main = qobject_cast<const frmMain *>(&root))
        sw::test::allPages(*main);
    QList<const QObject *> objects{&root};
    for (const QObject *child : root.findChildren<QObject *>())
        objects << child;
    for (const QObject *object : objects) {
        const QVariant caption = object->property("Caption");
        if (caption.isValid())
            texts << caption.toString();
        if (const auto *label = qobject_cast<const QLabel *>(object))
            texts << label->text();
        if (const auto *action = qobject_cast<const QAction *>(object))
            texts << action->text();
        if (const auto *menu = qobject_cast<const QMenu *>(object))
            texts << menu->title();
        if (const auto *box = qobject_cast<const QComboBox *>(object)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
        if (const auto *grid = qobject_cast<const tessellink::Grid *>(object)) {
            for (int col = 0; col < grid->Cols(); ++col)
                texts << grid->ColHeading(col);
        }
        if (const auto *widget = qobject_cast<const QWidget *>(object))
            texts << widget->toolTip() << widget->windowTitle();
    }
    return texts;
}

} // namespace

TEST_F(MainWindowLoad, DefaultTextsSpeakOfLinuxAndHaveNoSlips)
{
    sw::test::FakeSpecialFolders folders;
    sw::test::setWizardFolders(folders);
    frmMain window(programState());
    window.load();
    frmTask wizard(programState());
    wizard.setTaskNames([&window] { return window.taskNames(); });
    wizard.show2();
    QStringList texts = shownTexts(window) + shownTexts(wizard);
    // The texts that ask for them by key, with their Linux defaults.
    const struct
    {
        const char *object;
        const char *text;
    } byKey[] = {
        {"chkWindowsStart", "Programm beim Anmelden starten"},
        {"mnuStartWithWindows", "Beim Anmelden starten"},
        {"chkTraySymbol", "Programm im Infobereich ausführen"},
    };
    for (const auto &c : byKey) {
        // The tray menu is a window of its own, not a child of the window.
        const QObject *object = sw::test::allPages(window).findChild<QObject *>(QLatin1String(c.object));
        if (!object)
            object = window.tray().trayMenu()->findChild<QObject *>(QLatin1String(c.object));
        ASSERT_TRUE(object) << c.object;
        const QVariant caption = object->property("Caption");
        const QString shown = caption.isValid() ? caption.toString() : object->property("text").toString();
        EXPECT_EQ(shown, QString::fromUtf8(c.text)) << c.object;
    }
    EXPECT_EQ(wizard.locationEditor()->specialPlaceEntries(),
              (QStringList{"Besondere Orte hinzufügen...", "Systemprogramme", "Systemverzeichnis", "Dokumente",
                           "Wurzelverzeichnis", "Konfigurationsverzeichnis"}));
    for (const char *wrong :
         {"Windows", "Laufwerk", "Meine Dokumente", "Taskleiste", "Klicken Sie", "Datein", "sofort", "Systemstart"}) {
        for (const QString &text : std::as_const(texts))
            EXPECT_FALSE(text.contains(QLatin1String(wrong))) << wrong << ": " << text.toStdString();
    }
    wizard.setDoUnload(true);
    wizard.close();
    window.exitProgram(true);
}

TEST_F(MainWindowLoad, HelpButtonShowsItsPicture)
{
    frmMain window(programState());
    auto *help = child<tessellink::VistaButton>(window, "cmdHelp");
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->Caption().isEmpty());
    // The face of a button without caption is plain light grey; the picture
    // puts dark pixels into its middle.
    const QImage face = help->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect middle(face.width() / 2 - 6, face.height() / 2 - 6, 12, 12);
    int dark = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x)
            dark += qGray(face.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 8);
}

// The program's pictures are made for the screen's scale: at twice the
// scale (QT_SCALE_FACTOR=2, the run test_ui_main_at_twice_the_scale) they
// hold twice the pixels for the same size, and the help button shows its
// question mark at that size, whole, inside the button.
TEST_F(MainWindowLoad, PicturesFollowTheScale)
{
    const qreal scale = qApp->devicePixelRatio();
    const QPixmap question = builtInPicture(QStyle::SP_MessageBoxQuestion, 16);
    EXPECT_EQ(question.devicePixelRatio(), scale);
    EXPECT_EQ(question.deviceIndependentSize(), QSizeF(16, 16));
    const QPixmap strip = buttonPictureStrip(question);
    EXPECT_EQ(strip.devicePixelRatio(), scale);
    EXPECT_EQ(strip.deviceIndependentSize(), QSizeF(32, 16));

    frmMain window(programState());
    auto *help = child<tessellink::VistaButton>(window, "cmdHelp");
    ASSERT_TRUE(help);
    const QPixmap shot = help->grab();
    EXPECT_EQ(shot.devicePixelRatio(), help->devicePixelRatio());
    // The picture's pixels inside the button's edge: the dark outline and
    // the coloured mark (the face is light grey, white at its top).
    const QImage face = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const int edge = qCeil(2 * ratio);
    const QRect inside = face.rect().adjusted(edge, edge, -edge, -edge);
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel(face.pixel(x, y));
            if (pixel.value() < 100 || pixel.hsvSaturation() > 100)
                ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.width() / ratio, 16.5) << "the picture at its size";
    EXPECT_LE(ink.height() / ratio, 16.5);
    // Whole: it keeps clear of the edge on every side.
    EXPECT_TRUE(inside.adjusted(1, 1, -1, -1).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

// Whether every pixel of `picture` not in the mask colour shows unchanged
// somewhere in `shot`, the picture's rows and columns as they are.
bool showsEveryPixel(const QImage &shot, const QImage &picture)
{
    const QRgb mask = qRgb(0, 255, 0);
    for (int top = 0; top + picture.height() <= shot.height(); ++top) {
        for (int left = 0; left + picture.width() <= shot.width(); ++left) {
            bool all = true;
            for (int y = 0; all && y < picture.height(); ++y) {
                for (int x = 0; all && x < picture.width(); ++x) {
                    const QRgb pixel = picture.pixel(x, y) | 0xFF000000u;
                    all = pixel == mask || pixel == (shot.pixel(left + x, top + y) | 0xFF000000u);
                }
            }
            if (all)
                return true;
        }
    }
    return false;
}

// The picture buttons show their pictures with the pixels the pictures hold
// at the screen's scale: at 2x the lid of the reports' trash can (one pixel
// thin in a 32-pixel picture) is on screen as at 1x the 16-pixel one's is,
// not shrunk to the button's units and doubled.
TEST_F(MainWindowLoad, ButtonPicturesFollowTheScalePixelForPixel)
{
    frmMain window(programState());
    for (const char *name : {"cmdDeleteReport", "cmdShowReport", "cmdHelp", "cmdAddTask", "cmdEditTask",
                             "cmdDeleteTask", "cmdStartTask"}) {
        auto *button = sw::test::allPages(window).findChild<tessellink::VistaButton *>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        const QImage strip = button->Picture().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(strip.devicePixelRatio(), qApp->devicePixelRatio()) << name;
        const int frames = std::max<int>(button->Pictures(), 1);
        const int frame = frames >= 2 && !button->isEnabled() ? 1 : 0;
        const int width = strip.width() / frames;
        const QImage picture = strip.copy(frame * width, 0, width, strip.height());
        const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(showsEveryPixel(shot, picture)) << name;
    }
}

TEST_F(MainWindowLoad, SessionEndDuringARunEndsAfterTheRun)
{
    frmMain window(programState());
    window.load();
    ASSERT_TRUE(window.runs().run(RunRequest{}, [&](cFileHash &engine) {
        window.endSession();
        EXPECT_TRUE(engine.Cancel());
        runPostedEvents();
        EXPECT_FALSE(window.hasEnded());
    }));
    runPostedEvents();
    EXPECT_TRUE(window.hasEnded());
}

namespace {

// The termination signals handled as the program handles them: they end the
// session.
void endSessionOnTermination(const sw::platform::Termination &termination, frmMain &window)
{
    ASSERT_TRUE(termination.isInstalled());
    QObject::connect(&termination, &sw::platform::Termination::requested, &window, &frmMain::endSession);
}

// A bound on how long a box may stay open during a test: once `limitMs` has
// passed, a box still open is counted as never dismissed and closed (and so
// is any box opened after that), so that a box nobody dismisses fails its
// test within seconds instead of holding the suite up until its time limit.
class OpenBoxLimit
{
public:
    explicit OpenBoxLimit(int limitMs = 5000)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_timer.interval() != kAfterTheLimitMs) {
                if (openMsgBoxCount() == 0 && !anyModalDialog())
                    return; // nothing open yet: looked at again after another limit
                m_reached = true;
                m_timer.setInterval(kAfterTheLimitMs);
                setMessagesUnattended(false);
            }
            dismissModalDialogs();
        });
        m_timer.start(limitMs);
    }
    bool reached() const { return m_reached; }

private:
    static constexpr int kAfterTheLimitMs = 100;
    static bool anyModalDialog()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](QWidget *w) {
            return qobject_cast<QDialog *>(w) && w->isVisible() && w->isModal();
        });
    }
    QTimer m_timer;
    bool m_reached = false;
};

} // namespace

// SIGTERM (and SIGINT, SIGHUP) take the session end's path: idle, the
// program ends at once; during a run, the run is cancelled and the program
// ends after it returned. Either way the lists and settings are saved, and
// a question open meanwhile is answered No instead of holding the end up.
TEST_F(MainWindowLoad, TerminationSignalEndsWithListsAndSettingsSaved)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        // Each round is a program of its own: the last one's end left the
        // boxes unattended.
        setMessagesUnattended(false);
        programState().texts.initSharedTexts();
        QFile::remove(settingsPath());
        const QString report = programState().settings.dataFolder() + QStringLiteral("/Log/r.txt");
        writeBytes(report, "Bericht");
        // The second report's file is gone: the load leaves it out, and only
        // a save at the end drops it from the file.
        const QByteArray log = "R\tok\t" + report.toUtf8()
                               + "\t20261213000100\r\n"
                                 "G\tweg\t/nirgends/g.txt\t20261213000200\r\n";
        writeBytes(programState().settings.dataFolder() + QStringLiteral("/log.dat"), log);
        writeBytes(programState().settings.dataFolder() + QStringLiteral("/tasks.dat"), "1\tA\tTäglich\t/nirgends/a.md5\t20261203091500\t\r\n");

        // The lists name the entries whose files are gone in a box each, when
        // their pages are made; the user closes them.
        QStringList listBoxes;
        QTimer listBoxCloser;
        listBoxCloser.setInterval(5);
        QObject::connect(&listBoxCloser, &QTimer::timeout, [&listBoxes] {
            auto *box = qobject_cast<frmMsg *>(QApplication::activeModalWidget());
            if (box && box->Label1()->text().contains(QStringLiteral("fehlen die Dateien"))) {
                listBoxes << box->Label1()->text();
                box->dismiss();
            }
        });
        listBoxCloser.start();

        frmMain window(programState());
        window.load();
        ASSERT_FALSE(window.hasEnded());
        sw::platform::Termination termination;
        ASSERT_NO_FATAL_FAILURE(endSessionOnTermination(termination, window));
        const int cpuBefore = window.options().current().chkCPU;
        click(child<tessellink::Check>(window, "chkCPU"));
        ASSERT_NE(window.options().current().chkCPU, cpuBefore);

        if (running) {
            int firstAnswer = 0;
            int laterAnswer = 0;
            bool cancelled = false;
            const OpenBoxLimit limit;
            ASSERT_TRUE(window.runs().run(RunRequest{}, [&](cFileHash &engine) {
                ASSERT_EQ(raise(SIGTERM), 0);
                // The request arrives while the question is open.
                firstAnswer = msgBox(QStringLiteral("Möchten Sie die Checkfile aktualisieren?"), msgYesNo);
                cancelled = engine.Cancel();
                EXPECT_FALSE(window.hasEnded()) << "the program ended under the running call";
                // A second request and a question while the run winds down.
                ASSERT_EQ(raise(SIGINT), 0);
                laterAnswer = msgBox(QStringLiteral("Möchten Sie den Bericht ansehen?"), msgYesNo);
                runPostedEvents();
                EXPECT_FALSE(window.hasEnded());
            }));
            EXPECT_FALSE(limit.reached()) << "a box open when the termination signal came was never dismissed";
            EXPECT_EQ(firstAnswer, msgResultNo);
            EXPECT_EQ(laterAnswer, msgResultNo);
            EXPECT_TRUE(cancelled);
            EXPECT_FALSE(window.hasEnded()) << "not on the starter's stack";
            runPostedEvents();
        } else {
            ASSERT_EQ(raise(SIGTERM), 0);
            EXPECT_FALSE(window.hasEnded()) << "only the event loop delivers the request";
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.hasEnded(); }, 2000))
                << "waited 2000 ms for: window.hasEnded()";
        }
        EXPECT_TRUE(window.hasEnded());
        listBoxCloser.stop();
        EXPECT_EQ(readBytes(programState().settings.dataFolder() + QStringLiteral("/log.dat")),
                  "R\tok\t" + report.toUtf8() + "\t20261213000100\r\n");
        EXPECT_FALSE(readBytes(programState().settings.dataFolder() + QStringLiteral("/tasks.dat")).contains("/nirgends/a.md5"));
        MainSettings stored;
        ASSERT_EQ(readSettingsFile(settingsPath(), programState().settings.defaultTasksFolder(), stored), SettingsRead::Read);
        EXPECT_EQ(stored.chkCPU, window.options().current().chkCPU);
        EXPECT_NE(stored.chkCPU, cpuBefore);
    }
}

namespace {

// What the process writes to standard error while it lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = ::dup(2);
        ::dup2(::fileno(m_file), 2);
    }
    ~StandardErrorCapture()
    {
        restore();
        std::fclose(m_file);
    }
    QByteArray text()
    {
        restore();
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, qsizetype(got));
        return bytes;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

} // namespace

// With the data folder full, a changed setting cannot be saved and its box is
// open when SIGTERM arrives: the box closes, the shutdown waits on no other
// box, every file that could not be saved is named on standard error, and
// every file stays as it was.
TEST_F(MainWindowLoad, TerminationSignalWhileASaveFailureBoxIsOpenEndsWithoutWaiting)
{
    programState().texts.initSharedTexts();
    const QString data = programState().settings.dataFolder();
    // Lists whose entries all stay: every one of their files is there.
    const QString report = data + QStringLiteral("/Log/r.txt");
    writeBytes(report, "Bericht");
    const QString taskFile = data + QStringLiteral("/a.md5");
    writeBytes(taskFile, "Auftrag");
    writeBytes(data + QStringLiteral("/log.dat"), "R\tok\t" + report.toUtf8() + "\t20261213000100\r\n");
    writeBytes(data + QStringLiteral("/tasks.dat"), "1\tA\tTäglich\t" + taskFile.toUtf8() + "\t20261203091500\t\r\n");
    frmMain window(programState());
    window.load();
    ASSERT_FALSE(window.hasEnded());
    const QStringList files{settingsPath(), data + QStringLiteral("/log.dat"), data + QStringLiteral("/tasks.dat")};
    QList<QByteArray> before;
    for (const QString &file : files)
        before << readBytes(file);
    sw::platform::Termination termination;
    ASSERT_NO_FATAL_FAILURE(endSessionOnTermination(termination, window));

    StandardErrorCapture errors;
    sw::platform::setSaveFileFaults({0, ENOSPC, 0, 0, false});
    int boxesAtSignal = 0;
    QTimer::singleShot(0, [&] {
        boxesAtSignal = openMsgBoxCount();
        ASSERT_EQ(raise(SIGTERM), 0);
    });
    // Only a box that is never closed would reach the limit; past it, every
    // box is closed, so that the test ends within seconds.
    std::optional<OpenBoxLimit> limit(std::in_place);
    // The setting is saved at once: the disk is full, the box opens.
    click(child<tessellink::Check>(window, "chkReport"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.hasEnded() || limit->reached(); }, 30000))
        << "waited 30000 ms for: window.hasEnded() || limit->reached()";
    const bool waited = limit->reached();
    limit.reset();
    sw::platform::clearSaveFileFaults();
    const QString said = QString::fromUtf8(errors.text());

    EXPECT_EQ(boxesAtSignal, 1) << "the save failure's box was not open when the signal came";
    EXPECT_FALSE(waited) << "the shutdown waited on a box";
    EXPECT_TRUE(window.hasEnded());
    EXPECT_EQ(openMsgBoxCount(), 0);
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(readBytes(files[i]), before[i]);
        EXPECT_TRUE(said.contains(QStringLiteral("Die Datei \"") + files[i]
                                  + QStringLiteral("\" konnte nicht gespeichert werden; sie bleibt, wie sie war. Auf dem "
                                                   "Datenträger ist nicht genug Platz")))
            << said.toStdString();
    }
}

// Once the termination signal has come, nobody is left to answer: a question
// the program asks while it winds down is answered No at once without a box,
// its words going to standard error, and any other dialog opened meanwhile is
// closed by the end instead of holding it up.
TEST_F(MainWindowLoad, AfterTheTerminationSignalNoBoxWaitsForTheUser)
{
    programState().texts.initSharedTexts();
    frmMain window(programState());
    window.load();
    ASSERT_FALSE(window.hasEnded());
    sw::platform::Termination termination;
    ASSERT_NO_FATAL_FAILURE(endSessionOnTermination(termination, window));
    bool delivered = false;
    QObject::connect(&termination, &sw::platform::Termination::requested, [&] { delivered = true; });

    int answer = 0;
    int boxesShown = 0;
    QString said;
    bool dialogClosed = false;
    const OpenBoxLimit limit;
    ASSERT_TRUE(window.runs().run(RunRequest{}, [&](cFileHash &engine) {
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, 5000)) << "the signal never reached the event loop";
        {
            StandardErrorCapture errors;
            QTimer peek; // how many boxes are open while the question waits
            QObject::connect(&peek, &QTimer::timeout, [&] { boxesShown = std::max(boxesShown, openMsgBoxCount()); });
            peek.start(0);
            answer = msgBox(QStringLiteral("Möchten Sie den Bericht ansehen?"), msgYesNo);
            said = QString::fromUtf8(errors.text());
        }
        QDialog dialog(&window);
        dialog.exec();
        dialogClosed = !limit.reached();
        engine.Cancel();
    }));
    runPostedEvents();

    EXPECT_EQ(answer, msgResultNo);
    EXPECT_EQ(boxesShown, 0) << "a box was shown after the termination signal";
    EXPECT_TRUE(said.contains(QStringLiteral("Sumwright: Möchten Sie den Bericht ansehen?"))) << said.toStdString();
    EXPECT_TRUE(dialogClosed) << "a dialog opened after the termination signal was never closed by the end";
    EXPECT_FALSE(limit.reached());
    EXPECT_TRUE(window.hasEnded());
}

// A first start on a full disk: the load saves the settings once and says
// once that they could not be saved, with the reason.
TEST_F(MainWindowLoad, AFirstStartOnAFullDiskSaysOnceThatTheSettingsCannotBeSaved)
{
    programState().texts.initSharedTexts();
    QFile::remove(settingsPath());
    sw::test::FakeMessageBox messages;
    messages.answerNext(msgResultOK); // the autostart entry
    messages.answerNext(msgResultOK); // the settings
    sw::platform::setSaveFileFaults({0, ENOSPC, 0, 0, false});
    {
        frmMain window(programState());
        window.load();
        sw::platform::clearSaveFileFaults();
        qsizetype settingsBoxes = 0;
        for (const auto &call : messages.calls()) {
            if (call.prompt.contains(settingsPath())) {
                ++settingsBoxes;
                EXPECT_TRUE(call.prompt.contains(QStringLiteral("Auf dem Datenträger ist nicht genug Platz")))
                    << call.prompt.toStdString();
            }
        }
        EXPECT_EQ(settingsBoxes, 1);
        EXPECT_EQ(messages.calls().size(), 2u);
        EXPECT_FALSE(QFile::exists(settingsPath()));
        window.exitProgram(true);
    }
    // With room again the end saves them.
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

TEST_F(MainWindowLoad, TrayClickShowsTheHiddenWindow)
{
    frmMain window(programState());
    window.load();
    ASSERT_EQ(trays.created().size(), 1u);
    window.show();
    window.close(); // the tray option is on: the window hides
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.hasEnded());
    trays.created()[0]->activate(sw::platform::TrayBackend::DoubleClick);
    EXPECT_TRUE(window.isVisible());
    window.exitProgram(true);
}

TEST_F(MainWindowLoad, LanguageFileReplacesTheDesignTexts)
{
    programState().texts.setLanguageLoaded(true);
    programState().texts.languageTexts().insert(QStringLiteral("MAIN.TAB1"), QStringLiteral("Files"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.CHKCPU"), QStringLiteral("Wait for a calm CPU"));
    programState().texts.languageTexts().insert(QStringLiteral("LOG.TASK"), QStringLiteral("Task"));
    programState().texts.languageTexts().insert(QStringLiteral("MAIN.TASKCOLUMN2"), QStringLiteral("Title"));
    frmMain window(programState());
    window.load();
    auto *tab = child<tessellink::Tab>(window, "tabMain");
    EXPECT_EQ(tab->tabCaptionText(0), QStringLiteral("Files"));
    // A key the file lacks leaves the caption empty ...
    EXPECT_EQ(tab->tabCaptionText(1), QString());
    EXPECT_EQ(child<tessellink::Check>(window, "chkTraySymbol")->Caption(), QString());
    EXPECT_EQ(child<tessellink::Check>(window, "chkCPU")->Caption(), QStringLiteral("Wait for a calm CPU"));
    // ... while grid columns and report captions fall back to their German texts.
    EXPECT_EQ(child<tessellink::Grid>(window, "grdTask")->ColHeading(1), QStringLiteral("Title"));
    EXPECT_EQ(child<tessellink::Grid>(window, "grdTask")->ColHeading(3), QStringLiteral("Häufigkeit"));
    EXPECT_EQ(window.Hash()->logTextTask(), QStringLiteral("Task"));
    EXPECT_EQ(window.Hash()->logTextErrors(), QStringLiteral("Fehler"));
    window.runs().replaceEngine();
    EXPECT_EQ(window.Hash()->logTextTask(), QStringLiteral("Task"));
    window.exitProgram(true);
    sw::test::forgetLanguage();
}

// A tasks folder others may write is not used: the box that says so, and
// where new tasks go instead, speaks the language file's words.
TEST_F(MainWindowLoad, ATasksFolderOthersMayWriteIsRefusedInTheLanguagesWords)
{
    const QString open = programState().settings.dataFolder() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::Permissions(0x7777)));
    const QString standard = programState().settings.defaultTasksFolder();
    MainSettings s = sw::test::changedSettings();
    s.SaveTasks = open;
    expectOneBoxAtLoad(
        QStringLiteral("MESSAGES.TASKSFOLDERREFUSED"), QStringLiteral("Not used: %1 (%2). New tasks go to %3."),
        {QStringLiteral("Der Ordner für neue Aufträge \u201E%1\u201C wird nicht verwendet: Auch andere Benutzer "
                        "dürfen in ihn schreiben.\n\nNeue Aufträge werden in \u201E%2\u201C gespeichert.")
             .arg(open, standard),
         QStringLiteral("Not used: %1 (Auch andere Benutzer dürfen in ihn schreiben.). New tasks go to %2.")
             .arg(open, standard)},
        [&] {
            EXPECT_TRUE(writeSettingsFile(settingsPath(), s, standard));
            return [&] { EXPECT_EQ(programState().settings.tasksFolder(), standard); };
        });
}

// A TMPDIR that names no folder is said at the load, in the language
// file's words; the standard temporary folder serves instead.
TEST_F(MainWindowLoad, AMissingTemporaryFolderIsSaidInTheLanguagesWords)
{
    const QByteArray kept = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", kept); });
    const QString gone = programState().settings.dataFolder() + QStringLiteral("/gone");
    qputenv("TMPDIR", QFile::encodeName(gone));
    const QString standard = sw::platform::tempFolder();
    expectOneBoxAtLoad(QStringLiteral("MESSAGES.TEMPFOLDERMISSING"),
                       QStringLiteral("No folder %1; temporary files go to %2."),
                       {QStringLiteral("Der Ordner für temporäre Dateien \u201E%1\u201C (TMPDIR) existiert nicht. "
                                       "Temporäre Dateien werden stattdessen in \u201E%2\u201C angelegt.")
                            .arg(gone, standard),
                        QStringLiteral("No folder %1; temporary files go to %2.").arg(gone, standard)});
}

TEST_F(MainWindowLoad, CreateAndVerifyPagesTakeTheirCaptionsFromTheLanguageFile)
{
    const QString germanClipboard = QStringLiteral("In Zwischenablage kopieren");
    int designClipboardWidth = 0;
    int designFolderLeft = 0;
    {
        frmMain window(programState());
        window.load();
        // Without a language file: the design texts; the folder field lines up
        // with the verify page's path field.
        EXPECT_EQ(child<tessellink::VistaButton>(window, "cmdClipboard")->Caption(), germanClipboard);
        EXPECT_EQ(child<QLabel>(window, "lblFolder")->text(), QStringLiteral("Verzeichnis:"));
        EXPECT_EQ(child<tessellink::VistaButton>(window, "cmdCreateHashfile")->Caption(),
                  QStringLiteral("Checkfile erstellen"));
        designClipboardWidth = child<QWidget>(window, "cmdClipboard")->width();
        designFolderLeft = child<QWidget>(window, "txtFolder")->x();
        EXPECT_EQ(designFolderLeft, child<QWidget>(window, "txtFile")->x());
        window.exitProgram(true);
    }

    programState().texts.setLanguageLoaded(true);
    const QString longFolder = QStringLiteral("Folder to build a check file for:");
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.LBLFOLDER"), longFolder);
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.LBLDATATYPES"), QStringLiteral("File types:"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.CMDCREATEHASHFILE"), QStringLiteral("Create"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.CMDCHECKHASHFILE"), QStringLiteral("Verify"));
    programState().texts.languageTexts().insert(QStringLiteral("MAINCAPTIONS.MNUCOPYTOCLIPBOARD"), QStringLiteral("Copy"));
    frmMain window(programState());
    window.load();
    EXPECT_EQ(child<QLabel>(window, "lblFolder")->text(), longFolder);
    EXPECT_EQ(child<QLabel>(window, "lblDataTypes")->text(), QStringLiteral("File types:"));
    EXPECT_EQ(child<tessellink::VistaButton>(window, "cmdCreateHashfile")->Caption(), QStringLiteral("Create"));
    EXPECT_EQ(child<tessellink::VistaButton>(window, "cmdCheckHashfile")->Caption(), QStringLiteral("Verify"));
    auto *clipboardButton = child<tessellink::VistaButton>(window, "cmdClipboard");
    EXPECT_EQ(clipboardButton->Caption(), QStringLiteral("Copy"));
    EXPECT_EQ(clipboardButton->width(), 113); // 1695 twips
    EXPECT_NE(designClipboardWidth, 113);
    // The longer label pushes the folder field to the right; the field still
    // ends before its button.
    auto *label = child<QLabel>(window, "lblFolder");
    auto *field = child<QWidget>(window, "txtFolder");
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(longFolder));
    EXPECT_EQ(field->x(), label->x() + label->width() + 12);
    EXPECT_GT(field->x(), designFolderLeft);
    EXPECT_EQ(field->x() + field->width() + 16, child<QWidget>(window, "cmdChooseFolder")->x());
    window.exitProgram(true);
    sw::test::forgetLanguage();
}

// ---- the pages the first frame does not show ---------------------------------
//
// The create, verify, tasks and reports pages are made after the main window's
// first frame or when first asked for: what they show, the options they keep
// and their place in the focus order are those of pages made with the window.

namespace {

// The files of a list that a process opens, as the kernel reports each open
// (inotify): what the program read, with no hook in the program.
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QStringList &files)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &file : files)
            m_files.insert(::inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN), file);
    }
    ~FileOpenWatch() { ::close(m_fd); }
    FileOpenWatch(const FileOpenWatch &) = delete;
    FileOpenWatch &operator=(const FileOpenWatch &) = delete;

    bool watching() const { return m_fd >= 0 && !m_files.contains(-1); }
    // The names of the files opened since the last call, each once, sorted
    // and joined by ", " ("" when none was).
    std::string takeOpened()
    {
        QSet<QString> opened;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->mask & IN_OPEN)
                    opened.insert(QFileInfo(m_files.value(event->wd)).fileName());
                at += sizeof(inotify_event) + event->len;
            }
        }
        QStringList names(opened.begin(), opened.end());
        names.sort();
        return names.join(QStringLiteral(", ")).toStdString();
    }

private:
    int m_fd;
    QHash<int, QString> m_files;
};

class LaterPages : public sw::test::ShownMainTest
{
protected:
    void TearDown() override
    {
        sw::test::ShownMainTest::TearDown();
        if (!root.isEmpty())
            sw::test::cleanUpAfterWindow(root);
    }

    // Two tasks listed oldest first ("Erster" created on 1 March, "Zweiter"
    // on 10 March) and three reports of 12, 13 and 14 March, listed in the
    // order 13, 12, 14.
    void writeLists()
    {
        root = sw::test::freshTree({{"a.txt", "alpha"}});
        const QString tasks = programState().settings.tasksFolder();
        ASSERT_TRUE(QDir().mkpath(tasks + QStringLiteral("/Log")));
        QStringList taskLines;
        const std::pair<const char *, int> taskRows[] = {{"Erster", 1}, {"Zweiter", 10}};
        for (const auto &[name, day] : taskRows) {
            const QString file = tasks + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".md5");
            ASSERT_EQ(sw::test::engineCheckFile(root, file, QLatin1String(name)), file);
            taskLines << formatTaskListLine({true, QLatin1String(name), QStringLiteral("Täglich um 07:00"), file,
                                             dateTimeKey(QDateTime(QDate(2026, 3, day), QTime(8, 0))), QString()});
        }
        sw::test::writeBytes(taskListFile(), (taskLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        QStringList reportLines;
        for (const int day : {13, 12, 14}) {
            const QString file = tasks + QStringLiteral("/Log/bericht%1.txt").arg(day);
            sw::test::writeBytes(file, "report");
            reportLines << formatReportListLine({QStringLiteral("Bericht %1").arg(day), QStringLiteral("OK"), file,
                                                 dateTimeKey(QDateTime(QDate(2026, 3, day), QTime(9, 0)))});
        }
        sw::test::writeBytes(reportListFile(),
                             (reportLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    static QStringList gridColumn(const tessellink::Grid *grid, int col)
    {
        QStringList cells;
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            cells << grid->CellText(row, col);
        return cells;
    }

    QString root;
};

} // namespace

TEST_F(LaterPages, AreMadeAfterTheFirstFrameAndShowTheListsTheLoadRead)
{
    writeLists();
    auto window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_FALSE(window->hasEnded());
    // Before the first frame: the first page and the settings page only.
    EXPECT_FALSE(window->allPagesBuilt());
    EXPECT_EQ(window->findChild<tessellink::Grid *>(QStringLiteral("grdTask")), nullptr);
    EXPECT_EQ(window->findChild<tessellink::Grid *>(QStringLiteral("grdReport")), nullptr);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "window: not shown within 5 s";
    // Made from the event loop after the first frame, without being asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->allPagesBuilt(); }, 5000))
        << "waited 5000 ms for: window->allPagesBuilt()";
    const auto *tasks = window->findChild<tessellink::Grid *>(QStringLiteral("grdTask"));
    const auto *reports = window->findChild<tessellink::Grid *>(QStringLiteral("grdReport"));
    ASSERT_TRUE(tasks);
    ASSERT_TRUE(reports);
    // Newest first, with their columns, and the lists take the grids' order.
    EXPECT_EQ(gridColumn(tasks, 1), (QStringList{"Zweiter", "Erster"}));
    EXPECT_EQ(gridColumn(tasks, 3), (QStringList{"Täglich um 07:00", "Täglich um 07:00"}));
    EXPECT_EQ(window->tasks().row(0).name, QStringLiteral("Zweiter"));
    EXPECT_EQ(gridColumn(reports, 0), (QStringList{"Bericht 14", "Bericht 13", "Bericht 12"}));
    EXPECT_EQ(window->reportList().row(0).name, QStringLiteral("Bericht 14"));
    // Out of sight until their tab is clicked; the first page stays shown.
    for (qint16 tab = 2; tab <= 5; ++tab)
        EXPECT_FALSE(window->pagePanel(*pageOfTab(tab))->isVisible()) << tab;
    EXPECT_TRUE(window->pagePanel(MainPage::SingleFile)->isVisible());
    window->TabClicked(5);
    EXPECT_TRUE(window->pagePanel(MainPage::Reports)->isVisible());
    EXPECT_TRUE(reports->isVisible());
}

// Asking for a list gives it as read so far and makes no page; a page is
// made only when it is asked for by name.
TEST_F(LaterPages, AskingForTheListsMakesNoPage)
{
    writeLists();
    auto window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_FALSE(window->hasEnded());
    const frmMain &constWindow = *window;
    EXPECT_EQ(window->tasks().count(), 0);
    EXPECT_EQ(constWindow.tasks().count(), 0);
    EXPECT_EQ(window->reportList().count(), 0);
    EXPECT_EQ(constWindow.reportList().count(), 0);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("picTab3")), nullptr);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("picTab4")), nullptr);
    // Asked for by name, the tasks page is made and shows the list it read.
    EXPECT_NE(window->pagePanel(MainPage::Tasks), nullptr);
    EXPECT_NE(window->findChild<tessellink::Grid *>(QStringLiteral("grdTask")), nullptr);
    EXPECT_EQ(window->tasks().count(), 2);
}

// The task and report lists are read after the window's first frame, not
// before it: neither list file is opened until the first paint is over, and
// both are when the later pages are made.
TEST_F(LaterPages, TheListFilesAreOpenedOnlyAfterTheFirstPaint)
{
    writeLists();
    FileOpenWatch watch({taskListFile(), reportListFile()});
    ASSERT_TRUE(watch.watching());
    auto window = std::make_unique<frmMain>(programState());
    window->load();
    bool painted = false;
    std::string openedBeforeThePaint;
    afterFirstPaint(window.get(), [&] {
        painted = true;
        openedBeforeThePaint = watch.takeOpened();
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted; }, 5000)) << "the window was never painted";
    EXPECT_EQ(openedBeforeThePaint, "") << "a list was read before the first paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->allPagesBuilt(); }, 5000))
        << "waited 5000 ms for: window->allPagesBuilt()";
    EXPECT_EQ(watch.takeOpened(), "log.dat, tasks.dat") << "the lists were not read after the first paint";
}

TEST_F(LaterPages, KeepTheOptionsOfTheSettingsFileUntilTheyAreMade)
{
    MainSettings written;
    written.chkNewFiles = 0;
    written.chkDeletedFiles = 1;
    written.chkCustomFolder = 1;
    written.chkSubFolders = 0;
    written.chkHidden = 1;
    written.chkCustomOutput = 1;
    const QString tasksFolder = programState().settings.defaultTasksFolder();
    ASSERT_TRUE(writeSettingsFile(settingsFile(), written, tasksFolder));

    auto window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_FALSE(window->allPagesBuilt());
    // The load saves the settings before the verify and create pages exist,
    // and so does an option of the settings page clicked now.
    window->saveSettings();
    MainSettings saved;
    ASSERT_EQ(readSettingsFile(settingsFile(), tasksFolder, saved), SettingsRead::Read);
    EXPECT_EQ(saved.chkNewFiles, 0);
    EXPECT_EQ(saved.chkDeletedFiles, 1);
    EXPECT_EQ(saved.chkCustomFolder, 1);
    EXPECT_EQ(saved.chkSubFolders, 0);
    EXPECT_EQ(saved.chkHidden, 1);
    EXPECT_EQ(saved.chkCustomOutput, 1);
    // Made now, the pages show the options the file gave.
    EXPECT_EQ(window->verifyPage()->chkNewFiles->Value(), 0);
    EXPECT_EQ(window->verifyPage()->chkCustomFolder->Value(), 1);
    EXPECT_EQ(window->createPage()->chkSubFolders->Value(), 0);
    EXPECT_EQ(window->createPage()->chkCustomOutput->Value(), 1);
    // What the user changes on them from then on is saved.
    window->verifyPage()->chkNewFiles->setValue(1);
    window->saveSettings();
    ASSERT_EQ(readSettingsFile(settingsFile(), tasksFolder, saved), SettingsRead::Read);
    EXPECT_EQ(saved.chkNewFiles, 1);
}

// The stored options serve what comes before the settings page is made: the
// report-age rule of the first read of the report list (here through the tray
// menu, before any page is made) deletes by the stored limit, not the default.
TEST_F(LaterPages, TheReportAgeRuleBeforeThePagesAreMadeUsesTheStoredOptions)
{
    struct Case
    {
        qint32 rule;
        qint16 days; // list index: 0 stands for 1 day
        QStringList recent; // the tray menu's reports, newest first
        bool oldestKept;
    };
    const Case cases[] = {
        {1, 0, {"Bericht 14", "Bericht 13"}, false}, // the default 30 days would keep all three
        {0, 0, {"Bericht 14", "Bericht 13", "Bericht 12"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        writeLists();
        const QString tasksFolder = programState().settings.defaultTasksFolder();
        MainSettings stored = defaultSettings(tasksFolder);
        stored.chkReport = c.rule;
        stored.cboDays = c.days;
        ASSERT_TRUE(writeSettingsFile(settingsFile(), stored, tasksFolder));
        const QString oldest = programState().settings.tasksFolder() + QStringLiteral("/Log/bericht12.txt");

        auto window = std::make_unique<frmMain>(programState());
        window->load();
        ASSERT_FALSE(window->hasEnded());
        ASSERT_EQ(window->findChild<QWidget *>(QStringLiteral("chkReport")), nullptr);
        ASSERT_EQ(window->findChild<QWidget *>(QStringLiteral("grdReport")), nullptr);
        // Not read by the load: nothing is deleted before it is needed.
        EXPECT_TRUE(QFileInfo::exists(oldest));

        emit window->tray().trayMenu()->aboutToShow();
        QStringList shown;
        for (QAction *entry : window->tray().trayMenu()->findChild<QMenu *>(QStringLiteral("mnuReports"))->actions()) {
            if (entry->isVisible())
                shown << entry->text().section(QStringLiteral(" ("), 0, 0);
        }
        EXPECT_EQ(shown, c.recent);
        EXPECT_EQ(QFileInfo::exists(oldest), c.oldestKept);
        // The menu made neither page.
        EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("chkReport")), nullptr);
        EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("grdReport")), nullptr);
        // The list read once: the reports page shows what the menu saw.
        ASSERT_TRUE(window->reportsPage());
        const auto *grid = window->findChild<tessellink::Grid *>(QStringLiteral("grdReport"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(gridColumn(grid, 0), c.recent);
        window->exitProgram(true);
    }
}

// The tray menu opened before the pages are made reads the task list for the
// standard task's entry, without making the tasks page.
TEST_F(LaterPages, TheTrayMenuBeforeThePagesOffersTheStandardTaskOfTheList)
{
    writeLists();
    const QString tasksFolder = programState().settings.defaultTasksFolder();
    MainSettings stored = defaultSettings(tasksFolder);
    stored.StandardTask = programState().settings.tasksFolder() + QStringLiteral("/Zweiter.md5");
    ASSERT_TRUE(writeSettingsFile(settingsFile(), stored, tasksFolder));

    auto window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_FALSE(window->hasEnded());
    ASSERT_EQ(window->findChild<QWidget *>(QStringLiteral("grdTask")), nullptr);

    emit window->tray().trayMenu()->aboutToShow();
    QAction *standard = window->tray().trayMenu()->findChild<QAction *>(QStringLiteral("mnuStandardTask"));
    ASSERT_TRUE(standard);
    EXPECT_TRUE(standard->isVisible());
    EXPECT_EQ(standard->text(), QStringLiteral("Auftrag \"Zweiter\" ausführen"));
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("grdTask")), nullptr);
    // Read once: the page made later shows the same list.
    EXPECT_EQ(gridColumn(window->taskGrid(), 1), (QStringList{"Zweiter", "Erster"}));
    window->exitProgram(true);
}

// The tray menu and the closing read and change the stored options while the
// settings page is not made; made later, the page shows where they stand.
TEST_F(LaterPages, TheSettingsPageShowsTheOptionsTheTrayChangedBeforeItWasMade)
{
    const QString tasksFolder = programState().settings.defaultTasksFolder();
    MainSettings stored = defaultSettings(tasksFolder);
    stored.chkCPU = 0;
    stored.chkNoMessage = 1;
    stored.chkReport = 0;
    stored.cboDays = 6;
    ASSERT_TRUE(writeSettingsFile(settingsFile(), stored, tasksFolder));
    const QString autostart = sw::platform::autostartFile(QStringLiteral("Sumwright"));
    sw::test::writeBytes(autostart, "[Desktop Entry]\n");

    auto window = shownMain();
    ASSERT_EQ(window->findChild<QWidget *>(QStringLiteral("chkWindowsStart")), nullptr);
    // The close button with the tray option on: the window goes to the tray.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->hasEnded());

    emit window->tray().trayMenu()->aboutToShow();
    QAction *start = window->tray().trayMenu()->findChild<QAction *>(QStringLiteral("mnuStartWithWindows"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isChecked());
    start->trigger();
    EXPECT_FALSE(start->isChecked());
    EXPECT_FALSE(QFile::exists(autostart));
    MainSettings saved;
    ASSERT_EQ(readSettingsFile(settingsFile(), tasksFolder, saved), SettingsRead::Read);
    MainSettings expected = stored;
    expected.chkWindowsStart = 0;
    EXPECT_EQ(saved, expected);
    ASSERT_EQ(window->findChild<QWidget *>(QStringLiteral("chkWindowsStart")), nullptr);

    SettingsPage *page = window->settingsPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->chkWindowsStart->Value(), 0);
    EXPECT_EQ(page->chkTraySymbol->Value(), 1);
    EXPECT_EQ(page->chkCPU->Value(), 0);
    EXPECT_EQ(page->chkNoMessage->Value(), 1);
    EXPECT_EQ(page->chkReport->Value(), 0);
    EXPECT_EQ(page->cboDays->count(), 90);
    EXPECT_EQ(page->cboDays->currentText(), QStringLiteral("7"));
    EXPECT_FALSE(page->cboDays->isEnabled());
    EXPECT_EQ(page->txtSaveTasks->Text(), programState().settings.tasksFolder());
    // Made while another page is shown: hidden, without tab stops, and
    // shown with its tab.
    EXPECT_FALSE(page->isVisibleTo(window.get()));
    EXPECT_EQ(page->chkCPU->focusPolicy(), Qt::NoFocus);
    window->TabClicked(6);
    EXPECT_TRUE(page->isVisibleTo(window.get()));
    EXPECT_NE(page->chkCPU->focusPolicy(), Qt::NoFocus);
    // From now on its boxes are the options: the tray menu shows them.
    page->chkWindowsStart->setValue(1);
    emit window->tray().trayMenu()->aboutToShow();
    EXPECT_TRUE(start->isChecked());
    window->exitProgram(true);
}

TEST_F(LaterPages, StandBeforeTheHelpAndCloseButtonsInTheFocusOrder)
{
    auto window = shownMain();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << "window: not active within 5 s";
    // Asked for out of order before the event loop made any of them.
    ASSERT_FALSE(window->allPagesBuilt());
    window->tasksPage();
    ASSERT_TRUE(window->allPagesBuilt());
    auto *help = window->findChild<QWidget *>(QStringLiteral("cmdHelp"));
    auto *close = window->findChild<QWidget *>(QStringLiteral("cmdClose"));
    ASSERT_TRUE(help && close);

    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain())
        chain << w;
    EXPECT_EQ(chain.indexOf(close), chain.indexOf(help) + 1);
    for (qint16 tab = 1; tab <= 6; ++tab) {
        QWidget *panel = window->pagePanel(*pageOfTab(tab));
        for (QWidget *w : std::as_const(chain)) {
            if (panel->isAncestorOf(w)) {
                EXPECT_LT(chain.indexOf(w), chain.indexOf(help)) << tab << " " << qPrintable(w->objectName());
            }
        }
    }

    // On the reports page the Tab key goes from its last stop to the help
    // button, as the user meets it.
    window->TabClicked(5);
    QWidget *last = nullptr;
    for (QWidget *w : std::as_const(chain)) {
        if (window->pagePanel(MainPage::Reports)->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window.get())
            && w->isEnabled())
            last = w;
    }
    ASSERT_TRUE(last);
    last->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), help) << qPrintable(last->objectName());
}
