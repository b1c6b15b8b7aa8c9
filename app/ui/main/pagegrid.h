#pragma once

class QFrame;

namespace tessellink {
class Grid;
} // namespace tessellink

// The look the main window's list grids share (file list, task list, report
// list): fitted into their border, white, Arial, rows of at least 300 twips,
// columns the user may resize and sort by; the grid is left with its redraw
// off, for its columns to be added.
void setUpListGrid(tessellink::Grid *grid, QFrame *border);
