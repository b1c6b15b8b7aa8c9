// Verifying check files and task files.

#include "app/core/files.h"
#include "app/core/hashlist.h"
#include "app/core/programstate.h"
#include "app/core/textcodec.h"
#include "app/engine/pathcounts.h"
#include "test_verify_support.h"

#include <QCryptographicHash>

#include <cstdio>
#include <future>
#include <thread>

using namespace verifytest;

namespace {

class Verification : public EngineWorld
{};

enum class Kind {
    Plain,
    RootLineMoved,
    FullPaths,
    TaskFile,
    // Tasks whose locations reach the same files.
    TaskFolderAndItsSubfolder,
    TaskSameFolderTwice,
    TaskDoubledLocationLine,
    TaskWithDoubledEntries // as an older wizard wrote them
};

bool isTask(Kind kind)
{
    return kind != Kind::Plain && kind != Kind::RootLineMoved && kind != Kind::FullPaths;
}

// After one changed, one deleted and one added file, each kind of file to
// verify names exactly those files in its lists.
TEST_F(Verification, ListsExactlyTheChangedDeletedAndNewFiles)
{
    const struct
    {
        const char *name;
        Kind kind;
    } cases[] = {
        {"plain check file", Kind::Plain},
        {"check file with a root line, moved elsewhere", Kind::RootLineMoved},
        {"check file of full paths", Kind::FullPaths},
        {"task file", Kind::TaskFile},
        {"task of a folder with its subfolders and one of them", Kind::TaskFolderAndItsSubfolder},
        {"task of the same folder twice", Kind::TaskSameFolderTwice},
        {"task file with a doubled location line", Kind::TaskDoubledLocationLine},
        {"task file that lists files twice", Kind::TaskWithDoubledEntries},
    };

    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = dir.path() + QStringLiteral("/case%1/tree/").arg(++n);
        const QString side = dir.path() + QStringLiteral("/case%1/side/").arg(n);
        makeTree(base);
        QDir().mkpath(side);

        QString file;
        QString report;
        switch (c.kind) {
        case Kind::Plain:
            file = createCheckFile(base);
            ASSERT_EQ(file, base + QStringLiteral("checksum.md5"));
            break;
        case Kind::RootLineMoved: {
            const QString made = createCheckFile(base, side + QStringLiteral("list.md5"));
            ASSERT_FALSE(made.isEmpty());
            file = dir.path() + QStringLiteral("/case%1/moved/list.md5").arg(n);
            QDir().mkpath(QFileInfo(file).path());
            ASSERT_TRUE(QFile::rename(made, file));
            // A file beside the moved list is no file of the verified folder.
            writeFile(QFileInfo(file).path() + QStringLiteral("/stray.txt"), "not watched");
            break;
        }
        case Kind::FullPaths: {
            // The hash list export: header, then digest, TAB and full path.
            // Its last file is deleted by the change below.
            QByteArray text = "; Hash-Liste\r\n\r\n";
            for (const char *name : {"a.txt", "b.txt", "sub/d.txt", "sub/deep/e.bin", "sub/c.txt"}) {
                const QString path = base + QLatin1String(name);
                text += (md5OfFile(path) + QLatin1Char('\t') + path).toUtf8() + "\r\n";
            }
            file = writeFile(side + QStringLiteral("full.md5"), text);
            break;
        }
        case Kind::TaskFile:
        case Kind::TaskFolderAndItsSubfolder:
        case Kind::TaskSameFolderTwice:
        case Kind::TaskDoubledLocationLine:
        case Kind::TaskWithDoubledEntries: {
            report = side + QStringLiteral("report.txt");
            const auto task = folderTask(side + QStringLiteral("task.md5"), base);
            if (c.kind == Kind::TaskFolderAndItsSubfolder || c.kind == Kind::TaskWithDoubledEntries)
                task->addElement(cTask::elementLocation, base + QStringLiteral("sub"), cFileType::typeFolder,
                                 QStringLiteral("*"), true, true);
            if (c.kind == Kind::TaskSameFolderTwice)
                task->addElement(cTask::elementLocation, base, cFileType::typeFolder, QStringLiteral("*"), true, true);
            file = createTaskFile(task);
            ASSERT_EQ(file, side + QStringLiteral("task.md5"));
            QByteArray bytes = readAll(file);
            // Each file is listed once whichever locations reach it.
            ASSERT_EQ(bytes.count("\t/"), 5) << bytes.constData();
            ASSERT_TRUE(bytes.contains("files=\"5\" "));
            if (c.kind == Kind::TaskDoubledLocationLine) {
                const qsizetype at = bytes.indexOf("location=");
                const QByteArray line = bytes.mid(at, bytes.indexOf("\r\n", at) + 2 - at);
                bytes.insert(at, line);
            } else if (c.kind == Kind::TaskWithDoubledEntries) {
                // The subfolder's three files a second time, counted.
                QByteArray doubled;
                for (const QByteArray &line : bytes.split('\n')) {
                    if (line.contains("\t" + base.toUtf8() + "sub/"))
                        doubled += line + '\n';
                }
                bytes += doubled;
                bytes.replace("files=\"5\" ", "files=\"8\" ");
            }
            writeFile(file, bytes);
            break;
        }
        }

        changeTree(base);
        const auto task = verify(file, true, true, QString(), report);

        const QSet<QString> changed = paths({"a.txt"}, base);
        const QSet<QString> deleted = paths({"sub/c.txt"}, base);
        // A list of full paths names no folder: nothing is searched for new files.
        const QSet<QString> added = c.kind == Kind::FullPaths ? QSet<QString>() : paths({"sub/new.txt"}, base);

        EXPECT_EQ(hash->changedFiles(), 1);
        EXPECT_EQ(hash->deletedFiles(), 1);
        EXPECT_EQ(hash->newFiles(), qint32(added.size()));
        EXPECT_EQ(hash->errors(), 0);
        EXPECT_EQ(hash->fileCount(), 5);
        EXPECT_FALSE(hash->Active());
        EXPECT_EQ(events.back(), (Event{'S', isTask(c.kind) ? 4 : 3, cFileHash::stepDone, 100}));
        // The search for new files was asked for: where none was made, the result says why.
        EXPECT_EQ(hash->lastResult().newFilesNotSearched,
                  c.kind == Kind::FullPaths
                      ? QStringLiteral("die Checkfile nennt nur volle Pfade und keinen Ordner")
                      : QString());

        if (isTask(c.kind)) {
            // A task run reports through its report, never through Changed.
            EXPECT_TRUE(changedEvents.empty());
            const auto sections = reportSections(report);
            EXPECT_EQ(sections.at(QStringLiteral("Geänderte Dateien")), changed);
            EXPECT_EQ(sections.at(QStringLiteral("Gelöschte Dateien")), deleted);
            EXPECT_EQ(sections.at(QStringLiteral("Neue Dateien")), added);
            EXPECT_EQ(sections.size(), 3u);
            // Each section names each file once.
            EXPECT_EQ(readAll(report).count("sub/new.txt\r\n"), 1) << readAll(report).constData();
            // The rewritten copy lists each file once, and counts them so.
            const QByteArray copy = readAll(hash->tempHash());
            EXPECT_EQ(copy.count("\t/"), 5) << copy.constData();
            EXPECT_TRUE(copy.contains("files=\"5\"")) << copy.constData();
        } else {
            EXPECT_EQ(changedPaths(cFileHash::whichChanged), changed);
            EXPECT_EQ(changedPaths(cFileHash::whichDeleted), deleted);
            EXPECT_EQ(changedPaths(cFileHash::whichNew), added);
            const auto log = eventLog();
            EXPECT_EQ(log.at(QStringLiteral("CHA")), changed);
            EXPECT_EQ(log.at(QStringLiteral("DEL")), deleted);
            EXPECT_EQ(log.count(QStringLiteral("NEW")) ? log.at(QStringLiteral("NEW")) : QSet<QString>(), added);
            EXPECT_EQ(log.count(QStringLiteral("ERR")), 0u);
            // Changed carries the new digest, Deleted the stored one.
            EXPECT_EQ(changedEvents[cFileHash::whichChanged].value(0),
                      md5Of("changed content") + QLatin1Char('\t') + base + QStringLiteral("a.txt"));
            EXPECT_TRUE(changedEvents[cFileHash::whichDeleted].value(0).startsWith(
                md5Of(content(100 + 9 * 37, qHash(QByteArray("sub/c.txt")))) + QLatin1Char('\t')));
        }
    }
}

// The rewritten check file keeps the layout of the verified one with fresh
// digests; copied over it, the next verification finds nothing.
// The progress window counts the changed and deleted files as they are
// found: every Status of the run carries as many as were raised so far, and
// the result's end as many as its lists hold.
TEST_F(Verification, ProgressCountsTheFindingsAsTheyAreFound)
{
    const QString file = createCheckFile(root);
    changeTree(root);
    qint32 statuses = 0;
    QStringList mismatches;
    QObject::connect(hash.get(), &cFileHash::Status, hash.get(),
                     [&](cFileHash::Modus, cFileHash::Step step, qint16, const cFileHash::Progress &progress) {
                         ++statuses;
                         const qint32 changed = qint32(changedEvents[cFileHash::whichChanged].size());
                         const qint32 deleted = qint32(changedEvents[cFileHash::whichDeleted].size());
                         if (progress.changed != changed || progress.deleted != deleted)
                             mismatches << QStringLiteral("step %1: shows %2 changed, %3 deleted; raised %4, %5")
                                               .arg(step)
                                               .arg(progress.changed)
                                               .arg(progress.deleted)
                                               .arg(changed)
                                               .arg(deleted);
                     });
    verify(file);
    EXPECT_GT(statuses, 2);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(hash->lastResult().progress.changed, 1);
    EXPECT_EQ(hash->lastResult().progress.deleted, 1);
}

