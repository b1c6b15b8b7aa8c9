// The folder walk of cFiles: a location's files into the file list, on several threads, or marked in it.

#include "app/engine/cfiles.h"

#include "app/core/checkfileformat.h"
#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/engine/cfiles_parts.h"
#include "app/engine/engineyield.h"
#include "app/engine/runfiles.h"
#include "app/engine/runthreads.h"
#include "app/engine/virtualfs.h"
#include "platform/savefile.h"
#include "platform/specialfolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cfilesparts;

namespace {

// The walk writes the file list in pieces of about this size.
constexpr qsizetype kListChunk = 256 * 1024;
// Lines of the list that wait unwritten beyond this size (behind a folder
// still being read) let the walk start only the folder the list needs next.
constexpr qsizetype kWaitingBytes = 32 * 1024 * 1024;

std::atomic<qsizetype> &walkWaitingLimit()
{
    static std::atomic<qsizetype> limit{kWaitingBytes};
    return limit;
}

// Appends the list line of the file `name` in `folder` (the bytes of their
// names), as listLine gives it for their text.
void appendListLine(QByteArray &pending, const QByteArray &folder, const char *name, size_t length)
{
    if (std::memchr(name, '\r', length) || std::memchr(name, '\n', length) || folder.contains('\r')
        || folder.contains('\n')) {
        pending += '\0';
        pending += (folder + QByteArray(name, qsizetype(length))).toPercentEncoding();
    } else {
        pending += folder;
        pending.append(name, qsizetype(length));
    }
    pending += kCrLf;
}

bool walkProbeRefuses(const QByteArray &folder)
{
    return probeSet().load(std::memory_order_acquire) && probeRefuses(pathText(folder));
}

// The leading decimal number of a count line; 0 when there is none.
qint32 leadingNumber(const QByteArray &line)
{
    int i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    qint64 value = 0;
    bool any = false;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i] - '0');
        any = true;
        if (value > 2147483647)
            return 0;
        ++i;
    }
    return any ? qint32(value) : 0;
}

WalkEntry walkEntryKind(int fd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return WalkEntry::Folder;
    case DT_REG:
        return WalkEntry::File;
    case DT_LNK:
        return WalkEntry::Link;
    case DT_CHR:
    case DT_BLK:
        return WalkEntry::Device;
    case DT_FIFO:
        return WalkEntry::Fifo;
    case DT_SOCK:
        return WalkEntry::Socket;
    default: {
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return WalkEntry::Gone;
        return entryOfMode(st.st_mode);
    }
    }
}

// A folder the walk could not open or read, as it is named.
SkippedEntry unreadableFolder(const QByteArray &folder, int error)
{
    QString path = pathText(folder);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return SkippedEntry{SkippedEntry::FolderUnreadable, path, systemReason(error)};
}

} // namespace

namespace cfilesparts {

WalkEntry entryOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return WalkEntry::File;
    if (S_ISDIR(mode))
        return WalkEntry::Folder;
    if (S_ISLNK(mode))
        return WalkEntry::Link;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return WalkEntry::Device;
    if (S_ISFIFO(mode))
        return WalkEntry::Fifo;
    return S_ISSOCK(mode) ? WalkEntry::Socket : WalkEntry::Gone;
}

// Why an entry of that kind is no file the walk takes ("" for a regular file).
QString kindReason(WalkEntry kind)
{
    switch (kind) {
    case WalkEntry::Device:
        return fileKindText(OtherKind::Device);
    case WalkEntry::Fifo:
        return fileKindText(OtherKind::Fifo);
    case WalkEntry::Socket:
        return fileKindText(OtherKind::Socket);
    case WalkEntry::Folder:
        return systemReason(EISDIR);
    default:
        return QString();
    }
}

} // namespace cfilesparts

// One walk of addFiles: which files pass, and in mark mode the list whose
// lines are marked. It does not change while the walk runs (in list mode
// several threads read it).
struct cFiles::Walk
{
    QString listFile;
    bool matchAll = false;
    QSet<QString> extensions; // upper case
    bool subfolders = false;
    bool hidden = false;
    bool mark = false;
    // The list line of the file that is not listed ("" for none).
    QByteArray leaveOut;

