// The requests to end from outside, turned into a signal.

#include "platform/termination.h"

#include "platform/startenvironment.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <time.h>
#include <signal.h>
#include <unistd.h>

namespace sw::platform {

namespace {

Q_LOGGING_CATEGORY(lcTermination, "sumwright.termination")

constexpr std::array<int, 3> handledSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end while an object is installed; -1 otherwise. Read by
// the handler, so it is a lock-free atomic.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// The write end of the watch's pipe while endWithin watches; -1 otherwise.
std::atomic<int> g_watchFd{-1};
// Handlers between their look at the descriptors above and their last write.
std::atomic<int> g_handlersWriting{0};
// The stage the program is in (Termination::Stage) and since when (ms of the
// steady clock); a change is told to the watch as a zero byte in its pipe.
std::atomic<int> g_stage{int(Termination::Stage::Answering)};
std::atomic<qint64> g_stageSince{0};
static_assert(std::atomic<qint64>::is_always_lock_free);
// The first request the handler took while an object is installed; 0 before
// it. Tells the watch of endWithin about a request that came before it.
std::atomic<int> g_firstRequest{0};
// The requests holdRequestsFromStart() blocked, to be let through once the
// handlers are in place. Zero-initialised (an empty set), as it is read
// before any constructor of the program runs.
sigset_t g_held;
bool g_holding = false;

qint64 steadyMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads what the watch's pipe holds: true when a request (a signal's number,
// never 0) was among it.
bool drainWatch(int fd)
{
    bool request = false;
    unsigned char buffer[16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i)
                request = request || buffer[i] != 0;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return request;
    }
}

// The dispositions found at installation, in the order of handledSignals;
// `taken` tells which of them this object replaced.
struct Previous
{
    struct sigaction action = {};
    bool taken = false;
};
std::array<Previous, handledSignals.size()> g_previous;

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only async-signal-safe calls here. A full pipe already holds a
    // request, so a failed write loses nothing.
    const int savedErrno = errno;
    int none = 0;
    g_firstRequest.compare_exchange_strong(none, signalNumber);
    g_handlersWriting.fetch_add(1);
    const int fd = g_writeFd.load();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    const int watchFd = g_watchFd.load();
    if (watchFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(watchFd, &byte, 1);
    }
    g_handlersWriting.fetch_sub(1);
    errno = savedErrno;
}

// Closes a write end taken from the handler (its variable already set to
// -1) once no handler that may have seen it still writes: a handler runs on
// any thread, and a descriptor closed under it could be given to another
// file before its write.
void closeAfterHandlers(int fd)
{
    while (g_handlersWriting.load() != 0)
        sched_yield();
    ::close(fd);
}

// Lets the requests held since the start through: a pending one is taken at
// once, by the handlers if they are in place, otherwise as the signal's
// default (the way it was before the hold).
void releaseHeldRequests()
{
    if (!g_holding)
        return;
    g_holding = false;
    ::pthread_sigmask(SIG_UNBLOCK, &g_held, nullptr);
}

} // namespace

namespace {

// Reads the launcher's list of the requests it held ("15,2,1"; empty: none)
// into `held`; anything else leaves `held` empty.
void readHandedRequests(const char *text, sigset_t *held)
{
    sigemptyset(held);
    if (!text)
        return;
    // Numbers as the launcher writes them: decimal, without leading zeros,
    // one comma between two.
    for (const char *at = text; *at;) {
        int number = 0;
        const char *digits = at;
        while (*at >= '0' && *at <= '9' && at - digits < 2)
            number = number * 10 + (*at++ - '0');
        const bool handled = std::find(handledSignals.begin(), handledSignals.end(), number) != handledSignals.end();
        const bool ends = *at == '\0' || (*at == ',' && at[1] != '\0');
        if (at == digits || *digits == '0' || !handled || !ends) {
            sigemptyset(held);
            return;
        }
        sigaddset(held, number);
        if (*at == ',')
            ++at;
    }
}

} // namespace

void Termination::holdRequestsFromStart(char **environment)
{
    sigset_t handed;
    readHandedRequests(takeFromEnvironment(environment, heldRequestsVariable), &handed);
    sigset_t requests;
    sigemptyset(&requests);
    for (const int signalNumber : handledSignals)
        sigaddset(&requests, signalNumber);
    sigset_t before;
    if (::sigprocmask(SIG_BLOCK, &requests, &before) != 0)
        return;
    sigemptyset(&g_held);
    for (const int signalNumber : handledSignals) {
        if (!sigismember(&before, signalNumber) || sigismember(&handed, signalNumber))
            sigaddset(&g_held, signalNumber);
    }
    g_holding = true;
}

