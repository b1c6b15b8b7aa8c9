#pragma once

#include "app/engine/timetype.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The run-time schedule state of one scheduled task. The main window, the
// start-up code and the task editor reach its members by name (properties
// and invokable methods), so these names are part of its interface.
class cTaskTime : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE setName)
    Q_PROPERTY(QString lastRun READ lastRun WRITE setLastRun)
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(qint32 State READ State)
    Q_PROPERTY(bool showMessage READ showMessage WRITE setShowMessage)
    Q_PROPERTY(QString creationDate READ creationDate WRITE setCreationDate)
    Q_PROPERTY(std::shared_ptr<cTimeType> taskTime READ taskTime WRITE setTaskTime)
    Q_PROPERTY(QString Filename READ Filename WRITE setFilename)

public:
    enum DueState : qint32 {
        stateNotDue = 0,
        stateWaiting = 1,
        stateDone = 2,
        stateDue = 3,
    };

    explicit cTaskTime(QObject *parent = nullptr);

    QString Name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }

    // 14-digit date-and-time key of the last run's start, or empty.
    QString lastRun() const { return m_lastRun; }
    void setLastRun(const QString &value) { m_lastRun = value; }

    bool Active() const { return m_active; }
    void setActive(bool value) { m_active = value; }

    // 1 may still run today, 2 has run today or is not scheduled today,
    // 0 only before the first checkActive.
    qint32 State() const { return m_state; }

    bool showMessage() const { return m_showMessage; }
    void setShowMessage(bool value) { m_showMessage = value; }

    // Reference date-and-time key of interval schedules.
    QString creationDate() const { return m_creationDate; }
    void setCreationDate(const QString &value) { m_creationDate = value; }

    // The task's own schedule, shared by reference; setting it runs checkActive.
    std::shared_ptr<cTimeType> taskTime() const { return m_taskTime; }
    void setTaskTime(const std::shared_ptr<cTimeType> &value);

    QString Filename() const { return m_filename; }
    void setFilename(const QString &value) { m_filename = value; }

    // The due test: stateDue (and the run recorded in lastRun) or stateNotDue.
    Q_INVOKABLE qint32 checkState();
    // The daily test: may the task still run today.
    Q_INVOKABLE void checkActive();
    Q_INVOKABLE void mark() { m_state = stateDone; }
    // A summary for diagnosis.
    Q_INVOKABLE QString toString() const;

private:
    static int todayTag(const QDateTime &now);
    void updateIntervalMinutes();
    static std::optional<qint64> minutesSince(const QString &key, const QDateTime &now);
    static QString shiftMinute(const QString &hhmm, int step);
    static bool inStartWindow(const QString &startHhmm, const QDateTime &now);
    bool intervalDueLaterToday(const QDateTime &now) const;

    QString m_name;
    QString m_lastRun;
    bool m_active = false;
    qint32 m_state = 0;
    bool m_showMessage = false;
    QString m_creationDate;
    std::shared_ptr<cTimeType> m_taskTime;
    QString m_filename;
    // The interval in minutes; 0 when the schedule's interval is unusable
    // (under a minute or too large), which is never due.
    qint64 m_intervalMinutes = 0;
    bool m_firstCheck = true;
};

Q_DECLARE_METATYPE(std::shared_ptr<cTimeType>)

// The schedule objects of the scheduled tasks, keyed by the task file's path
// and visited by position in the order in which they were added. Keys are
// compared exactly (paths are case-sensitive here).
class TaskTimeCollection
{
public:
    // False (and nothing added) when the key is already taken.
    bool add(const QString &key, std::shared_ptr<cTaskTime> item);
    // The entry under the key, or null when there is none.
    std::shared_ptr<cTaskTime> item(const QString &key) const;
    bool contains(const QString &key) const;
    // False when there was no such key.
    bool remove(const QString &key);
    int count() const { return int(m_keys.size()); }
    // By position, from 0; null / empty outside the range.
    std::shared_ptr<cTaskTime> at(int index) const;
    QString keyAt(int index) const;
    void clear();

private:
    QStringList m_keys;
    QList<std::shared_ptr<cTaskTime>> m_items;
};

// One schedule object per scheduled task, for the program's life. The task
// list fills it, the scheduler visits it, the shutdown releases it.
extern TaskTimeCollection taskTimes;