    // The type filter: elements split at "," and ";", each without its "*.";
    // no element, or "*", stands for every file.
    void setTypes(const QString &files)
    {
        const QStringList elements = files.trimmed().toUpper().split(QRegularExpression(QStringLiteral("[,;]")));
        for (QString element : elements) {
            element = element.trimmed();
            if (element.startsWith(QLatin1String("*.")))
                element = element.mid(2);
            if (element == QLatin1String("*"))
                matchAll = true;
            else if (!element.isEmpty())
                extensions.insert(element);
        }
        if (extensions.isEmpty())
            matchAll = true;
    }
    // True when the file's type is one of the filter's types.
    bool hasListedType(const char *name, size_t length) const
    {
        const char *dot = static_cast<const char *>(::memrchr(name, '.', length));
        const char *extension = dot ? dot + 1 : name;
        return extensions.contains(pathText(QByteArrayView(extension, qsizetype(name + length - extension))).toUpper());
    }
};

bool cFiles::typesTake(const QString &types, const QString &path)
{
    Walk walk;
    walk.setTypes(types);
    if (walk.matchAll)
        return true;
    const QByteArray name = encodeFileName(QFileInfo(path).fileName());
    return walk.hasListedType(name.constData(), size_t(name.size()));
}

namespace {

// A folder open for reading on one thread, closed as it goes. (A folder the
// walk's threads share, to open its subfolders through it by name, never
// following a link, is a SharedFolder: open until the last of them is opened.)
struct OpenFolder
{
    explicit OpenFolder(DIR *stream)
        : dir(stream)
    {}
    ~OpenFolder() { ::closedir(dir); }
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    DIR *dir;
};

// A folder's stream, shared by whoever reads the folder or opens its
// subfolders; closed by the last of them, or at once when there is no memory
// to share it (a shared_ptr made with its deleter calls it then).
using SharedFolder = std::shared_ptr<DIR>;
SharedFolder shareFolder(DIR *dir)
{
    return SharedFolder(dir, ::closedir);
}

} // namespace

// The list walk: the folders of one location are read on several threads,
// and the file list gets exactly the lines a walk on one thread would give,
// in the same order (depth first, each folder's entries in the order the
// system gives them, a subfolder's files at the place its entry was met).
//
// Each folder's output is a sequence of segments: the lines and left-out
// entries met since the last subfolder, and then the placeholder of that
// subfolder, which the thread that reads it fills. The calling thread reads
// folders too, and writes the segments out in order as soon as they are
// complete, so that a folder's lines wait in memory only while an earlier
// folder is still read. Helper threads start as folders wait to be read (a
// walk of one folder starts none). Folders are read in the order of the
// list: a free thread takes the earliest folder waiting, and when much waits
// unwritten, only the one the writer needs next.
class cFiles::ListWalk
{
public:
    struct Node;
    struct Segment
    {
        QByteArray lines;
        QList<SkippedEntry> skipped;
        qint32 count = 0;
        // The subfolder met after them (none at a folder's end, or where a
        // long run of lines was handed on early).
        std::unique_ptr<Node> child;
    };
    // One folder's output.
    struct Node
    {
        std::deque<Segment> segments; // handed on, not yet written
        bool started = false; // a thread reads it
        bool done = false; // it was read to its end: no more segments come
    };

    ListWalk(cFiles &files, const Walk &walk)
        : m_files(files)
        , m_walk(walk)
        , m_waitingLimit(walkWaitingLimit().load())
    {}
    ~ListWalk() { stopWorkers(); }
    ListWalk(const ListWalk &) = delete;
    ListWalk &operator=(const ListWalk &) = delete;

    // Walks the open folder `dir` (its path `folder`, ending with "/") into
    // `list` and the run's left-out entries; returns the files listed.
    // Throws what a thread met (the list not written); every thread has
    // ended when it returns.
    qint32 run(DIR *dir, const QByteArray &folder, dev_t device, QFile &list);

    // In a reading thread: hands on what `read` gathered, followed by the
    // subfolder `name` of its folder, which goes to the folders waiting.
    void subfolder(FolderRead &read, const char *name, size_t length, dev_t device);
    // In a reading thread: hands on what `read` gathered so far (a long run
    // of lines is written without waiting for the folder's end).
    void handOn(FolderRead &read, bool done);

private:
    // A folder waiting to be read.
    struct Job
    {
        // Its place in the list: the numbers of the subfolders on the way
        // from the root (0 for the first subfolder met in a folder).
        std::vector<quint32> place;
        // The folder it is read from (its subfolder named by the end of
        // `folder`), or for the root the folder itself.
        SharedFolder parent;
        bool isRoot = false;
        QByteArray folder; // its path, ending with "/"
        dev_t device = 0; // of the parent (of the root itself)
        Node *node = nullptr;
    };
    // The earliest place first.
    static bool later(const Job &a, const Job &b) { return a.place > b.place; }

