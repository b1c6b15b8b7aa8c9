// Bringing a task file up to date after its definition was edited.

#include "test_verify_support.h"

using namespace verifytest;

namespace {

class ChangeTask : public EngineWorld
{
protected:
    void SetUp() override
    {
        EngineWorld::SetUp();
        taskFile = dir.path() + QStringLiteral("/tasks/task.md5");
        outside = dir.path() + QStringLiteral("/outside/");
        writeFile(outside + QStringLiteral("x.txt"), "outside x");
        writeFile(outside + QStringLiteral("y.txt"), "outside y");
    }

    // The task as the task wizard has it after loading it from its file.
    std::shared_ptr<cTask> loaded() const
    {
        auto task = std::make_shared<cTask>();
        task->setFilename(taskFile);
        EXPECT_TRUE(task->loadFromFile());
        return task;
    }

    QString change(const std::shared_ptr<cTask> &task)
    {
        clearRecords();
        hash->setTask(task);
        return hash->changeTask();
    }

    // The entry lines of a file, in order.
    static QStringList entries(const QString &path)
    {
        QStringList out;
        for (const QString &line : textLines(path))
            if (line.contains(QLatin1Char('\t')))
                out << line;
        return out;
    }

    static QString entry(const QString &path) { return md5OfFile(path) + QLatin1Char('\t') + path; }

    static QString countLine(int n)
    {
        const QString number = QString::number(n);
        return QStringLiteral("files=\"") + number + QLatin1Char('"') + QString(10 - number.size(), QLatin1Char(' '));
    }

    // An update of each kind and the count of files it leaves.
    struct CountCase
    {
        const char *name;
        std::function<void(cTask &)> edit;
        qint32 count;
    };
    std::vector<CountCase> countCases() const
    {
        const QString x = outside + QStringLiteral("x.txt");
        return {
            {"header only", [](cTask &t) { t.setName(QStringLiteral("Neuer Name")); }, 5},
            {"file location added", [x](cTask &t) { t.addElement(cTask::elementLocation, x, cFileType::typeFile); }, 6},
        };
    }

    QString taskFile;
    QString outside;
};

// Only name, description or schedule changed: entries copied as they are,
// header and block written anew.
TEST_F(ChangeTask, HeaderOnlyChangeCopiesTheEntriesAsTheyAre)
{
    auto task = folderTask(taskFile, root);
    task->addElement(cTask::elementLocation, outside + QStringLiteral("x.txt"), cFileType::typeFile);
    ASSERT_EQ(createTaskFile(task), taskFile);
    const QStringList before = entries(taskFile);
    ASSERT_EQ(before.size(), 6);

    // Files change on disk meanwhile: a header-only update does not look at them.
    writeFile(root + QStringLiteral("a.txt"), "changed since");
    clock.advanceSeconds(3600);
    auto edited = loaded();
    edited->setName(QStringLiteral("Neuer Name"));
    edited->startTime()->setTimeType(cTimeType::scheduleDaily);
    EXPECT_EQ(change(edited), taskFile);

    EXPECT_EQ(entries(taskFile), before);
    const QStringList lines = textLines(taskFile);
    EXPECT_EQ(lines.value(2), QStringLiteral("; 14.12.26 10:05:07"));
    EXPECT_EQ(lines.value(4), countLine(6));
    EXPECT_TRUE(lines.contains(QStringLiteral("name=\"Neuer Name\"")));
    EXPECT_EQ(loaded()->fileCount(), 6);
    EXPECT_EQ(loaded()->startTime()->timeType(), cTimeType::scheduleDaily);
    EXPECT_EQ(events.front(), (Event{'S', 2, cFileHash::stepCollecting, 0}));
    EXPECT_EQ(events.back(), (Event{'S', 2, cFileHash::stepDone, 100}));
    EXPECT_FALSE(hash->Active());
}

// The count of files is known when hashing begins, as in every other run, so
// the progress window can show it.
TEST_F(ChangeTask, FileCountIsKnownWhenHashingBegins)
{
    const std::vector<CountCase> cases = countCases();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        taskFile = dir.path() + QStringLiteral("/count%1/task.md5").arg(++n);
        ASSERT_EQ(createTaskFile(folderTask(taskFile, root)), taskFile);
        auto edited = loaded();
        ASSERT_EQ(edited->fileCount(), 5);
        c.edit(*edited);
        std::vector<qint32> counts;
        bool progressBefore = false;
        onStatus = [&](qint32, qint32 value, qint16) {
            if (value == cFileHash::stepHashing) {
                progressBefore = std::find(events.begin(), events.end(), Event{'S', 2, cFileHash::stepFileProgress, 5})
                                 != events.end();
                counts.push_back(hash->fileCount());
            }
        };
        EXPECT_EQ(change(edited), taskFile);
        onStatus = nullptr;
        EXPECT_EQ(counts, std::vector<qint32>{c.count});
        EXPECT_FALSE(progressBefore);
        EXPECT_EQ(hash->fileCount(), c.count);
    }
}

