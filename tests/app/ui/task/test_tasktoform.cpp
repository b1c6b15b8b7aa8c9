// An existing task opened in the wizard: every page shows what its task file
// holds, and finishing without changes gives back the same task.

#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/task.h"
#include "app/engine/timetype.h"
#include "app/ui/task/frmexceptions.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "environment.h"
#include "fakes.h"
#include "fixtures/wizard.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/xptext.h>

#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

// The task file is this header, then the task block, then one checksum entry. The block must be
// found between them.
const QString kHeader = QStringLiteral("; Prüfsummen\r\n; erstellt mit Sumwright\r\n\r\n");
const QString kEntry = QStringLiteral("0123456789abcdef0123456789abcdef\t/data/a.txt\r\n");
// The prompt expected when the wizard goes on from the first page with an empty name.
const QString noNameMessage = QStringLiteral("Bitte geben Sie einen Namen für den Auftrag ein.");

// Every line of a task block but its "changed" stamp, which each finish renews.
QString withoutChangedStamp(const QString &block)
{
    // Task blocks use CRLF line ends, so the lines are split and joined on "\r\n".
    QStringList lines = block.split(QStringLiteral("\r\n"));
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("changed=")); });
    return lines.join(QStringLiteral("\r\n"));
}

// Each test edits a task file written into its own sandbox folder. The WizardTest base supplies
// the wizard, the message fake and the taskNames list.
class TaskToForm : public sw::test::WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        dir = sw::test::sandboxRoot() + QStringLiteral("/tasktoform");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        // A fixed clock makes the renewed changed stamp predictable, and the final test compares
        // it with clock.now().
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
        makeWizard();
    }
    void TearDown() override
    {
        // The wizard is dropped before its folder is removed. The German default is restored
        // because some tests switch the locale.
        wizard.reset();
        QDir(dir).removeRecursively();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Called again after a locale change so that the new wizard is built under that locale.
    void makeWizard() { WizardTest::makeWizard(QStringLiteral("Auftrag bearbeiten")); }
    // A task of the folder /usr (all files), named Backup, with one exception.
    static std::unique_ptr<cTask> sampleTask()
    {
        auto task = std::make_unique<cTask>();
        task->setName(QStringLiteral("Backup"));
        task->setDescription(QStringLiteral("Sicherung der Fotos"));
        task->setCreated(formatDateTimeWithKey(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7))));
        task->setChanged(formatDateTimeWithKey(QDateTime(QDate(2026, 3, 6), QTime(10, 0, 0))));
        task->addElement(cTask::elementLocation, QStringLiteral("/usr"), 0, QStringLiteral("*"), true, true);
        task->addElement(cTask::elementException, QStringLiteral("/usr/share"), 0, QStringLiteral("*"), false, true);
        // A daily schedule at 8:30, with the exception below the single location folder.
        task->startTime()->setTimeType(cTimeType::scheduleDaily);
        task->startTime()->setStartTime(formatTimeWithKey(QTime(8, 30)));
        return task;
    }
    QString writeTaskFile(const cTask &task)
    {
        const QString path = dir + QStringLiteral("/task.md5");
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as UTF-8 so that the umlaut in the header survives.
        file.write((kHeader + task.toString() + QStringLiteral("\r\n") + kEntry).toUtf8());
        return path;
    }
    // Opens the wizard on a task file as the tasks page does.
    void edit(const QString &taskFile)
    {
        wizard->setChanged(true);
        wizard->setTaskFileName(taskFile);
        // Index 0 selects the first, and here only, task block in the file.
        wizard->setTaskIndex(0);
        wizard->show2();
    }
    template<typename T>
    T *child(const char *name)
    {
        T *found = wizard->findChild<T *>(QLatin1String(name));
        // A missing child is reported with its name, and the caller gets null.
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The value and the enabled state of a box, as "1e" or "0d".
    QString box(const char *name)
    {
        tessellink::Check *check = child<tessellink::Check>(name);
        // For example, "0d" is an unticked box that is disabled.
        return QString::number(check->Value()) + (check->isEnabled() ? QLatin1Char('e') : QLatin1Char('d'));
    }

    sw::test::FakeClock clock;
    QString dir;
};

} // namespace

