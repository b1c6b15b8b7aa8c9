/*
 * Tests the schedule page that turns a stored cTimeType into form widgets with fromSchedule and
 * writes them back with toSchedule. The tests cover how weekday boxes follow the locale's first
 * day of the week, how a schedule of each kind survives the round trip, the interval and weekday
 * checks, the 12- and 24-hour hour lists, and what setDefaults resets. The default QLocale and
 * programState().settings.clockUsesAmPm() are process-wide, so a test that changes them sets them
 * back before it ends. Later tests, such as the 24-hour one, rely on that reset.
 */
#include "app/core/datekeys.h"
#include "app/core/programstate.h"
#include "app/engine/timetype.h"
#include "app/ui/task/schedulepage.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <set>

namespace {

// Schedules of every kind, with fields a kind does not use set to values
// that must survive the trip untouched.
struct RoundTripCase
{
    // Index of the schedule kind, 0 to 4. The round trip expects the kind list's current index to
    // equal it and only panel(kind) to be visible.
    qint32 kind;
    QDate date;
    int hour;
    int minute;
    // Indexed by Qt day number minus one, so Qt::Monday (1) is element 0 and Qt::Sunday (7) is
    // element 6, whatever the locale's week order.
    std::array<bool, 7> mondayFirstDays; // Monday .. Sunday
    int days;
    int hours;
    int minutes;
    bool repeat;
};

// Covers kinds 0 to 4. Once falls on the last day of February at 23:59, daily at 00:05, and weekly
// has two different day sets. Interval holds the largest listed values (59 days, 23 h, 59 min) and
// a mixed value. The repeat flag varies between cases.
const RoundTripCase roundTripCases[] = {
    {0, QDate(2027, 2, 28), 23, 59, {}, 0, 0, 0, false},
    {1, QDate(), 0, 0, {}, 0, 0, 0, true},
    {2, QDate(), 0, 5, {}, 0, 0, 0, false},
    {3, QDate(), 7, 30, {true, false, false, false, false, false, true}, 0, 0, 0, true},
    {3, QDate(), 12, 0, {false, true, false, true, false, true, false}, 0, 0, 0, false},
    {4, QDate(), 0, 0, {}, 59, 23, 59, false},
    {4, QDate(), 0, 0, {}, 2, 0, 30, true},
};

cTimeType makeSchedule(const RoundTripCase &c)
{
    cTimeType schedule;
    schedule.setTimeType(c.kind);
    // An invalid QDate leaves the start date as cTimeType sets it by default, so only the once
    // case carries a date string.
    if (c.date.isValid())
        schedule.setStartDate(formatDateWithKey(c.date));
    // The start time is set even when it is 00:00, so every case stores a time key.
    schedule.setStartTime(formatTimeWithKey(QTime(c.hour, c.minute)));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        schedule.setWeekday(day, c.mondayFirstDays[size_t(day - 1)]);
    schedule.setDays(c.days);
    schedule.setHours(qint16(c.hours));
    schedule.setMinutes(qint16(c.minutes));
    schedule.setRepeat(c.repeat);
    return schedule;
}

// EXPECT rather than ASSERT, so every differing field is reported instead of stopping at the
// first.
void expectSameSchedule(const cTimeType &a, const cTimeType &b)
{
    EXPECT_EQ(a.timeType(), b.timeType());
    EXPECT_EQ(a.startDate(), b.startDate());
    EXPECT_EQ(a.startTime(), b.startTime());
    EXPECT_EQ(a.repeat(), b.repeat());
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        EXPECT_EQ(a.weekday(day), b.weekday(day)) << "day " << day;
    EXPECT_EQ(a.days(), b.days());
    EXPECT_EQ(a.hours(), b.hours());
    EXPECT_EQ(a.minutes(), b.minutes());
}

} // namespace

// The result is indexed by day with Sunday as 0 and holds the box number of that day.
TEST(WeekdayOrder, FirstDayGetsBoxZero)
{
    // Sunday-first table.
    EXPECT_EQ(buildWeekdayOrder(Qt::Sunday), (WeekdayOrder{0, 1, 2, 3, 4, 5, 6}));
    // Monday-first: Sunday (index 0) goes to the last box, 6, and Monday (index 1) to box 0.
    EXPECT_EQ(buildWeekdayOrder(Qt::Monday), (WeekdayOrder{6, 0, 1, 2, 3, 4, 5}));
    // Friday-first: Friday is box 0, Saturday box 1, so Sunday is box 2, and dayOfBox maps box 2
    // back to Sunday.
    const WeekdayOrder friday = buildWeekdayOrder(Qt::Friday);
    EXPECT_EQ(friday[5], 0); // Friday
    EXPECT_EQ(friday[0], 2); // Sunday
    EXPECT_EQ(dayOfBox(2, Qt::Friday), Qt::Sunday);
}

