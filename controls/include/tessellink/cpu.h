// CPU: the processor load as the mean of the last samples, invisible at run
// time.

#pragma once

#include "tessellink/comobject.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <memory>

namespace sw::platform {
struct CpuSample;
}

namespace tessellink {

// Takes one sample of the processor load each time Value is read and returns
// the rounded mean of the last StackSize samples. A sample is the load of all
// processors since the previous reading of the CPU times; the first reading
// only sets that starting point. A failed reading returns 0 and adds no
// sample.
class TESSELLINK_EXPORT clsCPULoad : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 StackSize READ StackSize WRITE setStackSize)
    Q_PROPERTY(qint32 Value READ Value)

public:
    enum : DispId {
        DISPID_Value = 0x68030000,
        DISPID_StackSize = 0x68030001,
    };

    explicit clsCPULoad(QObject *parent = nullptr);
    ~clsCPULoad() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    qint32 StackSize() const { return m_stackSize; }
    // Empties the window and sizes it to n samples; n below 1 raises Error 9
    // and changes nothing.
    void setStackSize(qint32 n);
    // One sample, then the mean of the window.
    qint32 Value();

    // The samples in the window, oldest first.
    QVector<qint32> samples() const { return m_samples.mid(0, m_count); }

private:
    void AddSample(qint32 x);

    QVector<qint32> m_samples;
    qint32 m_count = 0;
    qint32 m_stackSize = 5;
    qint64 m_sum = 0;
    qint32 m_mean = 0;
    // The CPU times of the previous reading; null before the first.
    std::unique_ptr<sw::platform::CpuSample> m_previous;
};

// The processor-load probe, invisible at run time: Usage is the load in per
// cent, the mean of the last 10 readings.
class TESSELLINK_EXPORT CPU : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(qint16 Usage READ Usage)

public:
    enum : DispId {
        DISPID_Usage = 0x68030000
    };

    explicit CPU(QObject *parent = nullptr);
    ~CPU() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // Never fails: any error reads as 0.
    qint16 Usage();

    clsCPULoad *load() const { return m_load; }

private:
    QPointer<clsCPULoad> m_load;
};

} // namespace tessellink
