// The words of a verification's result.

#pragma once

// The words of a verification's result, as the closing box, the verify
// page, the report list and the tray's popup say them. Pure functions of the
// result and its verdict (and the language's texts): nothing here needs a
// window, and nothing here decides what the run comes to (runVerdict does).

#include "app/engine/cfilehash.h"
#include "app/engine/runverdict.h"

#include <QString>

namespace runwording {

// The long summary: files examined, time taken, then the kinds the run's
// task records (changed, deleted, new), the errors, the locations not found
// and the entries outside the check file's folder.
QString getSummary(const cFileHash::RunResult &result);
// The one-line summary of the report list: files examined, then each kind
// the task records that the run found, and the errors.
QString getShortSummary(const cFileHash::RunResult &result);
// The closing box of a verification: caption, text with the summary, and the
// warning icon when the verdict warns.
struct CompletedMessage
{
    QString title;
    QString text;
    qint32 icon = 0;
};
CompletedMessage completedMessage(const cFileHash::RunResult &result, const RunVerdict &verdict);

} // namespace runwording
