// WinXPCEngine: the theming engine of one widget, its hooks and the combo box's
// flat skin.

#include "controls/themed/winxpcengine.h"

#include "tessellink/colors.h"
#include "tessellink/control.h"
#include "tessellink/gdipainter.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimerEvent>
#include <QTreeView>

#include <cmath>

namespace tessellink {

namespace {

// The leave watch ticks at the shortest interval the platform's window
// timers give.
constexpr int kWatchInterval = 10;

// The combo box frame is drawn grey, and lighter grey when the state passed to DrawComboBox is
// StateDisabled.
constexpr RgbColor kBorder = rgb(160, 160, 160);
constexpr RgbColor kBorderDisabled = rgb(197, 197, 197);

// Message numbers passed to the subclassing service are Qt event types cast to qint32, so the
// message WindowProc receives compares directly with these constants.
constexpr qint32 kPaint = QEvent::Paint;
constexpr qint32 kMouseMove = QEvent::MouseMove;
constexpr qint32 kTimer = QEvent::Timer;
constexpr qint32 kButtonDown = QEvent::MouseButtonPress;
constexpr qint32 kButtonUp = QEvent::MouseButtonRelease;
constexpr qint32 kKeyDown = QEvent::KeyPress;
constexpr qint32 kKeyUp = QEvent::KeyRelease;
constexpr qint32 kSetFocus = QEvent::FocusIn;
constexpr qint32 kKillFocus = QEvent::FocusOut;
constexpr qint32 kEnable = QEvent::EnabledChange;
// The Hide of the combo box's popup container (m_popup) stands for its list closing up.
constexpr qint32 kCloseUp = QEvent::Hide; // of a combo box's list

// A line from (x1, y1) towards (x2, y2), end point left out (vertical or
// horizontal only).
void line(QPainter &painter, int x1, int y1, int x2, int y2, RgbColor colour)
{
    // Only a rightward or downward line is drawn; equal or reversed ends draw nothing. Example:
    // line(p, 5, 1, 5, 4, c) fills x 5, rows 1 to 3.
    if (x1 == x2 && y2 > y1)
        painter.fillRect(QRect(x1, y1, 1, y2 - y1), toQColor(colour));
    else if (y1 == y2 && x2 > x1)
        painter.fillRect(QRect(x1, y1, x2 - x1, 1), toQColor(colour));
}

// One-pixel frame of (x, y, x + width, y + height), right and bottom
// exclusive.
void DrawRect(QPainter &painter, int x, int y, int width, int height, RgbColor colour)
{
    // An empty or negative size draws nothing. Example: DrawRect(p, 0, 0, 4, 3, c) outlines x 0..3
    // and y 0..2.
    if (width <= 0 || height <= 0)
        return;
    const QColor c = toQColor(colour);
    painter.fillRect(QRect(x, y, width, 1), c);
    painter.fillRect(QRect(x, y + height - 1, width, 1), c);
    painter.fillRect(QRect(x, y, 1, height), c);
    painter.fillRect(QRect(x + width - 1, y, 1, height), c);
}

// The cast assumes a mouse event; it is only called for button press and release messages.
bool isLeftButton(QEvent *event)
{
    return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
}

// The cast assumes a mouse event; it is only called for mouse move messages, and the position is
// in the hooked widget's coordinates.
QPoint mousePoint(QEvent *event)
{
    return static_cast<QMouseEvent *>(event)->position().toPoint();
}

} // namespace

cWinXPCEngine::cWinXPCEngine(QObject *parent)
    : ISubclass(parent)
{
}

cWinXPCEngine::~cWinXPCEngine()
{
    // Detaching here gives back subscriptions, the leave-watch timer, mouse tracking, border and
    // palette before the engine goes; DetachWindow does nothing if the engine never attached.
    DetachWindow();
}

// Maps an engine state to a column of the skin strip. Example: StatePressed (3) gives frame 2 and
// StateDisabled (4) gives 3; StateNormal and StateReleased fall to frame 0.
int cWinXPCEngine::skinFrame(qint32 state)
{
    switch (state) {
    case StateHot:
        return 1;
    case StatePressed:
        return 2;
    case StateDisabled:
        return 3;
    default:
        return 0;
    }
}

// The hooked widget defaults to the control itself, but a tree or table hooks its header's
// viewport and a tab widget its QTabBar. Any early return leaves the engine unattached, with
// m_control still set.
void cWinXPCEngine::Attach(QWidget *control)
{
    if (!control)
        return;
    m_control = control;
    QWidget *window = control;
    m_kind = KindNone;
    if (qobject_cast<QComboBox *>(control)) {
        m_kind = KindComboBox;
    } else if (qobject_cast<QPushButton *>(control)) {
        m_kind = KindCommandButton;
    } else if (qobject_cast<QCheckBox *>(control)) {
        m_kind = KindCheckBox;
    } else if (qobject_cast<QRadioButton *>(control)) {
        m_kind = KindOptionButton;
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        // A flat group box returns before m_kind is set, so it stays KindNone.
        if (group->isFlat())
            return; // a frame without a border is left alone
        m_kind = KindFrame;
    } else if (qobject_cast<QTreeView *>(control) || qobject_cast<QTableView *>(control)) {
        // When the IDE subclass flag is set, views are neither flattened nor hooked.
        if (m_ideSubClass)
            return;
        QHeaderView *header = nullptr;
        if (auto *tree = qobject_cast<QTreeView *>(control))
            header = tree->header();
        else
            header = static_cast<QTableView *>(control)->horizontalHeader();
        // Flattening happens before the header is checked, so a view without a header keeps the
        // flat border, but no widget gets hooked.
        FlattenBorder(control);
        m_kind = KindListViewHeader;
        // A null window skips AttachWindow below.
        window = header ? header->viewport() : nullptr;
    } else if (auto *bar = qobject_cast<QProgressBar *>(control)) {
        // A white background and the bar in the palette's highlight, so
        // that the bar still shows.
        m_kind = KindProgressBar;
        // The old palette is kept, and m_changedPalette makes restoreBorder put it back at unload.
        m_oldPalette = bar->palette();
        m_changedPalette = true;
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Base, toQColor(kWhiteRgb));
        palette.setColor(QPalette::Window, toQColor(kWhiteRgb));
        bar->setPalette(palette);
    } else if (qobject_cast<QSlider *>(control)) {
        m_kind = KindSlider;
    } else if (qobject_cast<QStatusBar *>(control)) {
        m_kind = KindStatusBar;
    } else if (qobject_cast<QListView *>(control)) {
        m_kind = KindListBox;
        FlattenBorder(control);
    } else if (qobject_cast<QTabWidget *>(control) || qobject_cast<QTabBar *>(control)) {
        m_kind = KindTabStrip;
        // For a QTabWidget the control stays the widget, so tabStrip() can find it, while the
        // hooked window is its tab bar.
        if (!qobject_cast<QTabBar *>(control))
            window = control->findChild<QTabBar *>();
    } else if (qobject_cast<QLineEdit *>(control) || qobject_cast<QTextEdit *>(control)
               || qobject_cast<QPlainTextEdit *>(control)) {
        m_kind = KindTextBox;
        FlattenBorder(control);
    } else if (control->metaObject() == &QFrame::staticMetaObject) {
        m_kind = KindPictureBox;
        FlattenBorder(control);
    } else {
        // An unrecognised widget is not hooked and leaves m_kind at KindNone.
        return;
    }
    if (window)
        AttachWindow(window);
}

