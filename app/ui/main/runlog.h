// The log of the page whose run is going on: RunLog.

#pragma once

// The log of the page whose run is going on (the create or the verify page's
// box at its foot), and the error lines on their way to it. A run can report
// thousands of unreadable files: their lines reach the box a batch at a time,
// at display rate, each batch in one append, in the order they were reported
// and each to the box it was meant for. Lines said before the run's log
// starts (the question for another target folder comes first) follow its
// first line.

#include "app/core/datekeys.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessellink {
class XPText;
}

class RunLog
{
public:
    // Milliseconds of a steady clock; the monotonic clock of the system
    // unless a test hands in its own.
    using Clock = std::function<qint64()>;
    RunLog();
    void setClock(Clock clock);

    // A line with the date and time in front, as a run's log lines stand.
    static QString resultLine(const QString &line);
    // The same stamped with `moment`.
    static QString resultLine(const QString &line, const QDateTime &moment);
    // Adds `line` at the end of `box` (nothing without a box); `clearFirst`
    // replaces what the box held.
    static void appendLine(tessellink::XPText *box, const QString &line, bool clearFirst);

    // The run's log starts in `box` (null for a task run, which has none):
    // `firstLine` replaces the box's text, the lines said before follow.
    void start(tessellink::XPText *box, const QString &firstLine);
    // The box of the run in progress (null for a task run and between runs).
    tessellink::XPText *box() const { return m_box; }
    // A line said before the run's log starts.
    void addEarlyLine(const QString &line)
    {
        if (m_earlyLines.isEmpty())
            m_firstEarlyMoment = currentDateTime();
        m_earlyLines << line;
    }
    // The moment the run's first line is stamped with: now, or when the
    // first line said before it was, so that no line under it is older.
    QDateTime startMoment() const { return m_earlyLines.isEmpty() ? currentDateTime() : m_firstEarlyMoment; }

    // An error line for `box`: the waiting batch goes first when it was meant
    // for another box, and the batch is appended once it has waited the
    // display interval.
    void queue(tessellink::XPText *box, const QString &line);
    // The waiting batch, when it has waited the display interval (a run's
    // progress asks at each file).
    void flushIfDue();
    // The waiting batch, now (before any other line, and at the run's end).
    void flush();
    // The run is over: no box, no early lines.
    void forget();

private:
    // A batch reaches its box at most this often: the display's rate, so
    // that a run with many unreadable files does not redraw the box per line.
    static constexpr qint64 kFlushEveryMs = 100;
    bool due() const;

    Clock m_clock;
    tessellink::XPText *m_box = nullptr;
    QStringList m_earlyLines;
    QDateTime m_firstEarlyMoment;
    QString m_pending;
    tessellink::XPText *m_pendingBox = nullptr;
    // When the waiting batch got its first line (-1: nothing waits).
    qint64 m_pendingSince = -1;
};
