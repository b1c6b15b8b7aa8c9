// Colours of the controls: OLE and RGB values, the fixed light scheme and the
// desktop palette, gradient vertices.

#pragma once

#include "tessellink/tessellink.h"

#include <QColor>
#include <QtGlobal>

#include <optional>

namespace tessellink {

// An OLE colour: 0x00BBGGRR, or, with bit 31 set, a system colour index in
// the low 31 bits (0x8000000F is the button face).
using OleColor = quint32;
// An RGB colour: red in bits 0-7, green 8-15, blue 16-23, top byte 0.
using RgbColor = quint32;

// System colour indexes that the controls use by name.
enum SysColorIndex : int {
    ColorScrollBar = 0,
    ColorWindow = 5,
    ColorWindowText = 8,
    ColorHighlight = 13,
    ColorHighlightText = 14,
    ColorBtnFace = 15,
    ColorBtnShadow = 16,
    ColorGrayText = 17,
    ColorBtnText = 18,
    ColorBtnHighlight = 20,
    Color3DDkShadow = 21,
    Color3DLight = 22,
    ColorInfoText = 23,
    ColorInfoBk = 24,
    ColorMenuBar = 30,
};

constexpr OleColor systemColor(int index)
{
    return 0x80000000u | quint32(index);
}
constexpr OleColor kButtonFace = 0x8000000Fu;

constexpr RgbColor rgb(int red, int green, int blue)
{
    return RgbColor(red & 0xFF) | (RgbColor(green & 0xFF) << 8) | (RgbColor(blue & 0xFF) << 16);
}
// An RGB colour written as 0xRRGGBB, as colour tables write it.
constexpr RgbColor hex(quint32 rrggbb)
{
    return rgb(int((rrggbb >> 16) & 0xFF), int((rrggbb >> 8) & 0xFF), int(rrggbb & 0xFF));
}
constexpr int redOf(RgbColor c)
{
    return int(c & 0xFF);
}
constexpr int greenOf(RgbColor c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blueOf(RgbColor c)
{
    return int((c >> 16) & 0xFF);
}

// RGB of a system colour index from the library's fixed colour scheme; an
// index the scheme does not know gives 0 (black). Under a dark application
// palette the window, button face, menu, text, highlight and tool-tip
// colours are the palette's.
TESSELLINK_EXPORT RgbColor sysColor(int index);

// An OLE colour as RGB: bit 31 clear passes unchanged, bit 31 set is looked
// up with sysColor(colour & 0x7FFFFFFF).
TESSELLINK_EXPORT RgbColor TranslateColor(OleColor colour);

// RGB of a system colour index in the fixed light scheme, whatever the
// application palette: the scheme the controls' own art (their gradients,
// pictures and fixed colour values) was drawn for. 0 for an unknown index.
TESSELLINK_EXPORT RgbColor schemeColor(int index);

// A text colour resolved in the palette of the face it is drawn on, so that
// text and face never come from two palettes: a system colour on a face that
// is itself a system colour is the palette's (as TranslateColor gives it); on
// a fixed face, an RGB value or the controls' own art, it is the fixed
// scheme's. An RGB text colour passes unchanged.
TESSELLINK_EXPORT RgbColor TranslateTextColor(OleColor text, OleColor face);

// The face of every second row of a list whose rows have the face `face`:
// the alternating colours of the themes are light tints drawn for the light
// scheme, so beside rows whose face is a system colour, under a dark desktop
// palette, a fixed alternating colour gives way to the palette's alternate
// base (as the rows give way to its base). Empty where the alternating colour
// stands as it is.
TESSELLINK_EXPORT std::optional<RgbColor> paletteAlternate(OleColor alternate, OleColor face);

// The strict form the grid uses: -1 (all bits set) for a value that is no
// valid OLE colour (a top byte other than 0x00, 0x02 or 0x80, or a system
// colour index outside the scheme); palette-relative values (0x02) give
// their RGB part.
TESSELLINK_EXPORT qint32 TranslateColor(OleColor colour, quintptr palette);

// An RGB colour as QColor / QRgb and back.
inline QColor toQColor(RgbColor c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}
inline QRgb toQRgb(RgbColor c)
{
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}
inline RgbColor fromQRgb(QRgb c)
{
    return rgb(qRed(c), qGreen(c), qBlue(c));
}
// An OLE colour resolved and turned into a QColor.
inline QColor oleToQColor(OleColor c)
{
    return toQColor(TranslateColor(c));
}

// The colour part of a gradient vertex: each 8-bit channel c held as the
// 16-bit pattern c * 256, read as signed.
struct VertexColor
{
    qint16 Red = 0;
    qint16 Green = 0;
    qint16 Blue = 0;
};

// b * 256 as a signed 16-bit pattern (255 -> -256, 128 -> -32768).
TESSELLINK_EXPORT qint16 ByteToVertexChannel(quint8 b);
// The low 16 bits of v (0..65535) read as signed.
TESSELLINK_EXPORT qint16 WordToVertexChannel(qint32 v);
// Channels 0..255 each; a channel outside that range raises Error 6 (overflow).
TESSELLINK_EXPORT VertexColor ColorToVertex(qint16 red, qint16 green, qint16 blue);
// The vertex colour of an RGB colour (system colours are not resolved).
TESSELLINK_EXPORT VertexColor rgbToVertex(RgbColor c);
// The 8-bit channels of a vertex colour (the high byte of each channel).
TESSELLINK_EXPORT RgbColor vertexToRgb(const VertexColor &v);

// Moves each channel toward 255 by amount/255 of the remaining distance,
// the remainder dropped: c' = c * (255 - amount) / 255 + amount, capped at 255.
// An intermediate outside the signed 32-bit range raises Error 6.
TESSELLINK_EXPORT RgbColor LightenColor(RgbColor colour, qint32 amount);

} // namespace tessellink
