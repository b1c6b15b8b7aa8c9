// The settings page: SettingsPage.

#pragma once

#include "app/ui/common/listgrids.h"
#include "app/ui/main/settingsfile.h"

#include <QWidget>

class AppSettings;
class QComboBox;
class QLabel;
class RunController;

namespace tessellink {
class Check;
class FrameXP;
class VistaButton;
class XPText;
} // namespace tessellink

// The settings page of the main window: the general options (start with the
// session, tray icon), the task options (calm CPU, no messages, the report-age
// rule, the tasks folder) and the info button.
//
// The page keeps its own controls in step (the day list follows the report
// option, the tasks folder is chosen here and handed to the program's
// settings); what reaches beyond the page it signals: an option changed (the
// settings file is written), the tray or the start option clicked (the main
// window shows the tray icon and writes the autostart entry), the info button.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    // `settings` takes the chosen tasks folder; no folder is chosen while
    // `runs` has a run active. Both must outlive the page.
    SettingsPage(AppSettings &settings, const RunController &runs, QWidget *parent);

    // The captions from the language file.
    void applyTexts();
    // The controls whose place follows a caption's width.
    void layoutCaptions();
    // The report-age list: 1 to 90 days.
    void fillDayList();
    // Tab stops on the page's controls, or on none of them.
    void setTabStops(bool on);

    // The page's options from the settings, and back into them.
    void applySettings(const MainSettings &settings);
    void storeSettings(MainSettings &settings) const;
    // After the settings are read: the tasks folder shown, the day list
    // enabled by the report option.
    void showLoadedSettings();
    // The report-age rule as the page sets it.
    ReportAgeFilter reportAgeFilter() const;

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

signals:
    // An option the settings file keeps was changed on the page.
    void settingsChanged();
    void trayOptionClicked();
    void startOptionClicked();
    void infoClicked();

private:
    void buildGeneralFrame();
    void buildTasksFrame();
    void onReportOptionClicked();
    void onSaveTasksClicked();
    // A folder typed into the field, confirmed with Enter or left: taken as a
    // chosen one, or refused with words and the folder in use shown again.
    void takeTypedFolder();
    // The folder in the field and in the settings, when it can be used;
    // otherwise the user is told why, and false.
    bool useTasksFolder(const QString &folder);
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppSettings &m_settings;
    const RunController &m_runs;
    bool m_takingFolder = false;
};
