// GdiPainter: rectangles, lines, gradients and formatted text drawn into a
// control's surface.

#include "tessellink/gdipainter.h"

#include "controls/themed/boundedcache.h"

#include <QFontMetrics>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace tessellink {

using namespace gdi;

GdiPainter::GdiPainter(QImage &image)
    : m_image(image)
    , m_painter(&image)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

GdiPainter::~GdiPainter() = default;

void GdiPainter::setFont(const QFont &font)
{
    m_painter.setFont(font);
}

void GdiPainter::setPixel(int x, int y, RgbColor colour)
{
    m_painter.fillRect(QRect(x, y, 1, 1), toQColor(colour));
}

void GdiPainter::line(int x1, int y1, int x2, int y2, RgbColor colour, int width)
{
    const QColor c = toQColor(colour);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const int band = std::max(1, width);
    const int before = (band - 1) / 2;

    if (dy == 0) {
        if (dx == 0)
            return;
        // x1 up to, not including, x2
        const int left = sx > 0 ? x1 : x2 + 1;
        m_painter.fillRect(QRect(left, y1 - before, dx, band), c);
        return;
    }
    if (dx == 0) {
        const int top = sy > 0 ? y1 : y2 + 1;
        m_painter.fillRect(QRect(x1 - before, top, band, dy), c);
        return;
    }

    // Bresenham, stopping before the end point. The pixels of one row (of a
    // mostly horizontal line) or of one column (mostly vertical) are filled
    // as one run.
    const bool flat = dx >= dy;
    int runX = x1;
    int runY = y1;
    int runLength = 0;
    const auto flushRun = [&] {
        if (runLength == 0)
            return;
        if (flat)
            m_painter.fillRect(QRect(sx > 0 ? runX : runX - runLength + 1, runY - before, runLength, band), c);
        else
            m_painter.fillRect(QRect(runX - before, sy > 0 ? runY : runY - runLength + 1, band, runLength), c);
        runLength = 0;
    };
    int x = x1;
    int y = y1;
    int err = dx - dy;
    while (!(x == x2 && y == y2)) {
        if (runLength > 0 && (flat ? y != runY : x != runX))
            flushRun();
        if (runLength == 0) {
            runX = x;
            runY = y;
        }
        ++runLength;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    flushRun();
}

void GdiPainter::fillRect(const GdiRect &rect, RgbColor colour)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    m_painter.fillRect(QRect(rect.Left, rect.Top, rect.width(), rect.height()), toQColor(colour));
}

void GdiPainter::roundRect(const GdiRect &rect, int ellipseWidth, int ellipseHeight, RgbColor pen)
{
    const int w = rect.width() - 1;
    const int h = rect.height() - 1;
    if (w < 0 || h < 0)
        return;
    const QColor c = toQColor(pen);
    const int ew = std::clamp(ellipseWidth, 0, w + 1);
    const int eh = std::clamp(ellipseHeight, 0, h + 1);
    if (ew < 2 || eh < 2) {
        // Square corners: four exact edges.
        m_painter.fillRect(QRect(rect.Left, rect.Top, w + 1, 1), c);
        m_painter.fillRect(QRect(rect.Left, rect.Top + h, w + 1, 1), c);
        m_painter.fillRect(QRect(rect.Left, rect.Top, 1, h + 1), c);
        m_painter.fillRect(QRect(rect.Left + w, rect.Top, 1, h + 1), c);
        return;
    }
    m_painter.save();
    QPen outline(c);
    outline.setWidth(0); // cosmetic one-pixel pen
    m_painter.setPen(outline);
    m_painter.setBrush(Qt::NoBrush);
    // Aliased outlines of Qt cover x .. x + w, as the exclusive right edge wants.
    m_painter.drawRoundedRect(QRect(rect.Left, rect.Top, w, h), ew / 2.0, eh / 2.0, Qt::AbsoluteSize);
    m_painter.restore();
}

