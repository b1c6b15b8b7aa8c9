// Header backgrounds of the grid's theme styles, the sort arrow and the
// focus rectangle.

#include "controls/grid/grid_painters.h"

#include "tessellink/units.h"

#include <QPainter>

namespace tessellink::gridpaint {

namespace {

// One-pixel line, the width that every theme painter in this file uses.
void line(GdiPainter &dc, int x1, int y1, int x2, int y2, RgbColor colour)
{
    DrawLine(dc, x1, y1, x2, y2, colour, 1);
}

void gradient(GdiPainter &dc, const GdiRect &r, RgbColor top, RgbColor bottom)
{
    // Always vertical: top colour to bottom colour.
    DrawGradient(dc, r, top, bottom, true);
}

struct Office2003Set
{
    RgbColor top;
    RgbColor bottom;
    RgbColor separator;
    RgbColor bottomLine;
};

const Office2003Set &office2003Set(int colourSet)
{
    static const Office2003Set sets[3] = {
        {rgb(195, 219, 249), rgb(132, 170, 226), rgb(106, 140, 203), rgb(59, 97, 156)},
        {rgb(234, 237, 210), rgb(194, 206, 159), rgb(117, 141, 94), rgb(96, 128, 88)},
        {rgb(255, 255, 255), rgb(189, 190, 206), rgb(145, 167, 180), rgb(110, 109, 143)},
    };
    // Any colour set other than olive green or silver gets the first (blue) set.
    const int i = colourSet == Office2003OliveGreen ? 1 : colourSet == Office2003Silver ? 2 : 0;
    return sets[i];
}

} // namespace

void PaintXPHeaderCell(GdiPainter &dc, GdiRect &rect, int state)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    // State 1 is the resting look that DrawHeader paints. Any state outside 1..3 draws nothing.
    switch (state) {
    case 1:
        dc.fillRect(rect, rgb(235, 234, 219));
        line(dc, L, B - 1, R, B - 1, rgb(203, 199, 184));
        line(dc, L, B - 2, R, B - 2, rgb(214, 210, 194));
        line(dc, L, B - 3, R, B - 3, rgb(226, 222, 205));
        line(dc, L, T, R, T, rgb(205, 202, 187));
        line(dc, R - 2, T + 4, R - 2, B - 4, rgb(199, 197, 178));
        line(dc, L, T + 4, L, B - 4, rgb(255, 255, 255));
        break;
    case 2:
        dc.fillRect(rect, rgb(250, 248, 243));
        line(dc, L + 2, B - 1, R - 2, B - 1, rgb(249, 177, 25));
        line(dc, L + 1, B - 2, R - 1, B - 2, rgb(252, 194, 71));
        line(dc, L, B - 3, R, B - 3, rgb(248, 169, 0));
        break;
    case 3:
        dc.fillRect(rect, rgb(222, 223, 216));
        // The frame starts one pixel above the cell's top edge.
        FillOrFrameRect(dc, GdiRect{L, T - 1, R, B}, rgb(165, 165, 151), false);
        line(dc, L + 1, T, R - 1, T, rgb(193, 194, 184));
        line(dc, L + 1, T, L + 1, B - 1, rgb(193, 194, 184));
        line(dc, L + 2, T + 1, R - 1, T + 1, rgb(208, 209, 201));
        line(dc, L + 2, T + 1, L + 2, B - 1, rgb(208, 209, 201));
        break;
    default:
        break;
    }
}

void PaintOffice2003HeaderCell(GdiPainter &dc, GdiRect &rect, int state, int colourSet)
{
    // The colour set only changes state 1 and the bottom line. States 2 and 3 use fixed gradients.
    const Office2003Set &set = office2003Set(colourSet);
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    if (state == 1) {
        gradient(dc, rect, set.top, set.bottom);
        line(dc, R - 2, T + 2, R - 2, B - 3, set.separator);
        line(dc, L, T + 3, L, B - 3, rgb(255, 255, 255));
        line(dc, L, B - 1, R, B - 1, set.bottomLine);
        return;
    }
    // A state other than 1, 2 or 3 returns here, before the rect is changed.
    if (state == 2)
        gradient(dc, rect, rgb(255, 255, 220), rgb(247, 192, 91));
    else if (state == 3)
        gradient(dc, rect, rgb(232, 127, 8), rgb(247, 218, 124));
    else
        return;
    // The rect is in and out: states 2 and 3 give back a rect one pixel narrower, and the
    // separator and highlight lines are placed from that narrowed edge.
    rect.Right = R - 1;
    const int r = rect.Right;
    line(dc, r - 2, T + 2, r - 2, B - 3, rgb(145, 167, 180));
    line(dc, L, T + 3, L, B - 3, rgb(255, 255, 255));
    line(dc, r - 1, T + 3, r - 1, B - 3, rgb(255, 255, 255));
    line(dc, L, B - 1, R - 1, B - 1, set.bottomLine);
}

