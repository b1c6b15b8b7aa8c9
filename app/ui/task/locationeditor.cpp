// The location list editor of the task wizard.

#include "app/ui/task/locationeditor.h"
#include "app/core/programstate.h"
#include "app/ui/common/newcontrol.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/ui/common/filegrids.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/buttonpicture.h"
#include "app/ui/common/columnfit.h"
#include "app/ui/common/typecombo.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/redrawguard.h"
#include "app/ui/common/windowfit.h"
#include "app/engine/cfiles.h"
#include "app/engine/task.h"
#include "platform/specialfolders.h"

#include <tessellink/dataobject.h>
#include <tessellink/colors.h>
#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>

namespace {

// Folder rows keep their two switches as these literal cell texts; every test compares against
// trueText, so any other text counts as off.
const QString trueText = QStringLiteral("<TRUE>");
const QString falseText = QStringLiteral("<FALSE>");
// The item tag that marks a row as a single file; any other tag makes the row a folder row.
const QString fileTag = QStringLiteral("1");

// The text to the left of the grid: the rest position of the type box.
constexpr int restLeft = -20000 / 15;

// An index outside the type table gives an empty text instead of failing, as with -1 when the box
// has no current entry.
QString dataTypeExtensions(int index)
{
    const QList<DataTypeEntry> &types = programState().texts.dataTypes();
    return index >= 0 && index < types.size() ? types.at(index).extensions : QString();
}

// A new folder row: subfolders off, hidden files on, the system-file types.
QString newFolderRowText()
{
    // The tabs split the text into the grid's columns: empty name and location, then types,
    // subfolders (off) and hidden files (on), in the column order of setupGrid.
    return QStringLiteral("\t\t") + dataTypeExtensions(0) + QStringLiteral("\t<FALSE>\t<TRUE>");
}

} // namespace

// A file row becomes an element of kind 1 from its folder and name, with no types and both
// switches on; every other row becomes kind 0 with the row's types and switches. For example, a
// file row "a.txt" in "/home/u" gives "/home/u/a.txt".
void gridToTask(tessellink::Grid &grd, cTask &task, qint32 Location)
{
    const RedrawGuard noPainting(grd);
    for (qint32 row = 0; row < grd.ItemCount(); ++row) {
        const QString tag = grd.ItemTag(row);
        if (tag == fileTag) {
            QString folder = grd.CellText(row, 1);
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            task.addElement(Location, folder + grd.CellText(row, 0), 1, QString(), true, true);
            continue;
        }
        // A row tagged "{mydocs}" stores that placeholder rather than the folder shown in column
        // 1, so a special place is saved as the place itself.
        const QString name = tag.startsWith(QLatin1Char('{')) ? tag : grd.CellText(row, 1);
        task.addElement(Location, name, 0, grd.CellText(row, 2), grd.CellText(row, 3) == trueText,
                        grd.CellText(row, 4) == trueText);
    }
}

// Builds grid rows from the task's locations, or from its exceptions when asked; an empty list
// returns at once and leaves the grid as it is.
void locationsToGrid(const cTask &task, tessellink::Grid &grid, ImageList &images, bool exceptions)
{
    const qint32 count = exceptions ? task.exceptionListCount() : task.locationListCount();
    if (count == 0)
        return;
    QStringList paths;
    QStringList rowTexts;
    QList<LocationKind> kinds;
    for (qint32 i = 0; i < count; ++i) {
        const std::shared_ptr<cFileType> element = exceptions ? task.exceptionList(i) : task.locationList(i);
        paths << element->Filename();
        if (element->fileType() == cFileType::typeFile) {
            rowTexts << QString();
            kinds << LocationKind::File;
        } else {
            // Folder rows use the same tab layout as newFolderRowText, so gridToTask reads their
            // types from column 2 and their switches from columns 3 and 4.
            rowTexts << QStringLiteral("\t\t") + element->fileFiles() + QLatin1Char('\t')
                            + (element->fileSubfolders() ? trueText : falseText) + QLatin1Char('\t')
                            + (element->fileHidden() ? trueText : falseText);
            kinds << LocationKind::Folder;
        }
    }
    // paths, rowTexts and kinds are parallel lists with one entry per element, in list order.
    fillLocationGrid(grid, images, paths, rowTexts, kinds);
}

// The four fixed images always sit at the start of the list; resetImages adds them again after
// clearing, so they keep those positions.
void addFixedLocationImages(ImageList &images)
{
    QStyle *style = QApplication::style();
    images.Add(style->standardIcon(QStyle::SP_DirIcon));
    images.Add(style->standardIcon(QStyle::SP_ComputerIcon));
    images.Add(style->standardIcon(QStyle::SP_DirHomeIcon));
    images.Add(style->standardIcon(QStyle::SP_DriveHDIcon));
}

