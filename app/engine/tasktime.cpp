#include "app/engine/tasktime.h"

#include "app/core/datekeys.h"
#include "platform/clock.h"


namespace {

// Minutes in a day: intervals up to this long are never held back for a day.
constexpr qint64 kMinutesPerDay = 1440;

// The wall-clock minute of a local moment, counted on a calendar without
// time-zone shifts, so that keys and "now" compare minute for minute.
qint64 wallClockMinute(const QDateTime &moment)
{
    const QDateTime naive(moment.date(), QTime(moment.time().hour(), moment.time().minute()), Qt::UTC);
    return naive.toSecsSinceEpoch() / 60;
}

QString startTimeKey(const cTimeType &schedule)
{
    return extractKey(schedule.startTime()).left(4);
}

} // namespace

cTaskTime::cTaskTime(QObject *parent)
    : QObject(parent)
{
}

void cTaskTime::setTaskTime(const std::shared_ptr<cTimeType> &value)
{
    m_taskTime = value;
    checkActive();
}

int cTaskTime::todayTag(const QDateTime &now)
{
    return now.date().dayOfWeek();
}

void cTaskTime::updateIntervalMinutes()
{
    m_intervalMinutes = 0;
    if (!m_taskTime)
        return;
    const qint64 minutes = (qint64(m_taskTime->days()) * 24 + m_taskTime->hours()) * 60 + m_taskTime->minutes();
    // An interval under a minute cannot be counted in minutes: never due.
    if (minutes >= 1)
        m_intervalMinutes = minutes;
}

