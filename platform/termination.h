#pragma once

#include <QObject>

class QSocketNotifier;

namespace sw::platform {

// Turns the requests to end that come from outside as signals (SIGTERM from
// a service manager, the desktop or `kill`, SIGINT from a terminal, SIGHUP
// when the terminal or session goes away) into a Qt signal on the thread
// that made the object. The handlers only write the signal's number into a
// pipe; a socket notifier reads it in the event loop, so everything done in
// answer runs as ordinary code.
//
// One object at a time: while one exists, another installs nothing
// (isInstalled() false). A signal that the process was told to ignore when
// the object was made (a start under nohup, a background job of a shell)
// stays ignored. The destructor puts the previous dispositions back.
class Termination : public QObject
{
    Q_OBJECT
public:
    explicit Termination(QObject *parent = nullptr);
    ~Termination() override;

    bool isInstalled() const { return m_installed; }

signals:
    // A request to end arrived; `signalNumber` is the first one read. More
    // requests arriving before the event loop turns give one emission.
    void requested(int signalNumber);

private:
    void readPending();

    bool m_installed = false;
    int m_readFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sw::platform
