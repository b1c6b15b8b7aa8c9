// The grid's layout: when each scroll bar shows and with which range, where
// the bars and the corner box go, scrolling a row or column into view, and
// the mouse wheel.

#include "controls/grid/scrollbar.h"

#include "tessellink/classfactory.h"
#include "tessellink/grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <memory>

using namespace tessellink;

namespace {

// Bundles a shown grid with the bars and corner box found among its children; only the grid is
// owned here, and the three pointers stay null if no child has that name.
struct Shown
{
    std::unique_ptr<Grid> grid;
    HScroll *h = nullptr;
    VScroll *v = nullptr;
    QWidget *corner = nullptr;
};

// Processing events after show lets the first layout run before the children are looked up, so
// each test starts from a laid-out grid.
Shown newGrid(int width, int height)
{
    Shown s;
    s.grid.reset(createControl<Grid>(nullptr));
    s.grid->resize(width, height);
    s.grid->show();
    QApplication::processEvents();
    s.h = s.grid->findChild<HScroll *>(QStringLiteral("HScroll1"));
    s.v = s.grid->findChild<VScroll *>(QStringLiteral("VScroll1"));
    s.corner = s.grid->findChild<QWidget *>(QStringLiteral("Picture1"));
    return s;
}

// Columns of the given pixel widths (twips at 15 per pixel).
void addColumns(Grid &grid, std::initializer_list<int> widths)
{
    // Widths are given in pixels and passed on in twips, for example 100 pixels becomes 1500.
    for (int w : widths)
        grid.AddColumn(QString(), float(w * 15));
}

void addRows(Grid &grid, int n)
{
    // The vertical-bar tests read the bar right after this helper without calling Refresh, so the
    // adds plus the switch back to redraw must leave the bar up to date.
    grid.setRedraw(false);
    for (int i = 0; i < n; ++i)
        grid.AddItem(QString::number(i));
    grid.setRedraw(true);
}

void wheel(Grid &grid, int delta)
{
    // The delta is the vertical angle in Qt's eighths of a degree, 120 being one notch; sendEvent
    // delivers it at once, so the bar can be checked on the next line.
    QWheelEvent event(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&grid, &event);
}

// The three columns total exactly 300 pixels: at 300 they fit with no bar, and at 299 one pixel is
// hidden, so the bar shows with Max 1. A hidden bar still reports Max 2 here. With no vertical
// bar, the horizontal one spans the full width and the corner box stays hidden.
TEST(GridLayout, HorizontalBarAppearsOnePixelPastTheWidth)
{
    struct Case
    {
        int gridWidth;
        bool shown;
        int max;
    };
    // Three columns: 100 + 100 + 100 pixels.
    const Case cases[] = {{300, false, 2}, {299, true, 1}, {400, false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gridWidth);
        Shown s = newGrid(c.gridWidth, 200);
        addColumns(*s.grid, {100, 100, 100});
        s.grid->Refresh();
        EXPECT_EQ(!s.h->isHidden(), c.shown);
        EXPECT_EQ(s.h->Max(), c.max);
        if (c.shown) {
            EXPECT_EQ(s.h->geometry(), QRect(0, 200 - 17, c.gridWidth, 17));
            EXPECT_TRUE(s.corner->isHidden());
        }
    }
}

// A bar that shows but has Max 0 means the only column can't be scrolled off to the left.
TEST(GridLayout, OneColumnWiderThanTheGridCannotBeScrolledPast)
{
    Shown s = newGrid(300, 200);
    addColumns(*s.grid, {400});
    s.grid->Refresh();
    EXPECT_FALSE(s.h->isHidden());
    EXPECT_EQ(s.h->Max(), 0);
}

// The probe only measures how many rows fit in 300 by 200; more than three must fit so that the
// fit-relative cases stay apart.
TEST(GridLayout, VerticalBarByRowCount)
{
    Shown probe = newGrid(300, 200);
    const int fit = probe.grid->ItemsVisible();
    ASSERT_GT(fit, 3);
    struct Case
    {
        int rows;
        bool shown;
        int max;
    };
    // When the bar shows, Max is rows minus fit plus one, for example fit + 10 rows gives 11.
    const Case cases[] = {
        {0, false, 32767}, // Max -1 is stored as 32767
        {fit - 1, false, fit - 2},
        {fit, true, 1},
        {fit + 10, true, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        Shown s = newGrid(300, 200);
        addColumns(*s.grid, {100});
        addRows(*s.grid, c.rows);
        EXPECT_EQ(!s.v->isHidden(), c.shown);
        EXPECT_EQ(s.v->Max(), c.max);
        if (c.shown) {
            EXPECT_EQ(s.v->geometry(), QRect(300 - 17, 0, 17, 200));
        }
    }
}

// Each bar stops 17 - 1 pixels short of the far edge, so at 250 by 150 the vertical one is 134
// high, the horizontal one is 234 wide, and the corner box starts at (234, 134).
TEST(GridLayout, BothBarsShareTheCornerBox)
{
    Shown s = newGrid(250, 150);
    addColumns(*s.grid, {100, 100, 100});
    addRows(*s.grid, 40);
    ASSERT_FALSE(s.h->isHidden());
    ASSERT_FALSE(s.v->isHidden());
    EXPECT_EQ(s.v->geometry(), QRect(250 - 17, 0, 17, 150 - 17 + 1));
    EXPECT_EQ(s.h->geometry(), QRect(0, 150 - 17, 250 - 17 + 1, 17));
    EXPECT_FALSE(s.corner->isHidden());
    EXPECT_EQ(s.corner->pos(), QPoint(250 - 17 + 1, 150 - 17 + 1));

    // Wide and tall enough for everything: no bar, no corner box.
    s.grid->resize(600, 900);
    QApplication::processEvents();
    EXPECT_TRUE(s.h->isHidden());
    EXPECT_TRUE(s.v->isHidden());
    EXPECT_TRUE(s.corner->isHidden());
}

// Scrolled to the bottom, a window tall enough for all 20 rows must hide the bar and put both the
// bar and the grid's own value back to 0, not leave the rows shifted.
TEST(GridLayout, TallerWindowShowsTheFirstRowAgain)
{
    Shown s = newGrid(300, 150);
    addColumns(*s.grid, {100});
    addRows(*s.grid, 20);
    s.grid->ScrollDown();
    ASSERT_EQ(s.v->Value(), s.v->Max());
    ASSERT_GT(s.v->Value(), 0);

    s.grid->resize(300, 600);
    QApplication::processEvents();
    EXPECT_TRUE(s.v->isHidden());
    EXPECT_EQ(s.v->Value(), 0);
    EXPECT_EQ(s.grid->VScrollValue().toInt(), 0);
    // Row 0 is painted right below the header.
    const QImage &image = s.grid->surface();
    // Sampling 8 pixels into each row checks row 0 and the 16-pixel-high row below it, whose
    // colours differ.
    EXPECT_EQ(fromQRgb(image.pixel(80, s.grid->RowTop(0) + 8)), rgb(255, 255, 255));
    EXPECT_EQ(fromQRgb(image.pixel(80, s.grid->RowTop(0) + 16 + 8)), rgb(0xF1, 0xF5, 0xF9));
}

// A bar left at value 1 stays visible after widening to 400, where the columns fit, and hides only
// once the value is back at 0 and the grid refreshes.
TEST(GridLayout, ScrolledHorizontalBarStaysUntilScrolledBack)
{
    Shown s = newGrid(250, 150);
    addColumns(*s.grid, {100, 100, 100});
    s.grid->Refresh();
    s.h->setValue(1);
    s.grid->resize(400, 150);
    QApplication::processEvents();
    EXPECT_FALSE(s.h->isHidden());
    EXPECT_EQ(s.h->Max(), 2);
    EXPECT_EQ(s.grid->HScrollValue().toInt(), 1);
    s.h->setValue(0);
    s.grid->Refresh();
    EXPECT_TRUE(s.h->isHidden());
    EXPECT_EQ(s.grid->HScrollValue().toInt(), 0);
}

// The two signals are counted across the calls below: three row or column changes and two scroll
// events.
TEST(GridLayout, TopRowAndScrollingAColumnIntoView)
{
    Shown s = newGrid(250, 150);
    addColumns(*s.grid, {100, 100, 100, 100, 100});
    addRows(*s.grid, 50);
    int rowColChanged = 0;
    int scrolls = 0;
    QObject::connect(s.grid.get(), &Grid::RowColChanged, s.grid.get(), [&] { ++rowColChanged; });
    QObject::connect(s.grid.get(), &Grid::Scroll, s.grid.get(), [&] { ++scrolls; });

    // A row past the last top position scrolls to Max, but becomes current.
    s.grid->setTopRow(49);
    EXPECT_EQ(s.v->Value(), s.v->Max());
    EXPECT_EQ(s.grid->row(), 49);

    s.grid->setCol(3);
    EXPECT_EQ(s.h->Value(), 0); // Col alone does not scroll
    // Setting the top row also brings the current column 3 into view. Of the 250 pixels, 233 are
    // left beside the vertical bar: starting at column 1 shows x 100..332, which cuts off column 3
    // at 399, while column 2 shows 200..432, so the bar goes to 2.
    s.grid->setTopRow(10);
    EXPECT_EQ(s.v->Value(), 10);
    // Column 3 (x 300..399 unscrolled) ends inside the 250 pixels from
    // column 2 on.
    EXPECT_EQ(s.h->Value(), 2);
    // Column lefts are relative to the scrolled view: 300 - 200 = 100, and a column scrolled off
    // to the left reports -1.
    EXPECT_EQ(s.grid->ColLeft(3), 100);
    EXPECT_EQ(s.grid->ColLeft(1), -1);
    EXPECT_EQ(rowColChanged, 3);
    EXPECT_EQ(scrolls, 2);
}

// Each full notch moves three rows: -120 gives 3, -240 adds 6 to reach 9, two +60 halves add up to
// one notch back to 6, and the large deltas clamp at 0 and Max.
TEST(GridLayout, WheelMovesThreeSmallChangesANotch)
{
    Shown s = newGrid(300, 150);
    addColumns(*s.grid, {100});
    addRows(*s.grid, 40);
    const quint64 paints = s.grid->paintCount();
    wheel(*s.grid, -120); // towards the user: down
    EXPECT_EQ(s.v->Value(), 3);
    // The wheel must also repaint, not just move the bar.
    EXPECT_GT(s.grid->paintCount(), paints);
    wheel(*s.grid, -240);
    EXPECT_EQ(s.v->Value(), 9);
    wheel(*s.grid, 60); // half a notch waits for the other half
    EXPECT_EQ(s.v->Value(), 9);
    wheel(*s.grid, 60);
    EXPECT_EQ(s.v->Value(), 6);
    wheel(*s.grid, 120 * 10);
    EXPECT_EQ(s.v->Value(), 0);
    wheel(*s.grid, -120 * 100);
    EXPECT_EQ(s.v->Value(), s.v->Max());

    // Without the vertical bar the wheel does nothing.
    Shown few = newGrid(300, 300);
    addColumns(*few.grid, {100});
    addRows(*few.grid, 3);
    wheel(*few.grid, -120);
    EXPECT_EQ(few.v->Value(), 0);
}

// The header is at least 16 pixels high by default; a minimum of 450 twips, or 30 pixels, then
// sets both the header and each row to 30.
TEST(GridLayout, RowAndHeaderHeightsAndTheCheckBoxMargin)
{
    Shown s = newGrid(300, 300);
    addColumns(*s.grid, {100, 100});
    const int header = s.grid->RowTop(0);
    EXPECT_GE(header, 16);
    s.grid->setRowHeightMin(450); // twips: 30 pixels, taller than the text
    s.grid->Refresh();
    EXPECT_EQ(s.grid->RowTop(0), 30);
    addRows(*s.grid, 3);
    EXPECT_EQ(s.grid->RowTop(2), 30 + 2 * 30);
    // A partly shown row counts, so 8.87 rows give 9.
    EXPECT_EQ(s.grid->ItemsVisible(), 9); // (300 - 30 - 4) / 30 = 8.87

    EXPECT_EQ(s.grid->ColLeft(0), 0);
    EXPECT_EQ(s.grid->ColLeft(1), 100);
    // Check boxes push column 0's content 15 pixels right but leave column 1 where it was.
    s.grid->setCheckBoxes(true);
    EXPECT_EQ(s.grid->ColLeft(0), 15);
    EXPECT_EQ(s.grid->ColLeft(1), 100);
}

TEST(GridLayout, ThemeStyleGivesTheBarsTheirScheme)
{
    struct Case
    {
        int style;
        int scheme;
    };
    // Both bars must get the same scheme for each theme style; the pairs are the expected values
    // only.
    const Case cases[] = {{0, 4}, {1, 5}, {2, 0}, {4, 1}, {5, 2}, {8, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        Shown s = newGrid(200, 100);
        s.grid->setThemeStyle(c.style);
        EXPECT_EQ(s.v->ColorScheme(), c.scheme);
        EXPECT_EQ(s.h->ColorScheme(), c.scheme);
    }
}

} // namespace
