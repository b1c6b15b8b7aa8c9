// The bytes of every kind of check file the program writes: a folder's check
// file with its root line, a task file, the same task file after an update,
// the verification's rewritten copy and the hash list export. Files written
// by one version are read by the next and compared by other tools, so these
// bytes hold whatever the code that writes them looks like.

#include "app/core/hashlist.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "fakes.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace enginetest;

namespace {

const QString kWrittenHeader = QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; <datetime><O>\r\n");
// Only md5Of of these contents appears in the expected files, so the digests are computed by the
// test rather than written out.
const QByteArray kAlpha = "alpha\n";
const QByteArray kBeta = "beta\n";

// EngineRecord is what recordEvents in SetUp hooks the cFileHash into, so each test gets a fresh
// engine, folder tree and fixed clock.
class WrittenBytes : public ::testing::Test, public EngineRecord
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every header date comes from this fake clock, which makes the "05.03.26 14:07:09" lines
        // exact; a test moves it forward before it rewrites a file.
        clock.set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        base = dir.path() + QLatin1Char('/');
        // The ä and the space check that file names go into the entries as raw UTF-8 after a tab,
        // without quotes or escapes.
        writeFile(base + QStringLiteral("data/ä b.txt"), kAlpha);
        // A dot file that must not be listed, because every folder element in these tests is added
        // with hidden set to false.
        writeFile(base + QStringLiteral("data/.versteckt"), "hidden");
        writeFile(base + QStringLiteral("single/eins.txt"), kBeta);
        // The engine writes into these folders but does not create them.
        QDir().mkpath(base + QStringLiteral("out"));
        QDir().mkpath(base + QStringLiteral("tasks"));
        hash = std::make_shared<cFileHash>();
        // Set before any HashFile call because every kind of file written starts with this header.
        hash->setFileHeader(kWrittenHeader);
        recordEvents(*hash, *this, false);
    }

    // Each setter becomes one line of block(): Monday and Friday become days=(mon="yes",
    // fri="yes"), and the flags left unset (changed_files under save_events, new_files under
    // messages) come out as "yes". The two elements give the two location lines and the order of
    // the entries, file first and then folder.
    std::shared_ptr<cTask> nightlyTask() const
    {
        auto task = std::make_shared<cTask>();
        task->setFilename(base + QStringLiteral("tasks/nightly.md5"));
        task->setName(QStringLiteral("Nächtlich"));
        task->setDescription(QStringLiteral("Zwei Orte"));
        task->setCreated(QStringLiteral("05.03.26 [20260305]"));
        task->setChanged(QStringLiteral("05.03.26 [20260305]"));
        task->startTime()->setTimeType(cTimeType::scheduleWeekly);
        task->startTime()->setStartTime(QStringLiteral("22:00:00 [220000]"));
        task->startTime()->setWeekday(Qt::Monday, true);
        task->startTime()->setWeekday(Qt::Friday, true);
        task->startTime()->setRepeat(false);
        task->saveEvents()->setNewFiles(false);
        task->saveEvents()->setDeletedFiles(false);
        task->messages()->setChangedFiles(false);
        task->messages()->setDeletedFiles(false);
        task->addElement(cTask::elementLocation, base + QStringLiteral("single/eins.txt"), cFileType::typeFile);
        task->addElement(cTask::elementLocation, base + QStringLiteral("data"), cFileType::typeFolder,
                         QStringLiteral("txt"), true, false);
        return task;
    }

    // count holds the digits, the closing quote and any padding, so "2\"         " stands for
    // files="2" with nine spaces after it; the padding leaves room for the count to be written
    // over in place when it grows. The block always ends in a blank line, and the entries follow
    // it.
    QByteArray block(const QByteArray &count, const QByteArray &name) const
    {
        const QByteArray b = base.toUtf8();
        return "files=\"" + count + "\r\n"
               "created=\"05.03.26 [20260305]\"\r\n"
               "changed=\"05.03.26 [20260305]\"\r\n"
               "name=\"" + name + "\"\r\n"
               "description=\"Zwei Orte\"\r\n"
               "update=\"no\"\r\n"
               "start_time=(type=\"weekly\", time=\"22:00:00 [220000]\", days=(mon=\"yes\", fri=\"yes\"), "
               "repeat=\"no\")\r\n"
               "save_events=(new_files=\"no\", changed_files=\"yes\", deleted_files=\"no\")\r\n"
               "messages=(new_files=\"yes\", changed_files=\"no\", deleted_files=\"no\")\r\n"
               "location=(name=\"" + b + "single/eins.txt\", type=\"file\")\r\n"
               "location=(name=\"" + b + "data\", type=\"folder\", files=\"txt\", subfolders=\"yes\", "
               "hidden=\"no\")\r\n"
               "\r\n";
    }

    // Compared as text, so that a difference is shown where it lies.
    static std::string bytesOf(const QString &path) { return readAll(path).toStdString(); }
    // Turns expected bytes into a std::string for the same reason bytesOf does.
    static std::string text(const QByteArray &bytes) { return bytes.toStdString(); }

    // Declared before dir and hash, so it exists before SetUp gives the engine its first time.
    sw::test::FakeClock clock;
    QTemporaryDir dir;
    // The temporary folder's path with a trailing '/', so names can be appended to it directly.
    QString base;
    std::shared_ptr<cFileHash> hash;
};

