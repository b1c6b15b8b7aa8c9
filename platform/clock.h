// The clock every date key, report name and due test reads.

#pragma once

#include "platform/service.h"

#include <QDateTime>

#include <time.h>

namespace sw::platform {

// The one clock every date key, report name and due test reads.
class Clock
{
    SW_SERVICE_SLOT(Clock)
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const; // local time
    // Milliseconds of the kernel's clock `id`: CLOCK_BOOTTIME counts the time
    // since the start of the machine, time spent in standby included;
    // CLOCK_MONOTONIC counts it without standby. Neither moves when the time
    // of day is set or daylight saving time changes. Only differences
    // between two readings of one clock mean anything; 0 when it cannot be
    // read.
    virtual qint64 clockMs(clockid_t id) const;
    // The time that really passed: milliseconds of CLOCK_BOOTTIME, so that
    // an interval that passed while the machine slept has passed.
    qint64 elapsedMs() const;
};

// Milliseconds of a monotonic clock of a few milliseconds' grain, cheap
// enough to ask for every file of a run (for pacing, not for measuring).
qint64 coarseClockMs();

} // namespace sw::platform