TEST(SchedulePageRoundTrip, EveryKindUnderThreeFirstWeekdays)
{
    // The locales are chosen so that their first weekdays differ, which the check after the loop
    // proves.
    const QLocale locales[] = {QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Arabic, QLocale::Egypt)};
    std::set<Qt::DayOfWeek> firstDays;
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        firstDays.insert(QLocale().firstDayOfWeek());
        // One page per locale is reused for every case. setDefaults before each fromSchedule
        // clears what the previous case left in the widgets.
        SchedulePage page;
        page.load(QDate(2026, 12, 14));
        for (const RoundTripCase &c : roundTripCases) {
            SCOPED_TRACE(locale.name().toStdString() + " kind " + std::to_string(c.kind));
            const cTimeType stored = makeSchedule(c);
            page.setDefaults(QDateTime(QDate(2026, 12, 14), QTime(9, 41)));
            page.fromSchedule(stored);
            EXPECT_EQ(page.kindList()->currentIndex(), c.kind);
            // isVisibleTo works on a page that was never shown, checking that only the panel of
            // the loaded kind is visible.
            for (int kind = 0; kind < 5; ++kind)
                EXPECT_EQ(page.panel(kind)->isVisibleTo(&page), kind == c.kind);
            // The target starts from the same case and is then disturbed: the start time is
            // cleared for kinds 0, 2 and 3, and repeat is flipped except for kind 1. The final
            // comparison passes only if toSchedule wrote those fields back.
            cTimeType written = makeSchedule(c);
            // Start from other values so that only what the page sets counts.
            if (c.kind == 0 || c.kind == 2 || c.kind == 3)
                written.setStartTime(QString());
            if (c.kind != 1)
                written.setRepeat(!c.repeat);
            page.toSchedule(written);
            expectSameSchedule(written, stored);
        }
    }
    // Three distinct first days mean the box mapping was exercised under three different week
    // orders.
    EXPECT_EQ(firstDays.size(), 3u);
}

TEST(SchedulePageRoundTrip, DayBoxesFollowTheLocalesWeek)
{
    // German weeks start on Monday, so box 0 is Montag and box 6 is Sonntag.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    EXPECT_EQ(page.dayBox(0)->Caption(), QStringLiteral("Montag"));
    EXPECT_EQ(page.dayBox(6)->Caption(), QStringLiteral("Sonntag"));

    // Box 0 ticked on a Monday-first week sets Monday only.
    ScheduleForm form = page.form();
    form.kind = 3;
    form.dayBoxes = {true, false, false, false, false, false, false};
    page.setForm(form);
    cTimeType schedule;
    page.toSchedule(schedule);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        EXPECT_EQ(schedule.weekday(day), day == Qt::Monday) << day;

    // A task with only Sunday ticks the last box.
    cTimeType sundayOnly;
    sundayOnly.setTimeType(3);
    sundayOnly.setSunday(true);
    page.fromSchedule(sundayOnly);
    for (int box = 0; box < 7; ++box)
        EXPECT_EQ(page.dayBox(box)->Value(), box == 6 ? 1 : 0) << box;
}

// For the at-start kind the retry box is hidden, yet the schedule is written with repeat true. The
// start strings are not produced by the key formatters, and they must come back byte for byte
// because this kind does not touch them.
TEST(SchedulePageRoundTrip, AtStartKeepsTheOtherFields)
{
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    ScheduleForm form = page.form();
    form.kind = 1;
    form.retry = false;
    page.setForm(form);
    EXPECT_FALSE(page.retryBox()->isVisibleTo(&page));
    cTimeType schedule;
    schedule.setStartTime(QStringLiteral("x [101500]"));
    schedule.setStartDate(QStringLiteral("y [20260101]"));
    page.toSchedule(schedule);
    EXPECT_EQ(schedule.timeType(), 1);
    EXPECT_TRUE(schedule.repeat());
    EXPECT_EQ(schedule.startTime(), QStringLiteral("x [101500]"));
    EXPECT_EQ(schedule.startDate(), QStringLiteral("y [20260101]"));
}