// Only one saved value per kind exists. A line edit keeps its hasFrame flag; any other QFrame
// keeps its shape, which restoreBorder tells from -1 as "nothing saved".
void cWinXPCEngine::FlattenBorder(QWidget *window)
{
    if (auto *edit = qobject_cast<QLineEdit *>(window)) {
        m_oldLineEditFrame = edit->hasFrame();
        edit->setFrame(false);
    } else if (auto *frame = qobject_cast<QFrame *>(window)) {
        m_oldFrameShape = frame->frameShape();
        frame->setFrameShape(QFrame::NoFrame);
    }
}

// Uses m_control, so it must run before DetachWindow clears it.
void cWinXPCEngine::restoreBorder()
{
    if (!m_control)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(m_control.data())) {
        if (m_kind == KindTextBox)
            edit->setFrame(m_oldLineEditFrame);
    } else if (auto *frame = qobject_cast<QFrame *>(m_control.data())) {
        // A frame that was never flattened keeps -1 and is not touched.
        if (m_oldFrameShape >= 0)
            frame->setFrameShape(QFrame::Shape(m_oldFrameShape));
    }
    // Resetting to -1 keeps a second call from reapplying a shape saved earlier.
    m_oldFrameShape = -1;
    if (m_changedPalette) {
        m_control->setPalette(m_oldPalette);
        m_changedPalette = false;
    }
}

