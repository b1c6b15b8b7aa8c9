// The exceptions dialog of the task wizard: frmExceptions.

#include "app/ui/task/frmexceptions.h"
#include "app/core/programstate.h"
#include "app/ui/common/newcontrol.h"

#include "app/core/language.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/common/windowfit.h"
#include "app/engine/task.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"

#include <tessellink/framexp.h>
#include <tessellink/grid.h>
#include <tessellink/sengine.h>
#include <tessellink/vistabutton.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>

// Builds the dialog with its German texts, then swaps in the language file's texts when one is
// loaded. The type box and the special places are copied from the wizard's own editor, so the
// wizard must be built before this dialog is.
frmExceptions::frmExceptions(frmTask *wizard)
    : QWidget(nullptr, Qt::Dialog)
    , m_wizard(wizard)
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("frmExceptions"));
    // The dialog frees itself when closed. The wizard's destructor deletes it only while it still
    // exists.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ausnahmen"));
    setWindowIcon(wizard->windowIcon());
    setAutoFillBackground(true);
    setPalette(wizard->palette());
    // Fixed size from the 9-point layout, scaled the same way as every geometry below.
    setFixedSize(scaled(600), scaled(340));

    m_lblWhere = new QLabel(QStringLiteral("Hier können Sie festlegen, welche Dateien oder Verzeichnisse niemals "
                                           "durchsucht werden sollen."),
                            this);
    m_lblWhere->setObjectName(QStringLiteral("lblWhere"));
    m_lblWhere->setTextFormat(Qt::PlainText);
    m_lblWhere->setWordWrap(true);
    m_lblWhere->setGeometry(scaled(QRect(12, 10, 576, 34)));

    m_fraGeneral = newControl<tessellink::FrameXP>(this);
    m_fraGeneral->setObjectName(QStringLiteral("fraGeneral"));
    m_fraGeneral->setCaption(QStringLiteral("Dateien und Ordner"));
    m_fraGeneral->setGeometry(scaled(QRect(12, 48, 576, 246)));

    // true puts the editor in its exception mode; the wizard's own editor on its location page is
    // built with false.
    m_locations = new LocationEditor(true, m_fraGeneral);
    m_locations->setObjectName(QStringLiteral("locationEditor"));
    m_locations->setGeometry(scaled(QRect(8, 22, 560, 216)));

    m_cmdClose = newControl<tessellink::VistaButton>(this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setCaption(QStringLiteral("Schließen"));
    m_cmdClose->setGeometry(scaled(QRect(492, 304, 96, 25)));
    // Closing by the button goes through closeEvent, which stores the rows in the task.
    connect(m_cmdClose, &tessellink::VistaButton::Click, this, &frmExceptions::close);
    // The button keeps its keys: Enter and Escape on it close as well.
    connect(m_cmdClose, &tessellink::VistaButton::KeyDown, this, [this](qint16 &keyCode, qint16 &) {
        if (keyCode == 13 || keyCode == 27)
            close();
    });

    m_engine = new tessellink::SEngine(this);
    closeOnEscapeAndEnter(this);

    // Opening.
    m_wizard->setEnabled(false);
    // The grid is set up before anything fills it: the lists below and taskToGrid at the end.
    m_locations->setupGrid();
    // Without a loaded language, the German captions set above stay and the editor's buttons get
    // no tool tips.
    if (programState().texts.languageLoaded()) {
        m_locations->setButtonToolTips(getText(QStringLiteral("Task.cmdAddFiles"), QString()),
                                       getText(QStringLiteral("Task.cmdAddFolder"), QString()),
                                       getText(QStringLiteral("Task.cmdRemove"), QString()));
        setWindowTitle(getText(QStringLiteral("Exceptions.Caption"), QString()));
        m_lblWhere->setText(getText(QStringLiteral("Exceptions.Label"), QString()));
        m_fraGeneral->setCaption(getText(QStringLiteral("Exceptions.Frame"), QString()));
        m_cmdClose->setCaption(getText(QStringLiteral("Exceptions.Button"), QString()));
    }
    // The type names and special places are those of the wizard's editor, so both dialogs offer
    // the same entries. The special-place box also takes that editor's width.
    LocationEditor *wizardEditor = m_wizard->locationEditor();
    m_locations->fillTypeBox(wizardEditor->typeBoxEntries());
    m_locations->specialPlaces()->setFixedWidth(wizardEditor->specialPlaces()->width());
    m_locations->fillSpecialPlaces(wizardEditor->specialPlaceEntries());
    m_locations->selectSpecialPlace(0);
    // Paired with EndWinXPCSubClassing in unload.
    m_engine->InitSubClassing();
    taskToGrid();
}

frmExceptions::~frmExceptions()
{
    // unload also runs here, so the rows are stored even when the dialog is destroyed without a
    // close event, as when the wizard's destructor deletes it.
    unload();
}

void frmExceptions::taskToGrid()
{
    // Reads the exceptions of the wizard's task into this dialog's grid and images. task() creates
    // an empty task first if the wizard has none.
    locationsToGrid(*m_wizard->task(), *m_locations->grid(), m_locations->images(), true);
}

void frmExceptions::unload()
{
    // closeEvent and then the destructor (the dialog deletes itself on close) both call this; only
    // the first call does the work.
    if (m_unloaded)
        return;
    m_unloaded = true;
    std::shared_ptr<cTask> task = m_wizard->task();
    // The task is cleared before the grid is written back as exception elements. The grid still
    // holds the exceptions it was filled with, so they are not written twice.
    task->Clear(false);
    m_wizard->gridToTask(m_locations->grid(), cTask::elementException);
    m_locations->images().Clear();
    m_engine->EndWinXPCSubClassing();
    // The wizard is enabled again only after the rows are stored, so it cannot act on a
    // half-written task.
    m_wizard->setEnabled(true);
}

void frmExceptions::closeEvent(QCloseEvent *event)
{
    unload();
    QWidget::closeEvent(event);
}
