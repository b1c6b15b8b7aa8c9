// The task wizard: frmTask.

#include "app/ui/task/frmtask.h"
#include "app/core/programstate.h"
#include "app/ui/common/newcontrol.h"

#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "app/engine/filetype.h"
#include "app/engine/task.h"
#include "app/ui/task/frmexceptions.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "app/ui/task/taskname.h"

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/sengine.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

namespace {

// Base layout in unscaled points. The buttons sit at 64 + 330 + 12 = 406, and the window is 406 +
// 25 + 13 = 444 high before scaling.
constexpr int windowWidth = 600;
constexpr int headerHeight = 64;
constexpr int pageHeight = 330;
// Sizes and places below are as laid out for the 9-point font; they pass
// through scaled() (app/ui/common/windowfit.h) to grow with a larger one.
constexpr quint32 backColour = 0xFFFFFF;

// The language key and German fallback for the title and description in the header. showPage picks
// the entry by m_page.
struct PageTexts
{
    const char *titleKey;
    const char *title;
    const char *descriptionKey;
    const char *description;
};

// The order matches m_picTab: name, locations, schedule, behaviour after the check, finish.
const PageTexts pageTexts[5] = {
    {"Task.NameTitle", "Name und Beschreibung des Auftrags", "Task.NameDescription",
     "Bitte geben Sie den Namen und die Beschreibung des Auftrags an."},
    {"Task.WhereTitle", "Wo soll geprüft werden", "Task.WhereDescription",
     "Bitte wählen Sie die zu überprüfenden Orte aus."},
    {"Task.WhenTitle", "Wann soll geprüft werden", "Task.WhenDescription",
     "Bitte wählen Sie den Zeitpunkt der Überprüfung aus."},
    {"Task.AfterTitle", "Verhalten nach der Überprüfung", "Task.AfterDescription",
     "Bitte wählen Sie aus, was nach der Überprüfung geschehen soll."},
    {"Task.FinishTitle", "Fertig", "Task.FinishDescription", "Der Auftrag kann jetzt gespeichert werden."},
};

QString nextCaption()
{
    return getText(QStringLiteral("TaskCaptions.cmdNext"), QStringLiteral("Weiter >"));
}

// Plain text, so characters in translated texts are shown as they are rather than read as markup.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(scaled(geometry));
    return label;
}

// The white back colour matches the white pages the boxes sit on.
tessellink::Check *makeCheck(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *box = newControl<tessellink::Check>(parent);
    box->setObjectName(QLatin1String(name));
    box->setCaption(caption);
    box->setGeometry(scaled(geometry));
    box->setBackColor(backColour);
    return box;
}

tessellink::VistaButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *button = newControl<tessellink::VistaButton>(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaption(caption);
    button->setGeometry(scaled(geometry));
    return button;
}

} // namespace

