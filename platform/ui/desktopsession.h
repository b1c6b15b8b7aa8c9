// Whether the windows will find a display, asked before the toolkit starts.

#pragma once

#include <QString>

namespace sw::platform {

// Why the toolkit would find no display to put the windows on (in the
// program's words, German), "" when it will find one or needs none (a
// platform such as "offscreen" chosen by QT_QPA_PLATFORM or "-platform").
// Asked before the toolkit starts, which ends the program with an abort
// when it cannot reach the display it was given. An X display is tried
// (DISPLAY, or "-display"); a Wayland session (WAYLAND_DISPLAY) is taken at
// its word.
QString missingDisplay(int argc, char **argv);

} // namespace sw::platform
