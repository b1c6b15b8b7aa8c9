// Entries a verification leaves unjudged are named with why, once, and their
// lines stay as they are: the cut last line of a check file, a link whose
// target is gone, a file of a virtual file system, a task location that
// cannot exist. (The check file listed in itself: test_verify.cpp.)

#include "test_verify_support.h"

#include "app/core/checkfileformat.h"

using namespace verifytest;

namespace {

class NamedEntries : public EngineWorld
{
protected:
    // Why the last run left `path` out, "" when it did not.
    QString skippedReason(const QString &path) const
    {
        for (const SkippedEntry &entry : hash->lastResult().skipped) {
            if (entry.path == path)
                return entry.detail;
        }
        return QString();
    }
    int timesSkipped(const QString &path) const
    {
        int times = 0;
        for (const SkippedEntry &entry : hash->lastResult().skipped)
            times += entry.path == path;
        return times;
    }
};

const QString kCutReason =
    QStringLiteral("die Datei endet mitten in dieser Zeile (abgeschnitten); sie wurde nicht geprüft");
const QString kCutNoName =
    QStringLiteral("die Datei endet in Zeile 8 vor dem Namen (abgeschnitten); die Zeile wurde nicht geprüft");

// A check file of the program's whose last line lost its line end: the line
// is named and judged by nothing (an existing folder its cut path names is
// not deleted, a file its path may have named is not new), and the
// rewritten copy ends with it as it stood. Cut inside its digest or right
// after its TAB, the line names no file: it is named by its number, and any
// file not listed may be the one it named. A file the cut path may have
// named is named as not judged, and its entry goes into the copy before the
// cut line: once the copy is taken, the next run verifies it.
TEST_F(NamedEntries, TheCutLastLineOfACheckFileIsNamedAndKept)
{
    QByteArray whole = "; MD5 Prüfsummen erstellt von Sumwright\r\n; 14.12.26 09:05:07\r\n\r\n";
    for (const char *name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "sub/deep/e.bin"})
        whole += md5OfFile(root + QLatin1String(name)).toLatin1() + '\t' + name + "\r\n";
    const QString checkFile = root + QStringLiteral("checksum.md5");
    const qsizetype lastLine = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    const struct
    {
        const char *name;
        qsizetype cut;
        QString named; // the cut line as it is named
        int added;
        QStringList meant; // the files the cut line may have named
        QString why = kCutReason;
    } cases[] = {
        {"at an existing folder", whole.size() - qsizetype(qstrlen("/e.bin\r\n")), root + QStringLiteral("sub/deep"), 0,
         {root + QStringLiteral("sub/deep/e.bin")}},
        {"inside the name", whole.size() - 4, root + QStringLiteral("sub/deep/e.b"), 0,
         {root + QStringLiteral("sub/deep/e.bin")}},
        // The line names its file whole: it is named once, as the cut line.
        {"between CR and LF", whole.size() - 1, root + QStringLiteral("sub/deep/e.bin"), 0, {}},
        // Without its name the line may have named any file not listed: it
        // is named by its number, and each such file as not judged.
        {"inside the digest", lastLine + 10, checkFile, 0, {root + QStringLiteral("sub/deep/e.bin")}, kCutNoName},
        {"right after its TAB", lastLine + 33, checkFile, 0, {root + QStringLiteral("sub/deep/e.bin")}, kCutNoName},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray cut = whole.left(c.cut);
        writeFile(checkFile, cut);
        verify(checkFile);
        const cFileHash::RunResult &result = hash->lastResult();
        ASSERT_EQ(result.outcome, cFileHash::Outcome::Done);
        EXPECT_EQ(result.deletedCount() + result.changedCount(), 0) << "deleted " << result.deletedCount();
        EXPECT_EQ(result.newCount(), c.added);
        EXPECT_EQ(result.failed, QStringList{c.named} + c.meant) << result.failed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(skippedReason(c.named), c.why);
        for (const QString &meant : c.meant)
            EXPECT_EQ(skippedReason(meant), QStringLiteral("nicht beurteilt, weil die letzte Zeile abgeschnitten ist"));
        EXPECT_EQ(hash->errors(), 1 + c.meant.size());
        EXPECT_EQ(hash->fileCount(), 4) << "the cut line is not examined";
        const QByteArray rewritten = readAll(hash->tempHash());
        EXPECT_TRUE(rewritten.endsWith("\r\n" + cut.mid(lastLine))) << rewritten.right(80).toStdString();
        EXPECT_EQ(readAll(checkFile), cut);

        // "Ja": the copy is taken; the next run hides nothing.
        writeFile(checkFile, rewritten);
        verify(checkFile);
        const cFileHash::RunResult &next = hash->lastResult();
        EXPECT_EQ(next.findingCount(), 0) << "new " << next.newCount();
        EXPECT_EQ(next.failed, QStringList{c.named}) << next.failed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(hash->fileCount(), 5);
        writeFile(root + QStringLiteral("sub/deep/e.bin"), "changed after the copy was taken");
        verify(checkFile);
        EXPECT_EQ(hash->lastResult().changedCount(), 1) << "verified, not hidden";
        makeTree(root);
    }
}

