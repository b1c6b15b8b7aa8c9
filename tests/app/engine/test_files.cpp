// The folder walk, the file list and the check-file probes.

#include "app/core/textcodec.h"
#include "app/engine/cfiles.h"
#include "app/engine/runthreads.h"
#include "app/engine/virtualfs.h"
#include "platform/errortext.h"
#include "fakes.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>

using namespace enginetest;

namespace {

class FolderWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/tree/");
        for (const char *name : {"a.txt", "B.TXT", "a.txt.bak", "README", "c.doc", "d.DOC", ".hidden.txt", "sub/d.txt",
                                 "sub/deep/e.txt", "sub/.f.txt", ".hdir/g.txt", "x.exe"})
            writeFile(root + QLatin1String(name), QByteArray(name));
        // A link to a regular file counts as that file; a link to a folder is
        // never followed (it would loop); pipes are no files.
        QFile::link(root + QStringLiteral("a.txt"), root + QStringLiteral("link.txt"));
        QFile::link(root, root + QStringLiteral("sub/loop"));
        QFile::link(root + QStringLiteral("gone.txt"), root + QStringLiteral("dangling.txt"));
        mkfifo(QFile::encodeName(root + QStringLiteral("pipe.txt")).constData(), 0600);
        list = dir.path() + QStringLiteral("/list.dat");
        scratch = dir.path() + QStringLiteral("/scratch.dat");
    }

    // The entries of the file list, relative to the tree, and its count line.
    QSet<QString> entries(QString *countLine = nullptr) const
    {
        const QByteArray data = readAll(list);
        const QList<QByteArray> lines = data.split('\n');
        QSet<QString> out;
        for (int i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.isEmpty() && i == lines.size() - 1)
                break;
            EXPECT_TRUE(line.endsWith('\r')) << "line " << i << " does not end in CR LF";
            line.chop(1);
            if (i == 0) {
                if (countLine)
                    *countLine = QString::fromUtf8(line);
                continue;
            }
            QString path = QString::fromUtf8(line);
            if (path.startsWith(root))
                path = path.mid(root.size());
            out.insert(path);
        }
        return out;
    }

    static QSet<QString> set(std::initializer_list<const char *> names)
    {
        QSet<QString> out;
        for (const char *n : names)
            out.insert(QString::fromUtf8(n));
        return out;
    }

    QTemporaryDir dir;
    QString root;
    QString list;
    QString scratch;
};

TEST_F(FolderWalk, TypeFiltersPickTheWalkedFiles)
{
    const auto all = set({"a.txt", "B.TXT", "a.txt.bak", "README", "c.doc", "d.DOC", "x.exe", "link.txt"});
    const auto allSub = all + set({"sub/d.txt", "sub/deep/e.txt"});
    const auto hidden = set({".hidden.txt"});
    const auto hiddenSub = set({"sub/.f.txt", ".hdir/g.txt"});
    const struct
    {
        const char *filter;
        bool subfolders;
        bool hidden;
        QSet<QString> expected;
    } table[] = {
        {"", false, false, all},
        {"*", false, false, all},
        {"*.*", false, false, all},
        {"  *  ", false, false, all},
        {"txt", false, false, set({"a.txt", "B.TXT", "link.txt"})},
        {"*.txt", false, false, set({"a.txt", "B.TXT", "link.txt"})},
        {"readme", false, false, set({"README"})},
        {"txt,doc", false, false, set({"a.txt", "B.TXT", "link.txt", "c.doc", "d.DOC"})},
        {"*.txt;*.doc", false, false, set({"a.txt", "B.TXT", "link.txt", "c.doc", "d.DOC"})},
        {"*.exe, *.doc", false, false, set({"x.exe", "c.doc", "d.DOC"})},
        {"bak", false, false, set({"a.txt.bak"})},
        {"*", true, false, allSub},
        {"*", false, true, all + hidden},
        {"*", true, true, allSub + hidden + hiddenSub},
        {"txt", true, true,
         set({"a.txt", "B.TXT", "link.txt", "sub/d.txt", "sub/deep/e.txt", ".hidden.txt", "sub/.f.txt",
              ".hdir/g.txt"})},
    };
    for (const auto &row : table) {
        QFile::remove(list);
        cFiles files;
        const qint32 n = files.addFiles(list, root, QString::fromUtf8(row.filter), row.subfolders, row.hidden, false);
        QString countLine;
        const QSet<QString> got = entries(&countLine);
        EXPECT_EQ(got, row.expected) << "filter '" << row.filter << "' sub " << row.subfolders << " hidden "
                                     << row.hidden;
        EXPECT_EQ(n, row.expected.size());
        EXPECT_EQ(countLine, QString::number(n).leftJustified(10, QLatin1Char(' ')));
    }
}

