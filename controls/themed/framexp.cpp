// FrameXP: the group frame's border, caption and property bag.

#include "tessellink/framexp.h"

#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace tessellink {

namespace {
// Keys for the property bag; the other keys come from the shared names.
const char kCaptionColor[] = "CaptionColor";
const char kCornerCurveSize[] = "CornerCurveSize";

constexpr OleColor kDefaultBorder = 0xFF0000;
constexpr OleColor kDefaultCaptionColor = 0;
constexpr qint16 kDefaultCorner = 8;
} // namespace

const ClassInfo &FrameXP::staticClassInfo()
{
    // Lists the six dispatch properties, and the same six names as persisted keys.
    static const ClassInfo info{
        "FrameXP",
        QUuid(QStringLiteral("{476E607C-E1A0-4FB8-A55A-395659E97410}")),
        QUuid(QStringLiteral("{573F605B-AE5F-433D-A2BD-B3BC180FC87D}")),
        QUuid(QStringLiteral("{36A673C9-2378-45AF-AC06-0A4D87266BBC}")),
        0x30191,
        {
            {DISPID_BackColor, "BackColor"},
            {DISPID_Font, "Font"},
            {DISPID_CornerCurveSize, "CornerCurveSize"},
            {DISPID_Caption, "Caption"},
            {DISPID_BorderColor, "BorderColor"},
            {DISPID_CaptionColor, "CaptionColor"},
        },
        {},
        {kCaption, kBorderColor, kCaptionColor, kBackColor, kCornerCurveSize, kFont},
    };
    return info;
}

FrameXP::FrameXP(QWidget *parent)
    : Control(parent)
{
    // The surface takes BackColor before the first frame is drawn over it.
    setSurfaceColor(m_backColor);
    DrawFrame();
}

void FrameXP::setBackColor(OleColor colour)
{
    m_backColor = colour;
    notifyPropertyChanged(QLatin1String(kBackColor));
    setSurfaceColor(colour);
    DrawFrame();
}

void FrameXP::setCornerCurveSize(qint16 size)
{
    // The value is stored and announced before clamping. 45 shows an information box (64) and
    // becomes 30, and -3 becomes 0, but no second change notice is sent.
    m_cornerCurveSize = size;
    notifyPropertyChanged(QLatin1String(kCornerCurveSize));
    if (m_cornerCurveSize < 0) {
        messageBox(QStringLiteral("Below 0 is not allowed"), 64, QStringLiteral("Info"));
        m_cornerCurveSize = 0;
    } else if (m_cornerCurveSize > 30) {
        messageBox(QStringLiteral("Max is set to 30.\r\nYou can change that in the source."), 64,
                   QStringLiteral("Info"));
        m_cornerCurveSize = 30;
    }
    DrawFrame();
}

void FrameXP::setCaption(const QString &caption)
{
    m_caption = caption;
    notifyPropertyChanged(QLatin1String(kCaption));
    DrawFrame();
}

void FrameXP::setBorderColor(OleColor colour)
{
    m_borderColor = colour;
    notifyPropertyChanged(QLatin1String(kBorderColor));
    DrawFrame();
}

void FrameXP::setCaptionColor(OleColor colour)
{
    m_captionColor = colour;
    notifyPropertyChanged(QLatin1String(kCaptionColor));
    DrawFrame();
}

// Defaults for a new instance go through the setters, so each one notifies and redraws. The
// caption is the ambient display name.
void FrameXP::initProperties()
{
    setCaptionColor(kDefaultCaptionColor);
    setBorderColor(kDefaultBorder);
    setBackColor(kButtonFace);
    setCaption(ambient().displayName);
    setCornerCurveSize(kDefaultCorner);
}

void FrameXP::readProperties(const PropertyBag &bag)
{
    // Straight into the fields, without the checks of the setters.
    m_caption = bag.read<QString>(QLatin1String(kCaption), QString());
    m_borderColor = bag.read<OleColor>(QLatin1String(kBorderColor), kDefaultBorder);
    m_backColor = bag.read<OleColor>(QLatin1String(kBackColor), kButtonFace);
    m_captionColor = bag.read<OleColor>(QLatin1String(kCaptionColor), kDefaultCaptionColor);
    // A stored corner size outside 0..30 is kept as read.
    m_cornerCurveSize = bag.read<qint16>(QLatin1String(kCornerCurveSize), kDefaultCorner);
    setFont(bag.read<QFont>(QLatin1String(kFont), ambient().font));
    // Called once every field is read, so the frame reflects the loaded values together.
    DrawFrame();
}

void FrameXP::writeProperties(PropertyBag &bag) const
{
    // Same keys and defaults as readProperties, so a saved control loads back identically.
    bag.write<QString>(QLatin1String(kCaption), m_caption, QString());
    bag.write<OleColor>(QLatin1String(kBorderColor), m_borderColor, kDefaultBorder);
    bag.write<OleColor>(QLatin1String(kCaptionColor), m_captionColor, kDefaultCaptionColor);
    bag.write<OleColor>(QLatin1String(kBackColor), m_backColor, kButtonFace);
    bag.write<qint16>(QLatin1String(kCornerCurveSize), m_cornerCurveSize, kDefaultCorner);
    bag.write<QFont>(QLatin1String(kFont), font(), ambient().font);
}

FrameXP::Parts FrameXP::parts() const
{
    const QFontMetrics metrics(font());
    const int tw = metrics.horizontalAdvance(m_caption);
    const int th = metrics.height();
    // The border's top runs through the caption's middle: a 16 px high font gives round(8 + 5) =
    // 13, and 15 px gives 12.5, which rounds even to 12.
    const int y = roundHalfEven(th / 2.0 + 5);
    Parts parts;
    // The border is inset 5 px on every side of the control.
    parts.border = GdiRect{5, y, width() - 5, height() - 5};
    parts.gapLeft = 21;
    // The gap runs from x 21 to 4 px past the caption's end, so the caption sits in a break of the
    // top edge.
    parts.gapRight = tw + 25;
    parts.caption = GdiRect{21, 5, tw + 25, th + 5};
    return parts;
}

void FrameXP::DrawFrame()
{
    // The background colour of the surface is BackColor (a load does not go
    // through the setter, so it is set here); the whole surface shows it.
    setSurfaceColor(m_backColor);
    const RgbColor back = TranslateColor(m_backColor);
    Parts p = parts();

    QImage &image = surface();
    GdiPainter dc(image);
    dc.setFont(font());
    // The corner size serves as both the width and the height of the rounded corners.
    dc.roundRect(p.border, m_cornerCurveSize, m_cornerCurveSize, TranslateColor(m_borderColor));
    // Redrawing the top edge in the back colour erases the border behind the caption.
    dc.line(p.gapLeft, p.border.Top, p.gapRight, p.border.Top, back);
    dc.drawText(m_caption, p.caption, gdi::DT_SINGLELINE | gdi::DT_WORDBREAK | gdi::DT_CENTER | gdi::DT_RIGHT,
                TranslateTextColor(m_captionColor, m_backColor));
    present();
}

void FrameXP::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // The border follows the new size, and the surface is resized inside DrawFrame.
    DrawFrame();
}

// A font set here or taken from the parent is drawn with at once.
void FrameXP::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Announced as the Font property so the change can be saved.
        notifyPropertyChanged(QLatin1String(kFont));
        DrawFrame();
    }
}

TESSELLINK_REGISTER_CLASS(FrameXP)

} // namespace tessellink