    void work();
    void read(Job &job, bool writer);
    // Takes the earliest folder waiting when it may be started (the lock held).
    bool takeJob(Job &job);
    // Writes what is complete at the start of the list's rest (entered and
    // left with the lock held, which it gives up while it writes); marks the
    // folder it waits for when that is not started.
    void drain(std::unique_lock<std::mutex> &lock);
    void write(Segment &segment);
    void flush();
    void stopWorkers();

    cFiles &m_files;
    const Walk &m_walk;
    QFile *m_list = nullptr;
    // How much may wait unwritten before only the folder the writer needs
    // next is started.
    const qsizetype m_waitingLimit;
    QByteArray m_pending; // written lines not yet handed to the file
    qint32 m_count = 0;

    std::mutex m_mutex;
    std::condition_variable m_workCv; // a folder to read, or the end
    std::condition_variable m_writerCv; // a segment handed on, or a failure
    std::vector<Job> m_jobs; // a heap: the earliest place on top
    qsizetype m_waitingBytes = 0;
    Node *m_wanted = nullptr; // the folder the writer waits for
    bool m_stop = false;
    std::exception_ptr m_error;
    std::vector<std::thread> m_threads; // the helpers
    size_t m_maxHelpers = 0;
    int m_idle = 0; // helpers waiting for a folder
    // The writer: the folders from the root down to the one whose output is
    // written next (the calling thread's own).
    std::vector<std::unique_ptr<Node>> m_path;
};

// One folder being read, on one thread: its path, and in list mode what it
// gathered since it last handed its output on.
struct cFiles::FolderRead
{
    // The folder's path as the bytes of its name, ending with "/".
    QByteArray folder;
    // List mode: where its output goes, and the folder itself (open for its
    // subfolders); `writer` on the calling thread, which writes the list.
    ListWalk *list = nullptr;
    bool writer = false;
    ListWalk::Node *node = nullptr;
    std::vector<quint32> place;
    quint32 subfolders = 0;
    SharedFolder open;
    QByteArray lines;
    QList<SkippedEntry> skipped;
    qint32 count = 0;

    // Names an entry as left out (list mode only).
    void skip(SkippedEntry::Reason reason, const QString &path, const QString &detail)
    {
        if (list)
            skipped.append(SkippedEntry{reason, path, detail});
    }
    void skip(SkippedEntry::Reason reason, const char *name, size_t length, const QString &detail)
    {
        if (list)
            skip(reason, pathText(folder + QByteArray(name, qsizetype(length))), detail);
    }
    // Names the folder (read.folder) as unreadable.
    void skipFolder(int error)
    {
        throwOnShortage(error);
        if (list)
            skipped.append(unreadableFolder(folder, error));
    }
};

void cFiles::setWalkWaitingLimit(qsizetype bytes)
{
    walkWaitingLimit() = bytes > 0 ? bytes : kWaitingBytes;
}

int cFiles::openWalkFolder(int parent, const char *name, const QByteArray &folder)
{
    if (walkProbeRefuses(folder)) {
        errno = EACCES;
        return -1;
    }
    // Inside the walk a link to a folder is never entered (no loops, no
    // leaving the tree); the folder the user names may itself be a link, as
    // it is for the walk that opens it.
    const int noFollow = parent == AT_FDCWD ? 0 : O_NOFOLLOW;
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | noFollow | O_CLOEXEC);
}

QList<SkippedEntry> cFiles::takeSkipped()
{
    return std::exchange(m_skipped, {});
}

bool cFiles::canReadFolder(const QString &path, int *error) const
{
    int ignored = 0;
    int &reason = error ? *error : ignored;
    QByteArray folder = encodeFileName(path);
    const int fd = openWalkFolder(AT_FDCWD, folder.constData(), folder);
    if (fd < 0) {
        reason = errno;
        return false;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        reason = errno;
        ::close(fd);
        return false;
    }
    errno = 0;
    const bool listed = ::readdir(dir) != nullptr || errno == 0;
    reason = listed ? 0 : errno;
    ::closedir(dir);
    return listed;
}

