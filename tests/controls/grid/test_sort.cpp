// The sort engine: the order of the plain quicksort, checked against a
// literal copy of it on many small grids, the key readers and the errors.

#include "tessellink/error.h"
#include "tessellink/gridmodel.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <cmath>
#include <random>

using namespace tessellink;
using controltest::errorOf;

namespace {

// The reference: the quicksort exactly as the grid has always sorted,
// recursive, comparing afresh at every step. `before(a, b)` tells whether
// the row of slot a goes before the pivot row of slot b.
struct Reference
{
    // Checks GridModel::sortDispatch against Reference, a literal recursive quicksort, comparing
    // the display orders the two leave on the same grids. The model never moves its slots: a sort
    // only permutes displayOrder, which cellAt reads by position and slot reads past. Random
    // rounds vary kind, direction, row count and number of distinct keys so that equal keys, where
    // quicksort's exact swaps decide the result, are common. Further tests pin down key reading by
    // leadingNumber and parseDateKey, sort fields, secondary sorting with subSortRuns, a host
    // comparison callback and the errors caught through errorOf.
    std::vector<qint32> order;
    // Takes slot numbers as held in order and is asked afresh for every pair.
    std::function<bool(qint32, qint32)> before;

    void sort(int lo, int hi)
    {
        // Ranges of zero or one row are done; hi below lo also covers an empty grid, sort(0, -1).
        if (hi <= lo)
            return;
        // The middle is rounded half to even: lo 0, hi 3 gives 1.5, floor 1 is odd so mid becomes
        // 2; lo 0, hi 5 gives 2.5 and mid stays 2.
        const double half = (lo + hi) / 2.0;
        int mid = int(std::floor(half));
        if (half - mid == 0.5 && mid % 2 != 0)
            ++mid;
        // The pivot is parked at lo, so the loop compares every other row against it.
        std::swap(order[size_t(lo)], order[size_t(mid)]);
        int last = lo;
        for (int i = lo + 1; i <= hi; ++i) {
            // Only rows strictly before the pivot move left; equal rows stay to its right, so an
            // all-equal range shrinks by one row per call.
            if (before(order[size_t(i)], order[size_t(lo)])) {
                ++last;
                std::swap(order[size_t(last)], order[size_t(i)]);
            }
        }
        // The pivot lands between the two parts, and neither recursion includes it again.
        std::swap(order[size_t(lo)], order[size_t(last)]);
        sort(lo, last - 1);
        sort(last + 1, hi);
    }
};

GridModel gridOf(int columns, qint16 dataType)
{
    GridModel model;
    for (int c = 0; c < columns; ++c) {
        GridColumn column;
        column.alignment = 4;
        column.dataType = dataType;
        column.sortField = -1;
        column.visible = true;
        model.addColumn(column);
    }
    return model;
}

QStringList texts(const GridModel &model, int col = 0)
{
    QStringList result;
    // cellAt takes a display position, so the list comes out in sorted order.
    for (int p = 0; p < model.itemCount(); ++p)
        result << model.cellAt(p, col)->text;
    return result;
}

} // namespace

