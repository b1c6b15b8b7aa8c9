// The pieces the files of cFiles share: failure numbers, list lines, the walk's entry kinds and the list's line index.

#pragma once

// Private to app/engine/cfiles*.cpp.

#include "app/core/textcodec.h"
#include "app/engine/cfiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// What the walk makes of an entry of a folder, by the type the folder gives
// it (asked of the entry itself when the folder does not say). Nothing that
// is not a regular file is ever opened: a device may act when it is opened,
// a FIFO may wait for a writer.
enum class WalkEntry : int {
    Gone, // went away meanwhile, or of no type a file can have
    Folder,
    File,
    Link,
    Device,
    Fifo,
    Socket,
    Dangling // a link to nothing
};

namespace cfilesparts {

inline const QByteArray kCrLf = QByteArrayLiteral("\r\n");
inline const QByteArray kCountLine = QByteArrayLiteral("          \r\n"); // 10 blanks

// The text of a path given by the bytes of its name, and the reverse: names
// that are not valid UTF-8 keep their bytes.
inline QString pathText(QByteArrayView bytes)
{
    return decodeFileName(bytes);
}

inline QByteArray pathBytes(const QString &path)
{
    return encodeFileName(path);
}

[[noreturn]] inline void fail(int number, const QString &path)
{
    throw fileFailure(number, path);
}

// Writes the count's digits over the start of the count line.
inline void patchCount(const QString &listFile, qint32 count)
{
    QFile f(listFile);
    if (!f.open(QIODevice::ReadWrite))
        fail(kErrPathAccess, listFile);
    if (f.write(QByteArray::number(count)) < 0 || !f.flush())
        fail(kErrDeviceIO, listFile);
}

// Whether an unreadable-folder probe is set (cFiles::setUnreadableFolderProbe):
// without one no lock is taken.
std::atomic<bool> &probeSet();
// True when the unreadable-folder probe refuses the folder.
bool probeRefuses(const QString &folder);

// What an entry of the type `mode` is to the walk.
WalkEntry entryOfMode(mode_t mode);
// Why an entry of that kind is no file the walk takes ("" for a regular file).
QString kindReason(WalkEntry kind);

// An open file descriptor, closed when it is replaced or goes.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

} // namespace cfilesparts

// The lines of one file, by text, with the byte offsets at which they start.
struct cFiles::LineIndex
{
    QString file;
    cfilesparts::FileDescriptor fd;
    struct stat state
    {};
    QHash<QString, QList<qint64>> lines;
};
