// The one way the program replaces a file: SaveFile and SaveFolder.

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
#include <sys/xattr.h>
#include <unistd.h>

namespace sw::platform {

namespace {

// Temporaries are named this prefix plus six letters or digits, such as ".sumwright-save-aZ3k9Q",
// 16 + 6 = 22 bytes; isSaveFileTemporary accepts only that length and alphabet, so the sweep looks
// only at names of this form.
constexpr char kTempPrefix[] = ".sumwright-save-";
constexpr size_t kTempPrefixLength = sizeof(kTempPrefix) - 1;
constexpr size_t kTempRandomLength = 6;
// writeData collects bytes until the buffer holds at least 64 KiB, then drain writes them in one
// go.
constexpr qsizetype kBufferSize = 1 << 16;
// Caps the links followed by followOwnLinks and by openFolderStepByStep; beyond it the walk fails
// with ELOOP.
constexpr int kMaxLinkHops = 40;
// Every temporary gets this extended attribute. removeStaleSaveFilesAt removes only files that
// carry it, so a temporary that could not be marked is never swept.
constexpr char kMarkName[] = "user.sumwright.save";
constexpr char kMarkValue[] = "1";

// Guards faults, faultsSet and hookForTests together.
std::mutex faultsMutex;
SaveFileFaults faults;
bool faultsSet = false;
// -1 means no test user, and followedUser falls back to the effective user id.
std::atomic<long> userForTests{-1};
std::function<void(SaveFileMoment, const QByteArray &)> hookForTests;
// Lets runHook skip the mutex while no hook is set; the release store in setSaveFileHookForTests
// pairs with the acquire load here.
std::atomic<bool> hookSet{false};

void runHook(SaveFileMoment moment, const QByteArray &target)
{
    if (!hookSet.load(std::memory_order_acquire))
        return;
    // The hook is copied under the lock and called outside it, so a hook that sets faults or a new
    // hook does not wait on faultsMutex.
    std::function<void(SaveFileMoment, const QByteArray &)> hook;
    {
        const std::lock_guard lock(faultsMutex);
        hook = hookForTests;
    }
    if (hook)
        hook(moment, target);
}

// The faults that apply to a save of `target`.
SaveFileFaults currentFaults(const QByteArray &target)
{
    const std::lock_guard lock(faultsMutex);
    // With onlyFor set, the faults apply only to targets whose path contains that text as a
    // substring: onlyFor "b.txt" matches both "/x/b.txt" and "/x/ab.txt.old".
    if (!faultsSet || (faults.onlyFor && !target.contains(faults.onlyFor)))
        return SaveFileFaults{};
    return faults;
}

uid_t followedUser()
{
    const long user = userForTests.load();
    return user >= 0 ? uid_t(user) : ::geteuid();
}

QByteArray nameOf(const QByteArray &path)
{
    // "a/b/c" gives "c", a name without a slash gives itself, and "a/" gives an empty name.
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QByteArray folderOf(const QByteArray &path)
{
    // "x" gives ".", "/x" gives "/", "/a/b" gives "/a".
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
    // A path that is not a link, or that lstat cannot see (a target not made yet), ends the chain.
    // The path is then returned as the file to write.
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (st.st_uid != user) {
            refused = true;
            return {};
        }
        // A link's st_size is the length of its target. One byte more shows a target that grew
        // after lstat as length >= size. A size of 0 falls back to 4096.
        QByteArray next(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), next.data(), size_t(next.size()));
        if (length < 0 || length >= next.size())
            return path;
        next.truncate(qsizetype(length));
        // A relative target is read from the link's folder: the link "/d/f" with target "../g"
        // leads to "/d/../g".
        path = next.startsWith('/') ? next : folderOf(path) + '/' + next;
    }
    errno = ELOOP;
    return {};
}

// A link met on the way that another user may have put in place of a
// folder: it lies in a folder every user may write and belongs neither to
// the user nor to that folder's owner.
bool isPlantedLink(const struct stat &link, const struct stat &folder, uid_t user)
{
    // Example: in /tmp (owned by root, mode 1777), a link owned by uid 1001 that uid 1000 meets
    // counts as planted. The same link owned by root or by uid 1000 does not.
    return (folder.st_mode & S_IWOTH) && link.st_uid != user && link.st_uid != folder.st_uid;
}

// Opens the folder `path` one name at a time, each relative to the folder
// opened before, following links as the system would, except a planted one
// (its path goes to `planted`, errno EPERM). With `create`, a folder on the
// way that does not exist is made in the folder opened before. -1 and errno
// on failure.
int openFolderStepByStep(const QByteArray &path, uid_t user, QByteArray &planted, bool create = false)
{
    planted.clear();
    const bool absolute = path.startsWith('/');
    // The walk holds only O_PATH descriptors; the folder is opened for reading only at the very
    // end.
    int current = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return -1;
    // errno is set after close, so the error of the step that failed is the one the caller sees.
    const auto failWith = [&current](int error) {
        ::close(current);
        errno = error;
        return -1;
    };
    // "/a//b" splits into "", "a", "", "b"; the empty parts are skipped below.
    QList<QByteArray> rest = path.split('/');
    // The path as far as it was walked, to name a refused link.
    QByteArray walked = absolute ? QByteArrayLiteral("/") : QByteArray();
    int hops = 0;
    while (!rest.isEmpty()) {
        const QByteArray part = rest.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        // The path walked so far, for the hook and for naming a refused link: "/" plus "a" gives
        // "/a", then "/a/b".
        const QByteArray named = walked.isEmpty() || walked.endsWith('/') ? walked + part : walked + '/' + part;
        struct stat st;
        // ".." is never checked as a link. It is opened relative to the folder actually reached,
        // so it leads to that folder's parent, not to the text's.
        if (part != ".." && ::fstatat(current, part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode)) {
            struct stat folder;
            if (::fstat(current, &folder) != 0)
                return failWith(errno);
            if (isPlantedLink(st, folder, user)) {
                planted = named;
                return failWith(EPERM);
            }
            // Counts every link met on the whole walk, so links that lead to each other end with
            // ELOOP.
            if (++hops > kMaxLinkHops)
                return failWith(ELOOP);
            QByteArray target(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), Qt::Uninitialized);
            const ssize_t length = ::readlinkat(current, part.constData(), target.data(), size_t(target.size()));
            if (length < 0)
                return failWith(errno);
            if (length >= target.size())
                return failWith(ENAMETOOLONG); // the link changed while it was read
            target.truncate(qsizetype(length));
            // An absolute target restarts the walk at the root, and the names that follow are read
            // from "/".
            if (target.startsWith('/')) {
                const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return failWith(errno);
                ::close(current);
                current = root;
                walked = QByteArrayLiteral("/");
            }
            // The link's parts go before the names still to walk: walking "a/b" where a is a link
            // to "x/y" goes on with "x", "y", "b" from the folder that holds a.
            rest = target.split('/') + rest;
            continue;
        }
        // Tests can swap the name for a link at this moment, to check that O_NOFOLLOW below
        // refuses it.
        runHook(SaveFileMoment::FolderLookedAt, named);
        // O_NOFOLLOW: a link put in the name's place since the look fails
        // here instead of being followed unchecked.
        int next = ::openat(current, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A missing folder is made with 0777, which the umask trims. EEXIST from a folder made in
        // between is accepted, and the name is opened again with O_NOFOLLOW.
        if (next < 0 && errno == ENOENT && create && part != "..") {
            if (::mkdirat(current, part.constData(), 0777) != 0 && errno != EEXIST)
                return failWith(errno);
            next = ::openat(current, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return failWith(errno);
        ::close(current);
        current = next;
        walked = named;
    }
    // The O_PATH descriptor becomes a readable one through "."; errno is saved across the close.
    const int fd = ::openat(current, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(current);
    errno = error;
    return fd;
}

// Returns 0 or an errno value, not -1. `written` counts across calls, so writeLimit bounds the
// whole file: with limit 100, written 90 and 30 to write, 10 are written, then the next pass
// returns writeError or ENOSPC.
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
        // A write of 0 bytes is taken as a full disk, so the loop cannot spin.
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
    // Checked once per process. Unnamed temporaries are used only when it is there, because
    // giveName links them through "/proc/self/fd/N".
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

QByteArray randomTemporaryName(const QByteArray &target, int attempt)
{
    // On the first attempt, a fault's firstName can force a fixed name, so tests can make the
    // first try collide.
    if (attempt == 0) {
        const SaveFileFaults fault = currentFaults(target);
        if (fault.firstName)
            return fault.firstName;
    }
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = kTempPrefix;
    for (size_t i = 0; i < kTempRandomLength; ++i)
        name += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return name;
}

// The permissions the replacement gets: those of the file it replaces
// (unless `newFileMode`), or for a new file what the user's mask leaves of
// read and write for all.
mode_t permissionsFor(int folderFd, const QByteArray &name, bool newFileMode)
{
    // lstat semantics: m_finalName is already the end of any link chain. The mode keeps the
    // setuid, setgid and sticky bits (07777).
    struct stat st;
    if (!newFileMode && ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is put back at once. With umask 022, a new
    // file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool hasMark(int fd)
{
    // The buffer holds at most two bytes: a longer value fails with ERANGE, and a mark counts only
    // when the value is exactly one byte equal to kMarkValue.
    char value[sizeof(kMarkValue)] = {};
    const ssize_t length = ::fgetxattr(fd, kMarkName, value, sizeof(value));
    return length == ssize_t(sizeof(kMarkValue) - 1) && std::memcmp(value, kMarkValue, size_t(length)) == 0;
}

} // namespace

std::shared_ptr<SaveFolder> SaveFolder::open(const QByteArray &path, QByteArray *plantedLink)
{
    return openOrMake(path, plantedLink, false);
}

std::shared_ptr<SaveFolder> SaveFolder::make(const QByteArray &path, QByteArray *plantedLink)
{
    return openOrMake(path, plantedLink, true);
}

std::shared_ptr<SaveFolder> SaveFolder::openOrMake(const QByteArray &path, QByteArray *plantedLink, bool create)
{
    QByteArray planted;
    // An empty path means the current folder; m_path stays empty, and stillNamed then looks at
    // ".".
    const int fd =
        openFolderStepByStep(path.isEmpty() ? QByteArrayLiteral(".") : path, followedUser(), planted, create);
    if (plantedLink)
        *plantedLink = planted;
    if (fd < 0)
        return nullptr;
    // Shared, so several SaveFiles can write into one opened folder and keep its descriptor alive
    // until the last one is gone.
    return std::shared_ptr<SaveFolder>(new SaveFolder(fd, path));
}

SaveFolder::SaveFolder(int fd, const QByteArray &path)
    : m_fd(fd)
    , m_path(path)
{
}

SaveFolder::~SaveFolder()
{
    ::close(m_fd);
}

// False when the folder opened is no longer what its path names, such as after it was renamed away
// and another was put under its name. stat follows links here.
bool SaveFolder::stillNamed() const
{
    struct stat opened;
    struct stat named;
    return ::fstat(m_fd, &opened) == 0 && ::stat(m_path.isEmpty() ? "." : m_path.constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// An unnamed file is tried first and vanishes when closed. Otherwise a named temporary is made and
// removed again; true only when writing, closing and removing all worked.
bool SaveFolder::canCreateFiles() const
{
    int fd = ::openat(m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    QByteArray name;
    if (fd < 0) {
        fd = createNamedSaveFileTemporary(m_fd, name);
        if (fd < 0)
            return false;
    }
    const bool written = ::write(fd, "\r\n", 2) == 2;
    const bool closed = ::close(fd) == 0;
    const bool removed = name.isEmpty() || ::unlinkat(m_fd, name.constData(), 0) == 0;
    return written && closed && removed;
}

bool markSaveFileTemporary(int fd)
{
    return ::fsetxattr(fd, kMarkName, kMarkValue, sizeof(kMarkValue) - 1, 0) == 0;
}

int createNamedSaveFileTemporary(int folderFd, QByteArray &name)
{
    // O_CREAT|O_EXCL|O_NOFOLLOW never opens an existing file or a link. After 100 names that
    // already exist, it fails with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = randomTemporaryName(QByteArray(), attempt);
        const int fd = ::openat(folderFd, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd >= 0) {
            // Locked before it is marked: a sweep never sees a marked, unlocked
            // temporary of a living writer.
            ::flock(fd, LOCK_EX | LOCK_NB);
            markSaveFileTemporary(fd);
            name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

QString plantedFolderLinkText(const QByteArray &link)
{
    return QStringLiteral("\u201E%1\u201C ist eine symbolische Verknüpfung eines anderen Benutzers in einem Ordner, "
                          "in den jeder schreiben darf; ihr wird nicht gefolgt, es wird nichts geschrieben.")
        .arg(QFile::decodeName(link));
}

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

int removeStaleSaveFiles(const QByteArray &folder, qint64 minimumAge)
{
    // The folder path is opened here with links followed; 0 when it cannot be opened.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    const int removed = removeStaleSaveFilesAt(folderFd, minimumAge);
    ::close(folderFd);
    return removed;
}

int removeStaleSaveFilesAt(int folderFd, qint64 minimumAge)
{
    // The listing reads through a descriptor of its own.
    const int dirFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        // A first byte other than '.' rejects most names before the full pattern check.
        if (entry->d_name[0] != '.' || !isSaveFileTemporary(entry->d_name, std::strlen(entry->d_name)))
            continue;
        // O_NONBLOCK keeps a fifo of that name from blocking the open, and O_NOFOLLOW refuses a
        // link; S_ISREG below passes over everything but regular files.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // A writer holds a lock on its temporary for as long as it lives.
        // Only a file that carries our mark was made by a save file.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user && now - st.st_mtime >= minimumAge
            && hasMark(fd) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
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
    // The faults stay set for every later save they match until clearSaveFileFaults.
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

void setSaveFileHookForTests(std::function<void(SaveFileMoment, const QByteArray &)> hook)
{
    const std::lock_guard lock(faultsMutex);
    // The flag is stored before the hook is, but runHook reads the hook under this same lock, so
    // it never sees the hook half set.
    hookSet.store(bool(hook), std::memory_order_release);
    hookForTests = std::move(hook);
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

SaveFile::SaveFile(std::shared_ptr<const SaveFolder> folder, const QByteArray &name)
    : m_target(folder ? (folder->path().endsWith('/') ? folder->path() : folder->path() + '/') + name : name)
    , m_given(std::move(folder))
{
    setFileName(QFile::decodeName(m_target));
}

SaveFile::~SaveFile()
{
    // A save that is never committed leaves the target as it was and removes its named temporary.
    discard();
}

bool SaveFile::fail(int error)
{
    // The first failure wins: later errors keep its errno and message.
    if (!m_failed) {
        m_failed = true;
        m_errno = error;
        m_message = writeErrorText(error);
    }
    // Closing the device clears its error text: it is set again at the end.
    setErrorString(m_message);
    return false;
}

bool SaveFile::failSaying(int error, const QString &words)
{
    if (!m_failed) {
        m_failed = true;
        m_errno = error;
        m_message = words;
    }
    setErrorString(m_message);
    return false;
}

bool SaveFile::failFolderReplaced()
{
    return failSaying(ESTALE, QStringLiteral("Der Ordner \u201E%1\u201C wurde während des Speicherns durch einen "
                                             "anderen ersetzt; die Datei wurde dort nicht gespeichert.")
                                  .arg(QFile::decodeName(m_folder ? m_folder->path() : folderOf(m_target))));
}

bool SaveFile::open(QIODevice::OpenMode mode)
{
    // Refused when already open, without WriteOnly, with Append, or without a target. The state is
    // reset, so one SaveFile can be opened again after commit or discard.
    if (isOpen() || m_fd >= 0 || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::Append) || m_target.isEmpty())
        return false;
    m_failed = false;
    m_errno = 0;
    m_message.clear();
    m_cancelled = false;
    m_written = 0;
    m_buffer.clear();

    if (!openTargetFolder())
        return false;
    const int dirFd = m_folder->fd();
    runHook(SaveFileMoment::Opened, m_target);

    // The sweep runs before this save's own temporary exists. That temporary is locked once made,
    // so later sweeps pass it over.
    removeStaleSaveFilesAt(dirFd);

    // With m_private the file gets 0600, whatever the replaced file had.
    const mode_t permissions = m_private ? mode_t(0600) : permissionsFor(dirFd, m_finalName, m_newFileMode);
    const int fd = createTemporary(dirFd);
    if (fd < 0)
        return fail(errno);
    ::fchmod(fd, permissions);
    m_fd = fd;
    // DontCloseHandle keeps m_fd owned by SaveFile. Unbuffered, since writeData does its own
    // buffering.
    if (!QFile::open(fd, mode | QIODevice::Truncate | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        // The reason is kept before discard, because closing the device clears errorString.
        const QString reason = errorString();
        discard();
        setErrorString(reason);
        return false;
    }
    return true;
}

bool SaveFile::openTargetFolder()
{
    // A link at the target is followed only along the user's own links; the
    // folder the file lands in is opened here once (or was opened by the caller).
    QByteArray final = m_target;
    bool link = true;
    // With a folder handed over, the target is checked for a link through that folder's
    // descriptor. Otherwise link stays true, and followOwnLinks returns the path itself when it is
    // not a link.
    if (m_given) {
        struct stat st;
        const QByteArray name = nameOf(m_target);
        link = ::fstatat(m_given->fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }
    if (link) {
        bool refused = false;
        errno = 0;
        final = followOwnLinks(m_target, followedUser(), refused);
        if (refused)
            return failSaying(EPERM, QStringLiteral("Die Datei ist eine symbolische Verknüpfung eines "
                                                    "anderen Benutzers; es wird nichts geschrieben."));
        // An empty result with errno 0 is reported as ELOOP.
        if (final.isEmpty())
            return fail(errno ? errno : ELOOP);
    }
    // The handed-over folder is reused only when the target was not a link; otherwise the folder
    // of the file the links lead to is opened step by step.
    if (m_given && final == m_target) {
        m_folder = m_given;
    } else {
        QByteArray planted;
        m_folder = SaveFolder::open(folderOf(final), &planted);
        if (!m_folder && !planted.isEmpty())
            return failSaying(EPERM, plantedFolderLinkText(planted));
        if (!m_folder)
            return fail(errno);
    }
    // The name in m_folder that the rename in commit replaces.
    m_finalName = nameOf(final);
    return true;
}

int SaveFile::createTemporary(int folderFd)
{
    const SaveFileFaults fault = currentFaults(m_target);
    int fd = -1;
    // fault.named forces a named temporary. A filesystem without O_TMPFILE also leads to the named
    // path below.
    if (!fault.named && procFdAvailable())
        fd = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_unnamed = true;
        // Locked and marked before it ever has a name.
        ::flock(fd, LOCK_EX | LOCK_NB);
        markSaveFileTemporary(fd);
        return fd;
    }
    m_unnamed = false;
    // Held until the file is closed: the sweep of another run passes it over.
    return createNamedSaveFileTemporary(folderFd, m_temp);
}

qint64 SaveFile::writeData(const char *data, qint64 length)
{
    if (m_failed || m_fd < 0)
        return -1;
    // The length is reported as written before it reaches the file; a write error shows up in a
    // later writeData, drain or commit.
    m_buffer.append(data, qsizetype(length));
    if (m_buffer.size() >= kBufferSize && !drain())
        return -1;
    return length;
}

qint64 SaveFile::readData(char *data, qint64 maxLength)
{
    // Buffered bytes are written first, so reads and seeks see the file as written so far.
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
    const int error = writeFully(m_fd, m_buffer.constData(), m_buffer.size(), m_written, currentFaults(m_target));
    // The buffer is emptied even when the write failed; m_failed then keeps every later drain
    // false.
    m_buffer.truncate(0); // its room stays for the next bytes
    return error == 0 || fail(error);
}

bool SaveFile::giveName()
{
    // linkat() of the descriptor itself (AT_EMPTY_PATH) needs a privilege;
    // the descriptor's entry in /proc does not.
    const QByteArray source = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
    // Needs m_fd still open: commit calls it after QFile::close, which leaves the handle open, and
    // before ::close.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomTemporaryName(m_target, attempt);
        if (::linkat(AT_FDCWD, source.constData(), m_folder->fd(), name.constData(), AT_SYMLINK_FOLLOW) == 0) {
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
    const SaveFileFaults fault = currentFaults(m_target);
    // Order: drain, fsync, close the device, name an unnamed file, close the descriptor, check the
    // folder and the target's version, rename, drop the mark, sync the folder. Any failure before
    // the rename ends in discard.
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
    // EINTR from close is not taken as a failure.
    const int closeError = fault.closeError ? fault.closeError : (closed != 0 && errno != EINTR ? errno : 0);
    if (ok && closeError)
        ok = fail(closeError);
    if (ok) {
        // Tests can replace the folder or the target at this moment to check the two tests below.
        runHook(SaveFileMoment::BeforeRename, m_target);
        // The file goes where the folder's name leads now, or nowhere.
        if (!m_folder->stillNamed())
            ok = failFolderReplaced();
        else if (!targetStillExpected())
            ok = failSaying(ESTALE, m_expectedWords);
    }
    // Both names are in the same folder descriptor, so the target is replaced by a single
    // renameat. On failure, discard removes a named temporary.
    if (!ok || ::renameat(m_folder->fd(), m_temp.constData(), m_folder->fd(), m_finalName.constData()) != 0) {
        if (ok)
            fail(errno);
        discard();
        // discard closes the device, which clears errorString, so the first failure's message is
        // set again.
        if (m_failed)
            setErrorString(m_message);
        return false;
    }
    m_temp.clear();
    // The finished file keeps no mark of a temporary.
    const int done = ::openat(m_folder->fd(), m_finalName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (done >= 0) {
        ::fremovexattr(done, kMarkName);
        ::close(done);
    }
    // The new name itself is on disk once the folder is.
    ::fsync(m_folder->fd());
    // False even though the rename already happened in the folder opened: the file is not where
    // the folder's name now leads.
    if (!m_folder->stillNamed())
        return failFolderReplaced();
    return true;
}

void SaveFile::cancelWriting()
{
    // commit then discards the temporary instead of replacing the target.
    m_cancelled = true;
}

void SaveFile::replaceOnlyVersion(const FileVersion &version, const QString &words)
{
    // commit replaces the target only while it still has this version; otherwise it fails with
    // ESTALE and `words` as the message.
    m_expected = version;
    m_expectedWords = words;
}

bool SaveFile::targetStillExpected() const
{
    // Without a known version, any target is replaced. With one, a target that has vanished counts
    // as changed.
    if (!m_expected.known())
        return true;
    const int fd = ::openat(m_folder->fd(), m_finalName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const FileVersion now = fileVersionOf(fd);
    ::close(fd);
    return now == m_expected;
}

FileVersion fileVersionOf(int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    // Times in nanoseconds: tv_sec 2 and tv_nsec 5 give 2000000005. Device, inode, size, mtime and
    // ctime must all match.
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

void SaveFile::discard()
{
    // Each step checks its own state, so calling discard again, as the destructor does after a
    // failed commit, changes nothing more.
    if (isOpen())
        QFile::close();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        if (m_folder)
            ::unlinkat(m_folder->fd(), m_temp.constData(), 0);
        m_temp.clear();
    }
    m_buffer.clear();
}

} // namespace sw::platform
