#include "platform/savefile.h"

#include "platform/errortext.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::platform {

namespace {

constexpr char kTempPrefix[] = ".sumwright-save-";
constexpr size_t kTempPrefixLength = sizeof(kTempPrefix) - 1;
constexpr size_t kTempRandomLength = 6; // the XXXXXX of mkostemp
constexpr qsizetype kBufferSize = 1 << 16;
constexpr int kMaxLinkHops = 40;

std::mutex faultsMutex;
SaveFileFaults faults;
bool faultsSet = false;
std::atomic<long> userForTests{-1};

SaveFileFaults currentFaults()
{
    const std::lock_guard lock(faultsMutex);
    return faultsSet ? faults : SaveFileFaults{};
}

uid_t followedUser()
{
    const long user = userForTests.load();
    return user >= 0 ? uid_t(user) : ::geteuid();
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// The file a target path leads to: the path itself, or the end of its chain of
// links. Every link in the chain must belong to `user`; otherwise `refused`
// is set and the result is empty.
QByteArray followOwnLinks(const QByteArray &target, uid_t user, bool &refused)
{
    refused = false;
    QByteArray path = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (st.st_uid != user) {
            refused = true;
            return {};
        }
        QByteArray next(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), next.data(), size_t(next.size()));
        if (length < 0 || length >= next.size())
            return path;
        next.truncate(qsizetype(length));
        path = next.startsWith('/') ? next : folderOf(path) + '/' + next;
    }
    errno = ELOOP;
    return {};
}

int writeFully(int fd, const char *data, qsizetype length, qint64 &written, const SaveFileFaults &fault)
{
    while (length > 0) {
        qsizetype chunk = length;
        if (fault.writeLimit >= 0) {
            if (written >= fault.writeLimit)
                return fault.writeError ? fault.writeError : ENOSPC;
            chunk = qMin<qsizetype>(chunk, qsizetype(fault.writeLimit - written));
        }
        const ssize_t n = ::write(fd, data, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        length -= n;
        written += n;
    }
    return 0;
}

bool procFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

} // namespace

QString writeErrorText(int error)
{
    return systemErrorText(error);
}

