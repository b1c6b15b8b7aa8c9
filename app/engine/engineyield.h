// Letting the event loop run during a long engine run.

#pragma once

#include <functional>

// Lets the event loop run during a long engine run, so that windows repaint
// and a cancel request can arrive. A yield is skipped when the last one was
// less than about 20 ms ago: events still run often enough for the user, and
// a run over many small files does not spend its time in the event loop.
// On any thread but the one of the windows it does nothing.
void engineYield();

// Always runs the event loop once (for waits that depend on the owner's answer).
void engineYieldNow();

// Runs `work` on a thread of its own while this thread keeps the windows'
// events running; returns once it is done, with its error thrown here. The
// thread is named `threadName` (the work is done here when the system gives
// no thread).
void runWithEvents(const std::function<void()> &work, const char *threadName = "sw-work");
