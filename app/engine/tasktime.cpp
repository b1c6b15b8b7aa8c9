// The run-time schedule state of one scheduled task: cTaskTime.

#include "app/engine/tasktime.h"

#include "app/core/datekeys.h"
#include "platform/clock.h"

#include <limits>


namespace {

// Minutes in a day: intervals up to this long are never held back for a day.
constexpr qint64 kMinutesPerDay = 1440;
// The start window: the start's minute and the two after it. The scheduler
// ticks once a minute and a tick may come late, so a window of three minutes
// always holds a tick; it never opens before the start.
constexpr qint64 kWindowMinutes = 3;
constexpr qint64 kMsPerMinute = 60000;
// The longest interval in minutes: what 32 bits hold.
constexpr qint64 kLongestInterval = std::numeric_limits<qint32>::max();

// The interval of a schedule in minutes, without overflow.
qint64 intervalMinutesOf(const cTimeType &schedule)
{
    return (qint64(schedule.days()) * 24 + schedule.hours()) * 60 + schedule.minutes();
}

// Division that rounds towards minus infinity, so that moments before the
// epoch of a count still fall into the right minute.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The wall-clock minute of a local moment, counted on a calendar without
// time-zone shifts, so that keys and "now" compare minute for minute.
qint64 wallClockMinute(const QDateTime &moment)
{
    const QDateTime naive(moment.date(), QTime(moment.time().hour(), moment.time().minute()), Qt::UTC);
    return naive.toSecsSinceEpoch() / 60;
}

// The wall-clock minute of the start hh:mm on `day`; none when the text is
// no start time.
std::optional<qint64> startWallMinute(const QDate &day, const QString &startHhmm)
{
    if (startHhmm.size() != 4 || !day.isValid())
        return std::nullopt;
    const QTime time = parseTimeKey(startHhmm);
    if (!time.isValid())
        return std::nullopt;
    return wallClockMinute(QDateTime(day, time, Qt::UTC));
}

// Whether the start hh:mm of `day` has come by now, on the wall clock: a
// start that falls into the hour skipped at the change to summer time is
// still a moment the day has passed.
bool startHasCome(const QDate &day, const QString &startHhmm, const QDateTime &now)
{
    const auto start = startWallMinute(day, startHhmm);
    return start && wallClockMinute(now) >= *start;
}

// Whether the wall-clock `minute` lies in the window of the start hh:mm of
// `day`.
bool inStartWindow(qint64 minute, const QDate &day, const QString &startHhmm)
{
    const auto start = startWallMinute(day, startHhmm);
    return start && minute >= *start && minute - *start < kWindowMinutes;
}

QString startTimeKey(const cTimeType &schedule)
{
    return extractKey(schedule.startTime()).left(4);
}

// The local date and time of a key read by the rules of parseDateTimeKey (14
// or 12 digits give date and time, other lengths of at least 8 digits the
// date at midnight); nothing when it is no key.
std::optional<std::pair<QDate, QTime>> keyMoment(const QString &key)
{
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
    return std::make_pair(date, time);
}

} // namespace

cTaskTime::cTaskTime(QObject *parent)
    : QObject(parent)
{
}

void cTaskTime::setTaskTime(const std::shared_ptr<cTimeType> &value)
{
    m_taskTime = value;
    // A new schedule looks from now on; a start that was held back stays
    // owed until it runs (an edit never drops it).
    watchFromNow();
    checkActive();
}

void cTaskTime::setLastRun(const QString &value)
{
    // A stamp from outside (a run started by hand, the list's load) starts
    // what a later runCutShort takes back; the stamp of the run the due
    // test let start keeps what the due test saw.
    if (!m_runStarting)
        m_beforeRun = beforeRun();
    m_lastRun = value;
    // The stamp of the run the due test has just let start keeps the day
    // that run answered; any other run counts for the day of its key.
    if (!m_runStarting)
        m_servedDay = QDate();
    m_runStarting = false;
    m_lastRunElapsedMs = elapsedMsOfKey(extractKey(value));
}

void cTaskTime::setCreationDate(const QString &value)
{
    m_creationDate = value;
    m_creationElapsedMs = elapsedMsOfKey(value);
}

