// A task file cut short or without a location is refused, never verified as
// clean; cut anywhere else it is verified by what it holds.

#include "test_verify_support.h"

using namespace verifytest;

namespace {

class DamagedTaskFile : public EngineWorld
{
protected:
    void SetUp() override
    {
        EngineWorld::SetUp();
        auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), root);
        task->addElement(cTask::elementException, root + QStringLiteral("sub/deep"), cFileType::typeFolder,
                         QStringLiteral("*"), true, true);
        taskFile = createTaskFile(task);
        ASSERT_EQ(taskFile, dir.path() + QStringLiteral("/t/task.md5"));
        whole = readAll(taskFile);
    }

    // The offset of the first `marker` in the whole file, moved by `delta`.
    qsizetype at(const QByteArray &marker, qsizetype delta = 0) const
    {
        const qsizetype found = whole.indexOf(marker);
        EXPECT_GE(found, 0) << marker.constData();
        return found + delta;
    }

    QString taskFile;
    QByteArray whole;
};

const QString kCut = QStringLiteral("Die Datei endet mitten im Auftragsblock.");
const QString kNoLocation = QStringLiteral("Der Auftrag nennt keinen Ort.");

// The file cut at points from its header to its last entry: cut inside its
// block it is refused with its damage and nothing is written; cut before its
// first line ended it is no task file at all; cut after its block it is
// verified by the entries it holds, and counted by them.
TEST_F(DamagedTaskFile, CutAtAnyPointIsRefusedOrVerifiedByWhatItHolds)
{
    const qsizetype blockEnd = at("\r\n\r\n", 0); // the header's end
    const qsizetype entriesStart = whole.indexOf("\r\n\r\n", blockEnd + 4) + 4;
    ASSERT_GT(entriesStart, blockEnd + 4);
    const qsizetype lastEntry = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    const struct
    {
        const char *name;
        qsizetype cut;
        cFileHash::Outcome outcome;
        QString reason; // for a refused file
        qint32 examined; // for a verified one
    } cases[] = {
        {"inside the first header line", 5, cFileHash::Outcome::InvalidFile, QString(), 0},
        {"after the header", blockEnd + 4, cFileHash::Outcome::InvalidFile, QString(), 0},
        {"inside the word files", at("files=\"", 4), cFileHash::Outcome::InvalidFile, QString(), 0},
        {"inside the count line", at("files=\"", 8), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"after the count line", at("created=\""), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"inside the name", at("name=\"Sich", 7), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"before the locations", at("location=("), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"at the location's parenthesis", at("location=(", 10), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"inside the location", at("location=(", 12), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"before the exception", at("exception=("), cFileHash::Outcome::InvalidFile, kCut, 0},
        {"after the block's last line", entriesStart - 2, cFileHash::Outcome::InvalidFile, kCut, 0},
        {"after the block", entriesStart, cFileHash::Outcome::Done, QString(), 0},
        {"inside the first digest", entriesStart + 10, cFileHash::Outcome::Done, QString(), 0},
        {"inside the last entry's path", whole.size() - 4, cFileHash::Outcome::Done, QString(), 4},
        {"before the last entry", lastEntry, cFileHash::Outcome::Done, QString(), 3},
        {"nothing cut", whole.size(), cFileHash::Outcome::Done, QString(), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray kept = whole.left(c.cut);
        writeFile(taskFile, kept);
        const ErrorReports reports; // the damage is the one thing said
        verify(taskFile);
        EXPECT_TRUE(reports.texts.isEmpty()) << reports.texts.join(QLatin1Char('|')).toStdString();
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.invalidReason, c.reason);
        EXPECT_EQ(readAll(taskFile), kept);
        if (c.outcome == cFileHash::Outcome::InvalidFile) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], (Event{'E', 4 - (c.reason.isEmpty() ? 1 : 0), cFileHash::errorInvalidFile, 0}));
            EXPECT_TRUE(result.tempCheckFile.isEmpty());
            continue;
        }
        // Never a count the file states: the entries the run examined.
        EXPECT_EQ(result.fileCount, c.examined);
        EXPECT_EQ(hash->fileCount(), c.examined);
    }
}

// A task file whose block names no location, and the task update of a file
// cut short: refused with the damage, the file as it was.
TEST_F(DamagedTaskFile, WithoutALocationOrCutShortItIsRefusedByEveryRun)
{
    QByteArray noLocation = whole;
    const qsizetype location = noLocation.indexOf("location=(");
    noLocation.remove(location, noLocation.indexOf("\r\n", location) + 2 - location);
    writeFile(taskFile, noLocation);
    verify(taskFile);
    EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::InvalidFile);
    EXPECT_EQ(hash->lastResult().invalidReason, kNoLocation);
    EXPECT_EQ(readAll(taskFile), noLocation);

    // The task wizard's update of a file cut short since it was loaded.
    auto edited = std::make_shared<cTask>();
    edited->setFilename(taskFile);
    writeFile(taskFile, whole);
    ASSERT_TRUE(edited->loadFromFile());
    edited->setName(QStringLiteral("Anders"));
    const QByteArray cut = whole.left(whole.indexOf("location=("));
    writeFile(taskFile, cut);
    hash->setTask(edited);
    const cFileHash::RunResult result = hash->updateTask();
    EXPECT_EQ(result.outcome, cFileHash::Outcome::InvalidFile);
    EXPECT_EQ(result.invalidReason, kCut);
    EXPECT_EQ(readAll(taskFile), cut);
}

// One task object that read a damaged file and then, under the same name, a
// sound task file or a plain check file: the later run is judged by what it
// reads now, never refused with the damage read before.
TEST_F(DamagedTaskFile, ATaskThatReadADamagedFileJudgesTheNextFileAfresh)
{
    const QString plain = createCheckFile(root);
    const QByteArray plainBytes = readAll(plain);
    const struct
    {
        const char *name;
        QByteArray sound;
        cFileHash::Modus modus;
    } rows[] = {
        {"a sound task file", whole, cFileHash::modusVerifyTask},
        {"a plain check file", plainBytes, cFileHash::modusVerifyCheckFile},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto task = std::make_shared<cTask>();
        task->setFilename(taskFile);
        writeFile(taskFile, whole.left(at("location=(")));
        hash->setTask(task);
        clearRecords();
        hash->checkFile();
        ASSERT_EQ(hash->lastResult().outcome, cFileHash::Outcome::InvalidFile);
        ASSERT_EQ(hash->lastResult().invalidReason, kCut);

        writeFile(taskFile, row.sound);
        hash->setTask(task);
        clearRecords();
        hash->checkFile();
        EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::Done);
        EXPECT_EQ(hash->lastResult().invalidReason, QString());
        EXPECT_EQ(task->damage(), cTask::Damage::none);
        EXPECT_EQ(hash->lastResult().modus, row.modus);
    }
}

} // namespace