frmTask::frmTask(ProgramState &state, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_state(state)
{
    // A dialog to the window system: it stays above the main window it
    // holds, which it keeps from input while it is shown.
    setWindowModality(Qt::WindowModal);
    returnFocusOnEnable(this);
    setWindowTitle(QStringLiteral("Sumwright"));
    setFixedBackground(this, QColor(0xFF, 0xFF, 0xFF));

    buildHeader();
    // All five pages are stacked in the same place below the header; showPage makes only the
    // current one visible.
    for (int i = 0; i < 5; ++i) {
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("picTab%1").arg(i));
        page->setGeometry(scaled(QRect(0, headerHeight, windowWidth, pageHeight)));
        page->setAutoFillBackground(true);
        m_picTab[size_t(i)] = page;
    }
    buildNamePage(m_picTab[0]);
    buildLocationPage(m_picTab[1]);
    // The schedule page fills page 2 and brings its own controls and checks (load, setDefaults,
    // checkMessage, shownValues).
    m_schedule = new SchedulePage(m_picTab[2]);
    m_schedule->setGeometry(scaled(QRect(0, 0, windowWidth, pageHeight)));
    m_schedule->setBackColor(QColor(0xFF, 0xFF, 0xFF));
    buildBehaviourPage(m_picTab[3]);
    buildFinishPage(m_picTab[4]);

    m_imgBottomLine = new QWidget(this);
    m_imgBottomLine->setObjectName(QStringLiteral("imgBottomLine"));
    m_imgBottomLine->setGeometry(scaled(QRect(0, headerHeight + pageHeight, windowWidth, 1)));
    m_imgBottomLine->setAutoFillBackground(true);
    QPalette line = m_imgBottomLine->palette();
    line.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    m_imgBottomLine->setPalette(line);

    const int buttonTop = headerHeight + pageHeight + 12;
    m_cmdPrevious = makeButton(this, "cmdPrevious", QStringLiteral("< Zurück"), QRect(282, buttonTop, 96, 25));
    m_cmdNext = makeButton(this, "cmdNext", QStringLiteral("Weiter >"), QRect(382, buttonTop, 96, 25));
    m_cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("Abbrechen"), QRect(494, buttonTop, 96, 25));
    // The QRect from the origin is scaled only to get the window's scaled size: 600 by 444 before
    // scaling.
    setFixedSize(scaled(QRect(0, 0, windowWidth, buttonTop + 25 + 13)).size());

    // show2 starts this single-shot timer after show(), so the name field takes the focus once the
    // window is up. focusName stops it when the focus is set sooner.
    m_tmrFocus = new QTimer(this);
    m_tmrFocus->setObjectName(QStringLiteral("tmrFocus"));
    m_tmrFocus->setInterval(1);
    m_tmrFocus->setSingleShot(true);
    connect(m_tmrFocus, &QTimer::timeout, this, &frmTask::focusName);

    m_engine = new tessellink::SEngine(this);
    // F1 asks for the help, as in the main window.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &frmTask::helpRequested);

    connect(m_cmdNext, &tessellink::VistaButton::Click, this, &frmTask::nextPage);
    connect(m_cmdPrevious, &tessellink::VistaButton::Click, this, &frmTask::previousPage);
    connect(m_cmdCancel, &tessellink::VistaButton::Click, this, &frmTask::close);
    // The index into this ring, 0 to 2, tells buttonKeyDown which button got the key.
    const std::array<tessellink::VistaButton *, 3> ring = {m_cmdPrevious, m_cmdNext, m_cmdCancel};
    for (int i = 0; i < 3; ++i) {
        // The direct connection runs the handler inside the emit, while the referenced key code is
        // still valid.
        connect(
            ring[size_t(i)], &tessellink::VistaButton::KeyDown, this,
            [this, i](qint16 &keyCode, qint16 &) { buttonKeyDown(i, keyCode); }, Qt::DirectConnection);
    }

    // The window's load.
    m_schedule->load(currentDateTime().date());
    m_locations->setupGrid();
    // Without a loaded language, the German texts given at construction stay.
    if (m_state.texts.languageLoaded())
        applyLanguage();
    showPage();
}

frmTask::~frmTask()
{
    // The exceptions dialog has no parent widget, so nothing else deletes it. Its destructor
    // writes into this wizard's task, so it must run while the wizard still exists.
    if (m_exceptions)
        delete m_exceptions.data();
}

void frmTask::buildHeader()
{
    m_picHeader = new QWidget(this);
    m_picHeader->setObjectName(QStringLiteral("picHeader"));
    m_picHeader->setGeometry(scaled(QRect(0, 0, windowWidth, headerHeight)));
    setFixedBackground(m_picHeader, QColor(0xF0, 0xF0, 0xF0));
    // Title and description stay empty here; showPage fills them for each page.
    m_lblTitle = makeLabel(m_picHeader, "lblTitle", QString(), QRect(16, 10, 560, 20));
    QFont bold = m_lblTitle->font();
    bold.setBold(true);
    m_lblTitle->setFont(bold);
    m_lblDescription = makeLabel(m_picHeader, "lblDescription", QString(), QRect(28, 32, 550, 28));
}

