// Grid: painting of the whole control in one pass.

#include "controls/grid/grid_paintpass.h"
#include "controls/grid/grid_painters.h"
#include "controls/grid/scrollbar.h"

#include "tessellink/units.h"

#include <QDateTime>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tessellink {

using namespace gridpaint;

namespace {

// The cell text through a column's format pattern: a text that reads as a
// number is formatted by the digit placeholders ("0", "#", ".", ",", "%"),
// one that reads as a date or time by the date placeholders (d, dd, ddd,
// dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss); any other text
// stays as it is.
QString formatNumber(double value, const QString &pattern)
{
    QString p = pattern.section(QLatin1Char(';'), value < 0 ? 1 : 0, value < 0 ? 1 : 0);
    const bool ownNegative = value < 0 && !p.isEmpty();
    if (p.isEmpty())
        p = pattern.section(QLatin1Char(';'), 0, 0);
    const bool percent = p.contains(QLatin1Char('%'));
    if (percent)
        value *= 100;
    const int dot = int(p.indexOf(QLatin1Char('.')));
    const QString intPart = dot >= 0 ? p.left(dot) : p;
    const QString fracPart = dot >= 0 ? p.mid(dot + 1) : QString();
    const int decimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = int(fracPart.count(QLatin1Char('0')));
    const int minDigits = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));

    const double magnitude = std::fabs(value);
    QString digits = QString::number(magnitude, 'f', decimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = digits.section(QLatin1Char('.'), 1);
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == QLatin1String("0") && minDigits == 0)
        whole.clear();
    while (whole.size() < minDigits)
        whole.prepend(QLatin1Char('0'));
    const QLocale locale;
    if (grouping) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, locale.groupSeparator());
    }
    QString number = whole;
    if (!frac.isEmpty())
        number += locale.decimalPoint() + frac;
    // Literal text before and after the placeholders stays.
    const int first = int(p.indexOf(QRegularExpression(QStringLiteral("[0#.,]"))));
    const int last = int(p.lastIndexOf(QRegularExpression(QStringLiteral("[0#.,]"))));
    QString result = (first > 0 ? p.left(first) : QString()) + number + (last >= 0 ? p.mid(last + 1) : QString());
    if (value < 0 && !ownNegative)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString formatDate(const QDateTime &when, const QString &pattern)
{
    const QLocale locale;
    QString out;
    int i = 0;
    const int n = int(pattern.size());
    bool lastWasHour = false;
    while (i < n) {
        const QChar ch = pattern.at(i).toLower();
        int run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == ch)
            ++run;
        const QDate d = when.date();
        const QTime t = when.time();
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (ch == QLatin1Char('d')) {
            out += run == 1   ? QString::number(d.day())
                   : run == 2 ? two(d.day())
                   : run == 3 ? locale.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                              : locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (ch == QLatin1Char('m') && lastWasHour && run <= 2) {
            out += run == 1 ? QString::number(t.minute()) : two(t.minute());
        } else if (ch == QLatin1Char('m')) {
            out += run == 1   ? QString::number(d.month())
                   : run == 2 ? two(d.month())
                   : run == 3 ? locale.monthName(d.month(), QLocale::ShortFormat)
                              : locale.monthName(d.month(), QLocale::LongFormat);
        } else if (ch == QLatin1Char('y')) {
            out += run <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (ch == QLatin1Char('h')) {
            out += run == 1 ? QString::number(t.hour()) : two(t.hour());
        } else if (ch == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : two(t.minute());
        } else if (ch == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : two(t.second());
        } else {
            out += pattern.mid(i, run);
        }
        if (ch != QLatin1Char(':') && ch != QLatin1Char(' '))
            lastWasHour = ch == QLatin1Char('h');
        i += run;
    }
    return out;
}

QString formatCellText(const QString &text, const QString &pattern)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    bool isNumber = false;
    double number = QLocale().toDouble(trimmed, &isNumber);
    if (!isNumber)
        number = QLocale::c().toDouble(trimmed, &isNumber);
    if (isNumber && pattern.contains(QRegularExpression(QStringLiteral("[0#]"))))
        return formatNumber(number, pattern);
    double key = 0;
    if (parseDateKey(trimmed, &key)) {
        // The key is the Julian day, the fraction the time of day.
        const qint64 days = qint64(std::floor(key));
        const int seconds = int(std::lround((key - double(days)) * 86400.0));
        const QDateTime when(QDate::fromJulianDay(days), QTime(0, 0).addSecs(seconds));
        return formatDate(when, pattern);
    }
    return text;
}

} // namespace