void cTaskTime::setActive(bool value)
{
    if (!value)
        m_waiting = false;
    else if (!m_active)
        watchFromNow();
    m_active = value;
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
    // An interval under a minute cannot be counted in minutes, and one of
    // more minutes than 32 bits hold is no interval a task is made with:
    // never due.
    const qint64 minutes = intervalMinutesOf(*m_taskTime);
    if (minutes >= 1 && minutes <= kLongestInterval)
        m_intervalMinutes = minutes;
}

cTaskTime::NeverRuns cTaskTime::neverRuns() const
{
    if (!m_taskTime)
        return NeverRuns::no;
    switch (m_taskTime->timeType()) {
    case cTimeType::scheduleInterval: {
        const qint64 minutes = intervalMinutesOf(*m_taskTime);
        if (minutes < 1)
            return NeverRuns::intervalTooShort;
        return minutes > kLongestInterval ? NeverRuns::intervalTooLong : NeverRuns::no;
    }
    case cTimeType::scheduleWeekly:
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            if (m_taskTime->weekday(day))
                return NeverRuns::no;
        }
        return NeverRuns::noWeekday;
    default:
        return NeverRuns::no;
    }
}

// The elapsed time line is the local clock's UTC time as it was when the
// object first read the clock, moved on by the elapsed clock since: setting
// the clock or a change of daylight saving time does not move it.
std::pair<QDateTime, qint64> cTaskTime::readClock() const
{
    const auto &clock = sw::platform::Clock::instance();
    const QDateTime local = clock.now();
    const qint64 elapsed = clock.elapsedMs();
    if (!m_anchor)
        m_anchor = std::make_pair(local.toMSecsSinceEpoch(), elapsed);
    return {local, m_anchor->first + (elapsed - m_anchor->second)};
}

cTaskTime::Moment cTaskTime::currentMoment() const
{
    const auto [local, nowOnLine] = readClock();
    const qint64 wallMs = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
    return {local, floorDiv(nowOnLine, kMsPerMinute), nowOnLine, wallMs};
}

// Counts as a look of the due test now, which answers nothing: starts that
// passed before are not made up by it, and a start the wall clock jumps over
// before the first due test (a clock set forward in the program's first
// minute) is known as jumped over.
void cTaskTime::watchFromNow()
{
    lookedAt(currentMoment());
}

// A local date-and-time key placed on the elapsed time line: the key of the
// current moment is now on it; any other key lies as far before or after now
// as the local clock says.
std::optional<qint64> cTaskTime::elapsedMsOfKey(const QString &key) const
{
    const auto moment = keyMoment(key);
    if (!moment)
        return std::nullopt;
    const auto [local, nowOnLine] = readClock();
    if (key.size() == 14 && key == dateTimeKey(local))
        return nowOnLine;
    const qint64 keyUtc = QDateTime(moment->first, moment->second).toMSecsSinceEpoch();
    return nowOnLine + (keyUtc - local.toMSecsSinceEpoch());
}

std::optional<qint64> cTaskTime::elapsedMinutesSinceLastRun(const Moment &now) const
{
    if (!m_lastRunElapsedMs)
        return std::nullopt;
    return now.elapsedMinute - floorDiv(*m_lastRunElapsedMs, kMsPerMinute);
}

std::optional<qint64> cTaskTime::elapsedMinutesSinceCreation(const Moment &now) const
{
    if (!m_creationElapsedMs)
        return std::nullopt;
    return now.elapsedMinute - floorDiv(*m_creationElapsedMs, kMsPerMinute);
}

// Whether the start at hh:mm of `day` came after the last look and has come
// by now, on the wall clock. A clock set forward and the hour skipped at the
// change to summer time pass such starts between two looks.
bool cTaskTime::passedSinceLastLook(const QDate &day, const QString &startHhmm, const QDateTime &now) const
{
    if (!m_lastLookWallMinute)
        return false;
    const auto start = startWallMinute(day, startHhmm);
    return start && *start > *m_lastLookWallMinute && wallClockMinute(now) >= *start;
}

// Whether the wall clock went ahead of the time that really passed since the
// last look by a minute or more: it was set forward, or the hour skipped for
// summer time lay between the looks. While the program is paused or the
// machine in standby, both move alike (the elapsed clock counts standby).
bool cTaskTime::wallClockJumped(const Moment &now) const
{
    if (!m_lastLookWallMs || !m_lastLookElapsedMs)
        return false;
    return (now.wallMs - *m_lastLookWallMs) - (now.elapsedMs - *m_lastLookElapsedMs) >= kMsPerMinute;
}

