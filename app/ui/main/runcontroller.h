// The one owner of the hashing engine and of a run's state: RunController.

#pragma once

// The one owner of the hashing engine and of the state of a run. Every
// starter (the pages, the scheduler, the tray menu, a second start's command
// and the task editor) starts its run through run(): it is refused while a
// run is active, the engine is held by a reference of the call's own for as
// long as the run lasts (so that nothing a handler does during the run,
// replacing the engine included, frees it under the running call), and every
// run ends through the one epilogue. A shutdown asked for during a run
// cancels the run and is carried out after the run has returned.

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"
#include "app/ui/main/runrequest.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class EngineFailures;
class SharedTexts;

class RunController : public QObject
{
    Q_OBJECT
public:
    // Each engine it makes writes the check-file header of these texts,
    // which must outlive it.
    explicit RunController(const SharedTexts &texts, QObject *parent = nullptr);
    ~RunController() override;

    // The engine; null only after releaseEngine.
    std::shared_ptr<cFileHash> engine() const { return m_engine; }
    // A fresh engine in place of the current one (a running call keeps the
    // old one until it returns); engineReplaced follows.
    void replaceEngine();

    // Where a run stands: idle between runs; running while the engine
    // works; closing once the engine has returned or the run was given up
    // (cancelRun, an early epilogue), until run() has ended it. Only the
    // controller moves it on; phaseChanged tells each change.
    enum class Phase { idle, running, closing };
    Q_ENUM(Phase)
    Phase phase() const { return m_phase; }
    // A run is in progress (the main window's Active): the engine works.
    bool isActive() const { return m_phase == Phase::running; }
    // A run has not ended yet (running or closing).
    bool inRun() const { return m_phase != Phase::idle; }
    // Holds the controller running without a run (or lets it go back to
    // idle): no run starts while it is held. For tests of the starters.
    void holdBusy(bool busy) { setPhase(busy ? Phase::running : Phase::idle); }
    // The user gives the run up (progress window's stop, close box): the
    // engine is cancelled and the run no longer counts as active; the running
    // call returns at its next check.
    void cancelRun();

    // The request of the run in progress (or of the run its starter is
    // preparing); an empty request (origin none) between runs. Kept only for
    // its run: the epilogue clears it.
    const RunRequest &request() const { return m_request; }
    // Started by the scheduler: no task starts while it is set.
    bool isScheduledRun() const { return m_request.isScheduled(); }
    // What the last run was asked to do, kept for a look after the run (as
    // lastResult); nothing of a run reads it.
    const RunRequest &lastRequest() const { return m_lastRequest; }

    // The starter holds its request while it asks its questions before the
    // run (the folder to verify): it counts as the current request, so the
    // scheduler starts nothing meanwhile. Refused (false) while a run is in
    // progress. run() takes the request over; dropPrepared() lets a request
    // go whose run never started (nothing while a run is in progress).
    bool prepare(const RunRequest &request);
    void dropPrepared();

    // The progress window shows its details (a setting the main window keeps).
    bool detailsVisible() const { return m_detailsVisible; }
    void setDetailsVisible(bool value) { m_detailsVisible = value; }

    // Runs `body` with the engine. False, without calling it, while a run is
    // active, while the engine still reports a run, or once the program is
    // shutting down. Otherwise marks the run active, calls `body`, and ends
    // with the epilogue and, when one was asked for meanwhile, the shutdown.
    // The request is kept for the run and cleared by the epilogue. The
    // failures the engine reported meanwhile (reportEngineError) are
    // collected and handed to the failure step once `body` has returned,
    // before the epilogue.
    bool run(const RunRequest &request, const std::function<void(cFileHash &engine)> &body);

    // A run in two parts: `engineCall` runs the engine and returns its
    // result; once it has returned the run is no longer active, the
    // failures the engine reported during the call go to the failure step,
    // and `decide` takes the run's decisions from the result (questions, the
    // check file's replacement, report, lists, popup) while the progress
    // window still shows the run's end. The epilogue follows.
    bool run(const RunRequest &request, const std::function<cFileHash::RunResult(cFileHash &engine)> &engineCall,
             const std::function<void(const cFileHash::RunResult &result)> &decide);

    // What the last two-part run returned.
    const cFileHash::RunResult &lastResult() const { return m_lastResult; }
    // The failures the engine reported during the last run, in the order
    // reported, kept for a look after the run (as lastResult).
    const QStringList &lastFailures() const { return m_lastFailures; }

    // Shows failures the engine reported during a run, once the engine call
    // that reported them has returned (the window's box). Without it they go
    // to qWarning.
    void setFailureStep(std::function<void(const QStringList &failures)> showFailures);

    // Ends a run: the busy flag off, the progress window unloaded, the tray
    // animation stopped, the run's request cleared, and the engine replaced
    // when it still reports a run. Calling it again changes nothing more.
    void epilogue();

    // Asks for the shutdown. Without a run it is carried out at once (true).
    // During a run the run is cancelled and the shutdown is carried out by
    // the event loop once the run has returned (false until then). The
    // shutdown runs only once.
    bool requestShutdown(std::function<void()> shutdown);
    bool isShuttingDown() const { return m_shutdownAsked; }

    // Steps of the epilogue that belong to the windows.
    void setEpilogueSteps(std::function<void()> unloadProgress, std::function<void()> stopTrayAnimation);

    // Cancels the run in progress and releases the engine (the shutdown's
    // last step); the controller then refuses every run.
    void releaseEngine();

signals:
    // A new engine took the old one's place: its events must be connected.
    void engineReplaced(cFileHash *engine);
    // The run's phase changed.
    void phaseChanged(RunController::Phase phase);

private:
    // An engine that writes the check-file header of the texts.
    std::shared_ptr<cFileHash> makeEngine() const;
    void deferShutdown();
    void finishShutdown();
    // Hands the failures collected so far to the failure step.
    void showFailures(EngineFailures &failures);
    void setPhase(Phase phase);

    const SharedTexts &m_texts;
    std::shared_ptr<cFileHash> m_engine;
    Phase m_phase = Phase::idle;
    RunRequest m_request;
    RunRequest m_lastRequest;
    bool m_detailsVisible = true;
    bool m_epilogueDone = true;
    bool m_shutdownAsked = false;
    bool m_shutdownDone = false;
    std::function<void()> m_shutdown;
    std::function<void()> m_unloadProgress;
    std::function<void()> m_stopTrayAnimation;
    std::function<void(const QStringList &)> m_showFailures;
    cFileHash::RunResult m_lastResult;
    QStringList m_lastFailures;
};
