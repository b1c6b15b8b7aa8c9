// How the program's windows fit the desktop they run on.

#include "app/ui/common/windowfit.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/taskbar.h"

#include <tessellink/control.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The font size the forms were laid out for, and the largest form as laid
// out, with room for its frame.
constexpr double layoutPointSize = 9.0;
constexpr int mainFormWidth = 656;
constexpr int mainFormHeight = 480;
// The window manager's borders and title bar around it.
constexpr int frameWidth = 16;
constexpr int frameHeight = 40;
constexpr int largestFormWidth = mainFormWidth + frameWidth;
constexpr int largestFormHeight = mainFormHeight + frameHeight;
// The forms shrink no further than this (their font to 5.4 points).
constexpr double smallestFormScale = 0.6;
// Text at a smaller size is set a little wider for its size than at 9 points
// (its letters keep their whole pixels): a shrunk form's font shrinks this
// much more than the form.
constexpr double shrunkFontMargin = 0.94;

double g_formScale = 0.0;

QSize freeScreenArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

double computeFormScale()
{
    return formScaleFor(tessellink::applicationFontPoints(), freeScreenArea());
}

// Arrow keys, page keys and Home/End open a closed list instead of stepping
// through it; the wheel does nothing on a closed list.
class ConfirmedChoiceFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only keys and the wheel are looked at (the list's own view is made
        // on first use, and making it sends events of its own here).
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel)
            return false;
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || combo->view()->isVisible())
            return false;
        if (event->type() == QEvent::Wheel)
            return true;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            combo->showPopup();
            return true;
        default:
            return false;
        }
    }
};

// Closes its window on an Escape or Enter that reached the window untaken.
class CloseKeysFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            static_cast<QWidget *>(watched)->close();
            return true;
        default:
            return false;
        }
    }
};

// Remembers the control of its window that had the focus last and gives it
// the focus back when the window is enabled again.
class FocusReturn : public QObject
{
public:
    explicit FocusReturn(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && now != m_window && m_window->isAncestorOf(now))
                m_last = now;
        });
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::EnabledChange && m_window->isEnabled() && m_last
            && m_last->isVisibleTo(m_window) && m_last->isEnabled() && !m_window->focusWidget())
            m_last->setFocus(Qt::OtherFocusReason);
        else if (event->type() == QEvent::WindowActivate && !m_window->isEnabled())
            passActivationOn();
        return false;
    }

private:
    // A click on the held window (its title bar, say) makes the window
    // manager give it the keyboard, which it cannot use; the window holding
    // it takes the keyboard instead, so that Escape and Enter still reach it.
    // This is no window manager's fault and has no upstream report: X has
    // no mark for a window its program has switched off, so the window
    // manager gives it the keyboard as it would any other.
    // The holder is the modal dialog, else a window of its own that it
    // serves and that switched it off (the progress window during a run;
    // the window manager activates the main window shown after it when the
    // program starts with a file to verify).
    void passActivationOn()
    {
        QWidget *holder = QApplication::activeModalWidget();
        if (!holder)
            holder = servingWindow();
        if (!holder || holder == m_window || !holder->isVisible())
            return;
        QTimer::singleShot(0, holder, [holder] {
            holder->raise();
            holder->activateWindow();
        });
    }

    QWidget *servingWindow() const
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && windowOwner(top) == m_window)
                return top;
        }
        return nullptr;
    }

    QWidget *m_window;
    QPointer<QWidget> m_last;
};

