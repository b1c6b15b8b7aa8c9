// Small file-system routines that answer plainly instead of failing.

#include "app/core/files.h"

#include "app/core/textcodec.h"
#include "platform/errortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The empty path answers Nothing without calling stat. stat follows links, and any failure of it,
// such as a missing entry or a parent folder that cannot be searched, also gives Nothing.
PathKind pathKind(const QString &path)
{
    if (path.isEmpty())
        return PathKind::Nothing;
    struct stat st;
    const bool found = ::stat(encodeFileName(path).constData(), &st) == 0;
    if (!found)
        return PathKind::Nothing;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

bool isExistingFile(const QString &path)
{
    return pathKind(path) == PathKind::File;
}

bool existsAsNoFolder(const QString &path)
{
    const PathKind kind = pathKind(path);
    return kind == PathKind::File || kind == PathKind::Other;
}

bool isExistingFolder(const QString &path)
{
    return pathKind(path) == PathKind::Folder;
}

bool isFolder(const QString &path)
{
    return isExistingFolder(path);
}

namespace {

// The checks run before anything is opened: the source must be a regular file, the target must be
// no folder, and an existing target without owner write permission is refused. A target that does
// not exist passes the last check because its stat fails.
bool copyFile(const QString &source, const QString &target, QString &reason,
              const sw::platform::FileVersion &version = {}, const QString &changedWords = {})
{
    using sw::platform::systemErrorText;
    if (source.isEmpty() || !isExistingFile(source)) {
        reason = QStringLiteral("Die Quelldatei \"%1\" ist nicht vorhanden.").arg(source);
        return false;
    }
    if (target.isEmpty() || isExistingFolder(target)) {
        reason = QStringLiteral("Das Ziel ist ein Verzeichnis, keine Datei.");
        return false;
    }
    // A read-only target stays as it is.
    struct stat st;
    if (::stat(encodeFileName(target).constData(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
        reason = QStringLiteral("Die Datei ist schreibgeschützt.");
        return false;
    }

    QFile in;
    // errno is cleared so that a failed open reports its own cause; when the open leaves errno at
    // 0, EACCES is reported instead.
    errno = 0;
    if (!openFileByName(in, source, QIODevice::ReadOnly)) {
        reason = QStringLiteral("Die Quelldatei \"%1\" kann nicht gelesen werden: %2")
                     .arg(source, systemErrorText(errno ? errno : EACCES));
        return false;
    }
    SaveFile out(target);
    out.replaceOnlyVersion(version, changedWords);
    if (!out.open(QIODevice::WriteOnly)) {
        reason = out.errorString();
        return false;
    }
    QByteArray chunk;
    // Copies in chunks of 1 << 20 bytes (1 MiB). A short write cancels the save file, so the
    // target keeps its old content.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            reason = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    // read returns an empty array both at the end of the file and on an error, so a read error can
    // only be told apart after the loop.
    if (in.error() != QFileDevice::NoError) {
        reason = QStringLiteral("Die Quelldatei \"%1\" kann nicht gelesen werden: %2")
                     .arg(source, systemErrorText(errno ? errno : EIO));
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        reason = out.errorString();
        return false;
    }
    return true;
}

} // namespace

bool copyFileFailed(const QString &source, const QString &target, QString *reason)
{
    return copyFileFailed(source, target, reason, {}, {});
}

// Inverts copyFile's result and clears the reason on success, so a caller that reuses one string
// never sees an old reason.
bool copyFileFailed(const QString &source, const QString &target, QString *reason,
                    const sw::platform::FileVersion &version, const QString &words)
{
    QString why;
    const bool ok = copyFile(source, target, why, version, words);
    if (reason)
        *reason = ok ? QString() : why;
    return !ok;
}

// Worked: "/a/b.txt" splits into "", "a" and "b.txt"; the joined parent "/a/" loses its last "/"
// and gives "/a". For "/b.txt" the joined text is "/", of size 1, so it stays "/".
QString splitPath(const QString &path, QString &parent)
{
    if (!path.contains(QLatin1Char('/')))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    if (!parent.isEmpty()) {
        QString joined;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            joined += parts.at(i) + QLatin1Char('/');
        if (joined.size() > 1)
            joined.chop(1);
        parent = joined;
    }
    return parts.last();
}

// A single part is one full path: "/x/y.txt" gives "/x/" and "/x/y.txt", and a path without "/"
// gives an empty folder. Several parts "/x", "a", "b" give "/x/", "/x/a" and "/x/b".
QStringList splitMultiSelection(const QString &answer)
{
    if (answer.isEmpty())
        return {};
    const QStringList parts = answer.split(QChar(0));
    if (parts.size() == 1) {
        const QString &path = parts.first();
        return {path.left(path.lastIndexOf(QLatin1Char('/')) + 1), path};
    }
    QString folder = parts.first();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList result{folder};
    for (qsizetype i = 1; i < parts.size(); ++i)
        result.append(folder + parts.at(i));
    return result;
}

// stat only checks that the path exists. The result is made absolute and cleaned as text, so links
// are not resolved.
QString getLongPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    struct stat st;
    if (::stat(encodeFileName(path).constData(), &st) != 0)
        return {};
    // By the bytes of the name: one that is not valid UTF-8 stays that file.
    return absoluteFileName(path);
}

bool openFileByName(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (!hasRawNameBytes(path)) {
        file.setFileName(path);
        return file.open(mode);
    }
    int flags = O_CLOEXEC;
    // WriteOnly alone gives O_WRONLY|O_CREAT|O_TRUNC. ReadWrite gives O_RDWR|O_CREAT with no
    // truncation unless Truncate is asked for. Append gives O_APPEND in place of O_TRUNC.
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & QIODevice::WriteOnly)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & QIODevice::WriteOnly) {
        if (!(mode & QIODevice::ExistingOnly))
            flags |= O_CREAT;
        if (mode & QIODevice::NewOnly)
            flags |= O_EXCL;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
        else if ((mode & QIODevice::Truncate) || !(mode & QIODevice::ReadOnly))
            flags |= O_TRUNC;
    }
    const int fd = ::open(encodeFileName(path).constData(), flags, 0666);
    if (fd < 0)
        return false;
    // When QFile refuses the descriptor it has not taken it over, so the descriptor is closed
    // here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

namespace {

// Anything that is no regular file, folder, FIFO or socket counts as Device, such as character and
// block devices.
OtherKind otherKindOf(mode_t mode)
{
    if (S_ISREG(mode) || S_ISDIR(mode))
        return OtherKind::None;
    if (S_ISFIFO(mode))
        return OtherKind::Fifo;
    return S_ISSOCK(mode) ? OtherKind::Socket : OtherKind::Device;
}

} // namespace

OtherKind otherKind(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(encodeFileName(path).constData(), &st) != 0)
        return OtherKind::None;
    return otherKindOf(st.st_mode);
}

