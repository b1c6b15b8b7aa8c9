// What the main window does with a second start's command: the instance
// signal, "command.dat" and the command timer, with the real engine on a
// small generated tree.

#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/core/relay.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/checkruns.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "environment.h"
#include "fakes.h"
#include "fifowatch.h"
#include "platform/autostart.h"
#include "test_window_support.h"
#include "tests/app/ui/common/shownbox.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>
#include <tessellink/xptext.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

#include <unistd.h>

namespace {

using sw::test::engineCheckFile;
using sw::test::readBytes;
using sw::test::runPostedEvents;
using sw::test::writeBytes;

// A way to keep the window busy, and to free it again.
struct BusyCase
{
    const char *name;
    std::function<void(frmMain &, QWidget &wizard)> block;
    std::function<void(frmMain &, QWidget &wizard)> unblock;
};

BusyCase wizardOpen()
{
    return {"task wizard open", [](frmMain &, QWidget &wizard) { wizard.show(); },
            [](frmMain &, QWidget &wizard) { wizard.hide(); }};
}

// The box is held in `openBox` while it is open.
BusyCase messageBoxOpen(std::optional<OpenBoxScope> &openBox)
{
    return {"message box open", [&openBox](frmMain &, QWidget &) { openBox.emplace(); },
            [&openBox](frmMain &, QWidget &) { openBox.reset(); }};
}

BusyCase runActive()
{
    return {"run active", [](frmMain &w, QWidget &) { w.runs().holdBusy(true); },
            [](frmMain &w, QWidget &) { w.runs().holdBusy(false); }};
}

class SecondStart : public ::testing::Test, public sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
        clock.set(sw::test::testMoment());
    }
    void TearDown() override
    {
        window.reset();
        runPostedEvents();
        sw::test::cleanUpAfterWindow(root);
        programState().settings.setPendingCommand(QString());
    }

    // The window loaded hidden, as a start with the tray icon leaves it.
    void loadWindow()
    {
        window = std::make_unique<frmMain>(programState());
        window->load();
        // The load's own tick: no command on the command line.
        window->tmrCommand_Timer();
        ASSERT_TRUE(window->isHidden());
    }

    static QString commandFile() { return programState().settings.dataFolder() + QStringLiteral("/command.dat"); }

    // A second start: the command in "command.dat", then the signal.
    void secondStart(const QString &command)
    {
        writeBytes(commandFile(), command.toUtf8() + "\r\n");
        window->instanceSignal();
    }

    QStringList resultLines() const
    {
        return sw::test::allPages(*window).findChild<tessellink::XPText *>(QStringLiteral("txtCheckHashfile"))
            ->Text()
            .split(QStringLiteral("\r\n"));
    }
    QString verifyPath() const { return sw::test::allPages(*window).findChild<tessellink::XPText *>(QStringLiteral("txtFile"))->Text(); }

    static constexpr int msgOK = 1;
    static constexpr int msgNo = 7;

    sw::test::FakeClipboard clipboard;
    QString root;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(SecondStart, ACheckFileIsVerifiedOnTheVerifyPageAndTheWindowComesToTheFront)
{
    const QString checkFile = engineCheckFile(root);
    ASSERT_EQ(checkFile, root + QStringLiteral("/checksum.md5"));
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    const QByteArray before = readBytes(checkFile);
    loadWindow();
    window->showMinimized();
    window->hide();

    secondStart(checkFile);
    // The signal shows the window and takes the command file at once; the
    // command itself waits for the timer.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFile::exists(commandFile()));
    EXPECT_EQ(programState().settings.pendingCommand(), checkFile);
    ASSERT_TRUE(window->commandPending());
    EXPECT_EQ(window->currentPage(), MainPage::SingleFile);

    messages.answerNext(msgNo);
    window->tmrCommand_Timer();

    // (The progress window takes the focus from here on; the "-v" case shows
    // the window coming to the front.)
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->currentPage(), MainPage::Verify);
    EXPECT_EQ(verifyPath(), checkFile);
    const QStringList lines = resultLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": Vorgang gestartet."))) << lines[0].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Geänderte Dateien:")));
    EXPECT_TRUE(lines.contains(root + QStringLiteral("/a.txt")));
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].buttons, 68);
    EXPECT_TRUE(messages.calls()[0].prompt.endsWith(QStringLiteral("Möchten Sie die Checkfile aktualisieren?")));
    EXPECT_EQ(readBytes(checkFile), before);
    runPostedEvents();
    EXPECT_FALSE(window->Active());
    EXPECT_EQ(window->progressWindow(), nullptr);
}

