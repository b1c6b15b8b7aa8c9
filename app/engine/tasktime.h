// The run-time schedule state of one scheduled task: cTaskTime.

#pragma once

#include "app/engine/timetype.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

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

    // 14-digit date-and-time key of the last run's start, or empty. A key of
    // the current moment (a run starting now) is also taken as a point on the
    // elapsed clock, which is what intervals count from.
    QString lastRun() const { return m_lastRun; }
    void setLastRun(const QString &value);

    // Switching a task off drops a start it waits for; switching it on again
    // does not make up starts that passed while it was off.
    bool Active() const { return m_active; }
    void setActive(bool value);

    // 1 may still run today, 2 has run today or is not scheduled today,
    // 0 only before the first checkActive.
    qint32 State() const { return m_state; }

    bool showMessage() const { return m_showMessage; }
    void setShowMessage(bool value) { m_showMessage = value; }

    // Reference date-and-time key of interval schedules; taken as a point on
    // the elapsed clock when it is set.
    QString creationDate() const { return m_creationDate; }
    void setCreationDate(const QString &value);

    // The task's own schedule, shared by reference; setting it runs
    // checkActive. A start held back (holdIfDue) stays owed under the new
    // schedule.
    std::shared_ptr<cTimeType> taskTime() const { return m_taskTime; }
    void setTaskTime(const std::shared_ptr<cTimeType> &value);

    QString Filename() const { return m_filename; }
    void setFilename(const QString &value) { m_filename = value; }

    // The due test: stateDue (and the run recorded in lastRun) or stateNotDue.
    // A start that came while the task was held back (holdIfDue) stays due
    // until it is answered here.
    Q_INVOKABLE qint32 checkState();
    // The daily test: may the task still run today. A task that waits for a
    // held-back start may.
    Q_INVOKABLE void checkActive();
    // What checkActive would answer now, without changing State: the task
    // may still run today. The scheduler asks it on a new day whose re-arm
    // waits, so that a start of that day is held like any other.
    bool wouldArm();
    // The scheduler cannot start anything now: when the task is due, it is
    // kept due until a later checkState, and true is returned. Nothing is
    // recorded as run.
    Q_INVOKABLE bool holdIfDue();
    // A due start is being held back.
    bool isWaiting() const { return m_waiting; }
    // The run that checkState let start has started or was refused; a later
    // lastRun stamp is a run of its own.
    void scheduledStartEnded() { m_runStarting = false; }
    // The run stamped last never finished because the program ended during
    // it: it is no run. The task is put back as it was before that run's
    // start (its last run, and the start it answered, which is owed again);
    // nothing when no run was stamped since.
    void runCutShort();
    Q_INVOKABLE void mark() { m_state = stateDone; }
    // Why the schedule can never let the task run, whatever the day: an
    // interval under a minute (0 or negative) or of more minutes than 32
    // bits hold, a weekly schedule without a day. A hand-edited or damaged
    // task file can hold these; the wizard saves none of them.
    enum class NeverRuns {
        no,
        intervalTooShort,
        intervalTooLong,
        noWeekday,
    };
    NeverRuns neverRuns() const;
    // A summary for diagnosis.
    Q_INVOKABLE QString toString() const;

private:
    // The answer of the due test: due, and the day whose start it is.
    struct Due
    {
        bool due = false;
        QDate day;
    };
    // The current moment as read once per call: the local time and the
    // minute on the elapsed time line.
    struct Moment
    {
        QDateTime local;
        qint64 elapsedMinute = 0;
        qint64 elapsedMs = 0; // on the elapsed time line
        qint64 wallMs = 0;    // the wall clock, counted without time-zone shifts
    };

    static int todayTag(const QDateTime &now);
    qint32 armedState();
    void updateIntervalMinutes();
    static std::optional<QDate> windowStartDay(const QString &startHhmm, const QDateTime &now);
    bool intervalDueLaterToday(const Moment &now) const;

    // The local time now and where now lies on the elapsed time line (in ms).
    std::pair<QDateTime, qint64> readClock() const;
    Moment currentMoment() const;
    std::optional<qint64> elapsedMsOfKey(const QString &key) const;
    std::optional<qint64> elapsedMinutesSinceLastRun(const Moment &now) const;
    std::optional<qint64> elapsedMinutesSinceCreation(const Moment &now) const;
    bool passedSinceLastLook(const QDate &day, const QString &startHhmm, const QDateTime &now) const;
    bool wallClockJumped(const Moment &now) const;
    bool passedByJump(const QDate &day, const QString &startHhmm, const Moment &now) const;
    bool servedFor(const QDate &day) const;
    bool scheduledOn(const QDate &day) const;
    qint32 stateForToday(const QDateTime &now) const;
    Due dueTest(const Moment &now) const;
    // The steps of dueTest by the kind of schedule; `result.day` comes in as today.
    void dueOnce(const QString &startHhmm, const Moment &moment, Due &result) const;
    void dueOnDays(const QString &startHhmm, const Moment &moment, Due &result) const;
    bool intervalDue(const Moment &moment) const;
    void lookedAt(const Moment &now);
    void watchFromNow();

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

    // The elapsed time line: a point on the local clock and on the elapsed
    // clock taken together when the object is first read, so that moments
    // can be measured in elapsed time from then on.
    mutable std::optional<std::pair<qint64, qint64>> m_anchor; // UTC ms, elapsed ms
    // Where the last run and the reference moment lie on the elapsed time
    // line (in ms); none for a text that is no key.
    std::optional<qint64> m_lastRunElapsedMs;
    std::optional<qint64> m_creationElapsedMs;
    // The day whose start the last scheduled run answered; invalid when
    // lastRun was set from outside (then the day of lastRun counts).
    QDate m_servedDay;
    bool m_runStarting = false;
    // What the last run's start changed, kept so that a run the program's
    // end cut short can be taken back.
    struct BeforeRun
    {
        QString lastRun;
        std::optional<qint64> lastRunElapsedMs;
        QDate servedDay;
        qint32 state = 0;
        bool waiting = false;
        QDate waitingDay;
    };
    std::optional<BeforeRun> m_beforeRun;
    BeforeRun beforeRun() const;
    // When the due test last looked: the wall-clock minute (counted without
    // time-zone shifts) and the minute on the elapsed time line, and both in
    // milliseconds. Starts that fall between two looks have passed while the
    // program was running, or while it stood still (paused, or the machine
    // in standby), or the wall clock jumped over them.
    std::optional<qint64> m_lastLookWallMinute;
    std::optional<qint64> m_lastLookElapsedMinute;
    std::optional<qint64> m_lastLookWallMs;
    std::optional<qint64> m_lastLookElapsedMs;
    // A start was due while the scheduler was held back.
    bool m_waiting = false;
    QDate m_waitingDay;
};

Q_DECLARE_METATYPE(std::shared_ptr<cTimeType>)

// The schedule objects of the scheduled tasks, keyed by the task file's path
// and visited by position in the order in which they were added. Keys are
// compared exactly (paths are case-sensitive here). The task list
// (app/engine/tasklist.h) holds the program's.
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
