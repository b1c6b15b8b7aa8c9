// Noticlet: the tray icon, its pictures, tool tip and clicks, and its popup
// message.

#include "tessellink/noticlet.h"

#include "tessellink/classfactory.h"
#include "tessellink/units.h"

#include "platform/ui/tray.h"
#include "controls/themed/windowhandle.h"
#include "controls/themed/sharednames.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <functional>

namespace tessellink {

using sw::platform::TrayBackend;

namespace {
// Each of these keys names a property as it is written to and read from the property bag;
// staticClassInfo lists the same keys, and readProperties and writeProperties use them.
const char kBalloonTimeOut[] = "BalloonTimeOut";
const char kAnimationDelay[] = "AnimationDelay";
const char kMessageStyle[] = "MessageStyle";
const char kMessageAutoHideDelay[] = "MessageAutoHideDelay";
const char kMessageFadeSpeed[] = "MessageFadeSpeed";
const char kMessageTransparency[] = "MessageTransparency";
const char kMessagePosition[] = "MessagePosition";
const char kMessagePositionX[] = "MessagePositionX";
const char kMessagePositionY[] = "MessagePositionY";
const char kMessageTextHover[] = "MessageTextHover";
const char kMessageCloseButton[] = "MessageCloseButton";

// transparentCopy skips any source pixel of exactly this colour. closeGlyph and messageImages fill
// their background with it so that only the drawn shapes are copied.
constexpr RgbColor kGreenKey = rgb(0, 255, 0);
constexpr RgbColor kNavy = 0x800000;
// popupMousePress starts a drag only when the press is above this row. closeArea also uses it as
// the top of the close button.
constexpr int kStripHeight = 14; // the top strip that drags the popup (210 twips)
// closeArea, closeGlyph, DrawCloseButton and the copy in PaintMessage all take this one size, so
// the glyph, the button widget and its picture line up.
constexpr int kCloseSize = 15; // the close glyph and button
// Used both as the width of a cell in the image strip and as its height: cell n starts at x = n *
// 32.
constexpr int kImageSize = 32;

// Palette entries 0..4 by style, as RGB values 0x00BBGGRR.
constexpr RgbColor kStyles[4][5] = {
    {0xF7DFCB, 0xDFA57A, 0x800000, 0xEDA170, 0x993F11},
    {0xCAE2E1, 0x91C2B6, 0x5E8D75, 0x9FCEC2, 0x5E8D75},
    {0xFAF2F3, 0xE5D6D7, 0x947C7C, 0xDDCDCD, 0xBEA4A6},
    {0xFFEFE3, 0xFFD3B1, 0xCF9365, 0xFFDBC0, 0xCF9365},
};
// LoadPalette always copies these four into palette entries 5..8. DrawCloseButton uses 5..6 for
// its normal gradient and 7..8 for its pressed one.
constexpr RgbColor kCloseColours[4] = {0xCFF6FF, 0x94D2FF, 0x4E91FE, 0x8ED3FF};

// A filled box with both corners included.
void fillBoth(GdiPainter &dc, int x1, int y1, int x2, int y2, RgbColor colour)
{
    // The GdiRect's right and bottom are one past the last pixel, as in fillRect{0, 0, W, H} for a
    // whole W x H picture, hence the +1. For example, fillBoth(dc, 3, 6, 4, 7, c) fills the 2 x 2
    // square at x 3..4, y 6..7. Swapped corners are put in order first.
    dc.fillRect(GdiRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1}, colour);
}

// Copies `source` (the part at sx, sy of w x h) to x, y, leaving out the
// pixels of the transparent colour, pure green.
void transparentCopy(QImage &target, int x, int y, const QImage &source, int sx, int sy, int w, int h)
{
    // The key is compared with full alpha, and each source pixel gets alpha 0xFF below, so the
    // alpha byte of an RGB32 pixel never stops a match.
    const QRgb key = toQRgb(kGreenKey);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const int fx = sx + col;
            const int fy = sy + row;
            const int tx = x + col;
            const int ty = y + row;
            // Pixels that fall outside the source or the target are skipped one by one. A copy may
            // therefore start at a negative place, as DrawCloseButton's copy at x = -1 does, and
            // its off-edge column is simply dropped.
            if (fx < 0 || fy < 0 || fx >= source.width() || fy >= source.height())
                continue;
            if (tx < 0 || ty < 0 || tx >= target.width() || ty >= target.height())
                continue;
            // Every pixel that is not the key is written with full alpha; there is no blending, so
            // the copy is all or nothing per pixel.
            const QRgb pixel = source.pixel(fx, fy) | 0xFF000000u;
            if (pixel != key)
                target.setPixel(tx, ty, pixel);
        }
    }
}

// The close glyph: a small dark "x" on the transparent colour.
const QImage &closeGlyph()
{
    // Built once on first use and kept for the life of the program; each call returns the same
    // image.
    static const QImage glyph = [] {
        QImage image(kCloseSize, kCloseSize, QImage::Format_RGB32);
        image.fill(toQRgb(kGreenKey));
        const QRgb dark = qRgb(0x40, 0x40, 0x40);
        // Each i sets two pixels on each diagonal, so both strokes of the "x" are two pixels wide.
        // With i from 0 to 6 they run from row 4 to row 10.
        for (int i = 0; i < 7; ++i) {
            image.setPixel(4 + i, 4 + i, dark);
            image.setPixel(5 + i, 4 + i, dark);
            image.setPixel(10 - i, 4 + i, dark);
            image.setPixel(11 - i, 4 + i, dark);
        }
        return image;
    }();
    return glyph;
}