bool isSaveFileTemporary(const char *name, size_t length)
{
    if (length != kTempPrefixLength + kTempRandomLength || std::strncmp(name, kTempPrefix, kTempPrefixLength) != 0)
        return false;
    for (size_t i = kTempPrefixLength; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

QByteArray saveFileTemporaryTemplate(const QByteArray &folder)
{
    QByteArray name = folder;
    if (!name.endsWith('/'))
        name += '/';
    return name + kTempPrefix + QByteArray(kTempRandomLength, 'X');
}

int removeStaleSaveFiles(const QByteArray &folder, qint64 minimumAge)
{
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    const time_t now = ::time(nullptr);
    const uid_t user = ::geteuid();
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' || !isSaveFileTemporary(entry->d_name, std::strlen(entry->d_name)))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // A writer holds a lock on its temporary for as long as it lives.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user && now - st.st_mtime >= minimumAge
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named;
            // Still the same file under that name.
            if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == st.st_ino
                && named.st_dev == st.st_dev && ::unlinkat(dirFd, entry->d_name, 0) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

void setSaveFileFaults(const SaveFileFaults &value)
{
    const std::lock_guard lock(faultsMutex);
    faults = value;
    faultsSet = true;
}

void clearSaveFileFaults()
{
    const std::lock_guard lock(faultsMutex);
    faults = {};
    faultsSet = false;
}

void setSaveFileUserForTests(long user)
{
    userForTests = user;
}

SaveFile::SaveFile(const QByteArray &target)
    : m_target(target)
{
    setFileName(QFile::decodeName(target));
}

SaveFile::SaveFile(const QString &target)
    : m_target(QFile::encodeName(target))
{
    setFileName(target);
}

SaveFile::~SaveFile()
{
    discard();
}

bool SaveFile::fail(int error)
{
    if (!m_failed) {
        m_failed = true;
        m_errno = error;
        m_message = writeErrorText(error);
    }
    // Closing the device clears its error text: it is set again at the end.
    setErrorString(m_message);
    return false;
}

bool SaveFile::open(QIODevice::OpenMode mode)
{
    if (isOpen() || m_fd >= 0 || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::Append) || m_target.isEmpty())
        return false;
    m_failed = false;
    m_errno = 0;
    m_message.clear();
    m_cancelled = false;
    m_written = 0;
    m_buffer.clear();

    bool refused = false;
    errno = 0;
    const QByteArray final = followOwnLinks(m_target, followedUser(), refused);
    if (refused) {
        m_failed = true;
        m_errno = EPERM;
        m_message = (QStringLiteral("Die Datei ist eine symbolische Verknüpfung eines "
                                                               "anderen Benutzers; es wird nichts geschrieben."));
        setErrorString(m_message);
        return false;
    }
    if (final.isEmpty())
        return fail(errno ? errno : ELOOP);

    const QByteArray folder = folderOf(final);
    removeStaleSaveFiles(folder);

    struct stat st;
    mode_t permissions = 0;
    if (::stat(final.constData(), &st) == 0) {
        permissions = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        permissions = 0666 & ~mask;
    }

    const SaveFileFaults fault = currentFaults();
    int fd = -1;
    if (!fault.named && procFdAvailable())
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_unnamed = true;
        ::flock(fd, LOCK_EX | LOCK_NB);
    } else {
        m_unnamed = false;
        QByteArray name = saveFileTemporaryTemplate(folder);
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        m_temp = name;
        // Held until the file is closed: the sweep of another run passes it over.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    ::fchmod(fd, permissions);
    m_fd = fd;
    m_final = final;
    if (!QFile::open(fd, mode | QIODevice::Truncate | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        const QString reason = errorString();
        discard();
        setErrorString(reason);
        return false;
    }
    return true;
}

qint64 SaveFile::writeData(const char *data, qint64 length)
{
    if (m_failed || m_fd < 0)
        return -1;
    m_buffer.append(data, qsizetype(length));
    if (m_buffer.size() >= kBufferSize && !drain())
        return -1;
    return length;
}

qint64 SaveFile::readData(char *data, qint64 maxLength)
{
    if (!drain())
        return -1;
    return QFile::readData(data, maxLength);
}

bool SaveFile::seek(qint64 offset)
{
    if (!drain())
        return false;
    return QFile::seek(offset);
}

bool SaveFile::drain()
{
    if (m_failed)
        return false;
    if (m_buffer.isEmpty())
        return true;
    const int error = writeFully(m_fd, m_buffer.constData(), m_buffer.size(), m_written, currentFaults());
    m_buffer.clear();
    return error == 0 || fail(error);
}

bool SaveFile::giveName()
{
    // linkat() of the descriptor itself (AT_EMPTY_PATH) needs a privilege;
    // the descriptor's entry in /proc does not.
    const QByteArray source = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
    const QByteArray folder = folderOf(m_final) + '/' + kTempPrefix;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = folder;
        for (size_t i = 0; i < kTempRandomLength; ++i)
            name += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_temp = name;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool SaveFile::commit()
{
    if (!isOpen() || m_fd < 0)
        return false;
    const SaveFileFaults fault = currentFaults();
    bool ok = drain() && !m_cancelled;
    if (ok) {
        if (fault.syncError)
            ok = fail(fault.syncError);
        else if (::fsync(m_fd) != 0)
            ok = fail(errno);
    }
    QFile::close();
    if (ok && m_unnamed)
        ok = giveName();
    const int fd = m_fd;
    m_fd = -1;
    const int closed = ::close(fd);
    const int closeError = fault.closeError ? fault.closeError : (closed != 0 && errno != EINTR ? errno : 0);
    if (ok && closeError)
        ok = fail(closeError);
    if (!ok || ::rename(m_temp.constData(), m_final.constData()) != 0) {
        if (ok)
            fail(errno);
        discard();
        if (m_failed)
            setErrorString(m_message);
        return false;
    }
    m_temp.clear();
    return true;
}

void SaveFile::cancelWriting()
{
    m_cancelled = true;
}

void SaveFile::discard()
{
    if (isOpen())
        QFile::close();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    m_buffer.clear();
}

} // namespace sw::platform
