/*
 * Tests ReportList's row editing: removeRows with repeated, out-of-range and empty position lists,
 * and setOrder with valid and invalid orders. Each case builds a fresh list of rows named A to D,
 * or A to C, through report(). Where needed it connects to rowsRemoved, then compares the names
 * left, read back through names().
 */
#include "app/core/reportlist.h"

#include <gtest/gtest.h>

namespace {

ReportListRow report(const char *name)
{
    return ReportListRow{QString::fromLatin1(name), QStringLiteral("ok"), QStringLiteral("/l/x.txt"),
                         QStringLiteral("20261214100000")};
}

QStringList names(const ReportList &list)
{
    QStringList out;
    for (const ReportListRow &row : list.rows())
        out << row.name;
    return out;
}

} // namespace

TEST(ReportList, RemoveRowsTakesEachPositionOnceAndTellsWhatWent)
{
    struct Case
    {
        QList<int> asked;
        QStringList left;
        QList<int> told; // empty: nothing told
    };
    // In {0, 0, 2} the repeated 0 removes A only once, and 2 still means C, so positions refer to
    // the list before any removal. Negative and too-large positions are skipped, and when nothing
    // goes, no signal is expected.
    const Case cases[] = {
        {{3, 1}, {"A", "C"}, {1, 3}},
        {{0, 0, 2}, {"B", "D"}, {0, 2}},
        {{-1, 4, 2}, {"A", "B", "D"}, {2}},
        {{-1, 4}, {"A", "B", "C", "D"}, {}},
        {{}, {"A", "B", "C", "D"}, {}},
    };
    for (const Case &c : cases) {
        ReportList list;
        list.setRows({report("A"), report("B"), report("C"), report("D")});
        QList<QList<int>> told;
        // The signal must fire exactly once per call, with the removed positions ascending, as {3,
        // 1} reported as {1, 3} shows.
        QObject::connect(&list, &ReportList::rowsRemoved, [&](const QList<int> &gone) { told << gone; });
        list.removeRows(c.asked);
        EXPECT_EQ(names(list), c.left);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(told.isEmpty());
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.first(), c.told);
        }
    }
}

TEST(ReportList, SetOrderTakesOnlyAPermutation)
{
    struct Case
    {
        QList<int> order;
        QStringList result;
    };
    // An order that is not a permutation of 0 to size-1 leaves the rows untouched: one that
    // repeats, skips, names an index out of range or has the wrong length.
    const Case cases[] = {
        {{2, 0, 1}, {"C", "A", "B"}},
        {{0, 1, 2}, {"A", "B", "C"}},
        {{0, 0, 1}, {"A", "B", "C"}},
        {{0, 1}, {"A", "B", "C"}},
        {{0, 1, 3}, {"A", "B", "C"}},
        {{0, 1, 2, 0}, {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        ReportList list;
        list.setRows({report("A"), report("B"), report("C")});
        list.setOrder(c.order);
        EXPECT_EQ(names(list), c.result);
    }
}
