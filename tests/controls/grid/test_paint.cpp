// What the grid paints: pixel probes of the header, rows, selection, grid
// lines, progress cells, check boxes, images and sort arrows, and the rule
// that Redraw off holds all painting.

#include "controls/grid/grid_painters.h"

#include "tessellink/classfactory.h"
#include "tessellink/grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolTip>

#include <cstring>
#include <functional>
#include <memory>

using namespace tessellink;

namespace {

// The host's image list as the grid calls it: 16 x 16 images 1 to 3, each
// one solid colour, and image 4 made for a screen of twice the scale (32 x
// 32 pixels for 16 x 16 units): clear, with two dark lines one pixel thin
// on the pixel rows 9 and 20.
class FakeImageList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ImageWidth READ imageWidth)
    Q_PROPERTY(int ImageHeight READ imageHeight)
public:
    int imageWidth() const { return 16; }
    int imageHeight() const { return 16; }
    Q_INVOKABLE QPixmap image(int index) const
    {
        if (index == 4) {
            QImage doubled(32, 32, QImage::Format_ARGB32);
            doubled.fill(Qt::transparent);
            for (int x = 4; x < 28; ++x) {
                doubled.setPixel(x, 9, qRgb(0, 0, 0));
                doubled.setPixel(x, 20, qRgb(0, 0, 0));
            }
            doubled.setDevicePixelRatio(2.0);
            return QPixmap::fromImage(doubled);
        }
        if (index < 1 || index > 3)
            return QPixmap();
        QPixmap image(16, 16);
        image.fill(QColor(colourOf(index)));
        return image;
    }
    Q_INVOKABLE int imageIndex(const QString &) const { return 0; }
    static QRgb colourOf(int index) { return qRgb(10 * index, 200, 30 * index); }
};

constexpr RgbColor kWhite = rgb(255, 255, 255);
constexpr RgbColor kAlternating = rgb(0xF1, 0xF5, 0xF9);
constexpr RgbColor kHighlight = rgb(51, 153, 255);
constexpr RgbColor kBackground = rgb(128, 128, 128);
constexpr RgbColor kGridLine = rgb(192, 192, 192);

std::unique_ptr<Grid> newGrid(int width = 300, int height = 200)
{
    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr));
    grid->resize(width, height);
    grid->show();
    QApplication::processEvents();
    // A shown window takes the keyboard focus; these probes are of a grid
    // without it (the focus tests below give it on purpose).
    grid->clearFocus();
    return grid;
}

RgbColor at(Grid &grid, int x, int y)
{
    return fromQRgb(grid.surface().pixel(x, y));
}

// Top of the row at display position `pos` while the grid is not scrolled
// (every row 16 pixels high).
int rowTop(Grid &grid, int pos)
{
    return grid.RowTop(0) + 16 * pos;
}

// Pixels `region` of the surface equal `expected`.
bool regionEquals(Grid &grid, int x, int y, const QImage &expected, const QRect &source)
{
    for (int j = 0; j < source.height(); ++j) {
        for (int i = 0; i < source.width(); ++i) {
            if (at(grid, x + i, y + j) != fromQRgb(expected.pixel(source.x() + i, source.y() + j)))
                return false;
        }
    }
    return true;
}

TEST(GridPaint, EmptyGridShowsHeaderAndBackgroundOnly)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1500);
    const int hh = grid->RowTop(0);
    // Windows XP header cell and the band beside it.
    EXPECT_EQ(at(*grid, 50, hh / 2), rgb(235, 234, 219));
    EXPECT_EQ(at(*grid, 200, hh / 2), rgb(235, 234, 219));
    EXPECT_EQ(at(*grid, 200, 0), rgb(205, 202, 187));
    EXPECT_EQ(at(*grid, 200, hh - 1), rgb(203, 199, 184));
    // Below the header: the background, no grid lines.
    EXPECT_EQ(at(*grid, 99, hh + 20), kBackground);
    EXPECT_EQ(at(*grid, 50, hh + 20), kBackground);
}

struct HeaderCase
{
    int style;
    QPoint probe; // y from the header's top; negative x counts from the right
    RgbColor expected;
};

