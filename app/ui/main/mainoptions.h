// The options the main window keeps in "settings.dat": MainOptions.

#pragma once

// The options the main window keeps in "settings.dat": those of the create,
// verify and settings pages, the tasks folder, the standard task and whether
// the progress window shows its details. The object exists from the
// window's start, whether or not a page is made: a made page shows its
// options in its boxes and they are read from there; until a page is made
// its options are kept here, as the load read them (the values its boxes
// get when it is made), and the tray menu, the scheduler and the closing
// read and change them here.
//
// The tray and start options hold each other up: a program that starts
// with the session but has no tray icon would be out of reach.

#include "app/ui/main/mainpage.h"
#include "app/ui/main/settingsfile.h"

#include <functional>

class CreatePage;
class ProgramState;
class RunController;
class SettingsPage;
class VerifyPage;
class QWidget;

class MainOptions
{
public:
    // `window` is the parent of the boxes that say a failure.
    MainOptions(ProgramState &state, RunController &runs, QWidget *window);

    // The tray icon shown (true) or taken away, as the tray option says.
    std::function<void(bool shown)> showTrayIcon;

    // The pages, once made: their boxes hold their options from then on.
    void setPages(CreatePage *create, VerifyPage *verify, SettingsPage *settings);
    // A page's boxes get the options kept for it (the create, verify and
    // settings pages; nothing for a page not made).
    void showOnPage(MainPage page) const;

    // The load's step: reads "settings.dat" (a missing file is the first
    // start: the program starts with the session from now on; an unreadable
    // one is said, and the defaults apply) and applies it. False, before
    // anything is written, when the program was started with the session
    // while that option is off: the program ends.
    bool load();
    // The load has read the settings (the shutdown saves them only then).
    bool loaded() const { return m_loaded; }

    // The options as the window shows them: those of the made pages from
    // their boxes, the others as kept, and the shared values.
    MainSettings current() const;
    // The settings page's options: from its boxes once it is made, else as
    // kept.
    MainSettings pageOptions() const;
    qint32 startOption() const { return pageOptions().chkWindowsStart; }
    qint32 trayOption() const { return pageOptions().chkTraySymbol; }
    void setStartOption(qint32 value);
    void setTrayOption(qint32 value);
    // What a click on either option does: the tray icon shown or hidden and
    // the autostart entry written or removed, each holding the other up.
    void trayOptionClicked();
    void startOptionClicked();

    // Writes "settings.dat" from current(); a failure is told and the old
    // file stays. Nothing while the load applies the settings.
    void save();
    // Writes the autostart entry; a failure is told.
    void writeAutostartOrSay();

private:
    void apply(const MainSettings &settings);
    // A tasks folder of the settings reached through a link that another user
    // planted in a folder everyone may write is said and replaced by the
    // standard one.
    void refusePlantedTasksFolder(MainSettings &settings) const;

    ProgramState &m_state;
    RunController &m_runs;
    QWidget *m_window;
    // The options of the pages as the load applied them, kept for a page not
    // made yet (and changed here while it is not).
    MainSettings m_kept;
    CreatePage *m_createPage = nullptr;
    VerifyPage *m_verifyPage = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    bool m_holdSave = false;
    // A damaged settings file of which no copy could be kept is not written
    // over in this session.
    bool m_keepFile = false;
    bool m_loaded = false;
};
