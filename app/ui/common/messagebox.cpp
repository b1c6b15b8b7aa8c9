// The program's own message box: msgBox.

#include "app/ui/common/messagebox.h"

#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/ui/common/messagebox_button.h"
#include "app/ui/common/windowfit.h"
#include "platform/ui/messageboxhook.h"
#include "tessellink/vistabutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPalette>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <limits>

// What each box that opens on the screen says (for scripts that start the
// program on a real display).
Q_LOGGING_CATEGORY(lcBox, "sumwright.msgbox", QtWarningMsg)

namespace {

// The message boxes' own state: how many are open (nested boxes included)
// and the answer of the last one that closed.
int g_openBoxes = 0;
int g_lastResult = 0;
bool g_unattended = false;

void boxOpened()
{
    ++g_openBoxes;
}

void boxClosed()
{
    if (g_openBoxes > 0)
        --g_openBoxes;
}

// The box's measures as laid out for the 9-point font; they grow with a
// larger one (formScale()).
int labelLeft()
{
    return scaled(16);
}
int labelTop()
{
    return scaled(24);
}
int iconSize()
{
    return scaled(32);
}
int barHeight()
{
    return scaled(48);
}
int initialOuterWidth()
{
    return scaled(155);
}

// The captions and result codes of a button set, index 0 being the rightmost.
struct ButtonSpec
{
    const char *key;
    const char *defaultText;
    int result;
};

const ButtonSpec okButton{"MsgBox.OK", "OK", msgResultOK};
const ButtonSpec cancelButton{"MsgBox.Cancel", "Abbrechen", msgResultCancel};
const ButtonSpec abortButton{"MsgBox.Abort", "Abbrechen", msgResultAbort};
const ButtonSpec retryButton{"MsgBox.Retry", "Wiederholen", msgResultRetry};
const ButtonSpec ignoreButton{"MsgBox.Ignore", "Ignorieren", msgResultIgnore};
const ButtonSpec yesButton{"MsgBox.Yes", "Ja", msgResultYes};
const ButtonSpec noButton{"MsgBox.No", "Nein", msgResultNo};

// Where a line may break best: after a blank, or after a mark that parts
// the names of a path or the words of a sentence.
bool breaksAfter(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('-')
           || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// The text with each line wider than `width` pixels broken into lines that
// fit: at the last good place in the second half of what fits, or else where
// the width is reached. No character is dropped or added but the line ends.
QString wrappedToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    if (width <= 0)
        return text;
    QStringList lines;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        while (rest.size() > 1 && metrics.horizontalAdvance(rest) > width) {
            // The longest start of the rest that fits, at least one character.
            qsizetype low = 1;
            qsizetype high = rest.size() - 1;
            while (low < high) {
                const qsizetype middle = (low + high + 1) / 2;
                if (metrics.horizontalAdvance(rest.left(middle)) <= width)
                    low = middle;
                else
                    high = middle - 1;
            }
            qsizetype cut = low;
            if (rest.at(cut).isLowSurrogate() && cut > 1)
                --cut;
            for (qsizetype i = cut; i > cut / 2; --i) {
                if (breaksAfter(rest.at(i - 1))) {
                    cut = i;
                    break;
                }
            }
            lines << rest.left(cut);
            rest = rest.mid(cut);
        }
        lines << rest;
    }
    return lines.join(QLatin1Char('\n'));
}

QString plainLines(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

} // namespace

