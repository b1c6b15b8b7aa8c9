// The folders of the program's data and the start settings of one run: AppSettings.

#include "app/core/appsettings.h"

#include "platform/paths.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Makes `name` in the open folder; true when it is there as a folder.
bool makeSubfolder(int folderFd, const char *name)
{
    if (::mkdirat(folderFd, name, 0777) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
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
    if (!folder && !planted.isEmpty()) {
        const QString refused = m_dataFolder;
        const QString substitute = substituteDataFolder();
        folder = substitute.isEmpty() ? nullptr : sw::platform::SaveFolder::make(QFile::encodeName(substitute));
        m_dataFolderRefusal =
            QStringLiteral("Der Datenordner \u201E%1\u201C wird nicht verwendet: %2")
                .arg(refused, sw::platform::plantedFolderLinkText(planted))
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
    } else if (!folder) {
        return false;
    } else if (!existed) {
        m_firstRun = true;
    }
    setDataFolder(m_dataFolder);
    const bool log = makeSubfolder(folder->fd(), "Log");
    const bool tasks = makeSubfolder(folder->fd(), "Tasks");
    return log && tasks;
}

void AppSettings::setDataFolder(const QString &root)
{
    m_dataFolder = root;
    m_logFolder = root + QStringLiteral("/Log");
    m_tasksFolder = root + QStringLiteral("/Tasks");
    m_defaultTasksFolder = m_tasksFolder;
}
