// The date picker's plain routines: the month grid, the panel's place, date
// texts.

#include "controls/themed/datepickercore.h"

#include <QRegularExpression>
#include <QStringList>

namespace tessellink::datepicker {

namespace {

// Weekday with Sunday as 1 .. Saturday as 7.
int sundayBased(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

QChar dateSeparator(const QLocale &locale)
{
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace())
            return c;
    }
    return QLatin1Char('/');
}

QChar timeSeparator(const QLocale &locale)
{
    for (const QChar c : locale.timeFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace())
            return c;
    }
    return QLatin1Char(':');
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The order of day, month and year in the locale's short date: "dmy",
// "mdy" or "ymd".
QString fieldOrder(const QLocale &locale)
{
    QString order;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        const QChar f = c.toLower();
        if ((f == QLatin1Char('d') || f == QLatin1Char('m') || f == QLatin1Char('y')) && !order.contains(f))
            order.append(f);
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

int monthByName(const QString &token, const QLocale &locale)
{
    QString name = token.toLower();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        return 0;
    for (int m = 1; m <= 12; ++m) {
        for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
            QString candidate = locale.monthName(m, type).toLower();
            while (candidate.endsWith(QLatin1Char('.')))
                candidate.chop(1);
            if (candidate == name)
                return m;
        }
    }
    return 0;
}

int fullYear(const QString &digits)
{
    const int value = digits.toInt();
    if (digits.size() <= 2)
        return value < 30 ? 2000 + value : 1900 + value;
    return value;
}

// One placeholder's text for a run of `run` letters.
QString clockField(int value, qsizetype run)
{
    return run == 1 ? QString::number(value) : twoDigits(value);
}

QString dayToken(const QDate &date, qsizetype run, const QLocale &locale)
{
    if (run <= 2)
        return clockField(date.day(), run);
    if (run == 3)
        return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    if (run == 4)
        return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    return locale.toString(date, run == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
}

// "m" and "mm" just after an hour are its minutes, otherwise the month.
QString monthToken(const QDateTime &dateTime, qsizetype run, bool afterHour, const QLocale &locale)
{
    if (afterHour && run <= 2)
        return clockField(dateTime.time().minute(), run);
    const int month = dateTime.date().month();
    if (run <= 2)
        return clockField(month, run);
    return locale.monthName(month, run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
}

// "y" is the day of the year, "yy" the year's last two digits.
QString yearToken(const QDate &date, qsizetype run)
{
    if (run == 1)
        return QString::number(date.dayOfYear());
    if (run == 2)
        return twoDigits(date.year() % 100);
    return QString::number(date.year());
}

// Appends the text of a run of one placeholder letter; false where the
// letter (or its run) is no placeholder. afterHour tells whether the last
// placeholder was an hour.
bool appendToken(QString &out, QChar lower, qsizetype run, const QDateTime &dateTime, int firstDay,
                 const QLocale &locale, bool &afterHour)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    switch (lower.unicode()) {
    case u'd':
        out += dayToken(date, run, locale);
        afterHour = false;
        return true;
    case u'm':
        out += monthToken(dateTime, run, afterHour, locale);
        afterHour = false;
        return true;
    case u'y':
        out += yearToken(date, run);
        afterHour = false;
        return true;
    case u'h':
        out += clockField(time.hour(), run);
        afterHour = true;
        return true;
    case u'n':
        out += clockField(time.minute(), run);
        return true;
    case u's':
        out += clockField(time.second(), run);
        return true;
    case u'w':
        if (run != 1)
            return false;
        out += QString::number(weekdayFrom(date, firstDay));
        return true;
    default:
        return false;
    }
}

// A quoted text, or the character after a backslash, stands for itself:
// appends it and returns the index after it; -1 where neither starts at i.
qsizetype appendEscaped(QString &out, const QString &pattern, qsizetype i)
{
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('"')) {
        const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
        const qsizetype stop = end < 0 ? pattern.size() : end;
        out += pattern.mid(i + 1, stop - i - 1);
        return stop + 1;
    }
    if (c == QLatin1Char('\\')) {
        if (i + 1 < pattern.size())
            out += pattern.at(i + 1);
        return i + 2;
    }
    return -1;
}

// A trailing "h:mm" or "h:mm:ss" is the time and is cut off the text;
// midnight without one; nullopt for a time that does not exist.
std::optional<QTime> takeTime(QString &rest)
{
    static const QRegularExpression timePart(QStringLiteral("(?:^|\\s)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch timeMatch = timePart.match(rest);
    if (!timeMatch.hasMatch())
        return QTime(0, 0);
    const int hour = timeMatch.captured(1).toInt();
    const int minute = timeMatch.captured(2).toInt();
    const int second = timeMatch.captured(3).isEmpty() ? 0 : timeMatch.captured(3).toInt();
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    rest = rest.left(timeMatch.capturedStart()).trimmed();
    return time;
}

// The date's words: two or three, of which at most one is a month's name
// and the others numbers of up to four digits.
struct DateTokens
{
    int month = 0; // by name; 0: none
    QStringList numbers;
};

std::optional<DateTokens> readDateTokens(const QString &rest, const QLocale &locale)
{
    static const QRegularExpression separators(QStringLiteral("[\\s./,\\-]+"));
    const QStringList tokens = rest.split(separators, Qt::SkipEmptyParts);
    if (tokens.size() < 2 || tokens.size() > 3)
        return std::nullopt;
    DateTokens read;
    for (const QString &token : tokens) {
        bool numeric = false;
        token.toInt(&numeric);
        if (numeric && token.size() <= 4) {
            read.numbers.append(token);
            continue;
        }
        if (read.month != 0)
            return std::nullopt;
        read.month = monthByName(token, locale);
        if (read.month == 0)
            return std::nullopt;
    }
    return read;
}

// Day, month and year from the words (the year stays this year's where no
// word gives it): beside a month's name the numbers are the day and the
// year, the year first when it has four digits; three numbers led by four
// digits are year, month, day; other numbers follow the locale's order.
bool assignDateFields(const DateTokens &read, const QLocale &locale, int &day, int &month, int &year)
{
    const QStringList &numbers = read.numbers;
    month = read.month;
    if (month != 0) {
        if (numbers.isEmpty())
            return false;
        if (numbers.size() == 2 && numbers.at(0).size() == 4) {
            year = fullYear(numbers.at(0));
            day = numbers.at(1).toInt();
        } else {
            day = numbers.at(0).toInt();
            if (numbers.size() == 2)
                year = fullYear(numbers.at(1));
        }
        return true;
    }
    if (numbers.size() == 3 && numbers.at(0).size() == 4) {
        year = fullYear(numbers.at(0));
        month = numbers.at(1).toInt();
        day = numbers.at(2).toInt();
        return true;
    }
    int n = 0;
    for (const QChar field : fieldOrder(locale)) {
        if (field == QLatin1Char('y')) {
            if (numbers.size() == 3)
                year = fullYear(numbers.at(n++));
            continue;
        }
        if (n >= numbers.size())
            return false;
        const int value = numbers.at(n++).toInt();
        if (field == QLatin1Char('d'))
            day = value;
        else
            month = value;
    }
    return true;
}

} // namespace

int weekdayFrom(const QDate &date, int firstDay)
{
    return (sundayBased(date) - firstDay + 7) % 7 + 1;
}

int systemFirstDay(const QLocale &locale)
{
    // Qt::DayOfWeek counts Monday 1 .. Sunday 7.
    return int(locale.firstDayOfWeek()) % 7 + 1;
}

MonthGrid BuildMonth(const QDate &month, int firstDay, const QDate &today, const QDate &highlight,
                     const MonthGrid &previous)
{
    MonthGrid grid;
    grid.selCol = previous.selCol;
    grid.selRow = previous.selRow;
    const QDate first(month.year(), month.month(), 1);
    const int p = weekdayFrom(first, firstDay);
    const int lastOfPrevious = first.addDays(-1).day();
    const int days = first.daysInMonth();
    int start = lastOfPrevious - p + 2;
    const bool thisMonth = today.year() == month.year() && today.month() == month.month();
    const int t = today.day();
    const int h = highlight.isValid() ? highlight.day() : 0;

    auto monthDay = [&](int col, int row, int n) {
        DayCell &c = grid.dayGrid[size_t(col)][size_t(row)];
        c.dayText = QString::number(n);
        c.otherMonth = false;
        c.isToday = thisMonth && n == t;
        if (n == h) {
            grid.selCol = col;
            grid.selRow = row;
        }
    };
    auto otherDay = [&](int col, int row, int n) {
        DayCell &c = grid.dayGrid[size_t(col)][size_t(row)];
        c.dayText = QString::number(n);
        c.otherMonth = true;
        c.isToday = false;
    };

    int placed = 0; // the last day of the month placed so far
    if (p == 1) {
        start -= 7;
        for (int col = 0; col < 7; ++col)
            otherDay(col, 0, start + col);
    } else {
        for (int col = 0; col <= p - 2; ++col)
            otherDay(col, 0, start + col);
        for (int col = p - 1; col < 7; ++col)
            monthDay(col, 0, ++placed);
    }
    for (int row = 1; row <= 3; ++row) {
        for (int col = 0; col < 7; ++col)
            monthDay(col, row, ++placed);
    }
    int lastRow = 0;
    int r = 0;
    int next = 0;
    if (placed + 7 <= days) {
        for (int col = 0; col < 7; ++col)
            monthDay(col, 4, ++placed);
        r = days - placed - 1;
        lastRow = 5;
    } else {
        r = days - placed - 1;
        lastRow = 4;
    }
    for (int col = 0; col < 7; ++col) {
        if (col <= r)
            monthDay(col, lastRow, ++placed);
        else
            otherDay(col, lastRow, ++next);
    }
    if (lastRow == 4) {
        for (int col = 0; col < 7; ++col)
            otherDay(col, 5, ++next);
    }
    if (r == -1) {
        grid.lastCol = 6;
        grid.lastRow = lastRow - 1;
    } else {
        grid.lastCol = r;
        grid.lastRow = lastRow;
    }
    return grid;
}

QPoint placePopup(const QRect &control, const QSize &panel, const QRect &area)
{
    const int minX = area.left();
    const int minY = area.top();
    const int maxX = area.left() + area.width();
    const int maxY = area.top() + area.height();
    int x = control.left();
    int y = control.top() + control.height();
    if (x + panel.width() > maxX)
        x = maxX - panel.width();
    if (y + panel.height() > maxY)
        y = control.top() - panel.height();
    if (x < minX)
        x = minX;
    if (y < minY)
        y = minY;
    return QPoint(x, y);
}

QString formatDate(const QDateTime &dateTime, const QString &pattern, int firstDay, const QLocale &locale)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const QString named = pattern.trimmed().toLower();
    if (named == QLatin1String("short date"))
        return locale.toString(date, QLocale::ShortFormat);
    if (named == QLatin1String("long date"))
        return locale.toString(date, QLocale::LongFormat);
    if (named == QLatin1String("medium date"))
        return formatDate(dateTime, QStringLiteral("dd-mmm-yy"), firstDay, locale);
    if (named == QLatin1String("general date") || named.isEmpty()) {
        QString text = locale.toString(date, QLocale::ShortFormat);
        if (time.isValid() && time != QTime(0, 0))
            text += QLatin1Char(' ') + locale.toString(time, QLocale::LongFormat);
        return text;
    }

    // Placeholders go by runs of one letter; "/" and ":" are the locale's
    // separators; anything else stands for itself.
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const qsizetype escaped = appendEscaped(out, pattern, i);
        if (escaped >= 0) {
            i = escaped;
            continue;
        }
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower)
            ++run;
        if (appendToken(out, lower, run, dateTime, firstDay, locale, afterHour)) {
            i += run;
            continue;
        }
        if (c == QLatin1Char('/'))
            out += dateSeparator(locale);
        else if (c == QLatin1Char(':'))
            out += timeSeparator(locale);
        else
            out += c;
        ++i;
    }
    return out;
}

std::optional<QDateTime> parseDate(const QString &text, const QDate &today, const QLocale &locale)
{
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    const std::optional<QTime> time = takeTime(rest);
    if (!time)
        return std::nullopt;
    const std::optional<DateTokens> read = readDateTokens(rest, locale);
    if (!read)
        return std::nullopt;
    int day = 0;
    int month = 0;
    int year = today.year();
    if (!assignDateFields(*read, locale, day, month, year))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 100)
        return std::nullopt;
    return QDateTime(date, *time);
}

} // namespace tessellink::datepicker
