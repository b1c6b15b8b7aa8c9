// Mouse and keyboard input of the grid: the order of its events, selection
// with Shift and Ctrl, check boxes, header clicks and column resizing, keys,
// auto-scroll and drops.

#include "controls/grid/scrollbar.h"

#include "tessellink/classfactory.h"
#include "tessellink/grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace tessellink;


namespace {

// Every event of the grid, by name, with the row of ItemChecked and the
// column of ColumnClick.
struct Log
{
    QStringList events;
    explicit Log(Grid &grid)
    {
        // The add lambda is copied into each handler, and each copy appends to this log's list.
        auto add = [this](const QString &e) { events << e; };
        QObject::connect(&grid, &Grid::MouseDown, &grid,
                         [add](qint16 &b, qint16 &, float &, float &) { add("MouseDown" + QString::number(b)); });
        QObject::connect(&grid, &Grid::MouseUp, &grid,
                         [add](qint16 &b, qint16 &, float &, float &) { add("MouseUp" + QString::number(b)); });
        QObject::connect(&grid, &Grid::Click, &grid, [add] { add("Click"); });
        QObject::connect(&grid, &Grid::DblClick, &grid, [add] { add("DblClick"); });
        QObject::connect(&grid, &Grid::RowColChanged, &grid, [add] { add("RowColChanged"); });
        QObject::connect(&grid, &Grid::SelectionChanged, &grid, [add] { add("SelectionChanged"); });
        QObject::connect(&grid, &Grid::Scroll, &grid, [add] { add("Scroll"); });
        QObject::connect(&grid, &Grid::SortComplete, &grid, [add] { add("SortComplete"); });
        QObject::connect(&grid, &Grid::ItemChecked, &grid,
                         [add](qint32 &row) { add("ItemChecked" + QString::number(row)); });
        QObject::connect(&grid, &Grid::ColumnClick, &grid,
                         [add](qint32 &col) { add("ColumnClick" + QString::number(col)); });
        QObject::connect(&grid, &Grid::KeyDown, &grid,
                         [add](qint16 &k, qint16 &) { add("KeyDown" + QString::number(k)); });
        QObject::connect(&grid, &Grid::KeyPress, &grid, [add](qint16 &k) { add("KeyPress" + QString::number(k)); });
        QObject::connect(&grid, &Grid::KeyUp, &grid, [add](qint16 &k, qint16 &) { add("KeyUp" + QString::number(k)); });
    }
    // Returns the events so far and empties the list, so each check sees only the events since the
    // last take.
    QStringList take()
    {
        QStringList e = events;
        events.clear();
        return e;
    }
};

struct Fixture
{
    std::unique_ptr<Grid> grid;
    VScroll *v = nullptr;

    explicit Fixture(int rows, int columns = 3, bool multiSelect = false)
    {
        // Created through the class factory, as a host would create it.
        grid.reset(createControl<Grid>(nullptr));
        grid->resize(400, 300);
        for (int c = 0; c < columns; ++c)
            grid->AddColumn(QStringLiteral("Col%1").arg(c), 1500); // 100 pixels
        // Drawing is off while the rows go in and is switched back on once.
        grid->setRedraw(false);
        for (int r = 0; r < rows; ++r)
            grid->AddItem(QStringLiteral("r%1\t%2\tx").arg(r).arg(r % 3));
        grid->setRedraw(true);
        grid->setMultiSelect(multiSelect);
        // Showing the grid and processing events lays out the rows before RowTop is asked. The
        // focus lets key clicks reach the grid.
        grid->show();
        QApplication::processEvents();
        grid->setFocus();
        // The vertical bar is found by its object name. Only the auto-scroll test uses it, and
        // that test asserts its value.
        v = grid->findChild<VScroll *>(QStringLiteral("VScroll1"));
    }
    // x is the middle of a 100-pixel column. y is 8 pixels below the row top, the middle of a
    // 16-pixel row.
    QPoint cell(int row, int col) const { return QPoint(col * 100 + 50, grid->RowTop(row) + 8); }
    QPoint header(int col) const { return QPoint(col * 100 + 50, 5); }
    QList<int> selected() const
    {
        QList<int> rows;
        for (int p = 0; p < grid->ItemCount(); ++p) {
            if (grid->ItemSelected(p))
                rows << p;
        }
        return rows;
    }
    void click(QPoint at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid.get(), button, mods, at);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(grid.get(), k, mods); }
    // A move with the left button held.
    void drag(QPoint to)
    {
        // The button is NoButton and the buttons held are LeftButton, so the grid sees a move
        // during a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), grid->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.get(), &move);
    }
    // A double click as the window system gives it to a widget: press,
    // release, the second press as a double click, release.
    void doubleClick(QPoint at)
    {
        QTest::mousePress(grid.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), grid->mapToGlobal(QPointF(at)), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.get(), &second);
        QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, at);
    }
};

