// The schedule state: the daily test and the due test, run the way the
// scheduler runs them (re-arm on a new day, then ask the armed objects),
// over a fixed clock. 14 December 2026 is a Monday.

#include "app/core/datekeys.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QVariant>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

const QDate kMon(2026, 12, 14);
const QDate kTue = kMon.addDays(1);
const QDate kWed = kMon.addDays(2);
const QDate kSun = kMon.addDays(-1);
const QDate kSat = kMon.addDays(-2);

QDateTime at(const QDate &day, int h, int m, int s = 0)
{
    return QDateTime(day, QTime(h, m, s));
}

QString key(const QDate &day, int h, int m, int s = 0)
{
    return dateTimeKey(at(day, h, m, s));
}

struct Tick
{
    QDateTime when;
    bool due;
    // The run answers the start of the day before (its window crosses
    // midnight): the day's own start is still to come.
    bool dayBefore = false;
};

struct Case
{
    const char *label;
    std::function<void(cTimeType &)> schedule;
    QString lastRun;
    QString creationDate;
    QDateTime armedAt; // when the object is made and its schedule set
    qint32 stateAfterArming;
    std::vector<Tick> ticks;
};

void daily(cTimeType &s, int h, int m, bool repeat)
{
    s.setTimeType(cTimeType::scheduleDaily);
    s.setStartTime(formatTimeWithKey(QTime(h, m)));
    s.setRepeat(repeat);
}

void once(cTimeType &s, const QDate &day, int h, int m, bool repeat)
{
    s.setTimeType(cTimeType::scheduleOnce);
    s.setStartDate(formatDateWithKey(day));
    s.setStartTime(formatTimeWithKey(QTime(h, m)));
    s.setRepeat(repeat);
}

std::function<void(cTimeType &)> interval(qint32 days, qint16 hours, qint16 minutes, bool repeat)
{
    return [=](cTimeType &s) {
        s.setTimeType(cTimeType::scheduleInterval);
        s.setDays(days);
        s.setHours(hours);
        s.setMinutes(minutes);
        s.setRepeat(repeat);
    };
}

// The scheduler's part: a new day re-arms the object, then an active object
// that may still run today is asked whether it is due.
class Scheduler
{
public:
    Scheduler(sw::test::FakeClock &clock, cTaskTime &object, const QDate &today)
        : m_clock(clock)
        , m_object(object)
        , m_day(today)
    {
    }
    bool tick(const QDateTime &now)
    {
        m_clock.set(now);
        if (now.date() != m_day) {
            m_object.checkActive();
            m_day = now.date();
        }
        if (!m_object.Active() || m_object.State() == cTaskTime::stateDone)
            return false;
        const qint32 answer = m_object.checkState();
        EXPECT_TRUE(answer == cTaskTime::stateDue || answer == cTaskTime::stateNotDue) << answer;
        return answer == cTaskTime::stateDue;
    }

private:
    sw::test::FakeClock &m_clock;
    cTaskTime &m_object;
    QDate m_day;
};

