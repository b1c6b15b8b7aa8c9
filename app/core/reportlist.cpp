// The report list's rows, with change signals: ReportList.

#include "app/core/reportlist.h"
#include "app/core/listorder.h"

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
    // Sorting, removing repeats and dropping positions outside the list turn {3, 1, 3, 9} with
    // five rows into {1, 3}.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(), [this](int i) { return i < 0 || i >= count(); }),
                  indices.end());
    if (indices.isEmpty())
        return;
    // Kept rows are moved out of m_rows, which is replaced right after the loop.
    QList<ReportListRow> kept;
    kept.reserve(m_rows.size() - indices.size());
    // Both sequences ascend, so next advances through indices in step with i.
    qsizetype next = 0;
    for (int i = 0; i < count(); ++i) {
        if (next < indices.size() && indices.at(next) == i)
            ++next;
        else
            kept.append(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    // Emitted after m_rows is replaced, so receivers see the new rows while the indices name the
    // positions the removed rows had.
    emit rowsRemoved(indices);
}

void ReportList::setOrder(const QList<int> &order)
{
    reorderRows(m_rows, order);
}

void ReportList::clear()
{
    m_rows.clear();
    emit listReset();
}
