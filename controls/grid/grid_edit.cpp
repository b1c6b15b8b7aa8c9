// Grid: cell editing in the grid's own line edit or in a bound control.

#include "tessellink/grid.h"

#include <QLineEdit>

namespace tessellink {

bool Grid::CanEdit() const
{
    return !m_locked && m_editable && m_model.itemCount() > 0;
}

void Grid::EditCell(qint32 row, qint32 col)
{
    // An edit already open is committed first; if the host refuses that commit through
    // RequestUpdate, the new edit does not start.
    if (m_editing && !EndEdit())
        return;
    // Boolean columns never open an editor here; their check boxes are toggled by a press instead.
    if (!CanEdit() || m_model.column(col).dataType == DataTypeBoolean)
        return;
    bool cancel = false;
    qint32 editRow = row;
    qint32 editCol = col;
    // The host may retarget the edit by changing editRow and editCol, or veto it by setting
    // cancel.
    emit RequestEdit(editRow, editCol, cancel);
    if (cancel)
        return;
    m_editRow = editRow;
    m_editCol = editCol;
    // The editor is placed at the cell after any retargeting by the host.
    MoveBoundControl();

    QWidget *bound = qobject_cast<QWidget *>(m_model.column(m_editCol).boundControl.data());
    if (bound) {
        // The bound control is moved under the grid's parent, because MoveBoundControl places it
        // with the grid's x() and y(). Its visibility is saved first and restored, since setParent
        // hides a widget.
        if (parentWidget() && bound->parentWidget() != parentWidget()) {
            const bool visible = bound->isVisible();
            bound->setParent(parentWidget());
            bound->setVisible(visible);
        }
        bound->setEnabled(true);
        bound->show();
        bound->raise();
        bound->setFocus();
        // A non-null m_editControl marks a bound-control edit; EndEdit and dropEdit test it to
        // tell the two kinds of edit apart.
        m_editControl = bound;
        m_editing = true;
        return;
    }

    const GridCell &cell = m_model.checkedCell(m_editRow, m_editCol);
    switch (cell.alignment) {
    case 1:
    case 5:
    case 9:
        m_txtEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    case 0:
    case 4:
    case 8:
        m_txtEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    // Any alignment code outside the two groups above aligns right.
    default:
        m_txtEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    QPalette palette = m_txtEdit->palette();
    palette.setColor(QPalette::Base, oleToQColor(m_backColorEdit));
    m_txtEdit->setPalette(palette);
    QFont editFont = font();
    editFont.setBold(cell.flags & CellFlagBold);
    editFont.setItalic(cell.flags & CellFlagItalic);
    editFont.setUnderline(cell.flags & CellFlagUnderline);
    m_txtEdit->setFont(editFont);
    m_txtEdit->setText(cell.text);
    // With all the text selected, typing replaces the cell's text.
    m_txtEdit->selectAll();
    m_txtEdit->show();
    m_txtEdit->raise();
    m_txtEdit->setFocus();
    m_editControl = nullptr;
    m_editing = true;
}

void Grid::MoveBoundControl()
{
    int left = -1;
    int width = 0;
    int top = 0;
    int rowHeight = 0;
    try {
        ColumnExtent(m_editCol, left, width);
        top = RowTop(m_editRow);
        rowHeight = m_model.rowAt(m_editRow).heightPx;
    } catch (const Error &) {
        // The cell is gone: the editor keeps its place.
        return;
    }
    const int g = m_gridLineWidth;
    QWidget *bound =
        m_model.hasColumn(m_editCol) ? qobject_cast<QWidget *>(m_model.column(m_editCol).boundControl.data()) : nullptr;
    if (!bound) {
        // The box sits inside the grid lines and loses one line's width: left 40, width 80 and g 1
        // give x 41 and width 79.
        m_txtEdit->setGeometry(left + g, top + g, width - g, rowHeight - g);
        return;
    }
    // Bound controls use parent coordinates, so the grid's own position is added, plus 2 pixels
    // for border style 1. The moveControl bits choose which of left, top, height and width follow
    // the cell.
    const int b = m_borderStyle == 1 ? 2 : 0;
    const qint16 move = m_model.column(m_editCol).moveControl;
    QRect rect = bound->geometry();
    if (move & gdBCLeft)
        rect.moveLeft(x() + left + g + b);
    if (move & gdBCTop)
        rect.moveTop(y() + top + g + b);
    if (move & gdBCHeight)
        rect.setHeight(rowHeight - g);
    if (move & gdBCWidth)
        rect.setWidth(width - g);
    bound->setGeometry(rect);
}

bool Grid::EndEdit()
{
    // m_endingEdit stops re-entry: an EndEdit called while hiding or refocusing returns true at
    // once.
    if (!m_editing || m_endingEdit)
        return true;
    const bool inBox = m_editControl.isNull();
    QString newValue;
    if (inBox) {
        newValue = m_txtEdit->text();
    } else {
        bool cancel = false;
        // For a bound control the host supplies the new value and may refuse to end the edit.
        emit RequestUpdate(m_editRow, m_editCol, newValue, cancel);
        if (cancel)
            return false;
    }
    m_endingEdit = true;
    SuspendRedraw(false);
    if (inBox) {
        const bool hadFocus = m_txtEdit->hasFocus();
        m_txtEdit->hide();
        // Focus returns to the grid only if the edit box had it, so focus held elsewhere is left
        // alone.
        if (hadFocus)
            setFocus();
        emit LeaveEdit();
    } else if (m_editControl) {
        m_editControl->hide();
    }
    m_editing = false;
    m_endingEdit = false;
    // The row may have gone while the host handled the events.
    if (GridCell *cell = m_model.cellAt(m_editRow, m_editCol))
        cell->text = newValue;
    // Redraw is resumed only after the cell text is stored, so the one refresh shows the new
    // value.
    SuspendRedraw(true);
    RefreshIfRedraw();
    return true;
}

bool Grid::TriggerEdit()
{
    if (!CanEdit())
        return false;
    if (m_editing) {
        // A trigger during an edit commits it instead of starting another, and returns true even
        // if the host refused.
        EndEdit();
        return true;
    }
    if (m_currentRow != -1 && m_currentCol != -1)
        EditCell(m_currentRow, m_currentCol);
    return true;
}

void Grid::dropEdit()
{
    // The typed text is discarded without raising LeaveEdit or writing the cell. A bound control
    // is not hidden; only the editing flag is cleared.
    if (m_editing && m_editControl.isNull()) {
        const bool hadFocus = m_txtEdit->hasFocus();
        m_txtEdit->hide();
        if (hadFocus)
            setFocus();
    }
    m_editing = false;
}

} // namespace tessellink