TEST_F(Verification, RewrittenCheckFileUpdatesTheCheckFile)
{
    const QString file = createCheckFile(root);
    const QStringList before = textLines(file);
    changeTree(root);
    verify(file);

    const QStringList after = textLines(hash->tempHash());
    ASSERT_GE(after.size(), 5);
    EXPECT_EQ(after.mid(0, 4), before.mid(0, 4)); // the header and its empty line, as they were
    QStringList expected;
    for (const QString &line : before.mid(4)) {
        const QString path = line.mid(33);
        if (path == QLatin1String("sub/c.txt"))
            continue;
        expected << md5OfFile(root + path) + QLatin1Char('\t') + path;
    }
    expected << md5OfFile(root + QStringLiteral("sub/new.txt")) + QStringLiteral("\tsub/new.txt");
    EXPECT_EQ(after.mid(4), expected);
    EXPECT_TRUE(readAll(hash->tempHash()).endsWith("\tsub/new.txt\r\n"));

    ASSERT_FALSE(copyFileFailed(hash->tempHash(), file));
    verify(file);
    EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
    EXPECT_TRUE(changedEvents.empty());
    EXPECT_EQ(hash->fileCount(), 5);
}

// The header's lines reach the copy byte for byte: a comment holding a TAB,
// one whose bytes are no UTF-8, the line of types.
TEST_F(Verification, HeaderLinesReachTheCopyByteForByte)
{
    const QByteArray header = "; MD5 checksums\r\n; note\twith a TAB\r\n; caf\xe9 \xff\r\n; types=\"txt,bin\"\r\n\r\n";
    QByteArray entries;
    for (const char *name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "sub/deep/e.bin"})
        entries += md5OfFile(root + QLatin1String(name)).toLatin1() + '\t' + name + "\r\n";
    const QString file = writeFile(root + QStringLiteral("checksum.md5"), header + entries);
    verify(file);
    EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
    EXPECT_EQ(readAll(hash->tempHash()), header + entries);
}

TEST_F(Verification, TaskFileCountFollowsTheRewrittenEntries)
{
    const QString taskFile = createTaskFile(folderTask(dir.path() + QStringLiteral("/t/task.md5"), root));
    ASSERT_FALSE(taskFile.isEmpty());
    ASSERT_TRUE(textLines(taskFile).contains(QStringLiteral("files=\"5\"         ")));
    QFile::remove(root + QStringLiteral("b.txt"));
    QFile::remove(root + QStringLiteral("sub/c.txt"));
    verify(taskFile);

    EXPECT_TRUE(textLines(hash->tempHash()).contains(QStringLiteral("files=\"3\"         ")));
    cTask reread;
    reread.setFilename(hash->tempHash());
    ASSERT_TRUE(reread.loadFromFile());
    EXPECT_EQ(reread.fileCount(), 3);
    EXPECT_EQ(reread.Name(), QStringLiteral("Sicherung"));

    // A count that shrinks by a digit keeps the old closing quote behind the
    // new one and still reads back.
    ASSERT_FALSE(copyFileFailed(hash->tempHash(), taskFile));
    for (int i = 0; i < 8; ++i)
        writeFile(root + QStringLiteral("more/%1.txt").arg(i), QByteArray::number(i));
    verify(taskFile);
    ASSERT_FALSE(copyFileFailed(hash->tempHash(), taskFile));
    EXPECT_TRUE(textLines(taskFile).contains(QStringLiteral("files=\"11\"        ")));
    QFile::remove(root + QStringLiteral("more/0.txt"));
    QFile::remove(root + QStringLiteral("more/1.txt"));
    verify(taskFile);
    EXPECT_TRUE(textLines(hash->tempHash()).contains(QStringLiteral("files=\"9\"\"        ")));
    reread.setFilename(hash->tempHash());
    ASSERT_TRUE(reread.loadFromFile());
    EXPECT_EQ(reread.fileCount(), 9);
}

// The verify page's switches: without them only changes are reported, and
// missing files drop out of the rewritten check file.
TEST_F(Verification, SwitchesOfTheVerifyPage)
{
    const QString file = createCheckFile(root);
    changeTree(root);
    verify(file, false, false);

    EXPECT_EQ(changedPaths(cFileHash::whichChanged), paths({"a.txt"}, root));
    EXPECT_EQ(changedEvents.size(), 1u);
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_EQ(eventLog().size(), 1u);
    EXPECT_FALSE(hasStatus(3, cFileHash::stepCollecting)); // no walk without the new-file search
    const QByteArray rewritten = readAll(hash->tempHash());
    EXPECT_FALSE(rewritten.contains("sub/c.txt"));
    EXPECT_FALSE(rewritten.contains("sub/new.txt"));
    EXPECT_TRUE(rewritten.contains("\tsub/d.txt\r\n"));
}

// A task's own switches decide: what its report or its message records is
// searched, the verify page's switches do not count.
TEST_F(Verification, TheTasksOwnSwitchesDecideWhatIsSearched)
{
    auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), root);
    task->saveEvents()->setNewFiles(false);
    task->messages()->setNewFiles(false);
    task->saveEvents()->setDeletedFiles(false); // still searched: the message announces them
    const QString taskFile = createTaskFile(task);
    changeTree(root);
    verify(taskFile, true, false);

    EXPECT_EQ(hash->changedFiles(), 1);
    EXPECT_EQ(hash->deletedFiles(), 1);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_FALSE(hash->task()->saveEvents()->newFiles()); // the task was read from its file
    EXPECT_FALSE(readAll(hash->tempHash()).contains("new.txt"));
}

// A listed file that exists but cannot be read is an error: recorded, not
// taken for a change, and its stored line stays in the rewritten check file.
TEST_F(Verification, UnreadableListedFileKeepsItsLine)
{
    const QString file = createCheckFile(root);
    const QString storedLine = textLines(file).filter(QStringLiteral("\tb.txt")).value(0);
    ASSERT_FALSE(storedLine.isEmpty());
    makeUnreadable(root + QStringLiteral("b.txt"));
    verify(file);

    EXPECT_EQ(hash->errors(), 1);
    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_TRUE(changedEvents.empty());
    // Named once, with what it is: a FIFO, never opened.
    EXPECT_EQ(eventLog().at(QStringLiteral("ERR")), paths({"b.txt (FIFO)"}, root));
    EXPECT_TRUE(textLines(hash->tempHash()).contains(storedLine));
    EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
}

// A new file that cannot be read is reported as an error, never dropped
// without a word, and gets no line.
TEST_F(Verification, UnreadableNewFileIsReported)
{
    const QString file = createCheckFile(root);
    const QString fresh = root + QStringLiteral("sub/new.txt");
    writeFile(fresh, "new");
    onStatus = [&](qint32, qint32 value, qint16) {
        if (value == cFileHash::stepFileProgress && hash->currentFile() == fresh && QFileInfo(fresh).isFile())
            makeUnreadable(fresh);
    };
    verify(file);

    EXPECT_EQ(hash->errors(), 1);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_TRUE(changedEvents.empty());
    // Named with why, as an unreadable entry is.
    EXPECT_EQ(eventLog().at(QStringLiteral("ERR")), QSet<QString>{fresh + QStringLiteral(" (FIFO)")});
    EXPECT_FALSE(readAll(hash->tempHash()).contains("new.txt"));
}

// A check file that lists itself, by its bare name or as "./name": its entry
// gets the fresh digest, and it is never reported as changed, deleted or new,
// only named as not checked.
TEST_F(Verification, CheckFileListingItself)
{
    for (const char *entry : {"checksum.md5", "./checksum.md5"}) {
        SCOPED_TRACE(entry);
        const QString file = createCheckFile(root);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(32, '0') + '\t' + entry + "\r\n");
        f.close();
        const QString digestWhenVerified = md5OfFile(file);
        verify(file);

        EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles(), 0);
        EXPECT_EQ(hash->errors(), 1);
        EXPECT_EQ(hash->lastResult().failed, QStringList{file});
        ASSERT_EQ(hash->lastResult().skipped.size(), 1);
        EXPECT_EQ(hash->lastResult().skipped.first().detail,
                  QStringLiteral("die Checkfile selbst: ihre Prüfsumme ändert sich mit jedem Speichern, sie wurde "
                                 "nicht geprüft"));
        EXPECT_EQ(hash->fileCount(), 5) << "examined by nobody";
        EXPECT_TRUE(changedEvents.empty());
        EXPECT_TRUE(textLines(hash->tempHash()).contains(digestWhenVerified + QLatin1Char('\t') + QLatin1String(entry)));
    }
}