// The text before the bracket reads as 3 July or 7 March depending on the locale. The key 20270307
// decides March 7. Likewise "2:05 PM [140500]" gives hour 14 and minute 5.
TEST(SchedulePageRoundTrip, OnceDateComesFromTheKeyWhateverTheText)
{
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    cTimeType schedule;
    schedule.setTimeType(0);
    schedule.setStartDate(QStringLiteral("3/7/2027 [20270307]"));
    schedule.setStartTime(QStringLiteral("2:05 PM [140500]"));
    page.fromSchedule(schedule);
    const ScheduleForm form = page.form();
    EXPECT_EQ(form.date, QDate(2027, 3, 7));
    EXPECT_EQ(form.hour, 14);
    EXPECT_EQ(form.minute, 5);
}

// An interval must total at least 5 minutes: 0 or 4 minutes fails, while 5 minutes, 1 hour or 1
// day passes. A weekly schedule needs one ticked box, and ticking box 3 alone is enough. Other
// kinds always give an empty message.
TEST(SchedulePageChecks, IntervalBoundsAndWeekday)
{
    struct Case
    {
        int kind, days, hours, minutes;
        bool anyDay;
        const char *message;
    };
    const Case cases[] = {
        {4, 0, 0, 4, false, "Bitte wählen Sie ein Intervall von\r\nmindestens 5 Minuten aus."},
        {4, 0, 0, 0, false, "Bitte wählen Sie ein Intervall von\r\nmindestens 5 Minuten aus."},
        {4, 0, 0, 5, false, ""},
        {4, 0, 1, 0, false, ""},
        {4, 1, 0, 0, false, ""},
        {3, 0, 0, 0, false, "Bitte wählen Sie einen Wochentag aus."},
        {3, 0, 0, 0, true, ""},
        {2, 0, 0, 0, false, ""},
        {0, 0, 0, 0, false, ""},
        {1, 0, 0, 0, false, ""},
    };
    for (const Case &c : cases) {
        ScheduleForm form;
        form.kind = c.kind;
        form.intervalDays = c.days;
        form.intervalHours = c.hours;
        form.intervalMinutes = c.minutes;
        form.dayBoxes[3] = c.anyDay;
        EXPECT_EQ(scheduleCheckMessage(form), QString::fromUtf8(c.message))
            << c.kind << " " << c.days << " " << c.hours << " " << c.minutes;
    }
}

TEST(SchedulePageClock, TwelveHourListsKeepTheirTwentyFourHourIndex)
{
    // The US locale makes detectClockUsesAmPm report true. Storing that in the settings is what
    // the page reads on load.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The start decides the clock style from the locale.
    programState().settings.setClockUsesAmPm(detectClockUsesAmPm());
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    EXPECT_TRUE(programState().settings.clockUsesAmPm());
    auto *hours = page.findChild<QComboBox *>(QStringLiteral("cmbHoursDaily"));
    auto *interval = page.findChild<QComboBox *>(QStringLiteral("cmbHoursInterval"));
    auto *label = page.findChild<QLabel *>(QStringLiteral("lblTimeDaily"));
    ASSERT_TRUE(hours && interval && label);
    QStringList texts;
    // The 24 items of the daily hour list show 12, 01 to 11 twice, while the interval hour list
    // keeps 00 to 23.
    for (int i = 0; i < 24; ++i)
        texts << hours->itemText(i);
    EXPECT_EQ(texts.join(QLatin1Char(',')), QStringLiteral("12,01,02,03,04,05,06,07,08,09,10,11,"
                                                           "12,01,02,03,04,05,06,07,08,09,10,11"));
    EXPECT_EQ(interval->itemText(0), QStringLiteral("00"));
    EXPECT_EQ(interval->itemText(23), QStringLiteral("23"));

    // The combo index stays the 24-hour hour: hour 14 shows "02" with the label PM, and the stored
    // key is 140000. Index 11 shows AM.
    ScheduleForm form = page.form();
    form.kind = 2;
    form.hourDaily = 14;
    form.minuteDaily = 0;
    page.setForm(form);
    EXPECT_EQ(hours->currentText(), QStringLiteral("02"));
    EXPECT_EQ(label->text(), QStringLiteral("PM"));
    cTimeType schedule;
    page.toSchedule(schedule);
    EXPECT_EQ(extractKey(schedule.startTime()), QStringLiteral("140000"));
    hours->setCurrentIndex(11);
    EXPECT_EQ(label->text(), QStringLiteral("AM"));
    // Reset because the setting is global and later tests expect a 24-hour clock.
    programState().settings.setClockUsesAmPm(false);
}

