// The create page: the folder, types and options of a new check file.

#include "app/ui/main/page_create.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/sharedtexts.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/typecombo.h"
#include "app/ui/main/formhelpers.h"

#include <tessellink/check.h>
#include <tessellink/dataobject.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <limits>

using namespace formhelpers;

namespace {

// The folder label's design width: the folder field then lines up with the
// verify page's path field.
constexpr int lblFolderWidth = 1260;

} // namespace

CreatePage::CreatePage(const SharedTexts &texts, std::function<bool()> busy, QWidget *parent)
    : QWidget(parent)
    , m_texts(texts)
    , m_busy(std::move(busy))
{
    // Both builders must run before tabInOrder below, which takes the pointers they fill.
    buildOptions();
    buildFields();
    // Tab goes as the page reads: the folder row, the types, the options,
    // the button, the log.
    tabInOrder({txtFolder, cmdChooseFolder, cmbTypen, chkSubFolders, chkHidden, chkCustomOutput, cmdCreateHashfile,
                txtCreateHashfile});
}

void CreatePage::buildOptions()
{
    chkSubFolders = newPageCheck(this, "chkSubFolders", QStringLiteral("Unterverzeichnisse miteinbeziehen"), 1);
    chkHidden = newPageCheck(this, "chkHidden", QStringLiteral("Versteckte Dateien miteinbeziehen"), 1);
    chkCustomOutput = newPageCheck(this, "chkCustomOutput", QStringLiteral("Ausgabedatei manuell festlegen"), 0);
    placePageOptions(chkSubFolders, chkHidden, chkCustomOutput);
    // Each option's click is forwarded as settingsChanged; the page itself stores no option.
    for (tessellink::Check *option : {chkSubFolders, chkHidden, chkCustomOutput})
        connect(option, &tessellink::Check::Click, this, &CreatePage::settingsChanged);
}

