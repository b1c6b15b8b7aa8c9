// The reports page: ReportsPage.

#pragma once

#include "app/ui/common/listgrids.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class QMenu;
class ReportList;
struct ReportListRow;
class RunController;

namespace tessellink {
class Grid;
class VistaButton;
} // namespace tessellink

// The reports page of the main window: the list of the reports of task runs
// (name, result, time; the report file in the row's tag), opening a report
// with the desktop's handler and deleting reports with their files.
//
// Every change of the list rebuilds the tray's recent reports and saves the
// list file; deleting all reports asks first and is refused during a run.
class ReportsPage : public QWidget
{
    Q_OBJECT
public:
    // `runs` and `reports` must outlive the page; the page's grid shows
    // `reports` (ReportGridView) once it is set up.
    ReportsPage(const RunController &runs, ReportList &reports, QWidget *parent);

    // The tool tips and the menu's captions from the language file.
    void applyTexts();
    // Tab stops on the page's controls, or on none of them.
    void setTabStops(bool on);
    // The list's columns (once the language is read); from then on the grid
    // shows the report list (ReportGridView), with the rows it has already.
    void setUpGrid();
    // The report of a task run as a new row, shown newest first; the list
    // file is saved when `save`.
    void addReport(const ReportListRow &report, bool save);
    // Drops the reports older than the rule allows (their files too); the
    // number dropped.
    int pruneOld(const ReportAgeFilter &filter, const QStringList &reportFolders);
    // The number of listed reports.
    qint32 reportCount() const;

    void openReport();
    void deleteReports();
    void deleteAllReports();
    void updateReportButtons();
    void updateReportMenu();
    // Deletes a report file; replaced by tests to make a file undeletable.
    void setReportFileRemover(std::function<bool(const QString &)> remover);

    QFrame *picReportBorder = nullptr;
    tessellink::Grid *grdReport = nullptr;
    tessellink::VistaButton *cmdShowReport = nullptr;
    tessellink::VistaButton *cmdDeleteReport = nullptr;
    QMenu *mnuLogPopUp = nullptr;

private:
    void buildMenu();
    // After rows went: no selection is left, the recent reports and the
    // list file follow the list.
    void listChanged();

    const RunController &m_runs;
    ReportList &m_reports;
    std::function<bool(const QString &)> m_removeReportFile;
};
