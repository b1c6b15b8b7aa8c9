// The data folder is reached as a save reaches its folder: a link that
// another user put in a folder everyone may write is not followed, and
// nothing is made or read behind it; nor in another user's folder, one that
// others may write, or one that cannot be made. The cases need two users: as
// root this test plants the other user's files and runs itself again as
// "nobody".

#include "app/core/appsettings.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"

#include "childprocess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *kPlantedBaseVariable = "SW_PLANTED_BASE";

// Every entry below `folder`, relative to it, sorted.
QStringList entriesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

void writePlanted(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs the current test again as "nobody" (group "nogroup"), with
// `variable` set to `value`, and expects it to pass there.
void runThisTestAsNobody(const char *variable, const QString &value)
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    const sw::test::ProgramRun run = sw::test::runProgram(
        {QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
         QStringLiteral("--clear-groups"), QStringLiteral("env"), QStringLiteral("-i"), QStringLiteral("PATH=/usr/bin:/bin"),
         QStringLiteral("TMPDIR=/tmp"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
         QStringLiteral("%1=%2").arg(QLatin1String(variable), value),
         QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
         QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))},
        QString(), sw::test::kOrdinaryUserRunMs);
    EXPECT_TRUE(run.started) << "setpriv could not be started";
    EXPECT_TRUE(run.finished) << SW_ORDINARY_USER_RUN_HUNG;
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// The other user's side, as root: a folder everyone may write (sticky, as
// /tmp, and root's), a folder of the other user's that everyone may write too with a list planted
// in it, and their link to it in the shared folder. Runs this test as
// "nobody" against it, then checks that nothing was made in their folder.
void plantAndRunAsOrdinaryUser()
{
    QByteArray base = QByteArrayLiteral("/tmp/sw-planted-XXXXXX");
    ASSERT_TRUE(::mkdtemp(base.data()));
    const QString root = QFile::decodeName(base);
    ASSERT_EQ(::chmod(base.constData(), 0755), 0);
    const QString shared = root + QStringLiteral("/shared");
    const QString theirs = root + QStringLiteral("/theirs");
    ASSERT_TRUE(QDir().mkpath(shared));
    // A folder of root's where the ordinary user can make nothing.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/locked")));
    ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/locked")).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(theirs + QStringLiteral("/Sumwright")));
    writePlanted(theirs + QStringLiteral("/Sumwright/tasks.dat"),
              "1\tFremd\tTäglich\t" + QFile::encodeName(theirs) + "/fremd.md5\t20261203091500\t\r\n");
    writePlanted(theirs + QStringLiteral("/fremd.md5"), "planted\r\n");
    for (const QString &path : {theirs, theirs + QStringLiteral("/Sumwright")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(theirs).constData(), QFile::encodeName(shared + "/data").constData()), 0);
    // The other user is neither the victim ("nobody") nor the shared folder's
    // owner (root, as of /tmp).
    const uid_t other = 4711;
    ASSERT_EQ(::lchown(QFile::encodeName(shared + "/data").constData(), other, other), 0);
    for (const QString &path : {theirs, theirs + QStringLiteral("/Sumwright"), theirs + QStringLiteral("/fremd.md5"),
                                theirs + QStringLiteral("/Sumwright/tasks.dat")})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other, other), 0);
    const QStringList before = entriesBelow(theirs);

    runThisTestAsNobody(kPlantedBaseVariable, root);
    // Nothing was made in the other user's folder, and their list is as it was.
    EXPECT_EQ(entriesBelow(theirs), before);
    QDir(root).removeRecursively();
}

} // namespace

