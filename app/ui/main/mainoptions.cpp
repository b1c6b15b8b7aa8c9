// The options the main window keeps in "settings.dat": MainOptions.

#include "app/ui/main/mainoptions.h"

#include "app/core/appsettings.h"
#include "app/core/autostart.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/startup.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_settings.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>

#include "platform/savefile.h"

#include <QFile>
#include <QScopedValueRollback>

namespace {

const QString kProgramName = QStringLiteral("Sumwright");

} // namespace

MainOptions::MainOptions(ProgramState &state, RunController &runs, QWidget *window)
    : m_state(state)
    , m_runs(runs)
    , m_window(window)
{
}

void MainOptions::setPages(CreatePage *create, VerifyPage *verify, SettingsPage *settings)
{
    m_createPage = create;
    m_verifyPage = verify;
    m_settingsPage = settings;
}

void MainOptions::showOnPage(MainPage page) const
{
    const MainSettings &s = m_kept;
    if (page == MainPage::Create && m_createPage) {
        m_createPage->chkSubFolders->setValue(s.chkSubFolders);
        m_createPage->chkHidden->setValue(s.chkHidden);
        m_createPage->chkCustomOutput->setValue(s.chkCustomOutput);
    }
    if (page == MainPage::Verify && m_verifyPage) {
        m_verifyPage->chkNewFiles->setValue(s.chkNewFiles);
        m_verifyPage->chkDeletedFiles->setValue(s.chkDeletedFiles);
        m_verifyPage->chkCustomFolder->setValue(s.chkCustomFolder);
    }
    if (page == MainPage::Settings && m_settingsPage) {
        m_settingsPage->fillDayList();
        m_settingsPage->applySettings(s);
        m_settingsPage->showLoadedSettings();
    }
}

bool MainOptions::load()
{
    MainSettings settings;
    QByteArray stored;
    switch (readSettingsFile(settingsFile(), m_state.settings.defaultTasksFolder(), settings, &stored)) {
    case SettingsRead::Missing:
        // The first start: the program starts with the session from now on.
        writeAutostartOrSay();
        break;
    case SettingsRead::Unreadable: {
        // The file as it was is kept beside it before anything writes it.
        QString error;
        const QString copy = keepDamagedFileCopy(settingsFile(), &error);
        m_keepFile = copy.isEmpty();
        msgBox(getText(QStringLiteral("Messages.SettingsUnreadable"),
                       QStringLiteral("Die Einstellungen konnten nicht gelesen werden. Es gelten die "
                                      "Standardeinstellungen."))
                   + damagedCopyText(copy, error, QStringLiteral("werden die Einstellungen")),
               msgOKOnly | msgExclamation, kProgramName);
        break;
    }
    case SettingsRead::Read:
        refusePlantedTasksFolder(settings);
        break;
    }
    apply(settings);
    // A start with the session while that option is off ends the program at
    // once, before anything is written.
    if (m_state.settings.autoStarted() && startOption() == 0)
        return false;
    if (m_settingsPage)
        m_settingsPage->showLoadedSettings();
    {
        // The options' own steps would save the settings each time: the
        // load saves them once, at its end, so that a failure is said once.
        const QScopedValueRollback hold(m_holdSave, true);
        if (startOption() == 1)
            trayOptionClicked();
        trayOptionClicked();
    }
    m_loaded = true;
    // A file that holds exactly these settings stays as it is.
    if (stored.isEmpty() || settingsFileBytes(current(), m_state.settings.defaultTasksFolder()) != stored)
        save();
    return true;
}

void MainOptions::refusePlantedTasksFolder(MainSettings &settings) const
{
    const QString &standard = m_state.settings.defaultTasksFolder();
    if (settings.SaveTasks.isEmpty() || settings.SaveTasks == standard)
        return;
    // Walked as a save walks to its folder, before anything is read or made
    // there.
    QByteArray planted;
    const auto folder = sw::platform::SaveFolder::open(QFile::encodeName(settings.SaveTasks), &planted);
    // A folder that is not the user's own, or that others may write, is as
    // little a place for task files as one behind a planted link.
    const QString reason = folder ? distrustedFolderReason(folder->fd())
                                  : (planted.isEmpty() ? QString() : sw::platform::plantedFolderLinkText(planted));
    if (reason.isEmpty())
        return;
    msgBox(getText(QStringLiteral("Messages.TasksFolderRefused"),
                   QStringLiteral("Der Ordner für neue Aufträge \u201E%1\u201C wird nicht verwendet: %2\n\nNeue "
                                  "Aufträge werden in \u201E%3\u201C gespeichert."))
               .arg(settings.SaveTasks, reason, standard),
           msgOKOnly | msgExclamation, kProgramName);
    settings.SaveTasks = standard;
}

void MainOptions::apply(const MainSettings &s)
{
    m_kept = s;
    showOnPage(MainPage::Verify);
    showOnPage(MainPage::Create);
    if (m_settingsPage)
        m_settingsPage->applySettings(s);
    m_state.settings.setTasksFolder(s.SaveTasks);
    m_state.reports.setStandardTask(s.StandardTask);
    m_runs.setDetailsVisible(s.detailsVisible);
}

MainSettings MainOptions::current() const
{
    // A page not made yet has the options the load gave it.
    MainSettings s = pageOptions();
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
    s.detailsVisible = m_runs.detailsVisible();
    return s;
}

MainSettings MainOptions::pageOptions() const
{
    MainSettings s = m_kept;
    if (m_settingsPage)
        m_settingsPage->storeSettings(s);
    return s;
}

void MainOptions::setStartOption(qint32 value)
{
    if (m_settingsPage)
        m_settingsPage->chkWindowsStart->setValue(value);
    else
        m_kept.chkWindowsStart = value;
}

void MainOptions::setTrayOption(qint32 value)
{
    if (m_settingsPage)
        m_settingsPage->chkTraySymbol->setValue(value);
    else
        m_kept.chkTraySymbol = value;
}

void MainOptions::trayOptionClicked()
{
    showTrayIcon(trayOption() == 1);
    // A program that starts with the session but has no tray icon would be
    // out of reach.
    if (trayOption() == 0 && startOption() == 1) {
        setStartOption(0);
        startOptionClicked();
    }
    save();
}

void MainOptions::startOptionClicked()
{
    if (startOption() == 1) {
        writeAutostartOrSay();
        setTrayOption(1);
        trayOptionClicked();
    } else {
        removeAutostart(kProgramName);
    }
    save();
}

void MainOptions::writeAutostartOrSay()
{
    QString error;
    if (!setAutostart(kProgramName, autostartData(), &error) && !error.isEmpty())
        showSaveFailure(autostartPath(kProgramName), error, m_window);
}

void MainOptions::save()
{
    if (m_holdSave || m_keepFile)
        return;
    QString error;
    if (!writeSettingsFile(settingsFile(), current(), m_state.settings.defaultTasksFolder(), &error))
        showSaveFailure(settingsFile(), error, m_window);
}
