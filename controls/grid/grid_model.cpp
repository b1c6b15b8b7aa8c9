// Grid: the data model GridModel, its columns, rows, cells and shared colour
// pairs.

#include "tessellink/error.h"
#include "tessellink/gridmodel.h"

#include <algorithm>

namespace tessellink {

namespace {
// Pair indexes are 16-bit: the table never reaches past this index.
constexpr int kMaxPairIndex = 32767;
// When no pair is free, the pair table grows by this many entries at once.
constexpr int kPairGrowth = 10;
} // namespace

void SetFlagBits(qint16 &flags, qint32 mask, bool value)
{
    // Mask bits above the low 16 are lost when the word is narrowed back.
    const qint32 word = value ? (qint32(flags) | mask) : (qint32(flags) & ~mask);
    flags = qint16(word);
}

GridModel::GridModel()
{
    m_columns.resize(1);
    clear();
}

void GridModel::setCols(int n)
{
    if (n < 0)
        throw Error(ErrSubscript);
    // n + 1 records are made, each reset to defaults, so col 0 plus n more.
    m_columns.assign(size_t(n) + 1, GridColumn{});
}

GridColumn &GridModel::column(int col)
{
    if (!hasColumn(col))
        throw Error(ErrSubscript);
    return m_columns[size_t(col)];
}

const GridColumn &GridModel::column(int col) const
{
    if (!hasColumn(col))
        throw Error(ErrSubscript);
    return m_columns[size_t(col)];
}

int GridModel::addColumn(const GridColumn &record)
{
    // Record 0 counts as free while its alignment is 0, as on a new table.
    if (m_columns.front().alignment == 0) {
        GridColumn &first = m_columns.front();
        const GridColumn kept = first;
        first = record;
        // Only layout data is taken from the record. The bound control, move control, left offset
        // and tag of record 0 are kept, while appended columns start with them cleared.
        first.boundControl = kept.boundControl;
        first.moveControl = kept.moveControl;
        first.leftPx = kept.leftPx;
        first.tag = kept.tag;
        return 0;
    }
    GridColumn added = record;
    added.boundControl = nullptr;
    added.moveControl = 0;
    added.leftPx = 0;
    added.tag.clear();
    m_columns.push_back(added);
    return int(m_columns.size()) - 1;
}

GridRow &GridModel::rowAt(int pos)
{
    if (!hasPosition(pos))
        throw Error(ErrSubscript);
    // A display position maps through m_displayOrder to a storage slot, and positions and slots
    // differ once rows are inserted or removed.
    return m_rows[size_t(m_displayOrder[size_t(pos)])];
}

const GridRow &GridModel::rowAt(int pos) const
{
    if (!hasPosition(pos))
        throw Error(ErrSubscript);
    return m_rows[size_t(m_displayOrder[size_t(pos)])];
}

GridCell *GridModel::cellAt(int pos, int col)
{
    // Unlike rowAt, this returns null instead of throwing. A row may hold fewer cells than there
    // are columns.
    if (!hasPosition(pos) || col < 0)
        return nullptr;
    GridRow &row = m_rows[size_t(m_displayOrder[size_t(pos)])];
    if (col >= int(row.cells.size()))
        return nullptr;
    return &row.cells[size_t(col)];
}

const GridCell *GridModel::cellAt(int pos, int col) const
{
    return const_cast<GridModel *>(this)->cellAt(pos, col);
}

GridCell &GridModel::checkedCell(int pos, int col)
{
    GridCell *cell = cellAt(pos, col);
    if (!cell)
        throw Error(ErrSubscript);
    return *cell;
}

int GridModel::addItem(const QString &item, int index, bool checked, int heightPx, OleColor backColor,
                       OleColor foreColor)
{
    // A new row always takes the slot after the last one. Storage grows by the cache increment
    // plus one; for example, last row 9 in size 10 with increment 5 gives size 16.
    const int slotNo = m_lastRow + 1;
    if (slotNo >= int(m_rows.size())) {
        const size_t size = size_t(slotNo) + size_t(std::max(m_cacheIncrement, 0)) + 1;
        m_rows.resize(size);
        m_displayOrder.resize(size, 0);
    }
    m_lastRow = slotNo;

    int pos;
    // An index of 0 or less, or one at or past the end, appends the row. Otherwise the display
    // entries from the index shift down by one.
    if (index <= 0 || index >= m_lastRow) {
        m_displayOrder[size_t(m_lastRow)] = slotNo;
        pos = m_lastRow;
    } else {
        std::move_backward(m_displayOrder.begin() + index, m_displayOrder.begin() + m_lastRow,
                           m_displayOrder.begin() + m_lastRow + 1);
        m_displayOrder[size_t(index)] = slotNo;
        pos = index;
    }

    GridRow &row = m_rows[size_t(slotNo)];
    row = GridRow{};
    row.heightPx = heightPx;
    row.cells.resize(m_columns.size());
    try {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            row.cells[c].alignment = m_columns[c].alignment;
            // Pair -1 means no old pair, so the two calls give each cell the pair (backColor,
            // foreColor).
            row.cells[c].colorPair = -1;
            setCellColors(slotNo, int(c), ColorKindBack, backColor, backColor, foreColor);
            setCellColors(slotNo, int(c), ColorKindFore, foreColor, backColor, foreColor);
        }
    } catch (...) {
        // No pair left: the row is not added.
        releasePairs(row);
        // The row's slot is reset and the display shift is undone before the error is rethrown.
        row = GridRow{};
        if (pos != m_lastRow)
            std::move(m_displayOrder.begin() + pos + 1, m_displayOrder.begin() + m_lastRow + 1,
                      m_displayOrder.begin() + pos);
        m_displayOrder[size_t(m_lastRow)] = 0;
        --m_lastRow;
        throw;
    }

