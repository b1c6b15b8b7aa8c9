#include "app/core/programstate.h"
#include "app/core/relay.h"
#include "app/core/startup.h"
#include "app/core/textcodec.h"
#include "environment.h"
#include "serving.h"
#include "platform/savefile.h"

#include "waits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTest>

#include <atomic>
#include <memory>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Relay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        programState().settings.initDataFolder();
        deleteCommandFile();
        programState().settings.setPendingCommand(QString());
        // Each test has its own program name, so locks and sockets never meet.
        name = QStringLiteral("relaytest-%1")
                   .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    QString commandFile() const { return programState().settings.dataFolder() + QStringLiteral("/command.dat"); }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs `work` as a second start would run in its own process, while
    // this thread's event loop serves the running instance.
    template<typename F>
    auto asSecondStart(F work)
    {
        return sw::test::whileServing(work);
    }

    QString name;
};

TEST_F(Relay, CommandFileIsOneLineEndedByCrLf)
{
    const QString path = QStringLiteral("/home/benutzer/Prüfsummen/checksum.md5");
    ASSERT_TRUE(writeCommandFile(QStringLiteral("-v")));
    ASSERT_TRUE(writeCommandFile(path)); // replaces the first
    EXPECT_EQ(readAll(commandFile()), path.toUtf8() + "\r\n");

    EXPECT_TRUE(readCommandFile());
    EXPECT_EQ(programState().settings.pendingCommand(), path);
    EXPECT_FALSE(QFile::exists(commandFile()));
}

