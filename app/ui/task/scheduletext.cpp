// The description text of a schedule, as the task list shows it.

#include "app/ui/task/scheduletext.h"

#include "app/core/datekeys.h"
#include "app/core/language.h"

#include <QLocale>
#include <QTime>

namespace {

QString text(const char *key, const char *german)
{
    // The German text, read as UTF-8, is getText's fallback for the key.
    return getText(QLatin1String(key), QString::fromUtf8(german));
}

QString twoDigits(int value)
{
    // Pads to two digits with '0': 5 gives "05", 12 gives "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString timeOfDay(int hour, int minute)
{
    return formatTimeOfDay(QTime(hour, minute));
}

QString intervalText(const ScheduleForm &form)
{
    const int d = form.intervalDays;
    const int h = form.intervalHours;
    const int m = form.intervalMinutes;
    // Padding then stripping yields the plain number for 0 to 99: 5 gives "5", 0 gives "0".
    const QString minutes = stripLeadingZero(twoDigits(m));
    const QString hours = stripLeadingZero(twoDigits(h));
    QString result = text("Task.TimeIntervalDays", "Alle %1 Tage")
                         .replace(QStringLiteral("%1"), stripLeadingZero(QString::number(d)));
    const auto appendMinutes = [&] {
        if (m > 0)
            result += QStringLiteral(", ")
                      + text("Task.TimeIntervalMinutesAdd", "%1 Minuten").replace(QStringLiteral("%1"), minutes);
    };
    // With no days and no hours, only minutes are shown, even when they are 0 ("Alle 0 Minuten").
    // With days, the text reads like "Alle 1 Tage, 5 Minuten".
    if (d == 0 && h == 0) {
        result = text("Task.TimeIntervalMinutes", "Alle %1 Minuten").replace(QStringLiteral("%1"), minutes);
    } else if (d == 0) {
        result = text("Task.TimeIntervalHours", "Alle %1 Stunden").replace(QStringLiteral("%1"), hours);
        appendMinutes();
    } else {
        if (h > 0)
            result += QStringLiteral(", ")
                      + text("Task.TimeIntervalHoursAdd", "%1 Stunden").replace(QStringLiteral("%1"), hours);
        appendMinutes();
    }
    return result;
}

} // namespace

QString stripLeadingZero(const QString &text)
{
    return text.startsWith(QLatin1Char('0')) ? text.mid(1) : text;
}

QString scheduleDescription(const ScheduleForm &form, const WeekdayOrder &order,
                            const std::array<QString, 7> &boxCaptions)
{
    switch (form.kind) {
    case 0:
        return text("Task.TimeOnce", "Am %1 um %2")
            .replace(QStringLiteral("%1"), QLocale().toString(form.date, QLocale::ShortFormat))
            .replace(QStringLiteral("%2"), timeOfDay(form.hour, form.minute));
    case 1:
        return text("Task.TimeSystem", "Nach jedem Anmelden");
    case 2:
        return text("Task.TimeDaily", "Täglich um %1")
            .replace(QStringLiteral("%1"), timeOfDay(form.hourDaily, form.minuteDaily));
    case 3: {
        QString days = text("Task.TimeWeeklyIntro", "Wöchentlich am") + QLatin1Char(' ');
        for (int weekday = 0; weekday < 7; ++weekday) { // Sunday first
            // order maps each weekday (Sunday first) to a day box. A box outside 0 to 6 is
            // skipped.
            const int box = order.at(size_t(weekday));
            if (box >= 0 && box < 7 && form.dayBoxes.at(size_t(box)))
                days += boxCaptions.at(size_t(box)) + QStringLiteral(", ");
        }
        // This removes the ", " after the last ticked day.
        days.chop(2);
        return text("Task.TimeWeekly", "%1 um %2")
            .replace(QStringLiteral("%1"), days)
            .replace(QStringLiteral("%2"), timeOfDay(form.hourWeekly, form.minuteWeekly));
    }
    case 4:
        return intervalText(form);
    // Any kind outside 0 to 4 has no description.
    default:
        return QString();
    }
}