void GdiPainter::gradientFill(const GdiRect &rect, const VertexColor &colour1, const VertexColor &colour2,
                              bool vertical)
{
    const int steps = vertical ? rect.height() : rect.width();
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const int r1 = quint16(colour1.Red), g1 = quint16(colour1.Green), b1 = quint16(colour1.Blue);
    const int r2 = quint16(colour2.Red), g2 = quint16(colour2.Green), b2 = quint16(colour2.Blue);
    for (int i = 0; i < steps; ++i) {
        const auto channel = [&](int a, int b) { return (a + qint64(b - a) * i / steps) >> 8; };
        const QColor c(int(channel(r1, r2)), int(channel(g1, g2)), int(channel(b1, b2)));
        if (vertical)
            m_painter.fillRect(QRect(rect.Left, rect.Top + i, rect.width(), 1), c);
        else
            m_painter.fillRect(QRect(rect.Left + i, rect.Top, 1, rect.height()), c);
    }
}

namespace {

struct Line
{
    QString text;
    int underline = -1; // index of the character under a mnemonic "&", -1 for none
};

// Removes the mnemonic markers; `underline` is the position of the
// character that a single "&" marked (the last one, as usual).
QString stripPrefix(const QString &text, int *underline)
{
    QString out;
    *underline = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out.append(QLatin1Char('&'));
                ++i;
            } else if (i + 1 < text.size()) {
                *underline = int(out.size());
            }
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

// Breaks one paragraph at blanks so that each line fits `width`; a word
// wider than `width` stands on a line of its own. Blanks at a break go.
QStringList wrap(const QString &paragraph, int width, const QFontMetrics &fm)
{
    QStringList lines;
    QString current;
    int pos = 0;
    const int n = int(paragraph.size());
    while (pos < n) {
        int end = pos;
        while (end < n && paragraph.at(end) != QLatin1Char(' '))
            ++end;
        int next = end;
        while (next < n && paragraph.at(next) == QLatin1Char(' '))
            ++next;
        const QString word = paragraph.mid(pos, end - pos);
        QString kept = current;
        while (kept.endsWith(QLatin1Char(' ')))
            kept.chop(1);
        if (!kept.isEmpty() && !word.isEmpty() && fm.horizontalAdvance(current + word) > width) {
            lines.append(kept);
            current = word;
        } else {
            current += word;
        }
        current += paragraph.mid(end, next - end);
        pos = next;
    }
    while (current.endsWith(QLatin1Char(' ')) && !current.trimmed().isEmpty())
        current.chop(1);
    lines.append(current);
    return lines;
}

} // namespace

namespace {

// A text laid out for one font, width and set of format bits: its lines,
// each as measured and as drawn (elided where the format asks for it).
struct Layout
{
    struct Shown
    {
        QString text; // elided where needed
        int width = 0; // of the shown text
        int underline = -1;
    };
    QList<Shown> lines;
    int widest = 0; // of the lines before eliding
};

struct LayoutKey
{
    QFont font;
    QString text;
    int width;
    unsigned format;
    friend bool operator==(const LayoutKey &, const LayoutKey &) = default;
};

size_t qHash(const LayoutKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.font, key.text, key.width, key.format);
}

// The bits that change the layout (not where or in which colour it goes).
constexpr unsigned kLayoutBits = DT_SINGLELINE | DT_WORDBREAK | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_END_ELLIPSIS;

Layout makeLayout(const QString &text, int width, unsigned format, const QFontMetrics &fm)
{
    QString shown = text;
    int underline = -1;
    if (!(format & DT_NOPREFIX))
        shown = stripPrefix(text, &underline);

    QList<Line> lines;
    if (format & DT_SINGLELINE) {
        QString one = shown;
        one.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QString());
        lines.append({one, underline});
    } else {
        QString normalized = shown;
        normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
        for (const QString &paragraph : paragraphs) {
            const QStringList parts = (format & DT_WORDBREAK) ? wrap(paragraph, width, fm) : QStringList{paragraph};
            for (const QString &part : parts)
                lines.append({part, -1});
        }
        // The mnemonic is underlined where the text stays on one line.
        if (lines.size() == 1)
            lines.first().underline = underline;
    }

    Layout layout;
    for (const Line &line : lines) {
        Layout::Shown s{line.text, fm.horizontalAdvance(line.text), line.underline};
        layout.widest = std::max(layout.widest, s.width);
        if ((format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS)) && s.width > width) {
            s.text = fm.elidedText(s.text, Qt::ElideRight, width);
            s.width = fm.horizontalAdvance(s.text);
        }
        layout.lines.append(s);
    }
    return layout;
}

