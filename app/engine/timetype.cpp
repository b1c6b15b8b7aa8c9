// The schedule of a task, as values: cTimeType.

#include "app/engine/timetype.h"

#include "app/engine/taskblock.h"
#include "platform/clock.h"

#include <QStringList>

cTimeType::cTimeType()
{
    const QDateTime now = sw::platform::Clock::instance().now();
    m_startTime = now.toString(QStringLiteral("HH:mm"));
    m_startDate = now.toString(QStringLiteral("MM-dd-yyyy"));
}

// weekday maps Qt's day numbers, Monday (1) through Sunday (7), onto the seven flags; any other
// number reads as false.
bool cTimeType::weekday(int dayOfWeek) const
{
    switch (dayOfWeek) {
    case Qt::Monday:
        return m_monday;
    case Qt::Tuesday:
        return m_tuesday;
    case Qt::Wednesday:
        return m_wednesday;
    case Qt::Thursday:
        return m_thursday;
    case Qt::Friday:
        return m_friday;
    case Qt::Saturday:
        return m_saturday;
    case Qt::Sunday:
        return m_sunday;
    default:
        return false;
    }
}

// Mirrors weekday: a number outside Monday to Sunday changes no flag.
void cTimeType::setWeekday(int dayOfWeek, bool value)
{
    switch (dayOfWeek) {
    case Qt::Monday:
        m_monday = value;
        break;
    case Qt::Tuesday:
        m_tuesday = value;
        break;
    case Qt::Wednesday:
        m_wednesday = value;
        break;
    case Qt::Thursday:
        m_thursday = value;
        break;
    case Qt::Friday:
        m_friday = value;
        break;
    case Qt::Saturday:
        m_saturday = value;
        break;
    case Qt::Sunday:
        m_sunday = value;
        break;
    default:
        break;
    }
}

// The block written depends on the kind of schedule, and each kind writes only the fields it uses:
// a daily schedule writes no date and no weekdays, and a system-start schedule writes only its
// type.
QString cTimeType::toString() const
{
    using taskblock::Item;
    using taskblock::yesNo;
    // Computed once, although the system-start kind does not use it.
    const QString repeatText = yesNo(m_repeat);
    switch (m_timeType) {
    case scheduleOnce:
        return taskblock::writeGroup({{QStringLiteral("type"), QStringLiteral("once")},
                                      {QStringLiteral("date"), m_startDate},
                                      {QStringLiteral("time"), m_startTime},
                                      {QStringLiteral("repeat"), repeatText}});
    case scheduleAtStart:
        return taskblock::writeGroup({{QStringLiteral("type"), QStringLiteral("system_start")}});
    case scheduleDaily:
        return taskblock::writeGroup({{QStringLiteral("type"), QStringLiteral("daily")},
                                      {QStringLiteral("time"), m_startTime},
                                      {QStringLiteral("repeat"), repeatText}});
    case scheduleWeekly: {
        // The table's order fixes the order of the day keys. For example, with Friday and
        // Wednesday set, the output is days=(wed="yes", fri="yes"), with Monday's key first when
        // it is set.
        static const struct
        {
            int day;
            const char *key;
        } kDays[] = {{Qt::Monday, "mon"}, {Qt::Tuesday, "tue"},  {Qt::Wednesday, "wed"}, {Qt::Thursday, "thu"},
                     {Qt::Friday, "fri"}, {Qt::Saturday, "sat"}, {Qt::Sunday, "sun"}};
        QStringList days;
        for (const auto &d : kDays) {
            if (weekday(d.day))
                days << QString::fromLatin1(d.key) + QStringLiteral("=\"yes\"");
        }
        // With no weekday set, an empty string is passed as the days group instead of an empty
        // "days=()".
        const QString daysGroup =
            days.isEmpty() ? QString() : QStringLiteral("days=(") + days.join(QStringLiteral(", ")) + QLatin1Char(')');
        return taskblock::writeGroup({{QStringLiteral("type"), QStringLiteral("weekly")},
                                      {QStringLiteral("time"), m_startTime},
                                      {QStringLiteral("repeat"), repeatText}},
                                     daysGroup, 2);
    }
    // The interval is written as three separate counts (days, hours, minutes), and they are not
    // combined into a single total here.
    case scheduleInterval:
        return taskblock::writeGroup({{QStringLiteral("type"), QStringLiteral("interval")},
                                      {QStringLiteral("interval_days"), QString::number(m_days)},
                                      {QStringLiteral("hours"), QString::number(m_hours)},
                                      {QStringLiteral("minutes"), QString::number(m_minutes)},
                                      {QStringLiteral("repeat"), repeatText}});
    default:
        // Not one of the five kinds: the block carries no type, and a reader
        // keeps the type it had.
        return QString();
    }
}