void PaintOffice2007RibbonHeaderCell(GdiPainter &dc, GdiRect &rect, int state)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const RgbColor edge = rgb(158, 182, 206);
    switch (state) {
    case 1:
        gradient(dc, rect, rgb(249, 252, 253), rgb(211, 219, 233));
        line(dc, L, B - 1, R, B - 1, edge);
        line(dc, R - 1, T, R - 1, B - 1, edge);
        // No left edge on a cell that starts at the control's left border.
        if (L > 0)
            line(dc, L, T, L, B - 1, edge);
        break;
    case 2:
    case 3:
        if (state == 2)
            gradient(dc, rect, rgb(223, 226, 228), rgb(188, 197, 210));
        else
            gradient(dc, rect, rgb(157, 193, 228), rgb(157, 193, 228));
        line(dc, L, B - 1, R, B - 1, edge);
        line(dc, R - 1, T, R - 1, B - 1, edge);
        line(dc, L, T, L, B - 1, edge);
        break;
    default:
        break;
    }
}

void PaintOffice2007StandardHeaderCell(GdiPainter &dc, GdiRect &rect, int state)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const RgbColor edge = rgb(158, 182, 206);
    const RgbColor light = rgb(154, 198, 255);
    switch (state) {
    case 1:
        gradient(dc, rect, rgb(255, 255, 255), rgb(196, 221, 255));
        line(dc, L, B - 1, R, B - 1, edge);
        line(dc, R - 1, T, R - 1, B - 1, edge);
        // The light left separator is drawn only on cells starting right of x = 1.
        if (L > 1)
            line(dc, L, T + 2, L, B - 3, light);
        break;
    case 2:
        gradient(dc, rect, rgb(255, 255, 255), rgb(232, 242, 255));
        line(dc, L, B - 1, R, B - 1, edge);
        line(dc, R - 1, T + 2, R - 1, B - 3, light);
        if (L > 1)
            line(dc, L, T + 2, L, B - 3, light);
        break;
    case 3:
        gradient(dc, rect, rgb(196, 221, 255), rgb(255, 255, 255));
        line(dc, L, B - 1, R, B - 1, edge);
        line(dc, R - 1, T, R - 1, B - 1, edge);
        line(dc, L, T + 2, L, B - 3, light);
        break;
    default:
        break;
    }
}

void PaintVistaHeaderCell(GdiPainter &dc, GdiRect &rect, int state)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const int h = B - T;
    // Split points of the cell's height. For a height of 22, yA is T + 10 and yB is
    // roundHalfEven(T + 17.6) = T + 18.
    const int yA = roundHalfEven(T + h / 2.2);
    const int yB = roundHalfEven(T + h / 1.25);
    switch (state) {
    case 1:
        // 0xFFFFFF passes through translate as plain white.
        FillOrFrameRect(dc, rect, translate(0xFFFFFF), true);
        GradientRect(L, yA, R, B, ColorToVertex(247, 248, 250), ColorToVertex(241, 242, 244), dc);
        line(dc, L, B, R, B, rgb(213, 213, 213));
        line(dc, R - 2, T, R - 2, B, rgb(220, 230, 231));
        line(dc, R - 3, T, R - 3, B, rgb(255, 255, 255));
        break;
    case 2:
        GradientRect(L, 0, R - 1, yA, ColorToVertex(227, 247, 255), ColorToVertex(227, 247, 255), dc);
        GradientRect(L, yA, R - 1, yB, ColorToVertex(189, 237, 255), ColorToVertex(186, 238, 253), dc);
        GradientRect(L, yB, R - 1, B, ColorToVertex(186, 230, 253), ColorToVertex(183, 231, 251), dc);
        line(dc, L, B, R, B, rgb(147, 201, 251));
        line(dc, L, T, L, B, rgb(105, 187, 227));
        line(dc, R - 2, T, R - 2, B, rgb(105, 187, 227));
        break;
    case 3:
        FillOrFrameRect(dc, rect, rgb(188, 228, 249), true);
        GradientRect(L, yA, R - 1, yB, ColorToVertex(141, 214, 247), ColorToVertex(139, 214, 246), dc);
        GradientRect(L, yB, R - 1, B, ColorToVertex(139, 209, 246), ColorToVertex(138, 209, 245), dc);
        line(dc, L, B, R - 1, B, rgb(147, 201, 227));
        line(dc, R - 2, T, R - 2, B, rgb(112, 187, 222));
        line(dc, L, T, R - 2, T, rgb(134, 163, 178));
        line(dc, L, T + 1, R - 2, T + 1, rgb(170, 206, 225));
        line(dc, L, T, L, B, rgb(134, 163, 178));
        line(dc, L + 1, T + 1, L + 1, B, rgb(170, 206, 225));
        line(dc, R - 3, T + 1, R - 3, B, rgb(170, 206, 225));
        break;
    default:
        break;
    }
}

