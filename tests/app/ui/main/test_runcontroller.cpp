#include "app/engine/cfilehash.h"
#include "app/core/sharedtexts.h"
#include "app/ui/main/runcontroller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

namespace {

// The texts the run controllers of these tests are given.
const SharedTexts texts;

void runEventLoopOnce()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(RunController, RunsRefuseWhileARunIsActive)
{
    RunController runs(texts);
    int calls = 0;
    bool nestedStarted = true;
    EXPECT_TRUE(runs.run([&](cFileHash &) {
        ++calls;
        EXPECT_TRUE(runs.isActive());
        // A second starter (scheduler tick, tray menu) during the run.
        nestedStarted = runs.run([&](cFileHash &) { ++calls; });
    }));
    EXPECT_FALSE(nestedStarted);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runs.isActive());

    // A starter that marked the run itself is refused as well.
    runs.setActive(true);
    EXPECT_FALSE(runs.run([&](cFileHash &) { ++calls; }));
    runs.setActive(false);
    EXPECT_TRUE(runs.run([&](cFileHash &) { ++calls; }));
    EXPECT_EQ(calls, 2);
}

TEST(RunController, EngineReplacedDuringARunLivesUntilTheRunReturns)
{
    RunController runs(texts);
    cFileHash *replaced = nullptr;
    QObject::connect(&runs, &RunController::engineReplaced, &runs, [&](cFileHash *engine) { replaced = engine; });
    std::weak_ptr<cFileHash> old = runs.engine();
    ASSERT_TRUE(runs.run([&](cFileHash &engine) {
        // What the invalid-file handler does during a run.
        runs.replaceEngine();
        EXPECT_FALSE(old.expired());
        engine.setCancel(false); // still usable
        EXPECT_NE(runs.engine().get(), &engine);
    }));
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(replaced, runs.engine().get());
}

TEST(RunController, EpilogueRunsOnceAndResetsTheRunState)
{
    RunController runs(texts);
    int unloads = 0;
    int trayStops = 0;
    runs.setEpilogueSteps([&] { ++unloads; }, [&] { ++trayStops; });
    ASSERT_TRUE(runs.run(RunRequest::from(RunRequest::Origin::scheduler, QStringLiteral("task.md5"), true), [&](cFileHash &) {
        EXPECT_TRUE(runs.isScheduledRun());
        // The run monitor ends the run early (a cancelled run).
        runs.epilogue();
        EXPECT_FALSE(runs.isActive());
        EXPECT_FALSE(runs.isScheduledRun());
    }));
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(trayStops, 1);
    runs.epilogue();
    EXPECT_EQ(unloads, 1);

    // A body that throws still ends the run.
    EXPECT_THROW(runs.run([](cFileHash &) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(unloads, 2);
    EXPECT_FALSE(runs.isActive());
}

TEST(RunController, ShutdownDuringARunCompletesAfterTheRunReturned)
{
    RunController runs(texts);
    int shutdowns = 0;
    bool cancelled = false;
    bool returned = false;
    ASSERT_TRUE(runs.run([&](cFileHash &engine) {
        // The close box or the tray menu's end command while the engine yields.
        EXPECT_FALSE(runs.requestShutdown([&] {
            EXPECT_TRUE(returned);
            ++shutdowns;
        }));
        EXPECT_FALSE(runs.requestShutdown([&] { ++shutdowns; }));
        cancelled = engine.Cancel();
        EXPECT_FALSE(runs.isActive());
        runEventLoopOnce();
        EXPECT_EQ(shutdowns, 0);
    }));
    returned = true;
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(shutdowns, 0);
    runEventLoopOnce();
    EXPECT_EQ(shutdowns, 1);
    // No run starts once the program is ending.
    EXPECT_FALSE(runs.run([](cFileHash &) {}));

    // Without a run the shutdown is carried out at once.
    RunController idle(texts);
    EXPECT_TRUE(idle.requestShutdown([&] { ++shutdowns; }));
    EXPECT_EQ(shutdowns, 2);
}

TEST(RunController, ReleasedEngine)
{
    RunController runs(texts);
    runs.releaseEngine();
    EXPECT_EQ(runs.engine(), nullptr);
    runs.replaceEngine();
    EXPECT_EQ(runs.engine(), nullptr);
    EXPECT_FALSE(runs.run([](cFileHash &) {}));
}

TEST(RunController, EachEngineWritesTheHeaderOfTheTextsItWasGiven)
{
    SharedTexts own;
    own.setCheckFileHeader(QStringLiteral("; own header <datetime>"));
    RunController runs(own);
    ASSERT_NE(runs.engine(), nullptr);
    EXPECT_EQ(runs.engine()->fileHeader(), own.checkFileHeader());
    own.setCheckFileHeader(QStringLiteral("; after a language change"));
    runs.replaceEngine();
    ASSERT_NE(runs.engine(), nullptr);
    EXPECT_EQ(runs.engine()->fileHeader(), QStringLiteral("; after a language change"));
}

TEST(RunController, TheLastRunsFindingsAreNotHeldThroughTheNextRun)
{
    RunController runs(texts);
    cFileHash::RunResult found;
    found.outcome = cFileHash::Outcome::Done;
    found.changed.append(cFileHash::Finding{QStringLiteral("/data/a.bin"), QStringLiteral("0123456789abcdef0123456789abcdef")});
    ASSERT_TRUE(runs.run([&](cFileHash &) { return found; }, {}));
    EXPECT_EQ(runs.lastResult().changedCount(), 1);
    // Only this test's copy and the controller's share the list now.
    EXPECT_FALSE(found.changed.isDetached());

    qint32 heldDuringTheRun = -1;
    bool sharedDuringTheRun = true;
    ASSERT_TRUE(runs.run(
        [&](cFileHash &) {
            heldDuringTheRun = runs.lastResult().changedCount();
            sharedDuringTheRun = !found.changed.isDetached();
            return cFileHash::RunResult{};
        },
        {}));
    EXPECT_EQ(heldDuringTheRun, 0);
    EXPECT_FALSE(sharedDuringTheRun) << "the first run's list is released when the next one starts";
}