// The folder test is a function member so that addSpecialPlace calls it rather than the file
// system directly; it starts as isExistingFolder.
LocationEditor::LocationEditor(bool exceptionsList, QWidget *parent)
    : QWidget(parent)
    , m_exceptionsList(exceptionsList)
    , m_imlIcons(std::make_unique<ImageList>())
    , m_folderExists(&isExistingFolder)
{
    buildGrid();
    buildBoxes();
    buildButtons();
    buildMenu();
    // A single-shot timer lets typePicked hand its work to helpTick, which runs from the event
    // loop once the combo box has finished handling the pick.
    m_tmrHelp = new QTimer(this);
    m_tmrHelp->setObjectName(QStringLiteral("tmrHelp"));
    m_tmrHelp->setSingleShot(true);
    m_tmrHelp->setInterval(1);
    connectControls();

    addFixedLocationImages(*m_imlIcons);
    resize(scaled(560), scaled(220));
    layoutControls();
}

void LocationEditor::buildGrid()
{
    m_picFilesBorder = new QWidget(this);
    m_picFilesBorder->setObjectName(QStringLiteral("picFilesBorder"));
    m_picFilesBorder->setAutoFillBackground(true);
    QPalette border = m_picFilesBorder->palette();
    border.setColor(QPalette::Window, QColor(0x82, 0x87, 0x90));
    m_picFilesBorder->setPalette(border);

    m_grid = newControl<tessellink::Grid>(m_picFilesBorder);
    m_grid->setObjectName(QStringLiteral("grdFiles"));
    // The editor filters the grid's key presses so that gridKey can act on the focused cell first.
    m_grid->installEventFilter(this);
}

void LocationEditor::buildBoxes()
{
    m_cmbTypen = new QComboBox(this);
    m_cmbTypen->setObjectName(QStringLiteral("cmbTypen"));
    m_cmbTypen->setEditable(true);
    m_cmbTypen->setInsertPolicy(QComboBox::NoInsert);
    // At rest the box is out of sight and hidden: it takes no focus then.
    m_cmbTypen->move(restLeft, 0);
    m_cmbTypen->hide();
    // Both the box and its line edit are filtered, because focus and keys arrive at the line edit
    // while the user types.
    m_cmbTypen->installEventFilter(this);
    m_cmbTypen->lineEdit()->installEventFilter(this);

    m_cmbFolders = new QComboBox(this);
    m_cmbFolders->setObjectName(QStringLiteral("cmbFolders"));
    // Each choice adds a location: only a confirmed one may.
    actOnConfirmedChoiceOnly(m_cmbFolders);
}

void LocationEditor::buildButtons()
{
    QStyle *style = QApplication::style();
    const auto makeButton = [this, style](const char *name, QStyle::StandardPixmap picture, const QString &tip) {
        auto *button = newControl<tessellink::VistaButton>(this);
        button->setObjectName(QLatin1String(name));
        button->setCaption(QString());
        button->setPicture(buttonPictureStrip(style->standardIcon(picture).pixmap(16, 16)));
        button->setToolTip(tip);
        button->resize(scaled(26), scaled(24));
        return button;
    };
    m_cmdAddFiles = makeButton("cmdAddFiles", QStyle::SP_FileIcon, QStringLiteral("Dateien hinzufügen"));
    m_cmdAddFolder = makeButton("cmdAddFolder", QStyle::SP_DirOpenIcon, QStringLiteral("Verzeichnis hinzufügen"));
    m_cmdRemove =
        makeButton("cmdRemove", QStyle::SP_TrashIcon, QStringLiteral("Ausgewählte Elemente aus der Liste löschen"));
    // Remove starts disabled; updateRemoveButton enables it once rows are selected.
    m_cmdRemove->setEnabled(false);
}

void LocationEditor::buildMenu()
{
    m_mnuFilesPopUp = new QMenu(this);
    m_mnuFilesPopUp->setObjectName(QStringLiteral("mnuFilesPopUp"));
    m_mnuAddFiles = m_mnuFilesPopUp->addAction(QStringLiteral("Dateien hinzufügen"));
    m_mnuAddFiles->setObjectName(QStringLiteral("mnuAddFiles"));
    m_mnuAddFolders = m_mnuFilesPopUp->addAction(QStringLiteral("Verzeichnisse hinzufügen"));
    m_mnuAddFolders->setObjectName(QStringLiteral("mnuAddFolders"));
    m_mnuFilesPopUp->addSeparator();
    m_mnuSpecialFolder = m_mnuFilesPopUp->addMenu(QStringLiteral("Besonderen Ort hinzufügen"));
    m_mnuSpecialFolder->setObjectName(QStringLiteral("mnuSpecialFolder"));
    m_mnuFilesPopUp->addSeparator();
    m_mnuDelete = m_mnuFilesPopUp->addAction(QStringLiteral("Element löschen"));
    m_mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
}

