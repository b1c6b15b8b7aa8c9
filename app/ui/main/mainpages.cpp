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
    place(m_single, 1);
    return m_single;
}

void MainPages::keepLastInFocus(QWidget *help, QWidget *close)
{
    m_help = help;
    m_close = close;
}

void MainPages::place(QWidget *panel, qint16 tab)
{
    panel->setObjectName(QStringLiteral("picTab%1").arg(tab - 1));
    panel->setAutoFillBackground(true);
    panel->setGeometry(px(panelAway), px(480), px(9360), px(5760));
    picTab[size_t(tab - 1)] = panel;
}

void MainPages::stowWhitePanel(QWidget *panel)
{
    setFixedBackground(panel, Qt::white);
    panel->move(px(panelAway), px(480));
    panel->hide();
}

QWidget *MainPages::make(qint16 tab)
{
    switch (tab) {
    case 2:
        return m_create = new CreatePage(m_state.texts, m_active, &m_window);
    case 3:
        return m_verify = new VerifyPage(m_active, &m_window);
    case 4:
        return m_tasks = new TasksPage(m_lists.tasks(), m_state.reports, m_runs, m_host, &m_window);
    case 5:
        return m_reports = new ReportsPage(m_runs, m_lists.reports(), &m_window);
    default:
        return m_settings = new SettingsPage(m_state.settings, m_runs, &m_window);
    }
}

void MainPages::buildNext()
{
    if (allBuilt())
        return;
    // The tasks and reports pages show their lists from the start; the
    // task list is read first, as the load read them. Reading may ask the
    // user (a damaged list), and a page asked for meanwhile is made then.
    if (const qint16 next = laterPages[m_built]; next == 4 || next == 5) {
        m_lists.readTaskList();
        if (next == 5)
            m_lists.readReportList();
    }
    if (allBuilt())
        return;
    const qint16 tab = laterPages[m_built++];
    QWidget *page = make(tab);
    pageMade(tab);
    place(page, tab);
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
        ready(tab);
}

QWidget *MainPages::panel(qint16 tab)
{
    if (tab < 1 || tab > 6)
        return nullptr;
    while (!picTab[size_t(tab - 1)] && !allBuilt())
        buildNext();
    return picTab[size_t(tab - 1)];
}

QWidget *MainPages::made(qint16 tab) const
{
    return tab < 1 || tab > 6 ? nullptr : picTab[size_t(tab - 1)];
}

CreatePage *MainPages::createPage()
{
    panel(2);
    return m_create;
}

VerifyPage *MainPages::verifyPage()
{
    panel(3);
    return m_verify;
}

TasksPage *MainPages::tasksPage()
{
    panel(4);
    return m_tasks;
}

ReportsPage *MainPages::reportsPage()
{
    panel(5);
    return m_reports;
}

SettingsPage *MainPages::settingsPage()
{
    panel(6);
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
    for (const qint16 tab : laterPages) {
        if (picTab[size_t(tab - 1)])
            ready(tab);
    }
}

void MainPages::ready(qint16 tab)
{
    const bool texts = m_state.texts.languageLoaded();
    // The load's order: texts, the places that follow them, background and
    // tab stops, options, grid and list, the type list, the theming.
    if (tab == 6 && texts)
        m_settings->applyTexts();
    if (tab == 2 && texts)
        m_create->applyTexts();
    if (tab == 3 && texts)
        m_verify->applyTexts();
    if (tab == 4 && texts)
        m_tasks->applyTexts();
    if (tab == 5 && texts)
        m_reports->applyTexts();
    if (tab == 2)
        m_create->layoutCaptions();
    if (tab == 3)
        m_verify->layoutCaptions();
    if (tab == 6)
        m_settings->layoutCaptions();
    stowWhitePanel(picTab[size_t(tab - 1)]);
    optionsStep(tab);
    if (tab == 4)
        m_tasks->setUpGrid();
    if (tab == 5)
        m_reports->setUpGrid();
    if (tab == 2)
        m_create->fillTypeList();
    if (tab == 6)
        m_settings->fraTasks->move(m_settings->fraTasks->x(), px(1440));
    themeStep();
}

void MainPages::setTabStops(qint16 page) const
{
    m_single->setTabStops(page == 1);
    if (m_reports)
        m_reports->setTabStops(page == 5);
    if (m_settings)
        m_settings->setTabStops(page == 6);
    if (m_create)
        m_create->setTabStops(page == 2);
    if (m_verify)
        m_verify->setTabStops(page == 3);
    if (m_tasks)
        m_tasks->setTabStops(page == 4);
}
