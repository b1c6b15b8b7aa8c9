// The date picker's plain routines: the month grid, the panel's place, date
// texts.

#pragma once

// The date picker's plain routines: the month grid, the panel's placement,
// and the date texts (formatting with a pattern, lenient parsing).

#include "tessellink/tessellink.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace tessellink::datepicker {

struct DayCell
{
    QString dayText;
    bool otherMonth = false;
    bool isToday = false;
};

// The 7 x 6 cells of one month: [column][row].
struct MonthGrid
{
    std::array<std::array<DayCell, 6>, 7> dayGrid;
    int selCol = 0;
    int selRow = 0;
    int lastCol = 0;
    int lastRow = 0;

    const DayCell &cell(int col, int row) const { return dayGrid[size_t(col)][size_t(row)]; }
};

// Weekday of `date` counted from `firstDay` (1 Sunday .. 7 Saturday): 1..7.
TESSELLINK_EXPORT int weekdayFrom(const QDate &date, int firstDay);

// The system's first day of the week for `locale`, 1 (Sunday) .. 7 (Saturday).
TESSELLINK_EXPORT int systemFirstDay(const QLocale &locale = QLocale());

// Fills the grid for the month of `month`, columns starting at weekday
// `firstDay` (1..7). `today` marks the current day while its month is shown;
// the cell holding the day of `highlight` becomes the selected cell, and
// the selection of `previous` stays when no cell matches.
TESSELLINK_EXPORT MonthGrid BuildMonth(const QDate &month, int firstDay, const QDate &today, const QDate &highlight,
                                       const MonthGrid &previous = MonthGrid());

// Where the calendar panel of `panel` size opens for a control at `control`
// (global coordinates), inside `area` (the usable part of the control's
// screen): below the control, left edges aligned; above it when there is
// no room below; moved left at the right edge; never past the area's left
// and top edges.
TESSELLINK_EXPORT QPoint placePopup(const QRect &control, const QSize &panel, const QRect &area);

// `date` formatted with a pattern: the named formats "General Date",
// "Long Date", "Medium Date" and "Short Date", or tokens d dd ddd dddd,
// m mm mmm mmmm (minutes after h or hh), yy yyyy, h hh, n nn, s ss, w
// (weekday counted from `firstDay`), the separators "/" and ":" of the
// locale, text in double quotes and characters after "\" as they stand.
// Month and weekday names come from `locale`.
TESSELLINK_EXPORT QString formatDate(const QDateTime &date, const QString &pattern, int firstDay,
                                     const QLocale &locale = QLocale());

// A date typed by the user: day, month and year in the order of the
// locale's short date, separated by ".", "/", "-", "," or blanks; the month
// also by name; a year with four digits first reads year, month, day. Two-
// digit years 00-29 are 2000-2029, 30-99 1930-1999; without a year the
// current year of `today` applies. An optional time "h:mm[:ss]" may follow.
// nullopt for anything that is no valid date.
TESSELLINK_EXPORT std::optional<QDateTime> parseDate(const QString &text, const QDate &today,
                                                     const QLocale &locale = QLocale());

} // namespace tessellink::datepicker
