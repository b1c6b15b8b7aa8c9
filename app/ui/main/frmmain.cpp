#include "app/core/programstate.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"

#include "app/core/autostart.h"
#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/recentreports.h"
#include "app/core/relay.h"
#include "app/core/reportlist.h"
#include "app/core/startup.h"
#include "app/ui/common/columnfit.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/foreground.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/programicon.h"
#include "app/engine/cfilehash.h"
#include "app/engine/tasklist.h"
#include "app/ui/main/firstpaint.h"
#include "app/ui/main/frminfo.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskscheduler.h"
#include "app/ui/task/frmtask.h"
#include "app/core/files.h"
#include "platform/paths.h"
#include "platform/ui/tray.h"

#include <tessellink/check.h>
#include <tessellink/framexp.h>
#include <tessellink/grid.h>
#include <tessellink/noticlet.h>
#include <tessellink/sengine.h>
#include <tessellink/tab.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

using namespace formhelpers;

namespace {

const QString productName = QStringLiteral("Sumwright");

// Panels lie at this left edge while shown and far outside while not.
constexpr int panelLeft = 120;
constexpr int panelAway = -20000;

// A page's panel as the load leaves it before a page is chosen: white, out
// of sight and hidden.
void stowWhitePanel(QWidget *panel)
{
    setFixedBackground(panel, Qt::white);
    panel->move(px(panelAway), px(480));
    panel->hide();
}

} // namespace

frmMain::frmMain(ProgramState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_tasks(std::make_unique<TaskList>())
    , m_reportList(std::make_unique<ReportList>())
    , m_runs(std::make_unique<RunController>(state.texts))
{
    setWindowTitle(productName);
    setObjectName(QStringLiteral("frmMain"));
    setFixedSize(px(9840), px(7200));
    setWindowIcon(programIcon());
    returnFocusOnEnable(this);

    buildPages();
    buildTray();
    // What the first frame does not show is made after it.
    afterFirstPaint(this, [this] { buildRestSoon(); });
    const std::pair<QKeySequence, int> pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto &[keys, step] : pageKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step = step] { switchPage(step); });

    setUpCommandTimer();
    setUpScheduler();

    m_runs->setEpilogueSteps(
        [this] {
            closeStatusForm();
            forgetRunState();
        },
        [this] { stopTrayAnimation(); });
    m_runs->setFailureStep([this](const QStringList &failures) { showEngineFailures(failures); });
    connectEngine(Hash().get());
    // A fresh engine (after an invalid file) gets the report captions too.
    connect(m_runs.get(), &RunController::engineReplaced, this, [this](cFileHash *engine) {
        applyEngineTexts(*engine);
        connectEngine(engine);
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &frmMain::endSession);
}

frmMain::~frmMain()
{
    delete m_status.data();
    delete m_info.data();
}

bool frmMain::Active() const
{
    return m_runs->isActive();
}

std::shared_ptr<cFileHash> frmMain::Hash() const
{
    return m_runs->engine();
}

// ---- building ---------------------------------------------------------------

