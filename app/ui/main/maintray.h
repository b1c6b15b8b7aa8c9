// The main window's tray icon: MainTray.

#pragma once

// The main window's tray icon: its menu (the window, the standard task, the
// recent reports, the start with the session, help, the end), filled just
// before it shows; its tool tip and animation while a run goes on; the
// popup that announces a scheduled run's findings; the double click, also
// while a window holds the program.

#include "app/ui/main/taskscheduler.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class frmMain;
class MainLists;
class MainOptions;
class ProgramState;
class QAction;
class QMenu;
class RunController;

namespace tessellink {
class Noticlet;
}

class MainTray : public QObject
{
    Q_OBJECT
public:
    MainTray(frmMain &window, ProgramState &state, RunController &runs, MainLists &lists, MainOptions &options);
    ~MainTray() override;

    // The tasks whose due start is held back, for the tool tip (none until
    // the window has its scheduler).
    std::function<QList<TaskScheduler::Waiting>()> waiting;

    // The tray icon with its popup message.
    tessellink::Noticlet *trayIcon() const { return Noticlet; }
    // The tray menu; the tray opens it and it fills itself before it shows.
    QMenu *trayMenu() const { return mnuPopUp; }
    // The icon cycles through its frames while a run goes on.
    bool trayAnimating() const { return m_animating; }
    // The report the last popup announced (empty for none).
    QString popupReport() const { return m_popupReport; }
    // The desktop has a tray, and the icon is shown in it.
    bool available() const;
    bool trayIconShown() const;
    // The icon shown or taken away (the tray option).
    void showIcon(bool shown);

    // The menu's texts of the language.
    void applyTexts();
    void startAnimation();
    void stopAnimation();
    // The tool tip: the product name or the run's text, then the tasks that
    // wait (waitingSummary).
    void updateToolTip();
    // The popup of a scheduled run that found something; a click on its
    // text opens the report.
    void showRunPopup(const QString &summary, const QString &report, bool warning);
    // The end of the program: the popup closed, the icon taken away.
    void close();

    // The menu's show command: the window shown and restored, and during a
    // scheduled run its progress window as well; the windows it owns that
    // were minimised with it restored, and the window that holds the
    // program (a question, the wizard, the about window) in front.
    void showMainWindow();
    // A double click: hides the shown window, shows a hidden or minimised
    // one; while a window holds the program, shows them as showMainWindow.
    void trayDoubleClicked();
    // A question waits for its answer (a message box or a file dialog): the
    // menu's end waits for it.
    static bool waitsForAnswer();
    // The window that holds the program while it is open (a modal window,
    // the about window), or null; raiseHoldingWindow brings it to the front
    // and says whether there was one.
    QWidget *holdingWindow() const;
    bool raiseHoldingWindow();

private:
    bool ownedByMainWindow(const QWidget *window) const;
    void fillTrayMenu();
    void openRecentReport(int index);
    void runStandardTask();
    void toggleStartOption();
    void endFromTray();
    void popupTextClicked();

    frmMain &m_window;
    ProgramState &m_state;
    RunController &m_runs;
    MainLists &m_lists;
    MainOptions &m_options;
    tessellink::Noticlet *Noticlet = nullptr;
    // The frames of the tray animation (drawn when the icon is first
    // animated); the first is also the resting icon.
    QList<QIcon> imlTray;
    // A window of its own (owned here), not a child of the main window: it
    // stays enabled while the progress window or a question disables the
    // main window, since the toolkit closes a disabled popup at the first
    // press or release it gets.
    QMenu *mnuPopUp = nullptr;
    QMenu *mnuReports = nullptr;
    QList<QAction *> mnuLogs;
    QString m_popupReport;
    QElapsedTimer m_menuShown;
    bool m_animating = false;
};
