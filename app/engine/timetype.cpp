#include "app/engine/timetype.h"

#include "platform/clock.h"

cTimeType::cTimeType()
{
    const QDateTime now = sw::platform::Clock::instance().now();
    m_startTime = now.toString(QStringLiteral("HH:mm"));
    m_startDate = now.toString(QStringLiteral("MM-dd-yyyy"));
}

bool cTimeType::weekday(int dayOfWeek) const
{
    switch (dayOfWeek) {
    case Qt::Monday: return m_monday;
    case Qt::Tuesday: return m_tuesday;
    case Qt::Wednesday: return m_wednesday;
    case Qt::Thursday: return m_thursday;
    case Qt::Friday: return m_friday;
    case Qt::Saturday: return m_saturday;
    case Qt::Sunday: return m_sunday;
    default: return false;
    }
}

void cTimeType::setWeekday(int dayOfWeek, bool value)
{
    switch (dayOfWeek) {
    case Qt::Monday: m_monday = value; break;
    case Qt::Tuesday: m_tuesday = value; break;
    case Qt::Wednesday: m_wednesday = value; break;
    case Qt::Thursday: m_thursday = value; break;
    case Qt::Friday: m_friday = value; break;
    case Qt::Saturday: m_saturday = value; break;
    case Qt::Sunday: m_sunday = value; break;
    default: break;
    }
}

QString cTimeType::toString() const
{
    return QString(); // TODO
}