// A socket file at `path` (bound, then closed: the file stays).
bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// What the walk leaves out is named with why: a link to a folder (when
// folders are walked at all), a loop of links and a link to nothing as links
// not followed; a FIFO, a socket, and a link to one or to a device as no
// regular file, never opened. An entry of a type the filter does not take is
// not named; marking an exception records nothing.
TEST_F(FolderWalk, WhatTheWalkLeavesOutIsNamedWithWhy)
{
    ASSERT_TRUE(QFile::link(root + QStringLiteral("loopB"), root + QStringLiteral("loopA")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("loopA"), root + QStringLiteral("loopB")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("pipe.txt"), root + QStringLiteral("pipelink.txt")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), root + QStringLiteral("null.txt")));
    ASSERT_TRUE(makeSocket(root + QStringLiteral("sock.txt")));
    // A link whose target runs through a file leads nowhere too.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("a.txt/below.txt"), root + QStringLiteral("through.txt")));
    // A link to a block device: a node made beside the tree (as root), else
    // one of the system's.
    QString block = dir.path() + QStringLiteral("/disk");
    if (::mknod(QFile::encodeName(block).constData(), S_IFBLK | 0600, makedev(7, 0)) != 0) {
        block.clear();
        for (const QFileInfo &node : QDir(QStringLiteral("/dev")).entryInfoList(QDir::System)) {
            struct stat st;
            if (::stat(QFile::encodeName(node.filePath()).constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
                block = node.filePath();
                break;
            }
        }
    }
    if (!block.isEmpty())
        ASSERT_TRUE(QFile::link(block, root + QStringLiteral("disklink.txt")));
    else
        std::printf("note: no block device to link to here; that row is left out\n");
    const QString folderLink = QStringLiteral("L Verknüpfung zu einem Verzeichnis; sie wird nicht verfolgt");
    const QString loop = QStringLiteral("L Schleife aus Verknüpfungen");
    std::map<QString, QString> flat = {
        {QStringLiteral("loopA"), loop},
        {QStringLiteral("loopB"), loop},
        {QStringLiteral("dangling.txt"), QStringLiteral("L Verknüpfung ohne Ziel")},
        {QStringLiteral("pipe.txt"), QStringLiteral("F FIFO")},
        {QStringLiteral("pipelink.txt"), QStringLiteral("F FIFO")},
        {QStringLiteral("sock.txt"), QStringLiteral("F Socket")},
        {QStringLiteral("null.txt"), QStringLiteral("F Gerät")},
        {QStringLiteral("through.txt"), QStringLiteral("L Verknüpfung ohne Ziel")},
    };
    if (!block.isEmpty())
        flat[QStringLiteral("disklink.txt")] = QStringLiteral("F Gerät");
    std::map<QString, QString> deep = flat;
    deep[QStringLiteral("sub/loop")] = folderLink;
    const struct
    {
        bool subfolders;
        const char *filter;
        bool mark;
        std::map<QString, QString> expected;
    } table[] = {
        {true, "*", false, deep},
        {false, "*", false, flat},
        {true, "doc", false, {{QStringLiteral("sub/loop"), folderLink}, {QStringLiteral("loopA"), loop},
                              {QStringLiteral("loopB"), loop}}},
        {true, "*", true, {}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(testing::Message() << row.subfolders << " " << row.filter << " " << row.mark);
        const OpenWatch pipe(root + QStringLiteral("pipe.txt"));
        ASSERT_TRUE(pipe.watching());
        cFiles files;
        QFile::remove(list);
        files.addFiles(list, root, QString::fromUtf8(row.filter), row.subfolders, true, false);
        if (row.mark) {
            files.takeSkipped();
            files.addFiles(list, root, QString::fromUtf8(row.filter), row.subfolders, true, true);
        }
        std::map<QString, QString> named;
        for (const SkippedEntry &entry : files.takeSkipped())
            named[entry.path.mid(root.size())] =
                QLatin1String(entry.reason == SkippedEntry::LinkNotFollowed ? "L " : "F ") + entry.detail;
        EXPECT_EQ(named, row.expected);
        EXPECT_FALSE(pipe.opened());
        // None of them is listed.
        for (const auto &[path, why] : flat)
            EXPECT_FALSE(entries().contains(path)) << path.toStdString();
    }
}

// Why a file could not be hashed is found without opening it: what it is
// when it is no regular file, else the system's reason for its name.
TEST_F(FolderWalk, WhyAFileCannotBeHashedIsFoundWithoutOpeningIt)
{
    ASSERT_TRUE(makeSocket(root + QStringLiteral("sock.txt")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root + QStringLiteral("zero.txt")));
    QString tooLong = root;
    while (QFile::encodeName(tooLong).size() < 4109)
        tooLong += QStringLiteral("long/");
    const struct
    {
        QString path;
        const char *reason;
    } table[] = {
        {root + QStringLiteral("a.txt"), ""},
        {root + QStringLiteral("pipe.txt"), "FIFO"},
        {root + QStringLiteral("sock.txt"), "Socket"},
        {root + QStringLiteral("zero.txt"), "Gerät"},
        {QStringLiteral("/dev/urandom"), "Gerät"},
        {root + QStringLiteral("sub"), "ist ein Verzeichnis"},
        {root + QStringLiteral("gone.txt"), "nicht vorhanden"},
        {root + QStringLiteral("a.txt/below.txt"), "nicht vorhanden"},
        {tooLong.left(tooLong.size() - 1), "Name zu lang"},
    };
    const OpenWatch pipe(root + QStringLiteral("pipe.txt"));
    ASSERT_TRUE(pipe.watching());
    for (const auto &row : table)
        EXPECT_EQ(cFiles::unreadableReason(row.path).toStdString(), row.reason) << row.path.left(80).toStdString();
    EXPECT_FALSE(pipe.opened());
}

TEST_F(FolderWalk, CountLineAcrossLocations)
{
    cFiles files;
    // A first location without a match leaves "0" and nine blanks.
    EXPECT_EQ(files.addFiles(list, root, QStringLiteral("zip"), true, true, false), 0);
    EXPECT_EQ(readAll(list), QByteArray("0         \r\n"));
    // A file location is listed as given, even hidden and against the filter.
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral(".hidden.txt"), QStringLiteral("doc"), false, false, false),
              1);
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral("sub"), QStringLiteral("*"), false, false, false), 2);
    // Overlapping locations list shared files twice.
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral("sub/"), QStringLiteral("*"), false, false, false), 3);
    // Nothing there: the count line is written back unchanged.
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral("nothing"), QStringLiteral("*"), false, false, false), 3);
    QString countLine;
    entries(&countLine);
    EXPECT_EQ(countLine, QStringLiteral("3         "));
    EXPECT_TRUE(readAll(list).startsWith("3         \r\n" + (root + QStringLiteral(".hidden.txt\r\n")).toUtf8()));
}

TEST_F(FolderWalk, TheFileLeftOutIsNeitherListedNorCounted)
{
    // A run's own output is left out of its walk: only that path, in the
    // form the list would hold it (a name with a line break encoded).
    const QString broken = root + QStringLiteral("sub/two\nlines.txt");
    writeFile(broken, "x");
    struct Row
    {
        QString location;
        bool subfolders;
        QString leaveOut;
        qint32 count;
        QSet<QString> absent;
    };
    const Row rows[] = {
        {root, false, root + QStringLiteral("a.txt"), 7, set({"a.txt"})},
        // The same name in a subfolder is another file.
        {root, true, root + QStringLiteral("sub/d.txt"), 10, set({"sub/d.txt"})},
        {root, true, broken, 10, set({"sub/two\nlines.txt"})},
        {root + QStringLiteral("a.txt"), false, root + QStringLiteral("a.txt"), 0, set({"a.txt"})},
        // A file not in the walk changes nothing.
        {root, true, dir.path() + QStringLiteral("/a.txt"), 11, {}},
    };
    for (const Row &row : rows) {
        QFile::remove(list);
        cFiles files;
        EXPECT_EQ(files.addFiles(list, row.location, QStringLiteral("*"), row.subfolders, false, false, row.leaveOut),
                  row.count)
            << row.leaveOut.toStdString();
        EXPECT_EQ(entries().size(), row.count) << row.leaveOut.toStdString();
        const QByteArray data = readAll(list);
        for (const QString &name : row.absent)
            EXPECT_FALSE(data.contains("\n" + QFile::encodeName(cFiles::listLine(root + name)) + "\r"))
                << name.toStdString();
        QFile::remove(list);
        const qint32 all = files.addFiles(list, row.location, QStringLiteral("*"), row.subfolders, false, false);
        EXPECT_EQ(all, row.count + qint32(row.absent.size())) << row.leaveOut.toStdString();
    }
}

