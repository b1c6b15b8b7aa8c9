// The grid control: its members by dispatch id, rows and cells, removal,
// the sort entry, drawing suspension, themes and the property bag.

#include "tessellink/classfactory.h"
#include "tessellink/grid.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace tessellink;
using controltest::errorOf;

namespace {

// A grid with columns of the given captions and rows of TAB-separated texts.
std::unique_ptr<Grid> makeGrid(const QStringList &columns, const QStringList &rows = {})
{
    // Each column is 1200 wide in the unit AddColumn takes; the input tests treat 1500 as 100
    // pixels, so these columns are 80 pixels wide. The fixed size gives the grid an area to lay
    // out before it is shown.
    auto grid = std::make_unique<Grid>();
    grid->resize(300, 200);
    for (const QString &caption : columns)
        grid->AddColumn(caption, 1200);
    // AddItem splits each text at its TABs into cells from column 0 on, so "x\ty" fills columns 0
    // and 1 and leaves later columns without a cell.
    for (const QString &row : rows)
        grid->AddItem(row);
    return grid;
}

// Reads the texts by display position, top to bottom, so after a sort it shows the order the rows
// now have. It is empty for an empty grid.
QStringList column(const Grid &grid, int col)
{
    QStringList texts;
    for (int p = 0; p < grid.ItemCount(); ++p)
        texts << grid.CellText(p, col);
    return texts;
}

// Events in the order they came, by name.
struct EventLog
{
    QStringList events;
    // Each connection uses the grid as its context, so it ends with the grid. Build the log after
    // any setup whose events should not be counted.
    explicit EventLog(Grid &grid)
    {
        QObject::connect(&grid, &Grid::SelectionChanged, &grid, [this] { events << "SelectionChanged"; });
        QObject::connect(&grid, &Grid::ItemCountChanged, &grid, [this] { events << "ItemCountChanged"; });
        QObject::connect(&grid, &Grid::RowColChanged, &grid, [this] { events << "RowColChanged"; });
        QObject::connect(&grid, &Grid::SortComplete, &grid, [this] { events << "SortComplete"; });
    }
};

} // namespace

TEST(Grid, HostReachesMembersByDispatchId)
{
    // Built through the class factory as a host would build it. Every call below goes through
    // invoke, propertyGet or propertyLet with a dispatch id, not through the C++ members.
    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr));
    ASSERT_TRUE(grid);
    EXPECT_EQ(Grid::staticClassInfo().progId(), QStringLiteral("Tessellink.Grid"));
    // AddColumn returns the index of the new column: 0 for the first and 1 for the second.
    EXPECT_EQ(grid->invoke(Grid::DISPID_AddColumn, {QStringLiteral("Name"), 2000}).toInt(), 0);
    EXPECT_EQ(grid->invoke(Grid::DISPID_AddColumn, {QStringLiteral("Size"), 1000, 6}).toInt(), 1);
    EXPECT_EQ(grid->invoke(Grid::DISPID_AddItem, {QStringLiteral("a\t1")}).toInt(), 0);
    // AddItem returns the row's position. The third argument, true, leaves row 1 checked, as the
    // ItemChecked read below shows.
    EXPECT_EQ(grid->invoke(Grid::DISPID_AddItem, {QStringLiteral("b\t2"), 0, true}).toInt(), 1);
    EXPECT_EQ(grid->propertyGet(Grid::DISPID_ItemCount).toInt(), 2);
    // Indexed properties take their indexes as the trailing list, here {row, col}. propertyLet
    // puts the new value before that list.
    EXPECT_EQ(grid->propertyGet(Grid::DISPID_CellText, {1, 0}).toString(), QStringLiteral("b"));
    grid->propertyLet(Grid::DISPID_CellText, QStringLiteral("B"), {1, 0});
    EXPECT_EQ(grid->CellText(1, 0), QStringLiteral("B"));
    EXPECT_TRUE(grid->propertyGet(Grid::DISPID_ItemChecked, {1}).toBool());
    grid->propertyLet(Grid::DISPID_ItemChecked, false, {1});
    // Unchecking the only checked row brings CheckedCount down to 0.
    EXPECT_EQ(grid->CheckedCount(), 0);
    grid->propertyLet(Grid::DISPID_ItemTag, QStringLiteral("/tmp/x"), {0});
    EXPECT_EQ(grid->ItemTag(0), QStringLiteral("/tmp/x"));
    EXPECT_EQ(grid->propertyGet(Grid::DISPID_ColWidth, {0}).toFloat(), 2000.0f);
    // Direction 0 puts the greatest first. The rows hold "a" and "B", and "a" ends on top, so the
    // comparison ranks "a" above "B" and does not ignore case.
    grid->invoke(Grid::DISPID_Sort, {0, 0});
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("a"));
    // TopRow is write-only.
    EXPECT_EQ(errorOf([&] { grid->propertyGet(Grid::DISPID_TopRow); }), ErrNotSupported);
    // Clear is reached by its id with no arguments and leaves no rows.
    grid->invoke(Grid::DISPID_Clear);
    EXPECT_EQ(grid->ItemCount(), 0);
}