// A count other than that of the entries the file holds (edited by hand, or
// left from an older state) is damage: every kind of update refuses the
// file and leaves it as it was.
TEST_F(ChangeTask, ACountOtherThanTheEntriesIsRefused)
{
    const std::vector<CountCase> cases = countCases();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *stated : {"files=\"-1\" ", "files=\"6\"  "}) {
            SCOPED_TRACE(stated);
            ASSERT_EQ(createTaskFile(folderTask(taskFile, root)), taskFile);
            const QByteArray damaged = readAll(taskFile).replace("files=\"5\"  ", stated);
            writeFile(taskFile, damaged);
            auto edited = loaded();
            c.edit(*edited);
            EXPECT_EQ(change(edited), QString());
            EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::InvalidFile);
            EXPECT_FALSE(hash->lastResult().invalidReason.isEmpty());
            EXPECT_EQ(readAll(taskFile), damaged);
        }
    }
}

// Single-file locations and exceptions added or removed: only the files that
// join or leave the task are touched.
TEST_F(ChangeTask, AddedOrRemovedFilesTouchOnlyTheirEntries)
{
    const QString x = outside + QStringLiteral("x.txt");
    const QString y = outside + QStringLiteral("y.txt");
    const QString b = root + QStringLiteral("b.txt");
    const QString d = root + QStringLiteral("sub/d.txt");
    const struct
    {
        const char *name;
        std::function<void(cTask &)> before; // the task as first written
        std::function<void(cTask &)> edit; // what the user changes
        QStringList gone; // entries dropped
        QStringList added; // entries appended, in order
    } cases[] = {
        {"file location added",
         [](cTask &) {},
         [&](cTask &t) { t.addElement(cTask::elementLocation, x, cFileType::typeFile); },
         {},
         {x}},
        {"file location removed",
         [&](cTask &t) {
             t.addElement(cTask::elementLocation, x, cFileType::typeFile);
             t.addElement(cTask::elementLocation, y, cFileType::typeFile);
         },
         [&](cTask &t) {
             t.Clear(true);
             t.addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
             t.addElement(cTask::elementLocation, y, cFileType::typeFile);
         },
         {x},
         {}},
        {"file exception added for a listed file",
         [](cTask &) {},
         [&](cTask &t) { t.addElement(cTask::elementException, b, cFileType::typeFile); },
         {b},
         {}},
        {"file exception removed",
         [&](cTask &t) {
             t.addElement(cTask::elementException, d, cFileType::typeFile);
             t.addElement(cTask::elementException, b, cFileType::typeFile);
         },
         [&](cTask &t) {
             // b stays excepted, d comes back
             t.Clear(false);
             t.addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
             t.addElement(cTask::elementException, b, cFileType::typeFile);
         },
         {},
         {d}},
        // A file the task's folder lists already stays listed once.
        {"file location added inside a folder location",
         [](cTask &) {},
         [&](cTask &t) { t.addElement(cTask::elementLocation, b, cFileType::typeFile); },
         {},
         {}},
        {"folder location added: nothing added",
         [](cTask &) {},
         [&](cTask &t) {
             t.addElement(cTask::elementLocation, outside, cFileType::typeFolder, QStringLiteral("*"), true, true);
         },
         {},
         {}},
    };

    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        taskFile = dir.path() + QStringLiteral("/tasks%1/task.md5").arg(++n);
        auto task = folderTask(taskFile, root);
        c.before(*task);
        ASSERT_EQ(createTaskFile(task), taskFile);
        const QStringList before = entries(taskFile);

        auto edited = loaded();
        c.edit(*edited);
        EXPECT_EQ(change(edited), taskFile);

        QStringList expected;
        for (const QString &line : before)
            if (!c.gone.contains(line.mid(33)))
                expected << line;
        for (const QString &path : c.added)
            expected << entry(path);
        EXPECT_EQ(entries(taskFile), expected);
        EXPECT_EQ(loaded()->fileCount(), expected.size());
        EXPECT_EQ(loaded()->toString(true), edited->toString(true));
        EXPECT_EQ(events.back(), (Event{'S', 2, cFileHash::stepDone, 100}));
        EXPECT_FALSE(hash->Active());
    }
}

