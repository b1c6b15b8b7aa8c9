// The tasks page: TasksPage, and what it asks of its window.

#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QMenu;
class RecentReports;
class RunController;
class TaskGridView;
class TaskList;
class frmTask;

namespace tessellink {
class Grid;
class VistaButton;
} // namespace tessellink

// What the tasks page asks of the window it sits in: the task wizard (made
// on first use), the note of a task whose start is held back or that will not
// run (the line with its name, and the words its row adds to its schedule),
// the start of a task's run and the saving of the settings (the standard
// task is one).
class TasksPageHost
{
public:
    virtual frmTask *taskWizard() = 0;
    virtual QString taskNoteLine(const QString &taskFile) const = 0;
    virtual QString taskNote(const QString &taskFile) const = 0;
    virtual void startTaskRun(const QString &taskFile) = 0;
    virtual void saveSettings() = 0;

protected:
    ~TasksPageHost() = default;
};

// The tasks page of the main window: the task grid, which shows the task
// list, the buttons new, edit, delete and start, and the list's context menu
// (also the standard task and the exports).
//
// The page changes the task list and the standard task itself; it opens the
// wizard, starts a run and saves the settings through its host. While a run
// is active it opens no wizard and exports nothing, and the running task's
// file is not deleted.
class TasksPage : public QWidget
{
    Q_OBJECT
public:
    // `tasks`, `reports`, `runs` and `host` must outlive the page.
    TasksPage(TaskList &tasks, RecentReports &reports, const RunController &runs, TasksPageHost &host,
              QWidget *parent);

    // The tool tips and the menu's captions from the language file.
    void applyTexts();
    // The grid's columns (from the language file) and look; from then on
    // the grid shows the task list (TaskGridView), with the rows it has
    // already; a waiting task's row says after its schedule what it waits
    // for.
    void setUpGrid();
    // The tasks that wait have changed: the rows say it anew.
    void showWaiting();
    // Tab stops on the page's controls, or on none of them.
    void setTabStops(bool on);
    // The page comes into view: with rows but no selection, the first row is
    // selected.
    void showing();

    // New and edit open the wizard; both do nothing while a run holds the
    // engine or the wizard is open.
    void newTask();
    void editTask();
    // Deletes the selected tasks: their task files, rows and schedule
    // objects; a task whose file cannot be deleted keeps its row.
    void deleteTasks();
    // Verifies the current task's file as a task run.
    void startTask();
    // The current task becomes the tray menu's standard task.
    void makeStandardTask();
    // Copies the current task's file, or every task file into a folder.
    void exportTask();
    void exportTasks();
    void updateTaskButtons();
    // Sets the entries of the task list's context menu by the selection.
    void updateTaskMenu();
    // The row the page's commands act on: the grid's current row when it is
    // selected, else the first selected row; -1 for none.
    qint32 currentTaskRow() const;
    // The tool tip of a row of the grid: the waiting text of its task.
    QString taskRowToolTip(qint32 row) const;
    // Deletes a task file; replaced by tests to make a file undeletable.
    void setTaskFileRemover(std::function<bool(const QString &)> remover);

    QFrame *picTaskBorder = nullptr;
    tessellink::Grid *grdTask = nullptr;
    tessellink::VistaButton *cmdAddTask = nullptr;
    tessellink::VistaButton *cmdEditTask = nullptr;
    tessellink::VistaButton *cmdDeleteTask = nullptr;
    tessellink::VistaButton *cmdStartTask = nullptr;
    QMenu *mnuTaskPopUp = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtons();
    void buildMenu();
    void connectGrid();
    void taskItemChecked(qint32 row);
    // Opens the wizard on a new task (row -1) or on the task of a row.
    void openWizard(qint32 row);
    QString runningTaskFile() const;

    TaskList &m_tasks;
    RecentReports &m_reports;
    const RunController &m_runs;
    TasksPageHost &m_host;
    TaskGridView *m_gridView = nullptr;
    std::function<bool(const QString &)> m_removeTaskFile;
};
