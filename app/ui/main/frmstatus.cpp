// The progress window of create and verify runs: frmStatus.

#include "app/ui/main/frmstatus.h"
#include "app/core/programstate.h"

#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/newcontrol.h"
#include "app/ui/common/windowfit.h"
#include "app/engine/cfilehash.h"
#include "app/ui/main/displaypacer.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/check.h>
#include <tessellink/colors.h>
#include <tessellink/framexp.h>
#include <tessellink/pathlabel.h>
#include <tessellink/progress.h>
#include <tessellink/vistabutton.h>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace {

// The form is laid out in twips (15 to a pixel at 96 dots per inch) for an
// 8.25-point font. A larger font grows the layout as it grows its text, as
// dialog units do: across by the width of the alphabet, down by the line
// height, each measured in the window's font against the same font at 8.25
// points.
struct Growth
{
    double across = 1.0;
    double down = 1.0;
};

// Measures how much the window's font outgrows the same font at 8.25 points. A font at or below
// 8.25 points gives 1.0 both ways, and the std::max keeps each factor at least 1, so the layout
// never shrinks. Each across() and down() call measures again, so it always follows the window's
// font at that moment.
Growth growthOf(const QWidget *control)
{
    const QFont grown = control->window()->font();
    QFont made = grown;
    made.setPointSizeF(8.25);
    if (grown.pointSizeF() <= made.pointSizeF())
        return {};
    const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Whole pixels, as the labels measure what their text needs.
    const QFontMetrics g(grown);
    const QFontMetrics m(made);
    // Example: if the alphabet is 1.2 times as wide in the window's font, across is 1.2, and 6840
    // twips become qRound(6840 * 1.2 / 15) = 547 pixels instead of 456.
    return {std::max(1.0, double(g.horizontalAdvance(sample)) / m.horizontalAdvance(sample)),
            std::max(1.0, double(g.height()) / m.height())};
}

// Twips across and down to pixels of `control`'s window.
int across(const QWidget *control, int twips)
{
    return qRound(twips * growthOf(control).across / 15.0);
}
int down(const QWidget *control, int twips)
{
    return qRound(twips * growthOf(control).down / 15.0);
}

// All four values are twips, turned into pixels by the font of the control's top-level window. The
// control must already have its parent, or window() would be the control itself.
void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(across(control, left), down(control, top), across(control, width), down(control, height));
}

QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    // Plain text, so markup characters in a run's action text show as they are.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QColor foreColor(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

void setForeColor(QLabel *l, const QColor &colour)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
}

// The grey of results that a run cannot have (0x544E43).
const QColor greyedOut(67, 78, 84);
// The same grey as greyedOut, packed with red in the low byte, as the background colour is packed
// in the constructor.
constexpr tessellink::OleColor greyedOutOle = 0x544E43;
constexpr tessellink::OleColor barColour = 0x00C000;
constexpr tessellink::OleColor frameBorder = 0xC0C0C0;

// A frame of the window, on its background.
tessellink::FrameXP *statusFrame(QWidget *parent, const QString &caption, tessellink::OleColor back)
{
    auto *f = newControl<tessellink::FrameXP>(parent);
    f->setCaption(caption);
    f->setBorderColor(frameBorder);
    f->setBackColor(back);
    return f;
}

tessellink::Progress *statusBar(QWidget *parent)
{
    auto *b = newControl<tessellink::Progress>(parent);
    b->setBarStyle(tessellink::Progress::krSmooth);
    b->setBarColor(barColour);
    return b;
}

tessellink::PathLabel *statusPathLabel(QWidget *parent, qint32 align, tessellink::OleColor back)
{
    auto *l = newControl<tessellink::PathLabel>(parent);
    l->setAlign(align);
    l->setBackColor(back);
    return l;
}

} // namespace