void frmTask::buildNamePage(QWidget *page)
{
    m_lblIntro = makeLabel(page, "lblIntro",
                           QStringLiteral("Willkommen!\n\nDieser Assistent unterstützt Sie beim Anlegen von "
                                          "wiederkehrenden Aufgaben, wie beispielsweise der automatischen "
                                          "Durchführung von Prüfläufen der Systemprogramme."),
                           QRect(20, 12, 560, 80));
    m_lblTaskName = makeLabel(page, "lblTaskName", QStringLiteral("Name des Auftrags:"), QRect(20, 100, 300, 18));
    m_txtName = newControl<tessellink::XPText>(page);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    // Names are limited to 30 characters and descriptions to 300.
    m_txtName->setMaxLength(30);
    m_txtName->setGeometry(scaled(QRect(20, 120, 300, 22)));
    m_lblTaskDescription =
        makeLabel(page, "lblTaskDescription", QStringLiteral("Beschreibung:"), QRect(20, 154, 300, 18));
    m_txtDescription = newControl<tessellink::XPText>(page);
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    m_txtDescription->setMultiLine(true);
    m_txtDescription->setMaxLength(300);
    m_txtDescription->setGeometry(scaled(QRect(20, 174, 560, 120)));
    // The proposed description is there to be typed over: while the field
    // still holds it, it is selected whenever the field gets the focus (by
    // key or by click), so that what is typed replaces it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only focus arriving at the description field or one of its children is of interest.
        if (!now || (now != m_txtDescription && !m_txtDescription->isAncestorOf(now)))
            return;
        // The selection is set on the next turn of the event loop, after the focus change and the
        // click or key that caused it have been handled.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the focus may have moved meanwhile. Compared with the current
            // language's proposal, so text the user typed is never selected.
            if (m_txtDescription->hasFocus() && m_txtDescription->Text() == defaultDescription()) {
                m_txtDescription->setSelStart(0);
                m_txtDescription->setSelLength(qint32(m_txtDescription->Text().size()));
            }
        });
    });
}

QString frmTask::defaultDescription() const
{
    return getText(QStringLiteral("Task.Description"), QStringLiteral("Beschreibung des Auftrags"));
}

void frmTask::buildLocationPage(QWidget *page)
{
    m_lblWhere = makeLabel(page, "lblWhere",
                           QStringLiteral("Bitte wählen Sie die gewünschten Dateien und Verzeichnisse aus, die "
                                          "automatisch überprüft werden sollen. Durch Klick auf die Tabelle können "
                                          "die Dateitypen angepasst werden."),
                           QRect(20, 8, 560, 48));
    // false is the location mode; frmExceptions builds the same editor with true for exceptions.
    m_locations = new LocationEditor(false, page);
    m_locations->setObjectName(QStringLiteral("locationEditor"));
    m_locations->setGeometry(scaled(QRect(20, 60, 560, 230)));
    m_cmdExceptions =
        makeButton(page, "cmdExceptions", QStringLiteral("Ausnahmen definieren"), QRect(20, 298, 160, 25));
    connect(m_cmdExceptions, &tessellink::VistaButton::Click, this, &frmTask::showExceptions);
}