Termination::Termination(QObject *parent)
    : QObject(parent)
{
    if (g_writeFd.load() >= 0) {
        qCWarning(lcTermination) << "another termination handler is installed";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcTermination) << "no pipe for the termination handler:" << strerror(errno);
        releaseHeldRequests();
        return;
    }
    m_readFd = fds[0];
    g_writeFd.store(fds[1]);
    g_stage.store(int(Stage::Answering));
    g_firstRequest.store(0);

    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        Previous &previous = g_previous[i];
        previous = {};
        if (::sigaction(handledSignals[i], nullptr, &previous.action) != 0)
            continue;
        if (previous.action.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        previous.taken = ::sigaction(handledSignals[i], &action, nullptr) == 0;
    }
    m_installed = true;
    releaseHeldRequests();
    if (QCoreApplication::instance())
        watchEventLoop();
}

void Termination::watchEventLoop()
{
    if (!m_installed || m_notifier || !QCoreApplication::instance())
        return;
    // A request that came before is waiting in the pipe: the notifier
    // reports it at the loop's first turn.
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, QCoreApplication::instance());
    connect(m_notifier, &QSocketNotifier::activated, this, &Termination::readPending);
}

Termination::~Termination()
{
    if (!m_installed)
        return;
    stopWatch();
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (g_previous[i].taken)
            ::sigaction(handledSignals[i], &g_previous[i].action, nullptr);
        g_previous[i] = {};
    }
    // The handlers are gone; a handler that ran before still wrote to an
    // open pipe.
    closeAfterHandlers(g_writeFd.exchange(-1));
    delete m_notifier;
    ::close(m_readFd);
}

void Termination::endWithin(int milliseconds, std::function<void()> lastWords, int startBound)
{
    if (!m_installed || m_watch.joinable())
        return;
    int watchFds[2];
    if (::pipe2(watchFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (::pipe2(m_stopFds, O_CLOEXEC) != 0) {
        ::close(watchFds[0]);
        ::close(watchFds[1]);
        m_stopFds[0] = m_stopFds[1] = -1;
        return;
    }
    m_watchReadFd = watchFds[0];
    g_watchFd.store(watchFds[1]);
    const int watchFd = m_watchReadFd;
    const int stopFd = m_stopFds[0];
    if (startBound <= 0)
        startBound = milliseconds;
    try {
        startWatch(watchFd, stopFd, milliseconds, startBound, std::move(lastWords));
    } catch (const std::system_error &error) {
        // No thread to be had (a limit of processes): requests still reach
        // the event loop, only a thread that never returns to it is not
        // overruled.
        qCWarning(lcTermination) << "no thread for the watch of requests to end:" << error.what();
        closeAfterHandlers(g_watchFd.exchange(-1));
        for (int *fd : {&m_watchReadFd, &m_stopFds[0], &m_stopFds[1]}) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void Termination::startWatch(int watchFd, int stopFd, int milliseconds, int startBound,
                             std::function<void()> lastWords)
{
    m_watch = std::thread([watchFd, stopFd, milliseconds, startBound, lastWords = std::move(lastWords)] {
        // First a request (or the call-off); a change of stage before it
        // counts for nothing. A request taken before the watch began (one
        // held since the start, let through when the handlers came) counts
        // from now.
        pollfd fds[2] = {{watchFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        while (g_firstRequest.load() == 0) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (fds[1].revents & (POLLIN | POLLHUP)))
                return;
            if ((fds[0].revents & POLLIN) && drainWatch(watchFd))
                break;
        }
        // Then the time the ordinary way out is given, counted by the stage
        // the program is in, and again whenever that changes.
        const qint64 requested = steadyMs();
        for (;;) {
            const auto stage = Stage(g_stage.load());
            const qint64 from = stage == Stage::ToolkitStart ? requested : std::max(requested, g_stageSince.load());
            const qint64 left = from + (stage == Stage::OwnStart ? startBound : milliseconds) - steadyMs();
            if (left <= 0)
                break;
            const int ready = ::poll(fds, 2, int(std::min<qint64>(left, INT_MAX)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (fds[1].revents & (POLLIN | POLLHUP)))
                return;
            if (fds[0].revents & POLLIN)
                drainWatch(watchFd);
        }
        if (lastWords)
            lastWords();
        ::_exit(0);
    });
}

void Termination::setStage(Stage stage)
{
    g_stageSince.store(steadyMs());
    g_stage.store(int(stage));
    const int fd = g_watchFd.load();
    if (fd >= 0) {
        const unsigned char changed = 0;
        [[maybe_unused]] const ssize_t written = ::write(fd, &changed, 1);
    }
}

void Termination::stopWatch()
{
    if (!m_watch.joinable())
        return;
    const int watchWrite = g_watchFd.exchange(-1);
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_stopFds[1], &byte, 1);
    m_watch.join();
    closeAfterHandlers(watchWrite);
    ::close(m_watchReadFd);
    ::close(m_stopFds[0]);
    ::close(m_stopFds[1]);
    m_watchReadFd = m_stopFds[0] = m_stopFds[1] = -1;
}

void Termination::readPending()
{
    int first = 0;
    unsigned char buffer[16];
    for (;;) {
        const ssize_t got = ::read(m_readFd, buffer, sizeof buffer);
        if (got > 0) {
            if (first == 0)
                first = buffer[0];
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    if (first != 0)
        emit requested(first);
}

} // namespace sw::platform
