// VistaButton: the push button's face, caption, picture, keys and clicks.

#include "tessellink/vistabutton.h"

#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/inputcodes.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace tessellink {

namespace {
// Property-bag keys for the button's own settings; Caption, ForeColor, Font, Enabled and BackColor
// use the shared names. All eleven appear in staticClassInfo's key list and are written by
// writeProperties.
const char kPicture[] = "Picture";
const char kPictures[] = "Pictures";
const char kUseMaskColor[] = "UseMaskColor";
const char kMaskColor[] = "MaskColor";
const char kNoBackground[] = "NoBackground";
const char kPictureOffset[] = "PictureOffset";

// Mask colour that initProperties gives a new button; the set bits are the middle byte, which is
// green in either byte order.
constexpr OleColor kGreen = 0x0000FF00;

// Source of hWnd values: each constructed button takes the next number. Being atomic, buttons
// built on different threads still get distinct values.
std::atomic<qint32> g_nextHandle{0x10000};

// Splits a 0xRRGGBB table entry into the three 16-bit channels that ColorToVertex takes. For
// example, 0x123456 gives 0x12, 0x34 and 0x56.
VertexColor vertex(quint32 rrggbb)
{
    return ColorToVertex(qint16((rrggbb >> 16) & 0xFF), qint16((rrggbb >> 8) & 0xFF), qint16(rrggbb & 0xFF));
}

// Face colours F0..F7 by state (normal, hover, pressed, focus, disabled).
constexpr std::array<std::array<quint32, 8>, 5> kFace = {{
    {0xF2F2F2, 0xEBEBEB, 0xDDDDDD, 0xCFCFCF, 0xFBFBFB, 0xFAFAFA, 0xF6F6F6, 0xF3F3F3},
    {0xEAF6FD, 0xD9F0FC, 0xBEE6FD, 0xA7D9F5, 0xF9FDFE, 0xF5FBFE, 0xEFF9FE, 0xE9F6FD},
    {0xE4F3FB, 0xC4E5F6, 0x98D1EF, 0x68B3DB, 0xB0C3CE, 0x9ABACB, 0x78AAC5, 0x5592B5},
    {0xECF5FA, 0xE6F2F8, 0xCEE7F4, 0xBBDBED, 0x34D5FE, 0x33D4FD, 0x38D2FC, 0x2ACFFA},
    {0xF4F4F4, 0xF4F4F4, 0xF4F4F4, 0xF4F4F4, 0xFCFCFC, 0xFCFCFC, 0xFCFCFC, 0xFCFCFC},
}};

// Edge colours E0..E20 by state.
constexpr std::array<std::array<quint32, 21>, 5> kEdge = {{
    {0x707070, 0xFCFCFC, 0x909090, 0x777777, 0x878888, 0x919191, 0xE8E8E8, 0x757575, 0xEAEAEA, 0xFAFAFA, 0x707070,
     0xFCFCFC, 0x868686, 0x757575, 0x888888, 0x8F8F8F, 0xE4E4E4, 0x757575, 0xE2E2E2, 0xECECEC, 0xF3F3F3},
    {0x3C7FB1, 0xFAFDFE, 0x6693B5, 0x4283B3, 0x588AAF, 0x699DC3, 0xDFEBF3, 0x3E80B2, 0xE1EDF4, 0xF7FBFE, 0x3E80B2,
     0xF9FDFE, 0x578AAF, 0x3E80B2, 0x5A8BB0, 0x649BC3, 0xD4E7F3, 0x3E81B2, 0xD3E6F2, 0xDCF0FB, 0xE8F5FC},
    {0x2C628B, 0x9EB0BA, 0x395971, 0x2E6086, 0x335671, 0x3A688A, 0x869DAB, 0x2C5F86, 0x869DAB, 0xBACBD5, 0x2C628B,
     0xAABCC7, 0x4B7593, 0x2E648C, 0x476E8C, 0x2F648A, 0x63ACD3, 0x2D6188, 0x5592B5, 0x6DB5DC, 0x68B3DB},
    {0x3C7FB1, 0x34D5FE, 0xA0BED4, 0x568FBA, 0x9EBCD3, 0x3292C3, 0x2CC7F3, 0x538EB9, 0x2DC8F4, 0x6BDFFD, 0x3C7FB1,
     0x34D5FE, 0x9BBBD2, 0x518CB8, 0x9EBCD3, 0x3291C2, 0x25C5F2, 0x538EB9, 0x25C4F1, 0x54D2F7, 0x29CEFA},
    {0xADB2B5, 0xFCFCFC, 0xB7BBBE, 0xAFB4B7, 0xB1B5B8, 0xC0C3C6, 0xF1F2F2, 0xAEB3B6, 0xF2F2F3, 0xFBFBFB, 0xADB2B5,
     0xFCFCFC, 0xB0B5B8, 0xAEB3B6, 0xB1B6B9, 0xC0C3C6, 0xF3F3F4, 0xAEB3B6, 0xF2F2F3, 0xFBFBFB, 0xFCFCFC},
}};

// Caption colour DrawCaption uses whenever the button is disabled, in place of ForeColor.
constexpr RgbColor kDisabledText = hex(0x838383);

// Vertical gradient over columns min(x1,x2)..max(x1,x2)-1, rows y1..y2-1.
void gradient(GdiPainter &dc, int x1, int y1, int x2, int y2, const VertexColor &a, const VertexColor &b)
{
    // Only the columns are put in order. This lets the mirrored right-hand strips in DrawButton,
    // called with x1 > x2, cover one column like their left twins. Rows are passed through, so
    // callers give y1 <= y2.
    if (x1 > x2)
        std::swap(x1, x2);
    GradientRect(x1, y1, x2, y2, a, b, dc);
}

// One-pixel outline with both corners included.
void box(GdiPainter &dc, int x1, int y1, int x2, int y2, RgbColor colour)
{
    // Both axes are ordered, so a stroke given right to left, such as box(dc, W - 4, 1, W - 7, 1),
    // covers columns W - 7..W - 4.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // GdiRect's right and bottom edges are exclusive, hence the +1. A call with y1 == y2 is a
    // single line: box(3, 1, 6, 1) fills four pixels, x 3..6 on row 1.
    dc.fillRect(GdiRect{x1, y1, x2 + 1, y1 + 1}, colour);
    dc.fillRect(GdiRect{x1, y2, x2 + 1, y2 + 1}, colour);
    dc.fillRect(GdiRect{x1, y1, x1 + 1, y2 + 1}, colour);
    dc.fillRect(GdiRect{x2, y1, x2 + 1, y2 + 1}, colour);
}

} // namespace

