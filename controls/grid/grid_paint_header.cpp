// Grid: the header row, its cells and their column layout.

#include "controls/grid/grid_paintpass.h"
#include "controls/grid/grid_painters.h"
#include "controls/grid/scrollbar.h"

#include "tessellink/units.h"

namespace tessellink {

using namespace gridpaint;

// Returns the right edge of the last visible column. DrawGrid uses it as the width of row fills
// and grid lines.
int Grid::DrawHeader()
{
    PaintPass pass(*this);
    m_hotHeaderColumn = -1;
    // The band spans the control's full width, so the area right of the last column also gets the
    // theme background.
    paintHeaderBand(pass.dc(), GdiRect{0, 0, width(), m_headerHeight}, m_themeStyle);
    int x = 0;
    for (int c = std::max(0, m_hScroll1->Value()); c <= m_model.cols(); ++c) {
        GridColumn &column = m_model.column(c);
        if (!column.visible)
            continue;
        // leftPx must be stored before DrawHeaderCell runs, because that function and
        // headerCaptionRect read it. Hidden columns keep whatever leftPx they had before.
        column.leftPx = x;
        // Every cell drawn here uses state 1, the resting look.
        DrawHeaderCell(c, 1);
        x += column.widthPx;
    }
    return x;
}

void Grid::DrawHeaderCell(int col, int state)
{
    if (col < 0 || !m_model.hasColumn(col))
        return;
    PaintPass pass(*this);
    GdiPainter &dc = pass.dc();
    const GridColumn &column = m_model.column(col);
    const RgbColor textColour = translateText(m_foreColor, headerFace(m_themeStyle, state, m_backColorFixed));
    const int l = column.leftPx;
    const int w = column.widthPx;
    // One pixel wider than the column, so the cell covers the next column's first pixel.
    GdiRect rc{l, 0, l + w + 1, m_headerHeight};
    FillOrFrameRect(dc, rc, translate(m_backColorFixed), true);
    paintHeaderCell(dc, rc, m_themeStyle, state);

    if (m_imageList && column.image > 0) {
        const int imageHeight = m_imageList->property("ImageHeight").toInt();
        drawListImage(dc, column.image, rc.Left + 3, rc.Top + ((rc.Bottom - rc.Top) - imageHeight) / 2, 1);
    }
    if (w > 8 && (col == m_model.sortColumn() || col == m_model.subSortColumn()))
        DrawSortArrow(dc, l + w - 12, 6, 9, 5, column.sortOrder, m_themeStyle);
    // For example, with leftPx 100 and width 80 the caption spans 103..174. When sorted it spans
    // 103..167, and a 16-wide image moves its left edge to 121.
    GdiRect caption = headerCaptionRect(col);
    DrawGridText(dc, column.heading, caption, unsigned(quint16(column.alignment)) | unsigned(m_textFlags), textColour);
}

GdiRect Grid::headerCaptionRect(int col) const
{
    const GridColumn &column = m_model.column(col);
    const int l = column.leftPx;
    const int w = column.widthPx;
    GdiRect caption{l + 3, 0, l + w - 6, m_headerHeight};
    if (w > 8 && (col == m_model.sortColumn() || col == m_model.subSortColumn()))
        caption.Right = l + w - 13;
    if (m_imageList && column.image > 0)
        caption.Left += qint16(m_imageList->property("ImageWidth").toInt() + 2);
    return caption;
}

} // namespace tessellink
