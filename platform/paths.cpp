// The program's, data, work and runtime folders.

#include "platform/paths.h"

#include "platform/startenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::platform {

namespace {
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

// The launcher's path as it handed it; null when the program was started
// directly.
const char *g_launcher = nullptr;
} // namespace

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    if (!QCoreApplication::instance())
        return QDir::currentPath();
    const QString folder = QCoreApplication::applicationDirPath();
    static const QString windowProgramFolder = QStringLiteral("/libexec/sumwright");
    if (folder.endsWith(windowProgramFolder))
        return folder.chopped(windowProgramFolder.size()) + QStringLiteral("/bin");
    return folder;
}

void takeLauncherFromStart(char **environment)
{
    const char *handed = takeFromEnvironment(environment, launcherVariable);
    g_launcher = handed && handed[0] == '/' ? handed : nullptr;
}

QString startedFile()
{
    if (g_launcher)
        return QFile::decodeName(g_launcher);
    return QCoreApplication::applicationFilePath();
}

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Sumwright"));
}

bool ensureDataFolder()
{
    QDir dir;
    const QString root = dataFolder();
    return dir.mkpath(root + QStringLiteral("/Log")) && dir.mkpath(root + QStringLiteral("/Tasks"));
}

namespace {

constexpr char kWorkPrefix[] = "sumwright-";

// The process id in a work folder's name "sumwright-<pid>-XXXXXX"; 0 when the
// name is not of that pattern.
long workFolderPid(const char *name)
{
    const size_t prefix = sizeof(kWorkPrefix) - 1;
    if (std::strncmp(name, kWorkPrefix, prefix) != 0)
        return 0;
    const char *p = name + prefix;
    long pid = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 10)
            return 0;
        pid = pid * 10 + (*p - '0');
    }
    if (digits == 0 || pid <= 0 || pid > INT_MAX || *p != '-')
        return 0;
    ++p;
    for (int i = 0; i < 6; ++i, ++p) {
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            return 0;
    }
    return *p == '\0' ? pid : 0;
}

bool processAliveNow(long pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Removes everything inside the open folder `fd` without following a link:
// links are removed as links, folders are entered only through O_NOFOLLOW.
bool removeContents(int fd, int depth)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isDir) {
            ok = ::unlinkat(fd, name, 0) == 0 && ok;
            continue;
        }
        const int child = depth < 64 ? ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        ok = child >= 0 && removeContents(child, depth + 1) && ::unlinkat(fd, name, AT_REMOVEDIR) == 0 && ok;
    }
    ::closedir(dir);
    return ok;
}

} // namespace

