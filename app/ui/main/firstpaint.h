// The moment the main window's first frame reached the display.

#pragma once

// The moment the main window's first frame has been painted and handed to
// the display: the window makes what that frame does not show from then on.
//
// Start-up timing from outside: with SUMWRIGHT_PAINT_FD naming an open file
// descriptor, the program writes the line "painted" to it at that moment, and
// closes it. bench/startup_bench.cpp reads it; without the variable nothing
// is watched.

#include <functional>

class QWidget;

// Calls `step` from the event loop once `window`'s first paint is over (the
// window is painted parents first and handed to the display in that step);
// later paints call nothing. Nothing is called when the window goes first.
void afterFirstPaint(QWidget *window, std::function<void()> step);

// Watches `window` for its first paint when the variable names a
// descriptor; a value that is not a number leaves the window unwatched.
void reportFirstPaint(QWidget *window);
