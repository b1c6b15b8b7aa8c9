// The local socket of the single-instance relay: where it listens, who may
// reach it, and what it answers to which line.

#include "platform/localline.h"
#include "serving.h"
#include "waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using sw::platform::askLine;
using sw::platform::LineServer;

using sw::test::serveUntilReady;
using sw::test::whileServing;

// A folder whose path has exactly `length` bytes, below `base`.
QString folderOfLength(const QString &base, int length)
{
    const int left = length - int(base.size()) - 1;
    if (left < 1)
        return {};
    const QString folder = base + QLatin1Char('/') + QString(left, QLatin1Char('d'));
    return QDir().mkpath(folder) ? folder : QString();
}

// The echo server's answer: the line in capitals.
QByteArray shout(const QByteArray &line)
{
    return line.toUpper();
}

TEST(LocalLine, ListensForThisUserOnlyWhereverThePathFitsASocketAddress)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const size_t longest = sizeof(sockaddr_un::sun_path) - 1;
    // A short name; a path whose private folder beside it would not fit a
    // socket address; the longest path that fits.
    const struct
    {
        const char *what;
        size_t length;
    } cases[] = {{"short", size_t(base.path().size()) + 8}, {"near the limit", longest - 2}, {"longest", longest}};
    for (const auto &c : cases) {
        const QString folder = folderOfLength(base.path(), int(c.length) - 3);
        ASSERT_FALSE(folder.isEmpty()) << c.what;
        const QString path = folder + QStringLiteral("/so");
        ASSERT_EQ(size_t(QFile::encodeName(path).size()), c.length) << c.what;
        // A socket file left behind is replaced.
        QFile left(path);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly)) << c.what;
        left.close();

        LineServer server(shout);
        ASSERT_TRUE(server.listen(path)) << c.what << ": " << server.errorString().toStdString();
        EXPECT_TRUE(QFileInfo::exists(path)) << c.what;
        const QFile::Permissions perms = QFile::permissions(path);
        EXPECT_TRUE(perms & QFile::WriteOwner) << c.what;
        EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)) << c.what;
        // Nothing else is left in the folder: no private folder of the making.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("so")})
            << c.what;
        EXPECT_EQ(whileServing([&] { return askLine(path, "hallo\n", 2000); }), QByteArray("HALLO\n")) << c.what;
    }
}

TEST(LocalLine, APathTooLongForASocketIsRefusedWithAReason)
{
    QTemporaryDir base;
    const QString folder = folderOfLength(base.path(), int(sizeof(sockaddr_un::sun_path)));
    ASSERT_FALSE(folder.isEmpty());
    LineServer server(shout);
    EXPECT_FALSE(server.listen(folder + QStringLiteral("/so")));
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(server.errorString().isEmpty());
    EXPECT_TRUE(askLine(folder + QStringLiteral("/so"), "hallo\n", 100).isEmpty());
}

TEST(LocalLine, EachConnectionIsAnsweredOnceAndOnlyForALineThatFits)
{
    QTemporaryDir base;
    const QString path = base.path() + QStringLiteral("/so");
    QList<QByteArray> heard;
    LineServer server([&heard](const QByteArray &line) {
        heard << line;
        return line == "leise\n" ? QByteArray() : line.toUpper();
    });
    ASSERT_TRUE(server.listen(path));

    const struct
    {
        QByteArray sent;
        QByteArray answer;
    } cases[] = {
        {"eins\n", "EINS\n"},
        {"zwei\nund mehr\n", "ZWEI\n"},           // only the first line counts
        {"leise\n", ""},                          // the handler answers nothing
        {QByteArray(63, 'x') + "\n", QByteArray(63, 'X') + "\n"}, // the longest line
        {QByteArray(64, 'y') + "\n", ""},         // one byte too long
        {QByteArray(200, 'z'), ""},               // never a line
    };
    for (const auto &c : cases)
        EXPECT_EQ(whileServing([&] { return askLine(path, c.sent, 2000); }), c.answer) << c.sent.left(20).constData();
    EXPECT_EQ(heard, (QList<QByteArray>{"eins\n", "zwei\n", "leise\n", QByteArray(63, 'x') + "\n"}));
}

