#include "app/engine/cfilehash.h"
#include "app/core/sharedtexts.h"
#include "app/engine/task.h"
#include "app/engine/enginefailures.h"
#include "app/ui/main/runcontroller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>
#include <vector>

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
    EXPECT_TRUE(runs.run(RunRequest{}, [&](cFileHash &) {
        ++calls;
        EXPECT_TRUE(runs.isActive());
        // A second starter (scheduler tick, tray menu) during the run.
        nestedStarted = runs.run(RunRequest{}, [&](cFileHash &) { ++calls; });
    }));
    EXPECT_FALSE(nestedStarted);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runs.isActive());

    // A starter that marked the run itself is refused as well.
    runs.holdBusy(true);
    EXPECT_FALSE(runs.run(RunRequest{}, [&](cFileHash &) { ++calls; }));
    runs.holdBusy(false);
    EXPECT_TRUE(runs.run(RunRequest{}, [&](cFileHash &) { ++calls; }));
    EXPECT_EQ(calls, 2);
}

TEST(RunController, EngineReplacedDuringARunLivesUntilTheRunReturns)
{
    RunController runs(texts);
    cFileHash *replaced = nullptr;
    QObject::connect(&runs, &RunController::engineReplaced, &runs, [&](cFileHash *engine) { replaced = engine; });
    std::weak_ptr<cFileHash> old = runs.engine();
    ASSERT_TRUE(runs.run(RunRequest{}, [&](cFileHash &engine) {
        // What the invalid-file handler does during a run.
        runs.replaceEngine();
        EXPECT_FALSE(old.expired());
        engine.setCancel(false); // still usable
        EXPECT_NE(runs.engine().get(), &engine);
    }));
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(replaced, runs.engine().get());
}