// A file whose name is not valid UTF-8 goes to the running instance by the
// bytes of its name and arrives as that file; a line that names no such file
// is still read as text of the single-byte code page.
TEST_F(Relay, ANameThatIsNotValidUtf8TravelsByItsBytes)
{
    const QByteArray raw = QFile::encodeName(programState().settings.dataFolder()) + "/Pr\xfc" "fung \xff.md5";
    {
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QString file = decodeFileName(raw);
    ASSERT_TRUE(writeCommandFile(file));
    EXPECT_EQ(readAll(commandFile()), raw + "\r\n");
    ASSERT_TRUE(readCommandFile());
    EXPECT_EQ(programState().settings.pendingCommand(), file);
    EXPECT_EQ(encodeFileName(programState().settings.pendingCommand()), raw);

    ::unlink(raw.constData());
    ASSERT_TRUE(writeCommandFile(file));
    ASSERT_TRUE(readCommandFile());
    EXPECT_EQ(programState().settings.pendingCommand(), fromWindows1252(raw));
}

TEST_F(Relay, ReadingTakesTheFirstLineOfFilesFromEitherSystem)
{
    struct Case
    {
        QByteArray bytes;
        QString command;
    };
    const Case cases[] = {
        {"-v\r\n", QStringLiteral("-v")},
        {"/a/b.md5\r\n/c/d.md5\r\n", QStringLiteral("/a/b.md5")},
        {"/a/b.md5\n", QStringLiteral("/a/b.md5")},
        {"/a/b.md5", QStringLiteral("/a/b.md5")},
        {"", QString()},
        {"C:\\Pr\xfc"
         "fsummen\\x.md5\r\n",
         QStringLiteral("C:\\Prüfsummen\\x.md5")}, // Windows-1252
    };
    for (const Case &c : cases) {
        QFile f(commandFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        programState().settings.setPendingCommand(QStringLiteral("old"));
        EXPECT_TRUE(readCommandFile());
        EXPECT_EQ(programState().settings.pendingCommand(), c.command) << c.bytes.constData();
        EXPECT_FALSE(QFile::exists(commandFile()));
    }

    programState().settings.setPendingCommand(QStringLiteral("kept"));
    EXPECT_FALSE(readCommandFile());
    EXPECT_EQ(programState().settings.pendingCommand(), QStringLiteral("kept"));
}

TEST_F(Relay, OneSignalReachesTheRunningInstanceWhichReadsAndDeletesTheCommand)
{
    InstanceRelay first(name);
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    int signalCount = 0;
    bool fileWasThere = false;
    QObject::connect(&first, &InstanceRelay::signalled, [&] {
        ++signalCount;
        fileWasThere = readCommandFile();
    });

    const QString path = QStringLiteral("/srv/daten/checksum.md5");
    const bool handled =
        asSecondStart([&] { return signalRunningInstances(name, relayTimeoutMs, [&] { writeCommandFile(path); }); });

    EXPECT_TRUE(handled) << "the second start waits for the running instance's answer";
    EXPECT_EQ(signalCount, 1);
    EXPECT_TRUE(fileWasThere) << "the command was written before the signal";
    EXPECT_EQ(programState().settings.pendingCommand(), path);
    EXPECT_FALSE(QFile::exists(commandFile()));
}

TEST_F(Relay, TheLaterOfTwoCommandsWins)
{
    InstanceRelay first(name);
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &InstanceRelay::signalled, [&] {
        if (readCommandFile())
            received << programState().settings.pendingCommand();
    });

    // Two second starts write before the running instance reads.
    ASSERT_TRUE(writeCommandFile(QStringLiteral("/a/erste.md5")));
    ASSERT_TRUE(writeCommandFile(QStringLiteral("/a/zweite.md5")));
    EXPECT_TRUE(asSecondStart([&] { return signalRunningInstances(name); }));
    EXPECT_TRUE(asSecondStart([&] { return signalRunningInstances(name); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("/a/zweite.md5")});
}

TEST_F(Relay, ASecondStartHandsOverItsCommandOrShowAndEnds)
{
    InstanceRelay first(name);
    ASSERT_FALSE(handOverToRunningInstance(first, name)) << "the first start keeps running";
    ASSERT_TRUE(first.isListening());
    QStringList received;
    QObject::connect(&first, &InstanceRelay::signalled, [&] {
        if (readCommandFile())
            received << programState().settings.pendingCommand();
    });

    for (const QString &command : {QString(), QStringLiteral("/x/y.md5")}) {
        programState().settings.setPendingCommand(command);
        InstanceRelay second(name);
        EXPECT_TRUE(asSecondStart([&] { return handOverToRunningInstance(second, name); })) << "must end";
    }
    EXPECT_EQ(received, (QStringList{QStringLiteral("-v"), QStringLiteral("/x/y.md5")}));
    EXPECT_FALSE(QFile::exists(commandFile()));
}

TEST_F(Relay, ASecondStartWhoseCommandFileCannotBeWrittenSaysSo)
{
    InstanceRelay first(name);
    ASSERT_FALSE(handOverToRunningInstance(first, name));
    int signalCount = 0;
    QStringList received;
    QObject::connect(&first, &InstanceRelay::signalled, [&] {
        ++signalCount;
        if (readCommandFile())
            received << programState().settings.pendingCommand();
    });

    // The data folder is full: "command.dat" cannot be written.
    sw::platform::SaveFileFaults full;
    full.writeLimit = 0;
    full.writeError = ENOSPC;
    sw::platform::setSaveFileFaults(full);
    struct Case
    {
        QString command;
        bool said; // showing the window needs no file
    };
    const Case cases[] = {{QString(), false}, {QStringLiteral("/daten/prüfung/checksum.md5"), true}};
    for (const Case &c : cases) {
        programState().settings.setPendingCommand(c.command);
        InstanceRelay second(name);
        QString failure = QStringLiteral("stale");
        EXPECT_TRUE(asSecondStart([&] { return handOverToRunningInstance(second, name, &failure); })) << "must end";
        if (c.said) {
            EXPECT_TRUE(failure.contains(QLatin1Char('"') + c.command + QLatin1Char('"'))) << failure.toStdString();
            EXPECT_TRUE(failure.contains(commandFile())) << failure.toStdString();
            EXPECT_TRUE(failure.contains(QStringLiteral("nicht genug Platz"))) << failure.toStdString();
        } else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
    }
    sw::platform::clearSaveFileFaults();
    EXPECT_EQ(signalCount, 2) << "the running window is still signalled";
    EXPECT_TRUE(received.isEmpty());
    EXPECT_FALSE(QFile::exists(commandFile()));

    // With room again the same start hands its file over and says nothing.
    programState().settings.setPendingCommand(QStringLiteral("/daten/prüfung/checksum.md5"));
    InstanceRelay again(name);
    QString failure = QStringLiteral("stale");
    EXPECT_TRUE(asSecondStart([&] { return handOverToRunningInstance(again, name, &failure); }));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(received, QStringList{QStringLiteral("/daten/prüfung/checksum.md5")});
}

TEST_F(Relay, TheFirstInstanceClearsAnOldCommandFile)
{
    ASSERT_TRUE(writeCommandFile(QStringLiteral("/alt.md5")));
    InstanceRelay first(name);
    EXPECT_FALSE(handOverToRunningInstance(first, name));
    EXPECT_FALSE(QFile::exists(commandFile()));
}

TEST_F(Relay, ASecondStartGivesUpWhenTheRunningInstanceDoesNotAnswer)
{
    // The lock is held but nobody listens.
    InstanceRelay first(name);
    ASSERT_TRUE(first.claim());
    EXPECT_FALSE(signalRunningInstances(name, 300));

    // Somebody listens but never answers: this thread serves no events while
    // the client waits.
    QLocalServer::removeServer(InstanceRelay::socketPath(name));
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(InstanceRelay::socketPath(name)));
    EXPECT_FALSE(signalRunningInstances(name, 300));

    // A second start that gets no answer leaves its command in the file.
    programState().settings.setPendingCommand(QStringLiteral("/warte.md5"));
    mute.close();
    InstanceRelay second(name);
    EXPECT_TRUE(handOverToRunningInstance(second, name));
    EXPECT_EQ(readAll(commandFile()), QByteArray("/warte.md5\r\n"));
}

TEST_F(Relay, OnlyOneInstanceHoldsTheClaim)
{
    InstanceRelay first(name);
    InstanceRelay second(name);
    EXPECT_TRUE(first.claim());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.listen());
}