// A start passed between the last look and now by a jump of the wall clock:
// nobody lived through it, so it runs once, also without catch-up. A start
// that passed while time really went by runs only with catch-up. The start
// counts as passed by the jump while its window (up to two minutes after it)
// was still open at the last look: a look in the window that let it run
// has its run, and the look made when the task was armed answered nothing.
bool cTaskTime::passedByJump(const QDate &day, const QString &startHhmm, const Moment &now) const
{
    if (!wallClockJumped(now) || !m_lastLookWallMinute)
        return false;
    const auto start = startWallMinute(day, startHhmm);
    return start && *start + kWindowMinutes - 1 >= *m_lastLookWallMinute && wallClockMinute(now.local) >= *start;
}

// Whether the start of `day` has had its run: the day the last scheduled run
// answered, or, for a run recorded from outside (by hand, or read from the
// list), the start whose window holds that run, else the day it was made on.
// A run on a later day does not answer an earlier day's start.
bool cTaskTime::servedFor(const QDate &day) const
{
    if (m_servedDay.isValid())
        return m_servedDay >= day;
    const QString lastRunKey = extractKey(m_lastRun);
    if (lastRunKey.size() >= 12) {
        if (const auto run = keyMoment(lastRunKey)) {
            const qint64 runMinute = wallClockMinute(QDateTime(run->first, run->second, Qt::UTC));
            const QString startHhmm = startTimeKey(*m_taskTime);
            if (inStartWindow(runMinute, day, startHhmm))
                return true;
            // A run just after midnight in the window of the start of the
            // day before answered that start.
            if (inStartWindow(runMinute, day.addDays(-1), startHhmm))
                return false;
        }
    }
    return lastRunKey.left(8) == dateKey(day);
}

// The day whose start's window holds now: today, or the day before when the
// window of its start crosses midnight.
std::optional<QDate> cTaskTime::windowStartDay(const QString &startHhmm, const QDateTime &now)
{
    const qint64 nowMinute = wallClockMinute(now);
    for (const int offset : {0, -1}) {
        const QDate day = now.date().addDays(offset);
        if (inStartWindow(nowMinute, day, startHhmm))
            return day;
    }
    return std::nullopt;
}

bool cTaskTime::scheduledOn(const QDate &day) const
{
    return m_taskTime->timeType() != cTimeType::scheduleWeekly || m_taskTime->weekday(day.dayOfWeek());
}

// Whether an interval schedule of more than a day still has a due minute
// between now and the end of today; an unknown answer counts as yes.
bool cTaskTime::intervalDueLaterToday(const Moment &now) const
{
    const qint64 interval = m_intervalMinutes;
    const qint64 leftToday = 1439 - (now.local.time().hour() * 60 + now.local.time().minute());
    qint64 untilDue = 0;
    if (m_taskTime->repeat()) {
        // Counted from the last run: due once interval minutes have passed.
        if (m_lastRun.isEmpty())
            return true;
        const std::optional<qint64> since = elapsedMinutesSinceLastRun(now);
        if (!since || *since < 0 || *since >= interval)
            return true;
        untilDue = interval - *since;
    } else {
        // Counted from the reference time: due at reference + k * interval.
        const std::optional<qint64> since = elapsedMinutesSinceCreation(now);
        if (!since)
            return false; // no reference: never due
        const qint64 past = ((*since % interval) + interval) % interval;
        untilDue = (interval - past) % interval;
    }
    return untilDue <= leftToday;
}

// The daily test's answer for the current day, from the schedule alone.
qint32 cTaskTime::stateForToday(const QDateTime &now) const
{
    switch (m_taskTime->timeType()) {
    case cTimeType::scheduleOnce:
        return extractKey(m_taskTime->startDate()) == dateKey(now) ? stateWaiting : stateDone;
    case cTimeType::scheduleAtStart:
        return m_firstCheck ? stateWaiting : stateDone;
    case cTimeType::scheduleDaily:
        return stateWaiting;
    case cTimeType::scheduleWeekly:
        return m_taskTime->weekday(todayTag(now)) ? stateWaiting : stateDone;
    default:
        return stateDone;
    }
}