const Case kCases[] = {
    // Daily without catch-up: the start window is the start's minute and the
    // two after it, never the minute before.
    {"daily 08:30, window",
     [](cTimeType &s) { daily(s, 8, 30, false); },
     {},
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 28), false},
      {at(kMon, 8, 29, 59), false},
      {at(kMon, 8, 30), true},
      {at(kMon, 8, 31), false},
      {at(kMon, 8, 32), false},
      {at(kTue, 8, 29, 59), false},
      {at(kTue, 8, 32, 59), true},
      {at(kTue, 8, 33), false}}},
    {"daily 08:30 at 08:31",
     [](cTimeType &s) { daily(s, 8, 30, false); },
     {},
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 31, 59), true}}},
    {"daily 08:30 at 08:33",
     [](cTimeType &s) { daily(s, 8, 30, false); },
     {},
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 33), false}, {at(kMon, 23, 59), false}}},
    {"daily 00:00: 23:59 is not in the window, midnight is",
     [](cTimeType &s) { daily(s, 0, 0, false); },
     {},
     {},
     at(kMon, 23, 0),
     1,
     {{at(kMon, 23, 58), false},
      {at(kMon, 23, 59, 59), false},
      {at(kTue, 0, 0), true},
      {at(kTue, 0, 1), false},
      {at(kTue, 23, 59, 40), false},
      {at(kWed, 0, 2, 10), true},
      {at(kWed, 0, 3), false}}},
    {"daily 23:59: the window crosses midnight, and the run there is the day before's",
     [](cTimeType &s) { daily(s, 23, 59, false); },
     {},
     {},
     at(kMon, 23, 0),
     1,
     {{at(kMon, 23, 58, 59), false},
      {at(kTue, 0, 1, 30), true, true},
      {at(kTue, 0, 2), false},
      {at(kTue, 23, 58), false},
      {at(kTue, 23, 59), true},
      {at(kWed, 0, 0), false}}},
    {"daily 00:00, run at 00:00 before a restart (from the stored last run)",
     [](cTimeType &s) { daily(s, 0, 0, false); },
     key(kTue, 0, 0, 20),
     {},
     at(kTue, 0, 1),
     1,
     {{at(kTue, 0, 1), false}, {at(kTue, 0, 2), false}, {at(kTue, 23, 59), false}, {at(kWed, 0, 0), true}}},
    {"daily 23:59, run after midnight in its window before a restart: the day's own start is still due",
     [](cTimeType &s) { daily(s, 23, 59, false); },
     key(kTue, 0, 0, 20),
     {},
     at(kTue, 0, 1),
     1,
     {{at(kTue, 0, 1), false}, {at(kTue, 23, 58), false}, {at(kTue, 23, 59), true}}},
    // Daily with catch-up.
    {"daily 08:30 with catch-up, started at 11:00",
     [](cTimeType &s) { daily(s, 8, 30, true); },
     {},
     {},
     at(kMon, 11, 0),
     1,
     {{at(kMon, 11, 0), true}, {at(kMon, 11, 1), false}, {at(kTue, 8, 29), false}, {at(kTue, 8, 30), true}}},
    {"daily with catch-up, already run by hand today",
     [](cTimeType &s) { daily(s, 8, 30, true); },
     key(kMon, 7, 0),
     {},
     at(kMon, 11, 0),
     1,
     {{at(kMon, 11, 0), false}, {at(kTue, 8, 30), true}}},
    {"daily with catch-up, last run yesterday",
     [](cTimeType &s) { daily(s, 8, 30, true); },
     key(kSun, 8, 30),
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 29, 59), false}, {at(kMon, 8, 30), true}}},
    {"daily 02:30 with catch-up on the day the clocks skip 02:00 to 03:00",
     [](cTimeType &s) { daily(s, 2, 30, true); },
     {},
     {},
     at(QDate(2026, 3, 29), 1, 0),
     1,
     {{at(QDate(2026, 3, 29), 1, 59), false}, {at(QDate(2026, 3, 29), 3, 0), true}}},
    // Weekly: the weekday switch decides the day in the daily test.
    {"weekly Monday 08:30 without catch-up",
     [](cTimeType &s) {
         daily(s, 8, 30, false);
         s.setTimeType(cTimeType::scheduleWeekly);
         s.setMonday(true);
     },
     {},
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 30), true}, {at(kTue, 8, 30), false}, {at(kMon.addDays(7), 8, 31), true}}},
    {"weekly with catch-up on a day whose switch is not set",
     [](cTimeType &s) {
         daily(s, 8, 30, true);
         s.setTimeType(cTimeType::scheduleWeekly);
         s.setTuesday(true);
         s.setSunday(true);
     },
     {},
     {},
     at(kMon, 9, 0),
     2,
     {{at(kMon, 9, 0), false},
      {at(kMon, 23, 59), false},
      {at(kTue, 0, 0), false},
      {at(kTue, 8, 29), false},
      {at(kTue, 8, 30), true},
      {at(kWed, 9, 0), false}}},
    {"weekly without any weekday is never due",
     [](cTimeType &s) {
         daily(s, 8, 30, true);
         s.setTimeType(cTimeType::scheduleWeekly);
     },
     {},
     {},
     at(kMon, 8, 0),
     2,
     {{at(kMon, 8, 30), false}, {at(kTue, 8, 30), false}, {at(kSun.addDays(7), 8, 30), false}}},
    // Once.
    {"once tomorrow with catch-up",
     [](cTimeType &s) { once(s, kTue, 8, 30, true); },
     {},
     {},
     at(kMon, 9, 0),
     2,
     {{at(kMon, 9, 0), false},
      {at(kTue, 8, 0), false},
      {at(kTue, 8, 30), true},
      {at(kTue, 8, 31), false},
      {at(kWed, 8, 30), false}}},
    // The window of a start next to midnight belongs to its own day: a start
    // at 23:59 is not due at the midnight that opens its day.
    {"once at 23:59 without catch-up",
     [](cTimeType &s) { once(s, kTue, 23, 59, false); },
     {},
     {},
     at(kMon, 23, 0),
     2,
     {{at(kTue, 0, 0), false}, {at(kTue, 12, 0), false}, {at(kTue, 23, 59), true}}},
    {"once today with catch-up, started after the start time",
     [](cTimeType &s) { once(s, kMon, 8, 30, true); },
     {},
     {},
     at(kMon, 12, 0),
     1,
     {{at(kMon, 12, 0), true}, {at(kTue, 12, 0), false}}},
    {"once, a missed start date is not made up",
     [](cTimeType &s) { once(s, kSun, 8, 30, true); },
     {},
     {},
     at(kMon, 8, 0),
     2,
     {{at(kMon, 8, 30), false}, {at(kTue, 8, 30), false}}},
    {"once today without catch-up",
     [](cTimeType &s) { once(s, kMon, 8, 30, false); },
     {},
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 27), false}, {at(kMon, 8, 31), true}}},
    {"once today without catch-up, missed window",
     [](cTimeType &s) { once(s, kMon, 8, 30, false); },
     {},
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 33), false}}},
    {"once that has already run",
     [](cTimeType &s) { once(s, kMon, 8, 30, true); },
     key(kMon, 8, 0),
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 30), false}, {at(kMon, 9, 30), false}}},
    // After each start of the session.
    {"after each start",
     [](cTimeType &s) { s.setTimeType(cTimeType::scheduleAtStart); },
     {},
     {},
     at(kMon, 7, 0),
     1,
     {{at(kMon, 7, 0), true}, {at(kMon, 7, 1), false}, {at(kTue, 7, 0), false}}},
    // Interval counted from the last run (catch-up).
    {"interval 60 min with catch-up, never run",
     interval(0, 1, 0, true),
     {},
     {},
     at(kMon, 10, 0, 40),
     1,
     {{at(kMon, 10, 0, 40), true},
      {at(kMon, 10, 30), false},
      {at(kMon, 10, 59, 59), false},
      {at(kMon, 11, 0, 5), true},
      {at(kMon, 11, 59), false},
      {at(kMon, 12, 0), true}}},
    {"interval with catch-up, last run that is no key",
     interval(0, 1, 0, true),
     QStringLiteral("gestern"),
     {},
     at(kMon, 10, 0),
     1,
     {{at(kMon, 10, 0), true}, {at(kMon, 10, 1), false}}},
    // Interval counted from the reference time.
    {"interval 60 min from 10:00",
     interval(0, 1, 0, false),
     {},
     key(kMon, 10, 0, 30),
     at(kMon, 9, 0),
     1,
     {{at(kMon, 10, 30), false},
      {at(kMon, 11, 0), true},
      {at(kMon, 11, 1), false},
      {at(kMon, 12, 0, 59), true},
      {at(kTue, 13, 0), true}}},
    {"interval of -1 day +24 h +1 min is one minute",
     interval(-1, 24, 1, false),
     {},
     key(kMon, 10, 0),
     at(kMon, 10, 0),
     1,
     {{at(kMon, 10, 1), true}, {at(kMon, 10, 2), true}}},
    {"interval without reference is never due",
     interval(0, 1, 0, false),
     {},
     {},
     at(kMon, 10, 0),
     1,
     {{at(kMon, 10, 0), false}, {at(kMon, 11, 0), false}}},
    // Unusable intervals are never due, and nothing overflows.
    {"interval zero",
     interval(0, 0, 0, true),
     {},
     key(kMon, 10, 0),
     at(kMon, 10, 0),
     2,
     {{at(kMon, 10, 0), false}, {at(kTue, 10, 0), false}}},
    {"interval zero without catch-up",
     interval(0, 0, 0, false),
     {},
     key(kMon, 10, 0),
     at(kMon, 10, 0),
     2,
     {{at(kMon, 10, 0), false}}},
    {"interval negative",
     interval(0, 0, -5, false),
     {},
     key(kMon, 10, 0),
     at(kMon, 10, 0),
     2,
     {{at(kMon, 10, 5), false}}},
    {"interval of the smallest parts",
     interval(std::numeric_limits<qint32>::min(), -32768, -32768, true),
     {},
     key(kMon, 10, 0),
     at(kMon, 10, 0),
     2,
     {{at(kMon, 10, 5), false}}},
    // More minutes than 32 bits hold: never due, not even at the reference.
    {"interval of the largest parts, from the reference",
     interval(std::numeric_limits<qint32>::max(), 32767, 32767, false),
     {},
     key(kMon, 10, 0),
     at(kMon, 9, 0),
     2,
     {{at(kMon, 10, 0), false}, {at(kTue, 10, 0), false}}},
    {"interval of the largest parts, from the last run",
     interval(std::numeric_limits<qint32>::max(), 32767, 32767, true),
     key(kSat, 10, 0),
     {},
     at(kMon, 9, 0),
     2,
     {{at(kMon, 10, 0), false}, {at(kTue, 10, 0), false}}},
    {"interval one minute longer than 32 bits hold",
     interval(1491308, 0, 128, false),
     {},
     key(kMon, 10, 0),
     at(kMon, 9, 0),
     2,
     {{at(kMon, 10, 0), false}}},
    {"interval of as many minutes as 32 bits hold runs at its reference",
     interval(1491308, 0, 127, false),
     {},
     key(kMon, 10, 0),
     at(kMon, 9, 0),
     1,
     {{at(kMon, 10, 0), true}, {at(kTue, 10, 0), false}}},
    // Intervals longer than a day: held back on days without a due minute.
    {"two days from Saturday 10:00: due Monday and Wednesday",
     interval(2, 0, 0, false),
     {},
     key(kSat, 10, 0),
     at(kMon, 0, 0),
     1,
     {{at(kMon, 9, 59), false},
      {at(kMon, 10, 0), true},
      {at(kTue, 0, 0), false},
      {at(kTue, 10, 0), false},
      {at(kWed, 0, 1), false},
      {at(kWed, 10, 0), true}}},
    // A run recorded to the minute (12 digits) counts from its minute.
    {"an hour after a run recorded to the minute",
     interval(0, 1, 0, true),
     key(kMon, 10, 0).left(12),
     {},
     at(kMon, 10, 30),
     1,
     {{at(kMon, 10, 59), false}, {at(kMon, 11, 0), true}}},
    {"two days after a run on Monday 10:00",
     interval(2, 0, 0, true),
     key(kMon, 10, 0),
     {},
     at(kMon, 12, 0),
     1,
     {{at(kMon, 12, 0), false},
      {at(kTue, 0, 0), false},
      {at(kWed, 9, 59), false},
      {at(kWed, 10, 0), true},
      {at(kWed, 10, 1), false}}},
    // Keys of a date alone stand for its midnight; a 12-digit key has no seconds.
    {"daily with catch-up, run today by a key of the date alone",
     [](cTimeType &s) { daily(s, 8, 30, true); },
     QStringLiteral("20261214"),
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 30), false}, {at(kMon, 12, 0), false}, {at(kTue, 8, 30), true}}},
    {"daily without catch-up, run the day before by a key of the date alone",
     [](cTimeType &s) { daily(s, 8, 30, false); },
     QStringLiteral("20261213"),
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 29, 59), false}, {at(kMon, 8, 30), true}}},
    {"daily without catch-up, run in the start's window by a 12-digit key",
     [](cTimeType &s) { daily(s, 8, 30, false); },
     QStringLiteral("202612140830"),
     {},
     at(kMon, 8, 0),
     1,
     {{at(kMon, 8, 31), false}, {at(kTue, 8, 30), true}}},
    {"interval 60 min with catch-up, last run by a key of the date alone",
     interval(0, 1, 0, true),
     QStringLiteral("20261214"),
     {},
     at(kMon, 0, 30),
     1,
     {{at(kMon, 0, 30), false}, {at(kMon, 0, 59, 59), false}, {at(kMon, 1, 0), true}}},
    {"interval 60 min from a reference by a key of the date alone",
     interval(0, 1, 0, false),
     {},
     QStringLiteral("20261214"),
     at(kMon, 9, 0),
     1,
     {{at(kMon, 9, 30), false}, {at(kMon, 10, 0), true}, {at(kMon, 10, 1), false}}},
    {"daily with catch-up, saved on the day by a key of the date alone",
     [](cTimeType &s) { daily(s, 8, 30, true); },
     {},
     QStringLiteral("20261214"),
     at(kMon, 11, 0),
     1,
     {{at(kMon, 11, 0), true}}},
    // A start in a minute before the one the task was saved in is the
    // task's too: made up with catch-up, run in its window without.
    {"daily 11:41 with catch-up saved at 11:42:10: made up at once",
     [](cTimeType &s) { daily(s, 11, 41, true); },
     {},
     key(kMon, 11, 42, 10),
     at(kMon, 11, 42, 10),
     1,
     {{at(kMon, 11, 42, 20), true}, {at(kMon, 11, 43), false}, {at(kMon, 23, 59), false}, {at(kTue, 11, 41), true}}},
    {"daily 11:41 without catch-up saved at 11:42:10: runs in its window",
     [](cTimeType &s) { daily(s, 11, 41, false); },
     {},
     key(kMon, 11, 42, 10),
     at(kMon, 11, 42, 10),
     1,
     {{at(kMon, 11, 42, 20), true}, {at(kMon, 11, 43, 30), false}, {at(kTue, 11, 41), true}}},
    {"daily 11:41 without catch-up saved at 11:44:10: its window has passed",
     [](cTimeType &s) { daily(s, 11, 41, false); },
     {},
     key(kMon, 11, 44, 10),
     at(kMon, 11, 44, 10),
     1,
     {{at(kMon, 11, 44, 20), false}, {at(kMon, 23, 59), false}, {at(kTue, 11, 41), true}}},
    {"daily 11:42 with catch-up saved at 11:42:10: its own minute",
     [](cTimeType &s) { daily(s, 11, 42, true); },
     {},
     key(kMon, 11, 42, 10),
     at(kMon, 11, 42, 10),
     1,
     {{at(kMon, 11, 42, 20), true}}},
    {"daily with catch-up, a reference ahead of the clock says nothing of its saving",
     [](cTimeType &s) { daily(s, 8, 30, true); },
     {},
     key(kTue, 9, 0),
     at(kMon, 11, 0),
     1,
     {{at(kMon, 11, 0), true}}},
    {"once today 11:41 with catch-up saved at 11:42:10: made up at once",
     [](cTimeType &s) { once(s, kMon, 11, 41, true); },
     {},
     key(kMon, 11, 42, 10),
     at(kMon, 11, 42, 10),
     1,
     {{at(kMon, 11, 42, 20), true}, {at(kMon, 12, 0), false}, {at(kTue, 11, 41), false}}},
    {"once today 09:00 with catch-up saved at 15:00: made up at once",
     [](cTimeType &s) { once(s, kMon, 9, 0, true); },
     {},
     key(kMon, 15, 0),
     at(kMon, 15, 0),
     1,
     {{at(kMon, 15, 0, 40), true}, {at(kMon, 15, 1, 40), false}}},
};

} // namespace

