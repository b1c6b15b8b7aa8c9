// The fakes must fail a test that reaches a service without a scripted answer,
// and must never block.

#include "fakes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace sw::test;

TEST(Fakes, UnscriptedMessageBoxFailsAndAnswersCancel)
{
    EXPECT_NONFATAL_FAILURE(
        {
            FakeMessageBox box;
            const int answer = sw::platform::MessageBoxHook::installed()->answer("Frage?", 4, "Titel");
            EXPECT_EQ(answer, 2);
        },
        "unexpected message box: Frage?");
    EXPECT_EQ(sw::platform::MessageBoxHook::installed(), nullptr);
}

TEST(Fakes, ScriptedAnswersAreGivenInOrderAndUnusedOnesFail)
{
    {
        FakeMessageBox box;
        box.answerNext(6);
        box.answerNext(7);
        EXPECT_EQ(sw::platform::MessageBoxHook::installed()->answer("a", 4, ""), 6);
        EXPECT_EQ(sw::platform::MessageBoxHook::installed()->answer("b", 4, ""), 7);
        ASSERT_EQ(box.calls().size(), 2u);
        EXPECT_EQ(box.calls()[1].prompt, QStringLiteral("b"));
    }
    EXPECT_NONFATAL_FAILURE(
        {
            FakeMessageBox box;
            box.answerNext(1);
        },
        "not used");
}

TEST(Fakes, EveryOtherFakeFailsWhenUnscripted)
{
    EXPECT_NONFATAL_FAILURE(
        {
            FakeFileDialogs dialogs;
            EXPECT_EQ(sw::platform::FileDialogs::instance().fileDialog(nullptr, false, "t", "", "", 0, ""), QString());
        },
        "unexpected file dialog");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeFileDialogs dialogs;
            EXPECT_EQ(sw::platform::FileDialogs::instance().chooseFolder(nullptr, "t", ""), QString());
        },
        "unexpected folder browser");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeShell shell;
            sw::platform::Shell::instance().open("/x");
        },
        "unexpected shell open");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeClock clock;
            sw::platform::Clock::instance().now();
        },
        "before the test set it");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeCpuTimes cpu;
            sw::platform::CpuTimes::instance().sample();
        },
        "more often");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeSpecialFolders f;
            sw::platform::SpecialFolders::instance().path(5);
        },
        "not scripted");
}

TEST(Fakes, ReplacedServicesComeBackAfterwards)
{
    const QDateTime fixed(QDate(2024, 2, 29), QTime(12, 0));
    {
        FakeClock clock(fixed);
        EXPECT_EQ(sw::platform::Clock::instance().now(), fixed);
    }
    EXPECT_NE(sw::platform::Clock::instance().now(), fixed);
    {
        FakeTrayFactory trays;
        trays.setAvailable(false);
        auto tray = sw::platform::TrayBackend::create();
        ASSERT_EQ(trays.created().size(), 1u);
        EXPECT_FALSE(tray->isAvailable());
    }
}

TEST(Fakes, TheFakeElapsedClockMovesWithPassingTimeOnly)
{
    // Real time passing moves it (also over a change of daylight saving
    // time, by the real minutes); a clock set by hand, forward or back, and
    // a moment before the current one do not.
    FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(1, 50)));
    const qint64 start = clock.elapsedMs();
    clock.set(QDateTime(QDate(2026, 3, 29), QTime(3, 10)));
    EXPECT_EQ(clock.elapsedMs() - start, 20 * 60 * 1000);
    clock.advanceSeconds(30);
    EXPECT_EQ(clock.elapsedMs() - start, 20 * 60 * 1000 + 30 * 1000);
    clock.changeClock(QDateTime(QDate(2026, 3, 29), QTime(9, 0)));
    clock.set(QDateTime(QDate(2026, 3, 29), QTime(8, 0)));
    EXPECT_EQ(clock.elapsedMs() - start, 20 * 60 * 1000 + 30 * 1000);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 29), QTime(8, 0)));
    // A suspend: the time of day and the boot-time clock move on, the
    // monotonic one does not.
    const qint64 awake = clock.clockMs(CLOCK_MONOTONIC);
    clock.suspend(3600);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 29), QTime(9, 0)));
    EXPECT_EQ(clock.elapsedMs() - start, 80 * 60 * 1000 + 30 * 1000);
    EXPECT_EQ(clock.clockMs(CLOCK_MONOTONIC), awake);
}

TEST(Fakes, TheRealElapsedClockNeverGoesBack)
{
    const auto &clock = sw::platform::Clock::instance();
    const qint64 first = clock.elapsedMs();
    const qint64 second = clock.elapsedMs();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}
