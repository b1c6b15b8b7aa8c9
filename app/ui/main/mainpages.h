// The six pages of the main window and the making of them: MainPages.

#pragma once

// The six pages of the main window and the making of them. The window is
// made with what its first frame shows: the single-file page (and the tab
// strip and buttons, the window's own). The settings, reports, create,
// verify and tasks pages (with their grids) are made after that frame, from
// the event loop, one page a step, or at once when something asks for one
// (each page waits for those before it in that order: the focus order and
// the lists' order stay those of a window that makes them all at once).
// A page made after the load takes the load's steps as it is made; either
// way a page is the same as if it had been made with the window.

#include "app/ui/main/mainpage.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class CreatePage;
class MainLists;
class ProgramState;
class ReportsPage;
class RunController;
class SettingsPage;
class SingleFilePage;
class TasksPage;
class TasksPageHost;
class VerifyPage;

class MainPages
{
public:
    // The pages are children of `window`; `active` says whether a run is
    // in progress (the create and verify pages' buttons ask it).
    MainPages(QWidget &window, ProgramState &state, RunController &runs, MainLists &lists, TasksPageHost &host,
              std::function<bool()> active);

    // The window's part of a page just made (the signals it connects), and
    // of the load's steps for a page made after the load: the tab stops and
    // options (`optionsStep`), then, after its grid and lists, the theming
    // (`themeStep`).
    std::function<void(MainPage page)> pageMade;
    std::function<void(MainPage page)> optionsStep;
    std::function<void()> themeStep;

    // Makes the single-file page, with the window.
    SingleFilePage *makeFirstPage();
    // The help and close buttons, which stay last in the window's focus order.
    void keepLastInFocus(QWidget *help, QWidget *close);

    // The pages made after the first frame, in this order.
    static constexpr std::array<MainPage, 5> laterPages{MainPage::Settings, MainPage::Reports, MainPage::Create,
                                                        MainPage::Verify, MainPage::Tasks};
    // The panel of the page, made when first asked for; `made` gives it only
    // when it is made already.
    QWidget *panel(MainPage page);
    QWidget *made(MainPage page) const;
    SingleFilePage *singleFilePage() const { return m_single; }
    CreatePage *createPage();
    VerifyPage *verifyPage();
    TasksPage *tasksPage();
    ReportsPage *reportsPage();
    SettingsPage *settingsPage();
    // The pages made so far (null for one not made).
    CreatePage *madeCreatePage() const { return m_create; }
    VerifyPage *madeVerifyPage() const { return m_verify; }
    SettingsPage *madeSettingsPage() const { return m_settings; }
    TasksPage *madeTasksPage() const { return m_tasks; }
    bool allBuilt() const { return m_built >= laterPages.size(); }

    // The load's steps for a page's panel: white, out of sight and hidden.
    static void stowWhitePanel(QWidget *panel);
    // The load is done: the pages made so far take its steps now, those
    // made later as they are made.
    void setLoaded();
    // Makes the rest from the event loop, one page a step (once).
    void buildRestSoon();
    // Tab stops only on the controls of `page` (none without a page).
    void setTabStops(std::optional<MainPage> page) const;

private:
    void place(QWidget *panel, MainPage page);
    QWidget *make(MainPage page);
    void buildNext();
    void buildRestStep();
    void ready(MainPage page);
    QWidget *&slot(MainPage page) { return picTab[size_t(tabOf(page) - 1)]; }
    QWidget *slot(MainPage page) const { return picTab[size_t(tabOf(page) - 1)]; }

    QWidget &m_window;
    ProgramState &m_state;
    RunController &m_runs;
    MainLists &m_lists;
    TasksPageHost &m_host;
    std::function<bool()> m_active;
    QWidget *m_help = nullptr;
    QWidget *m_close = nullptr;
    // The panels of the pages in the order of their tabs (null while a page
    // is not made).
    std::array<QWidget *, 6> picTab{};
    SingleFilePage *m_single = nullptr;
    CreatePage *m_create = nullptr;
    VerifyPage *m_verify = nullptr;
    TasksPage *m_tasks = nullptr;
    ReportsPage *m_reports = nullptr;
    SettingsPage *m_settings = nullptr;
    size_t m_built = 0;
    bool m_loaded = false;
    bool m_restScheduled = false;
};
