// The file walk and file list cFiles: its common part (files and folders asked by name, the probes, the work folder, failures).

#include "app/engine/cfiles.h"

#include "app/core/language.h"
#include "app/engine/cfiles_parts.h"
#include "app/engine/runfiles.h"
#include "platform/errortext.h"
#include "platform/paths.h"
#include "platform/savefile.h"

#include <QChar>

#include <mutex>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cfilesparts;

namespace {

cFiles::FolderProbe &folderProbe()
{
    static cFiles::FolderProbe probe;
    return probe;
}

cFiles::FolderProbe &unreadableFolderProbe()
{
    static cFiles::FolderProbe probe;
    return probe;
}

// The walk's threads ask the unreadable-folder probe side by side: it is
// asked, and set, under this lock (one call at a time, as on one thread).
std::mutex &probeMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

namespace cfilesparts {

// Whether a probe is set: without one no lock is taken.
std::atomic<bool> &probeSet()
{
    static std::atomic<bool> set{false};
    return set;
}

// True when the unreadable-folder probe refuses the folder.
bool probeRefuses(const QString &folder)
{
    if (!probeSet().load(std::memory_order_acquire))
        return false;
    const std::lock_guard lock(probeMutex());
    return unreadableFolderProbe() && unreadableFolderProbe()(folder);
}

} // namespace cfilesparts

cFiles::cFiles() = default;
cFiles::~cFiles() = default;

void cFiles::setFolderProbe(FolderProbe probe)
{
    folderProbe() = std::move(probe);
}

void cFiles::setUnreadableFolderProbe(FolderProbe probe)
{
    const std::lock_guard lock(probeMutex());
    probeSet().store(bool(probe), std::memory_order_release);
    unreadableFolderProbe() = std::move(probe);
}

namespace {

// Calls `visit` with each folder on the way to an absolute `path`, from the
// outermost down (without "/" itself and without `path`), until it returns true.
template<typename Visit>
bool anyFolderOn(const QString &path, Visit visit)
{
    for (qsizetype at = path.indexOf(QLatin1Char('/'), 1); at > 0; at = path.indexOf(QLatin1Char('/'), at + 1)) {
        if (visit(path.left(at)))
            return true;
    }
    return false;
}

} // namespace

FileState cFiles::examine(const QString &path)
{
    FileState state;
    if (path.isEmpty()) {
        state.error = ENOENT;
        return state;
    }
    if (probeSet().load(std::memory_order_acquire) && anyFolderOn(path, probeRefuses)) {
        state.kind = FileState::Unexamined;
        state.error = EACCES;
        return state;
    }
    struct stat st;
    if (::stat(pathBytes(path).constData(), &st) == 0) {
        state.kind = FileState::Present;
        state.isFolder = S_ISDIR(st.st_mode);
        return state;
    }
    state.error = errno;
    state.kind = state.error == ENOENT || state.error == ENOTDIR ? FileState::Missing : FileState::Unexamined;
    return state;
}

QString cFiles::blockedFolderOn(const QString &path)
{
    QString blocked;
    anyFolderOn(path, [&blocked](const QString &folder) {
        if (probeRefuses(folder)
            || (::access(pathBytes(folder).constData(), X_OK) != 0 && errno != ENOENT && errno != ENOTDIR)) {
            blocked = folder;
            return true;
        }
        return false;
    });
    return blocked;
}

int cFiles::readError(const QString &path)
{
    // Asked of the name, never by opening the file.
    const QByteArray name = pathBytes(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return errno;
    return ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0 ? 0 : errno;
}

QString cFiles::unreadableReason(const QString &path)
{
    struct stat st;
    if (::stat(pathBytes(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return kindReason(entryOfMode(st.st_mode));
    return systemReason(readError(path));
}

QString cFiles::listLine(const QString &path)
{
    if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')))
        return QChar(0) + QString::fromLatin1(encodeFileName(path).toPercentEncoding());
    return path;
}

QString cFiles::pathOfListLine(const QString &line, bool *listable)
{
    const bool encoded = isEncodedListLine(line);
    if (listable)
        *listable = !encoded;
    if (encoded)
        return decodeFileName(QByteArray::fromPercentEncoding(line.mid(1).toLatin1()));
    return line;
}

bool cFiles::fileExists(const QString &Filename) const
{
    if (Filename.isEmpty())
        return false;
    struct stat st;
    const bool result = ::stat(encodeFileName(Filename).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
    return result;
}

bool cFiles::dirExists(const QString &DirectoryName) const
{
    if (DirectoryName.isEmpty())
        return false;
    struct stat st;
    return ::stat(encodeFileName(DirectoryName).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString cFiles::getPath(const QString &file) const
{
    if (dirExists(file))
        return file;
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    QString path = file.left(slash + 1);
    if (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path;
}

QString cFiles::getTmpPath() const
{
    const QString folder = sw::platform::workFolder();
    return runfiles::withSlash(folder.isEmpty() ? sw::platform::programFolder() : folder);
}

bool cFiles::canSaveInFolder(const QString &path, int *error) const
{
    int ignored = 0;
    int &reason = error ? *error : ignored;
    reason = 0;
    if (folderProbe()) {
        errno = 0;
        const bool writable = folderProbe()(path);
        if (!writable)
            reason = errno ? errno : EACCES;
        return writable;
    }
    return openSaveFolder(path, &reason) != nullptr;
}

std::shared_ptr<sw::platform::SaveFolder> cFiles::openSaveFolder(const QString &path, int *error) const
{
    int ignored = 0;
    int &reason = error ? *error : ignored;
    reason = 0;
    if (folderProbe()) {
        errno = 0;
        if (!folderProbe()(path)) {
            reason = errno ? errno : EACCES;
            return nullptr;
        }
    }
    if (path.isEmpty() || !dirExists(path)) {
        reason = ENOENT;
        return nullptr;
    }
    // Opened by the bytes of its name: the folder's may not be UTF-8. The
    // probe makes an unnamed file where it can, else one of a save file's
    // marked temporaries: the walk passes it over, and a later save removes
    // it should a kill leave it behind.
    errno = 0;
    auto folder = sw::platform::SaveFolder::open(encodeFileName(path));
    if (!folder || (!folderProbe() && !folder->canCreateFiles())) {
        reason = errno ? errno : EACCES;
        return nullptr;
    }
    return folder;
}

QString fileFailureText(int number, const QString &path, int systemError)
{
    QString text;
    switch (number) {
    case kErrFileNotFound:
        text = getText(QStringLiteral("Messages.FileFailure.NotFound"), QStringLiteral("Die Datei \"%1\" ist nicht vorhanden."));
        break;
    case kErrPathAccess:
        text = getText(QStringLiteral("Messages.FileFailure.Access"),
                       QStringLiteral("Auf die Datei \"%1\" kann nicht zugegriffen werden."));
        break;
    default:
        text = getText(QStringLiteral("Messages.FileFailure.ReadWrite"),
                       QStringLiteral("Die Datei \"%1\" konnte nicht gelesen oder geschrieben werden."));
        break;
    }
    text.replace(QStringLiteral("%1"), sw::platform::shownWorkPath(path));
    const QString reason = sw::platform::systemErrorText(systemError);
    return reason.isEmpty() ? text : text + QLatin1Char(' ') + reason;
}

cFilesError fileFailure(int number, const QString &path)
{
    const int error = errno;
    return cFilesError{number, fileFailureText(number, path, error)};
}
