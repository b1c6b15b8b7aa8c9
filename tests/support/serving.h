#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace sw::test {

// Serves this thread's event loop until `result` is ready; returns it. Not
// ready within `seconds`, the test program ends, naming `what` it waited for
// (the work cannot be abandoned while it runs).
template<typename T>
T serveUntilReady(std::future<T> &result, int seconds = 60, const char *what = "the work served by the event loop")
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "FAILED: waited %d s for %s\n", seconds, what);
            std::fflush(stderr);
            std::_Exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return result.get();
}

// Runs `work` on another thread, as another process would (a second start,
// a client), while this thread's event loop serves it; returns its result.
template<typename F>
auto whileServing(F work, int seconds = 60, const char *what = "the work served by the event loop")
{
    auto result = std::async(std::launch::async, work);
    return serveUntilReady(result, seconds, what);
}

} // namespace sw::test