void LocationEditor::connectControls()
{
    connect(m_cmdAddFiles, &tessellink::VistaButton::Click, this, &LocationEditor::addFiles);
    connect(m_mnuAddFiles, &QAction::triggered, this, &LocationEditor::addFiles);
    connect(m_cmdAddFolder, &tessellink::VistaButton::Click, this, &LocationEditor::addFolder);
    connect(m_mnuAddFolders, &QAction::triggered, this, &LocationEditor::addFolder);
    connect(m_cmdRemove, &tessellink::VistaButton::Click, this, &LocationEditor::removeSelected);
    removeOnDeleteKey(m_grid, m_cmdRemove);
    connect(m_mnuDelete, &QAction::triggered, this, &LocationEditor::removeSelected);
    connect(m_cmbFolders, &QComboBox::activated, this, &LocationEditor::addSpecialPlace);
    connect(m_cmbTypen, &QComboBox::editTextChanged, this, &LocationEditor::typeTextChanged);
    connect(m_cmbTypen, &QComboBox::activated, this, &LocationEditor::typePicked);
    connect(m_tmrHelp, &QTimer::timeout, this, &LocationEditor::helpTick);
    connect(m_grid, &tessellink::Grid::SelectionChanged, this, &LocationEditor::updateRemoveButton);
    connect(m_grid, &tessellink::Grid::ItemCountChanged, this, &LocationEditor::updateRemoveButton);
    // Direct connections make the handlers run during the grid's own emission, so row() and Col()
    // are read as the click left them.
    connect(
        m_grid, &tessellink::Grid::MouseDown, this,
        [this](qint16 &button, qint16 &, float &, float &y) { gridMouseDown(button, y); }, Qt::DirectConnection);
    connect(
        m_grid, &tessellink::Grid::MouseUp, this,
        [this](qint16 &button, qint16 &, float &x, float &y) { gridMouseUp(button, QPoint(qRound(x), qRound(y))); },
        Qt::DirectConnection);
    connect(
        m_grid, &tessellink::Grid::OLEDragDrop, this,
        [this](tessellink::DataObject *dropped, qint32 &, qint16 &, qint16 &, float &, float &) { dragDrop(dropped); },
        Qt::DirectConnection);
}

LocationEditor::~LocationEditor() = default;

void LocationEditor::layoutControls()
{
    // The buttons sit 26 scaled units above the bottom and the border ends 6 units above them; at
    // a scale of one and a height of 220 that is a button row at 194 and a border 188 high.
    const int buttonRow = height() - scaled(26);
    m_picFilesBorder->setGeometry(0, 0, width(), buttonRow - scaled(6));
    fitIntoBorder(m_grid, m_picFilesBorder);
    m_cmdAddFiles->move(0, buttonRow);
    m_cmdAddFolder->move(scaled(30), buttonRow);
    m_cmdRemove->move(scaled(60), buttonRow);
    // The special-places box is kept flush with the right edge, so its width must be current
    // before this runs.
    m_cmbFolders->move(width() - m_cmbFolders->width(), buttonRow);
    // An open type box stays over its cell; only a box at rest is moved back.
    if (!m_typeBoxOpen)
        m_cmbTypen->move(restLeft, 0);
}

void LocationEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
    // Column widths are refitted only when the width really changes and the grid has columns set
    // up.
    if (event->size().width() != event->oldSize().width() && m_grid->Cols() >= 0)
        setColumnWidths();
}

void LocationEditor::setupGrid()
{
    fitIntoBorder(m_grid, m_picFilesBorder);
    tessellink::Grid &g = *m_grid;
    g.setRedraw(false);
    g.Clear();
    // The area below the rows has the rows' own face: white in the light
    // scheme, the palette's base under a dark desktop palette.
    g.setBackColorBkg(tessellink::systemColor(tessellink::ColorWindow));
    g.setOLEDropMode(tessellink::Grid::gdOLEDropManual);
    g.setAsDataGrid(false);
    // Row height is in the grid's own units; openTypeBox turns it into pixels through
    // scaleToPixelsY.
    g.setRowHeightMin(330);
    QFont font = g.font();
    font.setFamily(QStringLiteral("Arial"));
    g.setGridFont(font);
    g.setThemeColor(tessellink::Grid::gdTCVista);
    g.setThemeStyle(tessellink::Grid::gdTSWindowsVista);
    g.setAllowUserResizing(tessellink::Grid::gdResizeCol);
    g.setFocusRectStyle(tessellink::Grid::gdFRLight);
    // The keyboard acts on a cell (Space flips a switch, opens the types):
    // the focus frame shows which.
    g.setFocusRectMode(qint32(tessellink::Grid::gdFocusRectModeEnum::gdCol));
    g.setMultiSelect(true);
    g.setColumnSort(true);
    // Column indices used throughout: 0 name, 1 location, 2 types, 3 subfolders, 4 hidden files.
    g.AddColumn(getText(QStringLiteral("Task.FilesColumn1"), QStringLiteral("Name")), 2100,
                tessellink::Grid::gdAlignLeftCenter, tessellink::Grid::gdString);
    g.AddColumn(getText(QStringLiteral("Task.FilesColumn2"), QStringLiteral("Ort")), 2300);
    g.AddColumn(getText(QStringLiteral("Task.FilesColumn3"), QStringLiteral("Dateitypen")), 2100);
    g.AddColumn(getText(QStringLiteral("Task.FilesColumn4"), QStringLiteral("Unterordner")), 300);
    g.AddColumn(getText(QStringLiteral("Task.FilesColumn5"), QStringLiteral("Versteckte Dateien")), 300);
    g.setColMarkup(3, true);
    g.setColMarkup(4, true);
    setColumnWidths();
    g.setImageList(m_imlIcons.get());
    g.setRedraw(true);
}

