// What the thread starts of a test program are made to meet: the switches
// that tests/support/refusingthreads.h (included by one file of the program)
// reads in its stand-in for the C library's thread start.

#pragma once

#include <atomic>

namespace sw::test {
// While set, every thread start of the program is refused and counted.
inline std::atomic<bool> g_refuseThreads{false};
inline std::atomic<int> g_refusedThreads{0};
// While above 0, thread starts are refused as a limit of processes with that
// many threads to spare refuses them: when that many of the threads started
// under it still run. Each start waits up to half a second for its thread
// to end, so that a thread that ends at once is gone before the next start,
// as the limit would see it on an idle machine.
inline std::atomic<int> g_spareThreads{0};
inline std::atomic<int> g_runningThreads{0};
} // namespace sw::test