// The six message images side by side, 32 x 32 pixels each, in the order
// of enMsgImage 1..6, on the transparent colour.
const QImage &messageImages()
{
    // Built once, on first use, as a 192 x 32 strip of six cells; PaintMessage picks cell image -
    // 1.
    static const QImage strip = [] {
        QImage image(6 * kImageSize, kImageSize, QImage::Format_RGB32);
        image.fill(toQRgb(kGreenKey));
        QPainter p(&image);
        // Smoothed edges would blend with the pure green behind them into colours that differ from
        // the key. transparentCopy would then copy them as a green fringe, so every shape is drawn
        // with hard edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        // Draws a filled circle with a darker outline, inset 2 pixels in cell `cell`, as the
        // background for glyphs 2, 3 and 5.
        const auto disc = [&](int cell, const QColor &fill) {
            p.setPen(fill.darker(130));
            p.setBrush(fill);
            p.drawEllipse(cell * kImageSize + 2, 2, 27, 27);
        };
        // Centres `text` in the whole cell, one pixel lower than the cell's top.
        const auto letter = [&](int cell, const QString &text, const QColor &colour) {
            p.setPen(colour);
            p.drawText(QRect(cell * kImageSize, 1, kImageSize, kImageSize), Qt::AlignCenter, text);
        };
        // 1: a golden bell with rays.
        {
            const int x = 0;
            p.setPen(QColor(0x9A, 0x6B, 0x00));
            p.setBrush(QColor(0xF0, 0xC0, 0x20));
            p.drawPolygon(QPolygon({QPoint(x + 16, 5), QPoint(x + 22, 9), QPoint(x + 23, 20), QPoint(x + 26, 24),
                                    QPoint(x + 6, 24), QPoint(x + 9, 20), QPoint(x + 10, 9)}));
            p.drawEllipse(x + 13, 24, 6, 4);
            p.setPen(QColor(0xF0, 0xA0, 0x00));
            p.drawLine(x + 3, 8, x + 6, 11);
            p.drawLine(x + 29, 8, x + 26, 11);
            p.drawLine(x + 1, 16, x + 5, 16);
            p.drawLine(x + 27, 16, x + 31, 16);
        }
        // 2: a white cross on a red disc.
        disc(1, QColor(0xD0, 0x20, 0x20));
        // Twelve 2 x 2 squares along each diagonal make the two strokes of the cross inside cell
        // 1.
        for (int i = 0; i < 12; ++i) {
            p.fillRect(QRect(kImageSize + 10 + i, 10 + i, 2, 2), Qt::white);
            p.fillRect(QRect(kImageSize + 20 - i, 10 + i, 2, 2), Qt::white);
        }
        // 3: a white "i" on a blue disc.
        disc(2, QColor(0x20, 0x60, 0xD0));
        p.fillRect(QRect(2 * kImageSize + 14, 7, 4, 4), Qt::white);
        p.fillRect(QRect(2 * kImageSize + 14, 13, 4, 12), Qt::white);
        // 4: a black "!" on a yellow triangle.
        p.setPen(QColor(0x80, 0x60, 0x00));
        p.setBrush(QColor(0xFF, 0xD8, 0x20));
        p.drawPolygon(QPolygon(
            {QPoint(3 * kImageSize + 16, 2), QPoint(3 * kImageSize + 30, 28), QPoint(3 * kImageSize + 2, 28)}));
        p.fillRect(QRect(3 * kImageSize + 15, 9, 3, 11), Qt::black);
        p.fillRect(QRect(3 * kImageSize + 15, 22, 3, 3), Qt::black);
        // 5: a white "?" on a blue disc.
        disc(4, QColor(0x20, 0x60, 0xD0));
        letter(4, QStringLiteral("?"), Qt::white);
        // 6: an open envelope.
        {
            const int x = 5 * kImageSize;
            p.setPen(QColor(0x60, 0x60, 0x60));
            p.setBrush(QColor(0xF8, 0xF4, 0xE8));
            p.drawPolygon(QPolygon({QPoint(x + 3, 13), QPoint(x + 16, 4), QPoint(x + 29, 13)}));
            p.drawRect(x + 3, 13, 26, 15);
            p.drawLine(x + 3, 13, x + 16, 22);
            p.drawLine(x + 29, 13, x + 16, 22);
        }
        return image;
    }();
    return strip;
}

// Splits on CRLF only. A lone line feed stays inside its piece, and lineHeight and lineWidth then
// treat it as a break within that line. An empty text gives one empty piece.
QStringList crlfLines(const QString &text)
{
    return text.split(QStringLiteral("\r\n"));
}
} // namespace

// ---- the popup's windows ----

// The popup: a frameless topmost tool window that shows its picture. It has
// no taskbar button and never takes the focus: the window manager leaves it
// alone (on X11 it is not listed in the taskbar and not activated), and it
// places itself beside the tray.
class NoticletPopup : public QWidget
{
public:
    // The popup has no Qt parent, so it is a window of its own and nothing deletes it with the
    // control; ~Noticlet deletes it.
    explicit NoticletPopup(Noticlet *owner)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint
                               | Qt::X11BypassWindowManagerHint)
        , m_owner(owner)
    {
        // With tracking on, moves without a button pressed reach mouseMoveEvent. The hover overlay
        // and the close button rely on this.
        setMouseTracking(true);
        // The popup is shown without taking the activation, and so the focus, away from the window
        // that has it.
        setAttribute(Qt::WA_ShowWithoutActivating);
        // paintEvent covers every exposed pixel from the picture, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("Noticlet"));
    }

protected:
    // Only blits the picture that PaintMessage built; nothing is laid out while painting.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        drawExposed(p, event->region(), m_owner->m_picture);
    }
    // The local position is used for hit tests, and the global one for dragging the whole window.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->popupMouseMove(event->position().toPoint(), event->globalPosition().toPoint());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->popupMousePress(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->popupMouseRelease(event->position().toPoint());
    }

private:
    // Not owned: the Noticlet creates this window and deletes it.
    Noticlet *m_owner;
};

// The close button over the close glyph.
class NoticletCloseButton : public QWidget
{
public:
    // A child of the popup, placed over the glyph by popupMouseMove and hidden until then.
    NoticletCloseButton(Noticlet *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

protected:
    // Draws the picture that DrawCloseButton keeps up to date for the normal and pressed looks.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        drawExposed(p, event->region(), m_owner->m_closePicture);
    }
    // Accepting the press makes this widget the mouse grabber. Its move and release events then
    // keep coming even after the pointer leaves it.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->closeButtonPress();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->closeButtonRelease(event->position().toPoint());
    }
    // While the button is held, closeButtonMove hides or shows the button as the pointer leaves or
    // re-enters it.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->closeButtonMove(event->position().toPoint());
    }

private:
    Noticlet *m_owner;
};

