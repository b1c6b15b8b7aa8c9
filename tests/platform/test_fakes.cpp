// The fakes must fail a test that reaches a service without a scripted answer,
// and must never block.

#include "childprocess.h"
#include "environment.h"
#include "fakes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <sys/stat.h>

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

// The tests' own folders go whole when a test ends, also as an ordinary
// user, where a folder a test left read-only or closed would keep its files
// (and itself) in the temporary folder.
TEST(Fakes, ATestsTreeGoesWithItsReadOnlyAndClosedFolders)
{
    if (sw::test::ranAsOrdinaryUser())
        return;
    const QByteArray root = QFile::encodeName(QDir::tempPath() + QStringLiteral("/left-behind"));
    for (const char *folder : {"/read-only/inner", "/closed/inner/deeper", "/closed-twice/inner"})
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + folder)));
    for (const char *file : {"/read-only/a.txt", "/read-only/inner/b.txt", "/closed/inner/deeper/c.txt",
                             "/closed-twice/inner/d.txt"})
        ASSERT_TRUE(QFile(QFile::decodeName(root + file)).open(QIODevice::WriteOnly));
    for (const auto &[folder, mode] : {std::pair{"/read-only/inner", 0555}, std::pair{"/read-only", 0555},
                                       std::pair{"/closed/inner", 0}, std::pair{"/closed", 0},
                                       std::pair{"/closed-twice/inner", 0}, std::pair{"/closed-twice", 0}})
        ASSERT_EQ(::chmod((root + folder).constData(), mode_t(mode)), 0) << folder;
    sw::test::removeTree(root.constData());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(root))) << "the tree was left behind";
}
