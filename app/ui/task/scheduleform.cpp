// The schedule page's values apart from its controls.

#include "app/ui/task/scheduleform.h"

#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/engine/timetype.h"

#include <algorithm>

namespace {

// Sunday-first index (0..6) of a weekday.
int sundayFirst(Qt::DayOfWeek day)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder maps Sunday to 0 and keeps Monday to
    // Saturday at 1 to 6.
    return int(day) % 7;
}

} // namespace

// Inverts dayOfBox: each box's weekday becomes a Sunday-first slot that stores the box. With
// Monday first, box 0 lands in slot 1 and box 6 (Sunday) in slot 0.
WeekdayOrder buildWeekdayOrder(Qt::DayOfWeek firstDay)
{
    WeekdayOrder order{};
    for (int box = 0; box < 7; ++box)
        order[size_t(sundayFirst(dayOfBox(box, firstDay)))] = box;
    return order;
}

Qt::DayOfWeek dayOfBox(int box, Qt::DayOfWeek firstDay)
{
    // Steps back to a 0-based day, adds the box, wraps at 7 and returns to Qt's 1-based days: with
    // Sunday (7) first, box 1 gives (6 + 1) % 7 + 1 = 1, Monday.
    return Qt::DayOfWeek((int(firstDay) - 1 + box) % 7 + 1);
}

void formToSchedule(const ScheduleForm &form, const WeekdayOrder &order, cTimeType &schedule)
{
    schedule.setTimeType(form.kind);
    // Only the fields of the chosen kind are written; kind 1 and any other kind fall to default
    // and set nothing but the kind.
    switch (form.kind) {
    case cTimeType::scheduleOnce:
        schedule.setStartDate(formatDateWithKey(form.date));
        schedule.setStartTime(formatTimeWithKey(QTime(form.hour, form.minute, 0)));
        schedule.setRepeat(form.retry);
        break;
    case cTimeType::scheduleDaily:
        schedule.setStartTime(formatTimeWithKey(QTime(form.hourDaily, form.minuteDaily, 0)));
        schedule.setRepeat(form.retry);
        break;
    case cTimeType::scheduleWeekly:
        schedule.setStartTime(formatTimeWithKey(QTime(form.hourWeekly, form.minuteWeekly, 0)));
        // Qt day 1 to 7 taken modulo 7 is the Sunday-first slot the order is keyed by; the slot
        // gives the box whose tick is stored.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            schedule.setWeekday(day, form.dayBoxes[size_t(order[size_t(day % 7)])]);
        schedule.setRepeat(form.retry);
        break;
    case cTimeType::scheduleInterval:
        schedule.setRepeat(form.retry);
        schedule.setDays(form.intervalDays);
        schedule.setHours(qint16(form.intervalHours));
        schedule.setMinutes(qint16(form.intervalMinutes));
        break;
    default:
        break;
    }
}

void scheduleToForm(const cTimeType &schedule, const WeekdayOrder &order, ScheduleForm &form)
{
    const qint32 kind = schedule.timeType();
    // A kind outside 0 to 4 returns before anything changes, so the form keeps even its old kind.
    if (kind < 0 || kind > 4)
        return;
    form.kind = kind;
    // The start time is read once for the three kinds that show it; an interval schedule ignores
    // it.
    const QTime time = parseTimeKey(extractKey(schedule.startTime()));
    switch (kind) {
    case cTimeType::scheduleOnce: {
        const QDateTime day = parseDateTimeKey(extractKey(schedule.startDate()));
        // An unreadable date leaves the form's previous date in place.
        if (day.isValid())
            form.date = day.date();
        if (time.isValid()) {
            form.hour = time.hour();
            form.minute = time.minute();
        }
        form.retry = schedule.repeat();
        break;
    }
    case cTimeType::scheduleDaily:
        if (time.isValid()) {
            form.hourDaily = time.hour();
            form.minuteDaily = time.minute();
        }
        form.retry = schedule.repeat();
        break;
    case cTimeType::scheduleWeekly:
        if (time.isValid()) {
            form.hourWeekly = time.hour();
            form.minuteWeekly = time.minute();
        }
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            form.dayBoxes[size_t(order[size_t(day % 7)])] = schedule.weekday(day);
        form.retry = schedule.repeat();
        break;
    case cTimeType::scheduleInterval:
        form.retry = schedule.repeat();
        // Clamping keeps each value a valid index of its list: 75 stored days show as 59, a
        // negative value as 0.
        form.intervalDays = std::clamp(int(schedule.days()), 0, 59);
        form.intervalHours = std::clamp(int(schedule.hours()), 0, 23);
        form.intervalMinutes = std::clamp(int(schedule.minutes()), 0, 59);
        break;
    default:
        break;
    }
}

QString scheduleCheckMessage(const ScheduleForm &form)
{
    // The date is checked only for a one-time schedule; an empty field and an unreadable text get
    // different messages.
    if (form.kind == cTimeType::scheduleOnce && !form.dateRead) {
        if (form.dateText.trimmed().isEmpty())
            return getText(QStringLiteral("Messages.NoDate"), QStringLiteral("Bitte geben Sie ein Datum ein."));
        return getText(QStringLiteral("Messages.InvalidDate"),
                       QStringLiteral("Das Datum \"%1\" kann nicht gelesen werden.\r\nBitte geben Sie ein gültiges "
                                      "Datum ein."))
            .replace(QStringLiteral("%1"), form.dateText);
    }
    // Applies to any kind. %2 is replaced before %1, so a typed text that contains "%2" is
    // inserted as it stands.
    if (!form.numbersRead)
        return getText(QStringLiteral("Messages.InvalidNumber"),
                       QStringLiteral("Die Angabe \"%1\" kann nicht gelesen werden.\r\nBitte geben Sie eine Zahl von 0 "
                                      "bis %2 ein."))
            .replace(QStringLiteral("%2"), QString::number(form.numberLimit))
            .replace(QStringLiteral("%1"), form.numberText);
    // A weekly schedule needs at least one ticked day box.
    if (form.kind == cTimeType::scheduleWeekly
        && std::none_of(form.dayBoxes.begin(), form.dayBoxes.end(), [](bool ticked) { return ticked; }))
        return getText(QStringLiteral("Messages.NoWeekDay"), QStringLiteral("Bitte wählen Sie einen Wochentag aus."));
    // Refused only when days and hours are both 0: 0/0/4 is refused, while 0/1/0 and 0/0/5 pass.
    if (form.kind == cTimeType::scheduleInterval && form.intervalDays == 0 && form.intervalHours == 0
        && form.intervalMinutes < 5)
        return getText(QStringLiteral("Messages.IntervalTooShort"),
                       QStringLiteral("Bitte wählen Sie ein Intervall von\r\nmindestens 5 Minuten aus."));
    // An empty text accepts the page.
    return {};
}

QStringList twoDigitEntries(int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return entries;
}

QStringList hourListEntries(bool amPm)
{
    QStringList entries = twoDigitEntries(24);
    if (amPm) {
        // Index 12 keeps "12" from the 24-hour list; indexes 13 to 23 show hour minus 12, so 15
        // shows "03".
        entries[0] = QStringLiteral("12");
        for (int hour = 13; hour < 24; ++hour)
            entries[hour] = QStringLiteral("%1").arg(hour - 12, 2, 10, QLatin1Char('0'));
    }
    return entries;
}

QString clockLabel(int hour, bool amPm)
{
    if (!amPm)
        return QStringLiteral("Uhr");
    // Hour 12 counts as PM and hour 0 as AM.
    return hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM");
}
