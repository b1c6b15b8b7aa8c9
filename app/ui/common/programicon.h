// The program's own pictures: the window's icon and the help button's.

#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStyle>

// The program's own picture, a hard disk: the main window's icon, which the
// title bar, the taskbar, the tray and the windows it owns show. It is the
// toolkit's built-in hard-disk picture, read directly: the style's standard
// icon of that name would first search the desktop's icon theme, whose index
// the toolkit parses on the first such search (several milliseconds of the
// start before the first paint), and the program's picture would then change
// with the theme. Only where the toolkit lacks that picture does the style's
// standard icon stand in.
QIcon programIcon();

// The toolkit's built-in picture of a standard kind, at `size` pixels square,
// without a search of the desktop's icon theme (see programIcon): the
// program's buttons show their own pictures, whatever the theme.
QPixmap builtInPicture(QStyle::StandardPixmap which, int size);
