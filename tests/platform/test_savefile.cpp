#include "platform/savefile.h"

#include "environment.h"
#include "smallfs.h"

#include "childprocess.h"
#include "waits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using sw::platform::SaveFile;
using sw::platform::SaveFileFaults;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every name in the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList temporaries(const QString &folder)
{
    QStringList found;
    for (const QString &name : entries(folder)) {
        const QByteArray bytes = QFile::encodeName(name);
        if (sw::platform::isSaveFileTemporary(bytes.constData(), size_t(bytes.size())))
            found.append(name);
    }
    return found;
}

void makeOld(const QString &path)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class SaveFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        sw::platform::clearSaveFileFaults();
        sw::platform::setSaveFileUserForTests(-1);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// ---- failures before the rename keep the old file ----------------------------

struct FaultCase
{
    const char *name;
    SaveFileFaults faults;
    qsizetype size; // bytes written
    int error;
    bool diskFull;
};

class SaveFileFaultTest : public SaveFileTest, public ::testing::WithParamInterface<std::tuple<FaultCase, bool>>
{
};

TEST_P(SaveFileFaultTest, FailureKeepsTheOldFileAndSaysWhy)
{
    const auto &[fault, named] = GetParam();
    const QString target = path(QStringLiteral("log.dat"));
    const QByteArray old = QByteArray("200 reports\r\n").repeated(1000);
    writePlain(target, old);

    SaveFileFaults faults = fault.faults;
    faults.named = named;
    sw::platform::setSaveFileFaults(faults);
    SaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes(fault.size, 'x');
    file.write(bytes); // a short write may still be accepted into the buffer
    EXPECT_FALSE(file.commit());

    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(file.systemError(), fault.error);
    if (fault.diskFull)
        EXPECT_TRUE(file.errorString().startsWith(QStringLiteral("Auf dem Datenträger ist nicht genug Platz")))
            << file.errorString().toStdString();
    else
        EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("log.dat")});
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SaveFileFaultTest,
    ::testing::Combine(
        ::testing::Values(
            // A write under the buffer size that reaches the disk only at the flush.
            FaultCase{"SmallWriteDiskFull", {0, ENOSPC, 0, 0, false}, 100, ENOSPC, true},
            FaultCase{"LargeWriteDiskFull", {70000, ENOSPC, 0, 0, false}, 300000, ENOSPC, true},
            FaultCase{"QuotaExceeded", {10, EDQUOT, 0, 0, false}, 5000, EDQUOT, true},
            FaultCase{"FlushFails", {-1, 0, EIO, 0, false}, 100, EIO, false},
            FaultCase{"CloseFails", {-1, 0, 0, ENOSPC, false}, 100, ENOSPC, true}),
        ::testing::Bool()),
    [](const auto &param) {
        return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) ? "Named" : "Unnamed");
    });

TEST_F(SaveFileTest, WritesSeeksAndReplacesInOneStep)
{
    const QString target = path(QStringLiteral("checksum.md5"));
    writePlain(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    SaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray big(200000, 'a');
    ASSERT_EQ(file.write(big), big.size());
    ASSERT_TRUE(file.seek(5));
    ASSERT_EQ(file.write("XY"), 2);
    ASSERT_TRUE(file.seek(big.size()));
    ASSERT_EQ(file.write("end"), 3);
    EXPECT_EQ(readAll(target), "old");
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();

    QByteArray expected = big + "end";
    expected.replace(5, 2, "XY");
    EXPECT_EQ(readAll(target), expected);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("checksum.md5")});
}

TEST_F(SaveFileTest, CancelKeepsTheOldFile)
{
    const QString target = path(QStringLiteral("tasks.dat"));
    writePlain(target, "old");
    SaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    file.cancelWriting();
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("tasks.dat")});
}