class Schedule : public ::testing::Test
{
protected:
    sw::test::FakeClock clock{at(kMon, 8, 0)};
};

TEST_F(Schedule, ArmedSchedulesFallDueAtTheRightTicks)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        clock.set(c.armedAt);
        auto schedule = std::make_shared<cTimeType>();
        c.schedule(*schedule);
        cTaskTime object;
        EXPECT_EQ(object.State(), 0);
        // Filled in the order the task list loader uses.
        object.setCreationDate(c.creationDate);
        object.setShowMessage(true);
        object.setTaskTime(schedule);
        object.setFilename(QStringLiteral("/tasks/a.md5"));
        object.setActive(true);
        object.setLastRun(c.lastRun);
        object.setName(QStringLiteral("A"));
        EXPECT_EQ(object.State(), c.stateAfterArming);

        Scheduler scheduler(clock, object, c.armedAt.date());
        for (const Tick &t : c.ticks) {
            SCOPED_TRACE(t.when.toString(Qt::ISODate).toStdString());
            const QString before = object.lastRun();
            const bool due = scheduler.tick(t.when);
            EXPECT_EQ(due, t.due);
            // A due answer records the run; any other leaves it alone.
            EXPECT_EQ(object.lastRun(), due ? dateTimeKey(t.when) : before);
            if (due && schedule->timeType() != cTimeType::scheduleInterval) {
                EXPECT_EQ(object.State(), t.dayBefore ? cTaskTime::stateWaiting : cTaskTime::stateDone);
            }
        }
    }
}

