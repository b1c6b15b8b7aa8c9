// A file that changes while its digest is read never gets a digest: the run
// names it as changed while read, counts it as an error, and stores nothing
// of it as good.

#include "app/engine/runverdict.h"
#include "test_verify_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace verifytest;

constexpr qint64 kMiB = qint64(1) << 20;

enum class Change {
    RewriteEnds, // the first and the last bytes overwritten, the size kept
    Grow, // bytes appended
    CutShort, // truncated to two MiB and a byte, more than is read again
};

// Dates the file an hour back, so that a change now shows in its times.
void ageFile(const QString &path)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void applyChange(const QString &path, Change change)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    const QByteArray bytes(4096, 'x');
    switch (change) {
    case Change::RewriteEnds:
        ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
        ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), st.st_size - bytes.size()), bytes.size());
        break;
    case Change::Grow:
        ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), st.st_size), bytes.size());
        break;
    case Change::CutShort:
        ASSERT_EQ(::ftruncate(fd, 2 * kMiB + 1), 0);
        break;
    }
    ::close(fd);
}

class ChangedWhileRead : public EngineWorld
{
protected:
    // Changes each file of `changes` once, after the first part of it was read.
    void changeDuringRead(const std::map<QString, Change> &changes)
    {
        // One thread: the digest's progress arrives between its reads.
        hash->setWorkerCount(1);
        QObject::connect(hash.get(), &cFileHash::FileStatus, hash.get(), [this, changes](qint32, qint16 percent) {
            const auto it = changes.find(hash->currentFile());
            if (it != changes.end() && percent > 0 && percent < 100 && !changed.contains(it->first)) {
                changed.insert(it->first);
                applyChange(it->first, it->second);
            }
        });
    }

    QSet<QString> changed;
};

TEST_F(ChangedWhileRead, CreateStoresNoDigestOfIt)
{
    // Read on the engine's thread, and ahead on a second one (the larger ones).
    const std::map<QString, Change> changes{
        {root + QStringLiteral("ends.bin"), Change::RewriteEnds},
        {root + QStringLiteral("grows.bin"), Change::Grow},
        {root + QStringLiteral("big/ends.bin"), Change::RewriteEnds},
        {root + QStringLiteral("big/grows.bin"), Change::Grow},
        {root + QStringLiteral("big/cut.bin"), Change::CutShort},
    };
    for (const auto &[path, change] : changes) {
        writeFile(path, content(path.contains(QStringLiteral("/big/")) ? 9 * kMiB + 3 : 3 * kMiB + 1));
        ageFile(path);
    }
    changeDuringRead(changes);
    const QString out = createCheckFile(root);

    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(changed.size(), qsizetype(changes.size()));
    const QByteArray written = readAll(out);
    QSet<QString> named;
    for (const SkippedEntry &entry : hash->skippedEntries()) {
        EXPECT_EQ(entry.reason, SkippedEntry::FileChangedWhileRead) << entry.path.toStdString();
        named.insert(entry.path);
    }
    for (const auto &[path, change] : changes) {
        EXPECT_TRUE(named.contains(path)) << path.toStdString();
        EXPECT_FALSE(written.contains(QFile::encodeName(path.mid(root.size())))) << path.toStdString();
    }
    // The files that stayed as they were are there with their digests.
    for (const char *name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "sub/deep/e.bin"})
        EXPECT_TRUE(written.contains((md5OfFile(root + QLatin1String(name)) + QLatin1Char('\t') + name).toUtf8()))
            << name;
    EXPECT_EQ(hash->writtenEntries(), 5);
}

// On verify the file is an error with its reason, not "changed" with a digest
// that never existed, and its stored line stays.
TEST_F(ChangedWhileRead, VerifyCallsItAnErrorAndKeepsItsLine)
{
    const QString big = root + QStringLiteral("big.bin");
    const QString mapped = root + QStringLiteral("mapped.bin");
    writeFile(big, content(3 * kMiB + 1));
    writeFile(mapped, content(9 * kMiB));
    const QString file = createCheckFile(root);
    const QStringList stored = textLines(file).filter(QStringLiteral(".bin"));
    ASSERT_EQ(stored.size(), 3);
    ageFile(big);
    ageFile(mapped);
    changeDuringRead({{big, Change::RewriteEnds}, {mapped, Change::RewriteEnds}});
    verify(file);

    EXPECT_EQ(changed, (QSet<QString>{big, mapped}));
    EXPECT_EQ(hash->errors(), 2);
    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_TRUE(changedEvents.empty());
    // The report names each with why.
    const QString why = QStringLiteral(" (während des Lesens verändert, nicht geprüft)");
    EXPECT_EQ(eventLog().at(QStringLiteral("ERR")), (QSet<QString>{big + why, mapped + why}));
    QSet<QString> named;
    for (const SkippedEntry &entry : hash->skippedEntries()) {
        EXPECT_EQ(entry.reason, SkippedEntry::FileChangedWhileRead) << entry.path.toStdString();
        named.insert(entry.path);
    }
    EXPECT_EQ(named, (QSet<QString>{big, mapped}));
    const QStringList rewritten = textLines(hash->tempHash());
    for (const QString &line : stored)
        EXPECT_TRUE(rewritten.contains(line)) << line.toStdString();
}