TEST_F(TaskToForm, LocationsReplaceTheDefaultPlaces)
{
    const auto task = sampleTask();
    // Clear(false) drops the sample's location and exception, so only the two locations added next
    // reach the grid.
    task->Clear(false);
    task->addElement(cTask::elementLocation, QStringLiteral("{windir}"), 0, QStringLiteral("exe,dll"), false, true);
    task->addElement(cTask::elementLocation, QStringLiteral("/etc/hostname"), 1);
    edit(writeTaskFile(*task));

    tessellink::Grid &grid = *wizard->locationEditor()->grid();
    ASSERT_EQ(grid.ItemCount(), 2);
    // A folder entry is tagged with its path. A file entry, added with type 1, is tagged "1" and
    // split into a name column and a folder column. Columns 3 and 4 show the two flags as <FALSE>
    // and <TRUE>.
    EXPECT_EQ(grid.ItemTag(0), QStringLiteral("{windir}"));
    EXPECT_EQ(grid.CellText(0, 2), QStringLiteral("exe,dll"));
    EXPECT_EQ(grid.CellText(0, 3), QStringLiteral("<FALSE>"));
    EXPECT_EQ(grid.CellText(0, 4), QStringLiteral("<TRUE>"));
    EXPECT_EQ(grid.ItemTag(1), QStringLiteral("1"));
    EXPECT_EQ(grid.CellText(1, 0), QStringLiteral("hostname"));
    EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("/etc"));
    EXPECT_TRUE(grid.Redraw());

    EXPECT_EQ(child<tessellink::XPText>("txtName")->Text(), QStringLiteral("Backup"));
    EXPECT_EQ(child<tessellink::XPText>("txtDescription")->Text(), QStringLiteral("Sicherung der Fotos"));
    EXPECT_FALSE(child<tessellink::Check>("chkChanged")->isHidden());
    EXPECT_FALSE(child<QLabel>("lblChanged")->isHidden());
    // The locations live in the grid until the finish.
    EXPECT_EQ(wizard->task()->locationListCount(), 0);
    EXPECT_EQ(wizard->task()->Filename(), dir + QStringLiteral("/task.md5"));
}

TEST_F(TaskToForm, SwitchGroupsFollowTheTask)
{
    struct Case
    {
        bool newFiles, changedFiles, deletedFiles;
        const char *master, *newBox, *changedBox, *deletedBox;
    };
    // The master box is always enabled. With all three switches off it is unticked and the three
    // boxes are disabled, otherwise it is ticked and they are enabled.
    const Case cases[] = {
        {false, false, false, "0e", "0d", "0d", "0d"},
        {false, true, false, "1e", "0e", "1e", "0e"},
        {true, true, true, "1e", "1e", "1e", "1e"},
        {true, false, true, "1e", "1e", "0e", "1e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.newFiles).arg(c.changedFiles).arg(c.deletedFiles).toStdString());
        const auto task = sampleTask();
        for (const auto &switches : {task->saveEvents(), task->messages()}) {
            switches->setNewFiles(c.newFiles);
            switches->setChangedFiles(c.changedFiles);
            switches->setDeletedFiles(c.deletedFiles);
        }
        // The messages group differs from the recorded events by its new-files switch.
        task->messages()->setNewFiles(!c.newFiles);
        // The update switch follows the changed-files value, as checked by chkUpdate.
        task->setUpdate(c.changedFiles);
        edit(writeTaskFile(*task));

        EXPECT_EQ(box("chkSaveEvents"), QLatin1String(c.master));
        EXPECT_EQ(box("chkEventsNew"), QLatin1String(c.newBox));
        EXPECT_EQ(box("chkEventsChanged"), QLatin1String(c.changedBox));
        EXPECT_EQ(box("chkEventsDeleted"), QLatin1String(c.deletedBox));
        EXPECT_EQ(child<tessellink::Check>("chkMessagesNew")->Value(), c.newFiles ? 0 : 1);
        EXPECT_EQ(child<tessellink::Check>("chkUpdate")->Value(), c.changedFiles ? 1 : 0);

        // Finishing without changes stores the same switches.
        wizard->formToTask();
        const auto events = wizard->task()->saveEvents();
        EXPECT_EQ(events->newFiles(), c.newFiles);
        EXPECT_EQ(events->changedFiles(), c.changedFiles);
        EXPECT_EQ(events->deletedFiles(), c.deletedFiles);
        EXPECT_EQ(wizard->task()->messages()->newFiles(), !c.newFiles);
        EXPECT_EQ(wizard->task()->update(), c.changedFiles);
        wizard->close();
    }
}

TEST_F(TaskToForm, WeekdaysLandInTheBoxesOfTheirNames)
{
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        makeWizard();
        const auto task = sampleTask();
        task->startTime()->setTimeType(cTimeType::scheduleWeekly);
        task->startTime()->setStartTime(formatTimeWithKey(QTime(12, 0)));
        task->startTime()->setSunday(true);
        task->startTime()->setWednesday(true);
        edit(writeTaskFile(*task));

        SchedulePage &page = *wizard->schedulePage();
        EXPECT_EQ(page.form().kind, 3);
        EXPECT_EQ(page.form().hourWeekly, 12);
        EXPECT_EQ(page.form().minuteWeekly, 0);
        QStringList ticked;
        // Ticked captions are compared as sorted sets with the locale's day names, so the test
        // holds whichever box each day occupies.
        for (int b = 0; b < 7; ++b)
            if (page.dayBox(b)->Value() == 1)
                ticked << page.dayBox(b)->Caption();
        ticked.sort();
        QStringList expected{locale.dayName(Qt::Sunday), locale.dayName(Qt::Wednesday)};
        expected.sort();
        EXPECT_EQ(ticked, expected);
        wizard->close();
    }
}