// The overlay laid over the text under the pointer: the same text, plain,
// underlined like a link, with a hand pointer. Pointer moves pass through
// to the popup; a click on it is a click on the text.
class NoticletHoverLabel : public QWidget
{
public:
    // Mouse tracking stays off here. Moves without a button are therefore passed up to the popup,
    // which tracks the pointer and hit-tests the text under it.
    NoticletHoverLabel(Noticlet *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setCursor(Qt::PointingHandCursor);
        hide();
    }
    // CRLF becomes a plain line feed, because drawText breaks lines at line feeds. The font is the
    // title or message font chosen by popupFont.
    void setText(const QString &text, const QFont &font)
    {
        m_text = text;
        m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setFont(font);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont underlined = font();
        underlined.setUnderline(true);
        p.setFont(underlined);
        // The text is drawn in palette entry 2, the same colour PaintMessage fills behind the
        // gradients.
        p.setPen(toQColor(m_owner->m_palette[2]));
        // With TextDontClip, text wider than the label still shows; popupMouseMove makes the label
        // 16 pixels wider than the text rectangle.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m_text);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        // Remembered so that a release counts as a click only if the press also landed here.
        m_pressed = true;
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // A press here and a release outside is not a click.
        const bool clicked = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (clicked)
            m_owner->overlayClicked();
    }

private:
    Noticlet *m_owner;
    QString m_text;
    bool m_pressed = false;
};

// ---- the control ----

const ClassInfo &Noticlet::staticClassInfo()
{
    // Built once. The first list names the methods and properties by dispatch id, the second the
    // events, and the third the keys that are kept in the property bag.
    static const ClassInfo info{
        "Noticlet",
        QUuid(QStringLiteral("{459D65C6-03B9-4C62-8C2C-0C83155661C6}")),
        QUuid(QStringLiteral("{819AEBBB-FD6F-414C-B683-FF1E63EC0443}")),
        QUuid(QStringLiteral("{AEA2A116-D8FF-465D-B5EC-C42DF2EDFA8F}")),
        0x20191,
        {
            {DISPID_ToolTips, "ToolTips"},
            {DISPID_MessagePosition, "MessagePosition"},
            {DISPID_BalloonTimeOut, "BalloonTimeOut"},
            {DISPID_MessageTextHover, "MessageTextHover"},
            {DISPID_AnimateState, "AnimateState"},
            {DISPID_CloseMessage, "CloseMessage", MemberKind::Method},
            {DISPID_MessageAutoHideDelay, "MessageAutoHideDelay"},
            {DISPID_hWnd, "hWnd", MemberKind::Method},
            {DISPID_AnimationDelay, "AnimationDelay"},
            {DISPID_Animate, "Animate", MemberKind::Method},
            {DISPID_MessageTransparency, "MessageTransparency"},
            {DISPID_Show, "Show", MemberKind::Method},
            {DISPID_ChangeIcon, "ChangeIcon", MemberKind::Method},
            {DISPID_IsDisplayed, "IsDisplayed"},
            {DISPID_changeToolTip, "changeToolTip", MemberKind::Method},
            {DISPID_StopAnimation, "StopAnimation", MemberKind::Method},
            {DISPID_ShowBalloon, "ShowBalloon", MemberKind::Method},
            {DISPID_HideBalloon, "HideBalloon", MemberKind::Method},
            {DISPID_BalloonState, "BalloonState"},
            {DISPID_HideIcon, "HideIcon", MemberKind::Method},
            {DISPID_MessageCloseButton, "MessageCloseButton"},
            {DISPID_MessagePositionX, "MessagePositionX"},
            {DISPID_MessagePositionY, "MessagePositionY"},
            {DISPID_ShowMessage, "ShowMessage", MemberKind::Method},
            {DISPID_MessageStyle, "MessageStyle"},
            {DISPID_MessageFadeSpeed, "MessageFadeSpeed"},
            {DISPID_ShowInfo, "ShowInfo", MemberKind::Method},
        },
        {
            {DISPID_MessageTextClick, "MessageTextClick"},
            {DISPID_MessageCloseButtonClick, "MessageCloseButtonClick"},
            {DISPID_MessageBoxClick, "MessageBoxClick"},
            {DISPID_MessageBoxHide, "MessageBoxHide"},
            {DISPID_BalloonHide, "BalloonHide"},
            {DISPID_BalloonClick, "BalloonClick"},
            {DISPID_BalloonShow, "BalloonShow"},
            {DISPID_Click, "Click"},
            {DISPID_MouseMove, "MouseMove"},
            {DISPID_DblClick, "DblClick"},
            {DISPID_AnimationStarted, "AnimationStarted"},
            {DISPID_AnimationStopped, "AnimationStopped"},
        },
        {kBalloonTimeOut, kAnimationDelay, kMessageStyle, kMessageAutoHideDelay, kMessageFadeSpeed,
         kMessageTransparency, kMessagePosition, kMessagePositionX, kMessagePositionY, kMessageTextHover,
         kMessageCloseButton},
    };
    return info;
}

// m_popup is created before m_selector and m_label, which are made its children; the members must
// be initialised in this order for that to hold.
Noticlet::Noticlet(QWidget *parent)
    : Control(parent)
    , m_tray(TrayBackend::create())
    , m_timer1(new ControlTimer(this))
    , m_timer2(new ControlTimer(this))
    , m_timer3(new ControlTimer(this))
    , m_timer4(new ControlTimer(this))
    , m_timer5(new ControlTimer(this))
    , m_timer6(new ControlTimer(this))
    , m_popup(new NoticletPopup(this))
    , m_selector(new NoticletCloseButton(this, m_popup))
    , m_label(new NoticletHoverLabel(this, m_popup))
    , m_hWnd(nextWindowHandle())
{
    // Never seen on the host: a fixed size, hidden.
    setFixedSize(33, 32);
    // Hidden again in resizeEvent, so no resize by the host ever shows the control.
    hide();

    // Each timer starts disabled, with the name the host sees and a starting interval.
    // initProperties or readProperties later replace the intervals of timers 1 to 4.
    const struct
    {
        ControlTimer *timer;
        const char *name;
        int interval;
    } timers[] = {{m_timer1, "Timer1", 0}, {m_timer2, "Timer2", 100}, {m_timer3, "Timer3", 30},
                  {m_timer4, "Timer4", 0}, {m_timer5, "Timer5", 10},  {m_timer6, "Timer6", 500}};
    for (const auto &t : timers) {
        t.timer->setEnabled(false);
        t.timer->setObjectName(QLatin1String(t.name));
        t.timer->setInterval(t.interval);
    }
    // Timer 1 ends a balloon, timer 2 steps the animation, timer 3 steps a fade, timer 4 starts
    // the auto-hide fade, timer 5 watches for the pointer leaving the popup, and timer 6 hides the
    // popup after a fade-out.
    connect(m_timer1, &ControlTimer::tick, this, &Noticlet::HideBalloon);
    connect(m_timer2, &ControlTimer::tick, this, &Noticlet::animationTick);
    connect(m_timer3, &ControlTimer::tick, this, &Noticlet::fadeStep);
    connect(m_timer4, &ControlTimer::tick, this, &Noticlet::autoHide);
    connect(m_timer5, &ControlTimer::tick, this, &Noticlet::leavePoll);
    connect(m_timer6, &ControlTimer::tick, this, &Noticlet::hideAfterFade);

    // The tray's activation kind is mapped to the Click and DblClick events with a button number
    // by trayActivated.
    connect(m_tray.get(), &TrayBackend::activated, this, [this](TrayBackend::Activation how) { trayActivated(how); });
    connect(m_tray.get(), &TrayBackend::messageClicked, this, &Noticlet::BalloonClick);
}

