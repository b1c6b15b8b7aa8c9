// Creating check files and task files through the engine.

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"
#include "platform/savefile.h"
#include "childprocess.h"
#include "fakes.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace enginetest;

namespace {

// Header template written at the top of every output; header() below shows the expected result,
// with the clock's stamp in place of <datetime> and the run's switch suffix in place of <O>. For
// example, suffix " -s" yields the third line "; 05.03.26 14:07:09 -s".
const QString kTemplate =
    QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n; <datetime><O>\r\n");
// The fixed clock below, as the German locale writes it.
const QByteArray kStamp = "05.03.26 14:07:09";

// Each test gets a fresh temporary folder "data" holding six files, a fixed clock and a new engine
// whose signals land in the EngineRecord members (events, onStatus, onFileStatus, errorFiles).
class CreateCheckFile : public ::testing::Test, public EngineRecord
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The clock is fixed so that every header's stamp line equals kStamp and whole files can
        // be compared byte for byte.
        clock.set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        folder = dir.path() + QStringLiteral("/data");
        // The six files cover a blank in a name, a 1 MiB file (1 << 20 bytes), a folder two levels
        // deep, a hidden file and a file in a hidden folder, so each of the subfolder, hidden and
        // type switches drops a different set.
        files = {{"a.txt", 10},         {"b c.txt", 2000},  {"sub/d.txt", 1 << 20},
                 {"sub/deep/e.bin", 5}, {".hidden.txt", 7}, {"sub/.h/f.txt", 3}};
        // File i gets seed i + 1 for its content, so no two files are written from the same seed.
        for (size_t i = 0; i < files.size(); ++i)
            writeFile(folder + QLatin1Char('/') + QLatin1String(files[i].first),
                      content(files[i].second, quint32(i + 1)));
        // A new engine per test keeps state such as skipped entries, the custom output or the
        // cancel flag from reaching the next test.
        hash = std::make_shared<cFileHash>();
        hash->setFileHeader(kTemplate);
        recordEvents(*hash, *this, true);
    }

    // Builds a task with one folder location; filter, subfolders and hidden are passed straight to
    // the element.
    std::shared_ptr<cTask> folderTask(const QString &path, const QString &filter, bool subfolders, bool hidden)
    {
        auto task = std::make_shared<cTask>();
        task->addElement(cTask::elementLocation, path, cFileType::typeFolder, filter, subfolders, hidden);
        return task;
    }

    // Runs a folder run and returns its result.
    QString runFolder(const QString &filter = QStringLiteral("*"), bool subfolders = true, bool hidden = true)
    {
        // In folder mode HashFile returns the path of the written check file, or an empty string
        // when nothing was written.
        hash->setTask(folderTask(folder, filter, subfolders, hidden));
        return hash->HashFile(cFileHash::modusFolder);
    }

    // Splits a file into lines on LF after removing the final CR LF, so every line but the last
    // keeps its CR: "a\r\nb\r\n" gives "a\r" and "b".
    QList<QByteArray> lines(const QString &path) const
    {
        QByteArray data = readAll(path);
        // EXPECT rather than ASSERT, so the chop and split still run and the caller sees the lines
        // even when the ending is wrong.
        EXPECT_TRUE(data.endsWith("\r\n"));
        data.chop(2);
        return data.split('\n');
    }

    // Expected header: the three template lines with kStamp and the given suffix filled in, then
    // the empty line that separates the header from the entries.
    QString header(const char *suffix) const
    {
        return QString::fromUtf8("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n; " + kStamp
                                 + QByteArray(suffix) + "\r\n\r\n");
    }

    // Computes the expected entry lines from the files table with the same rules the run is
    // expected to apply: for example, with subfolders and hidden both off, only "a.txt" and "b
    // c.txt" remain.
    QSet<QByteArray> expectedEntries(bool subfolders, bool hidden, const QString &prefix = QString(),
                                     const QStringList &types = {}) const
    {
        QSet<QByteArray> out;
        for (const auto &f : files) {
            const QString rel = QString::fromUtf8(f.first);
            if (!subfolders && rel.contains(QLatin1Char('/')))
                continue;
            // The type is compared against QFileInfo's suffix, so "sub/deep/e.bin" counts as
            // "bin"; an empty list means every type.
            if (!types.isEmpty() && !types.contains(QFileInfo(rel).suffix()))
                continue;
            // A name starting with a dot, or any path part starting with one ("sub/.h/f.txt"
            // contains "/."), counts as hidden.
            if (!hidden && (rel.startsWith(QLatin1Char('.')) || rel.contains(QStringLiteral("/."))))
                continue;
            // Entry format: digest, TAB, then prefix plus the path relative to the folder, in
            // UTF-8.
            out.insert((md5OfFile(folder + QLatin1Char('/') + rel) + QLatin1Char('\t') + prefix + rel).toUtf8());
        }
        return out;
    }

public:
    // Public because a TEST_F body is a derived class, and the lambdas in the tables reach these
    // members through a CreateCheckFile pointer; protected members cannot be reached that way.
    sw::test::FakeClock clock;
    QTemporaryDir dir;
    QString folder;
    // Relative path and size of each file written in SetUp, in table order.
    std::vector<std::pair<const char *, qint64>> files;
    std::shared_ptr<cFileHash> hash;
};

