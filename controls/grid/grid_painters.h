// The grid's drawing routines that need nothing of the grid but their
// arguments.

#pragma once

// The grid's drawing routines that need nothing of the grid but their
// arguments: fills and frames, text, the check-box glyph, progress cells,
// the header backgrounds of the theme styles and the sort arrow. The Grid's
// DrawGrid, DrawHeader and DrawHeaderCell call them.

#include "tessellink/colors.h"
#include "tessellink/gdipainter.h"

#include <QImage>
#include <QString>

namespace tessellink::gridpaint {

// An OLE colour as the grid paints with it: system colours resolved, and a
// value that is no colour gives -1, which is used as it stands.
TESSELLINK_EXPORT RgbColor translate(OleColor colour);
// A text colour as the grid paints it on `face`: resolved as translate()
// does, but a system colour on a fixed face is the fixed scheme's
// (TranslateTextColor).
TESSELLINK_EXPORT RgbColor translateText(OleColor text, OleColor face);

// A solid fill of rect, or (fill false) a one-pixel frame on its inside.
TESSELLINK_EXPORT void FillOrFrameRect(GdiPainter &dc, const GdiRect &rect, RgbColor colour, bool fill);

// One line of text placed in rect by the DrawText-style format bits. "&" is
// shown as it stands: cell texts are names and paths from outside.
TESSELLINK_EXPORT void DrawGridText(GdiPainter &dc, const QString &text, GdiRect &rect, unsigned format,
                                    RgbColor colour);

// The 26 x 13 strip of the two check-box glyphs (unchecked left, checked
// right).
TESSELLINK_EXPORT const QImage &checkGlyphStrip();
// Copies one 13 x 13 glyph centred on rect (also when rect is smaller or
// inverted).
TESSELLINK_EXPORT void DrawCheckGlyph(GdiPainter &dc, const GdiRect &rect, bool checked);

// Progress bar styles.
enum ProgressStyle : int {
    ProgressSolid = 0,
    ProgressXP = 1,
    ProgressMediaPlayer = 2,
    ProgressOffice2007 = 3
};
// Paints the filled part `rect` of a progress cell (rect is inset in place).
TESSELLINK_EXPORT void DrawProgressCell(GdiPainter &dc, GdiRect &rect, int style, OleColor barColour);

// Theme styles of the header.
enum ThemeStyle : int {
    Windows3D = 0,
    WindowsFlat = 1,
    WindowsXP = 2,
    Office2003Blue = 3,
    Office2003OliveGreen = 4,
    Office2003Silver = 5,
    Office2007Ribbon = 6,
    Office2007Standard = 7,
    WindowsVista = 8,
};

// The background of the header band right of the last cell (and under
// the cells) in a theme style.
TESSELLINK_EXPORT void paintHeaderBand(GdiPainter &dc, const GdiRect &band, int themeStyle);
// The background of one header cell in state 1 normal, 2 hot, 3 pressed;
// a state outside 1..3 paints nothing. The Office 2003 styles move the
// rectangle's right edge one pixel left in states 2 and 3.
TESSELLINK_EXPORT void paintHeaderCell(GdiPainter &dc, GdiRect &rect, int themeStyle, int state);
// The colour a header cell's face is taken from, for the colour of its text:
// the system's button face for the plain styles, a fixed colour for the
// styles drawn with their own light art, `fixedBack` where nothing is drawn
// over the fixed back colour.
TESSELLINK_EXPORT OleColor headerFace(int themeStyle, int state, OleColor fixedBack);
TESSELLINK_EXPORT void PaintXPHeaderCell(GdiPainter &dc, GdiRect &rect, int state);
TESSELLINK_EXPORT void PaintOffice2003HeaderCell(GdiPainter &dc, GdiRect &rect, int state, int colourSet);
TESSELLINK_EXPORT void PaintOffice2007RibbonHeaderCell(GdiPainter &dc, GdiRect &rect, int state);
TESSELLINK_EXPORT void PaintOffice2007StandardHeaderCell(GdiPainter &dc, GdiRect &rect, int state);
TESSELLINK_EXPORT void PaintVistaHeaderCell(GdiPainter &dc, GdiRect &rect, int state);
// A raised push button (flat with `flat`), drawn hot or pushed.
TESSELLINK_EXPORT void drawPushButton(GdiPainter &dc, const GdiRect &rect, int state, bool flat);

// The sort arrow: a triangle of `height` runs, the widest (width pixels,
// from x - 2) at the top for direction 0 and at the bottom for direction 1.
TESSELLINK_EXPORT void DrawSortArrow(GdiPainter &dc, int x, int y, int width, int height, int direction,
                                     int themeStyle);

// The dotted focus rectangle of the system: every other pixel of the
// outline inverted.
TESSELLINK_EXPORT void DrawFocusRect(GdiPainter &dc, const GdiRect &rect);

} // namespace tessellink::gridpaint
