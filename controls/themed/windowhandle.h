// Window handles: numbers that name the controls' windows and surfaces.

#pragma once

#include <QtGlobal>

namespace tessellink {

// A number that names one window (or drawing surface) of a control, unique
// among those handed out in this process; never 0.
qint32 nextWindowHandle();

} // namespace tessellink