    // Tab-separated fields fill the columns in order. For example, "a\tb" over three columns gives
    // "a", "b" and "", and fields past the last column are dropped.
    if (m_columns.size() > 1) {
        qsizetype start = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const qsizetype tab = item.indexOf(QLatin1Char('\t'), start);
            row.cells[c].text = item.mid(start, tab < 0 ? -1 : tab - start);
            if (tab < 0)
                break;
            start = tab + 1;
        }
    } else {
        row.cells[0].text = item;
    }
    if (checked)
        SetFlagBits(row.flags, RowFlagChecked, true);
    return pos;
}

void GridModel::clear()
{
    // One empty slot, one display entry and pair 0 always remain, and m_lastRow -1 marks the grid
    // as empty.
    m_rows.assign(1, GridRow{});
    m_displayOrder.assign(1, 0);
    m_colorPairs.assign(1, ColorPair{});
    m_lastRow = -1;
    m_sortColumn = -1;
    m_subSortColumn = -1;
}

void GridModel::releasePairs(const GridRow &row)
{
    for (const GridCell &cell : row.cells) {
        // Cells without a valid pair are skipped.
        if (cell.colorPair >= 0 && size_t(cell.colorPair) < m_colorPairs.size())
            --m_colorPairs[size_t(cell.colorPair)].useCount;
    }
}

bool GridModel::removeAt(int pos)
{
    if (!hasPosition(pos))
        throw Error(ErrSubscript);
    const int r = m_displayOrder[size_t(pos)];
    GridRow &removed = m_rows[size_t(r)];
    const bool wasSelected = (removed.flags & RowFlagSelected) != 0;
    releasePairs(removed);

    // The slot is erased and the storage is padded back. Display entries that pointed past the
    // erased slot are then decremented.
    m_rows.erase(m_rows.begin() + r);
    m_rows.emplace_back();
    m_displayOrder.erase(m_displayOrder.begin() + pos);
    m_displayOrder.push_back(0);
    for (int k = 0; k < m_lastRow; ++k) {
        if (m_displayOrder[size_t(k)] > r)
            --m_displayOrder[size_t(k)];
    }
    --m_lastRow;
    if (m_lastRow < 0) {
        clear();
        return wasSelected;
    }
    // Storage shrinks only when the spare slots exceed the cache increment. For example, last row
    // 3, increment 5 and size 10 give 9 > 8, which resizes to 4.
    if (qint64(m_rows.size()) - 1 > qint64(m_lastRow) + m_cacheIncrement) {
        m_rows.resize(size_t(m_lastRow) + 1);
        m_displayOrder.resize(size_t(m_lastRow) + 1);
    }
    return wasSelected;
}