// A real full disk: a small file system of its own (needs the right to mount).
TEST_F(SaveFileTest, RealFullDiskKeepsTheOldFile)
{
    const QString mountPoint = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const sw::test::SmallFileSystem small(mountPoint, "64k");
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small file system here (" << small.error() << ")";

    const QString target = mountPoint + QStringLiteral("/log.dat");
    const QByteArray old = QByteArray("report line\r\n").repeated(1000); // 13,000 bytes
    writePlain(target, old);
    // Fill the rest of the disk.
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    for (const bool named : {false, true}) {
        SaveFileFaults faults;
        faults.named = named;
        sw::platform::setSaveFileFaults(faults);
        SaveFile file(target);
        if (!file.open(QIODevice::WriteOnly)) {
            // Not even an empty temporary fits: nothing was touched either.
            EXPECT_EQ(file.systemError(), ENOSPC);
        } else {
            file.write(QByteArray(20000, 'n'));
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(file.systemError(), ENOSPC);
        }
        EXPECT_TRUE(file.errorString().startsWith(QStringLiteral("Auf dem Datenträger ist nicht genug Platz")));
        EXPECT_EQ(readAll(target), old);
        EXPECT_TRUE(temporaries(mountPoint).isEmpty());
    }
}

// ---- symbolic links at the target -----------------------------------------------

struct LinkCase
{
    const char *name;
    bool foreignBySeam; // the running user stands in another user
    bool foreignByOwner; // the link really belongs to another user (needs root)
    bool followed;
};

class SaveFileLinkTest : public SaveFileTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(SaveFileLinkTest, FollowsOnlyTheUsersOwnLinks)
{
    const LinkCase &c = GetParam();
    const QString victim = path(QStringLiteral("victim"));
    const QString link = path(QStringLiteral("checksum.md5"));
    writePlain(victim, "precious");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    if (c.foreignByOwner) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "giving a link to another user needs root";
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    }
    if (c.foreignBySeam)
        sw::platform::setSaveFileUserForTests(long(::geteuid()) + 4242);

    SaveFile file(link);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened) {
        file.write("new content");
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(opened, c.followed);
    EXPECT_EQ(readAll(victim), c.followed ? QByteArray("new content") : QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(link).isSymLink()); // the link stays a link
    if (!c.followed) {
        EXPECT_TRUE(file.errorString().contains(QStringLiteral("Verknüpfung eines anderen Benutzers")));
        EXPECT_TRUE(temporaries(dir.path()).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, SaveFileLinkTest,
                         ::testing::Values(LinkCase{"OwnLink", false, false, true},
                                           LinkCase{"OtherUsersLinkBySeam", true, false, false},
                                           LinkCase{"OtherUsersLinkReal", false, true, false}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(SaveFileTest, OwnLinkToAnotherUsersLinkIsRefused)
{
    const QString victim = path(QStringLiteral("victim"));
    const QString planted = path(QStringLiteral("planted"));
    const QString own = path(QStringLiteral("own"));
    writePlain(victim, "precious");
    ASSERT_EQ(::symlink("victim", QFile::encodeName(planted).constData()), 0);
    ASSERT_EQ(::symlink("planted", QFile::encodeName(own).constData()), 0);
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    SaveFile file(own);
    EXPECT_FALSE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(readAll(victim), "precious");
}

// In a child process: a save of `target` opened with a named or an unnamed
// temporary; the child ends with code 3 when it cannot be opened.
std::unique_ptr<SaveFile> openInChild(const QString &target, bool named)
{
    SaveFileFaults faults;
    faults.named = named;
    sw::platform::setSaveFileFaults(faults);
    auto file = std::make_unique<SaveFile>(target);
    if (!file->open(QIODevice::WriteOnly))
        ::_exit(3);
    return file;
}

// ---- links on the way to the target's folder --------------------------------------

// A folder every user may write (sticky, like /tmp) where another user put a
// link to a victim's folder in place of the output folder: the file is not
// written through it. Rows that give a link or a folder to another user need
// root; the seam row stands the running user in for another one.
TEST_F(SaveFileTest, AnotherUsersFolderLinkInAFolderEveryoneWritesIsNotFollowed)
{
    const uid_t self = ::geteuid();
    const uid_t other = 65534;
    const struct
    {
        const char *name;
        mode_t sharedMode; // the folder the link lies in
        uid_t sharedOwner;
        uid_t linkOwner;
        long seamUser; // -1: the running user
        bool followed;
    } table[] = {
        {"another user's link in a sticky folder everyone writes", 01777, self, other, -1, false},
        {"another user's link in a folder everyone writes", 0777, self, other, -1, false},
        {"another user's link in a folder only its owner writes", 0755, self, other, -1, true},
        {"the user's own link in another user's folder everyone writes", 01777, other, self, -1, true},
        {"the link of the folder's owner", 01777, self, self, long(self) + 4242, true},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        if ((row.sharedOwner != self || row.linkOwner != self) && self != 0) {
            std::printf("skipped without root: %s\n", row.name);
            continue;
        }
        const QString shared = path(QStringLiteral("shared"));
        const QString victim = path(QStringLiteral("victim"));
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_TRUE(QDir().mkpath(victim));
        writePlain(victim + QStringLiteral("/list.md5"), "victim's");
        const QByteArray link = QFile::encodeName(shared + QStringLiteral("/out"));
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), row.linkOwner, row.linkOwner), 0);
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), row.sharedOwner, row.sharedOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), row.sharedMode), 0);
        sw::platform::setSaveFileUserForTests(row.seamUser);

        // Opened by the caller, and by the save itself.
        QByteArray planted;
        const auto folder = sw::platform::SaveFolder::open(link, &planted);
        EXPECT_EQ(bool(folder), row.followed);
        EXPECT_EQ(planted, row.followed ? QByteArray() : link);
        {
            SaveFile file(link + "/list.md5");
            const bool opened = file.open(QIODevice::WriteOnly);
            EXPECT_EQ(opened, row.followed);
            if (opened) {
                file.write("new");
                EXPECT_TRUE(file.commit()) << file.errorString().toStdString();
            } else {
                EXPECT_EQ(file.systemError(), EPERM);
                EXPECT_TRUE(file.errorString().contains(QFile::decodeName(link))) << file.errorString().toStdString();
                EXPECT_TRUE(file.errorString().contains(QStringLiteral("Verknüpfung eines anderen Benutzers")));
            }
        }
        EXPECT_EQ(readAll(victim + QStringLiteral("/list.md5")), row.followed ? "new" : "victim's");
        EXPECT_EQ(entries(victim), QStringList{QStringLiteral("list.md5")});
        sw::platform::setSaveFileUserForTests(-1);
        ASSERT_TRUE(QDir(shared).removeRecursively());
        ASSERT_TRUE(QDir(victim).removeRecursively());
    }
}

