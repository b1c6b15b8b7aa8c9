// The clock every date key, report name and due test reads.

#include "platform/clock.h"

#include <time.h>

namespace sw::platform {

SW_SERVICE_SLOT_DEFINE(Clock, Clock)

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::clockMs(clockid_t id) const
{
    timespec ts{};
    if (clock_gettime(id, &ts) != 0)
        return 0;
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 Clock::elapsedMs() const
{
    // A kernel without the boot-time clock: the monotonic one is the next
    // best.
    const qint64 boot = clockMs(CLOCK_BOOTTIME);
    return boot != 0 ? boot : clockMs(CLOCK_MONOTONIC);
}

qint64 coarseClockMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace sw::platform
