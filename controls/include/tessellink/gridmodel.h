// GridModel: the grid's data, its display order and its sort, without widgets.

#pragma once

// The grid's data: columns, rows, cells, shared colour pairs, the display
// order and the sort engine. No widgets: the Grid control owns one model and
// raises the events; the model only keeps the tables consistent.
//
// Rows live in slots in the order they were added; `displayOrder` maps a
// display position to its slot. Members that take a "pos" take a display
// position, members that take a "slot" a slot number.

#include "tessellink/colors.h"
#include "tessellink/tessellink.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace tessellink {

// Bits of a row's flag word.
enum GridRowFlag : qint16 {
    RowFlagChecked = 2,
    RowFlagSelected = 4,
};

// Bits of a cell's flag word (in a progress-bar column the word holds the
// progress value 0..100 instead).
enum GridCellFlag : qint16 {
    CellFlagChecked = 2,
    CellFlagBold = 8,
    CellFlagItalic = 16,
    CellFlagUnderline = 32,
};

// Column data types (the grid's gdDataTypeEnum).
enum GridDataType : qint16 {
    DataTypeString = 0,
    DataTypeNumeric = 1,
    DataTypeDate = 2,
    DataTypeBoolean = 3,
    DataTypeProgressBar = 4,
    DataTypeCustom = 5,
};

// ORs `mask` into the 16-bit flag word, or clears it.
TESSELLINK_EXPORT void SetFlagBits(qint16 &flags, qint32 mask, bool value);

struct GridColumn
{
    QPointer<QObject> boundControl;
    float width = 0; // in the grid's ScaleUnits
    qint16 alignment = 0;
    qint32 sortOrder = 0;
    qint16 dataType = 0;
    qint32 widthPx = 0;
    qint32 leftPx = 0;
    qint16 moveControl = 0;
    bool visible = false;
    QString heading;
    QString format;
    QString tag;
    qint16 image = 0;
    qint32 sortField = 0; // -1: the column's own texts (a blank record holds 0)
    // Whether the painter reads the texts "<TRUE>", "<FALSE>" and "<n>" of
    // this column's cells as a check box or image n. Off unless the host
    // turns it on: texts from outside (file names) are shown as they are.
    bool markup = false;
};

struct GridCell
{
    qint16 alignment = 0;
    qint16 colorPair = -1;
    qint16 flags = 0;
    QString text;
};

struct GridRow
{
    qint32 heightPx = 0;
    qint32 image = 0;
    qint32 itemData = 0;
    qint16 flags = 0;
    QString tag;
    std::vector<GridCell> cells;
};

struct ColorPair
{
    OleColor backColor = 0;
    OleColor foreColor = 0;
    // Wider than the pair index: one pair is commonly shared by far more
    // than 32,767 cells.
    qint32 useCount = 0;
};

// Which colour of a cell SetCellColors sets.
enum ColorKind : int {
    ColorKindBack = 2,
    ColorKindFore = 4,
};

class TESSELLINK_EXPORT GridModel
{
public:
    // Asked once per comparison of a custom sort: whether the row whose
    // text is `value1` goes before the pivot row (text `value2`). Both are
    // the cells' own texts.
    using CustomCompare = std::function<bool(bool ascending, qint32 col, QString &value1, QString &value2)>;

    GridModel();

    // --- Columns ---------------------------------------------------------
    const std::vector<GridColumn> &columns() const { return m_columns; }
    // The highest column index (one blank record exists from the start).
    int cols() const { return int(m_columns.size()) - 1; }
    // Replaces the table by n + 1 blank records; n below 0 raises Error 9.
    void setCols(int n);
    bool hasColumn(int col) const { return col >= 0 && col < int(m_columns.size()); }
    // The record of `col`; Error 9 for an index outside the table.
    GridColumn &column(int col);
    const GridColumn &column(int col) const;
    // Fills record 0 while its alignment is 0, else appends; returns the
    // index. The caller gives the record's fields.
    int addColumn(const GridColumn &record);