Noticlet::~Noticlet()
{
    // Both timers are stopped before HideIcon. HideIcon may still emit BalloonHide, and the popup
    // is deleted last because the close button and the overlay are its children and go with it.
    m_animImages.clear();
    m_timer2->setEnabled(false);
    m_timer1->setEnabled(false);
    HideIcon();
    delete m_popup;
}

void Noticlet::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // Whatever size the host gives, the control stays hidden.
    hide();
}

// ---- properties ----

void Noticlet::setTimerInterval(ControlTimer *timer, qint32 milliseconds)
{
    // Any value outside 0..65535 throws, and the timer keeps its interval. For example, -1 and
    // 70000 are both refused.
    if (milliseconds < 0 || milliseconds > 65535)
        throw tessellink::Error(ErrInvalidPropertyValue, QStringLiteral("timer interval outside 0..65535"));
    timer->setInterval(milliseconds);
}

void Noticlet::setBalloonTimeOut(qint16 milliseconds)
{
    // m_balloonTimeOut is kept apart from timer 1's interval because ShowBalloon also passes it to
    // the tray as the time the balloon shows.
    m_balloonTimeOut = milliseconds;
    setTimerInterval(m_timer1, milliseconds);
}

void Noticlet::setMessageAutoHideDelay(qint32 milliseconds)
{
    setTimerInterval(m_timer4, milliseconds);
}

void Noticlet::setAnimationDelay(qint16 milliseconds)
{
    setTimerInterval(m_timer2, milliseconds);
}

void Noticlet::setMessageStyle(qint32 style)
{
    m_messageStyle = style;
    // The palette is reloaded so that the next PaintMessage uses the new style's colours.
    LoadPalette();
}

void Noticlet::setMessageFadeSpeed(qint32 milliseconds)
{
    setTimerInterval(m_timer3, milliseconds);
}

void Noticlet::ShowInfo()
{
    // 64 is passed through to messageBox as its style argument.
    messageBox(QStringLiteral("Noticlet: tray icon with popup messages\r\nTessellink control library"), 64,
               QStringLiteral("Noticlet"));
}

// ---- property bag ----

void Noticlet::initProperties()
{
    // Defaults for a new control: a 3-second auto-hide, a 30 ms fade step, opacity 240 of 255, the
    // bottom-right corner, and both hover text and the close button on.
    m_timer4->setInterval(3000);
    m_timer3->setInterval(30);
    m_messageTransparency = 240;
    m_messagePosition = BottomRight;
    m_messageTextHover = true;
    m_messageCloseButton = true;
    LoadPalette();
}

void Noticlet::readProperties(const PropertyBag &bag)
{
    // A value that cannot be taken leaves the one the control has.
    const auto interval = [&](const char *key, int defaultValue, const std::function<void(int)> &set) {
        // Only the interval setters can throw. An out-of-range value in the bag leaves the
        // interval the timer already has, and the remaining keys are still read.
        try {
            set(bag.read<qint32>(QLatin1String(key), defaultValue));
        } catch (const tessellink::Error &) {
        }
    };
    interval(kBalloonTimeOut, 1000, [this](int v) { setBalloonTimeOut(qint16(v)); });
    interval(kAnimationDelay, 100, [this](int v) { setTimerInterval(m_timer2, v); });
    interval(kMessageAutoHideDelay, 3000, [this](int v) { setTimerInterval(m_timer4, v); });
    interval(kMessageFadeSpeed, 30, [this](int v) { setTimerInterval(m_timer3, v); });
    // These values are taken as read, without a range check. A style outside 0..3 leaves palette
    // entries 0..4 as they were when LoadPalette runs.
    m_messageStyle = bag.read<qint32>(QLatin1String(kMessageStyle), 0);
    m_messageTransparency = bag.read<quint8>(QLatin1String(kMessageTransparency), 240);
    m_messagePosition = bag.read<qint32>(QLatin1String(kMessagePosition), BottomRight);
    m_messagePositionX = bag.read<qint16>(QLatin1String(kMessagePositionX), 0);
    m_messagePositionY = bag.read<qint16>(QLatin1String(kMessagePositionY), 0);
    m_messageTextHover = bag.read<bool>(QLatin1String(kMessageTextHover), true);
    m_messageCloseButton = bag.read<bool>(QLatin1String(kMessageCloseButton), true);
    LoadPalette();
}

void Noticlet::writeProperties(PropertyBag &bag) const
{
    // Each value is written with the same default that readProperties uses for it. The intervals
    // are read back from the timers themselves.
    bag.write<qint16>(QLatin1String(kBalloonTimeOut), m_balloonTimeOut, 1000);
    bag.write<qint32>(QLatin1String(kAnimationDelay), m_timer2->interval(), 100);
    bag.write<qint32>(QLatin1String(kMessageStyle), m_messageStyle, 0);
    bag.write<qint32>(QLatin1String(kMessageAutoHideDelay), m_timer4->interval(), 3000);
    bag.write<qint32>(QLatin1String(kMessageFadeSpeed), m_timer3->interval(), 30);
    bag.write<quint8>(QLatin1String(kMessageTransparency), m_messageTransparency, 240);
    bag.write<qint32>(QLatin1String(kMessagePosition), m_messagePosition, BottomRight);
    bag.write<qint16>(QLatin1String(kMessagePositionX), m_messagePositionX, 0);
    bag.write<qint16>(QLatin1String(kMessagePositionY), m_messagePositionY, 0);
    bag.write<bool>(QLatin1String(kMessageTextHover), m_messageTextHover, true);
    bag.write<bool>(QLatin1String(kMessageCloseButton), m_messageCloseButton, true);
}

// ---- the icon ----

void Noticlet::trayActivated(int how)
{
    // Left clicks report button 0 and the context click button 1. Any other activation kind raises
    // no event.
    qint16 button = 0;
    switch (how) {
    case TrayBackend::Click:
        button = 0;
        emit Click(button);
        break;
    case TrayBackend::Context:
        button = 1;
        emit Click(button);
        break;
    case TrayBackend::DoubleClick:
        button = 0;
        emit DblClick(button);
        break;
    default:
        break;
    }
}