void CreatePage::buildFields()
{
    lblFolder = newLabel(this, "lblFolder", QStringLiteral("Verzeichnis:"));
    lblFolder->setGeometry(px(120), px(165), px(lblFolderWidth), px(255));
    txtFolder = newControl<tessellink::XPText>(this, "txtFolder");
    txtFolder->setText(QString());
    txtFolder->setGeometry(px(1560), px(120), px(6840), px(330));
    txtFolder->setOLEDropMode(1);
    cmdChooseFolder = newControl<tessellink::VistaButton>(this, "cmdChooseFolder");
    cmdChooseFolder->setCaption(QStringLiteral("..."));
    cmdChooseFolder->setGeometry(px(8520), px(120), px(720), px(330));
    lblDataTypes = newLabel(this, "lblDataTypes", QStringLiteral("Dateitypen:"));
    lblDataTypes->setGeometry(px(120), px(525), px(1400), px(255));
    cmbTypen = new QComboBox(this);
    cmbTypen->setObjectName(QStringLiteral("cmbTypen"));
    cmbTypen->setEditable(true);
    // With NoInsert a typed pattern stays in the edit field and never becomes an item, so the list
    // keeps exactly the table's rows plus the custom entry, which the activated handler's index
    // check relies on.
    cmbTypen->setInsertPolicy(QComboBox::NoInsert);
    cmbTypen->setGeometry(px(1560), px(480), px(7680), px(330));
    cmdCreateHashfile = newControl<tessellink::VistaButton>(this, "cmdCreateHashfile");
    cmdCreateHashfile->setCaption(QStringLiteral("Checkfile erstellen"));
    cmdCreateHashfile->setGeometry(px(7080), px(1680), px(2160), px(375));
    txtCreateHashfile = newPageLog(this, "txtCreateHashfile");


    // The list mirrors the type table row for row, with the custom entry after it. So an index
    // below the table's size picks that row's extensions: with a table of 5 rows, index 3 takes
    // row 3's extensions, while index 5, the custom entry, keeps the pattern as it was.
    connect(cmbTypen, &QComboBox::activated, this, [this](int index) {
        if (cmbTypen->itemText(index) != m_texts.customDataTypeLabel() && index >= 0
            && index < m_texts.dataTypes().size())
            m_typePattern = m_texts.dataTypes().at(index).extensions;
    });
    // textEdited fires only for the user's typing, not for setText or a picked item, so a typed
    // pattern replaces the picked one while a pick is not overwritten by the text the combo then
    // shows.
    connect(cmbTypen->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &typed) { m_typePattern = typed; });
    connect(cmdChooseFolder, &tessellink::VistaButton::Click, this, &CreatePage::chooseFolderClicked);
    connect(txtFolder, &tessellink::XPText::DblClick, this, &CreatePage::chooseFolderClicked);
    // The drop's extra arguments are ignored; the folder field and the page's log both hand a drop
    // to folderDropped.
    const auto drop = [this](tessellink::DataObject *dropped, qint32 &, qint16 &, qint16 &, float &, float &) {
        folderDropped(dropped);
    };
    connect(txtFolder, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(txtCreateHashfile, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(cmdCreateHashfile, &tessellink::VistaButton::Click, this, &CreatePage::createRequested);
    // Enter in the folder field starts the page's run once the field names a
    // folder, as the button does.
    actOnEnterKey(txtFolder, [this] {
        // A blank or space-only field does nothing.
        if (!txtFolder->Text().trimmed().isEmpty())
            emit createRequested();
    });
}

void CreatePage::layoutCaptions()
{
    // A longer caption widens the label and moves the field to the right.
    const int textWidth = QFontMetrics(lblFolder->font()).horizontalAdvance(lblFolder->text());
    // The label never gets narrower than its design width. The field then starts px(180) after the
    // label and ends px(240) before the choose button, so a wider caption narrows the field while
    // the button stays put.
    lblFolder->resize(qMax(px(lblFolderWidth), textWidth), lblFolder->height());
    txtFolder->move(lblFolder->x() + lblFolder->width() + px(180), txtFolder->y());
    txtFolder->resize(cmdChooseFolder->x() - txtFolder->x() - px(240), txtFolder->height());
    fitPageOptions(chkSubFolders, chkHidden, chkCustomOutput);
}

void CreatePage::applyTexts()
{
    lblFolder->setText(mainCaption("lblFolder"));
    lblDataTypes->setText(mainCaption("lblDataTypes"));
    cmdCreateHashfile->setCaption(mainCaption("cmdCreateHashfile"));
    for (tessellink::Check *check : {chkSubFolders, chkHidden, chkCustomOutput})
        check->setCaption(mainCaption(check));
}

void CreatePage::setTabStops(bool on)
{
    for (QWidget *control : {static_cast<QWidget *>(txtFolder), static_cast<QWidget *>(chkSubFolders),
                             static_cast<QWidget *>(chkHidden), static_cast<QWidget *>(txtCreateHashfile),
                             static_cast<QWidget *>(cmdCreateHashfile), static_cast<QWidget *>(cmdChooseFolder)})
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void CreatePage::fillTypeList()
{
    cmbTypen->clear();
    for (const DataTypeEntry &row : m_texts.dataTypes())
        cmbTypen->addItem(row.name + QStringLiteral(" (") + row.extensions + QLatin1Char(')'));
    cmbTypen->addItem(m_texts.customDataTypeLabel());
    // The table's last row: all files.
    cmbTypen->setCurrentIndex(cmbTypen->count() - 2);
    m_typePattern = QStringLiteral("*");
}

void CreatePage::chooseFolderClicked()
{
    // While a run is active the click is ignored, so the folder cannot change under a running
    // request.
    if (m_busy())
        return;
    const QString folder =
        browseFolder(text("Main.ChooseFolder", "Wählen Sie ein Verzeichnis aus:"), txtFolder->Text());
    // An empty result, as from a cancelled dialog, leaves the field as it was.
    if (folder.isEmpty())
        return;
    txtFolder->setText(folder);
    // The caret goes to the end, so the last part of the path is what shows in a narrow field.
    txtFolder->setSelStart(qint32(folder.size()));
}

void CreatePage::folderDropped(tessellink::DataObject *dropped)
{
    // Only a drop that carries files is taken; text or other formats are ignored.
    if (m_busy() || !dropped || !dropped->GetFormat(tessellink::DataObject::vbCFFiles))
        return;
    const QStringList files = dropped->Files();
    // Only the first dropped item counts, and only when it is an existing folder; a dropped file
    // leaves the field unchanged.
    if (!files.isEmpty() && isExistingFolder(files.first()))
        txtFolder->setText(files.first());
}

RunRequest CreatePage::request() const
{
    RunRequest request = RunRequest::from(RunRequest::Origin::page, txtFolder->Text());
    request.typePattern = m_typePattern;
    // Any check value other than 1 counts as off.
    request.subfolders = chkSubFolders->Value() == 1;
    request.hidden = chkHidden->Value() == 1;
    request.chooseOutput = chkCustomOutput->Value() == 1;
    return request;
}

QString CreatePage::typePatternFault() const
{
    // The leading :: calls the free function of that name rather than this member, which would
    // otherwise hide it.
    return ::typePatternFault(cmbTypen, m_typePattern);
}

void CreatePage::focusTypes()
{
    cmbTypen->setFocus();
}