void frmTask::buildBehaviourPage(QWidget *page)
{
    m_lblSaveEvents =
        makeLabel(page, "lblSaveEvents",
                  QStringLiteral("Möchten Sie die während der Überprüfung aufgetretenen Ereignisse speichern?"),
                  QRect(20, 10, 560, 18));
    m_chkSaveEvents = makeCheck(page, "chkSaveEvents", QStringLiteral("Ereignisse speichern"), QRect(30, 32, 300, 20));
    m_eventBoxes = {makeCheck(page, "chkEventsNew", QStringLiteral("Neue Dateien"), QRect(50, 54, 300, 20)),
                    makeCheck(page, "chkEventsChanged", QStringLiteral("Geänderte Dateien"), QRect(50, 76, 300, 20)),
                    makeCheck(page, "chkEventsDeleted", QStringLiteral("Gelöschte Dateien"), QRect(50, 98, 300, 20))};
    m_lblMessages = makeLabel(page, "lblMessages", QStringLiteral("Soll nach der Überprüfung eine Meldung erscheinen?"),
                              QRect(20, 130, 560, 18));
    m_chkMessages = makeCheck(page, "chkMessages", QStringLiteral("Meldungen ausgeben, wenn"), QRect(30, 152, 300, 20));
    m_messageBoxes = {
        makeCheck(page, "chkMessagesNew", QStringLiteral("neue Dateien gefunden wurden"), QRect(50, 174, 300, 20)),
        makeCheck(page, "chkMessagesChanged", QStringLiteral("geänderte Dateien gefunden wurden"),
                  QRect(50, 196, 300, 20)),
        makeCheck(page, "chkMessagesDeleted", QStringLiteral("gelöschte Dateien gefunden wurden"),
                  QRect(50, 218, 300, 20))};
    m_chkUpdate = makeCheck(page, "chkUpdate",
                            QStringLiteral("Auftrag nach der Durchführung aktualisieren (Ereignisse werden nur "
                                           "einmal registriert)."),
                            QRect(30, 256, 550, 20));

    // Each master box governs three sub-boxes: a master click sets them, and a sub click
    // recomputes the master.
    connect(m_chkSaveEvents, &tessellink::Check::Click, this, [this] { masterClicked(m_chkSaveEvents, m_eventBoxes); });
    connect(m_chkMessages, &tessellink::Check::Click, this, [this] { masterClicked(m_chkMessages, m_messageBoxes); });
    for (tessellink::Check *sub : m_eventBoxes)
        connect(sub, &tessellink::Check::Click, this, [this] { subClicked(m_chkSaveEvents, m_eventBoxes); });
    for (tessellink::Check *sub : m_messageBoxes)
        connect(sub, &tessellink::Check::Click, this, [this] { subClicked(m_chkMessages, m_messageBoxes); });
}

void frmTask::buildFinishPage(QWidget *page)
{
    m_lblFinish = makeLabel(page, "lblFinish",
                            QStringLiteral("Datenerfassung abgeschlossen!\n\nSie haben alle benötigten Angaben "
                                           "gemacht, um den Auftrag zu speichern."),
                            QRect(20, 12, 560, 60));
    m_lblFinishAddition =
        makeLabel(page, "lblFinishAddition",
                  QStringLiteral("Bitte klicken Sie auf \"Fertigstellen\", um die Daten zu übernehmen. Anschließend "
                                 "erstellt oder aktualisiert das Programm die Checkfile. Dieser Vorgang kann abhängig "
                                 "von Ihren Einstellungen einige Minuten in Anspruch nehmen."),
                  QRect(20, 80, 560, 50));
    m_lblChanged = makeLabel(page, "lblChanged",
                             QStringLiteral("Möchten Sie die Checkfile komplett neu erstellen lassen oder nur die "
                                            "vorgenommen Änderungen? Haben Sie umfangreichere Änderungen "
                                            "vorgenommen, wird die Checkfile automatisch neu erstellt."),
                             QRect(20, 150, 560, 50));
    // The "only changes" box is on by default. show2 shows it only when m_changed is set.
    m_chkChanged =
        makeCheck(page, "chkChanged", QStringLiteral("Nur die Änderungen berücksichtigen"), QRect(30, 206, 400, 20));
    m_chkChanged->setValue(1);
}

