// The settings page: SettingsPage.

#include "app/ui/main/page_settings.h"

#include "app/core/appsettings.h"
#include "app/core/files.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/framexp.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

#include <unistd.h>

using namespace formhelpers;

SettingsPage::SettingsPage(AppSettings &settings, const RunController &runs, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_runs(runs)
{
    // The frames are built before the connections below, which use their checks, combo and field.
    buildGeneralFrame();
    buildTasksFrame();
    cmdInfo = newControl<tessellink::VistaButton>(this, "cmdInfo");
    cmdInfo->setCaption(QStringLiteral("Info"));
    cmdInfo->setGeometry(px(120), px(4080), px(1575), px(375));

    // These two options and the day list report a change directly. The report option goes through
    // onReportOptionClicked first, while the tray and start options are not forwarded as
    // settingsChanged here but reach their own handlers.
    for (tessellink::Check *option : {chkCPU, chkNoMessage})
        connect(option, &tessellink::Check::Click, this, &SettingsPage::settingsChanged);
    connect(cboDays, &QComboBox::activated, this, &SettingsPage::settingsChanged);
    connect(chkReport, &tessellink::Check::Click, this, &SettingsPage::onReportOptionClicked);
    connect(chkTraySymbol, &tessellink::Check::Click, this, &SettingsPage::trayOptionClicked);
    connect(chkWindowsStart, &tessellink::Check::Click, this, &SettingsPage::startOptionClicked);
    connect(cmdSaveTasks, &tessellink::VistaButton::Click, this, &SettingsPage::onSaveTasksClicked);
    connect(txtSaveTasks, &tessellink::XPText::DblClick, this, &SettingsPage::onSaveTasksClicked);
    // Enter and the loss of focus (through the event filter) both take the typed folder;
    // takeTypedFolder ignores the folder already in use.
    actOnEnterKey(txtSaveTasks, [this] { takeTypedFolder(); });
    // The filter is installed on text1(), the object eventFilter compares against.
    txtSaveTasks->text1()->installEventFilter(this);
    connect(cmdInfo, &tessellink::VistaButton::Click, this, &SettingsPage::infoClicked);
}

void SettingsPage::buildGeneralFrame()
{
    fraGeneral = newControl<tessellink::FrameXP>(this, "fraGeneral");
    fraGeneral->setCaption(QStringLiteral("Allgemein"));
    fraGeneral->setBackColor(0xFFFFFF);
    fraGeneral->setGeometry(px(120), px(120), px(9120), px(1200));
    chkWindowsStart =
        newPageCheck(fraGeneral, "chkWindowsStart", QStringLiteral("Programm beim Anmelden starten"), 1);
    chkWindowsStart->setGeometry(px(240), px(420), px(8400), px(255));
    chkTraySymbol =
        newPageCheck(fraGeneral, "chkTraySymbol", QStringLiteral("Programm im Infobereich ausführen"), 1);
    chkTraySymbol->setGeometry(px(240), px(780), px(8400), px(255));
}

void SettingsPage::buildTasksFrame()
{
    fraTasks = newControl<tessellink::FrameXP>(this, "fraTasks");
    fraTasks->setCaption(QStringLiteral("Aufträge"));
    fraTasks->setBackColor(0xFFFFFF);
    fraTasks->setGeometry(px(120), px(1560), px(9120), px(2280));
    chkCPU = newPageCheck(fraTasks, "chkCPU",
                              QStringLiteral("Aufträge erst ausführen, wenn die CPU Auslastung unter 10% liegt"), 1);
    chkCPU->setGeometry(px(240), px(420), px(8400), px(255));
    chkNoMessage = newPageCheck(fraTasks, "chkNoMessage", QStringLiteral("Keine Meldungen ausgeben"), 0);
    chkNoMessage->setGeometry(px(240), px(780), px(8400), px(255));
    // The limit counts calendar days: with 1, yesterday's reports stay
    // whatever their hour, those of the day before go.
    chkReport =
        newPageCheck(fraTasks, "chkReport", QStringLiteral("Alle Berichte löschen, die vor mehr als"), 1);
    chkReport->setGeometry(px(240), px(1140), px(3600), px(255));
    cboDays = new QComboBox(fraTasks);
    cboDays->setObjectName(QStringLiteral("cboDays"));
    cboDays->setGeometry(px(3900), px(1095), px(900), px(330));
    lblLogfile = newLabel(fraTasks, "lblLogfile", QStringLiteral("Kalendertag(en) erstellt wurden"));
    lblLogfile->setGeometry(px(4920), px(1140), px(3600), px(255));
    lblSaveTasks = newLabel(fraTasks, "lblSaveTasks", QStringLiteral("Aufträge speichern unter:"));
    lblSaveTasks->setGeometry(px(240), px(1680), px(2100), px(255));
    txtSaveTasks = newControl<tessellink::XPText>(fraTasks, "txtSaveTasks");
    txtSaveTasks->setText(QString());
    txtSaveTasks->setGeometry(px(2580), px(1620), px(5400), px(330));
    cmdSaveTasks = newControl<tessellink::VistaButton>(fraTasks, "cmdSaveTasks");
    cmdSaveTasks->setCaption(QStringLiteral("..."));
    cmdSaveTasks->setGeometry(px(8220), px(1620), px(600), px(330));
}

void SettingsPage::applyTexts()
{
    for (tessellink::VistaButton *button : {cmdInfo})
        button->setCaption(mainCaption(button));
    for (tessellink::FrameXP *frame : {fraGeneral, fraTasks})
        frame->setCaption(mainCaption(frame));
    for (QLabel *label : {lblSaveTasks, lblLogfile})
        label->setText(mainCaption(label));
    for (tessellink::Check *check : {chkNoMessage, chkCPU, chkReport, chkWindowsStart, chkTraySymbol})
        check->setCaption(mainCaption(check));
}

void SettingsPage::layoutCaptions()
{
    const QFontMetrics metrics(font());
    // The check is as wide as its caption plus px(360). The day list follows px(60) after it and
    // the trailing label px(120) after the list, so the row keeps its order with a longer or
    // shorter caption.
    chkReport->resize(metrics.horizontalAdvance(chkReport->Caption()) + px(360), chkReport->height());
    cboDays->move(chkReport->x() + chkReport->width() + px(60), cboDays->y());
    lblLogfile->move(cboDays->x() + cboDays->width() + px(120), lblLogfile->y());
    lblLogfile->resize(metrics.horizontalAdvance(lblLogfile->text()) + px(60), lblLogfile->height());
    // The label's own measure: the advance rounded up, so no pixel of the
    // last glyph is cut.
    lblSaveTasks->resize(std::max(metrics.horizontalAdvance(lblSaveTasks->text()), lblSaveTasks->sizeHint().width()),
                         lblSaveTasks->height());
    txtSaveTasks->move(lblSaveTasks->x() + lblSaveTasks->width() + px(240), txtSaveTasks->y());
    // The field fills the space between its label and the choose button, with px(240) on each
    // side.
    txtSaveTasks->resize(cmdSaveTasks->x() - txtSaveTasks->x() - px(240), txtSaveTasks->height());
}

void SettingsPage::fillDayList()
{
    cboDays->clear();
    // Index i holds day i + 1: index 0 is "1" and index 89 is "90". The settings store the index,
    // not the day.
    for (int day = 1; day <= 90; ++day)
        cboDays->addItem(QString::number(day));
}

void SettingsPage::setTabStops(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{chkWindowsStart, chkTraySymbol, chkCPU, chkNoMessage,
                                                             chkReport, cboDays, txtSaveTasks, cmdSaveTasks})
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void SettingsPage::applySettings(const MainSettings &s)
{
    chkWindowsStart->setValue(s.chkWindowsStart);
    chkTraySymbol->setValue(s.chkTraySymbol);
    chkCPU->setValue(s.chkCPU);
    chkNoMessage->setValue(s.chkNoMessage);
    // The day list's enabled state is not set here; showLoadedSettings sets it from chkReport.
    chkReport->setValue(s.chkReport);
    // Once fillDayList has run, a stored 6 selects "7".
    cboDays->setCurrentIndex(s.cboDays);
}

void SettingsPage::storeSettings(MainSettings &s) const
{
    s.chkWindowsStart = chkWindowsStart->Value();
    s.chkTraySymbol = chkTraySymbol->Value();
    s.chkCPU = chkCPU->Value();
    s.chkNoMessage = chkNoMessage->Value();
    s.chkReport = chkReport->Value();
    s.cboDays = qint16(cboDays->currentIndex());
}

void SettingsPage::showLoadedSettings()
{
    // The folder comes from the application settings, not from MainSettings.
    txtSaveTasks->setText(m_settings.tasksFolder());
    cboDays->setEnabled(chkReport->Value() == 1);
}

ReportAgeFilter SettingsPage::reportAgeFilter() const
{
    // The filter follows the controls as they are now, including changes not yet saved, through a
    // MainSettings filled only for this call.
    MainSettings s;
    storeSettings(s);
    return reportAgeFilterOf(s);
}

void SettingsPage::onReportOptionClicked()
{
    // The day list can be used only while the report option is checked.
    cboDays->setEnabled(chkReport->Value() == 1);
    emit settingsChanged();
}

void SettingsPage::onSaveTasksClicked()
{
    // During a run the click is ignored, and no settingsChanged is emitted.
    if (m_runs.isActive())
        return;
    const QString folder =
        browseFolder(getText(QStringLiteral("Main.ChooseFolder"), QStringLiteral("Wählen Sie ein Verzeichnis aus:")),
                     txtSaveTasks->Text());
    if (!folder.isEmpty())
        useTasksFolder(folder);
    // settingsChanged is emitted even when the dialog was cancelled or the folder refused.
    emit settingsChanged();
}

namespace {

// Why `folder` cannot take new tasks, or "" when it can.
QString tasksFolderProblem(const QString &folder)
{
    // The checks run in this order, so only the first problem is reported. A relative path such as
    // "tasks" is refused before any lookup on disk.
    if (folder.isEmpty())
        return text("Messages.FolderDoesntExist", "Bitte wählen Sie ein Verzeichnis aus!");
    if (QDir::isRelativePath(folder))
        return text("Messages.FolderNotAbsolute",
                    "\"%1\" ist kein vollständiger Pfad.\r\nBitte geben Sie das Verzeichnis mit seinem ganzen Pfad an.")
            .replace(QStringLiteral("%1"), folder);
    // The folder must exist before its permissions are tested; access then asks for both write and
    // search permission for this process.
    if (!isExistingFolder(folder))
        return text("Messages.FolderNotThere", "Das Verzeichnis \"%1\" existiert nicht.")
            .replace(QStringLiteral("%1"), folder);
    // New check files and the reports' folder are written there.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return text("Messages.FolderNotWritable", "In das Verzeichnis \"%1\" kann nicht geschrieben werden.")
            .replace(QStringLiteral("%1"), folder);
    return {};
}

} // namespace

bool SettingsPage::useTasksFolder(const QString &folder)
{
    // A refused folder shows why, and leaves the field and the settings unchanged.
    const QString problem = tasksFolderProblem(folder);
    if (!problem.isEmpty()) {
        msgBox(problem, msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
        return false;
    }
    txtSaveTasks->setText(folder);
    // The caret goes to the end of the taken folder.
    txtSaveTasks->setSelStart(qint32(folder.size()));
    // The settings take the folder only after every check passed.
    m_settings.setTasksFolder(folder);
    return true;
}

void SettingsPage::takeTypedFolder()
{
    const QString typed = txtSaveTasks->Text();
    // The guard stops a nested call: a message box shown below can take the focus from the field,
    // and the FocusOut that follows would enter here again. A folder equal to the one in use needs
    // no check.
    if (m_takingFolder || typed == m_settings.tasksFolder())
        return;
    // The rollback clears the flag on every return path.
    const QScopedValueRollback taking(m_takingFolder, true);
    bool taken = false;
    // During a run the typed folder is refused with a message, and the field is reset below.
    if (m_runs.isActive())
        msgBox(text("Messages.FolderWhileRunning",
                    "Der Ordner für die Aufträge kann nicht geändert werden, während ein Vorgang läuft."),
               msgOKOnly | msgExclamation, text("Messages.FolderDoesntExistCaption", "Fehler"));
    else
        taken = useTasksFolder(typed);
    if (!taken) {
        // The field never shows a folder that is not the one in use.
        txtSaveTasks->setText(m_settings.tasksFolder());
        txtSaveTasks->text1()->selectAll();
        return;
    }
    // Only a folder actually taken reports a change.
    emit settingsChanged();
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSaveTasks->text1() && event->type() == QEvent::FocusOut)
        takeTypedFolder();
    // The event is passed on, so the edit still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}