TEST(GridPaint, HeaderOfEveryThemeStyle)
{
    // Column of 100 pixels; the probes stay clear of the caption (empty).
    const HeaderCase cases[] = {
        {0, {-10, 5}, kBackground}, // 3-D leaves the band to the surface
        {1, {-10, 5}, kBackground},
        {0, {0, 5}, rgb(227, 227, 227)}, // raised edge of the button
        {2, {-10, 5}, rgb(235, 234, 219)},
        {3, {-10, 0}, rgb(195, 219, 249)}, // Office 2003 blue gradient, top row
        {4, {-10, 0}, rgb(234, 237, 210)},
        {5, {-10, 0}, rgb(255, 255, 255)},
        {6, {0, 2}, rgb(249, 252, 253) /* unused */},
        {7, {-10, 0}, rgb(255, 255, 255)},
        {8, {50, 1}, rgb(255, 255, 255)}, // Vista: upper part white
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.style);
        auto grid = newGrid();
        grid->AddColumn(QString(), 1500);
        grid->setThemeStyle(c.style);
        grid->Refresh();
        const int x = c.probe.x() < 0 ? grid->width() + c.probe.x() : c.probe.x();
        if (c.style == 6) {
            // Ribbon: the first cell has no left edge line in the normal
            // state, the second one has.
            grid->AddColumn(QString(), 1500);
            grid->Refresh();
            EXPECT_NE(at(*grid, 0, 5), rgb(158, 182, 206));
            EXPECT_EQ(at(*grid, 100, 5), rgb(158, 182, 206));
            continue;
        }
        EXPECT_EQ(at(*grid, x, c.probe.y()), c.expected);
    }
    // Vista: the line just below the band, on the first row's free top row.
    auto vista = newGrid();
    vista->AddColumn(QString(), 1500);
    vista->setThemeStyle(8);
    vista->Refresh();
    EXPECT_EQ(at(*vista, 200, vista->RowTop(0)), rgb(213, 213, 213));
}

TEST(GridPaint, AlternatingRowsGridLinesAndSelection)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1500);
    grid->AddColumn(QString(), 1500);
    for (int i = 0; i < 4; ++i)
        grid->AddItem(QStringLiteral("\t"));
    const int right = 200; // two columns of 100 pixels
    EXPECT_EQ(at(*grid, 150, rowTop(*grid, 0) + 8), kWhite);
    EXPECT_EQ(at(*grid, 150, rowTop(*grid, 1) + 8), kAlternating);
    EXPECT_EQ(at(*grid, 150, rowTop(*grid, 2) + 8), kWhite);
    // Horizontal lines below each row up to the right edge of the columns,
    // vertical ones on each column's last pixel.
    EXPECT_EQ(at(*grid, 150, rowTop(*grid, 1)), kGridLine);
    EXPECT_EQ(at(*grid, right - 1, rowTop(*grid, 1) + 8), kGridLine);
    EXPECT_EQ(at(*grid, 99, rowTop(*grid, 2) + 8), kGridLine);
    EXPECT_EQ(at(*grid, right + 5, rowTop(*grid, 1) + 8), kBackground);
    // The line right below the header stays the surface colour.
    EXPECT_EQ(at(*grid, 150, grid->RowTop(0)), kBackground);

    grid->setItemSelected(2, true);
    EXPECT_EQ(at(*grid, 150, rowTop(*grid, 2) + 8), kHighlight);
    // Without check boxes or images the margin is 3 pixels: it keeps the
    // back colour.
    EXPECT_EQ(at(*grid, 1, rowTop(*grid, 2) + 8), kWhite);
    EXPECT_EQ(at(*grid, 3, rowTop(*grid, 2) + 8), kHighlight);

    grid->setGridLines(false);
    EXPECT_EQ(at(*grid, 150, rowTop(*grid, 1)), kBackground);
    EXPECT_EQ(at(*grid, 99, rowTop(*grid, 1) + 8), kAlternating);
}

