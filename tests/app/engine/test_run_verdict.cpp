/*
 * Checks runVerdict against a table of made-up run results. resultOf turns each VerdictCase into a
 * cFileHash::RunResult: counts become findings, lists and skipped entries are copied in, and a
 * task with the case's recorded kinds is added unless the case has none. The verdict's four facts,
 * its three decisions and its exit code are then compared with the case's Said row. The rows cover
 * each Outcome and each kind of finding or skipped entry, mostly one at a time, so a failing row
 * names the single fact that went wrong.
 */
#include "app/engine/cfilehash.h"
#include "app/engine/handletype.h"
#include "app/engine/runverdict.h"
#include "app/engine/task.h"

#include <gtest/gtest.h>

namespace {

using Outcome = cFileHash::Outcome;

// What the run's task records (no task at all: `task` false).
struct Recorded
{
    // Every field defaults to true, so `{}` in a row means a task that records every kind; noTask
    // sets only `task` to false, and resultOf then reads none of the others.
    bool task = true;
    bool changed = true;
    bool deleted = true;
    bool added = true;
};

// What the verdict must say of a result: its facts, the decisions the
// window takes from them, and engine_bench's exit code.
struct Said
{
    // The fields are listed in the same order as the column header above the cases, because each
    // row fills them by aggregate initialisation in member order.
    bool found, recorded, unread, incomplete;
    bool worthSaying, warns, copyDiffers;
    int exitCode;
};

// The five integers are counts, not lists. resultOf expands changed, deleted and added into
// findings and failed into paths; unjudged is copied as it is.
struct VerdictCase
{
    const char *name;
    Outcome outcome;
    Recorded records;
    int changed, deleted, added, failed, unjudged;
    QStringList missing;
    QStringList outside;
    QList<SkippedEntry> skipped;
    Said said;
};

// Builds `count` findings with paths "/t/<stem><i>"; for example, count 2 with stem "c" gives
// /t/c0 and /t/c1. Every finding carries the same 32-hex-digit hash, and count 0 gives an empty
// list.
cFileHash::FindingList findings(int count, const char *stem)
{
    cFileHash::FindingList list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("/t/%1%2").arg(QLatin1String(stem)).arg(i),
                     QStringLiteral("0123456789abcdef0123456789abcdef")});
    return list;
}

cFileHash::RunResult resultOf(const VerdictCase &c)
{
    cFileHash::RunResult result;
    result.outcome = c.outcome;
    // The modus is the same for every row, including the rows named after create runs, so only the
    // outcome and the findings set those rows apart.
    result.modus = cFileHash::modusVerifyTask;
    result.changed = findings(c.changed, "c");
    result.deleted = findings(c.deleted, "d");
    result.added = findings(c.added, "n");
    // Failed files are named /t/f0, /t/f1 and so on. The unreadableFile and changedWhileRead
    // entries also name /t/f0, so a row with one failed file and one of those entries names the
    // same file twice.
    for (int i = 0; i < c.failed; ++i)
        result.failed.append(QStringLiteral("/t/f%1").arg(i));
    result.unjudgedAdded = c.unjudged;
    result.missingLocations = c.missing;
    result.outside = c.outside;
    result.skipped = c.skipped;
    // Without a task, result.task stays a null shared_ptr; with one, only the three save-event
    // switches are set on a default cTask.
    if (c.records.task) {
        result.task = std::make_shared<cTask>();
        result.task->saveEvents()->setChangedFiles(c.records.changed);
        result.task->saveEvents()->setDeletedFiles(c.records.deleted);
        result.task->saveEvents()->setNewFiles(c.records.added);
    }
    return result;
}

const SkippedEntry unreadableFile{SkippedEntry::FileUnreadable, QStringLiteral("/t/f0"),
                                  QStringLiteral("Keine Berechtigung")};
// This entry carries no detail text, which is what the row "without the system's words" relies on.
const SkippedEntry changedWhileRead{SkippedEntry::FileChangedWhileRead, QStringLiteral("/t/f0")};
const SkippedEntry unreadableFolder{SkippedEntry::FolderUnreadable, QStringLiteral("/t/sub"),
                                    QStringLiteral("Keine Berechtigung")};
const SkippedEntry linkNotFollowed{SkippedEntry::LinkNotFollowed, QStringLiteral("/t/link"),
                                   QStringLiteral("Verknüpfung zu einem Verzeichnis")};

} // namespace

