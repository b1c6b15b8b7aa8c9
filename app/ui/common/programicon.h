#pragma once

#include <QIcon>

// The program's own picture, a hard disk: the main window's icon, which the
// title bar, the taskbar, the tray and the windows it owns show. It is the
// toolkit's built-in hard-disk picture, read directly: the style's standard
// icon of that name would first search the desktop's icon theme, whose index
// the toolkit parses on the first such search (several milliseconds of the
// start before the first paint), and the program's picture would then change
// with the theme. Only where the toolkit lacks that picture does the style's
// standard icon stand in.
QIcon programIcon();
