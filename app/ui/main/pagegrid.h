// The list grids' frame, look and right-click menu on the main window's pages.

#pragma once

#include <functional>

class QFrame;
class QMenu;
class QWidget;

namespace tessellink {
class Grid;
} // namespace tessellink

// The list grids of the main window's pages (file list, task list, report
// list) stand in a box frame the page's width, 4800 twips high, `top` twips
// from the page's top; the frame is named `name`.
QFrame *newGridBorder(QWidget *page, const char *name, int top);

// The look the main window's list grids share (file list, task list, report
// list): fitted into their border, white, Arial, rows of at least 300 twips,
// columns the user may resize and sort by; the grid is left with its redraw
// off, for its columns to be added.
void setUpListGrid(tessellink::Grid *grid, QFrame *border);

// A right click on `grid` brings its page's context menu up where the mouse
// was let go, after `update` has set the menu's commands to the selection.
void popUpOnRightClick(tessellink::Grid *grid, QMenu *menu, std::function<void()> update);