// A check file made on Windows: its folders are separated by backslashes, and
// a digest may be written in capitals.
TEST_F(Verification, CheckFileMadeOnWindows)
{
    QByteArray text = "; MD5 checksums\r\n; 01.12.2026 08:00:00\r\n\r\n";
    text += md5OfFile(root + QStringLiteral("a.txt")).toUpper().toLatin1() + "\ta.txt\r\n";
    for (const char *name : {"b.txt", "sub\\c.txt", "sub\\d.txt", "sub\\deep\\e.bin"}) {
        const QString path = root + QString::fromLatin1(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        text += md5OfFile(path).toLatin1() + '\t' + name + "\r\n";
    }
    const QString file = writeFile(root + QStringLiteral("win.md5"), text);
    verify(file);

    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_TRUE(changedEvents.empty());
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_EQ(hash->newFiles(), 0);
    // The rewritten file keeps the entries as they were written.
    EXPECT_TRUE(readAll(hash->tempHash()).contains("\tsub\\deep\\e.bin\r\n"));
}

// How a file separates its folders is decided for the whole file: one whose
// relative entries use "/" was made here ("\" is part of a name); one that
// uses only "\" leaves it open, and its first such entry that exists decides,
// as written first; where none does, "\" is part of the name. Every finding
// is named as the file lists it, with "/" between folders, and the rewritten
// copy drops the deleted entry and keeps the others' texts as they stand.
TEST_F(Verification, BackslashesAreDecidedForTheWholeFile)
{
    const struct
    {
        const char *name;
        std::vector<const char *> entries; // each names a file made before the check file
        std::vector<const char *> removed; // deleted before the verification
        std::vector<const char *> extra; // made after the check file, listed by no entry
        std::initializer_list<const char *> deleted, changed, added;
        std::vector<const char *> altered = {}; // entries whose file is rewritten before the verification
    } cases[] = {
        {"made here: a\\b beside a folder a holding b",
         {"a\\b", "a/b"}, {"a\\b"}, {}, {"a\\b"}, {}, {}},
        {"made here: a unit name with a backslash",
         {"system/system-systemd\\x2dcryptsetup.slice", "system/other.service"},
         {"system/system-systemd\\x2dcryptsetup.slice"}, {}, {"system/system-systemd\\x2dcryptsetup.slice"}, {}, {}},
        {"flat, its names exist as written",
         {"x\\y.txt", "p\\q.txt"}, {"p\\q.txt"}, {"p/q.txt"}, {"p\\q.txt"}, {}, {"p/q.txt"}},
        {"flat, made on Windows", {"top.txt", "sub\\c.txt", "sub\\gone.txt"}, {"sub\\gone.txt"}, {},
         {"sub/gone.txt"}, {}, {}},
        {"flat, nothing tells", {"top.txt", "k\\l.txt"}, {"k\\l.txt"}, {}, {"k\\l.txt"}, {}, {}},
        // "Ja" takes the fresh digest of a changed entry, whichever way its name is read.
        {"made here: a changed name with a backslash", {"d/x.txt", "c\\d.txt"}, {}, {}, {}, {"c\\d.txt"}, {},
         {"c\\d.txt"}},
        {"flat, made on Windows, a changed file", {"top.txt", "sub\\c.txt"}, {}, {}, {}, {"sub/c.txt"}, {},
         {"sub\\c.txt"}},
        // A full path ("=" here stands for the folder) is looked up as
        // written, its backslash part of the name, though "\" separates the
        // relative entries' folders.
        {"flat, made on Windows, a full path with a backslash", {"top.txt", "sub\\c.txt", "=full\\name.txt"}, {}, {},
         {}, {"full\\name.txt"}, {}, {"=full\\name.txt"}},
        // "./", "//" and "/./" name the file they name: nothing is new, and
        // each finding is named as the file system names the file.
        {"written ./name, a//b and a/./c", {"./top.txt", "a//b.txt", "a/./c.txt", "./a/g2", "./gone.txt"},
         {"./gone.txt"}, {"a/new.txt"}, {"gone.txt"}, {"a/g2"}, {"a/new.txt"}, {"./a/g2"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = dir.path() + QStringLiteral("/sep%1/").arg(++n);
        // An entry made on Windows names its file with "/" here; a full
        // path names it as written.
        const auto written = [&](const char *entry) {
            return entry[0] == '=' ? encodeFileName(base) + QByteArray(entry + 1) : QByteArray(entry);
        };
        const auto onDisk = [&](const char *entry) {
            const QString text = QString::fromLatin1(entry);
            if (entry[0] == '=')
                return base + text.mid(1);
            return base + (QByteArrayView(c.name).startsWith("flat, made on Windows")
                               ? QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'))
                               : text);
        };
        QByteArray text = "; MD5 checksums\r\n; 01.12.2026 08:00:00\r\n\r\n";
        for (const char *entry : c.entries) {
            writeFile(onDisk(entry), QByteArray("content of ") + entry);
            text += md5OfFile(onDisk(entry)).toLatin1() + '\t' + written(entry) + "\r\n";
        }
        const QString file = writeFile(base + QStringLiteral("list.md5"), text);
        for (const char *entry : c.removed)
            ASSERT_TRUE(QFile::remove(onDisk(entry))) << entry;
        for (const char *extra : c.extra)
            writeFile(base + QLatin1String(extra), "listed by no entry");
        for (const char *entry : c.altered)
            writeFile(onDisk(entry), "changed after listing");
        verify(file);

        EXPECT_EQ(changedPaths(cFileHash::whichDeleted), paths(c.deleted, base));
        EXPECT_EQ(changedPaths(cFileHash::whichChanged), paths(c.changed, base));
        EXPECT_EQ(changedPaths(cFileHash::whichNew), paths(c.added, base));
        EXPECT_EQ(hash->errors(), 0);
        const QByteArray copy = readAll(hash->tempHash());
        for (const char *entry : c.entries) {
            const bool gone = std::find(c.removed.begin(), c.removed.end(), entry) != c.removed.end();
            EXPECT_EQ(copy.contains("\t" + written(entry) + "\r\n"), !gone) << entry << "\n" << copy.constData();
            if (!gone) {
                EXPECT_TRUE(copy.contains(md5OfFile(onDisk(entry)).toLatin1() + '\t' + written(entry) + "\r\n")) << entry;
            }
        }
    }
}

// A listed file that is a folder now is deleted, not unreadable: named so in
// the lists (and a task's report), counted as no error, and gone from the copy.
TEST_F(Verification, AListedFileThatIsNowAFolderIsDeleted)
{
    for (const bool task : {false, true}) {
        SCOPED_TRACE(task ? "task file" : "check file");
        const QString base = dir.path() + (task ? QStringLiteral("/folder-task/") : QStringLiteral("/folder/"));
        makeTree(base);
        const QString report = dir.path() + QStringLiteral("/folder-report.txt");
        const QString file =
            task ? createTaskFile(folderTask(dir.path() + QStringLiteral("/folder-task.md5"), base)) : createCheckFile(base);
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(QFile::remove(base + QStringLiteral("sub/d.txt")));
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("sub/d.txt")));
        verify(file, false, true, QString(), task ? report : QString());

        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(hash->deletedFiles(), 1);
        EXPECT_EQ(hash->changedFiles() + hash->errors(), 0);
        EXPECT_TRUE(result.failed.isEmpty()) << result.failed.value(0).toStdString();
        EXPECT_TRUE(result.skipped.isEmpty());
        if (task) {
            const auto sections = reportSections(report);
            EXPECT_EQ(sections.at(QStringLiteral("Gelöschte Dateien")), paths({"sub/d.txt"}, base));
            EXPECT_EQ(sections.count(QStringLiteral("Fehler")), 0u);
        } else {
            EXPECT_EQ(changedPaths(cFileHash::whichDeleted), paths({"sub/d.txt"}, base));
        }
        EXPECT_FALSE(readAll(hash->tempHash()).contains("sub/d.txt")) << "dropped on \"Ja\"";
    }
}

// Digests written in capitals (or mixed) name the same content as the fresh
// lower-case ones: only a file whose content changed is reported, and the
// rewritten copy keeps each unchanged entry's digest as it was written, the
// changed one getting its fresh digest. A task file reads them the same way.
TEST_F(Verification, DigestsAreReadInEitherCase)
{
    const QStringList names{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("sub/c.txt")};
    const auto spelled = [](const QString &digest, int i) {
        if (i == 0)
            return digest.toUpper();
        QString mixed = digest;
        for (qsizetype k = 0; k < mixed.size(); k += 2)
            mixed[k] = mixed[k].toUpper();
        return i == 1 ? mixed : digest;
    };
    for (const bool task : {false, true}) {
        SCOPED_TRACE(task ? "task file" : "check file");
        const QString base = dir.path() + (task ? QStringLiteral("/upper-task/") : QStringLiteral("/upper/"));
        makeTree(base);
        QString file = task ? createTaskFile(folderTask(dir.path() + QStringLiteral("/upper-task.md5"), base))
                            : createCheckFile(base);
        ASSERT_FALSE(file.isEmpty());
        // Rewritten with the stored digests in capitals, one mixed.
        QByteArray bytes = readAll(file);
        QStringList spellings;
        for (int i = 0; i < names.size(); ++i) {
            const QString digest = md5OfFile(base + names[i]);
            const QByteArray line = (digest + QLatin1Char('\t')).toLatin1();
            spellings << spelled(digest, i);
            ASSERT_TRUE(bytes.contains(line)) << names[i].toStdString();
            bytes.replace(line, (spellings.last() + QLatin1Char('\t')).toLatin1());
        }
        writeFile(file, bytes);
        // b.txt changes; its capitals name the old content.
        writeFile(base + QStringLiteral("b.txt"), "new content of b");

        verify(file);

        EXPECT_EQ(hash->changedFiles(), 1);
        EXPECT_EQ(hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
        if (!task) {
            EXPECT_EQ(eventLog()[QStringLiteral("CHA")], paths({"b.txt"}, base));
            EXPECT_EQ(changedPaths(cFileHash::whichChanged), paths({"b.txt"}, base));
        }
        const QByteArray copy = readAll(hash->tempHash());
        const QString entryOf = task ? base : QString();
        EXPECT_TRUE(copy.contains((spellings[0] + QLatin1Char('\t') + entryOf + names[0] + QStringLiteral("\r\n")).toUtf8()))
            << copy.toStdString();
        EXPECT_TRUE(copy.contains((spellings[2] + QLatin1Char('\t') + entryOf + names[2] + QStringLiteral("\r\n")).toUtf8()))
            << copy.toStdString();
        EXPECT_TRUE(copy.contains((md5OfFile(base + names[1]) + QLatin1Char('\t') + entryOf + names[1]
                                   + QStringLiteral("\r\n"))
                                      .toUtf8()))
            << copy.toStdString();
        EXPECT_FALSE(copy.contains((spellings[1] + QLatin1Char('\t')).toUtf8()));
    }
}

// A check file made for chosen types names them in its header, and its
// verification searches only those types for new files (also in a folder
// chosen for the run); one without that line searches every file, as before.
TEST_F(Verification, ACheckFileMadeForChosenTypesSearchesThoseTypes)
{
    const struct
    {
        const char *name;
        QString types;
        std::initializer_list<const char *> added;
    } cases[] = {
        {"txt and dat", QStringLiteral("txt,dat"), {"new.txt", "sub/new.DAT"}},
        {"bin", QStringLiteral("bin"), {"sub/deep/new.bin"}},
        {"all files", QStringLiteral("*"), {"new.txt", "sub/new.DAT", "sub/deep/new.bin", "other.exe"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeTree(root);
        writeFile(root + QStringLiteral("made.exe"), "there before the check file");
        const QString file = createCheckFile(root, QString(), c.types);
        const QByteArray made = readAll(file);
        EXPECT_EQ(made.contains("\r\n; types=\"" + c.types.toLatin1() + "\"\r\n\r\n"), c.types != QLatin1String("*"))
            << made.left(300).toStdString();
        verify(file);
        EXPECT_EQ(hash->newFiles(), 0) << "right after it was made";
        for (const char *name : {"new.txt", "sub/new.DAT", "sub/deep/new.bin", "other.exe"})
            writeFile(root + QLatin1String(name), "made after the check file");
        verify(file);
        EXPECT_EQ(changedPaths(cFileHash::whichNew), paths(c.added, root));
        verify(file, true, true, root);
        EXPECT_EQ(changedPaths(cFileHash::whichNew), paths(c.added, root)) << "in a folder chosen for the run";
        EXPECT_EQ(readAll(file), made);
        for (const char *name : {"new.txt", "sub/new.DAT", "sub/deep/new.bin", "other.exe", "made.exe"})
            QFile::remove(root + QLatin1String(name));
        QFile::remove(file);
    }
}

// A root line with text after its closing quote, or without one, names no
// folder: the file is refused with words that name the line (its control
// characters made visible, cut short), and nothing of it is judged.
TEST_F(Verification, ADamagedRootLineRefusesTheFile)
{
    const QByteArray entry = md5OfFile(root + QStringLiteral("a.txt")).toLatin1() + "\ta.txt\r\n";
    const QString tail = QStringLiteral("\u201C) ist eine beschädigte root-Zeile: nach dem schließenden "
                                        "Anführungszeichen folgt noch Text, oder es fehlt.\r\nErwartet wird "
                                        "root=\", der Ordner und ein Anführungszeichen am Ende der Zeile.");
    const struct
    {
        const char *name;
        QByteArray line;
        QString quoted;
    } cases[] = {
        {"text after the quote", "root=\"" + root.toUtf8() + "\"xyz", "root=\"" + root + "\"xyz"},
        {"no closing quote", "root=\"" + root.toUtf8(), "root=\"" + root},
        {"3 MiB of NUL bytes after the quote", "root=\"/T/\"" + QByteArray(3 * 1024 * 1024, '\0'),
         QStringLiteral("root=\"/T/\"") + QStringLiteral("\\x00").repeated(50) + QStringLiteral("…")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(dir.path() + QStringLiteral("/elsewhere/list.md5"),
                                       "; MD5\r\n; 01.12.2026 08:00:00\r\n\r\n" + c.line + "\r\n\r\n" + entry);
        verify(file);
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(result.outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(result.invalidReason, QStringLiteral("Zeile 4 (\u201E") + c.quoted + tail);
        EXPECT_EQ(result.findingCount() + hash->errors(), 0);
    }
}

// A folder chosen for the run takes the place of the check file's own.
TEST_F(Verification, CustomFolderIsVerifiedInstead)
{
    const QString file = createCheckFile(root);
    const QString copy = dir.path() + QStringLiteral("/copy/");
    makeTree(copy);
    writeFile(copy + QStringLiteral("extra.txt"), "only in the copy");
    writeFile(copy + QStringLiteral("b.txt"), "differs in the copy");
    verify(file, true, true, copy);

    EXPECT_EQ(changedPaths(cFileHash::whichChanged), paths({"b.txt"}, copy));
    EXPECT_EQ(changedPaths(cFileHash::whichNew), paths({"extra.txt"}, copy));
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_TRUE(readAll(hash->tempHash()).contains("\textra.txt\r\n"));
}

// The events of a plain verification: progress up to 92 per cent over the
// entries (97 with the last), the new files from 97 to 100.
TEST_F(Verification, EventsOfAPlainVerification)
{
    const QString file = createCheckFile(root);
    writeFile(root + QStringLiteral("z.txt"), "new");
    verify(file, false, true);
    const std::vector<Event> plain = {
        {'S', 3, cFileHash::stepStarted, 0},        {'S', 3, cFileHash::stepHashing, 5},
        {'S', 3, cFileHash::stepFileProgress, 24},  {'S', 3, cFileHash::stepFileProgress, 43},
        {'S', 3, cFileHash::stepFileProgress, 62},  {'S', 3, cFileHash::stepFileProgress, 81},
        {'S', 3, cFileHash::stepFileProgress, 100}, {'S', 3, cFileHash::stepDone, 100},
    };
    EXPECT_EQ(events, plain);

    // With the new-file search the walk also finds the check file itself,
    // which is passed over: two files after the five entries.
    verify(file);
    std::vector<Event> progress;
    for (const Event &e : events)
        if (e.value == cFileHash::stepFileProgress)
            progress.push_back(e);
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_EQ(progress[4].percent, 97);
    EXPECT_EQ(progress[5].percent, 98);
    EXPECT_EQ(progress[6].percent, 100);
    EXPECT_EQ(hash->currentFiles(), 7);
    EXPECT_EQ(changedPaths(cFileHash::whichNew), paths({"z.txt"}, root));
    EXPECT_TRUE(hasStatus(3, cFileHash::stepCollecting));
    EXPECT_EQ(events.front(), (Event{'S', 3, cFileHash::stepStarted, 0}));
    EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
}

// A list of full paths whose last file is gone is still a list of full
// paths: the other entries are found where they are.
TEST_F(Verification, FullPathListWhoseLastFileIsGone)
{
    QByteArray text = "; Hash-Liste\r\n\r\n";
    for (const char *name : {"a.txt", "b.txt"}) {
        const QString path = root + QLatin1String(name);
        text += (md5OfFile(path) + QLatin1Char('\t') + path).toUtf8() + "\r\n";
    }
    const QString file = writeFile(dir.path() + QStringLiteral("/list.md5"), text);
    QFile::remove(root + QStringLiteral("b.txt"));
    verify(file);

    EXPECT_EQ(changedPaths(cFileHash::whichDeleted), paths({"b.txt"}, root));
    EXPECT_EQ(hash->changedFiles() + hash->newFiles() + hash->errors(), 0);
}

// The exported list of full paths, verified with the search for new files on
// in a folder that holds a file it does not list: the list names no folder,
// so nothing is new and nothing lies outside.
TEST_F(Verification, AnExportedListOfFullPathsFindsNothingNewBesideIt)
{
    const QString lists = dir.path() + QStringLiteral("/lists/");
    writeFile(lists + QStringLiteral("unlisted.txt"), "not in the list");
    QList<HashListRow> rows;
    for (const char *name : {"a.txt", "b.txt", "sub/c.txt"})
        rows << HashListRow{md5OfFile(root + QLatin1String(name)), root + QLatin1String(name)};
    const QString file = lists + QStringLiteral("export.md5");
    ProgramState state; // the export's header, as the program gives it
    state.texts.setCheckFileHeader(kHeader);
    ASSERT_TRUE(writeHashListFile(file, rows, QDateTime(QDate(2026, 12, 1), QTime(8, 0))));
    verify(file, true, true);

    const cFileHash::RunResult &result = hash->lastResult();
    ASSERT_EQ(result.outcome, cFileHash::Outcome::Done) << readAll(file).constData();
    EXPECT_TRUE(result.added.isEmpty()) << result.added.value(0).path.toStdString();
    EXPECT_EQ(result.outside, QStringList());
    EXPECT_EQ(result.findingCount(), 0);
    EXPECT_EQ(result.errorCount(), 0);
    EXPECT_EQ(hash->fileCount(), 3);
    // Not asked for, no search is missed.
    verify(file, false, true);
    EXPECT_EQ(hash->lastResult().newFilesNotSearched, QString());
}

// An entry made on Windows (backslashes between its folders) in a task file
// or beside full paths is read beside the file, not in the working folder;
// a folder whose own name is the entry's text, backslashes and all, does not
// stop it being read so.
TEST_F(Verification, ABackslashEntryIsReadBesideTheFile)
{
    const QString side = dir.path() + QStringLiteral("/side/");
    writeFile(side + QStringLiteral("here/beside.txt"), "beside the file");
    writeFile(side + QStringLiteral("there/f.txt"), "under a folder of a look-alike name");
    ASSERT_TRUE(QDir().mkpath(side + QStringLiteral("there\\f.txt")));
    const QByteArray entries = (md5OfFile(side + QStringLiteral("here/beside.txt")) + QStringLiteral("\there\\beside.txt\r\n")
                                + md5OfFile(side + QStringLiteral("there/f.txt")) + QStringLiteral("\tthere\\f.txt\r\n"))
                                   .toUtf8();
    for (const Kind kind : {Kind::TaskFile, Kind::FullPaths}) {
        SCOPED_TRACE(kind == Kind::TaskFile ? "task file" : "list of full paths");
        QString file;
        if (kind == Kind::TaskFile) {
            file = createTaskFile(folderTask(side + QStringLiteral("task.md5"), root));
            ASSERT_FALSE(file.isEmpty());
        } else {
            const QString a = root + QStringLiteral("a.txt");
            file = writeFile(side + QStringLiteral("full.md5"),
                             "; Hash-Liste\r\n\r\n" + (md5OfFile(a) + QLatin1Char('\t') + a).toUtf8() + "\r\n");
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(entries);
        f.close();
        verify(file, false, true);

        EXPECT_EQ(hash->changedFiles(), 0);
        EXPECT_EQ(hash->deletedFiles(), 0);
        EXPECT_EQ(hash->errors(), 0);
        EXPECT_EQ(hash->lastResult().skipped.size(), 0);
    }
}

// Runs that end early leave the engine ready for the next run.
TEST_F(Verification, RunsThatEndEarlyLeaveTheEngineReady)
{
    const QString good = createCheckFile(root);

    // Neither a check file nor a task file.
    for (const QByteArray &bad :
         {QByteArray("no check file\r\n"), QByteArray("not a comment\r\n" + QByteArray(32, 'a') + "\tb.txt\r\n")}) {
        const QString file = writeFile(dir.path() + QStringLiteral("/bad.md5"), bad);
        verify(file);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, 'E');
        EXPECT_EQ(events[0].value, cFileHash::errorInvalidFile);
        EXPECT_FALSE(hash->Active());
        verify(good);
        EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
    }

    // A file that cannot be written during the run: reported, no further event.
    {
        ErrorReports reports;
        QFile::remove(hash->tempHash());
        ASSERT_TRUE(QDir().mkpath(hash->tempHash()));
        verify(good);
        QDir().rmdir(hash->tempHash());
        ASSERT_EQ(reports.texts.size(), 1);
        // The file and why, in the program's words: no error number, no class.
        EXPECT_TRUE(reports.texts[0].contains(QLatin1Char('"') + hash->tempHash() + QStringLiteral("\" kann nicht "
                                                                                                  "zugegriffen werden. "
                                                                                                  "Der Pfad ist ein "
                                                                                                  "Verzeichnis")))
            << reports.texts[0].toStdString();
        EXPECT_FALSE(reports.texts[0].contains(QStringLiteral("cFileHash"))) << reports.texts[0].toStdString();
        EXPECT_FALSE(hasStatus(3, cFileHash::stepDone));
        EXPECT_FALSE(hash->Active());
    }
    verify(good);
    EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));

    // Cancelled during the entries: the run ends with stepCancelled.
    onStatus = [&](qint32, qint32 value, qint16) {
        if (value == cFileHash::stepFileProgress && hash->currentFiles() == 2)
            hash->setCancel(true);
    };
    verify(good);
    onStatus = nullptr;
    EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepCancelled, 0}));
    EXPECT_FALSE(hasStatus(3, cFileHash::stepDone));
    EXPECT_FALSE(hash->Active());
    verify(good);
    EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
    EXPECT_EQ(hash->fileCount(), 5);
}

// A second run while one is active is turned away without a word.
TEST_F(Verification, SecondRunWhileActiveIsTurnedAway)
{
    const QString good = createCheckFile(root);
    int nested = 0;
    onStatus = [&](qint32, qint32 value, qint16) {
        if (value == cFileHash::stepHashing) {
            const size_t before = events.size();
            hash->checkFile();
            EXPECT_EQ(hash->changeTask(), QString());
            EXPECT_EQ(events.size(), before);
            ++nested;
        }
    };
    verify(good);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(events.back(), (Event{'S', 3, cFileHash::stepDone, 100}));
}

// A task file that lists no file (all its files were gone when it was last
// updated): once files are there again, its verification finds them.
TEST_F(Verification, TaskFileWithoutEntries)
{
    const QString empty = dir.path() + QStringLiteral("/empty/");
    writeFile(empty + QStringLiteral("only.txt"), "only");
    const QString taskFile = createTaskFile(folderTask(dir.path() + QStringLiteral("/t/task.md5"), empty));
    QFile::remove(empty + QStringLiteral("only.txt"));
    verify(taskFile);
    EXPECT_EQ(hash->deletedFiles(), 1);
    ASSERT_FALSE(copyFileFailed(hash->tempHash(), taskFile));
    ASSERT_TRUE(textLines(taskFile).contains(QStringLiteral("files=\"0\"         ")));

    writeFile(empty + QStringLiteral("first.txt"), "first");
    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    verify(taskFile, true, true, QString(), report);

    EXPECT_EQ(hash->newFiles(), 1);
    EXPECT_FALSE(hash->Active());
    EXPECT_EQ(events.back(), (Event{'S', 4, cFileHash::stepDone, 100}));
    EXPECT_TRUE(textLines(hash->tempHash()).contains(QStringLiteral("files=\"1\"         ")));
    EXPECT_EQ(reportSections(report).at(QStringLiteral("Neue Dateien")), paths({"first.txt"}, empty));
}

// Overlapping locations list the shared files once, in the task file and in
// the walk: each is judged and counted once, and none comes back as new;
// whatever their order (the inner one first) and however the inner one's
// name is written.
TEST_F(Verification, OverlappingLocationsOfATask)
{
    const struct
    {
        const char *what;
        QString first;
        QString second;
    } rows[] = {
        {"the outer one first", root, root + QStringLiteral("sub")},
        {"the inner one first", root + QStringLiteral("sub"), root},
        {"the inner one written with /./", root + QStringLiteral("./sub"), root},
        {"the inner one written with // and a closing /", root, root + QStringLiteral("/sub/")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(root + QStringLiteral("sub/d.txt"), "d");
        auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), row.first);
        task->addElement(cTask::elementLocation, row.second, cFileType::typeFolder, QStringLiteral("*"), true, true);
        const QString taskFile = createTaskFile(task);
        ASSERT_EQ(textLines(taskFile).filter(QStringLiteral("sub/d.txt")).size(), 1);
        writeFile(root + QStringLiteral("sub/d.txt"), "changed");
        verify(taskFile);

        EXPECT_EQ(hash->fileCount(), 5);
        EXPECT_EQ(hash->changedFiles(), 1);
        EXPECT_EQ(hash->newFiles(), 0);
        EXPECT_EQ(hash->deletedFiles(), 0);
        EXPECT_EQ(textLines(hash->tempHash()).filter(md5Of("changed") + QStringLiteral("\t")).size(), 1);
    }
}

