// The date picker's plain routines: the month grid, the panel's placement,
// and reading and writing date texts.

#include "controls/themed/datepickercore.h"

#include <gtest/gtest.h>

using namespace tessellink::datepicker;

namespace {

// Day numbers for the first day of the week, as BuildMonth and formatDate take them and
// systemFirstDay returns them.
constexpr int kSunday = 1;
constexpr int kMonday = 2;

// Counts the cells flagged otherMonth over the 42 cells of 7 columns and 6 rows; a correct grid
// gives 42 minus the month's days.
int countOtherMonth(const MonthGrid &grid)
{
    int n = 0;
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < 6; ++row)
            n += grid.cell(col, row).otherMonth;
    }
    return n;
}

} // namespace

TEST(DatePickerMonth, MonthsStartingOnEachWeekday)
{
    struct Case
    {
        QDate month;
        int firstDay;
        int firstCol, firstRow; // where the 1st stands
        int lastCol, lastRow;
        const char *corner; // the previous month's day in column 0 of row 0
    };
    // Trace of the first case: January 2024 begins on a Monday, so row 0 holds December 25 to 31,
    // the 1st opens row 1, and days 29 to 31 fill columns 0 to 2 of row 5.
    const Case cases[] = {
        // Monday as the first day of the week.
        {QDate(2024, 1, 1), kMonday, 0, 1, 2, 5, "25"}, // starts on Monday
        {QDate(2024, 10, 1), kMonday, 1, 0, 3, 4, "30"}, // Tuesday
        {QDate(2024, 5, 1), kMonday, 2, 0, 4, 4, "29"}, // Wednesday
        {QDate(2024, 2, 1), kMonday, 3, 0, 3, 4, "29"}, // Thursday, 29 days
        {QDate(2024, 3, 1), kMonday, 4, 0, 6, 4, "26"}, // Friday: ends at a row's end
        {QDate(2024, 6, 1), kMonday, 5, 0, 6, 4, "27"}, // Saturday
        {QDate(2024, 9, 1), kMonday, 6, 0, 0, 5, "26"}, // Sunday
        // Sunday as the first day of the week.
        {QDate(2024, 9, 1), kSunday, 0, 1, 1, 5, "25"},
        {QDate(2024, 1, 1), kSunday, 1, 0, 3, 4, "31"},
        {QDate(2024, 10, 1), kSunday, 2, 0, 4, 4, "29"},
        {QDate(2024, 5, 1), kSunday, 3, 0, 5, 4, "28"},
        {QDate(2024, 2, 1), kSunday, 4, 0, 4, 4, "28"},
        {QDate(2024, 3, 1), kSunday, 5, 0, 0, 5, "25"},
        {QDate(2024, 6, 1), kSunday, 6, 0, 0, 5, "26"},
        // A 28-day February starting on the first weekday fills rows 1 to 4.
        {QDate(2026, 2, 1), kSunday, 0, 1, 6, 4, "25"},
        // A 31-day month whose 1st is in column 6 uses all six rows.
        {QDate(2026, 3, 1), kMonday, 6, 0, 1, 5, "23"},
    };
    for (const Case &c : cases) {
        const QString name = c.month.toString(Qt::ISODate) + QStringLiteral(" first day %1").arg(c.firstDay);
        // Today lies outside every month tested and the selected day is invalid, so neither marks
        // any cell here.
        const MonthGrid grid = BuildMonth(c.month, c.firstDay, QDate(2000, 1, 1), QDate());
        EXPECT_EQ(grid.cell(c.firstCol, c.firstRow).dayText, QStringLiteral("1")) << name.toStdString();
        EXPECT_FALSE(grid.cell(c.firstCol, c.firstRow).otherMonth) << name.toStdString();
        EXPECT_EQ(grid.lastCol, c.lastCol) << name.toStdString();
        EXPECT_EQ(grid.lastRow, c.lastRow) << name.toStdString();
        EXPECT_EQ(grid.cell(grid.lastCol, grid.lastRow).dayText, QString::number(c.month.daysInMonth()))
            << name.toStdString();
        EXPECT_EQ(grid.cell(0, 0).dayText, QLatin1String(c.corner)) << name.toStdString();
        // Every cell outside the month, before it or after it, must carry otherMonth.
        EXPECT_EQ(countOtherMonth(grid), 42 - c.month.daysInMonth()) << name.toStdString();
    }
}

