// A new task finished in the wizard, committed through the main window with
// the real engine on a small generated tree: its task file, its row in the
// task list, its line in "tasks.dat", its schedule object and the messages.

#include "app/core/datekeys.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskcommit.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "environment.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "platform/specialfolders.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

using sw::test::writeBytes;

using sw::test::readText;

const QString added = QStringLiteral("Vorgang abgeschlossen!\r\nDer Auftrag wurde erfolgreich angelegt.");
const QString notAdded = QStringLiteral("Da keine Datei gefunden wurde, konnte\r\nder Auftrag nicht angelegt werden.");
const QString moment = QStringLiteral("20261214090507");

class TaskCommit : public ::testing::Test, public sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"c.bin", "gamma"}});
        sw::test::setWizardFolders(folders);
        clock.set(sw::test::testMoment());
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

    // Fills the wizard as a user would: the tree with one extension pattern,
    // the name, a schedule of every five minutes; then finishes it.
    void finish(const QString &name, const QString &pattern)
    {
        wizard->show2();
        EXPECT_FALSE(window->isEnabled());
        wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"))->setText(name);
        tessellink::Grid *locations = wizard->locationEditor()->grid();
        locations->Clear();
        wizard->locationEditor()->dropFiles({root});
        ASSERT_EQ(locations->ItemCount(), 1);
        locations->setCellText(0, 2, pattern);
        ScheduleForm form = wizard->schedulePage()->form();
        form.kind = 4;
        form.intervalDays = 0;
        form.intervalHours = 0;
        form.intervalMinutes = 5;
        wizard->schedulePage()->setForm(form);
        messages.answerNext(1);
        for (int page = 0; page < 5; ++page)
            wizard->nextPage();
    }
    // "tasks.dat" listing the task "Old" of the file old.md5, whose path it
    // returns; nothing has read the list yet.
    QString listOldTask() const
    {
        const QString file = programState().settings.defaultTasksFolder() + QStringLiteral("/old.md5");
        writeBytes(file, "; old\r\n");
        writeBytes(taskListFile(), (formatTaskListLine({true, QStringLiteral("Old"), QStringLiteral("Täglich um 08:00"),
                                                        file, QStringLiteral("20250101080000"), QString()})
                                    + QStringLiteral("\r\n"))
                                       .toUtf8());
        return file;
    }
    QStringList taskFiles() const { return QDir(programState().settings.defaultTasksFolder()).entryList({QStringLiteral("*.md5")}, QDir::Files); }

    sw::test::FakeSpecialFolders folders;
    QString root;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<frmTask> wizard;
};

} // namespace