// The events to hook depend on the kind. Example: a command button gets paint, focus in and out,
// key down and up, the four mouse and timer messages and enable, 10 entries; a combo box gets
// paint, the four mouse and timer messages and, with a popup, its close-up, 6 entries.
QList<QPair<QWidget *, qint32>> cWinXPCEngine::subscriptions() const
{
    QList<QPair<QWidget *, qint32>> list;
    QWidget *w = m_window;
    const Kind k = m_kind;
    const bool button = k == KindCommandButton;
    const bool keys = button || k == KindCheckBox || k == KindOptionButton;
    const bool mouse = keys || k == KindComboBox || k == KindListViewHeader || k == KindSlider || k == KindTabStrip;
    list.append({w, kPaint});
    if (button) {
        list.append({w, kSetFocus});
        list.append({w, kKillFocus});
    }
    if (keys) {
        list.append({w, kKeyDown});
        list.append({w, kKeyUp});
    }
    if (mouse) {
        list.append({w, kMouseMove});
        list.append({w, kTimer});
        list.append({w, kButtonDown});
        list.append({w, kButtonUp});
    }
    if (keys || k == KindPictureBox)
        list.append({w, kEnable});
    // The pages' side of a tab strip is painted by the widget that holds
    // the tab row, after it painted itself.
    if (QTabWidget *strip = tabStrip())
        list.append({strip, kPaint});
    // m_popup is set in AttachWindow before this list is built, so a combo box's close-up is
    // hooked only when its view has a parent container.
    if (k == KindComboBox && m_popup)
        list.append({m_popup.data(), kCloseUp});
    return list;
}

void cWinXPCEngine::AttachWindow(QWidget *window)
{
    m_window = window;
    // The popup container is found only for a combo box hooked as itself.
    if (auto *combo = qobject_cast<QComboBox *>(window))
        m_popup = combo->view() ? combo->view()->parentWidget() : nullptr;
    // SubscribeMessages undoes its own partial work before rethrowing, so on failure nothing
    // remains hooked and m_attached stays false.
    try {
        SubscribeMessages(true);
    } catch (const Error &) {
        return; // stays unattached and idle
    }
    // Mouse tracking is needed so move events arrive without a button held; the previous setting
    // is saved for DetachWindow.
    m_hadMouseTracking = window->hasMouseTracking();
    window->setMouseTracking(true);
    m_attached = true;
    window->update(); // a widget shown before shows its new look at once
    if (QTabWidget *strip = tabStrip())
        strip->update();
}

// On subscribing, a failure detaches every pair already attached in this call and rethrows, so the
// hooks end up all or none. Unsubscribing goes through the whole list without rollback.
void cWinXPCEngine::SubscribeMessages(bool subscribe)
{
    const auto list = subscriptions();
    QList<QPair<QWidget *, qint32>> done;
    for (const auto &[window, message] : list) {
        // A QPointer cleared by a destroyed widget yields null here and is skipped.
        if (!window)
            continue;
        if (!subscribe) {
            MSubclass::DetachMessage(this, window, message);
            continue;
        }
        try {
            MSubclass::AttachMessage(this, window, message);
            done.append({window, message});
        } catch (...) {
            for (const auto &[w, m] : done)
                MSubclass::DetachMessage(this, w, m);
            throw;
        }
    }
}

void cWinXPCEngine::UnloadEngine()
{
    DetachWindow();
}

// The list is rebuilt from the current m_window, m_popup and m_control, so it must run before any
// of them is cleared; the tab widget is also repainted before m_control goes, since tabStrip()
// depends on it.
void cWinXPCEngine::DetachWindow()
{
    if (!m_attached)
        return;
    SubscribeMessages(false);
    KillTimer();
    if (m_window) {
        m_window->setMouseTracking(m_hadMouseTracking);
        m_window->update();
    }
    if (QTabWidget *strip = tabStrip())
        strip->update();
    restoreBorder();
    m_attached = false;
    // m_window and m_popup stay set, but without m_attached WindowProc ignores them.
    m_control = nullptr;
}

// At most one watch timer runs: a second call while it runs does nothing.
void cWinXPCEngine::SetTimer()
{
    if (m_window && m_timerId == 0)
        m_timerId = m_window->startTimer(kWatchInterval);
}