// One file, subfolders on and hidden off: the whole output is compared, so the " -s" suffix, the
// empty line, the relative name and the closing CR LF are all pinned down.
TEST_F(CreateCheckFile, SingleFileIsByteForByte)
{
    const QString one = dir.path() + QStringLiteral("/one");
    writeFile(one + QStringLiteral("/x.txt"), "hello\n");
    hash->setTask(folderTask(one, QStringLiteral("*"), true, false));
    const QString out = hash->HashFile(cFileHash::modusFolder);
    // With no custom output, the check file goes into the hashed folder as checksum.md5.
    EXPECT_EQ(out, one + QStringLiteral("/checksum.md5"));
    EXPECT_EQ(readAll(out), header(" -s").toUtf8() + "b1946ac92492d2347c6235b4d2611184\tx.txt\r\n");
}

// Each row pairs the subfolder and hidden switches with the header suffix the run must write:
// off/on gives " -h", on/off " -s", off/off " -n", and on/on no suffix.
TEST_F(CreateCheckFile, HeaderSuffixAndEntries)
{
    const struct
    {
        bool subfolders, hidden;
        const char *suffix;
        // "*" means every type; any other value is a comma list that also goes onto the types
        // line.
        const char *types = "*";
    } table[] = {{false, true, " -h"}, {true, false, " -s"}, {false, false, " -n"}, {true, true, ""},
                 // Chosen types are named on the header's last line.
                 {true, false, " -s", "bin,txt"}};
    for (const auto &row : table) {
        const QString types = QString::fromLatin1(row.types);
        const QString out = runFolder(types, row.subfolders, row.hidden);
        ASSERT_EQ(out, folder + QStringLiteral("/checksum.md5"));
        const QByteArray data = readAll(out);
        QByteArray head = header(row.suffix).toUtf8();
        // The types line goes in at head.size() - 2, just before the CR LF that forms the header's
        // empty line.
        if (types != QLatin1String("*"))
            head.insert(head.size() - 2, "; types=\"" + types.toLatin1() + "\"\r\n");
        ASSERT_TRUE(data.startsWith(head)) << row.suffix << "\n" << data.left(200).toStdString();
        QList<QByteArray> entries = data.mid(head.size()).split('\n');
        // The final CR LF leaves one empty piece after splitting on LF; anything else there would
        // be text after the last line.
        ASSERT_EQ(entries.takeLast(), QByteArray()) << "the last line ends in CR LF, nothing follows";
        QSet<QByteArray> got;
        for (QByteArray line : entries) {
            ASSERT_TRUE(line.endsWith('\r'));
            line.chop(1);
            got.insert(line);
        }
        // Entries are compared as sets because the test does not pin the order of the walk.
        EXPECT_EQ(got, expectedEntries(row.subfolders, row.hidden, QString(),
                                       types == QLatin1String("*") ? QStringList() : types.split(QLatin1Char(','))))
            << row.suffix;
        EXPECT_EQ(hash->fileCount(), got.size());
    }
}

// A name with a backslash and two blanks is added, then the entries are checked by md5sum itself:
// converted to LF endings and two-blank separators, every entry must come back OK.
TEST_F(CreateCheckFile, Md5sumAgreesWithEveryEntry)
{
    writeFile(folder + QStringLiteral("/back\\slash and  blanks.txt"), "x");
    const QString out = runFolder();
    QByteArray data = readAll(out);
    // The entries start after the first empty line, found as the first CR LF CR LF, plus its four
    // bytes.
    const qsizetype start = data.indexOf("\r\n\r\n") + 4;
    QByteArray sums = data.mid(start).replace("\r\n", "\n").replace('\t', "  ");
    const QString sumFile = dir.path() + QStringLiteral("/sums.md5");
    writeFile(sumFile, sums);
    const sw::test::ProgramRun md5sum =
        sw::test::runProgram({QStringLiteral("md5sum"), QStringLiteral("-c"), QStringLiteral("--strict"), sumFile},
                             folder, 30000);
    ASSERT_TRUE(md5sum.finished);
    const QByteArray &said = md5sum.output;
    EXPECT_EQ(md5sum.exitCode, 0) << said.toStdString();
    // One OK line per file of the table plus the file added here, so seven.
    EXPECT_EQ(said.count(": OK\n"), qsizetype(files.size() + 1)) << said.toStdString();
}

// A custom output outside the hashed folder makes the header carry a root line naming that folder
// with a closing slash, and the entries stay relative to it.
TEST_F(CreateCheckFile, RootLineWithChosenOutput)
{
    const QString out = dir.path() + QStringLiteral("/elsewhere/list.md5");
    QDir().mkpath(dir.path() + QStringLiteral("/elsewhere"));
    hash->setCustomOutput(out);
    EXPECT_EQ(runFolder(QStringLiteral("txt"), false, false), out);
    const QByteArray data = readAll(out);
    // The header names the chosen type on its last line.
    QByteArray expectedHead = header(" -n").toUtf8() + "root=\"" + folder.toUtf8() + "/\"\r\n\r\n";
    // The types line goes just before the header's final CR LF, so it follows the stamp line and
    // precedes the root line.
    expectedHead.insert(header(" -n").toUtf8().size() - 2, "; types=\"txt\"\r\n");
    EXPECT_TRUE(data.startsWith(expectedHead)) << data.toStdString();
    // Splitting what follows the header on LF leaves one empty tail piece, so size - 1 is the
    // number of entry lines.
    EXPECT_EQ(data.mid(expectedHead.size()).split('\n').size() - 1, 2); // a.txt and "b c.txt"
    // Only the chosen output is written; no check file appears in the hashed folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/checksum.md5")));
}

