// The tray icon: its tool tip and animation during runs, the popup that
// announces a scheduled run's findings, the double click, and the tray menu
// with the recent reports, the standard task and the program's commands.

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/tasklist.h"
#include "app/ui/common/shellopen.h"
#include "app/ui/common/foreground.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frminfo.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/mainoptions.h"
#include "app/ui/main/runview.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/taskscheduler.h"
#include "platform/ui/tray.h"

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/noticlet.h>

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <cmath>

using namespace formhelpers;

namespace {

Q_LOGGING_CATEGORY(lcTray, "sumwright.tray", QtWarningMsg)

// The icon's title and the tool tip's head while no run goes on.
const QString trayProductName = QStringLiteral("Sumwright");
// Texts from outside (task names, report texts) shown in a menu: "&" stays a
// character instead of marking a shortcut.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The frames of the tray animation: the program's icon, then the icon with a
// ring of dots whose bright dot goes round. The first frame is the plain icon,
// which the icon shows again when the animation stops. Each frame comes in the
// sizes a tray asks for, its icon drawn as the plain icon draws at that size.
QList<QIcon> animationFrames(const QIcon &icon)
{
    constexpr int dots = 8;
    QList<QIcon> frames{icon};
    for (int frame = 0; frame < dots; ++frame) {
        QIcon animated;
        for (const int size : {16, 22, 24, 32, 48}) {
            QPixmap picture(size, size);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            const QPixmap base = icon.pixmap(size, size);
            painter.drawPixmap((size - base.width()) / 2, (size - base.height()) / 2, base);
            const double unit = size / 32.0;
            const QPointF centre(size - 9.5 * unit, size - 9.5 * unit);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 200));
            painter.drawEllipse(centre, 9.0 * unit, 9.0 * unit);
            for (int dot = 0; dot < dots; ++dot) {
                const double angle = 2 * M_PI * dot / dots - M_PI / 2;
                const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * 6.0 * unit;
                const double radius = (dot == frame ? 2.4 : 1.6) * unit;
                painter.setBrush(dot == frame ? QColor(0x1E, 0x6E, 0xD8) : QColor(0x9C, 0xB4, 0xD4));
                painter.drawEllipse(at, radius, radius);
            }
            painter.end();
            animated.addPixmap(picture);
        }
        frames.append(animated);
    }
    return frames;
}

} // namespace

// ---- building ---------------------------------------------------------------