// Built once, on the first call, as a function-local static and returned by reference. It holds
// the class name, three ids, a number, the dispatch ids and names of twelve properties and fifteen
// events, and the persisted keys.
const ClassInfo &VistaButton::staticClassInfo()
{
    static const ClassInfo info{
        "VistaButton",
        QUuid(QStringLiteral("{44D1C0D1-E0C5-40A0-A368-0E65DD7241D4}")),
        QUuid(QStringLiteral("{B9084171-63FF-44CD-ADC1-B3686ACB6CDE}")),
        QUuid(QStringLiteral("{0BC51C3D-83A0-4A2F-8E93-2615F9F567B9}")),
        0x20191,
        {
            {DISPID_hWnd, "hWnd"},
            {DISPID_PictureOffset, "PictureOffset"},
            {DISPID_BackColor, "BackColor"},
            {DISPID_NoBackground, "NoBackground"},
            {DISPID_Enabled, "Enabled"},
            {DISPID_MaskColor, "MaskColor"},
            {DISPID_UseMaskColor, "UseMaskColor"},
            {DISPID_Pictures, "Pictures"},
            {DISPID_Picture, "Picture"},
            {DISPID_Font, "Font"},
            {DISPID_ForeColor, "ForeColor"},
            {DISPID_Caption, "Caption"},
        },
        {
            {DISPID_Click, "Click"},
            {DISPID_OLECompleteDrag, "OLECompleteDrag"},
            {DISPID_OLEDragDrop, "OLEDragDrop"},
            {DISPID_OLEDragOver, "OLEDragOver"},
            {DISPID_OLEGiveFeedback, "OLEGiveFeedback"},
            {DISPID_OLESetData, "OLESetData"},
            {DISPID_OLEStartDrag, "OLEStartDrag"},
            {DISPID_KeyDown, "KeyDown"},
            {DISPID_KeyPress, "KeyPress"},
            {DISPID_KeyUp, "KeyUp"},
            {DISPID_MouseDown, "MouseDown"},
            {DISPID_MouseMove, "MouseMove"},
            {DISPID_MouseUp, "MouseUp"},
            {DISPID_MouseIn, "MouseIn"},
            {DISPID_MouseOut, "MouseOut"},
        },
        {kCaption, kForeColor, kFont, kPicture, kPictures, kUseMaskColor, kMaskColor, kEnabled, kNoBackground,
         kBackColor, kPictureOffset},
    };
    return info;
}

// Every instance takes its own hWnd from the shared counter, which it keeps for its lifetime.
VistaButton::VistaButton(QWidget *parent)
    : Control(parent)
    , m_hWnd(g_nextHandle.fetch_add(1))
{
    // The surface: white, no drops, 8.25 pt regular in its own font.
    setAcceptDrops(false);
    // Mouse tracking delivers mouseMoveEvent with no button held; the hover look, MouseMove and
    // MouseIn depend on it.
    setMouseTracking(true);
    // StrongFocus gives both a tab stop and click focus. UpdateTabStop later drops to ClickFocus
    // to take the tab stop away while the button is disabled.
    setFocusPolicy(Qt::StrongFocus);
    // The font is copied, changed and set back. The widget then holds a font of its own, which
    // writeProperties saves under Font.
    QFont own = font();
    own.setPointSizeF(8.25);
    own.setWeight(QFont::Normal);
    own.setItalic(false);
    setFont(own);
    setSurfaceColor(kWhite);
}

VistaButton::~VistaButton() = default;

// Each setter stores its value and calls redraw, so the surface shows the change at once.
void VistaButton::setBackColor(OleColor colour)
{
    setSurfaceColor(colour);
    redraw();
}

void VistaButton::setNoBackground(bool value)
{
    m_noBackground = value;
    redraw();
}

// Called on every enable change. Any hover, pressed or focus look is dropped for normal or
// disabled, and the tab stop is adjusted before the redraw.
void VistaButton::followEnabled()
{
    m_state = isEnabled() ? StateNormal : StateDisabled;
    UpdateTabStop();
    redraw();
}

void VistaButton::setMaskColor(OleColor colour)
{
    m_maskColor = colour;
    redraw();
}

void VistaButton::setUseMaskColor(bool value)
{
    m_useMaskColor = value;
    redraw();
}