TEST(GridPaint, ProgressCellOfFiftyPercentInA75PixelColumn)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1125, 4, Grid::gdProgressBar); // 75 pixels
    grid->AddColumn(QString(), 1500);
    grid->AddItem(QStringLiteral("\t"));
    grid->AddItem(QStringLiteral("\t"));
    grid->setProgressBarStyle(Grid::gdSolid);
    grid->setProgressBarColor(0x0000FF); // red
    grid->setCellProgressValue(0, 0, 50);
    grid->setCellProgressValue(1, 0, 0);
    grid->Refresh();
    const int y = rowTop(*grid, 0);
    const RgbColor red = rgb(255, 0, 0);
    // 37.5 rounds to 38: the bar covers x 2 .. 36 (inset 2 left, 1 right).
    EXPECT_EQ(at(*grid, 1, y + 8), kWhite);
    EXPECT_EQ(at(*grid, 2, y + 8), red);
    EXPECT_EQ(at(*grid, 36, y + 8), red);
    EXPECT_EQ(at(*grid, 37, y + 8), kWhite);
    EXPECT_EQ(at(*grid, 20, y + 1), kWhite);
    EXPECT_EQ(at(*grid, 20, y + 2), red);
    EXPECT_EQ(at(*grid, 20, y + 14), red);
    EXPECT_EQ(at(*grid, 20, y + 15), kWhite);
    // 0 leaves the cell empty.
    EXPECT_EQ(at(*grid, 20, rowTop(*grid, 1) + 8), kAlternating);
}

TEST(GridPaint, CheckGlyphsOfBooleanCellsAndRowCheckBoxes)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1500);
    grid->AddColumn(QString(), 1500, 4, Grid::gdBoolean);
    grid->AddItem(QStringLiteral("\t"));
    grid->AddItem(QStringLiteral("\t"));
    grid->setCellChecked(0, 1, true);
    grid->Refresh();
    const QImage &strip = gridpaint::checkGlyphStrip();
    // Check box of 12 pixels centred in the column at 100..199: the box
    // starts at 144, the 13-pixel glyph at 144 + round((12 - 13) / 2) = 144.
    const int y0 = rowTop(*grid, 0);
    EXPECT_TRUE(regionEquals(*grid, 144, y0 + 2, strip, QRect(13, 0, 13, 13)));
    EXPECT_TRUE(regionEquals(*grid, 144, rowTop(*grid, 1) + 2, strip, QRect(0, 0, 13, 13)));

    // The row check box in column 0: centred on the column's middle.
    grid->setCheckBoxes(true);
    grid->setRowChecked(1, true);
    EXPECT_TRUE(regionEquals(*grid, 44, rowTop(*grid, 1) + 2, strip, QRect(13, 0, 13, 13)));
    EXPECT_TRUE(regionEquals(*grid, 44, y0 + 2, strip, QRect(0, 0, 13, 13)));
}

// A picture of twice the pixels is drawn at its size in units with every
// line it has: each thin line darkens the row of units it lies in.
TEST(GridPaint, APictureOfTwiceThePixelsKeepsItsThinLines)
{
    auto grid = newGrid();
    FakeImageList images;
    grid->setImageList(&images);
    grid->AddColumn(QString(), 1500);
    grid->AddColumn(QString(), 1500);
    grid->setColMarkup(1, true);
    grid->AddItem(QStringLiteral("x\t<4>"));
    // Drawn from (105, row top + 4): the lines fall on the rows of units 4
    // and 10 of the picture, between x = 107 and 118.
    const int top = rowTop(*grid, 0) + 4;
    for (int x = 107; x <= 118; ++x) {
        EXPECT_LT(qGray(toQRgb(at(*grid, x, top + 4))), 192) << x;
        EXPECT_LT(qGray(toQRgb(at(*grid, x, top + 10))), 192) << x;
        EXPECT_EQ(at(*grid, x, top + 7), kWhite) << x;
    }
    EXPECT_EQ(at(*grid, 119, top + 4), kWhite) << "at its size in units";
}