std::string joined(const QStringList &list)
{
    // Joins events with spaces for failure messages.
    return list.join(' ').toStdString();
}

} // namespace

TEST(GridInput, ClickOnAnUnselectedRowRaisesItsEventsInOrder)
{
    Fixture f(5, 3, true);
    Log log(*f.grid);
    f.click(f.cell(2, 1));
    // The changes of the current cell and selection are raised before MouseDown.
    EXPECT_EQ(log.take(), (QStringList{"RowColChanged", "SelectionChanged", "MouseDown1", "MouseUp1", "Click"}));
    EXPECT_EQ(f.grid->row(), 2);
    EXPECT_EQ(f.grid->Col(), 1);
    EXPECT_EQ(f.selected(), QList<int>{2});
    // The same cell again: nothing changes, the mouse events remain.
    f.click(f.cell(2, 1));
    EXPECT_EQ(log.take(), (QStringList{"MouseDown1", "MouseUp1", "Click"}));
    // A double click: its second press is only a DblClick.
    f.doubleClick(f.cell(2, 1));
    // The second press raises only DblClick, with no MouseDown and no Click.
    EXPECT_EQ(log.take(), (QStringList{"MouseDown1", "MouseUp1", "Click", "DblClick", "MouseUp1"}));
    // Right of the last column: current row, no column.
    f.click(QPoint(350, f.cell(3, 0).y()));
    EXPECT_EQ(f.grid->row(), 3);
    EXPECT_EQ(f.grid->Col(), -1);
}

TEST(GridInput, RightClickSelectsTheRowAloneWithoutClick)
{
    Fixture f(5, 3, true);
    f.grid->setItemSelected(0, true);
    f.grid->setItemSelected(1, true);
    Log log(*f.grid);
    // A right click replaces the selection of rows 0 and 1 with row 3 and raises no Click.
    f.click(f.cell(3, 0), {}, Qt::RightButton);
    EXPECT_EQ(log.take(), (QStringList{"RowColChanged", "SelectionChanged", "MouseDown2", "MouseUp2"}));
    EXPECT_EQ(f.selected(), QList<int>{3});
    // The middle button does the same.
    f.click(f.cell(1, 0), {}, Qt::MiddleButton);
    EXPECT_EQ(log.take(), (QStringList{"RowColChanged", "SelectionChanged", "MouseDown4", "MouseUp4"}));
    EXPECT_EQ(f.selected(), QList<int>{1});
    f.grid->setAsDataGrid(true);
    f.grid->setItemSelected(0, true);
    // In a data grid a right click moves the current row to 4 but leaves the selection {0, 1}.
    f.click(f.cell(4, 0), {}, Qt::RightButton);
    EXPECT_EQ(f.selected(), (QList<int>{0, 1}));
    EXPECT_EQ(f.grid->row(), 4);
}

TEST(GridInput, ShiftAndCtrlSelectRangesAndToggle)
{
    Fixture f(10, 3, true);
    f.grid->setRow(7);
    Log log(*f.grid);
    // The range runs from current row 7 to the clicked row 2, and 2 becomes current.
    f.click(f.cell(2, 0), Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), (QList<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(f.grid->row(), 2);
    // The next range runs from the current row 2 to 5 and replaces the earlier one.
    f.click(f.cell(5, 0), Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), (QList<int>{2, 3, 4, 5}));
    // A plain click on a selected row keeps the whole selection.
    f.click(f.cell(3, 0));
    EXPECT_EQ(f.selected(), (QList<int>{2, 3, 4, 5}));
    // Ctrl toggles one row; on the current row it deselects it.
    log.take();
    // Row 3 is current after the plain click. Ctrl deselects it and raises no RowColChanged.
    f.click(f.cell(3, 0), Qt::ControlModifier);
    EXPECT_EQ(f.selected(), (QList<int>{2, 4, 5}));
    EXPECT_EQ(log.take(), (QStringList{"SelectionChanged", "MouseDown1", "MouseUp1", "Click"}));
    // Ctrl on row 8 adds it and keeps the rest.
    f.click(f.cell(8, 0), Qt::ControlModifier);
    EXPECT_EQ(f.selected(), (QList<int>{2, 4, 5, 8}));

    // Without multi-select, Ctrl selects the row alone and Shift is a plain click.
    Fixture single(10);
    single.grid->setRow(7);
    single.click(single.cell(2, 0), Qt::ShiftModifier);
    EXPECT_EQ(single.selected(), QList<int>{2});
    single.click(single.cell(4, 0), Qt::ControlModifier);
    EXPECT_EQ(single.selected(), QList<int>{4});
}