MainTray::MainTray(frmMain &window, ProgramState &state, RunController &runs, MainLists &lists, MainOptions &options)
    : QObject()
    , m_window(window)
    , m_state(state)
    , m_runs(runs)
    , m_lists(lists)
    , m_options(options)
{
    Noticlet = newControl<tessellink::Noticlet>(&m_window, "Noticlet");
    Noticlet->setAnimationDelay(150);
    Noticlet->setBalloonTimeOut(0);
    // The popup stays until it is closed or clicked.
    Noticlet->setMessageAutoHideDelay(0);

    connect(
        Noticlet, &tessellink::Noticlet::DblClick, this, [this](qint16 &) { trayDoubleClicked(); },
        Qt::DirectConnection);
    connect(
        Noticlet, &tessellink::Noticlet::MessageTextClick, this, [this](qint32 &) { popupTextClicked(); },
        Qt::DirectConnection);
    connect(Noticlet, &tessellink::Noticlet::AnimationStarted, this, [this] { updateToolTip(); });
    connect(Noticlet, &tessellink::Noticlet::AnimationStopped, this, [this] { updateToolTip(); });

    mnuPopUp = new QMenu();
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    QAction *show = newAction(mnuPopUp, "mnuShow", QStringLiteral("Sumwright öffnen"));
    mnuPopUp->setDefaultAction(show);
    newSeparator(mnuPopUp, "mnuBar11");
    QAction *standard = newAction(mnuPopUp, "mnuStandardTask", QStringLiteral("Auftrag"));
    newSeparator(mnuPopUp, "mnuBar12");
    // Kept hidden, without a function.
    auto *files = new QMenu(QStringLiteral("Kürzlich geänderte Dateien"), mnuPopUp);
    files->setObjectName(QStringLiteral("mnuFiles"));
    files->menuAction()->setObjectName(QStringLiteral("mnuFiles"));
    newAction(files, "mnuNoFiles", QStringLiteral("Keine"))->setEnabled(false);
    mnuPopUp->addMenu(files)->setVisible(false);
    mnuReports = new QMenu(QStringLiteral("Aktuelle Berichte"), mnuPopUp);
    mnuReports->setObjectName(QStringLiteral("mnuReports"));
    mnuReports->menuAction()->setObjectName(QStringLiteral("mnuReports"));
    mnuPopUp->addMenu(mnuReports);
    QAction *none = newAction(mnuReports, "mnuLogs", QStringLiteral("(Keine)"));
    none->setEnabled(false);
    mnuLogs.append(none);
    newSeparator(mnuPopUp, "mnuBar1");
    QAction *startOption = newAction(mnuPopUp, "mnuStartWithWindows", QStringLiteral("Beim Anmelden starten"));
    startOption->setCheckable(true);
    startOption->setChecked(true);
    newAction(mnuPopUp, "mnuSettings", QStringLiteral("Einstellungen"))->setVisible(false);
    newSeparator(mnuPopUp, "mnuBar2");
    QAction *help = newAction(mnuPopUp, "mnuHelp", QStringLiteral("Hilfe"));
    QAction *end = newAction(mnuPopUp, "mnuEnd", QStringLiteral("Beenden"));

    connect(show, &QAction::triggered, this, &MainTray::showMainWindow);
    connect(standard, &QAction::triggered, this, &MainTray::runStandardTask);
    connect(none, &QAction::triggered, this, [this] { openRecentReport(0); });
    connect(startOption, &QAction::triggered, this, &MainTray::toggleStartOption);
    connect(help, &QAction::triggered, &m_window, &frmMain::showHelp);
    connect(end, &QAction::triggered, this, &MainTray::endFromTray);
    // The tray opens the menu itself on a right click, also while a window
    // holds the program (a popup is not blocked by a modal window); it is
    // filled just before it shows.
    connect(mnuPopUp, &QMenu::aboutToShow, this, &MainTray::fillTrayMenu);
    // For the scripts that open it in a real tray: how long it stayed (a
    // menu the toolkit closed at once says so here).
    connect(mnuPopUp, &QMenu::aboutToHide, this, [this] {
        const QWidget *active = QApplication::activeWindow();
        qCDebug(lcTray).noquote() << "tray menu closed after" << m_menuShown.elapsed() << "ms, active window:"
                                  << (active ? active->windowTitle() : QStringLiteral("none"));
    });
    Noticlet->setContextMenu(mnuPopUp);
}

MainTray::~MainTray()
{
    delete mnuPopUp;
}

void MainTray::applyTexts()
{
    if (!m_state.texts.languageLoaded())
        return;
    mnuPopUp->setTitle(mainCaption("mnuPopUp"));
    for (const char *name : {"mnuShow", "mnuStandardTask", "mnuFiles", "mnuNoFiles", "mnuReports",
                             "mnuStartWithWindows", "mnuSettings", "mnuHelp", "mnuEnd"}) {
        for (QAction *action : mnuPopUp->findChildren<QAction *>(QLatin1String(name)))
            action->setText(mainCaption(name));
    }
    mnuLogs.first()->setText(mainCaption("mnuLogs"));
}

// ---- the menu ---------------------------------------------------------------