TEST(GridPaint, MarkupCellsOnlyWhereTheColumnAllowsThem)
{
    auto grid = newGrid();
    FakeImageList images;
    grid->setImageList(&images);
    grid->AddColumn(QString(), 1500);
    grid->AddColumn(QString(), 1500);
    grid->AddItem(QStringLiteral("x\t<3>"));
    grid->AddItem(QStringLiteral("x\t<true>"));
    grid->AddItem(QStringLiteral("x\t<0>"));
    const QImage &strip = gridpaint::checkGlyphStrip();
    const int y0 = rowTop(*grid, 0);
    const int y1 = rowTop(*grid, 1);
    // Markup off (a new column): "<TRUE>" and "<3>" are plain text.
    EXPECT_FALSE(regionEquals(*grid, 143, y1 + 2, strip, QRect(13, 0, 13, 13)));
    EXPECT_NE(at(*grid, 105, y0 + 7), fromQRgb(FakeImageList::colourOf(3)));
    int ink = 0;
    for (int x = 103; x < 140; ++x) {
        for (int y = y1 + 1; y < y1 + 16; ++y)
            ink += at(*grid, x, y) != kAlternating ? 1 : 0;
    }
    EXPECT_GT(ink, 10);

    grid->setColMarkup(1, true);
    // "<3>": image 3, 2 pixels into the content rectangle and 4 below the
    // row top; no text.
    EXPECT_EQ(at(*grid, 105, y0 + 4), fromQRgb(FakeImageList::colourOf(3)));
    EXPECT_EQ(at(*grid, 120, y0 + 15), fromQRgb(FakeImageList::colourOf(3))); // clipped to the row
    EXPECT_EQ(at(*grid, 104, y0 + 4), kWhite);
    // "<true>" in any letter case: a ticked box centred in the content
    // rectangle (103..197): x = 103 + round((94 - 13) / 2) = 143.
    EXPECT_TRUE(regionEquals(*grid, 143, y1 + 2, strip, QRect(13, 0, 13, 13)));
    // "<0>" stays text.
    int zeroInk = 0;
    const int y2 = rowTop(*grid, 2);
    for (int x = 103; x < 130; ++x) {
        for (int y = y2 + 1; y < y2 + 16; ++y)
            zeroInk += at(*grid, x, y) != kWhite ? 1 : 0;
    }
    EXPECT_GT(zeroInk, 5);
}

TEST(GridPaint, SortArrowPointsByDirection)
{
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        auto grid = newGrid();
        grid->AddColumn(QString(), 1500);
        grid->AddItem(QStringLiteral("b"));
        grid->AddItem(QStringLiteral("a"));
        grid->Sort(0, direction);
        const RgbColor arrow = rgb(172, 168, 153);
        // Runs of 9, 7, 5, 3, 1 over x 86..94 on rows 6..10; the widest on
        // row 6 for direction 0 and on row 10 for direction 1.
        auto run = [&](int y) {
            int n = 0;
            for (int x = 80; x < 100; ++x)
                n += at(*grid, x, y) == arrow ? 1 : 0;
            return n;
        };
        const int widest = direction == 0 ? 6 : 10;
        const int tip = direction == 0 ? 10 : 6;
        EXPECT_EQ(run(widest), 9);
        EXPECT_EQ(run(8), 5);
        EXPECT_EQ(run(tip), 1);
        EXPECT_EQ(at(*grid, 86, widest), arrow);
        EXPECT_EQ(at(*grid, 94, widest), arrow);
        EXPECT_EQ(at(*grid, 90, tip), arrow);
    }
}

