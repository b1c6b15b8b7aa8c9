// The grid's scroll bars: properties, the property bag, mouse and keyboard, the
// thumb's moves.

#include "controls/grid/scrollbar.h"

#include "tessellink/inputcodes.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <atomic>

namespace tessellink {

namespace {
// Bag keys shared by both bar classes; Enabled, Min, Max and Value use names from the themed
// shared-names header.
const char kLargeChange[] = "LargeChange";
const char kSmallChange[] = "SmallChange";
const char kColorScheme[] = "ColorScheme";

// Defaults for a fresh bar; readProperties and writeProperties use the same values as their
// fallbacks.
constexpr qint32 kDefaultMax = 255;
constexpr qint32 kDefaultLargeChange = 10;
constexpr qint32 kDefaultSmallChange = 1;

// Each bar takes the next value and advances the counter by 4, so the first bar gets 0x20000, the
// second 0x20004, and so on.
std::atomic<qint32> g_nextHandle{0x20000};

// The bars compare their bag keys without regard to case.
QVariant readKey(const PropertyBag &bag, const char *key, const QVariant &defaultValue)
{
    // Linear scan that returns the first entry whose name matches case-insensitively, then reads
    // it under its stored spelling.
    for (const PropertyBag::Entry &entry : bag.entries()) {
        if (entry.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return bag.read(entry.first, defaultValue);
    }
    // Reached when no entry matches, including when the bag is empty.
    return defaultValue;
}
} // namespace

// Both timers start disabled. The mouse handlers turn them on and their ticks turn them off again.
ScrollBar::ScrollBar(bool horizontal, QWidget *parent)
    : Control(parent)
    , m_horizontal(horizontal)
    , m_timer1(new ControlTimer(this))
    , m_timer2(new ControlTimer(this))
    , m_handle(g_nextHandle.fetch_add(4))
{
    // Tracking makes move events arrive with no button held, which the hover logic in
    // handleMouseMove needs.
    setMouseTracking(true);
    setSurfaceColor(0x00FFFFFF);
    // timer1 drives leaveTick every 5 ms to notice the pointer leaving. timer2 drives repeatTick
    // for auto-repeat; handleMouseDown later sets it to 100 or 200 ms.
    m_timer1->setInterval(5);
    m_timer1->setEnabled(false);
    m_timer2->setInterval(100);
    m_timer2->setEnabled(false);
    connect(m_timer1, &ControlTimer::tick, this, &ScrollBar::leaveTick);
    connect(m_timer2, &ControlTimer::tick, this, &ScrollBar::repeatTick);
    // Initial length of 100 along the bar's axis. Subclass constructors then call initProperties,
    // which runs resizeProcedure and enforces the thickness and minimum length.
    if (m_horizontal)
        QWidget::resize(100, kThickness);
    else
        QWidget::resize(kThickness, 100);
}

ScrollBar::~ScrollBar() = default;

GdiPainter &ScrollBar::dc()
{
    return *m_dc;
}

// ---------------------------------------------------------------- properties

void ScrollBar::setValue(qint32 value)
{
    // The equality test uses the raw argument, before clamping, so an out-of-range value is still
    // processed.
    if (value == m_value)
        return;
    // Clamp into [m_min, m_max]; for example with Min 0 and Max 255, setValue(300) stores 255 and
    // setValue(-5) stores 0.
    if (value < m_min)
        m_value = m_min;
    else if (value > m_max)
        m_value = m_max;
    else
        m_value = value;
    // Vertical bars drop the hovered part here, so a press before the next mouse move sees
    // PartNone and neither pages nor draws a pressed part.
    if (!m_horizontal)
        m_hoverPart = PartNone;
    redrawThumbArea();
    emit Change();
    notifyPropertyChanged(QLatin1String(kValue));
}

void ScrollBar::setSmallChange(qint32 value)
{
    // Values outside 0..32767 fall back to 1. Only the horizontal bar shows a message box about
    // it.
    if (value < 0 || value > 32767) {
        if (m_horizontal)
            messageBox(QStringLiteral("Invalid property value"), 16, QStringLiteral("Tessellink"));
        value = 1;
    }
    m_smallChange = value;
    notifyPropertyChanged(QLatin1String(kSmallChange));
}

void ScrollBar::setMin(qint32 value)
{
    // Out-of-range Min becomes 0. Value is then pulled up to the new floor, and the thumb is
    // recomputed.
    if (value < 0 || value > 32767)
        value = 0;
    m_min = value;
    setValue(m_value < m_min ? m_min : m_value);
    resizeProcedure();
    notifyPropertyChanged(QLatin1String(kMin));
}

void ScrollBar::setMax(qint32 value)
{
    // Only negative Max is rejected, and it becomes 32767. Value is then pulled down so it stays
    // within range.
    if (value < 0)
        value = 32767;
    m_max = value;
    setValue(m_value > m_max ? m_max : m_value);
    resizeProcedure();
    notifyPropertyChanged(QLatin1String(kMax));
}

void ScrollBar::setLargeChange(qint32 value)
{
    // The accepted upper bound differs by orientation: 10000 for horizontal bars and 100000 for
    // vertical ones.
    const qint32 limit = m_horizontal ? 10000 : 100000;
    if (value < 0 || value > limit) {
        if (m_horizontal)
            messageBox(QStringLiteral("Invalid property value"), 16, QStringLiteral("Tessellink"));
        value = 1;
    }
    m_largeChange = value;
    // LargeChange feeds the thumb size in calcThumbSize, so geometry is rebuilt after every
    // change.
    resizeProcedure();
    notifyPropertyChanged(QLatin1String(kLargeChange));
}

void ScrollBar::setColorScheme(qint32 scheme)
{
    // -1 is treated as scheme 0. Setting the current scheme again reloads nothing and sends no
    // notification.
    if (scheme == -1)
        scheme = 0;
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    loadSchemeColors();
    redrawAll();
    notifyPropertyChanged(QLatin1String(kColorScheme));
}

void ScrollBar::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    // Enabling or disabling is reported as an Enabled property change and repaints all parts.
    if (event->type() == QEvent::EnabledChange) {
        notifyPropertyChanged(QLatin1String(kEnabled));
        redrawAll();
    }
}

// -------------------------------------------------------------- property bag

void ScrollBar::initProperties()
{
    // Sets defaults directly, without the setters, so no notifications or validation run during
    // construction.
    m_max = kDefaultMax;
    m_largeChange = kDefaultLargeChange;
    m_smallChange = kDefaultSmallChange;
    loadSchemeColors();
    resizeProcedure();
}

void ScrollBar::readProperties(const PropertyBag &bag)
{
    // Order matters: LargeChange and Max come before Min, and Value comes last, so Value is
    // clamped against the loaded range. For example, Max 50 with Value 40 keeps 40.
    QWidget::setEnabled(readKey(bag, kEnabled, true).toBool());
    setLargeChange(readKey(bag, kLargeChange, kDefaultLargeChange).toInt());
    setMax(readKey(bag, kMax, kDefaultMax).toInt());
    setMin(readKey(bag, kMin, 0).toInt());
    setSmallChange(readKey(bag, kSmallChange, kDefaultSmallChange).toInt());
    setValue(readKey(bag, kValue, 0).toInt());
    // Assigned directly rather than through setColorScheme, so -1 is not mapped and no change is
    // notified; the colors are loaded explicitly next.
    m_colorScheme = readKey(bag, kColorScheme, 0).toInt();
    loadSchemeColors();
    resizeProcedure();
}

void ScrollBar::writeProperties(PropertyBag &bag) const
{
    // The third argument of each write is the same default that readProperties falls back to.
    bag.write<bool>(QLatin1String(kEnabled), isEnabled(), true);
    bag.write<qint32>(QLatin1String(kLargeChange), m_largeChange, kDefaultLargeChange);
    bag.write<qint32>(QLatin1String(kMin), m_min, 0);
    bag.write<qint32>(QLatin1String(kMax), m_max, kDefaultMax);
    bag.write<qint32>(QLatin1String(kSmallChange), m_smallChange, kDefaultSmallChange);
    bag.write<qint32>(QLatin1String(kValue), m_value, 0);
    bag.write<qint32>(QLatin1String(kColorScheme), m_colorScheme, 0);
    // Writing is const, so the cast is needed to refresh geometry afterwards.
    const_cast<ScrollBar *>(this)->resizeProcedure();
}

// ------------------------------------------------------------------ geometry

ScrollBar::Geometry ScrollBar::barGeometry() const
{
    // Each arrow is 17 px long. With length 100, the start arrow ends at 17, the end arrow starts
    // at 83, and the track covers 66 px from 17.
    Geometry g;
    g.length = length();
    g.startArrowEnd = 17;
    g.endArrowStart = g.length - 17;
    g.trackStart = 17;
    g.trackLength = g.length - 34;
    g.thumbPos = m_thumbPos;
    g.thumbSize = m_thumbSize;
    return g;
}

ScrollBar::Part ScrollBar::hitTest(double along) const
{
    const Geometry g = barGeometry();
    // Checks run in a fixed order: start arrow, then thumb, then end arrow, then track. A thumb
    // reaching the end-arrow edge therefore wins. With length 100 and a thumb at 17..27, positions
    // 10, 20, 50 and 90 give start arrow, thumb, track after and end arrow.
    if (along <= g.startArrowEnd)
        return PartStartArrow;
    if (g.thumbPos <= along && along <= g.thumbPos + g.thumbSize)
        return PartThumb;
    if (along >= g.endArrowStart)
        return PartEndArrow;
    if (along < g.thumbPos)
        return PartTrackBefore;
    return PartTrackAfter;
}

void ScrollBar::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    resizeProcedure();
}

