#include "app/ui/main/runlog.h"

#include <gtest/gtest.h>

#include <tessellink/xptext.h>

#include <QStringList>

namespace {

// Two page logs and a clock the test moves by hand.
class RunLogBatches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.setClock([this] { return now; });
        create.setMultiLine(true);
        verify.setMultiLine(true);
    }
    static QString lines(const QStringList &list) { return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

    qint64 now = 0;
    RunLog log;
    tessellink::XPText create;
    tessellink::XPText verify;
};

} // namespace

// A batch waits for the display interval; a run's progress, which asks at
// each file, hands it on once the interval has passed, and only then.
TEST_F(RunLogBatches, ABatchReachesItsBoxOnceTheDisplayIntervalHasPassed)
{
    log.queue(&verify, QStringLiteral("one"));
    log.queue(&verify, QStringLiteral("two"));
    now = 99;
    log.flushIfDue();
    EXPECT_EQ(verify.Text(), QString());
    now = 100;
    log.flushIfDue();
    EXPECT_EQ(verify.Text(), lines({"one", "two"}));
    // The next batch waits its own interval, counted from its first line.
    now = 150;
    log.queue(&verify, QStringLiteral("three"));
    now = 249;
    log.flushIfDue();
    EXPECT_EQ(verify.Text(), lines({"one", "two"}));
    // A line that comes once the interval has passed takes the batch along.
    now = 250;
    log.queue(&verify, QStringLiteral("four"));
    EXPECT_EQ(verify.Text(), lines({"one", "two", "three", "four"}));
}

// Lines meant for one box never reach the other: a line for another box
// sends the waiting batch to its own box first.
TEST_F(RunLogBatches, EachLineReachesTheBoxItWasMeantFor)
{
    log.queue(&create, QStringLiteral("c1"));
    log.queue(&create, QStringLiteral("c2"));
    log.queue(&verify, QStringLiteral("v1"));
    EXPECT_EQ(create.Text(), lines({"c1", "c2"}));
    log.queue(&create, QStringLiteral("c3"));
    EXPECT_EQ(verify.Text(), lines({"v1"}));
    log.flush();
    EXPECT_EQ(create.Text(), lines({"c1", "c2", "c3"}));
    EXPECT_EQ(verify.Text(), lines({"v1"}));
    // A line without a box (a task run) is dropped, and does not go to a box.
    log.queue(nullptr, QStringLiteral("none"));
    log.flush();
    EXPECT_EQ(create.Text(), lines({"c1", "c2", "c3"}));
    EXPECT_EQ(verify.Text(), lines({"v1"}));
}

// A long run: thousands of lines over many batches, flushed by the clock, by
// the progress and at the end, arrive each once and in their order.
TEST_F(RunLogBatches, ManyBatchesKeepEveryLineOnceAndInOrder)
{
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const QString line = QStringLiteral("line %1").arg(i);
        expected << line;
        log.queue(&verify, line);
        now += 7;
        if (i % 5 == 0)
            log.flushIfDue();
    }
    log.flush();
    log.flush();
    EXPECT_EQ(verify.Text(), lines(expected));
    EXPECT_EQ(create.Text(), QString());
}

// The run's log starts with its first line in place of the last run's, and
// the lines said before (the question for another folder) follow it.
TEST_F(RunLogBatches, TheLinesSaidBeforeTheRunFollowItsFirstLine)
{
    verify.setText(QStringLiteral("last run\r\n"));
    log.addEarlyLine(QStringLiteral("asked first"));
    log.start(&verify, QStringLiteral("started"));
    EXPECT_EQ(log.box(), &verify);
    EXPECT_EQ(verify.Text(), lines({"started", "asked first"}));
    // Said once: the next run does not repeat them.
    log.forget();
    EXPECT_EQ(log.box(), nullptr);
    log.start(&verify, QStringLiteral("again"));
    EXPECT_EQ(verify.Text(), lines({"again"}));
    // Lines said before a run that ended without its log are not carried on.
    log.addEarlyLine(QStringLiteral("stale"));
    log.forget();
    log.start(&verify, QStringLiteral("third"));
    EXPECT_EQ(verify.Text(), lines({"third"}));
}
