// The main window: frmMain.

#pragma once

#include "app/engine/cfilehash.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/main/mainpage.h"
#include "app/ui/main/page_tasks.h"
#include "app/ui/main/runrequest.h"
#include "app/ui/main/settingsfile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class frmInfo;
class frmStatus;
class ImageList;
class QAction;
class QComboBox;
class QMenu;
class QFrame;
class QLabel;
class QTimer;
class CheckRuns;
class CreatePage;
class ReportList;
class MainLists;
class MainOptions;
class MainPages;
class MainTray;
class RunController;
class RunView;
class ReportsPage;
class SettingsPage;
class SingleFilePage;
class ProgramState;
class TaskList;
class TaskScheduler;
class VerifyPage;
class cTaskTime;
class frmTask;

namespace tessellink {
class Check;
class CPU;
class DataObject;
class FrameXP;
class Grid;
class Noticlet;
class SEngine;
class Tab;
class VistaButton;
class XPText;
} // namespace tessellink

// The main window: a tab strip over six pages (single files, create, verify,
// tasks, reports, settings) and the buttons below, the load, the shutdown
// and the closing. It owns and wires a class per job:
//   MainPages    the pages, the first with the window, the later ones after
//                its first frame, one a step or when asked for;
//   MainOptions  the options of "settings.dat", whether or not a page is made;
//   MainLists    the task and report lists, read when first needed;
//   RunController the engine and the state of a run;
//   CheckRuns    the create and verify runs, their start and their end;
//   RunView      the engine's events, the progress window, the page log;
//   MainTray     the tray icon, its menu, animation and popup;
// and the scheduler (TaskScheduler, frmmain_scheduler.cpp) and the task
// wizard (frmmain_tasks.cpp).
//
// Main calls load() once and shows the window unless the program was started
// with "-s"; the relay's signal arrives at instanceSignal(); exitProgram() is
// the shutdown. Closing the window hides it while the tray option is on (and
// a tray exists); otherwise it ends the program, after asking when a run is in
// progress, and then only once the run has returned. A page asked for
// through its accessor (createPage(), pagePanel(), ...) is made then; the
// lists are read when first needed and make no page.
class frmMain : public QWidget, public TasksPageHost
{
    Q_OBJECT
public:
    // The window keeps a reference to the program's state, which must
    // outlive it.
    explicit frmMain(ProgramState &state, QWidget *parent = nullptr);
    ~frmMain() override;

    // The state the window was given.
    ProgramState &state() const { return m_state; }

    // A run is in progress.
    bool Active() const;
    // The engine (fetch it each time; a run keeps its own reference).
    std::shared_ptr<cFileHash> Hash() const;
    // Every run starts through the run controller.
    RunController &runs() { return *m_runs; }
    // What the user sees of a run while it goes on: the progress window, the
    // page's log, the engine's events and failures.
    RunView &runView() { return *m_view; }
    // The create and verify runs: their start and their end.
    CheckRuns &checkRuns() { return *m_checks; }
    // The tray icon, its menu and animation, the popup.
    MainTray &tray() { return *m_tray; }

    // The load handler.
    void load();

    // True once exitProgram ran (the load itself may end the program).
    bool hasEnded() const { return m_ended; }

    // The shutdown; `unloadWindow` is false when it comes from the window's
    // own closing. A second call does nothing.
    void exitProgram(bool unloadWindow);

    // Writes "settings.dat" from the window's options; a failure is told to
    // the user and the old file stays.
    void saveSettings() override;
    // The options of the pages and the shared values, whether or not the
    // pages are made.
    MainOptions &options() { return *m_options; }

    // The tab strip's click on the tab with the number (counted from 1):
    // shows that page; another number shows none.
    void TabClicked(qint16 tab);
    // Shows the page, as a click on its tab does.
    void showPage(MainPage page);
    // Tab stops only on the controls of one page (without a page: on none
    // of them).
    void setTabStops(std::optional<MainPage> page);
    // Shows the page `step` pages on (or back), round from the last to the
    // first; the focus goes to the new page's first control
    // (Ctrl+Tab / Ctrl+PageDown forward, Ctrl+Shift+Tab / Ctrl+PageUp back).
    void switchPage(int step);
    MainPage currentPage() const { return m_page; }

    // The progress window of a run (loaded on demand) and its unloading.
    frmStatus *showProgress(const QString &caption);
    frmStatus *progressWindow() const;
    void unloadProgress();
    // The about window (loaded on demand) and its unloading.
    void showInfo();
    frmInfo *infoWindow() const;
    void unloadInfo();
    // Opens the help document "help.html" of the program folder with the
    // desktop's handler, or says that there is none.
    void showHelp();
    static QString helpFilePath();

    // The single-file page, the reports page and the settings page; the
    // last two are made when first asked for.
    SingleFilePage *singleFilePage() const;
    ReportsPage *reportsPage() const;
    SettingsPage *settingsPage() const;
    // The panel of the page (made when first asked for).
    QWidget *pagePanel(MainPage page) const;
    // Every page is made (the window has made them all by now).
    bool allPagesBuilt() const;

    // ---- the scheduler (frmmain_scheduler.cpp)