TEST_F(Relay, ALockAndSocketLeftByAKilledInstanceAreTakenOver)
{
    const QString lockPath = InstanceRelay::lockPath(name);
    const QString socketPath = InstanceRelay::socketPath(name);

    // A process takes the lock and dies without releasing it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(sw::test::waitForChild(child, &status, 30000)) << "the child that takes the lock did not end within 30 s";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(lockPath));

    // Its socket file stays behind too.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));

    InstanceRelay next(name);
    ASSERT_TRUE(next.claim());
    ASSERT_TRUE(next.listen());
    int signalCount = 0;
    QObject::connect(&next, &InstanceRelay::signalled, [&] { ++signalCount; });
    EXPECT_TRUE(asSecondStart([&] { return signalRunningInstances(name); }));
    EXPECT_EQ(signalCount, 1);
}

TEST_F(Relay, TheSocketIsForThisUserOnly)
{
    InstanceRelay first(name);
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    const QFile::Permissions perms = QFile::permissions(InstanceRelay::socketPath(name));
    EXPECT_TRUE(perms & QFile::WriteOwner);
    EXPECT_FALSE(perms & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadGroup | QFile::ReadOther));
}

TEST_F(Relay, AnythingButTheSignalIsIgnored)
{
    InstanceRelay first(name);
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    int signalCount = 0;
    QObject::connect(&first, &InstanceRelay::signalled, [&] { ++signalCount; });

    const QByteArray answer = asSecondStart([&] {
        QLocalSocket socket;
        socket.connectToServer(InstanceRelay::socketPath(name));
        if (!socket.waitForConnected(2000))
            return QByteArray("no connection");
        socket.write(QByteArray(100, 'x') + "\n");
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        return socket.readAll();
    });
    EXPECT_EQ(signalCount, 0);
    EXPECT_TRUE(answer.isEmpty());
}

} // namespace