TEST(GridInput, RowCheckBoxesAreHitAtTheirColumnOnly)
{
    Fixture f(4);
    f.grid->setCheckBoxes(true);
    Log log(*f.grid);
    // Rows of 16 pixels have 12-pixel boxes: w = (100 - 12) / 2 = 44, and
    // the hit spans x = 44 .. 60.
    const int y = f.cell(1, 0).y();
    for (int x : {44, 60}) {
        // Both ends lie inside the box. Each click toggles the row, so two clicks leave it
        // unchecked, and neither moves the current row or selects.
        f.click(QPoint(x, y));
        EXPECT_EQ(log.take(), (QStringList{"ItemChecked1", "MouseDown1", "MouseUp1", "Click"})) << x;
    }
    EXPECT_FALSE(f.grid->RowChecked(1));
    EXPECT_EQ(f.grid->row(), -1);
    EXPECT_TRUE(f.selected().isEmpty());
    // x = 43 is outside the box, so this is a plain row click.
    f.click(QPoint(43, y));
    EXPECT_FALSE(f.grid->RowChecked(1));
    EXPECT_EQ(f.grid->row(), 1);
    // The same x in the second column is no check box.
    f.click(QPoint(144, y));
    EXPECT_FALSE(f.grid->RowChecked(1));
    EXPECT_EQ(f.grid->Col(), 1);
}

TEST(GridInput, CellCheckBoxAsksTheHostFirst)
{
    Fixture f(3);
    // Cells of a gdBoolean column draw a check box.
    f.grid->setColType(1, Grid::gdBoolean);
    bool refuse = false;
    int asked = 0;
    // RequestEdit carries the cell, and setting cancel refuses the change.
    QObject::connect(f.grid.get(), &Grid::RequestEdit, f.grid.get(), [&](qint32 &row, qint32 &col, bool &cancel) {
        ++asked;
        EXPECT_EQ(row, 2);
        EXPECT_EQ(col, 1);
        cancel = refuse;
    });
    // The layout is refreshed before the box position is computed.
    f.grid->Refresh();
    // The box is 16 by 16, 42 pixels from the column's left edge, so its centre is ColLeft + 50,
    // RowTop + 8.
    const QRect box(f.grid->ColLeft(1) + 42, f.grid->RowTop(2), 16, 16);
    f.click(box.center());
    // cancel stays false, so the first click checks the cell.
    EXPECT_TRUE(f.grid->CellChecked(2, 1));
    refuse = true;
    f.click(box.center());
    // The refused click leaves the cell checked.
    EXPECT_TRUE(f.grid->CellChecked(2, 1));
    EXPECT_EQ(asked, 2);
    // The clicks also make row 2 the only selected row.
    EXPECT_EQ(f.selected(), QList<int>{2});
}