TEST_F(Schedule, IntervalsOfUpToADayAreNeverHeldBack)
{
    for (const int minutes : {1, 5, 60, 1439, 1440}) {
        SCOPED_TRACE(minutes);
        for (const QDateTime &now : {at(kMon, 0, 0), at(kMon, 23, 59)}) {
            clock.set(now);
            cTaskTime object;
            object.setCreationDate(key(kSun, 23, 59, 30));
            auto s = std::make_shared<cTimeType>();
            interval(0, 0, qint16(minutes), false)(*s);
            object.setTaskTime(s);
            EXPECT_EQ(object.State(), cTaskTime::stateWaiting);
        }
    }
}

TEST_F(Schedule, StartTextsWithoutKeysNeverMatch)
{
    // The initial texts of a new schedule ("hh:mm", "mm-dd-yyyy") carry no key.
    for (const bool repeat : {false, true}) {
        for (const qint32 type : {cTimeType::scheduleOnce, cTimeType::scheduleDaily}) {
            SCOPED_TRACE(type * 10 + repeat);
            clock.set(at(kMon, 8, 30));
            auto s = std::make_shared<cTimeType>();
            s->setTimeType(type);
            s->setRepeat(repeat);
            cTaskTime object;
            object.setTaskTime(s);
            object.setActive(true);
            Scheduler scheduler(clock, object, kMon);
            for (const QDateTime &now : {at(kMon, 8, 30), at(kMon, 8, 31), at(kMon, 23, 59)})
                EXPECT_FALSE(scheduler.tick(now));
        }
    }
}

TEST_F(Schedule, ScheduleIsSharedWithTheTask)
{
    cTask task;
    task.startTime()->setTimeType(cTimeType::scheduleDaily);
    task.startTime()->setStartTime(formatTimeWithKey(QTime(8, 30)));
    task.startTime()->setRepeat(false);
    cTaskTime object;
    object.setTaskTime(task.startTime());
    EXPECT_EQ(object.taskTime(), task.startTime());
    // A change through the task is seen by the due test.
    task.startTime()->setStartTime(formatTimeWithKey(QTime(9, 0)));
    clock.set(at(kMon, 9, 0));
    EXPECT_EQ(object.checkState(), cTaskTime::stateDue);
}