// Clamped to one or two frames: 0 becomes 1, and 3 becomes 2. With two frames, DrawPicture shows
// the second frame while the button is disabled.
void VistaButton::setPictures(qint16 count)
{
    m_pictures = std::clamp<qint16>(count, 1, 2);
    redraw();
}

// CachePicture has to run before redraw, because DrawPicture reads only the cached image and its
// sizes, not m_picture.
void VistaButton::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    CachePicture();
    redraw();
}

void VistaButton::setForeColor(OleColor colour)
{
    m_foreColor = colour;
    redraw();
}

void VistaButton::setCaption(const QString &caption)
{
    m_caption = caption;
    redraw();
}

// Defaults for a new button: the host's display name as caption, black text, Arial, two frames,
// and mask colour on with green as the mask.
void VistaButton::initProperties()
{
    m_foreColor = 0;
    m_caption = ambient().displayName;
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    setFont(arial);
    m_pictures = 2;
    // setUseMaskColor already redraws with the old mask colour; the redraw at the end shows the
    // finished state.
    setUseMaskColor(true);
    m_maskColor = kGreen;
    setEnabled(true);
    redraw();
}

// Most keys fall back to the current value. Picture falls back to none, Enabled to true and
// BackColor to kButtonFace, so reading an empty bag resets those three.
void VistaButton::readProperties(const PropertyBag &bag)
{
    m_caption = bag.read<QString>(QLatin1String(kCaption), m_caption);
    m_foreColor = bag.read<OleColor>(QLatin1String(kForeColor), m_foreColor);
    setFont(bag.read<QFont>(QLatin1String(kFont), font()));
    // A bag without Picture leaves the button with no picture, whatever it had before.
    m_picture = bag.read<QPixmap>(QLatin1String(kPicture), QPixmap());
    m_pictures = bag.read<qint16>(QLatin1String(kPictures), m_pictures);
    m_useMaskColor = bag.read<bool>(QLatin1String(kUseMaskColor), m_useMaskColor);
    m_maskColor = bag.read<OleColor>(QLatin1String(kMaskColor), m_maskColor);
    // A bag without the key keeps the button usable: enabled.
    setEnabled(bag.read<bool>(QLatin1String(kEnabled), true));
    m_noBackground = bag.read<bool>(QLatin1String(kNoBackground), m_noBackground);
    setSurfaceColor(bag.read<OleColor>(QLatin1String(kBackColor), kButtonFace));
    m_pictureOffset = bag.read<qint16>(QLatin1String(kPictureOffset), m_pictureOffset);

    // Must come after the Picture and MaskColor reads, since the shrunk copy for scaled pictures
    // is built with the mask colour. followEnabled then sets the state and redraws.
    CachePicture();
    followEnabled();
}

void VistaButton::writeProperties(PropertyBag &bag) const
{
    // All eleven keys, whatever their value.
    bag.append(QLatin1String(kCaption), m_caption);
    bag.append(QLatin1String(kForeColor), QVariant::fromValue<OleColor>(m_foreColor));
    bag.append(QLatin1String(kFont), QVariant::fromValue(font()));
    bag.append(QLatin1String(kPicture), QVariant::fromValue(m_picture));
    bag.append(QLatin1String(kPictures), QVariant::fromValue<qint16>(m_pictures));
    bag.append(QLatin1String(kUseMaskColor), m_useMaskColor);
    bag.append(QLatin1String(kMaskColor), QVariant::fromValue<OleColor>(m_maskColor));
    bag.append(QLatin1String(kEnabled), enabledSetting());
    bag.append(QLatin1String(kNoBackground), m_noBackground);
    // BackColor lives in the surface colour, where setBackColor and readProperties put it.
    bag.append(QLatin1String(kBackColor), QVariant::fromValue<OleColor>(surfaceColor()));
    bag.append(QLatin1String(kPictureOffset), QVariant::fromValue<qint16>(m_pictureOffset));
}

// Paints the face for the current state, resets the shape mask only when the size differs from the
// last one stored, then presents the surface.
void VistaButton::redraw()
{
    DrawButton(m_state);
    // The comparison spares a mask rebuild on every state change. The size is stored as qint16,
    // and the first redraw after construction always compares against the initial stored values.
    if (width() != m_lastWidth || height() != m_lastHeight) {
        SetButtonRegion();
        m_lastWidth = qint16(width());
        m_lastHeight = qint16(height());
    }
    present();
}

// Returns whether the state really changed; an unchanged state skips the redraw. mouseMoveEvent
// uses the result to start the hover timer. Out-of-range values are stored as given, and
// DrawButton clamps them to 0..4 when drawing.
bool VistaButton::SetState(qint32 state)
{
    if (state == m_state)
        return false;
    m_state = ButtonState(state);
    redraw();
    return true;
}

// Geometry shared by drawing, hit testing and the mask. It holds the size, the band row where the
// upper and lower face gradients meet, the content rectangle three pixels in from each edge, and
// the full rectangle less its four corner pixels.
VistaButton::Shape VistaButton::shape() const
{
    Shape shape;
    shape.width = width();
    shape.height = height();
    // H / 2.2 never lies halfway for a whole H.
    shape.band = roundHalfEven(shape.height / 2.2);
    // With GdiRect's exclusive right edge, a 75-wide button has content columns 3..71, and the
    // caption and picture are clipped to these.
    shape.content = GdiRect{3, 3, shape.width - 3, shape.height - 3};
    const int right = shape.width - 1;
    const int bottom = shape.height - 1;
    shape.region = QRegion(0, 0, shape.width, shape.height);
    // Removing the four single corner pixels rounds the outline. The same region serves as the
    // widget mask (SetButtonRegion) and for hit tests (inside).
    shape.region -= QRegion(0, 0, 1, 1);
    shape.region -= QRegion(0, bottom, 1, 1);
    shape.region -= QRegion(right, 0, 1, 1);
    shape.region -= QRegion(right, bottom, 1, 1);
    return shape;
}

