// The grid's two owner-drawn scroll bars, ScrollBar with its HScroll and
// VScroll.

#pragma once

// The grid's two owner-drawn scroll bars. They are private to the library:
// the grid creates them as its own children; the class factory does not
// hand them out.
//
// HScroll is described in x, widths and left/right; VScroll is the same bar
// with the axes swapped (y, heights, top/bottom), plus its own few
// differences (MouseDown/MouseUp events, the press flag only for the left
// button, the hover part cleared by every value change, the silent range
// check of LargeChange).

#include "tessellink/control.h"
#include "tessellink/controltimer.h"
#include "tessellink/gdipainter.h"

#include <QImage>

#include <array>
#include <memory>

namespace tessellink {

class TESSELLINK_EXPORT ScrollBar : public Control
{
    Q_OBJECT
    Q_PROPERTY(qint32 Value READ Value WRITE setValue)
    Q_PROPERTY(qint32 SmallChange READ SmallChange WRITE setSmallChange)
    Q_PROPERTY(qint32 Min READ Min WRITE setMin)
    Q_PROPERTY(qint32 Max READ Max WRITE setMax)
    Q_PROPERTY(qint32 LargeChange READ LargeChange WRITE setLargeChange)
    Q_PROPERTY(qint32 hWnd READ hWnd)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(qint32 ColorScheme READ ColorScheme WRITE setColorScheme)

public:
    // Parts of the bar, as hit tests give them and the press keeps them.
    enum Part : quint8 {
        PartNone = 0,
        PartStartArrow = 1,
        PartThumb = 2,
        PartEndArrow = 3,
        PartTrackBefore = 4, // between the start arrow and the thumb
        PartTrackAfter = 5, // between the thumb and the end arrow
        PartLeft = 10, // the mouse has left, or a button came up
    };

    // The bar's fixed thickness and its shortest length, in pixels.
    static constexpr int kThickness = 17;
    static constexpr int kMinimumLength = 34;

    ~ScrollBar() override;

    bool isHorizontal() const { return m_horizontal; }

    qint32 Value() const { return m_value; }
    void setValue(qint32 value);
    qint32 SmallChange() const { return m_smallChange; }
    void setSmallChange(qint32 value);
    qint32 Min() const { return m_min; }
    void setMin(qint32 value);
    qint32 Max() const { return m_max; }
    void setMax(qint32 value);
    qint32 LargeChange() const { return m_largeChange; }
    void setLargeChange(qint32 value);
    qint32 hWnd() const { return m_handle; }
    qint32 ColorScheme() const { return m_colorScheme; }
    void setColorScheme(qint32 scheme);

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // Where the parts lie along the bar, in pixels. Painting and the hit
    // test both read it.
    struct Geometry
    {
        int length = 0; // ScaleWidth (HScroll) or ScaleHeight (VScroll)
        int startArrowEnd = 17; // the start arrow zone is 0 .. startArrowEnd
        int endArrowStart = 0; // the end arrow zone is endArrowStart .. length
        int trackStart = 17;
        int trackLength = 0; // length - 34
        int thumbPos = 0;
        int thumbSize = 0;
    };
    Geometry barGeometry() const;
    // The part under position `along` (x for HScroll, y for VScroll).
    Part hitTest(double along) const;

    // State the tests look at.
    int thumbPos() const { return m_thumbPos; }
    int thumbSize() const { return m_thumbSize; }
    int travel() const { return m_travel; }
    Part hoverPart() const { return Part(m_hoverPart); }
    Part pressedPart() const { return Part(m_pressedPart); }
    bool isDragging() const { return m_dragging; }
    ControlTimer &leaveTimer() { return *m_timer1; }
    ControlTimer &repeatTimer() { return *m_timer2; }

signals:
    void Change();
    void Scroll();

protected:
    ScrollBar(bool horizontal, QWidget *parent);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    // VScroll raises its mouse events from these.
    virtual void raiseMouseDown(qint16 &button, qint16 &shift, float &x, float &y);
    virtual void raiseMouseUp(qint16 &button, qint16 &shift, float &x, float &y);

private:
    class Pass;
    friend class Pass;