TEST_F(Schedule, MembersAreReachedByName)
{
    cTaskTime object;
    auto s = std::make_shared<cTimeType>();
    s->setTimeType(cTimeType::scheduleAtStart);
    EXPECT_TRUE(object.setProperty("taskTime", QVariant::fromValue(s)));
    EXPECT_EQ(object.property("State").toInt(), cTaskTime::stateWaiting);
    EXPECT_EQ(object.property("taskTime").value<std::shared_ptr<cTimeType>>(), s);
    for (const char *name : {"Name", "lastRun", "creationDate", "Filename"}) {
        EXPECT_TRUE(object.setProperty(name, QStringLiteral("v-") + QLatin1String(name)));
        EXPECT_EQ(object.property(name).toString(), QStringLiteral("v-") + QLatin1String(name));
    }
    for (const char *name : {"Active", "showMessage"}) {
        EXPECT_TRUE(object.setProperty(name, true));
        EXPECT_TRUE(object.property(name).toBool());
    }
    // State is read only.
    EXPECT_FALSE(object.setProperty("State", 1));
    EXPECT_EQ(object.Name(), QStringLiteral("v-Name"));
    EXPECT_TRUE(object.Active());

    object.setLastRun(QString());
    qint32 answer = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, "checkState", Q_RETURN_ARG(qint32, answer)));
    EXPECT_EQ(answer, cTaskTime::stateDue);
    EXPECT_EQ(object.lastRun(), dateTimeKey(at(kMon, 8, 0)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, "checkActive"));
    EXPECT_EQ(object.State(), cTaskTime::stateDone); // the start was consumed
}

TEST_F(Schedule, TaskTimeTextNamesFileCreationActiveAndSchedule)
{
    cTaskTime object;
    auto s = std::make_shared<cTimeType>();
    s->setTimeType(cTimeType::scheduleAtStart);
    object.setTaskTime(s);
    object.setFilename(QStringLiteral("/t/a.md5"));
    object.setCreationDate(QStringLiteral("20261214080000"));
    object.setActive(true);
    EXPECT_EQ(object.toString(), QStringLiteral("/t/a.md5\r\n20261214080000\r\nTrue\r\ntype=\"system_start\""));
    object.mark();
    EXPECT_EQ(object.State(), cTaskTime::stateDone);
}

TEST_F(Schedule, CollectionKeepsInsertionOrderAndUniqueKeys)
{
    TaskTimeCollection times; // as the task list holds them
    const QStringList keys{QStringLiteral("/t/z.md5"), QStringLiteral("/t/a.md5"), QStringLiteral("/t/m.md5")};
    for (const QString &k : keys) {
        auto o = std::make_shared<cTaskTime>();
        o->setFilename(k);
        EXPECT_TRUE(times.add(k, o));
    }
    EXPECT_FALSE(times.add(keys.at(1), std::make_shared<cTaskTime>()));
    EXPECT_TRUE(times.add(QStringLiteral("/t/A.md5"), std::make_shared<cTaskTime>())); // paths are case-sensitive
    ASSERT_EQ(times.count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(times.keyAt(i), keys.at(i));
        EXPECT_EQ(times.at(i)->Filename(), keys.at(i));
    }
    EXPECT_EQ(times.item(keys.at(2)), times.at(2));
    EXPECT_EQ(times.item(QStringLiteral("/t/none.md5")), nullptr);
    EXPECT_TRUE(times.remove(keys.at(0)));
    EXPECT_FALSE(times.remove(keys.at(0)));
    EXPECT_EQ(times.keyAt(0), keys.at(1));
    EXPECT_TRUE(times.add(keys.at(0), std::make_shared<cTaskTime>()));
    EXPECT_EQ(times.keyAt(times.count() - 1), keys.at(0));
    times.clear();
    EXPECT_EQ(times.count(), 0);
}

namespace {

// Minute ticks as the scheduler gives them: a re-arm on each new day, then
// the due test for an active object that may still run. The first tick is at
// the clock's moment; each further tick one real minute later. `changes` sets
// the clock by hand (by the given seconds) just before the tick of that
// index. Returns the indices of the ticks that answered due, which are the
// elapsed minutes since the first tick.
std::vector<int> runMinuteTicks(sw::test::FakeClock &clock, cTaskTime &object, int ticks,
                                const std::vector<std::pair<int, int>> &changes = {},
                                std::vector<QDateTime> *runMoments = nullptr)
{
    std::vector<int> runs;
    QDate day = clock.now().date();
    for (int i = 0; i < ticks; ++i) {
        if (i > 0)
            clock.advanceSeconds(60);
        for (const auto &[index, seconds] : changes) {
            if (index == i)
                clock.changeClock(clock.now().addSecs(seconds));
        }
        if (clock.now().date() != day) {
            object.checkActive();
            day = clock.now().date();
        }
        if (object.Active() && object.State() != cTaskTime::stateDone
            && object.checkState() == cTaskTime::stateDue) {
            runs.push_back(i);
            if (runMoments)
                runMoments->push_back(clock.now());
        }
    }
    return runs;
}

void arm(cTaskTime &object, const std::shared_ptr<cTimeType> &schedule, const QString &creation,
         const QString &lastRun)
{
    object.setCreationDate(creation);
    object.setTaskTime(schedule);
    object.setActive(true);
    object.setLastRun(lastRun);
}

} // namespace

TEST_F(Schedule, IntervalsCountElapsedTimeWhenTheClockIsSetBackOrForward)
{
    // A 45-minute interval whose last due minute was 02:20: due at 03:05 and
    // every 45 real minutes after it, however the clock is set at 03:07.
    for (const bool repeat : {true, false}) {
        for (const int shift : {-3600, 3600, 0}) {
            SCOPED_TRACE(std::to_string(repeat) + " " + std::to_string(shift));
            clock.set(at(kMon, 3, 0));
            auto s = std::make_shared<cTimeType>();
            interval(0, 0, 45, repeat)(*s);
            cTaskTime object;
            arm(object, s, key(kMon, 2, 20), repeat ? key(kMon, 2, 20) : QString());
            const std::vector<int> runs = runMinuteTicks(clock, object, 150, {{7, shift}});
            EXPECT_EQ(runs, (std::vector<int>{5, 50, 95, 140}));
        }
    }
}