// The bounds test comes first, so negative coordinates never reach QRegion; keyReleaseEvent passes
// x = -1 to mean "not over". The float is truncated, so x = 4.9 tests pixel 4.
bool VistaButton::inside(float x, float y) const
{
    const Shape at = shape();
    if (!(x >= 0 && y >= 0 && x < float(at.width) && y < float(at.height)))
        return false;
    // A cut corner pixel is not the button's.
    return at.region.contains(QPoint(int(x), int(y)));
}

void VistaButton::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first. redraw then repaints at the new size and, since the
    // size differs from the stored one, resets the mask.
    Control::resizeEvent(event);
    redraw();
}

// Shared by the mouse and the space key: it emits MouseDown, marks the button pressed and shows
// the pressed look. A disabled button does nothing and emits nothing.
void VistaButton::handleMouseDown(qint16 button, qint16 shift, float x, float y)
{
    if (!isEnabled())
        return;
    emit MouseDown(button, shift, x, y);
    m_pressed = true;
    SetState(StatePressed);
    // Presented again because SetState returns without drawing when the button is already pressed,
    // for instance on an auto-repeated space.
    present();
}

// Picks the look after a release by where it happened: hover inside the shape, otherwise focus or
// normal by m_focus. A space release with the pointer elsewhere passes x = -1, so a focused button
// returns to StateFocus.
void VistaButton::handleMouseUp(qint16 button, qint16 shift, float x, float y)
{
    if (!isEnabled())
        return;
    emit MouseUp(button, shift, x, y);
    m_pressed = false;
    if (inside(x, y))
        SetState(StateHover);
    else
        SetState(m_focus ? StateFocus : StateNormal);
}

void VistaButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Records whether this press reached an enabled button; mouseReleaseEvent needs this to decide
    // on a Click.
    m_mousePressed = isEnabled();
    const QPointF p = event->position();
    handleMouseDown(buttonCodeOf(event->button()), shiftStateOf(event->modifiers()), float(p.x()), float(p.y()));
}

void VistaButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    // buttons() is the set held during the move, where a press or release reports a single button.
    qint16 button = buttonCodesOf(event->buttons());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    emit MouseMove(button, shift, x, y);
    // MouseIn is emitted on every move inside the shape, not only on entry. The hover timer starts
    // only when SetState actually changes the look, and StartHover ignores a second start.
    if (inside(x, y)) {
        emit MouseIn();
        if (SetState(m_pressed ? StatePressed : StateHover))
            StartHover();
    } else {
        // Only while a held button captures the mouse: dragged off, the
        // button shows the hover look.
        SetState(StateHover);
    }
}

void VistaButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF p = event->position();
    // Decided before the press flag is reset below. It needs a press that reached an enabled
    // button, the left button, and a release inside the rounded shape.
    const bool clicked = m_mousePressed && event->button() == Qt::LeftButton && inside(float(p.x()), float(p.y()));
    // The flag is kept while another button is still down. Releasing the right button first
    // therefore does not cancel a left press begun earlier.
    if (event->buttons() == Qt::NoButton)
        m_mousePressed = false;
    handleMouseUp(buttonCodeOf(event->button()), shiftStateOf(event->modifiers()), float(p.x()), float(p.y()));
    // The click: the left button pressed and released on the button.
    if (clicked && isEnabled())
        emit Click();
}

void VistaButton::keyPressEvent(QKeyEvent *event)
{
    // Keys stay with the button (the host reacts to them through KeyDown).
    event->accept();
    qint16 keyCode = keyCodeOf(event);
    qint16 shift = shiftStateOf(event->modifiers());
    // Space (key code 32) presses the button as the mouse does, with no button, no shift and
    // position (0, 0). m_spaceSeen marks that the press came here. Auto-repeat calls this again
    // and emits MouseDown each time.
    if (keyCode == 32) {
        if (isEnabled())
            m_spaceSeen = true;
        handleMouseDown(0, 0, 0, 0);
    }
    if (isEnabled())
        emit KeyDown(keyCode, shift);
    // Escape that no host listens for is the window's: it closes a dialog
    // whatever button has the focus.
    if (event->key() == Qt::Key_Escape && !isSignalConnected(QMetaMethod::fromSignal(&VistaButton::KeyDown)))
        event->ignore();
    // KeyPress follows KeyDown only for keys that keyAsciiOf turns into a non-zero character code.
    qint16 keyAscii = keyAsciiOf(event);
    if (isEnabled() && keyAscii != 0)
        emit KeyPress(keyAscii);
}