void LocationEditor::resetImages()
{
    m_imlIcons->Clear();
    addFixedLocationImages(*m_imlIcons);
}

void LocationEditor::setColumnWidths()
{
    // The location takes the room the others leave; the check columns are
    // as wide as their headings, and where the grid is too narrow for all,
    // the other three give up room in proportion.
    fitColumns(*m_grid, {{2100},
                         {2300, QString(), true},
                         {2100},
                         {300, QString(), false, m_grid->ColHeading(3)},
                         {300, QString(), false, m_grid->ColHeading(4)}});
}

void LocationEditor::fillTypeBox(const QStringList &entries)
{
    // The box is put to rest first, so the text changes caused by clearing it are not copied into
    // a grid cell.
    restTypeBox();
    m_cmbTypen->clear();
    m_cmbTypen->addItems(entries);
    // The list is as wide as its longest entry needs, wider than the cell
    // the box stands in when it must be: no entry is cut.
    QAbstractItemView *list = m_cmbTypen->view();
    const int widest = list->sizeHintForColumn(0);
    // Minimum width is the widest entry plus the frame on both sides plus one scroll bar.
    list->setMinimumWidth(widest + 2 * list->frameWidth()
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

void LocationEditor::fillSpecialPlaces(const QStringList &entries)
{
    m_cmbFolders->clear();
    m_cmbFolders->addItems(entries);
    // Entry 0 is selected when there are entries; an empty list selects nothing (-1).
    m_cmbFolders->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    m_cmbFolders->adjustSize();
    // The popup menu's special places mirror the list from entry 1 on.
    for (QAction *place : std::as_const(m_mnuPlace))
        place->setVisible(false);
    for (int i = 1; i < entries.size(); ++i) {
        if (i - 1 >= m_mnuPlace.size()) {
            QAction *place = m_mnuSpecialFolder->addAction(QString());
            // i is captured by value, so each action always selects the same entry.
            connect(place, &QAction::triggered, this, [this, i] { selectSpecialPlace(i); });
            m_mnuPlace << place;
        }
        m_mnuPlace.at(i - 1)->setText(entries.at(i));
        m_mnuPlace.at(i - 1)->setVisible(true);
    }
    // adjustSize may have changed the box width, which its right-aligned place depends on.
    layoutControls();
}

QStringList LocationEditor::typeBoxEntries() const
{
    QStringList entries;
    for (int i = 0; i < m_cmbTypen->count(); ++i)
        entries << m_cmbTypen->itemText(i);
    return entries;
}

QStringList LocationEditor::specialPlaceEntries() const
{
    QStringList entries;
    for (int i = 0; i < m_cmbFolders->count(); ++i)
        entries << m_cmbFolders->itemText(i);
    return entries;
}

void LocationEditor::setMenuCaptions(const QString &addFiles, const QString &addFolders, const QString &specialFolder,
                                     const QString &deleteItem)
{
    m_mnuAddFiles->setText(addFiles);
    m_mnuAddFolders->setText(addFolders);
    m_mnuSpecialFolder->setTitle(specialFolder);
    m_mnuDelete->setText(deleteItem);
}

void LocationEditor::setButtonToolTips(const QString &addFiles, const QString &addFolder, const QString &remove)
{
    m_cmdAddFiles->setToolTip(addFiles);
    m_cmdAddFolder->setToolTip(addFolder);
    m_cmdRemove->setToolTip(remove);
}

QString LocationEditor::windowCaption() const
{
    return window()->windowTitle();
}

void LocationEditor::selectSpecialPlace(int index)
{
    // Indexes outside the list are ignored.
    if (index < 0 || index >= m_cmbFolders->count())
        return;
    m_cmbFolders->setCurrentIndex(index);
    // addSpecialPlace is called directly because setCurrentIndex does not emit activated; with
    // index 0 the call adds nothing, so the recursion from addSpecialPlace ends here.
    addSpecialPlace(index);
}

void LocationEditor::addSpecialPlace(int entry)
{
    struct Place
    {
        const char *tag;
        int types; // index into the file-type table
    };
    static const Place places[] = {
        {"{sysdir}", 0}, {"{windir}", 0}, {"{mydocs}", 0}, {"{maindrive}", 0}, {"{hosts}", 3},
    };
    // Entries 1 to 5 map to places[0] to places[4]; entry 0 adds nothing, and its text, without
    // "...", is used as the title of the message below.
    if (entry >= 1 && entry <= 5) {
        const Place &place = places[entry - 1];
        const QString tag = QLatin1String(place.tag);
        const QString folder = sw::platform::placeholderFolder(tag);
        // Only the fifth place is tested for existence; when it is missing the user is told and
        // the list goes back to entry 0.
        if (entry == 5 && !m_folderExists(folder)) {
            QString title = m_cmbFolders->itemText(0);
            title.remove(QStringLiteral("..."));
            msgBox(getText(QStringLiteral("Messages.WrongSpecialPath"),
                           QStringLiteral("Dieses Verzeichnis existiert nicht!\r\n"
                                          "Bitte wählen Sie das Verzeichnis manuell aus.")),
                   msgExclamation, title, window());
            selectSpecialPlace(0);
            return;
        }
        // A place that resolves to an empty folder adds no row, and the list is still reset below.
        if (!folder.isEmpty()) {
            // The count before adding marks the first new row, so confirmOverlaps checks only what
            // was just added.
            const qint32 first = m_grid->ItemCount();
            {
                const RedrawGuard noPainting(*m_grid);
                const std::optional<PlaceholderLook> look = placeholderLook(tag);
                addPlaceRow(look->name, folder, dataTypeExtensions(place.types), look->image, tag);
            }
            confirmOverlaps(first);
            // The grid scrolls down so the new row, which is added last, comes into view.
            m_grid->ScrollDown();
        }
    }
    // After any pick the list returns to entry 0.
    if (entry > 0)
        selectSpecialPlace(0);
}

void LocationEditor::addPlaceRow(const QString &name, const QString &folder, const QString &filter, int image,
                                 const QString &tag)
{
    m_grid->AddItem(QString());
    const qint32 row = m_grid->ItemCount() - 1;
    m_grid->setCellText(row, 0, name);
    m_grid->setCellText(row, 2, filter);
    m_grid->setCellText(row, 3, falseText);
    m_grid->setCellText(row, 4, trueText);
    m_grid->setCellText(row, 1, folder);
    m_grid->setItemImage(row, image);
    // The tag keeps the placeholder, which gridToTask saves in place of the resolved folder.
    m_grid->setItemTag(row, tag);
}

void LocationEditor::addFiles()
{
    // addFilesToGrid returns the first new row, or a negative value when nothing was added, and
    // then there is nothing to check.
    const qint32 first = addFilesToGrid(window(), *m_grid, *m_imlIcons, QString(), true, nullptr, fileTag, false, true);
    if (first >= 0)
        confirmOverlaps(first);
}

void LocationEditor::addFolder()
{
    // The count is taken before adding, so only the new folder row is checked for overlaps.
    const qint32 first = m_grid->ItemCount();
    addFolderToGrid(*m_grid, *m_imlIcons, newFolderRowText());
    confirmOverlaps(first);
}

// A folder row's path is its location cell; a file row joins folder and name with exactly one
// slash, so "/a" and "/a/" with "b.txt" both give "/a/b.txt".
QString LocationEditor::rowPath(qint32 row) const
{
    const QString folder = m_grid->CellText(row, 1);
    if (m_grid->ItemTag(row) != fileTag)
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + m_grid->CellText(row, 0)
                                             : folder + QLatin1Char('/') + m_grid->CellText(row, 0);
}

// Tells whether the outer row covers the inner one: equal cleaned paths always do; a file row
// covers nothing else; otherwise the inner path must lie below the outer path plus "/", so "/ab"
// is not inside "/a".
bool LocationEditor::reaches(qint32 outer, qint32 inner) const
{
    const QString outerPath = QDir::cleanPath(rowPath(outer));
    const QString innerPath = QDir::cleanPath(rowPath(inner));
    if (outerPath == innerPath)
        return true;
    if (m_grid->ItemTag(outer) == fileTag
        || !innerPath.startsWith(outerPath.endsWith(QLatin1Char('/')) ? outerPath : outerPath + QLatin1Char('/')))
        return false;
    // A file of a type the folder does not take is not reached; without its
    // subfolders a folder reaches only the files right in it.
    if (m_grid->ItemTag(inner) == fileTag)
        return cFiles::typesTake(m_grid->CellText(outer, 2), innerPath)
               && (m_grid->CellText(outer, 3) == trueText || QFileInfo(innerPath).path() == outerPath);
    // A folder inside a folder is reached only when the outer one takes its subfolders.
    return m_grid->CellText(outer, 3) == trueText;
}

bool LocationEditor::confirmOverlap(qint32 outer, qint32 inner, bool subfolders)
{
    const QString outerPath = QDir::cleanPath(rowPath(outer));
    const QString innerPath = QDir::cleanPath(rowPath(inner));
    // The prompt asks about subfolders when that flag is set, about a repeat when the paths are
    // equal, and otherwise about a location inside another; %1 is the inner path and %2 the outer
    // one.
    const QString prompt =
        (subfolders ? getText(QStringLiteral("Messages.SubfoldersReachLocation"),
                              QStringLiteral("Der Ort \"%1\" liegt im Ort \"%2\".\r\n"
                                             "Jede Datei wird trotzdem nur einmal geprüft.\r\n\r\n"
                                             "Sollen die Unterordner von \"%2\" trotzdem aufgenommen werden?"))
         : outerPath == innerPath
             ? getText(QStringLiteral("Messages.LocationRepeated"),
                       QStringLiteral("Der Ort \"%1\" ist schon in der Liste.\r\n"
                                      "Jede Datei wird trotzdem nur einmal geprüft.\r\n\r\n"
                                      "Soll er ein zweites Mal aufgenommen werden?"))
             : getText(QStringLiteral("Messages.LocationInsideAnother"),
                       QStringLiteral("Der Ort \"%1\" liegt im Ort \"%2\".\r\n"
                                      "Jede Datei wird trotzdem nur einmal geprüft.\r\n\r\n"
                                      "Soll er trotzdem aufgenommen werden?")))
            .replace(QStringLiteral("%1"), innerPath)
            .replace(QStringLiteral("%2"), outerPath);
    // Only Yes keeps the overlap; any other answer counts as a refusal.
    return msgBox(prompt, msgYesNo | msgQuestion, std::nullopt, window()) == msgResultYes;
}

void LocationEditor::confirmOverlaps(qint32 first)
{
    if (m_exceptionsList)
        return; // an exception lies inside a location by its nature
    // ItemCount is read again on every pass because refused rows are removed during the loop.
    for (qint32 row = qMax(first, 0); row < m_grid->ItemCount();) {
        bool kept = true;
        // The inner loop stops at the first refusal, so the user is asked at most once about the
        // removal of a given row.
        for (qint32 other = 0; other < m_grid->ItemCount() && kept; ++other) {
            if (other == row)
                continue;
            // A repeated location is the later row; an added one may hold others.
            if (other < row && reaches(other, row))
                kept = confirmOverlap(other, row);
            else if (reaches(row, other) && QDir::cleanPath(rowPath(row)) != QDir::cleanPath(rowPath(other)))
                kept = confirmOverlap(row, other);
        }
        if (kept) {
            ++row;
            continue;
        }
        const RedrawGuard noPainting(*m_grid);
        // The row index is not advanced after a removal, because the next row has moved into this
        // index.
        m_grid->RemoveItem(row);
    }
    // Removals change the selection, so the remove button is updated.
    updateRemoveButton();
}

void LocationEditor::removeSelected()
{
    clearSelectedTags(*m_grid);
    {
        const RedrawGuard noPainting(*m_grid);
        m_grid->deleteSelection();
    }
    updateRemoveButton();
}

void LocationEditor::dragDrop(tessellink::DataObject *dropped)
{
    // Only drops that carry files are handled; a null drop or any other format is ignored.
    if (!dropped || !dropped->GetFormat(tessellink::DataObject::vbCFFiles))
        return;
    dropFiles(dropped->Files());
}

void LocationEditor::dropFiles(const QStringList &paths)
{
    // A folder that a folder row already lists is not added again (files
    // are skipped by the filler itself).
    QStringList fresh;
    for (const QString &path : paths) {
        bool listed = false;
        // Only folders are compared with existing rows, by exact text of the location cell; a path
        // dropped twice in one drop is kept once.
        if (isFolder(path)) {
            for (qint32 row = 0; row < m_grid->ItemCount() && !listed; ++row)
                listed = m_grid->ItemTag(row) != fileTag && m_grid->CellText(row, 1) == path;
        }
        if (!listed && !fresh.contains(path))
            fresh << path;
    }
    const qint32 first = addFilesToGrid(window(), *m_grid, *m_imlIcons, QString(), true, &fresh, fileTag, true, true);
    if (first < 0)
        return;
    {
        const RedrawGuard noPainting(*m_grid);
        // Each new folder row gets its tag written into the location column and the same defaults
        // as newFolderRowText: types of entry 0, subfolders off, hidden files on.
        for (qint32 row = first; row < m_grid->ItemCount(); ++row) {
            const QString tag = m_grid->ItemTag(row);
            if (tag == fileTag)
                continue;
            m_grid->setCellText(row, 1, tag);
            m_grid->setCellText(row, 2, dataTypeExtensions(0));
            m_grid->setCellText(row, 3, falseText);
            m_grid->setCellText(row, 4, trueText);
        }
    }
    // Overlaps are checked only from the first dropped row on.
    confirmOverlaps(first);
}

void LocationEditor::updateRemoveButton()
{
    // In the exceptions list a selection alone is not enough: the first row's name cell must also
    // hold text.
    bool enable = m_grid->SelectedCount() > 0;
    if (m_exceptionsList)
        enable = enable && !m_grid->CellText(0, 0).isEmpty();
    m_cmdRemove->setEnabled(enable);
}

void LocationEditor::gridMouseDown(qint16 button, float y)
{
    Q_UNUSED(button);
    // A click whose y lies within the band computed from the minimum row height is taken as a
    // header click and ignored.
    const bool belowHeader = y > float(m_grid->RowHeightMin()) / 15.0f;
    const qint32 row = m_grid->row();
    const qint32 col = m_grid->Col();
    // File rows have no editable cells, so clicks on them only select.
    if (!belowHeader || !onFolderRow(row))
        return;
    if (col == 2)
        openTypeBox();
    if (col == 3 || col == 4)
        flipCheckCell(row, col);
}

bool LocationEditor::onFolderRow(qint32 row) const
{
    return row >= 0 && row < m_grid->ItemCount() && m_grid->ItemTag(row) != fileTag;
}

void LocationEditor::flipCheckCell(qint32 row, qint32 col)
{
    // Anything other than trueText becomes trueText, so an unexpected cell text turns into on.
    m_grid->setCellText(row, col, m_grid->CellText(row, col) == trueText ? falseText : trueText);
    // A folder that now takes its subfolders may reach another location:
    // said, and the folder keeps them only when the user confirms.
    if (col != 3 || m_exceptionsList || m_grid->CellText(row, col) != trueText)
        return;
    for (qint32 other = 0; other < m_grid->ItemCount(); ++other) {
        if (other != row && reaches(row, other) && !confirmOverlap(row, other, true)) {
            m_grid->setCellText(row, col, falseText);
            return;
        }
    }
}

bool LocationEditor::gridKey(const QKeyEvent &key)
{
    const qint32 row = m_grid->row();
    const qint32 col = m_grid->Col();
    if (!onFolderRow(row))
        return false;
    // The keypad modifier is removed so keypad keys count as plain keys.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool space = key.key() == Qt::Key_Space && plain;
    if (col == 3 || col == 4) {
        // On a switch column only a plain Space is taken; any other key goes on to the grid.
        if (!space)
            return false;
        flipCheckCell(row, col);
        return true;
    }
    if (col != 2)
        return false;
    // F4 and Alt+Down also drop the list open; Space and F2 only open the box for typing.
    const bool listKey =
        (key.key() == Qt::Key_F4 && plain) || (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
    if (!space && !(key.key() == Qt::Key_F2 && plain) && !listKey)
        return false;
    openTypeBox();
    if (listKey)
        m_cmbTypen->showPopup();
    // True means the key was used, and eventFilter then swallows it.
    return true;
}

void LocationEditor::closeTypeBoxToGrid(bool keepText)
{
    if (!keepText) {
        // The old text is set while the box still counts as open, so typeTextChanged writes it
        // back into the cell before restTypeBox closes the box.
        m_cmbTypen->setEditText(m_previousTypeText);
        restTypeBox();
        m_grid->Refresh();
    } else if (!leaveCheck()) {
        return;
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void LocationEditor::gridMouseUp(qint16 button, const QPoint &at)
{
    // Only button 2 opens the menu; other buttons are left to the grid.
    if (button != 2)
        return;
    // The delete entry is enabled only while rows are selected.
    m_mnuDelete->setEnabled(m_grid->SelectedCount() > 0);
    m_mnuFilesPopUp->popup(m_grid->mapToGlobal(at));
}

void LocationEditor::openTypeBox()
{
    const qint32 row = m_grid->row();
    const QString text = m_grid->CellText(row, 2);
    // The cell's text is kept for Escape and for rejected input to restore.
    m_previousTypeText = text;
    // The box covers the type cell, placed from the grid's own pixel metrics.
    const QPoint cell = m_grid->mapTo(this, QPoint(m_grid->ColLeft(2), m_grid->RowTop(row)));
    const int cellWidth = m_grid->scaleToPixelsX(m_grid->ColWidth(2));
    const int cellHeight = m_grid->scaleToPixelsY(m_grid->RowHeightMin());
    m_typeBoxOpen = false; // no copy into a cell while the text is set
    m_cmbTypen->setEditText(text);
    m_typeBoxOpen = true;
    // The box is never lower than its own size hint, even when the row is lower.
    m_cmbTypen->setGeometry(cell.x(), cell.y(), cellWidth, std::max(cellHeight, m_cmbTypen->sizeHint().height()));
    m_cmbTypen->raise();
    m_cmbTypen->show();
    m_cmbTypen->setFocus(Qt::OtherFocusReason);
}

void LocationEditor::restTypeBox()
{
    m_typeBoxOpen = false;
    m_cmbTypen->move(restLeft, m_cmbTypen->y());
    m_cmbTypen->hide();
}

// While the box is open each edit is copied into the current row's type cell at once, so the grid
// always shows what is typed.
void LocationEditor::typeTextChanged(const QString &text)
{
    if (!m_typeBoxOpen)
        return;
    const qint32 row = m_grid->row();
    if (row >= 0 && row < m_grid->ItemCount())
        m_grid->setCellText(row, 2, text);
}

void LocationEditor::typePicked(int index)
{
    // Several picks before the timer fires start it only once, and the last index wins.
    m_pickedIndex = index;
    if (!m_tmrHelp->isActive())
        m_tmrHelp->start();
}

void LocationEditor::helpTick()
{
    m_tmrHelp->stop();
    // A negative picked index falls back to the box's current entry.
    const int index = m_pickedIndex >= 0 ? m_pickedIndex : m_cmbTypen->currentIndex();
    // The picked entry's text is replaced by its extension list, and the box being open copies
    // that list into the cell as well.
    m_cmbTypen->setEditText(dataTypeExtensions(index));
    const qint32 row = m_grid->row();
    if (m_typeBoxOpen && row >= 0 && row < m_grid->ItemCount())
        m_grid->setCellText(row, 2, m_cmbTypen->currentText());
    m_cmbTypen->setFocus(Qt::OtherFocusReason);
    // All text is selected so the next keystroke replaces the extension list.
    m_cmbTypen->lineEdit()->selectAll();
}

bool LocationEditor::leaveCheck()
{
    // m_checking blocks re-entry: the message box takes the focus, which sends the box a FocusOut
    // that would call this again.
    if (m_checking || !m_typeBoxOpen)
        return true;
    m_checking = true;
    const QString text = m_cmbTypen->currentText();
    // An empty fault text means the entry is valid.
    const QString fault = typePatternFault(m_cmbTypen, text);
    const bool valid = fault.isEmpty();
    if (valid) {
        restTypeBox();
        m_grid->Refresh();
        m_grid->setRedraw(true);
    } else {
        msgBox(programState().texts.typePatternRefusal(
                   QStringLiteral("Messages.InvalidDataType"),
                   QStringLiteral("Ihre Eingabe ist ungültig!\r\n%1\r\nEine gültige Eingabe lautet beispielsweise "
                                  "\"txt, conf\"."),
                   fault),
               msgExclamation, windowCaption(), nullptr);
        // The box is still open here, so restoring the old text also restores the cell.
        m_cmbTypen->setEditText(m_previousTypeText);
        m_cmbTypen->setFocus(Qt::OtherFocusReason);
    }
    m_checking = false;
    return valid;
}

bool LocationEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cmbTypen || watched == m_cmbTypen->lineEdit()) {
        if (event->type() == QEvent::FocusOut) {
            const auto *focus = static_cast<QFocusEvent *>(event);
            // Opening the box's own list is no leaving: the list is a window
            // of its own, so the focus may move into it for the pick.
            const QWidget *now = QApplication::focusWidget();
            const bool inBox = now
                               && (now == m_cmbTypen || m_cmbTypen->isAncestorOf(now)
                                   || now->window() == m_cmbTypen->view()->window());
            // A focus loss for a popup is not a leaving either, so only a real move elsewhere
            // checks the entry.
            if (focus->reason() != Qt::PopupFocusReason && !inBox)
                leaveCheck();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Taken: the keyboard goes back to the grid.
                closeTypeBoxToGrid(true);
                return true;
            }
            // Escape with the box at rest is not taken and goes on to the normal handling.
            if (key->key() == Qt::Key_Escape && m_typeBoxOpen) {
                // Dropped: the cell keeps the types it had.
                closeTypeBoxToGrid(false);
                return true;
            }
        }
    }
    // Keys that gridKey used are swallowed; all others reach the grid.
    if (watched == m_grid && event->type() == QEvent::KeyPress && gridKey(*static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}
