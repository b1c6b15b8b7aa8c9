// The controls' own captions at a larger desktop font, read from what they
// paint: a button's caption, the tab strip's heads and the calendar's days
// grow with the application font and stay whole inside their rooms; at the
// 9-point font they are drawn as made.

#include "contrast.h"
#include "fakes.h"
#include "render.h"
#include "tessellink/check.h"
#include "tessellink/classfactory.h"
#include "tessellink/grid.h"
#include "tessellink/pathlabel.h"
#include "tessellink/control.h"
#include "tessellink/progress.h"
#include "tessellink/tab.h"
#include "tessellink/vistabutton.h"
#include "tessellink/vistadatepicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QScopeGuard>
#include <QFont>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

using namespace tessellink;
using namespace rendertest;

namespace {

// The application font at `points` while it lives (0: the font as it is).
struct DesktopFont
{
    explicit DesktopFont(double points)
    {
        if (points <= 0)
            return;
        QFont font = saved;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~DesktopFont() { QApplication::setFont(saved); }
    QFont saved = QApplication::font();
};

// The box of the dark pixels (a caption's ink) inside `area`.
QRect inkBox(const QImage &image, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) < 3 * 110)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Whether `inner` lies inside `outer` with `margin` pixels to spare on each side.
bool insideWithMargin(const QRect &inner, const QRect &outer, int margin)
{
    return outer.adjusted(margin, margin, -margin, -margin).contains(inner);
}

struct Painted
{
    QRect room; // where the caption may stand
    QRect ink;  // where it was drawn
};

// What `control` paints inside its 2-pixel border at `made` pixels grown as
// the forms grow it with the font.
Painted paintedWithin(QWidget &control, const QSize &made)
{
    control.setGeometry(0, 0, grownByDesktopFont(made.width()), grownByDesktopFont(made.height()));
    const QImage image = rendertest::render(control);
    const QRect room = control.rect();
    return {room, inkBox(image, room.adjusted(2, 2, -2, -2))};
}

// "Stoppen" on a button of 105 x 25 pixels as made, grown as the forms grow
// it with the font.
Painted buttonCaption()
{
    QWidget window;
    auto *button = createControl<VistaButton>(&window, Ambient{});
    button->setCaption(QStringLiteral("Stoppen"));
    return paintedWithin(*button, QSize(105, 25));
}

// The percentage a progress bar writes over its empty bar, on a bar of 150 x
// 20 pixels as made.
Painted barText()
{
    QWidget window;
    auto *bar = createControl<Progress>(&window, Ambient{});
    bar->setShowText(true);
    bar->setValue(0);
    return paintedWithin(*bar, QSize(150, 20));
}

// The first of three heads of a tab strip (not the raised one).
Painted tabHead()
{
    QWidget window;
    auto *tab = createControl<Tab>(&window, Ambient{});
    tab->setTabStyle(2);
    tab->setTabCaption(0, QStringLiteral("Einzelne Datei"));
    tab->setTabCaption(1, QStringLiteral("Prüfsummen erstellen"));
    tab->setTabCaption(2, QStringLiteral("Aufgaben"));
    tab->setTabs(3);
    tab->setGeometry(0, 0, 500, 120);
    const QImage image = rendertest::render(*tab);
    const QRect head = tab->headRect(1);
    return {head, inkBox(image, head)};
}

// The open calendar with the rectangles of its day grid's cells.
struct OpenCalendar
{
    QImage image;
    QRect grid;
    QRect cell(int col, int row) const // row -1: the day names above the grid
    {
        const int w = grid.width() / 7;
        const int h = grid.height() / 6;
        return QRect(grid.left() + col * w, grid.top() + row * h, w, h);
    }
};

// A date picker in a shown window with its calendar open, `today` being
// the clock's day.
struct ShownCalendar
{
    sw::test::FakeClock clock;
    QWidget window;
    VistaDatePicker *picker;