// Entries are matched by their whole path: an exception for a.txt does not
// take a.txt.old, which stands before it.
TEST_F(ChangeTask, ExceptionMatchesWholePathsOnly)
{
    const QString longer = outside + QStringLiteral("a.txt.old");
    const QString shorter = outside + QStringLiteral("a.txt");
    writeFile(longer, "old");
    writeFile(shorter, "current");
    auto task = std::make_shared<cTask>();
    task->setFilename(taskFile);
    QDir().mkpath(QFileInfo(taskFile).path());
    task->addElement(cTask::elementLocation, longer, cFileType::typeFile);
    task->addElement(cTask::elementLocation, shorter, cFileType::typeFile);
    ASSERT_EQ(createTaskFile(task), taskFile);
    ASSERT_EQ(entries(taskFile), (QStringList{entry(longer), entry(shorter)}));

    auto edited = loaded();
    edited->addElement(cTask::elementException, shorter, cFileType::typeFile);
    EXPECT_EQ(change(edited), taskFile);
    EXPECT_EQ(entries(taskFile), QStringList{entry(longer)});
    EXPECT_EQ(textLines(taskFile).value(4), countLine(1));
}

// A folder location that the task had is gone: the task file is written anew.
TEST_F(ChangeTask, FolderLocationRemovedRehashes)
{
    auto task = folderTask(taskFile, root);
    task->addElement(cTask::elementLocation, outside, cFileType::typeFolder, QStringLiteral("*"), true, true);
    ASSERT_EQ(createTaskFile(task), taskFile);
    ASSERT_EQ(entries(taskFile).size(), 7);

    auto edited = loaded();
    edited->Clear(true);
    edited->addElement(cTask::elementLocation, outside, cFileType::typeFolder, QStringLiteral("*"), true, true);
    writeFile(outside + QStringLiteral("z.txt"), "joined since");
    EXPECT_EQ(change(edited), taskFile);

    QSet<QString> expected{entry(outside + QStringLiteral("x.txt")), entry(outside + QStringLiteral("y.txt")),
                           entry(outside + QStringLiteral("z.txt"))};
    const QStringList now = entries(taskFile);
    EXPECT_EQ(QSet<QString>(now.begin(), now.end()), expected);
    EXPECT_EQ(loaded()->fileCount(), 3);
    // The update's own events, then those of the new task file.
    EXPECT_TRUE(hasStatus(2, cFileHash::stepStarted));
    EXPECT_EQ(events.back(), (Event{'S', 2, cFileHash::stepDone, 100}));
    EXPECT_FALSE(hash->Active());
}

// Folder names differing in letter case are two folders: moving a task from
// one to the other drops the entries of the folder it no longer names. The
// type filter still matches without regard to case.
TEST_F(ChangeTask, FolderPathsCompareExactly)
{
    const QString upper = dir.path() + QStringLiteral("/OUTSIDE/");
    writeFile(upper + QStringLiteral("w.txt"), "upper w");
    auto task = std::make_shared<cTask>();
    task->setFilename(taskFile);
    QDir().mkpath(QFileInfo(taskFile).path());
    task->addElement(cTask::elementLocation, outside, cFileType::typeFolder, QStringLiteral("*.txt"), true, true);
    ASSERT_EQ(createTaskFile(task), taskFile);
    ASSERT_EQ(entries(taskFile).size(), 2);

    auto edited = loaded();
    edited->Clear(true);
    edited->addElement(cTask::elementLocation, upper, cFileType::typeFolder, QStringLiteral("*.txt"), true, true);
    EXPECT_EQ(change(edited), taskFile);
    EXPECT_EQ(entries(taskFile), QStringList{entry(upper + QStringLiteral("w.txt"))});
    EXPECT_EQ(loaded()->fileCount(), 1);

    // Only the filter's letter case changed: the entries are kept as they are.
    const QStringList kept = entries(taskFile);
    writeFile(upper + QStringLiteral("v.txt"), "joined since");
    edited = loaded();
    edited->Clear(true);
    edited->addElement(cTask::elementLocation, upper, cFileType::typeFolder, QStringLiteral("*.TXT"), true, true);
    EXPECT_EQ(change(edited), taskFile);
    EXPECT_EQ(entries(taskFile), kept);
}