// Captions come from the TaskCaptions section with an empty fallback, unlike the page texts in
// pageTexts, which carry German fallbacks.
void frmTask::applyLanguage()
{
    const auto caption = [](const char *name) {
        return getText(QStringLiteral("TaskCaptions.") + QLatin1String(name), QString());
    };
    m_cmdPrevious->setCaption(caption("cmdPrevious"));
    m_cmdNext->setCaption(caption("cmdNext"));
    m_cmdCancel->setCaption(caption("cmdCancel"));
    m_lblWhere->setText(caption("lblWhere"));
    m_cmdExceptions->setCaption(caption("cmdExceptions"));
    m_lblTaskDescription->setText(caption("lblTaskDescription"));
    m_lblTaskName->setText(caption("lblTaskName"));
    m_lblIntro->setText(caption("lblIntro"));
    m_chkChanged->setCaption(caption("chkChanged"));
    m_lblChanged->setText(caption("lblChanged"));
    m_lblFinishAddition->setText(caption("lblFinishAddition"));
    m_lblFinish->setText(caption("lblFinish"));
    m_chkSaveEvents->setCaption(caption("chkSaveEvents"));
    m_eventBoxes[0]->setCaption(caption("chkEventsNew"));
    m_chkUpdate->setCaption(caption("chkUpdate"));
    m_eventBoxes[1]->setCaption(caption("chkEventsChanged"));
    m_eventBoxes[2]->setCaption(caption("chkEventsDeleted"));
    m_chkMessages->setCaption(caption("chkMessages"));
    m_messageBoxes[0]->setCaption(caption("chkMessagesNew"));
    m_messageBoxes[1]->setCaption(caption("chkMessagesChanged"));
    m_messageBoxes[2]->setCaption(caption("chkMessagesDeleted"));
    m_lblMessages->setText(caption("lblMessages"));
    m_lblSaveEvents->setText(caption("lblSaveEvents"));
    m_locations->setMenuCaptions(caption("mnuAddFiles"), caption("mnuAddFolders"), caption("mnuSpecialFolder"),
                                 caption("mnuDelete"));
    // The same Task keys the exceptions dialog uses for its editor's tool tips.
    m_locations->setButtonToolTips(getText(QStringLiteral("Task.cmdAddFiles"), QString()),
                                   getText(QStringLiteral("Task.cmdAddFolder"), QString()),
                                   getText(QStringLiteral("Task.cmdRemove"), QString()));
}

// The task is created on first use. frmExceptions reads and writes this same object, and after
// closeWizard resets it, the next call returns a fresh empty task.
std::shared_ptr<cTask> frmTask::task()
{
    if (!m_task)
        m_task = std::make_shared<cTask>();
    return m_task;
}

// m_now, when set, replaces the clock. It feeds the schedule defaults in setDefaults.
QDateTime frmTask::now() const
{
    return m_now ? m_now() : currentDateTime();
}

void frmTask::showPage()
{
    // Page 5 means Finish was pressed on page 4. A handler of finishRequested may move the wizard
    // on (returnToLocations sets page 1). If none did, the wizard falls back to page 4, so Finish
    // can be pressed again.
    if (m_page == 5) {
        emit finishRequested();
        // Nobody took the task: the last page stays.
        if (m_page == 5)
            m_page = 4;
        return;
    }
    for (int i = 0; i < 5; ++i)
        m_picTab[size_t(i)]->setVisible(i == m_page);
    // Page 2 needs no change: it is reached only from page 1 or page 3, both of which leave
    // Previous enabled and Next captioned "Weiter >".
    switch (m_page) {
    case 0:
        m_cmdPrevious->setEnabled(false);
        if (m_cmdNext->Caption() != nextCaption())
            m_cmdNext->setCaption(nextCaption());
        m_cmdNext->setEnabled(true);
        break;
    case 1:
        m_cmdPrevious->setEnabled(true);
        m_cmdNext->setCaption(nextCaption());
        break;
    case 3:
        m_cmdNext->setCaption(nextCaption());
        m_cmdNext->setEnabled(true);
        break;
    case 4:
        m_cmdNext->setEnabled(true);
        // On the last page, Next becomes "Fertigstellen"; pressing it moves m_page to 5, which the
        // top of this method handles.
        m_cmdNext->setCaption(getText(QStringLiteral("TaskCaptions.cmdNextComplete"), QStringLiteral("Fertigstellen")));
        break;
    default:
        break;
    }
    // m_page is 0 to 4 here, since 5 returned above.
    const PageTexts &texts = pageTexts[m_page];
    m_lblTitle->setText(getText(QLatin1String(texts.titleKey), QString::fromUtf8(texts.title)));
    m_lblDescription->setText(getText(QLatin1String(texts.descriptionKey), QString::fromUtf8(texts.description)));
}