TEST(Grid, BadIndexesFailWithError9OrAreIgnoredWhereTheyMayBe)
{
    auto grid = makeGrid({"a", "b"}, {"x\ty"});
    grid->AddColumn(QStringLiteral("late"), 500); // row 0 has no cell for it
    struct Case
    {
        const char *name;
        std::function<void()> call;
    };
    // Each call must raise ErrSubscript. The cases cover row 1 when only row 0 exists, columns 3
    // and 5 past the last, negative indexes, and the late column. That column exists, but row 0
    // has no cell for it, and that is enough to fail.
    const Case failing[] = {
        {"CellAlignment", [&] { grid->CellAlignment(1, 0); }},
        {"CellBackColor", [&] { grid->setCellBackColor(0, 5, 0); }},
        {"CellForeColor late", [&] { grid->CellForeColor(0, 2); }},
        {"CellChecked", [&] { grid->setCellChecked(-1, 0, true); }},
        {"CellFontBold", [&] { grid->CellFontBold(0, -1); }},
        {"ColHeading", [&] { grid->ColHeading(3); }},
        {"ColWidth", [&] { grid->setColWidth(-1, 5); }},
        {"BindControl", [&] { grid->BindControl(7, nullptr); }},
        {"ItemTag", [&] { grid->ItemTag(1); }},
        {"ItemChecked", [&] { grid->setRowChecked(-1, true); }},
        {"itemData", [&] { grid->itemData(5); }},
        {"ItemSelected", [&] { grid->ItemSelected(1); }},
        {"RemoveItem", [&] { grid->RemoveItem(1); }},
        {"ItemBackColor", [&] { grid->setItemBackColor(3, 0); }},
        {"Cols", [&] { grid->setCols(-2); }},
    };
    // errorOf returns what the call raised. The case name is streamed so that a failing
    // expectation names its member.
    for (const Case &c : failing)
        EXPECT_EQ(errorOf(c.call), ErrSubscript) << c.name;
    // None of the failing calls changed the row count, RemoveItem(1) included.
    EXPECT_EQ(grid->ItemCount(), 1);

    // Texts and progress values never fail.
    EXPECT_EQ(grid->CellText(4, 0), QString());
    // Column 2 exists but row 0 has no cell there. Reading it still gives an empty text and no
    // error.
    EXPECT_EQ(grid->CellText(0, 2), QString());
    // A write to column 9 is dropped without an error, and the progress read of that same cell
    // gives 0.
    grid->setCellText(0, 9, QStringLiteral("lost"));
    EXPECT_EQ(grid->CellProgressValue(0, 9), 0);
    // Row 9 does not exist; the put is ignored without an error.
    grid->setCellProgressValue(9, 0, 50);
    // row is not checked.
    grid->setRow(1000);
    // setRow stores 1000 as given, even though the grid has only one row.
    EXPECT_EQ(grid->row(), 1000);
}

TEST(Grid, ProgressValuesLiveInTheFlagWordOfProgressColumns)
{
    auto grid = makeGrid({"name"});
    // The gdProgressBar type is what lets progress values take effect. The same put on a text
    // column is ignored below.
    grid->AddColumn(QStringLiteral("done"), 1000, 4, Grid::gdProgressBar);
    grid->AddItem(QStringLiteral("a"));
    grid->setCellProgressValue(0, 1, 150);
    // 150 is clamped to 100.
    EXPECT_EQ(grid->CellProgressValue(0, 1), 100);
    grid->setCellProgressValue(0, 1, 50); // 50 = 2 + 16 + 32
    // The progress value shares its word with the cell's flags. So 50 reads back as checked,
    // italic and underlined but not bold, and a progress put overwrites whatever flags the cell
    // had.
    EXPECT_TRUE(grid->CellChecked(0, 1));
    EXPECT_FALSE(grid->CellFontBold(0, 1));
    EXPECT_TRUE(grid->CellFontItalic(0, 1));
    EXPECT_TRUE(grid->CellFontUnderline(0, 1));
    grid->setCellProgressValue(0, 0, 40); // a text column: nothing
    // Column 0 is a text column, so its progress reads 0 and its check flag stays clear.
    EXPECT_EQ(grid->CellProgressValue(0, 0), 0);
    EXPECT_FALSE(grid->CellChecked(0, 0));
}

