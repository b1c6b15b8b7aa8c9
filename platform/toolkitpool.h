// The toolkit's global thread pool, given its threads once at the start.

#pragma once

namespace sw::platform {

// The toolkit hands the spans of a large fill and the lines of a large image
// conversion to its global thread pool while the painting thread waits for
// them. Where the pool cannot start a thread then (an address-space or
// process limit), the work handed to that thread is never done and the
// paint waits for ever: a window that neither paints nor ends. This starts
// `wanted` threads for the pool at once, while the program is young and
// small, and keeps them for the program's life (they never expire, and the
// pool never starts another), so that no paint waits for a thread start.
// Returns the number of the pool's threads that run; a start refused here
// counts as a thread of the pool and is never tried again. No report of
// this upstream is known; it can go when the toolkit does a refused
// thread's work itself, which the test ToolkitPool shows when it passes
// without this call.
int keepToolkitPoolThreads(int wanted);

} // namespace sw::platform