std::optional<qint64> cTaskTime::minutesSince(const QString &key, const QDateTime &now)
{
    // The key read by the rules of parseDateTimeKey, but as a wall-clock time:
    // a start that falls into the hour skipped at the change to summer time
    // is still a moment the day has passed.
    if (key.size() < 8)
        return std::nullopt;
    for (qsizetype i = 0; i < 8; ++i) {
        if (key.at(i) < QLatin1Char('0') || key.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    const QDate date(key.left(4).toInt(), key.mid(4, 2).toInt(), key.mid(6, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (key.size() == 12 || key.size() == 14) {
        time = parseTimeKey(key.mid(8));
        if (!time.isValid())
            return std::nullopt;
    }
    return wallClockMinute(now) - wallClockMinute(QDateTime(date, time, Qt::UTC));
}

QString cTaskTime::shiftMinute(const QString &hhmm, int step)
{
    int h = hhmm.left(2).toInt();
    int m = hhmm.mid(2, 2).toInt() + step;
    if (m > 59) {
        h += step;
        m -= 60;
    } else if (m < 0) {
        h += step;
        m += 60;
    }
    if (h < 0)
        h += 24;
    else if (h > 23)
        h -= 24;
    return QStringLiteral("%1%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

bool cTaskTime::inStartWindow(const QString &startHhmm, const QDateTime &now)
{
    const QString current = timeKey(now).left(4);
    return startHhmm == shiftMinute(current, -1) || startHhmm == current || startHhmm == shiftMinute(current, 1);
}

// Whether an interval schedule of more than a day still has a due minute
// between now and the end of today; an unknown answer counts as yes.
bool cTaskTime::intervalDueLaterToday(const QDateTime &now) const
{
    const qint64 interval = m_intervalMinutes;
    const qint64 leftToday = 1439 - (now.time().hour() * 60 + now.time().minute());
    qint64 untilDue = 0;
    if (m_taskTime->repeat()) {
        // Counted from the last run: due once interval minutes have passed.
        if (m_lastRun.isEmpty())
            return true;
        const std::optional<qint64> since = minutesSince(extractKey(m_lastRun), now);
        if (!since || *since < 0 || *since >= interval)
            return true;
        untilDue = interval - *since;
    } else {
        // Counted from the reference time: due at reference + k * interval.
        const std::optional<qint64> since = minutesSince(m_creationDate, now);
        if (!since)
            return false; // no reference: never due
        const qint64 past = ((*since % interval) + interval) % interval;
        untilDue = (interval - past) % interval;
    }
    return untilDue <= leftToday;
}

void cTaskTime::checkActive()
{
    const QDateTime now = sw::platform::Clock::instance().now();
    m_state = stateWaiting;
    if (!m_taskTime) {
        m_state = stateDone;
        m_firstCheck = false;
        return;
    }
    switch (m_taskTime->timeType()) {
    case cTimeType::scheduleOnce:
        if (extractKey(m_taskTime->startDate()) != dateKey(now))
            m_state = stateDone;
        break;
    case cTimeType::scheduleAtStart:
        if (!m_firstCheck)
            m_state = stateDone;
        break;
    case cTimeType::scheduleDaily:
        break;
    case cTimeType::scheduleWeekly:
        if (!m_taskTime->weekday(todayTag(now)))
            m_state = stateDone;
        break;
    case cTimeType::scheduleInterval:
        updateIntervalMinutes();
        if (m_intervalMinutes < 1)
            m_state = stateDone;
        else if (m_intervalMinutes > kMinutesPerDay && !intervalDueLaterToday(now))
            m_state = stateDone;
        break;
    default:
        m_state = stateDone;
        break;
    }
    m_firstCheck = false;
}

qint32 cTaskTime::checkState()
{
    if (!m_taskTime)
        return stateNotDue;
    const QDateTime now = sw::platform::Clock::instance().now();
    const QString today = dateKey(now);
    const QString lastRunKey = extractKey(m_lastRun);
    const QString startHhmm = startTimeKey(*m_taskTime);
    const qint32 type = m_taskTime->timeType();
    bool due = false;

    switch (type) {
    case cTimeType::scheduleOnce:
        if (!m_lastRun.isEmpty())
            break; // a once task runs only once
        if (m_taskTime->repeat()) {
            const QString start = extractKey(m_taskTime->startDate()) + startHhmm + QStringLiteral("00");
            const std::optional<qint64> since = start.size() == 14 ? minutesSince(start, now) : std::nullopt;
            due = since && *since >= 0;
        } else {
            due = extractKey(m_taskTime->startDate()) == today && inStartWindow(startHhmm, now);
        }
        break;
    case cTimeType::scheduleAtStart:
        due = true;
        break;
    case cTimeType::scheduleDaily:
    case cTimeType::scheduleWeekly:
        if (lastRunKey.left(8) == today)
            break; // has run today
        if (m_taskTime->repeat()) {
            const QString start = today + startHhmm + QStringLiteral("00");
            const std::optional<qint64> since = start.size() == 14 ? minutesSince(start, now) : std::nullopt;
            due = since && *since >= 0;
        } else {
            due = inStartWindow(startHhmm, now);
        }
        break;
    case cTimeType::scheduleInterval:
        updateIntervalMinutes();
        if (m_intervalMinutes < 1)
            break;
        if (m_taskTime->repeat()) {
            if (m_lastRun.isEmpty()) {
                due = true;
            } else {
                // A last run that is no key counts as no run at all.
                const std::optional<qint64> since = minutesSince(lastRunKey, now);
                due = !since || qAbs(*since) >= m_intervalMinutes;
            }
        } else {
            const std::optional<qint64> since = minutesSince(m_creationDate, now);
            due = since && *since % m_intervalMinutes == 0;
        }
        break;
    default:
        break;
    }

    if (!due)
        return stateNotDue;
    if (type != cTimeType::scheduleInterval)
        m_state = stateDone;
    m_lastRun = dateTimeKey(now);
    return stateDue;
}

QString cTaskTime::toString() const
{
    const QString crLf = QStringLiteral("\r\n");
    return m_filename + crLf + m_creationDate + crLf + (m_active ? QStringLiteral("True") : QStringLiteral("False"))
           + crLf + (m_taskTime ? m_taskTime->toString() : QString());
}

TaskTimeCollection taskTimes;

bool TaskTimeCollection::add(const QString &key, std::shared_ptr<cTaskTime> item)
{
    if (m_keys.contains(key))
        return false;
    m_keys.append(key);
    m_items.append(std::move(item));
    return true;
}

std::shared_ptr<cTaskTime> TaskTimeCollection::item(const QString &key) const
{
    const qsizetype index = m_keys.indexOf(key);
    return index < 0 ? nullptr : m_items.at(index);
}

bool TaskTimeCollection::contains(const QString &key) const
{
    return m_keys.contains(key);
}

bool TaskTimeCollection::remove(const QString &key)
{
    const qsizetype index = m_keys.indexOf(key);
    if (index < 0)
        return false;
    m_keys.removeAt(index);
    m_items.removeAt(index);
    return true;
}

std::shared_ptr<cTaskTime> TaskTimeCollection::at(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QString TaskTimeCollection::keyAt(int index) const
{
    return index >= 0 && index < m_keys.size() ? m_keys.at(index) : QString();
}

void TaskTimeCollection::clear()
{
    m_keys.clear();
    m_items.clear();
}