TEST(Grid, ColoursFollowTheRowAfterASort)
{
    auto grid = makeGrid({"name"}, {"a", "b", "c"});
    grid->Sort(0, 0); // c b a
    // Positions index the sorted order, so position 0 is "c". The colour travels with that row in
    // later sorts.
    grid->setCellForeColor(0, 0, 0xFF);
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("c"));
    EXPECT_EQ(grid->CellForeColor(0, 0), 0xFF);
    // A cell whose colour was never set reports the grid's ForeColor.
    EXPECT_EQ(grid->CellForeColor(2, 0), qint32(grid->ForeColor()));
    // In the same way, its back colour is the grid's BackColor.
    EXPECT_EQ(grid->CellBackColor(0, 0), qint32(grid->BackColor()));
    // A back colour set later keeps the cell's text colour.
    grid->setCellBackColor(0, 0, 0xC0C0C0);
    // Setting the back colour does not reset the text colour set before it.
    EXPECT_EQ(grid->CellForeColor(0, 0), 0xFF);
    // Cells of existing rows keep the former grid colour.
    grid->setBackColor(0x123456);
    // 0x80000005 is the grid's BackColor before the put. Existing rows hold that value per cell
    // and are not recoloured.
    EXPECT_EQ(grid->CellBackColor(1, 0), 0x80000005);
    grid->AddItem(QStringLiteral("d"));
    // A row added after the put takes the new grid colour.
    EXPECT_EQ(grid->CellBackColor(3, 0), 0x123456);
}

TEST(Grid, SortDirectionsToggleAndSecondaryColumns)
{
    // Column a holds b, a, c. Column d holds 1, 2, 2, so the rows "a" and "c" tie on d and need a
    // secondary column to order them.
    auto grid = makeGrid({"a", "b", "c", "d"}, {"b\t2\tx\t1", "a\t1\ty\t2", "c\t3\tz\t2"});
    EventLog log(*grid);
    // First sort of a column without a direction: 1 (smallest first).
    grid->Sort(0);
    EXPECT_EQ(column(*grid, 0), (QStringList{"a", "b", "c"}));
    // A second Sort of the same column with no direction flips it to 0, greatest first.
    grid->Sort(0);
    EXPECT_EQ(column(*grid, 0), (QStringList{"c", "b", "a"}));
    // An explicit direction is stored, so the following Sort with no direction flips it from 1 to
    // 0.
    grid->Sort(2, 1);
    grid->Sort(2);
    EXPECT_EQ(grid->model().column(2).sortOrder, 0);
    // The same column as primary and secondary: no secondary.
    grid->Sort(3, 1, 3);
    EXPECT_EQ(grid->model().subSortColumn(), -1);
    // Primary d (1, 2, 2) smallest first, ties by a, greatest first.
    grid->Sort(3, 1, 0, 0);
    // Worked order: d puts "b" (1) before "a" (2) and "c" (2). Column a, greatest first, breaks
    // the tie with "c" before "a", which gives b, c, a.
    EXPECT_EQ(column(*grid, 0), (QStringList{"b", "c", "a"}));
    // Six Sort calls came before this line and every one succeeded, the one with the same column
    // twice included, so six SortComplete events were raised.
    EXPECT_EQ(log.events.count("SortComplete"), 6);
    // Only a secondary column given: it becomes the primary.
    grid->Clear();
    grid->AddItem(QStringLiteral("q\t2"));
    grid->AddItem(QStringLiteral("p\t1"));
    grid->Sort(-1, -1, 1, 1);
    EXPECT_EQ(grid->model().sortColumn(), 1);
    // Column 1 sorted smallest first puts "p" (1) before "q" (2).
    EXPECT_EQ(column(*grid, 0), (QStringList{"p", "q"}));
}

TEST(Grid, SortKeepsTheCurrentRowAndFlags)
{
    auto grid = makeGrid({"name"}, {"b", "a", "c"});
    grid->setItemTag(0, QStringLiteral("tag b"));
    grid->setRowChecked(0, true);
    grid->setItemSelected(0, true);
    grid->setRow(0); // "b"
    // Smallest first gives a, b, c, so "b" moves from position 0 to 1. The current row, tag, check
    // and selection all move with it.
    grid->Sort(0, 1);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->CellText(1, 0), QStringLiteral("b"));
    EXPECT_EQ(grid->ItemTag(1), QStringLiteral("tag b"));
    EXPECT_TRUE(grid->RowChecked(1));
    EXPECT_TRUE(grid->ItemSelected(1));
    // RemoveItem takes a display position. Removing 0 drops "a" and leaves "b" on top.
    grid->RemoveItem(0);
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("b"));
}