// Columns (x) of row `pos` that hold anything but the row's background.
QList<int> inkColumns(Grid &grid, int pos, int from, int to, RgbColor background)
{
    QList<int> columns;
    const int top = rowTop(grid, pos);
    for (int x = from; x < to; ++x) {
        for (int y = top + 1; y < top + 16; ++y) {
            if (at(grid, x, y) != background) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

TEST(GridPaint, TextAlignmentAndEllipsis)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1500);
    grid->AddColumn(QString(), 1500, 4);
    grid->setGridLines(false);
    grid->AddItem(QStringLiteral("\tab"));
    grid->AddItem(QStringLiteral("\tab"));
    grid->AddItem(QStringLiteral("\tab"));
    grid->setCellAlignment(1, 1, Grid::gdAlignRightCenter);
    grid->setCellAlignment(2, 1, Grid::gdAlignCenterCenter);
    grid->Refresh();
    // Content rectangle of column 1: x 103 .. 196.
    const QList<int> left = inkColumns(*grid, 0, 100, 200, kWhite);
    const QList<int> right = inkColumns(*grid, 1, 100, 200, kAlternating);
    const QList<int> centre = inkColumns(*grid, 2, 100, 200, kWhite);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_FALSE(right.isEmpty());
    ASSERT_FALSE(centre.isEmpty());
    EXPECT_GE(left.first(), 103);
    EXPECT_LT(left.last(), 130);
    EXPECT_GT(right.first(), 170);
    EXPECT_LE(right.last(), 196);
    EXPECT_NEAR((centre.first() + centre.last()) / 2.0, 149.5, 3);

    // A text too long for its cell: cut at the cell, with "..." when
    // DisplayEllipsis is on (the default).
    grid->setCellText(0, 1, QString(60, QLatin1Char('W')));
    grid->Refresh();
    const QList<int> withEllipsis = inkColumns(*grid, 0, 100, 200, kWhite);
    grid->setDisplayEllipsis(false);
    grid->Refresh();
    const QList<int> clipped = inkColumns(*grid, 0, 100, 200, kWhite);
    EXPECT_LE(clipped.last(), 196);
    EXPECT_LE(withEllipsis.last(), 196);
    EXPECT_NE(withEllipsis, clipped);
    // Nothing of the long text leaks into the next column.
    EXPECT_TRUE(inkColumns(*grid, 0, 200, 290, kBackground).isEmpty());
}

TEST(GridPaint, ColumnFormatsNumbersAndDates)
{
    // Column 0 formats its text; column 1 shows the expected text as it is.
    // Both cells must look the same.
    struct Case
    {
        const char *format;
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"#,##0.00", "1234,5", "1.234,50"},
        {"0.0", "2", "2,0"},
        {"0%", "0,25", "25%"},
        {"dd.mm.yyyy", "3.4.2026", "03.04.2026"},
        {"yyyy-mm-dd hh:nn", "24.12.2026 07:05", "2026-12-24 07:05"},
        {"0.00", "no number", "no number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        auto grid = newGrid();
        grid->AddColumn(QString(), 2250, 4, Grid::gdString, QString::fromUtf8(c.format)); // 150 pixels
        grid->AddColumn(QString(), 2250);
        grid->AddItem(QString::fromUtf8(c.text) + QLatin1Char('\t') + QString::fromUtf8(c.shown));
        const int y = rowTop(*grid, 0);
        bool same = true;
        for (int dy = 1; dy < 15 && same; ++dy) {
            for (int dx = 0; dx < 140 && same; ++dx)
                same = at(*grid, 6 + dx, y + dy) == at(*grid, 153 + dx, y + dy);
        }
        EXPECT_TRUE(same);
    }
}

void focusMessage(Grid &grid, qint32 message)
{
    bool handled = false;
    qint32 result = 0, window = 0, wParam = 0, lParam = 0;
    grid.zSubclass_Proc(true, handled, result, window, message, wParam, lParam);
}

TEST(GridPaint, FocusRectangleIsDrawnInEachMode)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1500);
    grid->AddColumn(QString(), 1500);
    for (int i = 0; i < 3; ++i)
        grid->AddItem(QStringLiteral("\t"));
    grid->setRow(1);
    grid->setCol(1);
    const int t = rowTop(*grid, 1);
    const RgbColor yellow = rgb(255, 255, 0);
    // Without focus there is none.
    EXPECT_EQ(at(*grid, 3, t + 1), kAlternating);

    focusMessage(*grid, 7);
    // Row mode (with FullRowSelect): from textLeft to the right edge - 1.
    EXPECT_EQ(at(*grid, 3, t + 1), yellow);
    EXPECT_EQ(at(*grid, 3, t + 15), yellow);
    EXPECT_EQ(at(*grid, 198, t + 8), yellow);
    EXPECT_EQ(at(*grid, 2, t + 8), kAlternating);
    EXPECT_EQ(at(*grid, 50, t + 8), kAlternating);

    grid->setFocusRectMode(2); // the current cell's column
    grid->Refresh();
    EXPECT_EQ(at(*grid, 100, t + 8), yellow);
    EXPECT_EQ(at(*grid, 3, t + 1), kAlternating);

    grid->setFocusRectStyle(0); // dotted, inverted
    grid->Refresh();
    const RgbColor inverted = rgb(255 - 0xF1, 255 - 0xF5, 255 - 0xF9);
    EXPECT_EQ(at(*grid, 100, t + 1), inverted);
    EXPECT_EQ(at(*grid, 101, t + 1), kAlternating);

    focusMessage(*grid, 8);
    EXPECT_EQ(at(*grid, 100, t + 1), kAlternating);
}

