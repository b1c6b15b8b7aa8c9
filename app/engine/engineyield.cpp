#include "app/engine/engineyield.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
constexpr qint64 kYieldIntervalMs = 20;

std::atomic<qint64> &lastYield()
{
    static std::atomic<qint64> last{-1};
    return last;
}
} // namespace

void engineYieldNow()
{
    // Only the thread of the windows runs their events: a helper thread of
    // a run (the folder walk) goes on without.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return;
    lastYield().store(sw::platform::coarseClockMs(), std::memory_order_relaxed);
    if (app)
        QCoreApplication::processEvents();
}

void engineYield()
{
    const qint64 last = lastYield().load(std::memory_order_relaxed);
    if (last >= 0 && sw::platform::coarseClockMs() - last < kYieldIntervalMs)
        return;
    engineYieldNow();
}
