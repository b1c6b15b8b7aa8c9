// The create and verify runs of the main window: CheckRuns.

#pragma once

// The create and verify runs of the main window. Every verification starts
// through checkHashfile (the verify page's button, the tasks page, the tray
// menu, the scheduler, a second start's file), the create page's button
// through createHashfile; the run controller runs each. Once the engine has
// returned the run's result decides what follows: the closing box or
// question, the check file's replacement, a task's report and the lists,
// the popup. These decisions read only the request the run was started with
// and its result, judged once by runVerdict.

#include "app/engine/cfilehash.h"
#include "app/engine/runverdict.h"
#include "app/ui/main/runrequest.h"

#include <QString>

#include <functional>

class cTask;
class frmMain;
class MainLists;
class MainOptions;
class ProgramState;
class RunController;
class RunView;

namespace tessellink {
class XPText;
}

class CheckRuns
{
public:
    CheckRuns(frmMain &window, ProgramState &state, RunController &runs, RunView &view, MainLists &lists,
              MainOptions &options);

    // The tray's popup that announces a scheduled run's findings.
    std::function<void(const QString &summary, const QString &report, bool warning)> showPopup;

    // The create page's button and the verify page's check button.
    // The create page's run, as the page asks for it.
    void createHashfile();
    void createHashfile(RunRequest request);
    void verifyPageRun();
    // Verifies the file `request.path` (refused while a run is active).
    void checkHashfile(RunRequest request);
    // A run's file was invalid: the progress ends, the engine is replaced
    // and the user is told (with the file and its damage for a damaged task file).
    void endInvalidRun(const cFileHash::RunResult &result);

private:
    // Refuses a check file that cannot be verified, in a box: none chosen, a
    // typed one that is not there (both only when the user started the run),
    // or a FIFO, a device or a socket. True when refused.
    bool refusesCheckFile(const QString &path, bool scheduled);
    // Before a verification: a task run's schedule stamp and report file.
    void prepareTaskRun(cTask &task);
    // A task run that the program's end cancelled is no run: its schedule
    // stamp is taken back, so the task's start is still owed.
    void takeBackStamp();
    // After the engine has returned.
    void finishVerification(const RunRequest &request, const cFileHash::RunResult &result);
    // The steps of finishVerification: the progress window and the page
    // show the end; the close of a plain check file's run (the update
    // question) or of a task's run with its report (update, report
    // question, popup).
    void showVerificationDone(const RunRequest &request, const cFileHash::RunResult &result);
    void closeCheckFileRun(const RunRequest &request, const cFileHash::RunResult &result, const RunVerdict &verdict);
    void closeTaskRun(const RunRequest &request, const cFileHash::RunResult &result, const RunVerdict &verdict);
    void finishCreate(const RunRequest &request, const cFileHash::RunResult &result);
    void endCancelledRun(tessellink::XPText *box, const RunRequest &request, const cFileHash::RunResult &result);
    // Adds the report of a task run to the report list (true), or deletes
    // the report of a scheduled run that found nothing worth saying.
    bool keepReport(const RunRequest &request, const cFileHash::RunResult &result, const RunVerdict &verdict);
    void updateCheckFile(const RunRequest &request, const cFileHash::RunResult &result);
    void showReportsPage();
    // The verify result in the verify page's log, for its copy button.
    void showCheckResult(const cFileHash::RunResult &result);

    frmMain &m_window;
    ProgramState &m_state;
    RunController &m_runs;
    RunView &m_view;
    MainLists &m_lists;
    MainOptions &m_options;
    // The task file whose schedule object the run in progress stamped.
    QString m_stampedTask;
};
