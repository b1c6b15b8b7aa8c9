/*
 * Exercises the path helpers from files.h against a real temporary tree: classifying a path as
 * file, folder or another kind, copying files, splitting paths and multi-selection answers,
 * resolving long paths, looking up special folders and writing through a save file. FilesTest's
 * SetUp builds the same small tree for each test inside a QTemporaryDir, which deletes it again
 * when the fixture is destroyed, so a test may change files freely. The table-driven tests walk
 * their case lists and print the path in question with every failed expectation. Some cases use
 * POSIX calls (mkfifo, chmod) and fixed system folders such as /dev/null and /usr.
 */
#include "app/core/files.h"

#include "fakes.h"
#include "filebytes.h"
#include "platform/specialfolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The special folder of the number as the service in place gives it.
QString specialFolder(int id)
{
    // Goes through the SpecialFolders singleton. The SpecialFolders tests below expect a live
    // FakeSpecialFolders' values here and the system's values otherwise.
    return sw::platform::SpecialFolders::instance().path(id);
}

// Succeeds only if the open worked and every byte was written, so a short write fails SetUp's
// assertions. WriteOnly truncates an existing file, which lets the copy test put back the old
// content of b.md5.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads as an empty array, so a missing target compares equal to
// empty content instead of failing on its own.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small tree: root/a.txt, root/sub/b.md5, root/.hidden, root/empty/.
class FilesTest : public ::testing::Test
{
protected:
    // Every step is asserted, so a broken temporary folder stops the test before any case runs.
    // The dot file checks that a leading dot does not change how a name is classified, and empty/
    // is a folder with no entries that also takes new copies.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("sub")));
        ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("empty")));
        ASSERT_TRUE(writeFile(m_root + QStringLiteral("/a.txt"), "alpha"));
        ASSERT_TRUE(writeFile(m_root + QStringLiteral("/sub/b.md5"), "beta"));
        ASSERT_TRUE(writeFile(m_root + QStringLiteral("/.hidden"), "h"));
    }

    // Deleted together with its contents when the fixture object is destroyed after each test.
    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

// Each case gives the expected answer of every classifier at once. For example, {a.txt, true,
// false} derives PathKind::File, so existsAsNoFolder must be true, while /missing, with both flags
// false and no kind, keeps the default PathKind::Nothing.
TEST_F(FilesTest, FileAndFolderTestsTellTheKindsApart)
{
    // A FIFO, a device and a socket exist, but are neither a file nor a folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/fifo")).constData(), 0600), 0);
    sw::test::makeSocketFile(m_root + QStringLiteral("/sock"));
    // The link points at a device, so the classifiers must follow links: the link itself is
    // expected as a Device, not as something of its own.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), m_root + QStringLiteral("/null")));
    struct Case
    {
        QString path;
        bool file;
        bool folder;
        PathKind kind = PathKind::Nothing;
        OtherKind other = OtherKind::None;
    };
    // A trailing slash, a name below a regular file, a wildcard and the empty string are edge
    // cases. Only names that exist count, and *.txt is not expanded into matches.
    const Case cases[] = {
        {m_root + QStringLiteral("/fifo"), false, false, PathKind::Other, OtherKind::Fifo},
        {m_root + QStringLiteral("/sock"), false, false, PathKind::Other, OtherKind::Socket},
        {m_root + QStringLiteral("/null"), false, false, PathKind::Other, OtherKind::Device},
        {QStringLiteral("/dev/null"), false, false, PathKind::Other, OtherKind::Device},
        {m_root + QStringLiteral("/a.txt"), true, false},
        {m_root + QStringLiteral("/sub/b.md5"), true, false},
        {m_root + QStringLiteral("/.hidden"), true, false},
        {m_root + QStringLiteral("/sub"), false, true},
        {m_root + QStringLiteral("/sub/"), false, true},
        {m_root + QStringLiteral("/empty"), false, true},
        {m_root + QStringLiteral("/missing"), false, false},
        {m_root + QStringLiteral("/a.txt/x"), false, false},
        {m_root + QStringLiteral("/*.txt"), false, false},
        {QString(), false, false},
        {QStringLiteral("/"), false, true},
    };
    for (const Case &c : cases) {
        // The flags win over the stored kind: folder first, then file, else the kind given in the
        // case.
        const PathKind kind = c.folder ? PathKind::Folder : c.file ? PathKind::File : c.kind;
        EXPECT_EQ(pathKind(c.path), kind) << qPrintable(c.path);
        // True for anything that exists and is not a folder, so FIFOs, sockets and devices count
        // alongside regular files.
        EXPECT_EQ(existsAsNoFolder(c.path), kind == PathKind::File || kind == PathKind::Other) << qPrintable(c.path);
        EXPECT_EQ(isExistingFile(c.path), c.file) << qPrintable(c.path);
        EXPECT_EQ(isExistingFolder(c.path), c.folder) << qPrintable(c.path);
        EXPECT_EQ(isFolder(c.path), c.folder) << qPrintable(c.path);
        // What the file code answers instead of words: only a regular file
        // opens, and anything else that exists says what it is.
        EXPECT_EQ(int(otherKind(c.path)), int(c.other)) << qPrintable(c.path);
        QFile file;
        // Starts as Fifo, a value no regular file or missing path is expected to keep, so the
        // check shows that openRegularFile overwrites it on every call, down to None.
        OtherKind opened = OtherKind::Fifo;
        EXPECT_EQ(openRegularFile(file, c.path, &opened), c.file) << qPrintable(c.path);
        EXPECT_EQ(int(opened), int(c.other)) << qPrintable(c.path);
    }
}