void ScrollBar::resizeProcedure()
{
    // Resizing re-enters through resizeEvent. The flag skips the size enforcement on that nested
    // call, while the thumb is still recomputed.
    if (!m_resizing) {
        // The thickness is fixed and the length has a floor; setting them
        // comes back here as a resize, which is not run twice.
        m_resizing = true;
        QSize wanted = size();
        if (m_horizontal) {
            wanted.setHeight(kThickness);
            if (wanted.width() < kMinimumLength)
                wanted.setWidth(kMinimumLength);
        } else {
            wanted.setWidth(kThickness);
            if (wanted.height() < kMinimumLength)
                wanted.setHeight(kMinimumLength);
        }
        if (wanted != size())
            QWidget::resize(wanted);
        m_resizing = false;
    }
    calcThumbSize();
    redrawAll();
}

void ScrollBar::calcThumbSize()
{
    const int len = length();
    // Sizes stay as they were unless the bar is longer than the minimum and both LargeChange and
    // Max are positive; this also avoids a zero divisor.
    if (!(len > kMinimumLength && m_largeChange > 0 && m_max > 0))
        return;
    // The thumb takes LargeChange/(LargeChange+Max) of the track. With length 100, LargeChange 10
    // and Max 255, 10/265*66 rounds to 2, which is raised to 10, leaving a travel of 56.
    int size = roundHalfEven(double(m_largeChange) / (double(m_largeChange) + double(m_max)) * (len - 34));
    if (size < 10)
        size = 10;
    m_thumbSize = size;
    m_travel = len - 34 - size;
}

