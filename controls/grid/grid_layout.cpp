// Grid: metrics, the scroll bars and the corner box, scroll positions and
// the current cell.

#include "controls/grid/scrollbar.h"

#include "tessellink/grid.h"
#include "tessellink/units.h"

#include <QFontMetrics>
#include <QWheelEvent>

#include <algorithm>

namespace tessellink {

void Grid::createScrollBars()
{
    HScroll1 = new HScroll(this);
    VScroll1 = new VScroll(this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    HScroll1->hide();
    VScroll1->hide();
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->resize(ScrollBar::kThickness, ScrollBar::kThickness);
    Picture1->hide();
    // Every move of a bar repaints the grid, also while Redraw is off.
    for (ScrollBar *bar : {static_cast<ScrollBar *>(HScroll1), static_cast<ScrollBar *>(VScroll1)}) {
        connect(bar, &ScrollBar::Change, this, [this] { DrawGrid(true); });
        connect(bar, &ScrollBar::Scroll, this, [this] { DrawGrid(true); });
    }
    applyBarLooks();
}

void Grid::applyBarLooks()
{
    if (!VScroll1)
        return;
    VScroll1->setColorScheme(m_vScrollScheme);
    HScroll1->setColorScheme(VScroll1->ColorScheme());
    QPalette palette = Picture1->palette();
    palette.setColor(QPalette::Window, oleToQColor(m_cornerColor));
    Picture1->setPalette(palette);
}

int Grid::RowHeightPixels() const
{
    // A height that rounds to no pixel counts as one: rows are counted by
    // dividing by it.
    return m_rowHeightMin >= 1 ? std::max(1, scaleToPixelsY(m_rowHeightMin)) : 16;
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
    for (int p = std::max(0, firstVisibleRow()); p < index && p <= m_model.lastRow(); ++p)
        top += m_model.slot(m_model.slotAt(p)).heightPx;
    return top;
}

void Grid::ArrangeScrollBars()
{
    ++m_layoutCount;
    const int sw = width();
    const int sh = height();
    const int barWidth = VScroll1->width();
    const int barHeight = HScroll1->height();

    int columnsWidth = 0;
    for (const GridColumn &column : m_model.columns()) {
        if (column.visible)
            columnsWidth += column.widthPx;
    }
    bool horizontal = false;
    if (sw < columnsWidth) {
        horizontal = true;
        // One column wider than the grid: nothing to scroll to (a Max of
        // -1 would become 32767 in the bar and scroll past every column).
        HScroll1->setMax(std::max(0, m_model.cols() - 1));
    } else {
        HScroll1->setMax(m_model.cols());
        // Kept while the grid is scrolled, so that it can be scrolled back.
        horizontal = HScroll1->Value() > HScroll1->Min();
    }

    const int items = m_model.itemCount();
    const int fit = ItemsVisible();
    bool vertical = false;
    if (items > fit - 1) {
        vertical = true;
        VScroll1->setMax(items - fit + 1);
    } else {
        VScroll1->setMax(items - 1);
    }

    HScroll1->move(0, HScroll1->y());
    if (horizontal && !vertical) {
        HScroll1->setGeometry(0, sh - barHeight, sw, barHeight);
        Picture1->hide();
    } else if (vertical && !horizontal) {
        VScroll1->setGeometry(sw - barWidth, 0, barWidth, sh);
        Picture1->hide();
    } else if (horizontal && vertical) {
        VScroll1->setGeometry(sw - barWidth, 0, barWidth, sh - barHeight + 1);
        HScroll1->setGeometry(0, sh - barHeight, sw - barWidth + 1, barHeight);
        Picture1->move(sw - barWidth + 1, sh - barHeight + 1);
        Picture1->show();
        Picture1->raise();
    } else {
        Picture1->hide();
    }
    HScroll1->setVisible(horizontal);
    VScroll1->setVisible(vertical);

    // All rows fit: without a bar the rows above the first shown could not
    // be reached any more, so the grid shows them from the top again.
    if (!vertical && VScroll1->Value() != 0)
        VScroll1->setValue(0);
}

int Grid::firstVisibleRow() const
{
    return VScroll1->Value();
}

int Grid::firstVisibleColumn() const
{
    return HScroll1->Value();
}

void Grid::setFirstVisibleRow(int row)
{
    VScroll1->setValue(row);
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

    if (m_model.hasColumn(m_currentCol)) {
        int left = 0;
        int width = 0;
        ColumnExtent(m_currentCol, left, width);
        if (left >= 0) {
            for (int counter = HScroll1->Value(); counter <= HScroll1->Max(); ++counter) {
                if (this->width() > left + width)
                    break;
                HScroll1->setValue(HScroll1->Value() + 1);
                ColumnExtent(m_currentCol, left, width);
                if (left < 0)
                    break;
            }
        } else {
            for (int counter = HScroll1->Value(); counter >= HScroll1->Min(); --counter) {
                if (left > 0)
                    break;
                HScroll1->setValue(HScroll1->Value() - 1);
                ColumnExtent(m_currentCol, left, width);
            }
        }
    }
    if (HScroll1->Value() == HScroll1->Min())
        ArrangeScrollBars();

    if (m_currentRow < VScroll1->Value())
        VScroll1->setValue(VScroll1->Value() - 1);
    else if (m_currentRow > VScroll1->Value() + ItemsVisible() - 1)
        VScroll1->setValue(VScroll1->Value() + 1);
    emit Scroll();
    return true;
}

void Grid::ColumnExtent(int col, int &left, int &width) const
{
    const GridColumn &column = m_model.column(col);
    const int first = HScroll1->Value();
    if (col < first) {
        left = -1;
        return;
    }
    int sum = 0;
    int before = 0;
    for (int c = first; c < col; ++c) {
        const GridColumn &other = m_model.columns()[size_t(c)];
        if (other.visible) {
            sum += other.widthPx;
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
    VScroll1->setValue(value > VScroll1->Max() ? VScroll1->Max() : value);
    EnsureCellVisible(value, m_currentCol, true);
    DrawGrid(false);
}

void Grid::ScrollDown()
{
    if (VScroll1->isHidden())
        return;
    VScroll1->setValue(VScroll1->Max());
    DrawGrid(true);
}

QVariant Grid::VScrollValue() const
{
    return QVariant(qint32(VScroll1->isHidden() ? 0 : VScroll1->Value()));
}

QVariant Grid::HScrollValue() const
{
    return QVariant(qint32(HScroll1->isHidden() ? 0 : HScroll1->Value()));
}

// The wheel moves the vertical bar by three small changes a notch: down
// when turned towards the user.
void Grid::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (VScroll1->isHidden())
        return;
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches == 0)
        return;
    const qint64 step = qint64(3) * VScroll1->SmallChange() * std::abs(notches);
    const qint64 target = notches < 0 ? VScroll1->Value() + step : VScroll1->Value() - step;
    VScroll1->setValue(int(std::clamp<qint64>(target, VScroll1->Min(), VScroll1->Max())));
}

} // namespace tessellink
