/*
 * Checks that a finished verify run is worded and judged correctly. Each table row is turned into
 * a run result by resultOf. The test then compares the long summary, the short summary and the
 * completion popup from runwording, and the flags from runVerdict, with the expected German texts,
 * flags and icon. Every row has seven files and three seconds, so each summary begins with the
 * same two lines.
 */
#include "app/core/programstate.h"
#include "app/engine/handletype.h"
#include "app/engine/runverdict.h"
#include "app/engine/task.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/runwording.h"

#include <gtest/gtest.h>

namespace {

// What a task records: the kinds of findings its report and popup name.
struct Records
{
    // All three default to true, so a row whose records are written as {} records every kind; the
    // second row switches off changed and deleted files.
    bool changed = true;
    bool deleted = true;
    bool added = true;
};

struct WordingCase
{
    const char *name;
    bool withTask;
    Records records;
    // Counts, not lists: resultOf turns each into that many findings or failed paths.
    int changed, deleted, added, failed;
    QStringList missing;
    QStringList outside;
    QList<SkippedEntry> skipped;
    // The expected long summary; the popup text is a fixed heading followed by this same text.
    const char *summary;
    const char *shortSummary;
    // Expected verdict, checked against recorded, problems() and incomplete in that order.
    bool changes, problems, warning;
    // The icon the completion popup is expected to carry.
    qint32 icon;
    // Defaulted so that rows may stop after the icon; only the last two rows set these.
    QString newFilesNotSearched = {};
    bool fewerThreads = false;
};

// Builds a finished verify-task run from one row, with a fixed file count and elapsed time that
// every expected summary repeats.
cFileHash::RunResult resultOf(const WordingCase &c)
{
    cFileHash::RunResult result;
    result.outcome = cFileHash::Outcome::Done;
    result.modus = cFileHash::modusVerifyTask;
    result.fileCount = 7;
    result.elapsed = QStringLiteral("00:00:03");
    // Makes count entries named by stem and index, all with the same digest string; for example, a
    // count of 2 with stem "c" gives "/t/c0" and "/t/c1".
    const auto findings = [](int count, const char *stem) {
        cFileHash::FindingList list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("/t/%1%2").arg(QLatin1String(stem)).arg(i), QStringLiteral("0123456789abcdef0123456789abcdef")});
        return list;
    };
    result.changed = findings(c.changed, "c");
    result.deleted = findings(c.deleted, "d");
    result.added = findings(c.added, "n");
    // Failed paths are "/t/f0", "/t/f1", and so on; the skipped entries of the rows reuse "/t/f0",
    // so they name the file that failed.
    for (int i = 0; i < c.failed; ++i)
        result.failed.append(QStringLiteral("/t/f%1").arg(i));
    result.missingLocations = c.missing;
    result.outside = c.outside;
    result.skipped = c.skipped;
    result.newFilesNotSearched = c.newFilesNotSearched;
    result.fewerThreads = c.fewerThreads;
    // A task is attached only when the row asks for one. With no task, the "no task" row expects
    // neither kind lines nor counts in the short summary, even with findings present.
    if (c.withTask) {
        result.task = std::make_shared<cTask>();
        // These three switches decide which kinds the summary names. In the "only new files
        // recorded" row, the changes found are not named, and the verdict's recorded flag is
        // false.
        result.task->saveEvents()->setChangedFiles(c.records.changed);
        result.task->saveEvents()->setDeletedFiles(c.records.deleted);
        result.task->saveEvents()->setNewFiles(c.records.added);
    }
    return result;
}

} // namespace