// Pins the exact order and values of the Status events of a folder run over two files; every other
// event must be a file progress event of the same mode.
TEST_F(CreateCheckFile, EventSequenceOfAFolderRun)
{
    ASSERT_FALSE(runFolder(QStringLiteral("txt"), false, false).isEmpty());
    // Two files: a.txt and "b c.txt", each read in one block.
    std::vector<Event> status;
    int fileStatus = 0;
    for (const Event &e : events) {
        if (e.kind == 'S')
            status.push_back(e);
        else if (e.kind == 'F' && e.modus == 1)
            ++fileStatus;
        else
            ADD_FAILURE() << e;
    }
    const std::vector<Event> expected = {{'S', 1, 1, 0},  {'S', 1, 2, 0},   {'S', 1, 2, 2},
                                         {'S', 1, 2, 3},  {'S', 1, 4, 5},   {'S', 1, 5, 5},
                                         {'S', 1, 5, 52}, {'S', 1, 5, 100}, {'S', 1, 6, 100}};
    EXPECT_EQ(status, expected);
    // Three file progress events per file, so six for the two files.
    EXPECT_EQ(fileStatus, 2 * 3); // 0 and 100 from the library, 100 at the end, per file
    // The file progress of a file comes after its Status 5.
    EXPECT_EQ(events[6].kind, 'S');
    EXPECT_EQ(events[7].kind, 'F');
    EXPECT_FALSE(hash->Active());
    EXPECT_EQ(hash->currentFiles(), 2);
    EXPECT_EQ(hash->fileCount(), 2);
}

// An existing check file and a copy of it: after a cancel at any moment, the external cmp must
// find them equal.
TEST_F(CreateCheckFile, CancelLeavesTheOldFileByteForByte)
{
    const QString out = folder + QStringLiteral("/checksum.md5");
    const QString copy = dir.path() + QStringLiteral("/before.md5");
    const QByteArray old = "; old check file\r\n\r\n00000000000000000000000000000000\told.txt\r\n";
    writeFile(out, old);
    writeFile(copy, old);

    // Three cancel moments: at the start of collecting, at a progress step once three files are
    // current, and inside a digest's file progress on the second file.
    const struct
    {
        const char *when;
        std::function<void(CreateCheckFile *)> arm;
    } table[] = {
        {"walk",
         [](CreateCheckFile *t) {
             t->onStatus = [t](qint32, qint32 v, qint16 p) {
                 if (v == cFileHash::stepCollecting && p == 0)
                     t->hash->setCancel(true);
             };
         }},
        {"hashing",
         [](CreateCheckFile *t) {
             t->onStatus = [t](qint32, qint32 v, qint16) {
                 if (v == cFileHash::stepFileProgress && t->hash->currentFiles() == 3)
                     t->hash->setCancel(true);
             };
         }},
        {"digest",
         [](CreateCheckFile *t) {
             t->onFileStatus = [t] {
                 if (t->hash->currentFiles() == 2)
                     t->hash->setCancel(true);
             };
         }},
    };
    // Events and both callbacks are reset first, so one row's trigger cannot fire in the next row.
    for (const auto &row : table) {
        events.clear();
        onStatus = nullptr;
        onFileStatus = nullptr;
        row.arm(this);
        EXPECT_EQ(runFolder(), QString()) << row.when;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), (Event{'S', 1, cFileHash::stepCancelled, 0})) << row.when;
        // No row may report done before its cancel.
        for (const Event &e : events)
            EXPECT_FALSE(e.kind == 'S' && e.value == cFileHash::stepDone) << row.when;
        // cmp exits with 0 only when both files are equal byte for byte.
        const sw::test::ProgramRun cmp = sw::test::runProgram({QStringLiteral("cmp"), out, copy});
        EXPECT_EQ(cmp.exitCode, 0) << row.when << ": " << cmp.output.toStdString();
        // Any file name containing "checksum" other than the check file itself would be a
        // temporary left behind by the cancelled save.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("checksum")),
                  QStringList{QStringLiteral("checksum.md5")})
            << "no temporary file is left behind (" << row.when << ")";
        EXPECT_FALSE(hash->Active());
    }
    // The next run starts afresh and replaces the file.
    onStatus = nullptr;
    onFileStatus = nullptr;
    // After three cancels the same engine runs normally and replaces the old file.
    EXPECT_EQ(runFolder(), out);
    EXPECT_NE(readAll(out), old);
}

// The "zip" filter matches no file: the run still returns the output path, but creates no file and
// leaves an existing one as it was.
TEST_F(CreateCheckFile, NothingMatchesLeavesTheFileAlone)
{
    const QString out = folder + QStringLiteral("/checksum.md5");
    EXPECT_EQ(runFolder(QStringLiteral("zip")), out);
    EXPECT_FALSE(QFile::exists(out)) << "a new output is not created";
    // The second run must leave a file it did not write untouched.
    writeFile(out, "keep me");
    EXPECT_EQ(runFolder(QStringLiteral("zip")), out);
    EXPECT_EQ(readAll(out), QByteArray("keep me"));
    for (const Event &e : events)
        EXPECT_FALSE(e.kind == 'S' && e.value == cFileHash::stepDone);
}