void cWinXPCEngine::KillTimer()
{
    if (m_window && m_timerId != 0)
        m_window->killTimer(m_timerId);
    // Zero always means stopped, which SetTimer relies on to start a new watch.
    m_timerId = 0;
}

// Only paint messages are answered with emrPreprocess; every other message gets emrPostProcess.
qint32 cWinXPCEngine::MsgResponse() const
{
    return MSubclass::CurrentMessage() == kPaint ? emrPreprocess : emrPostProcess;
}

// Returns 1 only when paintButton drew a command button, otherwise 0.
qint32 cWinXPCEngine::WindowProc(QWidget *window, qint32 message, QEvent *event)
{
    if (!m_attached || !m_window)
        return 0;
    // The tab widget's own paint is hooked for the page area; any other foreign window, or the
    // popup of a non-combo, returns here.
    if (window != m_window && window != m_popup) {
        if (message == kPaint && window && window == tabStrip())
            PaintTabBackground();
        return 0;
    }
    // Only the engine's leave-watch timer is handled; other timer ids on the same widget pass
    // through.
    if (message == kTimer && static_cast<QTimerEvent *>(event)->timerId() != m_timerId)
        return 0; // a timer of the widget's own
    if (m_kind == KindComboBox)
        return comboMessage(message, event);
    return otherMessage(message, event);
}

qint32 cWinXPCEngine::comboMessage(qint32 message, QEvent *event)
{
    QWidget *window = m_window;
    switch (message) {
    case kPaint: {
        // The combo box has painted itself: the skin goes over it.
        QPainter painter(window);
        // A disabled widget is drawn with the disabled skin frame and border whatever hover state
        // was recorded.
        const qint32 state = window->isEnabled() ? m_state : qint32(StateDisabled);
        const auto *combo = qobject_cast<QComboBox *>(window);
        DrawComboBox(painter, window->width(), window->height(), state, combo && combo->isEditable(), m_skin,
                     window->hasFocus());
        break;
    }
    // Entering sets hot and repaints once, then the leave watch takes over; moves while already
    // inside change nothing.
    case kMouseMove:
        if (IsMouseOver(window)) {
            if (!m_mouseIn) {
                m_mouseIn = true;
                m_state = StateHot;
                RefreshCombo();
                SetTimer();
            }
        } else {
            m_state = StatePressed;
        }
        break;
    // While the pointer stays inside, hot is restored unless pressed or the list is open; these
    // ticks do not repaint. After leaving, the watch stops and the box repaints in the normal
    // state.
    case kTimer:
        if (IsMouseOver(window)) {
            m_mouseIn = true;
            if (m_state != StatePressed && !IsDroppedDown())
                m_state = StateHot;
        } else {
            KillTimer();
            m_mouseIn = false;
            m_state = StateNormal;
            RefreshCombo();
        }
        break;
    case kButtonDown:
        if (!isLeftButton(event))
            break;
        m_buttonDown = true;
        m_state = StatePressed;
        window->update();
        break;
    case kButtonUp:
        if (!isLeftButton(event))
            break;
        m_buttonDown = false;
        m_state = StateReleased;
        break;
    // The list closing resets hover as if the pointer had left, so the next move over the box
    // makes it hot again and restarts the watch.
    case kCloseUp:
        m_state = StateNormal;
        m_previousState = StateDisabled;
        m_mouseIn = false;
        RefreshCombo();
        KillTimer();
        break;
    default:
        break;
    }
    return 0;
}

qint32 cWinXPCEngine::otherMessage(qint32 message, QEvent *event)
{
    QWidget *window = m_window;
    switch (message) {
    case kPaint:
        // Only an enabled command button gets its own painting; a disabled one, and every other
        // kind, is left to the style.
        if (m_kind == KindCommandButton && window->isEnabled())
            return paintButton(event);
        break;
    case kMouseMove:
        trackPointer(event);
        break;
    case kTimer:
        watchPointer();
        break;
    case kButtonDown:
        if (!isLeftButton(event))
            break;
        m_buttonDown = true;
        m_state = StatePressed;
        window->update();
        break;
    case kButtonUp:
        if (isLeftButton(event))
            leftButtonReleased();
        break;
    case kKeyDown:
    case kKeyUp:
        keyPressedOrReleased(message == kKeyDown, static_cast<QKeyEvent *>(event));
        break;
    case kSetFocus:
        m_focus = true;
        window->update();
        break;
    case kKillFocus:
        m_focus = false;
        window->update();
        break;
    // Enabling clears any hot or pressed state; disabling sets StateDisabled until the next
    // enable.
    case kEnable:
        m_state = window->isEnabled() ? StateNormal : StateDisabled;
        window->update();
        break;
    default:
        break;
    }
    return 0;
}