void ScrollBar::calcThumbPos()
{
    if (m_value > 0) {
        // A bar with Max 0 keeps its thumb where it was.
        if (m_max == 0)
            return;
        // Maps Value linearly onto the travel. With length 100, thumb 10 and Max 255, Value 255
        // gives 56/255*255+17 = 73, so the thumb ends exactly at the end arrow.
        m_thumbPos = roundHalfEven(double(length() - 34 - m_thumbSize) / m_max * m_value + 17);
    } else {
        // Zero or negative values park the thumb at the end of the start arrow.
        m_thumbPos = 17;
    }
}

bool ScrollBar::isOverThumb() const
{
    // Uses the stored press position, which track drags keep updating, rather than the current
    // pointer.
    return m_thumbPos <= m_pressPos && m_pressPos <= m_thumbPos + m_thumbSize;
}

void ScrollBar::resetHover()
{
    // Redraws the last hovered arrow or thumb in state 0, the resting state. The range check
    // relies on the three drawable parts being ordered together in Part, as the `<
    // PartTrackBefore` tests elsewhere do.
    if (m_lastHoverPart >= PartStartArrow && m_lastHoverPart <= PartEndArrow)
        drawPart(m_lastHoverPart, 0);
}

// Track parts have no drawing of their own and fall through to the default case. State 1 is hover
// and 2 is pressed, judging by the callers.
void ScrollBar::drawPart(quint8 part, int state)
{
    switch (part) {
    case PartStartArrow:
        drawStartArrow(state);
        break;
    case PartThumb:
        drawThumb(state);
        break;
    case PartEndArrow:
        drawEndArrow(state);
        break;
    default:
        break;
    }
}