void Noticlet::putIcon(const QIcon &icon)
{
    m_tray->setIcon(icon);
}

// The picture and tip are stored before the availability check, so they are kept even when the
// icon cannot be shown.
void Noticlet::Show(const QIcon &picture, const QString &toolTipText)
{
    m_iconPicture = picture;
    m_tipText = toolTipText;
    // Without a notification area there is nowhere to put the icon.
    if (!m_tray->isAvailable())
        return;
    putIcon(picture);
    // The tip is cut to kMaxToolTip characters here and in changeToolTip.
    m_tray->setToolTip(toolTipText.left(kMaxToolTip));
    m_tray->setVisible(true);
    m_isDisplayed = true;
}

void Noticlet::HideIcon()
{
    // Any balloon is closed first. m_isDisplayed is still true at that point, so HideBalloon also
    // stops timer 1.
    HideBalloon();
    if (m_isDisplayed)
        m_tray->setVisible(false);
    m_isDisplayed = false;
}

void Noticlet::ChangeIcon(const QIcon &newPicture)
{
    // During an animation timer 2 keeps putting frames, so a new picture is ignored; it is ignored
    // too while the icon is not shown.
    if (m_animateState || !m_isDisplayed)
        return;
    HideBalloon();
    putIcon(newPicture);
}

void Noticlet::changeToolTip(const QString &text)
{
    m_tipText = text;
    if (m_isDisplayed)
        m_tray->setToolTip(text.left(kMaxToolTip));
}

void Noticlet::Animate(const QList<QIcon> &images, qint16 firstPicture)
{
    // AnimationStarted is emitted on every call, even one that is then ignored because an
    // animation runs or the icon is hidden.
    emit AnimationStarted();
    if (m_animateState)
        return;
    // The images are kept even when the icon is hidden, but nothing starts until Animate is called
    // again.
    m_animImages = images;
    if (!m_isDisplayed)
        return;
    HideBalloon();
    // firstPicture counts from 1. With 3 images, firstPicture 2 shows images[1] and sets the frame
    // to 2; later ticks show frames 3, 1, 2 and so on.
    if (firstPicture < 1 || firstPicture > m_animImages.size()) {
        // No such picture: the animation stays off, quietly.
        m_timer2->setEnabled(false);
        m_animateState = false;
        return;
    }
    putIcon(m_animImages.at(firstPicture - 1));
    m_animFrame = firstPicture;
    m_animateState = true;
    m_timer2->setEnabled(true);
}

void Noticlet::animationTick()
{
    // A tick with no images does nothing, so m_animFrame never indexes an empty list.
    if (m_animImages.isEmpty())
        return;
    ++m_animFrame;
    // After the last frame it wraps to frame 1. m_animFrame stays in 1..size and is turned into an
    // index with - 1.
    if (m_animFrame > m_animImages.size())
        m_animFrame = 1;
    putIcon(m_animImages.at(m_animFrame - 1));
}

void Noticlet::StopAnimation(const QIcon &picture)
{
    // The given picture replaces the last frame only when an animation was running and the icon is
    // shown. AnimationStopped is emitted in every case.
    if (m_animateState) {
        m_timer2->setEnabled(false);
        m_animateState = false;
        if (m_isDisplayed) {
            HideBalloon();
            putIcon(picture);
        }
    }
    emit AnimationStopped();
}

void Noticlet::ShowBalloon(const QString &title, const QString &message, qint32 icon)
{
    if (!m_isDisplayed)
        return;
    // An icon value outside None..Error keeps the balloon icon of the previous call.
    if (icon >= None && icon <= Error)
        m_balloonIcon = ntBallonIconEnum(icon);
    // Only this call shows a balloon: later icon or tip changes never bring
    // an old one back.
    const int shown = m_balloonTimeOut > 0 ? m_balloonTimeOut : 10000;
    m_tray->showMessage(title, message, TrayBackend::BalloonIcon(m_balloonIcon), shown);
    m_balloonShown = true;
    emit BalloonShow();
    // When timer 1 ticks it runs HideBalloon, which emits BalloonHide.
    m_timer1->setEnabled(true);
}

void Noticlet::HideBalloon()
{
    // BalloonHide is emitted once per shown balloon; further calls do nothing.
    if (!m_balloonShown)
        return;
    if (m_isDisplayed)
        m_timer1->setEnabled(false);
    m_balloonShown = false;
    emit BalloonHide();
}

void Noticlet::setContextMenu(QMenu *menu)
{
    m_tray->setContextMenu(menu);
}

// ---- the popup ----

QWidget *Noticlet::messageWindow() const
{
    return m_popup;
}

QWidget *Noticlet::closeButtonWindow() const
{
    return m_selector;
}

QWidget *Noticlet::hoverOverlay() const
{
    return m_label;
}

QRect Noticlet::textRect(int which) const
{
    // which is 0 for the title and 1 for the message, the slots DrawTextLines fills.
    return m_textRects.at(size_t(which));
}

QFont Noticlet::popupFont(bool bold) const
{
    QFont font = QApplication::font();
    // A fixed 8.25-point size on the application's font family; bold is for the title. The same
    // font measures the text, draws it and sets up the overlay.
    font.setPointSizeF(8.25);
    font.setBold(bold);
    font.setUnderline(false);
    return font;
}

void Noticlet::ShowMessage(const QString &title, QString &text, qint32 image)
{
    // The caller's string receives the text as it is shown, with its trailing line feed added.
    showMessage(title, text, image, &text);
}

void Noticlet::ShowMessage(const QString &title, const QString &text, qint32 image)
{
    showMessage(title, text, image, nullptr);
}