void MainTray::fillTrayMenu()
{
    // The report entries: the first stays, the others are made anew.
    m_lists.readTaskList();
    m_lists.readReportList();
    while (mnuLogs.size() > 1)
        delete mnuLogs.takeLast();
    const RecentReports &recent = m_state.reports;
    const int count = qMin(int(recent.recentReportCount()), int(recent.recentReports().size()));
    for (int i = 1; i < count; ++i) {
        auto *report = new QAction(menuText(recent.recentReports()[i].menuText), mnuReports);
        report->setObjectName(QStringLiteral("mnuLogs"));
        report->setData(recent.recentReports()[i].reportFile);
        connect(report, &QAction::triggered, this, [this, i] { openRecentReport(i); });
        mnuReports->addAction(report);
        mnuLogs.append(report);
    }
    QAction *first = mnuLogs.first();
    if (count < 1) {
        first->setText(text("MainCaptions.mnuLogs", "(Keine)"));
        first->setData(QString());
        first->setEnabled(false);
    } else {
        first->setText(menuText(recent.recentReports()[0].menuText));
        first->setData(recent.recentReports()[0].reportFile);
        first->setEnabled(true);
    }

    // The standard task, when its file is still there. Its name comes from
    // its schedule; a task without one (it runs after each start of the
    // session, and this start was not one) is named as the task list shows it.
    QString name;
    bool offered = false;
    const QString &standardTask = recent.standardTask();
    if (!standardTask.isEmpty() && isExistingFile(standardTask)) {
        if (const auto times = m_lists.tasks().item(standardTask)) {
            name = times->Name();
            offered = true;
        } else if (const int row = m_lists.tasks().indexOf(standardTask); row >= 0) {
            name = m_lists.tasks().row(row).name;
            offered = true;
        }
    }
    auto *standard = mnuPopUp->findChild<QAction *>(QStringLiteral("mnuStandardTask"));
    if (offered) {
        standard->setText(text("MainCaptions.mnuStandardTask", "Auftrag \"%1\" ausführen")
                              .replace(QStringLiteral("%1"), menuText(name)));
        // While a run goes on or a window holds the program, the task could
        // not start.
        standard->setEnabled(!m_window.busyForCommands());
    }
    for (const char *entry : {"mnuBar11", "mnuStandardTask", "mnuBar12"})
        mnuPopUp->findChild<QAction *>(QLatin1String(entry))->setVisible(offered);

    mnuPopUp->findChild<QAction *>(QStringLiteral("mnuStartWithWindows"))->setChecked(m_options.startOption() == 1);
    // A question waiting for its answer is answered first: the end would
    // take it down without one.
    mnuPopUp->findChild<QAction *>(QStringLiteral("mnuEnd"))->setEnabled(!waitsForAnswer());

    // The entries as the menu shows them, for the scripts that open it in a
    // real tray.
    m_menuShown.start();
    if (lcTray().isDebugEnabled()) {
        QStringList entries;
        for (const QAction *entry : mnuPopUp->actions()) {
            if (entry->isVisible() && !entry->isSeparator())
                entries << entry->text() + (entry->isEnabled() ? QStringLiteral(" [on]") : QStringLiteral(" [off]"));
        }
        qCDebug(lcTray).noquote() << "tray menu:" << entries.join(QStringLiteral("; "));
    }
}

bool MainTray::waitsForAnswer()
{
    const QWidget *modal = QApplication::activeModalWidget();
    return msgBoxOpen() || (modal && modal->windowModality() == Qt::ApplicationModal);
}

void MainTray::openRecentReport(int index)
{
    // The entry as the menu showed it, even if a run has added a report since.
    if (index < 0 || index >= mnuLogs.size())
        return;
    const QString report = mnuLogs[index]->data().toString();
    if (!report.isEmpty() && isExistingFile(report))
        shellOpenFile(report, &m_window);
}

void MainTray::showMainWindow()
{
    m_window.show();
    if (m_window.isMinimized())
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    // A scheduled run that began while the window was hidden shows its progress.
    if (m_runs.isScheduledRun() && m_window.runView().status())
        m_window.runView().status()->show();
    // The windows that serve it come back with it: the window manager
    // minimises a window together with those it owns (the progress window,
    // a question over it), and restores the window alone.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &m_window && top->isVisible() && top->isMinimized() && ownedByMainWindow(top))
            top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    }
    // What holds the program comes to the front, else the window.
    if (!raiseHoldingWindow())
        forceForeground(&m_window);
}