bool frmTask::taskNameInUse(const QString &name) const
{
    // The list of existing names comes from m_taskNames, or is empty when that is not set. The
    // name of the task being edited is passed along with it.
    return taskNameExists(m_taskNames ? m_taskNames() : QStringList(), name, m_task ? m_task->Name() : QString());
}

void frmTask::nextPage()
{
    // m_page moves on before the checks and is set back to the left page when a check refuses.
    const qint16 left = m_page;
    if (left >= 5)
        return;
    m_page = qint16(left + 1);
    QString message;
    switch (left) {
    case 0: {
        const QString name = m_txtName->Text();
        // The in-use lookup runs only for a name that is non-empty and free of wrong characters;
        // nameCheckMessage gets the name and that result.
        message = nameCheckMessage(name, !name.isEmpty() && !hasWrongNameChars(name) && taskNameInUse(name));
        break;
    }
    case 1:
        // The location page requires at least one row in the grid.
        if (m_locations->grid()->ItemCount() == 0)
            message = getText(QStringLiteral("Messages.TaskNoFiles"),
                              QStringLiteral("Bitte wählen Sie mindestens eine Datei\r\noder ein Verzeichnis aus."));
        break;
    case 2:
        message = m_schedule->checkMessage();
        break;
    default:
        break;
    }
    if (!message.isEmpty()) {
        msgBox(message, msgExclamation, windowTitle(), nullptr);
        m_page = left;
        // The focus goes back to the field at fault: the name on page 0, or the field the schedule
        // page refused on page 2.
        if (left == 0)
            focusName();
        else if (left == 2)
            m_schedule->focusRefusedField();
        return;
    }
    changePage();
}

void frmTask::previousPage()
{
    if (m_page <= 0)
        return;
    --m_page;
    changePage();
}

void frmTask::changePage()
{
    // Read before showPage changes the page. If Next had the focus and is still enabled, it keeps
    // it, so repeated Enter walks through the pages; otherwise the new page's first field gets the
    // focus.
    const bool onNext = focusWidget() == m_cmdNext;
    // Taken before showPage, which may move m_page back from 5 to 4 or on to 1.
    const bool finish = m_page >= 5; // past the last page: no page to show
    showPage();
    if (finish || (onNext && m_cmdNext->isEnabled()))
        return;
    focusPageStart();
}

void frmTask::focusPageStart()
{
    if (m_page == 0) {
        focusName();
        return;
    }
    QWidget *page = m_picTab[size_t(m_page)];
    // Walks the focus chain from the page to its first child that accepts Tab focus and is visible
    // and enabled. If no child qualifies, Next gets the focus.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    m_cmdNext->setFocus(Qt::TabFocusReason);
}

QString frmTask::defaultName() const
{
    // proposeTaskName derives a name from the language's base name, using taskNameInUse to avoid
    // names that are already taken.
    return proposeTaskName(getText(QStringLiteral("Task.Name"), QStringLiteral("Neuer Auftrag")),
                           [this](const QString &name) { return taskNameInUse(name); });
}

