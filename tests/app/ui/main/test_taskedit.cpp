// An existing task edited in the wizard and committed through the main
// window with the real engine on a small generated tree: the task file
// brought up to date or rebuilt, its row, its schedule object, "tasks.dat"
// and the messages.

#include "app/core/datekeys.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskcommit.h"
#include "app/ui/main/taskscheduler.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "environment.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/xptext.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace {

using sw::test::readBytes;
using sw::test::writeBytes;

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The task block of a task file without its "changed" stamp.
QString blockWithoutChangedStamp(const QString &taskFile)
{
    cTask task;
    task.setFilename(taskFile);
    if (!task.loadFromFile())
        return QStringLiteral("<no task>");
    QStringList lines = task.toString().split(QStringLiteral("\r\n"));
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("changed=")); });
    return lines.join(QStringLiteral("\r\n"));
}

const QString changed = QStringLiteral("Vorgang abgeschlossen!\r\nDer Auftrag wurde erfolgreich geändert.");
// An edit whose entries were made anew from the files says so.
const QString changedAnew =
    changed
    + QStringLiteral("\r\n\r\nDie Einträge des Auftrags wurden aus den Dateien, wie sie jetzt sind, neu "
                     "erstellt.\r\nÄnderungen seit der letzten Durchführung werden daher nicht gemeldet.");
const QString notChanged =
    QStringLiteral("Da keine Datei gefunden wurde, konnte\r\nder Auftrag nicht geändert werden.");
const QString created = QStringLiteral("20261214090507");
const QString edited = QStringLiteral("20261215101112");

class TaskEdit : public ::testing::Test, public sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.bin", "gamma"}});
        sw::test::setWizardFolders(folders);
        clock.set(parseDateTimeKey(created));
        window = std::make_unique<frmMain>(programState());
        window->load();
        wizard = std::make_unique<frmTask>(programState());
        connectTaskWizard(*window, *wizard);
    }
    void TearDown() override
    {
        wizard.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sw::test::cleanUpAfterWindow(root);
    }

    // A case of a table starts from an empty task list with a new task made
    // at the creation moment; returns its task file.
    QString freshTask()
    {
        window->tasks().clear();
        clock.set(parseDateTimeKey(created));
        return createTask();
    }

    // A new task "Daily" of the tree's "txt" files, every five minutes (or
    // as `kind` or `schedule` sets the schedule page), made through the
    // wizard; returns its task file.
    QString createTask(qint32 kind = 4, const std::function<void()> &schedule = {})
    {
        wizard->setChanged(false);
        wizard->show2();
        wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"))->setText(QStringLiteral("Daily"));
        tessellink::Grid *locations = wizard->locationEditor()->grid();
        locations->Clear();
        wizard->locationEditor()->dropFiles({root});
        locations->setCellText(0, 2, QStringLiteral("txt"));
        if (schedule)
            schedule();
        else
            setSchedule(kind);
        finish();
        EXPECT_EQ(window->taskGrid()->ItemCount(), 1);
        markMessages();
        return window->taskGrid()->ItemTag(0);
    }
    // Kind 4: every five minutes; 2: daily at 08:30; 1: after each start.
    void setSchedule(qint32 kind)
    {
        ScheduleForm form = wizard->schedulePage()->form();
        form.kind = kind;
        form.intervalDays = 0;
        form.intervalHours = 0;
        form.intervalMinutes = 5;
        form.hourDaily = 8;
        form.minuteDaily = 30;
        wizard->schedulePage()->setForm(form);
    }
    void finish(bool answered = true)
    {
        if (answered)
            messages.answerNext(1);
        for (int page = 0; page < 5; ++page)
            wizard->nextPage();
    }
    // Opens the wizard on row 0 as the tasks page does, lets `change` act on
    // the pages, sets "only the changes" and finishes a day later (answering
    // the closing message when one is expected).
    void editTask(bool changesOnly, const std::function<void()> &change, bool answered = true)
    {
        clock.set(parseDateTimeKey(edited));
        wizard->setChanged(true);
        wizard->setTaskFileName(window->taskGrid()->ItemTag(0));
        wizard->setTaskIndex(0);
        wizard->show2();
        change();
        wizard->findChild<tessellink::Check *>(QStringLiteral("chkChanged"))->setValue(changesOnly ? 1 : 0);
        finish(answered);
    }
    void rename(const QString &name)
    {
        wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"))->setText(name);
    }
    // The messages shown since the last mark.
    void markMessages() { m_marked = messages.calls().size(); }
    std::vector<sw::test::FakeMessageBox::Call> shown() const
    {
        return {messages.calls().begin() + qsizetype(m_marked), messages.calls().end()};
    }
    std::optional<TaskListLine> listLine() const
    {
        return parseTaskListLine(QString::fromUtf8(readBytes(taskListFile())).split(QStringLiteral("\r\n")).value(0));
    }

    sw::test::FakeSpecialFolders folders;
    QString root;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<frmTask> wizard;

