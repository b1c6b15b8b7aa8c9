// The grid's data model: adding rows and columns, clearing, colour pairs,
// removal.

#include "tessellink/error.h"
#include "tessellink/gridmodel.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

using namespace tessellink;
using controltest::errorOf;

namespace {

// Every add() passes these as the default colours, so rows added through it share one colour pair.
constexpr OleColor kBack = 0x80000005;
constexpr OleColor kFore = 0x80000008;

// Alignment 4 makes each addColumn append a column; a first column aligned 0 leaves record 0 blank
// and is written over (see the test below).
GridModel withColumns(int count)
{
    GridModel model;
    for (int c = 0; c < count; ++c) {
        GridColumn column;
        column.alignment = 4;
        column.visible = true;
        column.sortField = -1;
        model.addColumn(column);
    }
    return model;
}

// Index 0 appends at the end (see the insert test); 20 is the row height passed on.
int add(GridModel &model, const QString &item, int index = 0)
{
    return model.addItem(item, index, false, 20, kBack, kFore);
}

// Reads column 0 in display position order, not slot order.
QStringList column0(const GridModel &model)
{
    QStringList texts;
    for (int p = 0; p < model.itemCount(); ++p)
        texts << model.cellAt(p, 0)->text;
    return texts;
}

} // namespace

// Text is split at tabs into at most as many fields as there are columns: extra fields are
// dropped, missing ones stay empty, and a single column keeps the tab in its text.
TEST(GridModel, AddItemSplitsAtTabsIntoTheColumnsThereAre)
{
    struct Case
    {
        int columns;
        QString item;
        QStringList cells;
    };
    const Case cases[] = {
        {2, QStringLiteral("a\tb\tc"), {QStringLiteral("a"), QStringLiteral("b")}},
        {2, QStringLiteral("a"), {QStringLiteral("a"), QString()}},
        {3, QStringLiteral("\tb"), {QString(), QStringLiteral("b"), QString()}},
        {1, QStringLiteral("x\ty"), {QStringLiteral("x\ty")}},
        {0, QStringLiteral("x\ty"), {QStringLiteral("x\ty")}}, // never a column: one blank record
    };
    for (const Case &c : cases) {
        GridModel model = withColumns(c.columns);
        add(model, c.item);
        ASSERT_EQ(int(model.rowAt(0).cells.size()), int(c.cells.size())) << c.item.toStdString();
        for (int k = 0; k < c.cells.size(); ++k)
            EXPECT_EQ(model.cellAt(0, k)->text, c.cells[k]) << c.item.toStdString() << " cell " << k;
    }
}

// With five rows, an index from 1 to 5 is the zero-based position of the new row, so index 2 lands
// between "1" and "2". Index 0, a negative index or one past the count appends, which means
// nothing can be inserted before the first row.
TEST(GridModel, AddItemInsertsBetweenTheFirstAndLastPositionOnly)
{
    struct Case
    {
        int index;
        int position;
        QStringList order;
    };
    const Case cases[] = {
        {2, 2, {"0", "1", "new", "2", "3", "4"}},  {1, 1, {"0", "new", "1", "2", "3", "4"}},
        {4, 4, {"0", "1", "2", "3", "new", "4"}},  {5, 5, {"0", "1", "2", "3", "4", "new"}},
        {0, 5, {"0", "1", "2", "3", "4", "new"}},  {-3, 5, {"0", "1", "2", "3", "4", "new"}},
        {99, 5, {"0", "1", "2", "3", "4", "new"}},
    };
    for (const Case &c : cases) {
        GridModel model = withColumns(1);
        for (int i = 0; i < 5; ++i)
            add(model, QString::number(i));
        EXPECT_EQ(add(model, QStringLiteral("new"), c.index), c.position) << c.index;
        EXPECT_EQ(column0(model), c.order) << c.index;
        // The new row takes the next slot, whatever its position.
        EXPECT_EQ(model.slotAt(c.position), 5);
    }
}