void drawPushButton(GdiPainter &dc, const GdiRect &rect, int state, bool flat)
{
    // Rects under two pixels in either direction cannot hold the bevel, so nothing is drawn.
    if (rect.Right - rect.Left < 2 || rect.Bottom - rect.Top < 2)
        return;
    const RgbColor face = sysColor(ColorBtnFace);
    const RgbColor light = sysColor(Color3DLight);
    const RgbColor highlight = sysColor(ColorBtnHighlight);
    const RgbColor shadow = sysColor(ColorBtnShadow);
    const RgbColor dark = sysColor(Color3DDkShadow);
    // R and B are the last pixel inside the rect, not one past it.
    const int L = rect.Left, T = rect.Top, R = rect.Right - 1, B = rect.Bottom - 1;
    dc.fillRect(rect, face);
    if (state == 3) {
        // Pushed: a dark frame with the shadow inside it.
        FillOrFrameRect(dc, rect, dark, false);
        line(dc, L + 1, T + 1, R, T + 1, shadow);
        line(dc, L + 1, T + 1, L + 1, B, shadow);
        return;
    }
    // The flat style at rest shows only a shadow frame on the face colour. States 2 and 3 still
    // get the bevel or the pushed look.
    if (flat && state == 1) {
        FillOrFrameRect(dc, rect, shadow, false);
        return;
    }
    // The raised bevel has an outer light/dark pair and an inner highlight/shadow pair, lit from
    // the top left.
    line(dc, L, T, R, T, light);
    line(dc, L, T, L, B, light);
    line(dc, L, B, R + 1, B, dark);
    line(dc, R, T, R, B, dark);
    line(dc, L + 1, T + 1, R - 1, T + 1, highlight);
    line(dc, L + 1, T + 1, L + 1, B - 1, highlight);
    line(dc, L + 1, B - 1, R, B - 1, shadow);
    line(dc, R - 1, T + 1, R - 1, B - 1, shadow);
}

void paintHeaderCell(GdiPainter &dc, GdiRect &rect, int themeStyle, int state)
{
    switch (themeStyle) {
    case Windows3D:
    case WindowsFlat:
        if (state >= 1 && state <= 3)
            drawPushButton(dc, rect, state, themeStyle == WindowsFlat);
        break;
    case WindowsXP:
        PaintXPHeaderCell(dc, rect, state);
        break;
    case Office2003Blue:
    case Office2003OliveGreen:
    case Office2003Silver:
        // For the Office 2003 styles the theme style itself is passed as the colour set.
        PaintOffice2003HeaderCell(dc, rect, state, themeStyle);
        break;
    case Office2007Ribbon:
        PaintOffice2007RibbonHeaderCell(dc, rect, state);
        break;
    case Office2007Standard:
        PaintOffice2007StandardHeaderCell(dc, rect, state);
        break;
    case WindowsVista:
        PaintVistaHeaderCell(dc, rect, state);
        break;
    // Unknown theme styles leave the cell as DrawHeaderCell filled it.
    default:
        break;
    }
}