TEST(GridInput, HeaderClicksSortOrRaiseColumnClick)
{
    Fixture f(5);
    Log log(*f.grid);
    f.click(f.header(1));
    // Without ColumnSort a header click raises ColumnClick between MouseDown and MouseUp and does
    // not sort.
    EXPECT_EQ(log.take(), (QStringList{"MouseDown1", "ColumnClick1", "MouseUp1", "Click"}));

    f.grid->setColumnSort(true);
    QList<int> directions;
    for (int i = 0; i < 3; ++i) {
        f.click(f.header(0));
        directions << f.grid->model().column(0).sortOrder;
    }
    // The three clicks on header 0 give directions 1, 0, 1.
    EXPECT_EQ(directions, (QList<int>{1, 0, 1}));
    // After an odd number of clicks the column is smallest first, so "r0" is on top.
    EXPECT_EQ(f.grid->CellText(0, 0), QStringLiteral("r0"));
    // Every sort from a header click raised SortComplete.
    EXPECT_EQ(log.take().count("SortComplete"), 3);
    // Ctrl+click: a secondary column, first with direction 1.
    f.click(f.header(1), Qt::ControlModifier);
    // Ctrl makes column 1 the secondary column, with direction 1, and the primary keeps its
    // direction.
    EXPECT_EQ(f.grid->model().subSortColumn(), 1);
    EXPECT_EQ(f.grid->model().column(1).sortOrder, 1);
    EXPECT_EQ(f.grid->model().column(0).sortOrder, 1);

    // A press on one header and a release over another is no click.
    Fixture g(5);
    Log other(*g.grid);
    QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, g.header(0));
    QTest::mouseMove(g.grid.get(), g.header(1));
    QTest::mouseRelease(g.grid.get(), Qt::LeftButton, {}, g.header(1));
    // A press on header 0 and a release over header 1 raise no ColumnClick for 0.
    EXPECT_EQ(other.take().count("ColumnClick0"), 0);
}

