// Editing cells: in the grid's own line edit and in a bound control, with
// the host asked before and after.

#include "tessellink/classfactory.h"
#include "tessellink/grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace tessellink;

namespace {

// Fixture: a shown window holding an editable grid of three columns and four rows, with the grid
// focused and each host event written into `events` in the order it comes. The recorders are
// connected last, so nothing the setup itself emits is recorded.
struct Editing
{
    QWidget window;
    Grid *grid;
    // Each event as text, such as "RequestEdit 1 1" or "KeyDown 27"; tests compare the whole list
    // or look for one entry.
    QStringList events;

    Editing()
    {
        window.resize(500, 350);
        grid = createControl<Grid>(&window);
        grid->setGeometry(10, 10, 400, 300);
        grid->AddColumn(QStringLiteral("Name"), 1500);
        grid->AddColumn(QStringLiteral("Value"), 1500);
        // The third column is of type gdBoolean; WhatCannotBeEdited relies on it getting no
        // editor.
        grid->AddColumn(QStringLiteral("On"), 1500, 4, Grid::gdBoolean);
        for (int r = 0; r < 4; ++r)
            grid->AddItem(QStringLiteral("name%1\tvalue%1").arg(r));
        grid->setEditable(true);
        // The window is shown and its pending events handled before the grid takes the focus, so
        // key() finds the grid as the focus widget.
        window.show();
        QApplication::processEvents();
        grid->setFocus();
        QObject::connect(grid, &Grid::LeaveEdit, grid, [this] { events << "LeaveEdit"; });
        // Row, column and cancel flag come by reference; this recorder leaves them alone, while
        // handlers connected later in a test may change them.
        QObject::connect(grid, &Grid::RequestEdit, grid, [this](qint32 &row, qint32 &col, bool &) {
            events << QStringLiteral("RequestEdit %1 %2").arg(row).arg(col);
        });
        QObject::connect(grid, &Grid::KeyDown, grid,
                         [this](qint16 &key, qint16 &) { events << QStringLiteral("KeyDown %1").arg(key); });
    }
    // Keys go to whatever has the focus: the grid or its edit box.
    void key(Qt::Key k)
    {
        // With no focus widget, the key goes to the grid itself.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, k);
    }
};

} // namespace