    // --- Rows ------------------------------------------------------------
    int itemCount() const { return m_lastRow + 1; }
    int lastRow() const { return m_lastRow; }
    // Number of row slots, spare ones included.
    int slotCount() const { return int(m_rows.size()); }
    bool hasPosition(int pos) const { return pos >= 0 && pos <= m_lastRow; }
    // The slot shown at `pos` (unchecked: callers check hasPosition()).
    int slotAt(int pos) const { return m_displayOrder[size_t(pos)]; }
    const std::vector<qint32> &displayOrder() const { return m_displayOrder; }
    GridRow &slot(int slot) { return m_rows[size_t(slot)]; }
    const GridRow &slot(int slot) const { return m_rows[size_t(slot)]; }
    // The row at display position `pos`; Error 9 outside 0..lastRow.
    GridRow &rowAt(int pos);
    const GridRow &rowAt(int pos) const;
    // The cell at (pos, col), or nullptr when the row or the cell does not
    // exist (a column added after the row has no cell in it).
    GridCell *cellAt(int pos, int col);
    const GridCell *cellAt(int pos, int col) const;
    // As cellAt, raising Error 9 instead of giving nullptr.
    GridCell &checkedCell(int pos, int col);

    qint32 cacheIncrement() const { return m_cacheIncrement; }
    void setCacheIncrement(qint32 n) { m_cacheIncrement = n; }

    // Adds a row of `heightPx` with the grid's colours and the texts of
    // `item` (TAB-separated when there is more than one column record);
    // `index` between 1 and the new last row inserts there, anything else
    // appends. Returns the display position.
    int addItem(const QString &item, int index, bool checked, int heightPx, OleColor backColor, OleColor foreColor);
    // One empty slot, no rows, one colour pair (0, 0, unused); sort columns
    // reset. Columns stay.
    void clear();

    // Removes the row at `pos` (checked: Error 9). Returns whether it was
    // selected.
    bool removeAt(int pos);
    // Removes every row whose selected flag is set, in one pass, keeping the
    // others in their display order. Returns how many were removed.
    int removeSelected();
    int checkedCount() const;
    int selectedCount() const;

    // --- Colour pairs ----------------------------------------------------
    const std::vector<ColorPair> &colorPairs() const { return m_colorPairs; }
    // Gives the cell of `slot`, `col` a new back (kind 2) or text (kind 4)
    // colour, sharing and counting the pairs; the other colour comes from
    // the cell's pair or, when it has none, from `gridBack` / `gridFore`.
    // Error 6 when a pair index above 32,767 would be needed; Error 9 for a
    // missing cell.
    void setCellColors(int slot, int col, int kind, OleColor colour, OleColor gridBack, OleColor gridFore);

    // --- Sorting ---------------------------------------------------------
    qint32 sortColumn() const { return m_sortColumn; }
    void setSortColumn(qint32 col) { m_sortColumn = col; }
    qint32 subSortColumn() const { return m_subSortColumn; }
    void setSubSortColumn(qint32 col) { m_subSortColumn = col; }

    // Orders the display positions lo..hi by the keys of column `col` in
    // `direction` (0: greatest first, anything else: smallest first), with
    // the key chosen by the column's data type. Error 9 for a column outside
    // the table or a row without that cell, Error 13 for a date column cell
    // that reads as no date; on an error the order is unchanged.
    void sortDispatch(int lo, int hi, int col, int direction, const CustomCompare &custom = {});
    // Orders every run of rows with equal texts in sortColumn by
    // subSortColumn in that column's direction.
    void subSortRuns(const CustomCompare &custom = {});

private:
    void sortByKeys(int lo, int hi, std::vector<double> &keys);
    void sortByCustom(int lo, int hi, int col, int direction, const CustomCompare &custom);
    void releasePairs(const GridRow &row);

    std::vector<GridColumn> m_columns;
    std::vector<GridRow> m_rows;
    std::vector<qint32> m_displayOrder;
    std::vector<ColorPair> m_colorPairs;
    int m_lastRow = -1;
    qint32 m_cacheIncrement = 10;
    qint32 m_sortColumn = -1;
    qint32 m_subSortColumn = -1;
};

// The leading number of a text as the numeric sort reads it: blanks, tabs
// and line feeds are skipped anywhere; a sign, digits with one "." and an
// exponent (E or D), or &H / &O whole numbers; 0 when none.
TESSELLINK_EXPORT double leadingNumber(const QString &text);

// A date and time text in the order of the default locale's short date
// (day, month, year as it puts them; also year first with four digits),
// optionally followed by a time (h:mm[:ss] [AM|PM]), or a time alone. Two
// digit years are 2000 + yy. Returns false for anything else.
TESSELLINK_EXPORT bool parseDateKey(const QString &text, double *value);

} // namespace tessellink
