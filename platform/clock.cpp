#include "platform/clock.h"

#include <time.h>

namespace sw::platform {

SW_SERVICE_SLOT_DEFINE(Clock, Clock)

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::elapsedMs() const
{
    // The boot-time clock counts standby too, so an interval that passed
    // while the machine slept has passed.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0 && clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return 0;
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 coarseClockMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace sw::platform
