// The engine object itself: its defaults, work files, folder answers and how
// a run that fails ends.

#include "app/core/elapsedtext.h"
#include "app/core/splitlines.h"
#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using namespace enginetest;

namespace {

// Tests drive cFileHash, the engine object, through its public calls and check what it hands back:
// its default log texts and idle state, where its work files live, the elapsed-time and
// line-splitting helpers, and how it answers a missing custom folder. A run is set up by passing a
// cTask to setTask, or straight to createFile or checkFile. The task holds either a folder
// location or a check file name, and the run itself comes from HashFile, createFile or checkFile.
// Results are read from return values, from the Status, Error and SelectNewFolder signals, and
// from the engine error sink. The last test records every event twice, through a Watcher and
// through the signals, and requires the two records to match one for one. Tests that set a
// process-wide hook (the error sink, the folder probe) set it back to null before they end, so
// later tests see the defaults.
TEST(EngineObject, NewObjectStartsIdleWithGermanLogTexts)
{
    cFileHash hash;
    EXPECT_EQ(hash.logTextTask(), QStringLiteral("Auftrag"));
    EXPECT_EQ(hash.logTextDescription(), QStringLiteral("Beschreibung"));
    EXPECT_EQ(hash.logTextCreated(), QStringLiteral("Erstellt"));
    EXPECT_EQ(hash.logTextExecuted(), QStringLiteral("Ausgeführt"));
    EXPECT_EQ(hash.logTextCompleted(), QStringLiteral("Abgeschlossen"));
    EXPECT_EQ(hash.logTextCheckedFiles(), QStringLiteral("Untersuchte Dateien"));
    EXPECT_EQ(hash.logTextChangedFiles(), QStringLiteral("Geänderte Dateien"));
    EXPECT_EQ(hash.logTextDeletedFiles(), QStringLiteral("Gelöschte Dateien"));
    EXPECT_EQ(hash.logTextNewFiles(), QStringLiteral("Neue Dateien"));
    EXPECT_EQ(hash.logTextErrors(), QStringLiteral("Fehler"));
    // A fresh object is not running, and its clock, file count and current file all start at zero
    // or empty.
    EXPECT_FALSE(hash.Active());
    EXPECT_EQ(hash.getTime(), QStringLiteral("00:00:00"));
    EXPECT_EQ(hash.fileCount(), 0);
    EXPECT_TRUE(hash.currentFile().isEmpty());
}

TEST(EngineObject, WorkFilesLiveInThePrivateWorkFolder)
{
    cFileHash hash;
    const QFileInfo temp(hash.tempHash());
    EXPECT_EQ(temp.fileName(), QStringLiteral("~tmpsdf7234_hash.md5"));
    const QFileInfo folder(temp.absolutePath());
    ASSERT_TRUE(folder.isDir());
    // Masking with the four group and other read/write bits must leave no bit set: only the owner
    // may read or write the work folder.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // The list file shares the temp digest's folder.
    EXPECT_EQ(QFileInfo(hash.listFilePath()).absolutePath(), folder.absoluteFilePath());

    // A folder run leaves no file list behind.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, dir.path(), cFileType::typeFolder);
    hash.setTask(task);
    // A successful folder run returns the check file's path and removes its list and scratch files
    // from the work folder before it returns.
    EXPECT_FALSE(hash.HashFile(cFileHash::modusFolder).isEmpty());
    EXPECT_FALSE(QFile::exists(hash.listFilePath()));
    EXPECT_FALSE(QFile::exists(hash.scratchFilePath()));
}

TEST(EngineObject, ElapsedTimeReadsAsHoursMinutesSeconds)
{
    // Traced rows: 61 seconds gives 00:01:01; 360000 gives 100:00:00, so hours neither wrap at 24
    // nor stop at two digits; -5 is clamped to 00:00:00.
    const struct
    {
        qint64 seconds;
        const char *text;
    } table[] = {{0, "00:00:00"},     {59, "00:00:59"},      {61, "00:01:01"}, {3600, "01:00:00"},
                 {86399, "23:59:59"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto &row : table)
        EXPECT_EQ(formatElapsed(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
}

TEST(EngineObject, SplitLinesCutsOnlyAtTheSeparator)
{
    const QString crlf = QStringLiteral("\r\n");
    EXPECT_EQ(splitLines(QStringLiteral("abc"), crlf), QStringList{QStringLiteral("abc")});
    // An empty input gives one empty element, not an empty list.
    EXPECT_EQ(splitLines(QString(), crlf), QStringList{QString()});
    // A trailing separator yields a trailing empty element, so "a\r\nb\r\n" gives three parts.
    EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\r\n"), crlf),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
    // A lone "\n" is not the separator when "\r\n" is asked for.
    EXPECT_EQ(splitLines(QStringLiteral("a\nb"), crlf), QStringList{QStringLiteral("a\nb")});
}

TEST(EngineObject, MissingCustomFolderIsAskedForAgain)
{
    QTemporaryDir dir;
    cFileHash hash;
    QStringList asked;
    // Collects every path SelectNewFolder is emitted with.
    QObject::connect(&hash, &cFileHash::SelectNewFolder, [&](const QString &p) { asked << p; });
    hash.letCustomFolder(dir.path());
    // A folder that exists raises no question.
    EXPECT_TRUE(asked.isEmpty());
    const QString missing = dir.filePath(QStringLiteral("missing"));
    hash.letCustomFolder(missing);
    EXPECT_EQ(asked, QStringList{missing}) << "asked again before the write returns";
    // With a probe that calls every folder missing, even the existing temp folder is asked for
    // again; the probe is reset to nullptr so later code uses the real check.
    cFiles::setFolderProbe([](const QString &) { return false; });
    hash.letCustomFolder(dir.path());
    cFiles::setFolderProbe(nullptr);
    EXPECT_EQ(asked, (QStringList{missing, dir.path()}));
}

TEST(EngineObject, AFolderRunWithoutAFolderWalksNothing)
{
    cFileHash hash;
    int listed = -1;
    // When the hashing step is reported, fileCount holds how many files were listed for the run.
    QObject::connect(&hash, &cFileHash::Status, [&](qint32, qint32 v, qint16) {
        if (v == cFileHash::stepHashing)
            listed = hash.fileCount();
    });
    // Covers a task with no location at all and one whose location is an empty string.
    for (bool withLocation : {false, true}) {
        auto task = std::make_shared<cTask>();
        if (withLocation)
            task->addElement(cTask::elementLocation, QString(), cFileType::typeFolder);
        hash.setTask(task);
        EXPECT_EQ(hash.HashFile(cFileHash::modusFolder), QString());
        EXPECT_EQ(listed, 0) << "an empty folder name is never the root folder";
        // Reset so that the next pass must reach the hashing step on its own.
        listed = -1;
    }
}

TEST(EngineObject, AWriteFailureEndsTheRunAndTheNextRunWorks)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    QStringList reported;
    // No EngineFailures list is alive in this test, so reports reach this sink; it is cleared
    // right after the failing run.
    setEngineErrorSink([&](const QString &text) { reported << text; });
    cFileHash hash;
    hash.setFileHeader(QStringLiteral("; <datetime><O>\r\n"));
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, dir.path(), cFileType::typeFolder);
    hash.setTask(task);
    // The chosen output's folder does not exist: the file cannot be written.
    hash.setCustomOutput(dir.filePath(QStringLiteral("no/such/folder/out.md5")));
    int done = 0;
    // Counts stepDone statuses: a run that fails must raise none.
    QObject::connect(&hash, &cFileHash::Status, [&](qint32, qint32 v, qint16) { done += v == cFileHash::stepDone; });
    EXPECT_EQ(hash.HashFile(cFileHash::modusFolder), QString());
    setEngineErrorSink(nullptr);
    ASSERT_EQ(reported.size(), 1);
    // The file and why, in the program's words: no error number, no class.
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("Die Datei \"") + dir.filePath(QStringLiteral("no/such/folder/out.md5"))))
        << reported[0].toStdString();
    // The report must not name the engine's method.
    EXPECT_FALSE(reported[0].contains(QStringLiteral("HashFile"))) << reported[0].toStdString();
    EXPECT_EQ(done, 0);
    // The failed run leaves the object inactive, which lets the next run start.
    EXPECT_FALSE(hash.Active());