// The paths of a list of findings.
QSet<QString> pathsOf(const cFileHash::FindingList &findings)
{
    QSet<QString> out;
    for (const cFileHash::Finding &finding : findings)
        out.insert(finding.path);
    return out;
}

// An entry whose digest is damaged (a character that is no hexadecimal
// digit, too few or too many digits) or that names no file says nothing
// about a file: it is named among the errors with what is wrong and its
// line, its file is neither changed, deleted nor new, its line stays in the
// rewritten copy byte for byte, and the other entries are verified as usual
// (one changed, one deleted). Before the first entry, any line holding a
// TAB that is neither a header line nor a root line is such an entry: it
// does not begin the entries, but is named and kept too. A piece of a line
// that a line break split off stays in the copy as well.
TEST_F(NamedEntries, ADamagedEntryIsNamedWithWhatIsWrongAndKept)
{
    const QString checkFile = root + QStringLiteral("checksum.md5");
    const QByteArray header = "; MD5 Prüfsummen erstellt von Sumwright\r\n; 14.12.26 09:05:07\r\n\r\n";
    QList<QByteArray> entries;
    for (const char *name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "sub/deep/e.bin"})
        entries << md5OfFile(root + QLatin1String(name)).toLatin1() + '\t' + name;
    writeFile(root + QStringLiteral("sub/c.txt"), "changed");
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("sub/d.txt")));
    const QByteArray digest = entries[1].left(32);
    const QString b = root + QStringLiteral("b.txt");
    const QByteArray bContent = readAll(b);
    const struct
    {
        const char *name;
        QByteArray line; // in place of b.txt's, the file's fifth line (or fourth)
        bool first; // b.txt's line comes first, before a.txt's
        bool removed; // b.txt is gone
        QString named;
        QString why;
        int lineNumber = 0; // the damaged line's number, when not b.txt's own
    } cases[] = {
        {"a g", digest.left(10) + 'g' + digest.mid(11) + "\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme enthält das Zeichen \"g\", das keine Hexadezimalziffer ist")},
        {"a control character", digest.left(31) + "\x01\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme enthält das Zeichen \"\\x01\", das keine Hexadezimalziffer ist")},
        {"31 digits", digest.left(31) + "\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme hat 31 statt 32 Zeichen")},
        {"15 digits", digest.left(15) + "\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme hat 15 statt 32 Zeichen")},
        {"15 digits of a file that is gone", digest.left(15) + "\tb.txt", false, true, b,
         QStringLiteral("die Prüfsumme hat 15 statt 32 Zeichen")},
        {"33 digits", digest + "0\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme hat 33 statt 32 Zeichen")},
        {"no digest", "\tb.txt", false, false, b, QStringLiteral("die Prüfsumme hat 0 statt 32 Zeichen")},
        {"no name", digest + "\t", false, false, checkFile, QStringLiteral("der Eintrag nennt keine Datei")},
        {"a g, first", digest.left(10) + 'g' + digest.mid(11) + "\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme enthält das Zeichen \"g\", das keine Hexadezimalziffer ist")},
        {"31 digits, first", digest.left(31) + "\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 31 statt 32 Zeichen")},
        {"15 digits, first", digest.left(15) + "\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 15 statt 32 Zeichen")},
        {"8 digits, first", digest.left(8) + "\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 8 statt 32 Zeichen")},
        {"40 digits, first", digest + "01234567\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 40 statt 32 Zeichen")},
        // Before the entries, what begins a line tells it from a header or
        // root line, not the length of its digest.
        {"7 digits, first", digest.left(7) + "\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 7 statt 32 Zeichen")},
        {"a TAB in the digest, first", digest.left(5) + "\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 5 statt 32 Zeichen")},
        {"no digest, first", "\tb.txt", true, false, b, QStringLiteral("die Prüfsumme hat 0 statt 32 Zeichen")},
        {"65 digits, first", digest + digest + "0\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme hat 65 statt 32 Zeichen")},
        {"31 characters with a g, first", digest.left(30) + "g\tb.txt", true, false, b,
         QStringLiteral("die Prüfsumme enthält das Zeichen \"g\", das keine Hexadezimalziffer ist")},
        // 32 bytes, 31 characters: the character is what is wrong.
        {"30 digits and an ä", digest.left(30) + "\xc3\xa4\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme enthält das Zeichen \"ä\", das keine Hexadezimalziffer ist")},
        // A line break inside the digest: both pieces stay in the copy.
        {"a line break inside the digest", digest.left(10) + "\n" + digest.mid(10) + "\tb.txt", false, false, b,
         QStringLiteral("die Prüfsumme hat 22 statt 32 Zeichen"), 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(b, bContent);
        QList<QByteArray> lines = entries;
        lines[1] = c.line;
        if (c.first)
            lines.swapItemsAt(0, 1);
        const QByteArray bytes = header + lines.join("\r\n") + "\r\n";
        writeFile(checkFile, bytes);
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(b));
        }
        verify(checkFile, true, true);
        const cFileHash::RunResult &result = hash->lastResult();
        ASSERT_EQ(result.outcome, cFileHash::Outcome::Done);
        EXPECT_EQ(pathsOf(result.changed), paths({"sub/c.txt"}, root));
        EXPECT_EQ(pathsOf(result.deleted), paths({"sub/d.txt"}, root));
        // A line that names no file leaves b.txt unlisted: it is new.
        EXPECT_EQ(pathsOf(result.added), c.named == b ? QSet<QString>() : QSet<QString>{b});
        EXPECT_EQ(result.failed, QStringList{c.named}) << result.failed.join(QLatin1Char('|')).toStdString();
        const int line = c.lineNumber ? c.lineNumber : c.first ? 4 : 5;
        EXPECT_EQ(skippedReason(c.named), c.why + QStringLiteral(" (Zeile %1); sie wurde nicht geprüft").arg(line));
        EXPECT_EQ(hash->errors(), 1);
        EXPECT_EQ(hash->fileCount(), 4) << "the damaged line is not examined";
        // The copy: the damaged line in its place as it stood, c.txt's new
        // digest, d.txt gone, and b.txt at the end where it is new.
        const QByteArray changed = md5OfFile(root + QStringLiteral("sub/c.txt")).toLatin1() + "\tsub/c.txt\r\n";
        QByteArray copy = header + lines[0] + "\r\n" + QByteArray(lines[1]).replace("\n", "\r\n") + "\r\n" + changed
                          + lines[4] + "\r\n";
        if (c.named != b)
            copy += digest + "\tb.txt\r\n";
        EXPECT_EQ(readAll(hash->tempHash()), copy);
        EXPECT_EQ(readAll(checkFile), bytes);
    }
}