// The slot table starts with one slot that the first row fills. The second row grows it by 11 to
// 12, and the 13th row to 23.
TEST(GridModel, RowTableGrowsByTheCacheIncrement)
{
    GridModel model = withColumns(1);
    EXPECT_EQ(model.slotCount(), 1);
    add(model, QStringLiteral("a"));
    EXPECT_EQ(model.slotCount(), 1);
    add(model, QStringLiteral("b"));
    EXPECT_EQ(model.slotCount(), 12);
    for (int i = 0; i < 10; ++i)
        add(model, QStringLiteral("c"));
    EXPECT_EQ(model.slotCount(), 12);
    add(model, QStringLiteral("d"));
    EXPECT_EQ(model.slotCount(), 23);

    // With increment 0 the table grows one slot at a time once the spare slots are used; the guard
    // stops the loop if adds stop raising the count.
    model.setCacheIncrement(0);
    const int before = model.slotCount();
    for (int added = 0; model.itemCount() < before; ++added) {
        ASSERT_LE(added, before) << "the model takes no more rows";
        add(model, QStringLiteral("e"));
    }
    add(model, QStringLiteral("f"));
    EXPECT_EQ(model.slotCount(), before + 1);
}

// Clear keeps the columns and resets the rest: one empty slot, one pair with no users, and sort
// column -1. cols() reports 2 here for the three columns added.
TEST(GridModel, ClearLeavesOneSlotOnePairAndTheColumns)
{
    GridModel model = withColumns(3);
    for (int i = 0; i < 30; ++i)
        add(model, QStringLiteral("a\tb\tc"));
    model.setSortColumn(1);
    model.clear();
    EXPECT_EQ(model.itemCount(), 0);
    EXPECT_EQ(model.slotCount(), 1);
    EXPECT_EQ(model.colorPairs().size(), 1u);
    EXPECT_EQ(model.colorPairs()[0].useCount, 0);
    EXPECT_EQ(model.sortColumn(), -1);
    EXPECT_EQ(model.cols(), 2);
    EXPECT_EQ(model.cellAt(0, 0), nullptr);
}

// A new model reports cols() as 0; its first column fills record 0, and the next is appended as 1.
TEST(GridModel, FirstColumnFillsTheBlankRecordThenColumnsAppend)
{
    GridModel model;
    EXPECT_EQ(model.cols(), 0);
    GridColumn column;
    column.alignment = 4;
    EXPECT_EQ(model.addColumn(column), 0);
    EXPECT_EQ(model.addColumn(column), 1);
    // A first column aligned 0 leaves record 0 looking blank: the next one
    // writes into it again.
    GridModel other;
    GridColumn leftTop;
    leftTop.heading = QStringLiteral("first");
    EXPECT_EQ(other.addColumn(leftTop), 0);
    leftTop.heading = QStringLiteral("second");
    EXPECT_EQ(other.addColumn(leftTop), 0);
    EXPECT_EQ(other.column(0).heading, QStringLiteral("second"));
    // Both an index past the last column and a negative count raise ErrSubscript.
    EXPECT_EQ(errorOf([&] { other.column(1); }), ErrSubscript);
    EXPECT_EQ(errorOf([&] { other.setCols(-1); }), ErrSubscript);
}

// Adding a column doesn't extend existing rows: row 0 gets no cell for column 1, so cellAt gives
// null and checkedCell raises, while rows added later get the cell.
TEST(GridModel, ARowAddedBeforeAColumnHasNoCellForIt)
{
    GridModel model = withColumns(1);
    add(model, QStringLiteral("old"));
    GridColumn column;
    column.alignment = 4;
    model.addColumn(column);
    add(model, QStringLiteral("new\tsecond"));
    EXPECT_EQ(model.cellAt(0, 1), nullptr);
    EXPECT_EQ(errorOf([&] { model.checkedCell(0, 1); }), ErrSubscript);
    EXPECT_EQ(model.cellAt(1, 1)->text, QStringLiteral("second"));
    // Positions outside 0..itemCount-1 give null rather than an error.
    EXPECT_EQ(model.cellAt(-1, 0), nullptr);
    EXPECT_EQ(model.cellAt(2, 0), nullptr);
}