// Cancel at any point leaves the task file byte for byte.
TEST_F(ChangeTask, CancelLeavesTheTaskFile)
{
    auto task = folderTask(taskFile, root);
    ASSERT_EQ(createTaskFile(task), taskFile);
    const QByteArray original = readAll(taskFile);

    const struct
    {
        const char *name;
        std::function<void(cTask &)> edit;
        int cancelAt; // currentFiles at which the user cancels
    } cases[] = {
        {"header-only update", [](cTask &t) { t.setName(QStringLiteral("anders")); }, 3},
        {"entry update, while reading the entries",
         [&](cTask &t) {
             t.addElement(cTask::elementLocation, outside + QStringLiteral("x.txt"), cFileType::typeFile);
         },
         2},
        {"entry update, while hashing the added file",
         [&](cTask &t) {
             t.addElement(cTask::elementLocation, outside + QStringLiteral("x.txt"), cFileType::typeFile);
         },
         6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = loaded();
        c.edit(*edited);
        clock.advanceSeconds(60);
        onStatus = [&](qint32, qint32 value, qint16) {
            if (value == cFileHash::stepFileProgress && hash->currentFiles() == c.cancelAt)
                hash->setCancel(true);
        };
        EXPECT_EQ(change(edited), QString());
        onStatus = nullptr;
        EXPECT_EQ(readAll(taskFile), original);
        EXPECT_EQ(events.back(), (Event{'S', 2, cFileHash::stepCancelled, 0}));
        EXPECT_FALSE(hash->Active());
    }
    // The engine is ready for the next run.
    auto edited = loaded();
    edited->setName(QStringLiteral("anders"));
    EXPECT_EQ(change(edited), taskFile);
    EXPECT_NE(readAll(taskFile), original);
}

TEST_F(ChangeTask, FailuresEndTheRunCleanly)
{
    // Not a task file.
    const QString plain = createCheckFile(root);
    auto task = std::make_shared<cTask>();
    task->setFilename(plain);
    const QByteArray before = readAll(plain);
    EXPECT_EQ(change(task), QString());
    EXPECT_EQ(events, (std::vector<Event>{{'E', 2, cFileHash::errorInvalidFile, 0}}));
    EXPECT_EQ(readAll(plain), before);
    EXPECT_FALSE(hash->Active());

    // A file to add that cannot be read: an error naming it, and no entry.
    ASSERT_EQ(createTaskFile(folderTask(taskFile, root)), taskFile);
    const QStringList listed = entries(taskFile);
    const QString pipe = outside + QStringLiteral("pipe");
    makeUnreadable(pipe);
    auto edited = loaded();
    edited->addElement(cTask::elementLocation, pipe, cFileType::typeFile);
    edited->addElement(cTask::elementLocation, outside + QStringLiteral("x.txt"), cFileType::typeFile);
    EXPECT_EQ(change(edited), taskFile);
    EXPECT_EQ(errorFiles, QStringList{pipe});
    EXPECT_TRUE(std::find(events.begin(), events.end(), Event{'E', 2, cFileHash::errorDigestFailed, 0})
                != events.end());
    EXPECT_EQ(entries(taskFile), listed + QStringList{entry(outside + QStringLiteral("x.txt"))});
    EXPECT_EQ(loaded()->fileCount(), listed.size() + 1);
}

// What an earlier run left out is not reported again by an update that
// walks nothing.
TEST_F(ChangeTask, HeaderOnlyUpdateReportsNothingLeftOut)
{
    const QString deep = root + QStringLiteral("sub/deep");
    cFiles::setUnreadableFolderProbe([&](const QString &path) { return QDir::cleanPath(path) == deep; });
    const QString created = createTaskFile(folderTask(taskFile, root));
    cFiles::setUnreadableFolderProbe(nullptr);
    ASSERT_EQ(created, taskFile);
    ASSERT_EQ(hash->skippedEntries(), (QList<SkippedEntry>{{SkippedEntry::FolderUnreadable, deep}}));

    auto edited = loaded();
    edited->setName(QStringLiteral("Neuer Name"));
    hash->setTask(edited);
    const cFileHash::RunResult result = hash->updateTask();
    EXPECT_EQ(result.output, taskFile);
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_TRUE(hash->skippedEntries().isEmpty());
}

// The folder a verification took from a root line does not carry over into
// the files an update adds.
TEST_F(ChangeTask, EarlierVerificationLeavesNoTrace)
{
    ASSERT_EQ(createTaskFile(folderTask(taskFile, root)), taskFile);
    QDir().mkpath(dir.path() + QStringLiteral("/lists"));
    const QString listed = createCheckFile(root, dir.path() + QStringLiteral("/lists/list.md5"));
    verify(listed);
    ASSERT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));

    const QStringList before = entries(taskFile);
    auto edited = loaded();
    edited->addElement(cTask::elementLocation, outside + QStringLiteral("x.txt"), cFileType::typeFile);
    EXPECT_EQ(change(edited), taskFile);
    EXPECT_EQ(entries(taskFile), before + QStringList{entry(outside + QStringLiteral("x.txt"))});
}

} // namespace