// Holds every later application font to the forms' scale, once the change
// is through.
class FontHold : public QObject
{
public:
    explicit FontHold(QObject *context)
        : QObject(context)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
            QMetaObject::invokeMethod(this, [] { holdFontToFormScale(); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

QColor textColourOn(const QColor &background)
{
    return background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void fitIntoBorder(QWidget *control, const QWidget *border)
{
    // 15 twips are one pixel at 96 dots per inch.
    constexpr int inset = 1;
    control->setGeometry(inset, inset, border->width() - 2 * inset, border->height() - 2 * inset);
}

void setFixedBackground(QWidget *widget, const QColor &background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, textColourOn(background));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QWidget *windowOwner(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QWindow *parent = handle ? handle->transientParent() : nullptr;
    if (!parent)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == parent)
            return top;
    }
    return nullptr;
}

void ownWindow(QWidget *window, QWidget *owner)
{
    if (!owner) {
        owner = QApplication::activeModalWidget();
        if (!owner || owner == window)
            owner = QApplication::activeWindow();
    }
    QWidget *top = owner ? owner->window() : nullptr;
    // A hidden window (the main window in the tray) cannot hold another one
    // above it: the window then stands on its own.
    if (!top || top == window || !top->isVisible()) {
        if (QWindow *handle = window->windowHandle())
            handle->setTransientParent(nullptr);
        sw::platform::setOnTaskbar(*window, true);
        return;
    }
    window->winId();
    top->winId();
    window->windowHandle()->setTransientParent(top->windowHandle());
    // Reached through its owner, it gets no taskbar button of its own.
    sw::platform::setOnTaskbar(*window, false);

    sw::platform::placeOverOwner(*window, *top);
}

double formScale()
{
    if (g_formScale <= 0)
        resetFormScale(computeFormScale());
    return g_formScale;
}

void resetFormScale(double scale)
{
    g_formScale = scale;
    // Forms shrunk to fit the screen shrink the controls' own fonts too.
    tessellink::followSmallerFonts(scale > 0 && scale < 1.0);
}

double formScaleFor(double points, const QSize &freeArea)
{
    double scale = std::max(points > 0 ? points / layoutPointSize : 1.0, 1.0);
    if (freeArea.isValid() && !freeArea.isEmpty()) {
        scale = std::min({scale, double(freeArea.width()) / largestFormWidth,
                          double(freeArea.height()) / largestFormHeight});
        // A free area smaller than the largest form as laid out (a small
        // screen, a large screen scale) shrinks the forms, and with them the
        // font, down to the smallest scale whose text still reads; the
        // window manager's frame does not shrink with them.
        if (scale < 1.0)
            scale = std::min(double(freeArea.width() - frameWidth) / mainFormWidth,
                             double(freeArea.height() - frameHeight) / mainFormHeight);
    }
    return std::max(scale, smallestFormScale);
}

void fitFormsToScreen()
{
    fitFormsTo(freeScreenArea());
}

void fitFormsTo(const QSize &freeArea)
{
    resetFormScale(formScaleFor(tessellink::applicationFontPoints(), freeArea));
    holdFontToFormScale();
}

void holdFontToFormScale()
{
    const double largest = layoutPointSize * formScale() * (formScale() < 1.0 ? shrunkFontMargin : 1.0);
    if (tessellink::applicationFontPoints() > largest + 1e-9) {
        QFont font = QApplication::font();
        font.setPointSizeF(largest);
        QApplication::setFont(font);
    }
}

void keepFontWithinForms(QObject *context)
{
    new FontHold(context);
}

int scaled(int pixels)
{
    return qRound(pixels * formScale());
}

QRect scaled(const QRect &pixels)
{
    return QRect(scaled(pixels.x()), scaled(pixels.y()), scaled(pixels.width()), scaled(pixels.height()));
}

void returnFocusOnEnable(QWidget *window)
{
    new FocusReturn(window);
}

void closeOnEscapeAndEnter(QWidget *window)
{
    window->installEventFilter(new CloseKeysFilter(window));
}

void actOnConfirmedChoiceOnly(QComboBox *combo)
{
    combo->installEventFilter(new ConfirmedChoiceFilter(combo));
}

QFont titleBarFont()
{
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 4.0 / 3.0);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * 4.0 / 3.0));
    font.setBold(true);
    return font;
}

int titleRoom(int windowWidth)
{
    return std::max(0, windowWidth - 100);
}

QString titleThatFits(const QString &name, const QString &tail, const QString &roomTail, int windowWidth)
{
    const QFontMetrics metrics(titleBarFont());
    const int room = titleRoom(windowWidth);
    if (metrics.horizontalAdvance(name + tail) <= room)
        return name + tail;
    const int tailWidth = std::max(metrics.horizontalAdvance(tail), metrics.horizontalAdvance(roomTail));
    return metrics.elidedText(name, Qt::ElideRight, std::max(0, room - tailWidth)) + tail;
}
