// Grid: metrics, the scroll bars and the corner box, scroll positions and
// the current cell.

#include "controls/grid/scrollbar.h"

#include "tessellink/grid.h"
#include "tessellink/units.h"

#include <QFontMetrics>
#include <QWheelEvent>

#include <algorithm>

namespace tessellink {

// Both bars and the corner box start hidden, and ArrangeScrollBars later decides which of them
// show. The corner box is one bar thickness square so that it fills the gap where the two bars
// meet.
void Grid::createScrollBars()
{
    m_hScroll1 = new HScroll(this);
    m_vScroll1 = new VScroll(this);
    m_hScroll1->setObjectName(QStringLiteral("HScroll1"));
    m_vScroll1->setObjectName(QStringLiteral("VScroll1"));
    m_hScroll1->hide();
    m_vScroll1->hide();
    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setAutoFillBackground(true);
    m_picture1->resize(ScrollBar::kThickness, ScrollBar::kThickness);
    m_picture1->hide();
    // Every move of a bar repaints the grid, also while Redraw is off.
    for (ScrollBar *bar : {static_cast<ScrollBar *>(m_hScroll1), static_cast<ScrollBar *>(m_vScroll1)}) {
        connect(bar, &ScrollBar::Change, this, [this] { DrawGrid(true); });
        connect(bar, &ScrollBar::Scroll, this, [this] { DrawGrid(true); });
    }
    // Colours are applied here as well as on later calls, so new bars never show the default
    // scheme.
    applyBarLooks();
}

void Grid::applyBarLooks()
{
    // Both bars and the corner box are made together in createScrollBars, so a missing vertical
    // bar means none of them exist yet.
    if (!m_vScroll1)
        return;
    m_vScroll1->setColorScheme(m_vScrollScheme);
    // The horizontal bar copies the scheme as the vertical bar reports it back, so both bars
    // always match.
    m_hScroll1->setColorScheme(m_vScroll1->ColorScheme());
    QPalette palette = m_picture1->palette();
    palette.setColor(QPalette::Window, oleToQColor(m_cornerColor));
    m_picture1->setPalette(palette);
}

int Grid::RowHeightPixels() const
{
    // A height that rounds to no pixel counts as one: rows are counted by
    // dividing by it.
    return m_rowHeightMin >= 1 ? std::max(1, scaleToPixelsY(m_rowHeightMin)) : 16;
}

int Grid::HeaderHeight() const
{
    // The header is the font height plus 4, rounded half to even, and never lower than a row. For
    // example, a font height of 13 gives 17, which beats a row height of 16.
    const int text = roundHalfEven(QFontMetrics(font()).height() + 4.0);
    return std::max(text, RowHeightPixels());
}

qint32 Grid::ItemsVisible() const
{
    // Border style 1 takes 2 pixels at both top and bottom. For example, height 200, header 17 and
    // rows of 16 give (200 - 17 - 4) / 16 = 11.19, which rounds to 11 rows.
    const int border = m_borderStyle == 1 ? 2 : 0;
    return roundHalfEven(double(height() - HeaderHeight() - 2 * border) / RowHeightPixels());
}

qint32 Grid::RowTop(qint32 index) const
{
    int top = HeaderHeight();
    // Heights are summed from the first shown row up to index, stopping after the last row. An
    // index at or above the first shown row therefore yields only the header height.
    for (int p = std::max(0, firstVisibleRow()); p < index && p <= m_model.lastRow(); ++p)
        top += m_model.slot(m_model.slotAt(p)).heightPx;
    return top;
}

void Grid::ArrangeScrollBars()
{
    ++m_layoutCount;
    const int sw = width();
    const int sh = height();
    const int barWidth = m_vScroll1->width();
    const int barHeight = m_hScroll1->height();

    int columnsWidth = 0;
    for (const GridColumn &column : m_model.columns()) {
        if (column.visible)
            columnsWidth += column.widthPx;
    }
    bool horizontal = false;
    // The sum counts visible columns only, and the horizontal bar's Max depends on whether that
    // sum is wider than the grid.
    if (sw < columnsWidth) {
        horizontal = true;
        // One column wider than the grid: nothing to scroll to (a Max of
        // -1 would become 32767 in the bar and scroll past every column).
        m_hScroll1->setMax(std::max(0, m_model.cols() - 1));
    } else {
        m_hScroll1->setMax(m_model.cols());
        // Kept while the grid is scrolled, so that it can be scrolled back.
        horizontal = m_hScroll1->Value() > m_hScroll1->Min();
    }

    const int items = m_model.itemCount();
    const int fit = ItemsVisible();
    bool vertical = false;
    // A bar is needed once items reach the fit count. For example, 30 items with 11 fitting give
    // Max 30 - 11 + 1 = 20. With no items, Max becomes -1.
    if (items > fit - 1) {
        vertical = true;
        m_vScroll1->setMax(items - fit + 1);
    } else {
        m_vScroll1->setMax(items - 1);
    }

    m_hScroll1->move(0, m_hScroll1->y());
    if (horizontal && !vertical) {
        m_hScroll1->setGeometry(0, sh - barHeight, sw, barHeight);
        m_picture1->hide();
    } else if (vertical && !horizontal) {
        m_vScroll1->setGeometry(sw - barWidth, 0, barWidth, sh);
        m_picture1->hide();
    } else if (horizontal && vertical) {
        // With both bars shown, each is shortened by the other's thickness less one pixel. The
        // corner box sits on the overlap and is raised above the bars.
        m_vScroll1->setGeometry(sw - barWidth, 0, barWidth, sh - barHeight + 1);
        m_hScroll1->setGeometry(0, sh - barHeight, sw - barWidth + 1, barHeight);
        m_picture1->move(sw - barWidth + 1, sh - barHeight + 1);
        m_picture1->show();
        m_picture1->raise();
    } else {
        m_picture1->hide();
    }
    m_hScroll1->setVisible(horizontal);
    m_vScroll1->setVisible(vertical);

    // All rows fit: without a bar the rows above the first shown could not
    // be reached any more, so the grid shows them from the top again.
    if (!vertical && m_vScroll1->Value() != 0)
        m_vScroll1->setValue(0);
}

int Grid::firstVisibleRow() const
{
    // The vertical bar's value is the only record of the first shown row.
    return m_vScroll1->Value();
}

int Grid::firstVisibleColumn() const
{
    return m_hScroll1->Value();
}

void Grid::setFirstVisibleRow(int row)
{
    m_vScroll1->setValue(row);
}

bool Grid::EnsureCellVisible(int row, int col, bool scroll)
{
    // Picking the current cell again changes nothing and returns false. Otherwise RowColChanged
    // fires before any scrolling.
    if (row == m_currentRow && col == m_currentCol)
        return false;
    m_currentCol = col;
    m_currentRow = row;
    emit RowColChanged();
    if (!scroll)
        return true;

    if (m_model.hasColumn(m_currentCol)) {
        int left = 0;
        int width = 0;
        ColumnExtent(m_currentCol, left, width);
        // The column starts in view, so the grid steps right one column at a time. It stops when
        // the column's right edge fits inside the width, when the column passes off the left, or
        // when the counter reaches Max.
        if (left >= 0) {
            for (int counter = m_hScroll1->Value(); counter <= m_hScroll1->Max(); ++counter) {
                if (this->width() > left + width)
                    break;
                m_hScroll1->setValue(m_hScroll1->Value() + 1);
                ColumnExtent(m_currentCol, left, width);
                if (left < 0)
                    break;
            }
        } else {
            // The column lies left of the first shown one, so the grid steps left until it starts
            // right of the left edge or Min is reached.
            for (int counter = m_hScroll1->Value(); counter >= m_hScroll1->Min(); --counter) {
                if (left > 0)
                    break;
                m_hScroll1->setValue(m_hScroll1->Value() - 1);
                ColumnExtent(m_currentCol, left, width);
            }
        }
    }
    // Horizontal bar visibility depends on Value > Min, so returning to Min may hide the bar.
    if (m_hScroll1->Value() == m_hScroll1->Min())
        ArrangeScrollBars();

    // Rows move by at most one per call, which suits moving the current row one step at a time.
    if (m_currentRow < m_vScroll1->Value())
        m_vScroll1->setValue(m_vScroll1->Value() - 1);
    else if (m_currentRow > m_vScroll1->Value() + ItemsVisible() - 1)
        m_vScroll1->setValue(m_vScroll1->Value() + 1);
    emit Scroll();
    return true;
}

void Grid::ColumnExtent(int col, int &left, int &width) const
{
    const GridColumn &column = m_model.column(col);
    // For a column left of the first shown one, left is -1 and width is left untouched.
    const int first = m_hScroll1->Value();
    if (col < first) {
        left = -1;
        return;
    }
    int sum = 0;
    int before = 0;
    // Hidden columns add nothing. For example, with first 2 and visible columns 2 and 3 of width
    // 50 and 60, column 4 gets left 110.
    for (int c = first; c < col; ++c) {
        const GridColumn &other = m_model.columns()[size_t(c)];
        if (other.visible) {
            sum += other.widthPx;
            ++before;
        }
    }
    // With check boxes, the first column in view starts after a 15-pixel strip and loses those 15
    // pixels from its width.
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
    // The box is centred in the column, rounded half to even. For example, width 60, leftPx 100
    // and size 13 give 123.5, which rounds to 124.
    const int x = roundHalfEven(column.widthPx / 2.0 + column.leftPx - m_checkSize / 2.0);
    const int bottom = top + (m_model.hasPosition(row) ? m_model.slot(m_model.slotAt(row)).heightPx : 0);
    // QRect corners are inclusive, hence the -1. A missing row gives zero height.
    return QRect(QPoint(x, top), QPoint(x + m_checkSize - 1, bottom - 1));
}

void Grid::setTopRow(qint32 value)
{
    // The value is clamped to Max, then the row becomes current. EnsureCellVisible does nothing if
    // the row is already current.
    m_vScroll1->setValue(value > m_vScroll1->Max() ? m_vScroll1->Max() : value);
    EnsureCellVisible(value, m_currentCol, true);
    DrawGrid(false);
}

void Grid::ScrollDown()
{
    if (m_vScroll1->isHidden())
        return;
    m_vScroll1->setValue(m_vScroll1->Max());
    DrawGrid(true);
}

QVariant Grid::VScrollValue() const
{
    // A hidden bar reports 0 whatever value it holds.
    return QVariant(qint32(m_vScroll1->isHidden() ? 0 : m_vScroll1->Value()));
}

QVariant Grid::HScrollValue() const
{
    return QVariant(qint32(m_hScroll1->isHidden() ? 0 : m_hScroll1->Value()));
}

// The wheel moves the vertical bar by three small changes a notch: down
// when turned towards the user.
void Grid::wheelEvent(QWheelEvent *event)
{
    // The event is accepted even when the bar is hidden, so it never reaches the parent.
    event->accept();
    if (m_vScroll1->isHidden())
        return;
    // Deltas smaller than a notch of 120 are kept until they add up. Integer division keeps the
    // sign. For example, -240 gives -2 notches and raises Value by 6 small changes.
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches == 0)
        return;
    const qint64 step = qint64(3) * m_vScroll1->SmallChange() * std::abs(notches);
    const qint64 target = notches < 0 ? m_vScroll1->Value() + step : m_vScroll1->Value() - step;
    // The target is computed in 64 bits and clamped to Min..Max before narrowing.
    m_vScroll1->setValue(int(std::clamp<qint64>(target, m_vScroll1->Min(), m_vScroll1->Max())));
}

} // namespace tessellink