// A folder check file has a root line with a trailing '/' and entries relative to that root; with
// the filter "*" only "ä b.txt" is listed, because the dot file is hidden.
TEST_F(WrittenBytes, CheckFileWithRootLine)
{
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, base + QStringLiteral("data"), cFileType::typeFolder, QStringLiteral("*"),
                     true, false);
    hash->setTask(task);
    const QString out = base + QStringLiteral("out/list.md5");
    hash->setCustomOutput(out);
    // HashFile returns the path it wrote to, which here is the custom output and not a name next
    // to the folder.
    ASSERT_EQ(hash->HashFile(cFileHash::modusFolder), out);

    EXPECT_EQ(bytesOf(out), text("; MD5 Pr\xc3\xbc" "fsummen erstellt von Sumwright\r\n"
                            "; 05.03.26 14:07:09 -s\r\n"
                            "\r\n"
                            "root=\"" + base.toUtf8() + "data/\"\r\n"
                            "\r\n"
                            + md5Of(kAlpha).toLatin1() + "\t\xc3\xa4 b.txt\r\n"));
}

// A task file holds full paths, listed in the order of the task's elements. The test rewrites that
// same file twice: first the block is edited, then the copy is checked.
TEST_F(WrittenBytes, TaskFileItsUpdateAndItsVerifiedCopy)
{
    const auto task = nightlyTask();
    hash->setTask(task);
    ASSERT_EQ(hash->HashFile(cFileHash::modusTask), task->Filename());
    const QByteArray b = base.toUtf8();
    const QByteArray entries = md5Of(kBeta).toLatin1() + "\t" + b + "single/eins.txt\r\n" + md5Of(kAlpha).toLatin1()
                               + "\t" + b + "data/\xc3\xa4 b.txt\r\n";
    const QByteArray written = "; MD5 Pr\xc3\xbc" "fsummen erstellt von Sumwright\r\n"
                               "; 05.03.26 14:07:09\r\n"
                               "\r\n"
                               + block("2\"         ", "N\xc3\xa4" "chtlich") + entries;
    EXPECT_EQ(bytesOf(task->Filename()), text(written));

    // The header and the block written anew, the entries copied.
    clock.set(QDateTime(QDate(2026, 3, 6), QTime(8, 0, 1)));
    // Only the file name is set, and loadFromFile fills in everything else, so the new name is the
    // only change between the two blocks.
    auto edited = std::make_shared<cTask>();
    edited->setFilename(task->Filename());
    ASSERT_TRUE(edited->loadFromFile());
    edited->setName(QStringLiteral("Täglich"));
    hash->setTask(edited);
    // changeTask writes back to the task's own file and returns its path.
    ASSERT_EQ(hash->changeTask(), task->Filename());
    const QByteArray updated = "; MD5 Pr\xc3\xbc" "fsummen erstellt von Sumwright\r\n"
                               "; 06.03.26 08:00:01\r\n"
                               "\r\n"
                               + block("2\"         ", "T\xc3\xa4glich") + entries;
    EXPECT_EQ(bytesOf(task->Filename()), text(updated));

    // A changed file: its fresh digest in the copy, the count written over the old one.
    writeFile(base + QStringLiteral("single/eins.txt"), "changed\n");
    // A task that has only a file name. checkFile reads the block and the entries from the file
    // and writes the checked copy to tempHash() without touching the task file.
    auto verified = std::make_shared<cTask>();
    verified->setFilename(task->Filename());
    hash->setTask(verified);
    hash->checkFile();
    // The header and the block match the updated file exactly, and only the digest of eins.txt
    // changes; the count stays 2.
    EXPECT_EQ(bytesOf(hash->tempHash()), text("; MD5 Pr\xc3\xbc" "fsummen erstellt von Sumwright\r\n"
                                         "; 06.03.26 08:00:01\r\n"
                                         "\r\n"
                                         + block("2\"         ", "T\xc3\xa4glich") + md5Of("changed\n").toLatin1()
                                         + "\t" + b + "single/eins.txt\r\n" + md5Of(kAlpha).toLatin1() + "\t" + b
                                         + "data/\xc3\xa4 b.txt\r\n"));
}

