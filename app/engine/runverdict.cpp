// What a run's result comes to: the verdict made from the result's lists.

#include "app/engine/runverdict.h"

#include "app/engine/handletype.h"
#include "app/engine/task.h"

// ran() is false whenever the ending is neither Done nor NothingFound, and that alone gives
// exitRefused, whatever the lists hold.
RunVerdict::ExitCode RunVerdict::exitCode() const
{
    if (!ran())
        return exitRefused;
    // A finished run gives 1 for findings or anything unread. For example, no findings but one
    // entry left out for a reason other than a link gives 1; otherwise 0.
    return found || unread ? exitFindings : exitMatched;
}

namespace {

// Whether the task records a kind and the run found some of it.
bool recordedFindings(const cFileHash::RunResult &result)
{
    if (!result.task)
        return false;
    // saveEvents() makes an empty switch set when the task has none, so the dereference always has
    // an object.
    const cHandleType &save = *result.task->saveEvents();
    return (save.changedFiles() && result.changedCount() > 0) || (save.deletedFiles() && result.deletedCount() > 0)
           || (save.newFiles() && result.newCount() > 0);
}

} // namespace

RunVerdict runVerdict(const cFileHash::RunResult &result)
{
    RunVerdict verdict;
    verdict.ending = result.outcome;
    verdict.found = result.findingCount() > 0;
    verdict.recorded = recordedFindings(result);
    verdict.unjudged = result.unjudgedAdded > 0;
    verdict.errors = result.errorCount() > 0;
    verdict.outside = !result.outside.isEmpty();
    // Errors count as unread from the start. The loop only turns facts on and stops once both are
    // true. A link not followed that carries the system's words makes the run incomplete without
    // making anything unread.
    verdict.unread = verdict.errors;
    verdict.incomplete = !result.missingLocations.isEmpty() || verdict.outside;
    for (const SkippedEntry &entry : result.skipped) {
        if (verdict.unread && verdict.incomplete)
            break;
        verdict.unread = verdict.unread || entry.reason != SkippedEntry::LinkNotFollowed;
        verdict.incomplete =
            verdict.incomplete || entry.reason == SkippedEntry::FolderUnreadable || !entry.detail.isEmpty();
    }
    return verdict;
}
