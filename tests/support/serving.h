#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <future>

namespace sw::test {

// Serves this thread's event loop until `result` is ready; returns it.
template<typename T>
T serveUntilReady(std::future<T> &result)
{
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

// Runs `work` on another thread, as another process would (a second start,
// a client), while this thread's event loop serves it; returns its result.
template<typename F>
auto whileServing(F work)
{
    auto result = std::async(std::launch::async, work);
    return serveUntilReady(result);
}

} // namespace sw::test
