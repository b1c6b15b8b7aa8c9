// VistaButton: the painted push button with its caption and picture.

#pragma once

#include "tessellink/control.h"
#include "tessellink/controltimer.h"
#include "tessellink/dataobject.h"
#include "tessellink/gdipainter.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>

namespace tessellink {

// The painted push button: a glossy face in one of five looks (normal,
// hover, pressed, normal with focus, disabled), a caption and an optional
// picture taken from a strip of side-by-side frames. The four corner pixels
// are cut off its window. The space key works like a mouse press; the
// pointer leaving is noticed by a 10 ms timer that lives only while the
// pointer is over the button.
//
// Every event except MouseOut is raised only while Enabled is true. Event
// arguments are references: the button goes on with what a handler leaves
// in them.
class TESSELLINK_EXPORT VistaButton : public Control
{
    Q_OBJECT
    Q_PROPERTY(qint32 hWnd READ hWnd)
    Q_PROPERTY(qint16 PictureOffset READ PictureOffset WRITE setPictureOffset)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool NoBackground READ NoBackground WRITE setNoBackground)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(quint32 MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
    Q_PROPERTY(qint16 Pictures READ Pictures WRITE setPictures)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    enum : DispId {
        DISPID_Caption = 0x68030000,
        DISPID_ForeColor = 0x68030001,
        DISPID_Font = 0x68030002,
        DISPID_Picture = 0x68030003,
        DISPID_Pictures = 0x68030004,
        DISPID_UseMaskColor = 0x68030005,
        DISPID_MaskColor = 0x68030006,
        DISPID_Enabled = 0x68030007,
        DISPID_NoBackground = 0x68030008,
        DISPID_BackColor = 0x68030009,
        DISPID_PictureOffset = 0x6803000A,
        DISPID_hWnd = 0x6803000B,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_Click = 1,
        DISPID_OLECompleteDrag = 2,
        DISPID_OLEDragDrop = 3,
        DISPID_OLEDragOver = 4,
        DISPID_OLEGiveFeedback = 5,
        DISPID_OLESetData = 6,
        DISPID_OLEStartDrag = 7,
        DISPID_KeyDown = 8,
        DISPID_KeyPress = 9,
        DISPID_KeyUp = 10,
        DISPID_MouseDown = 11,
        DISPID_MouseMove = 12,
        DISPID_MouseUp = 13,
        DISPID_MouseIn = 14,
        DISPID_MouseOut = 15,
    };

    // The look of the button.
    enum ButtonState : qint32 {
        StateNormal = 0,
        StateHover = 1,
        StatePressed = 2,
        StateFocus = 3,
        StateDisabled = 4,
    };
    Q_ENUM(ButtonState)

    explicit VistaButton(QWidget *parent = nullptr);
    ~VistaButton() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // A number that names this button's window, unique among the windows of
    // the process; never 0.
    qint32 hWnd() const { return m_hWnd; }

    qint16 PictureOffset() const { return m_pictureOffset; }
    // Takes effect at the next repaint.
    void setPictureOffset(qint16 offset) { m_pictureOffset = offset; }
    OleColor BackColor() const { return surfaceColor(); }
    void setBackColor(OleColor colour);
    bool NoBackground() const { return m_noBackground; }
    void setNoBackground(bool value);
    // Enabled is QWidget's own state (isEnabled, setEnabled, and a disabled
    // parent): normal look when enabled, disabled look when not, whatever the
    // pointer and the focus are doing. At run time disabling also takes the
    // button out of the tab order, and enabling puts it back.
    bool Enabled() const { return isEnabled(); }
    OleColor MaskColor() const { return m_maskColor; }
    void setMaskColor(OleColor colour);
    bool UseMaskColor() const { return m_useMaskColor; }
    void setUseMaskColor(bool value);
    // Number of frames in the picture strip, kept within 1..2 here.
    qint16 Pictures() const { return m_pictures; }
    void setPictures(qint16 count);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);
    // Font is QWidget's font (setFont, or one taken from the parent); the
    // caption is drawn anew whenever it changes.
    QFont Font() const { return font(); }
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor colour);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // The current look.
    ButtonState state() const { return m_state; }
    // Whether a mouse button or the space key is held down on the button.
    bool isPressed() const { return m_pressed; }
    // The hover timer while it exists (the pointer is taken to be over the
    // button), else nullptr.
    ControlTimer *hoverTimer() const { return m_hover; }

    // Paints the face of `state` into the persistent image (no refresh).
    void DrawButton(qint32 state);