// Files behind a folder that cannot be searched are errors, named with the
// folder and the system's reason, never deletions; their lines stay in the
// rewritten file: in a check file (with and without the search for new
// files) and in a task file, whose report names the folder.
TEST_F(Verification, FilesInAFolderThatCannotBeSearchedAreErrorsNotDeletions)
{
    const QString locked = root + QStringLiteral("sub");
    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    struct Row
    {
        const char *what;
        bool task;
        bool newFiles;
    };
    const Row cases[] = {{"check file, new files searched", false, true},
                          {"check file, listed files only", false, false},
                          {"task file", true, true}};
    for (const Row &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(report);
        const QString file =
            c.task ? createTaskFile(folderTask(dir.path() + QStringLiteral("/t/task.md5"), root)) : createCheckFile(root);
        ASSERT_FALSE(file.isEmpty());
        const QStringList stored = textLines(file).filter(QStringLiteral("sub/"));
        ASSERT_EQ(stored.size(), 3);
        cFiles::setUnreadableFolderProbe([&](const QString &path) { return QDir::cleanPath(path) == locked; });
        cHash::setReadProbe([&](const QString &path) { return !path.startsWith(locked + QLatin1Char('/')); });
        verify(file, c.newFiles, true, QString(), c.task ? report : QString());
        cHash::setReadProbe(nullptr);
        cFiles::setUnreadableFolderProbe(nullptr);

        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(hash->deletedFiles(), 0);
        EXPECT_TRUE(result.deleted.isEmpty());
        EXPECT_TRUE(changedEvents.empty());
        const QSet<QString> failed(result.failed.cbegin(), result.failed.cend());
        EXPECT_EQ(failed, paths({"sub", "sub/c.txt", "sub/d.txt", "sub/deep/e.bin"}, root));
        EXPECT_EQ(hash->errors(), 4);
        EXPECT_EQ(result.errorCount(), 4);
        EXPECT_TRUE(result.skipped.contains(SkippedEntry{SkippedEntry::FolderUnreadable, locked}));
        for (const SkippedEntry &skipped : result.skipped)
            EXPECT_EQ(skipped.detail, QStringLiteral("Zugriff verweigert")) << skipped.path.toStdString();
        if (!c.task) { // a task's event log becomes its report
            const auto log = eventLog();
            EXPECT_EQ(log.count(QStringLiteral("DEL")), 0u);
            EXPECT_EQ(log.count(QStringLiteral("NEW")), 0u);
            ASSERT_EQ(log.count(QStringLiteral("ERR")), 1u);
            EXPECT_TRUE(log.at(QStringLiteral("ERR")).contains(locked + QStringLiteral(" (Zugriff verweigert)")));
        }
        const QStringList rewritten = textLines(hash->tempHash());
        for (const QString &line : stored)
            EXPECT_TRUE(rewritten.contains(line)) << line.toStdString();
        if (c.task) {
            EXPECT_EQ(rewritten.filter(QStringLiteral("files=")), textLines(file).filter(QStringLiteral("files=")));
            const auto sections = reportSections(report);
            ASSERT_TRUE(sections.count(QStringLiteral("Fehler")));
            EXPECT_TRUE(sections.at(QStringLiteral("Fehler")).contains(locked + QStringLiteral(" (Zugriff verweigert)")));
            EXPECT_EQ(sections.count(QStringLiteral("Gelöschte Dateien")), 0u);
        }
    }
}