    explicit ShownCalendar(const QDate &today)
        : clock(QDateTime(today, QTime(10, 30)))
    {
        window.setGeometry(100, 100, 400, 100);
        picker = createControl<VistaDatePicker>(&window, Ambient{});
        picker->setGeometry(10, 10, 140, 21);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << "window: not shown within 5 s";
        QTest::mousePress(picker->dropDownButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(picker->isPopupOpen());
    }
};

OpenCalendar openCalendar()
{
    const ShownCalendar shown(QDate(2024, 5, 15));
    return {shown.picker->calendarImage(), shown.picker->dayGridArea()->geometry()};
}

// A day cell of the open calendar that is neither today nor the selected day.
Painted calendarDay()
{
    const OpenCalendar calendar = openCalendar();
    const QRect cell = calendar.cell(3, 3);
    return {cell, inkBox(calendar.image, cell)};
}

// The name of the third day of the week above the grid.
Painted calendarDayName()
{
    const OpenCalendar calendar = openCalendar();
    const QRect cell = calendar.cell(2, -1);
    return {cell, inkBox(calendar.image, cell)};
}

} // namespace

TEST(DesktopFont, CaptionsGrowWithTheApplicationFontAndStayWhole)
{
    struct Case
    {
        const char *what;
        Painted (*paint)();
        int margin; // pixels the caption keeps from its room's edges
    };
    const Case cases[] = {
        {"button", buttonCaption, 3},
        {"progress bar", barText, 3},
        {"tab head", tabHead, 1},
        {"calendar day", calendarDay, 1},
        {"calendar day name", calendarDayName, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Painted made;
        {
            const DesktopFont font(9);
            made = c.paint();
        }
        ASSERT_FALSE(made.ink.isEmpty());
        EXPECT_TRUE(insideWithMargin(made.ink, made.room, c.margin));
        for (const double points : {12.0, 14.0}) {
            SCOPED_TRACE(points);
            const DesktopFont font(points);
            const Painted grown = c.paint();
            ASSERT_FALSE(grown.ink.isEmpty());
            // The ink grows about as the font does (hinting rounds it).
            const double ratio = points / 9;
            EXPECT_GE(grown.ink.height(), made.ink.height() * ratio * 0.85)
                << made.ink.height() << " -> " << grown.ink.height();
            EXPECT_GE(grown.ink.width(), made.ink.width() * ratio * 0.85)
                << made.ink.width() << " -> " << grown.ink.width();
            EXPECT_TRUE(insideWithMargin(grown.ink, grown.room, c.margin))
                << "ink " << grown.ink.x() << "," << grown.ink.y() << " " << grown.ink.width() << "x"
                << grown.ink.height() << " in " << grown.room.x() << "," << grown.room.y() << " "
                << grown.room.width() << "x" << grown.room.height();
        }
    }
}

TEST(DesktopFont, TheNinePointFontAndSmallerOnesDrawTheControlsAsMade)
{
    for (const double points : {7.0, 9.0}) {
        const DesktopFont font(points);
        EXPECT_EQ(desktopFontRatio(), 1.0) << points;
        EXPECT_EQ(grownByDesktopFont(21), 21) << points;
        EXPECT_EQ(followDesktopFont(QFont(QStringLiteral("Arial"), 8)).pointSizeF(), 8.0) << points;
        EXPECT_EQ(Tab::headGrowth(), 0) << points;
    }
    const DesktopFont font(18);
    EXPECT_EQ(grownByDesktopFont(21), 42);
    EXPECT_DOUBLE_EQ(followDesktopFont(QFont(QStringLiteral("Arial"), 8)).pointSizeF(), 16.0);
    QFont pixels(QStringLiteral("Arial"));
    pixels.setPixelSize(11);
    EXPECT_EQ(followDesktopFont(pixels).pixelSize(), 22);
}

// The band of the heads grows with them: the page's frame starts below the
// tallest head, never across its caption.
TEST(DesktopFont, TheTabStripsPageFrameStartsBelowTheGrownHeads)
{
    // A head's right edge and its middle in its last row, as made.
    RgbColor madeFoot = 0;
    RgbColor madeShade = 0;
    for (const double points : {9.0, 14.0}) {
        SCOPED_TRACE(points);
        const DesktopFont font(points);
        QWidget window;
        auto *tab = createControl<Tab>(&window, Ambient{});
        tab->setTabStyle(2);
        tab->setTabCaption(0, QStringLiteral("Einzelne Datei"));
        tab->setTabs(2);
        tab->setGeometry(0, 0, 300, 120);
        const QImage image = rendertest::render(*tab);
        const int band = 20 + Tab::headGrowth();
        EXPECT_EQ(tab->raisedHeadRect().bottom(), band);
        // The frame's top line runs at the band's foot, right of the heads.
        const int x = tab->headRect(1).right() + 20;
        EXPECT_EQ(rendertest::at(image, x, band), hex(0x898C95));
        EXPECT_NE(rendertest::at(image, x, band - 1), hex(0x898C95));
        // The shadow at the right edge starts at the band's foot too.
        const int shadow = tab->width() - 2;
        EXPECT_NE(rendertest::at(image, shadow, band - 1), rendertest::at(image, shadow, band + 5));
        // The head's right edge and its shading reach down to its grown foot.
        const QRect head = tab->headRect(1);
        const RgbColor foot = rendertest::at(image, head.right(), head.bottom());
        const RgbColor shade = rendertest::at(image, head.center().x(), head.bottom());
        if (points == 9.0) {
            madeFoot = foot;
            madeShade = shade;
        }
        EXPECT_EQ(foot, madeFoot);
        EXPECT_EQ(shade, madeShade);
    }
}

// The calendar's captions at a larger font: the month, the chosen date and
// the Today and OK buttons show whole, side by side, inside the panel.
TEST(DesktopFont, TheCalendarsCaptionsShowWholeBesideEachOther)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const double points : {9.0, 12.0, 14.0}) {
        SCOPED_TRACE(points);
        const DesktopFont font(points);
        const ShownCalendar shown(QDate(2024, 9, 28));
        const VistaDatePicker *picker = shown.picker;
        ASSERT_TRUE(picker->isPopupOpen());
        const QRect panel = picker->calendarPanel()->rect();
        // A row of days holds a whole line of its font, and the month's
        // caption stands above the day names.
        const QWidget *days = picker->dayGridArea();
        EXPECT_GE(days->height() / 6, QFontMetrics(days->font()).height());
        EXPECT_LT(picker->monthLabel()->geometry().bottom(), days->y() - days->height() / 6);
        for (const QLabel *label : {picker->monthLabel(), picker->selectedLabel()}) {
            const QString text = label->text();
            ASSERT_FALSE(text.isEmpty());
            const QFontMetrics metrics(label->font());
            EXPECT_LE(metrics.horizontalAdvance(text), label->width()) << text.toStdString();
            EXPECT_LE(metrics.height(), label->height()) << text.toStdString();
            EXPECT_TRUE(panel.contains(label->geometry())) << text.toStdString();
        }
        for (const VistaButton *button : {picker->todayButton(), picker->okButton()}) {
            const QFontMetrics metrics(followDesktopFont(button->font()));
            EXPECT_LE(metrics.horizontalAdvance(button->Caption()) + 4, button->width())
                << button->Caption().toStdString();
            EXPECT_LE(metrics.height(), button->height()) << button->Caption().toStdString();
            EXPECT_TRUE(panel.contains(button->geometry()));
            EXPECT_FALSE(button->geometry().intersects(picker->selectedLabel()->geometry()));
        }
    }
}