TEST_F(TaskCommit, NewTaskIsWrittenListedScheduledAndAnnounced)
{
    // An older task stays below the new one.
    tessellink::Grid &grid = *window->taskGrid();
    const QString olderFile = programState().settings.defaultTasksFolder() + QStringLiteral("/old.md5");
    writeBytes(olderFile, "; old\r\n");
    window->tasks().appendRow(
        TaskListRow{olderFile, QStringLiteral("Old"), QStringLiteral("20250101080000"), QStringLiteral("Täglich um 08:00"), false});

    finish(QStringLiteral("Daily"), QStringLiteral("txt"));

    const QString taskFile = programState().settings.defaultTasksFolder() + QStringLiteral("/2026-12-14_09-05-07_Daily.md5");
    ASSERT_TRUE(QFile::exists(taskFile));
    // The task block reads back as the wizard showed it.
    cTask written;
    written.setFilename(taskFile);
    ASSERT_TRUE(written.loadFromFile());
    EXPECT_EQ(written.Name(), QStringLiteral("Daily"));
    EXPECT_EQ(extractKey(written.Created()), moment);
    EXPECT_EQ(written.Changed(), written.Created());
    // A dropped folder is listed without its subfolders.
    EXPECT_EQ(written.fileCount(), 1);
    ASSERT_EQ(written.locationListCount(), 1);
    EXPECT_EQ(written.startTime()->timeType(), cTimeType::scheduleInterval);
    EXPECT_EQ(written.startTime()->minutes(), 5);
    // Only the matching files are recorded.
    const QString body = readText(taskFile);
    EXPECT_TRUE(body.contains(QStringLiteral("a.txt")));
    EXPECT_FALSE(body.contains(QStringLiteral("b.txt")));
    EXPECT_FALSE(body.contains(QStringLiteral("c.bin")));

    // The newest task at the top, ticked and tagged with its file.
    ASSERT_EQ(grid.ItemCount(), 2);
    EXPECT_TRUE(grid.RowChecked(0));
    EXPECT_EQ(grid.ItemTag(0), taskFile);
    EXPECT_EQ(grid.CellText(0, 1), QStringLiteral("Daily"));
    EXPECT_EQ(grid.CellText(0, 2), listTimeText(parseDateTimeKey(moment)));
    EXPECT_EQ(grid.CellText(0, 3), QStringLiteral("Alle 5 Minuten"));
    EXPECT_EQ(grid.CellText(0, 4), moment);
    EXPECT_EQ(grid.ItemTag(1), olderFile);

    const auto line = parseTaskListLine(readText(taskListFile()).split(QStringLiteral("\r\n")).value(0));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->active);
    EXPECT_EQ(line->name, QStringLiteral("Daily"));
    EXPECT_EQ(line->schedule, QStringLiteral("Alle 5 Minuten"));
    EXPECT_EQ(line->taskFile, taskFile);
    EXPECT_EQ(line->createdKey, moment);
    // An interval counts from the moment of its creation.
    EXPECT_EQ(line->lastRun, moment);

    const auto entry = window->tasks().item(taskFile);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->creationDate(), moment);
    EXPECT_EQ(entry->lastRun(), moment);
    EXPECT_EQ(entry->Filename(), taskFile);
    EXPECT_EQ(entry->Name(), QStringLiteral("Daily"));
    EXPECT_TRUE(entry->Active());
    EXPECT_TRUE(entry->showMessage());
    // The schedule object follows the task's own schedule.
    ASSERT_TRUE(window->Hash()->task());
    EXPECT_EQ(entry->taskTime(), window->Hash()->task()->startTime());

    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt, added);
    EXPECT_EQ(messages.calls()[0].buttons, 64);
    EXPECT_EQ(messages.calls()[0].title, QStringLiteral("Checkfile erstellen"));
    EXPECT_FALSE(window->Active());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->hasTask());
    EXPECT_TRUE(window->isEnabled());
}

// The task list is read when first needed: a task finished before anything
// read it joins the tasks listed in "tasks.dat", which keeps them all.
TEST_F(TaskCommit, ATaskFinishedBeforeTheListWasReadJoinsTheListedTasks)
{
    const QString olderFile = listOldTask();
    ASSERT_EQ(window->findChild<tessellink::Grid *>(QStringLiteral("grdTask")), nullptr) << "no page read the list";

    finish(QStringLiteral("Daily"), QStringLiteral("txt"));

    const QStringList lines = readText(taskListFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join(QStringLiteral(" | ")));
    EXPECT_EQ(parseTaskListLine(lines[0])->name, QStringLiteral("Daily"));
    EXPECT_EQ(parseTaskListLine(lines[1])->name, QStringLiteral("Old"));
    EXPECT_EQ(parseTaskListLine(lines[1])->taskFile, olderFile);
}

// The wizard's name check reads the task list first: a name listed in
// "tasks.dat" is refused before anything else read the list.
TEST_F(TaskCommit, ANameListedBeforeTheListWasReadIsRefused)
{
    listOldTask();
    wizard->show2();
    wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"))->setText(QStringLiteral("old"));
    messages.answerNext(1);
    wizard->nextPage();
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt,
              QStringLiteral("Der Name existiert bereits!\r\nBitte wählen Sie einen anderen Namen aus."));
    EXPECT_EQ(wizard->currentPage(), 0);
    wizard->close();
}

