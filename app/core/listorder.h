// Putting rows into a new order given as their former positions.

#pragma once

#include <QList>

#include <utility>

// `rows` in a new order: `order` names, for each position, the position the
// row had before. False, and `rows` untouched, unless `order` names every
// position exactly once.
template<typename Row>
bool reorderRows(QList<Row> &rows, const QList<int> &order)
{
    if (order.size() != rows.size())
        return false;
    QList<bool> seen(order.size(), false);
    for (int from : order) {
        if (from < 0 || from >= rows.size() || seen.at(from))
            return false;
        seen[from] = true;
    }
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (int from : order)
        sorted.append(std::move(rows[from]));
    rows = std::move(sorted);
    return true;
}