// The window is top-level (no parent). It is tied to the main window only when it is shown, in
// setVisible. The pacer is a child of this window and calls showPending when a paced update is
// due.
frmStatus::frmStatus(QWidget *mainWindow, RunController &runs, std::function<void()> saveSettings)
    : QWidget(nullptr)
    , m_mainWindow(mainWindow)
    , m_runs(runs)
    , m_saveSettings(std::move(saveSettings))
    , m_pacer(new DisplayPacer(this, [this] { showPending(); }))
{
    // The window is deleted when it closes, and its destructor enables the main window again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Status"));
    m_baseCaption = windowTitle();
    // The layout is made for an 8-point font beside a 9-point desktop font;
    // a larger desktop font grows the font and with it the layout.
    QFont small = font();
    small.setPointSizeF(8.25);
    // The font must be set before the first across() or down() call, because every size below is
    // measured against it.
    setFont(tessellink::followDesktopFont(small));
    setFixedWidth(across(this, 6840));

    // Icon and background of the main window.
    const QColor background = mainWindow ? mainWindow->palette().color(QPalette::Window) : QColor(0xF0, 0xF0, 0xF0);
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    setFixedBackground(this, background);
    // Repacks the background as an OleColor with red in the low byte, green in the middle and blue
    // in the high byte, for the control library's setters.
    const tessellink::OleColor backOle =
        tessellink::OleColor(background.red() | (background.green() << 8) | (background.blue() << 16));

    // Order matters: nameControls and arrangeDetails use the controls these calls create, and
    // arrangeDetails places cmdStop relative to fraResults.
    buildProgressFrames(backOle);
    buildCounterFrames(backOle);
    buildButtons(backOle);
    nameControls();

    // The details as the setting says.
    chkHideDetails->setValue(m_runs.detailsVisible() ? 0 : 1);
    // Sets the window's fixed height, which up to here was left open.
    arrangeDetails(m_runs.detailsVisible());
    // The main window waits while this window is loaded.
    if (mainWindow)
        mainWindow->setEnabled(false);
    // The bars, counters and captions start from nothing.
    clearProgress();
    // Texts.
    applyTexts();
}

void frmStatus::buildProgressFrames(tessellink::OleColor back)
{
    fraCurrentProcess = statusFrame(this, QStringLiteral("Aktueller Vorgang"), back);
    place(fraCurrentProcess, 120, 120, 6615, 1935);
    lblAction = label(fraCurrentProcess, QStringLiteral("Aktion:"));
    place(lblAction, 240, 480, 600, 195);
    pblAction = label(fraCurrentProcess, QStringLiteral("Daten vorbereiten."));
    place(pblAction, 840, 480, 5535, 195);
    lblFile = label(fraCurrentProcess, QStringLiteral("Datei:"));
    place(lblFile, 240, 840, 615, 255);
    pblFile = statusPathLabel(fraCurrentProcess, 0, back);
    place(pblFile, 840, 840, 5535, 495);
    pbrFile = statusBar(fraCurrentProcess);
    place(pbrFile, 240, 1440, 6135, 255);

    fraOveralProgress = statusFrame(this, QStringLiteral("Gesamtfortschritt"), back);
    place(fraOveralProgress, 120, 2040, 6615, 975);
    pbrOverall = statusBar(fraOveralProgress);
    place(pbrOverall, 240, 480, 6135, 255);
}

void frmStatus::buildCounterFrames(tessellink::OleColor back)
{
    fraFiles = statusFrame(this, QStringLiteral("Dateien"), back);
    place(fraFiles, 120, 3000, 3255, 1455);
    lblProcessedFiles = label(fraFiles, QStringLiteral("Geprüfte Dateien:"));
    place(lblProcessedFiles, 240, 480, 1575, 255);
    pblFiles = statusPathLabel(fraFiles, 1, back);
    place(pblFiles, 1920, 480, 1095, 255);
    lblFileAmount = label(fraFiles, QStringLiteral("Anzahl an Dateien:"));
    place(lblFileAmount, 240, 840, 1575, 255);
    pblFileCount = statusPathLabel(fraFiles, 1, back);
    place(pblFileCount, 1920, 840, 1095, 255);

    fraResults = statusFrame(this, QStringLiteral("Ergebnisse"), back);
    place(fraResults, 3480, 3000, 3255, 1455);
    lblChangedFiles = label(fraResults, QStringLiteral("Geänderte Dateien:"));
    place(lblChangedFiles, 240, 480, 1680, 255);
    pblChangedFiles = label(fraResults, QStringLiteral("0"));
    pblChangedFiles->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(pblChangedFiles, 1920, 480, 1095, 255);
    lblDeletedFiles = label(fraResults, QStringLiteral("Gelöschte Dateien:"));
    place(lblDeletedFiles, 240, 840, 1680, 255);
    pblDeletedFiles = label(fraResults, QStringLiteral("0"));
    pblDeletedFiles->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(pblDeletedFiles, 1920, 840, 1095, 255);
}