// One verdict for every ending and every kind of finding: what the window's
// closing steps, the report list and engine_bench's exit code take from a run.
TEST(RunVerdict, EachEndingAndKindOfFindingComesToItsVerdict)
{
    // Records new files only. Changed or deleted findings therefore count as found but not
    // recorded: they are not worth saying, yet the copy still differs and the exit code is 1.
    const Recorded onlyNew{true, false, false, true};
    const Recorded noTask{false};
    //                                                 found  recorded unread incomplete worth warns  copy  exit
    const VerdictCase cases[] = {
        {"nothing found", Outcome::Done, {}, 0, 0, 0, 0, 0, {}, {}, {},
         {false, false, false, false, false, false, false, 0}},
        {"a changed file", Outcome::Done, {}, 1, 0, 0, 0, 0, {}, {}, {},
         {true, true, false, false, true, false, true, 1}},
        {"a deleted file", Outcome::Done, {}, 0, 1, 0, 0, 0, {}, {}, {},
         {true, true, false, false, true, false, true, 1}},
        {"a new file", Outcome::Done, {}, 0, 0, 1, 0, 0, {}, {}, {},
         {true, true, false, false, true, false, true, 1}},
        {"changes of kinds the task does not record", Outcome::Done, onlyNew, 2, 1, 0, 0, 0, {}, {}, {},
         {true, false, false, false, false, false, true, 1}},
        {"findings without a task", Outcome::Done, noTask, 1, 1, 1, 0, 0, {}, {}, {},
         {true, false, false, false, false, false, true, 1}},
        {"an unreadable file only", Outcome::Done, {}, 0, 0, 0, 1, 0, {}, {}, {unreadableFile},
         {false, false, true, true, true, true, false, 1}},
        {"a file changed while read, without the system's words", Outcome::Done, {}, 0, 0, 0, 1, 0, {}, {},
         {changedWhileRead}, {false, false, true, false, true, true, false, 1}},
        {"a subfolder a create run could not read", Outcome::Done, {}, 0, 0, 0, 0, 0, {}, {}, {unreadableFolder},
         {false, false, true, true, false, true, false, 1}},
        {"a link not followed only", Outcome::Done, {}, 0, 0, 0, 0, 0, {}, {}, {linkNotFollowed},
         {false, false, false, true, false, true, false, 0}},
        {"entries outside the folder only", Outcome::Done, {}, 0, 0, 0, 0, 0, {}, {QStringLiteral("/x/a")}, {},
         {false, false, false, true, true, true, false, 0}},
        {"a location not found", Outcome::Done, {}, 0, 0, 0, 0, 0, {QStringLiteral("/gone")}, {}, {},
         {false, false, true, true, true, true, false, 1}},
        {"files the cut last line may have named", Outcome::Done, {}, 0, 0, 0, 1, 1, {}, {}, {},
         {false, false, true, false, true, true, true, 1}},
        {"a create run with no file to hash", Outcome::NothingFound, {}, 0, 0, 0, 0, 0, {}, {}, {},
         {false, false, false, false, false, false, false, 0}},
        {"no file to hash, a subfolder unread", Outcome::NothingFound, {}, 0, 0, 0, 0, 0, {}, {}, {unreadableFolder},
         {false, false, true, true, false, true, false, 1}},
        {"refused: another run was active", Outcome::Refused, {}, 0, 0, 0, 0, 0, {}, {}, {},
         {false, false, false, false, false, false, false, 2}},
        {"cancelled after a finding", Outcome::Cancelled, {}, 1, 0, 0, 0, 0, {}, {}, {},
         {true, true, false, false, true, false, true, 2}},
        {"an invalid file", Outcome::InvalidFile, {}, 0, 0, 0, 0, 0, {}, {}, {},
         {false, false, false, false, false, false, false, 2}},
        {"failed with an unreadable file", Outcome::Failed, {}, 0, 0, 0, 1, 0, {}, {}, {unreadableFile},
         {false, false, true, true, true, true, false, 2}},
    };
    // Across the table, every row ending Refused, Cancelled, InvalidFile or Failed expects exit 2,
    // even after a finding. A Done or NothingFound row expects 1 when something was found or left
    // unread, and 0 when it was only incomplete, as with a link not followed or entries outside
    // the folder.
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RunVerdict verdict = runVerdict(resultOf(c));
        EXPECT_EQ(verdict.ending, c.outcome);
        EXPECT_EQ(verdict.found, c.said.found);
        EXPECT_EQ(verdict.recorded, c.said.recorded);
        EXPECT_EQ(verdict.unread, c.said.unread);
        EXPECT_EQ(verdict.incomplete, c.said.incomplete);
        // worthSaying, warns and copyDiffers are computed by the verdict from its facts rather
        // than stored. For example, the row for a subfolder left unread expects unread and
        // incomplete, yet worthSaying false and warns true.
        EXPECT_EQ(verdict.worthSaying(), c.said.worthSaying);
        EXPECT_EQ(verdict.warns(), c.said.warns);
        EXPECT_EQ(verdict.copyDiffers(), c.said.copyDiffers);
        EXPECT_EQ(int(verdict.exitCode()), c.said.exitCode);
    }
}