// A check file whose name is not valid UTF-8 travels by its bytes and is
// verified as that file.
TEST_F(SecondStart, ACheckFileWhoseNameIsNotValidUtf8IsVerified)
{
    const QString checkFile = engineCheckFile(root, decodeFileName(QFile::encodeName(root) + "/Pr\xfc" "fung.md5"));
    ASSERT_FALSE(checkFile.isEmpty());
    ASSERT_EQ(encodeFileName(checkFile), QFile::encodeName(root) + "/Pr\xfc" "fung.md5");
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    loadWindow();

    ASSERT_TRUE(writeCommandFile(checkFile));
    window->instanceSignal();
    EXPECT_EQ(programState().settings.pendingCommand(), checkFile);
    messages.answerNext(msgNo);
    window->tmrCommand_Timer();

    EXPECT_EQ(window->currentPage(), MainPage::Verify);
    EXPECT_EQ(encodeFileName(verifyPath()), encodeFileName(checkFile));
    // Two files checked, the changed one found.
    const QStringList lines = resultLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Untersuchte Dateien: 2"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Geänderte Dateien: 1"))) << lines.join(QLatin1Char('|')).toStdString();
    runPostedEvents();
    // Removed by its bytes: the tree's clean-up goes by decoded names.
    ::unlink(encodeFileName(checkFile).constData());
}

TEST_F(SecondStart, ATaskFileIsVerifiedAsATaskRunOfTheVerifyPage)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = engineCheckFile(root, programState().settings.tasksFolder() + QStringLiteral("/backup.md5"));
    ASSERT_FALSE(taskFile.isEmpty());
    QFile::remove(root + QStringLiteral("/sub/b.txt"));
    loadWindow();

    secondStart(taskFile);
    messages.answerNext(msgNo);
    window->tmrCommand_Timer();

    EXPECT_EQ(verifyPath(), taskFile);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_TRUE(messages.calls()[0].prompt.endsWith(QStringLiteral("Möchten Sie den Bericht ansehen?")));
    // The task's report is written under "Log" and listed.
    auto *reports = sw::test::allPages(*window).findChild<tessellink::Grid *>(QStringLiteral("grdReport"));
    ASSERT_EQ(reports->ItemCount(), 1);
    EXPECT_TRUE(QFile::exists(reports->ItemTag(0)));
    EXPECT_TRUE(reports->ItemTag(0).startsWith(programState().settings.tasksFolder() + QStringLiteral("/Log/")));
    EXPECT_EQ(reports->CellText(0, 1), QStringLiteral("Untersucht: 2, Gelöscht: 1"));
}

// A FIFO handed over by a second start is refused in words that name it,
// without waiting on it: the window stays free, and the next start's check
// file is verified as ever.
TEST_F(SecondStart, AFifoIsRefusedInWordsWithoutWaitingOnIt)
{
    const QString fifo = QDir::tempPath() + QStringLiteral("/given.md5");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString checkFile = engineCheckFile(root);
    loadWindow();

    secondStart(fifo);
    messages.answerNext(msgOK);
    {
        sw::test::FifoWatch watch(fifo);
        window->tmrCommand_Timer();
        watch.stop();
        EXPECT_FALSE(watch.released()) << "the window waited on the FIFO for a writer";
    }
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt, QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden (FIFO).").arg(fifo));
    EXPECT_FALSE(window->Active());

    secondStart(checkFile);
    messages.answerNext(msgOK);
    window->tmrCommand_Timer();
    EXPECT_TRUE(resultLines().contains(QStringLiteral("Untersuchte Dateien: 2"))) << resultLines().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(messages.calls().size(), 2u);
    runPostedEvents();
    EXPECT_FALSE(window->Active());
    QFile::remove(fifo);
}