// The pointer moved over the widget: buttons light up on entering and go
// back on leaving, a slider's thumb is hot while the pointer is over it,
// a header item or tab under the pointer becomes the hot one; the leave
// watch starts.
void cWinXPCEngine::trackPointer(QEvent *event)
{
    QWidget *window = m_window;
    // Buttons track only the inside/outside change, repainting once per crossing; the watch timer
    // notices a leave that produces no move event.
    const bool buttonLike = m_kind == KindCommandButton || m_kind == KindCheckBox || m_kind == KindOptionButton;
    if (buttonLike) {
        if (IsMouseOver(window)) {
            if (!m_mouseIn) {
                window->update();
                m_mouseIn = true;
                SetTimer();
            }
        } else if (m_mouseIn) {
            window->update();
            m_mouseIn = false;
        }
    } else if (m_kind == KindSlider) {
        // While the button is held the slider's hover state stays as it was, so dragging the thumb
        // off its rectangle does not clear hot.
        if (IsOverSliderThumb() && !m_mouseIn && !m_buttonDown) {
            m_state = StateHot;
            m_mouseIn = true;
        }
        if (!IsOverSliderThumb() && m_mouseIn && !m_buttonDown) {
            m_state = StateNormal;
            m_mouseIn = false;
        }
    } else if (m_kind == KindListViewHeader) {
        // HitHeaderItem is true only when the item under the pointer changed, so the state turns
        // hot and the watch starts on entering a new section, not on every move.
        if (m_state != StatePressed && HitHeaderItem(mousePoint(event))) {
            m_state = StateHot;
            SetTimer();
        }
    } else if (m_kind == KindTabStrip) {
        // The hot tab is updated on every move, and SetTimer is a no-op when the watch is already
        // running.
        HitTab(mousePoint(event));
        SetTimer();
    }
}

// A tick of the leave watch: while the pointer is over the widget it stays
// hot (unless pressed); once it has left, the watch stops and the hot
// state, hot tab and hot header item go back.
void cWinXPCEngine::watchPointer()
{
    QWidget *window = m_window;
    // While inside, a slider is hot only over its thumb; other kinds are hot anywhere over the
    // widget.
    if (IsMouseOver(window)) {
        m_mouseIn = true;
        if (m_state != StatePressed) {
            if (m_kind == KindSlider)
                m_state = IsOverSliderThumb() ? StateHot : StateNormal;
            else
                m_state = StateHot;
        }
        return;
    }
    KillTimer();
    m_mouseIn = false;
    m_state = StateNormal;
    if (m_kind == KindCommandButton)
        window->update();
    // After leaving, the hot tab falls back to the current tab, so hot and previous hot both name
    // the selected tab; the hot header item becomes -1.
    if (auto *tabs = qobject_cast<QTabBar *>(window)) {
        m_hotTab = tabs->currentIndex();
        m_previousHotTab = m_hotTab;
    }
    m_hotHeaderItem = -1;
}

void cWinXPCEngine::leftButtonReleased()
{
    // StateReleased holds until the next move or watch tick, except on a slider, which goes
    // straight back to hot or normal by the thumb's position.
    m_buttonDown = false;
    m_state = StateReleased;
    if (m_kind == KindSlider)
        m_state = IsOverSliderThumb() ? StateHot : StateNormal;
    if (m_kind == KindTabStrip)
        m_window->update();
    m_hotHeaderItem = -1;
}

// A key held down counts as the button held down; Space shows it pressed
// and released.
void cWinXPCEngine::keyPressedOrReleased(bool down, QKeyEvent *key)
{
    // Repeated presses of a held key find m_buttonDown already set and change nothing.
    if (down) {
        if (!m_buttonDown) {
            m_buttonDown = true;
            if (key->key() == Qt::Key_Space)
                m_window->update();
        }
        return;
    }
    if (key->isAutoRepeat())
        return; // a held key repeats only its press
    if (m_buttonDown) {
        m_buttonDown = false;
        if (key->key() == Qt::Key_Space)
            m_window->update();
    }
}

