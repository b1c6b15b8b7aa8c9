// GdiPainter: drawing into a control's surface by rectangles, lines, gradients
// and formatted text.

#pragma once

#include "tessellink/colors.h"
#include "tessellink/tessellink.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace tessellink {

// A rectangle as the drawing routines take it: right and bottom exclusive.
struct GdiRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    friend bool operator==(const GdiRect &, const GdiRect &) = default;
};

// Format bits of GdiPainter::drawText.
namespace gdi {
enum : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};
} // namespace gdi

// Drawing into an image with the rules the controls' geometry is written
// for: lines leave out their end point, rectangles their right column and
// bottom row, gradients interpolate the 16-bit vertex channels exactly, no
// anti-aliasing, text with a transparent background.
class TESSELLINK_EXPORT GdiPainter
{
public:
    explicit GdiPainter(QImage &image);
    ~GdiPainter();
    GdiPainter(const GdiPainter &) = delete;
    GdiPainter &operator=(const GdiPainter &) = delete;

    QPainter &painter() { return m_painter; }
    QImage &image() { return m_image; }

    void setFont(const QFont &font);
    QFont font() const { return m_painter.font(); }

    // A line from (x1, y1) towards (x2, y2); the end point is not painted.
    // Width 1 is pixel-exact; wider pens paint a band `width` pixels across
    // the line, centred on it.
    void line(int x1, int y1, int x2, int y2, RgbColor colour, int width = 1);
    void setPixel(int x, int y, RgbColor colour);
    // Fills Left..Right-1 x Top..Bottom-1.
    void fillRect(const GdiRect &rect, RgbColor colour);
    // One-pixel outline of rect (right and bottom exclusive: the outline's
    // last column is Right - 1 and its last row Bottom - 1) with corners
    // rounded by an ellipse ellipseWidth x ellipseHeight pixels; no fill.
    void roundRect(const GdiRect &rect, int ellipseWidth, int ellipseHeight, RgbColor pen);
    // Two-colour gradient over rect: vertical runs colour1 (top row, exact)
    // to colour2 (bottom); horizontal colour1 (left column) to colour2.
    // Channel value at step i of n: c1 + (c2 - c1) * i / n on the 16-bit
    // vertex channels, truncated, of which the high byte is drawn.
    void gradientFill(const GdiRect &rect, const VertexColor &colour1, const VertexColor &colour2, bool vertical);

    // Text in the current font with a transparent background. Without
    // gdi::DT_NOPREFIX a single "&" underlines the next character and "&&"
    // shows one "&". With gdi::DT_CALCRECT nothing is drawn: rect's right and
    // bottom are set to the extent of the laid-out text (the widest line,
    // a word wider than rect included). Returns the height of the text.
    int drawText(const QString &text, GdiRect &rect, unsigned format, RgbColor colour);

    // Width and height of a single line of text in the current font.
    int textWidth(const QString &text) const;
    int textHeight() const;

private:
    QImage &m_image;
    QPainter m_painter;
};

// Routines of the painted controls over a GdiPainter (same rules).
// A one-pixel line in an RGB colour (RGB form) or an OLE colour (OLE form).
TESSELLINK_EXPORT void DrawLine(GdiPainter &dc, int x1, int y1, int x2, int y2, RgbColor colour, int width);
TESSELLINK_EXPORT void DrawLine(int x1, int y1, int x2, int y2, GdiPainter &dc, OleColor colour);
TESSELLINK_EXPORT void FillSolidRect(const GdiRect &rect, OleColor colour, GdiPainter &dc);
// Always vertical: colour1 along y1, colour2 towards y2; x1..x2 across.
TESSELLINK_EXPORT void GradientRect(int x1, int y1, int x2, int y2, const VertexColor &colour1,
                                    const VertexColor &colour2, GdiPainter &dc);
// colour1 at the top (vertical) or left edge, colour2 at the bottom or right;
// RGB colours, system colours are not resolved.
TESSELLINK_EXPORT void DrawGradient(GdiPainter &dc, const GdiRect &rect, RgbColor colour1, RgbColor colour2,
                                    bool vertical);
// The dotted focus rectangle of the system: every other pixel of the
// outline of rect inverted. It takes the QPainter, so that a widget that
// paints itself directly draws it too.
TESSELLINK_EXPORT void DrawFocusRect(QPainter &painter, const GdiRect &rect);

} // namespace tessellink