    // The task wizard, whose visibility keeps scheduled tasks from starting.
    void setTaskWizard(QWidget *wizard);
    const TaskScheduler &scheduler() const;
    // What the tray and a task's row say about a task whose due start is
    // held back ("Auftrag "X" wartet auf ..."); empty when the task of the
    // file does not wait.
    QString taskNoteLine(const QString &taskFile) const override;
    QString taskNote(const QString &taskFile) const override;

    // ---- the lists and the runs (CheckRuns, RunView)

    // The task list: the listed tasks and their schedule objects. The window
    // owns it; the task grid shows it (its rows stand in the order the grid
    // shows them) and the scheduler visits it. It holds what was read so
    // far: nothing before the list is first needed.
    TaskList &tasks();
    const TaskList &tasks() const;
    // The tasks page's grid (columns as app/ui/common/listgrids.h describes
    // them), which shows the task list.
    tessellink::Grid *taskGrid() const;
    // The names of the listed tasks.
    QStringList taskNames() const;
    // The report list: the kept reports of task runs. The window owns it;
    // the report grid shows it. It holds what was read so far.
    ReportList &reportList();
    const ReportList &reportList() const;

    // Starts every verification (verify page, tasks page, tray menu,
    // scheduler, a second start's file) of the file `request.path`; refused
    // while a run is active (CheckRuns::checkHashfile).
    void checkHashfile(RunRequest request);
    // The create page and the verify page (made when first asked for).
    CreatePage *createPage() const;
    VerifyPage *verifyPage() const;

    // ---- second starts (frmmain_command.cpp)

    // The one-shot command timer: acts on pendingCommand ("-v" brings the
    // window to the front, a file is verified on the verify page); while a
    // run is active, the window is disabled or the task wizard or a question
    // is open, the command is dropped and not retried, and the window only
    // comes back with the windows that hold it (MainTray::showMainWindow).
    void tmrCommand_Timer();
    bool commandPending() const;
    // A run goes on, or the window is held (disabled, the task wizard or a
    // modal window open): a second start's command would be dropped.
    bool busyForCommands() const;

    // ---- the tasks page (page_tasks.cpp; the wizard in frmmain_tasks.cpp)

    // Made when first asked for.
    TasksPage *tasksPage() const;
    // The task wizard: the one given by setTaskWizard, or one made on first
    // use and kept; connected to this window once.
    frmTask *taskWizard() override;
    // Unloads the wizard made here for good (closing it no longer only
    // hides it); nothing when none was made.
    void unloadTaskWizard();
    // Verifies a task's file as a task run (the tasks page's start).
    void startTaskRun(const QString &taskFile) override;

public slots:
    // A second start sent the instance signal: the window shows itself if it
    // is hidden, and a command waiting in "command.dat" is read (the file is
    // deleted) and acted on by the command timer. False when the command
    // named a file that the busy window dropped (the second start says so).
    bool instanceSignal();
    // The desktop session ends, or the program is asked to end from outside:
    // the program shuts down, during a run once the cancelled run has
    // returned. Open questions close with their refusing answer, also those
    // that open while the run winds down (tmrEndSession); from then on no
    // message box waits (setMessagesUnattended): what could not be saved is
    // written to standard error.
    void endSession();
    // The scheduler's minute tick: starts the due tasks, one run after the other.
    void tmrTask_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The tab strip, the first page and the buttons; the page builder's
    // hooks.
    void buildPages();
    // Connects a page made after the first frame to the window.
    void connectPage(MainPage page);
    void applyLanguageTexts();
    void setUpCommandTimer();
    void setUpScheduler();
    // A task's note: what its held-back start waits for, or why it will not
    // run; `whole` as a line with its name, else as its row's words.
    QString taskNoteText(const QString &taskFile, bool whole) const;
    void startScheduledTask(cTaskTime &task);
    // The open message boxes say which tasks wait for them to close (the
    // tray's tool tip does not show while a box holds the program).
    void updateBoxNotes();

    // The task wizard made here, and the one connected to this window.
    std::unique_ptr<frmTask> m_ownTaskWizard;
    QPointer<frmTask> m_connectedWizard;

    ProgramState &m_state;
    std::unique_ptr<MainLists> m_lists;
    std::unique_ptr<RunController> m_runs;
    std::unique_ptr<RunView> m_view;
    std::unique_ptr<MainOptions> m_options;
    std::unique_ptr<MainPages> m_pages;
    std::unique_ptr<MainTray> m_tray;
    std::unique_ptr<CheckRuns> m_checks;
    QPointer<frmInfo> m_info;

    tessellink::Tab *tabMain = nullptr;
    tessellink::VistaButton *cmdHelp = nullptr;
    tessellink::VistaButton *cmdClose = nullptr;
    tessellink::SEngine *SEngine = nullptr;

    QTimer *tmrCommand = nullptr;
    QTimer *tmrTask = nullptr;
    QTimer *tmrEndSession = nullptr;
    tessellink::CPU *CPU = nullptr;
    std::unique_ptr<TaskScheduler> m_scheduler;
    QPointer<QWidget> m_taskWizard;
    MainPage m_page = MainPage::SingleFile;
    bool m_exiting = false;
    bool m_ended = false;
    bool m_themed = false;
};