void VistaButton::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // Auto-repeat releases are dropped, so a held space clicks once, on the real release.
    if (event->isAutoRepeat())
        return;
    qint16 keyCode = keyCodeOf(event);
    qint16 shift = shiftStateOf(event->modifiers());
    // Space is a click only when its press came to this button: a release
    // whose press went to another window is an ordinary key.
    if (keyCode == 32 && m_spaceSeen) {
        m_spaceSeen = false;
        // x = 0 lies inside, so a pointer over the button leaves the hover look. x = -1 fails
        // inside(), so the focus or normal look returns.
        handleMouseUp(0, 0, IsMouseOver() ? 0.0f : -1.0f, 0);
        // While disabled, handleMouseUp did nothing; only m_spaceSeen has been cleared, and
        // neither Click nor KeyUp is raised.
        if (!isEnabled())
            return;
        emit Click();
    }
    if (isEnabled())
        emit KeyUp(keyCode, shift);
}

void VistaButton::focusInEvent(QFocusEvent *event)
{
    Control::focusInEvent(event);
    m_focus = true;
    // The focus look never hides another look: it is skipped while the pointer is over the button,
    // while pressed, and while disabled.
    if (!IsMouseOver() && isEnabled() && !m_pressed)
        SetState(StateFocus);
}

void VistaButton::focusOutEvent(QFocusEvent *event)
{
    Control::focusOutEvent(event);
    m_focus = false;
    // A space key still held is let go elsewhere: its press is abandoned.
    if (m_spaceSeen) {
        m_spaceSeen = false;
        m_pressed = false;
    }
    // Under the pointer the hover look stays; elsewhere the button falls back to normal.
    if (!IsMouseOver() && isEnabled())
        SetState(StateNormal);
}

void VistaButton::leaveEvent(QEvent *event)
{
    Control::leaveEvent(event);
    // The pointer is gone: what the next hover tick would find.
    StopHover();
}

void VistaButton::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    // Enabled and Font are the widget's own: set here, through QWidget or
    // by a parent, the look follows.
    if (event->type() == QEvent::EnabledChange)
        followEnabled();
    else if (event->type() == QEvent::FontChange)
        redraw();
}

// m_hover is both the running timer and the flag, so at most one exists. It is parented to the
// button, polls hoverTick every 10 ms, and only StopHover removes it.
void VistaButton::StartHover()
{
    if (m_hover)
        return;
    auto *timer = new ControlTimer(this);
    timer->setObjectName(QStringLiteral("Hover"));
    connect(timer, &ControlTimer::tick, this, &VistaButton::hoverTick);
    timer->setInterval(10);
    m_hover = timer;
}

// Each tick checks the pointer. Once it is off the button, StopHover restores the look and emits
// MouseOut.
void VistaButton::hoverTick()
{
    if (!IsMouseOver())
        StopHover();
}

void VistaButton::StopHover()
{
    if (!m_hover)
        return;
    // m_hover is cleared first, so a StartHover or StopHover reached from the calls below sees no
    // timer.
    ControlTimer *timer = m_hover;
    m_hover = nullptr;
    // The timer may be the one ticking now: it goes once its tick is over.
    timer->setEnabled(false);
    timer->disconnect(this);
    timer->deleteLater();
    // A held button keeps its pressed look; otherwise the look becomes focus or normal. MouseOut
    // is emitted even for a disabled button.
    if (isEnabled() && !m_pressed)
        SetState(m_focus ? StateFocus : StateNormal);
    emit MouseOut();
}

void VistaButton::UpdateTabStop()
{
    // Only at run time (ambient user mode); at design time the focus policy is left as it is.
    if (!ambient().userMode)
        return;
    // The host's tab stop: whether Tab reaches the button.
    const bool tabStop = focusPolicy() & Qt::TabFocus;
    // For example, a tab-stop button that is disabled records m_rememberedTabStop = true, switches
    // to ClickFocus and sets m_tabStopForced. Re-enabled, it finds no tab stop, unlike the
    // remembered one, and gets StrongFocus back.
    if (isEnabled()) {
        if (m_tabStopForced && tabStop != m_rememberedTabStop)
            setFocusPolicy(m_rememberedTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    } else if (tabStop) {
        m_rememberedTabStop = true;
        setFocusPolicy(Qt::ClickFocus);
        m_tabStopForced = true;
    }
}

namespace {

// `picture` with its pixels of the mask colour made clear.
QImage withMaskClear(const QImage &picture, QRgb mask)
{
    // Alpha is forced to 0xFF on both sides, so only RGB decides a match. A matching pixel becomes
    // 0, fully transparent.
    QImage clear = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(clear.scanLine(y));
        for (int x = 0; x < clear.width(); ++x) {
            if ((line[x] | 0xFF000000u) == (mask | 0xFF000000u))
                line[x] = 0;
        }
    }
    return clear;
}

// `picture` smoothly shrunk to `size`: the mask colour counts as clear, so
// that it does not bleed into the picture's edge, and what comes out less
// than a quarter covered is the mask colour again. A line one pixel thin
// covers half of the pixel it shrinks into (a dot a quarter) and so stays.
QImage shrunkPicture(const QImage &picture, const QSize &size, QRgb mask)
{
    const QImage small = withMaskClear(picture, mask).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    // RGB32 has no alpha, so the result is opaque throughout. Its clear parts carry the mask
    // colour, which DrawPicture skips when UseMaskColor is on.
    QImage shown(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb pixel = small.pixel(x, y);
            // 64 is a quarter of the alpha range. A pixel at least that covered keeps its colour,
            // made opaque; one less covered becomes the mask colour.
            shown.setPixel(x, y, qAlpha(pixel) < 64 ? mask : (pixel | 0xFF000000u));
        }
    }
    return shown;
}

} // namespace