// Two rows by two columns make 4 users of the grid's pair. setCellColors takes a slot, not a
// position.
TEST(GridModel, ColourPairsAreSharedCountedAndReused)
{
    GridModel model = withColumns(2);
    add(model, QStringLiteral("a\tb"));
    add(model, QStringLiteral("c\td"));
    // Every new cell shares the grid's pair.
    const int gridPair = model.cellAt(0, 0)->colorPair;
    EXPECT_EQ(model.colorPairs()[size_t(gridPair)].useCount, 4);

    const int s0 = model.slotAt(0);
    const int s1 = model.slotAt(1);
    // Two cells given the same colours share one new pair with 2 users, and the grid's pair drops
    // to 2.
    model.setCellColors(s0, 0, ColorKindBack, 0xFF, kBack, kFore);
    model.setCellColors(s1, 1, ColorKindBack, 0xFF, kBack, kFore);
    const int red = model.cellAt(0, 0)->colorPair;
    EXPECT_EQ(model.cellAt(1, 1)->colorPair, red);
    EXPECT_EQ(model.colorPairs()[size_t(red)].useCount, 2);
    EXPECT_EQ(model.colorPairs()[size_t(red)].foreColor, kFore);
    EXPECT_EQ(model.colorPairs()[size_t(gridPair)].useCount, 2);

    // One of them changes again: the shared entry keeps one user.
    model.setCellColors(s1, 1, ColorKindFore, 0xFF00, kBack, kFore);
    const int redGreen = model.cellAt(1, 1)->colorPair;
    EXPECT_NE(redGreen, red);
    EXPECT_EQ(model.colorPairs()[size_t(red)].useCount, 1);

    // The last user leaves: the entry is free and the next new pair reuses it.
    model.setCellColors(s0, 0, ColorKindBack, kBack, kBack, kFore);
    EXPECT_EQ(model.colorPairs()[size_t(red)].useCount, 0);
    model.setCellColors(s0, 1, ColorKindBack, 0x123456, kBack, kFore);
    EXPECT_EQ(model.cellAt(0, 1)->colorPair, red);
    EXPECT_EQ(model.colorPairs()[size_t(red)].backColor, 0x123456u);
}

// 10,000 rows by 4 columns gives 40,000 users, past the 16-bit range, and removing one row takes
// off its 4 cells.
TEST(GridModel, FortyThousandCellsOnOnePairAreCountedRight)
{
    GridModel model = withColumns(4);
    for (int i = 0; i < 10000; ++i)
        add(model, QStringLiteral("a\tb\tc\td"));
    const int pair = model.cellAt(0, 0)->colorPair;
    EXPECT_EQ(model.colorPairs()[size_t(pair)].useCount, 40000);
    model.removeAt(0);
    EXPECT_EQ(model.colorPairs()[size_t(pair)].useCount, 39996);
}

// Each row's own back colour needs a new pair, so the adds that succeed before the table can't
// grow are counted in added.
TEST(GridModel, MorePairsThanAShortIndexHoldsFailWithOverflowAndAddNothing)
{
    // Every row gets a back colour of its own, so every row needs a pair.
    GridModel model = withColumns(1);
    int added = 0;
    const int error = errorOf([&] {
        for (int i = 0; i < 40000; ++i) {
            model.addItem(QString(), 0, false, 16, OleColor(0x10000 + i), kFore);
            ++added;
        }
    });
    // 32,761 adds succeed; the failed one adds no row, no pair and no use count, so the counts
    // still sum to the item count.
    EXPECT_EQ(error, ErrOverflow);
    // Entry 0, then ten entries at a time up to index 32,760.
    EXPECT_EQ(added, 32761);
    EXPECT_EQ(model.itemCount(), 32761);
    EXPECT_EQ(model.colorPairs().size(), 32761u);
    long total = 0;
    for (const ColorPair &pair : model.colorPairs())
        total += pair.useCount;
    EXPECT_EQ(total, model.itemCount());
    // A colour already in the table still works.
    EXPECT_EQ(model.addItem(QStringLiteral("x"), 5, false, 16, OleColor(0x10000), kFore), 5);
    EXPECT_EQ(model.cellAt(5, 0)->text, QStringLiteral("x"));
    // A failed insert leaves the order as it was.
    EXPECT_EQ(errorOf([&] { model.addItem(QStringLiteral("y"), 3, false, 16, 0x900000, kFore); }), ErrOverflow);
    EXPECT_EQ(model.itemCount(), 32762);
    EXPECT_EQ(model.cellAt(5, 0)->text, QStringLiteral("x"));
    // The failed insert at 3 left "x" at position 5 in slot 32761, the slot it got.
    EXPECT_EQ(model.slotAt(5), 32761);
}