// With subfolders and hidden off the folder holds a.txt, "b c.txt" and the old checksum.md5; the
// count of 2 shows the output was not listed.
TEST_F(CreateCheckFile, TheOutputIsNotItsOwnEntry)
{
    const QString out = folder + QStringLiteral("/checksum.md5");
    writeFile(out, "; old\r\n");
    ASSERT_EQ(runFolder(QStringLiteral("*"), false, false), out);
    EXPECT_FALSE(readAll(out).contains("\tchecksum.md5")) << readAll(out).toStdString();
    EXPECT_EQ(hash->fileCount(), 2);
}

// Two digests fail: a name containing CR LF, and "b c.txt", removed at collecting progress 3 after
// it was listed. Both are named in errorFiles and through errorDigestFailed events, and neither is
// written.
TEST_F(CreateCheckFile, FailedDigestsAreReportedAndLeftOut)
{
    const QString odd = folder + QStringLiteral("/line\r\nbreak.txt");
    writeFile(odd, "x");
    const QString vanishing = folder + QStringLiteral("/b c.txt");
    onStatus = [&](qint32, qint32 v, qint16 p) {
        if (v == cFileHash::stepCollecting && p == 3)
            QFile::remove(vanishing);
    };
    const QString out = runFolder(QStringLiteral("txt"), false, false);
    ASSERT_EQ(out, folder + QStringLiteral("/checksum.md5"));
    QSet<QString> failed(errorFiles.begin(), errorFiles.end());
    EXPECT_EQ(failed, (QSet<QString>{odd, vanishing}));
    int errorEvents = 0;
    for (const Event &e : events)
        errorEvents += e.kind == 'E' && e.modus == 1 && e.value == cFileHash::errorDigestFailed;
    EXPECT_EQ(errorEvents, 2);
    const QList<QByteArray> all = lines(out);
    // Six lines: the three template lines, the types line, the empty line and the single entry for
    // a.txt.
    EXPECT_EQ(all.size(), 6); // three header lines, the types', an empty line, a.txt
    EXPECT_TRUE(all.last().endsWith("\ta.txt"));
    for (const QByteArray &line : all)
        EXPECT_FALSE(line.contains("break")) << "a name with a line break is never written";
}

// A task file with two folder locations and two folder exceptions is written to the task's own
// file name, with absolute paths in its entries.
TEST_F(CreateCheckFile, TaskFileWithTwoLocationsAndExceptions)
{
    const QString other = dir.path() + QStringLiteral("/other");
    writeFile(other + QStringLiteral("/o1.txt"), "1");
    writeFile(other + QStringLiteral("/o2.txt"), "2");
    auto task = std::make_shared<cTask>();
    task->setName(QStringLiteral("Nightly"));
    task->setFilename(dir.path() + QStringLiteral("/tasks/nightly.md5"));
    QDir().mkpath(dir.path() + QStringLiteral("/tasks"));
    // Under "txt" with hidden off, folder gives a.txt, "b c.txt" and sub/d.txt; the exception for
    // sub removes sub/d.txt, and other adds o1 and o2, for a count of 4.
    task->addElement(cTask::elementLocation, folder, cFileType::typeFolder, QStringLiteral("txt"), true, false);
    task->addElement(cTask::elementLocation, other, cFileType::typeFolder, QStringLiteral("*"), false, false);
    // The first exception covers listed files, the second none.
    task->addElement(cTask::elementException, folder + QStringLiteral("/sub"), cFileType::typeFolder,
                     QStringLiteral("*"), true, true);
    task->addElement(cTask::elementException, dir.path() + QStringLiteral("/nowhere"), cFileType::typeFolder,
                     QStringLiteral("*"), true, true);
    hash->setTask(task);
    EXPECT_EQ(hash->HashFile(cFileHash::modusTask), task->Filename());

    const QByteArray data = readAll(task->Filename());
    const QByteArray head = header("").toUtf8();
    ASSERT_TRUE(data.startsWith(head));
    const QByteArray rest = data.mid(head.size());
    // files="", ten blanks: the count is written over its second quote and blanks.
    EXPECT_TRUE(rest.startsWith("files=\"4\"         \r\n")) << rest.left(40).toStdString();
    // The first 20 bytes of the task's own text are skipped, the width of the count line, and the
    // rest of the block must follow the count line verbatim.
    const QByteArray block = task->toString(false).toUtf8().mid(20);
    EXPECT_EQ(rest.mid(20, block.size()), block);
    EXPECT_EQ(rest.mid(20 + block.size(), 2), QByteArray("\r\n")) << "an empty line after the block";
    // After the block and its empty line come four entries, and splitting on LF leaves an empty
    // tail, so five pieces.
    const QList<QByteArray> entries = rest.mid(20 + block.size() + 2).split('\n');
    ASSERT_EQ(entries.size(), 5);
    QSet<QByteArray> got;
    for (int i = 0; i < 4; ++i)
        got.insert(entries[i].chopped(1));
    QSet<QByteArray> want;
    for (const QString &p : {folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/b c.txt"),
                             other + QStringLiteral("/o1.txt"), other + QStringLiteral("/o2.txt")})
        want.insert((md5OfFile(p) + QLatin1Char('\t') + p).toUtf8());
    EXPECT_EQ(got, want);
    // The locations come in their order.
    EXPECT_TRUE(entries[0].contains(folder.toUtf8()) && entries[1].contains(folder.toUtf8()));
}

