#include "platform/termination.h"

#include "childbound.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

using sw::platform::Termination;

namespace {

volatile std::sig_atomic_t g_ownHandlerCalls = 0;

extern "C" void ownHandler(int)
{
    g_ownHandlerCalls = g_ownHandlerCalls + 1;
}

// Sets a disposition for one signal and puts the one found back at the end.
class Disposition
{
public:
    Disposition(int signalNumber, void (*handler)(int))
        : m_signal(signalNumber)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(m_signal, &action, &m_saved);
    }
    ~Disposition() { sigaction(m_signal, &m_saved, nullptr); }

private:
    int m_signal;
    struct sigaction m_saved = {};
};

} // namespace

TEST(Termination, EachRequestToEndArrivesAsTheQtSignal)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        Termination termination;
        ASSERT_TRUE(termination.isInstalled());
        QSignalSpy spy(&termination, &Termination::requested);
        ASSERT_EQ(raise(signalNumber), 0);
        // Nothing is emitted from inside the handler: only the event loop
        // delivers the request.
        EXPECT_EQ(spy.count(), 0);
        ASSERT_TRUE(spy.wait(2000)) << "no request to end arrived within 2 s";
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), signalNumber);
    }
}

TEST(Termination, RequestsBeforeTheLoopTurnsGiveOneEmission)
{
    Termination termination;
    ASSERT_TRUE(termination.isInstalled());
    QSignalSpy spy(&termination, &Termination::requested);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGINT), 0);
    ASSERT_TRUE(spy.wait(2000)) << "no request to end arrived within 2 s";
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    // The pipe is drained: a later request is seen again.
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_TRUE(spy.wait(2000)) << "no request to end arrived within 2 s";
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGHUP);
}

// More requests than one read of the pipe takes: the first one is the one
// reported.
TEST(Termination, TheFirstOfManyRequestsIsReported)
{
    Termination termination;
    ASSERT_TRUE(termination.isInstalled());
    QSignalSpy spy(&termination, &Termination::requested);
    ASSERT_EQ(raise(SIGHUP), 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(raise(i % 2 ? SIGTERM : SIGINT), 0);
    ASSERT_TRUE(spy.wait(2000)) << "no request arrived within 2 s";
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGHUP);
}

TEST(Termination, AnIgnoredSignalStaysIgnored)
{
    Disposition ignored(SIGHUP, SIG_IGN);
    Termination termination;
    ASSERT_TRUE(termination.isInstalled());
    QSignalSpy spy(&termination, &Termination::requested);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_FALSE(spy.wait(100));
    struct sigaction now = {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(Termination, TheEndPutsThePreviousHandlersBack)
{
    Disposition own(SIGTERM, ownHandler);
    g_ownHandlerCalls = 0;
    {
        Termination termination;
        ASSERT_TRUE(termination.isInstalled());
        QSignalSpy spy(&termination, &Termination::requested);
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_TRUE(spy.wait(2000)) << "no request to end arrived within 2 s";
        EXPECT_EQ(g_ownHandlerCalls, 0);
    }
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(g_ownHandlerCalls, 1);
}

namespace {

extern "C" void ignoreRequest(int)
{
}

} // namespace

// A request that comes while the object ends never writes into a descriptor
// the object has closed, which the next file opened may be given: a thread
// keeps sending requests to itself while objects come and go, and the pipe
// made right after each end stays empty. (The thread sanitizer also sees a
// close that does not wait for a handler's write.)
TEST(Termination, ARequestWhileTheObjectEndsWritesIntoNoClosedDescriptor)
{
    Disposition own(SIGTERM, ignoreRequest);
    std::atomic<bool> stop{false};
    std::thread sender([&stop] {
        while (!stop.load())
            ::pthread_kill(::pthread_self(), SIGTERM);
    });
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        {
            Termination termination;
            ASSERT_TRUE(termination.isInstalled());
            termination.endWithin(60000, nullptr);
        }
        // As many pipes as the object and its watch had descriptors: the
        // numbers of every pipe end it closed are given out again.
        int fds[3][2];
        for (auto &pipe : fds)
            ASSERT_EQ(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
        std::this_thread::yield();
        for (auto &pipe : fds) {
            char byte = 0;
            if (::read(pipe[0], &byte, 1) == 1)
                ++written;
            ::close(pipe[0]);
            ::close(pipe[1]);
        }
    }
    stop.store(true);
    sender.join();
    EXPECT_EQ(written, 0) << "requests written into a pipe opened after the object ended";
}

TEST(Termination, OnlyOneObjectInstallsAtATime)
{
    auto first = std::make_unique<Termination>();
    ASSERT_TRUE(first->isInstalled());
    {
        Termination second;
        EXPECT_FALSE(second.isInstalled());
    }
    // The second one left the first one's handlers and pipe alone.
    QSignalSpy spy(first.get(), &Termination::requested);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(spy.wait(2000)) << "no request to end arrived within 2 s";

    first.reset();
    Termination next;
    EXPECT_TRUE(next.isInstalled());
}

namespace {

void sayLastWords()
{
    static const char text[] = "last words\n";
    [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
}

// Keeps the thread busy without ever returning to an event loop.
void staysBusy(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
    }
}

} // namespace

// A thread that never gets back to its event loop cannot keep the process
// alive against a request to end: after the grace time the last words are
// said and the process ends with exit code 0.
// So does one that came before the watch began (held since the start and
// taken as the handlers came).
TEST(TerminationDeathTest, ABusyThreadDoesNotKeepTheProcessAlive)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool beforeTheWatch : {false, true}) {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << signalNumber << (beforeTheWatch ? " before the watch" : ""));
            EXPECT_EXIT(
                {
                    Termination termination;
                    if (beforeTheWatch)
                        raise(signalNumber);
                    termination.endWithin(200, sayLastWords);
                    if (!beforeTheWatch)
                        raise(signalNumber);
                    staysBusy(10000);
                    std::fprintf(stderr, "still running\n");
                    std::_Exit(3);
                },
                testing::ExitedWithCode(0), "last words");
        }
    }
}

