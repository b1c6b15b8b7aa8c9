#include "app/ui/main/displaypacer.h"

#include <ctime>

namespace {

// The coarse clock: asked twice for every file of a run, it costs far less
// than the precise one; its few milliseconds of grain do not matter at the
// pace of a display.
qint64 monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

DisplayPacer::DisplayPacer(QObject *parent, std::function<void()> paint, int interval, Clock clock)
    : QObject(parent)
    , m_paint(std::move(paint))
    , m_interval(interval)
    , m_clock(clock ? std::move(clock) : Clock(monotonicMs))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DisplayPacer::timerFired);
}

void DisplayPacer::changed()
{
    m_pending = true;
    const qint64 since = m_clock() - m_lastPaint;
    if (!m_painted || since >= m_interval) {
        paintNow();
        return;
    }
    if (!m_timer.isActive())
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
    m_timer.stop();
    flush();
}

void DisplayPacer::paintNow()
{
    m_timer.stop();
    m_pending = false;
    m_painted = true;
    m_lastPaint = m_clock();
    if (m_paint)
        m_paint();
}