// Draws the button through its style into an offscreen image, swaps every button-face pixel for
// the colour behind the button, then copies the image over the widget. Returning 1 reports the
// paint as handled.
qint32 cWinXPCEngine::paintButton(QEvent *event)
{
    Q_UNUSED(event);
    auto *button = qobject_cast<QPushButton *>(m_window.data());
    if (!button)
        return 0;
    // The button is drawn once more by its style into a buffer of the
    // device's pixels; its pixels in the button-face colour then let what
    // lies behind the button show.
    QPainter painter(button);
    // The device transform's scale gives the buffer real device pixels. Example: an 80x24 button
    // at scale 2 gets a 160x48 image with ratio 2, so it draws at 80x24 logical size.
    const qreal scale = painter.deviceTransform().m11();
    QImage source(button->size() * scale, QImage::Format_RGB32);
    source.setDevicePixelRatio(scale);
    // The background comes from the parent's background role, or from the button itself when it
    // has no parent.
    const QWidget *behind = button->parentWidget() ? button->parentWidget() : button;
    const QRgb background = behind->palette().color(behind->backgroundRole()).rgb();
    source.fill(background);
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.features = QStyleOptionButton::None;
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (button->menu())
            option.features |= QStyleOptionButton::HasMenu;
        if (button->autoDefault() || button->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (button->isDown())
            option.state |= QStyle::State_Sunken;
        if (button->isChecked())
            option.state |= QStyle::State_On;
        if (!button->isFlat() && !button->isDown())
            option.state |= QStyle::State_Raised;
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QPainter buffer(&source);
        button->style()->drawControl(QStyle::CE_PushButton, &option, &buffer, button);
    }
    // Comparison ignores the alpha byte; Format_RGB32 lets each row be read as QRgb values.
    const QRgb face = toQRgb(sysColor(ColorBtnFace));
    for (int y = 0; y < source.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == (face & 0xFFFFFF))
                row[x] = background;
        }
    }
    painter.drawImage(0, 0, source);
    return 1;
}

void cWinXPCEngine::RefreshCombo()
{
    if (m_window && m_kind == KindComboBox)
        m_window->update();
}

bool cWinXPCEngine::IsDroppedDown() const
{
    // The list counts as dropped down while the combo box's view is visible.
    const auto *combo = qobject_cast<QComboBox *>(m_window.data());
    return combo && combo->view() && combo->view()->isVisible();
}

bool cWinXPCEngine::IsOverSliderThumb() const
{
    const auto *slider = qobject_cast<QSlider *>(m_window.data());
    if (!slider)
        return false;
    // The option is filled from the slider's properties so the style computes the same handle
    // rectangle it paints.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // A horizontal slider is upside down when inverted appearance and right-to-left direction
    // differ; a vertical one is upside down unless inverted.
    option.upsideDown = (slider->orientation() == Qt::Horizontal)
                            ? (slider->invertedAppearance() != (option.direction == Qt::RightToLeft))
                            : !slider->invertedAppearance();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    return thumb.contains(slider->mapFromGlobal(QCursor::pos()));
}

bool cWinXPCEngine::HitHeaderItem(const QPoint &point)
{
    // The hooked window is the header's viewport, so the header is its parent; any other window
    // gives false.
    auto *header = qobject_cast<QHeaderView *>(m_window ? m_window->parentWidget() : nullptr);
    if (!header)
        return false;
    // logicalIndexAt gives -1 outside any section, which empties the rectangle and makes -1 the
    // hot item.
    const int item = header->logicalIndexAt(point);
    if (item >= 0) {
        const int start = header->sectionViewportPosition(item);
        const int size = header->sectionSize(item);
        m_headerItemRect = header->orientation() == Qt::Horizontal ? QRect(start, 0, size, m_window->height())
                                                                   : QRect(0, start, m_window->width(), size);
    } else {
        m_headerItemRect = QRect();
    }
    // The rectangle is updated on every call, but true is returned only when the hot item changes.
    // Example: two moves inside section 2 give true, then false.
    if (item == m_hotHeaderItem)
        return false;
    m_hotHeaderItem = item;
    return true;
}