private:
    size_t m_marked = 0;
};

} // namespace

TEST_F(TaskEdit, OnlyTheChangesKeepsEntriesARebuildHashesAnew)
{
    for (const bool changesOnly : {true, false}) {
        SCOPED_TRACE(changesOnly ? "only the changes" : "rebuild");
        writeBytes(root + QStringLiteral("/a.txt"), "alpha");
        const QString taskFile = freshTask();
        const QString before = blockWithoutChangedStamp(taskFile);
        // A file changes on disk: an update of the definition alone copies its
        // entry as it stands, a rebuild records its new digest.
        writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");

        editTask(changesOnly, [] {});

        const QString body = QString::fromUtf8(readBytes(taskFile));
        EXPECT_EQ(body.contains(digestOf("alpha")), changesOnly);
        EXPECT_EQ(body.contains(digestOf("ALPHA")), !changesOnly);
        EXPECT_TRUE(body.contains(digestOf("beta")));
        // Finishing without changes gives back the task as it was, with its
        // new "changed" stamp.
        EXPECT_EQ(blockWithoutChangedStamp(taskFile), before);
        cTask written;
        written.setFilename(taskFile);
        ASSERT_TRUE(written.loadFromFile());
        EXPECT_EQ(extractKey(written.Changed()), edited);
        EXPECT_EQ(extractKey(written.Created()), created);
        EXPECT_EQ(written.fileCount(), 2);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].prompt, changesOnly ? changed : changedAnew);
        EXPECT_EQ(shown()[0].buttons, 64);
        EXPECT_FALSE(window->Active());
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_TRUE(window->isEnabled());
        // No work file is left beside the task file.
        EXPECT_EQ(QDir(programState().settings.defaultTasksFolder()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(taskFile).fileName()});
    }
}

// An edit that makes the task's entries anew from the files (a rebuild, or
// "only the changes" with a folder location changed) takes in what changed
// since the last run: its message says that such changes will not be
// reported. An edit that keeps the entries says only that it succeeded.
TEST_F(TaskEdit, AnEditThatMakesTheEntriesAnewSaysChangesGoUnreported)
{
    struct Case
    {
        const char *name;
        bool changesOnly;
        bool hiddenFiles; // the folder location's hidden-file switch turned over
        bool anew;
    };
    const Case cases[] = {
        {"only the changes, name only", true, false, false},
        {"only the changes, folder location changed", true, true, true},
        {"rebuild", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(root + QStringLiteral("/a.txt"), "alpha");
        QFile::remove(root + QStringLiteral("/new.txt"));
        const QString taskFile = freshTask();
        // Since the task's last run a file changed and one joined.
        writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
        writeBytes(root + QStringLiteral("/new.txt"), "newcomer");

        editTask(c.changesOnly, [this, &c] {
            rename(QStringLiteral("Nightly"));
            if (c.hiddenFiles) {
                tessellink::Grid *grid = wizard->locationEditor()->grid();
                grid->setCellText(0, 4, grid->CellText(0, 4) == QStringLiteral("<TRUE>") ? QStringLiteral("<FALSE>")
                                                                                          : QStringLiteral("<TRUE>"));
            }
        });

        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].prompt, c.anew ? changedAnew : changed);
        EXPECT_EQ(shown()[0].buttons, 64);
        // What the message says is what the file holds.
        const QString body = QString::fromUtf8(readBytes(taskFile));
        EXPECT_EQ(body.contains(digestOf("ALPHA")), c.anew);
        EXPECT_EQ(body.contains(digestOf("newcomer")), c.anew);
        markMessages();
    }
}