int GridModel::removeSelected()
{
    const size_t count = size_t(itemCount());
    // newSlot maps each old slot to its compacted slot, or to -1 when the row is removed. For
    // example, with slot 1 of 0..3 selected it holds 0, -1, 1, 2.
    std::vector<qint32> newSlot(count, -1);
    int removed = 0;
    for (size_t s = 0; s < count; ++s) {
        if (m_rows[s].flags & RowFlagSelected) {
            releasePairs(m_rows[s]);
            ++removed;
        } else {
            newSlot[s] = qint32(s) - removed;
        }
    }
    if (removed == 0)
        return 0;
    if (size_t(removed) == count) {
        clear();
        return removed;
    }

    size_t out = 0;
    // Rows keep their relative order, and the display order is rebuilt through newSlot with
    // removed rows skipped.
    for (size_t s = 0; s < count; ++s) {
        if (newSlot[s] >= 0) {
            if (out != s)
                m_rows[out] = std::move(m_rows[s]);
            ++out;
        }
    }
    for (size_t s = out; s < m_rows.size(); ++s)
        m_rows[s] = GridRow{};
    size_t pos = 0;
    for (size_t p = 0; p < count; ++p) {
        const qint32 mapped = newSlot[size_t(m_displayOrder[p])];
        if (mapped >= 0)
            m_displayOrder[pos++] = mapped;
    }
    std::fill(m_displayOrder.begin() + qsizetype(pos), m_displayOrder.end(), 0);
    m_lastRow = int(out) - 1;
    if (qint64(m_rows.size()) - 1 > qint64(m_lastRow) + m_cacheIncrement) {
        m_rows.resize(size_t(m_lastRow) + 1);
        m_displayOrder.resize(size_t(m_lastRow) + 1);
    }
    return removed;
}

int GridModel::checkedCount() const
{
    int n = 0;
    // Counting runs over storage slots, so display order does not matter.
    for (int s = 0; s <= m_lastRow; ++s) {
        if (m_rows[size_t(s)].flags & RowFlagChecked)
            ++n;
    }
    return n;
}

int GridModel::selectedCount() const
{
    int n = 0;
    for (int s = 0; s <= m_lastRow; ++s) {
        if (m_rows[size_t(s)].flags & RowFlagSelected)
            ++n;
    }
    return n;
}

void GridModel::setCellColors(int slotNo, int col, int kind, OleColor colour, OleColor gridBack, OleColor gridFore)
{
    if (slotNo < 0 || slotNo >= int(m_rows.size()))
        throw Error(ErrSubscript);
    GridRow &row = m_rows[size_t(slotNo)];
    if (col < 0 || col >= int(row.cells.size()))
        throw Error(ErrSubscript);
    GridCell &cell = row.cells[size_t(col)];
    const int old = cell.colorPair;
    // A cell's back and fore colours live in one shared pair. Changing one side keeps the other
    // from the cell's current pair, or from the grid colours when the cell has none.
    const bool hasOld = old >= 0 && size_t(old) < m_colorPairs.size();

    OleColor back;
    OleColor fore;
    if (kind == ColorKindBack) {
        back = colour;
        fore = hasOld ? m_colorPairs[size_t(old)].foreColor : gridFore;
    } else {
        back = hasOld ? m_colorPairs[size_t(old)].backColor : gridBack;
        fore = colour;
    }

    int taken = -1;
    int firstFree = -1;
    // A matching pair wins. Failing that, the grid reuses the first unused pair seen before any
    // match.
    for (size_t i = 0; i < m_colorPairs.size(); ++i) {
        const ColorPair &pair = m_colorPairs[i];
        if (pair.backColor == back && pair.foreColor == fore) {
            taken = int(i);
            break;
        }
        if (firstFree < 0 && pair.useCount == 0)
            firstFree = int(i);
    }
    if (taken < 0) {
        if (firstFree >= 0) {
            taken = firstFree;
        } else {
            const int index = int(m_colorPairs.size());
            // For example, with 3 entries and none free, index 3 grows the table to 13. Growth
            // throws when the last new index would pass 32767.
            if (index + kPairGrowth - 1 > kMaxPairIndex)
                throw Error(ErrOverflow);
            m_colorPairs.resize(size_t(index + kPairGrowth));
            taken = index;
        }
        m_colorPairs[size_t(taken)].backColor = back;
        m_colorPairs[size_t(taken)].foreColor = fore;
    }
    // Use counts move only when the pair changes, so repeating the same colour leaves them as they
    // are.
    if (taken != old) {
        ++m_colorPairs[size_t(taken)].useCount;
        if (hasOld)
            --m_colorPairs[size_t(old)].useCount;
    }
    cell.colorPair = qint16(taken);
}

} // namespace tessellink
