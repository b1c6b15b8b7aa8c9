// The six pages of the main window and the making of them: MainPages.

#include "app/ui/main/mainpages.h"

#include "app/core/programstate.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/page_tasks.h"
#include "app/ui/main/page_verify.h"

#include <tessellink/framexp.h>

#include <QTimer>

using namespace formhelpers;

namespace {

// Panels lie far outside while not shown.
constexpr int panelAway = -20000;

} // namespace

MainPages::MainPages(QWidget &window, ProgramState &state, RunController &runs, MainLists &lists, TasksPageHost &host,
                     std::function<bool()> active)
    : m_window(window)
    , m_state(state)
    , m_runs(runs)
    , m_lists(lists)
    , m_host(host)
    , m_active(std::move(active))
{
}

SingleFilePage *MainPages::makeFirstPage()
{
    m_single = new SingleFilePage(m_runs, &m_window);
    place(m_single, MainPage::SingleFile);
    return m_single;
}

void MainPages::keepLastInFocus(QWidget *help, QWidget *close)
{
    m_help = help;
    m_close = close;
}

void MainPages::place(QWidget *panel, MainPage page)
{
    panel->setObjectName(QStringLiteral("picTab%1").arg(tabOf(page) - 1));
    panel->setAutoFillBackground(true);
    panel->setGeometry(px(panelAway), px(480), px(9360), px(5760));
    slot(page) = panel;
}

void MainPages::stowWhitePanel(QWidget *panel)
{
    setFixedBackground(panel, Qt::white);
    panel->move(px(panelAway), px(480));
    panel->hide();
}

QWidget *MainPages::make(MainPage page)
{
    switch (page) {
    case MainPage::Create:
        return m_create = new CreatePage(m_state.texts, m_active, &m_window);
    case MainPage::Verify:
        return m_verify = new VerifyPage(m_active, &m_window);
    case MainPage::Tasks:
        return m_tasks = new TasksPage(m_lists.tasks(), m_state.reports, m_runs, m_host, &m_window);
    case MainPage::Reports:
        return m_reports = new ReportsPage(m_runs, m_lists.reports(), &m_window);
    case MainPage::Settings:
        return m_settings = new SettingsPage(m_state.settings, m_runs, &m_window);
    case MainPage::SingleFile: // made with the window
        break;
    }
    return m_single;
}

void MainPages::buildNext()
{
    if (allBuilt())
        return;
    // The tasks and reports pages show their lists from the start; the
    // task list is read first, as the load read them. Reading may ask the
    // user (a damaged list), and a page asked for meanwhile is made then.
    if (const MainPage next = laterPages[m_built]; next == MainPage::Tasks || next == MainPage::Reports) {
        m_lists.readTaskList();
        if (next == MainPage::Reports)
            m_lists.readReportList();
    }
    if (allBuilt())
        return;
    const MainPage page = laterPages[m_built++];
    QWidget *panel = make(page);
    pageMade(page);
    place(panel, page);
    // A widget made now stands last in the window's focus order: the help
    // and close buttons go behind it again, where they stand when every page
    // is made with the window.
    QWidget *last = m_window.previousInFocusChain();
    const Qt::FocusPolicy policy = last->focusPolicy();
    last->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(last, m_help);
    QWidget::setTabOrder(m_help, m_close);
    last->setFocusPolicy(policy);
    if (m_loaded)
        ready(page);
}

QWidget *MainPages::panel(MainPage page)
{
    while (!slot(page) && !allBuilt())
        buildNext();
    return slot(page);
}

QWidget *MainPages::made(MainPage page) const
{
    return slot(page);
}

CreatePage *MainPages::createPage()
{
    panel(MainPage::Create);
    return m_create;
}

VerifyPage *MainPages::verifyPage()
{
    panel(MainPage::Verify);
    return m_verify;
}

TasksPage *MainPages::tasksPage()
{
    panel(MainPage::Tasks);
    return m_tasks;
}

ReportsPage *MainPages::reportsPage()
{
    panel(MainPage::Reports);
    return m_reports;
}

SettingsPage *MainPages::settingsPage()
{
    panel(MainPage::Settings);
    return m_settings;
}

void MainPages::buildRestSoon()
{
    if (m_restScheduled || allBuilt())
        return;
    m_restScheduled = true;
    QTimer::singleShot(0, &m_window, [this] { buildRestStep(); });
}

void MainPages::buildRestStep()
{
    buildNext();
    if (!allBuilt())
        QTimer::singleShot(0, &m_window, [this] { buildRestStep(); });
}

void MainPages::setLoaded()
{
    m_loaded = true;
    for (const MainPage page : laterPages) {
        if (slot(page))
            ready(page);
    }
}

void MainPages::ready(MainPage page)
{
    const bool texts = m_state.texts.languageLoaded();
    // The load's order: texts, the places that follow them, background and
    // tab stops, options, grid and list, the type list, the theming.
    if (page == MainPage::Settings && texts)
        m_settings->applyTexts();
    if (page == MainPage::Create && texts)
        m_create->applyTexts();
    if (page == MainPage::Verify && texts)
        m_verify->applyTexts();
    if (page == MainPage::Tasks && texts)
        m_tasks->applyTexts();
    if (page == MainPage::Reports && texts)
        m_reports->applyTexts();
    if (page == MainPage::Create)
        m_create->layoutCaptions();
    if (page == MainPage::Verify)
        m_verify->layoutCaptions();
    if (page == MainPage::Settings)
        m_settings->layoutCaptions();
    stowWhitePanel(slot(page));
    optionsStep(page);
    if (page == MainPage::Tasks)
        m_tasks->setUpGrid();
    if (page == MainPage::Reports)
        m_reports->setUpGrid();
    if (page == MainPage::Create)
        m_create->fillTypeList();
    if (page == MainPage::Settings)
        m_settings->fraTasks->move(m_settings->fraTasks->x(), px(1440));
    themeStep();
}

void MainPages::setTabStops(std::optional<MainPage> page) const
{
    m_single->setTabStops(page == MainPage::SingleFile);
    if (m_reports)
        m_reports->setTabStops(page == MainPage::Reports);
    if (m_settings)
        m_settings->setTabStops(page == MainPage::Settings);
    if (m_create)
        m_create->setTabStops(page == MainPage::Create);
    if (m_verify)
        m_verify->setTabStops(page == MainPage::Verify);
    if (m_tasks)
        m_tasks->setTabStops(page == MainPage::Tasks);
}
