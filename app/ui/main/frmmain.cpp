// The main window: its load, buttons, closing and shutdown, and the wiring of its parts.

#include "app/core/programstate.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runview.h"

#include "app/core/autostart.h"
#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/recentreports.h"
#include "app/core/relay.h"
#include "app/core/reportlist.h"
#include "app/core/startup.h"
#include "app/ui/common/columnfit.h"
#include "app/ui/common/shellopen.h"
#include "app/ui/common/foreground.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/common/listgrids.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/programicon.h"
#include "app/engine/cfilehash.h"
#include "app/engine/tasklist.h"
#include "app/engine/enginefailures.h"
#include "app/ui/main/checkruns.h"
#include "app/ui/main/firstpaint.h"
#include "app/ui/main/frminfo.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/mainoptions.h"
#include "app/ui/main/mainpages.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/runview.h"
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

} // namespace

frmMain::frmMain(ProgramState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_lists(std::make_unique<MainLists>(state.settings, [this] { return reportAgeFilterOf(m_options->pageOptions()); }))
    , m_runs(std::make_unique<RunController>(state.texts))
    , m_view(std::make_unique<RunView>(*this, *m_runs))
    , m_options(std::make_unique<MainOptions>(state, *m_runs, this))
    , m_pages(std::make_unique<MainPages>(*this, state, *m_runs, *m_lists, *this, [this] { return Active(); }))
    , m_checks(std::make_unique<CheckRuns>(*this, state, *m_runs, *m_view, *m_lists, *m_options))
{
    setWindowTitle(productName);
    setObjectName(QStringLiteral("frmMain"));
    setFixedSize(px(9840), px(7200));
    setWindowIcon(programIcon());
    returnFocusOnEnable(this);

    buildPages();
    m_tray = std::make_unique<MainTray>(*this, state, *m_runs, *m_lists, *m_options);
    // What the first frame does not show is made after it.
    afterFirstPaint(this, [this] { m_pages->buildRestSoon(); });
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
    m_tray->waiting = [this] { return m_scheduler->waiting(); };

    m_runs->setEpilogueSteps(
        [this] {
            m_view->closeStatusForm();
            m_view->forgetRunState();
        },
        [this] { m_tray->stopAnimation(); });
    m_runs->setFailureStep([this](const QStringList &failures) { m_view->showEngineFailures(failures); });
    m_view->startAnimation = [this] { m_tray->startAnimation(); };
    m_checks->showPopup = [this](const QString &summary, const QString &report, bool warning) {
        m_tray->showRunPopup(summary, report, warning);
    };
    m_options->showTrayIcon = [this](bool shown) { m_tray->showIcon(shown); };
    m_view->stopAnimation = [this] { m_tray->stopAnimation(); };
    m_view->pageLog = [this](bool verifying) {
        return verifying ? verifyPage()->txtCheckHashfile : createPage()->txtCreateHashfile;
    };
    m_view->verifyRunStarted = [this] { verifyPage()->clearResult(); };
    m_view->showFileProgress = [this](qint16 percent) { singleFilePage()->showFileProgress(percent); };
    m_view->connectEngine(Hash().get());
    // A fresh engine (after an invalid file) gets the report captions too.
    connect(m_runs.get(), &RunController::engineReplaced, this, [this](cFileHash *engine) {
        m_view->applyEngineTexts(*engine);
        m_view->connectEngine(engine);
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &frmMain::endSession);
}

frmMain::~frmMain()
{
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
    SingleFilePage *single = m_pages->makeFirstPage();
    // The file list's saved file is where the verify page's file dialog starts.
    connect(single, &SingleFilePage::fileChosen, this,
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
    m_pages->keepLastInFocus(cmdHelp, cmdClose);
    pressOnEnterKey(this);
    m_pages->pageMade = [this](MainPage page) { connectPage(page); };
    // The load's steps for a page made after it.
    m_pages->optionsStep = [this](MainPage page) {
        setTabStops(m_page);
        m_options->showOnPage(page);
    };
    m_pages->themeStep = [this] {
        if (m_themed)
            SEngine->InitSubClassing();
    };
    // F1 is the help button's key.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &frmMain::showHelp);

    SEngine = new tessellink::SEngine(this);
}

void frmMain::connectPage(MainPage made)
{
    pressOnEnterKey(this);
    m_options->setPages(m_pages->madeCreatePage(), m_pages->madeVerifyPage(), m_pages->madeSettingsPage());
    if (CreatePage *page = m_pages->madeCreatePage(); made == MainPage::Create) {
        connect(page, &CreatePage::settingsChanged, this, &frmMain::saveSettings);
        connect(page, &CreatePage::createRequested, this, [this] { m_checks->createHashfile(); });
    }
    if (VerifyPage *page = m_pages->madeVerifyPage(); made == MainPage::Verify) {
        connect(page, &VerifyPage::settingsChanged, this, &frmMain::saveSettings);
        connect(page, &VerifyPage::checkRequested, this, [this] { m_checks->verifyPageRun(); });
    }
    if (SettingsPage *page = m_pages->madeSettingsPage(); made == MainPage::Settings) {
        connect(page, &SettingsPage::settingsChanged, this, &frmMain::saveSettings);
        connect(page, &SettingsPage::trayOptionClicked, this, [this] { m_options->trayOptionClicked(); });
        connect(page, &SettingsPage::startOptionClicked, this, [this] { m_options->startOptionClicked(); });
        connect(page, &SettingsPage::infoClicked, this, &frmMain::showInfo);
    }
}

QWidget *frmMain::pagePanel(MainPage page) const
{
    return m_pages->panel(page);
}

bool frmMain::allPagesBuilt() const
{
    return m_pages->allBuilt();
}

SingleFilePage *frmMain::singleFilePage() const
{
    return m_pages->singleFilePage();
}

CreatePage *frmMain::createPage() const
{
    return m_pages->createPage();
}

VerifyPage *frmMain::verifyPage() const
{
    return m_pages->verifyPage();
}

TasksPage *frmMain::tasksPage() const
{
    return m_pages->tasksPage();
}

ReportsPage *frmMain::reportsPage() const
{
    return m_pages->reportsPage();
}

SettingsPage *frmMain::settingsPage() const
{
    return m_pages->settingsPage();
}

TaskList &frmMain::tasks()
{
    return m_lists->tasks();
}

const TaskList &frmMain::tasks() const
{
    return m_lists->tasks();
}

ReportList &frmMain::reportList()
{
    return m_lists->reports();
}

const ReportList &frmMain::reportList() const
{
    return m_lists->reports();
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
    singleFilePage()->applyTexts();
    m_tray->applyTexts();
    // The other pages take their texts when they are made.

    m_view->applyEngineTexts(*Hash());
}


// ---- load -------------------------------------------------------------------

void frmMain::load()
{
    // The engine: the run controller made it; it takes the header template.
    Hash()->setFileHeader(m_state.texts.checkFileHeader());
    // Texts and the controls whose place follows them.
    applyLanguageTexts();
    // Backgrounds.
    // (The tab strip has its colour since it was built.)
    setFixedBackground(this, QColor(0xF0, 0xF0, 0xF0));
    cmdHelp->setBackColor(0xF0F0F0);
    // White panels, page 1 shown (the pages made later get their
    // background when they are made).
    QWidget *first = m_pages->made(MainPage::SingleFile);
    MainPages::stowWhitePanel(first);
    first->move(px(panelLeft), px(480));
    first->show();
    setTabStops(MainPage::SingleFile);
    m_page = MainPage::SingleFile;
    // The file list.
    singleFilePage()->setUpGrid();
    // The report-age list is filled when the settings page is made.
    // The settings; a start with "-s" whose option is off ends here.
    if (!m_options->load()) {
        exitProgram(true);
        return;
    }
    m_lists->setSettingsRead();
    // The tab strip: drawn anew, with the captions the texts gave it,
    // when the window is first shown or drawn (its size is pending until
    // then), not here as well.
    // The lists when they are first needed, or now for a page made
    // already (their grids are set up when their pages are made).
    if (m_pages->made(MainPage::Tasks) || m_pages->made(MainPage::Reports))
        m_lists->readTaskList();
    if (m_pages->made(MainPage::Reports))
        m_lists->readReportList();
    // The temporary folder named by TMPDIR does not exist: said once; the
    // standard one serves instead.
    const QString missingTemp = sw::platform::missingTempFolder();
    if (!missingTemp.isEmpty())
        msgBox(getText(QStringLiteral("Messages.TempFolderMissing"),
                       QStringLiteral("Der Ordner für temporäre Dateien \u201E%1\u201C (TMPDIR) existiert nicht. "
                                      "Temporäre Dateien werden stattdessen in \u201E%2\u201C angelegt."))
                   .arg(missingTemp, sw::platform::tempFolder()),
               msgOKOnly | msgInformation);
    // The scheduler's state.
    m_scheduler->reset();
    // The popup's colours.
    m_tray->trayIcon()->setMessageStyle(tessellink::Noticlet::enOffice2003Silver);
    // Started with "-s" but without a tray icon: the window must be reachable.
    if (m_state.settings.autoStarted() && !m_tray->trayIconShown())
        show();
    // The create page's type list starts on all files when the page is made.
    // The theming engine.
    SEngine->InitSubClassing();
    m_themed = true;
    // The steps above for the pages made so far; the others take them when
    // they are made.
    m_pages->setLoaded();
    // The settings page's tasks frame is set up when the page is made.
    // A command given on the command line.
    tmrCommand->start();
    // A window that is not shown now makes the rest of its pages from the
    // event loop; a shown one after its first frame.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            m_pages->buildRestSoon();
    });
}

// ---- settings ---------------------------------------------------------------

void frmMain::saveSettings()
{
    m_options->save();
}

// ---- pages ------------------------------------------------------------------

void frmMain::TabClicked(qint16 tab)
{
    const std::optional<MainPage> page = pageOfTab(tab);
    if (page)
        pagePanel(*page);
    if (page && tabMain->CurrentTab() != tab)
        tabMain->setCurrentTab(tab);
    setTabStops(page);
    // A page out of sight is hidden too: its controls take neither the focus
    // nor keys.
    for (const MainPage each : kMainPages) {
        if (QWidget *panel = m_pages->made(each)) {
            panel->move(px(page == each ? panelLeft : panelAway), px(480));
            panel->setVisible(page == each);
        }
    }
    if (page)
        m_page = *page;
    if (page == MainPage::Tasks)
        tasksPage()->showing();
}

void frmMain::showPage(MainPage page)
{
    TabClicked(tabOf(page));
}

void frmMain::switchPage(int step)
{
    if (!isEnabled())
        return;
    const int count = int(kMainPages.size());
    const int index = int(std::find(kMainPages.begin(), kMainPages.end(), m_page) - kMainPages.begin());
    const MainPage page = kMainPages[size_t(((index + step) % count + count) % count)];
    showPage(page);
    QWidget *panel = m_pages->made(page);
    // The focus chain runs through the whole window in the order the
    // controls were made: the first of this page's stops on it.
    for (QWidget *w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(panel) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void frmMain::setTabStops(std::optional<MainPage> page)
{
    m_pages->setTabStops(page);
}

// ---- runs -------------------------------------------------------------------

void frmMain::checkHashfile(RunRequest request)
{
    m_checks->checkHashfile(std::move(request));
}

// ---- windows ----------------------------------------------------------------

frmStatus *frmMain::showProgress(const QString &caption)
{
    frmStatus *status = m_view->statusForm();
    status->setCaption(caption);
    if (isVisible())
        status->show();
    return status;
}

frmStatus *frmMain::progressWindow() const
{
    return m_view->status();
}

frmInfo *frmMain::infoWindow() const
{
    return m_info;
}

void frmMain::unloadProgress()
{
    m_view->unloadProgress();
}

void frmMain::showInfo()
{
    if (!m_info) {
        m_info = new frmInfo(this);
        // F1 asks for the help there too.
        connect(new QShortcut(QKeySequence(Qt::Key_F1), m_info), &QShortcut::activated, this, &frmMain::showHelp);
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
    // What the program holds is given up in this order; the main window
    // goes last.
    // The recent-reports list.
    m_state.reports.clearRecentReports();
    // The task editor, for good.
    unloadTaskEditor();
    unloadTaskWizard();
    // The lists, in the order their grids show, each only when it was
    // read well: a list is read when first needed, so a program that ended
    // before it needed a list, or a list file that could not be read, leaves
    // the file as it is.
    if (m_lists->taskState() == MainLists::State::read)
        saveTaskList(tasks());
    if (m_lists->reportState() == MainLists::State::read)
        saveReportList(reportList());
    // The theming engine.
    if (m_themed)
        SEngine->EndWinXPCSubClassing();
    // The settings, when they were read.
    if (m_options->loaded())
        saveSettings();
    // The core's clean-up.
    shutdownCleanup();
    unloadProgress();
    unloadInfo();
    // The engine.
    m_runs->releaseEngine();
    m_tray->close();
    // The window.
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
    const bool toTray = m_options->trayOption() == 1 && m_tray->available();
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