// The check box grows with the font as its caption does: at 14 points the
// painted box is 14/9 of its 13 pixels, the caption starts right of it.
TEST(DesktopFont, TheCheckBoxGrowsWithTheFont)
{
    for (const double points : {9.0, 12.0, 14.0}) {
        SCOPED_TRACE(points);
        const DesktopFont font(points);
        const double ratio = points / 9;
        std::unique_ptr<Check> box(createControl<Check>(nullptr, Ambient{}));
        box->resize(200, int(17 * ratio + 0.5));
        box->setBackColor(0x00FFFFFF);
        box->setCaption(QStringLiteral("Unterordner"));
        box->setValue(Check::Checked);
        const QImage image = render(*box);
        const int side = int(13 * ratio + 0.5);
        // The box's ink: every pixel not of the white background left of
        // where the caption may start.
        QRect glyph;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 2 + side + 1; ++x) {
                if (at(image, x, y) != rgb(255, 255, 255))
                    glyph |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_NEAR(glyph.width(), side, 1) << glyph.width();
        EXPECT_NEAR(glyph.height(), side, 1) << glyph.height();
        const QRect caption = inkBox(image, QRect(glyph.right() + 1, 0, 200 - glyph.right() - 1, image.height()));
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_GT(caption.left(), glyph.right() + 1) << "the caption runs into the box";
        EXPECT_EQ(box->glyphRect(), glyph) << "a press finds the box where it is painted";
    }
}