TEST_F(Schedule, ADailyStartIsNotLostWhenTheClockIsSetPastIt)
{
    // Without catch-up: the clock set forward over the start runs it at once;
    // set back after the run, it does not run again that day.
    for (const int shift : {3600, -3600}) {
        SCOPED_TRACE(shift);
        clock.set(at(kMon, 8, 0));
        auto s = std::make_shared<cTimeType>();
        daily(*s, 8, 30, false);
        cTaskTime object;
        arm(object, s, {}, {});
        std::vector<QDateTime> moments;
        // Forward at 08:10 (to 09:10); back at 08:40 (to 07:40).
        runMinuteTicks(clock, object, 180, {{shift > 0 ? 10 : 40, shift}}, &moments);
        ASSERT_EQ(moments.size(), 1u);
        EXPECT_EQ(moments[0].time(), shift > 0 ? QTime(9, 10) : QTime(8, 30));
    }
}

TEST_F(Schedule, DaylightSavingDaysInBerlinRunEachDueTimeOnce)
{
    struct Day
    {
        const char *label;
        QDate date;
        int hours; // real hours of that day
    };
    const Day days[] = {{"spring", QDate(2026, 3, 29), 23}, {"autumn", QDate(2026, 10, 25), 25}};
    for (const Day &d : days) {
        const QDateTime start = at(d.date.addDays(-1), 23, 0);
        // Until 01:00 of the next day, in real minutes.
        const int ticks = int(start.secsTo(at(d.date.addDays(1), 1, 0)) / 60) + 1;
        ASSERT_EQ(ticks, (d.hours + 2) * 60 + 1);
        for (const bool repeat : {false, true}) {
            SCOPED_TRACE(std::string(d.label) + (repeat ? " with catch-up" : " without catch-up"));
            {
                SCOPED_TRACE("daily 02:30");
                clock.set(start);
                auto s = std::make_shared<cTimeType>();
                daily(*s, 2, 30, repeat);
                cTaskTime object;
                arm(object, s, {}, key(d.date.addDays(-1), 2, 30));
                std::vector<QDateTime> moments;
                runMinuteTicks(clock, object, ticks, {}, &moments);
                ASSERT_EQ(moments.size(), 1u);
                if (d.date.month() == 3) {
                    // 02:30 does not exist: the first minute after the gap.
                    EXPECT_EQ(moments[0].time(), QTime(3, 0));
                } else {
                    // The first of the two 02:30s (summer time).
                    EXPECT_EQ(moments[0].offsetFromUtc(), 7200);
                    EXPECT_EQ(moments[0].time(), QTime(2, 30));
                }
            }
            {
                SCOPED_TRACE("hourly");
                clock.set(start);
                auto s = std::make_shared<cTimeType>();
                interval(0, 1, 0, repeat)(*s);
                cTaskTime object;
                arm(object, s, key(d.date.addDays(-2), 23, 0), repeat ? key(d.date.addDays(-1), 22, 0) : QString());
                const std::vector<int> runs = runMinuteTicks(clock, object, ticks);
                // Every full real hour from the first tick on, none twice.
                std::vector<int> expected;
                for (int minute = 0; minute < ticks; minute += 60)
                    expected.push_back(minute);
                EXPECT_EQ(runs, expected);
            }
        }
    }
}

TEST_F(Schedule, AHeldBackStartStaysDueUntilItIsTaken)
{
    // Held from the start window on (the scheduler could not start anything)
    // for 20 ticks, without and with catch-up: the start is kept and taken at
    // the first tick that asks, once.
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        clock.set(at(kMon, 8, 0));
        auto s = std::make_shared<cTimeType>();
        daily(*s, 8, 30, repeat);
        cTaskTime object;
        arm(object, s, {}, {});
        EXPECT_FALSE(object.holdIfDue()); // 08:00: not due yet
        EXPECT_FALSE(object.isWaiting());
        for (int i = 0; i < 20; ++i) {
            clock.set(at(kMon, 8, 30 + i));
            EXPECT_TRUE(object.holdIfDue());
        }
        EXPECT_TRUE(object.lastRun().isEmpty());
        clock.set(at(kMon, 8, 50));
        EXPECT_EQ(object.checkState(), cTaskTime::stateDue);
        EXPECT_EQ(object.lastRun(), key(kMon, 8, 50));
        EXPECT_FALSE(object.isWaiting());
        EXPECT_EQ(object.State(), cTaskTime::stateDone);

    }
}

TEST_F(Schedule, SwitchingATaskOffDropsTheStartItWaitsFor)
{
    // Switched on again later, only catch-up makes up the start.
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        clock.set(at(kMon, 8, 30));
        auto s = std::make_shared<cTimeType>();
        daily(*s, 8, 30, repeat);
        cTaskTime object;
        arm(object, s, {}, {});
        EXPECT_TRUE(object.holdIfDue());
        object.setActive(false);
        EXPECT_FALSE(object.isWaiting());
        clock.set(at(kMon, 8, 40));
        object.setActive(true);
        EXPECT_EQ(object.checkState(), repeat ? cTaskTime::stateDue : cTaskTime::stateNotDue);
    }
}

