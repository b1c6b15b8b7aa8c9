// Whether a window gets a taskbar button of its own.

#pragma once

class QWidget;

namespace sw::platform {

// Whether the window manager gives `window` a taskbar button of its own. A
// window that belongs to another one is reached through its owner and is left
// off; the choice holds for every later showing. No effect where the window
// system has no such state.
void setOnTaskbar(QWidget &window, bool listed);

} // namespace sw::platform