signals:
    void Click();
    // The button starts no drag and accepts no drop: the drag-and-drop
    // events belong to its interface but are never raised.
    void OLECompleteDrag(qint32 &Effect);
    void OLEDragDrop(tessellink::DataObject *Data, qint32 &Effect, qint16 &Button, qint16 &Shift, float &X, float &Y);
    void OLEDragOver(tessellink::DataObject *Data, qint32 &Effect, qint16 &Button, qint16 &Shift, float &X, float &Y,
                     qint16 &State);
    void OLEGiveFeedback(qint32 &Effect, bool &DefaultCursors);
    void OLESetData(tessellink::DataObject *Data, qint16 &DataFormat);
    void OLEStartDrag(tessellink::DataObject *Data, qint32 &AllowedEffects);
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);
    // On every move inside the button, not only when the pointer enters.
    void MouseIn();
    // When the pointer is found to have left; also while disabled.
    void MouseOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The button's shape and the areas inside it, in pixels, computed from
    // its size alone: painting, the window region and the hit test all take
    // them from here.
    struct Shape
    {
        int width = 0; // client width and height
        int height = 0;
        int band = 0; // first row of the lower face band
        GdiRect content; // caption and picture stay within: 3 pixels in from every edge
        QRegion region; // the window: the client area less its four corner pixels
    };
    Shape shape() const;

    // Draws the face of the current look and shows it.
    void redraw();
    void followEnabled();
    bool SetState(qint32 state);
    void handleMouseDown(qint16 button, qint16 shift, float x, float y);
    void handleMouseUp(qint16 button, qint16 shift, float x, float y);
    // Whether a position (pixels, as the mouse reports it) lies on the
    // button's own pixels: inside the client area, not on a cut corner.
    bool inside(float x, float y) const;
    void StartHover();
    void hoverTick();
    void StopHover();
    void UpdateTabStop();
    void CachePicture();
    void SetButtonRegion();
    void DrawCaption();
    qint16 DrawPicture(int textWidth);
    // Keeps what the scaled screen shows of the picture drawn at `target`
    // (from `source` of the strip in units).
    void keepSharpPicture(const QRect &target, const QPoint &source, QRgb mask);

    QString m_caption;
    OleColor m_foreColor = 0;
    QPixmap m_picture;
    qint16 m_pictures = 0;
    bool m_useMaskColor = false;
    OleColor m_maskColor = 0;
    bool m_noBackground = false;
    qint16 m_pictureOffset = 0;
    QImage m_pictureImage; // null: no usable picture
    // A picture with more pixels per unit than the surface (made for a
    // scaled screen): its own pixels, null otherwise. The surface holds it
    // shrunk to its size in units; a scaled screen is given these pixels.
    QImage m_pictureSharp;
    // Where the last drawing put the picture on the surface (empty: nowhere),
    // what lay there before, and that part of the sharp picture with the
    // mask colour made clear.
    QRect m_shownRect;
    QImage m_shownBackdrop;
    QImage m_shownSharp;
    qint16 m_pictureWidth = 0;
    qint16 m_pictureHeight = 0;
    bool m_focus = false;
    bool m_rememberedTabStop = false;
    bool m_tabStopForced = false;
    ButtonState m_state = StateNormal;
    bool m_pressed = false;
    qint16 m_lastWidth = 0;
    qint16 m_lastHeight = 0;
    QPointer<ControlTimer> m_hover;

    bool m_mousePressed = false; // the held mouse button went down on this button
    bool m_spaceSeen = false; // the held space key went down on this enabled button
    qint32 m_hWnd;
};

} // namespace tessellink