namespace {

// A running instance that reads each command and drops those naming a file,
// as a busy window does.
class BusyInstance
{
public:
    BusyInstance(InstanceRelay &relay)
    {
        QObject::connect(&relay, &InstanceRelay::signalled, [this, &relay] {
            if (!readCommandFile())
                return;
            received << programState().settings.pendingCommand();
            if (programState().settings.pendingCommand() != QLatin1String("-v"))
                relay.dropCommand();
        });
    }
    QStringList received;
};

} // namespace

// A busy running instance drops a file it read: the second start is told so
// and says which file was not taken; showing the window is no file and says
// nothing.
TEST_F(Relay, ASecondStartWhoseFileTheBusyInstanceDroppedSaysSo)
{
    InstanceRelay first(name);
    ASSERT_FALSE(handOverToRunningInstance(first, name));
    BusyInstance busy(first);
    const struct
    {
        QString command;
        bool said;
    } cases[] = {{QStringLiteral("/daten/prüfung/checksum.md5"), true}, {QString(), false}};
    for (const auto &c : cases) {
        programState().settings.setPendingCommand(c.command);
        InstanceRelay second(name);
        QString failure = QStringLiteral("stale");
        EXPECT_TRUE(asSecondStart([&] { return handOverToRunningInstance(second, name, &failure); })) << "must end";
        if (c.said) {
            EXPECT_TRUE(failure.contains(QStringLiteral("beschäftigt"))) << failure.toStdString();
            EXPECT_TRUE(failure.contains(QLatin1Char('"') + c.command + QStringLiteral("\" wurde nicht übernommen")))
                << failure.toStdString();
        } else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
        // The dropped command does not wait in the file for a later signal.
        EXPECT_FALSE(QFile::exists(commandFile()));
    }
    EXPECT_EQ(busy.received, (QStringList{QStringLiteral("/daten/prüfung/checksum.md5"), QStringLiteral("-v")}));
}

// Two instances that cannot reach each other through the relay (each has a
// socket and lock of its own, as with another runtime folder) still never
// work on one data folder: the later start ends, touching nothing there,
// with words for a box; once the first is gone a start runs again.
TEST_F(Relay, AStartThatCannotReachTheInstanceOnItsDataFolderEnds)
{
    auto first = std::make_unique<InstanceRelay>(name + QStringLiteral("-a"));
    ASSERT_FALSE(handOverToRunningInstance(*first, name + QStringLiteral("-a")));
    ASSERT_TRUE(writeCommandFile(QStringLiteral("/wartet.md5")));

    {
        InstanceRelay other(name + QStringLiteral("-b"));
        QString failure;
        bool sayInBox = false;
        EXPECT_TRUE(handOverToRunningInstance(other, name + QStringLiteral("-b"), &failure, &sayInBox))
            << "must end";
        EXPECT_TRUE(sayInBox);
        EXPECT_TRUE(failure.contains(programState().settings.dataFolder())) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("nicht zu erreichen"))) << failure.toStdString();
        EXPECT_FALSE(other.isListening());
        EXPECT_EQ(readAll(commandFile()), QByteArray("/wartet.md5\r\n")) << "the data folder was touched";
    }

    first.reset();
    InstanceRelay next(name + QStringLiteral("-b"));
    QString failure;
    bool sayInBox = true;
    EXPECT_FALSE(handOverToRunningInstance(next, name + QStringLiteral("-b"), &failure, &sayInBox));
    EXPECT_FALSE(sayInBox);
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_TRUE(next.isListening());
}

// A link planted where the data folder's lock belongs is not followed: the
// file it names is neither made nor locked.
TEST_F(Relay, ALinkPlantedAsTheDataFoldersLockIsNotFollowed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    const QString folder = elsewhere.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/.lock")));
    InstanceRelay relay(name + QStringLiteral("-link"));
    EXPECT_EQ(relay.holdDataFolder(folder), InstanceRelay::FolderLock::unavailable);
    EXPECT_FALSE(QFileInfo::exists(target)) << "the link's target was made";
}