// Only "does not exist" makes a file missing; every other refusal leaves it
// unexamined, with the system's error.
TEST(FileState, OnlyANameThatDoesNotExistIsMissing)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/f.txt");
    writeFile(file, "x");
    const QString loop = dir.path() + QStringLiteral("/loop");
    ASSERT_EQ(::symlink("loop", QFile::encodeName(loop).constData()), 0);
    struct Row
    {
        QString path;
        FileState::Kind kind;
        int error;
    };
    const Row cases[] = {
        {file, FileState::Present, 0},
        {dir.path() + QStringLiteral("/gone.txt"), FileState::Missing, ENOENT},
        {file + QStringLiteral("/below.txt"), FileState::Missing, ENOTDIR},
        {loop + QStringLiteral("/x.txt"), FileState::Unexamined, ELOOP},
        {dir.path() + QStringLiteral("/locked/x.txt"), FileState::Unexamined, EACCES},
    };
    cFiles::setUnreadableFolderProbe(
        [&](const QString &path) { return path == dir.path() + QStringLiteral("/locked"); });
    for (const Row &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FileState state = cFiles::examine(c.path);
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.error, c.error);
    }
    EXPECT_EQ(cFiles::blockedFolderOn(dir.path() + QStringLiteral("/locked/a/b.txt")),
              dir.path() + QStringLiteral("/locked"));
    EXPECT_EQ(cFiles::blockedFolderOn(file), QString());
    cFiles::setUnreadableFolderProbe(nullptr);

    // Why a file that is there cannot be read.
    EXPECT_EQ(cFiles::readError(file), 0);
    EXPECT_EQ(cFiles::readError(dir.path() + QStringLiteral("/gone.txt")), ENOENT);
    if (::geteuid() != 0) { // root reads every file
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
        EXPECT_EQ(cFiles::readError(file), EACCES);
        EXPECT_EQ(cFiles::examine(file).kind, FileState::Present);
    }
}