    // Same object and task, only the output changed: the run now succeeds, returns the output path
    // and raises stepDone exactly once.
    hash.setCustomOutput(dir.filePath(QStringLiteral("out.md5")));
    EXPECT_EQ(hash.HashFile(cFileHash::modusFolder), dir.filePath(QStringLiteral("out.md5")));
    EXPECT_EQ(done, 1);
}

TEST(EngineObject, InputsHandedWithARunAreThatRunsOnly)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    for (const char *name : {"a.txt", "sub/b.txt"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    cFileHash hash;
    hash.setFileHeader(QStringLiteral("; <datetime><O>\r\n"));
    const auto folderTask = [&] {
        auto task = std::make_shared<cTask>();
        task->addElement(cTask::elementLocation, dir.path(), cFileType::typeFolder);
        return task;
    };
    const auto fileTask = [](const QString &path) {
        auto task = std::make_shared<cTask>();
        task->setFilename(path);
        return task;
    };

    // A check file written elsewhere, then one without an output of its own:
    // it goes into the folder.
    const QString out = elsewhere.filePath(QStringLiteral("out.md5"));
    // A task and an output passed straight to createFile serve that run, and the result names the
    // output used.
    EXPECT_EQ(hash.createFile(cFileHash::modusFolder, folderTask(), out).output, out);
    hash.setTask(folderTask());
    const QString own = dir.filePath(QStringLiteral("checksum.md5"));
    // With no output of its own, the next run writes checksum.md5 into the scanned folder: the
    // earlier output did not stick.
    EXPECT_EQ(hash.createFile(cFileHash::modusFolder).output, own);

    // Verified against a folder of its own choosing, the entries are missing
    // there; the next verification looks in the check file's own folder.
    EXPECT_EQ(hash.checkFile(fileTask(own), dir.filePath(QStringLiteral("sub"))).deletedCount(), 2);
    hash.setTask(fileTask(own));
    // Without a folder argument the check file's own folder is used again: the run ends Done with
    // no findings.
    const cFileHash::RunResult plain = hash.checkFile();
    EXPECT_EQ(plain.outcome, cFileHash::Outcome::Done);
    EXPECT_EQ(plain.findingCount(), 0);
}

} // namespace