TEST_F(FolderWalk, PlaceholderNameStandsForItsFolder)
{
    sw::test::FakeSpecialFolders folders;
    folders.set(sw::platform::SpecialFolders::Documents, root + QStringLiteral("sub"));
    cFiles files;
    EXPECT_EQ(files.addFiles(list, QStringLiteral("{MyDocs}"), QStringLiteral("*"), false, false, false), 1);
    EXPECT_EQ(entries(), set({"sub/d.txt"}));
    // Only the whole name is a placeholder.
    EXPECT_EQ(files.addFiles(list, QStringLiteral("{mydocs}/deep"), QStringLiteral("*"), false, false, false), 1);
}

TEST_F(FolderWalk, ExceptionsMarkExactlyTheirFiles)
{
    cFiles files;
    const QString a = root + QStringLiteral("a.txt");
    writeFile(root + QStringLiteral("a.txt.old"), "old");
    ASSERT_EQ(files.addFiles(list, root, QStringLiteral("*"), true, false, false), 11);
    ASSERT_EQ(files.addFiles(list, root + QStringLiteral("sub"), QStringLiteral("*"), false, false, false), 12);
    const qint64 size = readAll(list).size();

    // Another letter case names another file: nothing is marked.
    writeFile(root + QStringLiteral("A.TXT"), "upper");
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral("A.TXT"), QString(), false, false, true), 0);
    // The exact file only, never a path that merely begins like it.
    EXPECT_EQ(files.addFiles(list, a, QString(), false, false, true), 1);
    // A folder exception with its own filter; a file listed twice is marked twice.
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral("sub"), QStringLiteral("txt"), true, false, true), 3);

    const QByteArray data = readAll(list);
    EXPECT_EQ(data.size(), size) << "marking keeps every line's length";
    EXPECT_TRUE(data.contains(">" + a.mid(1).toUtf8() + "\r\n"));
    EXPECT_TRUE(data.contains((a + QStringLiteral(".old\r\n")).toUtf8()));
    EXPECT_TRUE(data.contains((a + QStringLiteral(".bak\r\n")).toUtf8()));

    EXPECT_EQ(files.clearFile(list, scratch), 8);
    const auto left = entries();
    EXPECT_FALSE(left.contains(QStringLiteral("a.txt")));
    EXPECT_FALSE(left.contains(QStringLiteral("sub/d.txt")));
    EXPECT_FALSE(left.contains(QStringLiteral("sub/deep/e.txt")));
    EXPECT_TRUE(left.contains(QStringLiteral("a.txt.old")));
    EXPECT_TRUE(left.contains(QStringLiteral("link.txt")));
    EXPECT_FALSE(QFile::exists(scratch));
}

TEST_F(FolderWalk, FindInFileMatchesWholeLines)
{
    cFiles files;
    writeFile(list, "2         \r\n/x/a.txt.old\r\n/x/a.txt\r\n/x/a.txt\r\n");
    EXPECT_FALSE(files.findInFile(list, QStringLiteral("/x/a"), 10240, false, QStringLiteral(">")));
    EXPECT_TRUE(files.findInFile(list, QStringLiteral("/x/a.txt"), 10240, true, QStringLiteral(">")));
    EXPECT_EQ(readAll(list), QByteArray("2         \r\n/x/a.txt.old\r\n>x/a.txt\r\n/x/a.txt\r\n"));
    EXPECT_TRUE(files.findInFile(list, QStringLiteral("/x/a.txt"), 10240, true, QStringLiteral(">")));
    EXPECT_FALSE(files.findInFile(list, QStringLiteral("/x/a.txt"), 10240, true, QStringLiteral(">")));
    EXPECT_TRUE(files.findInFile(list, QStringLiteral(">x/a.txt"), 10240, false, QString()));

    // The index follows a file that changed behind its back.
    writeFile(list, "1         \r\n/y/b.txt\r\n");
    EXPECT_FALSE(files.findInFile(list, QStringLiteral("/x/a.txt.old"), 10240, false, QString()));
    EXPECT_TRUE(files.findInFile(list, QStringLiteral("/y/b.txt"), 10240, false, QString()));

    // A missing file is created empty and holds nothing.
    const QString missing = dir.filePath(QStringLiteral("new.dat"));
    EXPECT_FALSE(files.findInFile(missing, QStringLiteral("/x"), 10240, true, QStringLiteral(">")));
    EXPECT_TRUE(QFile::exists(missing));
}

TEST_F(FolderWalk, ClearFileWithoutMarksKeepsTheLines)
{
    cFiles files;
    writeFile(list, "7         \r\n/a\r\n/b c\r\n");
    EXPECT_EQ(files.clearFile(list, scratch), 2);
    EXPECT_EQ(readAll(list), QByteArray("2         \r\n/a\r\n/b c\r\n"));
}

TEST_F(FolderWalk, NamesWithLineBreaksAreListedEncoded)
{
    const QString odd = root + QStringLiteral("odd\nname.txt");
    writeFile(odd, "x");
    cFiles files;
    ASSERT_EQ(files.addFiles(list, root, QStringLiteral("txt"), false, false, false), 4);
    const QByteArray data = readAll(list);
    EXPECT_EQ(data.count('\n'), 5) << "a name may not break a line of the list";
    bool listable = true;
    EXPECT_EQ(cFiles::pathOfListLine(cFiles::listLine(odd), &listable), odd);
    EXPECT_FALSE(listable);
    EXPECT_EQ(cFiles::pathOfListLine(root, &listable), root);
    EXPECT_TRUE(listable);
    // An exception still finds it.
    EXPECT_EQ(files.addFiles(list, odd, QString(), false, false, true), 1);
}

