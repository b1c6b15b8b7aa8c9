// One-line requests over a local socket, for the single-instance relay.

#pragma once

// One-line requests over a local (AF_UNIX) stream socket, for the
// single-instance relay: a server in the event loop that answers each
// connection's first line and closes it, and a client that sends a line and
// waits for the answer. The program's only local socket; kept here instead of
// pulling in a network library (and its own dependencies) at every start.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace sw::platform {

struct LineConnection;

// Serves local connections at a socket path. Each connection of a process of
// this user sends one line (at most 64 bytes, ended by '\n'); the handler
// gets it, '\n' included, and returns the answer to send back, or nothing to
// send none. The connection is closed after the answer, and at once when its
// first line is longer, when it comes from another user or when the other
// side goes away. A few connections are served at a time: one that has sent
// no whole line within two seconds is closed, and when a new one comes while
// all places are taken, the oldest open one is closed for it, so that idle
// connections never hold more than a few of the program's descriptors.
// Connections are served from the event loop of the thread that made the
// server.
class LineServer : public QObject
{
public:
    using Handler = std::function<QByteArray(const QByteArray &line)>;

    explicit LineServer(Handler handler, QObject *parent = nullptr);
    ~LineServer() override;

    // Listens at `path`. A socket file of that name is replaced (the caller
    // knows it was left behind). The socket can be reached by this user
    // only: it is made and given its rights in a private folder before it
    // takes its name. False, with errorString() saying why, when it fails.
    bool listen(const QString &path);
    void close();
    bool isListening() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

private:
    void acceptPending();
    // Closes the oldest connections until a new one fits.
    void makeRoom();
    void serve(int fd);

    Handler m_handler;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::vector<std::weak_ptr<LineConnection>> m_connections;
    QString m_error;
};

// Connects to the server at `path`, trying again every 50 ms while nobody
// listens there yet, runs `whenConnected`, sends `line` and waits for the
// answer line. The answer with its '\n', or an empty array when there was no
// server, the server runs as another user (then nothing is sent and
// `whenConnected` does not run), the other side closed without an answer, or
// `timeoutMs` passed in all.
QByteArray askLine(const QString &path, const QByteArray &line, int timeoutMs,
                   const std::function<void()> &whenConnected = {});

} // namespace sw::platform