void frmMain::buildPages()
{
    tabMain = newControl<tessellink::Tab>(this, "tabMain");
    // Captions, colour and style come first and the heads are laid out once,
    // when the strip gets its six tabs: each change of colour or style draws
    // the whole strip anew, so the strip gets its size last and is drawn at
    // that size once, when the window is first shown.
    const QString captions[6] = {
        QStringLiteral("Filehash"),         QStringLiteral("Checkfile erstellen"),
        QStringLiteral("Checkfile prüfen"), QStringLiteral("Aufträge"),
        QStringLiteral("Berichte"),         QStringLiteral("Einstellungen"),
    };
    for (qint16 i = 0; i < 6; ++i)
        tabMain->setTabCaption(i, captions[i]);
    tabMain->setBackColor(0xF0F0F0);
    tabMain->setTabStyle(2);
    tabMain->setTabs(6);
    tabMain->setGeometry(px(120), px(120), px(9600), px(6240));
    connect(tabMain, &tessellink::Tab::TabClicked, this, [this](qint16 &tab) { TabClicked(tab); });

    // The first page; the others follow the first frame.
    m_singleFilePage = new SingleFilePage(*m_runs, this);
    placePanel(m_singleFilePage, 1);

    // The file list's saved file is where the verify page's file dialog starts.
    connect(m_singleFilePage, &SingleFilePage::fileChosen, this,
            [this](const QString &path) { verifyPage()->setLastChosenFile(path); });

    // The help button shows only its picture, the program's own question
    // mark; its tool tip comes with the language's texts.
    cmdHelp = newPictureButton(this, "cmdHelp", builtInPicture(QStyle::SP_MessageBoxQuestion, 16), QString());
    cmdHelp->setGeometry(px(120), px(6540), px(375), px(375));
    cmdClose = newControl<tessellink::VistaButton>(this, "cmdClose");
    cmdClose->setCaption(QStringLiteral("Schließen"));
    cmdClose->setGeometry(px(8160), px(6540), px(1575), px(375));
    connect(cmdClose, &tessellink::VistaButton::Click, this, &QWidget::close);
    connect(cmdHelp, &tessellink::VistaButton::Click, this, &frmMain::showHelp);

    SEngine = new tessellink::SEngine(this);
}

void frmMain::placePanel(QWidget *panel, qint16 tab)
{
    panel->setObjectName(QStringLiteral("picTab%1").arg(tab - 1));
    panel->setAutoFillBackground(true);
    panel->setGeometry(px(panelAway), px(480), px(9360), px(5760));
    picTab[size_t(tab - 1)] = panel;
}

QWidget *frmMain::makeLaterPage(qint16 tab)
{
    switch (tab) {
    case 2:
        m_createPage = new CreatePage(m_state.texts, [this] { return Active(); }, this);
        connect(m_createPage, &CreatePage::settingsChanged, this, &frmMain::saveSettings);
        connect(m_createPage, &CreatePage::createRequested, this, &frmMain::createHashfile);
        return m_createPage;
    case 3:
        m_verifyPage = new VerifyPage([this] { return Active(); }, this);
        connect(m_verifyPage, &VerifyPage::settingsChanged, this, &frmMain::saveSettings);
        connect(m_verifyPage, &VerifyPage::checkRequested, this, &frmMain::verifyPageRun);
        return m_verifyPage;
    case 4:
        m_tasksPage = new TasksPage(*m_tasks, m_state.reports, *m_runs, *this, this);
        return m_tasksPage;
    case 5:
        m_reportsPage = new ReportsPage(*m_runs, *m_reportList, this);
        return m_reportsPage;
    default:
        m_settingsPage = new SettingsPage(m_state.settings, *m_runs, this);
        connect(m_settingsPage, &SettingsPage::settingsChanged, this, &frmMain::saveSettings);
        connect(m_settingsPage, &SettingsPage::trayOptionClicked, this, &frmMain::onTrayOptionClicked);
        connect(m_settingsPage, &SettingsPage::startOptionClicked, this, &frmMain::onStartOptionClicked);
        connect(m_settingsPage, &SettingsPage::infoClicked, this, &frmMain::showInfo);
        return m_settingsPage;
    }
}

void frmMain::buildNextPage()
{
    if (m_laterPagesBuilt >= laterPages.size())
        return;
    // The tasks and reports pages show their lists from the start; the
    // task list is read first, as the load read them. Reading may ask the
    // user (a damaged list), and a page asked for meanwhile is made then.
    if (const qint16 next = laterPages[m_laterPagesBuilt]; next == 4 || next == 5) {
        readTaskList();
        if (next == 5)
            readReportList();
    }
    if (m_laterPagesBuilt >= laterPages.size())
        return;
    const qint16 tab = laterPages[m_laterPagesBuilt++];
    QWidget *panel = makeLaterPage(tab);
    placePanel(panel, tab);
    // A widget made now stands last in the window's focus order: the help
    // and close buttons go behind it again, where they stand when every page
    // is made with the window.
    QWidget *last = previousInFocusChain();
    const Qt::FocusPolicy policy = last->focusPolicy();
    last->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(last, cmdHelp);
    QWidget::setTabOrder(cmdHelp, cmdClose);
    last->setFocusPolicy(policy);
    if (m_pagesReady)
        readyPage(tab);
}