TEST(GridSort, GivesTheReferenceOrderOnRandomGridsWithManyEqualKeys)
{
    // A fixed seed makes a failing round number reproduce the same grid.
    std::mt19937 random(20261214);
    const qint16 kinds[] = {DataTypeString, DataTypeNumeric, DataTypeBoolean};
    for (int round = 0; round < 2000; ++round) {
        // The kind cycles every round and the direction flips every three rounds, so all six
        // combinations recur.
        const qint16 kind = kinds[round % 3];
        const int direction = (round / 3) % 2;
        GridModel model = gridOf(1, kind);
        // Few distinct keys, or more than a short list of them.
        const int distinct = 1 + int(random() % (round % 5 == 0 ? 30u : 4u));
        const int rows = int(random() % (round % 5 == 0 ? 80u : 40u));
        for (int r = 0; r < rows; ++r) {
            const int value = int(random() % unsigned(distinct));
            // Numbers written in several ways, texts with case differences.
            QString text =
                kind == DataTypeNumeric
                    ? (random() % 2 ? QString::number(value) : QStringLiteral(" %1.0x").arg(value))
                    : QStringLiteral("prefix").left(round % 7) + QChar(value % 2 ? 'a' + value : 'A' + value);
            // Numbers come plain or as " N.0x", with a leading space and trailing junk; letters
            // are lower case for odd values and upper case for even ones, after a prefix of round
            // % 7 letters.
            model.addItem(text, 0, false, 16, 0, 0);
            if (kind == DataTypeBoolean)
                SetFlagBits(model.slot(r).cells[0].flags, CellFlagChecked, value % 2 == 1);
        }
        // Start from a shuffled order, as after earlier sorts.
        Reference reference;
        reference.order.assign(model.displayOrder().begin(), model.displayOrder().begin() + rows);
        // A first sort in the other direction leaves a start order unlike insertion order, and the
        // reference copies it from there.
        model.sortDispatch(0, rows - 1, 0, direction == 0 ? 1 : 0);
        reference.order.assign(model.displayOrder().begin(), model.displayOrder().begin() + rows);

        auto key = [&](qint32 slot) -> double {
            const GridCell &cell = model.slot(slot).cells[0];
            if (kind == DataTypeNumeric)
                return leadingNumber(cell.text);
            if (kind == DataTypeBoolean)
                return (cell.flags & CellFlagChecked) ? -1 : 0;
            return 0;
        };
        reference.before = [&](qint32 a, qint32 b) {
            const GridCell &x = model.slot(a).cells[0];
            const GridCell &y = model.slot(b).cells[0];
            if (kind == DataTypeString)
                return direction == 0 ? x.text > y.text : x.text < y.text;
            return direction == 0 ? key(a) > key(b) : key(a) < key(b);
        };
        // Both sort the same start order and must agree on the exact permutation, equal keys
        // included.
        reference.sort(0, rows - 1);
        model.sortDispatch(0, rows - 1, 0, direction);
        const std::vector<qint32> engine(model.displayOrder().begin(), model.displayOrder().begin() + rows);
        ASSERT_EQ(engine, reference.order) << "round " << round << " kind " << kind << " direction " << direction;
    }
}

TEST(GridSort, DirectionZeroPutsTheGreatestKeyFirst)
{
    struct Case
    {
        qint16 type;
        QStringList input;
        int direction;
        QStringList expected;
    };
    // "abc" reads as 0, "1 2" as 12 and "1,5" as 1, and &H10 and &O21 are 16 and 17, which gives
    // each expected order.
    const Case cases[] = {
        {DataTypeString, {"b", "a", "c"}, 0, {"c", "b", "a"}},
        {DataTypeString, {"b", "a", "c"}, 1, {"a", "b", "c"}},
        {DataTypeString, {"a", "B"}, 1, {"B", "a"}},
        {DataTypeString, {"ab", "", "a"}, 1, {"", "a", "ab"}},
        {DataTypeNumeric, {"10", "9", "abc"}, 1, {"abc", "9", "10"}},
        {DataTypeNumeric, {"1,5", "1 2", "3"}, 0, {"1 2", "3", "1,5"}},
        {DataTypeNumeric, {"&H10", "15", "&O21"}, 1, {"15", "&H10", "&O21"}},
        {DataTypeDate,
         {"02.01.2024", "01.02.2023", "31.12.23 23:59"},
         0,
         {"02.01.2024", "31.12.23 23:59", "01.02.2023"}},
    };
    // German day.month.year: "31.12.23" reads as 2023 and falls between the two other dates.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        GridModel model = gridOf(1, c.type);
        for (const QString &t : c.input)
            model.addItem(t, 0, false, 16, 0, 0);
        model.sortDispatch(0, model.lastRow(), 0, c.direction);
        EXPECT_EQ(texts(model), c.expected) << c.input.join(',').toStdString() << " direction " << c.direction;
        // Slots never move.
        for (int s = 0; s < model.itemCount(); ++s)
            EXPECT_EQ(model.slot(s).cells[0].text, c.input[s]);
    }
}