// Builds the RGB32 image that DrawPicture copies from, with its width and height in m_pictureWidth
// and m_pictureHeight. m_pictureSharp keeps the full-resolution original only when the picture has
// more pixels than units. A null or empty picture empties both images and leaves the stored sizes,
// which are unused while the image is null.
void VistaButton::CachePicture()
{
    if (!m_picture.isNull() && m_picture.width() >= 1 && m_picture.height() >= 1) {
        m_pictureImage = m_picture.toImage().convertToFormat(QImage::Format_RGB32);
        m_pictureSharp = QImage();
        // The button is drawn in its own size's pixels: a picture with more
        // pixels per unit (made for a scaled screen) is drawn at its size in
        // units, and its own pixels are kept for the scaled screen.
        const QSize units = m_picture.deviceIndependentSize().toSize();
        // For example, a 32 x 14 pixmap with a device pixel ratio of 2 is 16 x 7 units. It is
        // shrunk to 16 x 7 for the surface, and the 32 x 14 pixels are kept for paintEvent.
        if (units != m_pictureImage.size() && !units.isEmpty()) {
            m_pictureSharp = m_pictureImage;
            // Only the low 24 bits of the OleColor are taken as the mask's RGB.
            m_pictureImage = shrunkPicture(m_pictureImage, units, toQRgb(RgbColor(m_maskColor & 0x00FFFFFF)));
        }
        m_pictureWidth = qint16(m_pictureImage.width());
        m_pictureHeight = qint16(m_pictureImage.height());
    } else {
        m_pictureImage = QImage();
        m_pictureSharp = QImage();
    }
}

void VistaButton::SetButtonRegion()
{
    // The window system clips the widget to the shape, so the four corner pixels are neither drawn
    // nor clicked.
    setMask(shape().region);
}

// Paints in layers: face gradients, state accents, caption and picture, then the outline and
// corner pixels over them.
void VistaButton::DrawButton(qint32 state)
{
    // No sharp overlay unless DrawPicture records one during this pass.
    m_shownRect = QRect();
    // Out-of-range states are drawn with the nearest of the five rows of kFace and kEdge.
    const int s = std::clamp<qint32>(state, 0, 4);
    // With NoBackground, the resting looks (normal, focus, disabled) show only caption and picture
    // on the cleared surface. Hover and pressed still draw the full face.
    if (m_noBackground && (s == StateNormal || s == StateFocus || s == StateDisabled)) {
        clearSurface();
        DrawCaption();
        return;
    }

    const auto &f = kFace[size_t(s)];
    const auto &e = kEdge[size_t(s)];
    const Shape at = shape();
    const int W = at.width;
    const int H = at.height;
    const int m = at.band;

    clearSurface();
    {
        // Scoped so that this painter is gone before DrawCaption opens its own painters on the
        // same surface.
        GdiPainter dc(surface());
        // Upper face from row 2 to the band, lower face from the band to row H - 3, both over
        // columns 2..W - 3 (gradient's right column is exclusive).
        gradient(dc, 2, 2, W - 2, m, vertex(f[0]), vertex(f[1]));
        gradient(dc, 2, m, W - 2, H - 2, vertex(f[2]), vertex(f[3]));
        // One-column side strips: column 1 and its mirror W - 2, the upper part from row 3 to the
        // band, the lower part from the band to row H - 4.
        gradient(dc, 1, 3, 2, m, vertex(f[4]), vertex(f[5]));
        gradient(dc, W - 2, 3, W - 1, m, vertex(f[4]), vertex(f[5]));
        gradient(dc, 1, m, 2, H - 3, vertex(f[6]), vertex(f[7]));
        gradient(dc, W - 1, m, W - 2, H - 3, vertex(f[6]), vertex(f[7]));

        // Pressed look: short shaded strokes on the inner rows near the corners, plus one pixel on
        // row 3 at each side, over the face.
        if (s == StatePressed) {
            box(dc, 3, 1, 6, 1, hex(0x97AAB4));
            box(dc, 3, 2, 6, 2, hex(0xDCEDF6));
            box(dc, 7, 1, 10, 1, hex(0x9DAFB9));
            box(dc, W - 4, 1, W - 7, 1, hex(0x97AAB4));
            box(dc, W - 4, 2, W - 7, 2, hex(0xDCEDF6));
            box(dc, W - 8, 1, W - 11, 1, hex(0x9DAFB9));
            box(dc, 3, H - 2, 6, H - 2, hex(0x63ACD3));
            box(dc, 3, H - 3, 6, H - 3, hex(0x6DB5DC));
            box(dc, 7, H - 2, 10, H - 2, hex(0x68B2DA));
            dc.setPixel(2, 3, hex(0xDCEDF5));
            dc.setPixel(W - 3, 3, hex(0xDCEDF5));
        } else if (s == StateFocus) {
            box(dc, 3, 2, W - 4, 2, hex(0xA6E9FB));
            box(dc, 3, H - 3, W - 4, H - 3, hex(0x84D5EF));
            gradient(dc, 2, 3, 3, m, vertex(0xA5E8FB), vertex(0xA1E6F9));
            gradient(dc, W - 2, 3, W - 3, m, vertex(0xA5E8FB), vertex(0xA1E6F9));
            gradient(dc, 2, m, 3, H - 3, vertex(0x92DEF5), vertex(0x85D5F0));
            gradient(dc, W - 2, m, W - 3, H - 3, vertex(0x92DEF5), vertex(0x85D5F0));
        }
    }

    // The caption and picture go on after the face and before the outline, so the outline stays on
    // top.
    DrawCaption();

    GdiPainter dc(surface());
    // e[0] outlines the whole button, and the corner pixels below overwrite its corners. e[1] and
    // e[20] are the inner highlight rows 1 and H - 2, from x 3 to W - 4.
    box(dc, 0, 0, W - 1, H - 1, hex(e[0]));
    box(dc, 3, 1, W - 4, 1, hex(e[1]));
    box(dc, 3, H - 2, W - 4, H - 2, hex(e[20]));

    // Corner pixels: (x, y, entry) of the top-left corner, mirrored.
    struct Corner
    {
        // An offset from a corner and the kEdge entry for that pixel. Each list is drawn at the
        // left and mirrored to x = W - 1 - x; the bottom list counts rows up from H - 1. For
        // example, {1, 0, 2} lands on (1, 0) and (W - 2, 0).
        int x, y, entry;
    };
    static constexpr Corner top[] = {{1, 0, 2}, {2, 0, 3}, {0, 1, 4}, {1, 1, 5},  {2, 1, 6},
                                     {0, 2, 7}, {1, 2, 8}, {2, 2, 9}, {0, 3, 10}, {1, 3, 11}};
    static constexpr Corner bottom[] = {{1, 0, 12}, {2, 0, 13}, {0, 1, 14}, {1, 1, 15},
                                        {2, 1, 16}, {0, 2, 17}, {1, 2, 18}, {2, 2, 19}};
    for (const Corner &c : top)
        dc.setPixel(c.x, c.y, hex(e[size_t(c.entry)]));
    for (const Corner &c : top)
        dc.setPixel(W - 1 - c.x, c.y, hex(e[size_t(c.entry)]));
    for (const Corner &c : bottom)
        dc.setPixel(c.x, H - 1 - c.y, hex(e[size_t(c.entry)]));
    for (const Corner &c : bottom)
        dc.setPixel(W - 1 - c.x, H - 1 - c.y, hex(e[size_t(c.entry)]));
}