qint32 cFiles::addFiles(const QString &tmpFile, const QString &Name, const QString &files, bool subfolders, bool hidden,
                        bool markMode, const QString &leaveOut)
{
    m_cancel = false;
    // The walk names files as the check file's entries are read: a location
    // written with "//" or "/./" is walked as the file system names it.
    const QString location = checkfile::entryPath(QString(), sw::platform::locationFolder(Name));

    Walk walk;
    walk.listFile = tmpFile;
    walk.subfolders = subfolders;
    walk.hidden = hidden;
    walk.mark = markMode;
    if (!markMode && !leaveOut.isEmpty())
        walk.leaveOut = encodeFileName(listLine(leaveOut));
    walk.setTypes(files);

    if (markMode)
        return walkLocation(walk, nullptr, location);

    QFile list(tmpFile);
    qint32 count = openWalkList(list);
    count += walkLocation(walk, &list, location);
    // A full disk shows at the latest when the file's buffer is written.
    if (!list.flush())
        fail(kErrDeviceIO, tmpFile);
    list.close();
    patchCount(tmpFile, count);
    return count;
}

qint32 cFiles::openWalkList(QFile &list)
{
    const QString listFile = list.fileName();
    if (m_index && m_index->file == listFile)
        dropIndex();
    qint32 count = 0;
    if (list.open(QIODevice::ReadOnly)) {
        count = leadingNumber(list.readLine(64));
        list.close();
    }
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(kErrPathAccess, listFile);
    if (list.size() == 0 && list.write(kCountLine) != kCountLine.size())
        fail(kErrDeviceIO, listFile);
    return count;
}

qint32 cFiles::walkLocation(const Walk &walk, QFile *list, const QString &location)
{
    if (dirExists(location)) {
        const QByteArray folder = pathBytes(runfiles::withSlash(location));
        const int fd = openWalkFolder(AT_FDCWD, folder.constData(), folder);
        if (fd < 0) {
            throwOnShortage(errno);
            if (!walk.mark && errno != ENOENT)
                m_skipped.append(unreadableFolder(folder, errno));
            return 0;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || virtualfs::folderIsVirtual(fd, folder, true)) {
            ::close(fd);
            return 0;
        }
        // The events run before the folder is read (a cancel request may come).
        engineYield();
        FolderRead read;
        read.folder = folder;
        if (walk.mark) {
            DIR *dir = openFolderStream(read, fd);
            if (!dir)
                return 0;
            const OpenFolder open(dir);
            return enumerateFolder(walk, read, dir, st.st_dev);
        }
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            const int error = errno;
            ::close(fd);
            throwOnShortage(error);
            m_skipped.append(unreadableFolder(folder, error));
            return 0;
        }
        ListWalk listWalk(*this, walk);
        return listWalk.run(dir, folder, st.st_dev, *list);
    }
    struct stat st;
    if (location.isEmpty() || ::stat(pathBytes(location).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    if (!S_ISREG(st.st_mode)) {
        // A single location that is a device, a FIFO or a socket is never opened.
        if (!walk.mark)
            m_skipped.append(SkippedEntry{SkippedEntry::FileUnreadable, location, kindReason(entryOfMode(st.st_mode))});
        return 0;
    }
    if (!walk.mark) {
        const QByteArray line = encodeFileName(listLine(location));
        if (line == walk.leaveOut)
            return 0;
        if (list->write(line + kCrLf) != line.size() + kCrLf.size())
            fail(kErrDeviceIO, walk.listFile);
        return 1;
    }
    return markListed(walk, location);
}

DIR *cFiles::openFolderStream(FolderRead &read, int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        read.skipFolder(error);
    }
    return dir;
}