// --------------------------------------------------------------------- mouse

void ScrollBar::raiseMouseDown(qint16 &, qint16 &, float &, float &) {}
// Hooks for the vertical bar's events; VScroll overrides both.
void ScrollBar::raiseMouseUp(qint16 &, qint16 &, float &, float &) {}

void ScrollBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Press and release pass the single button that changed; mouseMoveEvent passes the set of held
    // buttons.
    handleMouseDown(buttonCodeOf(event->button()), shiftStateOf(event->modifiers()), float(event->position().x()),
                    float(event->position().y()));
}

void ScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    handleMouseMove(buttonCodesOf(event->buttons()), shiftStateOf(event->modifiers()), float(event->position().x()),
                    float(event->position().y()));
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    handleMouseUp(buttonCodeOf(event->button()), shiftStateOf(event->modifiers()), float(event->position().x()),
                  float(event->position().y()));
}

// The second press of a double click is no press of its own.
void ScrollBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepting the event keeps the base class from handling the double click.
    event->accept();
}

void ScrollBar::handleMouseDown(qint16 button, qint16 shift, float x, float y)
{
    // Only vertical bars report the press, and they do so before any paging.
    if (!m_horizontal)
        raiseMouseDown(button, shift, x, y);
    const float along = m_horizontal ? x : y;
    m_pressedPart = m_hoverPart;
    if (m_horizontal)
        m_buttonDown = true;
    // When m_lastDrawn equals the hovered part plus 10, the press ends here: no paging, no pressed
    // drawing and no repeat.
    if (m_lastDrawn == m_hoverPart + 10)
        return;

    Pass pass(*this);
    // A track click pages once immediately for any button, clamped to the range. The repeat timer
    // continues the paging only for the left button.
    if (m_pressedPart == PartTrackBefore)
        setValue(m_value - m_largeChange < m_min ? m_min : m_value - m_largeChange);
    else if (m_pressedPart == PartTrackAfter)
        setValue(m_value + m_largeChange > m_max ? m_max : m_value + m_largeChange);

    // Horizontal bars mark the button down for every button above, while vertical bars only do so
    // below for the left button. The drag and repeat logic depends on that flag.
    if (button == vbLeftButton) {
        if (m_hoverPart == PartStartArrow) {
            drawStartArrow(2);
        } else if (m_hoverPart == PartThumb) {
            drawThumb(2);
            m_dragging = true;
        } else if (m_hoverPart == PartEndArrow) {
            drawEndArrow(2);
        }
        if (!m_horizontal)
            m_buttonDown = true;
        // The press position and starting value anchor both the thumb drag and the isOverThumb
        // test in repeatTick.
        m_pressPos = along;
        m_dragStartValue = m_value;
        if (m_hoverPart != PartThumb && !m_repeatTimerOn && !m_dragging) {
            // Arrows repeat every 100 ms and track presses every 200 ms. A thumb press starts no
            // repeat.
            m_timer2->setInterval(m_hoverPart < PartTrackBefore ? 100 : 200);
            m_timer2->setEnabled(true);
            m_repeatTimerOn = true;
        }
    }
}