TEST(DatePickerMonth, NextMonthFollowsTheLastDay)
{
    // February 2026 from Sunday: row 5 holds March 1 to 7.
    const MonthGrid grid = BuildMonth(QDate(2026, 2, 10), kSunday, QDate(2000, 1, 1), QDate());
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(grid.cell(col, 5).dayText, QString::number(col + 1));
        // Row 5 lies wholly after the 28 February days, so each of its cells is flagged
        // otherMonth.
        EXPECT_TRUE(grid.cell(col, 5).otherMonth);
    }
}

TEST(DatePickerMonth, TodayAndTheHighlight)
{
    const QDate today(2024, 5, 15);
    // The fourth argument is the day to select; its cell ends up in selCol and selRow.
    MonthGrid grid = BuildMonth(QDate(2024, 5, 1), kMonday, today, QDate(2024, 5, 20));
    // May 2024 from Monday: the 1st is in column 2 of row 0.
    EXPECT_TRUE(grid.cell(2, 2).isToday); // the 15th
    EXPECT_EQ(grid.selCol, 0); // the 20th: Monday of row 3
    EXPECT_EQ(grid.selRow, 3);
    // Counts the flagged cells: only the 15th of May may carry isToday, and none of the April or
    // June days shown around it.
    int todays = 0;
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < 6; ++row)
            todays += grid.cell(col, row).isToday;
    }
    EXPECT_EQ(todays, 1);

    // Another month: no cell is today, even with the same day number.
    grid = BuildMonth(QDate(2024, 6, 1), kMonday, today, QDate(), grid);
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < 6; ++row)
            EXPECT_FALSE(grid.cell(col, row).isToday);
    }
    EXPECT_EQ(grid.selCol, 0) << "no day matched: the selection stays";
    EXPECT_EQ(grid.selRow, 3);
}

TEST(DatePickerPlacement, BelowAboveAndInsideTheScreen)
{
    // The panel is 192 by 177 pixels; each case gives the control's rectangle and the usable area
    // of its screen.
    const QSize panel(192, 177);
    const QRect screen(0, 0, 1024, 768);
    struct Case
    {
        const char *name;
        QRect control;
        QRect area;
        QPoint expected;
    };
    // Worked cases: below puts the top at the control's bottom, 100 + 21 = 121; near the bottom,
    // 721 + 177 exceeds 768, so the top is 700 - 177 = 523; at the right edge, 950 + 192 exceeds
    // 1024, so x is 1024 - 192 = 832; on the second screen x is 2304 - 192 = 2112; a top taskbar
    // lifts y from 31 to the area's top, 200.
    const Case cases[] = {
        {"below, left edges aligned", QRect(100, 100, 120, 21), screen, QPoint(100, 121)},
        {"above near the bottom", QRect(100, 700, 120, 21), screen, QPoint(100, 523)},
        {"above a bottom taskbar", QRect(100, 600, 120, 21), QRect(0, 0, 1024, 728), QPoint(100, 423)},
        {"moved left at the right edge", QRect(950, 100, 60, 21), screen, QPoint(832, 121)},
        {"a left taskbar keeps it right of it", QRect(10, 100, 60, 21), QRect(48, 0, 976, 768), QPoint(48, 121)},
        {"a top taskbar keeps it below", QRect(100, 10, 60, 21), QRect(0, 200, 1024, 568), QPoint(100, 200)},
        {"on a second screen on the right", QRect(1900, 100, 60, 21), QRect(1024, 0, 1280, 1024), QPoint(1900, 121)},
        {"off the right edge of the second screen", QRect(2290, 100, 60, 21), QRect(1024, 0, 1280, 1024),
         QPoint(2112, 121)},
    };
    // placePopup returns the panel's top-left point.
    for (const Case &c : cases)
        EXPECT_EQ(placePopup(c.control, panel, c.area), c.expected) << c.name;
}

