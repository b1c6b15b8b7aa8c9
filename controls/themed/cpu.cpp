// CPU: the processor load from the system's CPU times.

#include "tessellink/cpu.h"

#include "tessellink/classfactory.h"
#include "tessellink/units.h"

#include "platform/cpuload.h"

#include <cstdlib>
#include <limits>
#include <utility>

namespace tessellink {

const ClassInfo &clsCPULoad::staticClassInfo()
{
    // Class name, identifiers and the two dispatch members StackSize and Value.
    static const ClassInfo info{
        "clsCPULoad",
        QUuid(QStringLiteral("{61B76CA8-0823-4045-B0BE-34C4B0563884}")),
        QUuid(QStringLiteral("{BCE04680-462E-4464-AAC0-3553CE5A8F8C}")),
        QUuid(),
        0,
        {
            {DISPID_StackSize, "StackSize"},
            {DISPID_Value, "Value"},
        },
        {},
        {},
    };
    return info;
}

clsCPULoad::clsCPULoad(QObject *parent)
    : QObject(parent)
    , ComObject(this)
{
    // Sized to the initial m_stackSize, with no samples counted yet.
    m_samples.fill(0, m_stackSize);
}

clsCPULoad::~clsCPULoad() = default;

void clsCPULoad::setStackSize(qint32 n)
{
    // Values below 1 throw ErrSubscript. Any accepted size discards all samples, so the running
    // sum restarts.
    if (n < 1)
        throw Error(ErrSubscript, QStringLiteral("StackSize %1").arg(n));
    m_stackSize = n;
    m_samples.fill(0, n);
    m_count = 0;
    m_sum = 0;
}

qint32 clsCPULoad::Value()
{
    // Each call compares the current CPU times with those of the previous call. A failed sample
    // returns 0 and keeps the old baseline.
    const std::optional<sw::platform::CpuSample> now = sw::platform::CpuTimes::instance().sample();
    if (!now)
        return 0;
    const std::unique_ptr<sw::platform::CpuSample> earlier =
        std::exchange(m_previous, std::make_unique<sw::platform::CpuSample>(*now));
    if (!earlier)
        return 0; // the starting point: no load to tell yet
    AddSample(sw::platform::cpuLoadPercent(*earlier, *now));
    return m_mean;
}

void clsCPULoad::AddSample(qint32 x)
{
    // The window fills until m_count reaches m_stackSize, then the oldest sample is shifted out.
    // With size 3 holding 10, 20, 30 (sum 60), adding 40 gives 20, 30, 40, sum 90 and mean 30.
    const qint32 u = m_stackSize - 1;
    if (m_count <= u) {
        m_samples[m_count] = x;
        m_sum += x;
        ++m_count;
    } else {
        m_sum = m_sum - m_samples[0] + x;
        for (qint32 i = 0; i < u; ++i)
            m_samples[i] = m_samples[i + 1];
        m_samples[u] = x;
    }
    // A sum outside the 32-bit range throws ErrOverflow.
    if (m_sum > std::numeric_limits<qint32>::max() || m_sum < std::numeric_limits<qint32>::min())
        throw Error(ErrOverflow, QStringLiteral("AddSample"));
    // Half-way means round to even: 22.5 becomes 22.
    m_mean = roundHalfEven(double(m_sum) / double(m_count));
}

const ClassInfo &CPU::staticClassInfo()
{
    static const ClassInfo info{
        "CPU",
        QUuid(QStringLiteral("{88C18646-D7EF-45F0-81F2-DD19CFA5C01B}")),
        QUuid(QStringLiteral("{52E95A2F-6203-401B-AE1D-6EFB74574BB3}")),
        QUuid(QStringLiteral("{4ABFDC2A-094D-43A2-9067-10E7F3891BAB}")),
        0x20591,
        {
            {DISPID_Usage, "Usage"},
        },
        {},
        {},
    };
    return info;
}

CPU::CPU(QObject *parent)
    : QObject(parent)
    , ComObject(this)
{
    m_load = new clsCPULoad(this);
    // Usage is the mean of the last 10 readings.
    m_load->setStackSize(10);
}

CPU::~CPU() = default;

qint16 CPU::Usage()
{
    try {
        if (!m_load) {
            // A load recreated here keeps the default stack size.
            m_load = new clsCPULoad(this);
        }
        const qint32 value = m_load->Value();
        // A result that does not fit 16 bits gives 0, and an in-range negative gives its absolute
        // value. Any exception also gives 0.
        if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
            return 0; // does not fit 16 bits: an overflow, read as 0
        return qint16(std::abs(value) > std::numeric_limits<qint16>::max() ? 0 : std::abs(value));
    } catch (...) {
        return 0;
    }
}

TESSELLINK_REGISTER_CLASS(clsCPULoad)
TESSELLINK_REGISTER_CLASS(CPU)

} // namespace tessellink