TEST_F(SecondStart, ShowOnlyBringsTheWindowBackWithoutARun)
{
    // Hidden in the tray, or minimised behind another window.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "minimised");
        loadWindow();
        window->showMinimized();
        if (hidden)
            window->hide();
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 1000))
            << "waited 1000 ms for: other.isActiveWindow()";

        secondStart(QStringLiteral("-v"));
        ASSERT_TRUE(window->commandPending());
        window->tmrCommand_Timer();

        // No message box was scripted: a run or a message would fail the test.
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 1000))
            << "waited 1000 ms for: window->isActiveWindow()";
        EXPECT_EQ(window->currentPage(), MainPage::SingleFile);
        EXPECT_TRUE(verifyPath().isEmpty());
        EXPECT_FALSE(QFile::exists(commandFile()));
        window.reset();
        runPostedEvents();
    }
}

// The window manager minimises a window together with the windows it owns
// and restores the window alone. A second start brings back the window, its
// progress window and the question over them, the question in front, also
// when the question keeps it from taking a file.
TEST_F(SecondStart, TheWindowMinimisedWithAQuestionComesBackWithIt)
{
    const QString checkFile = engineCheckFile(root);
    for (const QString &command : {QStringLiteral("-v"), checkFile}) {
        SCOPED_TRACE(command.toStdString());
        loadWindow();
        window->show();
        frmStatus *status = window->showProgress(QStringLiteral("Prüfen"));
        ASSERT_TRUE(status);
        const sw::test::BroughtBack back = sw::test::bringBackWithQuestion(*window, *status, [&] {
            secondStart(command);
            window->tmrCommand_Timer();
        });
        EXPECT_TRUE(back.minimised.isEmpty()) << back.minimised.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(back.questionInFront) << "box: not active within 5 s";
        EXPECT_TRUE(verifyPath().isEmpty()) << "the busy window took the file";
        window->unloadProgress();
        window.reset();
        runPostedEvents();
    }
}

TEST_F(SecondStart, ASignalWithoutCommandFileOnlyShowsTheWindow)
{
    loadWindow();
    programState().settings.setPendingCommand(QStringLiteral("-v"));
    window->instanceSignal();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->commandPending());
}

TEST_F(SecondStart, ACommandIsDroppedWhileTheWindowIsBusy)
{
    std::optional<OpenBoxScope> openBox;
    const BusyCase cases[] = {
        wizardOpen(),
        {"window disabled", [](frmMain &w, QWidget &) { w.setEnabled(false); },
         [](frmMain &w, QWidget &) { w.setEnabled(true); }},
        messageBoxOpen(openBox),
        runActive(),
    };
    const QString checkFile = engineCheckFile(root);
    for (const BusyCase &c : cases) {
        SCOPED_TRACE(c.name);
        programState().settings.setPendingCommand(QString());
        loadWindow();
        QWidget wizard;
        window->setTaskWizard(&wizard);
        c.block(*window, wizard);

        secondStart(checkFile);
        // Shown and read even so: the file is gone.
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(QFile::exists(commandFile()));
        window->tmrCommand_Timer();
        c.unblock(*window, wizard);

        // Dropped, not retried: no page change, no run, no message.
        EXPECT_FALSE(window->commandPending());
        EXPECT_EQ(window->currentPage(), MainPage::SingleFile);
        EXPECT_TRUE(verifyPath().isEmpty());
        EXPECT_TRUE(messages.calls().empty());
        window->setTaskWizard(nullptr);
        window.reset();
        runPostedEvents();
    }
}

TEST_F(SecondStart, ASignalDuringARunShowsTheWindowButDropsTheCommand)
{
    const QString checkFile = engineCheckFile(root);
    loadWindow();
    window->show();
    bool signalled = false;
    QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(), [&](qint32, qint32 step, qint16) {
        if (signalled || step != cFileHash::stepFileProgress)
            return;
        signalled = true;
        window->hide();
        secondStart(checkFile);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(QFile::exists(commandFile()));
        window->tmrCommand_Timer();
    });
    // A create run on page 2.
    window->TabClicked(2);
    sw::test::allPages(*window).findChild<tessellink::XPText *>(QStringLiteral("txtFolder"))->setText(root);
    messages.answerNext(msgOK);
    window->checkRuns().createHashfile();

    ASSERT_TRUE(signalled);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].title, QStringLiteral("Checkfile erstellen"));
    EXPECT_EQ(window->currentPage(), MainPage::Create);
    EXPECT_TRUE(verifyPath().isEmpty());
    EXPECT_FALSE(window->commandPending());
}

