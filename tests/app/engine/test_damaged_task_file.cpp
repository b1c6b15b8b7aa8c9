// A task file cut short, damaged inside its block or without a location is
// refused with its damage, never verified as clean: nothing is written.

#include "test_verify_support.h"

#include <QRegularExpression>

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
const QString kLastLineCut =
    QStringLiteral("Die letzte Zeile der Datei hat kein Zeilenende: die Datei wurde abgeschnitten.");

// The damage of a file of four entries that holds `entries`.
QString countOf(int entries)
{
    return QStringLiteral("Der Auftragsblock nennt 4 Einträge, die Datei enthält %1.").arg(entries);
}

// The file cut at points from its header to its last entry: cut inside its
// block or among its entries it is refused with its damage and nothing is
// written; cut before its first line ended it is no task file at all. Only
// the whole file is verified.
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
        {"after the block", entriesStart, cFileHash::Outcome::InvalidFile, countOf(0), 0},
        {"inside the first digest", entriesStart + 10, cFileHash::Outcome::InvalidFile, kLastLineCut, 0},
        {"inside the last entry's path", whole.size() - 4, cFileHash::Outcome::InvalidFile, kLastLineCut, 0},
        {"before the last entry", lastEntry, cFileHash::Outcome::InvalidFile, countOf(3), 0},
        {"between CR and LF of the last entry", whole.size() - 1, cFileHash::Outcome::InvalidFile, kLastLineCut, 0},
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

