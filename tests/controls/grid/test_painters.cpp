// The grid's painters on their own: header cells in the hot and pressed
// states, progress bar styles and the check glyph's placement.

#include "controls/grid/grid_painters.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace tessellink;
using namespace tessellink::gridpaint;

namespace {

// Grey of the bare canvas, so a probe that still reads it shows that the painter drew nothing at
// that pixel.
constexpr RgbColor kGrey = rgb(100, 100, 100);

// A canvas in RGB32, which has no alpha, is filled with grey before each paint; its default 60 x
// 24 is larger than every cell drawn on it here.
QImage canvas(int w = 60, int h = 24)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(toQRgb(kGrey));
    return image;
}

RgbColor at(const QImage &image, int x, int y)
{
    return fromQRgb(image.pixel(x, y));
}

// One probe of a header cell: the theme style, the state passed to paintHeaderCell, a pixel inside
// the 40 x 20 cell and its expected colour.
struct StateCase
{
    const char *what;
    int style;
    int state;
    QPoint probe;
    RgbColor expected;
};

TEST(GridPainters, HeaderCellsHotAndPressed)
{
    // Cell (0, 0, 40, 20).
    const StateCase cases[] = {
        {"XP hot fill", WindowsXP, 2, {20, 8}, rgb(250, 248, 243)},
        {"XP hot orange bottom", WindowsXP, 2, {20, 17}, rgb(248, 169, 0)},
        {"XP pressed frame", WindowsXP, 3, {0, 10}, rgb(165, 165, 151)},
        {"XP pressed inner", WindowsXP, 3, {20, 1}, rgb(208, 209, 201)},
        {"Office 2003 hot top", Office2003Blue, 2, {20, 0}, rgb(255, 255, 220)},
        {"Office 2003 pressed top", Office2003Silver, 3, {20, 0}, rgb(232, 127, 8)},
        {"Office 2003 pressed separator", Office2003Blue, 3, {37, 10}, rgb(145, 167, 180)},
        {"Ribbon pressed", Office2007Ribbon, 3, {20, 8}, rgb(157, 193, 228)},
        {"Ribbon hot left edge", Office2007Ribbon, 2, {0, 8}, rgb(158, 182, 206)},
        {"Standard hot right light", Office2007Standard, 2, {39, 8}, rgb(154, 198, 255)},
        {"Vista hot left line", WindowsVista, 2, {0, 5}, rgb(105, 187, 227)},
        {"Vista hot top band", WindowsVista, 2, {20, 3}, rgb(227, 247, 255)},
        {"Vista pressed upper fill", WindowsVista, 3, {20, 5}, rgb(188, 228, 249)},
        {"Vista pressed top line", WindowsVista, 3, {20, 0}, rgb(134, 163, 178)},
        {"Vista state 4 paints nothing", WindowsVista, 4, {20, 5}, kGrey},
        {"3-D pushed frame", Windows3D, 3, {20, 0}, rgb(105, 105, 105)},
        {"unknown style paints nothing", 9, 1, {20, 5}, kGrey},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = canvas();
        {
            // The painter lives in its own block, and the image is read only after that block
            // closes.
            GdiPainter dc(image);
            GdiRect rect{0, 0, 40, 20};
            paintHeaderCell(dc, rect, c.style, c.state);
        }
        EXPECT_EQ(at(image, c.probe.x(), c.probe.y()), c.expected);
    }
}

// PaintOffice2003HeaderCell takes the rectangle by reference. It leaves Right at 40 in state 1 and
// pulls it in to 39 in states 2 and 3.
TEST(GridPainters, Office2003MovesTheRightEdgeInHotAndPressed)
{
    for (int state : {1, 2, 3}) {
        QImage image = canvas();
        GdiPainter dc(image);
        GdiRect rect{0, 0, 40, 20};
        PaintOffice2003HeaderCell(dc, rect, state, Office2003Blue);
        EXPECT_EQ(rect.Right, state == 1 ? 40 : 39) << state;
    }
}

