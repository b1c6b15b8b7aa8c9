// Grid: metrics, scroll positions and the current cell.
//
// First version without the scroll bars: the first visible row and column
// are kept in m_firstRow / m_firstCol, and ArrangeScrollBars has nothing to
// place yet.

#include "tessellink/grid.h"

#include "tessellink/units.h"

#include <QFontMetrics>

namespace tessellink {

int Grid::RowHeightPixels() const
{
    return m_rowHeightMin >= 1 ? scaleToPixelsY(m_rowHeightMin) : 16;
}

int Grid::HeaderHeight() const
{
    const int text = roundHalfEven(QFontMetrics(font()).height() + 4.0);
    return std::max(text, RowHeightPixels());
}

qint32 Grid::ItemsVisible() const
{
    const int border = m_borderStyle == 1 ? 2 : 0;
    return roundHalfEven(double(height() - HeaderHeight() - 2 * border) / RowHeightPixels());
}

qint32 Grid::RowTop(qint32 index) const
{
    int top = HeaderHeight();
    for (int p = firstVisibleRow(); p < index && p <= m_model.lastRow(); ++p)
        top += m_model.slot(m_model.slotAt(p)).heightPx;
    return top;
}

void Grid::ArrangeScrollBars() {}

int Grid::firstVisibleRow() const
{
    return m_firstRow;
}

int Grid::firstVisibleColumn() const
{
    return m_firstCol;
}

void Grid::setFirstVisibleRow(int row)
{
    const int value = std::clamp(row, 0, std::max(0, m_model.itemCount() - 1));
    if (value == m_firstRow)
        return;
    m_firstRow = value;
    DrawGrid(true);
}

bool Grid::EnsureCellVisible(int row, int col, bool scroll)
{
    if (row == m_currentRow && col == m_currentCol)
        return false;
    m_currentCol = col;
    m_currentRow = row;
    emit RowColChanged();
    if (!scroll)
        return true;
    if (m_currentRow < firstVisibleRow())
        setFirstVisibleRow(firstVisibleRow() - 1);
    else if (m_currentRow > firstVisibleRow() + ItemsVisible() - 1)
        setFirstVisibleRow(firstVisibleRow() + 1);
    emit Scroll();
    return true;
}

void Grid::ColumnExtent(int col, int &left, int &width) const
{
    const GridColumn &column = m_model.column(col);
    if (col < firstVisibleColumn()) {
        left = -1;
        return;
    }
    int sum = 0;
    int before = 0;
    for (int c = firstVisibleColumn(); c < col; ++c) {
        if (m_model.columns()[size_t(c)].visible) {
            sum += m_model.columns()[size_t(c)].widthPx;
            ++before;
        }
    }
    if (m_checkBoxes && before == 0) {
        left = 15;
        width = column.widthPx - 15;
    } else {
        left = sum;
        width = column.widthPx;
    }
}

QRect Grid::CheckBoxRect(int row, int col, int top) const
{
    const GridColumn &column = m_model.column(col);
    const int x = roundHalfEven(column.widthPx / 2.0 + column.leftPx - m_checkSize / 2.0);
    const int bottom = top + (m_model.hasPosition(row) ? m_model.slot(m_model.slotAt(row)).heightPx : 0);
    return QRect(QPoint(x, top), QPoint(x + m_checkSize - 1, bottom - 1));
}

void Grid::setTopRow(qint32 value)
{
    const int maxTop = std::max(0, m_model.itemCount() - ItemsVisible() + 1);
    setFirstVisibleRow(value > maxTop ? maxTop : value);
    EnsureCellVisible(value, m_currentCol, true);
    DrawGrid(false);
}

void Grid::ScrollDown()
{
    if (m_model.itemCount() <= ItemsVisible() - 1)
        return;
    setFirstVisibleRow(m_model.itemCount() - ItemsVisible() + 1);
    DrawGrid(true);
}

QVariant Grid::VScrollValue() const
{
    return QVariant(qint32(firstVisibleRow()));
}

QVariant Grid::HScrollValue() const
{
    return QVariant(qint32(firstVisibleColumn()));
}

} // namespace tessellink