TEST(GridPaint, FocusWithoutARowToMarkShowsRoundTheDataArea)
{
    // An empty list, and a current row that the row mode does not frame
    // (no full-row selection): the dotted frame lies round the data area.
    for (bool withRows : {false, true}) {
        SCOPED_TRACE(withRows);
        auto grid = newGrid();
        grid->AddColumn(QString(), 1500);
        if (withRows) {
            grid->AddItem(QStringLiteral("a"));
            grid->setRow(0);
            grid->setFullRowSelect(false);
        }
        grid->setFocusRectStyle(0);
        grid->Refresh();
        const QImage before = grid->surface();
        focusMessage(*grid, 7);
        const QImage focused = grid->surface();
        const int bottom = focused.height() - 2;
        int changed = 0;
        for (int x = 1; x < focused.width() - 1; ++x)
            changed += focused.pixel(x, bottom) != before.pixel(x, bottom) ? 1 : 0;
        EXPECT_GT(changed, focused.width() / 4) << "the bottom edge of the frame";
        focusMessage(*grid, 8);
        EXPECT_EQ(grid->surface(), before);
    }
}

TEST(GridPaint, KeyboardFocusShowsTheFocusMarkAndLosingItRemovesIt)
{
    // The grid beside a text box in one window: focus moves between them as
    // Tab or a click would move it.
    QWidget window;
    window.resize(400, 250);
    auto *grid = createControl<Grid>(&window);
    grid->setGeometry(0, 0, 300, 200);
    auto *other = new QLineEdit(&window);
    other->setGeometry(0, 210, 100, 20);
    grid->AddColumn(QString(), 1500);
    for (int i = 0; i < 3; ++i)
        grid->AddItem(QStringLiteral("row"));
    grid->setRow(1);
    grid->setFocusRectStyle(1);
    grid->setFocusRectColor(0x00FFFF); // yellow
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "window: not active within 5 s";
    const int t = rowTop(*grid, 1);
    const RgbColor yellow = rgb(255, 255, 0);

    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(at(*grid, 3, t + 1), kAlternating) << "no mark without the focus";

    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(at(*grid, 3, t + 1), yellow);
    EXPECT_EQ(at(*grid, 98, t + 8), yellow); // the right edge of the one column

    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(at(*grid, 3, t + 1), kAlternating) << "the mark goes with the focus";
}

TEST(GridPaint, ClippedHeadingShowsAsToolTipOverItsHeaderCell)
{
    auto grid = newGrid(400, 200);
    grid->AddColumn(QStringLiteral("Name"), 2100);
    grid->AddColumn(QStringLiteral("Unterordner"), 300);
    grid->AddColumn(QStringLiteral("Versteckte Dateien"), 300);
    const int hh = grid->RowTop(0);
    const int name = grid->scaleToPixelsX(2100);
    const int narrow = grid->scaleToPixelsX(300);
    struct Probe
    {
        int x, y;
        QString tip;
    };
    const Probe probes[] = {
        {name / 2, hh / 2, QString()}, // fits: no tip
        {name + narrow / 2, hh / 2, QStringLiteral("Unterordner")},
        {name + narrow + narrow / 2, hh / 2, QStringLiteral("Versteckte Dateien")},
        {name + narrow / 2, hh + 10, QString()}, // below the header
        {name + 2 * narrow + 20, hh / 2, QString()}, // right of the last column
    };
    for (const Probe &probe : probes) {
        SCOPED_TRACE(probe.x);
        QHelpEvent help(QEvent::ToolTip, QPoint(probe.x, probe.y), grid->mapToGlobal(QPoint(probe.x, probe.y)));
        QApplication::sendEvent(grid.get(), &help);
        // A grid without a tip of its own leaves the event to its window.
        EXPECT_EQ(help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString(), probe.tip);
    }
    QToolTip::hideText();
}