void showSaveFailure(const QString &path, const QString &reason, QWidget *owner)
{
    const QString prompt =
        getText(QStringLiteral("Messages.SaveFailed"),
                QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden; sie bleibt, wie sie war.\r\n%2"))
            .replace(QStringLiteral("%1"), path)
            .replace(QStringLiteral("%2"), reason);
    msgBox(prompt, msgOKOnly | msgCritical, std::nullopt, owner);
}

// The answer that refuses for a button set: the one a box dismissed at the
// end gives.
int refusingAnswer(int buttons)
{
    switch (buttons & 7) {
    case msgOKCancel:
    case msgRetryCancel:
    case msgYesNoCancel:
        return msgResultCancel;
    case msgYesNo:
        return msgResultNo;
    case msgAbortRetryIgnore:
        return msgResultAbort;
    default:
        return msgResultOK;
    }
}

void setMessagesUnattended(bool unattended)
{
    g_unattended = unattended;
}

int msgBox(const QString &prompt, int buttons, const std::optional<QString> &title, QWidget *owner)
{
    const QString caption = hasValue(title) ? *title : QStringLiteral("Sumwright");
    if (sw::platform::MessageBoxHook *hook = sw::platform::MessageBoxHook::installed()) {
        int code;
        {
            OpenBoxScope open;
            code = hook->answer(prompt, buttons, caption);
        }
        setMsgResult(code);
        return code;
    }
    if (g_unattended) {
        // Nobody is left to answer: the text goes where a service manager
        // or a terminal keeps it.
        const QByteArray text = (caption + QStringLiteral(": ") + plainLines(prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                                    .toUtf8()
                                + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
        const int code = refusingAnswer(buttons);
        setMsgResult(code);
        return code;
    }
    // On the heap: an owner that goes away while the box is open takes the
    // box with it.
    QPointer<frmMsg> box = new frmMsg(owner);
    box->setWindowTitle(caption);
    box->setButtons(buttons);
    box->setPrompt(prompt);
    box->Init();
    // The box belongs to the window it serves: the one given, else the one
    // the user works in.
    ownWindow(box, owner);
    qCDebug(lcBox).noquote() << "box shown:" << caption + QStringLiteral(": ")
                                                     + plainLines(prompt).replace(QLatin1Char('\n'), QLatin1Char(' '));
    box->exec();
    if (!box)
        return g_lastResult;
    const int code = box->answer();
    delete box;
    return code;
}

void setMsgResult(int code)
{
    g_lastResult = code;
}

int openMsgBoxCount()
{
    return g_openBoxes;
}

bool msgBoxOpen()
{
    return g_openBoxes > 0;
}

int lastMsgResult()
{
    return g_lastResult;
}

OpenBoxScope::OpenBoxScope()
{
    boxOpened();
}

OpenBoxScope::~OpenBoxScope()
{
    boxClosed();
}

void dismissModalDialogs()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (!dialog || !dialog->isVisible() || !dialog->isModal())
            continue;
        if (auto *box = qobject_cast<frmMsg *>(dialog))
            box->dismiss();
        else
            dialog->done(QDialog::Rejected);
    }
}

frmMsg::frmMsg(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(owner ? owner->window()->windowIcon() : QApplication::windowIcon());
    setFixedBackground(this, Qt::white);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setWordWrap(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9 * formScale());
    m_label1->setFont(font);

    const QStyle::StandardPixmap pixmaps[4] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                               QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
    for (int i = 0; i < 4; ++i) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Picture2_%1").arg(i));
        picture->setGeometry(labelLeft(), labelTop(), iconSize(), iconSize());
        picture->setPixmap(style()->standardIcon(pixmaps[i], nullptr, this).pixmap(iconSize(), iconSize()));
        picture->hide();
        m_picture2[i] = picture;
    }

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    setFixedBackground(m_picture1, QColor(240, 240, 240));
    m_picture1->setGeometry(0, 0, initialOuterWidth(), barHeight());

    for (int i = 0; i < 3; ++i) {
        tessellink::VistaButton *button = createMsgBoxButton(m_picture1);
        button->setObjectName(QStringLiteral("VistaButton1_%1").arg(i));
        button->hide();
        button->move(button->x(), (barHeight() - button->height()) / 2);
        // Click comes from the mouse and from Space; the box's own keys
        // arrive through KeyDown.
        connect(button, &tessellink::VistaButton::Click, this, [this, i] { buttonClicked(i); });
        connect(button, &tessellink::VistaButton::KeyDown, this,
                [this, i](qint16 &keyCode, qint16 &) { buttonKeyDown(i, keyCode); });
        m_vistaButton1[i] = button;
    }

    m_timer1 = new QTimer(this);
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(1);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        m_timer1->stop();
        focusDefaultButton();
    });

    boxOpened();
}

