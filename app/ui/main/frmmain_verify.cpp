// The verify page and the one routine that starts every verification.

#include "app/ui/main/formhelpers.h"
#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/reportname.h"
#include "app/engine/tasklist.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/page_reports.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "platform/ui/shell.h"

#include <tessellink/check.h>
#include <tessellink/dataobject.h>
#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>

using namespace formhelpers;


// Builds the verify page's controls at fixed positions scaled by px() and wires them: the run
// button, the chooser button and a double click on the path box all lead to the same choosing and
// starting routines, and the copy button starts disabled.
void frmMain::buildVerifyPage(QWidget *page)
{
    auto *lblFile = new QLabel(QStringLiteral("Checkfile:"), page);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setGeometry(px(120), px(165), px(1400), px(255));
    txtFile = newControl<tessellink::XPText>(page, "txtFile");
    txtFile->setText(QString());
    txtFile->setGeometry(px(1560), px(120), px(6840), px(330));
    txtFile->setOLEDropMode(1);
    cmdChooseHashfile = newControl<tessellink::VistaButton>(page, "cmdChooseHashfile");
    cmdChooseHashfile->setCaption(QStringLiteral("..."));
    cmdChooseHashfile->setGeometry(px(8520), px(120), px(720), px(330));
    cmdClipboard = newControl<tessellink::VistaButton>(page, "cmdClipboard");
    cmdClipboard->setCaption(QStringLiteral("In Zwischenablage kopieren"));
    cmdClipboard->setGeometry(px(4440), px(1680), px(2520), px(375));
    cmdClipboard->setEnabled(false);
    cmdCheckHashfile = newControl<tessellink::VistaButton>(page, "cmdCheckHashfile");
    cmdCheckHashfile->setCaption(QStringLiteral("Checkfile überprüfen"));
    cmdCheckHashfile->setGeometry(px(7080), px(1680), px(2160), px(375));
    txtCheckHashfile = newControl<tessellink::XPText>(page, "txtCheckHashfile");
    txtCheckHashfile->setMultiLine(true);
    txtCheckHashfile->setScrollBars(2);
    txtCheckHashfile->setLocked(true);
    txtCheckHashfile->setText(QString());
    txtCheckHashfile->setOLEDropMode(1);
    txtCheckHashfile->setGeometry(px(120), px(2160), px(9120), px(3480));

    connect(cmdCheckHashfile, &tessellink::VistaButton::Click, this, &frmMain::verifyPageRun);
    connect(cmdChooseHashfile, &tessellink::VistaButton::Click, this, &frmMain::chooseHashfileClicked);
    connect(txtFile, &tessellink::XPText::DblClick, this, &frmMain::chooseHashfileClicked);
    // The drag's effect, button, shift and coordinates are dropped; only the data object is passed
    // on, so a file dropped on the log box also fills the path box.
    const auto drop = [this](tessellink::DataObject *dropped, qint32 &, qint16 &, qint16 &, float &, float &) {
        hashfileDropped(dropped);
    };
    connect(txtFile, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(txtCheckHashfile, &tessellink::XPText::OLEDragDrop, this, drop);
    // Each change to the locked log box scrolls it to its end, so the newest result line stays in
    // view.
    connect(txtCheckHashfile, &tessellink::XPText::Change, this, [this] { scrollToEnd(txtCheckHashfile); });
    connect(cmdClipboard, &tessellink::VistaButton::Click, this, &frmMain::copyResultToClipboard);
}

// Answers true only when a task actually loads from the path; any exception thrown while loading
// counts as not a task file.
bool frmMain::isTaskFile(const QString &path)
{
    try {
        cTask task;
        task.setFilename(path);
        return task.loadFromFile();
    } catch (...) {
        return false;
    }
}

void frmMain::verifyPageRun()
{
    checkHashfile(RunRequest::from(RunRequest::Origin::page, txtFile->Text()));
}

void frmMain::checkHashfile(RunRequest request)
{
    // Only one run at a time: a second start while one is active returns without a message.
    if (Active())
        return;
    const QString path = request.path;
    const bool scheduled = request.isScheduled();
    // Only starts from the page or the tasks list are checked here: the path must name an existing
    // file, and a trailing '/' marks a folder. Scheduled starts pass straight on and learn of a
    // bad file from the engine's result.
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
    // The guard fires on every exit from this routine, so the return after a cancelled folder
    // dialog also releases what prepare took.
    const auto drop = qScopeGuard([this] { m_runs->dropPrepared(); });
    // A folder carried in by the request is never used; only the dialog below can set one.
    request.customFolder.clear();
    // The file is read once for the run: a task file's definition read here
    // is the one the run works with.
    auto task = std::make_shared<cTask>();
    task->setFilename(path);
    bool taskFile = false;
    try {
        taskFile = task->loadFromFile();
    } catch (...) {
        // Not readable as a task file: the run judges it as a check file.
    }
    // The custom folder is asked for only when the file did not load as a task; an empty answer,
    // as from a cancelled dialog, ends without a run.
    if (chkCustomFolder->Value() == 1 && !taskFile) {
        const QString folder =
            browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"), QFileInfo(path).absolutePath());
        if (folder.isEmpty())
            return;
        // The folder always ends in '/': "D:/data" becomes "D:/data/", and "D:/data/" stays as it
        // is.
        request.customFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }

    if (!taskFile) {
        // A fresh task holding only the path, so nothing a failed load left in the first object
        // reaches the engine.
        task = std::make_shared<cTask>();
        task->setFilename(path);
    }
    // For a check file started by hand, the page's two boxes decide whether new and deleted files
    // are saved; a task file keeps its own settings.
    if (!scheduled && !taskFile) {
        task->saveEvents()->setNewFiles(chkNewFiles->Value() == 1);
        task->saveEvents()->setDeletedFiles(chkDeletedFiles->Value() == 1);
    }
    // The first callback runs with the engine: it shows the status window only while the main
    // window is visible, stamps and names the report of a task run, and returns the engine's
    // result; the second hands that result to finishVerification.
    m_runs->run(
        request,
        [this, task, taskFile, &request](cFileHash &engine) {
            frmStatus *status = statusForm();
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

// Stamps the task's last run on its schedule entry, if it has one, then points the task's report
// into the tasks folder's "Log" subfolder, for example "D:/Tasks" becomes "D:/Tasks/Log".
void frmMain::prepareTaskRun(cTask &task)
{
    // A task without a schedule object (one that runs after each start of
    // the session, in a program started by hand) gets no stamp, but its run
    // goes on with caption and report like any other.
    const QDateTime now = currentDateTime();
    if (const auto times = m_tasks->item(task.Filename()))
        times->setLastRun(dateTimeKey(now));
    QString folder = m_state.settings.tasksFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("Log");
    // When the folder is missing and cannot be made, no report path is set.
    if (!isExistingFolder(folder) && !QDir().mkpath(folder)) {
        // The run goes on without a report; the user learns why.
        msgBox(text("Messages.LogFolderFailed", "Der Ordner für die Berichte konnte nicht angelegt werden:")
                   + QStringLiteral("\r\n") + folder,
               msgOKOnly | msgExclamation, windowTitle(), m_status);
        return;
    }
    // The report's name is built from the run's time, the task's name and the number of reports
    // listed so far.
    task.setLogFile(reportFilePath(folder, now, task.Name(), m_reportsPage->reportCount()));
}

void frmMain::chooseHashfileClicked()
{
    if (Active())
        return;
    const QString current = txtFile->Text();
    // An empty path box, or one naming a folder, opens the dialog at the last file chosen instead.
    const QString initial = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? lastChosenFile : current;
    qint32 flags = 0;
    const QString answer =
        showFileDialog(this, QStringLiteral("open"), QStringLiteral("Datei öffnen"), initial,
                       text("Main.Filter", "MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*"), flags);
    if (answer.isEmpty())
        return;
    lastChosenFile = answer;
    txtFile->setText(answer);
    // The caret goes to the end so the file name of a long path stays visible.
    txtFile->setSelStart(qint32(answer.size()));
}

void frmMain::hashfileDropped(tessellink::DataObject *dropped)
{
    // Drops are ignored during a run and when they carry no file list; only the first file is
    // taken, and only if it exists.
    if (Active() || !dropped || !dropped->GetFormat(tessellink::DataObject::vbCFFiles))
        return;
    const QStringList files = dropped->Files();
    if (!files.isEmpty() && isExistingFile(files.first()))
        txtFile->setText(files.first());
}

void frmMain::copyResultToClipboard()
{
    sw::platform::Clipboard::instance().setText(clipboardText());
    // The success message is shown whatever the clipboard call did.
    msgBox(text("Messages.Clipboard", "Die Daten wurden erfolgreich in die Zwischenablage kopiert!"),
           msgOKOnly | msgInformation, QStringLiteral("Sumwright"));
}
