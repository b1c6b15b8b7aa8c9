// Check: the painted three-state check box with its caption.

#pragma once

#include "tessellink/control.h"
#include "tessellink/controltimer.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace tessellink {

// The three-state check box: a 13 x 13 glyph in one of four looks (Style 0
// square, 1 classic square, 2 round, 3 round with open corners) and a
// caption to its right. A press with any button but the right one on the
// glyph or the caption toggles the value (greyed becomes unchecked) and the
// release raises Click. Keys do nothing and setting Value from code raises
// no Click.
//
// Create it through createControl() (or call initProperties() or
// readProperties() after constructing it): a bare object is disabled.
class TESSELLINK_EXPORT Check : public Control
{
    Q_OBJECT
    Q_PROPERTY(qint32 Value READ Value WRITE setValue)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 DisabledColor READ DisabledColor WRITE setDisabledColor)
    Q_PROPERTY(qint16 Style READ Style WRITE setCheckStyle)

public:
    enum : DispId {
        DISPID_Style = 0x68030000,
        DISPID_DisabledColor = 0x68030001,
        DISPID_ForeColor = 0x68030002,
        DISPID_BackColor = 0x68030003,
        DISPID_Caption = 0x68030004,
        DISPID_Enabled = 0x68030005,
        DISPID_Font = 0x68030006,
        DISPID_Value = 0x68030007,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_Click = 1,
        DISPID_DblClick = 2,
        DISPID_MouseUp = 3,
        DISPID_MouseDown = 4,
    };

    enum CheckTypes : qint32 {
        Unchecked = 0,
        Checked = 1,
        Greyed = 2,
    };
    Q_ENUM(CheckTypes)

    // The twelve glyph sets; each holds one picture per Style.
    enum GlyphSet : qint32 {
        IdleNoValue,
        IdleChecked,
        IdleGreyed,
        MouseoverNoValue,
        MouseoverChecked,
        MouseoverGreyed,
        PushedNoValue,
        PushedChecked,
        PushedGreyed,
        DisabledNoValue,
        CheckedDisabled,
        DisabledGrey,
        NoGlyph = -1,
    };
    Q_ENUM(GlyphSet)

    explicit Check(QWidget *parent = nullptr);
    ~Check() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // Any value is kept; only 0, 1 and 2 have a glyph.
    qint32 Value() const { return m_value; }
    void setValue(qint32 value);
    // Font and Enabled are QWidget's own state (setFont, setEnabled, and
    // what a parent passes on); the control follows their changes.
    QFont Font() const { return font(); }
    bool Enabled() const { return isEnabled(); }
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    OleColor BackColor() const { return m_captionBack; }
    void setBackColor(OleColor colour);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor colour);
    OleColor DisabledColor() const { return m_disabledColor; }
    void setDisabledColor(OleColor colour);
    // Any Style is kept; only 0..3 have pictures. (The setter's name leaves
    // QWidget::setStyle alone.)
    qint16 Style() const { return m_style; }
    void setCheckStyle(qint16 style);

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // The glyph shown now: its set and the Style it was taken from
    // (NoGlyph before any was shown).
    GlyphSet glyphSet() const { return m_glyphSet; }
    qint16 glyphStyle() const { return m_glyphStyle; }
    // The picture of one glyph set in one Style (13 x 13); null for a Style
    // outside 0..3. Pixels outside the circle of Style 3 are pure green.
    static QImage glyphPicture(GlyphSet set, int style);
    // The glyph box within the control, in pixels: where the glyph is
    // painted and where a press counts as a press on the glyph.
    QRect glyphRect() const { return parts().glyph; }
    // Where the caption's text starts, in pixels from the left edge.
    int captionTextLeft() const { return parts().textLeft; }
    // The colour the caption is drawn in now (an OLE colour).
    OleColor captionColor() const { return m_captionColor; }

    // The hover timer (10 ms). It is meant to run while the control is
    // enabled at run time; it rests while the pointer is elsewhere, and
    // wakes when the pointer comes back.
    ControlTimer *Timer1() const { return m_timer; }
    bool hoverTimerRunning() const { return m_timerRunning; }

    // Fills the corners outside the round glyph of Style 3 with the
    // control's background colour.
    void PaintCorners();

signals:
    void Click();
    void DblClick();
    // Belongs to the interface; never raised.
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);
    // X and Y in twips, relative to the part pressed (glyph or caption).
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Space on a focused box is a click: pressed look while held, the value
    // changes and Click follows on release.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Part {
        None,
        Glyph,
        Caption
    };
    // Where the parts lie, in pixels, computed from the control's size
    // alone: painting, the round style's corners and the hit test all take
    // their rectangles from here.
    struct Parts
    {
        QRect glyph; // the glyph box, centred vertically
        QRect caption; // the caption box: from its left edge to the right edge, full height
        int textLeft = 0; // where the caption text starts, right of the glyph
    };
    Parts parts() const;
    enum class Look {
        Idle,
        Mouseover,
        Pushed,
        Disabled
    };

    void followEnabled();
    void showGlyph(Look look, qint32 value);
    void startHover();
    void stopHover();
    void applyTimer();
    void hoverTick();
    void press(QMouseEvent *event);
    // The value a click leaves: unchecked becomes checked, checked and
    // greyed become unchecked.
    void toggleValue();
    Part partAt(const QPointF &pos) const;
    void draw();

    qint16 m_style = 0;
    qint32 m_value = 0;
    OleColor m_foreColor = 0;
    OleColor m_disabledColor = 0;

    // The caption box.
    QString m_caption = QStringLiteral("Check1");
    OleColor m_captionColor = 0x80000012; // button text
    OleColor m_captionBack = kButtonFace;

    GlyphSet m_glyphSet = NoGlyph;
    qint16 m_glyphStyle = 0;

    ControlTimer *m_timer;
    bool m_timerRunning = false;
    bool m_resting = false;
    Part m_pressed = Part::None;
    bool m_spacePressed = false;
};

} // namespace tessellink