// In single-file mode the result is the digest itself; a missing file gives an empty string, yet
// the run still ends with done.
TEST_F(CreateCheckFile, SingleFileModeReturnsTheDigestOrNothing)
{
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, folder + QStringLiteral("/a.txt"), cFileType::typeFile);
    hash->setTask(task);
    EXPECT_EQ(hash->HashFile(cFileHash::modusSingleFile), md5OfFile(folder + QStringLiteral("/a.txt")));
    EXPECT_EQ(events.back(), (Event{'S', 0, cFileHash::stepDone, 100}));

    events.clear();
    // The location is changed in place on the same task, so no new setTask call is needed.
    task->locationList(0)->setFilename(folder + QStringLiteral("/missing.txt"));
    EXPECT_EQ(hash->HashFile(cFileHash::modusSingleFile), QString());
    EXPECT_EQ(events.back(), (Event{'S', 0, cFileHash::stepDone, 100}));
    // For the missing file, the first event is a file progress event of value 100 in mode 0.
    EXPECT_EQ(events.front(), (Event{'F', 0, 100, 0}));
}

// The 32 MiB file (32 << 20 bytes) is large enough to report progress between 0 and 100; the
// cancel comes at the first such report for big.bin.
TEST_F(CreateCheckFile, StopWhileAFileIsHashedReportsNoUnreadableFile)
{
    // A stop in the middle of a file ends its digest; that file was read well
    // and is no failure.
    writeFile(folder + QStringLiteral("/big.bin"), content(32 << 20, 9));
    bool stopped = false;
    // The stopped flag limits the cancel to a single call, since later progress events for the
    // same file would call it again.
    onFileStatus = [&] {
        const Event &last = events.back();
        if (!stopped && last.modus == cFileHash::modusFolder && last.value > 0 && last.value < 100
            && hash->currentFile().endsWith(QStringLiteral("big.bin"))) {
            stopped = true;
            hash->setCancel(true);
        }
    };
    EXPECT_EQ(runFolder(), QString());
    onFileStatus = nullptr;
    ASSERT_TRUE(stopped);
    // No error events at all: the interrupted digest is neither a failed file nor a failed folder.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const Event &e) { return e.kind == 'E'; }), 0);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/checksum.md5")));
}

// A HashFile call made from inside a Status callback of a running run must return empty at once
// and emit no event, while the outer run still ends with done.
TEST_F(CreateCheckFile, ASecondRunWhileActiveIsTurnedAway)
{
    QString nested = QStringLiteral("unset");
    size_t eventsBefore = 0;
    size_t eventsAfter = 0;
    bool tried = false;
    onStatus = [&](qint32, qint32 v, qint16) {
        if (v == cFileHash::stepHashing && !tried) {
            tried = true;
            eventsBefore = events.size();
            nested = hash->HashFile(cFileHash::modusFolder);
            eventsAfter = events.size();
        }
    };
    EXPECT_EQ(runFolder(), folder + QStringLiteral("/checksum.md5"));
    EXPECT_EQ(nested, QString());
    EXPECT_EQ(eventsBefore, eventsAfter);
    EXPECT_EQ(events.back(), (Event{'S', 1, cFileHash::stepDone, 100}));
}

// The folder probe reports the hashed folder and readOnly as not writable, so the engine asks for
// another folder through SelectNewFolder. The first answer is readOnly, which is asked about again
// at once; the second answer is accepted.
TEST_F(CreateCheckFile, FolderThatCannotBeWritten)
{
    const QString substitute = dir.path() + QStringLiteral("/substitute");
    const QString readOnly = dir.path() + QStringLiteral("/readonly");
    QDir().mkpath(substitute);
    QDir().mkpath(readOnly);
    cFiles::setFolderProbe([&](const QString &path) { return !path.startsWith(folder) && !path.startsWith(readOnly); });
    QStringList asked;
    auto answer = QObject::connect(hash.get(), &cFileHash::SelectNewFolder, [&](const QString &path) {
        asked << path;
        if (asked.size() == 1)
            hash->letCustomFolder(readOnly); // not writable either: asked again at once
        else if (asked.size() == 2)
            hash->letCustomFolder(substitute + QLatin1Char('/'));
    });
    const QString out = runFolder(QStringLiteral("txt"), false, false);
    // The first question names the hashed folder with a closing slash, the second the folder just
    // offered.
    EXPECT_EQ(asked, (QStringList{folder + QLatin1Char('/'), readOnly}));
    EXPECT_EQ(out, substitute + QStringLiteral("/checksum.md5"));
    const QByteArray data = readAll(out);
    // The entries are relative to the hashed folder, which the root line names.
    EXPECT_TRUE(data.contains("\r\nroot=\"" + folder.toUtf8() + "/\"\r\n")) << data.toStdString();
    EXPECT_TRUE(data.contains("\ta.txt\r\n"));

    // Verified, it finds every file where it is.
    auto check = std::make_shared<cTask>();
    check->setFilename(out);
    check->saveEvents()->setDeletedFiles(true);
    check->saveEvents()->setChangedFiles(true);
    hash->setTask(check);
    // The custom folder is cleared first, so the check relies on the root line alone.
    hash->setCustomFolder(QString()); // as the verify page starts it
    hash->checkFile();
    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_EQ(hash->deletedFiles(), 0);
    EXPECT_EQ(hash->errors(), 0);
    EXPECT_EQ(readAll(hash->tempHash()).count("\t"), 2) << "the update offered afterwards keeps both entries";

    // Cancel in answer to the question: nothing written, the run is cancelled.
    QFile::remove(out);
    asked.clear();
    QObject::disconnect(answer);
    // The answer cancels 30 ms later from a timer, so the cancel reaches the engine through the
    // event loop while it waits for a folder.
    QObject::connect(hash.get(), &cFileHash::SelectNewFolder,
                     [&](const QString &) { QTimer::singleShot(30, [&] { hash->setCancel(true); }); });
    events.clear();
    EXPECT_EQ(runFolder(), QString());
    EXPECT_EQ(events.back(), (Event{'S', 1, cFileHash::stepCancelled, 0}));
    EXPECT_FALSE(QFile::exists(out));
    // Reset only here; the cleared probe is what other tests expect.
    cFiles::setFolderProbe(nullptr);
}