TEST_F(FolderWalk, FoldersWithLineBreaksListTheirFilesEncoded)
{
    const QString odd = root + QStringLiteral("odd\rdir/deep/x.txt");
    writeFile(odd, "x");
    cFiles files;
    ASSERT_EQ(files.addFiles(list, root + QStringLiteral("odd\rdir"), QStringLiteral("*"), true, false, false), 1);
    const QByteArray data = readAll(list);
    EXPECT_EQ(data.count('\n'), 2);
    EXPECT_EQ(data.count('\r'), 2);
    const QByteArray line = data.mid(data.indexOf('\n') + 1).chopped(2);
    EXPECT_EQ(line, cFiles::listLine(odd).toUtf8());
    EXPECT_EQ(cFiles::pathOfListLine(QString::fromUtf8(line)), odd);
}

// A folder on a virtual file system is not entered, neither below the root
// nor as the root itself; the rest of the walk goes on.
TEST_F(FolderWalk, VirtualFileSystemsAreNotEntered)
{
    cFiles files;
    {
        VirtualFolder proc(root + QStringLiteral("sub"));
        EXPECT_EQ(files.addFiles(list, root, QStringLiteral("*"), true, true, false), 10);
        EXPECT_EQ(entries(), set({"a.txt", "B.TXT", "a.txt.bak", "README", "c.doc", "d.DOC", "x.exe", "link.txt",
                                  ".hidden.txt", ".hdir/g.txt"}));
        QFile::remove(list);
        EXPECT_EQ(files.addFiles(list, root + QStringLiteral("sub/deep"), QStringLiteral("*"), true, true, false), 0);
        EXPECT_EQ(readAll(list), QByteArray("0         \r\n"));
    }
    QFile::remove(list);
    EXPECT_EQ(files.addFiles(list, root + QStringLiteral("sub"), QStringLiteral("*"), true, true, false), 3);

    if (!procMounted())
        GTEST_SKIP() << "no process file system here";
    QFile::remove(list);
    EXPECT_EQ(files.addFiles(list, QStringLiteral("/proc/self"), QStringLiteral("*"), true, true, false), 0);
}

TEST_F(FolderWalk, CancelStopsTheWalk)
{
    cFiles files;
    QThread::msleep(30); // the walk's first yield is due
    QTimer::singleShot(0, [&] { files.setCancel(true); });
    EXPECT_EQ(files.addFiles(list, root, QStringLiteral("*"), true, true, false), 0);
    EXPECT_EQ(readAll(list), QByteArray("0         \r\n"));
    // The next operation clears the request.
    EXPECT_EQ(files.addFiles(list, root, QStringLiteral("exe"), true, true, false), 1);
}

TEST_F(FolderWalk, ProbeTellsCheckFilesFromOtherFiles)
{
    cFiles files;
    const QString hex(32, QLatin1Char('a'));
    const struct
    {
        const char *name;
        QByteArray data;
        bool good;
        const char *last;
        const char *root;
        qint32 lines;
    } table[] = {
        {"plain", "; head\r\n\r\n" + hex.toLatin1() + "\tf.txt\r\n", true, "\tf.txt", "", 3},
        {"blank end", "; head\r\n" + hex.toLatin1() + "\ta\r\n" + hex.toLatin1() + "\tb\r\n  \r\n\r\n", true, "\tb", "",
         5},
        {"no ;", "# head\r\n" + hex.toLatin1() + "\tf\r\n", false, "\tf", "", 2},
        {"short digest", "; head\r\nabc\tf\r\n", false, "abc\tf", "", 2},
        {"single line", "; " + hex.toLatin1() + "\tf\r\n", false, "", "", 1},
        {"empty", "", false, "", "", 0},
        {"no final line end", "; h\r\n" + hex.toLatin1() + "\tlast", true, "\tlast", "", 1},
        {"LF only", "; h\n\n" + hex.toLatin1() + "\tf\n", true, "\tf", "", 3},
        {"root", ";\r\n\r\n  Root=\"/data/\"  \r\n\r\n" + hex.toLatin1() + "\tf\r\n", true, "\tf", "Root=\"/data/\"",
         5},
        {"root after entries", ";\r\n" + hex.toLatin1() + "\tf\r\nroot=\"/x/\"\r\n", false, "root=\"/x/\"", "", 3},
        {"tab before root", ";\r\nx\ty\r\nroot=\"/r/\"\r\n" + hex.toLatin1() + "\tf\r\n", true, "\tf", "root=\"/r/\"",
         4},
    };
    for (const auto &row : table) {
        const QString path = writeFile(dir.filePath(QString::fromUtf8(row.name)), row.data);
        EXPECT_EQ(files.isGoodFile(path), row.good) << row.name;
        qint32 nth = 0;
        const QString last = files.readLastLine(path, true, nth);
        if (QByteArray(row.last).isEmpty()) {
            EXPECT_TRUE(last.isEmpty()) << row.name;
        } else {
            EXPECT_TRUE(last.endsWith(QString::fromUtf8(row.last))) << row.name << ": " << last.toStdString();
        }
        EXPECT_EQ(files.findRootTag(path), QString::fromUtf8(row.root)) << row.name;
        EXPECT_EQ(files.fileLineCount(path, 16384), row.lines) << row.name;
    }
    EXPECT_FALSE(files.isGoodFile(dir.filePath(QStringLiteral("missing"))));
    qint32 nth = 1;
    const QString path = writeFile(dir.filePath(QStringLiteral("three")), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(files.readLastLine(path, true, nth), QStringLiteral("two"));

    // A last line longer than the pieces the file is read back in, with a CR
    // inside it (no part of its text), before blank lines at the end.
    const QByteArray longPath(200 * 1024, 'z');
    const QString longFile = writeFile(dir.filePath(QStringLiteral("long")),
                                       "; h\r\n" + hex.toLatin1() + "\t" + longPath + "\ry\r\n\r\n  \r\n");
    nth = 0;
    EXPECT_EQ(files.readLastLine(longFile, true, nth),
              hex + QLatin1Char('\t') + QString::fromLatin1(longPath) + QLatin1Char('y'));
    EXPECT_TRUE(files.isGoodFile(longFile));
}

TEST_F(FolderWalk, FolderOfAPathIsItsParentOrItself)
{
    cFiles files;
    const struct
    {
        QString in;
        QString out;
    } table[] = {
        {QStringLiteral("/a.txt"), QStringLiteral("/")},
        {QStringLiteral("/dir/a.txt"), QStringLiteral("/dir")},
        {QStringLiteral("/x/y/z"), QStringLiteral("/x/y")},
        {QStringLiteral("a.txt"), QString()},
        {root, root},
        {root + QStringLiteral("sub"), root + QStringLiteral("sub")},
    };
    for (const auto &row : table)
        EXPECT_EQ(files.getPath(row.in), row.out) << row.in.toStdString();

    EXPECT_TRUE(files.getTmpPath().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(files.getTmpPath()).isDir());
    EXPECT_TRUE(files.canSaveInFolder(root));
    EXPECT_TRUE(files.canSaveInFolder(root + QStringLiteral("sub")));
    EXPECT_FALSE(files.canSaveInFolder(root + QStringLiteral("nowhere")));
    EXPECT_EQ(QDir(root).entryList(QStringList{QStringLiteral("~sdfjd*")}, QDir::Files | QDir::Hidden).size(), 0);

    EXPECT_TRUE(files.fileExists(root + QStringLiteral("a.txt")));
    EXPECT_FALSE(files.fileExists(root + QStringLiteral("sub")));
    EXPECT_TRUE(files.dirExists(root + QStringLiteral("sub")));
    EXPECT_FALSE(files.dirExists(root + QStringLiteral("a.txt")));
    files.killFile(root + QStringLiteral("a.txt"));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("a.txt")));
    files.killFile(root + QStringLiteral("a.txt")); // nothing there: no error
}

