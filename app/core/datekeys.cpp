// Date keys and the date texts shown from them.

#include "app/core/datekeys.h"
#include "app/core/programstate.h"

#include "platform/clock.h"

#include <QLocale>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The number of `count` characters from `from`, or -1 when any of them is no
// ASCII digit or the text is too short.
int digits(const QString &text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        // Only the characters '0' to '9' pass; the text "0930", read from 0 with count 2, gives 9,
        // then from 2 gives 30.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Drops the time-zone field ("t") from a Qt time format; quoted literal text
// stays as it is.
QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A quote flips the quoted state and is kept, so a "t" inside quoted literal text survives
        // while any other "t" is dropped.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            continue;
        } else {
            out += c;
        }
    }
    // Dropping "t" can leave a trailing space or two spaces side by side, so the result is trimmed
    // and runs of spaces are collapsed to one.
    out = out.trimmed();
    while (out.contains(QLatin1String("  ")))
        out.replace(QLatin1String("  "), QLatin1String(" "));
    return out;
}

bool formatHasAmPm(const QString &format)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return true;
    }
    return false;
}

// The locale's 12-hour time with hours, minutes and the AM/PM designator;
// for a locale without a designator, hours and minutes only.
QString mediumTime(const QTime &time)
{
    const QLocale locale;
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // The locale's own short format is used only when it has an AM/PM field outside quotes;
    // otherwise a fixed 24-hour "hh:mm" is used.
    if (formatHasAmPm(format))
        return locale.toString(time, withoutTimeZone(format));
    return locale.toString(time, QStringLiteral("hh:mm"));
}

} // namespace

QDateTime currentDateTime()
{
    return sw::platform::Clock::instance().now().toLocalTime();
}

QString dateKey(const QDate &date)
{
    // The month and day are zero-padded by twoDigits, but the year is written as QString::number
    // gives it, with no padding.
    return QString::number(date.year()) + twoDigits(date.month()) + twoDigits(date.day());
}

QString dateKey(const QDateTime &moment)
{
    // The key is taken from the local calendar day, so a moment gives the date it has in the local
    // time zone.
    return dateKey(moment.toLocalTime().date());
}

QString timeKey(const QTime &time)
{
    return twoDigits(time.hour()) + twoDigits(time.minute()) + twoDigits(time.second());
}

QString timeKey(const QDateTime &moment)
{
    return timeKey(moment.toLocalTime().time());
}

QString dateTimeKey(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return dateKey(local.date()) + timeKey(local.time());
}

QDateTime parseDateTimeKey(const QString &key)
{
    // The first eight characters must be digits for year, month and day; any failure, or a date
    // QDate rejects, gives a null QDateTime.
    const int year = digits(key, 0, 4);
    const int month = digits(key, 4, 2);
    const int day = digits(key, 6, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // Only a key of 12 or 14 characters carries a time (HHMM or HHMMSS after the date); any other
    // length is read as the date at midnight.
    if (key.size() == 12 || key.size() == 14) {
        time = parseTimeKey(key.mid(8));
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

QTime parseTimeKey(const QString &key)
{
    QString text = key;
    // A four-digit key gets zero seconds, so "0930" becomes "093000" and gives 09:30:00.
    if (text.size() == 4)
        text += QLatin1String("00");
    // A key of any length other than 4 or 6 gives midnight, a valid time, rather than an invalid
    // one.
    if (text.size() != 6)
        return QTime(0, 0);
    const int hour = digits(text, 0, 2);
    const int minute = digits(text, 2, 2);
    const int second = digits(text, 4, 2);
    if (hour < 0 || minute < 0 || second < 0)
        return {};
    return QTime(hour, minute, second); // invalid when out of range
}

QString longTimeFormat()
{
    return withoutTimeZone(QLocale().timeFormat(QLocale::LongFormat));
}

QString formatDateTime(const QDateTime &moment)
{
    const QLocale locale;
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(local.time(), longTimeFormat());
}

QString formatDateTimeWithKey(const QDateTime &moment)
{
    return formatDateTime(moment) + QStringLiteral(" [") + dateTimeKey(moment) + QLatin1Char(']');
}

QString formatDateWithKey(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(" [") + dateKey(date) + QLatin1Char(']');
}

QString formatDateWithKey(const QDateTime &moment)
{
    return formatDateWithKey(moment.toLocalTime().date());
}

QString formatTimeOfDay(const QTime &time)
{
    // The program's settings decide between the locale's 12-hour time and a fixed 24-hour "HH:mm".
    if (programState().settings.clockUsesAmPm())
        return mediumTime(time);
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString formatTimeOfDay(const QDateTime &moment)
{
    return formatTimeOfDay(moment.toLocalTime().time());
}

QString formatTimeWithKey(const QTime &time)
{
    QString text = formatTimeOfDay(time);
    // The AM/PM text may already end in a space, so one is added only when missing, leaving
    // exactly one before the bracket.
    if (!text.endsWith(QLatin1Char(' ')))
        text += QLatin1Char(' ');
    return text + QLatin1Char('[') + timeKey(time) + QLatin1Char(']');
}

QString formatTimeWithKey(const QDateTime &moment)
{
    return formatTimeWithKey(moment.toLocalTime().time());
}

QString extractKey(const QString &text)
{
    const qsizetype p = text.lastIndexOf(QLatin1Char('['));
    // A text with no "[" or ending in "[" is returned whole; otherwise the last character is
    // dropped as the closing bracket: "x [1234]" gives p = 2 and mid(3, 4), "1234".
    if (p < 0 || p == text.size() - 1)
        return text;
    return text.mid(p + 1, text.size() - p - 2);
}

bool detectClockUsesAmPm()
{
    // The current time is formatted as mediumTime does; only a result holding the Latin letters
    // "AM" or "PM" counts as a 12-hour clock.
    const QString text = mediumTime(currentDateTime().time());
    return text.contains(QLatin1String("AM")) || text.contains(QLatin1String("PM"));
}