void ScrollBar::handleMouseMove(qint16 button, qint16, float x, float y)
{
    const float along = m_horizontal ? x : y;
    if (button == vbLeftButton && m_buttonDown) {
        if (m_pressedPart == PartThumb) {
            // Without travel the thumb cannot move: the value stays.
            if (m_travel != 0) {
                // The offset is scaled by Max/travel. With travel 56 and Max 255, dragging 14 px
                // from a start value of 0 gives 14/56*255 = 63.75, which rounds to 64.
                const qint32 t = m_dragStartValue + roundHalfEven((double(along) - m_pressPos) / m_travel * m_max);
                setValue(t > m_max ? m_max : (t < m_min ? m_min : t));
            }
        } else if (m_pressedPart == PartTrackBefore || m_pressedPart == PartTrackAfter) {
            // While the track is held, the pointer position follows the mouse, so repeatTick stops
            // paging once the thumb reaches it.
            m_pressPos = along;
        }
        emit Scroll();
    } else {
        m_hoverPart = hitTest(along);
        if (m_hoverPart != m_lastHoverPart) {
            // Entering an arrow or the thumb clears the old highlight and draws the new part.
            // Leaving one for the track only clears it.
            if (m_hoverPart < PartTrackBefore) {
                Pass pass(*this);
                resetHover();
                drawPart(m_hoverPart, button != vbLeftButton ? 1 : 2);
            } else if (m_lastHoverPart < PartTrackBefore) {
                Pass pass(*this);
                drawPart(m_lastHoverPart, 0);
            }
        }
    }
    m_lastHoverPart = m_hoverPart;
    // Starts the leave watcher once; leaveTick stops it after the pointer has left.
    if (!m_leaveTimerOn) {
        m_timer1->setEnabled(true);
        m_leaveTimerOn = true;
    }
}

void ScrollBar::handleMouseUp(qint16 button, qint16 shift, float x, float y)
{
    if (m_horizontal) {
        m_buttonDown = false;
        m_dragging = false;
        // The PartLeft sentinel differs from any hit-tested part, so the next move always repaints
        // the hovered part.
        m_lastHoverPart = PartLeft;
        redrawAll();
    } else {
        raiseMouseUp(button, shift, x, y);
        m_lastHoverPart = PartLeft;
        m_buttonDown = false;
        redrawAll();
        m_dragging = false;
    }
}

// -------------------------------------------------------------------- timers

void ScrollBar::leaveTick()
{
    // Does nothing while a button is held or the pointer is still over the bar.
    if (m_buttonDown || IsMouseOver())
        return;
    {
        Pass pass(*this);
        resetHover();
    }
    m_lastHoverPart = PartLeft;
    m_leaveTimerOn = false;
    m_timer1->setEnabled(false);
}