// A task without catch-up switched off before its start time and on again
// after it has missed that start: it waits for its next start and never runs
// on the minute it is switched on again.
TEST_F(Schedule, SwitchedOffBeforeItsStartAndOnAfterItWaitsForTheNextStart)
{
    struct Case
    {
        const char *label;
        std::function<void(cTimeType &)> schedule;
        std::optional<QDateTime> nextRun; // the first minute it runs after being switched on; none: never
    };
    const Case cases[] = {
        {"daily 08:30", [](cTimeType &s) { daily(s, 8, 30, false); }, at(kTue, 8, 30)},
        {"weekly Monday 08:30",
         [](cTimeType &s) {
             daily(s, 8, 30, false);
             s.setTimeType(cTimeType::scheduleWeekly);
             s.setMonday(true);
         },
         at(kMon.addDays(7), 8, 30)},
        {"once today 08:30", [](cTimeType &s) { once(s, kMon, 8, 30, false); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        clock.set(at(kMon, 8, 0));
        auto s = std::make_shared<cTimeType>();
        c.schedule(*s);
        cTaskTime object;
        arm(object, s, key(kSun, 12, 0), {});
        Scheduler scheduler(clock, object, kMon);
        for (QDateTime t = at(kMon, 8, 0); t <= at(kMon, 8, 20); t = t.addSecs(60))
            EXPECT_FALSE(scheduler.tick(t));
        // Off at 08:20, on again at 08:40: the start of 08:30 passed meanwhile.
        object.setActive(false);
        clock.set(at(kMon, 8, 40));
        object.setActive(true);
        std::optional<QDateTime> firstRun;
        for (QDateTime t = at(kMon, 8, 40); t < at(kMon.addDays(8), 0, 0) && !firstRun; t = t.addSecs(60)) {
            if (scheduler.tick(t))
                firstRun = t;
        }
        EXPECT_EQ(firstRun, c.nextRun) << (firstRun ? firstRun->toString(Qt::ISODate).toStdString() : "never");
    }
}

TEST_F(Schedule, AStartHeldOverMidnightRunsAndTheNewDayKeepsItsOwn)
{
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        clock.set(at(kMon, 23, 40));
        auto s = std::make_shared<cTimeType>();
        daily(*s, 23, 50, repeat);
        cTaskTime object;
        arm(object, s, {}, key(kSun, 23, 50));
        EXPECT_EQ(object.checkState(), cTaskTime::stateNotDue); // looked at 23:40
        // Held 23:45 to 00:04; the re-arm of the new day comes with the first
        // free tick, as the scheduler does it.
        for (QDateTime t = at(kMon, 23, 45); t < at(kTue, 0, 5); t = t.addSecs(60)) {
            clock.set(t);
            object.holdIfDue();
        }
        EXPECT_TRUE(object.isWaiting());
        clock.set(at(kTue, 0, 5));
        object.checkActive();
        EXPECT_EQ(object.State(), cTaskTime::stateWaiting);
        EXPECT_EQ(object.checkState(), cTaskTime::stateDue);
        // The run stamp of the started run keeps Monday's start answered.
        object.setLastRun(key(kTue, 0, 5));
        EXPECT_EQ(object.State(), cTaskTime::stateWaiting);
        std::vector<QDateTime> moments;
        runMinuteTicks(clock, object, 24 * 60, {}, &moments);
        ASSERT_EQ(moments.size(), 1u);
        EXPECT_EQ(moments[0], at(kTue, 23, 50));
    }
}

TEST_F(Schedule, ALateTickRunsAnIntervalSlotOnce)
{
    // A 30-minute interval whose slots begin at 10:07 and 10:37. The process
    // stops before the 10:07 slot and goes on 50 s past it: the late tick
    // and the next one on the timer's beat both fall into 10:07.
    struct Case
    {
        const char *label;
        std::vector<QTime> ticks;
    };
    const Case cases[] = {
        {"paused 10:06:20 to 10:07:10",
         {QTime(10, 5, 20), QTime(10, 7, 9), QTime(10, 7, 29), QTime(10, 8, 20), QTime(10, 37, 20), QTime(10, 37, 50)}},
        {"the clock jumps 50 s past the slot, ticks 10 s apart",
         {QTime(10, 6, 59), QTime(10, 7, 49), QTime(10, 7, 59), QTime(10, 36, 59), QTime(10, 37, 49), QTime(10, 37, 59)}},
        {"paused over the slot, resumed a minute later",
         {QTime(10, 6, 30), QTime(10, 8, 20), QTime(10, 8, 30), QTime(10, 9, 30), QTime(10, 37, 0), QTime(10, 37, 30),
          QTime(10, 38, 30)}},
    };
    for (const bool repeat : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (repeat ? " with catch-up" : " without catch-up"));
            clock.set(at(kMon, 10, 0));
            auto s = std::make_shared<cTimeType>();
            interval(0, 0, 30, repeat)(*s);
            cTaskTime object;
            arm(object, s, key(kMon, 9, 37), repeat ? key(kMon, 9, 37, 10) : QString());
            std::vector<QTime> runs;
            for (const QTime &t : c.ticks) {
                clock.set(at(kMon, t.hour(), t.minute(), t.second()));
                if (object.checkState() == cTaskTime::stateDue) {
                    runs.push_back(t);
                    object.setLastRun(key(kMon, t.hour(), t.minute(), t.second())); // as the run stamps it
                    object.scheduledStartEnded();
                }
            }
            // The next slot: 10:37 from the reference, or 30 minutes after
            // the run with catch-up.
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_EQ(runs[0], c.ticks[1]);
            EXPECT_EQ(runs[1].minute(), repeat ? runs[0].minute() + 30 : 37);
        }
    }
}

TEST_F(Schedule, AnIntervalSlotThatRanBeforeARestartDoesNotRunAgain)
{
    // The stored last run lies in the slot that began at 10:07: a new object
    // (the program started again at 10:07:40) leaves that slot alone.
    clock.set(at(kMon, 10, 7, 40));
    auto s = std::make_shared<cTimeType>();
    interval(0, 0, 30, false)(*s);
    cTaskTime object;
    arm(object, s, key(kMon, 9, 37), key(kMon, 10, 7, 5));
    EXPECT_EQ(object.checkState(), cTaskTime::stateNotDue);
    clock.set(at(kMon, 10, 37, 1));
    EXPECT_EQ(object.checkState(), cTaskTime::stateDue);
}

// The machine sleeps over Monday's 23:50 start of a task with catch-up and
// wakes on Tuesday; the user runs the task by hand before the first tick.
// That run is Tuesday's: Monday's start is still made up, once.
TEST_F(Schedule, ARunByHandOnALaterDayDoesNotAnswerAnEarlierMissedStart)
{
    clock.set(at(kMon, 23, 0));
    auto s = std::make_shared<cTimeType>();
    daily(*s, 23, 50, true);
    cTaskTime object;
    arm(object, s, key(kSat, 9, 0), key(kSun, 23, 50, 30));
    Scheduler scheduler(clock, object, kMon);
    EXPECT_FALSE(scheduler.tick(at(kMon, 23, 45)));
    clock.suspend(at(kMon, 23, 45).secsTo(at(kTue, 0, 20)));
    clock.set(at(kTue, 0, 20, 5));
    object.setLastRun(key(kTue, 0, 20, 5));
    EXPECT_TRUE(scheduler.tick(at(kTue, 0, 20, 10)));
    EXPECT_EQ(object.lastRun(), key(kTue, 0, 20, 10));
    EXPECT_FALSE(scheduler.tick(at(kTue, 0, 21, 10)));
}