// On a 12-hour clock an hour typed from 1 to 12 stays in the half of the
// day the list shows; a 24-hour value is taken as it is.
TEST(SchedulePageClock, ATypedHourOnATwelveHourClockKeepsItsHalfOfTheDay)
{
    programState().settings.setClockUsesAmPm(true);
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    auto *hours = page.findChild<QComboBox *>(QStringLiteral("cmbHoursDaily"));
    auto *label = page.findChild<QLabel *>(QStringLiteral("lblTimeDaily"));
    ASSERT_TRUE(hours && label);
    struct Case
    {
        int shown;
        const char *typed;
        int hour;
        const char *text;
        const char *half;
    };
    // Traces: with 14 (PM) shown, typing 7 gives 19 and typing 12 gives 12. With 3 (AM) shown,
    // typing 7 gives 7 and typing 12 gives 0. Typing 15 is taken as 24-hour, shown as "03" PM.
    // Typing 0 gives midnight, shown as "12" AM.
    const Case cases[] = {
        {14, "7", 19, "07", "PM"}, {3, "7", 7, "07", "AM"},    {14, "12", 12, "12", "PM"},
        {3, "12", 0, "12", "AM"},  {3, "15", 15, "03", "PM"}, {20, "0", 0, "12", "AM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + " " + c.typed);
        hours->setCurrentIndex(c.shown);
        hours->lineEdit()->setText(QString::fromLatin1(c.typed));
        // form() reads the typed text even before Return commits it to the combo index.
        EXPECT_EQ(page.form().hourDaily, c.hour) << "read before it is confirmed";
        QTest::keyClick(hours->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(hours->currentIndex(), c.hour);
        EXPECT_EQ(hours->currentText(), QLatin1String(c.text));
        EXPECT_EQ(label->text(), QLatin1String(c.half));
    }
    programState().settings.setClockUsesAmPm(false);
}

TEST(SchedulePageClock, FollowsTheProgramsClockStyleAndLeavesIt)
{
    // The page shows the clock style the program decided at start, whatever
    // the locale says when the page loads, and does not change it.
    struct Case
    {
        QLocale locale;
        bool amPm;
        const char *hour14;
        const char *label14;
    };
    // The style comes from the setting, not the locale: German with AM/PM shows "02" PM, and US
    // without it shows "14" with "Uhr".
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), true, "02", "PM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), false, "14", "Uhr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        programState().settings.setClockUsesAmPm(c.amPm);
        SchedulePage page;
        page.load(QDate(2026, 12, 14));
        EXPECT_EQ(programState().settings.clockUsesAmPm(), c.amPm);
        auto *hours = page.findChild<QComboBox *>(QStringLiteral("cmbHoursWeekly"));
        auto *label = page.findChild<QLabel *>(QStringLiteral("lblTimeWeekly"));
        ASSERT_TRUE(hours && label);
        hours->setCurrentIndex(14);
        EXPECT_EQ(hours->currentText(), QString::fromLatin1(c.hour14));
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label14));
    }
    programState().settings.setClockUsesAmPm(false);
    // Restores the German default that the other tests start from.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

TEST(SchedulePageClock, TwentyFourHourClockKeepsUhr)
{
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    // Relies on the earlier tests having set the AM/PM setting back to false.
    EXPECT_FALSE(programState().settings.clockUsesAmPm());
    auto *label = page.findChild<QLabel *>(QStringLiteral("lblTime"));
    auto *hours = page.findChild<QComboBox *>(QStringLiteral("cmbHours"));
    hours->setCurrentIndex(20);
    EXPECT_EQ(label->text(), QStringLiteral("Uhr"));
    EXPECT_EQ(hours->currentText(), QStringLiteral("20"));
}

TEST(SchedulePageDefaults, CurrentTimeOnceAndRetry)
{
    SchedulePage page;
    page.load(QDate(2026, 12, 14));
    ScheduleForm form = page.form();
    form.kind = 4;
    form.intervalMinutes = 30;
    form.dayBoxes[2] = true;
    form.retry = false;
    page.setForm(form);
    // setDefaults resets the kind to 0 (once), copies 17:23 into every hour and minute pair,
    // zeroes the interval, turns retry back on and clears the day boxes.
    page.setDefaults(QDateTime(QDate(2026, 12, 14), QTime(17, 23)));
    const ScheduleForm fresh = page.form();
    EXPECT_EQ(fresh.kind, 0);
    EXPECT_EQ(fresh.hour, 17);
    EXPECT_EQ(fresh.minute, 23);
    EXPECT_EQ(fresh.hourWeekly, 17);
    EXPECT_EQ(fresh.minuteDaily, 23);
    EXPECT_EQ(fresh.intervalMinutes, 0);
    EXPECT_TRUE(fresh.retry);
    EXPECT_FALSE(fresh.dayBoxes[2]);
}
