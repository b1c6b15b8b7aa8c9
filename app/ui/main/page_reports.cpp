// The reports page: opening and deleting the reports of task runs.

#include "app/ui/main/page_reports.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/reportlist.h"
#include "app/ui/common/columnfit.h"
#include "app/ui/common/shellopen.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/pagegrid.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QStyle>

using namespace formhelpers;

ReportsPage::ReportsPage(const RunController &runs, ReportList &reports, QWidget *parent)
    : QWidget(parent)
    , m_runs(runs)
    , m_reports(reports)
    , m_removeReportFile([](const QString &path) { return QFile::remove(path); })
{
    // The grid lives inside this border frame, so the frame is made first to be its parent.
    picReportBorder = newGridBorder(this, "picReportBorder", 720);
    grdReport = new tessellink::Grid(picReportBorder);
    grdReport->setObjectName(QStringLiteral("grdReport"));
    // Both wait for a selected report.
    cmdShowReport =
        newPictureButton(this, "cmdShowReport", style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16),
                         QStringLiteral("Bericht anzeigen"));
    // Both buttons start disabled; updateReportButtons enables them once the grid has a selection.
    cmdShowReport->setEnabled(false);
    cmdShowReport->setGeometry(px(120), px(180), px(450), px(450));
    cmdDeleteReport = newPictureButton(this, "cmdDeleteReport", style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16),
                                       QStringLiteral("Ausgewählten Bericht löschen"));
    cmdDeleteReport->setEnabled(false);
    cmdDeleteReport->setGeometry(px(660), px(180), px(450), px(450));
    buildMenu();

    connect(cmdShowReport, &tessellink::VistaButton::Click, this, &ReportsPage::openReport);
    connect(cmdDeleteReport, &tessellink::VistaButton::Click, this, &ReportsPage::deleteReports);
    removeOnDeleteKey(grdReport, cmdDeleteReport);
    connect(grdReport, &tessellink::Grid::DblClick, this, &ReportsPage::openReport);
    actOnEnterKey(grdReport, [this] { openReport(); });
    connect(grdReport, &tessellink::Grid::SelectionChanged, this, &ReportsPage::updateReportButtons);
    // updateReportMenu is handed over with the menu, so its items can follow the buttons' state
    // and the list's size.
    popUpOnRightClick(grdReport, mnuLogPopUp, [this] { updateReportMenu(); });
}

void ReportsPage::buildMenu()
{
    mnuLogPopUp = new QMenu(this);
    mnuLogPopUp->setObjectName(QStringLiteral("mnuLogPopUp"));
    // updateReportMenu finds these actions by the names given here; a name changed in one place
    // and not the other leaves it with a null action.
    QAction *showLog = newAction(mnuLogPopUp, "mnuShowLog", QStringLiteral("Bericht anzeigen"));
    newSeparator(mnuLogPopUp, "mnuBar6");
    QAction *deleteLog = newAction(mnuLogPopUp, "mnuDeleteLog", QStringLiteral("Bericht löschen"));
    QAction *removeAll = newAction(mnuLogPopUp, "mnuDeleteLogs", QStringLiteral("Alle Berichte löschen"));
    connect(showLog, &QAction::triggered, this, &ReportsPage::openReport);
    connect(deleteLog, &QAction::triggered, this, &ReportsPage::deleteReports);
    connect(removeAll, &QAction::triggered, this, &ReportsPage::deleteAllReports);
}

void ReportsPage::applyTexts()
{
    cmdShowReport->setToolTip(mainToolTip(cmdShowReport));
    cmdDeleteReport->setToolTip(mainToolTip(cmdDeleteReport));
    for (QAction *action : mnuLogPopUp->actions()) {
        if (!action->isSeparator())
            action->setText(mainCaption(action));
    }
}

void ReportsPage::setTabStops(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{cmdShowReport, cmdDeleteReport, grdReport})
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void ReportsPage::setUpGrid()
{
    setUpListGrid(grdReport, picReportBorder);
    // Several rows can be selected at once; deleteReports handles every selected row in one pass.
    grdReport->setMultiSelect(true);
    grdReport->AddColumn(getText(QStringLiteral("Main.ReportColumn1"), QStringLiteral("Name")), 2200);
    grdReport->AddColumn(getText(QStringLiteral("Main.ReportColumn2"), QStringLiteral("Ergebnis")), 3000);
    grdReport->AddColumn(getText(QStringLiteral("Main.ReportColumn3"), QStringLiteral("Ausgeführt am")), 2000, 4, 0,
                         QString(), 0, 3);
    // A fourth column, of zero width.
    grdReport->AddColumn(QStringLiteral("Sort"), 0);
    fitColumns(*grdReport, {{2200}, {3000, QString(), true}, {2000, widestListTime(grdReport->fontMetrics())}});
    grdReport->setRedraw(true);
    // The grid shows the report list's rows from now on.
    new ReportGridView(*grdReport, m_reports);
}