void frmMain::buildPagesUpTo(qint16 tab)
{
    while (!picTab[size_t(tab - 1)] && m_laterPagesBuilt < laterPages.size())
        buildNextPage();
}

bool frmMain::allPagesBuilt() const
{
    return m_laterPagesBuilt >= laterPages.size();
}

void frmMain::buildRestSoon()
{
    if (m_restScheduled || allPagesBuilt())
        return;
    m_restScheduled = true;
    QTimer::singleShot(0, this, &frmMain::buildRestStep);
}

void frmMain::buildRestStep()
{
    buildNextPage();
    if (!allPagesBuilt())
        QTimer::singleShot(0, this, &frmMain::buildRestStep);
}

QWidget *frmMain::pagePanel(qint16 tab) const
{
    if (tab < 1 || tab > 6)
        return nullptr;
    const_cast<frmMain *>(this)->buildPagesUpTo(tab);
    return picTab[size_t(tab - 1)];
}

CreatePage *frmMain::createPage() const
{
    pagePanel(2);
    return m_createPage;
}

VerifyPage *frmMain::verifyPage() const
{
    pagePanel(3);
    return m_verifyPage;
}

TasksPage *frmMain::tasksPage() const
{
    pagePanel(4);
    return m_tasksPage;
}

ReportsPage *frmMain::reportsPage() const
{
    pagePanel(5);
    return m_reportsPage;
}

SettingsPage *frmMain::settingsPage() const
{
    pagePanel(6);
    return m_settingsPage;
}

TaskList &frmMain::tasks()
{
    pagePanel(4);
    return *m_tasks;
}

const TaskList &frmMain::tasks() const
{
    pagePanel(4);
    return *m_tasks;
}

ReportList &frmMain::reportList()
{
    pagePanel(5);
    return *m_reportList;
}

const ReportList &frmMain::reportList() const
{
    pagePanel(5);
    return *m_reportList;
}

void frmMain::readyPage(qint16 tab)
{
    QWidget *panel = picTab[size_t(tab - 1)];
    const bool texts = m_state.texts.languageLoaded();
    // The load's order: texts, the places that follow them, background and
    // tab stops, options, grid and list, the type list, the theming.
    if (tab == 6 && texts)
        m_settingsPage->applyTexts();
    if (tab == 2 && texts)
        m_createPage->applyTexts();
    if (tab == 3 && texts)
        m_verifyPage->applyTexts();
    if (tab == 4 && texts)
        m_tasksPage->applyTexts();
    if (tab == 5 && texts)
        m_reportsPage->applyTexts();
    if (tab == 2)
        m_createPage->layoutCaptions();
    if (tab == 3)
        m_verifyPage->layoutCaptions();
    if (tab == 6)
        m_settingsPage->layoutCaptions();
    stowWhitePanel(panel);
    setTabStops(m_page);
    applyPageSettings(tab);
    if (tab == 4)
        m_tasksPage->setUpGrid();
    if (tab == 5)
        m_reportsPage->setUpGrid();
    if (tab == 2)
        m_createPage->fillTypeList();
    if (tab == 6)
        m_settingsPage->fraTasks->move(m_settingsPage->fraTasks->x(), px(1440));
    if (m_themed)
        SEngine->InitSubClassing();
}

void frmMain::applyPageSettings(qint16 tab)
{
    const MainSettings &s = m_pageSettings;
    if (tab == 2 && m_createPage) {
        m_createPage->chkSubFolders->setValue(s.chkSubFolders);
        m_createPage->chkHidden->setValue(s.chkHidden);
        m_createPage->chkCustomOutput->setValue(s.chkCustomOutput);
    }
    if (tab == 3 && m_verifyPage) {
        m_verifyPage->chkNewFiles->setValue(s.chkNewFiles);
        m_verifyPage->chkDeletedFiles->setValue(s.chkDeletedFiles);
        m_verifyPage->chkCustomFolder->setValue(s.chkCustomFolder);
    }
    if (tab == 6 && m_settingsPage) {
        m_settingsPage->fillDayList();
        m_settingsPage->applySettings(s);
        m_settingsPage->showLoadedSettings();
    }
}