void frmTask::setDefaults()
{
    m_txtName->setText(defaultName());
    m_txtDescription->setText(defaultDescription());

    QStringList types;
    for (const DataTypeEntry &entry : std::as_const(m_state.texts.dataTypes()))
        types << entry.name;
    // The data types of the language come first; the custom entry is always last.
    types << m_state.texts.customDataTypeLabel();
    m_locations->fillTypeBox(types);

    // Index 0 of the special-place list is the "add" prompt, and the placeholder names follow from
    // index 1.
    QStringList places{getText(QStringLiteral("Task.AddSpecial"), QStringLiteral("Besondere Orte hinzufügen..."))};
    for (const QString &name : m_state.texts.folderPlaceholderNames())
        places << name;
    m_locations->fillSpecialPlaces(places);
    // A new task starts with the system's own folder, its programs folder
    // and the documents folder.
    m_locations->selectSpecialPlace(2);
    m_locations->selectSpecialPlace(1);
    m_locations->selectSpecialPlace(3);

    m_schedule->setDefaults(now());

    // Both master boxes and all six sub-boxes start checked and enabled; updating after the run
    // starts off.
    for (tessellink::Check *box : {m_chkSaveEvents, m_chkMessages})
        box->setValue(1);
    for (const auto &group : {m_eventBoxes, m_messageBoxes}) {
        for (tessellink::Check *sub : group) {
            sub->setValue(1);
            sub->setEnabled(true);
        }
    }
    m_chkUpdate->setValue(0);
}

// Order matters here: the page is reset and the grid cleared, the defaults are filled, and only
// then, when editing an existing task (m_changed), does taskToForm write the task over the
// defaults.
void frmTask::show2()
{
    m_page = 0;
    showPage();
    m_locations->clearPreviousTypeText();
    m_locations->resetImages();
    m_locations->grid()->Clear();
    setDefaults();
    emit editingStarted();
    m_engine->InitSubClassing();
    if (m_changed)
        taskToForm();
    m_lblChanged->setVisible(m_changed);
    m_chkChanged->setVisible(m_changed);
    setEnabled(true);
    // The window is owned by m_ownerWindow before it is shown.
    ownWindow(this, m_ownerWindow);
    show();
    m_tmrFocus->start();
    m_locations->setColumnWidths();
    // The snapshot is taken last, after every control is filled, so escapePressed compares against
    // exactly what the user first saw.
    m_openedWith = shownValues();
}

// Joins every value the user can change into one string: the name, the description, each grid
// cell, the task's exceptions, the schedule's values and ten check boxes. The 0x1F separator keeps
// neighbouring values from running together.
QString frmTask::shownValues() const
{
    QStringList values{m_txtName->Text(), m_txtDescription->Text()};
    const tessellink::Grid &grid = *m_locations->grid();
    for (qint32 row = 0; row < grid.ItemCount(); ++row) {
        for (qint32 col = 0; col <= grid.Cols(); ++col)
            values << grid.CellText(row, col);
    }
    // The exceptions are read from the task because frmExceptions writes them there when it
    // closes, so changes made in that dialog count as well.
    if (m_task) {
        for (qint32 i = 0; i < m_task->exceptionListCount(); ++i) {
            const auto exception = m_task->exceptionList(i);
            values << exception->Filename() << QString::number(exception->fileType()) << exception->fileFiles()
                   << QString::number(exception->fileSubfolders()) << QString::number(exception->fileHidden());
        }
    }
    values << m_schedule->shownValues();
    for (const tessellink::Check *box : {m_chkSaveEvents, m_eventBoxes[0], m_eventBoxes[1], m_eventBoxes[2],
                                         m_chkMessages, m_messageBoxes[0], m_messageBoxes[1], m_messageBoxes[2],
                                         m_chkUpdate, m_chkChanged})
        values << QString::number(box->Value());
    return values.join(QChar(0x1F));
}

void frmTask::escapePressed()
{
    // Asks only when something differs from the opening snapshot. The second button is the
    // default, and anything but Yes keeps the wizard open.
    if (shownValues() != m_openedWith
        && msgBox(getText(QStringLiteral("Messages.DiscardTaskChanges"),
                          QStringLiteral("Ihre Änderungen an diesem Auftrag werden nicht gespeichert.\r\n"
                                         "Möchten Sie den Assistenten trotzdem schließen?")),
                  msgYesNo | msgQuestion | msgDefaultButton2, windowTitle(), this)
               != msgResultYes)
        return;
    close();
}

