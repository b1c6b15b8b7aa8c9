// The summed CPU times of all processors.

#pragma once

#include "platform/service.h"

#include <QByteArray>

#include <optional>

namespace sw::platform {

// Summed CPU times of all processors, in clock ticks.
struct CpuSample
{
    quint64 busy = 0;
    quint64 total = 0;
};

// Reads the "cpu" line of a /proc/stat text; nothing when it is missing or malformed.
std::optional<CpuSample> parseProcStat(const QByteArray &text);

// The load in per cent (0 to 100, rounded) between two samples; 0 when no
// time passed or the counters went backwards.
int cpuLoadPercent(const CpuSample &earlier, const CpuSample &later);

// Where the CPU times come from: /proc/stat, or a script in tests.
class CpuTimes
{
    SW_SERVICE_SLOT(CpuTimes)
public:
    virtual ~CpuTimes() = default;
    virtual std::optional<CpuSample> sample();
};

} // namespace sw::platform
