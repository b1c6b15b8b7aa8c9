// How the scroll bars draw themselves: colour schemes, the thumb's colour
// table, and the drawing routines the setters, mouse handlers and timers
// call.

#include "controls/grid/scrollbar.h"
#include "controls/grid/scrollbar_art.h"

#include "tessellink/units.h"
#include "tessellink/colors.h"

namespace tessellink {

namespace {

using Table = std::array<std::array<RgbColor, 16>, 3>;
using scrollart::Role;

// Fills the thumb's colour table for the bar's scheme and draws the bar's parts into the painter
// of the drawing pass under way. The hex tables become RgbColor tables once; loadSchemeColors
// copies one into m_colorTable, and drawThumb reads it. redrawAll and redrawThumbArea each open a
// Pass, so drawing goes into the bar's image and is shown only when the outermost pass ends. The
// single draw routines need a pass already open, because dc() hands out its painter. Each arrow or
// thumb drawing records state * 5 + part in m_lastDrawn, so the start arrow in state 2 gives 11.
constexpr Table table(const quint32 (&rows)[3][16])
{
    Table t{};
    for (size_t s = 0; s < 3; ++s) {
        for (size_t i = 0; i < 16; ++i)
            t[s][i] = hex(rows[s][i]);
    }
    return t;
}

// Three rows, one for each drawing state 0..2, of 16 colours each. drawThumb takes row `state` and
// draws entry i - 1 as the line at i pixels across the bar.
constexpr quint32 kBlue[3][16] = {
    {0xFFFFFF, 0xB7CAF5, 0xC8D6FB, 0xC8D8FB, 0xC8D6FB, 0xC6D6FD, 0xC6D6FD, 0xC3D5FD, 0xC2D3FC, 0xC2D3FC, 0xBAD1FC,
     0xB6CEFB, 0xB6CDFB, 0xB9CBF3, 0xFFFFFF, 0x9FB5D2},
    {0xFFFFFF, 0xA9CBFF, 0xD6E7FF, 0xD8E8FF, 0xD8E8FF, 0xD6E7FF, 0xD6E7FF, 0xD6E7FF, 0xD6E7FF, 0xD6E7FF, 0xD0E3FF,
     0xCAE0FF, 0xCAE0FF, 0xA6C9FF, 0xFFFFFF, 0x9FB5D2},
    {0xFFFFFF, 0x839BD4, 0xA0B6EC, 0xA8BEF5, 0xAAC1F9, 0xA8BFFA, 0xA8BFFA, 0xA5BDFB, 0xA0BBFA, 0xA0BBFA, 0x99B8FA,
     0x92B3F9, 0x96B3F9, 0x98B0EE, 0xFFFFFF, 0x9FB5D2},
};
constexpr quint32 kOlive[3][16] = {
    {0xFFFFFF, 0x8DA271, 0xA4B48B, 0xA6B594, 0xA6B594, 0xA5B78E, 0xA5B78E, 0xA4B48B, 0xA0B086, 0xA0B086, 0x9CAD7C,
     0x96A871, 0x95A775, 0x8A9C6F, 0xFFFFFF, 0x8B9377},
    {0xFFFFFF, 0xBDCB96, 0xC8D5AA, 0xC9D5AA, 0xC8D5AA, 0xCBD9A9, 0xCBD9A9, 0xCAD7A7, 0xC7D4A4, 0xC7D4A4, 0xC6D39B,
     0xC3D096, 0xC3D096, 0xBCC797, 0xFFFFFF, 0x8B9377},
    {0xFFFFFF, 0x7E9164, 0x91A378, 0x98AA80, 0x9BAD82, 0x9AAC80, 0x9AAC80, 0x9AAD7F, 0x99AC7C, 0x99AC7C, 0x98AB77,
     0x96AA72, 0x94A972, 0x8EA271, 0xFFFFFF, 0x8B9377},
};
// loadSchemeColors uses this table for scheme 2, for schemes 4 and 5, and for any other value. In
// schemes 4 and 5, drawThumb draws the body picture over these lines.
constexpr quint32 kDefault[3][16] = {
    {0x9495A2, 0xFFFFFF, 0xF7F7F9, 0xECECF1, 0xECECF1, 0xE8E9EE, 0xE8E9EE, 0xE2E2EA, 0xDBDCE5, 0xDBDCE5, 0xD4D5E1,
     0xCFCFDD, 0xCCCDDB, 0xCDCEDC, 0xFFFFFF, 0x9495A2},
    {0x5B6665, 0xFFFFFF, 0xFEFEFF, 0xF4F4F9, 0xF0F0F6, 0xEDECF3, 0xEDECF3, 0xE5E4EE, 0xDCDDE8, 0xDCDDE8, 0xD3D4E3,
     0xCCCDDD, 0xC9CBDC, 0xCBCCDD, 0xFFFFFF, 0x5B6665},
    {0x434848, 0xFFFFFF, 0xC5C7D8, 0xCACCDD, 0xCBCCDD, 0xD4D4E3, 0xD4D4E3, 0xDFE0EA, 0xEAEAF2, 0xEAEAF2, 0xF0F0F6,
     0xF6F5FA, 0xFDFCFE, 0xFFFFFF, 0xFFFFFF, 0x434848},
};
// Scheme 3 keeps one table per direction, and loadSchemeColors picks it by m_horizontal.
constexpr quint32 kGlossyH[3][16] = {
    {0x959595, 0xF3F3F3, 0xF2F2F3, 0xF0F0F0, 0xECECED, 0xEAEAEB, 0xE8E8E9, 0xD6D6D8, 0xD2D2D5, 0xCECED1, 0xCACACD,
     0xC4C4C7, 0xBCBDC0, 0xCCCCCE, 0x828181, 0xEAEAEA},
    {0x3C7FB1, 0xFDFEFF, 0xE3F4FC, 0xDCF0FB, 0xD6EEFB, 0xD6EEFB, 0xD6EEFB, 0xA9DBF6, 0xA9DBF6, 0xA9DBF6, 0xA9DBF6,
     0xA4D5EF, 0x9CCAE3, 0xDBDDDF, 0x346E99, 0xEAEAEA},
    {0x18598A, 0xE7F6FC, 0xCEEDFA, 0xC0E7F9, 0xB5E4F7, 0xB5E4F7, 0xB5E4F7, 0x6FCAF0, 0x6FCAF0, 0x6FCAF0, 0x6FCAF0,
     0x6CC4E9, 0x66B9DC, 0x9EC7D9, 0x18598A, 0xEAEAEA},
};
constexpr quint32 kGlossyV[3][16] = {
    {0x979797, 0xF5F5F5, 0xF4F4F4, 0xF1F1F2, 0xEEEEEF, 0xECECED, 0xE9E9EB, 0xD9DADC, 0xD5D5D8, 0xD1D1D4, 0xCDCDD1,
     0xC7C7CB, 0xC0C0C4, 0xCFCFD1, 0x959695, 0xEAEAEA},
    {0x3C7FB1, 0xFDFEFF, 0xE3F4FC, 0xDCF0FB, 0xD6EEFB, 0xD6EEFB, 0xD6EEFB, 0xA9DBF6, 0xA9DBF6, 0xA9DBF6, 0xA9DBF6,
     0xA4D5EF, 0x9CCAE3, 0xDBDDDF, 0x356F9B, 0xEAEAEA},
    {0x18598A, 0xE9F7FD, 0xCEEDFA, 0xC0E7F9, 0xB5E4F7, 0xB5E4F7, 0xB5E4F7, 0x6FCAF0, 0x6FCAF0, 0x6FCAF0, 0x6FCAF0,
     0x6CC4E9, 0x66BADD, 0x9EC7D9, 0x18598A, 0xEAEAEA},
};

// Light and dark gripper colours of the schemes drawn with lines.
std::pair<RgbColor, RgbColor> gripperColours(int scheme, int state)
{
    // Returns {light, dark}. drawThumb never asks for scheme 3, which draws a gripper picture
    // instead. Scheme 2 and unknown schemes fall to the default case. Schemes 4 and 5 give the
    // same colour twice, so their two lines look alike.
    switch (scheme) {
    case 0:
        return {rgb(255, 255, 255), rgb(140, 176, 248)};
    case 1:
        return {rgb(208, 223, 172), rgb(140, 157, 115)};
    case 4:
        return {rgb(236, 233, 216), rgb(236, 233, 216)};
    case 5:
        if (state == 2)
            return {rgb(172, 168, 153), rgb(172, 168, 153)};
        return {rgb(236, 233, 216), rgb(236, 233, 216)};
    default:
        return {rgb(255, 255, 255), rgb(142, 149, 162)};
    }
}

} // namespace

// The static tables are built on the first call and copied whole on every call. m_colorTable
// reflects the scheme only as of the last call to this method.
void ScrollBar::loadSchemeColors()
{
    static const Table blue = table(kBlue);
    static const Table olive = table(kOlive);
    static const Table fallback = table(kDefault);
    static const Table glossyH = table(kGlossyH);
    static const Table glossyV = table(kGlossyV);
    switch (m_colorScheme) {
    case 0:
        m_colorTable = blue;
        break;
    case 1:
        m_colorTable = olive;
        break;
    case 3:
        m_colorTable = m_horizontal ? glossyH : glossyV;
        break;
    default:
        m_colorTable = fallback;
        break;
    }
}

void ScrollBar::blitPicture(int x, int y, int w, int h, const QImage &picture)
{
    // A null picture, given for a role that the scheme has no art for, draws nothing, and so does
    // a zero or negative extent. drawImage scales the picture to the rectangle, so a 7 x 17 track
    // picture stretches over the bar's length.
    if (picture.isNull() || w <= 0 || h <= 0)
        return;
    dc().painter().drawImage(QRect(x, y, w, h), picture);
}

void ScrollBar::redrawAll()
{
    // When a pass is already open, this one shares its painter, and the result shows only when the
    // outer pass ends.
    Pass pass(*this);
    drawTrack(false);
    drawStartArrow(0);
    drawEndArrow(0);
    drawThumb(0);
}

void ScrollBar::redrawThumbArea()
{
    // The order matters. The track middle first paints over the old thumb, then the thumb position
    // is recomputed and the thumb drawn, and last the pressed track is painted beside it.
    Pass pass(*this);
    drawTrack(true);
    calcThumbPos();
    drawThumb(m_hoverPart == PartThumb ? 2 : 0);
    drawPressedTrack();
}

void ScrollBar::drawTrack(bool middleOnly)
{
    const Geometry g = barGeometry();
    const QImage &track =
        scrollart::picture(m_horizontal, m_colorScheme, middleOnly ? Role::TrackMiddle : Role::Track, 0);
    if (m_horizontal) {
        if (middleOnly)
            blitPicture(g.trackStart, 0, g.trackLength, kThickness, track);
        else
            blitPicture(0, 0, g.length, kThickness, track);
    } else {
        if (middleOnly)
            blitPicture(0, g.trackStart, kThickness, g.trackLength, track);
        else
            blitPicture(0, 0, kThickness, g.length, track);
    }
}

void ScrollBar::drawPressedTrack()
{
    // While the thumb is being dragged, no part of the track shows pressed.
    if (m_dragging)
        return;
    const Geometry g = barGeometry();
    const int t = g.thumbPos;
    const int s = g.thumbSize;
    int from = 0;
    int span = 0;
    // Example with length 200, thumb at 50 and size 30. Before the thumb, the span runs from 17
    // for 33 pixels. After it, the span runs from 80 for 200 - 17 - 30 - 50 = 103 pixels and ends
    // at 183, where the end arrow starts.
    if (m_lastHoverPart == PartTrackBefore) {
        from = 17;
        span = t - 17;
    } else if (m_lastHoverPart == PartTrackAfter) {
        from = t + s;
        span = g.length - 17 - s - t;
    } else {
        return;
    }
    const QImage &pressed = scrollart::picture(m_horizontal, m_colorScheme, Role::PressedTrack, 0);
    if (m_horizontal)
        blitPicture(from, 0, span, kThickness, pressed);
    else
        blitPicture(0, from, kThickness, span, pressed);
}

void ScrollBar::drawStartArrow(int state)
{
    const QImage &art = scrollart::picture(m_horizontal, m_colorScheme, Role::StartArrow, state, isEnabled());
    // Schemes 0 to 2 are inset one pixel across the bar, with 16 pixels across. Scheme 3 is 16 x
    // 16, and schemes 4 and 5 fill 17 x 17. Other values draw nothing, yet m_lastDrawn is still
    // set.
    switch (m_colorScheme) {
    case 0:
    case 1:
    case 2:
        m_horizontal ? blitPicture(0, 1, 17, 16, art) : blitPicture(1, 0, 16, 17, art);
        break;
    case 3:
        m_horizontal ? blitPicture(0, 1, 16, 16, art) : blitPicture(1, 0, 16, 16, art);
        break;
    case 4:
    case 5:
        blitPicture(0, 0, 17, 17, art);
        break;
    default:
        break;
    }
    m_lastDrawn = quint8(state * 5 + 1);
}

void ScrollBar::drawEndArrow(int state)
{
    const QImage &art = scrollart::picture(m_horizontal, m_colorScheme, Role::EndArrow, state, isEnabled());
    // The end arrow is placed so its far edge meets the bar's end. For length 200 it starts at
    // 183, or at 184 for scheme 3.
    const int len = length();
    switch (m_colorScheme) {
    case 0:
    case 1:
    case 2:
        m_horizontal ? blitPicture(len - 17, 1, 17, 16, art) : blitPicture(1, len - 17, 16, 17, art);
        break;
    case 3:
        m_horizontal ? blitPicture(len - 16, 1, 16, 16, art) : blitPicture(1, len - 16, 16, 16, art);
        break;
    case 4:
    case 5:
        m_horizontal ? blitPicture(len - 17, 0, 17, 17, art) : blitPicture(0, len - 17, 17, 17, art);
        break;
    default:
        break;
    }
    m_lastDrawn = quint8(state * 5 + 3);
}

void ScrollBar::drawThumb(int state)
{
    // This is set before the early return, so the thumb counts as drawn even when no thumb
    // appears.
    m_lastDrawn = quint8(state * 5 + 2);
    // A disabled bar, or one of 47 pixels or less, shows no thumb.
    if (!isEnabled() || length() <= 47)
        return;
    // Refreshes m_thumbPos before drawing, so the lines follow the current value.
    calcThumbPos();
    const int t = m_thumbPos;
    const int s = m_thumbSize;
    const int scheme = m_colorScheme;
    GdiPainter &painter = dc();

    // Draws sixteen lines across the bar, at 1..16, each running from t + 2 to t + s - 2. With t
    // 50 and s 30 they run from 52 to 78.
    for (int i = 1; i <= 16; ++i) {
        const RgbColor colour = m_colorTable[size_t(state)][size_t(i - 1)];
        if (m_horizontal)
            DrawLine(painter, t + 2, i, t + s - 2, i, colour, 1);
        else
            DrawLine(painter, i, t + 2, i, t + s - 2, colour, 1);
    }

    if (scheme == 4 || scheme == 5) {
        // The body picture is scaled to s - 2 along the bar and covers the coloured lines.
        const QImage &body = scrollart::picture(m_horizontal, scheme, Role::Body, state);
        m_horizontal ? blitPicture(t + 2, 0, s - 2, 17, body) : blitPicture(0, t + 2, 18, s - 2, body);
    }

    // A gripper appears only on thumbs longer than 15 pixels. With s 30 and t 50, c = 61 and the
    // four line pairs fill 61..68 around the thumb's middle at 65. With s 31 the value 61.5 rounds
    // half-even to 62.
    if (s > 15) {
        const int c = roundHalfEven(s / 2.0 - 4 + t);
        if (scheme == 3) {
            const QImage &grip = scrollart::picture(m_horizontal, scheme, Role::Gripper, state);
            m_horizontal ? blitPicture(c - 1, 4, 10, 9, grip) : blitPicture(4, c - 1, 9, 10, grip);
        } else {
            const auto [light, dark] = gripperColours(scheme, state);
            // k takes 0, 2, 4 and 6. Each light line at c + k gets a dark line one pixel further
            // along and one pixel further across.
            for (int k = 0; k < 8; k += 2) {
                if (m_horizontal) {
                    DrawLine(painter, c + k, 6, c + k, 11, light, 1);
                    DrawLine(painter, c + k + 1, 7, c + k + 1, 12, dark, 1);
                } else {
                    DrawLine(painter, 6, c + k, 11, c + k, light, 1);
                    DrawLine(painter, 7, c + k + 1, 12, c + k + 1, dark, 1);
                }
            }
        }
    }

    const QImage &startCap = scrollart::picture(m_horizontal, scheme, Role::StartCap, state);
    const QImage &endCap = scrollart::picture(m_horizontal, scheme, Role::EndCap, state);
    // The start cap sits at t and the end cap at t + s - 3. The vertical bars of schemes 0 to 2
    // get no caps.
    if (scheme == 3) {
        if (m_horizontal) {
            blitPicture(t, 1, 4, 16, startCap);
            blitPicture(t + s - 3, 1, 3, 16, endCap);
        } else {
            blitPicture(0, t, 17, 4, startCap);
            blitPicture(0, t + s - 3, 17, 3, endCap);
        }
    } else if (scheme == 4 || scheme == 5) {
        if (m_horizontal) {
            blitPicture(t, 0, 3, 17, startCap);
            blitPicture(t + s - 3, 0, 3, 17, endCap);
        } else {
            blitPicture(0, t, 18, 2, startCap);
            blitPicture(0, t + s - 3, 18, 3, endCap);
        }
    } else if (m_horizontal) {
        blitPicture(t, 1, 2, 16, startCap);
        blitPicture(t + s - 3, 1, 3, 16, endCap);
    }
}

} // namespace tessellink