TEST_F(SecondStart, ACheckFileOnTheCommandLineIsVerifiedRightAfterTheLoad)
{
    const QString checkFile = engineCheckFile(root);
    programState().settings.setPendingCommand(checkFile);
    window = std::make_unique<frmMain>(programState());
    window->load();
    ASSERT_TRUE(window->commandPending());
    window->show();
    messages.answerNext(msgOK);
    window->tmrCommand_Timer();

    EXPECT_EQ(window->currentPage(), MainPage::Verify);
    EXPECT_EQ(verifyPath(), checkFile);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].buttons, 64);
    EXPECT_EQ(messages.calls()[0].title, QStringLiteral("Checkfile überprüfen"));
}

TEST_F(SecondStart, AFileThatFailsTheVerifyPageIsReportedByIt)
{
    struct Case
    {
        const char *name;
        QByteArray content; // empty: the file is gone before the timer ticks
        QString message;
        int buttons;
    };
    const Case cases[] = {
        {"file gone meanwhile", QByteArray(),
         QStringLiteral("Die Datei \"") + root + QStringLiteral("/notes.txt\" existiert nicht."), 48},
        {"no check file", QByteArray("just some text\r\n"),
         QStringLiteral("Die Datei ist ungültig!\r\n\r\nDie Datei \"") + root
             + QStringLiteral("/notes.txt\" ist weder eine Checkfile noch eine Auftragsdatei.\r\nZeile 1 "
                              "(\u201Ejust some text\u201C) beginnt nicht mit \";\".\r\nErwartet wird eine Kopfzeile, "
                              "die mit \";\" beginnt."),
         48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        programState().settings.setPendingCommand(QString());
        loadWindow();
        const size_t before = messages.calls().size();
        const QString file = root + QStringLiteral("/notes.txt");
        writeBytes(file, c.content.isEmpty() ? QByteArray("x") : c.content);
        secondStart(file);
        if (c.content.isEmpty())
            QFile::remove(file);
        messages.answerNext(msgOK);
        window->tmrCommand_Timer();

        ASSERT_EQ(messages.calls().size(), before + 1);
        EXPECT_EQ(messages.calls().back().prompt, c.message);
        EXPECT_EQ(messages.calls().back().buttons, c.buttons);
        EXPECT_EQ(window->currentPage(), MainPage::Verify);
        runPostedEvents();
        EXPECT_FALSE(window->Active());
        EXPECT_TRUE(window->isEnabled());
        window.reset();
        runPostedEvents();
    }
}

// A second start's file that a busy window drops is refused at once, so that
// the second start can say it was not taken: the signal's answer is false for
// a file, true for showing the window and for a window that is free. The
// about window holds the window like the other modal ones.
TEST_F(SecondStart, AFileTheBusyWindowDropsIsRefusedToTheSecondStart)
{
    std::optional<OpenBoxScope> openBox;
    const BusyCase cases[] = {
        {"free", [](frmMain &, QWidget &) {}, [](frmMain &, QWidget &) {}},
        wizardOpen(),
        {"about window open", [](frmMain &w, QWidget &) { w.showInfo(); }, [](frmMain &w, QWidget &) { w.unloadInfo(); }},
        messageBoxOpen(openBox),
        runActive(),
    };
    const QString checkFile = engineCheckFile(root);
    for (const BusyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const bool free = std::string(c.name) == "free";
        programState().settings.setPendingCommand(QString());
        loadWindow();
        QWidget wizard;
        window->setTaskWizard(&wizard);
        c.block(*window, wizard);

        writeBytes(commandFile(), "-v\r\n");
        EXPECT_TRUE(window->instanceSignal()) << "showing the window";
        window->tmrCommand_Timer();
        writeBytes(commandFile(), checkFile.toUtf8() + "\r\n");
        EXPECT_EQ(window->instanceSignal(), free) << "a file";
        EXPECT_FALSE(QFile::exists(commandFile()));
        EXPECT_EQ(window->commandPending(), free);
        if (!free) {
            EXPECT_TRUE(programState().settings.pendingCommand().isEmpty());
        }
        c.unblock(*window, wizard);
        runPostedEvents();
        window->setTaskWizard(nullptr);
        window.reset();
        runPostedEvents();
    }
}