// Returns the face that DrawHeaderCell resolves the header text colour against.
OleColor headerFace(int themeStyle, int state, OleColor fixedBack)
{
    // The range test relies on the theme constants running from Windows3D to WindowsVista.
    // Out-of-range states and styles fall back to the fixed back colour.
    if (state < 1 || state > 3 || themeStyle < Windows3D || themeStyle > WindowsVista)
        return fixedBack;
    if (themeStyle == Windows3D || themeStyle == WindowsFlat)
        return kButtonFace;
    return rgb(255, 255, 255);
}

void paintHeaderBand(GdiPainter &dc, const GdiRect &band, int themeStyle)
{
    const int L = band.Left, T = band.Top, R = band.Right, B = band.Bottom;
    switch (themeStyle) {
    case WindowsXP:
        dc.fillRect(band, rgb(235, 234, 219));
        line(dc, L, B - 1, R, B - 1, rgb(203, 199, 184));
        line(dc, L, B - 2, R, B - 2, rgb(214, 210, 194));
        line(dc, L, B - 3, R, B - 3, rgb(226, 222, 205));
        line(dc, L, T, R, T, rgb(205, 202, 187));
        line(dc, R - 2, T + 4, R - 2, B - 4, rgb(199, 197, 178));
        break;
    case Office2003Blue:
    case Office2003OliveGreen:
    case Office2003Silver: {
        // Works on a copy, because the cell painter takes its rect by reference.
        GdiRect r = band;
        PaintOffice2003HeaderCell(dc, r, 1, themeStyle);
        break;
    }
    case Office2007Ribbon:
        gradient(dc, band, rgb(249, 252, 253), rgb(211, 219, 233));
        line(dc, L, B - 1, R, B - 1, rgb(158, 182, 206));
        line(dc, R - 1, T, R - 1, B - 1, rgb(158, 182, 206));
        line(dc, L, T, L, B - 1, rgb(158, 182, 206));
        break;
    case Office2007Standard:
        gradient(dc, band, rgb(255, 255, 255), rgb(196, 221, 255));
        line(dc, L, B - 1, R, B - 1, rgb(158, 182, 206));
        break;
    case WindowsVista: {
        dc.fillRect(band, rgb(255, 255, 255));
        const int m = roundHalfEven((B - T) / 2.2 + T);
        GradientRect(L, m, R, B, ColorToVertex(247, 248, 250), ColorToVertex(241, 242, 244), dc);
        line(dc, L, B, R, B, rgb(213, 213, 213));
        line(dc, R - 2, T, R - 2, B, rgb(220, 230, 231));
        line(dc, R - 3, T, R - 3, B, rgb(255, 255, 255));
        break;
    }
    default:
        break; // 3-D and flat leave the band to the surface colour
    }
}

void DrawSortArrow(GdiPainter &dc, int x, int y, int width, int height, int direction, int themeStyle)
{
    // Black is used for Vista and any unknown style.
    RgbColor colour = rgb(0, 0, 0);
    switch (themeStyle) {
    case Windows3D:
    case WindowsFlat:
    case WindowsXP:
        colour = rgb(172, 168, 153);
        break;
    case Office2003Blue:
        colour = rgb(59, 97, 156);
        break;
    case Office2003OliveGreen:
        colour = rgb(96, 128, 88);
        break;
    case Office2003Silver:
        colour = rgb(110, 109, 143);
        break;
    case Office2007Ribbon:
        colour = rgb(158, 182, 206);
        break;
    case Office2007Standard:
        colour = rgb(154, 198, 255);
        break;
    default:
        break;
    }
    int step = 1;
    // With direction 1 the rows are drawn from the bottom row upwards, so the wide row is at the
    // bottom and the arrow points up. Any other direction points the arrow down.
    if (direction == 1) {
        y = y + height - 1;
        step = -1;
    }
    int x0 = x - 2;
    int w = width;
    // Each row is one pixel further right and two pixels narrower. With width 9 and height 5, the
    // rows run from x-2 to x+7, x-1 to x+6, and so on, down to x+2 to x+3.
    for (int i = 0; i < height; ++i) {
        line(dc, x0, y, x0 + w, y, colour);
        x0 += 1;
        y += step;
        w -= 2;
    }
}

void DrawFocusRect(GdiPainter &dc, const GdiRect &rect)
{
    // Forwards to the painter-level DrawFocusRect in the enclosing namespace.
    tessellink::DrawFocusRect(dc.painter(), rect);
}

} // namespace tessellink::gridpaint