TEST(DataFolder, AnotherUsersLinkOnTheWayIsRefusedAndNothingIsMadeOrReadBehindIt)
{
    if (::geteuid() == 0) {
        plantAndRunAsOrdinaryUser();
        return;
    }
    const QString root = qEnvironmentVariable(kPlantedBaseVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "the other user's link can only be planted by root";

    const QString link = root + QStringLiteral("/shared/data");
    const QString open = QDir::homePath() + QStringLiteral("/open/Sumwright");
    const struct
    {
        const char *name;
        QString folder;
        bool refused;
        QString named = {}; // what the refusal names, between quotes
        QString words = {}; // and why
    } table[] = {
        {"another user's link in a folder everyone may write", link + QStringLiteral("/Sumwright"), true, link,
         QStringLiteral("Verknüpfung eines anderen Benutzers")},
        {"the user's own link there", root + QStringLiteral("/shared/mine/Sumwright"), false},
        {"another user's folder, reached by its own name", root + QStringLiteral("/theirs/Sumwright"), true,
         root + QStringLiteral("/theirs/Sumwright"), QStringLiteral("Er gehört einem anderen Benutzer.")},
        {"the user's own folder that everyone may write", open, true, open,
         QStringLiteral("Auch andere Benutzer dürfen in ihn schreiben.")},
        {"a folder the user cannot make", root + QStringLiteral("/locked/Sumwright"), true,
         root + QStringLiteral("/locked/Sumwright"),
         QStringLiteral("kann nicht angelegt werden: Zugriff verweigert (keine Berechtigung).")},
    };
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString own = QDir::homePath() + QStringLiteral("/own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::symlink(QFile::encodeName(own).constData(),
                        QFile::encodeName(root + QStringLiteral("/shared/mine")).constData()),
              0);
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        ProgramState state;
        state.settings.initDataFolder(row.folder);
        const QString refusal = state.settings.dataFolderRefusal();
        if (!row.refused) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(state.settings.dataFolder(), row.folder);
            EXPECT_EQ(entriesBelow(own), (QStringList{"Sumwright", "Sumwright/Log", "Sumwright/Tasks"}));
            continue;
        }
        // Said with the link's or the folder's name, and why.
        EXPECT_TRUE(refusal.contains(QStringLiteral("\u201E%1\u201C").arg(row.named))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(row.words)) << refusal.toStdString();
        // The session's data lives elsewhere, in a folder that is there, and
        // the planted list is not read.
        EXPECT_FALSE(state.settings.dataFolder().startsWith(root)) << state.settings.dataFolder().toStdString();
        EXPECT_FALSE(state.settings.logFolder().startsWith(root));
        EXPECT_FALSE(state.settings.tasksFolder().startsWith(root));
        EXPECT_TRUE(QFileInfo(state.settings.tasksFolder()).isDir());
        EXPECT_TRUE(refusal.contains(state.settings.dataFolder())) << refusal.toStdString();
        EXPECT_FALSE(taskListFile().startsWith(root));
        EXPECT_TRUE(readListFile(taskListFile()).isEmpty());
    }
}

// A folder its group may write is the user's alone when the group is the
// user's private one (named as the user, no other member); any other group
// may hold other users.
TEST(DataFolder, AFolderItsGroupMayWriteIsTrustedOnlyForTheUsersPrivateGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another group";
    const group *daemon = ::getgrnam("daemon");
    ASSERT_NE(daemon, nullptr);
    const gid_t other = daemon->gr_gid;
    const struct
    {
        const char *what;
        gid_t gid;
        bool trusted;
    } rows[] = {
        {"root's private group", 0, true},
        {"another group", other, false},
    };
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray path = QFile::encodeName(base.path() + QStringLiteral("/") + QLatin1String(row.what));
        ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        ASSERT_EQ(::chown(path.constData(), 0, row.gid), 0);
        ASSERT_EQ(::chmod(path.constData(), 0770), 0);
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const QString reason = distrustedFolderReason(fd);
        ::close(fd);
        EXPECT_EQ(reason, row.trusted ? QString() : QStringLiteral("Auch andere Benutzer dürfen in ihn schreiben."));
    }
}

// The same as an ordinary user: "nobody", whose group "nogroup" is not a
// group of its name, may not trust a folder that group may write. Root makes
// the folders and runs this test again as that user, who does the asking.
TEST(DataFolder, AnOrdinaryUserTrustsAFolderItsGroupMayWriteOnlyForItsPrivateGroup)
{
    static const char variable[] = "SW_GROUP_FOLDERS";
    const QString given = qEnvironmentVariable(variable);
    if (!given.isEmpty()) {
        const struct
        {
            const char *what;
            bool trusted;
        } rows[] = {{"private", true}, {"group", false}};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.what);
            const QByteArray path = QFile::encodeName(given + QStringLiteral("/") + QLatin1String(row.what));
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            const QString reason = distrustedFolderReason(fd);
            ::close(fd);
            EXPECT_EQ(reason, row.trusted ? QString() : QStringLiteral("Auch andere Benutzer dürfen in ihn schreiben."));
        }
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make folders for another user";
    const passwd *nobody = ::getpwnam("nobody");
    const group *nogroup = ::getgrnam("nogroup");
    ASSERT_NE(nobody, nullptr);
    ASSERT_NE(nogroup, nullptr);
    QByteArray base = QByteArrayLiteral("/tmp/sw-groupfolders-XXXXXX");
    ASSERT_TRUE(::mkdtemp(base.data()));
    ASSERT_EQ(::chmod(base.constData(), 0755), 0);
    for (const auto &[name, mode] : {std::pair{"private", 0700}, std::pair{"group", 0770}}) {
        const QByteArray path = base + "/" + name;
        ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        ASSERT_EQ(::chown(path.constData(), nobody->pw_uid, nogroup->gr_gid), 0);
        ASSERT_EQ(::chmod(path.constData(), mode_t(mode)), 0);
    }
    runThisTestAsNobody(variable, QFile::decodeName(base));
    QDir(QFile::decodeName(base)).removeRecursively();
}

