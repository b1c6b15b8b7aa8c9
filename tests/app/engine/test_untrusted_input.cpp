// The engine on input it cannot trust: check files with relative paths,
// started from any folder.

#include "test_verify_support.h"

using namespace verifytest;

namespace {

// The keys of a task block between its count and its switches, as every
// task file has them.
const QByteArray kBlockKeys = "created=\"01.12.26 08:00 [20261201080000]\"\r\n"
                              "changed=\"01.12.26 08:00 [20261201080000]\"\r\n"
                              "name=\"t\"\r\ndescription=\"\"\r\nupdate=\"no\"\r\n"
                              "start_time=(type=\"daily\", time=\"08:00 [080000]\", repeat=\"yes\")\r\n";

// Runs the test's body in another working folder and returns to the old one.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString &folder)
        : m_old(QDir::currentPath())
    {
        QDir().mkpath(folder);
        EXPECT_TRUE(QDir::setCurrent(folder));
    }
    ~WorkingFolder() { QDir::setCurrent(m_old); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    QString m_old;
};

class RelativePaths : public EngineWorld
{
protected:
    // A check file in w/d/ with the given root line (none when empty) and entries.
    QString checkFile(const QString &rootLine, const QStringList &entries)
    {
        QByteArray text = "; h\r\n";
        if (!rootLine.isEmpty())
            text += rootLine.toUtf8() + "\r\n";
        text += "\r\n";
        for (const QString &e : entries)
            text += e.toUtf8() + "\r\n";
        return writeFile(dir.path() + QStringLiteral("/w/d/checksum.md5"), text);
    }

