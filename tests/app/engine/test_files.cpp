// The folder walk, the file list and the check-file probes.

#include "app/engine/cfiles.h"
#include "platform/errortext.h"
#include "fakes.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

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
