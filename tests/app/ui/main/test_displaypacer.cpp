#include "app/ui/main/displaypacer.h"

#include <gtest/gtest.h>

namespace {

// A pacer on a clock the test moves.
struct Paced
{
    qint64 now = 1000;
    int paintings = 0;
    DisplayPacer pacer{nullptr, [this] { ++paintings; }, 40, [this] { return now; }};
};

} // namespace

TEST(DisplayPacer, TheFirstChangePaintsAtOnceAndChangesWithinAnIntervalWaitForTheTimer)
{
    Paced p;
    p.pacer.changed();
    EXPECT_EQ(p.paintings, 1);
    EXPECT_FALSE(p.pacer.timerArmed());

    // A thousand files within 10 ms: no painting, one armed timer.
    for (int i = 0; i < 1000; ++i)
        p.pacer.changed();
    p.now += 10;
    p.pacer.changed();
    EXPECT_EQ(p.paintings, 1);
    EXPECT_TRUE(p.pacer.pending());
    EXPECT_TRUE(p.pacer.timerArmed());

    // The timer paints the state as it is then, once.
    p.now += 30;
    p.pacer.timerFired();
    EXPECT_EQ(p.paintings, 2);
    EXPECT_FALSE(p.pacer.pending());
    p.pacer.timerFired();
    EXPECT_EQ(p.paintings, 2);
}

TEST(DisplayPacer, AChangeAnIntervalAfterTheLastPaintingPaintsAtOnce)
{
    Paced p;
    p.pacer.changed();
    p.now += 40;
    p.pacer.changed();
    EXPECT_EQ(p.paintings, 2);
    EXPECT_FALSE(p.pacer.timerArmed());
}

TEST(DisplayPacer, FlushPaintsWhatIsPendingAndNothingElse)
{
    Paced p;
    p.pacer.flush();
    EXPECT_EQ(p.paintings, 0);
    p.pacer.changed();
    p.pacer.changed();
    p.pacer.flush();
    EXPECT_EQ(p.paintings, 2);
    EXPECT_FALSE(p.pacer.timerArmed());
    p.pacer.flush();
    EXPECT_EQ(p.paintings, 2);
}

TEST(DisplayPacer, CancelForgetsThePendingChange)
{
    Paced p;
    p.pacer.changed();
    p.pacer.changed();
    p.pacer.cancel();
    EXPECT_FALSE(p.pacer.timerArmed());
    p.pacer.flush();
    p.pacer.timerFired();
    EXPECT_EQ(p.paintings, 1);
}

TEST(DisplayPacer, WhileTheTimerIsArmedChangesWaitForItEvenPastTheInterval)
{
    // The painted controls reach the screen from the event loop, where the
    // armed timer fires: a change meanwhile paints nothing itself, however
    // late, and the timer paints the state as it is then, once.
    Paced p;
    p.pacer.changed();
    p.now += 10;
    p.pacer.changed();
    ASSERT_TRUE(p.pacer.timerArmed());
    p.now += 500;
    for (int i = 0; i < 3; ++i)
        p.pacer.changed();
    EXPECT_EQ(p.paintings, 1);
    EXPECT_TRUE(p.pacer.pending());
    p.pacer.timerFired();
    EXPECT_EQ(p.paintings, 2);
    EXPECT_FALSE(p.pacer.timerArmed());
    // With the timer gone, the next change an interval later paints at once.
    p.now += 40;
    p.pacer.changed();
    EXPECT_EQ(p.paintings, 3);
}