bool cWinXPCEngine::HitTab(const QPoint &point)
{
    auto *tabs = qobject_cast<QTabBar *>(m_window.data());
    if (!tabs)
        return false;
    // tabAt gives -1 away from any tab; the old hot tab moves to m_previousHotTab only when the
    // index changes.
    const int index = tabs->tabAt(point);
    if (index == m_hotTab)
        return false;
    m_previousHotTab = m_hotTab;
    m_hotTab = index;
    return true;
}

QTabWidget *cWinXPCEngine::tabStrip() const
{
    // Non-null only for a QTabWidget control, never for a bare QTabBar.
    return m_kind == KindTabStrip ? qobject_cast<QTabWidget *>(m_control.data()) : nullptr;
}

int cWinXPCEngine::tabBackgroundTop(double distance, qint32 scaleMode)
{
    // The sign of the distance is dropped, so a negative measure gives the same row as a positive
    // one.
    const double d = std::abs(distance);
    switch (scaleMode) {
    case 1:
        return roundHalfEven(twipsToPixelsY(d));
    case 2:
        // Points to pixels at 100/75. Example: 18 points gives 18 * 100 / 75 = 24.
        return roundHalfEven(d * 100 / 75);
    case 3:
        return roundHalfEven(d);
    default:
        return 0;
    }
}

// The client area below the tab row becomes white. The distance from the
// strip's top to its pages is taken in the host form's unit, as a form
// measuring in twips or points gives it.
void cWinXPCEngine::PaintTabBackground()
{
    QTabWidget *strip = tabStrip();
    if (!strip)
        return;
    // Tabs along another edge leave the whole client area to the pages.
    const QTabBar *bar = strip->tabBar();
    const bool rowOnTop = strip->tabPosition() == QTabWidget::North && bar && !bar->isHidden();
    // The row's bottom pixel plus one is the first row of the page area. Example: a bar ending at
    // row 20 gives 21.
    const int pixels = rowOnTop ? bar->geometry().bottom() + 1 : 0;
    double distance = pixels;
    // Pixels go to the host's unit and back through tabBackgroundTop. Example: 21 pixels in mode 2
    // are 15.75 points, which return as 21; in any mode besides 1 to 3 the top is 0, filling the
    // whole strip rectangle.
    if (m_activeScaleMode == 1)
        distance = pixelsToTwipsY(pixels);
    else if (m_activeScaleMode == 2)
        distance = pixels * 75.0 / 100;
    QRect area = strip->rect();
    area.setTop(tabBackgroundTop(distance, m_activeScaleMode));
    QPainter painter(strip);
    painter.fillRect(area, toQColor(kWhiteRgb));
}

void cWinXPCEngine::DrawComboBox(QPainter &painter, int width, int height, qint32 state, bool editable,
                                 const QImage *skin, bool focused)
{
    const int w = width;
    const int h = height;
    // The white column left of the button; an editable combo box keeps its
    // edit field where the style put it, so only the top of the column.
    if (!editable) {
        // Rows 1 to h-3 of columns w-19 and w-18 turn white for a non-editable box.
        line(painter, w - 19, 1, w - 19, h - 2, kWhiteRgb);
        line(painter, w - 18, 1, w - 18, h - 2, kWhiteRgb);
    }
    // Rows 1 and 2 of the same columns are whitened in every case.
    line(painter, w - 19, 1, w - 19, 3, kWhiteRgb);
    line(painter, w - 18, 1, w - 18, 3, kWhiteRgb);
    // Order matters: the first white rect reaches the right and bottom edges, then the border
    // overwrites those edges, then the second white rect clears the inner ring. Example: w 100, h
    // 21 gives the border at x 0..99, y 0..20 and white at x 1..98, y 1..19.
    const RgbColor border = state == StateDisabled ? kBorderDisabled : kBorder;
    DrawRect(painter, 1, 1, w - 1, h - 1, kWhiteRgb);
    DrawRect(painter, 0, 0, w, h, border);
    DrawRect(painter, 1, 1, w - 2, h - 2, kWhiteRgb);
    if (skin && !skin->isNull())
        painter.drawImage(QPoint(w - 17, 2), *skin, QRect(skinFrame(state) * 15, 0, 15, 17));
    // The skin covers the style's own focus mark: a list without an edit
    // field (whose caret shows the focus) gets a dotted frame round its
    // text, inverted so that it shows on a light and on a dark field.
    if (focused && !editable && w > 26 && h > 8)
        DrawFocusRect(painter, GdiRect{3, 3, w - 21, h - 3});
}

} // namespace tessellink
