// Letting the event loop run during a long engine run.

#include "app/engine/engineyield.h"
#include "app/engine/runthreads.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
constexpr qint64 kYieldIntervalMs = 20;

std::atomic<qint64> &lastYield()
{
    static std::atomic<qint64> last{-1};
    return last;
}
} // namespace

void engineYieldNow()
{
    // Only the thread of the windows runs their events: a helper thread of
    // a run (the folder walk) goes on without.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return;
    lastYield().store(sw::platform::coarseClockMs(), std::memory_order_relaxed);
    if (app)
        QCoreApplication::processEvents();
}

void engineYield()
{
    const qint64 last = lastYield().load(std::memory_order_relaxed);
    if (last >= 0 && sw::platform::coarseClockMs() - last < kYieldIntervalMs)
        return;
    engineYieldNow();
}

void runWithEvents(const std::function<void()> &work, const char *threadName)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    std::thread worker;
    try {
        worker = runthreads::start(runthreads::Name(threadName), [&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            done = true;
            ended.notify_one();
        });
    } catch (const std::system_error &) {
        // No thread to be had: the work is done here, the events wait.
        work();
        return;
    }
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
                break;
        }
        engineYield();
    }
    worker.join();
    if (error)
        std::rethrow_exception(error);
}
