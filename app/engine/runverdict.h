// What a run's result comes to: the one verdict the window's closing steps,
// the report list and engine_bench's exit code read.

#pragma once

#include "app/engine/cfilehash.h"

// The verdict of a run, made from its result by runVerdict. Each fact is
// read from the result's lists (their lengths are the run's counts); the
// decisions after a run are made from these facts only.
struct RunVerdict
{
    // How the run ended.
    cFileHash::Outcome ending = cFileHash::Outcome::Refused;
    // Findings of any kind (changed, deleted or new files).
    bool found = false;
    // Findings of a kind the run's task records: what its report and popup
    // name. None for a run without a task.
    bool recorded = false;
    // Files the rewritten copy lists that the verified file did not, named as
    // not judged (the cut last line may have named them).
    bool unjudged = false;
    // Errors, the "Fehler" the pages count: a file or folder that could not
    // be examined, a location of the task that is gone.
    bool errors = false;
    // What could not be read: an error, or an entry the run left out for
    // any reason but a link it did not follow.
    bool unread = false;
    // Entries whose file lies outside the check file's folder (verified all the same).
    bool outside = false;
    // The run could not look everywhere: a location gone, an entry outside
    // its folder, a folder that could not be searched, an entry left out
    // with the system's words for why (a link not followed among them).
    bool incomplete = false;

    // The run went to its end (a create run that found no file to hash too).
    bool ran() const { return ending == cFileHash::Outcome::Done || ending == cFileHash::Outcome::NothingFound; }
    // Something the user hears of even without findings.
    bool problems() const { return errors || outside; }
    // A scheduled run keeps its report and may show its popup only then.
    bool worthSaying() const { return recorded || problems(); }
    // The closing box shows the warning icon.
    bool warns() const { return incomplete || errors; }
    // The rewritten copy differs from the verified file: worth taking.
    bool copyDiffers() const { return found || unjudged; }

    // engine_bench's exit codes.
    enum ExitCode : int {
        exitMatched = 0, // the run went to its end and everything matched
        exitFindings = 1, // findings, or files that could not be read
        exitRefused = 2, // the run did not go to its end: refused, invalid, cancelled or failed
    };
    ExitCode exitCode() const;
};

// The verdict of a run's result. Reads the lists' lengths and looks through
// the entries left out only until it knows both of their facts.
RunVerdict runVerdict(const cFileHash::RunResult &result);