TEST_F(TaskEdit, RowScheduleObjectAndListFollowTheEdit)
{
    const QString taskFile = createTask();
    tessellink::Grid &grid = *window->taskGrid();
    const QString createdText = grid.CellText(0, 2);
    window->tasks().setActive(0, false);
    const auto entry = window->tasks().item(taskFile);
    ASSERT_TRUE(entry);
    entry->setActive(false);
    // The progress window's caption while the run goes on.
    QString caption;
    cFileHash *engine = window->Hash().get();
    const auto watch = QObject::connect(engine, &cFileHash::Status, engine, [this, &caption] {
        if (caption.isEmpty() && window->progressWindow())
            caption = window->progressWindow()->baseCaption();
    });

    editTask(true, [this] {
        rename(QStringLiteral("Nightly"));
        setSchedule(2);
        // Messages only for deleted files.
        wizard->findChild<tessellink::Check *>(QStringLiteral("chkMessagesNew"))->setValue(0);
        wizard->findChild<tessellink::Check *>(QStringLiteral("chkMessagesChanged"))->setValue(0);
    });

    QObject::disconnect(watch);
    EXPECT_EQ(caption, QStringLiteral("Auftrag bearbeiten"));

    // Columns 1 and 3 change; the tick, the creation column, the key and the tag stay.
    ASSERT_EQ(grid.ItemCount(), 1);
    EXPECT_EQ(grid.CellText(0, 1), QStringLiteral("Nightly"));
    EXPECT_EQ(grid.CellText(0, 3), QStringLiteral("Täglich um 08:30"));
    EXPECT_EQ(grid.CellText(0, 2), createdText);
    EXPECT_EQ(grid.CellText(0, 4), created);
    EXPECT_FALSE(grid.RowChecked(0));
    EXPECT_EQ(grid.ItemTag(0), taskFile);

    // The same object, updated; the scheduler reads the key of the edit.
    EXPECT_EQ(window->tasks().item(taskFile), entry);
    EXPECT_EQ(entry->creationDate(), edited);
    EXPECT_EQ(entry->Name(), QStringLiteral("Nightly"));
    EXPECT_FALSE(entry->Active());
    EXPECT_TRUE(entry->showMessage());
    ASSERT_TRUE(entry->taskTime());
    EXPECT_EQ(entry->taskTime()->timeType(), cTimeType::scheduleDaily);
    EXPECT_EQ(entry->taskTime()->startTime(), formatTimeWithKey(QTime(8, 30)));

    const auto line = listLine();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->active);
    EXPECT_EQ(line->name, QStringLiteral("Nightly"));
    EXPECT_EQ(line->schedule, QStringLiteral("Täglich um 08:30"));
    EXPECT_EQ(line->createdKey, created);
    EXPECT_EQ(line->taskFile, taskFile);

    // Without any message switch the popup is off.
    editTask(true, [this] {
        wizard->findChild<tessellink::Check *>(QStringLiteral("chkMessages"))->setValue(0);
        wizard->findChild<tessellink::Check *>(QStringLiteral("chkMessagesDeleted"))->setValue(0);
    });
    EXPECT_FALSE(entry->showMessage());

    // Any one switch alone turns it on.
    for (const char *only : {"chkMessagesNew", "chkMessagesChanged", "chkMessagesDeleted"}) {
        SCOPED_TRACE(only);
        editTask(true, [this, only] {
            wizard->findChild<tessellink::Check *>(QStringLiteral("chkMessages"))->setValue(1);
            for (const char *name : {"chkMessagesNew", "chkMessagesChanged", "chkMessagesDeleted"}) {
                auto *box = wizard->findChild<tessellink::Check *>(QLatin1String(name));
                box->setEnabled(true); // as a click on the master switch leaves them
                box->setValue(name == only ? 1 : 0);
            }
        });
        EXPECT_TRUE(entry->showMessage());
    }
}

