#pragma once

#include "app/ui/main/settingsfile.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class cFileHash;
class frmInfo;
class frmStatus;
class ImageList;
class QComboBox;
class QFrame;
class QLabel;
class QTimer;
class RunController;

namespace sw::platform {
class TrayBackend;
}

namespace tessellink {
class Check;
class FrameXP;
class Grid;
class SEngine;
class Tab;
class VistaButton;
class XPText;
} // namespace tessellink

// The main window: a tab strip over six pages (single files, create, verify,
// tasks, reports, settings), the owner of the hashing engine through its run
// controller, the settings file, the task and report lists and the tray icon.
//
// Main calls load() once and shows the window unless the program was started
// with "-s"; the relay's signal arrives at instanceSignal(); exitProgram() is
// the shutdown. Closing the window hides it while the tray option is on (and
// a tray exists); otherwise it ends the program, after asking when a run is in
// progress, and then only once the run has returned.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // A run is in progress.
    bool Active() const;
    // The engine (fetch it each time; a run keeps its own reference).
    std::shared_ptr<cFileHash> Hash() const;
    // Every run starts through the run controller.
    RunController &runs() { return *m_runs; }

    // The load handler.
    void load();

    // True once exitProgram ran (the load itself may end the program).
    bool hasEnded() const { return m_ended; }

    // The shutdown; `unloadWindow` is false when it comes from the window's
    // own closing. A second call does nothing.
    void exitProgram(bool unloadWindow);

    // Writes "settings.dat" from the window's options; failures are ignored.
    void saveSettings();
    // The options as the window shows them.
    MainSettings currentSettings() const;

    // Shows page 1 to 6, as a click on its tab does.
    void TabClicked(qint16 tab);
    // Tab stops only on the controls of one page (1 to 6; any other number:
    // on none of them).
    void setTabStops(qint16 page);
    qint16 currentPage() const { return m_page; }

    // The progress window of a run (loaded on demand) and its unloading.
    frmStatus *showProgress(const QString &caption);
    frmStatus *progressWindow() const;
    void unloadProgress();
    // The about window (loaded on demand) and its unloading.
    void showInfo();
    frmInfo *infoWindow() const;
    void unloadInfo();
    // Opens the help file of the program folder, or says that there is none.
    void showHelp();

    // The file a relayed command asked to verify (empty for none yet).
    QString commandFile() const;

    // The tray icon is shown.
    bool trayIconShown() const;

public slots:
    // A second start sent the instance signal: the window shows itself if it
    // is hidden, and a command waiting in "command.dat" is acted on.
    void instanceSignal();
    // The desktop session ends: the program shuts down, during a run once
    // the cancelled run has returned.
    void endSession();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void buildSettingsPage(QWidget *page);
    void applyLanguageTexts();
    void applyEngineTexts(cFileHash &engine);
    void layoutCaptionedControls();
    void setUpGrid(tessellink::Grid *grid, QFrame *border);
    void setUpFileHashGrid();
    void setUpTaskGrid();
    void setUpReportGrid();
    bool loadSettings();
    void applySettings(const MainSettings &settings);
    bool trayAvailable() const;
    void onTrayOptionClicked();
    void onStartOptionClicked();
    void onReportOptionClicked();
    void onSaveTasksClicked();
    void onCommandTimer();

    std::unique_ptr<RunController> m_runs;
    std::unique_ptr<sw::platform::TrayBackend> m_tray;
    QPointer<frmStatus> m_status;
    QPointer<frmInfo> m_info;

    tessellink::Tab *tabMain = nullptr;
    QList<QWidget *> picTab;
    tessellink::VistaButton *cmdHelp = nullptr;
    tessellink::VistaButton *cmdClose = nullptr;
    tessellink::SEngine *SEngine = nullptr;
    ImageList *imlIcons = nullptr;

    QFrame *picFileHashBorder = nullptr;
    QFrame *picTaskBorder = nullptr;
    QFrame *picReportBorder = nullptr;
    tessellink::Grid *grdFileHash = nullptr;
    tessellink::Grid *grdTask = nullptr;
    tessellink::Grid *grdReport = nullptr;

    // Options of the create and verify pages that the settings keep.
    tessellink::Check *chkSubFolders = nullptr;
    tessellink::Check *chkHidden = nullptr;
    tessellink::Check *chkCustomOutput = nullptr;
    tessellink::Check *chkNewFiles = nullptr;
    tessellink::Check *chkDeletedFiles = nullptr;
    tessellink::Check *chkCustomFolder = nullptr;
    QLabel *lblCommand = nullptr;

    // The settings page.
    tessellink::FrameXP *fraGeneral = nullptr;
    tessellink::Check *chkWindowsStart = nullptr;
    tessellink::Check *chkTraySymbol = nullptr;
    tessellink::FrameXP *fraTasks = nullptr;
    tessellink::Check *chkCPU = nullptr;
    tessellink::Check *chkNoMessage = nullptr;
    tessellink::Check *chkReport = nullptr;
    QComboBox *cboDays = nullptr;
    QLabel *lblLogfile = nullptr;
    QLabel *lblSaveTasks = nullptr;
    tessellink::XPText *txtSaveTasks = nullptr;
    tessellink::VistaButton *cmdSaveTasks = nullptr;
    tessellink::VistaButton *cmdInfo = nullptr;

    QTimer *tmrCommand = nullptr;
    QString lastTaskDate;
    int cpuCalmTicks = 0;
    qint16 m_page = 1;
    bool m_exiting = false;
    bool m_ended = false;
    bool m_settingsLoaded = false;
    bool m_taskListLoaded = false;
    bool m_reportListLoaded = false;
    bool m_themed = false;
};