// Under a dark desktop palette the painted controls take the palette's
// window and text colours where they use the system's (a grid's cells and
// text, the band behind the tab heads); under the light one they keep the
// light scheme they were drawn with.
TEST(DesktopFont, UnderADarkPaletteThePaintedControlsTakeItsWindowAndTextColours)
{
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    struct Shown
    {
        RgbColor cell;
        RgbColor ink;
        RgbColor band;
    };
    const auto paint = [] {
        std::unique_ptr<Grid> grid(createControl<Grid>(nullptr));
        grid->resize(300, 120);
        grid->AddColumn(QString(), 3000);
        grid->AddItem(QStringLiteral("WWWWWWWW"));
        grid->setRedraw(true);
        const QImage cells = render(*grid);
        const QRect row(2, grid->RowTop(0), 120, 16);
        Shown shown{at(cells, 190, grid->RowTop(0) + 8), 0, 0};
        int best = -1;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                const RgbColor p = at(cells, x, y);
                const int distance = std::abs(redOf(p) - redOf(shown.cell)) + std::abs(greenOf(p) - greenOf(shown.cell));
                if (distance > best) {
                    best = distance;
                    shown.ink = p;
                }
            }
        }
        std::unique_ptr<Tab> tab(createControl<Tab>(nullptr, Ambient{}));
        tab->resize(300, 60);
        shown.band = at(render(*tab), 295, 2);
        return shown;
    };
    const Shown before = paint();
    EXPECT_EQ(before.cell, rgb(255, 255, 255));
    EXPECT_EQ(before.band, sysColor(15));
    QApplication::setPalette(dark);
    const Shown shown = paint();
    QApplication::setPalette(light);
    EXPECT_EQ(shown.cell, rgb(0x20, 0x20, 0x20)) << "the cells keep the light scheme";
    EXPECT_GT(redOf(shown.ink), 0xA0) << "the text is not light on the dark cells";
    EXPECT_EQ(shown.band, rgb(0x30, 0x30, 0x30)) << "the band behind the heads keeps the light scheme";
    EXPECT_EQ(paint().cell, before.cell) << "the light palette back, the light scheme is back";
}

namespace {

// How far the text inside `area` stands out from its face: each row's most
// frequent colour is taken as the face there (the faces are flat or
// gradients from top to bottom) and the result is the strongest contrast of
// any pixel of the row with it. `area` holds text and face only.
double textContrast(const QImage &image, const QRect &area)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::map<RgbColor, int> counts;
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[at(image, x, y)];
        const auto face = std::max_element(counts.begin(), counts.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        for (const auto &[colour, n] : counts)
            best = std::max(best, sw::test::contrast(toQRgb(colour), toQRgb(face->first)));
    }
    return best;
}