void ScrollBar::repeatTick()
{
    // Steps only while a non-thumb press is held, and announces Change on every tick in that
    // state, even when the value is already at a limit.
    if (!m_dragging && m_buttonDown) {
        switch (m_pressedPart) {
        case PartStartArrow:
            setValue(m_value - 1 < m_min ? m_min : m_value - m_smallChange);
            break;
        case PartEndArrow:
            setValue(m_value + 1 > m_max ? m_max : m_value + m_smallChange);
            break;
        case PartTrackBefore:
            setValue(m_value - m_largeChange < m_min ? m_min : m_value - m_largeChange);
            break;
        case PartTrackAfter:
            setValue(m_value + m_largeChange > m_max ? m_max : m_value + m_largeChange);
            break;
        default:
            break;
        }
        emit Change();
    }
    // Keeps repeating while the button is held and the pressed position is off the thumb. Once the
    // button is released or the thumb covers that position, the thumb is redrawn at rest and the
    // timer stops.
    if (!isOverThumb() && m_buttonDown)
        return;
    if (m_repeatTimerOn) {
        {
            Pass pass(*this);
            drawThumb(0);
        }
        m_repeatTimerOn = false;
        m_timer2->setEnabled(false);
    }
}

// --------------------------------------------------------------- the classes

HScroll::HScroll(QWidget *parent)
    : ScrollBar(true, parent)
{
    // Loads defaults after the base constructor has set the orientation.
    initProperties();
}

const ClassInfo &HScroll::staticClassInfo()
{
    // Built once on first call. HScroll exposes two events, Change and Scroll.
    static const ClassInfo info{
        "HScroll",
        QUuid(QStringLiteral("{51383B1C-7CBB-4BD1-9AB2-1C144ED64CA8}")),
        QUuid(QStringLiteral("{ED46CA5C-39BA-42FF-A487-70C25D8EC3C4}")),
        QUuid(QStringLiteral("{08D701A8-0D98-4625-BCF9-89A091B5D4CE}")),
        0,
        {
            {DISPID_ColorScheme, "ColorScheme"},
            {DISPID_Enabled, "Enabled"},
            {DISPID_hWnd, "hWnd"},
            {DISPID_LargeChange, "LargeChange"},
            {DISPID_Max, "Max"},
            {DISPID_Min, "Min"},
            {DISPID_SmallChange, "SmallChange"},
            {DISPID_Value, "Value"},
        },
        {{1, "Change"}, {2, "Scroll"}},
        {kEnabled, kLargeChange, kMin, kMax, kSmallChange, kValue, kColorScheme},
    };
    // The same object is returned on every call.
    return info;
}

VScroll::VScroll(QWidget *parent)
    : ScrollBar(false, parent)
{
    initProperties();
}

const ClassInfo &VScroll::staticClassInfo()
{
    // Same properties as HScroll. MouseDown and MouseUp take event numbers 1 and 2, which moves
    // Change and Scroll to 3 and 4.
    static const ClassInfo info{
        "VScroll",
        QUuid(QStringLiteral("{A667BE23-946F-4B9C-824C-50E31497F479}")),
        QUuid(QStringLiteral("{71EDC59F-70AE-4EB5-B2E3-FFD2EE178766}")),
        QUuid(QStringLiteral("{237E2C34-2A44-4798-8B89-8B3026698DCA}")),
        0,
        {
            {DISPID_Enabled, "Enabled"},
            {DISPID_hWnd, "hWnd"},
            {DISPID_LargeChange, "LargeChange"},
            {DISPID_Max, "Max"},
            {DISPID_Min, "Min"},
            {DISPID_ColorScheme, "ColorScheme"},
            {DISPID_SmallChange, "SmallChange"},
            {DISPID_Value, "Value"},
        },
        {{1, "MouseDown"}, {2, "MouseUp"}, {3, "Change"}, {4, "Scroll"}},
        {kEnabled, kLargeChange, kMin, kMax, kSmallChange, kValue, kColorScheme},
    };
    return info;
}

void VScroll::raiseMouseDown(qint16 &button, qint16 &shift, float &x, float &y)
{
    // Arguments are passed by reference, straight from handleMouseDown.
    emit MouseDown(button, shift, x, y);
}

void VScroll::raiseMouseUp(qint16 &button, qint16 &shift, float &x, float &y)
{
    // Called from handleMouseUp before the button state is cleared.
    emit MouseUp(button, shift, x, y);
}

} // namespace tessellink