void frmTask::returnToLocations(std::shared_ptr<cTask> task)
{
    // A null task is taken as it is; the next task() call then creates an empty one.
    if (task)
        task->Clear(true);
    m_task = std::move(task);
    // Back on the location page with the window shown, raised and active again.
    m_page = 1;
    showPage();
    // The run gave the main window back; the open wizard holds it again.
    emit editingStarted();
    show();
    raise();
    activateWindow();
}

void frmTask::gridToTask(tessellink::Grid *grd, qint32 Location)
{
    // A null grid is ignored. frmExceptions::unload calls this to store its rows.
    if (grd)
        ::gridToTask(*grd, *task(), Location);
}

void frmTask::focusName()
{
    // Stopping the timer keeps a pending tick from taking the focus again later.
    m_tmrFocus->stop();
    m_txtName->setFocus(Qt::OtherFocusReason);
    m_txtName->setSelStart(0);
    // The whole name is selected, so typing replaces it.
    m_txtName->setSelLength(qint32(m_txtName->Text().size()));
}

void frmTask::buttonKeyDown(int button, qint16 keyCode)
{
    const std::array<tessellink::VistaButton *, 3> ring = {m_cmdPrevious, m_cmdNext, m_cmdCancel};
    switch (keyCode) {
    // 27 and 13 are the Escape and Enter key codes that the buttons pass on.
    case 27: // Escape: as "Abbrechen", asking first when something changed
        escapePressed();
        break;
    // Enter acts as a click on the focused button. On Cancel (index 2) it closes without the
    // question that Escape asks.
    case 13:
        if (button == 0)
            previousPage();
        else if (button == 1)
            nextPage();
        else
            close();
        break;
    case 37: // Left
        // Adding 2 steps one to the left with wrap-around: from Previous (0) to Cancel (2).
        ring[size_t((button + 2) % 3)]->setFocus(Qt::OtherFocusReason);
        break;
    case 39: // Right
        ring[size_t((button + 1) % 3)]->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

// Unchecking the master sets all three sub-boxes to 0 and disables them; checking it sets them to
// 1 and enables them.
void frmTask::masterClicked(tessellink::Check *master, const std::array<tessellink::Check *, 3> &subs)
{
    for (tessellink::Check *sub : subs) {
        sub->setValue(master->Value());
        sub->setEnabled(master->Value() == 1);
    }
}

// The master is checked while at least one sub-box is. Clearing all three clears it, but the
// sub-boxes stay enabled.
void frmTask::subClicked(tessellink::Check *master, const std::array<tessellink::Check *, 3> &subs)
{
    const bool any = std::any_of(subs.begin(), subs.end(), [](tessellink::Check *sub) { return sub->Value() == 1; });
    master->setValue(any ? 1 : 0);
}

// Only one exceptions dialog at a time. The dialog disables this wizard while it is open.
void frmTask::showExceptions()
{
    if (m_exceptions)
        return;
    m_exceptions = new frmExceptions(this);
    ownWindow(m_exceptions, this);
    m_exceptions->show();
}

void frmTask::closeWizard()
{
    m_task.reset();
    // Ends the subclassing that show2 started.
    m_engine->EndWinXPCSubClassing();
}

void frmTask::keyPressEvent(QKeyEvent *event)
{
    // Keys that a focused control leaves reach the window here.
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        escapePressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Enter reaches the window only when no control took it; it moves on only while Next is
        // enabled.
        if (m_cmdNext->isEnabled())
            nextPage();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmTask::closeEvent(QCloseEvent *event)
{
    // A disabled window (the exceptions dialog is open) ignores the close box.
    if (!isEnabled() && !m_doUnload) {
        // The close is refused while the wizard is disabled, unless m_doUnload is set.
        event->ignore();
        return;
    }
    // The task is dropped on every close that gets past the check above, before the window is
    // hidden.
    closeWizard();
    // Unless m_doUnload is set, closing only hides the wizard for show2 to reuse, and emits
    // editingEnded.
    if (!m_doUnload) {
        event->ignore();
        hide();
        emit editingEnded();
        return;
    }
    QWidget::closeEvent(event);
}
