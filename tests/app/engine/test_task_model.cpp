// The task definition's own members: elements, filters, lists and sub-objects.

#include "app/engine/task.h"
#include "fakes.h"

#include <gtest/gtest.h>

// Tests cTask's element lists, the filter setter, Clear and the sub-objects created on first
// access. The fixture holds a FakeClock fixed at 08:05:59 on 14 December 2026. The defaults of a
// new start time are read from that clock.
class TaskModel : public ::testing::Test
{
protected:
    sw::test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 5, 59))};
};

TEST_F(TaskModel, AddElementChoosesTheListAndDefaults)
{
    cTask t;
    t.addElement(cTask::elementLocation, QStringLiteral("/data"), cFileType::typeFolder);
    t.addElement(cTask::elementException, QStringLiteral("/data/tmp"), cFileType::typeFolder,
                 QStringLiteral(" *.txt, *.doc "), false, false);
    // Kind 2 goes to the location list, as the count of two shows. Type 7 is stored as given,
    // although the string form prints an empty type, and the blank filter becomes "*".
    t.addElement(2, QStringLiteral("/data/x"), 7, QStringLiteral("   "));
    ASSERT_EQ(t.locationListCount(), 2);
    ASSERT_EQ(t.exceptionListCount(), 1);

    const auto folder = t.locationList(0);
    EXPECT_EQ(folder->Filename(), QStringLiteral("/data"));
    EXPECT_EQ(folder->fileFiles(), QStringLiteral("*"));
    EXPECT_TRUE(folder->fileSubfolders());
    EXPECT_TRUE(folder->fileHidden());

    const auto odd = t.locationList(1);
    EXPECT_EQ(odd->fileType(), 7); // stored unchanged
    EXPECT_EQ(odd->fileFiles(), QStringLiteral("*"));
    EXPECT_EQ(odd->toString(), QStringLiteral("name=\"/data/x\", type=\"\""));

    const auto exception = t.exceptionList(0);
    // Spaces around and inside the filter are stripped, so " *.txt, *.doc " becomes "*.txt,*.doc".
    EXPECT_EQ(exception->fileFiles(), QStringLiteral("*.txt,*.doc"));
    EXPECT_FALSE(exception->fileSubfolders());
    EXPECT_FALSE(exception->fileHidden());

    // The getters give the stored element itself.
    t.locationList(0)->setFilename(QStringLiteral("/elsewhere"));
    EXPECT_EQ(t.locationList(0)->Filename(), QStringLiteral("/elsewhere"));
}

TEST_F(TaskModel, FilterSetterRemovesBlanks)
{
    cFileType f;
    // A new cFileType starts with an empty filter; only the setter turns empty or blank input into
    // "*".
    EXPECT_EQ(f.fileFiles(), QString());
    f.setFileFiles(QString());
    EXPECT_EQ(f.fileFiles(), QStringLiteral("*"));
    f.setFileFiles(QStringLiteral("  "));
    EXPECT_EQ(f.fileFiles(), QStringLiteral("*"));
    f.setFileFiles(QStringLiteral("* .mp3 ,*.ogg"));
    EXPECT_EQ(f.fileFiles(), QStringLiteral("*.mp3,*.ogg"));
}

TEST_F(TaskModel, ClearKeepsExceptionsOnRequest)
{
    cTask t;
    t.setName(QStringLiteral("n"));
    t.addElement(0, QStringLiteral("/a"), 0);
    t.addElement(1, QStringLiteral("/b"), 0);
    // Clear(true) empties the locations and keeps the single exception; plain Clear empties both
    // lists, and neither touches the name.
    t.Clear(true);
    EXPECT_EQ(t.locationListCount(), 0);
    EXPECT_EQ(t.exceptionListCount(), 1);
    t.addElement(0, QStringLiteral("/c"), 0);
    t.Clear();
    EXPECT_EQ(t.locationListCount(), 0);
    EXPECT_EQ(t.exceptionListCount(), 0);
    EXPECT_EQ(t.Name(), QStringLiteral("n"));
}

TEST_F(TaskModel, SubObjectsAreMadeOnceWithTheirDefaults)
{
    cTask t;
    EXPECT_EQ(t.fileCount(), 0);
    EXPECT_FALSE(t.update());
    // Each sub-object is created on first access, and later calls return the same pointer;
    // saveEvents and messages are separate objects.
    const auto events = t.saveEvents();
    EXPECT_EQ(t.saveEvents(), events);
    EXPECT_NE(t.messages(), events);
    for (const auto &h : {events, t.messages()}) {
        EXPECT_TRUE(h->newFiles());
        EXPECT_TRUE(h->changedFiles());
        EXPECT_TRUE(h->deletedFiles());
    }
    const auto s = t.startTime();
    EXPECT_EQ(t.startTime(), s);
    EXPECT_EQ(s->timeType(), cTimeType::scheduleOnce);
    EXPECT_TRUE(s->repeat());
    for (int d = 1; d <= 7; ++d)
        EXPECT_FALSE(s->weekday(d));
    EXPECT_EQ(s->days(), 0);
    EXPECT_EQ(s->hours(), 0);
    EXPECT_EQ(s->minutes(), 0);
    // The clock's 08:05:59 shows as "08:05" with the seconds dropped, and the date shows as
    // month-day-year.
    EXPECT_EQ(s->startTime(), QStringLiteral("08:05"));
    EXPECT_EQ(s->startDate(), QStringLiteral("12-14-2026"));
}