// A listed link whose target is gone has one outcome: a link left out, named
// once (also where the walk for new files meets it), never deleted; its line
// stays for when the target is back.
TEST_F(NamedEntries, ALinkWithoutTargetHasOneOutcome)
{
    const QString target = root + QStringLiteral("target.txt");
    writeFile(target, "target");
    const QString link = root + QStringLiteral("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    const QString checkFile = createCheckFile(root);
    const QStringList line = textLines(checkFile).filter(QStringLiteral("\tlink.txt"));
    ASSERT_EQ(line.size(), 1);
    ASSERT_TRUE(QFile::remove(target));
    for (const bool newFiles : {true, false}) {
        SCOPED_TRACE(newFiles ? "with the search for new files" : "without it");
        verify(checkFile, newFiles, true);
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(result.deletedCount(), 1) << "only the target";
        EXPECT_EQ(result.deleted.first().path, target);
        EXPECT_EQ(timesSkipped(link), 1);
        EXPECT_EQ(skippedReason(link), QStringLiteral("Verknüpfung ohne Ziel"));
        EXPECT_TRUE(textLines(hash->tempHash()).contains(line.first()));
    }
}

// A file the kernel makes up as it is read is named with why it was not read.
TEST_F(NamedEntries, AFileOfAVirtualFileSystemIsNamedWithWhy)
{
    if (!procMounted())
        GTEST_SKIP() << "no process file system here";
    const QString checkFile = writeFile(dir.path() + QStringLiteral("/p/checksum.md5"),
                                        "; h\r\n\r\n00000000000000000000000000000000\t/proc/self/status\r\n");
    verify(checkFile);
    EXPECT_EQ(hash->lastResult().failed, QStringList{QStringLiteral("/proc/self/status")});
    EXPECT_EQ(skippedReason(QStringLiteral("/proc/self/status")),
              QStringLiteral("virtuelles Dateisystem, sein Inhalt wird nicht gelesen"));
}

// Task locations that are not there, one with a name longer than the system
// allows: each is named (the long one shortened); none of their entries
// counts as examined.
TEST_F(NamedEntries, LocationsThatAreNotThereAreNamedAndNothingOfThemExamined)
{
    const QString other = dir.path() + QStringLiteral("/other/");
    makeTree(other);
    auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), other);
    const QString overlong = dir.path() + QLatin1Char('/') + QString(20000, QLatin1Char('x'));
    task->addElement(cTask::elementLocation, overlong, cFileType::typeFolder, QStringLiteral("*"), true, true);
    const QString taskFile = createTaskFile(task);
    ASSERT_FALSE(taskFile.isEmpty());
    ASSERT_TRUE(QDir(other).removeRecursively());
    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    verify(taskFile, true, true, QString(), report);
    const cFileHash::RunResult &result = hash->lastResult();
    ASSERT_EQ(result.outcome, cFileHash::Outcome::Done);
    EXPECT_EQ(result.missingLocations, (QStringList{other, checkfile::shownPath(overlong)}));
    EXPECT_EQ(result.errorCount(), 2);
    EXPECT_EQ(result.deletedCount(), 0);
    EXPECT_EQ(hash->fileCount(), 0);
    EXPECT_TRUE(textLines(report).contains(QStringLiteral("Untersuchte Dateien: 0")))
        << textLines(report).join(QLatin1Char('|')).toStdString();
}

} // namespace
