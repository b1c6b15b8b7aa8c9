// Painting at display rate what changes at file rate: DisplayPacer.

#include "app/ui/main/displaypacer.h"

#include "platform/clock.h"

DisplayPacer::DisplayPacer(QObject *parent, std::function<void()> paint, int interval, Clock clock)
    : QObject(parent)
    , m_paint(std::move(paint))
    , m_interval(interval)
    , m_clock(clock ? std::move(clock) : Clock(sw::platform::coarseClockMs))
{
    // Single-shot, so once it has fired it is no longer active, and the next change() decides
    // again whether to paint at once or arm it.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DisplayPacer::timerFired);
}

void DisplayPacer::changed()
{
    m_pending = true;
    if (m_timer.isActive())
        return; // it paints what is pending then
    const qint64 since = m_clock() - m_lastPaint;
    // The first change paints at once, whatever the clock says. Later, with interval 40, a paint
    // at 1000 and a change at 1015, since is 15 and the timer is armed for 25, so the painting
    // happens at 1040.
    if (!m_painted || since >= m_interval) {
        paintNow();
        return;
    }
    m_timer.start(int(m_interval - since));
}

void DisplayPacer::flush()
{
    if (m_pending)
        paintNow();
}

void DisplayPacer::cancel()
{
    m_pending = false;
    m_timer.stop();
}

void DisplayPacer::timerFired()
{
    // A test calls this without the timer having fired, so it is stopped here.
    m_timer.stop();
    flush();
}

void DisplayPacer::paintNow()
{
    // Stopping the armed timer here keeps a flush() from being followed by a second, redundant
    // paint.
    m_timer.stop();
    m_pending = false;
    m_painted = true;
    m_lastPaint = m_clock();
    if (m_paint)
        m_paint();
}