bool MainTray::ownedByMainWindow(const QWidget *window) const
{
    for (const QWidget *owner = windowOwner(window); owner; owner = windowOwner(owner)) {
        if (owner == &m_window)
            return true;
    }
    return false;
}

QWidget *MainTray::holdingWindow() const
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (m_window.infoWindow() && m_window.infoWindow()->isVisible())
        return m_window.infoWindow();
    return nullptr;
}

bool MainTray::raiseHoldingWindow()
{
    QWidget *holder = holdingWindow();
    if (!holder)
        return false;
    if (holder->isMinimized())
        holder->showNormal();
    holder->raise();
    forceForeground(holder);
    return true;
}

void MainTray::trayDoubleClicked()
{
    // While a window holds the program, the double click brings the window
    // back with it, that one in front; it never hides them.
    if (holdingWindow()) {
        showMainWindow();
        return;
    }
    if (m_window.isVisible() && !m_window.isMinimized())
        m_window.hide();
    else
        showMainWindow();
}

void MainTray::runStandardTask()
{
    m_window.show();
    m_window.checkHashfile(RunRequest::from(RunRequest::Origin::tray, m_state.reports.standardTask()));
}

void MainTray::toggleStartOption()
{
    auto *option = mnuPopUp->findChild<QAction *>(QStringLiteral("mnuStartWithWindows"));
    m_options.setStartOption(option->isChecked() ? 1 : 0);
    m_options.startOptionClicked();
    option->setChecked(m_options.startOption() == 1);
}

void MainTray::endFromTray()
{
    // During a run the run is cancelled and the program ends once it returned.
    m_runs.requestShutdown([this] { m_window.exitProgram(true); });
}

// ---- animation and popup ----------------------------------------------------

void MainTray::updateToolTip()
{
    if (!Noticlet)
        return;
    const QString head = m_animating ? text("Main.TrayToolTip", "Hash-Werte berechnen...") : trayProductName;
    Noticlet->changeToolTip(waiting ? waitingSummary(head, waiting(), tessellink::Noticlet::kMaxToolTip)
                                        : head);
}

void MainTray::startAnimation()
{
    m_animating = true;
    // The frames are drawn when the icon is first animated.
    if (imlTray.isEmpty())
        imlTray = animationFrames(m_window.windowIcon());
    Noticlet->Animate(imlTray, 1);
}

void MainTray::stopAnimation()
{
    if (!m_animating)
        return;
    m_animating = false;
    Noticlet->StopAnimation(imlTray.first());
}

void MainTray::showRunPopup(const QString &summary, const QString &report, bool warning)
{
    // The popup opens the report it announces, whatever runs after it.
    m_popupReport = report;
    Noticlet->ShowMessage(text("Messages.TaskComplete", "Auftrag ausgeführt"),
                          text("Messages.ProcessCompleted", "Vorgang abgeschlossen!") + crLf + crLf + summary,
                          warning ? tessellink::Noticlet::enExclamation : tessellink::Noticlet::enInformation);
}

void MainTray::popupTextClicked()
{
    if (!m_popupReport.isEmpty() && isExistingFile(m_popupReport))
        shellOpenFile(m_popupReport, &m_window);
    Noticlet->CloseMessage();
}

bool MainTray::available() const
{
    return Noticlet->tray()->isAvailable();
}

bool MainTray::trayIconShown() const
{
    return Noticlet->IsDisplayed();
}

void MainTray::showIcon(bool shown)
{
    if (shown)
        Noticlet->Show(m_window.windowIcon(), trayProductName);
    else
        Noticlet->HideIcon();
}

void MainTray::close()
{
    Noticlet->CloseMessage();
    Noticlet->HideIcon();
}
