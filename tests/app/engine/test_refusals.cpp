// Refusals as the system gives them: rows that need an ordinary user (root
// reads every file and folder) run this very test again as the user
// "nobody" when the suite runs as root. And the naming of what is gone.

#include "test_verify_support.h"

#include "childprocess.h"

#include <QCoreApplication>

#include <algorithm>

using namespace verifytest;

namespace {

class Refusals : public EngineWorld
{
protected:
    void TearDown() override
    {
        // The folders are given back to their owner, so that they can be removed.
        for (const QString &path : locked)
            ::chmod(QFile::encodeName(path).constData(), 0755);
    }
    void lock(const QString &path, mode_t mode = 0)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        locked << path;
    }
    QStringList locked;
};

// A file that may not be read, a folder that may not be searched (whose
// files are named, the folders below it not again one by one), a folder the
// search for new files cannot open: each an error with "Zugriff verweigert",
// none deleted; a file that is gone is deleted, never called refused.
TEST_F(Refusals, RefusedEntriesAreErrorsWithWhyAndGoneOnesAreDeleted)
{
    if (sw::test::ranAsOrdinaryUser())
        return;
    writeFile(root + QStringLiteral("sub/deep/more/f.txt"), "f");
    writeFile(root + QStringLiteral("gone.txt"), "gone");
    const QString file = createCheckFile(root);
    ASSERT_FALSE(file.isEmpty());
    QFile::remove(root + QStringLiteral("gone.txt"));
    writeFile(root + QStringLiteral("later/g.txt"), "g");
    lock(root + QStringLiteral("b.txt"));
    lock(root + QStringLiteral("sub/deep"));
    lock(root + QStringLiteral("sub"), 0311); // searched, not listed: its files are read
    lock(root + QStringLiteral("later"));
    verify(file);

    const cFileHash::RunResult &result = hash->lastResult();
    EXPECT_EQ(hash->deletedFiles(), 1);
    EXPECT_EQ(eventLog().at(QStringLiteral("DEL")), paths({"gone.txt"}, root));
    // The files below "sub/deep" each; "sub", which the walk could not list,
    // once: "sub/deep" and "sub/deep/more" lie below it.
    EXPECT_EQ(eventLog().at(QStringLiteral("ERR")),
              paths({"b.txt (Zugriff verweigert)", "sub (Zugriff verweigert)", "later (Zugriff verweigert)",
                     "sub/deep/e.bin (Zugriff verweigert)", "sub/deep/more/f.txt (Zugriff verweigert)"},
                    root));
    EXPECT_EQ(result.errorCount(), 5);
    EXPECT_EQ(hash->changedFiles(), 0);
    for (const SkippedEntry &skipped : result.skipped)
        EXPECT_EQ(skipped.detail, QStringLiteral("Zugriff verweigert")) << skipped.path.toStdString();
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_EQ(cFiles::readError(root + QStringLiteral("b.txt")), EACCES);
    EXPECT_EQ(cFiles::readError(root + QStringLiteral("gone.txt")), ENOENT);
    EXPECT_EQ(cFiles::unreadableReason(root + QStringLiteral("sub/deep/e.bin")), QStringLiteral("Zugriff verweigert"));
}

// Creating: a file that may not be read and a folder that may not be read
// are named with why; the check file holds the rest.
TEST_F(Refusals, CreatingNamesRefusedEntriesWithWhy)
{
    if (sw::test::ranAsOrdinaryUser())
        return;
    lock(root + QStringLiteral("b.txt"));
    lock(root + QStringLiteral("sub/deep"));
    const QString file = createCheckFile(root);
    ASSERT_EQ(file, root + QStringLiteral("checksum.md5"));
    const QString denied = QStringLiteral("Zugriff verweigert");
    EXPECT_EQ(hash->skippedEntries(),
              (QList<SkippedEntry>{{SkippedEntry::FolderUnreadable, root + QStringLiteral("sub/deep"), denied},
                                   {SkippedEntry::FileUnreadable, root + QStringLiteral("b.txt"), denied}}));
    for (const SkippedEntry &skipped : hash->skippedEntries())
        EXPECT_EQ(skipped.detail, denied);
    EXPECT_EQ(textLines(file).filter(QStringLiteral("\t")).size(), 3);
}