// The words follow the kinds the task records, the errors and what the run
// could not reach; the flags decide the box's icon, the popup and whether a
// scheduled run keeps its report.
TEST(RunWording, SummariesAndFlagsFollowTheRecordedKindsAndTheProblems)
{
    const WordingCase cases[] = {
        {"every kind recorded", true, {}, 1, 0, 2, 0, {}, {}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 1\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: 2",
         "Untersucht: 7, Geändert: 1, Neu: 2", true, false, false, msgInformation},
        {"only new files recorded, only changes found", true, {false, false, true}, 2, 0, 0, 0, {}, {}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nNeue Dateien: 0", "Untersucht: 7", false, false,
         false, msgInformation},
        {"no task: no kind named", false, {}, 3, 3, 3, 0, {}, {}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n", "Untersucht: 7", false, false, false, msgInformation},
        {"an unreadable file and a location gone", true, {}, 0, 0, 0, 1, {QStringLiteral("/gone")}, {}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 0\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: 0\r\nFehler: 2\r\n\r\nDer Ort \"/gone\" wurde nicht gefunden (umbenannt oder gelöscht?). "
         "Seine Einträge bleiben im Auftrag erhalten.",
         "Untersucht: 7, Fehler: 2", false, true, true, msgExclamation},
        {"entries outside the folder", true, {}, 0, 1, 0, 0, {}, {QStringLiteral("/x/a"), QStringLiteral("/x/b")}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 0\r\nGelöschte Dateien: 1\r\n"
         "Neue Dateien: 0\r\n\r\nEinträge außerhalb des Ordners der Checkfile (trotzdem geprüft): 2",
         "Untersucht: 7, Gelöscht: 1", true, true, true, msgExclamation},
        {"a failed digest without the system's words", true, {}, 0, 0, 0, 1, {}, {},
         {SkippedEntry{SkippedEntry::FileUnreadable, QStringLiteral("/t/f0")}},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 0\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: 0\r\nFehler: 1",
         "Untersucht: 7, Fehler: 1", false, true, false, msgExclamation},
        {"a file the system refused", true, {}, 0, 0, 0, 1, {}, {},
         {SkippedEntry{SkippedEntry::FileUnreadable, QStringLiteral("/t/f0"), QStringLiteral("Keine Berechtigung")}},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 0\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: 0\r\nFehler: 1",
         "Untersucht: 7, Fehler: 1", false, true, true, msgExclamation},
        {"an unreadable folder", true, {}, 0, 0, 0, 0, {}, {},
         {SkippedEntry{SkippedEntry::FolderUnreadable, QStringLiteral("/t/sub")}},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 0\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: 0",
         "Untersucht: 7", false, false, true, msgExclamation},
        {"no search for new files was made", true, {}, 1, 0, 0, 0, {}, {}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 1\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: nicht gesucht (die Checkfile nennt nur volle Pfade und keinen Ordner)",
         "Untersucht: 7, Geändert: 1", true, false, false, msgInformation,
         QStringLiteral("die Checkfile nennt nur volle Pfade und keinen Ordner")},
        {"fewer threads than asked for", true, {}, 1, 0, 0, 0, {}, {}, {},
         "Untersuchte Dateien: 7\r\nBenötigte Zeit: 00:00:03\r\n\r\nGeänderte Dateien: 1\r\nGelöschte Dateien: 0\r\n"
         "Neue Dateien: 0\r\n\r\nDas System gab nicht alle angeforderten Threads: der Vorgang lief mit weniger "
         "(langsamer, die Ergebnisse sind vollständig).",
         "Untersucht: 7, Geändert: 1", true, false, false, msgInformation, {}, true},
    };
    // The expected strings are the program's own German texts, so the test runs with no language
    // file marked as loaded.
    programState().texts.setLanguageLoaded(false);
    for (const WordingCase &c : cases) {
        // Tags every failure that follows with the row's name.
        SCOPED_TRACE(c.name);
        const cFileHash::RunResult result = resultOf(c);
        EXPECT_EQ(runwording::getSummary(result), QString::fromUtf8(c.summary));
        EXPECT_EQ(runwording::getShortSummary(result), QString::fromUtf8(c.shortSummary));
        // The verdict is worked out once and handed to completedMessage, so the popup's icon
        // follows the same flags the test checks.
        const RunVerdict verdict = runVerdict(result);
        EXPECT_EQ(verdict.recorded, c.changes);
        EXPECT_EQ(verdict.problems(), c.problems);
        EXPECT_EQ(verdict.incomplete, c.warning);
        const runwording::CompletedMessage done = runwording::completedMessage(result, verdict);
        EXPECT_EQ(done.title, QStringLiteral("Checkfile überprüfen"));
        // The popup repeats the whole long summary under its heading, separated by a blank line.
        EXPECT_EQ(done.text, QStringLiteral("Vorgang abgeschlossen!\r\n\r\n") + QString::fromUtf8(c.summary));
        EXPECT_EQ(done.icon, c.icon);
    }
}