void frmMain::applyLanguageTexts()
{
    if (!m_state.texts.languageLoaded())
        return;
    for (qint16 i = 0; i < 6; ++i)
        tabMain->setTabCaption(i, getText(QStringLiteral("Main.Tab%1").arg(i + 1), QString()));
    // Lays the heads out anew.
    tabMain->resize(tabMain->width() + 1, tabMain->height());
    tabMain->resize(tabMain->width() - 1, tabMain->height());
    cmdHelp->setToolTip(mainToolTip(cmdHelp));
    cmdClose->setCaption(mainCaption("cmdClose"));
    m_singleFilePage->applyTexts();
    applyTrayTexts();
    // The other pages take their texts when they are made.

    applyEngineTexts(*Hash());
}

void frmMain::applyEngineTexts(cFileHash &engine)
{
    // Without a language file the engine keeps its own defaults.
    if (!m_state.texts.languageLoaded())
        return;
    const auto log = [](const char *key, const char *german) {
        return getText(QStringLiteral("Log.") + QLatin1String(key), QString::fromUtf8(german));
    };
    engine.setLogTextTask(log("Task", "Auftrag"));
    engine.setLogTextDescription(log("Description", "Beschreibung"));
    engine.setLogTextCreated(log("Created", "Erstellt"));
    engine.setLogTextExecuted(log("Executed", "Ausgeführt"));
    engine.setLogTextCompleted(log("Completed", "Abgeschlossen"));
    engine.setLogTextCheckedFiles(log("CheckedFiles", "Untersuchte Dateien"));
    engine.setLogTextChangedFiles(log("ChangedFiles", "Geänderte Dateien"));
    engine.setLogTextDeletedFiles(log("DeletedFiles", "Gelöschte Dateien"));
    engine.setLogTextNewFiles(log("NewFiles", "Neue Dateien"));
    engine.setLogTextErrors(log("Errors", "Fehler"));
}

// ---- load -------------------------------------------------------------------

void frmMain::load()
{
    // 2. The engine: the run controller made it with the header template.
    Hash()->setFileHeader(m_state.texts.checkFileHeader());
    // 3.-4. Texts and the controls whose place follows them.
    applyLanguageTexts();
    // 5. Backgrounds.
    // (The tab strip has its colour since it was built.)
    setFixedBackground(this, QColor(0xF0, 0xF0, 0xF0));
    cmdHelp->setBackColor(0xF0F0F0);
    // 6. White panels, page 1 shown (the pages made later get their
    // background when they are made).
    stowWhitePanel(picTab[0]);
    picTab[0]->move(px(panelLeft), px(480));
    picTab[0]->show();
    setTabStops(1);
    m_page = 1;
    // 7.-8. The file list.
    m_singleFilePage->setUpGrid();
    // 10. The report-age list: when the settings page is made.
    // 11. The settings; a start with "-s" whose option is off ends here.
    if (!loadSettings())
        return;
    // 12. The tab strip: drawn anew, with the captions the texts gave it,
    // when the window is first shown or drawn (its size is pending until
    // then), not here as well.
    // 13.-14. The lists when they are first needed, or now for a page made
    // already (their grids are set up when their pages are made).
    if (m_tasksPage || m_reportsPage)
        readTaskList();
    if (m_reportsPage)
        readReportList();
    // The temporary folder named by TMPDIR does not exist: said once; the
    // standard one serves instead.
    const QString missingTemp = sw::platform::missingTempFolder();
    if (!missingTemp.isEmpty())
        msgBox(QStringLiteral("Der Ordner für temporäre Dateien \u201E%1\u201C (TMPDIR) existiert nicht. "
                              "Temporäre Dateien werden stattdessen in \u201E%2\u201C angelegt.")
                   .arg(missingTemp, sw::platform::tempFolder()),
               msgOKOnly | msgInformation);
    // 15. The scheduler's state.
    m_scheduler->reset();
    // 16. The popup's colours.
    Noticlet->setMessageStyle(tessellink::Noticlet::enOffice2003Silver);
    // 17. Started with "-s" but without a tray icon: the window must be reachable.
    if (m_state.settings.autoStarted() && !trayIconShown())
        show();
    // 18. The create page's type list, on all files: when the page is made.
    // 19. The theming engine.
    SEngine->InitSubClassing();
    m_themed = true;
    // The steps above for the pages made so far; the others take them when
    // they are made.
    m_pagesReady = true;
    for (const qint16 tab : laterPages) {
        if (picTab[size_t(tab - 1)])
            readyPage(tab);
    }
    // 20. The settings page's tasks frame: when the page is made.
    // 21. A command given on the command line.
    tmrCommand->start();
    // A window that is not shown now makes the rest of its pages from the
    // event loop; a shown one after its first frame.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            buildRestSoon();
    });
}