// copyFileFailed answers true on failure, so a success is written as EXPECT_FALSE. Overwriting an
// existing target counts as a success.
TEST_F(FilesTest, CopyFileFailed)
{
    const QString a = m_root + QStringLiteral("/a.txt");
    const QString b = m_root + QStringLiteral("/sub/b.md5");

    // A new target and an existing one are both written; the answer is false.
    EXPECT_FALSE(copyFileFailed(a, m_root + QStringLiteral("/empty/copy.txt")));
    EXPECT_EQ(readFile(m_root + QStringLiteral("/empty/copy.txt")), QByteArray("alpha"));
    EXPECT_FALSE(copyFileFailed(a, b));
    EXPECT_EQ(readFile(b), QByteArray("alpha"));

    // Failures answer true and leave the target as it was.
    ASSERT_TRUE(writeFile(b, "beta"));
    EXPECT_TRUE(copyFileFailed(m_root + QStringLiteral("/missing"), b));
    EXPECT_TRUE(copyFileFailed(m_root + QStringLiteral("/sub"), b));
    // A folder as the target fails, just as a folder as the source does.
    EXPECT_TRUE(copyFileFailed(a, m_root + QStringLiteral("/sub")));
    EXPECT_TRUE(copyFileFailed(a, m_root + QStringLiteral("/nofolder/x.txt")));
    EXPECT_TRUE(copyFileFailed(QString(), b));
    EXPECT_TRUE(copyFileFailed(a, QString()));
    EXPECT_EQ(readFile(b), QByteArray("beta"));

    // A read-only target is not replaced (tested by its permission bits, so
    // this holds also for root).
    ASSERT_TRUE(QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_TRUE(copyFileFailed(a, b));
    EXPECT_EQ(readFile(b), QByteArray("beta"));
    // Gives the owner write permission back, so the file ends the test as an ordinary writable
    // file.
    QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// 3 << 20 plus 17 is 3,145,745 bytes: several full chunks and a short tail for a copy that works
// in chunks. The (i >> 11) term shifts the byte pattern every 2048 bytes, so a chunk copied to the
// wrong offset would usually not compare equal.
TEST_F(FilesTest, CopyFileOfSeveralChunks)
{
    QByteArray big;
    for (int i = 0; i < (3 << 20) + 17; ++i)
        big.append(char(i * 31 + (i >> 11)));
    const QString source = m_root + QStringLiteral("/big.bin");
    ASSERT_TRUE(writeFile(source, big));
    EXPECT_FALSE(copyFileFailed(source, m_root + QStringLiteral("/sub/big.bin")));
    EXPECT_EQ(readFile(m_root + QStringLiteral("/sub/big.bin")), big);
}

// parentIn is what parent holds before the call. An empty parent means no parent is wanted and
// stays empty. With no slash the parent is left unchanged, as with keep. "/" splits into an empty
// name and parent "/", and a backslash is an ordinary character of the name.
TEST(SplitPath, SplitsOffTheNameAndGivesTheParent)
{
    struct Case
    {
        const char *path;
        const char *parentIn;
        const char *result;
        const char *parentOut;
    };
    const Case cases[] = {
        {"/home/user/a.txt", " ", "a.txt", "/home/user"},
        {"/a.txt", " ", "a.txt", "/"},
        {"/", " ", "", "/"},
        {"/home/user/", " ", "", "/home/user"},
        {"a.txt", " ", "a.txt", " "}, // no "/": parent untouched
        {"a.txt", "keep", "a.txt", "keep"},
        {"sub/a.txt", " ", "a.txt", "sub"},
        {"/home/user/a.txt", "", "a.txt", ""}, // parent not wanted
        {"/home/back\\slash.txt", " ", "back\\slash.txt", "/home"},
    };
    for (const Case &c : cases) {
        QString parent = QString::fromLatin1(c.parentIn);
        EXPECT_EQ(splitPath(QString::fromLatin1(c.path), parent), QString::fromLatin1(c.result)) << c.path;
        EXPECT_EQ(parent, QString::fromLatin1(c.parentOut)) << c.path;
    }
}

// The answer is either one full path, or a folder followed by NUL-separated names. In every
// non-empty case here the first element is the folder with one trailing slash. For example, "/dir"
// NUL "a.txt" gives "/dir/" and "/dir/a.txt". A folder that already ends in a slash gets no second
// one.
TEST(SplitMultiSelection, FolderAndNamesBecomeFullPaths)
{
    const QChar nul(0);
    struct Case
    {
        QString answer;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("/dir/a.txt"), {QStringLiteral("/dir/"), QStringLiteral("/dir/a.txt")}},
        {QStringLiteral("/dir") + nul + QStringLiteral("a.txt") + nul + QStringLiteral("b.txt"),
         {QStringLiteral("/dir/"), QStringLiteral("/dir/a.txt"), QStringLiteral("/dir/b.txt")}},
        {QStringLiteral("/") + nul + QStringLiteral("a.txt"), {QStringLiteral("/"), QStringLiteral("/a.txt")}},
        {QStringLiteral("/dir/") + nul + QStringLiteral("a.txt"),
         {QStringLiteral("/dir/"), QStringLiteral("/dir/a.txt")}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitMultiSelection(c.answer), c.expected) << qPrintable(c.answer);
}

TEST_F(FilesTest, LongPathResolvesDotsAndRelativePaths)
{
    // ".." and "." segments and doubled slashes are resolved for an existing file. A missing file
    // or an empty input gives an empty string, not a cleaned-up path.
    EXPECT_EQ(getLongPath(m_root + QStringLiteral("/sub/../a.txt")), m_root + QStringLiteral("/a.txt"));
    EXPECT_EQ(getLongPath(m_root + QStringLiteral("//sub/./b.md5")), m_root + QStringLiteral("/sub/b.md5"));
    EXPECT_EQ(getLongPath(m_root + QStringLiteral("/missing.txt")), QString());
    EXPECT_EQ(getLongPath(QString()), QString());

    // The working folder belongs to the whole process, so it is saved and set back after the
    // relative-path case.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root + QStringLiteral("/sub")));
    // The relative name resolves against the current folder. The expected value is built from the
    // canonical root.
    EXPECT_EQ(getLongPath(QStringLiteral("b.md5")), QDir(m_root).canonicalPath() + QStringLiteral("/sub/b.md5"));
    QDir::setCurrent(cwd);
}

TEST(SpecialFolders, MapOntoThePlatformFolders)
{
    // While the fake exists, its values replace the system's, including an empty string for an id
    // it marks as unresolvable.
    sw::test::FakeSpecialFolders folders;
    folders.set(5, QStringLiteral("/home/u/Dokumente"));
    folders.set(26, QStringLiteral("/home/u/.local/share"));
    EXPECT_EQ(specialFolder(5), QStringLiteral("/home/u/Dokumente"));
    EXPECT_EQ(specialFolder(26), QStringLiteral("/home/u/.local/share"));
    folders.set(36, QString()); // the system cannot resolve it
    EXPECT_EQ(specialFolder(36), QString());
}

TEST(SpecialFolders, KnownIdsGiveThisSystemsFolders)
{
    // Without a fake the real lookup answers: ids 36 and 37 give fixed folders, an unknown id
    // gives an empty string, and a folder comes back with no trailing slash.
    EXPECT_EQ(specialFolder(36), QStringLiteral("/usr"));
    EXPECT_EQ(specialFolder(37), QStringLiteral("/usr/bin"));
    EXPECT_EQ(specialFolder(99), QString());
    EXPECT_FALSE(specialFolder(26).endsWith(QLatin1Char('/')));
}

namespace {

// The save file replaces its target only on commit: a cancel or a failed
// write leaves it as it was and no file beside it; the target keeps its
// permissions, and a link to it stays a link.
TEST_F(FilesTest, SaveFileReplacesOnlyOnCommit)
{
    const QString target = m_root + QStringLiteral("/a.txt");
    // Mode 0640 is set first, so the check after commit shows that the target's bits were kept and
    // not replaced by defaults.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // The listing before any save. Comparing against it later shows that no temporary file is left
    // beside the target.
    const QStringList before = QDir(m_root).entryList(QDir::Files | QDir::Hidden);
    {
        SaveFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("cancelled");
        // After cancelWriting, commit must fail and leave the target untouched.
        out.cancelWriting();
        EXPECT_FALSE(out.commit());
    }
    {
        // Destroying an open SaveFile that was never committed throws away what was written to it.
        SaveFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("dropped"); // never committed
    }
    EXPECT_EQ(readFile(target), QByteArray("alpha"));
    EXPECT_EQ(QDir(m_root).entryList(QDir::Files | QDir::Hidden), before);

    SaveFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("beta");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readFile(target), QByteArray("beta"));
    // The mask keeps all permission bits. The User bits show up because Qt reports the current
    // user's access, and that user owns the file, so 0640 reads as owner and user read/write plus
    // group read.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ReadUser | QFileDevice::WriteUser
                                                            | QFileDevice::ReadGroup);
    EXPECT_EQ(QDir(m_root).entryList(QDir::Files | QDir::Hidden), before);

    const QString link = m_root + QStringLiteral("/link.txt");
    // Saving through a link must replace the file it points to and leave link.txt a link.
    ASSERT_TRUE(QFile::link(target, link));
    SaveFile viaLink(link);
    ASSERT_TRUE(viaLink.open(QIODevice::WriteOnly));
    viaLink.write("gamma");
    ASSERT_TRUE(viaLink.commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("gamma"));

    // A folder that cannot take the new file: the open fails.
    SaveFile nowhere(m_root + QStringLiteral("/missing/x.txt"));
    // A missing parent folder makes open fail right away, not only at commit.
    EXPECT_FALSE(nowhere.open(QIODevice::WriteOnly));
}

} // namespace