namespace {

// One event as a listener heard it, with everything it carried.
struct Heard
{
    // Fields an event does not carry stay at their defaults, so the defaulted comparison can cover
    // all of them.
    char kind = 0; // 'S'tatus, 'F'ileStatus, 'E'rror
    int modus = 0;
    int value = 0; // the step, the percent or the error type
    int percent = 0;
    QString file; // the progress's file, or the error's
    int processed = 0;
    int changed = 0;
    int reason = 0;
    QString text;
    // Compares every field, file and text included.
    bool operator==(const Heard &) const = default;
};

// Builds each Heard exactly as the signal lambdas below do, so the two vectors can be compared
// element by element.
class RecordingWatcher : public cFileHash::Watcher
{
public:
    std::vector<Heard> heard;
    void runStatus(cFileHash::Modus m, cFileHash::Step v, qint16 p, const cFileHash::Progress &progress) override
    {
        heard.push_back({'S', m, v, p, progress.file, progress.processed, progress.changed, 0, QString()});
    }
    void runFileStatus(cFileHash::Modus m, qint16 p) override { heard.push_back({'F', m, p, 0, {}, 0, 0, 0, {}}); }
    void runError(cFileHash::Modus m, cFileHash::ErrorType t, const QString &file, qint32 reason,
                  const QString &text) override
    {
        heard.push_back({'E', m, t, 0, file, 0, 0, reason, text});
    }
};

} // namespace