// Requests held back from the start (as the executable's first code holds
// them) wait, pending, instead of ending the process, and the first object
// takes them once its handlers are in place; a signal the process had
// blocked before stays blocked, unless the launcher names it as one it
// blocked for the program. A list that does not read counts as none.
TEST(TerminationDeathTest, RequestsHeldFromTheStartAreTakenByTheFirstObject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char *handed; // SUMWRIGHT_HELD_REQUESTS, null: not set
        std::vector<int> blockedBefore;
        int raised;
        const char *said;
    } cases[] = {
        {nullptr, {SIGUSR1, SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 1"},
        {nullptr, {SIGUSR1, SIGHUP}, SIGINT, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 1"},
        {nullptr, {SIGUSR1}, SIGHUP, "held\ntaken; blocked now: TERM 0 INT 0 HUP 0 USR1 1"},
        // Through the launcher: all three come blocked.
        {"15,2,1", {SIGUSR1, SIGTERM, SIGINT, SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 0 USR1 1"},
        {"15,2,1", {SIGTERM, SIGINT, SIGHUP}, SIGHUP, "held\ntaken; blocked now: TERM 0 INT 0 HUP 0 USR1 0"},
        {"1,15", {SIGTERM, SIGINT, SIGHUP}, SIGHUP, "held\ntaken; blocked now: TERM 0 INT 1 HUP 0 USR1 0"},
        {"", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        // Lists that do not read: HUP, blocked by the parent, stays blocked.
        {"1,", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {",1", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"1,9", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"0001", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"01", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"2,,1", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"151", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"1 ", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
        {"HUP", {SIGHUP}, SIGTERM, "held\ntaken; blocked now: TERM 0 INT 0 HUP 1 USR1 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.handed ? c.handed : "(none)") << " " << c.raised);
        // Ends the process: 0 once the request was taken, with the mask
        // said; 3 when it was not, 4 when the list was left in the
        // environment.
        const auto holdAndTake = [&c] {
            boundChild(60, "holding and taking the request");
            sigset_t blockedBefore;
            sigemptyset(&blockedBefore);
            for (const int signalNumber : c.blockedBefore)
                sigaddset(&blockedBefore, signalNumber);
            pthread_sigmask(SIG_BLOCK, &blockedBefore, nullptr);
            std::string entry = std::string(Termination::heldRequestsVariable) + "=" + (c.handed ? c.handed : "");
            char *environment[] = {entry.data(), nullptr};
            Termination::holdRequestsFromStart(c.handed ? environment : environment + 1);
            raise(c.raised);
            std::fprintf(stderr, "held\n");
            Termination termination;
            QSignalSpy spy(&termination, &Termination::requested);
            if (!spy.wait(2000) || spy.at(0).at(0).toInt() != c.raised)
                std::_Exit(3);
            sigset_t now;
            pthread_sigmask(SIG_BLOCK, nullptr, &now);
            std::fprintf(stderr, "taken; blocked now: TERM %d INT %d HUP %d USR1 %d\n", sigismember(&now, SIGTERM),
                         sigismember(&now, SIGINT), sigismember(&now, SIGHUP), sigismember(&now, SIGUSR1));
            std::_Exit(environment[0] == nullptr || !c.handed ? 0 : 4);
        };
        EXPECT_EXIT(holdAndTake(), testing::ExitedWithCode(0), c.said);
    }
}

// The ordinary way out (the object ends) calls the watch off, and without a
// request the watch never ends anything.
TEST(TerminationDeathTest, TheWatchEndsNothingWithoutARequestOrAfterTheOrdinaryEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool requested : {false, true}) {
        SCOPED_TRACE(requested);
        EXPECT_EXIT(
            {
                {
                    Termination termination;
                    termination.endWithin(200, sayLastWords);
                    if (requested)
                        raise(SIGTERM);
                    else
                        staysBusy(600);
                }
                staysBusy(600);
                std::fprintf(stderr, "survived\n");
                std::_Exit(3);
            },
            testing::ExitedWithCode(3), "^survived\n$");
    }
}

// The grace time is counted by the stage the program is in: a request during
// the program's own start waits for its event loop and is given the whole
// grace from the moment the program answers; one while the toolkit waits for
// a display, or during a start that hangs past its bound, ends the process
// as before.
TEST(TerminationDeathTest, TheGraceIsCountedFromWhenTheProgramAnswers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char *what;
        Termination::Stage stage;
        int startBound;
        const char *said; // on standard error, in this order
    } cases[] = {
        // 1 s of the program's own start, five times the grace: not ended
        // then, but 200 ms after it answers.
        {"a slow start", Termination::Stage::OwnStart, 60000, "answering\n.*last words"},
        {"a start past its bound", Termination::Stage::OwnStart, 300, "^last words"},
        {"the toolkit's start", Termination::Stage::ToolkitStart, 60000, "^last words"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                Termination termination;
                termination.setStage(c.stage);
                termination.endWithin(200, sayLastWords, c.startBound);
                raise(SIGTERM);
                staysBusy(1000);
                std::fprintf(stderr, "answering\n");
                termination.setStage(Termination::Stage::Answering);
                staysBusy(10000);
                std::fprintf(stderr, "still running\n");
                std::_Exit(3);
            },
            testing::ExitedWithCode(0), c.said);
    }
}
