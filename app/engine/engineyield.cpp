#include "app/engine/engineyield.h"

#include <QCoreApplication>

#include <ctime>

namespace {
constexpr qint64 kYieldIntervalMs = 20;

// The coarse clock: asked once for every file of a run, it costs far less
// than the precise one, and its few milliseconds of grain do not matter here.
qint64 nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 &lastYield()
{
    static qint64 last = -1;
    return last;
}
} // namespace

void engineYieldNow()
{
    lastYield() = nowMs();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void engineYield()
{
    const qint64 last = lastYield();
    if (last >= 0 && nowMs() - last < kYieldIntervalMs)
        return;
    engineYieldNow();
}