bool frmMain::loadSettings()
{
    MainSettings settings;
    QByteArray stored;
    switch (readSettingsFile(settingsFile(), m_state.settings.defaultTasksFolder(), settings, &stored)) {
    case SettingsRead::Missing:
        // The first start: the program starts with the session from now on.
        writeAutostartOrSay();
        break;
    case SettingsRead::Unreadable:
        msgBox(getText(QStringLiteral("Messages.SettingsUnreadable"),
                       QStringLiteral("Die Einstellungen konnten nicht gelesen werden. Es gelten die "
                                      "Standardeinstellungen.")),
               msgOKOnly | msgExclamation, productName);
        break;
    case SettingsRead::Read:
        break;
    }
    applySettings(settings);
    // A start with the session while that option is off ends the program at
    // once, before anything is written.
    if (m_state.settings.autoStarted() && startOption() == 0) {
        exitProgram(true);
        return false;
    }
    if (m_settingsPage)
        m_settingsPage->showLoadedSettings();
    {
        // The options' own steps would save the settings each time: the
        // load saves them once, at its end, so that a failure is said once.
        const QScopedValueRollback hold(m_holdSettingsSave, true);
        if (startOption() == 1)
            onTrayOptionClicked();
        onTrayOptionClicked();
    }
    m_settingsLoaded = true;
    // A file that holds exactly these settings stays as it is.
    if (stored.isEmpty() || settingsFileBytes(currentSettings(), m_state.settings.defaultTasksFolder()) != stored)
        saveSettings();
    return true;
}

void frmMain::applySettings(const MainSettings &s)
{
    m_pageSettings = s;
    applyPageSettings(3);
    applyPageSettings(2);
    if (m_settingsPage)
        m_settingsPage->applySettings(s);
    m_state.settings.setTasksFolder(s.SaveTasks);
    m_state.reports.setStandardTask(s.StandardTask);
    m_runs->setDetailsVisible(s.detailsVisible);
}

MainSettings frmMain::currentSettings() const
{
    // A page not made yet has the options the load gave it.
    MainSettings s = settingsPageOptions();
    if (m_verifyPage) {
        s.chkNewFiles = m_verifyPage->chkNewFiles->Value();
        s.chkDeletedFiles = m_verifyPage->chkDeletedFiles->Value();
        s.chkCustomFolder = m_verifyPage->chkCustomFolder->Value();
    }
    if (m_createPage) {
        s.chkSubFolders = m_createPage->chkSubFolders->Value();
        s.chkHidden = m_createPage->chkHidden->Value();
        s.chkCustomOutput = m_createPage->chkCustomOutput->Value();
    }
    s.SaveTasks = m_state.settings.tasksFolder();
    s.StandardTask = m_state.reports.standardTask();
    s.detailsVisible = m_runs->detailsVisible();
    return s;
}

void frmMain::writeAutostartOrSay()
{
    QString error;
    if (!setAutostart(productName, autostartData(), &error) && !error.isEmpty())
        showSaveFailure(autostartPath(productName), error, this);
}

void frmMain::saveSettings()
{
    if (m_holdSettingsSave)
        return;
    QString error;
    if (!writeSettingsFile(settingsFile(), currentSettings(), m_state.settings.defaultTasksFolder(), &error))
        showSaveFailure(settingsFile(), error, this);
}

// ---- settings page ----------------------------------------------------------

