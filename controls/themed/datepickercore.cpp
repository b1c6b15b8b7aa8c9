#include "datepickercore.h"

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

    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size())
                out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower)
            ++run;
        bool token = true;
        if (lower == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += twoDigits(date.day());
            else if (run == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 5)
                out += locale.toString(date, QLocale::ShortFormat);
            else
                out += locale.toString(date, QLocale::LongFormat);
            afterHour = false;
        } else if (lower == QLatin1Char('m')) {
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += twoDigits(date.month());
            else if (run == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                out += locale.monthName(date.month(), QLocale::LongFormat);
            afterHour = false;
        } else if (lower == QLatin1Char('y')) {
            if (run == 1)
                out += QString::number(date.dayOfYear());
            else if (run == 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.year());
            afterHour = false;
        } else if (lower == QLatin1Char('h')) {
            out += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
            afterHour = true;
        } else if (lower == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
        } else if (lower == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
        } else if (lower == QLatin1Char('w') && run == 1) {
            out += QString::number(weekdayFrom(date, firstDay));
        } else {
            token = false;
        }
        if (token) {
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

    QTime time(0, 0);
    static const QRegularExpression timePart(QStringLiteral("(?:^|\\s)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch timeMatch = timePart.match(rest);
    if (timeMatch.hasMatch()) {
        const int hour = timeMatch.captured(1).toInt();
        const int minute = timeMatch.captured(2).toInt();
        const int second = timeMatch.captured(3).isEmpty() ? 0 : timeMatch.captured(3).toInt();
        time = QTime(hour, minute, second);
        if (!time.isValid())
            return std::nullopt;
        rest = rest.left(timeMatch.capturedStart()).trimmed();
    }

    static const QRegularExpression separators(QStringLiteral("[\\s./,\\-]+"));
    const QStringList tokens = rest.split(separators, Qt::SkipEmptyParts);
    if (tokens.size() < 2 || tokens.size() > 3)
        return std::nullopt;

    int day = 0;
    int month = 0;
    int year = today.year();
    QStringList numbers;
    for (const QString &token : tokens) {
        bool numeric = false;
        token.toInt(&numeric);
        if (numeric && token.size() <= 4) {
            numbers.append(token);
            continue;
        }
        if (month != 0)
            return std::nullopt;
        month = monthByName(token, locale);
        if (month == 0)
            return std::nullopt;
    }

    if (month != 0) {
        // A month by name: the numbers are the day and the year, the year
        // first when it has four digits.
        if (numbers.isEmpty())
            return std::nullopt;
        if (numbers.size() == 2 && numbers.at(0).size() == 4) {
            year = fullYear(numbers.at(0));
            day = numbers.at(1).toInt();
        } else {
            day = numbers.at(0).toInt();
            if (numbers.size() == 2)
                year = fullYear(numbers.at(1));
        }
    } else if (numbers.size() == 3 && numbers.at(0).size() == 4) {
        year = fullYear(numbers.at(0));
        month = numbers.at(1).toInt();
        day = numbers.at(2).toInt();
    } else {
        const QString order = fieldOrder(locale);
        int n = 0;
        for (const QChar field : order) {
            if (field == QLatin1Char('y')) {
                if (numbers.size() == 3)
                    year = fullYear(numbers.at(n++));
                continue;
            }
            if (n >= numbers.size())
                return std::nullopt;
            const int value = numbers.at(n++).toInt();
            if (field == QLatin1Char('d'))
                day = value;
            else
                month = value;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 100)
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace tessellink::datepicker