TEST(GridEdit, EnterOpensTheEditorWithTheTextSelectedAndEnterStoresIt)
{
    Editing e;
    e.grid->setRow(1);
    e.grid->setCol(1);
    e.key(Qt::Key_Return);
    QLineEdit *box = e.grid->txtEdit();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("value1"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("value1"));
    // The editor sits one pixel in from the cell's corner, past the grid line.
    EXPECT_EQ(box->geometry(), QRect(e.grid->ColLeft(1) + 1, e.grid->RowTop(1) + 1, 99, 15));
    EXPECT_EQ(e.events, QStringList{"RequestEdit 1 1"});

    QString seenInLeaveEdit;
    // LeaveEdit comes before the new text is stored, so this handler still reads "value1" while
    // the cell ends up as "changed".
    QObject::connect(e.grid, &Grid::LeaveEdit, e.grid, [&] { seenInLeaveEdit = e.grid->CellText(1, 1); });
    // The whole text was selected, so typing replaces it instead of adding to it.
    QTest::keyClicks(box, QStringLiteral("changed"));
    e.key(Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(e.grid->CellText(1, 1), QStringLiteral("changed"));
    EXPECT_EQ(seenInLeaveEdit, QStringLiteral("value1"));
    EXPECT_EQ(e.events.count("LeaveEdit"), 1);
    // Enter and Escape were the grid's: no KeyDown for them.
    EXPECT_FALSE(e.events.contains("KeyDown 13"));
}

TEST(GridEdit, EscapeDropsTheEditAndGoesToTheHost)
{
    Editing e;
    e.grid->setRow(2);
    e.grid->setCol(0);
    e.key(Qt::Key_Return);
    QTest::keyClicks(e.grid->txtEdit(), QStringLiteral("lost"));
    // Escape drops the typed text without a LeaveEdit, yet still reaches the host as KeyDown 27.
    e.key(Qt::Key_Escape);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    EXPECT_EQ(e.grid->CellText(2, 0), QStringLiteral("name2"));
    EXPECT_FALSE(e.events.contains("LeaveEdit"));
    EXPECT_TRUE(e.events.contains("KeyDown 27"));
}

// F2 opens the editor only where it is one of the edit triggers; elsewhere
// it is the host's key.
TEST(GridEdit, F2OpensTheEditorOnlyAsATrigger)
{
    Editing e;
    e.grid->setRow(1);
    e.grid->setCol(0);
    // With no F2 trigger set, the key goes to the host as KeyDown 113 and no editor opens.
    e.key(Qt::Key_F2);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    EXPECT_EQ(e.events, QStringList{"KeyDown 113"});

    e.events.clear();
    e.grid->setEditTrigger(qint32(Grid::gdEditTriggerEnum::gdF2Key));
    e.key(Qt::Key_F2);
    ASSERT_TRUE(e.grid->txtEdit()->isVisible());
    EXPECT_EQ(e.grid->txtEdit()->text(), QStringLiteral("name1"));
    EXPECT_EQ(e.events, QStringList{"RequestEdit 1 0"});
}

TEST(GridEdit, ArrowKeysDuringAnEdit)
{
    Editing e;
    e.grid->setRow(1);
    e.grid->setCol(0);
    e.key(Qt::Key_Return);
    QLineEdit *box = e.grid->txtEdit();
    // From caret 3, Left gives 2; the grid's column stays 0.
    box->setCursorPosition(3);
    e.key(Qt::Key_Left); // the box's caret, not the grid's column
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_EQ(e.grid->Col(), 0);
    EXPECT_TRUE(box->isVisible());
    // Inserted at position 2: "na" + "X" + "me1" gives "naXme1", stored when Down moves from row 1
    // to row 2.
    box->insert(QStringLiteral("X"));
    e.key(Qt::Key_Down); // ends the edit, storing it, and moves
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(e.grid->CellText(1, 0), QStringLiteral("naXme1"));
    EXPECT_EQ(e.grid->row(), 2);
}

TEST(GridEdit, WhatCannotBeEdited)
{
    Editing e;
    // A check-box column: no editor, no RequestEdit.
    e.grid->EditCell(0, 2);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    EXPECT_TRUE(e.events.isEmpty());
    // The host refuses.
    QMetaObject::Connection refuse =
        QObject::connect(e.grid, &Grid::RequestEdit, e.grid, [](qint32 &, qint32 &, bool &cancel) { cancel = true; });
    e.grid->EditCell(0, 0);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    QObject::disconnect(refuse);
    // Editable off, or a bad column.
    e.grid->setEditable(false);
    e.grid->EditCell(0, 0);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    e.grid->setEditable(true);
    // Column 7 lies beyond the three columns, so the grid throws instead of ignoring it.
    EXPECT_THROW(e.grid->EditCell(0, 7), Error);
    // Locked, from the saved properties.
    PropertyBag locked{{QStringLiteral("Locked"), true}, {QStringLiteral("Editable"), true}};
    // Locked comes from the property bag given at creation. `other` is declared after `e`, so it
    // is deleted first, and the window loses it as a child before the window itself goes.
    std::unique_ptr<Grid> other(createControl<Grid>(&e.window, {}, &locked));
    other->AddColumn(QStringLiteral("a"), 1000);
    other->AddItem(QStringLiteral("x"));
    other->EditCell(0, 0);
    EXPECT_FALSE(other->txtEdit()->isVisible());
}

TEST(GridEdit, TheHostMayMoveTheEditToAnotherCell)
{
    Editing e;
    // The host moves the edit from (0, 0) to row 3, column 1, so the editor opens on "value3".
    QObject::connect(e.grid, &Grid::RequestEdit, e.grid, [](qint32 &row, qint32 &col, bool &) {
        row = 3;
        col = 1;
    });
    e.grid->EditCell(0, 0);
    EXPECT_EQ(e.grid->txtEdit()->text(), QStringLiteral("value3"));
}

TEST(GridEdit, BoundSpinBoxIsKeptWhileTheHostCancelsTheUpdate)
{
    Editing e;
    QSpinBox spin(&e.window);
    spin.hide();
    // Column 1 is now edited in the bound spin box instead of the grid's line edit.
    e.grid->BindControl(1, &spin);
    bool cancel = true;
    int updates = 0;
    QObject::connect(e.grid, &Grid::RequestUpdate, e.grid,
                     [&](qint32 &row, qint32 &col, QString &value, bool &cancelled) {
                         ++updates;
                         EXPECT_EQ(row, 2);
                         EXPECT_EQ(col, 1);
                         value = QString::number(spin.value());
                         cancelled = cancel;
                     });
    int sorted = 0;
    QObject::connect(e.grid, &Grid::SortComplete, e.grid, [&] { ++sorted; });
    e.grid->EditCell(2, 1);
    ASSERT_TRUE(spin.isVisible());
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    // Placed over the cell: the grid's place in the window plus the cell's,
    // with the grid line and the border.
    EXPECT_EQ(spin.geometry(), QRect(10 + e.grid->ColLeft(1) + 1 + 2, 10 + e.grid->RowTop(2) + 1 + 2, 99, 15));
    spin.setValue(42);
    // Kept open: no sort, no other edit.
    e.grid->Sort(0);
    EXPECT_EQ(sorted, 0);
    EXPECT_TRUE(spin.isVisible());
    e.grid->EditCell(0, 0);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
    EXPECT_EQ(updates, 2);
    // The host takes the value now.
    cancel = false;
    // Once the host accepts, the value is stored and the sort runs; the row is looked up by name
    // because the sort may move it.
    e.grid->Sort(0);
    EXPECT_EQ(sorted, 1);
    EXPECT_FALSE(spin.isVisible());
    EXPECT_EQ(e.grid->CellText(e.grid->FindItem(QStringLiteral("name2")), 1), QStringLiteral("42"));
    // A bound control ends its edit through RequestUpdate, not LeaveEdit.
    EXPECT_FALSE(e.events.contains("LeaveEdit"));
}

TEST(GridEdit, ALeaveEditHandlerThatRemovesTheRowDropsTheValue)
{
    Editing e;
    // The handler removes the very row being edited, so the typed "gone" is never stored and three
    // rows remain.
    QObject::connect(e.grid, &Grid::LeaveEdit, e.grid, [&] { e.grid->RemoveItem(3); });
    e.grid->EditCell(3, 0);
    e.grid->txtEdit()->setText(QStringLiteral("gone"));
    e.grid->setRow(3);
    e.grid->setCol(0);
    e.key(Qt::Key_Return);
    EXPECT_EQ(e.grid->ItemCount(), 3);
    EXPECT_EQ(e.grid->FindItem(QStringLiteral("gone")), -1);
    EXPECT_FALSE(e.grid->txtEdit()->isVisible());
}

TEST(GridEdit, ClickTriggerOpensTheEditorAndAClickElsewhereEndsIt)
{
    Editing e;
    e.grid->setEditTrigger(8); // a click
    // x 150 lies in the Value column, as the expected "value1" shows, and y is eight pixels below
    // the top of row 1.
    const QPoint cell(150, e.grid->RowTop(1) + 8);
    QTest::mouseMove(e.grid, cell);
    QTest::mouseClick(e.grid, Qt::LeftButton, {}, cell);
    EXPECT_TRUE(e.grid->txtEdit()->isVisible());
    EXPECT_EQ(e.grid->txtEdit()->text(), QStringLiteral("value1"));
    // A click elsewhere ends it (the press ends it, the click starts the next).
    const QPoint other(50, e.grid->RowTop(2) + 8);
    QTest::mouseMove(e.grid, other);
    QTest::mouseClick(e.grid, Qt::LeftButton, {}, other);
    // The second click at x 50 on row 2 opens the editor on the Name cell, "name2".
    EXPECT_EQ(e.grid->txtEdit()->text(), QStringLiteral("name2"));
}