// The user's private group is the group of the user's name with no member
// but the user, whether the group database lists the user as its member or
// lists no one.
TEST(DataFolder, APrivateGroupIsTheUsersNameWithNoOtherMember)
{
    const struct
    {
        const char *what;
        const char *group;
        std::vector<std::string> members;
        bool isPrivate;
    } rows[] = {
        {"no members", "anna", {}, true},
        {"only the user", "anna", {"anna"}, true},
        {"the user and another", "anna", {"anna", "bert"}, false},
        {"another and the user", "anna", {"bert", "anna"}, false},
        {"another only", "anna", {"bert"}, false},
        {"a group named otherwise", "staff", {}, false},
        {"a group named otherwise, the user its member", "staff", {"anna"}, false},
        {"a group whose name begins with the user's", "annas", {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(isPrivateGroupOf("anna", row.group, row.members), row.isPrivate);
    }
}

// A folder its group may write, as the group database holds the group: the
// user's own group (of the login name, whatever full name the user database
// gives) with no member but the user leaves it the user's alone;
// with another member, or under a group id the database does not know, others
// may write it. Each row gives the group database its lines in a mount
// namespace of a child process of its own.
// <the group database's lines>, <the folder's group>, <trusted>.
TEST(DataFolder, AFolderOfTheGroupIsTrustedAsTheGroupDatabaseHoldsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the group database lines of its own";
    const pid_t probe = ::fork();
    if (probe == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "no mount namespace of its own can be made here";
    // The user database gives root a full name, as a desktop user's entry
    // has one: the private group is the group of the login name.
    static const char root[] = "root:x:0:0:Root Admin:/root:/bin/sh\n";
    const struct
    {
        const char *what;
        const char *users;
        const char *groups;
        uid_t user; // the asking user's, the folder's owner
        gid_t gid; // the folder's
        bool trusted;
    } rows[] = {
        {"root's group, no member", root, "root:x:0:\n", 0, 0, true},
        {"root's group, root its member", root, "root:x:0:root\n", 0, 0, true},
        {"root's group with another member", root, "root:x:0:daemon\n", 0, 0, false},
        {"root's group with root and another member", root, "root:x:0:root,daemon\n", 0, 0, false},
        {"a group id the database does not know", root, "root:x:0:\n", 0, 54321, false},
        // A user the user database does not know (a container's user id)
        // has no name, and so no group of its name.
        {"a user the user database does not know", root, "root:x:0:\nu54321:x:54321:\n", 54321, 54321, false},
    };
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QByteArray folder = QFile::encodeName(base.path() + QStringLiteral("/folder"));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0770), 0);
    const QString groups = base.path() + QStringLiteral("/group");
    const QString users = base.path() + QStringLiteral("/passwd");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto &[path, lines] : {std::pair{groups, row.groups}, std::pair{users, row.users}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(lines), qint64(std::strlen(lines)));
        }
        ASSERT_EQ(::chown(folder.constData(), row.user, row.gid), 0);
        EXPECT_EXIT(
            {
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount(QFile::encodeName(groups).constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0
                    || ::mount(QFile::encodeName(users).constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
                    std::_Exit(3);
                const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (::seteuid(row.user) != 0)
                    std::_Exit(3);
                const QString reason = fd < 0 ? QStringLiteral("not opened") : distrustedFolderReason(fd);
                std::fprintf(stderr, "reason: %s\n", reason.toUtf8().constData());
                const QString expected =
                    row.trusted ? QString() : QStringLiteral("Auch andere Benutzer dürfen in ihn schreiben.");
                std::_Exit(reason == expected ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A regular file where the "Log" or "Tasks" folder belongs is neither taken
// for the folder nor replaced: the data folder is reported as not made, the
// file keeps its bytes, and the other folder is made all the same.
TEST(DataFolder, ARegularFileWhereASubfolderBelongsIsKeptAndReported)
{
    const QString base = QDir::homePath() + QStringLiteral("/subfolder-cases");
    const struct
    {
        const char *file; // the subfolder that is a file
        const char *other;
    } cases[] = {{"Log", "Tasks"}, {"Tasks", "Log"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString root = base + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(QDir().mkpath(root));
        const QString file = root + QLatin1Char('/') + QLatin1String(c.file);
        writePlanted(file, "kein Ordner\r\n");
        ProgramState state;
        EXPECT_FALSE(state.settings.initDataFolder(root));
        EXPECT_TRUE(QFileInfo(file).isFile());
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kein Ordner\r\n"));
        EXPECT_TRUE(QFileInfo(root + QLatin1Char('/') + QLatin1String(c.other)).isDir());
        // Made as folders, both are taken.
        kept.close();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file));
        ProgramState again;
        EXPECT_TRUE(again.settings.initDataFolder(root));
    }
}
