// The progress bar: the conversion between Value and the stored percentage
// with its errors, the painters' geometry on a 409-pixel client, the window
// regions, the property bag and the mouse events.

#include "tessellink/classfactory.h"
#include "tessellink/progress.h"
#include "render.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tessellink;
using controltest::errorOf;
using namespace rendertest;

namespace {

constexpr RgbColor kWhite = rgb(255, 255, 255);
constexpr RgbColor kGreen = rgb(0, 192, 0); // 49152, the program's bar colour

std::unique_ptr<Progress> newBar(int width = 409, int height = 20, const PropertyBag *bag = nullptr)
{
    std::unique_ptr<Progress> bar(createControl<Progress>(nullptr, Ambient(), bag));
    bar->resize(width, height);
    bar->show(); // delivers the resize
    return bar;
}

TEST(Progress, NewInstanceStartsWithItsDefaults)
{
    auto bar = newBar();
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_EQ(bar->Style(), Progress::krStandard);
    EXPECT_EQ(bar->Orientation(), Progress::ccOrientationHorizontal);
    EXPECT_FALSE(bar->ShowText());
    EXPECT_EQ(bar->SearchText(), QStringLiteral("Suchen..."));
    EXPECT_EQ(bar->BackColor(), 0x00FFFFFFu);
    // The highlight colour, resolved.
    EXPECT_EQ(bar->BarColor(), TranslateColor(0x8000000D));
    EXPECT_NE(bar->hWnd(), 0);
    EXPECT_EQ(bar->classInfo().progId(), QStringLiteral("Tessellink.Progress"));
}

TEST(Progress, ValueConvertsToAWholePercentHalvesToEven)
{
    struct Case
    {
        qint32 max;
        qint32 value;
        int error; // 0 none
        qint32 percent; // stored after the call
        qint32 readBack;
    };
    const Case cases[] = {
        {100, 37, 0, 37, 37},
        {200, 101, 0, 50, 100}, // 50.5 rounds to 50
        {200, 103, 0, 52, 104}, // 51.5 rounds to 52
        {100, 150, 0, 100, 100}, // stored as 150, capped by the repaint
        {100, -20, 0, -20, -20}, // no clamping below
        {100, 30000000, ErrOverflow, 12, 12}, // Value * 100 leaves 32 bits
        {0, 5, ErrDivisionByZero, 12, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        auto bar = newBar();
        bar->setValue(12);
        bar->setMax(c.max);
        // Max neither rescales nor repaints the stored bar.
        EXPECT_EQ(bar->barPercent(), 12);
        EXPECT_EQ(errorOf([&] { bar->propertyLet(Progress::DISPID_Value, c.value); }), c.error);
        EXPECT_EQ(bar->barPercent(), c.percent);
        EXPECT_EQ(bar->propertyGet(Progress::DISPID_Value).toInt(), c.readBack);
    }
}

TEST(Progress, ValueWithAMinimumMeasuresFromIt)
{
    auto bar = newBar();
    bar->setMin(100);
    bar->setMax(300);
    bar->setValue(150);
    EXPECT_EQ(bar->barPercent(), 25);
    EXPECT_EQ(bar->Value(), 150);
    bar->setMin(300);
    EXPECT_EQ(errorOf([&] { bar->setValue(10); }), ErrDivisionByZero);
    EXPECT_EQ(bar->barPercent(), 25);
}

// Row 10 of a bar 409 x 20 pixels.
struct Row
{
    int x;
    RgbColor colour;
};

void expectRow(Progress &bar, std::initializer_list<Row> pixels)
{
    const QImage &image = bar.surface();
    for (const Row &p : pixels)
        EXPECT_EQ(at(image, p.x, 10), p.colour) << "column " << p.x;
}

TEST(Progress, StandardBlocksAndGapsAtHalf)
{
    auto bar = newBar();
    bar->setBarColor(49152);
    bar->setValue(50);
    // x = 210, the bar ends at 203: blocks 4..9, 12..17, ..., gaps 10-11, ..., 202-203.
    expectRow(*bar, {{3, kWhite},
                     {4, kGreen},
                     {9, kGreen},
                     {10, kWhite},
                     {11, kWhite},
                     {12, kGreen},
                     {201, kGreen},
                     {202, kWhite},
                     {203, kWhite},
                     {204, kWhite},
                     {209, kWhite}});
}

TEST(Progress, SmoothFillEndsFourPixelsBeforeTheComputedEnd)
{
    auto bar = newBar();
    bar->setBarStyle(Progress::krSmooth);
    bar->setBarColor(49152);
    bar->setValue(98); // computed end 409
    expectRow(*bar, {{2, rgb(239, 239, 239)}, {3, kGreen}, {404, kGreen}, {405, kWhite}});
    bar->setValue(100); // computed end 417: cut by the client, the border over its end
    expectRow(*bar, {{406, kGreen}, {407, rgb(239, 239, 239)}, {408, rgb(104, 104, 104)}});
    // The rows above the fill run from the pale colour down to the bar colour.
    const QImage &image = bar->surface();
    EXPECT_EQ(at(image, 100, 3), LightenColor(kGreen, 150));
    EXPECT_EQ(at(image, 100, 9), kGreen);
    EXPECT_EQ(at(image, 100, 16), LightenColor(kGreen, 150));
}

TEST(Progress, OnePercentIsAtLeastTwelvePixels)
{
    auto smooth = newBar();
    smooth->setBarStyle(Progress::krSmooth);
    smooth->setBarColor(49152);
    smooth->setValue(1);
    expectRow(*smooth, {{3, kGreen}, {11, kGreen}, {12, kWhite}});

    auto standard = newBar();
    standard->setBarColor(49152);
    standard->setValue(1);
    expectRow(*standard, {{3, kWhite}, {4, kGreen}, {9, kGreen}, {10, kWhite}, {11, kWhite}, {12, kWhite}});
}

TEST(Progress, SearchSegmentsTrailTheBarEnd)
{
    auto bar = newBar();
    bar->setBarStyle(Progress::krSearch);
    bar->setBarColor(49152);
    bar->setValue(50); // bar end 209: segments at 186, 198 and 210
    expectRow(*bar, {{185, kWhite},
                     {186, LightenColor(kGreen, 220)},
                     {195, LightenColor(kGreen, 200)},
                     {196, kWhite},
                     {198, LightenColor(kGreen, 180)},
                     {210, LightenColor(kGreen, 140)},
                     {219, LightenColor(kGreen, 120)},
                     {220, kWhite}});
    // Nothing of a bar: the segments are all.
    expectRow(*bar, {{100, kWhite}});

    bar->setValue(0);
    for (int x = 3; x < 406; ++x)
        ASSERT_EQ(at(bar->surface(), x, 10), kWhite) << x;
}

TEST(Progress, VerticalStandardGrowsFromTheBottom)
{
    auto bar = newBar(20, 100);
    bar->setOrientation(Progress::ccOrientationVertical);
    bar->setBarColor(49152);
    bar->setValue(50);
    // y = 49, stepped to 52; gaps in the two rows above every eighth row
    // from the bottom (98-99, 90-91, ..., 58-59).
    const QImage &image = bar->surface();
    EXPECT_EQ(at(image, 10, 51), kWhite);
    EXPECT_EQ(at(image, 10, 52), kGreen);
    EXPECT_EQ(at(image, 10, 57), kGreen);
    EXPECT_EQ(at(image, 10, 58), kWhite);
    EXPECT_EQ(at(image, 10, 59), kWhite);
    EXPECT_EQ(at(image, 10, 60), kGreen);
    EXPECT_EQ(at(image, 4, 70), LightenColor(kGreen, 150));
}

TEST(Progress, PastelAtZeroDrawsItsSingleColumn)
{
    // A gradient over zero lines draws the one line in the first colour.
    auto bar = newBar();
    bar->setBarStyle(Progress::krPastel);
    bar->setBarColor(49152);
    const QImage &image = bar->surface();
    for (int y = 2; y <= 16; ++y)
        EXPECT_EQ(at(image, 2, y), LightenColor(kGreen, 140)) << y;
    EXPECT_EQ(at(image, 2, 17), kWhite);
    EXPECT_EQ(at(image, 3, 10), kWhite);
}

TEST(Progress, EachLookCutsItsCorners)
{
    auto bar = newBar(100, 20);
    const auto cut = [&](int x, int y) { return !bar->mask().contains(QPoint(x, y)); };

    // krStandard: one pixel at each corner.
    EXPECT_TRUE(cut(0, 0) && cut(99, 0) && cut(0, 19) && cut(99, 19));
    EXPECT_FALSE(cut(1, 0) || cut(0, 1) || cut(98, 19));

    bar->setBarStyle(Progress::krSmooth);
    for (QPoint p : {QPoint(0, 0), QPoint(0, 1), QPoint(1, 0), QPoint(98, 0), QPoint(99, 1), QPoint(0, 18),
                     QPoint(1, 19), QPoint(99, 18), QPoint(98, 19)})
        EXPECT_TRUE(cut(p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_FALSE(cut(1, 1) || cut(2, 0) || cut(0, 2));

    // krSearch keeps the cuts it finds until the next resize.
    bar->setBarStyle(Progress::krSearch);
    EXPECT_TRUE(cut(1, 0));
    bar->resize(120, 20);
    EXPECT_FALSE(cut(1, 0) || cut(0, 0));

    bar->setBarStyle(Progress::krStandard);
    EXPECT_TRUE(cut(119, 19));
    // krOfficeXP restores the full rectangle at once.
    bar->setBarStyle(Progress::krOfficeXP);
    EXPECT_EQ(bar->mask(), QRegion(0, 0, 120, 20));
}

TEST(Progress, BagRoundTripAndDefaults)
{
    auto bar = newBar();
    bar->initProperties();
    PropertyBag fresh;
    bar->writeProperties(fresh);
    // Font and Image have no default; BrushStyle 0 differs from its default 4.
    EXPECT_EQ(fresh.keys(), (QStringList{"Font", "BrushStyle", "Color", "Image"}));
    // The highlight colour is stored resolved.
    EXPECT_EQ(fresh.read<OleColor>("Color", 0), TranslateColor(0x8000000D));

    bar->setMax(200);
    bar->setValue(100);
    bar->setBarStyle(Progress::krSmooth);
    bar->setBarColor(49152);
    bar->setShowText(true);
    bar->setSearchText(QStringLiteral("Suche"));
    bar->setBackColor(0x00C0C0C0);
    PropertyBag saved;
    bar->writeProperties(saved);
    EXPECT_EQ(saved.read<qint32>("Value", -1), 50);
    EXPECT_EQ(saved.read<qint32>("Max", -1), 200);

    auto loaded = newBar(409, 20, &saved);
    EXPECT_EQ(loaded->barPercent(), 50);
    EXPECT_EQ(loaded->Value(), 100);
    EXPECT_EQ(loaded->Max(), 200);
    EXPECT_EQ(loaded->Style(), Progress::krSmooth);
    EXPECT_EQ(loaded->BarColor(), kGreen);
    EXPECT_TRUE(loaded->ShowText());
    EXPECT_EQ(loaded->SearchText(), QStringLiteral("Suche"));
    EXPECT_EQ(loaded->BackColor(), 0x00C0C0C0u);
    PropertyBag again;
    loaded->writeProperties(again);
    EXPECT_EQ(again.keys(), saved.keys());
}

TEST(Progress, BagOfTheProgressWindowAndUnreadableKeys)
{
    // The program's saved bars: no SearchText, a bad Max keeps the value of creation.
    PropertyBag bag{{"BrushStyle", 0}, {"Color", 49152}, {"Max", QStringLiteral("viel")},
                    {"Scrolling", 1},  {"Value", 50},    {"Orientation", QStringLiteral("x")}};
    auto bar = newBar(409, 20, &bag);
    EXPECT_EQ(bar->SearchText(), QStringLiteral("Suchen..."));
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Orientation(), 0);
    EXPECT_EQ(bar->Style(), Progress::krSmooth);
    EXPECT_EQ(bar->barPercent(), 50);
    EXPECT_EQ(at(bar->surface(), 100, 10), kGreen);
    PropertyBag saved;
    bar->writeProperties(saved);
    EXPECT_EQ(saved.read<qint32>("BrushStyle", 4), 0);
}

TEST(Progress, LetsNotifyTheHostUnderTheirBagKeys)
{
    auto bar = newBar();
    QStringList names;
    QObject::connect(bar.get(), &Progress::propertyChanged, [&](const QString &name) { names << name; });
    bar->setBarStyle(Progress::krSearch);
    bar->setShowText(true);
    bar->setMax(50);
    bar->setMin(0);
    bar->setOrientation(0);
    bar->setValue(10);
    bar->setBarColor(0xFF);
    bar->setSearchText(QStringLiteral("x"));
    EXPECT_EQ(names, (QStringList{"Scrolling", "ShowText", "Max", "Min", "Orientation"}));
}

TEST(Progress, MouseEventsAndClick)
{
    auto bar = newBar(100, 20);
    QStringList log;
    QObject::connect(bar.get(), &Progress::MouseDown, [&](qint16 &b, qint16 &s, float &x, float &y) {
        log << QStringLiteral("Down(%1,%2,%3,%4)").arg(b).arg(s).arg(x).arg(y);
    });
    QObject::connect(bar.get(), &Progress::MouseUp,
                     [&](qint16 &b, qint16 &, float &, float &) { log << QStringLiteral("Up(%1)").arg(b); });
    QObject::connect(bar.get(), &Progress::Click, [&] { log << QStringLiteral("Click"); });
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 7));
    QTest::mouseClick(bar.get(), Qt::RightButton, Qt::NoModifier, QPoint(30, 7));
    EXPECT_EQ(log.join(' '), QStringLiteral("Down(1,1,30,7) Up(1) Click Down(2,0,30,7) Up(2)"));
}

} // namespace
