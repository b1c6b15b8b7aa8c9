/*
 * Tests the text helpers behind the schedule summary. stripLeadingZero drops one leading zero.
 * scheduleDescription turns a ScheduleForm into a German sentence, using a weekday order and the
 * box captions in that order to name ticked days. The clock setting is forced to 24 hours first,
 * so times appear as two-digit pairs such as "07:05".
 */
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/ui/task/scheduletext.h"
#include "fixtures/programstate.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Captions in box order for a Monday-first week, matching buildWeekdayOrder(Qt::Monday) in the
// test below.
const std::array<QString, 7> mondayFirstCaptions = {
    QStringLiteral("Montag"),  QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
    QStringLiteral("Freitag"), QStringLiteral("Samstag"),  QStringLiteral("Sonntag")};

// Builds an interval-kind form with only the three interval parts set.
ScheduleForm interval(int days, int hours, int minutes)
{
    ScheduleForm form;
    form.kind = 4;
    form.intervalDays = days;
    form.intervalHours = hours;
    form.intervalMinutes = minutes;
    return form;
}

} // namespace

// Exactly one zero is removed: "00" becomes "0" and "10" is left alone.
TEST(ScheduleText, StripLeadingZeroRemovesOneZero)
{
    EXPECT_EQ(stripLeadingZero(QStringLiteral("05")), QStringLiteral("5"));
    EXPECT_EQ(stripLeadingZero(QStringLiteral("00")), QStringLiteral("0"));
    EXPECT_EQ(stripLeadingZero(QStringLiteral("10")), QStringLiteral("10"));
}

TEST(ScheduleText, EachScheduleKindIsDescribedInWords)
{
    sw::test::forgetLanguage();
    programState().settings.setClockUsesAmPm(false);
    // The same Monday-first order as the captions, so box 0 is Montag and box 6 is Sonntag.
    const WeekdayOrder mondayFirst = buildWeekdayOrder(Qt::Monday);

    ScheduleForm once;
    once.kind = 0;
    once.date = QDate(2026, 12, 24);
    once.hour = 7;
    once.minute = 5;
    ScheduleForm start;
    start.kind = 1;
    ScheduleForm daily;
    daily.kind = 2;
    daily.hourDaily = 8;
    daily.minuteDaily = 30;
    // Sunday is the last box of a week starting on Monday, but listed first.
    ScheduleForm weekly;
    weekly.kind = 3;
    weekly.hourWeekly = 12;
    // Boxes 0 and 6 are Monday and Sunday. The sentence names Sunday first, and the minute left at
    // its default prints as ":00".
    weekly.dayBoxes[0] = true;
    weekly.dayBoxes[6] = true;
    ScheduleForm weeklyTwo = weekly;
    weeklyTwo.dayBoxes = {true, false, true, false, false, false, false};
    weeklyTwo.hourWeekly = 8;
    weeklyTwo.minuteWeekly = 30;

    const struct
    {
        ScheduleForm form;
        QString expected;
    } cases[] = {
        {once, QStringLiteral("Am ") + QLocale().toString(QDate(2026, 12, 24), QLocale::ShortFormat)
                   + QStringLiteral(" um 07:05")},
        {start, QStringLiteral("Nach jedem Anmelden")},
        {daily, QStringLiteral("Täglich um 08:30")},
        {weekly, QStringLiteral("Wöchentlich am Sonntag, Montag um 12:00")},
        {weeklyTwo, QStringLiteral("Wöchentlich am Montag, Mittwoch um 08:30")},
        {interval(0, 0, 5), QStringLiteral("Alle 5 Minuten")},
        {interval(0, 2, 30), QStringLiteral("Alle 2 Stunden, 30 Minuten")},
        {interval(0, 1, 0), QStringLiteral("Alle 1 Stunden")},
        {interval(3, 0, 15), QStringLiteral("Alle 3 Tage, 15 Minuten")},
        {interval(1, 0, 0), QStringLiteral("Alle 1 Tage")},
        {interval(2, 0, 0), QStringLiteral("Alle 2 Tage")},
        {interval(12, 10, 45), QStringLiteral("Alle 12 Tage, 10 Stunden, 45 Minuten")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scheduleDescription(c.form, mondayFirst, mondayFirstCaptions), c.expected)
            << c.expected.toStdString();
}
