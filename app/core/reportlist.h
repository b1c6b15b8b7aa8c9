// The report list's rows, with change signals: ReportList.

#pragma once

// The report list: one row per kept report of a task run, in the order the
// report grid shows them. The main window owns it; the report grid shows it
// (ReportGridView, app/ui/common/listgrids.h) and "log.dat", the recent
// reports and the report-age rule are made from it.

#include "app/core/listfiles.h"

#include <QList>
#include <QObject>
#include <QString>

// One listed report.
struct ReportListRow
{
    QString name;       // the task's name
    QString result;     // the run's short result
    QString reportFile; // the report file's path (two rows may name one file)
    QString runKey;     // run date-time key (14 digits)
    // The encoding of its line in "log.dat", which it is written back in.
    ListEncoding encoding = ListEncoding::Utf8;
    bool operator==(const ReportListRow &) const = default;
};

class ReportList : public QObject
{
    Q_OBJECT

public:
    explicit ReportList(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    // The row at the position; index must lie in 0..count()-1.
    const ReportListRow &row(int index) const { return m_rows.at(index); }
    const QList<ReportListRow> &rows() const { return m_rows; }

    // Puts these rows in place of all rows (listReset).
    void setRows(QList<ReportListRow> rows);
    // Adds the row at the end (rowAdded).
    void appendRow(const ReportListRow &row);
    // Drops the rows at these positions in one pass (rowsRemoved with the
    // positions they had, ascending); positions outside the list and repeats
    // are ignored. Nothing is told when nothing goes.
    void removeRows(QList<int> indices);
    // Puts the rows in a new order: `order` lists, for each new position,
    // the position the row had. Anything that is no such permutation is
    // ignored. Tells nobody: the one who sorted shows that order already.
    void setOrder(const QList<int> &order);
    // Drops every row (listReset).
    void clear();
    // The list's file held entries when it was read, and none of them could
    // be kept (their files were gone): the list saved empty then leaves an
    // empty file in its place instead of removing it. (Lines that could not
    // be read at all are no entries: a list of nothing else is removed once
    // its copy is kept.)
    bool readEmptyFromLines() const { return m_readEmptyFromLines; }
    void setReadEmptyFromLines(bool value) { m_readEmptyFromLines = value; }

signals:
    // Every row changed (the list was filled anew or cleared).
    void listReset();
    void rowAdded(int index);
    // The rows that were at these positions (ascending) have gone.
    void rowsRemoved(const QList<int> &indices);

private:
    QList<ReportListRow> m_rows;
    bool m_readEmptyFromLines = false;
};
