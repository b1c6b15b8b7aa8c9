// The summed CPU times of all processors.

#include "platform/cpuload.h"

#include <QFile>
#include <QList>

#include <cmath>

namespace sw::platform {

SW_SERVICE_SLOT_DEFINE(CpuTimes, CpuTimes)

std::optional<CpuSample> parseProcStat(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.first() != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal; guest time is
        // already counted in user and nice.
        if (fields.size() < 5)
            return std::nullopt;
        quint64 values[8] = {};
        const int count = std::min<int>(8, int(fields.size()) - 1);
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            values[i] = fields.at(i + 1).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        CpuSample sample;
        for (quint64 v : values)
            sample.total += v;
        const quint64 idle = values[3] + values[4];
        sample.busy = sample.total - idle;
        return sample;
    }
    return std::nullopt;
}

int cpuLoadPercent(const CpuSample &earlier, const CpuSample &later)
{
    if (later.total <= earlier.total || later.busy < earlier.busy)
        return 0;
    const double share = double(later.busy - earlier.busy) / double(later.total - earlier.total);
    const int percent = int(std::lround(share * 100.0));
    return std::clamp(percent, 0, 100);
}

std::optional<CpuSample> CpuTimes::sample()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report size 0: read until the end.
    return parseProcStat(file.readAll());
}

} // namespace sw::platform
