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

} // namespace

int columnPixelsFor(const tessellink::Grid &grid, const QString &text)
{
    return QFontMetrics(grid.font()).horizontalAdvance(text) + cellMargins;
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
        if (fit.fill)
            fillColumn = col;
        pixels.append(width);
        used += width;
    }
    if (fillColumn >= 0) {
        const int room = grid.width() - verticalBarWidth(grid) - used;
        if (room > 0)
            pixels[fillColumn] += room;
    }
    for (int col = 0; col < count; ++col)
        grid.setColWidth(col, float(tessellink::pixelsToTwipsX(pixels.at(col))));
}
