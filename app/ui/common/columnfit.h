// The column widths of the program's grids.

#pragma once

// Column widths of the program's grids. The widths are laid out in twips for
// the 9-point layout font and grow with formScale(); a column whose values
// must be read whole (a digest, a date) is at least as wide as its widest
// value in the grid's own font, and one column may take the room the others
// leave, so that no text is cut while the grid has space to its right.

#include <QList>
#include <QString>

class QFontMetrics;

namespace tessellink {
class Grid;
}

struct ColumnFit
{
    ColumnFit(int laidOut, const QString &wholeText = QString(), bool fills = false,
              const QString &wholeHeading = QString())
        : twips(laidOut), whole(wholeText), fill(fills), heading(wholeHeading)
    {
    }
    int twips;       // as laid out
    QString whole;   // a text the column shows whole; empty: none
    bool fill;       // takes the room the other columns leave
    QString heading; // a heading the column shows whole, sort mark and all; empty: none
};

// Sizes the grid's first columns by `columns` for the grid's current width
// and font (the grid measures in twips, its default scale). Where the grid is
// too narrow for them all, the columns without a whole text give up room in
// proportion to their widths.
void fitColumns(tessellink::Grid &grid, const QList<ColumnFit> &columns);

// The pixel width of a column that shows `text` whole in a cell (the cell's
// margins and grid line included).
int columnPixelsFor(const tessellink::Grid &grid, const QString &text);
// The pixel width of a column whose heading shows `heading` whole beside the
// sort mark.
int headingPixelsFor(const tessellink::Grid &grid, const QString &heading);

// The widest text of `length` hexadecimal digits in `metrics` (an MD5 digest
// has 32).
QString widestDigest(const QFontMetrics &metrics, int length = 32);

// The widest list time (the task and report grids' dates) in `metrics`: the
// format of listTimeText with the font's widest digit in every place.
QString widestListTime(const QFontMetrics &metrics);