TEST(GridSort, CheckedFlagsSortUncheckedFirstWithDirectionZero)
{
    GridModel model = gridOf(1, DataTypeBoolean);
    for (int i = 0; i < 4; ++i) {
        model.addItem(QString::number(i), 0, false, 16, 0, 0);
        SetFlagBits(model.slot(i).cells[0].flags, CellFlagChecked, i % 2 == 0);
    }
    // Checked rows have key -1, so the two unchecked rows come first.
    model.sortDispatch(0, 3, 0, 0);
    for (int p = 0; p < 2; ++p)
        EXPECT_FALSE(model.cellAt(p, 0)->flags & CellFlagChecked);
    model.sortDispatch(0, 3, 0, 1);
    for (int p = 0; p < 2; ++p)
        EXPECT_TRUE(model.cellAt(p, 0)->flags & CellFlagChecked);
}

TEST(GridSort, ATextColumnSortsByTheTextsOfItsSortField)
{
    GridModel model = gridOf(2, DataTypeString);
    // Column 0 now sorts by column 1's texts "2", "3", "1", giving third, first, second.
    model.column(0).sortField = 1;
    model.addItem(QStringLiteral("first\t2"), 0, false, 16, 0, 0);
    model.addItem(QStringLiteral("second\t3"), 0, false, 16, 0, 0);
    model.addItem(QStringLiteral("third\t1"), 0, false, 16, 0, 0);
    model.sortDispatch(0, 2, 0, 1);
    EXPECT_EQ(texts(model), (QStringList{"third", "first", "second"}));
    // A numeric column ignores its sort field.
    model.column(0).dataType = DataTypeNumeric;
    model.column(1).dataType = DataTypeNumeric;
    model.column(1).sortField = 0;
    // Column 1 sorts numerically by its own numbers, greatest first, although its sortField names
    // column 0.
    model.sortDispatch(0, 2, 1, 0);
    EXPECT_EQ(texts(model, 1), (QStringList{"3", "2", "1"}));
}

TEST(GridSort, AnUnreadableDateFailsAndLeavesTheOrder)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    GridModel model = gridOf(1, DataTypeDate);
    for (const char *t : {"01/02/2024", "03/01/2024", "", "02/01/2024"})
        model.addItem(QString::fromLatin1(t), 0, false, 16, 0, 0);
    // The empty cell cannot be read as a date, so the sort raises ErrTypeMismatch and the order
    // stays as inserted.
    EXPECT_EQ(errorOf([&] { model.sortDispatch(0, 3, 0, 1); }), ErrTypeMismatch);
    EXPECT_EQ(texts(model), (QStringList{"01/02/2024", "03/01/2024", "", "02/01/2024"}));
    // Column 5 does not exist in a one-column grid.
    EXPECT_EQ(errorOf([&] { model.sortDispatch(0, 3, 5, 1); }), ErrSubscript);
}

TEST(GridSort, SecondaryColumnOrdersOnlyRunsOfEqualPrimaryTexts)
{
    GridModel model = gridOf(2, DataTypeString);
    for (const char *t : {"B\t1", "A\t5", "B\t3", "C\t0", "B\t2"})
        model.addItem(QString::fromLatin1(t), 0, false, 16, 0, 0);
    model.setSortColumn(0);
    model.setSubSortColumn(1);
    model.column(1).sortOrder = 0;
    model.sortDispatch(0, 4, 0, 1);
    // Only the three "B" rows are reordered, by column 1 with sortOrder 0, greatest first: 3, 2,
    // 1; "A" and "C" keep their places.
    model.subSortRuns();
    EXPECT_EQ(texts(model), (QStringList{"A", "B", "B", "B", "C"}));
    EXPECT_EQ(texts(model, 1), (QStringList{"5", "3", "2", "1", "0"}));

    GridModel two = gridOf(2, DataTypeString);
    two.addItem(QStringLiteral("x\ta"), 0, false, 16, 0, 0);
    two.addItem(QStringLiteral("x\tb"), 0, false, 16, 0, 0);
    two.setSortColumn(0);
    two.setSubSortColumn(1);
    // No primary sort runs first here; the two equal "x" rows still form one run and come out "b"
    // then "a".
    two.subSortRuns();
    EXPECT_EQ(texts(two, 1), (QStringList{"b", "a"}));
}