// Measures the caption, lets DrawPicture place the picture, then draws the wrapped caption
// vertically centred in the content area to the picture's right.
void VistaButton::DrawCaption()
{
    const Shape at = shape();
    const int W = at.width;
    const int H = at.height;
    // The fore colour is taken as it stands, as an RGB value.
    const RgbColor text = isEnabled() ? RgbColor(m_foreColor & 0x00FFFFFF) : kDisabledText;

    int th = 0;
    int tw = 0;
    {
        GdiPainter measure(surface());
        measure.setFont(followDesktopFont(font()));
        GdiRect r{0, 0, W, H};
        // Only a measurement: the return value is the wrapped height, and r.Right is taken as the
        // caption's width, which DrawPicture needs to centre picture and text together.
        th = measure.drawText(m_caption, r, gdi::DT_CALCRECT | gdi::DT_WORDBREAK | gdi::DT_CENTER, text);
        tw = r.Right;
    }

    // sx is the number of picture pixels cut off on the left; it is non-zero only when the picture
    // would start left of the content area.
    const qint16 sx = DrawPicture(tw);

    GdiPainter dc(surface());
    dc.setFont(followDesktopFont(font()));

    // The width of one frame. A 32-pixel strip holding 2 pictures gives 16.
    const double frames = m_pictures < 1 ? 1.0 : double(m_pictures);
    const double fw = m_pictureWidth / frames;
    GdiRect textRect;
    // With a picture, the text starts 8 pixels past one frame width, less the left clip: fw = 16
    // and sx = 0 give Left 24. Without one, it starts at the content's left, 3.
    textRect.Left = m_pictureImage.isNull() ? at.content.Left : roundHalfEven(fw + 8 - sx);
    // Top and Bottom centre a block th high. For H = 23 and th = 13, they are 5 and 18.
    textRect.Top = roundHalfEven((H - th) / 2.0);
    textRect.Right = at.content.Right;
    textRect.Bottom = roundHalfEven((H + th) / 2.0);
    // Centred only when the picture was not clipped on the left; after a clipped picture the text
    // is left-aligned.
    dc.drawText(m_caption, textRect, gdi::DT_WORDBREAK | (sx == 0 ? gdi::DT_CENTER : 0u), text);
}