// The watcher is told what the signals' receivers are told: every Status,
// FileStatus and Error of a create and a verification with a change and a
// file that cannot be listed, in the same order with the same values.
TEST(EngineObject, TheWatcherHearsWhatTheSignalsSay)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    // 3 << 20 is 3,145,728 bytes.
    writeFile(dir.filePath(QStringLiteral("b.txt")), content(3 << 20)); // several blocks
    writeFile(dir.filePath(QStringLiteral("two\nlines.txt")), "n"); // no line of a check file can name it
    // Left out, with the system's words for why.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QTemporaryDir out;
    cFileHash hash;
    hash.setFileHeader(QStringLiteral("; <datetime><O>\r\n"));
    hash.setCustomOutput(out.filePath(QStringLiteral("checksum.md5")));
    RecordingWatcher watcher;
    hash.setWatcher(&watcher);
    std::vector<Heard> signalled;
    QObject::connect(&hash, &cFileHash::Status,
                     [&](cFileHash::Modus m, cFileHash::Step v, qint16 p, const cFileHash::Progress &progress) {
                         signalled.push_back(
                             {'S', m, v, p, progress.file, progress.processed, progress.changed, 0, QString()});
                     });
    QObject::connect(&hash, &cFileHash::FileStatus,
                     [&](cFileHash::Modus m, qint16 p) { signalled.push_back({'F', m, p, 0, {}, 0, 0, 0, {}}); });
    QObject::connect(&hash, &cFileHash::Error,
                     [&](cFileHash::Modus m, cFileHash::ErrorType t, const QString &file, qint32 reason,
                         const QString &text) { signalled.push_back({'E', m, t, 0, file, 0, 0, reason, text}); });

    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, dir.path(), cFileType::typeFolder);
    hash.setTask(task);
    // The create run; a.txt is rewritten afterwards so the verification finds exactly one change.
    const QString checkFile = hash.HashFile(cFileHash::modusFolder);
    ASSERT_FALSE(checkFile.isEmpty());
    writeFile(dir.filePath(QStringLiteral("a.txt")), "changed");
    auto verifyTask = std::make_shared<cTask>();
    verifyTask->setFilename(checkFile);
    hash.setTask(verifyTask);
    hash.checkFile();
    ASSERT_EQ(hash.lastResult().changed.size(), 1);

    const auto count = [&](char kind) {
        return std::count_if(signalled.begin(), signalled.end(), [kind](const Heard &h) { return h.kind == kind; });
    };
    // Lower bounds only, since the exact counts depend on the progress steps; across both runs at
    // least two errors must be heard, and at least one with text.
    EXPECT_GT(count('S'), 6);
    EXPECT_GT(count('F'), 6);
    EXPECT_GE(count('E'), 2);
    EXPECT_TRUE(std::any_of(signalled.begin(), signalled.end(),
                            [](const Heard &h) { return h.kind == 'E' && !h.text.isEmpty(); }));
    // Equal length first, then equal events in the same order, stopping at the first mismatch.
    ASSERT_EQ(watcher.heard.size(), signalled.size());
    for (size_t i = 0; i < signalled.size(); ++i) {
        const Heard &w = watcher.heard[i];
        const Heard &s = signalled[i];
        ASSERT_EQ(w, s) << "event " << i << ": the watcher heard " << w.kind << " " << w.value << " " << w.percent
                        << " " << w.file.toStdString() << ", the signal said " << s.kind << " " << s.value << " "
                        << s.percent << " " << s.file.toStdString();
    }

    // Without a watcher the signals alone are raised.
    hash.setWatcher(nullptr);
    const size_t before = watcher.heard.size();
    hash.checkFile();
    // A detached watcher hears nothing from the third run.
    EXPECT_EQ(watcher.heard.size(), before);
}