void frmStatus::buildButtons(tessellink::OleColor back)
{
    chkHideDetails = newControl<tessellink::Check>(this);
    chkHideDetails->setObjectName(QStringLiteral("chkHideDetails"));
    chkHideDetails->setCheckStyle(1);
    chkHideDetails->setCaption(QStringLiteral("Details ausblenden (schneller)"));
    chkHideDetails->setBackColor(back);
    place(chkHideDetails, 240, 4560, 3975, 255);
    // Each click saves the setting and lays the window out again.
    connect(chkHideDetails, &tessellink::Check::Click, this, &frmStatus::hideDetailsClicked);

    cmdStop = newControl<tessellink::VistaButton>(this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    place(cmdStop, 5040, 4560, 1575, 375);
    // The close goes through closeEvent, which asks before cancelling an active run.
    connect(cmdStop, &tessellink::VistaButton::Click, this, &QWidget::close);
    // Enter on the button and Escape anywhere in the window do what a click
    // does.
    connect(cmdStop, &tessellink::VistaButton::KeyDown, this, [this](qint16 &keyCode, qint16 &) {
        if (keyCode == 13 || keyCode == 27)
            close();
    });
}

void frmStatus::nameControls()
{
    const std::pair<QWidget *, const char *> names[] = {
        {fraCurrentProcess, "fraCurrentProcess"},
        {lblAction, "lblAction"},
        {pblAction, "pblAction"},
        {lblFile, "lblFile"},
        {pblFile, "pblFile"},
        {pbrFile, "pbrFile"},
        {fraOveralProgress, "fraOveralProgress"},
        {pbrOverall, "pbrOverall"},
        {fraFiles, "fraFiles"},
        {lblProcessedFiles, "lblProcessedFiles"},
        {pblFiles, "pblFiles"},
        {lblFileAmount, "lblFileAmount"},
        {pblFileCount, "pblFileCount"},
        {fraResults, "fraResults"},
        {lblChangedFiles, "lblChangedFiles"},
        {pblChangedFiles, "pblChangedFiles"},
        {lblDeletedFiles, "lblDeletedFiles"},
        {pblDeletedFiles, "pblDeletedFiles"},
    };
    // cmdStop and chkHideDetails are named in buildButtons; this loop names all the other
    // controls.
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
}

void frmStatus::clearProgress()
{
    pbrFile->setValue(0);
    pbrOverall->setValue(0);
    pblAction->clear();
    pblFile->setCaption(QString());
    pblFiles->setCaption(QStringLiteral("0"));
    pblFileCount->setCaption(QStringLiteral("0"));
    pblChangedFiles->setText(QStringLiteral("0"));
    pblDeletedFiles->setText(QStringLiteral("0"));
    // Black must be restored, since setCounter turns a counter red only while it is black. This
    // also undoes a greying by disableResults.
    for (QLabel *l : {pblChangedFiles, pblDeletedFiles, lblChangedFiles, lblDeletedFiles})
        setForeColor(l, Qt::black);
    fraResults->setCaptionColor(0);
}

void frmStatus::applyTexts()
{
    // Set first with a fallback, so the button has a caption even when no language file is loaded.
    cmdStop->setCaption(getText(QStringLiteral("StatusCaptions.cmdStop"), QStringLiteral("Stoppen")));
    // Without a loaded language, the German captions given when the controls were built stay in
    // place.
    if (!programState().texts.languageLoaded())
        return;
    const auto text = [](const char *key) {
        // An empty fallback: with a language loaded, a key missing from it leaves that caption
        // empty.
        return getText(QStringLiteral("StatusCaptions.") + QLatin1String(key), QString());
    };
    cmdStop->setCaption(text("cmdStop"));
    fraCurrentProcess->setCaption(text("fraCurrentProcess"));
    lblAction->setText(text("lblAction"));
    lblFile->setText(text("lblFile"));
    pblAction->setText(text("pblAction"));
    fraOveralProgress->setCaption(text("fraOveralProgress"));
    fraFiles->setCaption(text("fraFiles"));
    lblFileAmount->setText(text("lblFileAmount"));
    lblProcessedFiles->setText(text("lblProcessedFiles"));
    fraResults->setCaption(text("fraResults"));
    lblDeletedFiles->setText(text("lblDeletedFiles"));
    lblChangedFiles->setText(text("lblChangedFiles"));
    chkHideDetails->setCaption(text("chkHideDetails"));
}

void frmStatus::setVisible(bool visible)
{
    // Runs only on the change from hidden to shown, and before the base call, so the window
    // already belongs to the main window when it first appears.
    if (visible && !isVisible())
        ownWindow(this, m_mainWindow);
    QWidget::setVisible(visible);
}

frmStatus::~frmStatus()
{
    // The QPointer is null if the main window is already gone.
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
}

void frmStatus::setCaption(const QString &caption)
{
    m_baseCaption = caption;
    // -1 makes the next setOverall rebuild the title, even for the percentage shown before.
    m_titlePercent = -1;
    showTitle(titleThatFits(caption, QString(), QString(), width()), caption);
}

void frmStatus::setOverall(qint16 percent)
{
    // While the details are hidden, the bar is not updated, but the title still shows the
    // percentage.
    if (m_runs.detailsVisible())
        pbrOverall->setValue(percent);
    // The same percentage in the same width gives the same title: shown at
    // display rate, it is not measured again.
    if (percent == m_titlePercent && width() == m_titleWidth)
        return;
    m_titlePercent = percent;
    m_titleWidth = width();
    // A long caption (a task's name) is cut so that the percentage shows.
    const QString tail = QStringLiteral(" - ") + QString::number(percent) + QLatin1Char('%');
    // Example: caption "Checkfile" at 40 gives tail " - 40%". " - 100%" is the longest tail a
    // percentage up to 100 can give.
    showTitle(titleThatFits(m_baseCaption, tail, QStringLiteral(" - 100%"), width()), m_baseCaption + tail);
}

void frmStatus::showTitle(const QString &title, const QString &whole)
{
    setWindowTitle(title);
    // A title cut to fit the title bar is whole in the window's tool tip.
    setToolTip(title == whole ? QString() : whole);
}

void frmStatus::setChanged(qint32 value)
{
    setCounter(pblChangedFiles, value);
}

void frmStatus::setDeleted(qint32 value)
{
    setCounter(pblDeletedFiles, value);
}

void frmStatus::disableResults()
{
    for (QLabel *l : {pblChangedFiles, pblDeletedFiles, lblChangedFiles, lblDeletedFiles})
        setForeColor(l, greyedOut);
    fraResults->setCaptionColor(greyedOutOle);
}

void frmStatus::setAction(const QString &text)
{
    pblAction->setText(text);
}

void frmStatus::setCurrentFile(const QString &path)
{
    pblFile->setCaption(path);
}

void frmStatus::setFileProgress(qint32 percent)
{
    pbrFile->setValue(percent);
}

void frmStatus::setProcessedFiles(qint32 count)
{
    pblFiles->setCaption(QString::number(count));
}

void frmStatus::setFileCount(qint32 count)
{
    pblFileCount->setCaption(QString::number(count));
}

void RunProgress::merge(const RunProgress &newer)
{
    // A field the newer report leaves empty never clears a field already pending. Example: pending
    // {overall 30, processed 4} merged with {processed 5} gives {overall 30, processed 5}.
    const auto take = [](auto &mine, const auto &theirs) {
        if (theirs)
            mine = theirs;
    };
    take(overall, newer.overall);
    take(file, newer.file);
    take(processed, newer.processed);
    take(filePercent, newer.filePercent);
    take(changed, newer.changed);
    take(deleted, newer.deleted);
}

void frmStatus::pendingChanged()
{
    // The pacer decides when showPending runs. Reports that come between two displays only update
    // m_pending.
    m_pacer->changed();
}

void frmStatus::flushProgress()
{
    // Shows whatever is pending without waiting for the pacer.
    m_pacer->flush();
}

void frmStatus::showPending()
{
    // Takes the pending report and leaves an empty one, so each value is shown once. Fields that
    // are not reported again keep their displayed values.
    const RunProgress p = std::exchange(m_pending, RunProgress());
    if (p.overall)
        setOverall(*p.overall);
    if (p.file)
        setCurrentFile(*p.file);
    if (p.processed)
        setProcessedFiles(*p.processed);
    if (p.filePercent)
        setFileProgress(*p.filePercent);
    if (p.changed)
        setChanged(*p.changed);
    if (p.deleted)
        setDeleted(*p.deleted);
}

bool frmStatus::detailsShown() const
{
    // Relative to this window, so the answer holds even while the window itself is hidden.
    return lblFile->isVisibleTo(this);
}

void frmStatus::setCounter(QLabel *counter, qint32 value)
{
    // Only a black counter turns red, and only for a value above 0. A greyed counter stays grey,
    // and a red one stays red even if a later value is 0.
    if (foreColor(counter) == QColor(Qt::black) && value > 0)
        setForeColor(counter, Qt::red);
    counter->setText(QString::number(value));
}

void frmStatus::arrangeDetails(bool show)
{
    // bottom() is top + height - 1, hence the + 1 in the placements below.
    if (show) {
        // Restores the current-process frame's full 1935 twips and puts the stop button 120 twips
        // below the results frame.
        fraCurrentProcess->resize(fraCurrentProcess->width(), down(this, 1935));
        cmdStop->move(cmdStop->x(), fraResults->geometry().bottom() + 1 + down(this, 120));
        // Both captions are emptied whenever the details are shown; the next report that carries
        // these fields fills them again.
        pblFile->setCaption(QString());
        pblFiles->setCaption(QString());
    } else {
        // At 1035 twips the frame ends above the file bar (placed at 1440 inside it). The stop
        // button moves up under this frame, so the window's height stops short of the frames from
        // 2040 twips down.
        fraCurrentProcess->resize(fraCurrentProcess->width(), down(this, 1035));
        cmdStop->move(cmdStop->x(), fraCurrentProcess->geometry().bottom() + 1 + down(this, 120));
    }
    pblFile->setVisible(show);
    lblFile->setVisible(show);
    // The check box follows the stop button 30 twips lower, in either layout.
    chkHideDetails->move(chkHideDetails->x(), cmdStop->y() + down(this, 30));
    // The window's height is 150 twips below the stop button's bottom.
    setFixedHeight(cmdStop->geometry().bottom() + 1 + down(this, 150));
}

void frmStatus::hideDetailsClicked()
{
    // Value 0 (unchecked) means the details are shown. The setting is saved before the layout
    // changes.
    m_runs.setDetailsVisible(chkHideDetails->Value() == 0);
    if (m_saveSettings)
        m_saveSettings();
    arrangeDetails(m_runs.detailsVisible());
}

void frmStatus::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape, or one from the keypad, counts as stop. It is accepted so that the key
    // goes no further.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmStatus::closeEvent(QCloseEvent *event)
{
    if (m_runs.isActive()) {
        // The window stays until the engine has noticed the cancel and the
        // run has ended.
        event->ignore();
        // The question is asked with the event already ignored, so the window stays open whatever
        // the answer. A yes only asks the run to cancel.
        if (msgBox(getText(QStringLiteral("Messages.StatusAbort"),
                           QStringLiteral("Möchten Sie den Vorgang wirklich abbrechen?")),
                   msgYesNo | msgQuestion, windowTitle())
            == msgResultYes) {
            m_runs.cancelRun();
        }
        return;
    }
    // The pacer is stopped before the window is deleted on close.
    m_pacer->cancel();
    // The main window is enabled as soon as the close is accepted. The destructor does the same,
    // in case the window is destroyed without a close.
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    event->accept();
}
