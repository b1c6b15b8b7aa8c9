#pragma once

// Start-up timing from outside: with SUMWRIGHT_PAINT_FD naming an open file
// descriptor, the program writes the line "painted" to it once the main
// window's first frame has been painted and handed to the display, and
// closes it. bench/startup_bench.cpp reads it; without the variable nothing
// is watched.

class QWidget;

// Watches `window` for its first paint when the variable names a
// descriptor; a value that is not a number leaves the window unwatched.
void reportFirstPaint(QWidget *window);
