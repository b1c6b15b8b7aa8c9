// Grid: mouse input and selection, keyboard input, drops.
//
// Every entry from Qt's event dispatch catches what the grid or a host's
// handler throws: no exception leaves these handlers. Positions of rows are
// looked up afresh after every event raised, since a handler may add or
// remove rows.

#include "tessellink/grid.h"

#include "controls/grid/scrollbar.h"
#include "tessellink/inputcodes.h"
#include "tessellink/units.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace tessellink {

namespace {

constexpr int kSizingPointer = 9;

template<typename Call>
void guarded(Call &&call)
{
    try {
        call();
    } catch (...) {
        // Errors of the input handling and of a host's handlers stay here.
    }
}

} // namespace

// --- Hit tests ---------------------------------------------------------------

int Grid::ColumnAtX(double x) const
{
    if (x <= 0)
        return -1;
    double left = 0;
    for (int c = firstVisibleColumn(); c <= m_model.cols(); ++c) {
        const GridColumn &column = m_model.columns()[size_t(c)];
        if (!column.visible)
            continue;
        if (left < x && x <= left + column.widthPx)
            return c;
        left += column.widthPx;
    }
    return -1;
}

int Grid::RowAtY(double y) const
{
    int pos;
    if (m_columnHeaders) {
        if (y <= HeaderHeight())
            return -1;
        pos = firstVisibleRow() + roundHalfEven(y - HeaderHeight()) / RowHeightPixels();
    } else {
        pos = firstVisibleRow() + roundHalfEven(y) / RowHeightPixels() - 1;
    }
    return pos > m_model.lastRow() || pos < 0 ? -1 : pos;
}

bool Grid::SelectRange(bool value, int from, int to)
{
    if (m_model.itemCount() == 0)
        return false;
    if (from == -1)
        from = 0;
    if (to == -1)
        to = m_model.lastRow();
    from = std::clamp(from, 0, m_model.lastRow());
    to = std::clamp(to, 0, m_model.lastRow());
    const int step = from <= to ? 1 : -1;
    bool changed = false;
    for (int p = from;; p += step) {
        GridRow &row = m_model.rowAt(p);
        if (bool(row.flags & RowFlagSelected) != value) {
            SetFlagBits(row.flags, RowFlagSelected, value);
            changed = true;
        }
        if (p == to)
            break;
    }
    return changed;
}