// A task with catch-up switched off before a start of the day before and on
// again the next day: that start passed while it was off and is not made
// up; the day's own start comes at its time.
TEST_F(Schedule, ACatchUpTaskSwitchedOffOverAStartOfTheDayBeforeDoesNotMakeItUp)
{
    for (const bool weekly : {false, true}) {
        SCOPED_TRACE(weekly ? "weekly Monday and Tuesday" : "daily");
        clock.set(at(kMon, 23, 0));
        auto s = std::make_shared<cTimeType>();
        daily(*s, 23, 50, true);
        if (weekly) {
            s->setTimeType(cTimeType::scheduleWeekly);
            s->setMonday(true);
            s->setTuesday(true);
        }
        cTaskTime object;
        arm(object, s, key(kSat, 9, 0), key(kSun, 23, 50, 30));
        Scheduler scheduler(clock, object, kMon);
        EXPECT_FALSE(scheduler.tick(at(kMon, 23, 40)));
        object.setActive(false);
        for (QDateTime t = at(kMon, 23, 41); t < at(kTue, 0, 10); t = t.addSecs(60))
            EXPECT_FALSE(scheduler.tick(t));
        clock.set(at(kTue, 0, 10));
        object.setActive(true);
        std::vector<QDateTime> runs;
        for (QDateTime t = at(kTue, 0, 10, 30); t < at(kWed, 0, 0); t = t.addSecs(60)) {
            if (scheduler.tick(t))
                runs.push_back(t);
        }
        EXPECT_EQ(runs, std::vector<QDateTime>{at(kTue, 23, 50, 30)});
    }
}

// A run by hand that the end of the session cut short is no run: the day's
// start is still due, with catch-up and without; a run by hand that went
// through answers the day's start.
TEST_F(Schedule, ARunByHandCutShortLeavesTheDaysStartDue)
{
    for (const bool repeat : {false, true}) {
        for (const bool cutShort : {true, false}) {
            SCOPED_TRACE(std::string(repeat ? "with catch-up" : "without catch-up")
                         + (cutShort ? ", cut short" : ", went through"));
            clock.set(at(kMon, 8, 0));
            auto s = std::make_shared<cTimeType>();
            daily(*s, 10, 0, repeat);
            cTaskTime object;
            arm(object, s, key(kSat, 9, 0), key(kSun, 10, 0, 30));
            Scheduler scheduler(clock, object, kMon);
            EXPECT_FALSE(scheduler.tick(at(kMon, 9, 0)));
            object.setLastRun(key(kMon, 9, 0, 10));
            if (cutShort) {
                object.runCutShort();
                EXPECT_EQ(object.lastRun(), key(kSun, 10, 0, 30));
            }
            EXPECT_FALSE(scheduler.tick(at(kMon, 9, 59, 30)));
            EXPECT_EQ(scheduler.tick(at(kMon, 10, 0, 30)), cutShort);
        }
    }
}

// Saved at 11:42:10 for a start at 11:41, then the clock is set back by ten
// minutes: the start is the task's, with catch-up and without (11:42 lies in
// its window), and runs at once; when 11:41 comes again it has had its run.
TEST_F(Schedule, AStartThatComesAgainAfterTheClockWasSetBackIsTheTasks)
{
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        clock.set(at(kMon, 11, 42, 10));
        auto s = std::make_shared<cTimeType>();
        daily(*s, 11, 41, repeat);
        cTaskTime object;
        arm(object, s, key(kMon, 11, 42, 10), {});
        std::vector<QDateTime> moments;
        runMinuteTicks(clock, object, 30, {{1, -600}}, &moments);
        EXPECT_EQ(moments, std::vector<QDateTime>{at(kMon, 11, 42, 10)});
    }
}

// What can never let a task run, whatever the day, is said: an interval
// under a minute or of more minutes than 32 bits hold, a weekly schedule
// without a day. Anything else can run.
TEST_F(Schedule, AScheduleThatCanNeverLetItsTaskRunSaysWhy)
{
    using NeverRuns = cTaskTime::NeverRuns;
    const auto weekly = [](bool sunday) {
        return [=](cTimeType &s) {
            daily(s, 8, 0, true);
            s.setTimeType(cTimeType::scheduleWeekly);
            s.setSunday(sunday);
        };
    };
    struct Case
    {
        const char *label;
        std::function<void(cTimeType &)> schedule;
        NeverRuns why;
    };
    const Case cases[] = {
        {"interval 0", interval(0, 0, 0, true), NeverRuns::intervalTooShort},
        {"interval of an hour less 60 minutes", interval(0, 1, -60, false), NeverRuns::intervalTooShort},
        {"negative interval", interval(0, 0, -5, true), NeverRuns::intervalTooShort},
        {"interval of the smallest parts", interval(std::numeric_limits<qint32>::min(), -32768, -32768, true),
         NeverRuns::intervalTooShort},
        {"interval of the largest parts", interval(std::numeric_limits<qint32>::max(), 32767, 32767, false),
         NeverRuns::intervalTooLong},
        {"interval one minute longer than 32 bits hold", interval(1491308, 0, 128, true), NeverRuns::intervalTooLong},
        {"interval of as many minutes as 32 bits hold", interval(1491308, 0, 127, true), NeverRuns::no},
        {"interval of a minute", interval(0, 0, 1, false), NeverRuns::no},
        {"weekly without a day", weekly(false), NeverRuns::noWeekday},
        {"weekly on Sunday", weekly(true), NeverRuns::no},
        {"daily", [](cTimeType &s) { daily(s, 8, 0, false); }, NeverRuns::no},
        {"once", [](cTimeType &s) { once(s, kMon, 8, 0, false); }, NeverRuns::no},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto s = std::make_shared<cTimeType>();
        c.schedule(*s);
        cTaskTime object;
        arm(object, s, key(kMon, 7, 0), {});
        EXPECT_EQ(object.neverRuns(), c.why);
    }
}