// --- The walk on several threads gives what a walk on one thread gives ---

// A file (with the folders on its way) named by the bytes of its path.
void putFile(const QByteArray &path)
{
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, path.constData(), size_t(path.size()));
        ::close(fd);
    }
}

// A tree whose list has many places where an order fault shows: 200 sibling
// folders with files before, between and after them (in the system's
// order), a few with folders inside, empty folders, a chain forty folders
// deep, hidden files and folders, links to a file and to a folder, a link
// to nothing, a loop of links, FIFOs (also beside subfolders), names with
// line breaks and names that are no UTF-8.
void buildTrickyTree(const QByteArray &root)
{
    for (int i = 0; i < 200; ++i) {
        const QByteArray folder = root + QByteArray("d") + QByteArray::number(i).rightJustified(3, '0') + '/';
        putFile(root + "top" + QByteArray::number(i) + ".txt");
        for (int f = 0; f < 20; ++f)
            putFile(folder + "f" + QByteArray::number(f) + (f % 3 ? ".txt" : ".dat"));
        if (i % 10 == 0) {
            for (int f = 0; f < 5; ++f)
                putFile(folder + "inner/g" + QByteArray::number(f) + ".txt");
            ::mkdir((folder + "empty").constData(), 0755);
            ::mkdir((folder + "inner/empty").constData(), 0755);
        }
    }
    QByteArray deep = root + "deep/";
    for (int level = 0; level < 40; ++level) {
        putFile(deep + "x.txt");
        putFile(deep + "y.dat");
        if (level % 7 == 0)
            putFile(deep + "side/s.txt");
        if (level % 5 == 0)
            ::symlink((deep + "none").constData(), (deep + "dl.txt").constData());
        deep += "l" + QByteArray::number(level) + '/';
    }
    ::mkdir((root + "emptyTop").constData(), 0755);
    putFile(root + ".hid.txt");
    putFile(root + ".hdir/h.txt");
    putFile(root + "d005/.inner.txt");
    ::symlink((root + "top0.txt").constData(), (root + "d003/lf.txt").constData());
    ::symlink((root + "d001").constData(), (root + "d002/ld").constData());
    ::symlink((root + "gone.txt").constData(), (root + "d004/dang.txt").constData());
    ::symlink((root + "d006/loopB").constData(), (root + "d006/loopA").constData());
    ::symlink((root + "d006/loopA").constData(), (root + "d006/loopB").constData());
    ::mkfifo((root + "d009/p.txt").constData(), 0600);
    // Left-out entries beside subfolders.
    ::mkfifo((root + "rootpipe.txt").constData(), 0600);
    ::symlink((root + "none").constData(), (root + "rootdangling.txt").constData());
    ::mkfifo((root + "d020/p.txt").constData(), 0600);
    ::symlink((root + "d020").constData(), (root + "d030/ld").constData());
    putFile(root + "d007/two\nlines.txt");
    putFile(root + "odd\rdir/z.txt");
    putFile(root + "d008/bad\xff.txt");
    putFile(root + "bad\xfe/q.txt");
}

// What the walk is to give, found by a plain recursive walk on one thread.
struct Listing
{
    QByteArray lines;
    qint32 count = 0;
    QList<SkippedEntry> skipped;
};

struct WalkOptions
{
    QString filter; // "*" or one type
    bool subfolders;
    bool hidden;
    QByteArray unreadable; // a folder the probe refuses ("" for none), ending with "/"
    QByteArray leaveOut; // a file not listed ("" for none)
};