TEST_F(TaskCommit, TaskMatchingNoFileIsNotAdded)
{
    finish(QStringLiteral("Nothing"), QStringLiteral("xyz"));

    EXPECT_TRUE(taskFiles().isEmpty());
    EXPECT_EQ(window->taskGrid()->ItemCount(), 0);
    EXPECT_EQ(window->tasks().schedules().count(), 0);
    EXPECT_FALSE(QFile::exists(taskListFile()));
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt, notAdded);
    EXPECT_FALSE(window->Active());
    // The wizard stays open on its locations page with what was entered, so
    // that the types can be changed; the main window waits for it.
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->currentPage(), 1);
    EXPECT_FALSE(window->isEnabled());
    // Also once the progress window is gone for good.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->progressWindow());
    EXPECT_FALSE(window->isEnabled());
    tessellink::Grid *locations = wizard->locationEditor()->grid();
    ASSERT_EQ(locations->ItemCount(), 1);
    EXPECT_EQ(locations->CellText(0, 2), QStringLiteral("xyz"));
    EXPECT_EQ(wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"))->Text(), QStringLiteral("Nothing"));
    ASSERT_TRUE(wizard->hasTask());
    EXPECT_EQ(wizard->task()->locationListCount(), 0);

    // A second finish with a pattern that matches adds the task once.
    locations->setCellText(0, 2, QStringLiteral("txt"));
    messages.answerNext(1);
    for (int page = 1; page < 5; ++page)
        wizard->nextPage();
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls()[1].prompt, added);
    ASSERT_EQ(taskFiles().size(), 1);
    cTask written;
    written.setFilename(programState().settings.defaultTasksFolder() + QLatin1Char('/') + taskFiles().at(0));
    ASSERT_TRUE(written.loadFromFile());
    EXPECT_EQ(written.Name(), QStringLiteral("Nothing"));
    EXPECT_EQ(written.locationListCount(), 1);
    EXPECT_EQ(window->taskGrid()->ItemCount(), 1);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(TaskCommit, UnchangedDefaultsOnThisSystemCreateATaskWithFiles)
{
    // The real special folders of this Linux system, a fresh data folder.
    sw::platform::SpecialFolders::install(nullptr);
    wizard->show2();
    tessellink::Grid *locations = wizard->locationEditor()->grid();
    ASSERT_EQ(locations->ItemCount(), 3);
    EXPECT_EQ(locations->ItemTag(0), QStringLiteral("{windir}"));
    EXPECT_EQ(locations->ItemTag(1), QStringLiteral("{sysdir}"));
    EXPECT_EQ(locations->ItemTag(2), QStringLiteral("{mydocs}"));
    for (qint32 row = 0; row < 3; ++row) {
        EXPECT_TRUE(QFileInfo(locations->CellText(row, 1)).isDir()) << locations->CellText(row, 1).toStdString();
        EXPECT_EQ(locations->CellText(row, 2), QStringLiteral("*"));
    }
    messages.answerNext(1);
    for (int page = 0; page < 5; ++page)
        wizard->nextPage();

    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt, added);
    ASSERT_EQ(taskFiles().size(), 1);
    cTask written;
    written.setFilename(programState().settings.defaultTasksFolder() + QLatin1Char('/') + taskFiles().at(0));
    ASSERT_TRUE(written.loadFromFile());
    EXPECT_GT(written.fileCount(), 0);
    EXPECT_EQ(window->taskGrid()->ItemCount(), 1);
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(TaskCommit, MissingTasksFolderFallsBackToTheDefault)
{
    programState().settings.setTasksFolder(sw::test::sandboxRoot() + QStringLiteral("/gone"));
    QDir(programState().settings.tasksFolder()).removeRecursively();
    QDir(programState().settings.defaultTasksFolder()).removeRecursively();

    finish(QStringLiteral("Daily"), QStringLiteral("txt"));

    EXPECT_EQ(programState().settings.tasksFolder(), programState().settings.defaultTasksFolder());
    EXPECT_FALSE(QDir(sw::test::sandboxRoot() + QStringLiteral("/gone")).exists());
    EXPECT_EQ(taskFiles(), QStringList{QStringLiteral("2026-12-14_09-05-07_Daily.md5")});
    EXPECT_EQ(window->taskGrid()->ItemTag(0), programState().settings.defaultTasksFolder() + QStringLiteral("/2026-12-14_09-05-07_Daily.md5"));
}