TEST(Grid, SortFailuresRaiseNoSortComplete)
{
    // The second row is empty under a column that becomes a date column below.
    auto grid = makeGrid({"when"}, {"01/02/2024", ""});
    QSignalSpy complete(grid.get(), &Grid::SortComplete);
    EXPECT_EQ(errorOf([&] { grid->Sort(); }), ErrSubscript); // never sorted
    grid->setColType(0, Grid::gdDate);
    // Once the column is typed as a date, sorting these texts raises ErrTypeMismatch.
    EXPECT_EQ(errorOf([&] { grid->Sort(0); }), ErrTypeMismatch);
    // There is only one column, so 4 is out of range.
    EXPECT_EQ(errorOf([&] { grid->Sort(4); }), ErrSubscript);
    // None of the three failures raised SortComplete.
    EXPECT_EQ(complete.count(), 0);

    // As a data grid the order stays; the direction still toggles.
    auto data = makeGrid({"name"}, {"a", "b"});
    data->setAsDataGrid(true);
    QSignalSpy dataComplete(data.get(), &Grid::SortComplete);
    const quint64 paints = data->paintCount();
    // As a data grid the rows keep their order. The sort still stores direction 1, raises
    // SortComplete and paints.
    data->Sort(0);
    EXPECT_EQ(column(*data, 0), (QStringList{"a", "b"}));
    EXPECT_EQ(data->model().column(0).sortOrder, 1);
    EXPECT_EQ(dataComplete.count(), 1);
    EXPECT_GT(data->paintCount(), paints);
}