frmMsg::~frmMsg()
{
    // A window destroyed without closing counts as closed otherwise.
    if (!m_unloaded) {
        m_unloaded = true;
        if (!m_clicked)
            m_result = m_closeResult;
        setMsgResult(m_result);
        boxClosed();
    }
}

void frmMsg::setInnerWidth(int w)
{
    setFixedSize(w, height());
}

void frmMsg::splitButtons()
{
    int rest = m_buttons;
    if (rest < 256) {
        m_defaultButtonCode = 0;
    } else if (rest < 512) {
        m_defaultButtonCode = 256;
        rest -= 256;
    } else if (rest < 768) {
        m_defaultButtonCode = 512;
        rest -= 512;
    } else {
        m_defaultButtonCode = 768;
        rest -= 768;
    }
    if (rest < 6) {
        m_buttonSet = rest;
        m_iconCode = 0;
    } else {
        m_buttonSet = rest % 16;
        m_iconCode = rest - m_buttonSet;
    }
    // A code outside the known values shows the OK button without an icon
    // instead of failing half-way through the layout.
    if (m_buttonSet < 0 || m_buttonSet > 5)
        m_buttonSet = 0;
    if (m_iconCode != 16 && m_iconCode != 32 && m_iconCode != 48 && m_iconCode != 64)
        m_iconCode = 0;
}

int frmMsg::widestInnerWidth() const
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        shownOn = QGuiApplication::primaryScreen();
    if (!shownOn)
        return std::numeric_limits<int>::max();
    // Before the box is shown its frame is not known: a margin stands in for
    // it on either side.
    return shownOn->availableGeometry().width() - qMax(m_frameWidth, 2 * scaled(12));
}

void frmMsg::setFittingText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
    const int room = widestInnerWidth() - label->x() - scaled(16);
    if (label->width() > room) {
        label->setText(wrappedToWidth(text, label->fontMetrics(), room));
        label->adjustSize();
    }
}

void frmMsg::Init()
{
    // The text's place.
    m_label1->move(labelLeft(), labelTop());

    // The icon.
    splitButtons();
    if (m_iconCode != 0) {
        m_picture2[m_iconCode / 16 - 1]->show();
        m_label1->move(labelLeft() + iconSize() + scaled(8), m_label1->y());
    }
    // The text, its long lines broken where the box would pass the screen's
    // width (a long path).
    setFittingText(m_label1, plainLines(m_prompt));

    // The sound.
    QApplication::beep();

    // Frame and start width; the inner area is white.
    m_frameWidth = frameGeometry().width() - geometry().width();
    m_frameHeight = frameGeometry().height() - geometry().height();
    setFixedSize(initialOuterWidth() - m_frameWidth, height());

    // Room for the text.
    const int needed = m_label1->x() + m_label1->width() + scaled(16);
    if (needed > innerWidth())
        setInnerWidth(needed);
    // Room for the title, so that the title bar shows it whole, as far as
    // the screen allows: beside it the bar holds the box's icon and its
    // close button, some 24 pixels each with their padding.
    const int titleWidth = QFontMetrics(titleBarFont()).horizontalAdvance(windowTitle());
    int titleNeeded = titleWidth + scaled(56);
    if (const QScreen *screen = this->screen())
        titleNeeded = std::min(titleNeeded, screen->availableGeometry().width() - m_frameWidth);
    if (titleNeeded > innerWidth())
        setInnerWidth(titleNeeded);

    // The button bar below text and icon.
    const int barTop = 2 * labelTop() + qMax(iconSize(), m_label1->height());
    m_barTop = barTop;
    m_picture1->setGeometry(0, barTop, innerWidth(), barHeight());
    setFixedSize(innerWidth(), barTop + barHeight());

    // A short text shares its middle with the icon.
    if (m_iconCode != 0 && m_label1->height() < iconSize())
        m_label1->move(m_label1->x(), m_label1->y() + (iconSize() - m_label1->height()) / 2);

    // The buttons.
    createButtons();

    // The focus goes to the default button once the window is shown.
    m_timer1->start();
}