// A palette as a dark desktop scheme sets it.
QPalette darkDesktop()
{
    QPalette dark = QApplication::palette();
    const QColor window(0x35, 0x35, 0x35);
    const QColor light(0xEE, 0xEE, 0xEE);
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
        dark.setColor(role, window);
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        dark.setColor(role, light);
    return dark;
}

} // namespace

// Under a dark desktop palette every text a control paints stands out from
// the face it is painted on (at least 4.5:1): the captions of the tab heads
// (the raised one too), the header of a grid and its rows, those of the
// alternating colour among them, in the look the program's grids have, and
// captions in the system's text colour on a fixed white face.
TEST(DesktopFont, UnderADarkPaletteEveryTextStandsOutFromItsFace)
{
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkDesktop());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });

    std::unique_ptr<Tab> tab(createControl<Tab>(nullptr, Ambient{}));
    tab->resize(400, 80);
    for (int i = 0; i < 3; ++i)
        tab->setTabCaption(qint16(i), QStringLiteral("Überprüfen"));
    tab->setTabs(3);
    tab->setCurrentTab(2);
    tab->show();
    const QImage strip = render(*tab);
    EXPECT_GE(textContrast(strip, tab->raisedHeadRect().adjusted(7, 3, -7, -1)), 4.5) << "the selected head";
    for (int i : {0, 2})
        EXPECT_GE(textContrast(strip, tab->headRect(i).adjusted(6, 3, -6, -2)), 4.5) << "head " << i;

    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr));
    grid->resize(400, 200);
    grid->setThemeColor(Grid::gdTCVista);
    grid->setThemeStyle(Grid::gdTSWindowsVista);
    grid->AddColumn(QStringLiteral("Name"), 4000);
    for (int i = 0; i < 4; ++i)
        grid->AddItem(QStringLiteral("Dokumente"));
    grid->setRedraw(true);
    const QImage cells = render(*grid);
    EXPECT_GE(textContrast(cells, QRect(4, 2, 150, grid->RowTop(0) - 5)), 4.5) << "the header";
    const int rowHeight = grid->RowTop(1) - grid->RowTop(0);
    for (int row = 0; row < 4; ++row)
        EXPECT_GE(textContrast(cells, QRect(4, grid->RowTop(row) + 2, 150, rowHeight - 4)), 4.5) << "row " << row;
    // Every second row takes the palette's alternate base, as the rows take
    // its base: no light row in a dark list.
    EXPECT_EQ(at(cells, 220, grid->RowTop(1) + rowHeight / 2), rgb(0x35, 0x35, 0x35))
        << "the alternating rows keep their light tint";
    // A header cell held down shows its pressed art, its caption still readable.
    const QPoint onHeader(40, grid->RowTop(0) / 2);
    QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, onHeader);
    EXPECT_GE(textContrast(render(*grid), QRect(4, 2, 150, grid->RowTop(0) - 5)), 4.5) << "the pressed header";
    QTest::mouseRelease(grid.get(), Qt::LeftButton, Qt::NoModifier, onHeader);

    // A caption in the system's text colour on a fixed white face.
    std::unique_ptr<PathLabel> path(createControl<PathLabel>(nullptr));
    path->resize(300, 24);
    path->setBackColor(0xFFFFFF);
    path->setCaption(QStringLiteral("/home/anna/Dokumente"));
    EXPECT_GE(textContrast(render(*path), QRect(0, 0, 300, 24)), 4.5) << "the path label";
    std::unique_ptr<Check> check(createControl<Check>(nullptr));
    check->resize(200, 24);
    check->setBackColor(0xFFFFFF);
    check->setForeColor(systemColor(ColorBtnText));
    check->setCaption(QStringLiteral("Unterordner"));
    EXPECT_GE(textContrast(render(*check), QRect(24, 0, 170, 24)), 4.5) << "the check box";
    // The same caption on the system's own face follows the desktop's text.
    check->setBackColor(systemColor(ColorBtnFace));
    EXPECT_GE(textContrast(render(*check), QRect(24, 0, 170, 24)), 4.5) << "the check box on the system's face";
}
