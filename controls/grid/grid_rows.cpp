// Grid: columns, rows, cells, removal and the sort entry point.

#include "tessellink/grid.h"

#include "tessellink/units.h"

#include <QLocale>

#include <cmath>

namespace tessellink {

// --- Columns -------------------------------------------------------------

qint32 Grid::AddColumn(const QString &caption, float width, qint32 alignment, qint32 dataType, const QString &format,
                       qint16 image, qint32 sortField)
{
    // Columns get their index from the model. The sort order starts at 0, so the first Sort on
    // this column that passes no sort type sorts it with order 1.
    GridColumn record;
    record.heading = caption;
    record.width = width;
    record.image = image;
    // widthPx is kept next to width so painting needs no unit conversion. setColWidth recomputes
    // both, and any other writer of width must do the same.
    record.widthPx = scaleToPixelsX(width);
    record.alignment = qint16(alignment);
    record.sortOrder = 0;
    record.dataType = qint16(dataType);
    record.format = format;
    record.visible = true;
    record.sortField = sortField;
    const int index = m_model.addColumn(record);
    RefreshIfRedraw();
    return index;
}

void Grid::setCols(qint32 value)
{
    // Only the model is told: there is no redraw and no RefreshIfRedraw here.
    m_model.setCols(value);
}

void Grid::setCol(qint32 value)
{
    // The current cell moves to column value on the current row. The grid is redrawn only when
    // EnsureCellVisible reports true.
    if (EnsureCellVisible(m_currentRow, value, false))
        DrawGrid(false);
}

qint32 Grid::ColLeft(qint32 index) const
{
    int left = 0;
    int width = 0;
    // ColumnExtent fills both outputs; only the left edge is wanted here.
    ColumnExtent(index, left, width);
    return left;
}

void Grid::BindControl(qint32 col, QObject *control, qint32 moveControl)
{
    // The binding is stored on the column record and nothing is redrawn.
    GridColumn &column = m_model.column(col);
    column.boundControl = control;
    column.moveControl = qint16(moveControl);
}

qint16 Grid::ColImage(qint32 index) const
{
    return m_model.column(index).image;
}

void Grid::setColImage(qint32 index, qint16 value)
{
    m_model.column(index).image = value;
    DrawGrid(false);
}

qint32 Grid::ColAlignment(qint32 index) const
{
    return m_model.column(index).alignment;
}

void Grid::setColAlignment(qint32 index, qint32 value)
{
    m_model.column(index).alignment = qint16(value);
    DrawGrid(false);
}

QString Grid::ColFormat(qint32 index) const
{
    return m_model.column(index).format;
}

void Grid::setColFormat(qint32 index, const QString &value)
{
    m_model.column(index).format = value;
    DrawGrid(false);
}

QString Grid::ColHeading(qint32 index) const
{
    return m_model.column(index).heading;
}

void Grid::setColHeading(qint32 index, const QString &value)
{
    m_model.column(index).heading = value;
    DrawGrid(false);
}

qint32 Grid::ColType(qint32 index) const
{
    return m_model.column(index).dataType;
}

void Grid::setColType(qint32 index, qint32 value)
{
    // There is no redraw. The type is read later by sortDispatch, which picks text, numeric, date,
    // boolean or custom keys from it, and by the progress-cell accessors.
    m_model.column(index).dataType = qint16(value);
}

QString Grid::ColTag(qint32 index) const
{
    return m_model.column(index).tag;
}

void Grid::setColTag(qint32 index, const QString &value)
{
    m_model.column(index).tag = value;
}

bool Grid::ColVisible(qint32 index) const
{
    return m_model.column(index).visible;
}

void Grid::setColVisible(qint32 index, bool value)
{
    m_model.column(index).visible = value;
    DrawGrid(false);
}

float Grid::ColWidth(qint32 index) const
{
    return m_model.column(index).width;
}

void Grid::setColWidth(qint32 index, float value)
{
    GridColumn &column = m_model.column(index);
    column.width = value;
    column.widthPx = scaleToPixelsX(value);
    DrawGrid(false);
}

// --- Rows ----------------------------------------------------------------

qint32 Grid::AddItem(const QString &item, qint32 index, bool checked)
{
    // The model places the row at index with the height for a new row and the grid's default
    // colours. The returned position is where it landed.
    const int pos = m_model.addItem(item, index, checked, rowHeightForNewRow(), m_backColor, m_foreColor);
    RefreshIfRedraw();
    emit ItemCountChanged();
    return pos;
}

void Grid::Clear()
{
    dropAllRows();
    RefreshIfRedraw();
}

void Grid::dropAllRows()
{
    // Each index that could point at a removed row goes back to -1. Auto-scroll stops, and the
    // view returns to the top with its scroll bars rearranged.
    m_model.clear();
    m_currentRow = -1;
    m_currentCol = -1;
    m_hotHeaderColumn = -1;
    m_mouseDownRow = -1;
    m_pressedHeaderCol = -1;
    m_resizeCol = -1;
    stopAutoScroll();
    ArrangeScrollBars();
    setFirstVisibleRow(0);
}

qint32 Grid::CheckedCount() const
{
    return m_model.checkedCount();
}

qint32 Grid::SelectedCount() const
{
    return m_model.selectedCount();
}

void Grid::RemoveItem(qint32 index)
{
    // removeAt reports whether the removed row was selected, which decides the selection handling
    // below.
    const bool wasSelected = m_model.removeAt(index);
    if (m_model.itemCount() == 0) {
        // Removing the only row resets the grid as Clear does. The redraw comes at the end,
        // together with the ItemCountChanged event.
        dropAllRows();
    } else {
        const int lastRow = m_model.lastRow();
        if (wasSelected) {
            // A multi-selection grid only tells the host. A single-selection grid selects the row
            // now at index, or the new last row when the end was removed: with 5 rows, removing
            // selected row 4 selects rowAt(min(4, 3)) = 3.
            if (m_multiSelect)
                emit SelectionChanged();
            else if (m_model.itemCount() > 0)
                SetFlagBits(m_model.rowAt(std::min(index, m_model.lastRow())).flags, RowFlagSelected, true);
        }
        // The last row shown went: the current row moves up by one (a grid
        // without a current row keeps none).
        if (index > lastRow && m_currentRow >= 0)
            EnsureCellVisible(m_currentRow - 1, m_currentCol, false);
    }
    RefreshIfRedraw();
    emit ItemCountChanged();
}

// Removes the rows selected now, in one pass (not row by row, rescanning
// from the top). A host sees the events of one removal per removed row and
// a last SelectionChanged; in a single-selection grid the row that takes
// the removed row's place is selected, as RemoveItem does.
void Grid::deleteSelection()
{
    // The first selected position is noted before removal so that a single-selection grid can
    // select the row that slides into it.
    int firstSelected = -1;
    for (int p = 0; p < m_model.itemCount(); ++p) {
        if (m_model.rowAt(p).flags & RowFlagSelected) {
            firstSelected = p;
            break;
        }
    }
    if (firstSelected < 0)
        return;
    // removeSelected returns how many rows went. That count drives the per-row events below.
    const int removed = m_model.removeSelected();
    if (m_model.itemCount() == 0) {
        dropAllRows();
    } else {
        if (!m_multiSelect)
            SetFlagBits(m_model.rowAt(std::min(firstSelected, m_model.lastRow())).flags, RowFlagSelected, true);
        // A current row past the new end is clamped to the last row.
        if (m_currentRow > m_model.lastRow())
            EnsureCellVisible(m_model.lastRow(), m_currentCol, false);
    }
    RefreshIfRedraw();
    for (int i = 0; i < removed; ++i) {
        if (m_multiSelect)
            emit SelectionChanged();
        emit ItemCountChanged();
    }
    ArrangeScrollBars();
    setFirstVisibleRow(0);
    emit SelectionChanged();
}

void Grid::setRow(qint32 value)
{
    if (EnsureCellVisible(value, m_currentCol, false))
        DrawGrid(false);
}

void Grid::setItemBackColor(qint32 index, qint32 value)
{
    // rowAt runs on index before any cell changes; its result is not needed.
    m_model.rowAt(index);
    // Each cell setter redraws as well, so a row with many columns is painted once per column and
    // once more after the loop.
    for (int c = 0; c <= m_model.cols(); ++c)
        setCellBackColor(index, c, value);
    DrawGrid(false);
}

void Grid::setItemForeColor(qint32 index, qint32 value)
{
    m_model.rowAt(index);
    for (int c = 0; c <= m_model.cols(); ++c)
        setCellForeColor(index, c, value);
    DrawGrid(false);
}

void Grid::setItemFontBold(qint32 index, bool value)
{
    m_model.rowAt(index);
    for (int c = 0; c <= m_model.cols(); ++c)
        setCellFontBold(index, c, value);
    DrawGrid(false);
}

bool Grid::RowChecked(qint32 index) const
{
    return (m_model.rowAt(index).flags & RowFlagChecked) != 0;
}

void Grid::setRowChecked(qint32 index, bool value)
{
    SetFlagBits(m_model.rowAt(index).flags, RowFlagChecked, value);
    DrawGrid(false);
}

bool Grid::ItemSelected(qint32 index) const
{
    return (m_model.rowAt(index).flags & RowFlagSelected) != 0;
}

void Grid::setItemSelected(qint32 index, bool value)
{
    SetFlagBits(m_model.rowAt(index).flags, RowFlagSelected, value);
    DrawGrid(false);
}

qint32 Grid::itemData(qint32 index) const
{
    return m_model.rowAt(index).itemData;
}

void Grid::setItemData(qint32 index, qint32 value)
{
    m_model.rowAt(index).itemData = value;
}

QString Grid::ItemTag(qint32 index) const
{
    return m_model.rowAt(index).tag;
}

void Grid::setItemTag(qint32 index, const QString &value)
{
    m_model.rowAt(index).tag = value;
}

// The image list answers imageIndex(key) (0 for an unknown key) and
// imageKey(index) as invokable methods.
void Grid::setItemImage(qint32 index, const QVariant &value)
{
    // Strings are tried as locale numbers first. "3" gives image 3, and 2.5 rounds to 2. A key
    // such as "folder" that the image list maps to 7 is stored as -7. ItemImage reads the sign
    // back the same way.
    GridRow &row = m_model.rowAt(index);
    bool numeric = false;
    double number = 0;
    if (value.typeId() == QMetaType::QString) {
        number = QLocale().toDouble(value.toString().trimmed(), &numeric);
    } else if (value.canConvert<double>()) {
        number = value.toDouble(&numeric);
    }
    if (numeric) {
        // Only values that round into the qint32 range are kept. 2147483647.4 gives 2147483647,
        // while 2147483647.6 sets the image to 0 and returns without a redraw.
        if (!std::isfinite(number) || number > 2147483647.5 || number < -2147483648.5) {
            row.image = 0;
            return;
        }
        row.image = roundHalfEven(number);
    } else {
        // Without an image list, with a failed call, or with an unknown key (index 0), the image
        // becomes 0 and nothing is redrawn.
        int found = 0;
        if (!m_imageList
            || !QMetaObject::invokeMethod(m_imageList.data(), "imageIndex", Qt::DirectConnection,
                                          Q_RETURN_ARG(int, found), Q_ARG(QString, value.toString()))
            || found <= 0) {
            row.image = 0;
            return;
        }
        row.image = -found;
    }
    DrawGrid(false);
}

QVariant Grid::ItemImage(qint32 index) const
{
    const GridRow &row = m_model.rowAt(index);
    // A non-negative image is an index and is returned as a number. A negative one is a negated
    // key index, turned back into its key by the image list.
    if (row.image >= 0)
        return QVariant(qint32(row.image));
    QString key;
    // Without an image list, or when the call fails, the read throws ErrInvalidCall rather than
    // return an empty key.
    if (!m_imageList
        || !QMetaObject::invokeMethod(m_imageList.data(), "imageKey", Qt::DirectConnection, Q_RETURN_ARG(QString, key),
                                      Q_ARG(int, -row.image)))
        throw Error(ErrInvalidCall, QStringLiteral("image list lookup failed"));
    return key;
}


// --- Cells ---------------------------------------------------------------

qint32 Grid::CellAlignment(qint32 row, qint32 col)
{
    // Alignment, colours and flags go through checkedCell. CellText and the progress accessors use
    // cellAt and handle its null themselves.
    return m_model.checkedCell(row, col).alignment;
}

void Grid::setCellAlignment(qint32 row, qint32 col, qint32 value)
{
    m_model.checkedCell(row, col).alignment = qint16(value);
    DrawGrid(false);
}

qint32 Grid::CellBackColor(qint32 row, qint32 col)
{
    const GridCell &cell = m_model.checkedCell(row, col);
    // A cell holds no colours of its own. Its colorPair indexes the model's shared table of back
    // and fore colour pairs.
    return qint32(m_model.colorPairs()[size_t(cell.colorPair)].backColor);
}

void Grid::setCellBackColor(qint32 row, qint32 col, qint32 value)
{
    m_model.checkedCell(row, col);
    // setCellColors takes the row's slot, its place in storage, which a sort does not move. It
    // also gets the grid defaults for the side of the pair that is not being set.
    m_model.setCellColors(m_model.slotAt(row), col, ColorKindBack, OleColor(value), m_backColor, m_foreColor);
    DrawGrid(false);
}

qint32 Grid::CellForeColor(qint32 row, qint32 col)
{
    const GridCell &cell = m_model.checkedCell(row, col);
    return qint32(m_model.colorPairs()[size_t(cell.colorPair)].foreColor);
}

void Grid::setCellForeColor(qint32 row, qint32 col, qint32 value)
{
    m_model.checkedCell(row, col);
    m_model.setCellColors(m_model.slotAt(row), col, ColorKindFore, OleColor(value), m_backColor, m_foreColor);
    DrawGrid(false);
}

bool Grid::cellFlag(qint32 row, qint32 col, GridCellFlag flag)
{
    return (m_model.checkedCell(row, col).flags & flag) != 0;
}

void Grid::setCellFlag(qint32 row, qint32 col, GridCellFlag flag, bool value)
{
    SetFlagBits(m_model.checkedCell(row, col).flags, flag, value);
    DrawGrid(false);
}

bool Grid::CellChecked(qint32 row, qint32 col)
{
    return cellFlag(row, col, CellFlagChecked);
}

void Grid::setCellChecked(qint32 row, qint32 col, bool value)
{
    setCellFlag(row, col, CellFlagChecked, value);
}

bool Grid::CellFontBold(qint32 row, qint32 col)
{
    return cellFlag(row, col, CellFlagBold);
}

void Grid::setCellFontBold(qint32 row, qint32 col, bool value)
{
    setCellFlag(row, col, CellFlagBold, value);
}

bool Grid::CellFontItalic(qint32 row, qint32 col)
{
    return cellFlag(row, col, CellFlagItalic);
}

void Grid::setCellFontItalic(qint32 row, qint32 col, bool value)
{
    setCellFlag(row, col, CellFlagItalic, value);
}

bool Grid::CellFontUnderline(qint32 row, qint32 col)
{
    return cellFlag(row, col, CellFlagUnderline);
}

void Grid::setCellFontUnderline(qint32 row, qint32 col, bool value)
{
    setCellFlag(row, col, CellFlagUnderline, value);
}

qint16 Grid::CellProgressValue(qint32 row, qint32 col) const
{
    const GridCell *cell = m_model.cellAt(row, col);
    // The progress value is kept in the cell's flags field, so it is only read in progress-bar
    // columns. Any other column, or a missing cell, gives 0.
    if (!cell || !m_model.hasColumn(col) || m_model.columns()[size_t(col)].dataType != DataTypeProgressBar)
        return 0;
    return cell->flags;
}

void Grid::setCellProgressValue(qint32 row, qint32 col, qint16 value)
{
    GridCell *cell = m_model.cellAt(row, col);
    if (!cell || !m_model.hasColumn(col) || m_model.columns()[size_t(col)].dataType != DataTypeProgressBar)
        return;
    // The value is clamped to 0..100: 150 stores 100 and -5 stores 0.
    cell->flags = qint16(std::clamp<int>(value, 0, 100));
    DrawGrid(false);
}

QString Grid::CellText(qint32 row, qint32 col) const
{
    const GridCell *cell = m_model.cellAt(row, col);
    return cell ? cell->text : QString();
}

void Grid::setCellText(qint32 row, qint32 col, const QString &value)
{
    // A missing cell ignores the text, but the grid is still redrawn.
    if (GridCell *cell = m_model.cellAt(row, col))
        cell->text = value;
    DrawGrid(false);
}

// --- Sorting ---------------------------------------------------------------

void Grid::Sort(qint32 sortCol, qint32 sortType, qint32 subSort, qint32 subSortType)
{
    // A pending edit must end first. If EndEdit refuses, no column, order or row changes.
    if (!EndEdit())
        return;
    // -1 keeps the column used by the previous sort; the same holds for the sub-sort.
    if (sortCol != -1)
        m_model.setSortColumn(sortCol);
    if (subSort != -1)
        m_model.setSubSortColumn(subSort);
    // A lone sub-sort column is promoted to the primary. Naming one column for both drops the
    // sub-sort.
    if (m_model.sortColumn() == -1 && m_model.subSortColumn() != -1) {
        m_model.setSortColumn(m_model.subSortColumn());
        m_model.setSubSortColumn(-1);
    } else if (m_model.sortColumn() == m_model.subSortColumn()) {
        m_model.setSubSortColumn(-1);
    }

    GridColumn &primary = m_model.column(m_model.sortColumn());
    // An explicit sort type is stored as given. -1 toggles the order: 0 becomes 1, and any other
    // value becomes 0.
    primary.sortOrder = sortType != -1 ? sortType : (primary.sortOrder == 0 ? 1 : 0);
    if (m_model.subSortColumn() != -1) {
        GridColumn &secondary = m_model.column(m_model.subSortColumn());
        secondary.sortOrder = subSortType != -1 ? subSortType : (secondary.sortOrder == 0 ? 1 : 0);
    }

    // The current row is found again by its slot; a grid without one
    // follows the first row added.
    int notedSlot = -1;
    if (m_currentRow > -1) {
        // If the current row has no position in the model, notedSlot stays -1 and m_currentRow is
        // left as it was.
        if (m_model.hasPosition(m_currentRow))
            notedSlot = m_model.slotAt(m_currentRow);
    } else {
        notedSlot = 0;
    }

    // As a data grid the row order is not touched. Only the redraw and SortComplete happen.
    if (!m_asDataGrid) {
        // The host's CustomSort sets swap to true when value1, the row's text, should go before
        // value2, the pivot's text. sortByCustom then moves that row forward.
        const GridModel::CustomCompare custom = [this](bool ascending, qint32 col, QString &value1, QString &value2) {
            bool swap = false;
            emit CustomSort(ascending, col, value1, value2, swap);
            return swap;
        };
        m_model.sortDispatch(0, m_model.lastRow(), m_model.sortColumn(),
                             qint16(m_model.column(m_model.sortColumn()).sortOrder), custom);
        // After the primary pass, each run of rows with equal primary text is sorted again by the
        // sub-sort column, using that column's own order.
        m_model.subSortRuns(custom);
        if (notedSlot >= 0) {
            // The row that had the noted slot is found at its new position, and the current row
            // follows it.
            for (int p = 0; p <= m_model.lastRow(); ++p) {
                if (m_model.slotAt(p) == notedSlot) {
                    m_currentRow = p;
                    break;
                }
            }
        }
    }
    try {
        DrawGrid(true);
    } catch (const Error &) {
        // Painting errors are not the caller's.
    }
    emit SortComplete();
}

} // namespace tessellink