void frmMsg::setNote(const QString &note)
{
    if (note == this->note())
        return;
    // For the scripts that watch a real box grow.
    qCDebug(lcBox).noquote() << "box note:" << QString(note).replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    if (!m_note) {
        m_note = new QLabel(this);
        m_note->setObjectName(QStringLiteral("Note"));
        m_note->setTextFormat(Qt::PlainText);
        m_note->setFont(m_label1->font());
        QPalette palette = m_note->palette();
        palette.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
        m_note->setPalette(palette);
    }
    int width = innerWidth();
    int barTop = m_barTop;
    if (note.isEmpty()) {
        m_note->clear();
        m_note->hide();
    } else {
        m_note->move(labelLeft(), m_barTop - labelTop() / 2);
        setFittingText(m_note, plainLines(note));
        m_note->show();
        width = qMax(width, m_note->x() + m_note->width() + scaled(16));
        barTop = m_note->y() + m_note->height() + labelTop() / 2;
    }
    setSizeKeepingButtons(QSize(width, barTop + barHeight()));
    m_picture1->setGeometry(0, barTop, width, barHeight());
    arrangeButtons();
}

void frmMsg::setSizeKeepingButtons(const QSize &size)
{
    if (!isVisible()) {
        setFixedSize(size);
        return;
    }
    // A shown box grows and shrinks above its buttons and to their left:
    // its lower right corner stays, and with it the buttons, where a click
    // may already be aimed. Only the screen's edge stops that.
    QRect place(QPoint(), size);
    place.moveBottomRight(geometry().bottomRight());
    if (const QScreen *shownOn = screen()) {
        const QRect inside = geometry();
        const QRect frame = frameGeometry();
        const QRect free = shownOn->availableGeometry().adjusted(inside.left() - frame.left(), inside.top() - frame.top(),
                                                                 0, 0);
        place.moveLeft(qMax(place.left(), free.left()));
        place.moveTop(qMax(place.top(), free.top()));
    }
    // One change of place and size, so the window system never shows the
    // buttons anywhere else.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(place);
    setFixedSize(size);
}

QString frmMsg::note() const
{
    return m_note && !m_note->isHidden() ? m_note->text() : QString();
}

void frmMsg::createButtons()
{
    std::array<const ButtonSpec *, 3> specs{};
    switch (m_buttonSet) {
    case msgOKCancel:
        specs = {&cancelButton, &okButton, nullptr};
        m_closeResult = msgResultCancel;
        m_closeRefused = false;
        break;
    case msgAbortRetryIgnore:
        specs = {&ignoreButton, &retryButton, &abortButton};
        m_closeRefused = true;
        break;
    case msgYesNoCancel:
        specs = {&cancelButton, &noButton, &yesButton};
        m_closeResult = msgResultCancel;
        m_closeRefused = false;
        break;
    case msgYesNo:
        specs = {&noButton, &yesButton, nullptr};
        m_closeRefused = true;
        break;
    case msgRetryCancel:
        specs = {&cancelButton, &retryButton, nullptr};
        m_closeResult = msgResultCancel;
        m_closeRefused = false;
        break;
    default:
        specs = {&okButton, nullptr, nullptr};
        m_closeResult = msgResultOK;
        m_closeRefused = false;
        break;
    }
    m_buttonCount = 0;
    for (int i = 0; i < 3; ++i) {
        if (!specs[i])
            break;
        tessellink::VistaButton *button = m_vistaButton1[i];
        button->setCaption(getText(QString::fromLatin1(specs[i]->key), QString::fromUtf8(specs[i]->defaultText)));
        button->resize(scaled(m_buttonSet == msgOKOnly ? 73 : 80), button->height());
        m_buttonResults[i] = specs[i]->result;
        button->show();
        ++m_buttonCount;
    }

    arrangeButtons();
    tessellink::VistaButton *leftmost = m_vistaButton1[m_buttonCount - 1];
    if (leftmost->x() < scaled(40)) {
        const int span = m_vistaButton1[0]->x() + m_vistaButton1[0]->width() - leftmost->x();
        setInnerWidth(span + scaled(50));
        m_picture1->resize(innerWidth(), barHeight());
        arrangeButtons();
    }
}