    static QString entry(const QString &digestOf, const QString &text) { return md5OfFile(digestOf) + '\t' + text; }
};

// A relative root line and relative entries mean places beside the check
// file, wherever the program was started; a working folder holding files of
// the same names changes nothing.
TEST_F(RelativePaths, AreResolvedAgainstTheCheckFile)
{
    const QString d = dir.path() + QStringLiteral("/w/d/");
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere/x/y/");
    writeFile(d + QStringLiteral("sub/a.txt"), "beside the check file");
    writeFile(d + QStringLiteral("a.txt"), "beside the check file too");
    writeFile(d + QStringLiteral("full.txt"), "named by its full path");
    // What a run that followed the working folder would find instead.
    writeFile(elsewhere + QStringLiteral("sub/a.txt"), "other");
    writeFile(elsewhere + QStringLiteral("a.txt"), "other");
    writeFile(dir.path() + QStringLiteral("/elsewhere/stray.txt"), "not to be walked");

    const struct
    {
        const char *name;
        QString rootLine;
        QStringList entries;
    } cases[] = {
        {"root line of a subfolder", QStringLiteral("root=\"sub\""), {entry(d + "sub/a.txt", "a.txt")}},
        {"root line above the check file", QStringLiteral("root=\"..\""), {entry(d + "sub/a.txt", "d/sub/a.txt")}},
        {"relative entry in a list of full paths",
         QString(),
         {entry(d + "a.txt", "a.txt"), entry(d + "full.txt", d + "full.txt")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = checkFile(c.rootLine, c.entries);
        {
            WorkingFolder cwd(elsewhere);
            verify(path, true, true);
        }
        ASSERT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
        EXPECT_EQ(hash->changedFiles(), 0);
        EXPECT_EQ(hash->deletedFiles(), 0);
        EXPECT_EQ(hash->errors(), 0);
        for (const auto &[kind, found] : eventLog())
            for (const QString &file : found)
                EXPECT_FALSE(file.contains(QStringLiteral("/elsewhere/")))
                    << kind.toStdString() << " " << file.toStdString();
    }
}

// A task file's relative locations and entries lie beside it too.
TEST_F(RelativePaths, OfATaskFileAreResolvedAgainstIt)
{
    const QString tasks = dir.path() + QStringLiteral("/tasks/");
    writeFile(tasks + QStringLiteral("watched/w.txt"), "watched");
    writeFile(tasks + QStringLiteral("one.txt"), "one");
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere/");
    writeFile(elsewhere + QStringLiteral("watched/w.txt"), "other");
    writeFile(elsewhere + QStringLiteral("watched/stray.txt"), "other");
    writeFile(elsewhere + QStringLiteral("one.txt"), "other");

    const QString taskFile = writeFile(
        tasks + QStringLiteral("task.md5"),
        "; h\r\n\r\nfiles=\"2\"          \r\n" + kBlockKeys + "save_events=(changed_files=\"yes\", deleted_files=\"yes\", "
        "new_files=\"yes\")\r\nmessages=(new_files=\"yes\", changed_files=\"yes\", deleted_files=\"yes\")\r\n"
        "location=(name=\"watched\", type=\"folder\", files=\"*\", subfolders=\"yes\", hidden=\"yes\")\r\n\r\n"
            + (entry(tasks + "watched/w.txt", "watched/w.txt") + "\r\n" + entry(tasks + "one.txt", "one.txt") + "\r\n")
                  .toUtf8());
    {
        WorkingFolder cwd(elsewhere);
        verify(taskFile, true, true);
    }
    ASSERT_EQ(events.back(), (Event{'S', 4, cFileHash::stepDone, 100}));
    // The report took the event log: the counters tell what was found.
    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_EQ(hash->errors(), 0);
}

class VirtualFileSystems : public EngineWorld
{};

// A verification whose entries lie on a virtual file system: each is a failed
// file, kept in the check file and never read; the walk for new files does
// not enter it either.
TEST_F(VirtualFileSystems, EntriesOnOneAreFailedFiles)
{
    const QString checkFile = createCheckFile(root);
    ASSERT_EQ(textLines(checkFile).size(), 3 + 1 + 5);
    {
        VirtualFolder proc(root + QStringLiteral("sub"));
        writeFile(root + QStringLiteral("sub/new.txt"), "would be new");
        verify(checkFile, true, true);
    }
    ASSERT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
    const auto found = eventLog();
    EXPECT_EQ(found.count(QStringLiteral("ERR")) ? found.at(QStringLiteral("ERR")) : QSet<QString>(),
              paths({"sub/c.txt (virtuelles Dateisystem, sein Inhalt wird nicht gelesen)",
                     "sub/d.txt (virtuelles Dateisystem, sein Inhalt wird nicht gelesen)",
                     "sub/deep/e.bin (virtuelles Dateisystem, sein Inhalt wird nicht gelesen)"},
                    root));
    EXPECT_EQ(hash->errors(), 3);
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_EQ(hash->newFiles(), 0);
    // Their lines stay, so that they are still watched.
    EXPECT_EQ(textLines(checkFile).size(), 3 + 1 + 5);
}

// Files named directly, as a single-file location or a listed file, fail too.
TEST_F(VirtualFileSystems, ListedFilesOnOneFail)
{
    VirtualFolder proc(root + QStringLiteral("sub"));
    auto single = std::make_shared<cTask>();
    single->addElement(cTask::elementLocation, root + QStringLiteral("sub/c.txt"), cFileType::typeFile,
                       QStringLiteral("*"), false, false);
    hash->setTask(single);
    EXPECT_EQ(hash->HashFile(cFileHash::modusSingleFile), QString());

    auto task = std::make_shared<cTask>();
    task->setFilename(dir.path() + QStringLiteral("/task.md5"));
    task->setName(QStringLiteral("t"));
    task->addElement(cTask::elementLocation, root + QStringLiteral("a.txt"), cFileType::typeFile, QStringLiteral("*"),
                     false, false);
    task->addElement(cTask::elementLocation, root + QStringLiteral("sub/deep/e.bin"), cFileType::typeFile,
                     QStringLiteral("*"), false, false);
    hash->setTask(task);
    clearRecords();
    EXPECT_EQ(hash->HashFile(cFileHash::modusTask), task->Filename());
    EXPECT_EQ(errorFiles, QStringList{root + QStringLiteral("sub/deep/e.bin")});
    const QByteArray written = readAll(task->Filename());
    EXPECT_TRUE(written.contains((md5OfFile(root + QStringLiteral("a.txt")) + QLatin1Char('\t')).toUtf8()));
    EXPECT_FALSE(written.contains("\t" + (root + QStringLiteral("sub/deep/e.bin")).toUtf8()));
}

// The kernel's own process files: a root line there lists nothing to walk,
// and its entries (read without end, some of them) fail at once; so does a
// link to one from a real folder.
TEST_F(VirtualFileSystems, ProcessFilesAreNeverRead)
{
    if (!procMounted())
        GTEST_SKIP() << "no process file system here";
    const QString checkFile =
        writeFile(dir.path() + QStringLiteral("/p/checksum.md5"), "; h\r\nroot=\"/proc/self\"\r\n\r\n"
                                                                  "00000000000000000000000000000000\tstatus\r\n"
                                                                  "00000000000000000000000000000000\tpagemap\r\n");
    verify(checkFile, true, true);
    ASSERT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
    EXPECT_EQ(hash->errors(), 2);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_EQ(hash->changedFiles(), 0);

    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), root + QStringLiteral("pagemap.txt")));
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
    hash->setTask(task);
    clearRecords();
    EXPECT_FALSE(hash->HashFile(cFileHash::modusFolder).isEmpty());
    EXPECT_EQ(errorFiles, QStringList{root + QStringLiteral("pagemap.txt")});
    EXPECT_EQ(textLines(root + QStringLiteral("checksum.md5")).size(), 3 + 1 + 5);
}

} // namespace

