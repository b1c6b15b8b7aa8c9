// The schedule page's values apart from its controls.

#pragma once

// The schedule page's values apart from its controls: what the page shows,
// the conversion to and from a task's schedule, the page's checks, the order
// of the weekday boxes and the labels of the hour lists.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

class cTimeType;

// What the schedule page's controls show; list values are the selected
// entries' indexes.
struct ScheduleForm
{
    qint32 kind = 0; // 0 once, 1 at each start, 2 daily, 3 weekly, 4 interval
    QDate date; // once
    bool dateRead = true; // false: the field's text is no date
    QString dateText; // the field's text when it is no date
    int hour = 0; // once, 0..23
    int minute = 0;
    int hourDaily = 0;
    int minuteDaily = 0;
    int hourWeekly = 0;
    int minuteWeekly = 0;
    std::array<bool, 7> dayBoxes{}; // box 0 is the first day of the locale's week
    int intervalDays = 0; // 0..59
    int intervalHours = 0; // 0..23
    int intervalMinutes = 0; // 0..59
    bool retry = true;
    // A number field of the chosen kind whose text is no value of its list:
    // false, with that text and the list's highest value.
    bool numbersRead = true;
    QString numberText;
    int numberLimit = 0;
};

// For each weekday, Sunday first, the index of the day box that shows it:
// the week's first day gets box 0, the following days boxes 1 to 6.
using WeekdayOrder = std::array<int, 7>;
WeekdayOrder buildWeekdayOrder(Qt::DayOfWeek firstDay);
// The weekday shown by a box.
Qt::DayOfWeek dayOfBox(int box, Qt::DayOfWeek firstDay);

// Writes the selected kind and the fields that kind uses into the schedule;
// the other fields keep their values.
void formToSchedule(const ScheduleForm &form, const WeekdayOrder &order, cTimeType &schedule);

// Shows a schedule: selects its kind and sets that kind's controls. A kind
// outside 0 to 4 leaves the form as it is; a date or time that cannot be
// read leaves that control as it is; interval values beyond the lists are
// held to the lists' ends.
void scheduleToForm(const cTimeType &schedule, const WeekdayOrder &order, ScheduleForm &form);

// The message that refuses the page, or an empty text.
QString scheduleCheckMessage(const ScheduleForm &form);

// The 24 entries of a time-of-day hour list: "00" to "23", or on a 12-hour
// clock "12", "01" to "11", "12", "01" to "11" (the index stays the hour).
QStringList hourListEntries(bool amPm);
// "PM" for hours above 11 and "AM" otherwise on a 12-hour clock; "Uhr" on a
// 24-hour clock.
QString clockLabel(int hour, bool amPm);
// "00" to "nn".
QStringList twoDigitEntries(int count);
