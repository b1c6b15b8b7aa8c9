// Painting at display rate what changes at file rate: DisplayPacer.

#pragma once

// Paints at display rate what changes at file rate. A run reports each file;
// painting each report would cost more than the hashing. changed() paints at
// once when the last painting is at least one interval ago, else it arms a
// timer that paints the state as it is then; while the timer is armed a
// change only waits for it (the painted controls reach the screen from the
// event loop, where the timer fires first), so the clock is not read for
// each file. flush() paints what is pending at once (the end of a run).
// Between runs nothing is armed: the pacer costs no wake-up while the
// program idles.

#include <QObject>
#include <QTimer>

#include <functional>

class DisplayPacer : public QObject
{
    Q_OBJECT
public:
    // About 25 paintings a second.
    static constexpr int defaultInterval = 40;
    using Clock = std::function<qint64()>; // milliseconds, never going back

    // `paint` shows the current state; `clock` is a monotonic clock (a test
    // passes its own).
    DisplayPacer(QObject *parent, std::function<void()> paint, int interval = defaultInterval, Clock clock = {});

    // The state changed.
    void changed();
    // Paints a pending change now.
    void flush();
    // Forgets a pending change (the window goes).
    void cancel();

    bool pending() const { return m_pending; }
    bool timerArmed() const { return m_timer.isActive(); }
    // The timer's slot (tests tick it by calling it).
    void timerFired();

private:
    void paintNow();

    std::function<void()> m_paint;
    int m_interval;
    Clock m_clock;
    QTimer m_timer;
    bool m_pending = false;
    bool m_painted = false;
    qint64 m_lastPaint = 0;
};