TEST_F(TaskToForm, NextAcceptsTheTasksOwnName)
{
    // The task's own name is already in the list of known names, but editing must not refuse it as
    // a duplicate.
    taskNames << QStringLiteral("Backup");
    edit(writeTaskFile(*sampleTask()));

    wizard->nextPage();
    EXPECT_EQ(wizard->currentPage(), 1);
    EXPECT_TRUE(messages.calls().empty());
}

TEST_F(TaskToForm, ExceptionsAreListedAndKept)
{
    edit(writeTaskFile(*sampleTask()));
    ASSERT_EQ(wizard->task()->exceptionListCount(), 1);

    // Finishing without opening the dialog keeps the exception.
    wizard->formToTask();
    ASSERT_EQ(wizard->task()->exceptionListCount(), 1);
    EXPECT_EQ(wizard->task()->exceptionList(0)->Filename(), QStringLiteral("/usr/share"));
    wizard->close();

    // Opened a second time from a fresh file, because the wizard was closed after the first
    // finish.
    edit(writeTaskFile(*sampleTask()));
    wizard->showExceptions();
    ASSERT_TRUE(wizard->exceptionsDialog());
    tessellink::Grid *listed = wizard->exceptionsDialog()->findChild<tessellink::Grid *>();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->ItemCount(), 1);
    // Column 1 of the exceptions grid holds the path.
    EXPECT_EQ(listed->CellText(0, 1), QStringLiteral("/usr/share"));
}

TEST_F(TaskToForm, UnreadableFileOpensEmptyAndTheNameIsRefused)
{
    const QString path = dir + QStringLiteral("/broken.md5");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has no task block, so the wizard opens with empty fields instead of failing.
    file.write("not a task file\r\n");
    file.close();
    edit(path);

    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(child<tessellink::XPText>("txtName")->Text().isEmpty());
    EXPECT_TRUE(child<tessellink::XPText>("txtDescription")->Text().isEmpty());
    EXPECT_EQ(wizard->locationEditor()->grid()->ItemCount(), 0);
    // Answers in advance the prompt the refused name raises. The page then stays at 0.
    messages.answerNext(1);
    wizard->nextPage();
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt, noNameMessage);
    EXPECT_EQ(wizard->currentPage(), 0);
}

TEST_F(TaskToForm, FinishingUnchangedGivesBackTheSameBlock)
{
    // One task of every schedule kind, with values that differ from the
    // defaults of a new task.
    const auto once = [](cTimeType &s) {
        s.setTimeType(cTimeType::scheduleOnce);
        s.setStartDate(formatDateWithKey(QDate(2027, 2, 3)));
        s.setStartTime(formatTimeWithKey(QTime(17, 45)));
        s.setRepeat(false);
    };
    const auto atStart = [](cTimeType &s) { s.setTimeType(cTimeType::scheduleAtStart); };
    const auto daily = [](cTimeType &s) {
        s.setTimeType(cTimeType::scheduleDaily);
        s.setStartTime(formatTimeWithKey(QTime(6, 7)));
    };
    const auto weekly = [](cTimeType &s) {
        s.setTimeType(cTimeType::scheduleWeekly);
        s.setStartTime(formatTimeWithKey(QTime(23, 59)));
        s.setMonday(true);
        s.setSaturday(true);
        s.setRepeat(false);
    };
    const auto interval = [](cTimeType &s) {
        s.setTimeType(cTimeType::scheduleInterval);
        s.setDays(2);
        s.setHours(3);
        s.setMinutes(4);
    };
    const std::function<void(cTimeType &)> schedules[] = {once, atStart, daily, weekly, interval};
    for (const auto &schedule : schedules) {
        const auto task = sampleTask();
        schedule(*task->startTime());
        SCOPED_TRACE(task->startTime()->toString().toStdString());
        task->addElement(cTask::elementLocation, QStringLiteral("/etc/hostname"), 1);
        task->addElement(cTask::elementLocation, QStringLiteral("{hosts}"), 0, QStringLiteral("txt,conf"), false,
                         false);
        task->saveEvents()->setDeletedFiles(false);
        task->messages()->setNewFiles(false);
        task->setUpdate(true);
        const QString path = writeTaskFile(*task);
        // The reference is read back from the same file, so both sides go through the same parsing
        // before their blocks are compared.
        cTask stored;
        stored.setFilename(path);
        ASSERT_TRUE(stored.loadFromFile());

        edit(path);
        wizard->formToTask();
        const std::shared_ptr<cTask> finished = wizard->task();
        // Both blocks must match except for the changed stamp. The finish renews that stamp to the
        // fake clock's time, as checked on the next line.
        EXPECT_EQ(withoutChangedStamp(finished->toString()), withoutChangedStamp(stored.toString()));
        EXPECT_EQ(finished->Changed(), formatDateTimeWithKey(clock.now()));
        EXPECT_EQ(finished->Filename(), path);
        wizard->close();
    }
}