void Grid::setPointerShape(int shape)
{
    if (shape == m_pointerShape)
        return;
    m_pointerShape = shape;
    if (shape == kSizingPointer)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

// --- Mouse -------------------------------------------------------------------

void Grid::mousePressEvent(QMouseEvent *event)
{
    m_afterDoubleClick = false;
    qint16 button = buttonCodeOf(event->button());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    guarded([&] { pressHandling(button, shift, x, y); });
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click is only a DblClick; its release
    // raises MouseUp but no Click.
    m_afterDoubleClick = true;
    guarded([&] {
        if (m_mouseRow >= 0 && (m_editTrigger & qint32(gdEditTriggerEnum::gdMouseDblClick)))
            TriggerEdit();
        emit DblClick();
    });
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    qint16 button = buttonCodesOf(event->buttons());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    guarded([&] { moveHandling(button, shift, x, y); });
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    qint16 button = buttonCodeOf(event->button());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    guarded([&] { releaseHandling(button, shift, x, y); });
    if (button == vbLeftButton && !m_afterDoubleClick) {
        guarded([&] {
            if (m_editTrigger & qint32(gdEditTriggerEnum::gdMouseClick))
                TriggerEdit();
            emit Click();
        });
    }
    m_afterDoubleClick = false;
}

void Grid::pressHandling(qint16 &button, qint16 &shift, float &x, float &y)
{
    bool changed = false;
    if (button != 0 && !m_locked && m_model.itemCount() > 0) {
        m_autoScrollDirection = 0;
        m_autoScrollTimer.setEnabled(false);
        const int c = ColumnAtX(x);
        m_mouseDownRow = RowAtY(y);
        // The release reads the cell under the pointer from here when no
        // move came between.
        m_mouseCol = c;
        m_mouseRow = m_mouseDownRow;
        if (button == vbLeftButton) {
            guarded([&] { changed = leftPress(c, shift, x, y); });
        } else if (m_mouseDownRow != -1) {
            guarded([&] {
                if (!EndEdit())
                    return;
                EnsureCellVisible(m_mouseDownRow, c, false);
                if (!m_asDataGrid && m_model.hasPosition(m_mouseDownRow)) {
                    changed = SelectRange(false, -1, -1);
                    changed = SelectRange(true, m_mouseDownRow, m_mouseDownRow) || changed;
                }
                DrawGrid(false);
            });
        }
        if (changed)
            emit SelectionChanged();
    }
    emit MouseDown(button, shift, x, y);
}

// The left button on the grid; returns whether the selection changed.
bool Grid::leftPress(int c, qint16 shift, float x, float y)
{
    m_leftButtonDown = true;
    if (y < m_headerHeight) {
        if (m_pointerShape != kSizingPointer) {
            m_pressedHeaderCol = c;
            if (c != -1) {
                DrawHeaderCell(m_mouseCol, 3);
                present();
            }
        }
        return false;
    }
    if (m_mouseDownRow == -1 || !EndEdit())
        return false;

    if (m_checkBoxes && m_model.hasColumn(0)) {
        const int w = std::max(3, roundHalfEven((m_model.columns()[0].widthPx - m_checkSize) / 2.0));
        if (w <= x && x <= w + 16) {
            m_leftButtonDown = false;
            const int checkedPos = m_mouseDownRow;
            // The press belongs to the check box: the release moves no cell.
            m_mouseDownRow = -1;
            GridRow &row = m_model.rowAt(checkedPos);
            SetFlagBits(row.flags, RowFlagChecked, !(row.flags & RowFlagChecked));
            qint32 checkedRow = checkedPos;
            emit ItemChecked(checkedRow);
            DrawGrid(false);
            return false;
        }
    }

    bool toggled = false;
    if (c != -1 && m_model.column(c).dataType == DataTypeBoolean) {
        const int top = RowTop(m_mouseDownRow);
        const QRect box = CheckBoxRect(m_mouseDownRow, c, top);
        if (box.left() <= x && x <= box.left() + m_checkSize && top <= y && y <= top + m_checkSize) {
            bool cancel = false;
            qint32 editRow = m_mouseDownRow;
            qint32 editCol = c;
            emit RequestEdit(editRow, editCol, cancel);
            if (!cancel) {
                if (GridCell *cell = m_model.cellAt(m_mouseDownRow, c)) {
                    SetFlagBits(cell->flags, CellFlagChecked, !(cell->flags & CellFlagChecked));
                    toggled = true;
                }
            }
        }
    }
    if (!m_model.hasPosition(m_mouseDownRow))
        return false;

    bool changed = false;
    const bool wasSelected = m_model.rowAt(m_mouseDownRow).flags & RowFlagSelected;
    if ((shift & vbShiftMask) && m_multiSelect) {
        if (!m_asDataGrid) {
            changed = SelectRange(false, -1, -1);
            changed = SelectRange(true, m_currentRow, m_mouseDownRow) || changed;
        }
    } else if (shift & vbCtrlMask) {
        if (!m_multiSelect)
            SelectRange(false, -1, -1);
        GridRow &row = m_model.rowAt(m_mouseDownRow);
        SetFlagBits(row.flags, RowFlagSelected, !wasSelected);
        changed = true;
    } else if (!wasSelected) {
        SelectRange(false, -1, -1);
        SetFlagBits(m_model.rowAt(m_mouseDownRow).flags, RowFlagSelected, true);
        changed = true;
    }
    const bool moved = EnsureCellVisible(m_mouseDownRow, c, false);
    if (toggled || changed || moved)
        DrawGrid(false);
    return changed;
}

void Grid::moveHandling(qint16 &button, qint16 &shift, float &x, float &y)
{
    if (m_locked || m_model.itemCount() == 0)
        return;
    m_mouseCol = ColumnAtX(x);
    m_mouseRow = RowAtY(y);
    emit MouseMove(button, shift, x, y);

    trackHeaderUnderPointer(button, y);
    if (button == vbLeftButton)
        leftButtonDrag(shift, x, y);
    else if (button == 0)
        offerColumnResize(x);
}

// A pressed header cell shows pressed while the pointer stays on it; with
// no button down the header cell under the pointer shows hot.
void Grid::trackHeaderUnderPointer(qint16 button, float y)
{
    if (m_pressedHeaderCol != -1) {
        if (m_mouseRow == -1 && m_mouseCol == m_pressedHeaderCol)
            DrawHeaderCell(m_mouseCol, 3);
        else
            DrawHeaderCell(m_pressedHeaderCol, 1);
        present();
    }
    if (button == 0 && m_hotHeaderTracking) {
        if (y < m_headerHeight && m_mouseCol != m_hotHeaderColumn) {
            DrawHeader();
            DrawHeaderCell(m_mouseCol, 2);
            m_hotHeaderColumn = m_mouseCol;
        } else if (y >= m_headerHeight && m_hotHeaderColumn != -1) {
            DrawHeader();
        }
    }
}

// With the left button down the pointer sizes the grabbed column, scrolls
// the selection on past the top or bottom edge, or drags the selection from
// the row pressed to the row under it.
void Grid::leftButtonDrag(qint16 shift, float x, float y)
{
    if (m_resizeCol != -1) {
        const int w = roundHalfEven(x - m_resizeColLeft);
        if (w <= 1 || !m_model.hasColumn(m_resizeCol))
            return;
        GridColumn &column = m_model.column(m_resizeCol);
        column.widthPx = w;
        column.width = float(pixelsToScaleX(w));
        DrawGrid(false);
        qint32 col = m_resizeCol;
        qint32 move = m_model.column(m_resizeCol).moveControl;
        emit ColumnSizeChanged(col, move);
        if (m_editing)
            MoveBoundControl();
    } else if (m_mouseDownRow == -1) {
        return;
    } else if (y < 0 && m_leftButtonDown) {
        AutoScrollSelection(1);
    } else if (y > height() && m_leftButtonDown) {
        AutoScrollSelection(2);
    } else if (!(shift & (vbShiftMask | vbCtrlMask)) && m_leftButtonDown && m_mouseRow != -1) {
        if (m_autoScrollDirection != 0) {
            stopAutoScroll();
            return;
        }
        SelectRange(false, -1, -1);
        if (m_multiSelect && m_model.hasPosition(m_mouseDownRow))
            SelectRange(true, m_mouseDownRow, m_mouseRow);
        else
            SelectRange(true, m_mouseRow, m_mouseRow);
        if (EnsureCellVisible(m_mouseRow, m_mouseCol, false)) {
            emit SelectionChanged();
            DrawGrid(false);
        }
    }
}

// With no button down, a pointer in the header within 4 pixels of a
// column's right edge grabs that column for sizing (where users may size
// columns) and shows the sizing pointer.
void Grid::offerColumnResize(float x)
{
    int shape = 0;
    if (m_mouseRow == -1) {
        m_resizeColLeft = 0;
        m_resizeCol = -1;
        if (m_allowUserResizing == gdResizeCol || m_allowUserResizing == gdResizeBoth) {
            int right = 0;
            for (int c = firstVisibleColumn(); c <= m_model.cols(); ++c) {
                right += m_model.columns()[size_t(c)].widthPx;
                if (right - 4 < x && x < right + 4) {
                    m_resizeCol = c;
                    shape = kSizingPointer;
                    break;
                }
                m_resizeColLeft += m_model.columns()[size_t(c)].widthPx;
            }
        }
    } else {
        m_resizeCol = -1;
    }
    setPointerShape(shape);
}

void Grid::releaseHandling(qint16 &button, qint16 &shift, float &x, float &y)
{
    if (button == vbLeftButton) {
        guarded([&] {
            const int r = RowAtY(y);
            if (m_resizeCol != -1) {
                ArrangeScrollBars();
                DrawGrid(false);
                setPointerShape(0);
            } else if (r == -1) {
                const int h = m_pressedHeaderCol;
                if (h != -1 && ColumnAtX(x) == h)
                    headerClick(h, shift);
            } else if (m_mouseDownRow != -1) {
                if (EnsureCellVisible(m_mouseRow, m_mouseCol, false))
                    DrawGrid(false);
            } else {
                DrawHeader();
                present();
            }
        });
    }
    m_leftButtonDown = false;
    m_pressedHeaderCol = -1;
    m_resizeCol = -1;
    stopAutoScroll();
    emit MouseUp(button, shift, x, y);
}

void Grid::headerClick(int h, qint16 shift)
{
    if (!m_columnSort) {
        DrawHeader();
        present();
        qint32 col = h;
        emit ColumnClick(col);
        return;
    }
    if ((shift & vbCtrlMask) && m_model.sortColumn() != -1) {
        if (h != m_model.subSortColumn())
            m_model.column(h).sortOrder = 0;
        m_model.setSubSortColumn(h);
        Sort(-1, m_model.column(m_model.sortColumn()).sortOrder, -1, -1);
        return;
    }
    if (h != m_model.sortColumn()) {
        m_model.column(h).sortOrder = 0;
        m_model.setSubSortColumn(-1);
    }
    m_model.setSortColumn(h);
    const int sub = m_model.subSortColumn();
    Sort(-1, -1, -1, sub != -1 ? m_model.column(sub).sortOrder : -1);
}

// --- Auto-scroll while a selection is dragged past an edge ----------------------

void Grid::AutoScrollSelection(int direction)
{
    if (m_autoScrollDirection == direction && m_autoScrollTimer.isEnabled())
        return;
    m_autoScrollDirection = direction;
    if (autoScrollStep())
        m_autoScrollTimer.setEnabled(true);
}

void Grid::stopAutoScroll()
{
    m_autoScrollDirection = 0;
    m_autoScrollTimer.setEnabled(false);
}

void Grid::autoScrollTick()
{
    guarded([&] {
        if (m_autoScrollDirection == 0 || !autoScrollStep())
            m_autoScrollTimer.setEnabled(false);
    });
}

// One row further; false at the end (the loop stops, the direction stays).
bool Grid::autoScrollStep()
{
    if (m_model.itemCount() == 0)
        return false;
    if (m_autoScrollDirection == 1) {
        if (m_vScroll1->Value() <= m_vScroll1->Min())
            return false;
        m_vScroll1->setValue(m_vScroll1->Value() - 1);
        const int top = m_vScroll1->Value();
        if (m_model.hasPosition(top)) {
            if (m_multiSelect) {
                SetFlagBits(m_model.rowAt(top).flags, RowFlagSelected, true);
            } else {
                m_currentRow = top;
                SelectRange(false, -1, -1);
                SelectRange(true, top, top);
            }
        }
    } else if (m_autoScrollDirection == 2) {
        if (m_vScroll1->Value() >= m_vScroll1->Max())
            return false;
        const int visible = ItemsVisible();
        m_vScroll1->setValue(m_vScroll1->Value() + 1);
        const int top = m_vScroll1->Value();
        if (m_multiSelect) {
            for (int p = top; p <= top + visible && p <= m_model.lastRow(); ++p)
                SetFlagBits(m_model.rowAt(p).flags, RowFlagSelected, true);
        } else {
            const int current = std::min(top + visible - 1, m_model.lastRow());
            m_currentRow = current;
            SelectRange(false, -1, -1);
            SelectRange(true, current, current);
        }
    } else {
        return false;
    }
    emit RowColChanged();
    emit SelectionChanged();
    DrawGrid(false);
    emit Scroll();
    return m_autoScrollDirection != 0;
}

// --- Keyboard ------------------------------------------------------------------

namespace {

// The menu key or Shift+F10: the host hears a right button's release at the
// focused row (its current cell), as after a right click there; without a
// focused row, just below the header.
void contextMenuByKey(Grid &grid)
{
    const qint32 row = grid.row();
    const qint32 col = std::max(0, grid.Col());
    const auto middleOf = [&grid](qint32 r) { return (grid.RowTop(r) + grid.RowTop(r + 1)) / 2; };
    int y = grid.RowTop(-1) + 4;
    if (row >= 0 && row < grid.ItemCount()) {
        if (middleOf(row) >= grid.height())
            grid.setTopRow(row);
        y = middleOf(row);
    }
    qint16 button = 2;
    qint16 shift = 0;
    float x = float(std::clamp(grid.ColLeft(col) + 8, 0, std::max(0, grid.width() - 1)));
    float fy = float(std::clamp(y, 0, std::max(0, grid.height() - 1)));
    emit grid.MouseUp(button, shift, x, fy);
}

} // namespace

void Grid::keyPressEvent(QKeyEvent *event)
{
    // Keys the edit box left over come here too: the grid saw them already.
    if (m_txtEdit->isVisible() && m_txtEdit->hasFocus())
        return;
    // The menu key and Shift+F10 ask for the menu a right click opens.
    if (event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)) {
        guarded([&] { contextMenuByKey(*this); });
        return;
    }
    // A key that neither the grid nor its host used goes on to the window
    // (Escape closes a dialog, Enter presses its default button). The grid
    // swallows the characters of Enter and Escape when they can edit; the
    // keys themselves count as used only when they started or ended an edit.
    const bool wasEditing = m_editing;
    bool used = handleKeyEvent(event);
    const int key = event->key();
    if (used && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && !wasEditing && !m_editing)
        used = false;
    if (!used)
        event->ignore();
}


