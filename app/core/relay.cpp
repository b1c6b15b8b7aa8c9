// The single-instance relay between a first and a second start.

#include "app/core/relay.h"
#include "app/core/programstate.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "platform/errortext.h"
#include "platform/localline.h"
#include "platform/paths.h"
#include "platform/savefile.h"

#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRelay, "sumwright.relay", QtWarningMsg)

namespace {

const QByteArray signalLine = QByteArrayLiteral("SIGNAL\n");
const QByteArray doneLine = QByteArrayLiteral("DONE\n");
// The running instance read the command but dropped it: it is busy.
const QByteArray busyLine = QByteArrayLiteral("BUSY\n");

// The name under which lock and socket are kept: the executable's name,
// trimmed and in lower case, with characters that cannot stand in a file name
// replaced.
QString endpointName(const QString &exeName)
{
    QString name = exeName.trimmed().toLower();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("sumwright");
    return name;
}

} // namespace

QString commandFilePath()
{
    return programState().settings.dataFolder() + QStringLiteral("/command.dat");
}

bool writeCommandFile(const QString &command, int *error)
{
    if (error)
        *error = 0;
    const QString path = commandFilePath();
    if (programState().settings.dataFolder().isEmpty())
        return false;
    // Replaced in one step, so the running instance never reads half a line.
    sw::platform::SaveFile file(path);
    // It names a file of the user's: nobody else reads it.
    file.makePrivate();
    // UTF-8; a file name that is not valid UTF-8 goes as its bytes.
    const QByteArray line = encodeFileName(command) + "\r\n";
    if (file.open(QIODevice::WriteOnly) && file.write(line) == line.size() && file.commit())
        return true;
    if (error)
        *error = file.systemError();
    return false;
}

bool readCommandFile()
{
    if (programState().settings.dataFolder().isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(commandFilePath());
    // Only a file of this user's is taken, never through a link: another
    // user's file in a shared data folder names nothing this user asked for.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // One line: a path, never longer than this.
    const QByteArray bytes = file.read(65536);
    file.close();
    qsizetype end = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' || bytes.at(i) == '\n') {
            end = i;
            break;
        }
    }
    const QByteArray line = bytes.left(end);
    // A line that is not valid UTF-8 is the bytes of a file name when such a
    // file exists, text of the older single-byte code page otherwise.
    const QString byName = isValidUtf8(line) ? QString() : decodeFileName(line);
    programState().settings.setPendingCommand(!byName.isEmpty() && existsAsNoFolder(byName) ? byName
                                                                                          : decodeAnsiText(line));
    ::unlink(path.constData());
    qCDebug(lcRelay).noquote() << "command read:" << programState().settings.pendingCommand();
    return true;
}

void deleteCommandFile()
{
    if (programState().settings.dataFolder().isEmpty())
        return;
    QFile::remove(commandFilePath());
}

bool signalRunningInstances(const QString &exeName, int timeoutMs, const std::function<void()> &whenConnected,
                            bool *busy)
{
    if (busy)
        *busy = false;
    const QString path = InstanceRelay::socketPath(exeName);
    if (path.isEmpty())
        return false;
    const QByteArray answer = sw::platform::askLine(path, signalLine, timeoutMs, whenConnected);
    if (answer == busyLine) {
        qCDebug(lcRelay) << "the running instance is busy and dropped the command";
        if (busy)
            *busy = true;
        return true;
    }
    if (answer != doneLine) {
        qCDebug(lcRelay) << "no running instance confirmed the signal";
        return false;
    }
    return true;
}

InstanceRelay::InstanceRelay(const QString &exeName, QObject *parent)
    : QObject(parent)
    , m_name(exeName)
{
}

InstanceRelay::~InstanceRelay()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
    if (m_folderLock >= 0)
        ::close(m_folderLock);
}

InstanceRelay::FolderLock InstanceRelay::holdDataFolder(const QString &folder)
{
    m_folderLockRefusal.clear();
    if (m_folderLock >= 0)
        return FolderLock::held;
    if (folder.isEmpty())
        return FolderLock::unavailable;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        // Without a data folder there is nothing two instances could share.
        if (error == ENOENT || error == ENOTDIR) {
            qCWarning(lcRelay).noquote() << "cannot create" << QFile::decodeName(path) << ":"
                                         << sw::platform::systemErrorText(error);
            return FolderLock::unavailable;
        }
        struct stat st;
        const bool link = ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        m_folderLockRefusal =
            link ? getText(QStringLiteral("Messages.LockIsLink"), QStringLiteral("Sie ist eine Verknüpfung."))
                 : sw::platform::systemErrorText(error);
        return FolderLock::refused;
    }
    // Only a lock file of this user's counts: one that another user made
    // could be held or replaced by them at any time.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        m_folderLockRefusal = S_ISREG(st.st_mode)
                                  ? getText(QStringLiteral("Messages.LockOfAnotherUser"),
                                            QStringLiteral("Sie gehört einem anderen Benutzer."))
                                  : getText(QStringLiteral("Messages.LockNoFile"),
                                            QStringLiteral("Sie ist keine gewöhnliche Datei."));
        ::close(fd);
        return FolderLock::refused;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        m_folderLock = fd;
        return FolderLock::held;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return FolderLock::heldElsewhere;
    m_folderLockRefusal = sw::platform::systemErrorText(error);
    return FolderLock::refused;
}

QString InstanceRelay::lockPath(const QString &exeName)
{
    const QString folder = sw::platform::runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + endpointName(exeName) + QStringLiteral(".lock");
}

QString InstanceRelay::socketPath(const QString &exeName)
{
    const QString folder = sw::platform::runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + endpointName(exeName) + QStringLiteral(".socket");
}

bool InstanceRelay::claim()
{
    if (m_claimed)
        return true;
    const QString path = lockPath(m_name);
    if (path.isEmpty()) {
        // Without a private runtime folder there is no relay; the program
        // still starts.
        qCWarning(lcRelay) << "no runtime folder: starting without the instance relay";
        m_claimed = true;
        return true;
    }
    m_lock = std::make_unique<QLockFile>(path);
    // Only a lock whose owner is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_claimed = true;
        return true;
    }
    const bool heldByOther = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    if (heldByOther)
        return false;
    // The lock cannot be made at all: no other instance can hold it either.
    qCWarning(lcRelay).noquote() << "cannot create" << path << ": starting without the instance relay";
    m_claimed = true;
    return true;
}

bool InstanceRelay::listen()
{
    if (!m_claimed)
        return false;
    if (m_server)
        return m_server->isListening();
    const QString path = socketPath(m_name);
    if (!m_lock || path.isEmpty())
        return false;
    // Holding the lock, any socket file of that name was left by a killed
    // instance: listening replaces it.
    m_server = new sw::platform::LineServer(
        [this](const QByteArray &line) {
            if (line != signalLine)
                return QByteArray();
            qCDebug(lcRelay) << "instance signal received";
            m_dropped = false;
            emit signalled();
            return m_dropped ? busyLine : doneLine;
        },
        this);
    if (!m_server->listen(path)) {
        qCWarning(lcRelay).noquote() << "cannot listen on" << path << ":" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

bool InstanceRelay::isListening() const
{
    return m_server && m_server->isListening();
}
