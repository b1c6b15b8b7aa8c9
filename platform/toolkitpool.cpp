// The toolkit's global thread pool, given its threads once at the start.

#include "platform/toolkitpool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace sw::platform {

namespace {
// The pool's work is a few lines of pixels at a time.
constexpr unsigned kStackBytes = 512 * 1024;
// How long a thread that was started may take to begin its work, on a
// loaded machine, before it is taken as refused.
constexpr int kStartWaitMs = 2000;
} // namespace

int keepToolkitPoolThreads(int wanted)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kStackBytes);
    pool->setMaxThreadCount(wanted);
    // Every task waits until all have begun, so that each needs a thread of
    // its own. A task whose thread could not start never runs; what it
    // shares lives on with it.
    struct Start
    {
        QSemaphore begun;
        QSemaphore go;
    };
    const auto start = std::make_shared<Start>();
    for (int i = 0; i < wanted; ++i) {
        pool->start([start] {
            start->begun.release();
            start->go.acquire();
        });
    }
    int running = 0;
    while (running < wanted && start->begun.tryAcquire(1, kStartWaitMs))
        ++running;
    start->go.release(wanted);
    return running;
}

} // namespace sw::platform
