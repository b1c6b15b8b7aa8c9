// The folders of the program's data and the start settings of one run: AppSettings.

#include "app/core/appsettings.h"

#include "app/core/language.h"
#include "platform/errortext.h"
#include "platform/paths.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes `name` in the open folder; true when it is there as a folder.
bool makeSubfolder(int folderFd, const char *name)
{
    if (::mkdirat(folderFd, name, 0777) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// True for the group of `gid` when it is the user's private group
// (isPrivateGroupOf, with what the group database holds for it).
bool isPrivateGroup(gid_t gid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd user = {};
    passwd *foundUser = nullptr;
    if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser)
        return false;
    size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> groupBuffer(size_t(size > 0 ? size : 16384));
    group found = {};
    group *foundGroup = nullptr;
    while (::getgrgid_r(gid, &found, groupBuffer.data(), groupBuffer.size(), &foundGroup) == ERANGE)
        groupBuffer.resize(groupBuffer.size() * 2);
    if (!foundGroup)
        return false;
    std::vector<std::string> members;
    for (char **member = found.gr_mem; member && *member; ++member)
        members.emplace_back(*member);
    return isPrivateGroupOf(user.pw_name, found.gr_name, members);
}

// Where the program keeps its data in a session whose data folder was
// refused: a folder of its own in the user's private runtime folder (the
// same for a second start), or else in the process's work folder.
QString substituteDataFolder()
{
    QString base = sw::platform::runtimeFolder();
    if (base.isEmpty())
        base = sw::platform::workFolder();
    return base.isEmpty() ? QString() : base + QStringLiteral("/Sumwright-Daten");
}

} // namespace

bool AppSettings::initDataFolder(const QString &root)
{
    m_dataFolderRefusal.clear();
    m_dataFolder = root.isEmpty() ? sw::platform::dataFolder() : root;
    // Walked name by name as every save walks its folder, making what is
    // missing on the way: a link another user planted in a folder everyone
    // may write is refused before anything is made or read behind it.
    const bool existed = QFileInfo(m_dataFolder).isDir();
    QByteArray planted;
    std::shared_ptr<sw::platform::SaveFolder> folder =
        sw::platform::SaveFolder::make(QFile::encodeName(m_dataFolder), &planted);
    const int error = errno;
    // Why the folder is not used: a planted link on the way, a folder that
    // cannot be made, or one that is not the user's own or that others may
    // write (they could put lists and task files there, or read what the
    // program keeps).
    QString refusal;
    if (!folder && !planted.isEmpty()) {
        refusal = QStringLiteral("Der Datenordner \u201E%1\u201C wird nicht verwendet: %2")
                      .arg(m_dataFolder, sw::platform::plantedFolderLinkText(planted));
    } else if (!folder) {
        refusal = getText(QStringLiteral("Messages.DataFolderNotMade"),
                          QStringLiteral("Der Datenordner \u201E%1\u201C kann nicht angelegt werden: %2"))
                      .arg(m_dataFolder, sw::platform::systemErrorText(error));
    } else if (const QString distrust = distrustedFolderReason(folder->fd()); !distrust.isEmpty()) {
        refusal = getText(QStringLiteral("Messages.DataFolderDistrusted"),
                          QStringLiteral("Der Datenordner \u201E%1\u201C wird nicht verwendet: %2"))
                      .arg(m_dataFolder, distrust);
        folder.reset();
    }
    if (!refusal.isEmpty()) {
        const QString substitute = substituteDataFolder();
        folder = substitute.isEmpty() ? nullptr : sw::platform::SaveFolder::make(QFile::encodeName(substitute));
        if (folder && !distrustedFolderReason(folder->fd()).isEmpty())
            folder.reset();
        m_dataFolderRefusal =
            refusal
            + (folder ? QStringLiteral("\n\nDas Programm startet ohne Einstellungen, Aufträge und Berichte von "
                                       "dort; was in dieser Sitzung gespeichert wird, liegt in \u201E%1\u201C.")
                            .arg(substitute)
                      : QString());
        if (!folder) {
            // Nothing is read from the refused folder, nor written there.
            setDataFolder(substitute);
            return false;
        }
        m_dataFolder = substitute;
        m_firstRun = !QFileInfo::exists(substitute + QStringLiteral("/settings.dat"));
    } else if (!existed) {
        m_firstRun = true;
    }
    setDataFolder(m_dataFolder);
    const bool log = makeSubfolder(folder->fd(), "Log");
    const bool tasks = makeSubfolder(folder->fd(), "Tasks");
    return log && tasks;
}

bool isPrivateGroupOf(const std::string &userName, const std::string &groupName,
                      const std::vector<std::string> &members)
{
    if (groupName != userName)
        return false;
    for (const std::string &member : members) {
        if (member != userName)
            return false;
    }
    return true;
}

QString distrustedFolderReason(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return sw::platform::systemErrorText(errno);
    if (st.st_uid != ::geteuid())
        return getText(QStringLiteral("Messages.FolderOfAnotherUser"),
                       QStringLiteral("Er gehört einem anderen Benutzer."));
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !isPrivateGroup(st.st_gid)))
        return getText(QStringLiteral("Messages.FolderWritableByOthers"),
                       QStringLiteral("Auch andere Benutzer dürfen in ihn schreiben."));
    return {};
}

void AppSettings::setDataFolder(const QString &root)
{
    m_dataFolder = root;
    m_logFolder = root + QStringLiteral("/Log");
    m_tasksFolder = root + QStringLiteral("/Tasks");
    m_defaultTasksFolder = m_tasksFolder;
}
