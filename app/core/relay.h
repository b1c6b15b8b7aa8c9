// The single-instance relay between a first and a second start.

#pragma once

// The single-instance relay. The program runs once per user: the first
// instance holds a per-user lock and listens on a user-only local socket in
// the runtime folder. A second start writes its command into "command.dat" in
// the data folder, sends the instance signal over the socket, waits until the
// running instance has handled it (never longer than a time-out) and ends.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace sw::platform {
class LineServer;
}

// How long a second start waits in all for the running instance to take and
// handle the signal, in milliseconds.
constexpr int relayTimeoutMs = 3000;

// Writes `command` followed by CR LF as the only line of "command.dat" in the
// data folder, replacing an earlier file. False when it could not be written;
// `error` then gets the system's error number (0 when there is no data folder).
bool writeCommandFile(const QString &command, int *error = nullptr);

// The path of "command.dat" in the data folder.
QString commandFilePath();

// True when "command.dat" existed: its first line is then in pendingCommand
// and the file is gone.
bool readCommandFile();

// Deletes a "command.dat" left in the data folder.
void deleteCommandFile();

// Sends the instance signal to the running instance of the program named
// `exeName` (the executable's file name) and waits until it has been handled.
// True when the running instance confirmed it; false when there is none or it
// did not answer within `timeoutMs`. `whenConnected` runs once the running
// instance has taken the connection, before the signal is sent (the second
// start writes "command.dat" there, so the running instance has already
// cleared an old one). `busy` (when given) becomes true when the running
// instance answered that it was busy and dropped the command it read.
bool signalRunningInstances(const QString &exeName, int timeoutMs = relayTimeoutMs,
                            const std::function<void()> &whenConnected = {}, bool *busy = nullptr);

// The first instance's side of the relay.
class InstanceRelay : public QObject
{
    Q_OBJECT
public:
    explicit InstanceRelay(const QString &exeName, QObject *parent = nullptr);
    ~InstanceRelay() override;

    // Tries to become the running instance: takes the per-user lock (a lock
    // left by a killed instance is taken over). True when this process now
    // is the running instance; false when another instance holds the lock.
    // When no lock can be made (no private runtime folder) the process runs
    // on its own, without the relay: true, and listen() fails.
    bool claim();

    // Listens for second starts; a socket left by a killed instance is
    // replaced. Only after a successful claim().
    bool listen();

    // Holds the lock of the data folder ("<folder>/.lock", an flock the
    // system releases when the process ends) for as long as this object
    // lives, so that two instances never work on one data folder, even where
    // the per-user lock cannot be shared (another runtime folder, or none).
    // `unavailable`: there is no data folder to lock. `refused`: the lock
    // file cannot be taken (another user's file, a link, no right to make
    // it); folderLockRefusal() says why.
    enum class FolderLock { held, heldElsewhere, unavailable, refused };
    FolderLock holdDataFolder(const QString &folder);
    QString folderLockRefusal() const { return m_folderLockRefusal; }

    bool isListening() const;

    // The paths of the lock and the socket for a program name.
    static QString lockPath(const QString &exeName);
    static QString socketPath(const QString &exeName);

    // Called by a receiver of signalled() while it runs: the command was
    // read but dropped, as the program is busy. The second start is told so.
    void dropCommand() { m_dropped = true; }

signals:
    // A second start sent the instance signal. Receivers act on it at once;
    // the second start waits until they have returned.
    void signalled();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    sw::platform::LineServer *m_server = nullptr;
    bool m_claimed = false;
    bool m_dropped = false;
    int m_folderLock = -1;
    QString m_folderLockRefusal;
};