TEST_F(TaskCommit, RefusedWhileARunHoldsTheEngine)
{
    wizard->show2();
    window->runs().holdBusy(true);
    EXPECT_FALSE(commitNewTask(*window, *wizard));
    window->runs().holdBusy(false);
    EXPECT_TRUE(taskFiles().isEmpty());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(messages.calls().empty());
}

// A first run that left entries out names them with their count and warns,
// instead of announcing plain success.
TEST_F(TaskCommit, LeftOutEntriesAreNamedWithAWarning)
{
    const QString loop = root + QStringLiteral("/loop");
    ASSERT_TRUE(QFile::link(loop, loop));
    cHash::setReadProbe([](const QString &path) { return !path.endsWith(QStringLiteral("/c.bin")); });
    finish(QStringLiteral("Partial"), QStringLiteral("*"));
    cHash::setReadProbe(nullptr);

    ASSERT_EQ(taskFiles().size(), 1);
    ASSERT_EQ(messages.calls().size(), 1u);
    const QString prompt = messages.calls()[0].prompt;
    EXPECT_TRUE(prompt.startsWith(added)) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("Einträge im Auftrag: 1; nicht lesbar oder nicht verfolgt und "
                                               "ausgelassen: 2")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(root + QStringLiteral("/c.bin"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(loop + QStringLiteral(" (Schleife aus Verknüpfungen)"))) << prompt.toStdString();
    EXPECT_EQ(messages.calls()[0].buttons, 48);
    EXPECT_EQ(window->taskGrid()->ItemCount(), 1);
}

// The commit runs as what it is, the task editor's run on the task's file,
// and an own output that a create run before it was given does not reach it.
TEST_F(TaskCommit, TheCommitRunsAsTheEditorsRequestWithoutAnEarlierRunsOutput)
{
    sw::test::allPages(*window).findChild<tessellink::Check *>(QStringLiteral("chkCustomOutput"))->setValue(1);
    const QString own = sw::test::sandboxRoot() + QStringLiteral("/own.md5");
    QFile::remove(own);
    dialogs.answerFileDialog(own);
    sw::test::allPages(*window).findChild<tessellink::XPText *>(QStringLiteral("txtFolder"))->setText(root);
    messages.answerNext(1);
    emit sw::test::allPages(*window).findChild<tessellink::VistaButton *>(QStringLiteral("cmdCreateHashfile"))->Click();
    ASSERT_TRUE(QFile::exists(own));
    const QString ownText = readText(own);

    std::optional<RunRequest> seen;
    const auto watch = QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(),
                                        [&](qint32, qint32 step, qint16) {
                                            if (step == cFileHash::stepStarted)
                                                seen = window->runs().request();
                                        });
    finish(QStringLiteral("Daily"), QStringLiteral("txt"));
    QObject::disconnect(watch);

    const QString taskFile = programState().settings.defaultTasksFolder() + QStringLiteral("/2026-12-14_09-05-07_Daily.md5");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->origin, RunRequest::Origin::taskEditor);
    EXPECT_EQ(seen->path, taskFile);
    EXPECT_FALSE(seen->isPageRun());
    EXPECT_FALSE(seen->isScheduled());
    EXPECT_FALSE(seen->showMessage);
    EXPECT_TRUE(seen->customOutput.isEmpty());
    ASSERT_TRUE(QFile::exists(taskFile));
    EXPECT_FALSE(readText(taskFile).contains(QStringLiteral("root=")));
    EXPECT_EQ(readText(own), ownText);
    EXPECT_EQ(window->runs().request().origin, RunRequest::Origin::none);
    QFile::remove(own);
}
