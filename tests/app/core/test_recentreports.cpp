/*
 * Tests the capped list of recent reports kept by RecentReports, and the free function
 * sortRecentReports. A fresh RecentReports is made for each test, and files() reads its entries
 * back as report file paths, so expectations compare ordered path lists. Entries are either added
 * one at a time with addRecentReport or rebuilt from unordered rows with setRecentReports. The
 * helper entry() builds each text of a row from one key.
 */
#include "app/core/recentreports.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with an empty list.
class RecentReportList : public ::testing::Test
{
protected:
    QStringList files() const
    {
        QStringList out;
        for (const RecentReportEntry &e : reports.recentReports())
            out << e.reportFile;
        return out;
    }

    RecentReports reports;
};

RecentReportEntry entry(const QString &key)
{
    // For key "20261203" this gives "Bericht 20261203", "/l/20261203.txt" and "20261203". Date
    // keys of equal length sort as text the same way they sort by date.
    return {QStringLiteral("Bericht ") + key, QStringLiteral("/l/") + key + QStringLiteral(".txt"), key};
}

} // namespace

TEST_F(RecentReportList, SixAddsLeaveTheFiveNewestNewestFirst)
{
    for (int i = 1; i <= 6; ++i)
        reports.addRecentReport(QStringLiteral("R%1 (01.12.26 - 08:00)").arg(i), QStringLiteral("/l/%1.txt").arg(i));
    // Six adds to a list capped at five push out the first one, "/l/1.txt".
    EXPECT_EQ(reports.recentReportCount(), 5);
    EXPECT_EQ(files(), (QStringList{"/l/6.txt", "/l/5.txt", "/l/4.txt", "/l/3.txt", "/l/2.txt"}));
    EXPECT_EQ(reports.recentReports().first().menuText, QStringLiteral("R6 (01.12.26 - 08:00)"));
}

TEST_F(RecentReportList, RebuildKeepsTheNewestFiveNewestFirst)
{
    // Eight rows in no particular order.
    const QStringList keys = {"20261203", "20261208", "20261201", "20261205",
                              "20261207", "20261202", "20261206", "20261204"};
    QList<RecentReportEntry> rows;
    for (const QString &k : keys)
        rows << entry(k);
    reports.setRecentReports(rows);
    EXPECT_EQ(reports.recentReportCount(), 5);
    // Only the five largest keys survive, listed from largest down, whatever order the rows came
    // in, so 20261201 to 20261203 fall away.
    EXPECT_EQ(files(), (QStringList{"/l/20261208.txt", "/l/20261207.txt", "/l/20261206.txt", "/l/20261205.txt",
                                    "/l/20261204.txt"}));
    // A report written afterwards still leaves five.
    reports.addRecentReport(QStringLiteral("neu"), QStringLiteral("/l/new.txt"), QStringLiteral("20261209"));
    EXPECT_EQ(reports.recentReportCount(), 5);
    EXPECT_EQ(files().first(), QStringLiteral("/l/new.txt"));
    // The new entry goes in front, and the former last entry, 20261204, falls off, so 20261205 is
    // now last.
    EXPECT_EQ(files().last(), QStringLiteral("/l/20261205.txt"));

    reports.setRecentReports({});
    EXPECT_EQ(reports.recentReportCount(), 0);
    EXPECT_TRUE(reports.recentReports().isEmpty());
}

TEST_F(RecentReportList, SortComparesKeysAsTextsWithinTheRange)
{
    QList<RecentReportEntry> list = {entry("b"), entry("B"), entry("a"), entry("c"), entry("A")};
    // Only the middle three: "B", "a", "c" -> "B", "a", "c" stays, then the whole list.
    sortRecentReports(list, 1, 3);
    EXPECT_EQ(list.at(0).runKey, QStringLiteral("b"));
    EXPECT_EQ(list.at(1).runKey, QStringLiteral("B"));
    EXPECT_EQ(list.at(4).runKey, QStringLiteral("A"));
    // An end far past the list's size is accepted and sorts through the last entry.
    sortRecentReports(list, 0, 99);
    QStringList keys;
    for (const auto &e : list)
        keys << e.runKey;
    // Upper case before lower case: by character code.
    EXPECT_EQ(keys, (QStringList{"A", "B", "a", "b", "c"}));
}