// Entries the run could not read are named, counted and left out; the counts
// add up to what was listed.
TEST_F(CreateCheckFile, UnreadableEntriesAreNamedAndCounted)
{
    const QString odd = folder + QStringLiteral("/line\nbreak.txt");
    writeFile(odd, "x");
    const QString vanishing = folder + QStringLiteral("/b c.txt");
    const QString deep = folder + QStringLiteral("/sub/deep");
    cFiles::setUnreadableFolderProbe([&](const QString &path) { return QDir::cleanPath(path) == deep; });
    onStatus = [&](qint32, qint32 v, qint16 p) {
        if (v == cFileHash::stepCollecting && p == 3)
            QFile::remove(vanishing);
    };
    const QString out = runFolder();
    cFiles::setUnreadableFolderProbe(nullptr);
    ASSERT_EQ(out, folder + QStringLiteral("/checksum.md5"));

    const QList<SkippedEntry> skipped = hash->skippedEntries();
    ASSERT_EQ(skipped.size(), 3);
    // The unreadable folder comes first; the order of the two files after it is not pinned, so
    // they are compared as a set.
    EXPECT_EQ(skipped.first(), (SkippedEntry{SkippedEntry::FolderUnreadable, deep}));
    const QSet<QString> leftOut{skipped.at(1).path, skipped.at(2).path};
    EXPECT_EQ(leftOut, (QSet<QString>{odd, vanishing}));
    for (const SkippedEntry &entry : skipped.mid(1))
        EXPECT_EQ(entry.reason, entry.path == odd ? SkippedEntry::LineBreakInName : SkippedEntry::FileUnreadable);
    int folderEvents = 0;
    for (const Event &e : events)
        folderEvents += e.kind == 'E' && e.value == cFileHash::errorFolderUnreadable;
    EXPECT_EQ(folderEvents, 1);
    EXPECT_TRUE(errorFiles.contains(deep));

    // Listed = written + files left out; the file holds exactly the written ones.
    const qint32 entries = qint32(readAll(out).count("\t"));
    EXPECT_EQ(hash->writtenEntries(), entries);
    // The six table files plus the LF name make seven. e.bin is never listed, because its folder
    // is unreadable, so six are listed: four written plus the two left-out files.
    EXPECT_EQ(hash->fileCount(), entries + 2);
    EXPECT_EQ(entries, 4); // a.txt, sub/d.txt, .hidden.txt, sub/.h/f.txt
}

// When the hashed folder itself cannot be read, the run ends with the folder as its only skipped
// entry and never asks for another folder, even though no folder is writable.
TEST_F(CreateCheckFile, UnreadableFolderIsNotCalledReadOnly)
{
    cFiles::setFolderProbe([](const QString &) { return false; }); // nowhere writable either
    cFiles::setUnreadableFolderProbe([&](const QString &path) { return QDir::cleanPath(path) == folder; });
    QStringList asked;
    QObject::connect(hash.get(), &cFileHash::SelectNewFolder, [&](const QString &path) {
        asked << path;
        // Cancelling inside the handler makes any question end the run, and asked records that it
        // happened.
        hash->setCancel(true);
    });
    const QString out = runFolder();
    cFiles::setUnreadableFolderProbe(nullptr);
    cFiles::setFolderProbe(nullptr);
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(asked.isEmpty()) << "no question about a folder that cannot even be read";
    EXPECT_EQ(hash->skippedEntries(), (QList<SkippedEntry>{{SkippedEntry::FolderUnreadable, folder}}));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/checksum.md5")));
}

// The same with the system's own refusal (root reads every folder).
TEST_F(CreateCheckFile, FolderWithoutReadPermissionIsNamed)
{
    // chmod 0 does not stop root from reading a folder, so the test is skipped when running as
    // root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder; the probe variant above covers it";
    const QString deep = folder + QStringLiteral("/sub/deep");
    ASSERT_EQ(::chmod(QFile::encodeName(deep).constData(), 0), 0);
    const QString out = runFolder();
    ::chmod(QFile::encodeName(deep).constData(), 0755);
    ASSERT_EQ(out, folder + QStringLiteral("/checksum.md5"));
    EXPECT_EQ(hash->skippedEntries(), (QList<SkippedEntry>{{SkippedEntry::FolderUnreadable, deep}}));
}

