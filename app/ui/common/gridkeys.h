// The Delete and Enter keys of the program's grids, fields and buttons.

#pragma once

#include <functional>

class QWidget;

namespace tessellink {
class Grid;
class VistaButton;
class XPText;
} // namespace tessellink

// Delete in `grid` does what a click on `removeButton`, the button beside it
// that removes the chosen rows, does, while that button is enabled: the
// usual key for the command the window already has.
void removeOnDeleteKey(tessellink::Grid *grid, tessellink::VistaButton *removeButton);

// Enter on a row of `grid` does `action`, what a double click on the row
// does (a grid that edits its cells keeps Enter for the edit).
void actOnEnterKey(tessellink::Grid *grid, std::function<void()> action);

// Enter in the text field `field` does `action` (the button beside it
// usually does the same).
void actOnEnterKey(tessellink::XPText *field, std::function<void()> action);

// Enter on a focused button of `root`'s window under `root` (made by now)
// presses it, as Space does; a call again takes in buttons made since.
void pressOnEnterKey(QWidget *root);
