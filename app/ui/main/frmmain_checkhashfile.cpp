// The one routine that starts every verification (checkHashfile), the
// preparation of a task run, and the verify page's button, which starts it.

#include "app/ui/main/formhelpers.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/reportname.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/runview.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/xptext.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace formhelpers;

void frmMain::verifyPageRun()
{
    checkHashfile(RunRequest::from(RunRequest::Origin::page, verifyPage()->txtFile->Text()));
}

void frmMain::checkHashfile(RunRequest request)
{
    if (Active())
        return;
    const QString path = request.path;
    const bool scheduled = request.isScheduled();
    if (!scheduled && (path.isEmpty() || !isExistingFile(path) || path.endsWith(QLatin1Char('/')))) {
        // A typed check file that is not there is named, not asked for again.
        const QString message = path.isEmpty()
                                    ? text("Messages.SelectCheckFile", "Bitte wählen Sie zuerst eine Checkfile aus!")
                                    : QStringLiteral("Die Datei \"%1\" existiert nicht.").arg(path);
        msgBox(message, msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
        return;
    }
    // Held while the folder is asked for; gone again when no run follows.
    m_runs->prepare(request);
    const auto drop = qScopeGuard([this] { m_runs->dropPrepared(); });
    request.customFolder.clear();
    // The file is read once for the run: a task file's definition read here
    // is the one the run works with.
    auto task = std::make_shared<cTask>();
    task->setFilename(path);
    bool taskFile = false;
    {
        // What the read reports is told once it has returned, before the run.
        EngineFailures readFailures;
        try {
            taskFile = task->loadFromFile();
        } catch (...) {
            // Not readable as a task file: the run judges it as a check file.
        }
        showEngineFailures(readFailures.take());
    }
    if (verifyPage()->chkCustomFolder->Value() == 1 && !taskFile) {
        const QString folder =
            browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"), QFileInfo(path).absolutePath());
        if (folder.isEmpty())
            return;
        request.customFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }

    if (!taskFile) {
        task = std::make_shared<cTask>();
        task->setFilename(path);
    }
    if (!scheduled && !taskFile) {
        task->saveEvents()->setNewFiles(verifyPage()->chkNewFiles->Value() == 1);
        task->saveEvents()->setDeletedFiles(verifyPage()->chkDeletedFiles->Value() == 1);
    }
    m_runs->run(
        request,
        [this, task, taskFile, &request](cFileHash &engine) {
            frmStatus *status = m_view->statusForm();
            if (isVisible())
                status->show();
            status->setCaption(text("Status.ValidateCheckFile", "Checkfile überprüfen"));
            status->setAction(text("Status.ValidateCheckFileAction", "Dateien überprüfen."));
            if (taskFile)
                prepareTaskRun(*task);
            return engine.checkFile(task, request.customFolder,
                                    taskFile ? cFileHash::TaskRead::taskFile : cFileHash::TaskRead::noTaskFile);
        },
        [this, &request](const cFileHash::RunResult &result) { finishVerification(request, result); });
}

void frmMain::prepareTaskRun(cTask &task)
{
    // A task without a schedule object (one that runs after each start of
    // the session, in a program started by hand) gets no stamp, but its run
    // goes on with caption and report like any other.
    const QDateTime now = currentDateTime();
    m_lists->readTaskList();
    if (const auto times = m_lists->tasks().item(task.Filename()))
        times->setLastRun(dateTimeKey(now));
    QString folder = m_state.settings.tasksFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("Log");
    if (!isExistingFolder(folder) && !QDir().mkpath(folder)) {
        // The run goes on without a report; the user learns why.
        msgBox(text("Messages.LogFolderFailed", "Der Ordner für die Berichte konnte nicht angelegt werden:")
                   + QStringLiteral("\r\n") + folder,
               msgOKOnly | msgExclamation, windowTitle(), m_view->status());
        return;
    }
    task.setLogFile(reportFilePath(folder, now, task.Name(), reportsPage()->reportCount()));
}