// A location of a task that was renamed or deleted is an error of every run;
// its entries are neither deleted nor dropped by the update, and come back
// unchanged with the folder.
TEST_F(Verification, AVanishedLocationIsNamedEveryRunAndKeepsItsEntries)
{
    const QString other = dir.path() + QStringLiteral("/other/");
    makeTree(other);
    auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), root);
    task->addElement(cTask::elementLocation, other, cFileType::typeFolder, QStringLiteral("*"), true, true);
    const QString taskFile = createTaskFile(task);
    ASSERT_FALSE(taskFile.isEmpty());
    const QStringList otherLines = textLines(taskFile).filter(QLatin1Char('\t') + other);
    ASSERT_EQ(otherLines.size(), 5);
    const QString renamed = dir.path() + QStringLiteral("/other-renamed");
    ASSERT_TRUE(QDir().rename(other, renamed));
    QFile::remove(root + QStringLiteral("a.txt")); // a file of a location that is there is deleted

    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(report);
        verify(taskFile, true, true, QString(), report);
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(result.missingLocations, QStringList{other});
        EXPECT_EQ(result.errorCount(), 1);
        EXPECT_EQ(hash->deletedFiles(), round == 0 ? 1 : 0);
        for (const cFileHash::Finding &finding : result.deleted)
            EXPECT_FALSE(finding.path.startsWith(other)) << finding.path.toStdString();
        const QStringList rewritten = textLines(hash->tempHash());
        for (const QString &line : otherLines)
            EXPECT_TRUE(rewritten.contains(line)) << line.toStdString();
        cTask reread;
        reread.setFilename(hash->tempHash());
        ASSERT_TRUE(reread.loadFromFile());
        EXPECT_EQ(reread.fileCount(), 9);
        const auto sections = reportSections(report);
        ASSERT_TRUE(sections.count(QStringLiteral("Fehler")));
        EXPECT_EQ(sections.at(QStringLiteral("Fehler")).size(), 1u);
        EXPECT_TRUE(sections.at(QStringLiteral("Fehler")).begin()->startsWith(other + QStringLiteral(" (Ort nicht gefunden")));
        // The task's update after the run.
        ASSERT_FALSE(copyFileFailed(hash->tempHash(), taskFile));
    }

    ASSERT_TRUE(QDir().rename(renamed, other));
    verify(taskFile);
    EXPECT_EQ(hash->lastResult().findingCount(), 0);
    EXPECT_EQ(hash->lastResult().errorCount(), 0);
    EXPECT_EQ(hash->fileCount(), 9);
}

// Entries whose path leaves the check file's folder (by "..", or through a
// link to a folder elsewhere) are verified as the format allows, and named.
TEST_F(Verification, EntriesLeavingTheFolderAreNamed)
{
    const QString outside = dir.path() + QStringLiteral("/outside/");
    writeFile(outside + QStringLiteral("secret.txt"), "secret");
    writeFile(outside + QStringLiteral("x.txt"), "x");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(root + QStringLiteral("linked")).constData()), 0);
    const QString file = root + QStringLiteral("list.md5");
    QByteArray text = "; hand-made\r\n\r\n";
    const auto line = [&](const char *relative) {
        text += md5OfFile(root + QLatin1String(relative)).toUtf8() + '\t' + relative + "\r\n";
    };
    for (const char *relative : {"a.txt", "sub/../b.txt", "../outside/secret.txt", "sub/../../outside/x.txt",
                                 "linked/x.txt", "sub/c.txt"})
        line(relative);
    writeFile(file, text);
    verify(file, false, true);

    const cFileHash::RunResult &result = hash->lastResult();
    EXPECT_EQ(QSet<QString>(result.outside.cbegin(), result.outside.cend()),
              paths({"../outside/secret.txt", "sub/../../outside/x.txt", "linked/x.txt"}, root));
    EXPECT_EQ(eventLog().at(QStringLiteral("OUT")), paths({"../outside/secret.txt", "sub/../../outside/x.txt", "linked/x.txt"}, root));
    EXPECT_EQ(result.findingCount(), 0);
    EXPECT_EQ(result.errorCount(), 0);
    EXPECT_EQ(hash->fileCount(), 6);
}

// A link to a file elsewhere is an entry where the link lies: its target is
// not followed to judge whether it lies outside; a file in a folder reached
// through a link to a folder elsewhere does.
TEST_F(Verification, ALinkToAFileElsewhereIsNoEntryOutside)
{
    const QString outside = dir.path() + QStringLiteral("/outside/");
    writeFile(outside + QStringLiteral("x.txt"), "x");
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("x.txt")).constData(),
                        QFile::encodeName(root + QStringLiteral("filelink.txt")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(root + QStringLiteral("linked")).constData()), 0);
    const QString file = root + QStringLiteral("list.md5");
    QByteArray text = "; hand-made\r\n\r\n";
    for (const char *relative : {"a.txt", "filelink.txt", "linked/x.txt"})
        text += md5OfFile(root + QLatin1String(relative)).toUtf8() + '\t' + relative + "\r\n";
    writeFile(file, text);
    verify(file, false, true);

    const cFileHash::RunResult &result = hash->lastResult();
    EXPECT_EQ(result.outside.join(QLatin1Char('\n')).toStdString(), (root + QStringLiteral("linked/x.txt")).toStdString());
    EXPECT_EQ(result.findingCount(), 0);
    EXPECT_EQ(result.errorCount(), 0);
}

} // namespace