// The run's phase is one value, told on each change: running while the
// engine works, closing once it has returned or the run was given up, idle
// when run() has ended it; a refused run changes nothing.
TEST(RunController, ThePhaseRunsFromRunningThroughClosingToIdle)
{
    using Phase = RunController::Phase;
    RunController runs(texts);
    QList<Phase> seen;
    QObject::connect(&runs, &RunController::phaseChanged, [&](Phase phase) { seen << phase; });
    QList<std::pair<bool, bool>> views; // isActive, inRun
    ASSERT_TRUE(runs.run(
        RunRequest{},
        [&](cFileHash &) {
            views << std::pair{runs.isActive(), runs.inRun()};
            EXPECT_FALSE(runs.run(RunRequest{}, [](cFileHash &) {})) << "a second run is refused";
            EXPECT_FALSE(runs.prepare(RunRequest{}));
            return cFileHash::RunResult{};
        },
        [&](const cFileHash::RunResult &) {
            views << std::pair{runs.isActive(), runs.inRun()};
            EXPECT_FALSE(runs.prepare(RunRequest{})) << "nothing starts while the run closes";
        }));
    EXPECT_EQ(seen, (QList<Phase>{Phase::running, Phase::closing, Phase::idle}));
    EXPECT_EQ(views, (QList<std::pair<bool, bool>>{{true, true}, {false, true}}));
    EXPECT_EQ(runs.phase(), Phase::idle);
    EXPECT_FALSE(runs.isActive());
    EXPECT_FALSE(runs.inRun());

    // Given up while the engine works: closing at once, idle after run().
    seen.clear();
    ASSERT_TRUE(runs.run(RunRequest{}, [&](cFileHash &) {
        runs.cancelRun();
        EXPECT_EQ(runs.phase(), Phase::closing);
        EXPECT_FALSE(runs.isActive());
    }));
    EXPECT_EQ(seen, (QList<Phase>{Phase::running, Phase::closing, Phase::idle}));

    // Held busy, no run starts and no phase is told for it.
    runs.holdBusy(true);
    seen.clear();
    EXPECT_FALSE(runs.run(RunRequest{}, [](cFileHash &) {}));
    EXPECT_TRUE(seen.isEmpty());
    runs.holdBusy(false);
    EXPECT_EQ(runs.phase(), Phase::idle);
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
    EXPECT_THROW(runs.run(RunRequest{}, [](cFileHash &) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(unloads, 2);
    EXPECT_FALSE(runs.isActive());
}

TEST(RunController, ShutdownDuringARunCompletesAfterTheRunReturned)
{
    RunController runs(texts);
    int shutdowns = 0;
    bool cancelled = false;
    bool returned = false;
    ASSERT_TRUE(runs.run(RunRequest{}, [&](cFileHash &engine) {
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
    EXPECT_FALSE(runs.run(RunRequest{}, [](cFileHash &) {}));

    // Without a run the shutdown is carried out at once.
    RunController idle(texts);
    EXPECT_TRUE(idle.requestShutdown([&] { ++shutdowns; }));
    EXPECT_EQ(shutdowns, 2);
}

TEST(RunController, ReleasedEngineRunsNothing)
{
    RunController runs(texts);
    runs.releaseEngine();
    EXPECT_EQ(runs.engine(), nullptr);
    runs.replaceEngine();
    EXPECT_EQ(runs.engine(), nullptr);
    EXPECT_FALSE(runs.run(RunRequest{}, [](cFileHash &) {}));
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
    ASSERT_TRUE(runs.run(RunRequest{}, [&](cFileHash &) { return found; }, {}));
    EXPECT_EQ(runs.lastResult().changedCount(), 1);
    // Only this test's copy and the controller's share the list now.
    EXPECT_FALSE(found.changed.isDetached());

    qint32 heldDuringTheRun = -1;
    bool sharedDuringTheRun = true;
    ASSERT_TRUE(runs.run(
        RunRequest{},
        [&](cFileHash &) {
            heldDuringTheRun = runs.lastResult().changedCount();
            sharedDuringTheRun = !found.changed.isDetached();
            return cFileHash::RunResult{};
        },
        {}));
    EXPECT_EQ(heldDuringTheRun, 0);
    EXPECT_FALSE(sharedDuringTheRun) << "the first run's list is released when the next one starts";
}

// What the engine reports during a run is shown once the engine call has
// returned: in a two-part run before the decisions, with the run no longer
// active; in a one-part run once the body returned (also when it threw),
// before the epilogue.
TEST(RunController, EngineFailuresReachTheFailureStepAfterTheEngineCall)
{
    RunController runs(texts);
    struct Step
    {
        QStringList failures;
        bool active;
        bool epilogueDone;
    };
    std::vector<Step> steps;
    int unloads = 0;
    runs.setEpilogueSteps([&] { ++unloads; }, [] {});
    runs.setFailureStep([&](const QStringList &failures) { steps.push_back({failures, runs.isActive(), unloads > 0}); });
    const QString first = QStringLiteral("Auf die Datei \"/data/a\" kann nicht zugegriffen werden.");
    const QString second = QStringLiteral("Die Datei \"/data/r.txt\" konnte nicht gespeichert werden: disk gone");

    bool decided = false;
    ASSERT_TRUE(runs.run(
        RunRequest::from(RunRequest::Origin::page, QStringLiteral("/data/checksum.md5")),
        [&](cFileHash &) {
            reportEngineError(first);
            reportEngineError(second);
            EXPECT_TRUE(steps.empty()) << "nothing is shown inside the engine call";
            cFileHash::RunResult result;
            result.outcome = cFileHash::Outcome::Failed;
            return result;
        },
        [&](const cFileHash::RunResult &) {
            decided = true;
            ASSERT_EQ(steps.size(), 1u) << "the failures come before the decisions";
        }));
    EXPECT_TRUE(decided);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].failures, (QStringList{first, second}));
    EXPECT_FALSE(steps[0].active);
    EXPECT_FALSE(steps[0].epilogueDone);
    EXPECT_EQ(runs.lastFailures(), (QStringList{first, second}));

    // A run without failures shows none, and the last run's are not kept.
    ASSERT_TRUE(runs.run(RunRequest{}, [](cFileHash &) {}));
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_TRUE(runs.lastFailures().isEmpty());

    // A one-part body that throws still shows what was reported, before the
    // epilogue.
    unloads = 0;
    EXPECT_THROW(runs.run(RunRequest::from(RunRequest::Origin::singleFile, QStringLiteral("/data/a.bin")),
                          [&](cFileHash &) {
                              reportEngineError(second);
                              throw std::runtime_error("x");
                          }),
                 std::runtime_error);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].failures, QStringList{second});
    EXPECT_FALSE(steps[1].epilogueDone);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(runs.isActive());
    EXPECT_FALSE(runs.inRun());
}