qint32 cFiles::enumerateFolder(const Walk &walk, FolderRead &read, DIR *dir, dev_t device)
{
    // The list walk's helper threads leave that to its writer.
    if (!read.list || read.writer)
        engineYield();
    const int fd = ::dirfd(dir);
    qint32 count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (m_cancel)
            break;
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        if (raw[0] == '.' && (!walk.hidden || sw::platform::isSaveFileTemporary(raw, std::strlen(raw))))
            continue; // hidden files and whole hidden folders; a save file's temporary

        WalkEntry kind = walkEntryKind(fd, entry);
        const size_t length = std::strlen(raw);
        if (kind == WalkEntry::Folder) {
            if (!walk.subfolders)
                continue;
            if (read.list)
                read.list->subfolder(read, raw, length, device);
            else
                count += enterSubfolder(walk, read, fd, raw, length, device);
            continue;
        }
        if (kind == WalkEntry::Link)
            kind = followLink(walk, read, fd, raw, length, device);
        if (kind == WalkEntry::Gone || kind == WalkEntry::Folder || kind == WalkEntry::Link)
            continue;
        if (!walk.matchAll && !walk.hasListedType(raw, length))
            continue;
        if (kind != WalkEntry::File) {
            // A device, a FIFO or a socket, or a link to one or to nothing:
            // named as left out, never opened.
            const bool dangling = kind == WalkEntry::Dangling;
            read.skip(dangling ? SkippedEntry::LinkNotFollowed : SkippedEntry::FileUnreadable, raw, length,
                      dangling ? danglingLinkText() : kindReason(kind));
            continue;
        }
        if (walk.mark) {
            count += markListed(walk, pathText(read.folder + QByteArray(raw, qsizetype(length))));
            continue;
        }
        const qsizetype lineStart = read.lines.size();
        appendListLine(read.lines, read.folder, raw, length);
        if (!walk.leaveOut.isEmpty()
            && QByteArrayView(read.lines).sliced(lineStart).chopped(kCrLf.size()) == walk.leaveOut) {
            read.lines.truncate(lineStart);
            continue;
        }
        ++read.count;
        if (read.lines.size() >= kListChunk)
            read.list->handOn(read, false);
    }
    return count;
}

WalkEntry cFiles::followLink(const Walk &walk, FolderRead &read, int fd, const char *name, size_t length,
                             dev_t device)
{
    // A link counts as what it leads to. A link to a folder is not followed
    // (it may loop or leave the tree), nor is a loop of links: both are named
    // as left out here. A link that leads nowhere is Dangling. One whose
    // target cannot be examined (a folder on its way may not be searched) is
    // named as unreadable here.
    struct stat st;
    const bool leads = ::fstatat(fd, name, &st, 0) == 0;
    const int error = leads ? 0 : errno;
    throwOnShortage(error);
    const bool folderLink = leads && S_ISDIR(st.st_mode) && walk.subfolders;
    const bool dangling = error == ENOENT || error == ENOTDIR;
    if (folderLink || error == ELOOP)
        read.skip(SkippedEntry::LinkNotFollowed, name, length, folderLink ? linkToFolderText() : systemReason(error));
    else if (!leads && !dangling)
        read.skip(SkippedEntry::FileUnreadable, name, length, systemReason(error));
    if (!leads)
        return dangling ? WalkEntry::Dangling : WalkEntry::Gone;
    // A link to a file of a virtual file system (/proc/self/mem) leads to
    // what the kernel makes up as it is read: not listed, and named with why
    // (its type allows, only one that matches the filter).
    if (S_ISREG(st.st_mode) && (walk.matchAll || walk.hasListedType(name, length))
        && virtualfs::fileIsVirtual(read.folder + QByteArray(name, qsizetype(length)), st.st_dev != device)) {
        read.skip(SkippedEntry::FileUnreadable, name, length, virtualFileSystemText());
        return WalkEntry::Gone;
    }
    return entryOfMode(st.st_mode);
}

QString cFiles::linkReason(const QString &path)
{
    const QByteArray name = pathBytes(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return QString();
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return danglingLinkText();
        return errno == ELOOP ? systemReason(ELOOP) : QString();
    }
    const WalkEntry kind = entryOfMode(st.st_mode);
    return kind == WalkEntry::Folder ? linkToFolderText() : kindReason(kind);
}

int cFiles::openSubfolder(FolderRead &read, int parent, const char *name, dev_t parentDevice, dev_t &device)
{
    const int child = openWalkFolder(parent, name, read.folder);
    if (child < 0) {
        // A folder that went away meanwhile is no unreadable one.
        if (errno != ENOENT)
            read.skipFolder(errno);
        return -1;
    }
    // A mount point of a virtual file system is not entered.
    struct stat st;
    if (::fstat(child, &st) == 0 && !virtualfs::folderIsVirtual(child, read.folder, st.st_dev != parentDevice)) {
        device = st.st_dev;
        return child;
    }
    ::close(child);
    return -1;
}

