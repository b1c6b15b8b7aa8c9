// The create page's run: a check file for one folder.

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runview.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/xptext.h>

#include <QComboBox>

using namespace formhelpers;

// The create page's type pattern; createPage() makes that page if it does not exist yet.
QString frmMain::typePattern() const
{
    return createPage()->typePattern();
}

void frmMain::createHashfile()
{
    // A second start while a run is active is ignored without a message.
    if (Active())
        return;
    const QString folder = createPage()->txtFolder->Text();
    // The run stops here, before any request is prepared. An empty field asks the user to choose a
    // folder, and a typed folder that does not exist is named in the message.
    if (folder.isEmpty() || !isExistingFolder(folder)) {
        // A typed folder that is not there is named, not asked for again.
        const QString message = folder.isEmpty()
                                    ? text("Messages.FolderDoesntExist", "Bitte wählen Sie ein Verzeichnis aus!")
                                    : QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(folder);
        msgBox(message, msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
        return;
    }
    // The pattern is checked against the page's type box; on failure, focus returns to that box so
    // the entry can be corrected.
    if (!isValidTypePattern(createPage()->cmbTypen, createPage()->typePattern())) {
        msgBox(text("Main.InvalidDataType", "Der von Ihnen gewählte Datentyp ist ungültig!\r\nEine gültige Eingabe "
                                            "lautet beispielsweise \"exe, dll\"."),
               msgOKOnly | msgExclamation, windowTitle());
        createPage()->cmbTypen->setFocus();
        return;
    }
    RunRequest request = RunRequest::from(RunRequest::Origin::page, folder);
    // With a custom output, the save dialog offers "checksum.md5" in the chosen folder. Cancelling
    // the dialog returns an empty name and ends the method without starting a run.
    if (createPage()->chkCustomOutput->Value() == 1) {
        qint32 flags = 0;
        QString output =
            showFileDialog(this, QStringLiteral("save"), text("Main.CustomOutputTitle", "Ausgabedatei auswählen"),
                           QStringLiteral("checksum.md5"),
                           text("Main.Filter", "MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*"), flags, folder);
        if (output.isEmpty())
            return;
        // The whole path is checked for a dot. "C:/out/sums" becomes "C:/out/sums.md5", but a dot
        // anywhere else in the path, even in a folder name, keeps the name as typed.
        if (!output.contains(QLatin1Char('.')))
            output += QStringLiteral(".md5");
        // An existing file is replaced only by a complete new one: the engine
        // writes beside it and swaps, so a cancelled run leaves it as it was.
        request.customOutput = output;
    }

    // The first lambda sets up the progress window and starts the engine. The second receives the
    // engine's result and hands it to finishCreate with the same request.
    m_runs->run(
        request,
        [this, &request](cFileHash &engine) {
            frmStatus *status = m_view->statusForm();
            status->setCaption(text("Status.CreateCheckFile", "Checkfile erstellen"));
            status->setAction(text("Status.CreateCheckFileAction", "Verzeichnis durchsuchen..."));
            status->disableResults();
            status->show();

            // The request describes a single folder element. The pattern, subfolders and hidden
            // flags are read from the create page when the run starts, not when the button was
            // pressed.
            auto task = std::make_shared<cTask>();
            task->addElement(cTask::elementLocation, request.path, 0, createPage()->typePattern(), createPage()->chkSubFolders->Value() == 1,
                             createPage()->chkHidden->Value() == 1);
            return engine.createFile(cFileHash::modusFolder, task, request.customOutput);
        },
        [this, &request](const cFileHash::RunResult &result) { finishCreate(request, result); });
}

void frmMain::finishCreate(const RunRequest &request, const cFileHash::RunResult &result)
{
    m_view->log().flush();
    // A cancelled run is ended by endCancelledRun with the create page's log. It returns before
    // the progress window is closed at the end of this method.
    if (result.outcome == cFileHash::Outcome::Cancelled) {
        endCancelledRun(createPage()->txtCreateHashfile, request, result);
        return;
    }
    frmStatus *status = m_view->statusForm();
    // The output path counts as written only when the file exists afterwards. The exception is a
    // run where nothing matched, which keeps the path so the "nothing written" branch is taken.
    // For example, 3 files reported but no file on disk clears the path.
    QString written = result.output;
    // Nothing matched: whatever check file was there stays as it was (and
    // there may have been none).
    const bool nothingMatched = !written.isEmpty() && result.fileCount == 0;
    if (!nothingMatched && !written.isEmpty() && !isExistingFile(written))
        written.clear();
    const qsizetype skipped = result.skipped.size();
    const QString caption = text("Messages.FileCreatedCaption", "Checkfile erstellen");
    // What could not be read is counted beside what was written.
    QString unreadable;
    // Links to folders and link loops raise no error of their own: named here.
    for (const SkippedEntry &entry : result.skipped) {
        // Only skipped links are named one by one in the log. Every skipped entry, whatever its
        // reason, is counted in the summary line below.
        if (entry.reason == SkippedEntry::LinkNotFollowed)
            RunLog::appendLine(createPage()->txtCreateHashfile,
                       text("Messages.LinkNotFollowed", "Ausgelassen: \"%1\" (%2).")
                           .replace(QStringLiteral("%1"), visibleLineBreaks(entry.path))
                           .replace(QStringLiteral("%2"), entry.detail),
                       false);
    }
    if (skipped > 0) {
        // With 120 entries written and 3 skipped, the line reads "Einträge in der Checkfile: 120;
        // nicht lesbar und ausgelassen: 3".
        unreadable = text("Log.Unreadable", "Einträge in der Checkfile: %1; nicht lesbar und ausgelassen: %2 (im "
                                            "Protokoll genannt).")
                         .replace(QStringLiteral("%1"), QString::number(result.written))
                         .replace(QStringLiteral("%2"), QString::number(skipped));
        RunLog::appendLine(createPage()->txtCreateHashfile, RunLog::resultLine(unreadable), false);
    }
    // The unreadable summary is added after a blank line to whichever message box follows; it is
    // empty when nothing was skipped.
    const QString unreadablePart = skipped > 0 ? QStringLiteral("\r\n\r\n") + unreadable : QString();
    if (nothingMatched) {
        const QString nothing =
            text("Log.NothingWritten", "Keine Datei entspricht den Angaben; es wurde keine Checkfile geschrieben.");
        RunLog::appendLine(createPage()->txtCreateHashfile, RunLog::resultLine(nothing), false);
        msgBox(nothing + unreadablePart, msgOKOnly | msgExclamation, caption, status);
    } else if (!written.isEmpty()) {
        const QString line = text("log.FileCreated", "Die MD5 Checkfile wurde unter \"%1\" gespeichert.")
                                 .replace(QStringLiteral("%1"), written);
        RunLog::appendLine(createPage()->txtCreateHashfile, QStringLiteral("\r\n") + line, false);
        // The box shows a warning icon instead of an information icon as soon as any entry was
        // skipped.
        msgBox(text("Messages.FileCreated", "Vorgang abgeschlossen!") + QStringLiteral("\r\n")
                   + text("Messages.TotalTime", "Benötigte Zeit") + QStringLiteral(": ") + result.elapsed
                   + QStringLiteral("\r\n\r\n") + line + unreadablePart,
               msgOKOnly | (skipped > 0 ? msgExclamation : msgInformation), caption, status);
    } else if (skipped > 0) {
        // The folder itself could not be read.
        msgBox(text("Log.FolderUnreadable", "Das Verzeichnis kann nicht gelesen werden; es wurde keine Checkfile "
                                            "geschrieben.")
                   + unreadablePart,
               msgOKOnly | msgExclamation, caption, status);
    }
    // The message boxes above are parented to the progress window, so it is closed only after they
    // return.
    m_view->closeStatusForm();
}