TEST(DatePickerText, FormatPatternsSpellDatesPerLocale)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Thursday 1 February 2024 at 09:05:07, spelled by every pattern below.
    const QDateTime date(QDate(2024, 2, 1), QTime(9, 5, 7));
    struct Case
    {
        QLocale locale;
        const char *pattern;
        QString expected;
    };
    // A '/' becomes the locale's date separator, so dd/mm/yy gives 01.02.24 in German; named
    // formats such as Short Date, matched regardless of case, map to QLocale's short and long
    // forms, and Medium Date gives 01-Feb-24 in the US locale.
    const Case cases[] = {
        {de, "d mmm yyyy", QStringLiteral("1 ") + de.monthName(2, QLocale::ShortFormat) + QStringLiteral(" 2024")},
        {us, "d mmm yyyy", QStringLiteral("1 Feb 2024")},
        {de, "dd/mm/yy", QStringLiteral("01.02.24")},
        {us, "mm/dd/yyyy", QStringLiteral("02/01/2024")},
        {de, "dddd, d. mmmm yyyy", QStringLiteral("Donnerstag, 1. Februar 2024")},
        {de, "hh:mm:ss", QStringLiteral("09:05:07")},
        {de, "\"Tag\" d", QStringLiteral("Tag 1")},
        {de, "Short Date", de.toString(date.date(), QLocale::ShortFormat)},
        {us, "short date", us.toString(date.date(), QLocale::ShortFormat)},
        {de, "Long Date", de.toString(date.date(), QLocale::LongFormat)},
        {us, "Medium Date", QStringLiteral("01-Feb-24")},
        {us, "General Date",
         us.toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ')
             + us.toString(date.time(), QLocale::LongFormat)},
        {de, "ddddd|dddddd",
         de.toString(date.date(), QLocale::ShortFormat) + QLatin1Char('|')
             + de.toString(date.date(), QLocale::LongFormat)},
        // "y" is the day of the year; "m" right after an hour its minutes.
        {de, "\\y y/m h:m", QStringLiteral("y 32.2 9:5")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDate(date, QLatin1String(c.pattern), kMonday, c.locale), c.expected) << c.pattern;
    // The weekday number counts from the first day of the week.
    EXPECT_EQ(formatDate(date, QStringLiteral("w"), kMonday, de), QStringLiteral("4"));
    EXPECT_EQ(formatDate(date, QStringLiteral("w"), kSunday, de), QStringLiteral("5"));
}

TEST(DatePickerText, TypedDatesAreReadLeniently)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Texts without a year take this day's year, 2026.
    const QDate today(2026, 12, 14);
    struct Case
    {
        QLocale locale;
        const char *text;
        QDateTime expected; // invalid: no date
    };
    const QDateTime none;
    // Two-digit years 00, 24 and 29 land in the 2000s, while 30 and 99 land in the 1900s; German
    // reads the day before the month, and the US locale reads the month before the day even with
    // dots, so 1.2.24 is January 2. Dates that do not exist, such as 29 February 2023, give no
    // date rather than rolling over.
    const Case cases[] = {
        {de, "01.02.24", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {de, "1.2.2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {de, "1.2.29", QDateTime(QDate(2029, 2, 1), QTime(0, 0))},
        {de, "1.2.30", QDateTime(QDate(1930, 2, 1), QTime(0, 0))},
        {de, "1-2-99", QDateTime(QDate(1999, 2, 1), QTime(0, 0))},
        {de, "1/2/00", QDateTime(QDate(2000, 2, 1), QTime(0, 0))},
        {de, "1.2.", QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
        {de, "2024-02-01", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {de, "1 Feb 2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {de, "1. Februar 2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {de, "  3.4.2025 14:30 ", QDateTime(QDate(2025, 4, 3), QTime(14, 30))},
        {us, "2/1/24", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {us, "1.2.24", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {us, "Feb 1, 2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {us, "2024 Feb 1", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {us, "Feb 1", QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
        {us, "Feb Mar 1", none},
        {de, "29.2.2023", none},
        {de, "31.04.2024", none},
        {de, "heute", none},
        {de, "", none},
        {de, "12", none},
        {de, "1.2.2024 25:00", none},
        {de, "1.2.3.4", none},
        {de, "1.13.2024", none},
    };
    for (const Case &c : cases) {
        const auto parsed = parseDate(QLatin1String(c.text), today, c.locale);
        // An invalid expected value stands for text that must be refused, so parseDate must return
        // no value.
        if (!c.expected.isValid()) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.text;
        // Where no time is typed the result is midnight, and spaces around the text are ignored.
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DatePickerText, FirstDayOfTheWeekFollowsTheLocale)
{
    // systemFirstDay takes the first day from the locale: Monday for Germany, Sunday for the
    // United States.
    EXPECT_EQ(systemFirstDay(QLocale(QLocale::German, QLocale::Germany)), kMonday);
    EXPECT_EQ(systemFirstDay(QLocale(QLocale::English, QLocale::UnitedStates)), kSunday);
}