// The folder is walked name by name: "..", relative links and a chain of
// links lead where the system would lead, and a loop ends.
TEST_F(SaveFileTest, FolderLinksAreFollowedAsTheSystemFollowsThem)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a/b"))));
    ASSERT_EQ(::symlink("a/b", QFile::encodeName(path(QStringLiteral("toB"))).constData()), 0);
    ASSERT_EQ(::symlink("toB/..", QFile::encodeName(path(QStringLiteral("toA"))).constData()), 0);
    ASSERT_EQ(::symlink("loop", QFile::encodeName(path(QStringLiteral("loop"))).constData()), 0);
    for (const char *name : {"toB", "toA/b", "a/./b/../b", "toB/../../a/b"}) {
        SCOPED_TRACE(name);
        const auto folder = sw::platform::SaveFolder::open(QFile::encodeName(path(QString::fromLatin1(name))));
        ASSERT_TRUE(folder);
        SaveFile file(folder, QByteArrayLiteral("c.md5"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(readAll(path(QStringLiteral("a/b/c.md5"))), name);
    }
    errno = 0;
    EXPECT_FALSE(sw::platform::SaveFolder::open(QFile::encodeName(path(QStringLiteral("loop")))));
    EXPECT_EQ(errno, ELOOP);
    errno = 0;
    EXPECT_FALSE(sw::platform::SaveFolder::open(QFile::encodeName(path(QStringLiteral("a/missing")))));
    EXPECT_EQ(errno, ENOENT);
}

// A link of the user's own in a folder opened before leads the file to the
// link's target, wherever it lies; the link stays and the opened folder gets
// no file of the target's name.
TEST_F(SaveFileTest, AnOwnLinkInAnOpenedFolderReplacesTheFileItLeadsTo)
{
    const QString given = path(QStringLiteral("given"));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(given));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    writePlain(elsewhere + QStringLiteral("/real.md5"), "old");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + QStringLiteral("/real.md5")).constData(),
                        QFile::encodeName(given + QStringLiteral("/checksum.md5")).constData()),
              0);
    const auto folder = sw::platform::SaveFolder::open(QFile::encodeName(given));
    ASSERT_TRUE(folder);
    SaveFile file(folder, QByteArrayLiteral("checksum.md5"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(readAll(elsewhere + QStringLiteral("/real.md5")), "new");
    EXPECT_TRUE(QFileInfo(given + QStringLiteral("/checksum.md5")).isSymLink());
    EXPECT_EQ(entries(given), QStringList{QStringLiteral("checksum.md5")});
    EXPECT_EQ(entries(elsewhere), QStringList{QStringLiteral("real.md5")});
}

// ---- the temporary's name and the flush ----------------------------------------------

// A temporary is made only under a name nobody holds: a file that already has
// the name it tries first keeps its content and stays.
TEST_F(SaveFileTest, ATemporaryNeverTakesOverAFileOfItsName)
{
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary named before the rename");
        const QString target = path(QStringLiteral("tasks.dat"));
        const QString taken = path(QStringLiteral(".sumwright-save-Taken1"));
        writePlain(target, "old");
        writePlain(taken, "someone else's");
        SaveFileFaults faults;
        faults.named = named;
        faults.firstName = ".sumwright-save-Taken1";
        sw::platform::setSaveFileFaults(faults);
        SaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
        EXPECT_EQ(readAll(taken), "someone else's");
        EXPECT_EQ(readAll(target), "new");
        EXPECT_EQ(entries(dir.path()),
                  (QStringList{QStringLiteral(".sumwright-save-Taken1"), QStringLiteral("tasks.dat")}));
        ASSERT_TRUE(QFile::remove(taken));
    }
}