TEST_F(TaskEdit, LastRunIsNowForAnIntervalAndEmptyOtherwise)
{
    struct Case
    {
        qint32 kind;
        const char *lastRun;
    };
    const Case cases[] = {{4, "20261215101112"}, {2, ""}, {4, "20261215101112"}};
    const QString taskFile = createTask();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A run in between.
        window->tasks().item(taskFile)->setLastRun(QStringLiteral("20261214120000"));
        editTask(true, [this, &c] { setSchedule(c.kind); });
        ASSERT_TRUE(window->tasks().item(taskFile));
        EXPECT_EQ(window->tasks().item(taskFile)->lastRun(), QLatin1String(c.lastRun));
        ASSERT_TRUE(listLine());
        EXPECT_EQ(listLine()->lastRun, QLatin1String(c.lastRun));
    }
}

// A daily start that comes due while its task is being edited is held back
// by the open wizard. The edit keeps it, also when it moves the start to a
// later minute, and the task runs as soon as the wizard has closed; that is
// the day's run, so the new minute makes no second one.
TEST_F(TaskEdit, AStartHeldWhileTheTaskIsEditedRunsWhenTheWizardCloses)
{
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCPU"))->setValue(0);
    const auto dailyAt = [this](int hour, int minute, bool retry) {
        ScheduleForm form = wizard->schedulePage()->form();
        form.kind = 2;
        form.hourDaily = hour;
        form.minuteDaily = minute;
        form.retry = retry;
        wizard->schedulePage()->setForm(form);
    };
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "with catch-up" : "without catch-up");
        window->tasks().clear();
        clock.set(parseDateTimeKey(created));
        const QString taskFile = createTask(2, [&] { dailyAt(10, 10, retry); });
        // It ran at its start that day.
        ASSERT_TRUE(window->tasks().item(taskFile));
        window->tasks().item(taskFile)->setLastRun(QStringLiteral("20261214101030"));

        // The next day at 10:11:12, in the start's window: the tick finds the
        // wizard open on the task.
        editTask(true, [&] {
            window->tmrTask_Timer();
            ASSERT_NE(window->scheduler().waitingTask(taskFile), nullptr);
            dailyAt(10, 30, retry);
        });
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].prompt, changed);
        const auto entry = window->tasks().item(taskFile);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !entry->lastRun().isEmpty(); }, 10000))
            << "the start held while the task was edited never ran";
        EXPECT_EQ(entry->lastRun(), edited);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Active(); }, 10000)) << "the task's run never ended";
        clock.set(parseDateTimeKey(edited).addSecs(20 * 60));
        window->tmrTask_Timer();
        EXPECT_EQ(entry->lastRun(), edited);
    }
}

TEST_F(TaskEdit, RebuildMatchingNothingKeepsTheOldFile)
{
    // Unticked, the task is rebuilt; ticked, a changed folder filter makes
    // the update a rebuild of its own.
    for (const bool changesOnly : {false, true}) {
        SCOPED_TRACE(changesOnly);
        const QString taskFile = freshTask();
        const QByteArray before = readBytes(taskFile);
        const QByteArray listBefore = readBytes(taskListFile());

        editTask(changesOnly, [this] {
            rename(QStringLiteral("Nothing"));
            wizard->locationEditor()->grid()->setCellText(0, 2, QStringLiteral("xyz"));
        });

        EXPECT_EQ(readBytes(taskFile), before);
        EXPECT_EQ(readBytes(taskListFile()), listBefore);
        EXPECT_EQ(window->taskGrid()->CellText(0, 1), QStringLiteral("Daily"));
        ASSERT_TRUE(window->tasks().item(taskFile));
        EXPECT_EQ(window->tasks().item(taskFile)->Name(), QStringLiteral("Daily"));
        EXPECT_EQ(window->tasks().item(taskFile)->creationDate(), created);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].prompt, notChanged);
        EXPECT_FALSE(window->Active());
        // The wizard stays open on the locations with the edit as entered.
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->currentPage(), 1);
        EXPECT_EQ(wizard->locationEditor()->grid()->CellText(0, 2), QStringLiteral("xyz"));
        EXPECT_TRUE(wizard->Changed());
        EXPECT_FALSE(window->isEnabled());
        wizard->close();
        EXPECT_TRUE(window->isEnabled());
    }
}

