// The schedule of a task, as values: cTimeType.

#pragma once

#include <QString>

// The schedule of a task. Holds values only; the due test lives in cTaskTime.
class cTimeType
{
public:
    enum ScheduleType : qint32 {
        scheduleOnce = 0,
        scheduleAtStart = 1,
        scheduleDaily = 2,
        scheduleWeekly = 3,
        scheduleInterval = 4,
    };

    // Start time "hh:mm" and start date "mm-dd-yyyy" of the current moment,
    // without keys; the task editor replaces both with texts that carry them.
    cTimeType();

    qint32 timeType() const { return m_timeType; }
    void setTimeType(qint32 value) { m_timeType = value; }

    qint16 minutes() const { return m_minutes; }
    void setMinutes(qint16 value) { m_minutes = value; }

    qint16 hours() const { return m_hours; }
    void setHours(qint16 value) { m_hours = value; }

    qint32 days() const { return m_days; }
    void setDays(qint32 value) { m_days = value; }

    bool sunday() const { return m_sunday; }
    void setSunday(bool value) { m_sunday = value; }
    bool saturday() const { return m_saturday; }
    void setSaturday(bool value) { m_saturday = value; }
    bool friday() const { return m_friday; }
    void setFriday(bool value) { m_friday = value; }
    bool thursday() const { return m_thursday; }
    void setThursday(bool value) { m_thursday = value; }
    bool wednesday() const { return m_wednesday; }
    void setWednesday(bool value) { m_wednesday = value; }
    bool tuesday() const { return m_tuesday; }
    void setTuesday(bool value) { m_tuesday = value; }
    bool monday() const { return m_monday; }
    void setMonday(bool value) { m_monday = value; }

    // The switch of a weekday, 1 Monday ... 7 Sunday (Qt::DayOfWeek).
    bool weekday(int dayOfWeek) const;
    void setWeekday(int dayOfWeek, bool value);

    // Catch up a missed start the same day; for interval schedules, count
    // the interval from the last run instead of from the reference time.
    bool repeat() const { return m_repeat; }
    void setRepeat(bool value) { m_repeat = value; }

    // Display texts ending in their key in square brackets.
    QString startTime() const { return m_startTime; }
    void setStartTime(const QString &value) { m_startTime = value; }
    QString startDate() const { return m_startDate; }
    void setStartDate(const QString &value) { m_startDate = value; }

    // The schedule text inside the start_time line of the task block.
    QString toString() const;

private:
    qint32 m_timeType = scheduleOnce;
    qint16 m_minutes = 0;
    qint16 m_hours = 0;
    qint32 m_days = 0;
    bool m_sunday = false;
    bool m_saturday = false;
    bool m_friday = false;
    bool m_thursday = false;
    bool m_wednesday = false;
    bool m_tuesday = false;
    bool m_monday = false;
    bool m_repeat = true;
    QString m_startTime;
    QString m_startDate;
};
