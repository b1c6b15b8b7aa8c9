#include "app/core/relay.h"
#include "app/core/programstate.h"

#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "platform/paths.h"
#include "platform/savefile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRelay, "sumwright.relay", QtWarningMsg)

namespace {

const QByteArray signalLine = QByteArrayLiteral("SIGNAL\n");
const QByteArray doneLine = QByteArrayLiteral("DONE\n");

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

// True when the process at the other end of the socket runs as this user.
bool peerIsSameUser(const QLocalSocket *socket)
{
    struct ucred cred
    {};
    socklen_t length = sizeof(cred);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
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
    QFile file(commandFilePath());
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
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
    programState().settings.setPendingCommand(!byName.isEmpty() && isExistingFile(byName) ? byName
                                                                                          : decodeAnsiText(line));
    file.remove();
    qCDebug(lcRelay).noquote() << "command read:" << programState().settings.pendingCommand();
    return true;
}

void deleteCommandFile()
{
    if (programState().settings.dataFolder().isEmpty())
        return;
    QFile::remove(commandFilePath());
}

bool signalRunningInstances(const QString &exeName, int timeoutMs, const std::function<void()> &whenConnected)
{
    const QString path = InstanceRelay::socketPath(exeName);
    if (path.isEmpty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may hold the lock but not listen yet: try again
    // until the time is up.
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        socket.abort();
        if (deadline.hasExpired()) {
            qCDebug(lcRelay) << "no running instance answered";
            return false;
        }
        QThread::msleep(50);
    }
    if (whenConnected)
        whenConnected();
    socket.write(signalLine);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            qCDebug(lcRelay) << "the running instance did not confirm the signal";
            return false;
        }
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer == doneLine;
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
    // instance.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceRelay::onNewConnection);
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

void InstanceRelay::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            qCWarning(lcRelay) << "signal from another user refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void InstanceRelay::onReadyRead(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // Nothing the program sends is longer than one short line.
        if (socket->bytesAvailable() > 64)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(64);
    if (line != signalLine) {
        socket->abort();
        return;
    }
    qCDebug(lcRelay) << "instance signal received";
    emit signalled();
    socket->write(doneLine);
    socket->flush();
    socket->disconnectFromServer();
}