// The layouts made lately. A control measures a text and then draws it, and
// draws the same captions again and again: each is laid out once. Enough
// for every caption of a window; a text that keeps changing (a file name)
// pushes out the layouts used longest ago instead of growing the cache.
// Painting happens on the thread of the windows only.
Layout cachedLayout(const QString &text, int width, unsigned format, const QFont &font, const QFontMetrics &fm)
{
    static BoundedCache<LayoutKey, Layout> cache(512);
    return cache.value(LayoutKey{font, text, width, format & kLayoutBits},
                       [&] { return makeLayout(text, width, format, fm); });
}

} // namespace

int GdiPainter::drawText(const QString &text, GdiRect &rect, unsigned format, RgbColor colour)
{
    const QFontMetrics fm(m_painter.font());
    const int lineHeight = fm.height();
    if (text.isEmpty()) {
        if (format & DT_CALCRECT) {
            rect.Right = rect.Left;
            rect.Bottom = rect.Top;
        }
        return 0;
    }

    const Layout layout = cachedLayout(text, rect.width(), format, m_painter.font(), fm);
    const int height = int(layout.lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        rect.Right = rect.Left + layout.widest;
        rect.Bottom = rect.Top + height;
        return height;
    }

    int y = rect.Top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.Top + (rect.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect.Bottom - lineHeight;
    }

    m_painter.save();
    if (!(format & DT_NOCLIP))
        m_painter.setClipRect(QRect(rect.Left, rect.Top, rect.width(), rect.height()));
    m_painter.setPen(toQColor(colour));
    for (const Layout::Shown &line : layout.lines) {
        const QString &s = line.text;
        const int w = line.width;
        int x = rect.Left;
        if (format & DT_CENTER)
            x = rect.Left + (rect.width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - w;
        m_painter.drawText(QPoint(x, y + fm.ascent()), s);
        if (line.underline >= 0 && line.underline < s.size()) {
            const int ux = x + fm.horizontalAdvance(s.left(line.underline));
            const int uw = fm.horizontalAdvance(s.at(line.underline));
            m_painter.fillRect(QRect(ux, y + fm.ascent() + 1, std::max(1, uw), 1), toQColor(colour));
        }
        y += lineHeight;
    }
    m_painter.restore();
    return height;
}

int GdiPainter::textWidth(const QString &text) const
{
    return QFontMetrics(m_painter.font()).horizontalAdvance(text);
}

int GdiPainter::textHeight() const
{
    return QFontMetrics(m_painter.font()).height();
}

void DrawLine(GdiPainter &dc, int x1, int y1, int x2, int y2, RgbColor colour, int width)
{
    dc.line(x1, y1, x2, y2, colour, width);
}

void DrawLine(int x1, int y1, int x2, int y2, GdiPainter &dc, OleColor colour)
{
    dc.line(x1, y1, x2, y2, TranslateColor(colour), 1);
}

void FillSolidRect(const GdiRect &rect, OleColor colour, GdiPainter &dc)
{
    dc.fillRect(rect, TranslateColor(colour));
}

void GradientRect(int x1, int y1, int x2, int y2, const VertexColor &colour1, const VertexColor &colour2,
                  GdiPainter &dc)
{
    dc.gradientFill(GdiRect{x1, y1, x2, y2}, colour1, colour2, true);
}

void DrawGradient(GdiPainter &dc, const GdiRect &rect, RgbColor colour1, RgbColor colour2, bool vertical)
{
    dc.gradientFill(rect, rgbToVertex(colour1), rgbToVertex(colour2), vertical);
}

void DrawFocusRect(QPainter &p, const GdiRect &rect)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    for (int x = rect.Left; x < rect.Right; x += 2) {
        p.fillRect(QRect(x, rect.Top, 1, 1), white);
        if (rect.Bottom - 1 > rect.Top)
            p.fillRect(QRect(x, rect.Bottom - 1, 1, 1), white);
    }
    for (int y = rect.Top + 2; y < rect.Bottom - 1; y += 2) {
        p.fillRect(QRect(rect.Left, y, 1, 1), white);
        if (rect.Right - 1 > rect.Left)
            p.fillRect(QRect(rect.Right - 1, y, 1, 1), white);
    }
    p.restore();
}

} // namespace tessellink
