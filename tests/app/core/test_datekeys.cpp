/*
 * Tests the fixed-width digit keys for date (8 digits), time (6) and both together (14): that they
 * are built in local time, sort in time order, read back to the same moment, and that malformed
 * keys are refused or read as the day alone. It also tests how extractKey picks a key out of a
 * display text, and that display texts follow the default locale and the shared 12-/24-hour
 * setting in programState(). The fixture puts that setting back after each test, and FakeClock
 * fixes what currentDateTime() returns.
 */
#include "app/core/datekeys.h"
#include "app/core/programstate.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

namespace {

// Month, day, hour, minute and second are all single digits here, so every key built from it must
// pad with zeros.
const QDateTime kMoment(QDate(2026, 3, 5), QTime(9, 5, 7));

class DateKeysTest : public ::testing::Test
{
protected:
    // programState() is shared by all tests, and DisplayTextsUnderTwoLocales switches the 12-hour
    // clock on, so each test ends with it off again.
    void TearDown() override { programState().settings.setClockUsesAmPm(false); }
};

} // namespace

TEST_F(DateKeysTest, KeysKeepTheirLeadingZeros)
{
    EXPECT_EQ(dateKey(kMoment), QStringLiteral("20260305"));
    EXPECT_EQ(timeKey(kMoment), QStringLiteral("090507"));
    EXPECT_EQ(dateTimeKey(kMoment), QStringLiteral("20260305090507"));
    // The 14-digit key is exactly the 8-digit date key followed by the 6-digit time key.
    EXPECT_EQ(dateTimeKey(kMoment), dateKey(kMoment) + timeKey(kMoment));
    EXPECT_EQ(dateKey(QDate(2026, 12, 31)), QStringLiteral("20261231"));
    EXPECT_EQ(timeKey(QTime(23, 59, 59)), QStringLiteral("235959"));
    EXPECT_EQ(timeKey(QTime(0, 0, 0)), QStringLiteral("000000"));
}

// The expected keys hold only where the process's local zone is Berlin's, so this test depends on
// the zone it runs under.
TEST_F(DateKeysTest, KeysAreLocalTime)
{
    // 08:05:07 UTC is 09:05:07 in Berlin in winter; 22:30 UTC on 30 June is 00:30 the next day.
    EXPECT_EQ(dateTimeKey(QDateTime(QDate(2026, 3, 5), QTime(8, 5, 7), Qt::UTC)), QStringLiteral("20260305090507"));
    const QDateTime summer(QDate(2026, 6, 30), QTime(22, 30, 0), Qt::UTC);
    EXPECT_EQ(dateTimeKey(summer), QStringLiteral("20260701003000"));
    EXPECT_EQ(dateKey(summer), QStringLiteral("20260701"));
}

TEST_F(DateKeysTest, KeysSortInTimeOrder)
{
    QDateTime moment(QDate(2025, 12, 31), QTime(23, 59, 58));
    QString previous = dateTimeKey(moment);
    // Stepping from 2025-12-31 23:59:58 by 1 second and then 1 more crosses the year:
    // "20251231235959" < "20260101000000". Because the keys have a fixed width and run from year
    // down to second, comparing them as text follows time order.
    for (qint64 step : {1, 1, 59, 3600, 86400 * 31, 86400 * 300, 7}) {
        moment = moment.addSecs(step);
        const QString key = dateTimeKey(moment);
        EXPECT_LT(previous, key);
        previous = key;
    }
}

TEST_F(DateKeysTest, DateTimeKeysAreReadOrRefused)
{
    struct Case
    {
        const char *key;
        QDateTime expected; // invalid: not a key
    };
    // 14 digits give a full moment and 12 drop the seconds. Any other length of at least 8 digits,
    // such as 13 or 10, keeps only the day at midnight. Shorter keys, non-digits, and months,
    // days, hours or minutes out of range (month 13, 30 February, hour 24, minute 61) give an
    // invalid result. Years below 100 are kept as written.
    const Case cases[] = {
        {"20260305090507", kMoment},
        {"202603050905", QDateTime(QDate(2026, 3, 5), QTime(9, 5, 0))},
        {"20260305", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"2026030509050", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}, // 13 characters: the day alone
        {"2026030509", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"20241231235959", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))},
        {"00260305", QDateTime(QDate(26, 3, 5), QTime(0, 0))}, // never 1926 or 2026
        {"00991231", QDateTime(QDate(99, 12, 31), QTime(0, 0))},
        {"", QDateTime()},
        {"2026030", QDateTime()},
        {"abcd0305", QDateTime()},
        {"2026-3-5", QDateTime()},
        {"20261305", QDateTime()},
        {"20260230", QDateTime()},
        {"20260305246000", QDateTime()},
        {"20260305096107", QDateTime()},
        {"2026030509x507", QDateTime()},
    };
    for (const Case &c : cases) {
        const QDateTime parsed = parseDateTimeKey(QString::fromLatin1(c.key));
        EXPECT_EQ(parsed.isValid(), c.expected.isValid()) << c.key;
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed, c.expected) << c.key;
        }
    }
}