MainSettings frmMain::settingsPageOptions() const
{
    MainSettings s = m_pageSettings;
    if (m_settingsPage)
        m_settingsPage->storeSettings(s);
    return s;
}

qint32 frmMain::startOption() const
{
    return settingsPageOptions().chkWindowsStart;
}

qint32 frmMain::trayOption() const
{
    return settingsPageOptions().chkTraySymbol;
}

void frmMain::setStartOption(qint32 value)
{
    if (m_settingsPage)
        m_settingsPage->chkWindowsStart->setValue(value);
    else
        m_pageSettings.chkWindowsStart = value;
}

void frmMain::setTrayOption(qint32 value)
{
    if (m_settingsPage)
        m_settingsPage->chkTraySymbol->setValue(value);
    else
        m_pageSettings.chkTraySymbol = value;
}

void frmMain::readTaskList()
{
    if (m_taskListRead || !m_settingsLoaded)
        return;
    // Marked first: a question the reading asks must not read it again.
    m_taskListRead = true;
    m_taskListLoaded = loadTaskList(*m_tasks);
}

void frmMain::readReportList()
{
    if (m_reportListRead || !m_settingsLoaded)
        return;
    // Marked first: a question the reading asks must not read it again.
    m_reportListRead = true;
    m_reportListLoaded = loadReportList(*m_reportList, reportAgeFilter(), reportFolders());
    m_reportsPrunedOn = currentDateTime().date();
}

bool frmMain::trayAvailable() const
{
    return Noticlet->tray()->isAvailable();
}

bool frmMain::trayIconShown() const
{
    return Noticlet->IsDisplayed();
}

void frmMain::onTrayOptionClicked()
{
    if (trayOption() == 1)
        Noticlet->Show(windowIcon(), productName);
    else
        Noticlet->HideIcon();
    // A program that starts with the session but has no tray icon would be
    // out of reach.
    if (trayOption() == 0 && startOption() == 1) {
        setStartOption(0);
        onStartOptionClicked();
    }
    saveSettings();
}

void frmMain::onStartOptionClicked()
{
    if (startOption() == 1) {
        writeAutostartOrSay();
        setTrayOption(1);
        onTrayOptionClicked();
    } else {
        removeAutostart(productName);
    }
    saveSettings();
}

// ---- pages ------------------------------------------------------------------

void frmMain::TabClicked(qint16 tab)
{
    pagePanel(tab);
    if (tab >= 1 && tab <= 6 && tabMain->CurrentTab() != tab)
        tabMain->setCurrentTab(tab);
    setTabStops(tab);
    // A page out of sight is hidden too: its controls take neither the focus
    // nor keys.
    for (size_t i = 0; i < picTab.size(); ++i) {
        if (!picTab[i])
            continue;
        picTab[i]->move(px(tab == int(i) + 1 ? panelLeft : panelAway), px(480));
        picTab[i]->setVisible(tab == int(i) + 1);
    }
    if (tab >= 1 && tab <= 6)
        m_page = tab;
    if (tab == 4)
        tasksPage()->showing();
}