// A folder of listed files renamed while the run goes on: its entries are
// neither deleted nor new, the folder is named once as gone while the run
// went on (and the new name as come, not searched), and the entries are
// kept unjudged for the next run. The rename
// comes after the walk for new files (which saw the folder), or, without
// it, after an entry of the folder was found.
TEST_F(ChangedWhileRead, AFolderRenamedDuringTheRunIsNamedNotItsFilesDeleted)
{
    const QString folder = root + QStringLiteral("many");
    for (int i = 0; i < 400; ++i)
        writeFile(folder + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), QByteArray::number(i));
    const QString file = createCheckFile(root);
    const QStringList stored = textLines(file).filter(QStringLiteral("many/"));
    ASSERT_EQ(stored.size(), 400);
    const qsizetype others = textLines(file).filter(QStringLiteral("\t")).size() - stored.size();
    struct Row
    {
        const char *what;
        bool newFiles;
        int manyFilesMet; // the rename comes as the run reaches this file of the folder (0: as the entries begin)
        int manyChecked; // the folder's files counted as checked: those judged before the rename
    };
    // Every digest on the calling thread: no file is opened ahead of its turn.
    hash->setWorkerCount(1);
    for (const Row &row : {Row{"after the walk", true, 0, 0}, Row{"after a file of it was found", false, 2, 1}}) {
        SCOPED_TRACE(row.what);
        int met = 0;
        bool renamed = false;
        onStatus = [&](qint32, qint32 step, qint16) {
            if (renamed)
                return;
            if (step == cFileHash::stepFileProgress && hash->currentFile().startsWith(folder + QLatin1Char('/')))
                ++met;
            if ((row.manyFilesMet == 0 && step == cFileHash::stepHashing) || (row.manyFilesMet > 0 && met == row.manyFilesMet))
                renamed = QDir(root).rename(QStringLiteral("many"), QStringLiteral("moved"));
        };
        verify(file, row.newFiles);
        onStatus = nullptr;
        ASSERT_TRUE(renamed);

        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(hash->deletedFiles(), 0);
        EXPECT_EQ(hash->newFiles(), 0);
        EXPECT_TRUE(changedEvents.empty());
        // The folder gone, and the one its name went to, which the run did not search.
        const QString moved = root + QStringLiteral("moved");
        const QList<SkippedEntry> expected{SkippedEntry{SkippedEntry::TreeChanged, folder},
                                           SkippedEntry{SkippedEntry::TreeChanged, moved}};
        EXPECT_EQ(result.skipped, expected);
        EXPECT_EQ(result.failed, (QStringList{folder, moved}));
        EXPECT_EQ(hash->errors(), 2);
        QStringList named = eventLog().at(QStringLiteral("ERR")).values();
        named.sort();
        ASSERT_EQ(named.size(), 2);
        EXPECT_TRUE(named[0].startsWith(folder + QStringLiteral(" (verschwunden: umbenannt, verschoben oder gelöscht")))
            << named[0].toStdString();
        EXPECT_TRUE(named[1].startsWith(moved + QStringLiteral(" (entstanden: umbenannt, verschoben oder angelegt")))
            << named[1].toStdString();
        EXPECT_EQ(runVerdict(result).exitCode(), RunVerdict::exitFindings);
        EXPECT_EQ(hash->fileCount(), others + row.manyChecked) << "files not judged were counted as checked";
        // Every line of the folder stays, found or not.
        const QStringList rewritten = textLines(hash->tempHash());
        for (const QString &line : stored)
            EXPECT_TRUE(rewritten.contains(line)) << line.toStdString();
        ASSERT_TRUE(QDir(root).rename(QStringLiteral("moved"), QStringLiteral("many")));
    }
    // A folder gone before the run: its files are deleted, as ever.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    verify(file);
    EXPECT_EQ(hash->deletedFiles(), 400);
    EXPECT_EQ(hash->errors(), 0);
    EXPECT_TRUE(hash->skippedEntries().isEmpty());
}

// A folder whose name is taken by a file while the run goes on: the files
// below it are as unreachable as in a folder renamed, and are not judged
// deleted either.
TEST_F(ChangedWhileRead, AFolderReplacedByAFileDuringTheRunIsNamedNotItsFilesDeleted)
{
    const QString top = root + QStringLiteral("top");
    for (int i = 0; i < 20; ++i)
        writeFile(top + QStringLiteral("/sub/f%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray::number(i));
    const QString file = createCheckFile(root);
    const QStringList stored = textLines(file).filter(QStringLiteral("top/sub/"));
    ASSERT_EQ(stored.size(), 20);
    hash->setWorkerCount(1);
    int met = 0;
    bool replaced = false;
    onStatus = [&](qint32, qint32 step, qint16) {
        if (replaced || step != cFileHash::stepFileProgress || !hash->currentFile().startsWith(top + QLatin1Char('/')))
            return;
        if (++met < 2)
            return;
        QFile stand(top);
        replaced = QDir(root).rename(QStringLiteral("top"), QStringLiteral("moved")) && stand.open(QIODevice::WriteOnly)
                   && stand.write("x") == 1;
    };
    verify(file, false);
    onStatus = nullptr;
    ASSERT_TRUE(replaced);

    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_TRUE(hash->lastResult().skipped.contains(SkippedEntry{SkippedEntry::TreeChanged, top + QStringLiteral("/sub")}))
        << "the folder that went away is not named";
    const QStringList rewritten = textLines(hash->tempHash());
    for (const QString &line : stored)
        EXPECT_TRUE(rewritten.contains(line)) << line.toStdString();
}

} // namespace