// A count line written without room after the count (as a hand-edit leaves
// it) keeps its line end when the verified copy's count grows by a digit.
TEST_F(WrittenBytes, ACountWithoutRoomKeepsItsLineEndAsItGrows)
{
    // Together with "ä b.txt" and eins.txt these give nine entries (7 + 1 + 1); .versteckt stays
    // hidden.
    for (int i = 0; i < 7; ++i)
        writeFile(base + QStringLiteral("data/n%1.txt").arg(i), QByteArray::number(i));
    const auto task = nightlyTask();
    hash->setTask(task);
    ASSERT_EQ(hash->HashFile(cFileHash::modusTask), task->Filename());
    QByteArray bytes = readAll(task->Filename());
    // The engine's own count line has nine spaces of padding. The next line strips them so that
    // the count cannot grow in place.
    ASSERT_TRUE(bytes.contains("\r\nfiles=\"9\"         \r\n"));
    writeFile(task->Filename(), bytes.replace("\r\nfiles=\"9\"         \r\n", "\r\nfiles=\"9\"\r\n"));
    // A new file: ten entries.
    writeFile(base + QStringLiteral("data/neu.txt"), "neu");
    auto verified = std::make_shared<cTask>();
    verified->setFilename(task->Filename());
    hash->setTask(verified);
    hash->checkFile();
    const QByteArray copy = readAll(hash->tempHash());
    // "10" must be followed directly by "\r\n" and then "created=", so the extra digit has not
    // overwritten the line end or joined the two lines.
    EXPECT_TRUE(copy.contains("\r\nfiles=\"10\"\r\ncreated=")) << text(copy.left(200));
}

// The list has three pairs but only two lines come out. The pair whose digest is "Ausstehend" is
// dropped, and the date comes from the argument, not from the fake clock.
TEST_F(WrittenBytes, HashListExportWritesOnlyDigestsByteForByte)
{
    ProgramState state;
    state.texts.setCheckFileHeader(kWrittenHeader);
    const QString path = base + QStringLiteral("out/export.txt");
    ASSERT_TRUE(writeHashListFile(path,
                                  {{md5Of(kAlpha), base + QStringLiteral("data/ä b.txt")},
                                   {QStringLiteral("Ausstehend"), base + QStringLiteral("x")},
                                   {md5Of(kBeta), base + QStringLiteral("single/eins.txt")}},
                                  QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))));
    EXPECT_EQ(bytesOf(path), text("; MD5 Pr\xc3\xbc" "fsummen erstellt von Sumwright\r\n"
                             "; 05.03.26 14:07:09\r\n"
                             "\r\n"
                             + md5Of(kAlpha).toLatin1() + "\t" + base.toUtf8() + "data/\xc3\xa4 b.txt\r\n"
                             + md5Of(kBeta).toLatin1() + "\t" + base.toUtf8() + "single/eins.txt\r\n"));
}

} // namespace
