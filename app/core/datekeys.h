// Date keys and the date texts shown from them.

#pragma once

// Date keys and date texts. Keys are digit texts in local time that sort in
// time order: a date key YYYYMMDD, a time key hhnnss (24-hour clock) and a
// date-time key YYYYMMDDhhnnss. Display texts use the default locale
// (QLocale()); a text that is read back carries its key in square brackets at
// its end, and readers take the key, never the display text.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The current local time from the program's one clock.
QDateTime currentDateTime();

// The year without leading zeros, then month and day with two digits each.
QString dateKey(const QDate &date);
QString dateKey(const QDateTime &moment);
// Hour, minute and second with two digits each.
QString timeKey(const QTime &time);
QString timeKey(const QDateTime &moment);
// dateKey followed by timeKey.
QString dateTimeKey(const QDateTime &moment);

// A date-time key back into local time: 8 digits give the day at midnight,
// 12 digits add hour and minute, 14 digits hour, minute and second; any other
// length from 8 on gives the day at midnight. A text that is no key (fewer
// than 8 characters, anything but digits in the parts read, a month, day,
// hour, minute or second out of range) gives an invalid QDateTime. The year is
// taken as written: "0026" is the year 26, never 1926 or 2026.
QDateTime parseDateTimeKey(const QString &key);

// A time key back into a time of day: 6 digits hhnnss, or 4 digits hhnn with
// seconds 0; any other length gives midnight. Digits out of range or other
// characters in a text of 4 or 6 characters give an invalid QTime.
QTime parseTimeKey(const QString &key);

// Short date, " ", long time (without a time-zone name).
QString formatDateTime(const QDateTime &moment);
// Short date, " ", long time, " [", date-time key, "]".
QString formatDateTimeWithKey(const QDateTime &moment);
// Short date, " [", date key, "]".
QString formatDateWithKey(const QDate &date);
QString formatDateWithKey(const QDateTime &moment);
// formatTimeOfDay, one space, "[", time key, "]".
QString formatTimeWithKey(const QTime &time);
QString formatTimeWithKey(const QDateTime &moment);
// With clockUsesAmPm: the locale's 12-hour time with its AM/PM designator;
// otherwise "hh:mm" on a 24-hour clock.
QString formatTimeOfDay(const QTime &time);
QString formatTimeOfDay(const QDateTime &moment);

// The text inside the last "[" and the text's last character; the text
// unchanged when it holds no "[" or ends with it.
QString extractKey(const QString &text);

// True when the default locale shows times with an AM/PM designator: the
// current time in its 12-hour (medium) time style contains "AM" or "PM".
// The start-up code stores the answer in clockUsesAmPm; everyone else reads it there.
bool detectClockUsesAmPm();

// The locale's long time format without its time-zone name.
QString longTimeFormat();
