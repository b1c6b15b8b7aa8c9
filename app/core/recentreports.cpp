// The recent reports of the tray menu: RecentReports.

#include "app/core/recentreports.h"

#include <algorithm>

void RecentReports::addRecentReport(const QString &text, const QString &reportFile, const QString &runKey)
{
    m_entries.prepend(RecentReportEntry{text, reportFile, runKey});
    // Prepending a sixth entry drops the one at the end, which is the oldest.
    while (m_entries.size() > maxRecentReports)
        m_entries.removeLast();
}

void sortRecentReports(QList<RecentReportEntry> &entries, int first, int last)
{
    if (entries.isEmpty())
        return;
    const int end = int(entries.size()) - 1;
    // With three entries, first -1 becomes 0 and last 10 becomes 2; a first of 5 also becomes 2,
    // and a range of one entry is left as it is.
    first = first < 0 ? 0 : std::min(first, end);
    last = last < 0 || last > end ? end : last;
    if (first >= last)
        return;
    // stable_sort keeps entries with equal run keys in their given order; last + 1 because last is
    // included.
    std::stable_sort(entries.begin() + first, entries.begin() + last + 1,
                     [](const RecentReportEntry &a, const RecentReportEntry &b) {
                         return QString::compare(a.runKey, b.runKey, Qt::CaseSensitive) < 0;
                     });
}

void RecentReports::setRecentReports(QList<RecentReportEntry> entries)
{
    // With seven entries whose keys ascend k1..k7, the list becomes k7, k6, k5, k4, k3.
    sortRecentReports(entries);
    m_entries.clear();
    // The newest entries stand at the end of the ascending order.
    for (qsizetype i = entries.size() - 1; i >= 0 && m_entries.size() < maxRecentReports; --i)
        m_entries.append(entries.at(i));
}