TEST_F(TaskEdit, RefusedWhileARunHoldsTheEngine)
{
    const QString taskFile = createTask();
    const QByteArray before = readBytes(taskFile);
    wizard->setChanged(true);
    wizard->setTaskFileName(taskFile);
    wizard->setTaskIndex(0);
    wizard->show2();
    rename(QStringLiteral("Other"));

    window->runs().holdBusy(true);
    EXPECT_FALSE(commitEditedTask(*window, *wizard));
    window->runs().holdBusy(false);

    EXPECT_EQ(readBytes(taskFile), before);
    EXPECT_EQ(window->taskGrid()->CellText(0, 1), QStringLiteral("Daily"));
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(wizard->hasTask());
    EXPECT_TRUE(shown().empty());
}

TEST_F(TaskEdit, TaskAfterEachStartGetsItsScheduleObjectWhenScheduledNow)
{
    // Not started with "-s": a task after each start has no schedule object.
    const QString taskFile = createTask(1);
    EXPECT_FALSE(window->tasks().item(taskFile));
    // Its row says that it will not run in this session.
    EXPECT_EQ(window->taskGrid()->CellText(0, 3),
              QStringLiteral("Nach jedem Anmelden – wird in dieser Sitzung nicht ausgeführt: das Programm wurde "
                             "nicht mit der Anmeldung gestartet"));
    window->tasks().setActive(0, false);

    editTask(true, [] {});
    EXPECT_FALSE(window->tasks().item(taskFile));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].prompt, changed);
    markMessages();

    editTask(true, [this] { setSchedule(4); });
    const auto entry = window->tasks().item(taskFile);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Filename(), taskFile);
    EXPECT_FALSE(entry->Active());
    EXPECT_EQ(entry->lastRun(), edited);
    EXPECT_EQ(entry->creationDate(), edited);
    EXPECT_EQ(window->taskGrid()->CellText(0, 3), QStringLiteral("Alle 5 Minuten"));
}

TEST_F(TaskEdit, CancelledRunKeepsEverythingAndSaysNothing)
{
    for (const bool changesOnly : {true, false}) {
        SCOPED_TRACE(changesOnly);
        const QString taskFile = freshTask();
        const QByteArray before = readBytes(taskFile);
        const QByteArray listBefore = readBytes(taskListFile());
        // The user stops the run at its first file.
        cFileHash *engine = window->Hash().get();
        const auto stop = QObject::connect(engine, &cFileHash::Status, engine, [engine](qint32, qint32 value, qint16) {
            if (value == cFileHash::stepFileProgress)
                engine->setCancel(true);
        });

        // A new file joins: both ways have to hash it.
        editTask(
            changesOnly,
            [this] {
                rename(QStringLiteral("Stopped"));
                wizard->locationEditor()->dropFiles({root + QStringLiteral("/c.bin")});
            },
            false);
        QObject::disconnect(stop);

        EXPECT_EQ(readBytes(taskFile), before);
        EXPECT_EQ(readBytes(taskListFile()), listBefore);
        EXPECT_EQ(window->taskGrid()->CellText(0, 1), QStringLiteral("Daily"));
        ASSERT_TRUE(window->tasks().item(taskFile));
        EXPECT_EQ(window->tasks().item(taskFile)->Name(), QStringLiteral("Daily"));
        EXPECT_TRUE(shown().empty());
        EXPECT_FALSE(window->Active());
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_TRUE(window->isEnabled());
    }
}