bool Grid::drawListImage(GdiPainter &dc, int index, int x, int y, int style) const
{
    if (!m_imageList || index < 1)
        return false;
    // The list answers image(number) with a QPixmap or a QImage, null for
    // a number it does not have.
    const QMetaObject *meta = m_imageList->metaObject();
    const int method = meta->indexOfMethod("image(int)");
    if (method < 0)
        return false;
    const QMetaMethod call = meta->method(method);
    QImage image;
    if (call.returnMetaType() == QMetaType::fromType<QPixmap>()) {
        QPixmap pixmap;
        if (!call.invoke(m_imageList.data(), Qt::DirectConnection, Q_RETURN_ARG(QPixmap, pixmap), Q_ARG(int, index)))
            return false;
        image = pixmap.toImage();
    } else if (call.returnMetaType() == QMetaType::fromType<QImage>()) {
        if (!call.invoke(m_imageList.data(), Qt::DirectConnection, Q_RETURN_ARG(QImage, image), Q_ARG(int, index)))
            return false;
    }
    if (image.isNull())
        return false;
    if (image.devicePixelRatio() != 1.0) {
        // The surface holds a pixel per unit: a picture with more pixels per
        // unit (made for a scaled screen) is shrunk to its size in units,
        // each pixel the average of those it covers, so no thin line drops.
        image = image.scaled(image.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        image.setDevicePixelRatio(1.0);
    }
    if (style == 2) {
        // Selected: the image blended with the highlight colour.
        QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor highlight = toQColor(sysColor(ColorHighlight));
        highlight.setAlpha(128);
        tint.fillRect(tinted.rect(), highlight);
        tint.end();
        dc.painter().drawImage(QPoint(x, y), tinted);
    } else {
        dc.painter().drawImage(QPoint(x, y), image);
    }
    return true;
}

// What the rows of one paint share: the painter, the first column shown,
// the right edge of the header, the base font and the colours. textColour
// and rc carry on from cell to cell as the cell painter leaves them; the
// bottom of the last cell painted ends the column lines.
struct Grid::RowsPaint
{
    GdiPainter &dc;
    int firstCol;
    int gridRight;
    const QFont &baseFont;
    RgbColor gridColour;
    RgbColor backColour;
    RgbColor selBack;
    RgbColor selFore;
    RgbColor altColour;
    RgbColor textColour;
    GdiRect rc;
};

// Layer by layer: the background, the header, the visible rows, the column
// lines and the focus mark.
void Grid::DrawGrid(bool force)
{
    if (!force && !m_redraw) {
        m_repaintPending = true;
        return;
    }
    ++m_paintCount;
    const int firstCol = m_hScroll1->Value();
    const int firstRow = m_vScroll1->Value();
    const RgbColor gridColour = translate(m_gridColor);
    const int visibleRows = ItemsVisible();

    surface().fill(toQRgb(translate(m_backColorBkg)));
    PaintPass pass(*this);
    GdiPainter &dc = pass.dc();
    const QFont baseFont = font();
    dc.setFont(baseFont);

    const int gridRight = DrawHeader();
    RowsPaint paint{dc,
                    firstCol,
                    gridRight,
                    baseFont,
                    gridColour,
                    translate(m_backColor),
                    translate(m_backColorSel),
                    translateText(m_foreColorSel, m_backColorSel),
                    paletteAlternate(m_alternatingColor, m_backColor).value_or(translate(m_alternatingColor)),
                    translateText(m_foreColor, m_backColor),
                    GdiRect{0, 0, 0, m_headerHeight}};
    paintRows(paint, firstRow, visibleRows);
    if (m_gridLines && m_model.lastRow() >= 0)
        paintColumnLines(paint);
    if (m_hasFocus && m_focusRectMode != 0)
        paintFocusMark(dc, gridRight);

    dc.setFont(baseFont);
    m_repaintPending = false;
}

void Grid::paintRows(RowsPaint &paint, int firstRow, int visibleRows)
{
    int y = m_headerHeight;
    const int lastPainted = std::min(firstRow + visibleRows, m_model.lastRow());
    for (int r = firstRow; r <= lastPainted; ++r) {
        if (r < 0)
            continue;
        y += paintRow(paint, r, y);
    }
}

// One row at display position `pos` and top `y`: its background, its cells
// clipped to their columns and the grid line under it. Returns its height.
int Grid::paintRow(RowsPaint &paint, int pos, int y)
{
    const GridRow &row = m_model.slot(m_model.slotAt(pos));
    const int h = row.heightPx;
    const bool selected = !m_asDataGrid && (m_multiSelect || m_fullRowSelect) && (row.flags & RowFlagSelected) != 0;
    paintRowBackground(paint, pos, y, h, selected);

    const std::vector<GridColumn> &columns = m_model.columns();
    QPainter &painter = paint.dc.painter();
    int x = 0;
    for (int c = std::max(paint.firstCol, 0); c < int(columns.size()); ++c) {
        const GridColumn &column = columns[size_t(c)];
        if (!column.visible)
            continue;
        const int w = column.widthPx;
        painter.setClipRect(QRect(x, y, std::max(0, w), std::max(0, h)));
        paint.rc = GdiRect{x, y, x + w, y + h};
        const GridCell *cell = size_t(c) < row.cells.size() ? &row.cells[size_t(c)] : nullptr;
        if (cell) {
            paintCell(paint.dc, pos, c, row, *cell, selected, x, y, w, h, paint.rc, paint.textColour, paint.baseFont);
        }
        x += w;
    }
    painter.setClipping(false);
    if (m_gridLines)
        DrawLine(paint.dc, 0, y + h, paint.gridRight, y + h, paint.gridColour, m_gridLineWidth);
    return h;
}

// A selected row is filled with the selection colour (but for the margin
// left of the first column's text) and its texts take the selection's
// text colour; other rows alternate their background where asked.
void Grid::paintRowBackground(RowsPaint &paint, int pos, int y, int h, bool selected)
{
    if (selected) {
        const std::vector<GridColumn> &columns = m_model.columns();
        int start = 0;
        if (paint.firstCol == 0 && !columns.empty()) {
            const int m = std::min(m_textLeft, columns[0].widthPx);
            paint.dc.fillRect(GdiRect{0, y + 1, m, y + h}, paint.backColour);
            start = m;
        }
        paint.dc.fillRect(GdiRect{start, y + 1, paint.gridRight, y + h}, paint.selBack);
        paint.textColour = paint.selFore;
    } else {
        paint.dc.fillRect(GdiRect{0, y + 1, paint.gridRight, y + h},
                          m_alternatingColors && (pos % 2) == 1 ? paint.altColour : paint.backColour);
    }
}

// The face a row's text is resolved on: every second row's alternating
// colour, unless it gives way to the palette as the rows' face does.
OleColor Grid::rowFace(int pos) const
{
    if (!m_alternatingColors || (pos % 2) == 0 || paletteAlternate(m_alternatingColor, m_backColor))
        return m_backColor;
    return m_alternatingColor;
}

// The lines right of each visible column, from under the header down to
// the bottom of the last cell painted.
void Grid::paintColumnLines(const RowsPaint &paint)
{
    const std::vector<GridColumn> &columns = m_model.columns();
    const int bottom = paint.rc.Bottom;
    int x = 0;
    for (int c = std::max(paint.firstCol, 0); c < int(columns.size()); ++c) {
        const GridColumn &column = columns[size_t(c)];
        if (!column.visible)
            continue;
        const int w = column.widthPx;
        DrawLine(paint.dc, x + w - 1, m_headerHeight + 1, x + w - 1, bottom, paint.gridColour, m_gridLineWidth);
        x += w;
    }
}

// The focus marks the current cell or row as the focus mode asks, dotted
// or in the focus colour.
void Grid::paintFocusMark(GdiPainter &dc, int gridRight)
{
    GdiRect focus{0, 0, 0, 0};
    if (m_model.hasPosition(m_currentRow)) {
        const int t = RowTop(m_currentRow);
        const int h = m_model.rowAt(m_currentRow).heightPx;
        if (m_focusRectMode == 2 && m_model.hasColumn(m_currentCol)) {
            const int l = ColLeft(m_currentCol);
            focus = GdiRect{l, t + 1, l + m_model.columns()[size_t(m_currentCol)].widthPx - 1, t + h};
        } else if (m_focusRectMode == 1 && m_fullRowSelect) {
            focus = GdiRect{m_textLeft, t + 1, gridRight - 1, t + h};
        }
    }
    if (focus.Right > 0) {
        if (m_focusRectStyle == 0)
            DrawFocusRect(dc, focus);
        else if (m_focusRectStyle == 1)
            FillOrFrameRect(dc, focus, translate(m_focusRectColor), false);
    } else {
        // Without a current row to mark (an empty list, or a row that
        // the mode does not frame) the focus shows round the data area.
        DrawFocusRect(dc, GdiRect{1, m_headerHeight + 1, surface().width() - 1, surface().height() - 1});
    }
}

void Grid::paintCell(GdiPainter &dc, int pos, int c, const GridRow &row, const GridCell &cell, bool selected, int x,
                     int y, int w, int h, GdiRect &rc, RgbColor &textColour, const QFont &baseFont)
{
    if (!selected) {
        if (cell.colorPair >= 0 && size_t(cell.colorPair) < m_model.colorPairs().size()) {
            const ColorPair &pair = m_model.colorPairs()[size_t(cell.colorPair)];
            if (pair.backColor != m_backColor)
                dc.fillRect(rc, translate(pair.backColor));
            textColour = translateText(pair.foreColor, pair.backColor != m_backColor ? pair.backColor : rowFace(pos));
        }
    }
    if (c > 0) {
        rc = GdiRect{x + 3, y, x + w - 3, y + h};
    } else {
        if (m_checkBoxes) {
            rc = (w - m_checkSize > 3) ? GdiRect{w - m_checkSize, y, m_checkSize, y + h}
                                       : GdiRect{3, y, m_checkSize, y + h};
            DrawCheckGlyph(dc, rc, (row.flags & RowFlagChecked) != 0);
        }
        if (m_imageTop > 0 && !m_asDataGrid && row.image != 0)
            drawListImage(dc, std::abs(row.image), m_imageLeft, y + m_imageTop, selected ? 2 : 1);
        rc = GdiRect{m_textLeft + 3, y, x + w - 3, y + h};
    }

    const GridColumn &column = m_model.columns()[size_t(c)];
    switch (column.dataType) {
    case DataTypeBoolean: {
        const QRect box = CheckBoxRect(pos, c, y);
        rc = GdiRect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
        DrawCheckGlyph(dc, rc, (cell.flags & CellFlagChecked) != 0);
        return;
    }
    case DataTypeProgressBar:
        if (cell.flags > 0) {
            const int p = roundHalfEven(column.widthPx / 100.0 * cell.flags);
            rc = GdiRect{x, y, x + p, y + h};
            DrawProgressCell(dc, rc, m_progressBarStyle, m_progressBarColor);
        }
        return;
    default:
        break;
    }

    // Text: fonts by the cell's flags.
    QFont cellFont = baseFont;
    cellFont.setItalic((cell.flags & CellFlagItalic) != 0);
    cellFont.setUnderline((cell.flags & CellFlagUnderline) != 0);
    cellFont.setBold((cell.flags & CellFlagBold) != 0);
    if (cellFont != dc.font())
        dc.setFont(cellFont);

    QString text = column.format.isEmpty() ? cell.text : formatCellText(cell.text, column.format);
    if (m_asDataGrid)
        text.clear();
    const int crlf = int(text.indexOf(QLatin1String("\r\n")));
    if (crlf >= 0)
        text = text.left(crlf) + QStringLiteral("...");
    if (cellMarkup(c) && text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("<TRUE>") || upper == QLatin1String("<FALSE>")) {
            DrawCheckGlyph(dc, rc, upper == QLatin1String("<TRUE>"));
            text.clear();
        } else {
            const double n = leadingNumber(text.mid(1, text.size() - 2));
            if (n >= 0.5 && n < 32767.5) {
                const int image = roundHalfEven(n);
                if (image >= 1) {
                    drawListImage(dc, image, (c == 0 ? 0 : rc.Left) + 2, rc.Top + 4, 1);
                    text.clear();
                }
            }
        }
    }
    DrawGridText(dc, text, rc, unsigned(quint16(cell.alignment)) | unsigned(m_textFlags), textColour);
}

} // namespace tessellink

namespace tessellink {

bool Grid::cellMarkup(int col) const
{
    return m_model.hasColumn(col) && m_model.columns()[size_t(col)].markup;
}

bool Grid::colMarkup(qint32 index) const
{
    return m_model.column(index).markup;
}

void Grid::setColMarkup(qint32 index, bool value)
{
    m_model.column(index).markup = value;
    DrawGrid(false);
}

} // namespace tessellink