// Copies of the task file, each with one key or value of its block changed,
// or cut among its entries, inside a path or inside a digest: each damaged
// copy is refused with what is wrong, left as it was and reported nowhere;
// a value the user chooses freely (a name, a text, a file-type pattern)
// gives another valid task, which is verified.
TEST_F(DamagedTaskFile, EveryCutOrChangedCopyIsRefusedWithItsDamage)
{
    const qsizetype blockStart = at("files=\"");
    const qsizetype blockEnd = whole.indexOf("\r\n\r\n", blockStart) + 2;
    struct Copy
    {
        QString label;
        QByteArray bytes;
        QString reason; // "" for a valid task
    };
    std::vector<Copy> copies;
    const auto changedAt = [this](qsizetype offset) {
        QByteArray bytes = whole;
        bytes[offset] = bytes[offset] == 'x' ? 'y' : 'x';
        return bytes;
    };

    // Each key and each value of the block.
    const QSet<QString> freeTexts = {QStringLiteral("created"), QStringLiteral("changed"), QStringLiteral("name"),
                                     QStringLiteral("description"), QStringLiteral("start_time: date"),
                                     QStringLiteral("start_time: time"), QStringLiteral("location: name"),
                                     QStringLiteral("location: files"), QStringLiteral("exception: name"),
                                     QStringLiteral("exception: files")};
    const QRegularExpression item(QStringLiteral("(\\w+)=(\"[^\"]*\"|\\()"));
    for (qsizetype lineStart = blockStart; lineStart < blockEnd;) {
        const qsizetype lineEnd = whole.indexOf("\r\n", lineStart);
        const QString line = QString::fromUtf8(whole.mid(lineStart, lineEnd - lineStart));
        const QString lineKey = line.left(line.indexOf(QLatin1Char('=')));
        for (auto m = item.globalMatch(line); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString key = match.captured(1);
            const QString where = match.capturedStart() == 0 ? QString() : lineKey + QStringLiteral(": ");
            const qsizetype keyAt = lineStart + QStringView(line).left(match.capturedStart()).toUtf8().size();
            QString keyReason;
            if (where.isEmpty() && key == QLatin1String("files"))
                keyReason = QStringLiteral("Im Auftragsblock fehlt \"files\".");
            else if (!where.isEmpty() && key == QLatin1String("type"))
                keyReason = QStringLiteral("Im Auftragsblock fehlt \"%1type\".").arg(where);
            else
                keyReason = QStringLiteral("Im Auftragsblock steht der unerwartete Eintrag \"%1x%2\".")
                                .arg(where, key.mid(1));
            copies.push_back({QStringLiteral("key ") + where + key, changedAt(keyAt), keyReason});
            const QString value = match.captured(2);
            if (value == QLatin1String("(") || value.size() < 3)
                continue;
            const qsizetype valueAt = keyAt + key.toUtf8().size() + 2;
            QString changed = value;
            changed[1] = changed.at(1) == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
            copies.push_back({QStringLiteral("value of ") + where + key, changedAt(valueAt),
                              freeTexts.contains(where + key)
                                  ? QString()
                                  : QStringLiteral("Im Auftragsblock hat \"%1%2\" den ungültigen Wert %3.")
                                        .arg(where, key, changed)});
        }
        lineStart = lineEnd + 2;
    }
    EXPECT_GE(copies.size(), 30u);

    // The entries: cut at each line end, inside each path and each digest,
    // and one entry more than the block states.
    const qsizetype entriesStart = blockEnd + 2;
    int held = 0;
    for (qsizetype lineStart = entriesStart; lineStart < whole.size(); ++held) {
        const qsizetype lineEnd = whole.indexOf("\r\n", lineStart);
        const qsizetype tab = whole.indexOf('\t', lineStart);
        copies.push_back({QStringLiteral("cut before entry %1").arg(held + 1), whole.left(lineStart), countOf(held)});
        copies.push_back({QStringLiteral("cut inside digest %1").arg(held + 1), whole.left(lineStart + 16), kLastLineCut});
        copies.push_back(
            {QStringLiteral("cut inside path %1").arg(held + 1), whole.left((tab + lineEnd) / 2), kLastLineCut});
        lineStart = lineEnd + 2;
    }
    ASSERT_EQ(held, 4);
    const qsizetype firstEntryEnd = whole.indexOf("\r\n", entriesStart) + 2;
    copies.push_back({QStringLiteral("an entry more"), whole + whole.mid(entriesStart, firstEntryEnd - entriesStart),
                      QStringLiteral("Der Auftragsblock nennt 4 Einträge, die Datei enthält 5.")});

    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    for (const Copy &copy : copies) {
        SCOPED_TRACE(copy.label.toStdString());
        writeFile(taskFile, copy.bytes);
        QFile::remove(report);
        verify(taskFile, true, true, QString(), report);
        const cFileHash::RunResult &result = hash->lastResult();
        EXPECT_EQ(readAll(taskFile), copy.bytes);
        if (copy.reason.isEmpty()) {
            EXPECT_EQ(result.outcome, cFileHash::Outcome::Done);
            EXPECT_TRUE(result.invalidReason.isEmpty()) << result.invalidReason.toStdString();
            continue;
        }
        EXPECT_EQ(result.outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(result.invalidReason, copy.reason);
        EXPECT_FALSE(QFile::exists(report));
        EXPECT_EQ(events.size(), 1u);
    }
}

// Values as a damaged byte leaves them: read as "no", as another kind, or a
// location without its name; a changed file-type pattern is a task of its own.
TEST_F(DamagedTaskFile, ValuesNoTaskIsWrittenWithAreDamage)
{
    QByteArray fiftyLines = "update=\"no\"";
    for (int k = 0; k < 50; ++k)
        fiftyLines += "\r\nk" + QByteArray::number(k) + "=\"1\"";
    const qsizetype schedule = at("start_time=(");
    const QByteArray scheduleLine = whole.mid(schedule, whole.indexOf("\r\n", schedule) - schedule);
    const auto interval = [](const char *days) {
        return QByteArray("start_time=(type=\"interval\", interval_days=\"") + days
               + "\", hours=\"1\", minutes=\"0\", repeat=\"no\")";
    };
    const struct
    {
        const char *name;
        QByteArray from, to;
        QString reason;
    } cases[] = {
        {"subfolders xes", "subfolders=\"yes\"", "subfolders=\"xes\"",
         QStringLiteral("Im Auftragsblock hat \"location: subfolders\" den ungültigen Wert \"xes\".")},
        {"hidden xes", "hidden=\"yes\"", "hidden=\"xes\"",
         QStringLiteral("Im Auftragsblock hat \"location: hidden\" den ungültigen Wert \"xes\".")},
        {"the location's name key", "location=(name=", "location=(nbme=",
         QStringLiteral("Im Auftragsblock steht der unerwartete Eintrag \"location: nbme\".")},
        {"a count below the entries", "files=\"4\"", "files=\"3\"",
         QStringLiteral("Der Auftragsblock nennt 3 Einträge, die Datei enthält 4.")},
        {"a count not written by a run", "files=\"4\"", "files=\"-4\"",
         QStringLiteral("Im Auftragsblock hat \"files\" den ungültigen Wert \"-4\".")},
        {"a schedule kind", "type=\"once\"", "type=\"oncx\"",
         QStringLiteral("Im Auftragsblock hat \"start_time: type\" den ungültigen Wert \"oncx\".")},
        {"a switch", "new_files=\"yes\"", "new_files=\"ye\"",
         QStringLiteral("Im Auftragsblock hat \"save_events: new_files\" den ungültigen Wert \"ye\".")},
        {"a key twice", "update=\"no\"", "update=\"no\"\r\nupdate=\"no\"",
         QStringLiteral("Im Auftragsblock steht \"update\" zweimal.")},
        {"a text without its closing quote", "name=\"Sicherung\"", "name=\"Sicherung",
         QStringLiteral("Im Auftragsblock hat \"name\" den ungültigen Wert \"Sicherung.")},
        {"a location without its name", "location=(name=\"" + root.toUtf8() + "\"", "location=(name=\"\"",
         QStringLiteral("Im Auftragsblock hat \"location: name\" den ungültigen Wert \"\".")},
        {"a type pattern", "files=\"*\", subfolders", "files=\"+\", subfolders", QString()},
        // Several damaged lines: the first is named, all are counted.
        {"two damaged lines", "update=\"no\"", "update=\"nx\"\r\nbogus=\"1\"",
         QStringLiteral("Im Auftragsblock hat \"update\" den ungültigen Wert \"nx\". Im Auftragsblock sind 2 Zeilen "
                        "beschädigt.")},
        {"fifty damaged lines", "update=\"no\"", fiftyLines,
         QStringLiteral("Im Auftragsblock steht der unerwartete Eintrag \"k0\". Im Auftragsblock sind 50 Zeilen "
                        "beschädigt.")},
        {"a key twice, damaged the second time", "update=\"no\"", "update=\"no\"\r\nupdate=\"nx\"",
         QStringLiteral("Im Auftragsblock steht \"update\" zweimal.")},
        // Empty where a number, the count or a name is due; a value cut to its
        // opening quote.
        {"an interval of days", scheduleLine, interval("2"), QString()},
        // A schedule may be written with a negative number.
        {"a negative interval of days", scheduleLine, interval("-3"), QString()},
        {"an empty number of days", scheduleLine, interval(""),
         QStringLiteral("Im Auftragsblock hat \"start_time: interval_days\" den ungültigen Wert \"\".")},
        {"an empty count", "files=\"4\"", "files=\"\"",
         QStringLiteral("Im Auftragsblock hat \"files\" den ungültigen Wert \"\".")},
        {"a count of a quote", "files=\"4\"", "files=\"",
         QStringLiteral("Im Auftragsblock hat \"files\" den ungültigen Wert \".")},
        {"a name of a quote", "name=\"Sicherung\"", "name=\"",
         QStringLiteral("Im Auftragsblock hat \"name\" den ungültigen Wert \".")},
        {"a location's name of a quote", "location=(name=\"" + root.toUtf8() + "\"", "location=(name=\"",
         QStringLiteral("Im Auftragsblock hat \"location: name\" den ungültigen Wert \".")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(whole.contains(c.from));
        const QByteArray bytes = QByteArray(whole).replace(whole.indexOf(c.from), c.from.size(), c.to);
        writeFile(taskFile, bytes);
        verify(taskFile);
        EXPECT_EQ(hash->lastResult().invalidReason, c.reason);
        EXPECT_EQ(hash->lastResult().outcome,
                  c.reason.isEmpty() ? cFileHash::Outcome::Done : cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(readAll(taskFile), bytes);
    }
}

// An entry line of a task file whose digest is damaged or that names no file
// is damage of the file: refused with the line and what is wrong, by the
// verification and by the task update, the file left as it was.
TEST_F(DamagedTaskFile, ADamagedEntryLineIsDamageOfTheFile)
{
    const qsizetype blockEnd = whole.indexOf("\r\n\r\n", at("files=\"")) + 2;
    const qsizetype first = blockEnd + 2;
    const qsizetype second = whole.indexOf("\r\n", first) + 2; // the second entry
    const qsizetype secondEnd = whole.indexOf("\r\n", second);
    const QByteArray line = whole.mid(second, secondEnd - second);
    const qsizetype number = whole.left(second).count("\r\n") + 1;
    const QByteArray digest = line.left(32);
    const QByteArray path = line.mid(33);
    ASSERT_TRUE(path.startsWith('/')) << line.constData();
    const struct
    {
        const char *name;
        QByteArray line;
        QString why;
    } cases[] = {
        {"a g", "g" + digest.mid(1) + '\t' + path,
         QStringLiteral("die Prüfsumme enthält das Zeichen \"g\", das keine Hexadezimalziffer ist")},
        {"31 digits", digest.left(31) + '\t' + path, QStringLiteral("die Prüfsumme hat 31 statt 32 Zeichen")},
        {"15 digits", digest.left(15) + '\t' + path, QStringLiteral("die Prüfsumme hat 15 statt 32 Zeichen")},
        {"no name", digest + '\t', QStringLiteral("der Eintrag nennt keine Datei")},
        {"31 digits, first", digest.left(31) + '\t' + path, QStringLiteral("die Prüfsumme hat 31 statt 32 Zeichen")},
    };
    auto edited = std::make_shared<cTask>();
    edited->setFilename(taskFile);
    ASSERT_TRUE(edited->loadFromFile());
    edited->setName(QStringLiteral("Anders"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first entry's line in the place of the second, which then comes first.
        const bool atFirst = QByteArrayView(c.name).endsWith("first");
        QByteArray bytes = QByteArray(whole).replace(second, line.size(), c.line);
        if (atFirst)
            bytes = whole.left(first) + c.line + "\r\n" + whole.mid(first, second - first) + whole.mid(secondEnd + 2);
        const QString reason =
            QStringLiteral("Die Zeile %1 der Datei ist beschädigt: %2.").arg(atFirst ? number - 1 : number).arg(c.why);
        writeFile(taskFile, bytes);
        verify(taskFile);
        EXPECT_EQ(hash->lastResult().outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(hash->lastResult().invalidReason, reason);
        hash->setTask(edited);
        const cFileHash::RunResult update = hash->updateTask();
        EXPECT_EQ(update.outcome, cFileHash::Outcome::InvalidFile);
        EXPECT_EQ(update.invalidReason, reason);
        EXPECT_EQ(readAll(taskFile), bytes);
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

    // Cut among its entries since it was loaded: the update refuses it too.
    const QByteArray short3 = whole.left(whole.lastIndexOf("\r\n", whole.size() - 3) + 2);
    writeFile(taskFile, short3);
    hash->setTask(edited);
    const cFileHash::RunResult shortResult = hash->updateTask();
    EXPECT_EQ(shortResult.outcome, cFileHash::Outcome::InvalidFile);
    EXPECT_EQ(shortResult.invalidReason, countOf(3));
    EXPECT_EQ(readAll(taskFile), short3);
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
