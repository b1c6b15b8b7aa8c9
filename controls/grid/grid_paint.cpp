// Grid: painting.
//
// First version: the surface is cleared to the background and the header
// geometry (leftPx of the columns) is kept up to date; rows, header cells
// and cell painters come with the painter.

#include "tessellink/grid.h"

namespace tessellink {

void Grid::DrawGrid(bool force)
{
    if (!force && !m_redraw) {
        m_repaintPending = true;
        return;
    }
    ++m_paintCount;
    clearSurface();
    DrawHeader();
    present();
}

void Grid::DrawHeader()
{
    int left = m_checkBoxes ? 15 : 0;
    for (int c = firstVisibleColumn(); c <= m_model.cols(); ++c) {
        GridColumn &column = m_model.column(c);
        if (!column.visible)
            continue;
        column.leftPx = left;
        left += column.widthPx;
    }
    m_hotHeaderColumn = -1;
}

void Grid::DrawHeaderCell(int col, int state)
{
    Q_UNUSED(state)
    if (col < 0)
        return;
}

} // namespace tessellink