TEST(Grid, ClearResetsTheCurrentCellWithoutEvents)
{
    auto grid = makeGrid({"a", "b"}, {"1", "2", "3"});
    grid->setRow(1);
    grid->setCol(1);
    grid->Sort(0);
    // The log is attached after the setup, so only the events of Clear are counted.
    EventLog log(*grid);
    grid->Clear();
    EXPECT_EQ(grid->row(), -1);
    EXPECT_EQ(grid->Col(), -1);
    EXPECT_EQ(grid->ItemCount(), 0);
    // After Clear, Cols reads 1 even though two columns were added, and no event is raised at all.
    EXPECT_EQ(grid->Cols(), 1);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST(Grid, RemoveItemMovesTheCurrentRowAndRaisesItsEvents)
{
    struct Case
    {
        const char *name;
        bool multiSelect;
        int rows;
        int current;
        int selected;
        int remove;
        QStringList events;
        int currentAfter;
        int selectedAfter; // position of the selected row afterwards, -1 none
    };
    // Each case sets multi-select, the row count, the current row and the selected row (-1 for
    // none), then removes one row. It expects the events in order, the current row afterwards and
    // the selected position. Removing the current last row of three moves the current row to 1 and
    // raises RowColChanged first. Removing a selected row in single mode selects the row that
    // takes its place, with no SelectionChanged. In multi mode it clears the selection and raises
    // SelectionChanged.
    const Case cases[] = {
        {"only row", false, 1, 0, 0, 0, {"ItemCountChanged"}, -1, -1},
        {"last row current", false, 3, 2, -1, 2, {"RowColChanged", "ItemCountChanged"}, 1, -1},
        {"above the current row", false, 3, 2, -1, 0, {"ItemCountChanged"}, 2, -1},
        // Not the last row shown: the current row keeps its number, now the last row.
        {"second-to-last row current", false, 3, 1, -1, 1, {"ItemCountChanged"}, 1, -1},
        {"last row, no current row", false, 3, -1, -1, 2, {"ItemCountChanged"}, -1, -1},
        {"selected, single", false, 3, -1, 1, 1, {"ItemCountChanged"}, -1, 1},
        {"selected last, single", false, 3, -1, 2, 2, {"ItemCountChanged"}, -1, 1},
        {"selected, multi", true, 3, -1, 1, 1, {"SelectionChanged", "ItemCountChanged"}, -1, -1},
    };
    for (const Case &c : cases) {
        auto grid = makeGrid({"a"});
        grid->setMultiSelect(c.multiSelect);
        for (int i = 0; i < c.rows; ++i)
            grid->AddItem(QString::number(i));
        if (c.current >= 0)
            grid->setRow(c.current);
        if (c.selected >= 0)
            grid->setItemSelected(c.selected, true);
        // The log is attached after setup, so only the events of RemoveItem are compared.
        EventLog log(*grid);
        grid->RemoveItem(c.remove);
        EXPECT_EQ(log.events, c.events) << c.name;
        EXPECT_EQ(grid->row(), c.currentAfter) << c.name;
        // Keeps the last selected position. Each case leaves at most one row selected, so that
        // position is the only one.
        int selected = -1;
        for (int p = 0; p < grid->ItemCount(); ++p) {
            if (grid->ItemSelected(p))
                selected = p;
        }
        EXPECT_EQ(selected, c.selectedAfter) << c.name;
    }
}

TEST(Grid, DeleteSelectionRemovesTheRowsSelectedWhenCalled)
{
    // Multi-select: rows 1 and 3 of five.
    auto grid = makeGrid({"a"}, {"0", "1", "2", "3", "4"});
    grid->setMultiSelect(true);
    grid->setItemSelected(1, true);
    grid->setItemSelected(3, true);
    EventLog log(*grid);
    // Rows 1 and 3 go and the rest close up to 0, 2, 4.
    grid->deleteSelection();
    EXPECT_EQ(column(*grid, 0), (QStringList{"0", "2", "4"}));
    // Each removed row raises one ItemCountChanged. SelectionChanged comes three times, and the
    // last event of all is a SelectionChanged.
    EXPECT_EQ(log.events.count("SelectionChanged"), 3);
    EXPECT_EQ(log.events.count("ItemCountChanged"), 2);
    EXPECT_EQ(log.events.last(), QStringLiteral("SelectionChanged"));
    EXPECT_EQ(grid->SelectedCount(), 0);
    // The vertical scroll value is back at 0 after the removal.
    EXPECT_EQ(grid->VScrollValue().toInt(), 0);
    // The new row lands at position 3, where a removed row's data could linger. It must carry no
    // selection and no tag.
    grid->AddItem(QStringLiteral("new"));
    EXPECT_FALSE(grid->ItemSelected(3));
    EXPECT_EQ(grid->ItemTag(3), QString());

    // Nothing selected: nothing happens.
    EventLog quiet(*grid);
    // With nothing selected there is nothing to remove and no event is raised.
    grid->deleteSelection();
    EXPECT_TRUE(quiet.events.isEmpty());

    // Single selection: only the selected row goes, its successor is selected.
    auto single = makeGrid({"a"}, {"0", "1", "2", "3"});
    single->setItemSelected(1, true);
    single->deleteSelection();
    EXPECT_EQ(column(*single, 0), (QStringList{"0", "2", "3"}));
    // In single selection "2" slides into position 1 and becomes the selected row, so one row
    // stays selected.
    EXPECT_TRUE(single->ItemSelected(1));
    EXPECT_EQ(single->SelectedCount(), 1);

    // Everything selected: the grid ends as after Clear.
    auto all = makeGrid({"a"}, {"0", "1"});
    all->setMultiSelect(true);
    all->setItemSelected(0, true);
    all->setItemSelected(1, true);
    all->setRow(1);
    // The current row is among the removed rows, so the current row becomes -1, as after Clear.
    all->deleteSelection();
    EXPECT_EQ(all->ItemCount(), 0);
    EXPECT_EQ(all->row(), -1);
}

TEST(Grid, FormatStringBuildsTheColumns)
{
    Grid grid;
    // The text is split at "|" into headings. A leading "^" centres a column, ">" aligns it right,
    // and no prefix leaves alignment 0.
    grid.setFormatString(QStringLiteral("^Name|>Size|Type"));
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.ColHeading(0), QStringLiteral("Name"));
    EXPECT_EQ(grid.ColAlignment(0), Grid::gdAlignCenterCenter);
    EXPECT_EQ(grid.ColHeading(1), QStringLiteral("Size"));
    EXPECT_EQ(grid.ColAlignment(1), Grid::gdAlignRightCenter);
    EXPECT_EQ(grid.ColHeading(2), QStringLiteral("Type"));
    EXPECT_EQ(grid.ColAlignment(2), 0);
    // Asking about a column past the last reads false and raises no error.
    EXPECT_FALSE(grid.ColVisible(3));
    for (int c = 0; c < 3; ++c) {
        // Worked width: 1000 twips at 15 twips a pixel is 66.67, which rounds to 67 pixels.
        EXPECT_EQ(grid.ColWidth(c), 1000.0f);
        EXPECT_EQ(grid.model().column(c).widthPx, 67);
    }
    // The getter rebuilds the text with its alignment prefixes, so it matches what was set.
    EXPECT_EQ(grid.FormatString(), QStringLiteral("^Name|>Size|Type"));

    // Fewer parts change only the first columns.
    grid.setFormatString(QStringLiteral("<Left"));
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.ColHeading(0), QStringLiteral("Left"));
    EXPECT_EQ(grid.ColHeading(1), QStringLiteral("Size"));

    // "|" alone: two empty headings; "^" alone: an empty, centred one.
    Grid bars;
    bars.setFormatString(QStringLiteral("|^"));
    EXPECT_EQ(bars.ColHeading(0), QString());
    EXPECT_EQ(bars.ColHeading(1), QString());
    EXPECT_EQ(bars.ColAlignment(1), Grid::gdAlignCenterCenter);

    // An empty text: no rows, one blank column.
    grid.AddItem(QStringLiteral("row"));
    // An empty format text also removes the rows, and Cols reads 0.
    grid.setFormatString(QString());
    EXPECT_EQ(grid.ItemCount(), 0);
    EXPECT_EQ(grid.Cols(), 0);
    // Slot 0 looks free again (alignment 0): AddColumn writes into it.
    Grid plain;
    plain.setFormatString(QStringLiteral("First|Second"));
    EXPECT_EQ(plain.AddColumn(QStringLiteral("again")), 0);
}