// Timers and windows are reset first, so a message that replaces one still on screen, or fading,
// starts from a clean state.
void Noticlet::showMessage(const QString &title, const QString &text, qint32 image, QString *longer)
{
    m_timer4->setEnabled(false);
    m_timer5->setEnabled(false);
    m_timer6->setEnabled(false);
    m_closing = false;
    // Slot 0 holds the title and slot 1 the text as given. The overlay shows these, while the text
    // to draw gets the line feed below.
    m_messageTexts = {title, text};

    m_label->hide();
    m_selector->hide();
    m_popup->hide();
    m_timer6->setEnabled(false);
    m_timer3->setEnabled(false);
    m_dragging = false;
    m_closePressed = false;
    m_hoverText = -1;

    // The text ends in a line feed, which leaves room below its last line.
    // An empty text is shown too (with only the title).
    QString shown = text;
    // "Hello" becomes "Hello\n". It stays one CRLF piece, and lineHeight counts its line feed, so
    // it is measured two lines high. "a\r\nb" becomes "a\r\nb\n", three lines high.
    if (!shown.endsWith(QLatin1Char('\n')))
        shown += QLatin1Char('\n');
    if (longer)
        *longer = shown;

    const QSize titleSize = MeasureText(popupFont(true), title);
    const QSize textSize = MeasureText(popupFont(false), shown);
    // 33 pixels are added for the strip and margins. The width adds 39 for the image column when
    // there is an image, plus 44. For example, a title 100 wide and a text 150 wide with image 3
    // give 150 + 39 + 44 = 233.
    const int height = textSize.height() + titleSize.height() + 33;
    const int width = std::max(titleSize.width(), textSize.width()) + (image > 0 ? 39 : 0) + 42 + 2;
    m_popup->resize(width, height);
    // Named by its message for tools that list windows.
    m_popup->setWindowTitle(title);

    const QRect area = GetWorkArea();
    QPoint at = m_popup->pos();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    // Corners sit 3 pixels in from the work area. For a 1920 x 1040 area at 0,0 and a 233 x 80
    // popup, BottomRight puts it at (1684, 957). An unknown position value keeps the popup where
    // it was.
    switch (m_messagePosition) {
    case Manual:
        // The manual position is kept in twips and turned into pixels here.
        at = QPoint(roundHalfEven(twipsToPixelsX(m_messagePositionX)),
                    roundHalfEven(twipsToPixelsY(m_messagePositionY)));
        break;
    case CenterScreen:
        at = QPoint(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
        break;
    case TopLeft:
        at = QPoint(area.x() + 3, area.y() + 3);
        break;
    case TopRight:
        at = QPoint(right - width - 3, area.y() + 3);
        break;
    case BottomLeft:
        at = QPoint(area.x() + 3, bottom - height - 3);
        break;
    case BottomRight:
        at = QPoint(right - width - 3, bottom - height - 3);
        break;
    default:
        break;
    }
    // Never off the screen.
    if (area.isValid()) {
        // The popup is clamped so its top-left lies in the area and its far edge does not pass the
        // right or bottom. If the popup is larger than the area, the left or top edge wins.
        at.setX(std::max(area.x(), std::min(at.x(), right - width)));
        at.setY(std::max(area.y(), std::min(at.y(), bottom - height)));
    }
    m_popup->move(at);
    m_popup->raise();

    PaintMessage(title, shown, image);

    // With a fade speed the popup starts fully transparent and fadeStep raises it. With none it
    // starts at the target opacity.
    setOpacity(m_timer3->interval() > 0 ? 0 : m_messageTransparency);
    m_alpha = 0;
    m_popup->show();
    m_popup->raise();
    m_popup->update();
    m_fadeIn = true;
    // Timer 3 fades in, while timer 4 begins counting the auto-hide delay at the same moment.
    m_timer3->setEnabled(true);
    m_timer4->setEnabled(true);
}

QRect Noticlet::GetWorkArea() const
{
    // The tray's work area comes first, then the primary screen's. An empty rectangle makes
    // showMessage skip its clamping.
    if (m_tray)
        return m_tray->availableGeometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect();
}

void Noticlet::setOpacity(int alpha)
{
    // alpha runs 0..255, the scale of MessageTransparency. For example, 240 gives an opacity of
    // about 0.94.
    m_popup->setWindowOpacity(alpha / 255.0);
}

void Noticlet::hidePopup()
{
    m_label->hide();
    m_selector->hide();
    m_popup->hide();
    // A hidden popup neither watches the pointer nor waits to fade out
    // again (it would report its hiding twice).
    m_timer5->setEnabled(false);
    m_timer4->setEnabled(false);
}

void Noticlet::fadeStep()
{
    // Fading in steps 10 at a time up to the target, clamping at the end. With a target of 240
    // that takes 24 steps; with 245, the 25th step reaches 250 and is clamped to 245.
    if (m_fadeIn) {
        m_alpha += 10;
        if (m_alpha >= m_messageTransparency) {
            m_timer3->setEnabled(false);
            m_alpha = m_messageTransparency;
        }
        setOpacity(m_alpha);
        return;
    }
    // Fading out also steps 10 at a time until alpha drops below 1. From 240 it goes 230 ... 10,
    // then 0.
    m_alpha -= 10;
    if (m_alpha >= 1) {
        setOpacity(m_alpha);
        return;
    }
    m_timer3->setEnabled(false);
    // The faded popup is left at 5 of 255, not hidden yet. Unless closing, it waits for timer 6,
    // and a pointer move in that time brings it back.
    setOpacity(5);
    m_alpha = 0;
    // A close by CloseMessage or the close button hides the popup at once; an auto-hide waits for
    // timer 6 first.
    if (m_closing) {
        m_timer6->setEnabled(false);
        m_timer3->setEnabled(false);
        hidePopup();
        emit MessageBoxHide();
    } else {
        m_timer6->setEnabled(true);
    }
}

// Starts the fade in or out; without a fade speed it is over at once.
static void runFade(ControlTimer *timer, const std::function<void()> &step, const std::function<bool()> &done)
{
    // With a positive interval, the timer does the steps. Otherwise the steps run now until
    // `done`, capped at 1000, far more than the roughly 26 steps that 255 in steps of 10 needs.
    if (timer->interval() > 0) {
        timer->setEnabled(true);
        return;
    }
    // A fade step that never comes would leave the popup standing for ever.
    timer->setEnabled(true);
    for (int i = 0; i < 1000 && !done(); ++i)
        step();
    timer->setEnabled(false);
}

// Timer 4 fires once per auto-hide. It is stopped here and started again only by showMessage or
// leavePoll.
void Noticlet::autoHide()
{
    m_timer4->setEnabled(false);
    m_fadeIn = false;
    runFade(
        m_timer3, [this] { fadeStep(); }, [this] { return !m_timer3->isEnabled(); });
}

void Noticlet::hideAfterFade()
{
    m_timer6->setEnabled(false);
    m_timer3->setEnabled(false);
    hidePopup();
    emit MessageBoxHide();
}

bool Noticlet::pointerOverPopup() const
{
    // Child widgets belong to the same top-level window, so the pointer over the overlay or the
    // close button still counts as over the popup.
    return m_popup->isVisible() && QApplication::topLevelAt(QCursor::pos()) == m_popup;
}

void Noticlet::leavePoll()
{
    // Timer 5 polls while the pointer is on the popup. Once the pointer has left, it stops itself
    // and starts the auto-hide delay again from the beginning.
    if (pointerOverPopup())
        return;
    m_timer5->setEnabled(false);
    m_timer4->setEnabled(true);
    m_label->hide();
    m_selector->hide();
}

void Noticlet::CloseMessage()
{
    // Nothing happens when no popup is shown, so a hidden popup never emits MessageBoxHide.
    if (!m_popup->isVisible())
        return;
    m_fadeIn = false;
    m_closing = true;
    runFade(
        m_timer3, [this] { fadeStep(); }, [this] { return !m_timer3->isEnabled(); });
}

QRect Noticlet::closeArea() const
{
    // 18 pixels in from the right edge and just under the drag strip, 15 x 15. The glyph is
    // painted at W - 19, 15 in the picture.
    const int left = m_popup->width() - 18;
    return QRect(left, kStripHeight, kCloseSize, kCloseSize);
}

void Noticlet::popupMouseMove(const QPoint &pos, const QPoint &globalPos)
{
    // Once a close has begun, pointer moves no longer bring the popup back or start hover effects.
    if (m_closing)
        return;
    // This is true while fading in, fading out or waiting on timer 6. The popup fades back in and
    // the pending hide is called off.
    if (m_alpha < m_messageTransparency) {
        // A fading or faded popup comes back.
        m_fadeIn = true;
        m_timer6->setEnabled(false);
        runFade(
            m_timer3, [this] { fadeStep(); }, [this] { return !m_timer3->isEnabled(); });
    }
    // The pointer on the popup holds off auto-hide; leavePoll restarts it after the pointer
    // leaves.
    m_timer4->setEnabled(false);
    if (m_dragging) {
        // The press offset is kept, so the point grabbed stays under the pointer. A move sets
        // m_dragMoved, which stops the release from counting as a click.
        m_popup->move(globalPos - m_dragOffset);
        m_dragMoved = true;
        return;
    }
    if (m_messageCloseButton) {
        const QRect area = closeArea();
        // Edges included on all four sides.
        if (pos.x() >= area.left() && pos.x() <= area.left() + area.width() && pos.y() >= area.top()
            && pos.y() <= area.top() + area.height()) {
            m_selector->setGeometry(area);
            DrawCloseButton(QStringLiteral("Normal"));
            m_selector->show();
            m_selector->raise();
        } else {
            m_selector->hide();
        }
    }
    // Started on every move; leavePoll stops it once the pointer is gone.
    m_timer5->setEnabled(true);
    m_hoverText = HitTestText(pos.x(), pos.y());
    if (m_messageTextHover) {
        m_label->hide();
        if (m_hoverText >= 0) {
            const QRect r = m_textRects[size_t(m_hoverText)];
            // The overlay covers the text rectangle of the text under the pointer, widened by 16
            // pixels. It gets the title font for slot 0 and the message font otherwise.
            m_label->setGeometry(r.left(), r.top(), r.right() - r.left() + 16, r.bottom() - r.top());
            m_label->setText(m_messageTexts[size_t(m_hoverText)], popupFont(m_hoverText == 0));
            m_label->show();
            m_label->raise();
            // The close button is raised again so that the overlay never covers it.
            m_selector->raise();
        }
    }
}

void Noticlet::popupMousePress(const QPoint &pos)
{
    m_dragMoved = false;
    // A drag can start only on the top strip. A press anywhere else resets m_dragMoved, so its
    // release is a click.
    if (pos.y() < kStripHeight) {
        m_dragging = true;
        m_dragOffset = pos;
    }
}

void Noticlet::popupMouseRelease(const QPoint &pos)
{
    const bool dragged = m_dragMoved;
    m_dragging = false;
    m_dragMoved = false;
    // A drag that moved, or a release outside the popup, is not a click.
    if (dragged || !m_popup->rect().contains(pos))
        return;
    if (m_hoverText >= 0) {
        qint32 which = m_hoverText;
        // The text click, when the release is over a text, is emitted before MessageBoxClick.
        emit MessageTextClick(which);
    }
    emit MessageBoxClick();
}

void Noticlet::overlayClicked()
{
    // The overlay reports the title or the message by which text it was placed over.
    qint32 which = m_hoverText == 0 ? enTitleText : enMessageText;
    emit MessageTextClick(which);
}

void Noticlet::closeButtonPress()
{
    m_closePressed = true;
    DrawCloseButton(QStringLiteral("Down"));
}

void Noticlet::closeButtonRelease(const QPoint &pos)
{
    m_closePressed = false;
    DrawCloseButton(QStringLiteral("Normal"));
    // When the pointer left while held, closeButtonMove hid the button. A release then does not
    // close, so dragging off the button cancels.
    if (!m_selector->isVisible() || !m_selector->rect().contains(pos))
        return;
    emit MessageCloseButtonClick();
    m_fadeIn = false;
    m_closing = true;
    // A close that begins here is a closing fade, as in CloseMessage; fadeStep hides the popup as
    // soon as it is done.
    runFade(
        m_timer3, [this] { fadeStep(); }, [this] { return !m_timer3->isEnabled(); });
}

void Noticlet::closeButtonMove(const QPoint &pos)
{
    // Edges count as inside, as in popupMouseMove's test. Because the button grabs the mouse while
    // pressed, this sees every move until the release.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() > m_selector->width() || pos.y() > m_selector->height()) {
        m_selector->hide();
        return;
    }
    if (!m_selector->isVisible()) {
        // On re-entry the button is redrawn with the look that matches whether it is still held.
        DrawCloseButton(m_closePressed ? QStringLiteral("Down") : QStringLiteral("Normal"));
        m_selector->show();
    }
}

