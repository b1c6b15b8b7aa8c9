// The create page: a check file for one folder.

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/files_ui.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/dataobject.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

using namespace formhelpers;

namespace {

// The folder label's design width: the folder field then lines up with the
// verify page's path field.
constexpr int lblFolderWidth = 1260;

} // namespace


void frmMain::buildCreatePage(QWidget *page)
{
    lblFolder = newLabel(page, "lblFolder", QStringLiteral("Verzeichnis:"));
    lblFolder->setGeometry(px(120), px(165), px(lblFolderWidth), px(255));
    txtFolder = newControl<tessellink::XPText>(page, "txtFolder");
    txtFolder->setText(QString());
    txtFolder->setGeometry(px(1560), px(120), px(6840), px(330));
    txtFolder->setOLEDropMode(1);
    cmdChooseFolder = newControl<tessellink::VistaButton>(page, "cmdChooseFolder");
    cmdChooseFolder->setCaption(QStringLiteral("..."));
    cmdChooseFolder->setGeometry(px(8520), px(120), px(720), px(330));
    lblDataTypes = newLabel(page, "lblDataTypes", QStringLiteral("Dateitypen:"));
    lblDataTypes->setGeometry(px(120), px(525), px(1400), px(255));
    cmbTypen = new QComboBox(page);
    cmbTypen->setObjectName(QStringLiteral("cmbTypen"));
    cmbTypen->setEditable(true);
    cmbTypen->setInsertPolicy(QComboBox::NoInsert);
    cmbTypen->setGeometry(px(1560), px(480), px(7680), px(330));
    cmdCreateHashfile = newControl<tessellink::VistaButton>(page, "cmdCreateHashfile");
    cmdCreateHashfile->setCaption(QStringLiteral("Checkfile erstellen"));
    cmdCreateHashfile->setGeometry(px(7080), px(1680), px(2160), px(375));
    txtCreateHashfile = newControl<tessellink::XPText>(page, "txtCreateHashfile");
    txtCreateHashfile->setMultiLine(true);
    txtCreateHashfile->setScrollBars(2);
    txtCreateHashfile->setLocked(true);
    txtCreateHashfile->setText(QString());
    txtCreateHashfile->setOLEDropMode(1);
    txtCreateHashfile->setGeometry(px(120), px(2160), px(9120), px(3480));

    connect(cmbTypen, &QComboBox::activated, this, [this](int index) {
        const SharedTexts &texts = m_state.texts;
        if (cmbTypen->itemText(index) != texts.customDataTypeLabel() && index >= 0 && index < texts.dataTypes().size())
            m_typePattern = texts.dataTypes().at(index).extensions;
    });
    connect(cmbTypen->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &typed) { m_typePattern = typed; });
    connect(cmdChooseFolder, &tessellink::VistaButton::Click, this, &frmMain::chooseFolderClicked);
    connect(txtFolder, &tessellink::XPText::DblClick, this, &frmMain::chooseFolderClicked);
    const auto drop = [this](tessellink::DataObject *dropped, qint32 &, qint16 &, qint16 &, float &, float &) {
        folderDropped(dropped);
    };
    connect(txtFolder, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(txtCreateHashfile, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(txtCreateHashfile, &tessellink::XPText::Change, this, [this] { scrollToEnd(txtCreateHashfile); });
    connect(cmdCreateHashfile, &tessellink::VistaButton::Click, this, &frmMain::createHashfile);
}

void frmMain::layoutFolderField()
{
    // A longer caption widens the label and moves the field to the right.
    const int textWidth = QFontMetrics(lblFolder->font()).horizontalAdvance(lblFolder->text());
    lblFolder->resize(qMax(px(lblFolderWidth), textWidth), lblFolder->height());
    txtFolder->move(lblFolder->x() + lblFolder->width() + px(180), txtFolder->y());
    txtFolder->resize(cmdChooseFolder->x() - txtFolder->x() - px(240), txtFolder->height());
}

void frmMain::applyRunPageTexts()
{
    const auto caption = [](const char *name) {
        return getText(QStringLiteral("MainCaptions.") + QLatin1String(name), QString());
    };
    lblFolder->setText(caption("lblFolder"));
    lblDataTypes->setText(caption("lblDataTypes"));
    cmdCreateHashfile->setCaption(caption("cmdCreateHashfile"));
    cmdCheckHashfile->setCaption(caption("cmdCheckHashfile"));
    // The copy button shares its text with the file list's menu entry.
    cmdClipboard->setCaption(caption("mnuCopyToClipboard"));
    cmdClipboard->resize(px(1695), cmdClipboard->height());
}

void frmMain::fillTypeList()
{
    cmbTypen->clear();
    for (const DataTypeEntry &row : m_state.texts.dataTypes())
        cmbTypen->addItem(row.name + QStringLiteral(" (") + row.extensions + QLatin1Char(')'));
    cmbTypen->addItem(m_state.texts.customDataTypeLabel());
    // The table's last row: all files.
    cmbTypen->setCurrentIndex(cmbTypen->count() - 2);
    m_typePattern = QStringLiteral("*");
}

void frmMain::chooseFolderClicked()
{
    if (Active())
        return;
    const QString folder =
        browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"), txtFolder->Text());
    if (folder.isEmpty())
        return;
    txtFolder->setText(folder);
    txtFolder->setSelStart(qint32(folder.size()));
}

void frmMain::folderDropped(tessellink::DataObject *dropped)
{
    if (Active() || !dropped || !dropped->GetFormat(tessellink::DataObject::vbCFFiles))
        return;
    const QStringList files = dropped->Files();
    if (!files.isEmpty() && isExistingFolder(files.first()))
        txtFolder->setText(files.first());
}

void frmMain::createHashfile()
{
    if (Active())
        return;
    const QString folder = txtFolder->Text();
    if (folder.isEmpty() || !isExistingFolder(folder)) {
        // A typed folder that is not there is named, not asked for again.
        const QString message = folder.isEmpty()
                                    ? text("Messages.FolderDoesntExist", "Bitte wählen Sie ein Verzeichnis aus!")
                                    : QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(folder);
        msgBox(message, msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
        return;
    }
    if (!isValidTypePattern(cmbTypen, m_typePattern)) {
        msgBox(text("Main.InvalidDataType", "Der von Ihnen gewählte Datentyp ist ungültig!\r\nEine gültige Eingabe "
                                            "lautet beispielsweise \"exe, dll\"."),
               msgOKOnly | msgExclamation, windowTitle());
        cmbTypen->setFocus();
        return;
    }
    RunRequest request = RunRequest::from(RunRequest::Origin::page, folder);
    if (chkCustomOutput->Value() == 1) {
        qint32 flags = 0;
        QString output =
            showFileDialog(this, QStringLiteral("save"), text("Main.CustomOutputTitle", "Ausgabedatei auswählen"),
                           QStringLiteral("checksum.md5"),
                           text("Main.Filter", "MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*"), flags, folder);
        if (output.isEmpty())
            return;
        if (!output.contains(QLatin1Char('.')))
            output += QStringLiteral(".md5");
        // An existing file is replaced only by a complete new one: the engine
        // writes beside it and swaps, so a cancelled run leaves it as it was.
        request.customOutput = output;
    }

    m_runs->run(
        request,
        [this, &request](cFileHash &engine) {
            frmStatus *status = statusForm();
            status->setCaption(text("Status.CreateCheckFile", "Checkfile erstellen"));
            status->setAction(text("Status.CreateCheckFileAction", "Verzeichnis durchsuchen..."));
            status->disableResults();
            status->show();

            auto task = std::make_shared<cTask>();
            task->addElement(cTask::elementLocation, request.path, 0, m_typePattern, chkSubFolders->Value() == 1,
                             chkHidden->Value() == 1);
            return engine.createFile(cFileHash::modusFolder, task, request.customOutput);
        },
        [this, &request](const cFileHash::RunResult &result) { finishCreate(request, result); });
}

void frmMain::finishCreate(const RunRequest &request, const cFileHash::RunResult &result)
{
    flushLog();
    if (result.outcome == cFileHash::Outcome::Cancelled) {
        endCancelledRun(txtCreateHashfile, request, result);
        return;
    }
    frmStatus *status = statusForm();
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
        if (entry.reason == SkippedEntry::LinkNotFollowed)
            appendLine(txtCreateHashfile,
                       text("Messages.LinkNotFollowed", "Ausgelassen: \"%1\" (%2).")
                           .replace(QStringLiteral("%1"), visibleLineBreaks(entry.path))
                           .replace(QStringLiteral("%2"), entry.detail),
                       false);
    }
    if (skipped > 0) {
        unreadable = text("Log.Unreadable", "Einträge in der Checkfile: %1; nicht lesbar und ausgelassen: %2 (im "
                                            "Protokoll genannt).")
                         .replace(QStringLiteral("%1"), QString::number(result.written))
                         .replace(QStringLiteral("%2"), QString::number(skipped));
        appendLine(txtCreateHashfile, resultLine(unreadable), false);
    }
    const QString unreadablePart = skipped > 0 ? QStringLiteral("\r\n\r\n") + unreadable : QString();
    if (nothingMatched) {
        const QString nothing =
            text("Log.NothingWritten", "Keine Datei entspricht den Angaben; es wurde keine Checkfile geschrieben.");
        appendLine(txtCreateHashfile, resultLine(nothing), false);
        msgBox(nothing + unreadablePart, msgOKOnly | msgExclamation, caption, status);
    } else if (!written.isEmpty()) {
        const QString line = text("log.FileCreated", "Die MD5 Checkfile wurde unter \"%1\" gespeichert.")
                                 .replace(QStringLiteral("%1"), written);
        appendLine(txtCreateHashfile, QStringLiteral("\r\n") + line, false);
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
    closeStatusForm();
}