TEST(Grid, RedrawOffOwesOnePaint)
{
    auto grid = makeGrid({"a"}, {"1"});
    // Drawing is switched off before any of the puts below.
    grid->setRedraw(false);
    const quint64 paints = grid->paintCount();
    grid->setCheckBoxes(true);
    grid->setDisplayEllipsis(false);
    grid->setBackColorSel(0xFF);
    grid->setBackColorBkg(0x00FF00);
    grid->AddItem(QStringLiteral("2"));
    grid->setCellText(0, 0, QStringLiteral("x"));
    // No paint happened while Redraw was off, whatever changed.
    EXPECT_EQ(grid->paintCount(), paints);
    grid->setRedraw(true);
    // Turning drawing back on paints exactly once, however many changes are owed.
    EXPECT_EQ(grid->paintCount(), paints + 1);
    // Theme puts paint even while drawing is off.
    grid->setRedraw(false);
    grid->setThemeColor(Grid::gdTCVista);
    // The theme put added the second paint while drawing was off.
    EXPECT_EQ(grid->paintCount(), paints + 2);
}

TEST(Grid, PropertyPutsTellTheHostTheirNames)
{
    Grid grid;
    QStringList names;
    // propertyChanged carries the name of the put property. The test records those names in order.
    QObject::connect(&grid, &Control::propertyChanged, &grid, [&](const QString &name) { names << name; });
    grid.setCheckBoxes(true);
    grid.setColumnSort(true);
    grid.setOLEDropMode(1);
    grid.setImageList(nullptr);
    grid.setRedraw(true);
    grid.setAsDataGrid(false);
    // Only these three puts report their names. ColumnSort, OLEDropMode and ImageList raise none.
    EXPECT_EQ(names, (QStringList{"CheckBoxes", "Redraw", "AsDataGrid"}));
    grid.setCacheIncrement(-5);
    // A negative increment is raised to 1, while 0 is kept as given.
    EXPECT_EQ(grid.CacheIncrement(), 1);
    grid.setCacheIncrement(0);
    EXPECT_EQ(grid.CacheIncrement(), 0);
}

TEST(Grid, MessageCallbackRaisesWhatItsMessagesSay)
{
    Grid grid;
    QStringList events;
    QObject::connect(&grid, &Grid::MouseEnter, &grid, [&] { events << "MouseEnter"; });
    QObject::connect(&grid, &Grid::MouseLeave, &grid, [&] { events << "MouseLeave"; });
    QObject::connect(&grid, &Grid::ThemeChanged, &grid, [&] { events << "ThemeChanged"; });
    bool handled = false;
    qint32 result = 7;
    qint32 window = 0;
    qint32 wParam = 0;
    qint32 lParam = 0;
    // Five messages go through the callback. The first raises MouseEnter, the repeat of it raises
    // nothing more, the next two raise MouseLeave and ThemeChanged, and the last raises none.
    for (qint32 message : {0x200, 0x200, 0x2A3, 0x31A, 0x20A}) {
        grid.zSubclass_Proc(true, handled, result, window, message, wParam, lParam);
    }
    EXPECT_EQ(events, (QStringList{"MouseEnter", "MouseLeave", "ThemeChanged"}));
    // The callback leaves handled false and result as it was passed.
    EXPECT_FALSE(handled);
    EXPECT_EQ(result, 7);
}

