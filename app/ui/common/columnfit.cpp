// The column widths of the program's grids.

#include "app/ui/common/columnfit.h"

#include "app/core/listfiles.h"
#include "app/ui/common/windowfit.h"

#include <tessellink/grid.h>
#include <tessellink/units.h>

#include <QDateTime>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// A cell's text starts 3 pixels in and ends 3 pixels before the cell's
// right edge, whose last pixel is the grid line.
constexpr int cellMargins = 3 + 3 + 1;
// A heading starts 3 pixels in and ends 6 pixels before the column's right
// edge, 13 beside the sort mark.
constexpr int headingMargins = 3 + 13;

// The widest of `glyphs` in `metrics`.
QChar widestOf(const QFontMetrics &metrics, QStringView glyphs)
{
    QChar widest = glyphs.front();
    for (const QChar glyph : glyphs) {
        if (metrics.horizontalAdvance(glyph) > metrics.horizontalAdvance(widest))
            widest = glyph;
    }
    return widest;
}

// The width of the vertical scroll bar the grid shows when its rows do not
// fit: kept free, so that the bar never covers a column.
int verticalBarWidth(const tessellink::Grid &grid)
{
    const auto *bar = grid.findChild<const QWidget *>(QStringLiteral("VScroll1"));
    return bar ? bar->width() : 0;
}

// Takes `excess` pixels from the columns that need show no text whole (nor a
// heading), each
// in proportion to its width, so that every text that must show whole does
// and the columns end where the grid does.
void shrinkToFit(const QList<ColumnFit> &columns, QList<int> &pixels, int excess)
{
    int shrinkable = 0;
    for (qsizetype col = 0; col < pixels.size(); ++col) {
        if (columns.at(col).whole.isEmpty() && columns.at(col).heading.isEmpty())
            shrinkable += pixels.at(col);
    }
    if (shrinkable <= 0)
        return;
    excess = std::min(excess, shrinkable - 1);
    int taken = 0;
    int seen = 0;
    for (qsizetype col = 0; col < pixels.size(); ++col) {
        if (!columns.at(col).whole.isEmpty() || !columns.at(col).heading.isEmpty())
            continue;
        seen += pixels.at(col);
        // Rounded on the running sum, so that the parts add up to `excess`.
        const int upToHere = int(std::lround(double(excess) * seen / shrinkable));
        pixels[col] -= upToHere - taken;
        taken = upToHere;
    }
}

} // namespace

int columnPixelsFor(const tessellink::Grid &grid, const QString &text)
{
    return QFontMetrics(grid.font()).horizontalAdvance(text) + cellMargins;
}

int headingPixelsFor(const tessellink::Grid &grid, const QString &heading)
{
    return QFontMetrics(grid.font()).horizontalAdvance(heading) + headingMargins;
}

QString widestDigest(const QFontMetrics &metrics, int length)
{
    return QString(length, widestOf(metrics, u"0123456789abcdef"));
}

QString widestListTime(const QFontMetrics &metrics)
{
    const QChar digit = widestOf(metrics, u"0123456789");
    QString text = listTimeText(QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58)));
    for (QChar &c : text) {
        if (c.isDigit())
            c = digit;
    }
    return text;
}

void fitColumns(tessellink::Grid &grid, const QList<ColumnFit> &columns)
{
    const double scale = formScale();
    // Cols() is the last column's index.
    const int count = std::min<int>(int(columns.size()), grid.Cols() + 1);
    QList<int> pixels;
    int used = 0;
    int fillColumn = -1;
    for (int col = 0; col < count; ++col) {
        const ColumnFit &fit = columns.at(col);
        int width = grid.scaleToPixelsX(std::round(fit.twips * scale));
        if (!fit.whole.isEmpty())
            width = std::max(width, columnPixelsFor(grid, fit.whole));
        if (!fit.heading.isEmpty())
            width = std::max(width, headingPixelsFor(grid, fit.heading));
        if (fit.fill)
            fillColumn = col;
        pixels.append(width);
        used += width;
    }
    const int room = grid.width() - verticalBarWidth(grid) - used;
    if (fillColumn >= 0 && room > 0)
        pixels[fillColumn] += room;
    if (room < 0)
        shrinkToFit(columns, pixels, -room);
    for (int col = 0; col < count; ++col)
        grid.setColWidth(col, float(tessellink::pixelsToTwipsX(pixels.at(col))));
}
