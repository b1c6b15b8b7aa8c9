#include "app/engine/engineyield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
constexpr qint64 kYieldIntervalMs = 20;

QElapsedTimer &lastYield()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void engineYieldNow()
{
    lastYield().start();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void engineYield()
{
    QElapsedTimer &timer = lastYield();
    if (timer.isValid() && timer.elapsed() < kYieldIntervalMs)
        return;
    engineYieldNow();
}
