// The CPU-load probe on scripted CPU times.

#include "tessellink/classfactory.h"
#include "tessellink/cpu.h"
#include "tests/controls/errornumber.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tessellink;
using controltest::errorOf;
using sw::test::FakeCpuTimes;

namespace {

// Scripts readings whose loads between each other are `loads` per cent,
// after a starting reading unless the probe has one already.
void script(FakeCpuTimes &times, std::initializer_list<int> loads, bool start = true)
{
    // Static, so the counters carry over between calls and across tests: a call with start false
    // continues the sequence the probe already holds a reading from.
    static quint64 busy = 0;
    static quint64 total = 0;
    if (start)
        times.push(busy, total);
    // Each load adds itself to busy and 100 to total, so two neighbouring readings differ by
    // exactly load per cent; loads {40, 80} after (b, t) push (b+40, t+100) and (b+120, t+200).
    for (int load : loads) {
        busy += quint64(load);
        total += 100;
        times.push(busy, total);
    }
}

// Calls Value() count times, each call taking the next scripted reading, and returns the results
// in call order.
std::vector<int> readAll(clsCPULoad &probe, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(probe.Value());
    return values;
}

TEST(clsCPULoad, MeanOfTheLastStackSizeSamples)
{
    struct Case
    {
        int stackSize;
        std::vector<int> loads;
        std::vector<int> means; // after each load
    };
    // means holds the rounded mean of the window after each load; with stack size 3 the fourth
    // load leaves 20, 30 and 40 in the window, mean 30.
    const Case cases[] = {
        {10, {10, 20, 30}, {10, 15, 20}},
        {5, {1, 2}, {1, 2}}, // 1.5 rounds to the even 2
        {5, {2, 3}, {2, 2}}, // 2.5 rounds to the even 2
        {3, {10, 20, 30, 40}, {10, 15, 20, 30}},
        // The eleventh sample pushes the first out of the window.
        {10, {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {100, 50, 33, 25, 20, 17, 14, 12, 11, 10, 0}},
    };
    for (const Case &c : cases) {
        FakeCpuTimes times;
        clsCPULoad probe;
        probe.setStackSize(c.stackSize);
        std::vector<int> loads(c.loads);
        // The counters are local to the case and start at zero, so each case does not depend on
        // script's static ones.
        times.push(0, 0);
        quint64 busy = 0;
        quint64 total = 0;
        for (int load : loads) {
            busy += quint64(load);
            total += 100;
            times.push(busy, total);
        }
        EXPECT_EQ(probe.Value(), 0) << "the first reading only sets the starting point";
        EXPECT_EQ(readAll(probe, int(loads.size())), c.means) << c.stackSize;
    }
}

TEST(clsCPULoad, NewObjectAveragesFive)
{
    FakeCpuTimes times;
    clsCPULoad probe;
    EXPECT_EQ(probe.StackSize(), 5);
    script(times, {10, 10, 10, 10, 10, 60});
    readAll(probe, 6);
    // The six reads took the start and five loads of 10; this seventh read adds 60 and pushes one
    // 10 out of the five-sample window.
    EXPECT_EQ(probe.Value(), 20); // (10 * 4 + 60) / 5
}

TEST(clsCPULoad, FailedReadingReturnsZeroAndKeepsTheWindow)
{
    FakeCpuTimes times;
    clsCPULoad probe;
    times.push(0, 0);
    times.push(10, 100);
    times.push(30, 200);
    times.push(std::nullopt);
    times.push(60, 300);
    // The failed reading yields 0 and adds no sample; the next reading (60, 300) is measured
    // against (30, 200), giving load 30, and the mean of 10, 20 and 30 is 20.
    EXPECT_EQ(readAll(probe, 5), (std::vector<int>{0, 10, 15, 0, 20}));
    EXPECT_EQ(probe.samples(), (QVector<qint32>{10, 20, 30}));
}

TEST(clsCPULoad, LoadIsTheBusyShareBetweenTwoSamples)
{
    FakeCpuTimes times;
    clsCPULoad probe;
    // user nice system idle iowait irq softirq steal guest guest_nice
    const QByteArray first = "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 50 0 50 350 50 0 0 0 0 0\nintr 1 2 3\n";
    const QByteArray second = "cpu  150 20 130 790 110 0 0 0 0 0\ncpu0 75 10 65 395 55 0 0 0 0 0\nintr 1 2 3\n";
    const QByteArray broken = "intr 1 2 3\n";
    times.push(sw::platform::parseProcStat(first));
    times.push(sw::platform::parseProcStat(second)); // busy +100 of +200
    // Text without a cpu line acts as a failed reading: Value() gives 0 and the window keeps only
    // the 50.
    times.push(sw::platform::parseProcStat(broken));
    EXPECT_EQ(probe.Value(), 0);
    EXPECT_EQ(probe.Value(), 50);
    EXPECT_EQ(probe.Value(), 0);
    EXPECT_EQ(probe.samples(), (QVector<qint32>{50}));
}

TEST(clsCPULoad, StackSizeEmptiesTheWindowAndRefusesBelowOne)
{
    FakeCpuTimes times;
    clsCPULoad probe;
    script(times, {40, 80});
    readAll(probe, 3);
    probe.setStackSize(2);
    EXPECT_TRUE(probe.samples().isEmpty());
    EXPECT_EQ(errorOf([&] { probe.setStackSize(0); }), ErrSubscript) << "no error";
    EXPECT_EQ(probe.StackSize(), 2);
    // start is false because the probe still holds its reading from before the resize, so load 10
    // is measured against it; of 10, 20 and 30 the two-sample window keeps 20 and 30.
    script(times, {10, 20, 30}, false);
    readAll(probe, 3);
    EXPECT_EQ(probe.samples(), (QVector<qint32>{20, 30}));
}

TEST(CPU, UsageThroughTheFactoryAveragesTenReadings)
{
    FakeCpuTimes times;
    std::unique_ptr<ComObject> object(createObject(CPU::staticClassInfo().classId, nullptr));
    ASSERT_TRUE(object);
    auto *cpu = dynamic_cast<CPU *>(object.get());
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->load()->StackSize(), 10);
    EXPECT_FALSE(cpu->isWidgetType()) << "invisible at run time";

    script(times, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100});
    std::vector<int> usages;
    for (int i = 0; i < 12; ++i)
        usages.push_back(object->propertyGet(CPU::DISPID_Usage).toInt());
    // Twelve reads: the first takes the start, the next ten take zero loads, and the twelfth takes
    // 100, which pushes one zero out of the ten-sample window, so the mean is 100 / 10 = 10.
    EXPECT_EQ(usages.back(), 10);
    EXPECT_EQ(usages.front(), 0);
}

TEST(CPU, UsageReadsZeroWhenTheTimesCannotBeRead)
{
    FakeCpuTimes times;
    CPU cpu;
    times.push(std::nullopt);
    times.push(std::nullopt);
    EXPECT_EQ(cpu.Usage(), 0);
    EXPECT_EQ(cpu.Usage(), 0);
    // Both failed reads add nothing to the window.
    EXPECT_TRUE(cpu.load()->samples().isEmpty());
}

} // namespace