void frmMain::switchPage(int step)
{
    if (!isEnabled())
        return;
    const int count = int(picTab.size());
    const int page = ((m_page - 1 + step) % count + count) % count + 1;
    TabClicked(qint16(page));
    QWidget *panel = picTab[size_t(page - 1)];
    // The focus chain runs through the whole window in the order the
    // controls were made: the first of this page's stops on it.
    for (QWidget *w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(panel) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void frmMain::setTabStops(qint16 page)
{
    m_singleFilePage->setTabStops(page == 1);
    if (m_reportsPage)
        m_reportsPage->setTabStops(page == 5);
    if (m_settingsPage)
        m_settingsPage->setTabStops(page == 6);
    if (m_createPage)
        m_createPage->setTabStops(page == 2);
    if (m_verifyPage)
        m_verifyPage->setTabStops(page == 3);
    if (m_tasksPage)
        m_tasksPage->setTabStops(page == 4);
}

// ---- windows ----------------------------------------------------------------

frmStatus *frmMain::showProgress(const QString &caption)
{
    if (!m_status)
        m_status = new frmStatus(this, *m_runs, [this] { saveSettings(); });
    m_status->setCaption(caption);
    if (isVisible())
        m_status->show();
    return m_status;
}

frmStatus *frmMain::progressWindow() const
{
    return m_status;
}

frmInfo *frmMain::infoWindow() const
{
    return m_info;
}

void frmMain::unloadProgress()
{
    if (m_status)
        m_status->close();
}

void frmMain::showInfo()
{
    if (!m_info) {
        m_info = new frmInfo(this);
        m_info->adjustSize();
        ownWindow(m_info, this);
    }
    m_info->show();
    m_info->raise();
}

void frmMain::unloadInfo()
{
    if (m_info)
        m_info->close();
}

QString frmMain::helpFilePath()
{
    return sw::platform::programFolder() + QStringLiteral("/help.html");
}

void frmMain::showHelp()
{
    const QString helpFile = helpFilePath();
    if (isExistingFile(helpFile)) {
        shellOpenFile(helpFile, this);
        return;
    }
    msgBox(
        getText(QStringLiteral("Messages.NoHelpFile"), QStringLiteral("Die Hilfedatei konnte nicht gefunden werden!")),
        msgOKOnly | msgCritical, getText(QStringLiteral("Messages.NoHelpFileCaption"), QStringLiteral("Hilfe")));
}

// ---- closing and shutdown ---------------------------------------------------

void frmMain::exitProgram(bool unloadWindow)
{
    if (m_ended)
        return;
    m_ended = true;
    // 1. The recent-reports list.
    m_state.reports.clearRecentReports();
    // 2. The task editor, for good.
    unloadTaskEditor();
    unloadTaskWizard();
    // 3. The lists, each only when the load read it: a start that ended
    // during the load, or a list file that could not be read, must leave the
    // files as they are.
    // The lists in the order their grids show.
    if (m_taskListLoaded)
        saveTaskList(tasks());
    if (m_reportListLoaded)
        saveReportList(reportList());
    // 4. The theming engine.
    if (m_themed)
        SEngine->EndWinXPCSubClassing();
    // 5. The settings, when they were read.
    if (m_settingsLoaded)
        saveSettings();
    // 6. The core's clean-up.
    shutdownCleanup();
    unloadProgress();
    unloadInfo();
    // 7. The engine.
    m_runs->releaseEngine();
    Noticlet->CloseMessage();
    Noticlet->HideIcon();
    // 8. The window.
    if (unloadWindow) {
        m_exiting = true;
        close();
    }
    QCoreApplication::quit();
}

void frmMain::endSession()
{
    // Nobody answers from here on: a failure on the way out (a list that
    // cannot be saved) is written to standard error instead of waiting in a
    // box. A question left open would hold the end up for good, and one taken
    // down by the end must not count as a yes.
    setMessagesUnattended();
    dismissModalDialogs();
    m_runs->requestShutdown([this] { exitProgram(true); });
    if (m_ended || tmrEndSession)
        return;
    tmrEndSession = new QTimer(this);
    tmrEndSession->setObjectName(QStringLiteral("tmrEndSession"));
    tmrEndSession->setInterval(100);
    connect(tmrEndSession, &QTimer::timeout, this, [this] {
        if (m_ended)
            tmrEndSession->stop();
        else
            dismissModalDialogs();
    });
    tmrEndSession->start();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_exiting || m_ended) {
        event->accept();
        return;
    }
    // A disabled window (a modal step or the progress window) takes no close request.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // Without a tray the window is the only way back to the program: closing
    // it then ends the program, as with the tray option off.
    const bool toTray = trayOption() == 1 && trayAvailable();
    if (toTray) {
        event->ignore();
        hide();
        return;
    }
    if (Active()) {
        event->ignore();
        if (msgBox(getText(QStringLiteral("Messages.CancelQuery"),
                           QStringLiteral("Möchten Sie den Vorgang wirklich abbrechen?")),
                   msgYesNo | msgQuestion, windowTitle())
            == msgResultYes) {
            // The run is cancelled; the program ends once the run has returned.
            if (m_runs->requestShutdown([this] { exitProgram(true); }))
                event->accept();
        }
        return;
    }
    exitProgram(false);
    event->accept();
}
