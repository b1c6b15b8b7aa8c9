#include "app/core/programstate.h"
#include "app/core/relay.h"
#include "app/core/startup.h"
#include "app/core/textcodec.h"
#include "environment.h"
#include "serving.h"
#include "platform/savefile.h"

#include "childprocess.h"
#include "waits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include <sys/stat.h>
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

// A data folder whose path leads through a file is no data folder at all:
// there is nothing two instances could share, so the start runs as one
// without a data folder would, and is not ended as for a refused lock.
TEST_F(Relay, ADataFolderBehindAFileIsMissingNotARefusedLock)
{
    const QString file = QDir::homePath() + QStringLiteral("/a-file");
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    programState().settings.setDataFolder(file + QStringLiteral("/Sumwright"));
    InstanceRelay relay(name);
    EXPECT_EQ(relay.holdDataFolder(programState().settings.dataFolder()), InstanceRelay::FolderLock::unavailable);
    EXPECT_TRUE(relay.folderLockRefusal().isEmpty()) << relay.folderLockRefusal().toStdString();
    QString failure;
    bool sayInBox = true;
    EXPECT_FALSE(handOverToRunningInstance(relay, name, &failure, &sayInBox)) << failure.toStdString();
    EXPECT_FALSE(sayInBox);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(relay.isListening());
    programState().settings.initDataFolder();
}

namespace {

constexpr const char *kPlantedLocksVariable = "SW_PLANTED_LOCKS";

// As root: under `base`, data folders everyone may write (as a shared one
// is), one with a ".lock" link another user planted towards a file that is
// not there, one with a ".lock" another user made.
void plantLocks(const QString &base)
{
    for (const char *name : {"link", "foreign"}) {
        const QByteArray folder = QFile::encodeName(base + QLatin1Char('/') + QLatin1String(name));
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    }
    const QByteArray link = QFile::encodeName(base + QStringLiteral("/link/.lock"));
    ASSERT_EQ(::symlink(QFile::encodeName(base + QStringLiteral("/victim")).constData(), link.constData()), 0);
    ASSERT_EQ(::lchown(link.constData(), 4711, 4711), 0);
    const QByteArray foreign = QFile::encodeName(base + QStringLiteral("/foreign/.lock"));
    const int fd = ::open(foreign.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chown(foreign.constData(), 4711, 4711), 0);
}

// A start on each planted data folder ends with words for a box naming the
// lock file, listens nowhere and makes nothing behind the link; a start on a
// folder of the user's own with its own lock left from earlier runs.
void checkPlantedLocks(const QString &base, const QString &name)
{
    const struct
    {
        const char *what;
        QString folder;
        QString words;
    } cases[] = {
        {"a planted link", base + QStringLiteral("/link"), QStringLiteral("Sie ist eine Verknüpfung.")},
        {"another user's lock file", base + QStringLiteral("/foreign"),
         ::geteuid() == 0 ? QStringLiteral("Sie gehört einem anderen Benutzer.")
                          : QStringLiteral("Zugriff verweigert")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken as the data folder as it stands: the start itself refuses a
        // data folder that others may write (test_datafolder.cpp); the lock
        // is the check behind that one.
        programState().settings.setDataFolder(c.folder);
        ASSERT_EQ(programState().settings.dataFolder(), c.folder);
        const QString program = name + QString::number(++n);
        InstanceRelay relay(program);
        QString failure;
        bool sayInBox = false;
        EXPECT_TRUE(handOverToRunningInstance(relay, program, &failure, &sayInBox)) << "the start must end";
        EXPECT_TRUE(sayInBox);
        EXPECT_TRUE(failure.contains(QStringLiteral("\u201E%1/.lock\u201C").arg(c.folder))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.words)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("wird dieser Start beendet"))) << failure.toStdString();
        EXPECT_FALSE(relay.isListening());
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/victim"))) << "made behind the planted link";
    }
    // The user's own lock file, left by an earlier run, is taken.
    const QString own = QDir::homePath() + QStringLiteral("/own-data");
    programState().settings.initDataFolder(own);
    const int fd = ::open(QFile::encodeName(own + QStringLiteral("/.lock")).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    InstanceRelay relay(name + QStringLiteral("own"));
    QString failure;
    bool sayInBox = true;
    EXPECT_FALSE(handOverToRunningInstance(relay, name + QStringLiteral("own"), &failure, &sayInBox));
    EXPECT_FALSE(sayInBox);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(relay.isListening());
}

} // namespace