void referenceWalk(const QByteArray &folder, const WalkOptions &o, Listing &out)
{
    const auto name = [](const QByteArray &path) { return decodeFileName(path); };
    DIR *dir = folder == o.unreadable ? nullptr : ::opendir(folder.constData());
    if (!dir) {
        out.skipped.append(
            {SkippedEntry::FolderUnreadable, name(folder.chopped(1)), QStringLiteral("Zugriff verweigert")});
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName == "." || entryName == ".." || (entryName.startsWith('.') && !o.hidden))
            continue;
        const QByteArray path = folder + entryName;
        struct stat own;
        struct stat target;
        ::lstat(path.constData(), &own);
        if (S_ISDIR(own.st_mode)) {
            if (o.subfolders)
                referenceWalk(path + '/', o, out);
            continue;
        }
        const bool link = S_ISLNK(own.st_mode);
        const int error = ::stat(path.constData(), &target) == 0 ? 0 : errno;
        if (link && error == ELOOP) {
            out.skipped.append(
                {SkippedEntry::LinkNotFollowed, name(path), QStringLiteral("Schleife aus Verknüpfungen")});
            continue;
        }
        if (link && error == 0 && S_ISDIR(target.st_mode)) {
            if (o.subfolders)
                out.skipped.append({SkippedEntry::LinkNotFollowed, name(path),
                                    QStringLiteral("Verknüpfung zu einem Verzeichnis; sie wird nicht verfolgt")});
            continue;
        }
        const qsizetype dot = entryName.lastIndexOf('.');
        if (o.filter != QLatin1String("*")
            && (dot < 0 || entryName.mid(dot + 1).toUpper() != o.filter.toUpper().toUtf8()))
            continue;
        if (link && error != 0) {
            out.skipped.append({SkippedEntry::LinkNotFollowed, name(path), QStringLiteral("Verknüpfung ohne Ziel")});
            continue;
        }
        if (S_ISFIFO(target.st_mode)) {
            out.skipped.append({SkippedEntry::FileUnreadable, name(path), QStringLiteral("FIFO")});
            continue;
        }
        if (path == o.leaveOut)
            continue;
        if (path.contains('\r') || path.contains('\n'))
            out.lines += '\0' + path.toPercentEncoding();
        else
            out.lines += path;
        out.lines += "\r\n";
        ++out.count;
    }
    ::closedir(dir);
}

// Compares the left-out entries with their reasons' words, in order.
std::vector<std::string> described(const QList<SkippedEntry> &entries)
{
    std::vector<std::string> out;
    for (const SkippedEntry &entry : entries)
        out.push_back(std::to_string(int(entry.reason)) + " " + entry.path.toStdString() + " ("
                      + entry.detail.toStdString() + ")");
    return out;
}

// The walk reads folders on several threads; its list (every byte, in
// order), its count and the entries it leaves out (in order, with why) are
// what a plain walk on one thread gives, whatever the options.
TEST_F(FolderWalk, TheListIsTheOneAWalkOnOneThreadGives)
{
    const QByteArray tree = QFile::encodeName(dir.path()) + "/tricky/";
    buildTrickyTree(tree);
    const struct
    {
        const char *name;
        WalkOptions options;
    } table[] = {
        {"everything", {QStringLiteral("*"), true, true, {}, {}}},
        {"no hidden, a folder refused", {QStringLiteral("*"), true, false, tree + "d010/", {}}},
        {"a type, a deep folder refused, a file left out",
         {QStringLiteral("txt"), true, true, tree + "deep/l0/l1/l2/", tree + "d100/f7.txt"}},
        {"a refused folder inside", {QStringLiteral("*"), true, true, tree + "d020/inner/", {}}},
        {"no subfolders", {QStringLiteral("*"), false, true, {}, {}}},
    };
    std::mutex threadsMutex;
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        Listing expected;
        referenceWalk(tree, row.options, expected);
        ASSERT_GT(expected.count, row.options.subfolders ? 2000 : 200);

        QSet<Qt::HANDLE> threads; // the threads besides this one that opened folders
        const Qt::HANDLE self = QThread::currentThreadId();
        cFiles::setUnreadableFolderProbe([&](const QString &path) {
            const std::lock_guard lock(threadsMutex);
            if (QThread::currentThreadId() != self)
                threads.insert(QThread::currentThreadId());
            return encodeFileName(path) == row.options.unreadable;
        });
        // The calling thread waits at the tenth folder it opens until a
        // helper has opened one (at most 10 s): on a busy machine it could
        // read every folder before a helper is given a processor. (The probe
        // of virtual file systems, asked as a folder is opened, holds no lock.)
        const bool helpers = runthreads::processors() >= 4;
        std::atomic<int> selfOpened{0};
        virtualfs::setProbe([&](const QByteArray &) {
            if (helpers && QThread::currentThreadId() == self && ++selfOpened == 10) {
                QDeadlineTimer limit(10000);
                for (;;) {
                    {
                        const std::lock_guard lock(threadsMutex);
                        if (!threads.isEmpty())
                            break;
                    }
                    if (limit.hasExpired())
                        break;
                    QThread::msleep(1);
                }
            }
            return false;
        });
        QFile::remove(list);
        cFiles files;
        const qint32 count = files.addFiles(list, decodeFileName(tree), row.options.filter, row.options.subfolders,
                                            row.options.hidden, false, decodeFileName(row.options.leaveOut));
        cFiles::setUnreadableFolderProbe(nullptr);
        virtualfs::setProbe({});

        EXPECT_EQ(count, expected.count);
        const QByteArray got = readAll(list);
        const QByteArray want = QByteArray::number(expected.count).leftJustified(10, ' ') + "\r\n" + expected.lines;
        EXPECT_EQ(got.size(), want.size());
        if (got != want) {
            // The first line that differs.
            qsizetype at = 0;
            while (at < got.size() && at < want.size() && got[at] == want[at])
                ++at;
            const qsizetype start = got.lastIndexOf('\n', at - 1) + 1;
            ADD_FAILURE() << "the list differs at line " << got.left(start).count('\n') + 1 << ": got \""
                          << got.mid(start, 120).toStdString() << "\", want \"" << want.mid(start, 120).toStdString()
                          << "\"";
        }
        EXPECT_EQ(described(files.takeSkipped()), described(expected.skipped));
        if (row.options.subfolders && helpers) {
            EXPECT_GE(threads.size(), 1) << "the folders were read on the calling thread only";
        }
    }
    // Names that are no UTF-8 are removed by their bytes (the temporary
    // folder's removal goes by text).
    ::unlink((tree + "d008/bad\xff.txt").constData());
    ::unlink((tree + "bad\xfe/q.txt").constData());
    ::rmdir((tree + "bad\xfe").constData());
}

// The threads that run in this process now.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// True when no more than `count` threads run, within a second (a thread
// that was joined may still be listed for a moment while the system ends it).
bool threadsBackTo(int count)
{
    QDeadlineTimer limit(1000);
    while (threadCount() > count && !limit.hasExpired())
        QThread::msleep(1);
    return threadCount() <= count;
}

