#include "app/core/reportlist.h"

#include <algorithm>

ReportList::ReportList(QObject *parent)
    : QObject(parent)
{
}

void ReportList::setRows(QList<ReportListRow> rows)
{
    m_rows = std::move(rows);
    emit listReset();
}

void ReportList::appendRow(const ReportListRow &row)
{
    m_rows.append(row);
    emit rowAdded(count() - 1);
}

void ReportList::removeRows(QList<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(), [this](int i) { return i < 0 || i >= count(); }),
                  indices.end());
    if (indices.isEmpty())
        return;
    QList<ReportListRow> kept;
    kept.reserve(m_rows.size() - indices.size());
    qsizetype next = 0;
    for (int i = 0; i < count(); ++i) {
        if (next < indices.size() && indices.at(next) == i)
            ++next;
        else
            kept.append(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    emit rowsRemoved(indices);
}

void ReportList::setOrder(const QList<int> &order)
{
    if (order.size() != m_rows.size())
        return;
    QList<bool> seen(order.size(), false);
    for (int from : order) {
        if (from < 0 || from >= count() || seen.at(from))
            return;
        seen[from] = true;
    }
    QList<ReportListRow> sorted;
    sorted.reserve(m_rows.size());
    for (int from : order)
        sorted.append(m_rows.at(from));
    m_rows = std::move(sorted);
}

void ReportList::clear()
{
    m_rows.clear();
    emit listReset();
}
