// The words of a verification's result.

#pragma once

// The words of a verification's result, as the closing box, the verify
// page, the report list and the tray's popup say them. Pure functions of the
// result (and the language's texts): nothing here needs a window.

#include "app/engine/cfilehash.h"

#include <QString>

namespace runwording {

// The long summary: files examined, time taken, then the kinds the run's
// task records (changed, deleted, new), the errors, the locations not found
// and the entries outside the check file's folder.
QString getSummary(const cFileHash::RunResult &result);
// The one-line summary of the report list: files examined, then each kind
// the task records that the run found, and the errors.
QString getShortSummary(const cFileHash::RunResult &result);
// The run found something of a kind its task records.
bool hasChanges(const cFileHash::RunResult &result);
// The run met something the user must hear about even without changes:
// an error (a file or folder that could not be examined, a location that
// is gone) or an entry outside its folder.
bool hasProblems(const cFileHash::RunResult &result);
// The run could not look everywhere: a location gone, a folder or file
// that could not be examined, an entry outside its folder.
bool runNeedsWarning(const cFileHash::RunResult &result);

// The closing box of a verification: caption, text with the summary, icon.
struct CompletedMessage
{
    QString title;
    QString text;
    qint32 icon = 0;
};
CompletedMessage completedMessage(const cFileHash::RunResult &result);

} // namespace runwording