qint32 cTaskTime::armedState()
{
    if (!m_taskTime)
        return stateDone;
    const Moment now = currentMoment();
    qint32 state = stateWaiting;
    if (m_taskTime->timeType() == cTimeType::scheduleInterval) {
        updateIntervalMinutes();
        if (m_intervalMinutes < 1)
            state = stateDone;
        else if (m_intervalMinutes > kMinutesPerDay && !intervalDueLaterToday(now))
            state = stateDone;
    } else {
        state = stateForToday(now.local);
        // A start of the day before that is due still (its window reaches
        // past midnight, or it passed since the last look) keeps the task
        // armed on a day that has no start of its own.
        if (state == stateDone && m_taskTime->timeType() != cTimeType::scheduleAtStart) {
            const Due due = dueTest(now);
            if (due.due && due.day == now.local.date().addDays(-1))
                state = stateWaiting;
        }
    }
    // A start held back on an earlier day is still owed.
    return m_waiting ? stateWaiting : state;
}

void cTaskTime::checkActive()
{
    m_state = armedState();
    m_firstCheck = false;
}

bool cTaskTime::wouldArm()
{
    return armedState() == stateWaiting;
}

cTaskTime::Due cTaskTime::dueTest(const Moment &moment) const
{
    const QDateTime &now = moment.local;
    const QString startHhmm = startTimeKey(*m_taskTime);
    Due result;
    result.day = now.date();

    switch (m_taskTime->timeType()) {
    case cTimeType::scheduleOnce:
        if (m_lastRun.isEmpty()) // a once task runs only once
            dueOnce(startHhmm, moment, result);
        break;
    case cTimeType::scheduleAtStart:
        result.due = true;
        break;
    case cTimeType::scheduleDaily:
    case cTimeType::scheduleWeekly:
        dueOnDays(startHhmm, moment, result);
        break;
    case cTimeType::scheduleInterval:
        if (m_intervalMinutes >= 1)
            result.due = intervalDue(moment);
        break;
    default:
        break;
    }
    return result;
}

void cTaskTime::dueOnce(const QString &startHhmm, const Moment &moment, Due &result) const
{
    const QDateTime &now = moment.local;
    const QDate startDay = QDate::fromString(extractKey(m_taskTime->startDate()), QStringLiteral("yyyyMMdd"));
    result.day = startDay;
    if (!startDay.isValid())
        return;
    if (m_taskTime->repeat()) {
        // Made up on its own day; on the next only when it passed after the
        // last look or its window reaches past midnight, as a daily start.
        result.due = startDay == now.date() ? startHasCome(startDay, startHhmm, now)
                                            : startDay == now.date().addDays(-1)
                                                  && (passedSinceLastLook(startDay, startHhmm, now)
                                                      || windowStartDay(startHhmm, now) == startDay);
    } else {
        result.due = windowStartDay(startHhmm, now) == startDay || passedByJump(startDay, startHhmm, moment);
    }
}

void cTaskTime::dueOnDays(const QString &startHhmm, const Moment &moment, Due &result) const
{
    const QDateTime &now = moment.local;
    const QDate today = now.date();
    // A start the task still owes: on one of its days, without a run.
    const auto owed = [&](const QDate &day) { return scheduledOn(day) && !servedFor(day); };
    // Yesterday's start, when it passed after the last look and had no run:
    // with catch-up however it passed, else when the clock jumped over it.
    const QDate yesterday = today.addDays(-1);
    if (owed(yesterday)
        && (m_taskTime->repeat() ? passedSinceLastLook(yesterday, startHhmm, now)
                                 : passedByJump(yesterday, startHhmm, moment))) {
        result.due = true;
        result.day = yesterday;
        return;
    }
    if (m_taskTime->repeat()) {
        // Today's start, once it has come and has had no run, whenever the
        // task was saved.
        result.due = !servedFor(today) && startHasCome(today, startHhmm, now);
        return;
    }
    // Without catch-up: the start whose window holds now, once; a window
    // that crosses midnight belongs to the start it follows, so the run it
    // lets start counts for that day.
    if (const auto windowDay = windowStartDay(startHhmm, now); windowDay && owed(*windowDay)) {
        result.due = true;
        result.day = *windowDay;
        return;
    }
    result.due = owed(today) && passedByJump(today, startHhmm, moment);
}