TEST(GridPainters, EachProgressStyleFillsItsCells)
{
    const RgbColor red = rgb(255, 0, 0);
    // The lightened red is what the XP and Office 2007 bars show on their top rows.
    const RgbColor light = LightenColor(red, 150);
    struct Case
    {
        int style;
        int right;
        QPoint probe;
        RgbColor expected;
    };
    // Cells (0, 0, right, 16) over the grey canvas; the bar colour is red.
    const Case cases[] = {
        {ProgressSolid, 2, {1, 8}, kGrey}, // two pixels or less: nothing
        {ProgressSolid, 40, {1, 8}, kGrey}, // inset 2 on the left
        {ProgressSolid, 40, {38, 8}, red},
        {ProgressSolid, 40, {39, 8}, kGrey},
        {ProgressXP, 40, {20, 2}, light}, // light top, full colour in the middle
        {ProgressXP, 40, {20, 8}, red},
        {ProgressOffice2007, 40, {1, 8}, red}, // inset 1 on the left
        {ProgressOffice2007, 40, {37, 8}, red},
        {ProgressOffice2007, 40, {38, 8}, kGrey},
        {ProgressOffice2007, 40, {20, 2}, light},
        {ProgressMediaPlayer, 40, {2, 8}, kGrey}, // blends from what lies under it
        {4, 40, {20, 8}, kGrey}, // an unknown style draws nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.right << " " << c.probe.x());
        QImage image = canvas();
        {
            GdiPainter dc(image);
            GdiRect rect{0, 0, c.right, 16};
            // 0x0000FF keeps red in its lowest byte, so it is drawn as the `red` above.
            DrawProgressCell(dc, rect, c.style, 0x0000FF);
        }
        EXPECT_EQ(at(image, c.probe.x(), c.probe.y()), c.expected);
    }
    // The media-player look ends near the bar colour.
    QImage image = canvas();
    {
        GdiPainter dc(image);
        GdiRect rect{0, 0, 40, 16};
        DrawProgressCell(dc, rect, ProgressMediaPlayer, 0x0000FF);
    }
    // At x 38, close to the bar's right end, the media-player fill has red above 240 and green
    // below 10.
    EXPECT_GT(redOf(at(image, 38, 8)), 240);
    EXPECT_LT(greenOf(at(image, 38, 8)), 10);
}

TEST(GridPainters, CheckGlyphCentresOnTheRectangle)
{
    const QImage &strip = checkGlyphStrip();
    // The strip holds two 13 x 13 glyphs side by side. The ticked glyph starts at x 13, and that
    // is the half the probes compare against.
    ASSERT_EQ(strip.size(), QSize(26, 13));
    struct Case
    {
        GdiRect rect;
        QPoint glyph;
    };
    // The glyph's corner is Left + round((width − 13) / 2), and the top is found the same way. For
    // 10..30 by 0..20, both come to round(3.5) = 4, so x = 14 and y = 4. For 5 x 5, (5 − 13) / 2 =
    // −4, so the glyph starts above and left of the canvas.
    const Case cases[] = {
        {{10, 0, 30, 20}, {14, 4}}, // 10 + round(3.5), halves to even
        {{0, 0, 13, 13}, {0, 0}},
        {{20, 0, 12, 16}, {10, 2}}, // inverted: centred on the midpoint 16
        {{0, 0, 5, 5}, {-4, -4}}, // smaller than the glyph: still the whole glyph
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.Left << "," << c.rect.Right);
        QImage image = canvas(40, 24);
        {
            GdiPainter dc(image);
            // true selects the ticked glyph.
            DrawCheckGlyph(dc, c.rect, true);
        }
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                const int px = c.glyph.x() + x;
                const int py = c.glyph.y() + y;
                // Glyph pixels at negative coordinates lie off the canvas and are skipped. Every
                // other pixel must equal the strip's ticked half.
                if (px < 0 || py < 0)
                    continue;
                ASSERT_EQ(at(image, px, py), fromQRgb(strip.pixel(13 + x, y))) << x << "," << y;
            }
        }
    }
}

} // namespace