// A cancel request from another thread stops the walk: the folders not
// yet read stay out, the list holds the lines written before it (the first
// lines of the whole list, counted), and no thread of the walk is left.
TEST_F(FolderWalk, CancelFromAnotherThreadStopsTheWalkAndItsThreads)
{
    const QByteArray tree = QFile::encodeName(dir.path()) + "/many/";
    for (int i = 0; i < 200; ++i)
        for (int f = 0; f < 10; ++f)
            putFile(tree + "d" + QByteArray::number(i) + "/f" + QByteArray::number(f));
    cFiles files;
    const QString whole = dir.path() + QStringLiteral("/whole.dat");
    ASSERT_EQ(files.addFiles(whole, decodeFileName(tree), QStringLiteral("*"), true, false, false), 2000);

    std::atomic<int> opened{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> waitedInVain{false};
    // The 50th folder opened waits until the cancel request was made.
    cFiles::setUnreadableFolderProbe([&](const QString &) {
        if (++opened == 50) {
            QDeadlineTimer limit(10000);
            while (!cancelled && !limit.hasExpired())
                QThread::msleep(1);
            waitedInVain = !cancelled;
        }
        return false;
    });
    const int before = threadCount();
    std::thread canceller([&] {
        QDeadlineTimer limit(10000);
        while (opened < 50 && !limit.hasExpired())
            QThread::msleep(1);
        files.setCancel(true);
        cancelled = true;
    });
    qint32 count = -1;
    EXPECT_NO_THROW(count = files.addFiles(list, decodeFileName(tree), QStringLiteral("*"), true, false, false));
    canceller.join();
    cFiles::setUnreadableFolderProbe(nullptr);
    EXPECT_FALSE(waitedInVain) << "the walk did not reach its 50th folder within 10 s";
    EXPECT_TRUE(threadsBackTo(before)) << "a thread of the walk is left";
    EXPECT_LT(count, 2000);
    const QByteArray got = readAll(list);
    EXPECT_EQ(got.left(12), QByteArray::number(count).leftJustified(10, ' ') + "\r\n");
    const QByteArray all = readAll(whole);
    EXPECT_EQ(got.mid(12), all.mid(12, got.size() - 12)) << "the lines written are not the first of the list";
    EXPECT_EQ(got.count('\n') - 1, count);
}

// Lines that wait unwritten behind a folder still being read stay few: past
// the walk's limit only the folder the list needs next is started. Here the
// first subfolder is held up as it is opened; meanwhile the walk reads only
// a few of the 299 folders after it, and the list is still the whole one.
// The folder inside it, met when it is read at last, is started although
// much waits: the walk goes on.
TEST_F(FolderWalk, LinesWaitingBehindASlowFolderStayFew)
{
    const QByteArray tree = QFile::encodeName(dir.path()) + "/slow/";
    for (int i = 0; i < 300; ++i) {
        for (int f = 0; f < 10; ++f)
            putFile(tree + "d" + QByteArray::number(i) + "/f" + QByteArray::number(f));
        // Met only once its folder is read: the list needs it next then,
        // while much waits behind it.
        putFile(tree + "d" + QByteArray::number(i) + "/sub/g");
    }
    cFiles files;
    const QString whole = dir.path() + QStringLiteral("/whole.dat");
    ASSERT_EQ(files.addFiles(whole, decodeFileName(tree), QStringLiteral("*"), true, false, false), 3300);
    // The first subfolder in the system's order.
    QByteArray first;
    DIR *top = ::opendir(tree.constData());
    ASSERT_NE(top, nullptr);
    while (const dirent *entry = ::readdir(top)) {
        if (entry->d_name[0] != '.') {
            first = tree + entry->d_name + '/';
            break;
        }
    }
    ::closedir(top);

    std::atomic<int> opened{0};
    int openedWhileHeld = -1;
    // Asked for each folder as it is opened (whether it lies on a virtual file system).
    virtualfs::setProbe([&](const QByteArray &folder) {
        if (folder != first) {
            ++opened;
            return false;
        }
        QDeadlineTimer limit(300);
        while (opened < 300 && !limit.hasExpired())
            QThread::msleep(1);
        openedWhileHeld = opened;
        return false;
    });
    cFiles::setWalkWaitingLimit(4096); // some six folders' lines
    const qint32 count = files.addFiles(list, decodeFileName(tree), QStringLiteral("*"), true, false, false);
    cFiles::setWalkWaitingLimit(0);
    virtualfs::setProbe({});
    EXPECT_GE(openedWhileHeld, 0) << "the first folder was not held up";
    EXPECT_LE(openedWhileHeld, 30) << "folders read while the list waited for the first";
    EXPECT_EQ(count, 3300);
    EXPECT_EQ(readAll(list), readAll(whole));
}

// A list that cannot be written ends the walk with the error, and no
// thread of the walk is left.
TEST_F(FolderWalk, AFailingListWriteEndsTheWalkWithItsError)
{
    const QByteArray tree = QFile::encodeName(dir.path()) + "/long/";
    const QByteArray name(100, 'n');
    for (int i = 0; i < 100; ++i)
        for (int f = 0; f < 40; ++f)
            putFile(tree + "d" + QByteArray::number(i) + "/" + name + QByteArray::number(f));
    const int before = threadCount();
    cFiles files;
    bool failed = false;
    try {
        files.addFiles(QStringLiteral("/dev/full"), decodeFileName(tree), QStringLiteral("*"), true, false, false);
    } catch (const cFilesError &error) {
        failed = true;
        EXPECT_EQ(error.number, 57);
    }
    EXPECT_TRUE(failed) << "no error for a full disk";
    EXPECT_TRUE(threadsBackTo(before)) << "a thread of the walk is left";
}

// Every error number a file operation can meet has German words: the short
// reason after a path in the logs and reports, and the sentence after a
// failure text. The system's English text appears only for a number no file
// operation gives, after the number.
TEST(ErrorWords, EveryErrorOfAFileOperationHasItsGermanWords)
{
    const struct
    {
        int error;
        const char *reason;
        const char *sentence;
    } table[] = {
        {0, "", ""},
        {EACCES, "Zugriff verweigert", "Zugriff verweigert (keine Berechtigung)."},
        {EPERM, "Zugriff verweigert", "Zugriff verweigert (keine Berechtigung)."},
        {ENOENT, "nicht vorhanden", "Die Datei oder das Verzeichnis ist nicht vorhanden."},
        {ENOTDIR, "nicht vorhanden", "Ein Teil des Pfades ist kein Verzeichnis."},
        {EIO, "Ein-/Ausgabefehler des Datenträgers", "Ein-/Ausgabefehler des Datenträgers."},
        {ELOOP, "Schleife aus Verknüpfungen", "Zu viele symbolische Verknüpfungen (Schleife)."},
        {ENAMETOOLONG, "Name zu lang", "Der Name ist zu lang."},
        {ENOSPC, "kein Platz auf dem Datenträger",
         "Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern."},
        {EDQUOT, "zugeteilter Speicherplatz aufgebraucht",
         "Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern (der zugeteilte Speicherplatz ist "
         "aufgebraucht)."},
        {EROFS, "Datenträger schreibgeschützt", "Der Datenträger ist schreibgeschützt (nur lesbar eingebunden)."},
        {EMFILE, "zu viele geöffnete Dateien", "Zu viele geöffnete Dateien."},
        {ENFILE, "zu viele geöffnete Dateien", "Zu viele geöffnete Dateien."},
        {ENOMEM, "nicht genug Arbeitsspeicher", "Nicht genug Arbeitsspeicher."},
        {EBUSY, "Datei wird gerade benutzt", "Die Datei wird gerade benutzt."},
        {ETXTBSY, "Datei wird gerade benutzt", "Die Datei wird gerade benutzt."},
        {EISDIR, "ist ein Verzeichnis", "Der Pfad ist ein Verzeichnis, keine Datei."},
        {ENXIO, "Gerät nicht vorhanden", "Das Gerät ist nicht vorhanden."},
        {ENODEV, "Gerät nicht vorhanden", "Das Gerät ist nicht vorhanden."},
        {ETIMEDOUT, "Zeitüberschreitung", "Die Zeit für den Zugriff ist abgelaufen."},
        {EOVERFLOW, "Datei zu groß", "Die Datei ist für diesen Zugriff zu groß."},
        {EFBIG, "Datei zu groß", "Die Datei ist zu groß."},
        {EINVAL, "ungültiger Zugriff", "Die Datei lässt sich so nicht lesen oder schreiben (ungültiger Zugriff)."},
        {EAGAIN, "vorübergehend nicht verfügbar", "Die Datei ist vorübergehend nicht verfügbar."},
        {EINTR, "Vorgang unterbrochen", "Der Vorgang wurde unterbrochen."},
        {ECANCELED, "Vorgang unterbrochen", "Der Vorgang wurde unterbrochen."},
        {EXDEV, "auf einem anderen Datenträger", "Ziel und Quelle liegen auf verschiedenen Datenträgern."},
        {EEXIST, "bereits vorhanden", "Die Datei ist bereits vorhanden."},
        {ENOTEMPTY, "Verzeichnis nicht leer", "Das Verzeichnis ist nicht leer."},
        {EMLINK, "zu viele Verknüpfungen", "Die Datei hat zu viele Verknüpfungen."},
        {EOPNOTSUPP, "vom Dateisystem nicht unterstützt", "Das Dateisystem unterstützt diesen Vorgang nicht."},
        {ENOSYS, "vom Dateisystem nicht unterstützt", "Das Dateisystem unterstützt diesen Vorgang nicht."},
        {ENOMEDIUM, "kein lesbarer Datenträger eingelegt", "Im Laufwerk ist kein lesbarer Datenträger."},
        {EMEDIUMTYPE, "kein lesbarer Datenträger eingelegt", "Im Laufwerk ist kein lesbarer Datenträger."},
        {EBADMSG, "Dateisystem beschädigt", "Das Dateisystem ist beschädigt."},
        {EUCLEAN, "Dateisystem beschädigt", "Das Dateisystem ist beschädigt."},
        {ENODATA, "keine Daten verfügbar", "Es sind keine Daten verfügbar."},
        {EILSEQ, "Name vom Dateisystem nicht zugelassen", "Das Dateisystem lässt diesen Namen nicht zu."},
        {ENOLCK, "keine Sperre verfügbar", "Die Datei kann nicht gesperrt werden."},
        {ENOKEY, "Schlüssel zum Entschlüsseln nicht verfügbar", "Der Schlüssel zum Entschlüsseln ist nicht verfügbar."},
        {EREMOTEIO, "Ein-/Ausgabefehler des entfernten Datenträgers", "Ein-/Ausgabefehler des entfernten Datenträgers."},
        {ESTALE, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ENOTCONN, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {EHOSTDOWN, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {EHOSTUNREACH, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ENETDOWN, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ENETUNREACH, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ECONNRESET, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ECONNABORTED, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ECONNREFUSED, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ENOLINK, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
        {ECOMM, "Verbindung zum Datenträger verloren", "Die Verbindung zum Datenträger ist verloren."},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(testing::Message() << "error " << row.error << " (" << std::strerror(row.error) << ")");
        EXPECT_EQ(systemReason(row.error).toStdString(), row.reason);
        EXPECT_EQ(sw::platform::systemErrorText(row.error).toStdString(), row.sentence);
    }
    // A number no file operation gives (a mathematical domain error): its
    // number, then the system's own words.
    const QString english = QString::fromLocal8Bit(std::strerror(EDOM));
    EXPECT_EQ(systemReason(EDOM), QStringLiteral("Systemfehler %1: %2").arg(EDOM).arg(english));
    EXPECT_EQ(sw::platform::systemErrorText(EDOM), QStringLiteral("Systemfehler %1 (%2).").arg(EDOM).arg(english));

    // A failure text: what failed with which file, by its number, then the
    // system's sentence.
    const QString path = QStringLiteral("/data/a.txt");
    EXPECT_EQ(fileFailureText(53, path, ENOENT),
              QStringLiteral("Die Datei \"/data/a.txt\" ist nicht vorhanden. Die Datei oder das Verzeichnis ist nicht "
                             "vorhanden."));
    EXPECT_EQ(fileFailureText(75, path, EACCES),
              QStringLiteral("Auf die Datei \"/data/a.txt\" kann nicht zugegriffen werden. Zugriff verweigert (keine "
                             "Berechtigung)."));
    EXPECT_EQ(fileFailureText(57, path, ESTALE),
              QStringLiteral("Die Datei \"/data/a.txt\" konnte nicht gelesen oder geschrieben werden. Die Verbindung "
                             "zum Datenträger ist verloren."));
    EXPECT_EQ(fileFailureText(57, path, 0),
              QStringLiteral("Die Datei \"/data/a.txt\" konnte nicht gelesen oder geschrieben werden."));
}

} // namespace