bool openRegularFile(QFile &file, const QString &path, OtherKind *kind)
{
    if (kind)
        *kind = OtherKind::None;
    const OtherKind before = otherKind(path);
    if (before != OtherKind::None) {
        if (kind)
            *kind = before;
        errno = EINVAL;
        return false;
    }
    // The stat before opening keeps a FIFO from being opened at all. O_NONBLOCK keeps the open
    // from waiting if the entry became a FIFO in the meantime. O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // errno is saved around close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder gives EISDIR and leaves kind at None, because otherKindOf answers None for
        // folders.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        if (kind)
            *kind = otherKindOf(st.st_mode);
        return false;
    }
    // A regular file reads alike either way; the flag goes all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QString absoluteFileName(const QString &path)
{
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    QByteArray folder(4096, Qt::Uninitialized);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096
    // bytes. Any other failure falls back to Qt's current path. The buffer is then cut at its
    // terminating NUL before it is decoded.
    while (!::getcwd(folder.data(), size_t(folder.size()))) {
        if (errno != ERANGE)
            return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path);
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qsizetype(std::strlen(folder.constData())));
    return QDir::cleanPath(decodeFileName(folder) + QLatin1Char('/') + path);
}

// The platform save file is given the encoded bytes of the path and writes by them; setFileName
// then gives it the path as text.
SaveFile::SaveFile(const QString &path)
    : sw::platform::SaveFile(encodeFileName(path))
{
    setFileName(path);
}

SaveFile::SaveFile(std::shared_ptr<const sw::platform::SaveFolder> folder, const QString &name, const QString &path)
    : sw::platform::SaveFile(std::move(folder), encodeFileName(name))
{
    setFileName(path);
}