// The new-file search takes the walk's files in the order of the entries as
// long as both agree, and counts by path from the first difference on: the
// order of the entries and a file listed twice change nothing.
TEST_F(Verification, NewFilesWhateverTheOrderOfTheEntries)
{
    const QString file = createCheckFile(root);
    const QStringList lines = textLines(file);
    qsizetype first = 0;
    while (first < lines.size() && lines.at(first).indexOf(QLatin1Char('\t')) != 32)
        ++first;
    const QStringList header = lines.mid(0, first);
    const QStringList entries = lines.mid(first);
    ASSERT_EQ(entries.size(), 5);
    writeFile(root + QStringLiteral("sub/new.txt"), "new");
    writeFile(root + QStringLiteral("zzz.txt"), "new too");

    const QStringList reversed(entries.rbegin(), entries.rend());
    const struct
    {
        const char *name;
        QStringList entries;
    } cases[] = {
        {"walk order", entries},
        {"reversed", reversed},
        {"one entry twice", entries + QStringList{entries.at(1)}},
        {"one entry twice, reversed", QStringList{entries.at(1)} + reversed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, ((header + c.entries).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        verify(file);
        EXPECT_EQ(eventLog()[QStringLiteral("NEW")],
                  (QSet<QString>{root + QStringLiteral("sub/new.txt"), root + QStringLiteral("zzz.txt")}));
        EXPECT_EQ(hash->newFiles(), 2);
        EXPECT_EQ(hash->changedFiles(), 0);
        EXPECT_EQ(hash->deletedFiles(), 0);
    }
}

// Names that share their beginnings in every way (one the start of another,
// letters beyond ASCII, folders and files alike) are each matched with their
// own entry: only the file that was added is new.
TEST_F(Verification, NewFilesAmongNamesThatShareTheirBeginnings)
{
    const QString tree = dir.path() + QStringLiteral("/shared/");
    for (const char *name : {"a", "a.txt", "a.txt.bak", "ab/\xc3\xbc.txt", "ab/\xc3\xbc\xc3\xbc.txt", "ab/\xc3\xbc/x",
                             "ab/\xc3\xbd", "\xe2\x82\xac/a", "\xe2\x82\xac\xe2\x82\xac/a"})
        writeFile(tree + QString::fromUtf8(name), QByteArray(name));
    const QString file = createCheckFile(tree);
    verify(file);
    EXPECT_EQ(hash->newFiles(), 0);
    EXPECT_EQ(hash->changedFiles(), 0);

    writeFile(tree + QString::fromUtf8("ab/\xc3\xbc/x2"), "added");
    verify(file);
    EXPECT_EQ(eventLog()[QStringLiteral("NEW")], (QSet<QString>{tree + QString::fromUtf8("ab/\xc3\xbc/x2")}));
    EXPECT_EQ(hash->newFiles(), 1);
    EXPECT_EQ(hash->deletedFiles(), 0);
}

namespace {

// A finding keeps its digest small and gives back exactly the text it was
// made from: digests of either case, and a stored text that is no digest.
TEST(FindingDigest, GivesBackTheTextItWasMadeFrom)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("0123456789abcdef0123456789abcdef"),
        QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"),
        QStringLiteral("d41d8cd98f00b204E9800998ecf8427e"), // mixed case
        QStringLiteral("d41d8cd98f00b204e9800998ecf8427g"), // not hexadecimal
        QStringLiteral("d41d8cd98f00b204e9800998ecf8427"), // 31 digits
        QStringLiteral("ünlesbar ünlesbar ünlesbar ünles"),
    };
    for (const QString &text : cases) {
        const cFileHash::DigestText digest(text);
        EXPECT_EQ(digest.text(), text);
        EXPECT_EQ(digest.isEmpty(), text.isEmpty()) << text.toStdString();
    }
}

// A list of findings gives back every path and digest exactly as it was
// added, wherever it stands among millions: names whose bytes are no UTF-8,
// surrogates without their partner, characters UTF-8 may treat specially,
// digests in either case and texts that are no digest; paths that share their
// beginnings and paths that share nothing, across many blocks; and a copy
// shares the findings until either side adds to them.
TEST(FindingList, GivesBackEveryFindingAsItWasAdded)
{
    const QString paths[] = {
        QStringLiteral("/daten/ordner/datei0001.bin"),
        QStringLiteral("/daten/ordner/datei0002.bin"),
        QStringLiteral("/daten/ordner/unter/größe ä.txt"),
        decodeFileName("/daten/roh\xff\xfe-\xc3(.bin"), // bytes that are no UTF-8
        QStringLiteral("/daten/") + QChar(0xD800), // a high surrogate at the end
        QChar(0xDC41) + QStringLiteral("/daten/a"), // a low surrogate first
        QStringLiteral("/daten/") + QChar(0xDC00) + QChar(0xD800) + QStringLiteral("x"), // the wrong way round
        QStringLiteral("/daten/") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral(".png"), // a whole pair
        QChar(0xFEFF) + QStringLiteral("/daten/bom"),
        QString(2, QChar(0xFEFF)) + QStringLiteral("/daten/bom"),
        QStringLiteral("/daten/") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xFFFD),
        QStringLiteral("/daten/nul") + QChar(0) + QStringLiteral("mitte"),
        QString(),
        QStringLiteral("/"),
        QStringLiteral("/daten/c1-") + QChar(0x80) + QStringLiteral("-") + QChar(0x9F), // C1 characters
        QString(QChar(0x80)),
        QStringLiteral("/daten/\t\r\n"),
    };
    const QString digests[] = {
        QStringLiteral("0123456789abcdef0123456789abcdef"),
        QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"),
        QString(),
        QStringLiteral("d41d8cd98f00b204E9800998ecf8427e"), // mixed case
        QStringLiteral("d41d8cd98f00b204e9800998ecf8427g"), // not hexadecimal
        QStringLiteral("d41d8cd98f00b204e9800998ecf8427"), // 31 digits
        QStringLiteral("ünlesbar ünlesbar ünlesbar ünles"),
        QStringLiteral("abc") + QChar(0xDC80),
        QStringLiteral("00000000000000000000000000000000"),
        QStringLiteral("d41d8cd98f00b20"), // 15 digits
        QStringLiteral("d41d8cd98f00b204e9800998ecf8427e0"), // 33 digits
        QStringLiteral("d41d8cd98f00b204e9800998ecf8427ed41d8cd98f00b204e9800998ecf8427e"), // 64 digits
        QStringLiteral("d41d8cd98f00b204\te9800998ecf8427"), // a TAB inside
        QString(QChar(0x80)) + QStringLiteral("1d8cd98f00b204e9800998ecf8427e"), // a C1 character
        QStringLiteral("ä"),
    };
    // Enough findings for many blocks; each path in several places of its
    // group, beside each other path; one path far larger than a block.
    std::vector<std::pair<QString, QString>> added;
    for (int i = 0; i < 60000; ++i) {
        const QString &path = paths[i % std::size(paths)];
        const QString &digest = digests[(i / 3) % std::size(digests)];
        added.emplace_back(i % 5 == 4 ? path : path + QString::number(i / 7), digest);
    }
    added[777].first = QString(3 << 20, QLatin1Char('x')) + QChar(0xDFFF);

    cFileHash::FindingList list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_TRUE(list.value(0).path.isNull());
    qint64 length = 0;
    for (std::size_t i = 0; i < added.size(); ++i) {
        // Both ways of adding.
        if (i % 2)
            list.append(added[i].first, added[i].second);
        else
            list.append(cFileHash::Finding{added[i].first, added[i].second});
        length += added[i].first.size();
    }
    ASSERT_EQ(list.size(), qsizetype(added.size()));
    EXPECT_EQ(list.pathLength(), length);

    const auto same = [&](const cFileHash::Finding &finding, std::size_t i) {
        return finding.path == added[i].first && finding.digest.text() == added[i].second;
    };
    std::size_t i = 0;
    for (const cFileHash::Finding &finding : list) {
        ASSERT_LT(i, added.size());
        ASSERT_TRUE(same(finding, i)) << "in order, finding " << i << ": " << finding.path.left(80).toStdString()
                                      << " / " << finding.digest.text().toStdString();
        ++i;
    }
    EXPECT_EQ(i, added.size());
    // Any finding by its place, from the end to the beginning.
    for (qsizetype k = list.size() - 1; k >= 0; k -= 1 + k % 3)
        ASSERT_TRUE(same(list.at(k), std::size_t(k))) << "by place, finding " << k;
    EXPECT_TRUE(same(list.first(), 0));
    EXPECT_TRUE(list.value(list.size()).path.isNull());

    // A copy shares the findings; adding to either leaves the other as it was.
    cFileHash::FindingList copy = list;
    EXPECT_FALSE(list.isDetached());
    copy.append(QStringLiteral("/daten/nur in der Kopie"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    list.append(QStringLiteral("/daten/nur im Original"), QString());
    EXPECT_TRUE(list.isDetached());
    ASSERT_EQ(copy.size(), list.size());
    EXPECT_EQ(copy.at(copy.size() - 1).path, QStringLiteral("/daten/nur in der Kopie"));
    EXPECT_EQ(copy.at(copy.size() - 1).digest.text(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(list.at(list.size() - 1).path, QStringLiteral("/daten/nur im Original"));
    EXPECT_TRUE(list.at(list.size() - 1).digest.isEmpty());
    EXPECT_TRUE(same(copy.at(copy.size() - 2), added.size() - 1));
    EXPECT_TRUE(same(list.at(list.size() - 2), added.size() - 1));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(copy.size(), qsizetype(added.size() + 1));
}

// The table of how often each path was verified tells paths apart by all
// their characters, however they are stored: paths that differ only where
// UTF-8 cannot carry a character, a path stored as UTF-16 units whose bytes
// are another path's UTF-8, paths that share all but their ends; it keeps
// each count as it grows from nothing to many thousands of paths.
TEST(PathCounts, CountsEveryPathApartFromEveryOther)
{
    const QString tricky[] = {
        QStringLiteral("/daten/a"),
        QStringLiteral("/daten/a") + QChar(0),
        QStringLiteral("/daten/A"),
        QStringLiteral("/daten/a/"),
        decodeFileName("/daten/\xff"), // a byte that is no UTF-8
        QStringLiteral("/daten/") + QChar(0xFFFD), // what a lossy form makes of it
        QStringLiteral("/daten/") + QChar(0xDCFE),
        QChar(0xFEFF) + QStringLiteral("/daten/a"),
        // The same bytes: UTF-16 units 00 D8 80 00, the UTF-8 of NUL U+0600 NUL.
        QString(QChar(0xD800)) + QChar(0x0080),
        QString(QChar(0)) + QChar(0x0600) + QChar(0),
        QString(),
    };
    PathCounts counts;
    std::vector<std::pair<QString, qint32>> held;
    for (std::size_t i = 0; i < std::size(tricky); ++i)
        held.emplace_back(tricky[i], qint32(i % 3 + 1));
    for (int i = 0; i < 40000; ++i)
        held.emplace_back(QStringLiteral("/daten/ordner%1/datei%2.bin").arg(i % 7).arg(i), i % 4 + 1);
    for (const auto &[path, times] : held) {
        for (qint32 k = 0; k < times; ++k)
            ++counts[path];
    }
    EXPECT_EQ(counts.size(), qsizetype(held.size()));
    for (const auto &[path, times] : held) {
        const qint32 *found = counts.find(path);
        ASSERT_NE(found, nullptr) << path.toStdString();
        EXPECT_EQ(*found, times) << path.toStdString();
    }
    for (const QString &missing : {QStringLiteral("/daten"), QStringLiteral("/daten/ordner1/datei7.bin"),
                                   QStringLiteral("/daten/ordner0/datei0.bin/"), QStringLiteral("/daten/b")})
        EXPECT_EQ(counts.find(missing), nullptr) << missing.toStdString();
}

// A table holding as many paths as a power of two still answers for a path
// it does not hold (a full table would search for it for ever: the search
// runs on a thread of its own, within a bound).
TEST(PathCounts, APathNotHeldIsNotFoundAtAnyFill)
{
    for (const int held : {15, 16, 17, 1024}) {
        SCOPED_TRACE(held);
        auto answers = std::make_shared<std::promise<std::pair<bool, bool>>>();
        std::future<std::pair<bool, bool>> answered = answers->get_future();
        std::thread([held, answers] {
            PathCounts counts;
            for (int i = 0; i < held; ++i)
                ++counts[QStringLiteral("/daten/datei%1").arg(i)];
            const bool missingFound = counts.find(QStringLiteral("/daten/nicht da")) != nullptr;
            const bool firstFound = counts.find(QStringLiteral("/daten/datei0")) != nullptr;
            answers->set_value({missingFound, firstFound});
        }).detach();
        if (answered.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "PathCounts: no answer within 30 s for a path not held among %d\n", held);
            std::_Exit(1);
        }
        const auto [missingFound, firstFound] = answered.get();
        EXPECT_FALSE(missingFound);
        EXPECT_TRUE(firstFound);
    }
}

} // namespace

namespace {

// A full path among relative entries is read where it points, wherever it
// stands in the file: an unchanged file is neither deleted nor changed, one
// outside the folder is named as outside, its line goes into the rewritten
// copy byte for byte, and the folder is still searched for new files.
TEST_F(Verification, AFullPathAmongRelativeEntriesIsReadWhereItPoints)
{
    const QString outside = dir.path() + QStringLiteral("/srv/data/s.txt");
    writeFile(outside, "outside the folder");
    const QString inside = root + QStringLiteral("sub/d.txt");
    const QByteArray relative = (md5OfFile(root + QStringLiteral("a.txt")) + QStringLiteral("\ta.txt\r\n")).toUtf8()
                                + (md5OfFile(root + QStringLiteral("b.txt")) + QStringLiteral("\tb.txt\r\n")).toUtf8();
    const struct
    {
        const char *name;
        QString full;
        bool first; // before the relative entries, else after them
        bool outside;
    } cases[] = {
        {"outside the folder, last", outside, false, true},
        {"outside the folder, first", outside, true, true},
        {"inside the folder, last", inside, false, false},
    };
    writeFile(root + QStringLiteral("sub/new.txt"), "new");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray fullLine = (md5OfFile(c.full) + QLatin1Char('\t') + c.full).toUtf8() + "\r\n";
        const QByteArray text =
            "; hand-made\r\n\r\n" + (c.first ? fullLine + relative : relative + fullLine);
        const QString file = writeFile(root + QStringLiteral("list.md5"), text);
        verify(file);

        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(hash->deletedFiles(), 0);
        EXPECT_EQ(hash->changedFiles(), 0);
        EXPECT_EQ(result.errorCount(), 0);
        EXPECT_EQ(hash->fileCount(), 3);
        EXPECT_EQ(result.outside, c.outside ? QStringList{c.full} : QStringList());
        // The folder's other files are new: the file is one of the folder.
        QSet<QString> added;
        for (const cFileHash::Finding &finding : result.added)
            added.insert(finding.path);
        EXPECT_TRUE(added.contains(root + QStringLiteral("sub/new.txt")));
        EXPECT_FALSE(added.contains(c.full));
        EXPECT_TRUE(readAll(hash->tempHash()).contains("\r\n" + fullLine)) << readAll(hash->tempHash()).constData();
    }
}

// A file deleted while the run goes on has one outcome: deleted (an entry
// whose file was listed by the walk before it went). It is not also an error
// of the search for new files. Deleted after the walk and before the entries.
TEST_F(Verification, AFileDeletedDuringTheRunIsDeletedOnce)
{
    const QString gone = root + QStringLiteral("sub/c.txt");
    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    // The task file lies outside the folder; the check file, made second, in it.
    for (const bool task : {true, false}) {
        SCOPED_TRACE(task ? "task file" : "check file");
        makeTree(root);
        const QString file =
            task ? createTaskFile(folderTask(dir.path() + QStringLiteral("/t/task.md5"), root)) : createCheckFile(root);
        ASSERT_FALSE(file.isEmpty());
        QFile::remove(report);
        onStatus = [&](qint32, qint32 value, qint16) {
            if (value == cFileHash::stepHashing)
                QFile::remove(gone);
        };
        verify(file, true, true, QString(), task ? report : QString());
        onStatus = nullptr;

        const cFileHash::RunResult &result = hash->lastResult();
        ASSERT_EQ(result.deleted.size(), 1);
        EXPECT_EQ(result.deleted.at(0).path, gone);
        EXPECT_EQ(hash->deletedFiles(), 1);
        EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.skipped.isEmpty());
        EXPECT_EQ(hash->errors(), 0);
        EXPECT_TRUE(result.added.isEmpty());
        EXPECT_EQ(hash->fileCount(), 5);
        if (task) {
            const auto sections = reportSections(report);
            EXPECT_EQ(sections.at(QStringLiteral("Gelöschte Dateien")), QSet<QString>{gone});
            EXPECT_EQ(sections.count(QStringLiteral("Fehler")), 0u);
        } else {
            EXPECT_EQ(changedPaths(cFileHash::whichDeleted), QSet<QString>{gone});
            EXPECT_EQ(eventLog().count(QStringLiteral("ERR")), 0u);
        }
    }
}

// A count a task file states that is not that of its entries is damage: the
// file is refused before anything is examined. The count shown is what the
// run examined, in its result and in its report.
TEST_F(Verification, TheCountShownIsWhatTheRunExamined)
{
    const QString taskFile = createTaskFile(folderTask(dir.path() + QStringLiteral("/t/task.md5"), root));
    ASSERT_FALSE(taskFile.isEmpty());
    QByteArray bytes = readAll(taskFile);
    ASSERT_TRUE(bytes.contains("files=\"5\"         "));
    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    int shownDuringTheRun = -2;
    onStatus = [&](qint32, qint32 value, qint16) {
        if (value == cFileHash::stepHashing)
            shownDuringTheRun = hash->fileCount();
    };
    for (const QByteArray &stated : {QByteArray("files=\"-1\"        "), QByteArray("files=\"9999\"      ")}) {
        SCOPED_TRACE(stated.constData());
        writeFile(taskFile, QByteArray(bytes).replace("files=\"5\"         ", stated));
        QFile::remove(report);
        verify(taskFile, true, true, QString(), report);
        EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(shownDuringTheRun, -2);
        EXPECT_FALSE(QFile::exists(report));
    }
    writeFile(taskFile, bytes);
    QFile::remove(report);
    verify(taskFile, true, true, QString(), report);
    onStatus = nullptr;
    EXPECT_EQ(shownDuringTheRun, 5);
    EXPECT_EQ(hash->fileCount(), 5);
    EXPECT_EQ(hash->lastResult().fileCount, 5);
    EXPECT_TRUE(textLines(report).contains(QStringLiteral("Untersuchte Dateien: 5")))
        << textLines(report).join(QLatin1Char('|')).toStdString();
    // The rewritten copy states the count it holds.
    cTask reread;
    reread.setFilename(hash->tempHash());
    ASSERT_TRUE(reread.loadFromFile());
    EXPECT_EQ(reread.fileCount(), 5);
    EXPECT_EQ(reread.damage(), cTask::Damage::none);

    // Cancelled at the second entry: two were examined.
    onStatus = [&](qint32, qint32 value, qint16) {
        if (value == cFileHash::stepFileProgress && hash->currentFiles() == 2)
            hash->setCancel(true);
    };
    verify(taskFile);
    onStatus = nullptr;
    EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Cancelled);
    EXPECT_EQ(hash->lastResult().fileCount, 2);
}