// A folder named through a link (a documents folder linked to another disk)
// is read as the folder it leads to; links inside the tree stay unentered.
TEST_F(CreateCheckFile, AFolderNamedThroughALinkIsRead)
{
    const QString linked = dir.path() + QStringLiteral("/linked");
    // The task names the link, not the folder behind it.
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(linked).constData()), 0);
    hash->setTask(folderTask(linked, QStringLiteral("*"), true, true));
    const QString out = hash->HashFile(cFileHash::modusFolder);
    // The output goes through the named link, and every file of the tree is counted.
    ASSERT_EQ(out, linked + QStringLiteral("/checksum.md5"));
    EXPECT_TRUE(hash->skippedEntries().isEmpty());
    EXPECT_EQ(hash->fileCount(), expectedEntries(true, true).size());
}

// The hashed folder is moved away during the run and a link to another folder
// put in its place: the check file lands in the folder that was checked, or
// nowhere, never in the link's target; a run that wrote nothing where it said
// does not end as a success.
TEST_F(CreateCheckFile, AFolderSwappedForALinkDuringTheRunDoesNotRedirectTheCheckFile)
{
    // In both rows the hashed folder is renamed to moved and a link to victim takes its place,
    // either at the stepStarted Status or just before the save renames its temporary.
    const QString victim = dir.path() + QStringLiteral("/victim");
    const QString moved = dir.path() + QStringLiteral("/moved");
    writeFile(victim + QStringLiteral("/checksum.md5"), "the victim's own");
    writeFile(victim + QStringLiteral("/letter.txt"), "private");
    // The isSymLink check in the Status handler keeps the swap from running twice in one row.
    const auto swap = [&] {
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(folder).constData()), 0);
    };
    const struct
    {
        const char *when;
        int step; // swapped at this step of the run, or -1: just before the rename
    } table[] = {{"after the check, before the walk", cFileHash::stepStarted}, {"before the rename", -1}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.when);
        QMetaObject::Connection swapper;
        // An empty connection for the hook row makes the disconnect below harmless.
        if (row.step >= 0)
            swapper = QObject::connect(hash.get(), &cFileHash::Status, [&](cFileHash::Modus, cFileHash::Step step, qint16) {
                if (step == row.step && !QFileInfo(folder).isSymLink())
                    swap();
            });
        else
            sw::platform::setSaveFileHookForTests([&](sw::platform::SaveFileMoment moment, const QByteArray &) {
                if (moment == sw::platform::SaveFileMoment::BeforeRename)
                    swap();
            });
        const QString out = runFolder();
        QObject::disconnect(swapper);
        sw::platform::setSaveFileHookForTests(nullptr);

        // The victim folder must keep its own checksum.md5 and gain no entry at all.
        EXPECT_EQ(readAll(victim + QStringLiteral("/checksum.md5")), "the victim's own");
        EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("checksum.md5"), QStringLiteral("letter.txt")}));
        EXPECT_TRUE(out.isEmpty()) << "reported as written: " << out.toStdString();
        // A run that did not write where it meant to counts as Failed, not as a success with an
        // empty path.
        EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Failed);
        // Where the file was checked: no check file and no temporary either.
        EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/checksum.md5")));
        // No save temporary may be left in the moved folder either.
        EXPECT_TRUE(QDir(moved).entryList({QStringLiteral(".sumwright-save-*")}, QDir::Hidden | QDir::Files).isEmpty());

        // Removes the link and moves the real folder back, so the next row starts from the same
        // tree.
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(moved, folder));
    }
}

