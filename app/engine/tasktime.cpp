#include "app/engine/tasktime.h"

cTaskTime::cTaskTime(QObject *parent) : QObject(parent) {}

void cTaskTime::setTaskTime(const std::shared_ptr<cTimeType> &value)
{
    m_taskTime = value;
    checkActive();
}

qint32 cTaskTime::checkState() { return stateNotDue; }
void cTaskTime::checkActive() {}
QString cTaskTime::toString() const { return QString(); }
int cTaskTime::todayTag(const QDateTime &now) { return now.date().dayOfWeek(); }
bool cTaskTime::updateIntervalMinutes() { return false; }
qint64 cTaskTime::minutesSince(const QString &, const QDateTime &) { return 0; }
QString cTaskTime::shiftMinute(const QString &, int) { return QString(); }
bool cTaskTime::inStartWindow(const QString &, const QDateTime &) { return false; }

bool cTaskTimes::add(const QString &key, const std::shared_ptr<cTaskTime> &item)
{
    if (indexOf(key) >= 0)
        return false;
    m_items.append({key, item});
    return true;
}

bool cTaskTimes::contains(const QString &key) const { return indexOf(key) >= 0; }

std::shared_ptr<cTaskTime> cTaskTimes::item(const QString &key) const
{
    const qint32 i = indexOf(key);
    return i >= 0 ? m_items.at(i).second : nullptr;
}

bool cTaskTimes::remove(const QString &key)
{
    const qint32 i = indexOf(key);
    if (i < 0)
        return false;
    m_items.removeAt(i);
    return true;
}

qint32 cTaskTimes::indexOf(const QString &key) const
{
    for (qint32 i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first == key)
            return i;
    }
    return -1;
}
