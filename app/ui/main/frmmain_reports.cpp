// The reports page: opening and deleting the reports of task runs.

#include "app/ui/main/formhelpers.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStyle>

using namespace formhelpers;

namespace {

// Picture-only buttons start disabled. updateReportButtons enables them once a report row is
// selected.
tessellink::VistaButton *newPictureButton(QWidget *parent, const char *name, const QPixmap &picture,
                                          const QString &toolTip)
{
    auto *button = new tessellink::VistaButton(parent);
    button->initProperties();
    button->setObjectName(QLatin1String(name));
    button->setCaption(QString());
    button->setPicture(buttonPictureStrip(picture));
    button->setToolTip(toolTip);
    button->setEnabled(false);
    return button;
}

} // namespace

void frmMain::buildReportsPage(QWidget *page)
{
    // Deletion goes through m_removeReportFile, so setReportFileRemover can later replace this
    // default file removal.
    m_removeReportFile = [](const QString &path) { return QFile::remove(path); };
    cmdShowReport =
        newPictureButton(page, "cmdShowReport", style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16),
                         QStringLiteral("Bericht anzeigen"));
    cmdShowReport->setGeometry(px(120), px(180), px(450), px(450));
    cmdDeleteReport = newPictureButton(page, "cmdDeleteReport", style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16),
                                       QStringLiteral("Ausgewählten Bericht löschen"));
    cmdDeleteReport->setGeometry(px(660), px(180), px(450), px(450));

    // The actions' object names are more than labels. updateReportMenu finds the actions by these
    // names, and applySingleAndReportTexts looks up their captions under "MainCaptions." plus the
    // name, so renaming one breaks both.
    mnuLogPopUp = new QMenu(this);
    mnuLogPopUp->setObjectName(QStringLiteral("mnuLogPopUp"));
    QAction *showLog = mnuLogPopUp->addAction(QStringLiteral("Bericht anzeigen"));
    showLog->setObjectName(QStringLiteral("mnuShowLog"));
    mnuLogPopUp->addSeparator()->setObjectName(QStringLiteral("mnuBar6"));
    QAction *deleteLog = mnuLogPopUp->addAction(QStringLiteral("Bericht löschen"));
    deleteLog->setObjectName(QStringLiteral("mnuDeleteLog"));
    QAction *removeAll = mnuLogPopUp->addAction(QStringLiteral("Alle Berichte löschen"));
    removeAll->setObjectName(QStringLiteral("mnuDeleteLogs"));

    connect(cmdShowReport, &tessellink::VistaButton::Click, this, &frmMain::openReport);
    connect(cmdDeleteReport, &tessellink::VistaButton::Click, this, &frmMain::deleteReports);
    connect(showLog, &QAction::triggered, this, &frmMain::openReport);
    connect(deleteLog, &QAction::triggered, this, &frmMain::deleteReports);
    connect(removeAll, &QAction::triggered, this, &frmMain::deleteAllReports);
    connect(grdReport, &tessellink::Grid::DblClick, this, &frmMain::openReport);
    connect(grdReport, &tessellink::Grid::SelectionChanged, this, &frmMain::updateReportButtons);
    // Only a right click (button 2) opens the menu. Its items are enabled from the current
    // selection first, then the menu pops up at the click's grid coordinates.
    connect(grdReport, &tessellink::Grid::MouseUp, this, [this](qint16 &button, qint16 &, float &x, float &y) {
        if (button != 2)
            return;
        updateReportMenu();
        mnuLogPopUp->popup(grdReport->mapToGlobal(QPoint(qRound(x), qRound(y))));
    });
}

void frmMain::applySingleAndReportTexts()
{
    const auto caption = [](const char *name) {
        return getText(QStringLiteral("MainCaptions.") + QLatin1String(name), QString());
    };
    cmdShowReport->setToolTip(getText(QStringLiteral("MainToolTips.cmdShowReport"), QString()));
    cmdDeleteReport->setToolTip(getText(QStringLiteral("MainToolTips.cmdDeleteReport"), QString()));
    // Captions are keyed by each control's object name; separators have no text and are skipped.
    for (tessellink::VistaButton *button : {cmdChooseFiles, cmdClear, cmdSave})
        button->setCaption(caption(button->objectName().toLatin1().constData()));
    for (QMenu *menu : {mnuFileHashPopUp, mnuLogPopUp}) {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                action->setText(caption(action->objectName().toLatin1().constData()));
        }
    }
}

