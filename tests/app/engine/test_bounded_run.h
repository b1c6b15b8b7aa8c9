#pragma once

// A run a test waits for within a bound of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace enginetest {

// Runs `body` on a thread of its own and waits for it at most `seconds`. A
// body that has not ended by then fails the test, naming `what`, and ends
// the test program (a thread stuck for ever cannot be taken back). What the
// body throws is thrown here.
template<typename Body>
void boundedRun(int seconds, const std::string &what, Body body)
{
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not end within " << seconds << " s";
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    runner.join();
    done.get();
}

} // namespace enginetest
