// FindItem and type-ahead.

#include "tessellink/classfactory.h"
#include "tessellink/grid.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

using namespace tessellink;
using sw::test::FakeClock;

namespace {

// Builds grids with two columns and tab-separated rows, then checks FindItem in each match mode
// and the keyboard type-ahead that moves the current row. FindItem cases form a table of rows,
// text, mode, case flag, column and expected display position. Type-ahead timing runs on
// FakeClock, so the one-second pause is set exactly rather than waited for.
std::unique_ptr<Grid> gridOf(const QStringList &rows)
{
    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr));
    grid->resize(300, 200);
    // Each item's tab-separated fields fill these two columns, as the column 1 case with
    // "Alpha\t1" shows.
    grid->AddColumn(QStringLiteral("a"), 1500);
    grid->AddColumn(QStringLiteral("b"), 1500);
    for (const QString &row : rows)
        grid->AddItem(row);
    return grid;
}

} // namespace

TEST(GridSearch, FindItemMatchesByEachMode)
{
    struct Case
    {
        QStringList rows;
        QString text;
        int mode;
        bool matchCase;
        int column;
        int found;
    };
    // In mode 2, ? takes exactly one character and the pattern need not reach the end of the text:
    // "a?c" finds "ABCD" but not "ac". Empty text, a negative column other than -1 and a column
    // past the cells all give -1.
    const Case cases[] = {
        {{"x", "Ab"}, "ab", 0, false, -1, 1},
        {{"x", "Ab"}, "ab", 0, true, -1, -1},
        {{"Zeta", "Alpha", "Mike"}, "M", 1, false, -1, 0},
        {{"ac", "ABCD"}, "a?c", 2, false, -1, 1},
        {{"ac", "axc"}, "a?c", 2, false, -1, 1},
        {{"1x", "12x"}, "1#", 2, false, -1, 1},
        {{"bx", "cx"}, "[!ab]", 2, false, -1, 1},
        {{"dx", "cx"}, "[b-c]x", 2, false, -1, 1},
        {{"a.txt", "b*c"}, "*C", 2, false, -1, 1},
        {{"Alpha", "Bob", "Brian", "Charlie"}, "BR", 4, false, -1, 2},
        {{"Alpha", "Bob", "Brian", "Charlie"}, "BZ", 4, false, -1, -1},
        {{"Alpha", "Bob"}, "Bob", 3, false, -1, -1},
        {{"Alpha", "Bob"}, "", 0, false, -1, -1},
        {{"Alpha", "Bob"}, "Bob", 0, false, -5, -1},
        {{"Alpha\t1", "Bob\t2"}, "2", 0, false, 1, 1},
        {{"Alpha", "Bob"}, "Bob", 0, false, 7, -1}, // no such cell
    };
    for (const Case &c : cases) {
        auto grid = gridOf(c.rows);
        EXPECT_EQ(grid->FindItem(c.text, c.column, c.mode, c.matchCase), c.found)
            << c.text.toStdString() << " mode " << c.mode;
    }
    // Column -1 is the SearchColumn property.
    auto grid = gridOf({"Alpha\tx", "Bob\ty"});
    grid->setSearchColumn(1);
    // Given only the text, FindItem searches the SearchColumn, here the second field, ignoring
    // case: "Y" finds "y".
    EXPECT_EQ(grid->FindItem(QStringLiteral("Y")), 1);
    // By display position, after a sort.
    grid->Sort(0, 0);
    EXPECT_EQ(grid->FindItem(QStringLiteral("Y")), 0);
}

TEST(GridSearch, TypeAheadWithinAndAfterOneSecond)
{
    // The clock stands still unless set, so each gap below is exact.
    FakeClock fakeClock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    auto grid = gridOf({"Alpha", "Bob", "Brian", "Charlie"});
    grid->show();
    QApplication::processEvents();
    QStringList events;
    QObject::connect(grid.get(), &Grid::KeyPress, grid.get(), [&](qint16 &k) { events << QString(QChar(k)); });
    QTest::keyClick(grid.get(), Qt::Key_B);
    EXPECT_EQ(grid->row(), 1);
    // 999 ms is still within the second, so "b" and "r" join into "br" and skip "Bob" for "Brian".
    fakeClock.set(fakeClock.now().addMSecs(999));
    QTest::keyClick(grid.get(), Qt::Key_R);
    EXPECT_EQ(grid->row(), 2);
    // After a pause of a second, "r" alone finds nothing: the row stays.
    fakeClock.set(fakeClock.now().addMSecs(1000));
    QTest::keyClick(grid.get(), Qt::Key_R);
    EXPECT_EQ(grid->row(), 2);
    // Characters still reach the host.
    EXPECT_EQ(events, (QStringList{"b", "r", "r"}));
    // The selection is not touched.
    EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST(GridSearch, TypeAheadRests)
{
    FakeClock fakeClock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    // The third row starts with a space, so a Space that reached type-ahead would move to row 2.
    auto grid = gridOf({"Alpha", "Bob", " x"});
    grid->show();
    QApplication::processEvents();
    // After Space with check boxes until its key-up.
    grid->setCheckBoxes(true);
    grid->setRow(0);
    // While Space is held on a check-box grid, typed keys do not search; the row stays 0 until the
    // key-up.
    QTest::keyPress(grid.get(), Qt::Key_Space);
    QTest::keyClick(grid.get(), Qt::Key_B);
    EXPECT_EQ(grid->row(), 0);
    QTest::keyRelease(grid.get(), Qt::Key_Space);
    // Five seconds clear the typed text, so the next "b" starts afresh and finds "Bob".
    fakeClock.set(fakeClock.now().addSecs(5));
    QTest::keyClick(grid.get(), Qt::Key_B);
    EXPECT_EQ(grid->row(), 1);
    // Enter raises no KeyPress with the Enter trigger; without it, it does.
    int presses = 0;
    QObject::connect(grid.get(), &Grid::KeyPress, grid.get(), [&](qint16 &) { ++presses; });
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(presses, 0);
    grid->setEditTrigger(0);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(presses, 1);
    // With Enabled off (saved properties): no KeyPress at all, KeyDown still.
    PropertyBag off{{QStringLiteral("Enabled"), false}};
    // Enabled false comes from the property bag given at creation.
    std::unique_ptr<Grid> disabled(createControl<Grid>(nullptr, {}, &off));
    disabled->AddColumn(QStringLiteral("a"), 1000);
    disabled->AddItem(QStringLiteral("Bob"));
    int keyPresses = 0;
    int keyDowns = 0;
    QObject::connect(disabled.get(), &Grid::KeyPress, disabled.get(), [&](qint16 &) { ++keyPresses; });
    QObject::connect(disabled.get(), &Grid::KeyDown, disabled.get(), [&](qint16 &, qint16 &) { ++keyDowns; });
    QTest::keyClick(disabled.get(), Qt::Key_B);
    EXPECT_EQ(keyPresses, 0);
    EXPECT_EQ(keyDowns, 1);
    // No row was ever set, and type-ahead did not set one.
    EXPECT_EQ(disabled->row(), -1);
}
