// Colours: the fixed light scheme, the desktop palette under a dark desktop,
// gradient vertices.

#include "tessellink/colors.h"

#include "tessellink/error.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <optional>
#include <cstdint>

namespace tessellink {

namespace {
// The library's fixed colour scheme, by system colour index 0..30.
constexpr std::array<RgbColor, 31> kScheme = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(0, 0, 0), // 1 desktop
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0), // 7 menu text
    rgb(0, 0, 0), // 8 window text
    rgb(0, 0, 0), // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(51, 153, 255), // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0), // 18 button text
    rgb(67, 78, 84), // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3-D dark shadow
    rgb(227, 227, 227), // 22 3-D light
    rgb(0, 0, 0), // 23 tool-tip text
    rgb(255, 255, 225), // 24 tool-tip background
    rgb(0, 0, 0), // 25 (unused)
    rgb(0, 102, 204), // 26 hot-tracked item
    rgb(185, 209, 234), // 27 active caption gradient
    rgb(215, 228, 242), // 28 inactive caption gradient
    rgb(51, 153, 255), // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};
} // namespace

// Under a dark desktop palette the scheme's window and text colours give way
// to the palette's own: a light control among dark ones would glare, and its
// text in the scheme's black would not read on the palette's backgrounds.
// The light scheme stays under a light palette, as designed.
static std::optional<QPalette::ColorRole> paletteRole(int index)
{
    switch (index) {
    case 4: // menu
    case 15: // button face
    case 30: // menu bar
        return QPalette::Window;
    case 5: // window
        return QPalette::Base;
    case 7: // menu text
    case 18: // button text
        return QPalette::WindowText;
    case 8: // window text
        return QPalette::Text;
    case 13: // highlight
    case 29: // menu highlight
        return QPalette::Highlight;
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 23: // tool-tip text
        return QPalette::ToolTipText;
    case 24: // tool-tip background
        return QPalette::ToolTipBase;
    default:
        return std::nullopt;
    }
}

// The application's palette when it is a dark one.
static std::optional<QPalette> darkPalette()
{
    if (!qGuiApp)
        return std::nullopt;
    QPalette palette = QGuiApplication::palette();
    if (palette.color(QPalette::Window).lightness() >= 128)
        return std::nullopt;
    return palette;
}

RgbColor sysColor(int index)
{
    if (index < 0 || index >= int(kScheme.size()))
        return 0;
    if (const auto palette = darkPalette()) {
        if (const auto role = paletteRole(index))
            return fromQRgb(palette->color(QPalette::Active, *role).rgb());
    }
    return schemeColor(index);
}

std::optional<RgbColor> paletteAlternate(OleColor alternate, OleColor face)
{
    if ((alternate & 0x80000000u) || !(face & 0x80000000u))
        return std::nullopt;
    const auto palette = darkPalette();
    if (!palette)
        return std::nullopt;
    return fromQRgb(palette->color(QPalette::Active, QPalette::AlternateBase).rgb());
}

RgbColor TranslateColor(OleColor colour)
{
    if (!(colour & 0x80000000u))
        return colour;
    return sysColor(int(colour & 0x7FFFFFFFu));
}

RgbColor schemeColor(int index)
{
    if (index < 0 || index >= int(kScheme.size()))
        return 0;
    return kScheme[size_t(index)];
}

RgbColor TranslateTextColor(OleColor text, OleColor face)
{
    if (!(text & 0x80000000u) || (face & 0x80000000u))
        return TranslateColor(text);
    return schemeColor(int(text & 0x7FFFFFFFu));
}

qint32 TranslateColor(OleColor colour, quintptr palette)
{
    Q_UNUSED(palette);
    switch (colour >> 24) {
    case 0x00:
        return qint32(colour);
    case 0x02:
        return qint32(colour & 0x00FFFFFFu);
    case 0x80: {
        const quint32 index = colour & 0x00FFFFFFu;
        if (index >= kScheme.size() || index == 25)
            return -1;
        return qint32(sysColor(int(index)));
    }
    default:
        return -1;
    }
}

qint16 ByteToVertexChannel(quint8 b)
{
    return qint16(b <= 127 ? int(b) * 256 : int(b) * 256 - 65536);
}

qint16 WordToVertexChannel(qint32 v)
{
    return qint16(v < 32768 ? v : v - 65536);
}

VertexColor ColorToVertex(qint16 red, qint16 green, qint16 blue)
{
    for (qint16 channel : {red, green, blue}) {
        if (channel < 0 || channel > 255)
            throw Error(ErrOverflow, QStringLiteral("colour channel %1").arg(channel));
    }
    return VertexColor{ByteToVertexChannel(quint8(red)), ByteToVertexChannel(quint8(green)),
                       ByteToVertexChannel(quint8(blue))};
}

VertexColor rgbToVertex(RgbColor c)
{
    // The channels exactly as the gradient routine builds them.
    return VertexColor{WordToVertexChannel(qint32(c & 0xFF) * 256),
                       WordToVertexChannel(qint32(((c & 0xFF00) / 256) * 256)),
                       WordToVertexChannel(qint32(((c & 0xFF0000) / 65536) * 256))};
}

RgbColor vertexToRgb(const VertexColor &v)
{
    return rgb(quint16(v.Red) >> 8, quint16(v.Green) >> 8, quint16(v.Blue) >> 8);
}

RgbColor LightenColor(RgbColor colour, qint32 amount)
{
    const qint64 value = qint32(colour);
    auto check = [](qint64 x) {
        if (x < INT32_MIN || x > INT32_MAX)
            throw Error(ErrOverflow, QStringLiteral("LightenColor"));
        return x;
    };
    // div truncates toward zero, the remainder takes the dividend's sign (C++ / and %).
    const qint64 r = value & 255;
    const qint64 g = (value / 256) % 256;
    const qint64 b = (value / 65536) % 256;
    auto lighten = [&](qint64 c) {
        qint64 result = check(check(c * check(255 - qint64(amount))) / 255 + amount);
        return result > 255 ? 255 : result;
    };
    const qint64 sum = check(check(lighten(r) + check(lighten(g) * 256)) + check(lighten(b) * 65536));
    return RgbColor(quint32(qint32(sum)));
}

} // namespace tessellink