void ReportsPage::addReport(const ReportListRow &report, bool save)
{
    // The grid shows the new row at the top.
    m_reports.appendRow(report);
    if (save)
        saveReportList(m_reports);
}

int ReportsPage::pruneOld(const ReportAgeFilter &filter, const QStringList &reportFolders)
{
    const int dropped = pruneOldReports(m_reports, filter, reportFolders);
    // listChanged runs only when something went, so a prune that drops nothing neither saves the
    // list file nor resets the buttons.
    if (dropped > 0)
        listChanged();
    return dropped;
}

qint32 ReportsPage::reportCount() const
{
    return m_reports.count();
}

void ReportsPage::listChanged()
{
    // Both buttons start over disabled and come back through updateReportButtons on the next
    // selection change.
    cmdDeleteReport->setEnabled(false);
    cmdShowReport->setEnabled(false);
    rebuildRecentReports(m_reports);
    // The recent reports are rebuilt before the list file is saved, both from the same list.
    saveReportList(m_reports);
}

void ReportsPage::setReportFileRemover(std::function<bool(const QString &)> remover)
{
    m_removeReportFile = std::move(remover);
}

void ReportsPage::updateReportButtons()
{
    cmdShowReport->setEnabled(grdReport->SelectedCount() > 0);
    // Deleting follows showing: both need at least one selected row.
    cmdDeleteReport->setEnabled(cmdShowReport->isEnabled());
}

void ReportsPage::updateReportMenu()
{
    const auto action = [this](const char *name) { return mnuLogPopUp->findChild<QAction *>(QLatin1String(name)); };
    action("mnuShowLog")->setEnabled(cmdShowReport->isEnabled());
    action("mnuDeleteLog")->setEnabled(cmdShowReport->isEnabled());
    // Deleting all needs only a non-empty list, not a selection.
    action("mnuDeleteLogs")->setEnabled(m_reports.count() > 0);
}

void ReportsPage::openReport()
{
    const qint32 current = grdReport->row();
    // The grid's current row must lie within the list: with 4 reports, row 4 or -1 does nothing.
    // With no selection nothing opens, even when a row is current.
    if (grdReport->SelectedCount() == 0 || current < 0 || current >= m_reports.count())
        return;
    const QString report = m_reports.row(current).reportFile;
    // An existing report is handed to shellOpenFile, and its row stays.
    if (isExistingFile(report)) {
        shellOpenFile(report, window());
        return;
    }
    // The report is gone: its row goes, and only that row.
    grdReport->setRedraw(false);
    // Every other selection is cleared first, since deleteReports removes all selected rows. As
    // the file is missing, deleteReports drops this row without calling the remover.
    for (qint32 i = 0; i < grdReport->ItemCount(); ++i)
        grdReport->setItemSelected(i, false);
    grdReport->setItemSelected(current, true);
    grdReport->setRedraw(true);
    deleteReports();
}

void ReportsPage::deleteReports()
{
    grdReport->setRedraw(false);
    // The grid shows the list's rows in the list's order.
    QList<int> gone;
    // The loop stops at the shorter of the grid and the list, so no grid row beyond the list is
    // read from it.
    for (qint32 i = 0; i < grdReport->ItemCount() && i < m_reports.count(); ++i) {
        if (!grdReport->ItemSelected(i))
            continue;
        const QString report = m_reports.row(i).reportFile;
        // A report that cannot be deleted keeps its row, so that it can
        // still be reached.
        if (isExistingFile(report) && !m_removeReportFile(report))
            grdReport->setItemSelected(i, false);
        else
            gone.append(i);
    }
    // The selected rows go in one pass.
    m_reports.removeRows(gone);
    grdReport->setRedraw(true);
    listChanged();
}

void ReportsPage::deleteAllReports()
{
    // During a run the request is refused without a message.
    if (m_runs.isActive())
        return;
    // Any answer but No goes on to delete.
    if (msgBox(text("Messages.DeleteAllReports", "Möchten Sie wirklich alle Berichte löschen?"), msgYesNo | msgQuestion,
               window()->windowTitle())
        == msgResultNo)
        return;
    grdReport->setRedraw(false);
    QList<int> gone;
    // The list is walked from its end, so gone holds indexes in falling order. As in
    // deleteReports, a missing file counts as deleted, and a file the remover refuses keeps its
    // row.
    for (int i = m_reports.count() - 1; i >= 0; --i) {
        const QString report = m_reports.row(i).reportFile;
        if (!isExistingFile(report) || m_removeReportFile(report))
            gone.append(i);
    }
    m_reports.removeRows(gone);
    grdReport->setRedraw(true);
    listChanged();
}