void Grid::keyReleaseEvent(QKeyEvent *event)
{
    if (m_txtEdit->isVisible() && m_txtEdit->hasFocus())
        return;
    handleKeyUp(event);
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtEdit) {
        if (event->type() == QEvent::KeyPress)
            return handleKeyEvent(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyRelease)
            handleKeyUp(static_cast<QKeyEvent *>(event));
    }
    return Control::eventFilter(watched, event);
}

// Key-down, then the typed character; true when the grid used the key or
// swallowed its character.
bool Grid::handleKeyEvent(QKeyEvent *event)
{
    bool consumed = false;
    guarded([&] {
        qint16 keyCode = keyCodeOf(event);
        qint16 shift = shiftStateOf(event->modifiers());
        if (handleKeyDown(keyCode, shift)) {
            consumed = true;
            return;
        }
        qint16 keyAscii = keyAsciiOf(event);
        // Ctrl with a letter types its control code.
        if ((shift & vbCtrlMask) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            keyAscii = qint16(event->key() - Qt::Key_A + 1);
        if (keyAscii != 0 && !handleKeyPress(keyAscii))
            consumed = true;
    });
    return consumed;
}

void Grid::handleKeyUp(QKeyEvent *event)
{
    // X11 sends a held key as release and press pairs: those releases are
    // not key-ups.
    if (event->isAutoRepeat())
        return;
    guarded([&] {
        m_suppressTypeAhead = false;
        qint16 keyCode = keyCodeOf(event);
        qint16 shift = shiftStateOf(event->modifiers());
        emit KeyUp(keyCode, shift);
    });
}

// What a key-down leaves to do once its key group has acted: the row and
// column to move to, whether the selection is cleared before that, whether
// something changed already, and whether the grid used the key at all (an
// unused key is raised as KeyDown). lastRow is the last row as the key
// arrived.
struct Grid::KeyMove
{
    int row = -1;
    int col = -1;
    int lastRow = -1;
    bool clearSelection = true;
    bool changed = false;
    bool used = false;
};

// Returns true when the grid used the key (no KeyDown is raised then).
bool Grid::handleKeyDown(qint16 keyCode, qint16 shift)
{
    if (m_model.itemCount() == 0)
        return false;
    KeyMove move;
    move.row = m_currentRow;
    move.col = m_currentCol;
    move.lastRow = m_model.lastRow();

    SuspendRedraw(false);
    try {
        dispatchKey(keyCode, shift, move);
    } catch (...) {
        SuspendRedraw(true);
        throw;
    }
    SuspendRedraw(true);

    if (!move.used) {
        qint16 code = keyCode;
        qint16 state = shift;
        emit KeyDown(code, state);
        return false;
    }
    finishKeyMove(move);
    return true;
}

void Grid::dispatchKey(int key, qint16 shift, KeyMove &move)
{
    switch (key) {
    case 13:
    case 27:
    case 113:
        editKey(key, move);
        break;
    case 32:
        toggleCheckKey(move);
        break;
    case 65:
        selectAllKey(shift & vbCtrlMask, move);
        break;
    case 38:
    case 40:
        rowStepKey(key == 38, shift & vbShiftMask, move);
        break;
    case 37:
    case 39:
        columnStepKey(key == 37, move);
        break;
    case 33:
    case 34:
        pageKey(key == 33, move);
        break;
    case 36:
    case 35:
        homeEndKey(key == 36, shift, move);
        break;
    default:
        break;
    }
}

// Enter and Escape start and drop an edit where the Enter key may start one,
// F2 starts one where it may; Escape stays unused, so the host hears it.
void Grid::editKey(int key, KeyMove &move)
{
    move.clearSelection = false;
    if (key == 113) {
        move.used = (m_editTrigger & qint32(gdEditTriggerEnum::gdF2Key)) && TriggerEdit();
        return;
    }
    if (!(m_editTrigger & qint32(gdEditTriggerEnum::gdEnterKey)))
        return;
    if (key == 27)
        dropEdit();
    else
        move.used = TriggerEdit();
}

// Space toggles the check box of the current row.
void Grid::toggleCheckKey(KeyMove &move)
{
    if (!m_checkBoxes || !m_model.hasPosition(m_currentRow))
        return;
    move.clearSelection = false;
    m_suppressTypeAhead = true;
    GridRow &row = m_model.rowAt(m_currentRow);
    SetFlagBits(row.flags, RowFlagChecked, !(row.flags & RowFlagChecked));
    qint32 checkedRow = m_currentRow;
    emit ItemChecked(checkedRow);
    move.changed = true;
    move.used = true;
}

// Ctrl+A selects every row of a multi-select grid.
void Grid::selectAllKey(bool ctrlHeld, KeyMove &move)
{
    move.clearSelection = false;
    if (!ctrlHeld || !m_multiSelect)
        return;
    m_suppressTypeAhead = true;
    SelectRange(true, -1, -1);
    emit SelectionChanged();
    move.changed = true;
    move.used = true;
}

// Up and Down end an edit and step one row; with Shift in a multi-select
// grid the selection is kept.
void Grid::rowStepKey(bool up, bool shiftHeld, KeyMove &move)
{
    if (shiftHeld && m_multiSelect)
        move.clearSelection = false;
    if (!EndEdit())
        return;
    if (up)
        move.row = m_currentRow > 0 ? m_currentRow - 1 : m_currentRow;
    else
        move.row = m_currentRow < move.lastRow ? m_currentRow + 1 : m_currentRow;
    move.used = true;
}

// Left and Right step one column, not while editing.
void Grid::columnStepKey(bool left, KeyMove &move)
{
    if (m_editing)
        return;
    if (left)
        move.col = m_currentCol > 0 ? m_currentCol - 1 : m_currentCol;
    else
        move.col = m_currentCol < m_model.cols() ? m_currentCol + 1 : m_currentCol;
    move.used = true;
}

// Page Up and Page Down end an edit and move a page less one row.
void Grid::pageKey(bool up, KeyMove &move)
{
    if (!EndEdit())
        return;
    if (up && m_currentRow > 0) {
        move.row = std::max(0, m_currentRow - ItemsVisible() + 1);
        m_vScroll1->setValue(move.row);
    } else if (!up && m_currentRow < move.lastRow) {
        move.row = std::min(move.lastRow, m_currentRow + ItemsVisible() - 1);
        m_vScroll1->setValue(move.row);
    }
    move.used = true;
}

// Home and End: with Shift or Ctrl to the first or last row (Shift in a
// multi-select grid selects up to there), else to the first or last
// column while not editing.
void Grid::homeEndKey(bool home, qint16 shift, KeyMove &move)
{
    const bool shiftHeld = shift & vbShiftMask;
    const bool ctrlHeld = shift & vbCtrlMask;
    if (shiftHeld || ctrlHeld) {
        if (!EndEdit())
            return;
        if (shiftHeld && m_multiSelect) {
            move.clearSelection = false;
            SelectRange(false, -1, -1);
            if (home)
                SelectRange(true, 0, m_currentRow);
            else
                SelectRange(true, m_currentRow, move.lastRow);
            emit SelectionChanged();
            move.changed = true;
        }
        move.row = home ? 0 : m_model.lastRow();
        m_vScroll1->setValue(home ? m_vScroll1->Min() : m_vScroll1->Max());
        move.used = true;
    } else if (!m_editing) {
        move.col = home ? 0 : m_model.cols();
        // Sideways only while the columns do not all fit (the bar shows).
        if (!m_hScroll1->isHidden())
            m_hScroll1->setValue(home ? m_hScroll1->Min() : m_hScroll1->Max());
        move.used = true;
    }
}

// A used key's move: the selection goes to the new row (cleared first
// unless the key keeps it), the new cell becomes current and is scrolled
// into view, and the grid is painted when anything changed.
void Grid::finishKeyMove(const KeyMove &move)
{
    bool changed = move.changed;
    if (move.clearSelection && move.row != m_currentRow)
        changed = SelectRange(false, -1, -1) || changed;
    if (move.row != -1 && m_model.hasPosition(move.row) && !(m_model.rowAt(move.row).flags & RowFlagSelected)) {
        SetFlagBits(m_model.rowAt(move.row).flags, RowFlagSelected, true);
        emit SelectionChanged();
        changed = true;
    }
    const bool moved = EnsureCellVisible(move.row, move.col, true);
    if (moved || changed)
        DrawGrid(false);
}

// --- Drops ---------------------------------------------------------------------

void Grid::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_oleDropMode == gdOLEDropManual)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Grid::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_oleDropMode == gdOLEDropManual)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Grid::dropEvent(QDropEvent *event)
{
    if (m_oleDropMode != gdOLEDropManual) {
        event->ignore();
        return;
    }
    guarded([&] {
        DataObject dropped(event->mimeData());
        qint32 effect = dropEffectOf(event->dropAction());
        qint16 button = buttonCodesOf(event->buttons());
        qint16 shift = shiftStateOf(event->modifiers());
        float x = float(event->position().x());
        float y = float(event->position().y());
        emit OLEDragDrop(&dropped, effect, button, shift, x, y);
    });
    event->acceptProposedAction();
}

} // namespace tessellink