// ---- painter ----

void Noticlet::LoadPalette()
{
    // Entries 5..8 always take the close-button colours. Entries 0..4 change only for styles 0 to
    // 3; any other style keeps what they held before.
    for (int i = 0; i < 4; ++i)
        m_palette[size_t(5 + i)] = kCloseColours[i];
    if (m_messageStyle >= 0 && m_messageStyle <= 3) {
        for (int i = 0; i < 5; ++i)
            m_palette[size_t(i)] = kStyles[m_messageStyle][i];
    }
}

namespace {
// The height of one line of text as it is printed: a line feed inside it
// starts another line.
int lineHeight(const QFontMetrics &fm, const QString &line)
{
    // A piece holding one lone line feed is two lines high. For example, with fm.height() = 13,
    // "b\n" counts 26.
    return int(line.count(QLatin1Char('\n')) + 1) * fm.height();
}

int lineWidth(const QFontMetrics &fm, const QString &line)
{
    // The width of the widest part between lone line feeds.
    int widest = 0;
    for (const QString &part : line.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(part));
    return widest;
}
} // namespace

QSize Noticlet::MeasureText(const QFont &font, const QString &text) const
{
    const QFontMetrics fm(font);
    int width = 0;
    int height = 0;
    // The width is the widest line and the height is the sum of the line heights. This measures
    // the same pieces that DrawTextLines draws.
    for (const QString &line : crlfLines(text)) {
        width = std::max(width, lineWidth(fm, line));
        height += lineHeight(fm, line);
    }
    return QSize(width, height);
}