void frmMain::setReportFileRemover(std::function<bool(const QString &)> remover)
{
    m_removeReportFile = std::move(remover);
}

void frmMain::updateReportButtons()
{
    // Both buttons follow one rule: enabled while at least one row is selected. The delete button
    // copies the show button's state.
    cmdShowReport->setEnabled(grdReport->SelectedCount() > 0);
    cmdDeleteReport->setEnabled(cmdShowReport->isEnabled());
}

void frmMain::updateReportMenu()
{
    const auto action = [this](const char *name) { return mnuLogPopUp->findChild<QAction *>(QLatin1String(name)); };
    action("mnuShowLog")->setEnabled(cmdShowReport->isEnabled());
    action("mnuDeleteLog")->setEnabled(cmdShowReport->isEnabled());
    // "Delete all" depends only on the grid having rows, not on the selection.
    action("mnuDeleteLogs")->setEnabled(grdReport->ItemCount() > 0);
}

void frmMain::openReport()
{
    const qint32 current = grdReport->row();
    // Nothing happens without a selection or when the current row is out of range, for example
    // after rows were removed.
    if (grdReport->SelectedCount() == 0 || current < 0 || current >= grdReport->ItemCount())
        return;
    // Each row's tag holds the path of its report file.
    const QString report = grdReport->ItemTag(current);
    if (isExistingFile(report)) {
        shellOpenFile(report, this);
        return;
    }
    // The report is gone: its row goes, and only that row.
    grdReport->setRedraw(false);
    for (qint32 i = 0; i < grdReport->ItemCount(); ++i)
        grdReport->setItemSelected(i, false);
    grdReport->setItemSelected(current, true);
    grdReport->setRedraw(true);
    deleteReports();
}

void frmMain::deleteReports()
{
    grdReport->setRedraw(false);
    // Selected rows whose file is missing, or was removed, stay selected and disappear with
    // deleteSelection. Rows whose existing file could not be removed are deselected and kept.
    for (qint32 i = 0; i < grdReport->ItemCount(); ++i) {
        if (!grdReport->ItemSelected(i))
            continue;
        const QString report = grdReport->ItemTag(i);
        // A report that cannot be deleted keeps its row, so that it can
        // still be reached.
        if (isExistingFile(report) && !m_removeReportFile(report))
            grdReport->setItemSelected(i, false);
    }
    grdReport->deleteSelection();
    grdReport->setRedraw(true);
    cmdDeleteReport->setEnabled(false);
    cmdShowReport->setEnabled(false);
    // The recent-report list and the saved report list are rebuilt from the grid after the rows
    // are removed, so both match what remains.
    rebuildRecentReports(*grdReport);
    saveReportList(*grdReport);
}

void frmMain::deleteAllReports()
{
    // Deleting every report is refused while a run is active, and otherwise only after the user
    // answers yes.
    if (Active())
        return;
    if (msgBox(text("Messages.DeleteAllReports", "Möchten Sie wirklich alle Berichte löschen?"), msgYesNo | msgQuestion,
               windowTitle())
        == msgResultNo)
        return;
    grdReport->setRedraw(false);
    // The loop runs from the last row back to the first, so removing a row never shifts rows not
    // yet visited. Removing row 2 of 5 moves only rows 3 and 4, which were already handled.
    for (qint32 i = grdReport->ItemCount() - 1; i >= 0; --i) {
        const QString report = grdReport->ItemTag(i);
        // A row is removed when its file is missing or was removed; a row whose file could not be
        // removed remains.
        if (!isExistingFile(report) || m_removeReportFile(report))
            grdReport->RemoveItem(i);
    }
    grdReport->setRedraw(true);
    cmdDeleteReport->setEnabled(false);
    cmdShowReport->setEnabled(false);
    rebuildRecentReports(*grdReport);
    saveReportList(*grdReport);
}