bool cTaskTime::intervalDue(const Moment &moment) const
{
    if (m_taskTime->repeat()) {
        // Elapsed time since the last run; a last run that is no key
        // counts as no run at all.
        const std::optional<qint64> since = elapsedMinutesSinceLastRun(moment);
        return m_lastRun.isEmpty() || !since || qAbs(*since) >= m_intervalMinutes;
    }
    // The due minutes are reference + k * interval in elapsed time; one
    // that fell between two looks has come too while it lies within a
    // minute of now (a late tick). One that passed longer ago passed while
    // the program stood still: it is not made up.
    const std::optional<qint64> since = elapsedMinutesSinceCreation(moment);
    if (!since)
        return false;
    const qint64 sinceSlot = ((*since % m_intervalMinutes) + m_intervalMinutes) % m_intervalMinutes;
    bool due = sinceSlot == 0;
    if (!due && sinceSlot <= 1 && m_lastLookElapsedMinute && *m_lastLookElapsedMinute < moment.elapsedMinute) {
        const qint64 before = *since - (moment.elapsedMinute - *m_lastLookElapsedMinute);
        due = floorDiv(*since, m_intervalMinutes) > floorDiv(before, m_intervalMinutes);
    }
    // One run per slot: a late tick can fall twice into the due
    // minute, and a run already made in this slot (also before a
    // restart, from the stored last run) answers it.
    if (due && m_lastRunElapsedMs && m_creationElapsedMs) {
        const qint64 runSince =
            floorDiv(*m_lastRunElapsedMs, kMsPerMinute) - floorDiv(*m_creationElapsedMs, kMsPerMinute);
        if (floorDiv(runSince, m_intervalMinutes) == floorDiv(*since, m_intervalMinutes))
            due = false;
    }
    return due;
}

void cTaskTime::lookedAt(const Moment &now)
{
    m_lastLookWallMinute = wallClockMinute(now.local);
    m_lastLookElapsedMinute = now.elapsedMinute;
    m_lastLookWallMs = now.wallMs;
    m_lastLookElapsedMs = now.elapsedMs;
}

bool cTaskTime::holdIfDue()
{
    if (!m_taskTime)
        return false;
    const Moment now = currentMoment();
    if (m_taskTime->timeType() == cTimeType::scheduleInterval)
        updateIntervalMinutes();
    if (!m_waiting) {
        const Due due = dueTest(now);
        if (due.due) {
            m_waiting = true;
            m_waitingDay = due.day;
        }
    }
    lookedAt(now);
    return m_waiting;
}

qint32 cTaskTime::checkState()
{
    if (!m_taskTime)
        return stateNotDue;
    const Moment now = currentMoment();
    const qint32 type = m_taskTime->timeType();
    if (type == cTimeType::scheduleInterval)
        updateIntervalMinutes();
    Due due;
    if (m_waiting) {
        due.due = true;
        due.day = m_waitingDay;
    } else {
        due = dueTest(now);
    }
    lookedAt(now);
    if (!due.due)
        return stateNotDue;

    m_beforeRun = beforeRun();
    m_waiting = false;
    m_lastRun = dateTimeKey(now.local);
    m_lastRunElapsedMs = now.elapsedMinute * kMsPerMinute;
    m_servedDay = due.day.isValid() ? due.day : now.local.date();
    m_runStarting = true;
    if (type == cTimeType::scheduleOnce || type == cTimeType::scheduleAtStart)
        m_state = stateDone;
    else if (type != cTimeType::scheduleInterval)
        // A start held over from an earlier day leaves today's start to come.
        m_state = m_servedDay < now.local.date() ? stateForToday(now.local) : stateDone;
    return stateDue;
}

cTaskTime::BeforeRun cTaskTime::beforeRun() const
{
    return {m_lastRun, m_lastRunElapsedMs, m_servedDay, m_state, m_waiting, m_waitingDay};
}

void cTaskTime::runCutShort()
{
    if (!m_beforeRun)
        return;
    const BeforeRun before = *std::exchange(m_beforeRun, std::nullopt);
    m_lastRun = before.lastRun;
    m_lastRunElapsedMs = before.lastRunElapsedMs;
    m_servedDay = before.servedDay;
    m_state = before.state;
    m_waiting = before.waiting;
    m_waitingDay = before.waitingDay;
    m_runStarting = false;
}

QString cTaskTime::toString() const
{
    const QString crLf = QStringLiteral("\r\n");
    return m_filename + crLf + m_creationDate + crLf + (m_active ? QStringLiteral("True") : QStringLiteral("False"))
           + crLf + (m_taskTime ? m_taskTime->toString() : QString());
}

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