// Makes fsync and fdatasync fail with `error` in this process from now on;
// false where the system offers no such filter.
bool failSyncCalls(int error)
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The new file reaches the disk before it takes the old one's place: where
// the system's flush fails, the save fails and the old file stays. The flush
// fails by a system call filter in a child process, not by the seam.
TEST_F(SaveFileTest, AFailedFlushOfTheNewFileKeepsTheOldOne)
{
    const QString target = path(QStringLiteral("settings.dat"));
    writePlain(target, "old");
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!failSyncCalls(EIO))
                ::_exit(2);
            const auto file = openInChild(target, named);
            file->write("new");
            if (file->commit())
                ::_exit(1);
            ::_exit(file->systemError() == EIO ? 0 : 4);
        }
        int status = 0;
        ASSERT_TRUE(sw::test::waitForChild(child, &status, 30000)) << "the saving child did not end within 30 s";
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "no system call filter here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved without a flush; 3: not opened; 4: another error";
        EXPECT_EQ(readAll(target), "old");
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("settings.dat")});
    }
}

// ---- temporaries of killed runs ---------------------------------------------------

// Starts a child that saves `target` and is killed while it writes; returns
// once the child is gone.
void killWhileWriting(const QString &target, bool named)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        const auto file = openInChild(target, named);
        file->write(QByteArray(300000, 'k')); // beyond the buffer: on disk
        const char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t got = sw::test::readWithin(ready[0], &byte, 1, 30000);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_TRUE(sw::test::waitForChild(child, &status, 30000)) << "the killed writer was not reaped within 30 s";
    ASSERT_EQ(got, 1) << "the writing child did not say within 30 s that its bytes are on disk";
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(SaveFileTest, KilledWriterLeavesNoFileWhereUnnamedTemporariesWork)
{
    const QString target = path(QStringLiteral("checksum.md5"));
    writePlain(target, "old");
    killWhileWriting(target, false);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("checksum.md5")});
    EXPECT_EQ(readAll(target), "old");
}