// A chosen output's folder is opened as the run starts and the check file is
// saved into that open folder: moved away and replaced by a link during the
// walk, it is not followed to the link's target. Another user's link planted
// in a folder everyone writes (giving it to another user needs root) is
// refused before the walk, in words that name it; nothing is written.
TEST_F(CreateCheckFile, AChosenOutputFolderIsOpenedOnceAsTheRunStarts)
{
    // Two rows: the output folder is replaced by a link to victim at stepStarted, or the link
    // already exists, owned by another user, in a shared folder with the sticky bit.
    const QString shared = dir.path() + QStringLiteral("/shared");
    const QString out = shared + QStringLiteral("/out");
    const QString moved = shared + QStringLiteral("/moved");
    const QString victim = dir.path() + QStringLiteral("/victim");
    writeFile(victim + QStringLiteral("/list.md5"), "the victim's own");
    ASSERT_TRUE(QDir().mkpath(out));
    const auto replaceByLink = [&] {
        ASSERT_TRUE(QDir().rename(out, moved));
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(out).constData()), 0);
    };
    const struct
    {
        const char *name;
        bool planted; // the link is there before the run, another user's
    } table[] = {{"replaced during the walk", false}, {"another user's link before the run", true}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        // Giving a link to another owner needs root, so that row prints a note and is skipped.
        if (row.planted && ::geteuid() != 0) {
            std::printf("skipped without root: %s\n", row.name);
            continue;
        }
        if (row.planted) {
            replaceByLink();
            // lchown changes the owner of the link itself, not of its target.
            ASSERT_EQ(::lchown(QFile::encodeName(out).constData(), 65534, 65534), 0);
            // 01777 makes shared writable by everyone, with the sticky bit set.
            ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        }
        // In the planted row out is already a link, so the isSymLink check stops a second swap.
        QMetaObject::Connection swapper =
            QObject::connect(hash.get(), &cFileHash::Status, [&](cFileHash::Modus, cFileHash::Step step, qint16) {
                if (step == cFileHash::stepStarted && !QFileInfo(out).isSymLink())
                    replaceByLink();
            });
        QStringList reported;
        // Engine error texts are collected here; each row must produce exactly one.
        setEngineErrorSink([&](const QString &text) { reported << text; });
        int hashing = 0;
        const QMetaObject::Connection counter =
            QObject::connect(hash.get(), &cFileHash::Status, [&](cFileHash::Modus, cFileHash::Step step, qint16) {
                // Counts stepHashing Status events; the planted row must see none.
                hashing += step == cFileHash::stepHashing;
            });
        hash->setCustomOutput(out + QStringLiteral("/list.md5"));
        const QString written = runFolder();
        hash->setCustomOutput(QString());
        setEngineErrorSink(nullptr);
        QObject::disconnect(swapper);
        QObject::disconnect(counter);

        EXPECT_TRUE(written.isEmpty()) << written.toStdString();
        EXPECT_EQ(readAll(victim + QStringLiteral("/list.md5")), "the victim's own");
        EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("list.md5")});
        ASSERT_EQ(reported.size(), 1);
        if (row.planted) {
            // The planted link's message must contain the path followed by the engine's wording
            // about another user's symbolic link.
            EXPECT_TRUE(reported[0].contains(out
                                             + QStringLiteral("\u201C ist eine symbolische Verknüpfung eines "
                                                              "anderen Benutzers")))
                << reported[0].toStdString();
            EXPECT_EQ(hashing, 0) << "refused before the walk";
        } else {
            EXPECT_TRUE(reported[0].contains(QStringLiteral("ersetzt"))) << reported[0].toStdString();
            // The replaced folder, now at moved, must also stay empty.
            EXPECT_TRUE(QDir(moved).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
        // Removes the link, the moved folder and a fresh out folder, then resets shared's mode for
        // the next row.
        ASSERT_TRUE(QFile::remove(out));
        ASSERT_TRUE(QDir(moved).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(out));
        ::chmod(QFile::encodeName(shared).constData(), 0755);
    }
}

// A save file's temporary that a kill left in the folder is never an entry.
TEST_F(CreateCheckFile, SaveFileTemporariesAreNotListed)
{
    // The two names with six-character suffixes must not appear in the output, while "notours"
    // must be listed like any other file.
    writeFile(folder + QStringLiteral("/.sumwright-save-Ab3xY9"), "left by a kill");
    writeFile(folder + QStringLiteral("/sub/.sumwright-save-Zz9zZ9"), "left by a kill");
    writeFile(folder + QStringLiteral("/.sumwright-save-notours"), "a user's file");
    const QString out = runFolder();
    const QByteArray data = readAll(out);
    EXPECT_FALSE(data.contains("Ab3xY9")) << data.toStdString();
    EXPECT_FALSE(data.contains("Zz9zZ9")) << data.toStdString();
    EXPECT_TRUE(data.contains("\t.sumwright-save-notours\r\n")) << data.toStdString();
}

// The folder walk runs on a thread of its own; the windows' thread keeps
// running its events meanwhile: a slow folder holds the walk until a timer of
// the windows' thread has seen it (a walk on the windows' thread, or one that
// blocks it, would never let the timer fire and the folder gives up waiting).
TEST_F(CreateCheckFile, TheWalkRunsOffTheWindowsThreadWhichKeepsItsEventsRunning)
{
    // The probe is asked from the walk. The first time it runs on a thread other than the
    // application's, it waits up to 10 seconds until the 5 ms timer on the main thread has fired
    // during the wait.
    std::atomic<bool> walking{false};
    std::atomic<bool> offThread{false}; // the probe is asked from the walk
    std::atomic<bool> slowSeen{false};
    std::atomic<bool> firedDuringTheWalk{false};
    cFiles::setUnreadableFolderProbe([&](const QString &) {
        const bool walker = QThread::currentThread() != QCoreApplication::instance()->thread();
        offThread = offThread || walker;
        // exchange makes only the first walker call wait; later calls return at once.
        if (walker && !slowSeen.exchange(true)) {
            walking = true;
            QDeadlineTimer limit(10000); // a slow folder, until the timer saw it
            while (!firedDuringTheWalk && !limit.hasExpired())
                QThread::msleep(2);
            walking = false;
        }
        // Every folder counts as readable, so all six files are written.
        return false;
    });
    // The timer only sets firedDuringTheWalk while the walker is waiting, which can happen only if
    // the main thread keeps processing events during the run.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (walking)
            firedDuringTheWalk = true;
    });
    poll.start(5);
    const QString out = runFolder();
    cFiles::setUnreadableFolderProbe(nullptr);
    EXPECT_FALSE(out.isEmpty());
    EXPECT_TRUE(offThread);
    EXPECT_TRUE(firedDuringTheWalk);
    // All six files of the tree must be written.
    EXPECT_EQ(hash->writtenEntries(), 6) << "every file of the tree";
}

} // namespace
