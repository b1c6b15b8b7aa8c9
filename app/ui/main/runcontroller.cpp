// The one owner of the hashing engine and of a run's state: RunController.

#include "app/ui/main/runcontroller.h"
#include "app/core/sharedtexts.h"

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"

#include <QDebug>

RunController::RunController(const SharedTexts &texts, QObject *parent)
    : QObject(parent)
    , m_texts(texts)
    , m_engine(makeEngine())
{
}

RunController::~RunController() = default;

std::shared_ptr<cFileHash> RunController::makeEngine() const
{
    auto engine = std::make_shared<cFileHash>();
    engine->setFileHeader(m_texts.checkFileHeader());
    return engine;
}

void RunController::replaceEngine()
{
    if (!m_engine)
        return;
    m_engine = makeEngine();
    emit engineReplaced(m_engine.get());
}

void RunController::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

bool RunController::prepare(const RunRequest &request)
{
    if (m_phase != Phase::idle)
        return false;
    m_request = request;
    return true;
}

void RunController::dropPrepared()
{
    if (m_phase == Phase::idle)
        m_request = RunRequest{};
}

bool RunController::run(const RunRequest &request, const std::function<void(cFileHash &engine)> &body)
{
    if (m_phase != Phase::idle || m_shutdownAsked || !m_engine || m_engine->Active())
        return false;
    m_request = request;
    m_lastRequest = request;
    // The call's own reference: the engine lives until the call returns,
    // whatever the handlers do meanwhile.
    const std::shared_ptr<cFileHash> engine = m_engine;
    m_epilogueDone = false;
    setPhase(Phase::running);
    m_lastFailures.clear();
    // What the engine reports during the run is told once the call that
    // reported it has returned, not from inside the engine.
    EngineFailures failures;
    const auto finish = [this] {
        setPhase(Phase::idle);
        epilogue();
        deferShutdown();
    };
    try {
        body(*engine);
        showFailures(failures);
    } catch (...) {
        // A body that failed still tells what the engine reported.
        try {
            showFailures(failures);
        } catch (...) {
        }
        finish();
        throw;
    }
    finish();
    return true;
}

bool RunController::run(const RunRequest &request,
                        const std::function<cFileHash::RunResult(cFileHash &engine)> &engineCall,
                        const std::function<void(const cFileHash::RunResult &result)> &decide)
{
    return run(request, [&](cFileHash &engine) {
        // The last run's findings are not held through the next one.
        m_lastResult = cFileHash::RunResult{};
        {
            EngineFailures failures;
            try {
                m_lastResult = engineCall(engine);
            } catch (...) {
                setPhase(Phase::closing);
                showFailures(failures);
                throw;
            }
            setPhase(Phase::closing);
            showFailures(failures);
        }
        if (decide)
            decide(m_lastResult);
    });
}

void RunController::showFailures(EngineFailures &failures)
{
    const QStringList texts = failures.take();
    if (texts.isEmpty())
        return;
    m_lastFailures += texts;
    if (m_showFailures) {
        m_showFailures(texts);
        return;
    }
    for (const QString &text : texts)
        qWarning().noquote() << text;
}

void RunController::setFailureStep(std::function<void(const QStringList &failures)> showFailures)
{
    m_showFailures = std::move(showFailures);
}

void RunController::deferShutdown()
{
    // From the event loop, not from the starter's stack: the shutdown may
    // take down what the starter still uses when run() returns.
    if (m_shutdownAsked && !m_shutdownDone)
        QMetaObject::invokeMethod(this, &RunController::finishShutdown, Qt::QueuedConnection);
}

void RunController::epilogue()
{
    if (m_epilogueDone)
        return;
    m_epilogueDone = true;
    // Inside run() the run closes; run() ends it.
    if (m_phase != Phase::idle)
        setPhase(Phase::closing);
    if (m_unloadProgress)
        m_unloadProgress();
    if (m_stopTrayAnimation)
        m_stopTrayAnimation();
    m_request = RunRequest{};
    if (m_engine && m_engine->Active() && m_phase == Phase::idle)
        replaceEngine();
}

bool RunController::requestShutdown(std::function<void()> shutdown)
{
    if (m_shutdownAsked)
        return false;
    m_shutdownAsked = true;
    m_shutdown = std::move(shutdown);
    if (m_phase != Phase::idle) {
        cancelRun();
        return false;
    }
    finishShutdown();
    return true;
}

void RunController::cancelRun()
{
    if (m_engine)
        m_engine->setCancel(true);
    if (m_phase == Phase::running)
        setPhase(Phase::closing);
}

void RunController::finishShutdown()
{
    if (!m_shutdownAsked || m_shutdownDone || m_phase != Phase::idle)
        return;
    m_shutdownDone = true;
    if (auto shutdown = std::move(m_shutdown))
        shutdown();
}

void RunController::setEpilogueSteps(std::function<void()> unloadProgress, std::function<void()> stopTrayAnimation)
{
    m_unloadProgress = std::move(unloadProgress);
    m_stopTrayAnimation = std::move(stopTrayAnimation);
}

void RunController::releaseEngine()
{
    if (m_engine)
        m_engine->setCancel(true);
    m_shutdownAsked = true;
    m_engine.reset();
}