TEST(GridPaint, RedrawOffHoldsAllPaintingAndOnePassFollows)
{
    auto grid = newGrid();
    grid->AddColumn(QString(), 1500);
    grid->setRedraw(false);
    const quint64 paints = grid->paintCount();
    const quint64 layouts = grid->layoutCount();
    grid->setBackColor(0x00FF00);
    for (int i = 0; i < 50; ++i)
        grid->AddItem(QStringLiteral("row"));
    grid->setGridLines(false);
    EXPECT_EQ(grid->paintCount(), paints);
    EXPECT_EQ(grid->layoutCount(), layouts);
    EXPECT_EQ(at(*grid, 50, rowTop(*grid, 0) + 8), kBackground);

    grid->setRedraw(true);
    EXPECT_EQ(grid->paintCount(), paints + 1);
    EXPECT_EQ(grid->layoutCount(), layouts + 1);
    EXPECT_EQ(at(*grid, 50, rowTop(*grid, 0) + 8), rgb(0, 255, 0));
    EXPECT_EQ(grid->VScrollValue().toInt(), 0);
    EXPECT_FALSE(grid->findChild<QWidget *>(QStringLiteral("VScroll1"))->isHidden());
}

// Every change of the rows reaches the screen at once, also when the host
// switched painting off around a helper that switches it off again (as a
// list view inside a page's batch does): what the widget shows right after
// the change is what a full repaint shows.
TEST(GridPaint, EveryChangeOfTheRowsIsShownAtOnce)
{
    struct Case
    {
        const char *what;
        int nesting; // how many times painting is switched off around the change
        std::function<void(Grid &)> change;
        int rowsLeft;
    };
    const auto clear = [](Grid &g) { g.Clear(); };
    const auto removeAll = [](Grid &g) {
        for (int i = 0; i < g.ItemCount(); ++i)
            g.setItemSelected(i, true);
        g.deleteSelection();
    };
    const auto removeLast = [](Grid &g) { g.RemoveItem(g.ItemCount() - 1); };
    const auto removeFirst = [](Grid &g) { g.RemoveItem(0); };
    const auto add = [](Grid &g) { g.AddItem(QStringLiteral("new row")); };
    const Case cases[] = {
        {"clear", 0, clear, 0},          {"clear", 1, clear, 0},          {"clear", 2, clear, 0},
        {"delete all", 2, removeAll, 0}, {"remove last", 2, removeLast, 1}, {"remove first", 2, removeFirst, 1},
        {"add", 2, add, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " nesting " << c.nesting);
        auto grid = newGrid();
        grid->setMultiSelect(true);
        grid->AddColumn(QString(), 1500);
        grid->AddItem(QStringLiteral("first row"));
        grid->AddItem(QStringLiteral("second row"));
        const QImage before = grid->grab().toImage();
        for (int i = 0; i < c.nesting; ++i)
            grid->setRedraw(false);
        c.change(*grid);
        for (int i = 0; i < c.nesting; ++i)
            grid->setRedraw(i + 1 == c.nesting);
        ASSERT_EQ(grid->ItemCount(), c.rowsLeft);
        const QImage shown = grid->grab().toImage();
        grid->Refresh();
        const QImage whole = grid->grab().toImage();
        EXPECT_NE(whole, before) << "the change alters the picture";
        ASSERT_EQ(shown.size(), whole.size());
        int staleLines = 0;
        for (int y = 0; y < whole.height(); ++y)
            staleLines += std::memcmp(shown.constScanLine(y), whole.constScanLine(y), size_t(whole.bytesPerLine())) != 0;
        EXPECT_EQ(staleLines, 0) << "pixel lines that still show the rows before the change";
    }
}

TEST(GridPaint, TopRowPaintsFromThatRow)
{
    auto grid = newGrid(300, 200);
    grid->AddColumn(QString(), 1500);
    for (int i = 0; i < 1000; ++i)
        grid->AddItem(QString::number(i));
    grid->setTopRow(501);
    EXPECT_EQ(grid->VScrollValue().toInt(), 501);
    // Row 501 at the top: an odd position, so the alternating colour.
    EXPECT_EQ(at(*grid, 80, grid->RowTop(501) + 8), kAlternating);
    EXPECT_EQ(at(*grid, 80, grid->RowTop(502) + 8), kWhite);
}

} // namespace

#include "test_paint.moc"