TEST(GridInput, DraggingAColumnBorderStopsAtTheMinimumWidth)
{
    Fixture f(3);
    f.grid->setAllowUserResizing(Grid::gdResizeCol);
    int sizeEvents = 0;
    QObject::connect(f.grid.get(), &Grid::ColumnSizeChanged, f.grid.get(), [&](qint32 &col, qint32 &) {
        EXPECT_EQ(col, 1);
        ++sizeEvents;
    });
    // The border between columns 1 and 2 is at x = 200.
    QTest::mouseMove(f.grid.get(), QPoint(202, 5));
    // Two pixels right of the border, in the header band, the resize cursor shows.
    EXPECT_EQ(f.grid->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(f.grid.get(), Qt::LeftButton, {}, QPoint(202, 5));
    QTest::mouseMove(f.grid.get(), QPoint(160, 5));
    // The width is the pointer x less the column's left edge: 160 − 100 = 60 pixels, and 60 × 15 =
    // 900 twips.
    EXPECT_EQ(f.grid->model().column(1).widthPx, 60);
    EXPECT_EQ(f.grid->ColWidth(1), 900.0f);
    QTest::mouseMove(f.grid.get(), QPoint(101, 5));
    QTest::mouseMove(f.grid.get(), QPoint(90, 5));
    // Moves to 101 and 90 would give 1 and −10 pixels. Both are ignored, so the width stays 60.
    EXPECT_EQ(f.grid->model().column(1).widthPx, 60);
    QTest::mouseMove(f.grid.get(), QPoint(102, 5));
    // At 102 the width is 2, the narrowest width reached here.
    EXPECT_EQ(f.grid->model().column(1).widthPx, 2);
    QTest::mouseRelease(f.grid.get(), Qt::LeftButton, {}, QPoint(102, 5));
    // The two accepted moves each raised ColumnSizeChanged.
    EXPECT_EQ(sizeEvents, 2);
    // The release takes the resize cursor away.
    EXPECT_NE(f.grid->cursor().shape(), Qt::SizeHorCursor);
    // Over a row the border is no grip.
    QTest::mouseMove(f.grid.get(), QPoint(202, f.cell(1, 0).y()));
    EXPECT_NE(f.grid->cursor().shape(), Qt::SizeHorCursor);
}

TEST(GridInput, DraggingASelectionPastTheTopScrollsByTimerSteps)
{
    Fixture f(60, 3, true);
    // Setting the top row to 20 puts the vertical bar's value at 20.
    f.grid->setTopRow(20);
    ASSERT_EQ(f.v->Value(), 20);
    QTest::mousePress(f.grid.get(), Qt::LeftButton, {}, f.cell(22, 0));
    // A drag to y = −5, above the rows, scrolls one step and selects the row that comes in.
    f.drag(QPoint(50, -5));
    EXPECT_EQ(f.v->Value(), 19); // the first step at once
    EXPECT_TRUE(f.grid->ItemSelected(19));
    // Further steps come from the timer, not from a nested loop.
    auto *timer = f.grid->findChild<ControlTimer *>(QStringLiteral("autoScrollTimer"));
    ASSERT_NE(timer, nullptr);
    for (int i = 0; i < 30; ++i)
        timer->fire();
    EXPECT_EQ(f.v->Value(), 0);
    EXPECT_TRUE(f.grid->ItemSelected(0));
    // The pressed row and each row that came in at the top: 0 .. 19 and 22.
    EXPECT_EQ(f.selected().size(), 21);
    // Back inside: the scrolling stops and the first move selects nothing.
    f.drag(f.cell(10, 0));
    EXPECT_EQ(f.selected().size(), 21);
    EXPECT_FALSE(f.grid->ItemSelected(20));
    // The next move selects from the pressed row to the row under the pointer.
    f.drag(f.cell(5, 0));
    // Worked count: from the pressed row 22 up to row 5 is 18 rows.
    EXPECT_EQ(f.selected().size(), 18);
    QTest::mouseRelease(f.grid.get(), Qt::LeftButton, {}, f.cell(5, 0));
    // The release stops the auto-scroll timer.
    EXPECT_FALSE(timer->isRunning());
}

TEST(GridInput, KeysMoveTheCurrentRowAndTheSelection)
{
    struct Case
    {
        const char *name;
        int rows;
        bool multi;
        bool checkBoxes;
        int current; // -1: none
        QList<int> selectedBefore;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int rowAfter;
        QList<int> selectedAfter;
        bool keyDownRaised;
    };
    // Keys the grid handles raise no KeyDown. Only Ctrl+A in single mode, Space without a current
    // row and F5 raise it. Worked cases: Page Down from 37 of 40 stops at 39. Shift+Home from 5
    // selects 0 to 5 and drops 8. Ctrl+End moves to 9 and selects it alone.
    const Case cases[] = {
        {"Down", 10, false, false, 3, {3}, Qt::Key_Down, {}, 4, {4}, false},
        {"Down on the last row", 10, false, false, 9, {9}, Qt::Key_Down, {}, 9, {9}, false},
        {"Up on row 0", 10, false, false, 0, {0}, Qt::Key_Up, {}, 0, {0}, false},
        {"Down without a current row", 10, false, false, -1, {}, Qt::Key_Down, {}, 0, {0}, false},
        {"Shift+Down adds", 10, true, false, 3, {3}, Qt::Key_Down, Qt::ShiftModifier, 4, {3, 4}, false},
        {"Shift+Down, single", 10, false, false, 3, {3}, Qt::Key_Down, Qt::ShiftModifier, 4, {4}, false},
        {"Shift+Home", 10, true, false, 5, {5, 8}, Qt::Key_Home, Qt::ShiftModifier, 0, {0, 1, 2, 3, 4, 5}, false},
        {"Shift+End", 10, true, false, 5, {}, Qt::Key_End, Qt::ShiftModifier, 9, {5, 6, 7, 8, 9}, false},
        {"Ctrl+End", 10, true, false, 2, {2}, Qt::Key_End, Qt::ControlModifier, 9, {9}, false},
        {"Page Down near the end", 40, false, false, 37, {37}, Qt::Key_PageDown, {}, 39, {39}, false},
        {"Page Up on row 0", 40, false, false, 0, {0}, Qt::Key_PageUp, {}, 0, {0}, false},
        {"Ctrl+A, multi", 5, true, false, 1, {1}, Qt::Key_A, Qt::ControlModifier, 1, {0, 1, 2, 3, 4}, false},
        {"Ctrl+A, single", 5, false, false, 1, {1}, Qt::Key_A, Qt::ControlModifier, 1, {1}, true},
        {"Space with check boxes", 5, false, true, 2, {2}, Qt::Key_Space, {}, 2, {2}, false},
        {"Space without a current row", 5, false, true, -1, {}, Qt::Key_Space, {}, -1, {}, true},
        {"Left keeps the row, selects it", 5, false, false, 2, {}, Qt::Key_Left, {}, 2, {2}, false},
        {"F5 is the host's", 5, false, false, 2, {2}, Qt::Key_F5, {}, 2, {2}, true},
        {"empty grid", 0, false, false, -1, {}, Qt::Key_Down, {}, -1, {}, false},
    };
    for (const Case &c : cases) {
        Fixture f(c.rows, 3, c.multi);
        f.grid->setCheckBoxes(c.checkBoxes);
        // Checkboxes, current row and selection are set before the log so their events are not
        // counted.
        if (c.current >= 0)
            f.grid->setRow(c.current);
        for (int p : c.selectedBefore)
            f.grid->setItemSelected(p, true);
        Log log(*f.grid);
        f.key(c.key, c.mods);
        const QStringList events = log.take();
        EXPECT_EQ(f.grid->row(), c.rowAfter) << c.name;
        EXPECT_EQ(f.selected(), c.selectedAfter) << c.name;
        // Shift and Ctrl themselves are keys the grid leaves to the host.
        const bool keyDown = std::any_of(events.begin(), events.end(), [](const QString &e) {
            return e.startsWith(QLatin1String("KeyDown")) && e != QLatin1String("KeyDown16")
                   && e != QLatin1String("KeyDown17");
        });
        EXPECT_EQ(keyDown, c.keyDownRaised) << c.name << " " << joined(events);
        // Every key gets its KeyUp, also in an empty grid.
        EXPECT_EQ(events.last().left(5), QStringLiteral("KeyUp")) << c.name;
        // Space on a current row with check boxes raises ItemChecked for that row once and checks
        // it.
        if (c.key == Qt::Key_Space && c.current >= 0) {
            EXPECT_EQ(events.count("ItemChecked" + QString::number(c.current)), 1) << c.name;
            EXPECT_TRUE(f.grid->RowChecked(c.current));
        }
    }
}

TEST(GridInput, PageKeysFromTheMiddleMoveByTheVisibleRowsLessOne)
{
    Fixture f(100);
    // The visible rows depend on the grid's height. The asserts keep 20 plus a page within the 100
    // rows.
    const int visible = f.grid->ItemsVisible();
    ASSERT_GE(visible, 3);
    ASSERT_LT(20 + visible, 100);
    f.grid->setRow(20);
    f.key(Qt::Key_PageDown);
    // A page moves by the visible rows less one. With 10 visible rows, row 20 goes to 29, and Page
    // Up returns to 20.
    EXPECT_EQ(f.grid->row(), 20 + visible - 1);
    f.key(Qt::Key_PageUp);
    EXPECT_EQ(f.grid->row(), 20);
}

// Left, Right, Home and End alone move the current column and keep the row.
TEST(GridInput, ColumnKeysMoveTheCurrentColumnWithinTheColumns)
{
    // Four columns, so the column index runs from 0 to 3.
    Fixture f(5, 4);
    f.grid->setRow(2);
    f.grid->setCol(1);
    // Right and Left stop at the ends, and Home and End jump to them.
    const struct
    {
        Qt::Key key;
        int colAfter;
    } steps[] = {
        {Qt::Key_Right, 2}, {Qt::Key_End, 3}, {Qt::Key_Right, 3}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0},
    };
    Log log(*f.grid);
    for (const auto &step : steps) {
        f.key(step.key);
        EXPECT_EQ(f.grid->Col(), step.colAfter) << step.key;
        EXPECT_EQ(f.grid->row(), 2) << step.key;
        EXPECT_EQ(f.selected(), QList<int>{2}) << step.key;
    }
    // None of these keys raised KeyDown.
    EXPECT_FALSE(log.take().join(' ').contains(QLatin1String("KeyDown"))) << "column keys are the grid's";
}