// After inserting at 1 the order is a e b c d; removing position 2 takes b.
TEST(GridModel, RemovingRowsGivesBackPairsAndRenumbersTheOrder)
{
    GridModel model = withColumns(1);
    for (const char *t : {"a", "b", "c", "d"})
        add(model, QString::fromLatin1(t));
    add(model, QStringLiteral("e"), 1); // a e b c d
    EXPECT_FALSE(model.removeAt(2)); // removes b
    EXPECT_EQ(column0(model), (QStringList{"a", "e", "c", "d"}));
    // Removal compacts the slots: every remaining slot index stays below the item count.
    for (int p = 0; p < model.itemCount(); ++p)
        EXPECT_LT(model.slotAt(p), model.itemCount());
    EXPECT_EQ(errorOf([&] { model.removeAt(4); }), ErrSubscript);
    EXPECT_EQ(errorOf([&] { model.removeAt(-1); }), ErrSubscript);
    // Removing until empty must shrink back to one slot and one pair; the guard stops the loop if
    // removal stops lowering the count.
    for (int removed = 0; model.itemCount() > 0; ++removed) {
        ASSERT_LT(removed, 8) << "the model keeps its rows";
        model.removeAt(0);
    }
    EXPECT_EQ(model.slotCount(), 1);
    EXPECT_EQ(model.colorPairs().size(), 1u);
}

// Positions 1, 3, 4 and 8 hold "1", "x", "3" and "7", and all are removed in one call.
TEST(GridModel, RemoveSelectedTakesOnlyTheSelectedRowsInOnePass)
{
    GridModel model = withColumns(1);
    for (int i = 0; i < 8; ++i)
        add(model, QString::number(i));
    add(model, QStringLiteral("x"), 3); // 0 1 2 x 3 4 5 6 7
    for (int p : {1, 3, 4, 8})
        SetFlagBits(model.rowAt(p).flags, RowFlagSelected, true);
    model.rowAt(5).tag = QStringLiteral("tag of 4");
    EXPECT_EQ(model.removeSelected(), 4);
    EXPECT_EQ(column0(model), (QStringList{"0", "2", "4", "5", "6"}));
    // A tag travels with its row: "4" moves from position 5 to 2.
    EXPECT_EQ(model.rowAt(2).tag, QStringLiteral("tag of 4"));
    EXPECT_EQ(model.selectedCount(), 0);
    // The five remaining cells are the grid pair's only users.
    EXPECT_EQ(model.colorPairs()[size_t(model.cellAt(0, 0)->colorPair)].useCount, 5);
    // Spare slots are blank, so a new row starts clean.
    add(model, QStringLiteral("new"));
    EXPECT_EQ(model.rowAt(5).tag, QString());
    EXPECT_EQ(model.rowAt(5).flags, 0);
}

// Checked and selected give 2 and 4. A mask past 16 bits keeps only its low word: 0x18000 sets
// 0x8000 and drops 0x10000, so the word reads 0x8004.
TEST(GridModel, SetFlagBitsKeepsASixteenBitWord)
{
    qint16 flags = 0;
    SetFlagBits(flags, RowFlagChecked, true);
    SetFlagBits(flags, RowFlagSelected, true);
    EXPECT_EQ(flags, 6);
    SetFlagBits(flags, RowFlagChecked, false);
    EXPECT_EQ(flags, 4);
    SetFlagBits(flags, 0x18000, true);
    EXPECT_EQ(flags, qint16(0x8004));
}
