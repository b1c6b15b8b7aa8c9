// Progress: the progress bar in seven looks.

#pragma once

#include "tessellink/control.h"
#include "tessellink/gdipainter.h"

#include <QFont>
#include <QPixmap>
#include <QString>

namespace tessellink {

// The progress bar: a whole percentage shown as a bar in one of seven looks,
// horizontal or vertical, optionally with a centred percent text. It has no
// timer: the bar changes only when the host sets a property. krStandard and
// krSmooth cut their corners out of the window's region.
//
// Every look is drawn afresh from the stored percentage on each repaint
// (RefreshBar) into the persistent image of the control.
class TESSELLINK_EXPORT Progress : public Control
{
    Q_OBJECT
    Q_PROPERTY(QString SearchText READ SearchText WRITE setSearchText)
    Q_PROPERTY(quint32 BarColor READ BarColor WRITE setBarColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(qint32 hWnd READ hWnd)
    Q_PROPERTY(qint32 hdc READ hdc)
    Q_PROPERTY(qint32 Min READ Min WRITE setMin)
    Q_PROPERTY(qint32 Max READ Max WRITE setMax)
    Q_PROPERTY(qint32 Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(qint32 Style READ Style WRITE setBarStyle)
    Q_PROPERTY(bool ShowText READ ShowText WRITE setShowText)
    Q_PROPERTY(qint32 Value READ Value WRITE setValue)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)

public:
    enum : DispId {
        DISPID_BackColor = 0x68030000,
        DISPID_Value = 0x68030001,
        DISPID_ShowText = 0x68030002,
        DISPID_Style = 0x68030003,
        DISPID_Orientation = 0x68030004,
        DISPID_Max = 0x68030005,
        DISPID_Min = 0x68030006,
        DISPID_hdc = 0x68030007,
        DISPID_hWnd = 0x68030008,
        DISPID_Font = 0x68030009,
        DISPID_BarColor = 0x6803000A,
        DISPID_SearchText = 0x6803000B,
        DISPID_ShowInfo = 0x60030033,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_Click = 1,
        DISPID_MouseMove = 2,
        DISPID_MouseDown = 3,
        DISPID_MouseUp = 4,
    };

    enum krStyleEnum : qint32 {
        krStandard = 0,
        krSmooth = 1,
        krSearch = 2,
        krOfficeXP = 3,
        krPastel = 4,
        krMediaPlayer = 5,
        krMetallic = 6,
    };
    Q_ENUM(krStyleEnum)

    // Every value other than 0 paints vertically.
    enum cOrientation : qint32 {
        ccOrientationHorizontal = 0,
        ccOrientationVertical = 1,
    };
    Q_ENUM(cOrientation)

    explicit Progress(QWidget *parent = nullptr);
    ~Progress() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    QString SearchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    // Kept as RGB: a system colour comes back resolved.
    RgbColor BarColor() const { return m_barColor; }
    void setBarColor(OleColor colour);
    qint32 hWnd() const { return m_hWnd; }
    qint32 hdc() const { return m_hdc; }
    // Min and Max are stored as given; neither repaints nor rescales the bar.
    qint32 Min() const { return m_min; }
    void setMin(qint32 value);
    qint32 Max() const { return m_max; }
    void setMax(qint32 value);
    qint32 Orientation() const { return m_orientation; }
    void setOrientation(qint32 value);
    // Any value is taken; values outside the enumeration paint like
    // krStandard without gaps. (The setter's name leaves QWidget::setStyle
    // alone.)
    qint32 Style() const { return m_style; }
    void setBarStyle(qint32 value);
    bool ShowText() const { return m_showText; }
    void setShowText(bool value);
    // Value is kept as a whole percentage of Min..Max, halves to even, and
    // not clamped here (the repaint caps it at 100). Raises Error 6 when
    // (Value - Min) * 100 leaves the 32-bit range and Error 11 when Max
    // equals Min; nothing changes then.
    qint32 Value() const;
    void setValue(qint32 value);
    OleColor BackColor() const { return surfaceColor(); }
    void setBackColor(OleColor colour);

    // The about box.
    Q_INVOKABLE void ShowInfo();

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // The stored percentage that every look is drawn from.
    qint32 barPercent() const { return m_barPercent; }
    // Whether the window's region has its corners cut.
    bool regionShaped() const { return m_regionShaped; }

    // Repaints everything from the stored state.
    void RefreshBar();

signals:
    void Click();
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ResetRegion();
    void SetBarRegion(bool rounded);
    void CalcBarRect();
    void FillBar(GdiPainter &dc);
    void drawSearchSegments(GdiPainter &dc);
    void DrawBlockGaps(GdiPainter &dc);
    void DrawBarBorder(GdiPainter &dc);
    void PaintOfficeXP(GdiPainter &dc);
    void PaintPastel(GdiPainter &dc);
    void PaintMediaPlayer(GdiPainter &dc);
    void PaintMetallic(GdiPainter &dc);
    void DrawBarText(GdiPainter &dc);
    void CenterTextRect(GdiPainter &dc, const QString &text);
    void DrawContrastText(GdiPainter &dc, const QString &text);
    bool vertical() const { return m_orientation != ccOrientationHorizontal; }

    bool m_regionShaped = false;
    QString m_searchText;
    RgbColor m_barColor = 0;
    qint32 m_max = 100;
    qint32 m_min = 0;
    qint32 m_barPercent = 0;
    bool m_showText = false;
    qint32 m_style = krStandard;
    qint32 m_orientation = ccOrientationHorizontal;
    qint32 m_brushStyle = 0;
    QPixmap m_image;
    bool m_mousePressed = false;
    qint32 m_hWnd;
    qint32 m_hdc;

    // Working values of the painters, recomputed on each repaint.
    double m_fraction = 0;
    GdiRect m_clientRect;
    GdiRect m_barRect;
    GdiRect m_gapRect;
    GdiRect m_textRect;
    int m_blockWidth = 0;
    int m_blockGap = 0;
};

// Helpers of the progress bar's painters, over a GdiPainter.
//
// n + 1 one-pixel lines from color1 to color2 (OLE colours), with n = a5
// when vertical, else a6: vertical lines run down column x + i from row y to
// a6 - 1, horizontal lines along row y + i from column x towards a5. n = 0
// draws the single line in color1; n < 0 draws nothing.
TESSELLINK_EXPORT void GradientLines(OleColor color1, OleColor color2, int x, int y, int a5, int a6, GdiPainter &dc,
                                     bool vertical);
// alpha/255 of c1 and the rest of c2, channel by channel, halves to even.
TESSELLINK_EXPORT RgbColor BlendColors(OleColor c1, OleColor c2, qint32 alpha);
// The one-pixel rim just inside rect.
TESSELLINK_EXPORT void FrameSolidRect(const GdiRect &rect, RgbColor colour, GdiPainter &dc);

} // namespace tessellink