TEST(LocalLine, AClientGivesUpWhenNobodyListensOrAnswersInTime)
{
    QTemporaryDir base;
    const QString path = base.path() + QStringLiteral("/so");
    bool connected = false;
    EXPECT_TRUE(askLine(path, "hallo\n", 150, [&] { connected = true; }).isEmpty());
    EXPECT_FALSE(connected);

    // It listens, but this thread serves no events while the client waits.
    LineServer server(shout);
    ASSERT_TRUE(server.listen(path));
    EXPECT_TRUE(askLine(path, "hallo\n", 150, [&] { connected = true; }).isEmpty());
    EXPECT_TRUE(connected);

    // A client that started before the server listened still gets through.
    server.close();
    EXPECT_FALSE(server.isListening());
    auto late = std::async(std::launch::async, [&] { return askLine(path, "spaet\n", 3000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ASSERT_TRUE(server.listen(path));
    EXPECT_EQ(serveUntilReady(late), QByteArray("SPAET\n"));
}

TEST(LocalLine, ClosingTheServerFromItsHandlerEndsTheConnectionWithoutAnAnswer)
{
    QTemporaryDir base;
    const QString path = base.path() + QStringLiteral("/so");
    LineServer *serving = nullptr;
    LineServer server([&serving](const QByteArray &line) {
        serving->close();
        return line.toUpper();
    });
    serving = &server;
    ASSERT_TRUE(server.listen(path));
    EXPECT_TRUE(whileServing([&] { return askLine(path, "tschuess\n", 2000); }).isEmpty());
    EXPECT_FALSE(server.isListening());
}

} // namespace

namespace {

// The descriptors this process has open.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// A connection to `path` that sends nothing; -1 when the server's queue took
// no more.
int idleConnection(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// True once the server has closed the connection (end of stream).
bool closedByServer(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

} // namespace

// Idle connections by the hundred take a few of the server's descriptors at
// most: a request that comes later is answered all the same, and every idle
// connection is closed by the server within its wait for a line.
TEST(LocalLine, IdleConnectionsHoldFewDescriptorsAndARequestIsStillAnswered)
{
    QTemporaryDir base;
    const QString path = base.path() + QStringLiteral("/so");
    LineServer server(shout);
    ASSERT_TRUE(server.listen(path));
    const int before = openDescriptors();

    std::vector<int> idle;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 10; ++i) {
            const int fd = idleConnection(path);
            if (fd >= 0)
                idle.push_back(fd);
        }
        // The server takes what waits in its queue.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_GT(idle.size(), 100u) << "too few idle connections were made";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // What this process holds beyond the idle clients' ends is the server's.
    EXPECT_LE(openDescriptors() - before - int(idle.size()), 8) << "descriptors the server holds for idle connections";

    EXPECT_EQ(whileServing([&] { return askLine(path, "noch da\n", 3000); }), QByteArray("NOCH DA\n"));

    // Each idle connection is closed by the server, the last within about
    // two seconds of its coming.
    const QDeadlineTimer bound(10000);
    auto open = [&] { return std::count_if(idle.begin(), idle.end(), [](int fd) { return !closedByServer(fd); }); };
    while (open() > 0 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(open(), 0) << "idle connections the server still held open after 10 s";
    for (const int fd : idle)
        ::close(fd);
    EXPECT_LE(openDescriptors(), before) << "descriptors left after every connection ended";
}

// When all places are taken, the connection that has waited longest for its
// line is closed for a new one: the newest, a request on its way, stays and
// is answered.
TEST(LocalLine, TheConnectionLimitClosesTheOneThatWaitedLongest)
{
    QTemporaryDir base;
    const QString path = base.path() + QStringLiteral("/so");
    LineServer server(shout);
    ASSERT_TRUE(server.listen(path));

    // Taken one at a time, so the server knows their order.
    auto takeOne = [&](std::vector<int> &into) {
        const int fd = idleConnection(path);
        ASSERT_GE(fd, 0);
        into.push_back(fd);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    std::vector<int> held;
    for (int i = 0; i < 8; ++i)
        takeOne(held);
    for (const int fd : held)
        EXPECT_FALSE(closedByServer(fd)) << "a connection was closed while there was room";
    for (int extra = 1; extra <= 2; ++extra) {
        SCOPED_TRACE(extra);
        takeOne(held);
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(closedByServer(held[i]), i < size_t(extra)) << "connection " << i << " of " << held.size();
    }
    // The newest is still served.
    const int newest = held.back();
    ASSERT_EQ(::send(newest, "zuletzt\n", 8, MSG_NOSIGNAL), 8);
    QByteArray answer;
    const QDeadlineTimer bound(5000);
    char buffer[32];
    while (!answer.contains('\n') && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const ssize_t n = ::recv(newest, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            answer.append(buffer, n);
    }
    EXPECT_EQ(answer, QByteArray("ZULETZT\n")) << "the newest connection's answer within 5 s";
    for (const int fd : held)
        ::close(fd);
}

namespace {

// A listener at `path` in a process of its own, run as `uid`, that answers
// every connection's line with "BUSY\n"; its process id. Only system calls run in
// the child.
pid_t foreignListener(const QString &path, uid_t uid)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child != 0) {
        ::close(fds[1]);
        char byte = 0;
        const bool listening = child > 0 && ::read(fds[0], &byte, 1) == 1;
        ::close(fds[0]);
        return listening ? child : -1;
    }
    ::close(fds[0]);
    if (::setgid(uid) != 0 || ::setuid(uid) != 0)
        ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(fd, 4) != 0)
        ::_exit(1);
    [[maybe_unused]] const ssize_t told = ::write(fds[1], "r", 1);
    for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0)
            ::_exit(0);
        // The answer comes after the line, as the real server gives it.
        char byte = 0;
        while (::read(client, &byte, 1) == 1 && byte != '\n') {
        }
        [[maybe_unused]] const ssize_t sent = ::write(client, "BUSY\n", 5);
        ::close(client);
    }
}

} // namespace

// A client asks only a listener of its own user: another user's listener put
// at the path gets no line and its answer is not taken. The same listener
// run as this user is heard, so the fake itself answers.
TEST(LocalLine, AListenerOfAnotherUserIsNotAsked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a listener of another user can only be made by root";
    QByteArray folder = QByteArrayLiteral("/tmp/sw-foreign-XXXXXX");
    ASSERT_TRUE(::mkdtemp(folder.data()));
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    const struct
    {
        const char *what;
        uid_t uid;
        QByteArray answer;
    } cases[] = {{"this user's listener", ::geteuid(), "BUSY\n"}, {"another user's listener", 4711, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QFile::decodeName(folder) + QStringLiteral("/so");
        ::unlink(QFile::encodeName(path).constData());
        const pid_t listener = foreignListener(path, c.uid);
        ASSERT_GT(listener, 0) << "the listener did not start";
        bool connected = false;
        EXPECT_EQ(askLine(path, "SIGNAL\n", 20000, [&] { connected = true; }), c.answer);
        EXPECT_EQ(connected, !c.answer.isEmpty()) << "the step on connection ran for another user's listener";
        ::kill(listener, SIGKILL);
        int status = 0;
        sw::test::waitForChild(listener, &status, 10000);
    }
    QDir(QFile::decodeName(folder)).removeRecursively();
}
