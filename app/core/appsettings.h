// The folders of the program's data and the start settings of one run: AppSettings.

#pragma once

// The folders of the program's data and what this start was asked to do. One
// object per program run, owned by its ProgramState (app/core/programstate.h).

#include <QString>

#include <string>
#include <vector>

// Why the open folder `fd` is no place for the program's data, in words for
// the user: it is not the user's own, or other users may write it (a group
// write right counts only for a group that holds others than the user);
// empty when it is.
QString distrustedFolderReason(int fd);

// True when a group named `groupName` with the listed `members` is the
// private group of the user `userName`: the group of the user's name that
// many systems give each user, with no member but the user (some systems
// list the user as its member, most list none): that such a group may write
// a folder lets no other user write it.
bool isPrivateGroupOf(const std::string &userName, const std::string &groupName,
                      const std::vector<std::string> &members);

class AppSettings
{
public:
    // Sets the data folder to `root` (the platform's data folder when empty),
    // the "Log" and "Tasks" folders below it, and creates the three folders;
    // firstRun becomes true when the data folder had to be created. The way
    // to it is walked as a save walks the way to its folder. A data folder
    // that is not used (behind a link that another user planted in a folder
    // every user may write, one that cannot be made, or one that is not the
    // user's own or that other users may write: distrustedFolderReason) is
    // neither read nor written: the session's data then lives in a private
    // folder of the program's instead, and dataFolderRefusal() says so, with
    // the folder and why. False when no folder can be had, or a subfolder
    // cannot be made.
    bool initDataFolder(const QString &root = QString());
    // The words that say why the data folder was not used (empty when it was).
    const QString &dataFolderRefusal() const { return m_dataFolderRefusal; }
    // Sets the data folder and the folders below it without creating them.
    void setDataFolder(const QString &root);

    // The data folder ($XDG_DATA_HOME/Sumwright), without trailing "/".
    const QString &dataFolder() const { return m_dataFolder; }
    // dataFolder + "/Log"; created at start.
    const QString &logFolder() const { return m_logFolder; }
    // The folder that receives the check files of new tasks: dataFolder +
    // "/Tasks" at start, later the main window's setting.
    const QString &tasksFolder() const { return m_tasksFolder; }
    void setTasksFolder(const QString &folder) { m_tasksFolder = folder; }
    // dataFolder + "/Tasks".
    const QString &defaultTasksFolder() const { return m_defaultTasksFolder; }
    // The data folder had to be created at this start.
    bool firstRun() const { return m_firstRun; }

    // The command line was exactly "-s".
    bool autoStarted() const { return m_autoStarted; }
    void setAutoStarted(bool value) { m_autoStarted = value; }
    // The command for the main window: empty, the long path of an existing
    // file, or "-v".
    const QString &pendingCommand() const { return m_pendingCommand; }
    void setPendingCommand(const QString &command) { m_pendingCommand = command; }

    // The locale shows times with an AM/PM designator (see detectClockUsesAmPm).
    // Set once by the start (prepareSharedState), read by the windows.
    bool clockUsesAmPm() const { return m_clockUsesAmPm; }
    void setClockUsesAmPm(bool value) { m_clockUsesAmPm = value; }

    // The folder last used in any of the program's file or folder dialogs
    // (empty before the first); an empty folder leaves it as it is.
    const QString &lastDialogFolder() const { return m_lastDialogFolder; }
    void rememberDialogFolder(const QString &folder)
    {
        if (!folder.isEmpty())
            m_lastDialogFolder = folder;
    }
    void forgetDialogFolder() { m_lastDialogFolder.clear(); }

private:
    QString m_dataFolder;
    QString m_logFolder;
    QString m_tasksFolder;
    QString m_defaultTasksFolder;
    bool m_firstRun = false;
    bool m_autoStarted = false;
    QString m_pendingCommand;
    bool m_clockUsesAmPm = false;
    QString m_lastDialogFolder;
    QString m_dataFolderRefusal;
};