TEST(GridInput, AutoRepeatedSpaceTicksOncePerPressAndRepeatedReleasesAreIgnored)
{
    Fixture f(5);
    f.grid->setCheckBoxes(true);
    f.grid->setRow(1);
    Log log(*f.grid);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The last constructor argument marks the event as auto-repeated.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(f.grid.get(), &press);
    QApplication::sendEvent(f.grid.get(), &repeatRelease);
    QApplication::sendEvent(f.grid.get(), &repeatPress);
    QApplication::sendEvent(f.grid.get(), &release);
    const QStringList events = log.take();
    // The first press and the repeated press each toggle the row, so it was checked once and ends
    // unchecked.
    EXPECT_EQ(events.count("ItemChecked1"), 2);
    // The repeated release raises no KeyUp, so only the real release does.
    EXPECT_EQ(events.count("KeyUp32"), 1);
    EXPECT_FALSE(f.grid->RowChecked(1));
}

TEST(GridInput, CtrlLetterTypesItsControlCode)
{
    Fixture f(3);
    Log log(*f.grid);
    f.key(Qt::Key_B, Qt::ControlModifier);
    // Ctrl+B is typed as 2, the letter's place in the alphabet.
    EXPECT_TRUE(log.take().contains("KeyPress2"));
}

TEST(GridInput, DropsRaiseOLEDragDropOnlyInManualMode)
{
    for (int mode : {0, 1}) {
        Fixture f(3);
        f.grid->setOLEDropMode(mode);
        int drops = 0;
        QStringList files;
        QObject::connect(f.grid.get(), &Grid::OLEDragDrop, f.grid.get(),
                         [&](DataObject *data, qint32 &, qint16 &, qint16 &, float &, float &) {
                             ++drops;
                             files = data->Files();
                         });
        QMimeData mime;
        mime.setUrls(
            {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.md5")), QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.grid.get(), &enter);
        // The drag enter is accepted only in mode 1.
        EXPECT_EQ(enter.isAccepted(), mode == 1);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.grid.get(), &drop);
        // Mode 0 raises no OLEDragDrop.
        EXPECT_EQ(drops, mode == 1 ? 1 : 0);
        if (mode == 1) {
            // Files returns the local paths as given, the space in the first one included.
            EXPECT_EQ(files, (QStringList{"/tmp/a b.md5", "/tmp/c"}));
        }
    }
}

TEST(GridInput, DropEffectFollowsTheDropAction)
{
    // Each drop action maps to a fixed effect: copy 1, move 2, link 4, none 0.
    const std::pair<Qt::DropAction, qint32> cases[] = {
        {Qt::CopyAction, 1}, {Qt::MoveAction, 2}, {Qt::LinkAction, 4}, {Qt::IgnoreAction, 0}};
    for (const auto &[action, expected] : cases) {
        Fixture f(3);
        f.grid->setOLEDropMode(1);
        qint32 effect = -1;
        QObject::connect(f.grid.get(), &Grid::OLEDragDrop, f.grid.get(),
                         [&](DataObject *, qint32 &e, qint16 &, qint16 &, float &, float &) { effect = e; });
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
        // The enter offers all three actions, and the drop then picks one.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.grid.get(), &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
        drop.setDropAction(action);
        QApplication::sendEvent(f.grid.get(), &drop);
        EXPECT_EQ(effect, expected) << int(action);
    }
}

TEST(GridInput, HandlersThatRemoveRowsOrThrowLeaveTheGridSound)
{
    Fixture f(5, 3, true);
    // The handler clears the grid from inside the click.
    QObject::connect(f.grid.get(), &Grid::SelectionChanged, f.grid.get(), [&] {
        if (f.grid->ItemCount() > 0)
            f.grid->Clear();
    });
    f.click(f.cell(4, 0));
    // The click still completes, and the grid stays empty.
    EXPECT_EQ(f.grid->ItemCount(), 0);
    Fixture g(5);
    // RowColChanged throws on both the click and the Down key. Neither throw escapes, since the
    // test reaches the next check.
    QObject::connect(g.grid.get(), &Grid::RowColChanged, g.grid.get(), [] { throw Error(ErrInvalidCall); });
    g.click(g.cell(1, 0));
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.grid->ItemCount(), 5);
}

TEST(GridInput, RowsLowerThanAPixelAndHugeColumnsNeitherCrashNorOverflow)
{
    Fixture f(5);
    f.grid->setRowHeightMin(1); // one twip
    // 3e12 twips at 15 a pixel is far past the range of a 32-bit int.
    f.grid->AddColumn(QStringLiteral("wide"), 3e12f);
    f.grid->AddItem(QStringLiteral("new"));
    f.grid->Refresh();
    // A row height below one pixel still leaves rows visible.
    EXPECT_GT(f.grid->ItemsVisible(), 0);
    // The huge column keeps a positive pixel width.
    EXPECT_GT(f.grid->model().column(3).widthPx, 0);
    QTest::mouseMove(f.grid.get(), QPoint(50, 100));
    f.click(QPoint(50, 100));
    f.key(Qt::Key_PageDown);
    // Page Down still leaves a current row.
    EXPECT_GE(f.grid->row(), 0);
}