void frmMsg::arrangeButtons()
{
    tessellink::VistaButton *first = m_vistaButton1[0];
    first->move(m_picture1->width() - first->width() - scaled(10), first->y());
    for (int i = 1; i < m_buttonCount; ++i) {
        tessellink::VistaButton *button = m_vistaButton1[i];
        button->move(m_vistaButton1[i - 1]->x() - button->width() - scaled(8), button->y());
    }
}

void frmMsg::focusDefaultButton()
{
    if (m_buttonCount == 0)
        return;
    int index = m_buttonCount - 1 - m_defaultButtonCode / 256;
    if (index < 0)
        index = m_buttonCount - 1;
    m_vistaButton1[index]->setFocus(Qt::OtherFocusReason);
}

void frmMsg::buttonClicked(int index)
{
    if (m_unloaded)
        return;
    m_closeRefused = false;
    m_result = m_buttonResults[index];
    m_clicked = true;
    unload();
}

void frmMsg::dismiss()
{
    if (m_unloaded)
        return;
    if (m_closeRefused) {
        m_result = m_buttonSet == msgYesNo ? msgResultNo : msgResultAbort;
        m_clicked = true;
    }
    unload();
}

void frmMsg::reject()
{
    close();
}

void frmMsg::closeEvent(QCloseEvent *event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (m_closeRefused) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void frmMsg::keyPressEvent(QKeyEvent *event)
{
    // Escape gives the refusing answer (Cancel, No, Abort, or OK where OK is
    // the only button), also where the close box is refused.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmMsg::buttonKeyDown(int index, int keyCode)
{
    if (m_unloaded || index >= m_buttonCount)
        return;
    // Key codes of the virtual-key table, as the button reports them.
    constexpr int keyEnter = 13;
    constexpr int keyEscape = 27;
    constexpr int keyLeft = 37;
    constexpr int keyRight = 39;
    constexpr int keyJ = 74;
    constexpr int keyN = 78;
    constexpr int keyY = 89;

    switch (keyCode) {
    case keyLeft:
        m_vistaButton1[index + 1 < m_buttonCount ? index + 1 : 0]->setFocus(Qt::OtherFocusReason);
        break;
    case keyRight:
        m_vistaButton1[index > 0 ? index - 1 : m_buttonCount - 1]->setFocus(Qt::OtherFocusReason);
        break;
    case keyEnter:
        // The button does nothing on Enter itself.
        buttonClicked(index);
        break;
    case keyEscape:
        dismiss();
        break;
    case keyY:
    case keyJ:
    case keyN:
        if (m_buttonSet == msgYesNoCancel || m_buttonSet == msgYesNo) {
            const int wanted = keyCode == keyN ? msgResultNo : msgResultYes;
            for (int i = 0; i < m_buttonCount; ++i) {
                if (m_buttonResults[i] == wanted) {
                    buttonClicked(i);
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
}

void frmMsg::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (!m_clicked)
        m_result = m_closeResult;
    setMsgResult(m_result);
    boxClosed();
    done(m_result);
}
