#include "app/engine/engineyield.h"

#include "app/core/datekeys.h"

#include <QCoreApplication>

namespace {
constexpr qint64 kYieldIntervalMs = 20;

qint64 &lastYield()
{
    static qint64 last = -1;
    return last;
}
} // namespace

void engineYieldNow()
{
    lastYield() = coarseClockMs();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void engineYield()
{
    const qint64 last = lastYield();
    if (last >= 0 && coarseClockMs() - last < kYieldIntervalMs)
        return;
    engineYieldNow();
}