    void handleMouseDown(qint16 button, qint16 shift, float x, float y);
    void handleMouseMove(qint16 button, qint16 shift, float x, float y);
    void handleMouseUp(qint16 button, qint16 shift, float x, float y);
    void leaveTick();
    void repeatTick();

    int length() const { return m_horizontal ? width() : height(); }
    void resizeProcedure();
    void calcThumbSize();
    void calcThumbPos();
    bool isOverThumb() const;
    void resetHover();
    void drawPart(quint8 part, int state);

    // Drawing (scrollbar_paint.cpp). Each routine draws inside the current
    // pass; RedrawAll and RedrawThumbArea make a pass of their own.
    void loadSchemeColors();
    void redrawAll();
    void redrawThumbArea();
    void drawTrack(bool middleOnly);
    void drawPressedTrack();
    void drawStartArrow(int state);
    void drawEndArrow(int state);
    void drawThumb(int state);
    void blitPicture(int x, int y, int w, int h, const QImage &picture);
    GdiPainter &dc();

    const bool m_horizontal;
    bool m_buttonDown = false;
    qint32 m_min = 0;
    qint32 m_max = 0;
    qint32 m_value = 0;
    qint32 m_smallChange = 0;
    qint32 m_largeChange = 0;
    quint8 m_hoverPart = 0;
    quint8 m_lastHoverPart = 0;
    quint8 m_pressedPart = 0;
    qint32 m_colorScheme = 0;
    qint32 m_travel = 0;
    bool m_dragging = false;
    qint32 m_dragStartValue = 0;
    float m_pressPos = 0;
    qint32 m_thumbPos = 0;
    qint32 m_thumbSize = 0;
    bool m_repeatTimerOn = false;
    bool m_leaveTimerOn = false;
    quint8 m_lastDrawn = 0;
    std::array<std::array<RgbColor, 16>, 3> m_colorTable{};

    ControlTimer *m_timer1; // mouse-leave poll
    ControlTimer *m_timer2; // auto-repeat
    qint32 m_handle;
    bool m_resizing = false;
    GdiPainter *m_dc = nullptr; // the painter of the pass under way
    int m_passDepth = 0;
};

// One drawing pass: the drawing goes into the persistent image and is shown
// when the outermost pass ends. Passes started inside a pass (a value change
// during a press) draw with the same painter.
class ScrollBar::Pass
{
public:
    explicit Pass(ScrollBar &bar)
        : m_bar(bar)
    {
        if (m_bar.m_passDepth++ == 0) {
            m_painter = std::make_unique<GdiPainter>(m_bar.surface());
            m_bar.m_dc = m_painter.get();
        }
    }
    ~Pass()
    {
        if (--m_bar.m_passDepth == 0) {
            m_bar.m_dc = nullptr;
            m_painter.reset();
            m_bar.present();
        }
    }
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;

private:
    ScrollBar &m_bar;
    std::unique_ptr<GdiPainter> m_painter;
};

class TESSELLINK_EXPORT HScroll : public ScrollBar
{
    Q_OBJECT
public:
    enum : DispId {
        DISPID_Value = 0x68030000,
        DISPID_SmallChange = 0x68030001,
        DISPID_Min = 0x68030002,
        DISPID_Max = 0x68030003,
        DISPID_LargeChange = 0x68030004,
        DISPID_hWnd = 0x68030005,
        DISPID_Enabled = 0x68030006,
        DISPID_ColorScheme = 0x68030007,
    };

    explicit HScroll(QWidget *parent = nullptr);

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }
};

class TESSELLINK_EXPORT VScroll : public ScrollBar
{
    Q_OBJECT
public:
    enum : DispId {
        DISPID_Value = 0x68030000,
        DISPID_SmallChange = 0x68030001,
        DISPID_ColorScheme = 0x68030002,
        DISPID_Min = 0x68030003,
        DISPID_Max = 0x68030004,
        DISPID_LargeChange = 0x68030005,
        DISPID_hWnd = 0x68030006,
        DISPID_Enabled = 0x68030007,
    };

    explicit VScroll(QWidget *parent = nullptr);

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

signals:
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);

protected:
    void raiseMouseDown(qint16 &button, qint16 &shift, float &x, float &y) override;
    void raiseMouseUp(qint16 &button, qint16 &shift, float &x, float &y) override;
};

} // namespace tessellink