TEST_F(SaveFileTest, KilledWritersTemporaryIsHiddenOursAndRemovedWhenStale)
{
    const QString target = path(QStringLiteral("checksum.md5"));
    writePlain(target, "old");
    killWhileWriting(target, true);
    const QStringList left = temporaries(dir.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QLatin1Char('.')));
    EXPECT_EQ(readAll(target), "old");

    // A fresh one may belong to a writer that is just starting: it stays.
    {
        SaveFile file(path(QStringLiteral("other.md5")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(temporaries(dir.path()), left);

    // Once it is old and nobody holds it, the next save in the folder removes it.
    makeOld(path(left.first()));
    {
        SaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
    EXPECT_EQ(readAll(target), "new");
}

TEST_F(SaveFileTest, LiveWritersTemporaryIsNotRemoved)
{
    SaveFileFaults faults;
    faults.named = true;
    sw::platform::setSaveFileFaults(faults);
    SaveFile live(path(QStringLiteral("a.md5")));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("still writing");
    const QStringList held = temporaries(dir.path());
    ASSERT_EQ(held.size(), 1);
    makeOld(path(held.first()));

    EXPECT_EQ(sw::platform::removeStaleSaveFiles(QFile::encodeName(dir.path())), 0);
    EXPECT_EQ(temporaries(dir.path()), held);
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(readAll(path(QStringLiteral("a.md5"))), "still writing");
}

TEST_F(SaveFileTest, OnlyOurPatternIsRecognised)
{
    const struct
    {
        const char *name;
        bool ours;
    } cases[] = {
        {".sumwright-save-Ab3xY9", true},   {".sumwright-save-Ab3xY", false}, {".sumwright-save-Ab3xY9z", false},
        {"sumwright-save-Ab3xY9", false},   {".sumwright-save-Ab3-Y9", false}, {"checksum.md5.Ab3xY9", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sw::platform::isSaveFileTemporary(c.name, std::strlen(c.name)), c.ours) << c.name;
        // Old, no writer: removed exactly when the name is ours and the file
        // carries the mark a save file puts on its temporaries. A user's own
        // file of that name, however old, stays.
        for (const bool marked : {true, false}) {
            const QString file = path(QString::fromLatin1(c.name));
            writePlain(file, "x");
            if (marked) {
                const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
                ASSERT_GE(fd, 0);
                ASSERT_TRUE(sw::platform::markSaveFileTemporary(fd)) << std::strerror(errno);
                ::close(fd);
            }
            makeOld(file);
            sw::platform::removeStaleSaveFiles(QFile::encodeName(dir.path()));
            EXPECT_EQ(QFile::exists(file), !(c.ours && marked)) << c.name << (marked ? " marked" : " unmarked");
            QFile::remove(file);
        }
    }
}

// A user's file that only looks like our temporary survives a save in its
// folder, and so does its content.
TEST_F(SaveFileTest, AUsersFileOfOurNameIsNeverRemoved)
{
    const QString own = path(QStringLiteral(".sumwright-save-Ab3xY9"));
    writePlain(own, "mine");
    makeOld(own);
    SaveFile file(path(QStringLiteral("checksum.md5")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readAll(own), "mine");
}

// A kill right after the finished temporary got its name and before the
// rename leaves one hidden, marked copy; a later save removes it once stale.
TEST_F(SaveFileTest, KillBetweenNamingAndRenameLeavesOneMarkedCopy)
{
    const QString target = path(QStringLiteral("checksum.md5"));
    writePlain(target, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sw::platform::setSaveFileHookForTests([](sw::platform::SaveFileMoment moment, const QByteArray &) {
            if (moment == sw::platform::SaveFileMoment::BeforeRename)
                ::raise(SIGKILL);
        });
        SaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            ::_exit(3);
        file.write("complete");
        file.commit();
        ::_exit(4);
    }
    int status = 0;
    ASSERT_TRUE(sw::test::waitForChild(child, &status, 30000)) << "the child killed before its rename did not end within 30 s";
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList left = temporaries(dir.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(entries(dir.path()), (QStringList{left.first(), QStringLiteral("checksum.md5")}));

    makeOld(path(left.first()));
    EXPECT_EQ(sw::platform::removeStaleSaveFiles(QFile::encodeName(dir.path())), 1);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

// ---- the folder is opened once -------------------------------------------------

// The target's folder is moved away and a link to another folder put in its
// place while the file is written: nothing reaches the link's target, the
// moved folder keeps its old file, and the save says it failed.
TEST_F(SaveFileTest, AFolderSwappedForALinkDoesNotRedirectTheFile)
{
    const QString folder = path(QStringLiteral("hashed"));
    const QString moved = path(QStringLiteral("moved"));
    const QString victim = path(QStringLiteral("victim"));
    const struct
    {
        const char *name;
        bool openedBefore; // the folder was opened by the caller (when checked)
        sw::platform::SaveFileMoment moment;
    } table[] = {
        {"by name, while writing", false, sw::platform::SaveFileMoment::Opened},
        {"by name, before the rename", false, sw::platform::SaveFileMoment::BeforeRename},
        {"opened when checked, before the save opens", true, sw::platform::SaveFileMoment::Opened},
        {"opened when checked, before the rename", true, sw::platform::SaveFileMoment::BeforeRename},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(victim));
        writePlain(folder + QStringLiteral("/checksum.md5"), "checked folder's");
        writePlain(victim + QStringLiteral("/checksum.md5"), "victim's");
        const auto swap = [&] {
            ASSERT_TRUE(QDir().rename(folder, moved));
            ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(folder).constData()), 0);
        };
        std::shared_ptr<sw::platform::SaveFolder> opened;
        if (row.openedBefore) {
            opened = sw::platform::SaveFolder::open(QFile::encodeName(folder));
            ASSERT_TRUE(opened);
            ASSERT_TRUE(opened->canCreateFiles());
        }
        sw::platform::setSaveFileHookForTests([&](sw::platform::SaveFileMoment moment, const QByteArray &) {
            if (moment == row.moment)
                swap();
        });
        {
            std::unique_ptr<SaveFile> file =
                opened ? std::make_unique<SaveFile>(opened, QByteArrayLiteral("checksum.md5"))
                       : std::make_unique<SaveFile>(folder + QStringLiteral("/checksum.md5"));
            ASSERT_TRUE(file->open(QIODevice::WriteOnly));
            file->write(QByteArray(200000, 'n'));
            EXPECT_FALSE(file->commit());
            EXPECT_TRUE(file->errorString().contains(QStringLiteral("ersetzt"))) << file->errorString().toStdString();
        }
        sw::platform::setSaveFileHookForTests(nullptr);
        EXPECT_EQ(readAll(victim + QStringLiteral("/checksum.md5")), "victim's");
        EXPECT_EQ(entries(victim), QStringList{QStringLiteral("checksum.md5")});
        EXPECT_EQ(readAll(moved + QStringLiteral("/checksum.md5")), "checked folder's");
        EXPECT_EQ(entries(moved), QStringList{QStringLiteral("checksum.md5")});
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir(moved).removeRecursively());
        ASSERT_TRUE(QDir(victim).removeRecursively());
    }
}

// A save into a folder opened before writes there and flushes; the folder's
// probe leaves nothing behind.
TEST_F(SaveFileTest, SaveIntoAnOpenedFolder)
{
    auto folder = sw::platform::SaveFolder::open(QFile::encodeName(dir.path()));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->canCreateFiles());
    EXPECT_TRUE(entries(dir.path()).isEmpty());
    SaveFile file(folder, QByteArrayLiteral("list.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("rows");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readAll(path(QStringLiteral("list.dat"))), "rows");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("list.dat")});
    // The finished file keeps no mark of a temporary.
    char value[8];
    EXPECT_LT(::getxattr(QFile::encodeName(path(QStringLiteral("list.dat"))).constData(), "user.sumwright.save", value,
                         sizeof(value)),
              0);
}

} // namespace

namespace {

// Another user's link put in place of a folder on the way to the target in
// the moment between the look at that folder and its open: the open does not
// follow it, nothing reaches the folder it leads to, and the save says it
// failed. As root the link belongs to another user; the seam row stands the
// running user in for another one (an ordinary user's run of it).
TEST_F(SaveFileTest, ALinkPutInAFoldersPlaceAfterItsLookIsNotFollowed)
{
    const uid_t self = ::geteuid();
    const struct
    {
        const char *name;
        bool byRoot; // the link given to another user with lchown
    } table[] = {
        {"another user's link", true},
        {"a link of the user the seam stands in for another one", false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        if (row.byRoot && self != 0) {
            std::printf("skipped without root: %s\n", row.name);
            continue;
        }
        const QString shared = path(QStringLiteral("shared"));
        const QString out = shared + QStringLiteral("/out");
        const QString moved = shared + QStringLiteral("/moved");
        const QString victim = path(QStringLiteral("victim"));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(QDir().mkpath(victim));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        writePlain(victim + QStringLiteral("/list.md5"), "victim's");
        if (!row.byRoot)
            sw::platform::setSaveFileUserForTests(long(self) + 4242);
        int swaps = 0;
        sw::platform::setSaveFileHookForTests([&](sw::platform::SaveFileMoment moment, const QByteArray &named) {
            if (moment != sw::platform::SaveFileMoment::FolderLookedAt || named != QFile::encodeName(out))
                return;
            ++swaps;
            ASSERT_TRUE(QDir().rename(out, moved));
            const QByteArray link = QFile::encodeName(out);
            ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), link.constData()), 0);
            if (row.byRoot) {
                ASSERT_EQ(::lchown(link.constData(), 65534, 65534), 0);
            }
        });
        {
            SaveFile file(out + QStringLiteral("/list.md5"));
            const bool opened = file.open(QIODevice::WriteOnly);
            if (opened) {
                file.write("new");
                EXPECT_FALSE(file.commit()) << "saved through the link";
            }
            EXPECT_FALSE(opened) << "opened through the link";
            EXPECT_FALSE(file.errorString().isEmpty());
        }
        sw::platform::setSaveFileHookForTests(nullptr);
        sw::platform::setSaveFileUserForTests(-1);
        EXPECT_EQ(swaps, 1) << "the moment after the folder's look was reached";
        EXPECT_EQ(readAll(victim + QStringLiteral("/list.md5")), "victim's");
        EXPECT_EQ(entries(victim), QStringList{QStringLiteral("list.md5")});
        EXPECT_TRUE(entries(moved).isEmpty());
        ASSERT_TRUE(QDir(shared).removeRecursively());
        ASSERT_TRUE(QDir(victim).removeRecursively());
    }
    // Run as root, the test runs once more as an ordinary user.
    sw::test::ranAsOrdinaryUser();
}

} // namespace

