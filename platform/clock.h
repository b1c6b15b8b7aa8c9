#pragma once

#include "platform/service.h"

#include <QDateTime>

namespace sw::platform {

// The one clock every date key, report name and due test reads.
class Clock
{
    SW_SERVICE_SLOT(Clock)
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const; // local time
    // Milliseconds of a clock that only moves forward: setting the time of
    // day or a change of daylight saving time does not move it, time spent
    // in standby does. Only differences between two readings mean anything.
    virtual qint64 elapsedMs() const;
};

// Milliseconds of a monotonic clock of a few milliseconds' grain, cheap
// enough to ask for every file of a run (for pacing, not for measuring).
qint64 coarseClockMs();

} // namespace sw::platform
