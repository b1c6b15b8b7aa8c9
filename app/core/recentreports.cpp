#include "app/core/recentreports.h"

#include <algorithm>

void addRecentReport(const QString &text, const QString &reportFile, const QString &runKey)
{
    recentReports.prepend(RecentReportEntry{text, reportFile, runKey});
    while (recentReports.size() > maxRecentReports)
        recentReports.removeLast();
    recentReportCount = qint16(recentReports.size());
}

void sortRecentReports(QList<RecentReportEntry> &entries, int first, int last)
{
    if (entries.isEmpty())
        return;
    const int end = int(entries.size()) - 1;
    first = first < 0 ? 0 : std::min(first, end);
    last = last < 0 || last > end ? end : last;
    if (first >= last)
        return;
    std::stable_sort(entries.begin() + first, entries.begin() + last + 1,
                     [](const RecentReportEntry &a, const RecentReportEntry &b) {
                         return QString::compare(a.runKey, b.runKey, Qt::CaseSensitive) < 0;
                     });
}

void setRecentReports(QList<RecentReportEntry> entries)
{
    sortRecentReports(entries);
    recentReports.clear();
    // The newest entries stand at the end of the ascending order.
    for (qsizetype i = entries.size() - 1; i >= 0 && recentReports.size() < maxRecentReports; --i)
        recentReports.append(entries.at(i));
    recentReportCount = qint16(recentReports.size());
}

void clearRecentReports()
{
    recentReports.clear();
    recentReportCount = 0;
}