TEST(Grid, MultiSelectOffClearsEverySelection)
{
    auto grid = makeGrid({"a"}, {"1", "2", "3"});
    grid->setItemSelected(0, true);
    // Without multi-select, setItemSelected does not clear other rows, so both stay selected.
    grid->setItemSelected(2, true); // single selection: both stay
    EXPECT_EQ(grid->SelectedCount(), 2);
    grid->setMultiSelect(true);
    EXPECT_EQ(grid->SelectedCount(), 2);
    grid->setMultiSelect(false);
    // Turning multi-select off clears every selection, not only the extra ones.
    EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST(Grid, EachThemeSetsItsColourPreset)
{
    struct Case
    {
        qint32 theme;
        OleColor backColorSel, foreColorSel, focusRectColor, gridColor, alternatingColor;
    };
    const Case cases[] = {
        {1, 0x8000000D, 0x8000000E, 0x00FFFF, 0xC0C0C0, 0xF9F5F1},
        {2, 0xF1D8C9, 0x9C613B, 0x9C613B, 0xEBEBEB, 0xF9F5F1},
        {3, 0x8FC5B5, 0xE1F9F7, 0x385D3F, 0x92C2B4, 0xD1F0E9},
        {4, 0xBFB4B2, 0xF8F5F5, 0x9C9B91, 0xEBEBEB, 0xF8F5F5},
        {5, 0xF1D8C9, 0x9C613B, 0x9C613B, 0xEDEDED, 0xFDFAF5},
    };
    for (const Case &c : cases) {
        Grid grid;
        // Custom colours are set first so each theme can be seen to replace them.
        grid.setBackColor(0x111111);
        grid.setForeColor(0x222222);
        grid.setThemeColor(c.theme);
        // Every theme from 1 to 5 resets BackColor and ForeColor to the same pair and sets its own
        // five colours.
        EXPECT_EQ(grid.BackColor(), 0x80000005u) << c.theme;
        EXPECT_EQ(grid.ForeColor(), 0x80000008u) << c.theme;
        EXPECT_EQ(grid.BackColorSel(), c.backColorSel) << c.theme;
        EXPECT_EQ(grid.ForeColorSel(), c.foreColorSel) << c.theme;
        EXPECT_EQ(grid.FocusRectColor(), c.focusRectColor) << c.theme;
        EXPECT_EQ(grid.GridColor(), c.gridColor) << c.theme;
        EXPECT_EQ(grid.AlternatingColor(), c.alternatingColor) << c.theme;
    }
    Grid custom;
    custom.setBackColorSel(0x123);
    custom.setThemeColor(0);
    // Themes 0 and 9 leave the custom selection colour as it was.
    custom.setThemeColor(9);
    EXPECT_EQ(custom.BackColorSel(), 0x123u);
}

TEST(Grid, ThemeStyleSetsTheBarSchemesAndCornerColour)
{
    struct Case
    {
        qint32 style;
        qint32 scheme;
        OleColor corner;
    };
    // Each style sets the same scheme on both scroll bars, together with a corner colour. Styles 0
    // to 3 share the corner colour, and so do 6 and 7.
    const Case cases[] = {{0, 4, 0xD8E9EC}, {1, 5, 0xD8E9EC}, {2, 0, 0xD8E9EC}, {3, 0, 0xD8E9EC}, {4, 1, 0xC0E6DF},
                          {5, 2, 0xE3DFE0}, {6, 3, 0xEFC3A5}, {7, 3, 0xEFC3A5}, {8, 3, 0xF0F0F0}};
    for (const Case &c : cases) {
        Grid grid;
        grid.setThemeStyle(c.style);
        EXPECT_EQ(grid.vScrollColorScheme(), c.scheme) << c.style;
        EXPECT_EQ(grid.hScrollColorScheme(), c.scheme) << c.style;
        EXPECT_EQ(grid.cornerBoxColor(), c.corner) << c.style;
    }
    Grid outside;
    outside.setThemeStyle(4);
    // 42 is no style, so the schemes from style 4 stay.
    outside.setThemeStyle(42);
    EXPECT_EQ(outside.vScrollColorScheme(), 1);
    EXPECT_EQ(outside.hScrollColorScheme(), 1);
}

TEST(Grid, PropertyBagOfANewControlHoldsOnlyTheBarColour)
{
    Ambient ambient;
    ambient.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr, ambient));
    PropertyBag bag;
    grid->writeProperties(bag);
    // A fresh control writes only ProgressBarColor, so each other property is left out while it
    // holds its default.
    EXPECT_EQ(bag.keys(), QStringList{"ProgressBarColor"});
    EXPECT_EQ(bag.read<OleColor>(QStringLiteral("ProgressBarColor"), 0), 0x00C000u);
    // The class knows 45 bag keys in all.
    EXPECT_EQ(Grid::staticClassInfo().bagKeys.size(), 45u);
}

TEST(Grid, PropertyBagReadsBackWhatWasWritten)
{
    Ambient ambient;
    ambient.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr, ambient));
    grid->setCheckBoxes(true);
    grid->setMultiSelect(true);
    grid->setRowHeightMin(330);
    grid->setBackColorSel(0xABCDEF);
    grid->setOLEDropMode(1);
    grid->setFormatString(QStringLiteral("^A|B"));
    grid->setGridFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    PropertyBag bag;
    grid->writeProperties(bag);
    // The check box key is written as "Checkboxes", so a reader must use that spelling.
    EXPECT_TRUE(bag.contains(QStringLiteral("Checkboxes")));
    EXPECT_FALSE(bag.contains(QStringLiteral("CheckBoxes")));
    // Font is the first key written.
    EXPECT_EQ(bag.keys().first(), QStringLiteral("Font"));

    // Passing the bag makes the factory read it into the new control.
    std::unique_ptr<Grid> loaded(createControl<Grid>(nullptr, ambient, &bag));
    EXPECT_TRUE(loaded->CheckBoxes());
    EXPECT_TRUE(loaded->MultiSelect());
    EXPECT_EQ(loaded->RowHeightMin(), 330);
    EXPECT_EQ(loaded->BackColorSel(), 0xABCDEFu);
    EXPECT_EQ(loaded->OLEDropMode(), 1);
    // OLEDropMode 1 read from the bag also turns on acceptDrops.
    EXPECT_TRUE(loaded->acceptDrops());
    EXPECT_EQ(loaded->Cols(), 2);
    EXPECT_EQ(loaded->ColHeading(1), QStringLiteral("B"));
    EXPECT_EQ(loaded->font().pointSize(), 12);
    EXPECT_EQ(loaded->ProgressBarColor(), 0x00C000u);
    PropertyBag again;
    loaded->writeProperties(again);
    // Writing the loaded control gives the same entries, so reading and writing agree on every
    // key.
    EXPECT_EQ(again.entries(), bag.entries());
}

