// The local socket of the single-instance relay: where it listens, who may
// reach it, and what it answers to which line.

#include "platform/localline.h"
#include "serving.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include <sys/socket.h>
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

// A server holding as many connections as it keeps makes room for the next
// by closing the one that has waited longest for its line; the one before
// the newcomer stays open.
TEST(LocalLine, AFullServerClosesTheConnectionThatWaitedLongest)
{
    QTemporaryDir base;
    const QString path = base.path() + QStringLiteral("/so");
    LineServer server(shout);
    ASSERT_TRUE(server.listen(path));
    constexpr int kept = 8; // the connections the server keeps
    std::vector<int> waiting;
    for (int i = 0; i <= kept; ++i) {
        const int fd = idleConnection(path);
        ASSERT_GE(fd, 0) << "connection " << i;
        waiting.push_back(fd);
        // Each is taken before the next comes, so that they come in order.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const int oldest = waiting.front();
    const int beforeNewest = waiting[size_t(kept) - 1];
    // Whichever the server closes first (within a bound far below its wait
    // for a line, which closes the others later) is the one that made room.
    const QDeadlineTimer bound(1500);
    while (!closedByServer(oldest) && !closedByServer(beforeNewest) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(closedByServer(oldest)) << "the connection that waited longest was not closed within 1.5 s";
    EXPECT_FALSE(closedByServer(beforeNewest)) << "a connection that came later was closed to make room";
    for (const int fd : waiting)
        ::close(fd);
}
