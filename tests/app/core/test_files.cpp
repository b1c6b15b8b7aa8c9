#include "app/core/files.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small tree: root/a.txt, root/sub/b.md5, root/.hidden, root/empty/.
class FilesTest : public ::testing::Test
{
protected:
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

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(FilesTest, ExistenceTests)
{
    struct Case
    {
        QString path;
        bool file;
        bool folder;
    };
    const Case cases[] = {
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
        EXPECT_EQ(isExistingFile(c.path), c.file) << qPrintable(c.path);
        EXPECT_EQ(isExistingFolder(c.path), c.folder) << qPrintable(c.path);
        EXPECT_EQ(isFolder(c.path), c.folder) << qPrintable(c.path);
    }
}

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
    QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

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

TEST(SplitPath, Table)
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

TEST(SplitMultiSelection, Table)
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

TEST_F(FilesTest, LongPath)
{
    EXPECT_EQ(getLongPath(m_root + QStringLiteral("/sub/../a.txt")), m_root + QStringLiteral("/a.txt"));
    EXPECT_EQ(getLongPath(m_root + QStringLiteral("//sub/./b.md5")), m_root + QStringLiteral("/sub/b.md5"));
    EXPECT_EQ(getLongPath(m_root + QStringLiteral("/missing.txt")), QString());
    EXPECT_EQ(getLongPath(QString()), QString());

    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root + QStringLiteral("/sub")));
    EXPECT_EQ(getLongPath(QStringLiteral("b.md5")), QDir(m_root).canonicalPath() + QStringLiteral("/sub/b.md5"));
    QDir::setCurrent(cwd);
}

TEST_F(FilesTest, Utf8Texts)
{
    EXPECT_EQ(utf8ToString(QByteArray("Gr\xC3\xBC\xC3\x9F"
                                      "e")),
              QStringLiteral("Grüße"));
    // A byte-order mark stays in the text.
    EXPECT_EQ(utf8ToString(QByteArray("\xEF\xBB\xBF"
                                      "abc")),
              QStringLiteral("\uFEFFabc"));
    EXPECT_EQ(utf8ToString(QByteArray()), QString());

    const QString path = m_root + QStringLiteral("/utf8.txt");
    ASSERT_TRUE(writeFile(path, "\xEF\xBB\xBF"
                                "Zeile 1\r\n\xE2\x82\xAC"));
    bool ok = false;
    EXPECT_EQ(readUtf8File(path, &ok), QStringLiteral("\uFEFFZeile 1\r\n€"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(readUtf8File(m_root + QStringLiteral("/missing"), &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(readUtf8File(m_root + QStringLiteral("/sub"), &ok), QString());
    EXPECT_FALSE(ok);
}

TEST(SpecialFolders, MapOntoThePlatformFolders)
{
    sw::test::FakeSpecialFolders folders;
    folders.set(5, QStringLiteral("/home/u/Dokumente"));
    folders.set(26, QStringLiteral("/home/u/.local/share"));
    EXPECT_EQ(getSpecialFolder(5), QStringLiteral("/home/u/Dokumente"));
    EXPECT_EQ(getSpecialFolder(26), QStringLiteral("/home/u/.local/share"));
    folders.set(36, QString()); // the system cannot resolve it
    EXPECT_EQ(getSpecialFolder(36), QString());
}

TEST(SpecialFolders, RealFolders)
{
    EXPECT_EQ(getSpecialFolder(36), QStringLiteral("/usr"));
    EXPECT_EQ(getSpecialFolder(37), QStringLiteral("/usr/bin"));
    EXPECT_EQ(getSpecialFolder(99), QString());
    EXPECT_FALSE(getSpecialFolder(26).endsWith(QLatin1Char('/')));
    EXPECT_FALSE(is64BitWindows());
}