// ---- a file replaced only while it is the version it was read as ----------------

namespace {

sw::platform::FileVersion versionOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const sw::platform::FileVersion version = sw::platform::fileVersionOf(fd);
    if (fd >= 0)
        ::close(fd);
    return version;
}

// Sets the file's access and modification times to `seconds` (nanoseconds 0).
void setTimes(const QString &path, time_t seconds)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// What another program did to the file after it was read is never written
// over: the commit fails with the words it was given and the file stays as
// that program left it. A file nobody touched is replaced.
TEST_F(SaveFileTest, ReplacesOnlyTheVersionItWasToldOf)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> change; // what another program does meanwhile
        QByteArray left; // the file's bytes afterwards
    };
    const QByteArray read = "0123456789abcdef\tread.txt\r\n";
    const QByteArray other = "fedcba9876543210\tread.txt\r\n"; // the same size
    const Case cases[] = {
        {"untouched", [](const QString &) {}, "new"},
        {"appended to", [&](const QString &p) { writePlain(p, read + "more\r\n"); }, read + "more\r\n"},
        // Rewritten in place with as many bytes, its time of change set back.
        {"rewritten with as many bytes, times set back",
         [&](const QString &p) {
             writePlain(p, other);
             setTimes(p, 1000000000);
         },
         other},
        // Another file of the same size and times put in its place.
        {"replaced by another file",
         [&](const QString &p) {
             const QString next = p + QStringLiteral(".next");
             writePlain(next, other);
             setTimes(next, 1000000000);
             ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(p).constData()), 0);
         },
         other},
        {"deleted", [](const QString &p) { ASSERT_TRUE(QFile::remove(p)); }, "<missing>"},
    };
    const QString words = QStringLiteral("Die Datei wurde geändert.");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("list.md5"));
        QFile::remove(target);
        writePlain(target, read);
        setTimes(target, 1000000000);
        const sw::platform::FileVersion version = versionOf(target);
        ASSERT_TRUE(version.known());
        SaveFile file(target);
        file.replaceOnlyVersion(version, words);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("new"), 3);
        c.change(target);
        const bool untouched = QByteArray(c.name) == "untouched";
        EXPECT_EQ(file.commit(), untouched);
        if (!untouched) {
            EXPECT_EQ(file.errorString(), words);
            EXPECT_EQ(file.systemError(), ESTALE);
        }
        EXPECT_EQ(readAll(target), c.left);
        EXPECT_TRUE(temporaries(dir.path()).isEmpty()) << temporaries(dir.path()).join(u' ').toStdString();
    }
}