qint32 cFiles::enterSubfolder(const Walk &walk, FolderRead &read, int fd, const char *name, size_t length,
                              dev_t device)
{
    const qsizetype folderLength = read.folder.size();
    read.folder.append(name, qsizetype(length));
    read.folder += '/';
    qint32 count = 0;
    dev_t childDevice = 0;
    const int child = openSubfolder(read, fd, name, device, childDevice);
    DIR *dir = child >= 0 ? openFolderStream(read, child) : nullptr;
    if (dir) {
        const OpenFolder open(dir);
        try {
            count = enumerateFolder(walk, read, dir, childDevice);
        } catch (...) {
            read.folder.truncate(folderLength);
            throw;
        }
    }
    read.folder.truncate(folderLength);
    return count;
}

qint32 cFiles::ListWalk::run(DIR *dir, const QByteArray &folder, dev_t device, QFile &list)
{
    SharedFolder open = shareFolder(dir);
    m_list = &list;
    m_pending.reserve(kListChunk + 8192);
    // The program's texts (the words for why an entry is left out) are made
    // on first use: that happens here, before any helper asks for them.
    (void)danglingLinkText();
    // A few readers in all: the walk waits on the system's directory reads,
    // which run side by side; more threads than half the cores only contend.
    // Of the processors the process may use (a process held to a few by
    // the user runs as on a machine of that many).
    const unsigned cores = unsigned(runthreads::processors());
    m_maxHelpers = std::clamp(cores / 2, 1u, 4u) - 1;
    // Room for every helper before the first starts: a helper started is
    // never lost to a failing allocation.
    m_threads.reserve(m_maxHelpers);
    auto root = std::make_unique<Node>();
    {
        Job job;
        job.parent = std::move(open);
        job.isRoot = true;
        job.folder = folder;
        job.device = device;
        job.node = root.get();
        m_jobs.push_back(std::move(job));
    }
    m_path.push_back(std::move(root));
    // However the walk ends (done, cancelled, a failure), the helpers have
    // ended before the folders' output goes.
    struct StopWorkers
    {
        ListWalk &walk;
        ~StopWorkers() { walk.stopWorkers(); }
    } stopOnExit{*this};
    std::unique_lock lock(m_mutex);
    for (;;) {
        drain(lock);
        if (m_path.empty() || m_error || m_files.m_cancel)
            break;
        if (Job job; takeJob(job)) {
            lock.unlock();
            read(job, true);
            job = Job{};
            lock.lock();
            continue;
        }
        // Woken when a segment or a folder comes; a cancel request is seen
        // within the wait, and the caller's events get their turn meanwhile
        // (engineYield, which does nothing off the windows' thread).
        if (m_writerCv.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
            lock.unlock();
            engineYield();
            lock.lock();
        }
    }
    lock.unlock();
    stopWorkers();
    if (m_error)
        std::rethrow_exception(m_error);
    flush();
    return m_count;
}

void cFiles::ListWalk::drain(std::unique_lock<std::mutex> &lock)
{
    while (!m_path.empty() && !m_error && !m_files.m_cancel) {
        Node &node = *m_path.back();
        if (!node.segments.empty()) {
            Segment segment = std::move(node.segments.front());
            node.segments.pop_front();
            const bool wasFull = m_waitingBytes >= m_waitingLimit;
            m_waitingBytes -= segment.lines.size();
            const bool room = wasFull && m_waitingBytes < m_waitingLimit;
            lock.unlock();
            if (room)
                m_workCv.notify_all();
            try {
                write(segment);
            } catch (...) {
                lock.lock();
                throw;
            }
            if (segment.child)
                m_path.push_back(std::move(segment.child));
            lock.lock();
            continue;
        }
        if (node.done) {
            m_path.pop_back();
            continue;
        }
        if (!node.started && m_wanted != &node) {
            m_wanted = &node;
            m_workCv.notify_all();
        }
        return;
    }
}

bool cFiles::ListWalk::takeJob(Job &job)
{
    if (m_stop || m_jobs.empty() || (m_waitingBytes >= m_waitingLimit && m_jobs.front().node != m_wanted))
        return false;
    std::pop_heap(m_jobs.begin(), m_jobs.end(), later);
    job = std::move(m_jobs.back());
    m_jobs.pop_back();
    job.node->started = true;
    return true;
}

void cFiles::ListWalk::stopWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_workCv.notify_all();
    // No helper starts once the walk stops.
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    // Folders still waiting are closed here.
    m_jobs.clear();
}