// A link to a file and a link to a folder whose targets cannot be examined
// (the folder they lie in may not be searched) are named as left out with
// why: by the walk of a new check file, and as errors by the search for new
// files; neither is passed over.
TEST_F(Refusals, LinksWhoseTargetsCannotBeExaminedAreNamedWithWhy)
{
    if (sw::test::ranAsOrdinaryUser())
        return;
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    writeFile(blocked + QStringLiteral("/t.txt"), "t");
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inner")));
    ASSERT_TRUE(QFile::link(blocked + QStringLiteral("/t.txt"), root + QStringLiteral("file-link")));
    ASSERT_TRUE(QFile::link(blocked + QStringLiteral("/inner"), root + QStringLiteral("sub/folder-link")));
    lock(blocked);
    const QString file = createCheckFile(root);
    ASSERT_EQ(file, root + QStringLiteral("checksum.md5"));
    const QString denied = QStringLiteral("Zugriff verweigert");
    QList<SkippedEntry> skipped = hash->skippedEntries();
    std::sort(skipped.begin(), skipped.end(), [](const SkippedEntry &a, const SkippedEntry &b) { return a.path < b.path; });
    EXPECT_EQ(skipped, (QList<SkippedEntry>{{SkippedEntry::FileUnreadable, root + QStringLiteral("file-link"), denied},
                                            {SkippedEntry::FileUnreadable, root + QStringLiteral("sub/folder-link"),
                                             denied}}));
    EXPECT_EQ(textLines(file).filter(QStringLiteral("\t")).size(), 5);

    verify(file);
    EXPECT_EQ(eventLog().at(QStringLiteral("ERR")),
              paths({"file-link (Zugriff verweigert)", "sub/folder-link (Zugriff verweigert)"}, root));
    EXPECT_EQ(hash->lastResult().errorCount(), 2);
    EXPECT_EQ(hash->newFiles(), 0);
}

// A single-file location of a task that is gone keeps its entry, as a
// folder location does: named, never deleted.
TEST_F(Refusals, AVanishedSingleFileLocationKeepsItsEntry)
{
    auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), root + QStringLiteral("sub"));
    task->addElement(cTask::elementLocation, root + QStringLiteral("a.txt"), cFileType::typeFile, QStringLiteral("*"),
                     false, false);
    const QString taskFile = createTaskFile(task);
    const QStringList line = textLines(taskFile).filter(QLatin1Char('\t') + root + QStringLiteral("a.txt"));
    ASSERT_EQ(line.size(), 1);
    QFile::remove(root + QStringLiteral("a.txt"));
    verify(taskFile);
    EXPECT_EQ(hash->lastResult().missingLocations, QStringList{root + QStringLiteral("a.txt")});
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_TRUE(textLines(hash->tempHash()).contains(line.first()));
}

// A subfolder that goes away while the walk reads its folder is gone, not
// unreadable: nothing is named.
TEST_F(Refusals, ASubfolderGoneDuringTheWalkIsNotCalledUnreadable)
{
    const QString sub = root + QStringLiteral("sub");
    cFiles::setUnreadableFolderProbe([&](const QString &path) {
        if (QDir::cleanPath(path) == sub)
            QDir(sub).removeRecursively(); // gone just before it is opened
        return false;
    });
    cFiles files;
    const qint32 count = files.addFiles(dir.path() + QStringLiteral("/list.dat"), root, QStringLiteral("*"), true,
                                        true, false);
    cFiles::setUnreadableFolderProbe(nullptr);
    EXPECT_EQ(count, 2); // a.txt, b.txt
    EXPECT_EQ(files.takeSkipped(), QList<SkippedEntry>{});
}

} // namespace