TEST(Grid, BagWithoutKeysReadsTheDefaultsAndThemeRunsAfterTheKeys)
{
    PropertyBag empty;
    Ambient ambient;
    std::unique_ptr<Grid> grid(createControl<Grid>(nullptr, ambient, &empty));
    // A missing key reads 0x8080FF, not the 0x00C000 a fresh control writes, so bag defaults
    // differ from construction defaults.
    EXPECT_EQ(grid->ProgressBarColor(), 0x8080FFu);
    EXPECT_TRUE(grid->AlternatingColors());
    EXPECT_EQ(grid->ThemeStyle(), 2);
    EXPECT_EQ(grid->CacheIncrement(), 10);
    EXPECT_TRUE(grid->Redraw());

    // ThemeColor 5 is applied after the BackColor key and resets BackColor.
    PropertyBag themed{{QStringLiteral("ThemeColor"), 5}, {QStringLiteral("BackColor"), quint32(0x123456)}};
    std::unique_ptr<Grid> vista(createControl<Grid>(nullptr, ambient, &themed));
    EXPECT_EQ(vista->BackColor(), 0x80000005u);
    // Theme 0 leaves the BackColor read from the bag as it is.
    PropertyBag custom{{QStringLiteral("ThemeColor"), 0}, {QStringLiteral("BackColor"), quint32(0x123456)}};
    std::unique_ptr<Grid> kept(createControl<Grid>(nullptr, ambient, &custom));
    EXPECT_EQ(kept->BackColor(), 0x123456u);
}

namespace {

// An image list as the grid asks it: pictures by key and number.
class KeyedImages : public QObject
{
    Q_OBJECT
public:
    // Only "folder" maps to index 2, and any other key gives 0. imageKey is the inverse for 2
    // only. Q_INVOKABLE makes both reachable through Qt's meta-object system.
    Q_INVOKABLE int imageIndex(const QString &key) const { return key == QLatin1String("folder") ? 2 : 0; }
    Q_INVOKABLE QString imageKey(int index) const { return index == 2 ? QStringLiteral("folder") : QString(); }
};

} // namespace

TEST(Grid, ItemImageTakesNumbersOrKeysOfTheImageList)
{
    auto grid = makeGrid({"a"}, {"x"});
    grid->setItemImage(0, 3);
    EXPECT_EQ(grid->ItemImage(0).toInt(), 3);
    // A numeric text counts as the number 3.
    grid->setItemImage(0, QStringLiteral("3"));
    EXPECT_EQ(grid->ItemImage(0).toInt(), 3);
    // A key without an image list, or a number beyond 32 bits: 0, no error.
    grid->setItemImage(0, QStringLiteral("folder"));
    EXPECT_EQ(grid->ItemImage(0).toInt(), 0);
    grid->setItemImage(0, 1e12);
    EXPECT_EQ(grid->ItemImage(0).toInt(), 0);

    KeyedImages images;
    grid->setImageList(&images);
    grid->setItemImage(0, QStringLiteral("folder"));
    // A key is stored as the negative of its index: "folder" gives 2 and is kept as -2.
    EXPECT_EQ(grid->model().rowAt(0).image, -2);
    // Reading back gives the key, not the number.
    EXPECT_EQ(grid->ItemImage(0).toString(), QStringLiteral("folder"));
    grid->setItemImage(0, QStringLiteral("nothing"));
    // An unknown key resolves to index 0 and reads 0.
    EXPECT_EQ(grid->ItemImage(0).toInt(), 0);
    // Row 1 does not exist.
    EXPECT_EQ(errorOf([&] { grid->ItemImage(1); }), ErrSubscript);
    // The list goes away: reading a key back fails.
    grid->setItemImage(0, QStringLiteral("folder"));
    grid->setImageList(nullptr);
    // Without the list the stored key cannot be resolved, so the read raises an error.
    EXPECT_NE(errorOf([&] { grid->ItemImage(0); }), 0);
}

#include "test_grid.moc"
