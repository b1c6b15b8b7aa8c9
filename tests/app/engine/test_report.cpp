// Run reports of verified task files, and the names of report files.

#include "app/engine/reportname.h"
#include "environment.h"
#include "test_verify_support.h"

#include <set>

using namespace verifytest;

namespace {

QByteArray golden(const char *name)
{
    return readAll(sw::test::sourceRoot() + QStringLiteral("/tests/app/engine/data/") + QLatin1String(name));
}

class RunReport : public EngineWorld
{
protected:
    void SetUp() override
    {
        EngineWorld::SetUp();
        taskFile = dir.path() + QStringLiteral("/tasks/task.md5");
        report = dir.path() + QStringLiteral("/tasks/Log/report.txt");
        QDir().mkpath(QFileInfo(report).path());
    }

    // The report with the folder of the files written as "<ROOT>/".
    QByteArray reportText() const
    {
        QByteArray text = readAll(report);
        return text.replace(root.toUtf8(), "<ROOT>/");
    }

    // One changed, one deleted, one new and one unreadable file.
    void changeEverything()
    {
        changeTree(root);
        makeUnreadable(root + QStringLiteral("b.txt"));
    }

    QString taskFile;
    QString report;
};

TEST_F(RunReport, EveryKindRecorded)
{
    createTaskFile(folderTask(taskFile, root));
    changeEverything();
    verify(taskFile, true, true, QString(), report);
    EXPECT_EQ(reportText(), golden("report_every_kind.txt"));
    EXPECT_FALSE(QFile::exists(hash->eventLogPath()));

    // The report events come before the end of the verification: one line
    // event per event-log line read, four lists of four lines.
    const auto started = std::find(events.begin(), events.end(), Event{'S', 5, cFileHash::stepReportStarted, 0});
    ASSERT_NE(started, events.end());
    const std::vector<Event> tail(started + 1, events.end());
    ASSERT_EQ(tail.size(), 18u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(tail[i], (Event{'S', 5, cFileHash::stepReportLine, int((i + 1) * 100 / 16)}));
    EXPECT_EQ(tail[16], (Event{'S', 5, cFileHash::stepReportDone, 100}));
    EXPECT_EQ(tail[17], (Event{'S', 4, cFileHash::stepDone, 100}));
}

// A task that records changed files only, run without a change: the counts,
// no list section.
TEST_F(RunReport, RunWithoutChangesReportsTheCountsOnly)
{
    auto task = folderTask(taskFile, root);
    task->saveEvents()->setNewFiles(false);
    task->saveEvents()->setDeletedFiles(false);
    createTaskFile(task);
    verify(taskFile, true, true, QString(), report);
    EXPECT_EQ(reportText(), golden("report_nothing_found.txt"));

    // A second run appends its block after an empty line.
    clock.advanceSeconds(60 * 60 * 24);
    verify(taskFile, true, true, QString(), report);
    QByteArray second = golden("report_nothing_found.txt");
    second.replace("14.12.26 09:05:07 [20261214090507]", "15.12.26 09:05:07 [20261215090507]");
    EXPECT_EQ(reportText(), golden("report_nothing_found.txt") + "\r\n" + second);
}

// A task that records new files but not deleted ones: deletions found because
// its message announces them are neither counted nor listed in the report.
// Captions come from the owner.
TEST_F(RunReport, OnlyTheRecordedKindsAndTheOwnersCaptions)
{
    auto task = folderTask(taskFile, root);
    task->saveEvents()->setDeletedFiles(false);
    task->saveEvents()->setChangedFiles(false);
    createTaskFile(task);
    changeTree(root);
    hash->setLogTextTask(QStringLiteral("Task"));
    hash->setLogTextDescription(QStringLiteral("Description"));
    hash->setLogTextCreated(QStringLiteral("Created"));
    hash->setLogTextExecuted(QStringLiteral("Executed"));
    hash->setLogTextCompleted(QStringLiteral("Completed"));
    hash->setLogTextCheckedFiles(QStringLiteral("Checked files"));
    hash->setLogTextChangedFiles(QStringLiteral("Changed files"));
    hash->setLogTextDeletedFiles(QStringLiteral("Deleted files"));
    hash->setLogTextNewFiles(QStringLiteral("New files"));
    hash->setLogTextErrors(QStringLiteral("Errors"));
    verify(taskFile, true, true, QString(), report);
    EXPECT_EQ(hash->deletedFiles(), 1);
    EXPECT_EQ(reportText(), golden("report_new_files_only.txt"));
}

// The changed and deleted switches apart: the report counts and lists the
// kinds recorded and nothing else, and the report step's progress runs to
// 100 over the sections it writes (a recorded kind that found nothing has
// none).
TEST_F(RunReport, SectionsFollowTheChangedAndDeletedSwitchesApart)
{
    const struct
    {
        const char *name;
        bool changed, deleted; // recorded
        bool change; // a file is changed as well as one deleted
        std::vector<const char *> counts; // the count lines
        std::vector<const char *> sections;
    } cases[] = {
        {"changed only", true, false, true, {"Geänderte Dateien: 1"}, {"Geänderte Dateien"}},
        {"deleted only", false, true, true, {"Gelöschte Dateien: 1"}, {"Gelöschte Dateien"}},
        {"both, no change found", true, true, false, {"Geänderte Dateien: 0", "Gelöschte Dateien: 1"},
         {"Gelöschte Dateien"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = dir.path() + QStringLiteral("/apart%1/").arg(++n);
        makeTree(base);
        auto task = folderTask(dir.path() + QStringLiteral("/apart%1.md5").arg(n), base);
        task->saveEvents()->setNewFiles(false);
        task->saveEvents()->setChangedFiles(c.changed);
        task->saveEvents()->setDeletedFiles(c.deleted);
        const QString file = createTaskFile(task);
        if (c.change)
            writeFile(base + QStringLiteral("a.txt"), "changed content");
        QFile::remove(base + QStringLiteral("sub/c.txt"));
        QFile::remove(report);
        verify(file, true, true, QString(), report);

        const QStringList lines = textLines(report);
        QStringList counts;
        for (const QString &line : lines) {
            if (line.startsWith(QStringLiteral("Geänderte Dateien: ")) || line.startsWith(QStringLiteral("Gelöschte Dateien: "))
                || line.startsWith(QStringLiteral("Neue Dateien: ")))
                counts << line;
        }
        QStringList expectedCounts;
        for (const char *line : c.counts)
            expectedCounts << QString::fromUtf8(line);
        EXPECT_EQ(counts, expectedCounts);
        std::set<QString> sections;
        for (const auto &section : reportSections(report))
            sections.insert(section.first);
        std::set<QString> expectedSections;
        for (const char *caption : c.sections)
            expectedSections.insert(QString::fromUtf8(caption));
        EXPECT_EQ(sections, expectedSections);
        if (c.change && c.changed) {
            EXPECT_EQ(reportSections(report).at(QStringLiteral("Geänderte Dateien")), paths({"a.txt"}, base));
        }
        if (c.deleted) {
            EXPECT_EQ(reportSections(report).at(QStringLiteral("Gelöschte Dateien")), paths({"sub/c.txt"}, base));
        }

        std::vector<int> percents;
        for (const Event &e : events) {
            if (e.kind == 'S' && e.modus == cFileHash::modusReport && e.value == cFileHash::stepReportLine)
                percents.push_back(e.percent);
        }
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100);
    }
}

TEST_F(RunReport, WithoutReportFileNothingIsWritten)
{
    createTaskFile(folderTask(taskFile, root));
    changeTree(root);
    verify(taskFile);
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_FALSE(QFile::exists(hash->eventLogPath()));
    EXPECT_EQ(events[events.size() - 2], (Event{'S', 5, cFileHash::stepReportDone, 100}));
    EXPECT_EQ(events.back(), (Event{'S', 4, cFileHash::stepDone, 100}));
}

// A plain check file, and a task that records nothing, get no report.
TEST_F(RunReport, NoReportWithoutRecordedKinds)
{
    auto task = folderTask(taskFile, root);
    task->saveEvents()->setNewFiles(false);
    task->saveEvents()->setDeletedFiles(false);
    task->saveEvents()->setChangedFiles(false);
    createTaskFile(task);
    changeTree(root);
    verify(taskFile, true, true, QString(), report);
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_FALSE(hasStatus(5, cFileHash::stepReportStarted));

    const QString plain = createCheckFile(root);
    verify(plain, true, true, QString(), report);
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_FALSE(hasStatus(5, cFileHash::stepReportStarted));
}

// A report cancelled while it is written leaves the report file as it was.
TEST_F(RunReport, CancelLeavesTheReportFile)
{
    createTaskFile(folderTask(taskFile, root));
    changeEverything();
    writeFile(report, "earlier report\r\n");
    onStatus = [&](qint32 modus, qint32 value, qint16) {
        if (modus == cFileHash::modusReport && value == cFileHash::stepReportLine)
            hash->setCancel(true);
    };
    verify(taskFile, true, true, QString(), report);
    EXPECT_EQ(readAll(report), QByteArray("earlier report\r\n"));
    EXPECT_TRUE(hasStatus(5, cFileHash::stepCancelled));
    EXPECT_EQ(events.back(), (Event{'S', 4, cFileHash::stepCancelled, 0}));
    EXPECT_FALSE(hash->Active());
}

// The report's file name comes from the task name, and never leaves the
// report folder.
TEST(ReportFileName, StaysInTheReportFolder)
{
    const QDateTime start(QDate(2014, 6, 13), QTime(9, 5, 7));
    const QString folder = QStringLiteral("/home/u/.local/share/Sumwright/Tasks/Log");
    const struct
    {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("Backup"), QStringLiteral("2014-06-13_09-05-07_Backup_3.txt")},
        {QStringLiteral("Bilder, Musik & Filme"), QStringLiteral("2014-06-13_09-05-07_Bilder, Musik & Filme_3.txt")},
        {QStringLiteral("../../../etc/passwd"), QStringLiteral("2014-06-13_09-05-07_.._.._.._etc_passwd_3.txt")},
        {QStringLiteral("a/b\nc\td"), QStringLiteral("2014-06-13_09-05-07_a_b_c_d_3.txt")},
        // DEL is a control character as the ones below 0x20 are.
        {QStringLiteral("x\x7fy\x1f"), QStringLiteral("2014-06-13_09-05-07_x_y__3.txt")},
        {QStringLiteral(".."), QStringLiteral("2014-06-13_09-05-07_.._3.txt")},
        {QString(), QStringLiteral("2014-06-13_09-05-07__3.txt")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(reportFilePath(folder, start, c.name, 3), folder + QLatin1Char('/') + c.file);
        EXPECT_EQ(reportFilePath(folder + QLatin1Char('/'), start, c.name, 3), folder + QLatin1Char('/') + c.file);
    }

    // A name too long for one file name is shortened, never split inside a character.
    const QString longName = QString(300, QChar(0x00E4)) + QString::fromUcs4(U"\U0001F600");
    const QString path = reportFilePath(folder, start, QStringLiteral("x") + longName, 12);
    const QFileInfo info(path);
    EXPECT_EQ(info.path(), folder);
    EXPECT_LE(info.fileName().toUtf8().size(), 255);
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral("_12.txt")));
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("2014-06-13_09-05-07_x\u00E4")));
    EXPECT_EQ(QString::fromUtf8(info.fileName().toUtf8()), info.fileName());
}

} // namespace