// Every field a run changes starts afresh with the next run, whichever kind
// it is: nothing a verification found is seen in the next run's progress.
TEST_F(Verification, NothingOfARunLeaksIntoTheNext)
{
    const struct
    {
        const char *name;
        std::function<void()> run;
    } nextRuns[] = {
        {"a task update", [&] {
             auto task = std::make_shared<cTask>();
             task->setFilename(dir.path() + QStringLiteral("/t/task.md5"));
             ASSERT_TRUE(task->loadFromFile());
             task->setName(QStringLiteral("Anders"));
             hash->setTask(task);
             hash->changeTask();
         }},
        {"a create run", [&] { createCheckFile(dir.path() + QStringLiteral("/other/")); }},
        {"a verification", [&] { verify(dir.path() + QStringLiteral("/other/checksum.md5")); }},
    };
    makeTree(dir.path() + QStringLiteral("/other/"));
    for (const auto &next : nextRuns) {
        SCOPED_TRACE(next.name);
        makeTree(root);
        QFile::remove(root + QStringLiteral("sub/new.txt"));
        const QString taskFile = createTaskFile(folderTask(dir.path() + QStringLiteral("/t/task.md5"), root));
        ASSERT_FALSE(taskFile.isEmpty());
        createCheckFile(dir.path() + QStringLiteral("/other/"));
        // One of each kind, and an error.
        changeTree(root);
        makeUnreadable(root + QStringLiteral("b.txt"));
        verify(taskFile);
        ASSERT_EQ(hash->changedFiles(), 1);
        ASSERT_EQ(hash->deletedFiles(), 1);
        ASSERT_EQ(hash->newFiles(), 1);
        ASSERT_EQ(hash->errors(), 1);
        QFile::remove(root + QStringLiteral("b.txt"));

        clearRecords();
        int seen = 0;
        onStatus = [&](qint32, qint32 value, qint16) {
            ++seen;
            EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0)
                << "at step " << value;
        };
        next.run();
        onStatus = nullptr;
        EXPECT_GT(seen, 0);
        EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
        EXPECT_TRUE(hash->skippedEntries().isEmpty());
    }
}

} // namespace

// A listed file that is now a folder of the same name is gone as a file:
// deleted, not unreadable, and the folder is nothing new.
TEST_F(Verification, AListedFileThatIsNowAFolderIsDeletedAndNothingNew)
{
    const QString gone = root + QStringLiteral("sub/c.txt");
    makeTree(root);
    const QString file = createCheckFile(root);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QDir().mkpath(gone));
    verify(file, true, true);

    const cFileHash::RunResult &result = hash->lastResult();
    ASSERT_EQ(result.deleted.size(), 1);
    EXPECT_EQ(result.deleted.at(0).path, gone);
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_EQ(hash->errors(), 0);
    EXPECT_TRUE(result.added.isEmpty());
    EXPECT_EQ(changedPaths(cFileHash::whichDeleted), QSet<QString>{gone});
    EXPECT_EQ(eventLog().count(QStringLiteral("ERR")), 0u);
}

// A changed file named with backslashes gets its fresh digest in the
// rewritten file, its path as it was written.
TEST_F(Verification, AChangedBackslashEntryIsRewrittenWithItsFreshDigest)
{
    const QString changed = root + QStringLiteral("sub/d.txt");
    QByteArray text = "; MD5 checksums\r\n\r\n";
    for (const char *name : {"a.txt", "sub\\d.txt"}) {
        const QString path = root + QString::fromLatin1(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        text += md5OfFile(path).toLatin1() + '\t' + name + "\r\n";
    }
    const QString file = writeFile(root + QStringLiteral("win.md5"), text);
    writeFile(changed, "changed content");
    verify(file);

    EXPECT_EQ(hash->changedFiles(), 1);
    EXPECT_EQ(changedPaths(cFileHash::whichChanged), QSet<QString>{changed});
    const QByteArray rewritten = readAll(hash->tempHash());
    EXPECT_TRUE(rewritten.contains(md5Of("changed content").toLatin1() + "\tsub\\d.txt\r\n")) << rewritten.toStdString();
}