// A lock of the data folder that cannot be taken protects nothing: the start
// ends with words for a box, as for an instance it cannot reach. Run as root
// (another user's lock file is then opened, and refused as theirs) and again
// as an ordinary user (who cannot open it).
TEST_F(Relay, ALockThatCannotBeTakenEndsTheStartWithWordsForABox)
{
    QString base = qEnvironmentVariable(kPlantedLocksVariable);
    if (base.isEmpty()) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the other user's files can only be planted by root";
        QByteArray made = QByteArrayLiteral("/tmp/sw-locks-XXXXXX");
        ASSERT_TRUE(::mkdtemp(made.data()));
        ASSERT_EQ(::chmod(made.constData(), 0755), 0);
        base = QFile::decodeName(made);
        plantLocks(base);
        checkPlantedLocks(base, name);
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        const sw::test::ProgramRun run = sw::test::runProgram(
            {QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
             QStringLiteral("--clear-groups"), QStringLiteral("env"), QStringLiteral("-i"),
             QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("TMPDIR=/tmp"),
             QStringLiteral("QT_QPA_PLATFORM=offscreen"),
             QStringLiteral("%1=%2").arg(QLatin1String(kPlantedLocksVariable), base),
             QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
             QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))},
            QString(), sw::test::kOrdinaryUserRunMs);
        EXPECT_TRUE(run.finished) << SW_ORDINARY_USER_RUN_HUNG;
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
        QDir(base).removeRecursively();
        return;
    }
    checkPlantedLocks(base, name);
}

// "command.dat" names a file of the user's: it is readable by its owner
// alone, whatever an older file allowed, and it is gone once read. A file
// there that is not the user's own, or a link, is not taken.
TEST_F(Relay, TheCommandFileIsTheOwnersAloneAndTakenOnlyFromThem)
{
    const QByteArray path = QFile::encodeName(commandFile());
    // An older file open to all.
    ASSERT_TRUE(writeCommandFile(QStringLiteral("/alt.md5")));
    ASSERT_EQ(::chmod(path.constData(), 0644), 0);
    ASSERT_TRUE(writeCommandFile(QStringLiteral("/neu.md5")));
    struct stat st;
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_TRUE(readCommandFile());
    EXPECT_EQ(programState().settings.pendingCommand(), QStringLiteral("/neu.md5"));
    EXPECT_FALSE(QFileInfo::exists(commandFile()));

    // A link to a file that holds a command.
    const QString elsewhere = programState().settings.dataFolder() + QStringLiteral("/elsewhere.dat");
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("/fremd.md5\r\n");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), path.constData()), 0);
    programState().settings.setPendingCommand(QStringLiteral("kept"));
    EXPECT_FALSE(readCommandFile());
    EXPECT_EQ(programState().settings.pendingCommand(), QStringLiteral("kept"));
    ::unlink(path.constData());

    // Another user's file (only root can give one away).
    if (::geteuid() == 0) {
        ASSERT_TRUE(writeCommandFile(QStringLiteral("/fremd.md5")));
        ASSERT_EQ(::chown(path.constData(), 4711, 4711), 0);
        EXPECT_FALSE(readCommandFile());
        EXPECT_EQ(programState().settings.pendingCommand(), QStringLiteral("kept"));
    }
}
