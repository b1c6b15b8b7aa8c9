// The tasks page: creating, editing, deleting, starting and exporting tasks,
// switching their scheduled runs on and off, and the tray menu's standard
// task.

#include "app/ui/main/page_tasks.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/recentreports.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/ui/common/columnfit.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/redrawguard.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/pagegrid.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/task/frmtask.h"

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <sys/stat.h>

using namespace formhelpers;

namespace {

// Picks which of the four drawings taskPicture makes.
enum class Picture {
    add,
    edit,
    remove,
    start
};

// The 16 by 16 pictures of the page's four buttons.
QPixmap taskPicture(Picture kind)
{
    // Drawn in units at the screen's scale, as the style's pictures are.
    const qreal scale = qApp->devicePixelRatio();
    // The pixmap has device pixels (32 by 32 at ratio 2), while setDevicePixelRatio lets the
    // painter draw in 16 logical units.
    QPixmap pixmap(QSize(qRound(16 * scale), qRound(16 * scale)));
    pixmap.setDevicePixelRatio(scale);
    // The transparent fill leaves only the drawn shape visible on the button.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x2E, 0x8B, 0x2E);
    switch (kind) {
    case Picture::add:
        // Two 3-unit bars crossing at the centre, 6.5 to 9.5 on both axes.
        painter.fillRect(QRectF(6.5, 2, 3, 12), green);
        painter.fillRect(QRectF(2, 6.5, 12, 3), green);
        break;
    case Picture::edit: {
        // A pencil from the top right to the bottom left.
        painter.translate(8, 8);
        // With the origin at the centre, the body runs from -4 to 6, the band from 6 to 8 and the
        // tip out to -8 along the rotated x axis.
        painter.rotate(-45);
        painter.fillRect(QRectF(-4, -2, 10, 4), QColor(0xE8, 0xA8, 0x20));
        painter.fillRect(QRectF(6, -2, 2, 4), QColor(0xD0, 0x60, 0x60));
        QPainterPath tip;
        tip.moveTo(-4, -2);
        tip.lineTo(-8, 0);
        tip.lineTo(-4, 2);
        tip.closeSubpath();
        painter.fillPath(tip, QColor(0x40, 0x40, 0x40));
        break;
    }
    case Picture::remove:
        // A red cross with round caps, corner to corner from 4 to 12.
        painter.setPen(QPen(QColor(0xC8, 0x28, 0x28), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Picture::start: {
        QPainterPath triangle;
        // A triangle pointing right, with its apex at 13,8.
        triangle.moveTo(4, 2);
        triangle.lineTo(13, 8);
        triangle.lineTo(4, 14);
        triangle.closeSubpath();
        painter.fillPath(triangle, green);
        break;
    }
    }
    return pixmap;
}

tessellink::VistaButton *newTaskButton(QWidget *parent, const char *name, Picture picture, const char *toolTip,
                                       bool enabled)
{
    // A picture-only button whose German tool tip applyTexts replaces. Of the four buttons, only
    // the add button starts enabled.
    auto *button = newPictureButton(parent, name, taskPicture(picture), QString::fromUtf8(toolTip));
    button->setEnabled(enabled);
    return button;
}

// Both paths name one file on disk (also through a link).
bool isSameFile(const QString &first, const QString &second)
{
    // Compares device and inode. stat follows symbolic links, and hard links share an inode, so
    // both count as one file. If either path cannot be stat'ed, for example a target that does not
    // exist yet, the answer is false.
    struct stat a = {};
    struct stat b = {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 || ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString lastPart(const QString &path)
{
    // Returns what splitPath returns and drops the parent part it writes out.
    QString noParent;
    return splitPath(path, noParent);
}

} // namespace

// Task files are deleted with QFile::remove until setTaskFileRemover replaces that.
TasksPage::TasksPage(TaskList &tasks, RecentReports &reports, const RunController &runs, TasksPageHost &host,
                     QWidget *parent)
    : QWidget(parent)
    , m_tasks(tasks)
    , m_reports(reports)
    , m_runs(runs)
    , m_host(host)
    , m_removeTaskFile([](const QString &path) { return QFile::remove(path); })
{
    // The grid comes first in the page's focus order, the buttons after it.
    picTaskBorder = newGridBorder(this, "picTaskBorder", 720);
    grdTask = new tessellink::Grid(picTaskBorder);
    grdTask->setObjectName(QStringLiteral("grdTask"));
    // buildButtons needs grdTask for removeOnDeleteKey, and connectGrid needs the menu from
    // buildMenu for popUpOnRightClick, so these three steps must stay in this order.
    buildButtons();
    buildMenu();
    connectGrid();
}

void TasksPage::buildButtons()
{
    cmdAddTask = newTaskButton(this, "cmdAddTask", Picture::add, "Neuen Auftrag mit dem Assistenten erstellen", true);
    // Four 450-unit squares, 540 units apart.
    cmdAddTask->setGeometry(px(120), px(180), px(450), px(450));
    cmdEditTask = newTaskButton(this, "cmdEditTask", Picture::edit, "Ausgewählten Auftrag bearbeiten", false);
    cmdEditTask->setGeometry(px(660), px(180), px(450), px(450));
    cmdDeleteTask = newTaskButton(this, "cmdDeleteTask", Picture::remove, "Ausgewählten Auftrag löschen", false);
    cmdDeleteTask->setGeometry(px(1200), px(180), px(450), px(450));
    cmdStartTask = newTaskButton(this, "cmdStartTask", Picture::start, "Ausgewählten Auftrag starten", false);
    cmdStartTask->setGeometry(px(1740), px(180), px(450), px(450));
    connect(cmdAddTask, &tessellink::VistaButton::Click, this, &TasksPage::newTask);
    connect(cmdEditTask, &tessellink::VistaButton::Click, this, &TasksPage::editTask);
    connect(cmdDeleteTask, &tessellink::VistaButton::Click, this, &TasksPage::deleteTasks);
    removeOnDeleteKey(grdTask, cmdDeleteTask);
    connect(cmdStartTask, &tessellink::VistaButton::Click, this, &TasksPage::startTask);
}

void TasksPage::buildMenu()
{
    mnuTaskPopUp = new QMenu(this);
    mnuTaskPopUp->setObjectName(QStringLiteral("mnuTaskPopUp"));
    // Creates an action and connects triggered to a handler that takes no arguments, so the
    // signal's checked flag is dropped.
    const auto entry = [this](const char *name, const char *caption, void (TasksPage::*handler)()) {
        connect(newAction(mnuTaskPopUp, name, QString::fromUtf8(caption)), &QAction::triggered, this, handler);
    };
    entry("mnuNewTask", "Neuen Auftrag hinzufügen", &TasksPage::newTask);
    mnuTaskPopUp->addSeparator();
    entry("mnuEditTask", "Auftrag bearbeiten", &TasksPage::editTask);
    entry("mnuDeleteTask", "Auftrag löschen", &TasksPage::deleteTasks);
    mnuTaskPopUp->addSeparator();
    entry("mnuSetStandardTask", "Diesen Auftrag im Taskmenü anzeigen", &TasksPage::makeStandardTask);
    mnuTaskPopUp->addSeparator();
    entry("mnuExportTask", "Auftrag exportieren", &TasksPage::exportTask);
    entry("mnuExportTasks", "Alle Aufträge exportieren", &TasksPage::exportTasks);
    mnuTaskPopUp->addSeparator();
    entry("mnuStartTask", "Auftrag starten", &TasksPage::startTask);
}

void TasksPage::connectGrid()
{
    connect(grdTask, &tessellink::Grid::SelectionChanged, this, &TasksPage::updateTaskButtons);
    // The row comes by reference and is copied into taskItemChecked.
    connect(grdTask, &tessellink::Grid::ItemChecked, this, [this](qint32 &row) { taskItemChecked(row); });
    // Guarded by the edit button's state, which updateTaskButtons sets, so a double click or Enter
    // with no selection does nothing.
    const auto editChosen = [this] {
        if (cmdEditTask->isEnabled())
            editTask();
    };
    connect(grdTask, &tessellink::Grid::DblClick, this, editChosen);
    actOnEnterKey(grdTask, editChosen);
    popUpOnRightClick(grdTask, mnuTaskPopUp, [this] { updateTaskMenu(); });
    // A row whose task waits for its held-back start, or will not run, says so
    // in its tool tip.
    grdTask->installEventFilter(this);
}

void TasksPage::setUpGrid()
{
    // The fifth column, "Sort", has width 0 and gets no entry in fitColumns, so it stays hidden.
    setUpListGrid(grdTask, picTaskBorder);
    grdTask->setMultiSelect(true);
    grdTask->AddColumn(getText(QStringLiteral("Main.TaskColumn1"), QStringLiteral("Aktiv")), 600);
    grdTask->AddColumn(getText(QStringLiteral("Main.TaskColumn2"), QStringLiteral("Name")), 2200);
    grdTask->AddColumn(getText(QStringLiteral("Main.TaskColumn3"), QStringLiteral("Erstellt am")), 2000, 4, 0,
                       QString(), 0, 4);
    grdTask->AddColumn(getText(QStringLiteral("Main.TaskColumn4"), QStringLiteral("Häufigkeit")), 2400);
    grdTask->AddColumn(QStringLiteral("Sort"), 0);
    fitColumns(*grdTask, {{600}, {2200}, {2000, widestListTime(grdTask->fontMetrics())}, {2400, QString(), true}});
    grdTask->setCheckBoxes(true);
    grdTask->setRedraw(true);
    // The grid shows the task list's rows from now on.
    m_gridView = new TaskGridView(*grdTask, m_tasks);
    m_gridView->setNote([this](const QString &taskFile) { return m_host.taskNote(taskFile); });
}

void TasksPage::showWaiting()
{
    // Before setUpGrid there is no view, so the call does nothing.
    if (m_gridView)
        m_gridView->showNotes();
}

void TasksPage::setTabStops(bool on)
{
    for (QWidget *control : {static_cast<QWidget *>(cmdAddTask), static_cast<QWidget *>(cmdEditTask),
                             static_cast<QWidget *>(cmdDeleteTask), static_cast<QWidget *>(cmdStartTask),
                             static_cast<QWidget *>(grdTask)})
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void TasksPage::showing()
{
    // When the page is shown with rows but no selection, the first row is selected. The buttons
    // are set directly here as well.
    if (grdTask->ItemCount() > 0 && grdTask->SelectedCount() == 0) {
        grdTask->setItemSelected(0, true);
        updateTaskButtons();
    }
}

QString TasksPage::taskRowToolTip(qint32 row) const
{
    // A row out of range gives an empty tip, which eventFilter treats as no tip.
    if (row < 0 || row >= grdTask->ItemCount())
        return {};
    // Each row's tag holds its task file path; the host turns it into the note line.
    return m_host.taskNoteLine(grdTask->ItemTag(row));
}

bool TasksPage::eventFilter(QObject *watched, QEvent *event)
{
    // Finds the row whose band from RowTop(row) to RowTop(row + 1) holds the mouse. Example: tops
    // at 0, 20 and 40 put y = 25 in row 1.
    if (watched == grdTask && event->type() == QEvent::ToolTip) {
        const int y = static_cast<QHelpEvent *>(event)->pos().y();
        // Rows scrolled out of view have no height at the top.
        for (qint32 row = 0; row < grdTask->ItemCount(); ++row) {
            if (y >= grdTask->RowTop(row) && y < grdTask->RowTop(row + 1)) {
                const QString tip = taskRowToolTip(row);
                if (tip.isEmpty())
                    break;
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, grdTask);
                return true;
            }
        }
        // No row, or a row without a note: any tip shown is hidden and the event is consumed, so
        // the grid shows no tip of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TasksPage::applyTexts()
{
    // The buttons show only pictures, so they take tool tips, not captions.
    for (tessellink::VistaButton *button : {cmdAddTask, cmdEditTask, cmdDeleteTask, cmdStartTask})
        button->setToolTip(mainToolTip(button));
    for (QAction *action : mnuTaskPopUp->actions()) {
        if (!action->isSeparator())
            action->setText(mainCaption(action));
    }
}

void TasksPage::setTaskFileRemover(std::function<bool(const QString &)> remover)
{
    // deleteTasks calls this for each selected task file that exists. A false result keeps the
    // task and names it in the box.
    m_removeTaskFile = std::move(remover);
}

qint32 TasksPage::currentTaskRow() const
{
    // The grid's current row is preferred when it is selected, otherwise the first selected row,
    // and -1 when none is selected. Example: rows 1 and 3 selected with current row 0 gives 1.
    const qint32 current = grdTask->row();
    if (current >= 0 && current < grdTask->ItemCount() && grdTask->ItemSelected(current))
        return current;
    for (qint32 row = 0; row < grdTask->ItemCount(); ++row) {
        if (grdTask->ItemSelected(row))
            return row;
    }
    return -1;
}

void TasksPage::updateTaskButtons()
{
    // All three buttons follow one rule: at least one row selected.
    cmdEditTask->setEnabled(grdTask->SelectedCount() > 0);
    cmdDeleteTask->setEnabled(cmdEditTask->isEnabled());
    cmdStartTask->setEnabled(cmdEditTask->isEnabled());
}

void TasksPage::updateTaskMenu()
{
    const auto action = [this](const char *name) { return mnuTaskPopUp->findChild<QAction *>(QLatin1String(name)); };
    const bool selected = grdTask->SelectedCount() > 0;
    // The entries for single tasks need a selection, exporting all needs at least one row, and a
    // new task is always offered.
    for (const char *name : {"mnuEditTask", "mnuDeleteTask", "mnuStartTask", "mnuExportTask", "mnuSetStandardTask"})
        action(name)->setEnabled(selected);
    action("mnuExportTasks")->setEnabled(grdTask->ItemCount() > 0);
    action("mnuNewTask")->setEnabled(true);
}

// ---- new and edit -----------------------------------------------------------

void TasksPage::newTask()
{
    // -1 tells openWizard to create a new task.
    openWizard(-1);
}

void TasksPage::editTask()
{
    const qint32 row = currentTaskRow();
    if (row >= 0)
        openWizard(row);
}

void TasksPage::openWizard(qint32 row)
{
    // The wizard's finish runs the engine: not while a run holds it.
    if (m_runs.isActive())
        return;
    // The host holds one wizard; while it is open, no second create or edit starts.
    frmTask *wizard = m_host.taskWizard();
    if (wizard->isVisible())
        return;
    wizard->setChanged(row >= 0);
    if (row >= 0) {
        // For an edit, the wizard gets the row's task file and index.
        wizard->setTaskFileName(grdTask->ItemTag(row));
        wizard->setTaskIndex(row);
        wizard->setWindowTitle(text("Main.EditTask", "Auftrag bearbeiten"));
    } else {
        wizard->setWindowTitle(text("Main.AddTask", "Auftrag anlegen"));
    }
    wizard->show2();
}

// ---- delete, start, tick, standard task --------------------------------------

QString TasksPage::runningTaskFile() const
{
    // Empty when no run is active, or when the engine has no task; deleteTasks then keeps no row
    // for being in use.
    if (!m_runs.isActive())
        return {};
    const auto engine = m_runs.engine();
    return engine && engine->task() ? engine->task()->Filename() : QString();
}

void TasksPage::deleteTasks()
{
    // The file of a running task is in use: it stays, with its row.
    const QString running = runningTaskFile();
    QStringList kept;
    {
        // Painting is held back while rows are deselected and removed; the scope ends before the
        // buttons are reset and the list is saved.
        const RedrawGuard noPainting(*grdTask);
        QStringList removed;
        // Tasks are only collected in this loop and removed after it, so the row indexes stay
        // valid while it runs.
        for (qint32 row = 0; row < grdTask->ItemCount(); ++row) {
            if (!grdTask->ItemSelected(row))
                continue;
            const QString file = grdTask->ItemTag(row);
            // Equal strings match at once; otherwise isSameFile catches another spelling of the
            // running task's file.
            const bool inUse = !running.isEmpty() && (file == running || isSameFile(file, running));
            // A file already missing from disk is not removed, but its task is still taken out. A
            // failed removal deselects the row and keeps its name from column 1.
            if (inUse || (isExistingFile(file) && !m_removeTaskFile(file))) {
                grdTask->setItemSelected(row, false);
                kept.append(grdTask->CellText(row, 1));
                continue;
            }
            // If the deleted task was the tray menu's standard task, the standard task is cleared;
            // the paths are compared as exact strings.
            if (!m_reports.standardTask().isEmpty()
                && file == m_reports.standardTask())
                m_reports.setStandardTask(QString());
            removed.append(file);
        }
        // The rows leave the grid with the tasks; the scheduler forgets
        // their waiting starts.
        for (const QString &file : std::as_const(removed))
            m_tasks.removeTask(file);
    }
    cmdEditTask->setEnabled(false);
    cmdDeleteTask->setEnabled(false);
    cmdStartTask->setEnabled(false);
    // The list is saved even when nothing was removed.
    saveTaskList(m_tasks);
    if (!kept.isEmpty()) {
        msgBox(text("Messages.TaskNotDeleted", "Folgende Aufträge konnten nicht gelöscht werden:")
                   + QStringLiteral("\r\n") + kept.join(QStringLiteral("\r\n")),
               msgOKOnly | msgExclamation, window()->windowTitle());
    }
}

void TasksPage::startTask()
{
    const qint32 row = currentTaskRow();
    if (row < 0)
        return;
    // No run check is made here; the host gets the chosen row's task file.
    m_host.startTaskRun(grdTask->ItemTag(row));
}

void TasksPage::taskItemChecked(qint32 row)
{
    // A row out of range changes nothing, but the list is still saved.
    if (grdTask->ItemCount() > 0 && row >= 0 && row < grdTask->ItemCount()) {
        // The schedule object follows the tick, and the scheduler drops the
        // task from its waiting list when it was switched off.
        m_tasks.setActive(m_tasks.indexOf(grdTask->ItemTag(row)), grdTask->RowChecked(row));
    }
    saveTaskList(m_tasks);
}

void TasksPage::makeStandardTask()
{
    const qint32 row = currentTaskRow();
    if (row < 0)
        return;
    // The standard task is kept in the recent reports, so both the task list and the settings are
    // saved.
    m_reports.setStandardTask(grdTask->ItemTag(row));
    saveTaskList(m_tasks);
    m_host.saveSettings();
}

// ---- exports ----------------------------------------------------------------

void TasksPage::exportTask()
{
    if (m_runs.isActive())
        return;
    const qint32 row = currentTaskRow();
    if (row < 0)
        return;
    const QString source = grdTask->ItemTag(row);
    const QString title = text("Main.ExportTitle", "Auftrag exportieren");
    qint32 flags = 0;
    QString target = showFileDialog(window(), QStringLiteral("save"), title, lastPart(source),
                                    text("Main.ExportFilter", "Auftragsdatei (*.md5)|*.md5"), flags);
    if (target.isEmpty())
        return;
    // A dot anywhere in the path, even in a folder name, prevents the ".md5" extension. Example:
    // "/home/a.b/task" stays as it is.
    if (!target.contains(QLatin1Char('.')))
        target += QStringLiteral(".md5");
    // Copying a task file onto itself would at best change nothing.
    if (isSameFile(source, target)) {
        msgBox(text("Messages.ExportOntoItself", "Ein Auftrag kann nicht in seine eigene Datei exportiert werden!"),
               msgOKOnly | msgExclamation, title);
        return;
    }
    // The target is replaced in one step; a failure leaves it as it was and
    // is not reported.
    copyFileFailed(source, target);
}

void TasksPage::exportTasks()
{
    if (m_runs.isActive())
        return;
    // An empty result means the folder dialog was cancelled.
    const QString folder = browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"));
    if (folder.isEmpty())
        return;
    const QString title = text("Messages.ExportTasks", "Aufträge exportieren");
    // Example: "/media/usb" and "task.md5" give "/media/usb/task.md5".
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    int exported = 0;
    int ownFiles = 0;
    bool failed = false;
    {
        const RedrawGuard noPainting(*grdTask);
        // Every row is exported, not just the selected ones.
        for (qint32 row = 0; row < grdTask->ItemCount(); ++row) {
            const QString source = grdTask->ItemTag(row);
            const QString target = base + lastPart(source);
            // The task file itself already lies there: nothing to copy.
            if (isSameFile(source, target)) {
                ++ownFiles;
                continue;
            }
            if (isExistingFile(target)) {
                const QString question =
                    text("Messages.FileExistsName", "Die Datei \"%1\" existiert bereits!\r\nMöchten Sie sie ersetzen?")
                        .replace(QStringLiteral("%1"), lastPart(target));
                // Any answer other than Yes skips the file without counting it.
                if (msgBox(question, msgYesNo | msgExclamation, title) != msgResultYes)
                    continue;
            }
            // The first failed copy stops the export. Files copied before it stay, and no success
            // count is shown.
            if (copyFileFailed(source, target)) {
                failed = true;
                break;
            }
            ++exported;
        }
    }
    if (failed) {
        QString message = text("Messages.TasksExportError", "Die Aufträge konnten nicht exportiert werden!");
        // The folder went away (a medium taken out) while the export ran.
        if (!isExistingFolder(folder))
            message += QStringLiteral("\r\n") + text("Messages.DeviceNotReady", "Der Datenträger ist nicht bereit.");
        msgBox(message, msgOKOnly | msgCritical, title);
        return;
    }
    // Copied and already-present files are reported in separate boxes. Example: five rows, two
    // already in the folder, one declined and two copied give "2 exported" and "2 already there".
    // If nothing was copied and none was already there, no box appears.
    if (exported > 1) {
        msgBox(text("Messages.TasksExportedPlural", "Es wurden %1 Aufträge erfolgreich exportiert!")
                   .replace(QStringLiteral("%1"), QString::number(exported)),
               msgOKOnly | msgInformation, title);
    } else if (exported == 1) {
        msgBox(text("Messages.TasksExported", "Es wurde ein Auftrag erfolgreich exportiert!"),
               msgOKOnly | msgInformation, title);
    }
    if (ownFiles > 1) {
        msgBox(text("Messages.TasksExportOwnFolderPlural",
                    "%1 Auftragsdateien liegen bereits in diesem Verzeichnis und wurden nicht kopiert.")
                   .replace(QStringLiteral("%1"), QString::number(ownFiles)),
               msgOKOnly | msgInformation, title);
    } else if (ownFiles == 1) {
        msgBox(text("Messages.TasksExportOwnFolder",
                    "Eine Auftragsdatei liegt bereits in diesem Verzeichnis und wurde nicht kopiert."),
               msgOKOnly | msgInformation, title);
    }
}
