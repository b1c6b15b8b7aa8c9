// One-line requests over a local socket, for the single-instance relay.

#include "platform/localline.h"

#include "platform/errortext.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLocalLine, "sumwright.relay", QtWarningMsg)

namespace sw::platform {

namespace {

// The longest line a connection may send, '\n' included.
constexpr qsizetype longestLine = 64;

// How long the server gives an answer to leave before it closes the
// connection anyway.
constexpr int answerWriteMs = 1000;

// The most connections served at a time. A request is one short line sent
// right after connecting, so a few are plenty; each open connection holds a
// descriptor of the program, which its own work needs.
constexpr int mostConnections = 8;

// How long a connection may stay open without having sent a whole line.
constexpr int lineWaitMs = 2000;

// The socket address of `path`; false when the path is empty or too long
// for a local socket.
bool localAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// True when the process at the other end of the connection runs as this user.
bool peerIsThisUser(int fd)
{
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
}

// Waits until `fd` is ready for `events` (or hung up); false when the
// deadline passed first.
bool waitUntilReady(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

bool sendAll(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitUntilReady(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads until a line has come; what was read, or nothing when the other side
// closed first, sent more than a line's worth or the deadline passed.
QByteArray receiveLine(int fd, const QDeadlineTimer &deadline)
{
    QByteArray received;
    while (!received.contains('\n')) {
        if (received.size() > longestLine || !waitUntilReady(fd, POLLIN, deadline))
            return {};
        char chunk[longestLine];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return {};
        received.append(chunk, n);
    }
    return received;
}

// A connection to `address`, or -1 when nobody listens there (yet).
int connectTo(const sockaddr_un &address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// A socket at `path` that listens: made there, given rights for this user
// only and put to listening. -1 with `error` set when that fails.
int listenAt(const QByteArray &path, int &error)
{
    sockaddr_un address{};
    if (!localAddress(path, address)) {
        error = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0 &&
        ::chmod(path.constData(), S_IRWXU) == 0 && ::listen(fd, 16) == 0)
        return fd;
    error = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.constData());
    }
    return -1;
}

// A listening socket at `path`, for this user only, replacing a socket file
// left there. It is made in a private folder beside `path` and moved to its
// name in one step, so nobody else can reach it before its rights are set.
// Only where the private folder's longer path does not fit a socket address
// is it made at `path` itself (in the runtime folder, which is this user's
// alone). -1 with `error` set when that fails.
int listeningSocket(const QByteArray &path, int &error)
{
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray folder = path.left(slash + 1) + ".XXXXXX";
    sockaddr_un address{};
    if (!localAddress(folder + "/s", address)) {
        ::unlink(path.constData());
        return listenAt(path, error);
    }
    if (!::mkdtemp(folder.data())) {
        error = errno;
        return -1;
    }
    int fd = listenAt(folder + "/s", error);
    if (fd >= 0 && ::rename((folder + "/s").constData(), path.constData()) != 0) {
        error = errno;
        ::close(fd);
        ::unlink((folder + "/s").constData());
        fd = -1;
    }
    ::rmdir(folder.constData());
    return fd;
}

} // namespace

// What the server knows of one open connection; `fd` is -1 once it is closed.
struct LineConnection
{
    int fd = -1;
    QByteArray received;
    QSocketNotifier *notifier = nullptr;

    void close()
    {
        if (fd < 0)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
        fd = -1;
    }
};

LineServer::LineServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

LineServer::~LineServer()
{
    close();
}

bool LineServer::listen(const QString &path)
{
    close();
    m_error.clear();
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    int error = localAddress(native, address) ? 0 : ENAMETOOLONG;
    if (!error)
        m_fd = listeningSocket(native, error);
    if (m_fd < 0) {
        m_error = systemErrorText(error);
        return false;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LineServer::acceptPending);
    return true;
}

void LineServer::close()
{
    for (const std::weak_ptr<LineConnection> &open : m_connections) {
        if (const std::shared_ptr<LineConnection> connection = open.lock())
            connection->close();
    }
    m_connections.clear();
    if (m_fd < 0)
        return;
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
}

void LineServer::acceptPending()
{
    while (m_fd >= 0) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && errno == EINTR)
            continue;
        if (fd < 0)
            return;
        if (!peerIsThisUser(fd)) {
            qCWarning(lcLocalLine) << "signal from another user refused";
            ::close(fd);
            continue;
        }
        makeRoom();
        serve(fd);
    }
}

void LineServer::makeRoom()
{
    std::erase_if(m_connections, [](const std::weak_ptr<LineConnection> &open) {
        const std::shared_ptr<LineConnection> connection = open.lock();
        return !connection || connection->fd < 0;
    });
    // The connections are kept in the order they came: the oldest has waited
    // longest for its line, and a request that is on its way is the newest.
    while (m_connections.size() >= size_t(mostConnections)) {
        if (const std::shared_ptr<LineConnection> oldest = m_connections.front().lock())
            oldest->close();
        m_connections.erase(m_connections.begin());
    }
}

void LineServer::serve(int fd)
{
    auto connection = std::make_shared<LineConnection>();
    connection->fd = fd;
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_connections.push_back(connection);
    // A connection that has not sent its line in time is closed.
    QTimer::singleShot(lineWaitMs, connection->notifier, [weak = std::weak_ptr<LineConnection>(connection)] {
        if (const std::shared_ptr<LineConnection> late = weak.lock())
            late->close();
    });
    connect(connection->notifier, &QSocketNotifier::activated, this, [this, connection] {
        char chunk[longestLine];
        const ssize_t n = ::recv(connection->fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            connection->close();
            return;
        }
        connection->received.append(chunk, n);
        const qsizetype end = connection->received.indexOf('\n');
        if (end < 0 && connection->received.size() <= longestLine)
            return;
        if (end < 0 || end >= longestLine) {
            connection->close();
            return;
        }
        connection->notifier->setEnabled(false);
        const QByteArray answer = m_handler(connection->received.left(end + 1));
        // The handler may have closed the server, and the connection with it.
        if (connection->fd >= 0 && !answer.isEmpty())
            sendAll(connection->fd, answer, QDeadlineTimer(answerWriteMs));
        connection->close();
    });
}

QByteArray askLine(const QString &path, const QByteArray &line, int timeoutMs,
                   const std::function<void()> &whenConnected)
{
    sockaddr_un address{};
    if (!localAddress(QFile::encodeName(path), address))
        return {};
    const QDeadlineTimer deadline(timeoutMs);
    int fd = -1;
    // The running instance may hold its lock but not listen yet: try again
    // until the time is up.
    while ((fd = connectTo(address)) < 0) {
        if (deadline.hasExpired()) {
            qCDebug(lcLocalLine) << "nobody listens at" << path;
            return {};
        }
        QThread::msleep(50);
    }
    // Only this user's own process is asked: a listener another user put
    // at the path hears nothing and its answer is not taken.
    if (!peerIsThisUser(fd)) {
        qCWarning(lcLocalLine).noquote() << "the listener at" << path << "runs as another user: not asked";
        ::close(fd);
        return {};
    }
    if (whenConnected)
        whenConnected();
    QByteArray answer;
    if (sendAll(fd, line, deadline))
        answer = receiveLine(fd, deadline);
    ::close(fd);
    return answer;
}

} // namespace sw::platform
