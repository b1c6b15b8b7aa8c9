// Grid cell painters: fills, text, the check-box glyph and progress cells.

#include "controls/grid/grid_painters.h"

#include "tessellink/units.h"

#include <QPainter>

#include <algorithm>

namespace tessellink::gridpaint {

// Resolves an OLE colour to a plain RGB value; the 0 passed to TranslateColor is the palette
// argument.
RgbColor translate(OleColor colour)
{
    return RgbColor(quint32(TranslateColor(colour, 0)));
}

RgbColor translateText(OleColor text, OleColor face)
{
    const RgbColor resolved = translate(text);
    // A text colour with the 0x80 high byte is a system colour index. It is passed on to
    // schemeColor with its low 24 bits only when the face it sits on is not itself a system colour
    // and the plain translation did not fail with -1. In every other case the plain translation is
    // returned.
    if ((text >> 24) != 0x80 || (face >> 24) == 0x80 || resolved == RgbColor(-1))
        return resolved;
    return schemeColor(int(text & 0x00FFFFFFu));
}

void FillOrFrameRect(GdiPainter &dc, const GdiRect &rect, RgbColor colour, bool fill)
{
    // Fill mode paints the whole rectangle. Frame mode paints four one-pixel edges, each as a thin
    // fillRect.
    if (fill) {
        dc.fillRect(rect, colour);
        return;
    }
    // An empty or inverted rectangle has no edges to frame, so nothing is drawn.
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    dc.fillRect(GdiRect{rect.Left, rect.Top, rect.Right, rect.Top + 1}, colour);
    dc.fillRect(GdiRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, colour);
    dc.fillRect(GdiRect{rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, colour);
    dc.fillRect(GdiRect{rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, colour);
}

void DrawGridText(GdiPainter &dc, const QString &text, GdiRect &rect, unsigned format, RgbColor colour)
{
    // Empty text and a rectangle with no width draw nothing, which lets callers clear the text to
    // suppress it.
    if (text.isEmpty() || rect.Right <= rect.Left)
        return;
    // DT_NOPREFIX makes an ampersand print as itself instead of underlining the next character.
    dc.drawText(text, rect, format | gdi::DT_NOPREFIX, colour);
}

namespace {

QImage makeGlyphStrip()
{
    // Two 13 x 13 glyphs side by side: the unchecked box at x 0..12 and the checked box at x
    // 13..25, which DrawCheckGlyph picks by source offset.
    QImage strip(26, 13, QImage::Format_RGB32);
    const QRgb frame = qRgb(142, 143, 143);
    const QRgb inner = qRgb(244, 244, 244);
    for (int g = 0; g < 2; ++g) {
        const int x0 = g * 13;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                QRgb c;
                // Each glyph has an outer one-pixel frame, then a one-pixel light ring, then a
                // shaded interior from 2 to 10 on both axes.
                if (x == 0 || y == 0 || x == 12 || y == 12) {
                    c = frame;
                } else if (x == 1 || y == 1 || x == 11 || y == 11) {
                    c = inner;
                } else {
                    // 9 x 9 interior shaded from the top left towards white.
                    const double t = std::min(1.0, (x - 2 + y - 2) / 12.0);
                    c = qRgb(int(174 + (246 - 174) * t), int(179 + (246 - 179) * t), int(185 + (246 - 185) * t));
                }
                strip.setPixel(x0 + x, y, c);
            }
        }
    }
    // The check mark: a short stroke down to the bottom middle and a long
    // one up to the top right, with softened edges.
    const QRgb mark = qRgb(68, 90, 146);
    const QRgb soft = qRgb(138, 156, 196);
    // Each point sets two pixels in its column, so the stroke is two pixels thick. The soft pixel
    // below is added only while it stays inside the interior, whose last row is 10. The 13 offset
    // puts the mark on the second glyph.
    const int points[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}, {9, 3}};
    for (const auto &p : points) {
        strip.setPixel(13 + p[0], p[1], mark);
        strip.setPixel(13 + p[0], p[1] + 1, mark);
        if (p[1] + 2 <= 10)
            strip.setPixel(13 + p[0], p[1] + 2, soft);
    }
    return strip;
}

} // namespace

const QImage &checkGlyphStrip()
{
    // Built once, on the first call, and shared by every later call.
    static const QImage strip = makeGlyphStrip();
    return strip;
}

void DrawCheckGlyph(GdiPainter &dc, const GdiRect &rect, bool checked)
{
    const QImage &strip = checkGlyphStrip();
    const int w = strip.width();
    const int h = strip.height();
    // The glyph is centred using half the strip width, which is one glyph. For a rect 20 wide and
    // 18 high, x gains roundHalfEven(3.5) = 4 and y gains roundHalfEven(2.5) = 2.
    const int x = rect.Left + roundHalfEven(((rect.Right - rect.Left) - w / 2.0) / 2.0);
    const int y = rect.Top + roundHalfEven(((rect.Bottom - rect.Top) - h) / 2.0);
    dc.painter().drawImage(QPoint(x, y), strip, QRect(checked ? w / 2 : 0, 0, w / 2, w / 2));
}

void DrawProgressCell(GdiPainter &dc, GdiRect &rect, int style, OleColor barColour)
{
    // The rect is in and out: each style narrows it to the bar it paints, so the caller sees the
    // inset. A cell of two pixels or less is left untouched.
    if (rect.Right - rect.Left <= 2)
        return;
    const RgbColor c = translate(barColour);
    switch (style) {
    case ProgressSolid:
        rect = GdiRect{rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1};
        dc.fillRect(rect, c);
        break;
    case ProgressXP: {
        rect = GdiRect{rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1};
        dc.fillRect(rect, c);
        const RgbColor light = LightenColor(c, 150);
        const int half = roundHalfEven(rect.height() / 2.0);
        DrawGradient(dc, GdiRect{rect.Left, rect.Top, rect.Right, rect.Top + half}, light, c, true);
        DrawGradient(dc, GdiRect{rect.Left, rect.Top + half, rect.Right, rect.Bottom}, c, light, true);
        break;
    }
    case ProgressOffice2007: {
        rect = GdiRect{rect.Left + 1, rect.Top + 2, rect.Right - 2, rect.Bottom - 1};
        dc.fillRect(rect, c);
        const RgbColor light = LightenColor(c, 150);
        // a is five half-heights, so the first gradient is clamped to the bottom, and the second
        // one starts at about half the height. For a height of 9, a is 22 and the second gradient
        // starts at roundHalfEven(Top + 4.4).
        const int a = roundHalfEven(rect.height() / 2.0 * 5);
        DrawGradient(dc, GdiRect{rect.Left, rect.Top, rect.Right, std::min(rect.Top + a, rect.Bottom)}, light, c, true);
        DrawGradient(dc, GdiRect{rect.Left, roundHalfEven(rect.Top + a / 5.0), rect.Right, rect.Bottom}, c, light,
                     true);
        break;
    }
    case ProgressMediaPlayer: {
        rect = GdiRect{rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1};
        // Blends from whatever lies under the bar's left end.
        const int py = (rect.Top + rect.Bottom) / 2;
        const QImage &image = dc.image();
        RgbColor under = c;
        // The colour is sampled at the bar's left edge, half way down. If that point lies outside
        // the surface image, the bar colour is used, which gives a flat horizontal gradient.
        if (rect.Left >= 0 && rect.Left < image.width() && py >= 0 && py < image.height())
            under = fromQRgb(image.pixel(rect.Left, py));
        DrawGradient(dc, rect, under, c, false);
        break;
    }
    default:
        break;
    }
}

} // namespace tessellink::gridpaint