int Noticlet::DrawTextLines(GdiPainter &dc, const QString &text, int x, int y)
{
    const QFontMetrics fm(dc.font());
    const QStringList lines = crlfLines(text);
    // The lines are stacked from y down, each as high as lineHeight says, with no spacing between
    // them.
    int cur = y;
    int widest = 0;
    int lastTop = y;
    for (const QString &line : lines) {
        lastTop = cur;
        const int h = lineHeight(fm, line);
        const int w = lineWidth(fm, line);
        GdiRect r{x, cur, x + w, cur + h};
        // Prefix handling is off, so an ampersand in the text is drawn as it is. Clipping is off,
        // so nothing is cut at the rectangle.
        dc.drawText(line, r, gdi::DT_NOPREFIX | gdi::DT_NOCLIP, 0);
        cur += h;
        widest = std::max(widest, w);
    }
    const int firstHeight = lines.isEmpty() ? fm.height() : lineHeight(fm, lines.first());
    // m_drawingMessage picks slot 0 for the title and slot 1 for the text. The rectangle runs from
    // the first line's top to the top of the last line plus the first line's height.
    m_textRects[m_drawingMessage ? 1 : 0] = QRect(QPoint(x, y), QPoint(x + widest, lastTop + firstHeight));
    // PaintMessage starts the message 12 pixels below this top of the title's last line.
    return lastTop;
}

qint16 Noticlet::HitTestText(int x, int y) const
{
    // Edges count as inside, and slot 0, the title, is tested first. The result is -1 when the
    // point is over neither text.
    for (int i = 0; i < 2; ++i) {
        const QRect &r = m_textRects[size_t(i)];
        if (x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom())
            return qint16(i);
    }
    return -1;
}

void Noticlet::PaintMessage(const QString &title, const QString &text, qint32 image)
{
    const int W = m_popup->width();
    const int H = m_popup->height();
    // The picture is rebuilt only when the popup's size changed, and it is never smaller than 1 x
    // 1.
    if (m_picture.size() != QSize(W, H))
        m_picture = QImage(QSize(W, H).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    GdiPainter dc(m_picture);
    // Palette entry 2 shows as a 2-pixel border around the strip gradient (3 to 4) and the body
    // gradient (0 to 1).
    dc.fillRect(GdiRect{0, 0, W, H}, m_palette[2]);
    DrawGradient(dc, GdiRect{2, 2, W - 2, 13}, m_palette[3], m_palette[4], true);
    DrawGradient(dc, GdiRect{2, 13, W - 2, H - 2}, m_palette[0], m_palette[1], true);

    // Nine grip marks 4 pixels apart, centred on the title strip.
    const int n = roundHalfEven((W * 15 - 480) / 2.0 / 15.0);
    const int start = n * 15 - 60;
    for (int x = start; x <= start + 480; x += 60) {
        const int p = roundHalfEven(twipsToPixelsX(x));
        // Each mark is a white 2 x 2 square with a palette 2 square one pixel up and to the left.
        fillBoth(dc, p + 1, 6, p + 2, 7, kWhiteRgb);
        fillBoth(dc, p, 5, p + 1, 6, m_palette[2]);
    }

    // With an image, the text starts right of the 32-pixel picture at x 10, at 56 instead of 21.
    const int left = image > 0 ? 56 : 21;
    dc.setFont(popupFont(true));
    // m_drawingMessage tells DrawTextLines which slot of m_textRects to fill; it must be set
    // before each call.
    m_drawingMessage = false;
    const int t = DrawTextLines(dc, title, left, 30);
    dc.setFont(popupFont(false));
    m_drawingMessage = true;
    DrawTextLines(dc, text, left, t + 12);

    // Images are numbered 1 to 6. Any other value draws none, though showMessage still widened the
    // popup for any value above 0.
    if (image >= 1 && image <= 6)
        transparentCopy(m_picture, 10, 22, messageImages(), (image - 1) * kImageSize, 0, kImageSize, kImageSize);
    // The glyph is drawn into the picture itself. The close button widget shows over it only while
    // the pointer is near it.
    if (m_messageCloseButton)
        transparentCopy(m_picture, W - 19, 15, closeGlyph(), 0, 0, kCloseSize, kCloseSize);
    m_popup->update();
}

void Noticlet::DrawCloseButton(const QString &state)
{
    const int w = kCloseSize;
    const int h = kCloseSize;
    // The fill with palette 5 happens only when the picture is first made. An unknown state leaves
    // whatever was drawn last.
    if (m_closePicture.size() != QSize(w, h)) {
        m_closePicture = QImage(w, h, QImage::Format_RGB32);
        m_closePicture.fill(toQRgb(m_palette[5]));
    }
    {
        GdiPainter dc(m_closePicture);
        const auto outline = [&](RgbColor c) {
            dc.fillRect(GdiRect{0, 0, w, 1}, c);
            dc.fillRect(GdiRect{0, h - 1, w, h}, c);
            dc.fillRect(GdiRect{0, 0, 1, h}, c);
            dc.fillRect(GdiRect{w - 1, 0, w, h}, c);
        };
        if (state == QLatin1String("Normal")) {
            DrawGradient(dc, GdiRect{1, 1, w - 1, h - 1}, m_palette[5], m_palette[6], true);
            outline(m_palette[2]);
        } else if (state == QLatin1String("Down")) {
            DrawGradient(dc, GdiRect{1, 1, w - 1, h - 1}, m_palette[7], m_palette[8], true);
            outline(kNavy);
        }
    }
    // Copied one pixel left and one down. The column that falls off the left edge is skipped by
    // transparentCopy.
    transparentCopy(m_closePicture, -1, 1, closeGlyph(), 0, 0, kCloseSize, kCloseSize);
    m_selector->update();
}

TESSELLINK_REGISTER_CLASS(Noticlet)

} // namespace tessellink