TEST(GridSort, CustomSortAsksTheHostPerComparison)
{
    GridModel model = gridOf(1, DataTypeCustom);
    for (const char *t : {"bb", "a", "ccc"})
        model.addItem(QString::fromLatin1(t), 0, false, 16, 0, 0);
    int asked = 0;
    bool sawAscending = false;
    // By length, longest first for "ascending".
    model.sortDispatch(0, 2, 0, 0, [&](bool ascending, qint32 col, QString &v1, QString &v2) {
        ++asked;
        sawAscending = ascending;
        EXPECT_EQ(col, 0);
        return v1.size() > v2.size();
    });
    EXPECT_TRUE(sawAscending);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(texts(model), (QStringList{"ccc", "bb", "a"}));
}

TEST(GridSort, LeadingNumberReadsTheNumberAtTheStart)
{
    struct Case
    {
        const char *text;
        double value;
    };
    // Spaces are skipped even between digits; a comma, a second point or a sign after digits ends
    // the number; D works as E; &H and &O read hex and octal in either case up to the first
    // foreign digit; a too-large exponent gives HUGE_VAL; no digits gives 0.
    const Case cases[] = {
        {"42", 42},    {"  -3.5kg", -3.5}, {"1 2", 12},         {"1,5", 1},      {"abc", 0},
        {"", 0},       {"1.2.3", 1.2},     {"2E3", 2000},       {"2D-1", 0.2},   {"5E", 5},
        {"&HFF", 255}, {"&o17", 15},       {"&H", 0},           {"+7", 7},       {".5", 0.5},
        {"\t\n9", 9},  {"-", 0},           {"1e999", HUGE_VAL}, {"&HFFG1", 255}, {"3-4", 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(GridSort, DateKeysFollowTheLocaleOrderAndNeverGiveNineteenHundreds)
{
    struct Case
    {
        QLocale locale;
        const char *text;
        bool ok;
        QDate date;
    };
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The whole part of the key is the Julian day; two-digit years land in the 2000s, so "1.2.99"
    // is 2099; impossible days, empty text, words and hour 25 fail.
    const Case cases[] = {
        {de, "14.12.2026", true, QDate(2026, 12, 14)},
        {de, "14.12.26 10:30", true, QDate(2026, 12, 14)},
        {de, "1.2.99", true, QDate(2099, 2, 1)},
        {us, "12/14/2026", true, QDate(2026, 12, 14)},
        {us, "12/14/26 3:15 PM", true, QDate(2026, 12, 14)},
        {us, "2026-12-14", true, QDate(2026, 12, 14)},
        {de, "31.02.2026", false, QDate()},
        {de, "", false, QDate()},
        {de, "tomorrow", false, QDate()},
        {de, "14.12.2026 25:00", false, QDate()},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        double value = 0;
        EXPECT_EQ(parseDateKey(QString::fromLatin1(c.text), &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(qint64(std::floor(value)), c.date.toJulianDay()) << c.text;
        }
    }
    QLocale::setDefault(us);
    double early = 0;
    double late = 0;
    ASSERT_TRUE(parseDateKey(QStringLiteral("12/14/26 3:15 AM"), &early));
    ASSERT_TRUE(parseDateKey(QStringLiteral("12/14/26 3:15 PM"), &late));
    // The fraction is the time of day: twelve hours apart is 0.5.
    EXPECT_NEAR(late - early, 0.5, 1e-9);
}

TEST(GridSort, TwoHundredThousandEqualKeysKeepTheReferenceOrder)
{
    // All keys equal: the plain algorithm swaps each range's first row with
    // its middle one and moves on by one row.
    const int rows = 200000;
    GridModel model = gridOf(1, DataTypeString);
    model.setCacheIncrement(rows);
    for (int r = 0; r < rows; ++r)
        model.addItem(QString(), 0, false, 16, 0, 0);
    std::vector<qint32> expected(model.displayOrder().begin(), model.displayOrder().begin() + rows);
    // Replays the reference without recursion, which would go 200000 calls deep: with all keys
    // equal each range swaps lo with its middle, keeps the pivot at lo and continues at lo + 1.
    for (int lo = 0; lo < rows - 1; ++lo) {
        const double half = (lo + rows - 1) / 2.0;
        int mid = int(std::floor(half));
        if (half - mid == 0.5 && mid % 2 != 0)
            ++mid;
        std::swap(expected[size_t(lo)], expected[size_t(mid)]);
    }
    model.sortDispatch(0, rows - 1, 0, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), model.displayOrder().begin()));
}