TEST_F(DateKeysTest, TimeKeysAreReadOrRefused)
{
    struct Case
    {
        const char *key;
        QTime expected; // invalid: not a key
    };
    // A 6- or 4-digit key is read. Any other length, even empty, reads as midnight rather than
    // invalid. Only non-digits or out-of-range fields in a 4- or 6-digit key are refused.
    const Case cases[] = {
        {"090507", QTime(9, 5, 7)}, {"0905", QTime(9, 5, 0)}, {"235959", QTime(23, 59, 59)},
        {"5", QTime(0, 0)},         {"09050", QTime(0, 0)},   {"0905071", QTime(0, 0)},
        {"", QTime(0, 0)},          {"2460", QTime()},        {"ab05", QTime()},
        {"096000", QTime()},
    };
    for (const Case &c : cases) {
        const QTime parsed = parseTimeKey(QString::fromLatin1(c.key));
        EXPECT_EQ(parsed.isValid(), c.expected.isValid()) << c.key;
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed, c.expected) << c.key;
        }
    }
}

TEST_F(DateKeysTest, KeysReadBackAsTheMomentTheyWereMadeFrom)
{
    // The moments include a leap day and a year late in the century, so the round trip covers more
    // than the usual dates.
    for (const QDateTime &moment :
         {kMoment, QDateTime(QDate(2026, 10, 25), QTime(1, 59, 59)), QDateTime(QDate(2000, 2, 29), QTime(12, 0, 0)),
          QDateTime(QDate(2099, 1, 1), QTime(0, 0, 1))}) {
        EXPECT_EQ(parseDateTimeKey(dateTimeKey(moment)), moment) << qPrintable(dateTimeKey(moment));
        EXPECT_EQ(parseTimeKey(timeKey(moment)), moment.time());
    }
}

TEST_F(DateKeysTest, ExtractKeyTakesTheLastBracketedKey)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // A plain key without brackets comes back as it is, and so does a text whose last "[" is never
    // closed. An empty text stays empty.
    const Case cases[] = {
        {formatDateTimeWithKey(kMoment), QStringLiteral("20260305090507")},
        {formatDateWithKey(kMoment), QStringLiteral("20260305")},
        {formatTimeWithKey(kMoment), QStringLiteral("090507")},
        {QStringLiteral("20260305090507"), QStringLiteral("20260305090507")},
        {QStringLiteral("a [b] c [20260305]"), QStringLiteral("20260305")},
        {QStringLiteral("text ending in ["), QStringLiteral("text ending in [")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(extractKey(c.text), c.expected) << qPrintable(c.text);
}

TEST_F(DateKeysTest, DisplayTextsUnderTwoLocales)
{
    struct Case
    {
        QLocale locale;
        bool amPm;
        QString dateTime;
        QString date;
        QString timeOfDay;
        QString timeWithKey;
    };
    // The German locale is expected to give the 24-hour clock and the US locale the 12-hour one,
    // as detectClockUsesAmPm reads them. The date shown with its key carries no time of day.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), false, QStringLiteral("05.03.26 09:05:07"),
         QStringLiteral("05.03.26 [20260305]"), QStringLiteral("09:05"), QStringLiteral("09:05 [090507]")},
        {QLocale(QLocale::English, QLocale::UnitedStates), true, QStringLiteral("3/5/26 9:05:07 AM"),
         QStringLiteral("3/5/26 [20260305]"), QStringLiteral("9:05 AM"), QStringLiteral("9:05 AM [090507]")},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        sw::test::FakeClock clock(kMoment);
        programState().settings.setClockUsesAmPm(detectClockUsesAmPm());
        EXPECT_EQ(programState().settings.clockUsesAmPm(), c.amPm) << qPrintable(c.locale.name());
        EXPECT_EQ(formatDateTime(kMoment), c.dateTime);
        EXPECT_EQ(formatDateTimeWithKey(kMoment), c.dateTime + QStringLiteral(" [20260305090507]"));
        EXPECT_EQ(formatDateWithKey(kMoment), c.date);
        EXPECT_EQ(formatTimeOfDay(kMoment), c.timeOfDay);
        EXPECT_EQ(formatTimeWithKey(kMoment), c.timeWithKey);
        // Afternoon on the 12-hour clock, and the 24-hour clock regardless of the locale.
        const QDateTime afternoon(QDate(2026, 7, 1), QTime(15, 30, 0));
        EXPECT_EQ(formatTimeOfDay(afternoon), c.amPm ? QStringLiteral("3:30 PM") : QStringLiteral("15:30"));
        // With the setting off, even the US locale shows "09:05", so the setting, not the locale,
        // chooses the clock.
        programState().settings.setClockUsesAmPm(false);
        EXPECT_EQ(formatTimeOfDay(kMoment), QStringLiteral("09:05"));
    }
}

TEST_F(DateKeysTest, LongTimeCarriesNoTimeZoneName)
{
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::French, QLocale::France)}) {
        QLocale::setDefault(locale);
        const QString text = formatDateTime(QDateTime(QDate(2026, 7, 1), QTime(15, 30, 0)));
        // In a Qt format string "t" stands for the time zone, so the long time format must not
        // contain it.
        EXPECT_FALSE(longTimeFormat().contains(QLatin1Char('t'))) << qPrintable(locale.name());
        for (const char *zone : {"MEZ", "MESZ", "CET", "CEST", "GMT", "UTC", "+"})
            EXPECT_FALSE(text.contains(QLatin1String(zone))) << qPrintable(text);
        EXPECT_FALSE(text.endsWith(QLatin1Char(' '))) << qPrintable(text);
    }
}

TEST_F(DateKeysTest, CurrentDateTimeReadsTheClock)
{
    sw::test::FakeClock clock(kMoment);
    EXPECT_EQ(currentDateTime(), kMoment);
    // An hour later, 09:05:07 becomes 10:05:07, which shows that currentDateTime() follows the
    // fake clock as it moves.
    clock.advanceSeconds(3600);
    EXPECT_EQ(dateTimeKey(currentDateTime()), QStringLiteral("20260305100507"));
}