// Copies the current frame of the cached picture onto the surface. The frame is centred together
// with the caption, shifted by PictureOffset while pressed, and clipped to the content area. The
// left clip, rounded, is returned for DrawCaption.
qint16 VistaButton::DrawPicture(int textWidth)
{
    if (m_pictureImage.isNull())
        return 0;
    const Shape at = shape();
    const GdiRect &room = at.content;
    const int W = at.width;
    const int H = at.height;
    // A strip of no frames (possible from a stored bag) is one frame wide.
    const double frames = m_pictures < 1 ? 1.0 : double(m_pictures);
    const double fw = m_pictureWidth / frames;
    const int ph = m_pictureHeight;

    // For example, W = 75, a caption 40 wide and a frame 16 wide give x = (75 - 40 - 16 - 5) / 2 =
    // 7. With no caption, the frame alone is centred.
    double x = m_caption.isEmpty() ? (W - fw) / 2.0 : (W - textWidth - fw - 5) / 2.0;
    int y = roundHalfEven((H - ph) / 2.0);
    // A pressed picture moves right and down by PictureOffset; a negative offset moves it up and
    // left.
    if (m_pressed) {
        x += m_pictureOffset;
        y += m_pictureOffset;
    }
    // wclip is the negative overhang past the right edge. x = 60, fw = 16 and Right = 72 give -4,
    // so 12 columns are copied.
    double wclip = 0;
    if (x + fw > room.Right)
        wclip = room.Right - x - fw;
    // A picture starting left of the content is moved to its edge, and sx columns are skipped in
    // the source instead.
    double sx = 0;
    if (x < room.Left) {
        sx = room.Left - x;
        x = room.Left;
    }
    int hclip = 0;
    // The same clipping vertically, with hclip for the bottom and sy for the top.
    if (room.Bottom < ph + y)
        hclip = room.Bottom - y - ph;
    int sy = 0;
    if (y < room.Top) {
        sy = room.Top - y;
        y = room.Top;
    }
    // Frame 0 is the normal frame. With two or more frames, a disabled button shows frame 1; with
    // exactly three, an enabled pressed button shows frame 2. setPictures allows at most two, so
    // three comes only from a stored bag.
    int frame = 0;
    if (m_pictures >= 2 && !isEnabled())
        frame = 1;
    if (m_pictures == 3 && isEnabled() && m_pressed)
        frame = 2;

    const int w = roundHalfEven(fw - sx + wclip);
    const int h = ph - sy + hclip;
    const int dx = roundHalfEven(x);
    // The source column is the frame's start plus the left clip. Frame 1 of 16-wide frames with sx
    // = 0 starts at column 16.
    const int srcX = roundHalfEven(frame * fw + sx);
    const int srcY = sy;

    QImage &image = surface();
    const QRgb mask = toQRgb(RgbColor(m_maskColor & 0x00FFFFFF));
    // Recorded before the copy below, because it keeps the surface under the picture as the
    // backdrop for paintEvent.
    keepSharpPicture(QRect(dx, y, w, h), QPoint(srcX, srcY), mask);
    for (int row = 0; row < h; ++row) {
        const int ty = y + row;
        const int fy = srcY + row;
        // Each pixel is bounds-checked against both images, so no offset or clip can read or write
        // outside them.
        if (ty < 0 || ty >= image.height() || fy < 0 || fy >= m_pictureImage.height())
            continue;
        for (int col = 0; col < w; ++col) {
            const int tx = dx + col;
            const int fx = srcX + col;
            if (tx < 0 || tx >= image.width() || fx < 0 || fx >= m_pictureImage.width())
                continue;
            // Alpha is forced opaque here and in mask, so RGB alone decides which pixels
            // UseMaskColor skips.
            const QRgb pixel = m_pictureImage.pixel(fx, fy) | 0xFF000000u;
            if (m_useMaskColor && pixel == mask)
                continue;
            image.setPixel(tx, ty, pixel);
        }
    }
    return qint16(roundHalfEven(sx));
}

// Prepares what paintEvent draws on a scaled device. It keeps the target clipped as the copy clips
// it, the surface beneath it, and the matching part of the full-resolution picture. Without a
// sharp original, nothing is kept.
void VistaButton::keepSharpPicture(const QRect &target, const QPoint &source, QRgb mask)
{
    m_shownRect = QRect();
    if (m_pictureSharp.isNull())
        return;
    // The part of the picture that lands on the surface, as the pixel copy
    // below clips it.
    const QPoint shift = target.topLeft() - source;
    const QRect shown = target & surface().rect() & m_pictureImage.rect().translated(shift);
    if (shown.isEmpty())
        return;
    // Maps shrunk pixels to sharp ones. A 32-wide original over a 16-wide image gives ratioX 2, so
    // shrunk columns 16..27 become sharp columns 32..55.
    const qreal ratioX = qreal(m_pictureSharp.width()) / m_pictureImage.width();
    const qreal ratioY = qreal(m_pictureSharp.height()) / m_pictureImage.height();
    const QRect from = shown.translated(-shift);
    const QRect sharpFrom = QRect(QPoint(qRound(from.left() * ratioX), qRound(from.top() * ratioY)),
                                  QPoint(qRound((from.right() + 1) * ratioX) - 1,
                                         qRound((from.bottom() + 1) * ratioY) - 1)) &
                            m_pictureSharp.rect();
    const QImage sharp = m_pictureSharp.copy(sharpFrom);
    m_shownRect = shown;
    m_shownBackdrop = surface().copy(shown);
    // Mask pixels turn transparent, so the backdrop shows through them. With the mask off, the
    // picture is kept whole and opaque.
    m_shownSharp = m_useMaskColor ? withMaskClear(sharp, mask) : sharp.convertToFormat(QImage::Format_ARGB32);
}

void VistaButton::paintEvent(QPaintEvent *event)
{
    // The base class paints the surface first. On a scaled device the backdrop then covers the
    // surface's shrunk picture, and the sharp pixels are drawn over it, scaled into the same
    // rectangle.
    Control::paintEvent(event);
    if (m_shownRect.isEmpty())
        return;
    QPainter painter(this);
    // A device of one pixel per unit shows the surface's own shrunk picture;
    // a scaled one gets the picture's own pixels in its place.
    if (painter.deviceTransform().m11() <= 1.0)
        return;
    painter.drawImage(m_shownRect, m_shownBackdrop);
    painter.drawImage(QRectF(m_shownRect), m_shownSharp, QRectF(m_shownSharp.rect()));
}

TESSELLINK_REGISTER_CLASS(VistaButton)

} // namespace tessellink