class OverlongLines : public EngineWorld
{};

// An entry naming a path longer than any this system allows (1 MiB here) is
// refused as invalid: counted as an error, named by its beginning only, kept
// in the rewritten copy as it stands; the entries around it are verified as
// usual, for a plain check file and for a task file alike.
TEST_F(OverlongLines, AreRefusedAndNamedShortened)
{
    const QByteArray giant = "sub/" + QByteArray(1 << 20, 'x');
    const QByteArray giantLine = md5Of("x").toLatin1() + "\t" + giant;
    const QByteArray before = (md5OfFile(root + QStringLiteral("a.txt")) + QStringLiteral("\ta.txt")).toUtf8();
    const QByteArray after = (md5OfFile(root + QStringLiteral("b.txt")) + QStringLiteral("\tb.txt")).toUtf8();
    const QByteArray entries = before + "\r\n" + giantLine + "\r\n" + after + "\r\n";
    const QString plain = writeFile(root + QStringLiteral("list.md5"), "; h\r\n\r\n" + entries);
    const QString task = writeFile(root + QStringLiteral("task.md5"),
                                   "; h\r\n\r\nfiles=\"3\"          \r\n" + kBlockKeys
                                       + "save_events=(changed_files=\"yes\", deleted_files=\"yes\", new_files=\"no\")\r\n"
                                         "messages=(new_files=\"no\", changed_files=\"yes\", deleted_files=\"yes\")\r\n"
                                         "location=(name=\""
                                       + root.toUtf8()
                                       + "\", type=\"folder\", files=\"*\", subfolders=\"yes\", hidden=\"yes\")\r\n\r\n"
                                       + entries);
    const struct
    {
        const char *name;
        QString file;
        Event end;
        int namedInEventLog; // a task's report takes its event log along
    } cases[] = {
        {"plain check file", plain, Event{'S', 3, cFileHash::stepDone, 100}, 1},
        {"task file", task, Event{'S', 4, cFileHash::stepDone, 100}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        verify(c.file, false, true);
        ASSERT_EQ(events.back(), c.end);
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(hash->errors(), 1);
        EXPECT_EQ(result.errorCount(), 1);
        EXPECT_EQ(hash->changedFiles(), 0);
        EXPECT_EQ(hash->deletedFiles(), 0);
        ASSERT_EQ(result.skipped.size(), 1);
        EXPECT_EQ(result.skipped[0].reason, SkippedEntry::InvalidLine);
        EXPECT_EQ(result.skipped[0].detail, QStringLiteral("Name zu lang")) << "the line says why it was refused";
        const QString shown = result.skipped[0].path;
        EXPECT_TRUE(shown.startsWith(root + QStringLiteral("sub/xxx"))) << shown.left(200).toStdString();
        EXPECT_LT(shown.size(), 4096);
        // Nothing the run hands on carries the whole path.
        for (const QString &failed : result.failed)
            EXPECT_LT(failed.size(), 4096);
        for (const auto *findings : {&result.changed, &result.deleted, &result.added})
            EXPECT_TRUE(findings->isEmpty());
        int namedWithWhy = 0;
        for (const QString &line : textLines(hash->eventLogPath())) {
            EXPECT_LT(line.size(), 4096);
            namedWithWhy += line.contains(QStringLiteral("sub/xxx")) && line.endsWith(QStringLiteral(" (Name zu lang)"));
        }
        EXPECT_EQ(namedWithWhy, c.namedInEventLog) << "the event log names the line with why";
        // The line is kept, the others verified and rewritten as they were.
        EXPECT_TRUE(readAll(hash->tempHash()).endsWith(entries)) << "the copy keeps every entry";
    }
}
