// The requests to end from outside, turned into a signal.

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <thread>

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

    // Holds the requests to end back from the process's first instruction:
    // SIGTERM, SIGINT and SIGHUP are blocked on the calling thread (the
    // only one then), so one that comes while the libraries load and start
    // stays pending instead of ending the process by the signal. The
    // executable calls it from its .preinit_array, before any library's
    // initialisers; it touches nothing but the signal mask and the
    // environment's list (no allocation). The first object
    // made afterwards lets the held requests through once its handlers are
    // in place, so a pending one is taken by them as any later one is.
    // Signals the process had blocked before are left blocked, except those
    // the launcher (app/launcher.c) blocked on the program's behalf: it
    // names them in the variable heldRequestsVariable ("15,2,1"), which is
    // taken out of `environment` (the process's environ) here, so that no
    // process the program starts sees it. A value that does not read as
    // such a list counts as none.
    static void holdRequestsFromStart(char **environment);
    static constexpr const char *heldRequestsVariable = "SUMWRIGHT_HELD_REQUESTS";

    // The object may be made before the application object, so that a
    // request in the program's first moments is kept instead of ending it at
    // once: the requests are then delivered once this is called (with the
    // application object made) and its event loop turns. Made after the
    // application object, the object calls it itself.
    void watchEventLoop();

    // Makes sure a request to end ends the process even when the thread that
    // made the object never gets back to its event loop (a long layout, a
    // step that hangs): when the process still runs `milliseconds` after the
    // first request, `lastWords` runs on a thread of its own (it must not
    // touch what the busy thread owns) and the process ends at once with
    // exit code 0. The destructor, reached on the ordinary way out, calls
    // this off. Call it once, after the object is installed.
    //
    // The time is counted by the stage the program is in (setStage): while
    // it answers (the default) from the request; while the toolkit starts
    // (it may wait for ever for a display) from the request as well; during
    // the program's own start, which ends in its event loop, the request
    // waits for that loop and `milliseconds` are counted from the moment the
    // program answers, so that a slow start ends as the ordinary way out
    // does. Only a start still not answering `startBound` milliseconds after
    // the request (0: `milliseconds`) is taken for one that hangs.
    void endWithin(int milliseconds, std::function<void()> lastWords, int startBound = 0);

    enum class Stage {
        ToolkitStart, // the toolkit connects to the display and reads the fonts
        OwnStart, // the program's own start, up to its event loop
        Answering, // the event loop turns
    };
    // Tells the watch of endWithin which stage the program is in.
    void setStage(Stage stage);

signals:
    // A request to end arrived; `signalNumber` is the first one read. More
    // requests arriving before the event loop turns give one emission.
    void requested(int signalNumber);

private:
    void readPending();

    void startWatch(int watchFd, int stopFd, int milliseconds, int startBound, std::function<void()> lastWords);
    void stopWatch();

    bool m_installed = false;
    int m_readFd = -1;
    // The application object owns it, so it goes with the event loop it
    // belongs to.
    QPointer<QSocketNotifier> m_notifier;
    // The watch of endWithin: the read end of the handler's second pipe and
    // the pipe that calls the watch off.
    int m_watchReadFd = -1;
    int m_stopFds[2] = {-1, -1};
    std::thread m_watch;
};

} // namespace sw::platform