int removeStaleWorkFolders(const QString &tempFolder, unsigned owner, const ProcessProbe &processAlive)
{
    const int tempFd = ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tempFd < 0)
        return 0;
    DIR *temp = ::fdopendir(tempFd);
    if (!temp) {
        ::close(tempFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(temp)) {
        const long pid = workFolderPid(entry->d_name);
        if (pid == 0 || pid == long(::getpid()))
            continue;
        struct stat st;
        if (::fstatat(tempFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != owner)
            continue;
        if (processAlive ? processAlive(pid) : processAliveNow(pid))
            continue;
        const int fd = ::openat(tempFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The folder opened must be the one looked at: nothing swapped in between.
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        if (removeContents(fd, 0) && ::unlinkat(tempFd, entry->d_name, AT_REMOVEDIR) == 0)
            ++removed;
    }
    ::closedir(temp);
    return removed;
}

QString missingTempFolder()
{
    const QByteArray named = qgetenv("TMPDIR");
    if (named.isEmpty())
        return {};
    struct stat st;
    if (::stat(named.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return {};
    return QFile::decodeName(named);
}

QString tempFolder()
{
    const QString missing = missingTempFolder();
    if (missing.isEmpty()) {
        const QByteArray named = qgetenv("TMPDIR");
        if (!named.isEmpty())
            return QDir::cleanPath(QDir(QFile::decodeName(named)).absolutePath());
    } else {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            std::fprintf(stderr,
                         "sumwright: TMPDIR (%s) ist kein vorhandener Ordner; temporäre Dateien kommen nach /tmp.\n",
                         QFile::encodeName(missing).constData());
    }
    struct stat st;
    if (::stat("/tmp", &st) == 0 && S_ISDIR(st.st_mode))
        return QStringLiteral("/tmp");
    return {};
}

namespace {

// True when users other than us may make, remove or rename names in the
// folder: it is open to all for writing, or to a group other than ours.
bool openToOthers(const QString &folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return true;
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid());
}

// The work folder of this process, and what ends it with the process.
struct HeldWorkFolder
{
    std::unique_ptr<QTemporaryDir> dir;
    // In a temp folder that others may write, the folder is held open and
    // its files are reached through that descriptor ("/proc/self/fd/N"):
    // another user who renames it and puts a folder of theirs under its name
    // leads nothing there.
    int held = -1;
    QString reached;

    ~HeldWorkFolder()
    {
        if (held < 0)
            return;
        // Emptied through the folder held; its name removed only while it
        // still names that folder.
        const int fd = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            removeContents(fd, 0);
        struct stat heldStat;
        struct stat named;
        const QByteArray path = QFile::encodeName(dir->path());
        if (::fstat(held, &heldStat) == 0 && ::lstat(path.constData(), &named) == 0
            && heldStat.st_dev == named.st_dev && heldStat.st_ino == named.st_ino)
            ::rmdir(path.constData());
        ::close(held);
    }
};

} // namespace

QString workFolder()
{
    static HeldWorkFolder work;
    if (!work.dir) {
        const QString temp = tempFolder();
        if (temp.isEmpty())
            return {};
        removeStaleWorkFolders(temp, getuid());
        auto dir = std::make_unique<QTemporaryDir>(temp + QLatin1Char('/') + QLatin1String(kWorkPrefix)
                                                   + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
        if (!dir->isValid())
            return {};
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (openToOthers(temp) && ::access("/proc/self/fd", X_OK) == 0) {
            const int fd = ::open(QFile::encodeName(dir->path()).constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
                if (fd >= 0)
                    ::close(fd);
                return {};
            }
            dir->setAutoRemove(false);
            work.held = fd;
            work.reached = QStringLiteral("/proc/self/fd/") + QString::number(fd);
        }
        work.dir = std::move(dir);
    }
    return work.reached.isEmpty() ? work.dir->path() : work.reached;
}

QString shownWorkPath(const QString &path)
{
    if (!path.startsWith(QLatin1String("/proc/self/fd/")))
        return path;
    const QString reached = workFolder();
    if (path != reached && !path.startsWith(reached + QLatin1Char('/')))
        return path;
    const QString real = QFileInfo(reached).symLinkTarget();
    return real.isEmpty() ? path : real + path.mid(reached.size());
}

namespace {
uid_t &runtimeOwner()
{
    static uid_t owner = getuid();
    return owner;
}
} // namespace

void setRuntimeOwnerForTests(unsigned owner)
{
    runtimeOwner() = owner;
}

namespace {
// True when `path` is a real folder (never a link) owned by us that nobody
// else may enter, read or write.
bool isPrivateFolderOfOurs(const QByteArray &path, mode_t exactMode = 0)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != runtimeOwner())
        return false;
    return exactMode ? (st.st_mode & 07777) == exactMode : (st.st_mode & 077) == 0;
}
} // namespace

namespace {
std::mutex runtimeRefusalMutex;
RuntimeFolderRefusal runtimeRefusal;

QString keepRuntimeRefusal(const QString &named, const QString &fallback, int fallbackError, const QString &used)
{
    const std::lock_guard lock(runtimeRefusalMutex);
    runtimeRefusal = RuntimeFolderRefusal{named, fallback, fallbackError, used};
    return used;
}
} // namespace

RuntimeFolderRefusal runtimeFolderRefusal()
{
    const std::lock_guard lock(runtimeRefusalMutex);
    return runtimeRefusal;
}

QString runtimeFolder()
{
    // The runtime folder the session names is used only when it is ours
    // alone: a socket or lock in a folder another user owns or may write
    // could be replaced by theirs.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString refused;
    if (!runtime.isEmpty()) {
        if (isPrivateFolderOfOurs(QFile::encodeName(runtime)))
            return keepRuntimeRefusal({}, {}, 0, runtime);
        if (QDir(runtime).exists()) {
            refused = runtime;
            static std::atomic<bool> said{false};
            if (!said.exchange(true))
                std::fprintf(stderr,
                             "sumwright: Der Laufzeitordner %s (XDG_RUNTIME_DIR) gehört nicht diesem Benutzer allein; "
                             "er wird nicht verwendet.\n",
                             QFile::encodeName(runtime).constData());
        }
    }
    const QString temp = tempFolder();
    if (temp.isEmpty())
        return keepRuntimeRefusal(refused, {}, ENOENT, {});
    const QString fallback = temp + QStringLiteral("/sumwright-runtime-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(fallback);
    // Made by us, or else used only when it is plainly ours: a real folder
    // (never a link), owned by us, open to us alone. Nothing of anyone else's
    // is ever changed.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return keepRuntimeRefusal(refused, fallback, errno, {});
    if (!isPrivateFolderOfOurs(path, 0700))
        return keepRuntimeRefusal(refused, fallback, 0, {});
    return keepRuntimeRefusal(refused, {}, 0, fallback);
}

} // namespace sw::platform