void cFiles::ListWalk::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        Job job;
        ++m_idle;
        m_workCv.wait(lock, [&] { return m_stop || takeJob(job); });
        --m_idle;
        if (m_stop)
            return;
        lock.unlock();
        try {
            read(job, false);
        } catch (...) {
            lock.lock();
            if (!m_error)
                m_error = std::current_exception();
            m_stop = true;
            lock.unlock();
            m_workCv.notify_all();
            m_writerCv.notify_one();
            return;
        }
        job = Job{}; // the parent folder closes when its last subfolder is open
        lock.lock();
    }
}

void cFiles::ListWalk::read(Job &job, bool writer)
{
    FolderRead read;
    read.folder = std::move(job.folder);
    read.list = this;
    read.writer = writer;
    read.node = job.node;
    read.place = std::move(job.place);
    if (job.isRoot) {
        read.open = std::move(job.parent);
    } else if (!m_files.m_cancel) {
        // The subfolder's name: the end of its path.
        const qsizetype nameEnd = read.folder.size() - 1;
        const qsizetype nameStart = read.folder.lastIndexOf('/', nameEnd - 1) + 1;
        const QByteArray name = read.folder.sliced(nameStart, nameEnd - nameStart);
        dev_t device = 0;
        const int fd = m_files.openSubfolder(read, ::dirfd(job.parent.get()), name.constData(), job.device, device);
        job.parent.reset();
        DIR *dir = fd >= 0 ? openFolderStream(read, fd) : nullptr;
        if (dir)
            read.open = shareFolder(dir);
        job.device = device;
    }
    if (read.open && !m_files.m_cancel)
        m_files.enumerateFolder(m_walk, read, read.open.get(), job.device);
    read.open.reset();
    handOn(read, true);
}

void cFiles::ListWalk::subfolder(FolderRead &read, const char *name, size_t length, dev_t device)
{
    auto child = std::make_unique<Node>();
    Job job;
    job.place = read.place;
    job.place.push_back(read.subfolders++);
    job.parent = read.open;
    job.folder = read.folder + QByteArray(name, qsizetype(length)) + '/';
    job.device = device;
    job.node = child.get();
    Segment segment{std::exchange(read.lines, {}), std::exchange(read.skipped, {}), std::exchange(read.count, 0),
                    std::move(child)};
    {
        const std::lock_guard lock(m_mutex);
        m_waitingBytes += segment.lines.size();
        read.node->segments.push_back(std::move(segment));
        m_jobs.push_back(std::move(job));
        std::push_heap(m_jobs.begin(), m_jobs.end(), later);
        // A helper starts when none is free (one that cannot start leaves
        // the folder to the others).
        if (m_idle == 0 && m_threads.size() < m_maxHelpers && !m_stop) {
            try {
                const runthreads::Name helper("sw-walk", int(m_threads.size()) + 1);
                m_threads.push_back(runthreads::start(helper, [this] { work(); }));
            } catch (...) {
                m_maxHelpers = m_threads.size();
            }
        }
    }
    m_workCv.notify_one();
    m_writerCv.notify_one();
}

void cFiles::ListWalk::handOn(FolderRead &read, bool done)
{
    Segment segment{std::exchange(read.lines, {}), std::exchange(read.skipped, {}), std::exchange(read.count, 0),
                    nullptr};
    std::unique_lock lock(m_mutex);
    m_waitingBytes += segment.lines.size();
    if (!segment.lines.isEmpty() || !segment.skipped.isEmpty())
        read.node->segments.push_back(std::move(segment));
    read.node->done = done;
    if (read.writer && !done) {
        // The writer's own long folder is written as it is read.
        drain(lock);
        return;
    }
    lock.unlock();
    m_writerCv.notify_one();
}

void cFiles::ListWalk::write(Segment &segment)
{
    m_pending += segment.lines;
    m_count += segment.count;
    m_files.m_skipped.append(std::move(segment.skipped));
    if (m_pending.size() >= kListChunk)
        flush();
}

void cFiles::ListWalk::flush()
{
    if (m_pending.isEmpty())
        return;
    if (m_list->write(m_pending) != m_pending.size())
        fail(kErrDeviceIO, m_walk.listFile);
    m_pending.truncate(0); // the buffer stays for the next lines
}

qint32 cFiles::markListed(const Walk &walk, const QString &path)
{
    qint32 marked = 0;
    while (findInFile(walk.listFile, listLine(path), 10240, true, QStringLiteral(">")))
        ++marked;
    return marked;
}
