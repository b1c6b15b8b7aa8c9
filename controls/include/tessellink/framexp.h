// FrameXP: the group frame, a rounded rectangle broken by its caption.

#pragma once

#include "tessellink/control.h"
#include "tessellink/gdipainter.h"

#include <QFont>
#include <QString>

namespace tessellink {

// The group frame: a rounded rectangle in BorderColor whose top edge is
// broken by the caption. A container: child widgets placed inside stay
// inside it. Everything it shows is drawn by DrawFrame into the persistent
// image, on every property change and resize.
class TESSELLINK_EXPORT FrameXP : public Control
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(qint16 CornerCurveSize READ CornerCurveSize WRITE setCornerCurveSize)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(quint32 CaptionColor READ CaptionColor WRITE setCaptionColor)

public:
    enum : DispId {
        DISPID_CaptionColor = 0x68030000,
        DISPID_BorderColor = 0x68030001,
        DISPID_Caption = 0x68030002,
        DISPID_CornerCurveSize = 0x68030003,
        DISPID_Font = 0x68030004,
        DISPID_BackColor = 0x68030005,
    };

    explicit FrameXP(QWidget *parent = nullptr);

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    // Font is QWidget's font (setFont, or one taken from the parent): the
    // frame is drawn anew and the host told whenever it changes.
    QFont Font() const { return font(); }
    // Kept within 0..30 when set here: outside it a message box says so and
    // the nearer bound is taken.
    qint16 CornerCurveSize() const { return m_cornerCurveSize; }
    void setCornerCurveSize(qint16 size);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    OleColor BorderColor() const { return m_borderColor; }
    void setBorderColor(OleColor colour);
    OleColor CaptionColor() const { return m_captionColor; }
    void setCaptionColor(OleColor colour);

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // Redraws the whole frame into the persistent image.
    void DrawFrame();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where the frame's parts lie, in pixels, computed from the size, the
    // font and the caption alone: DrawFrame takes every rectangle from here.
    struct Parts
    {
        GdiRect border; // the rounded rectangle; its top edge runs through the caption's middle
        int gapLeft = 0; // the stretch of the top edge the caption breaks
        int gapRight = 0;
        GdiRect caption; // the caption's text box
    };
    Parts parts() const;

    OleColor m_captionColor = 0;
    OleColor m_borderColor = 0xFF0000;
    OleColor m_backColor = kButtonFace;
    QString m_caption;
    qint16 m_cornerCurveSize = 8;
};

} // namespace tessellink
