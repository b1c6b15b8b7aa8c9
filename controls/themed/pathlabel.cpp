// PathLabel: a path shortened at its leading folders to fit its label.

#include "tessellink/pathlabel.h"

#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QResizeEvent>
#include <QStringList>

namespace tessellink {

namespace {
// Draws a caption, usually a path, into the control's surface. When the caption is too big for the
// control, its leading folders are replaced with ".." until it fits. The constructor, every
// property setter, property loading, resizes and font changes all end in DrawPath. DrawPath
// measures the text, shortens it, draws it, keeps the text actually shown in m_shown and presents
// the surface. Align 0 wraps words with a word ellipsis; any other value right-aligns the text.
const char kAlign[] = "Align";
} // namespace

const ClassInfo &PathLabel::staticClassInfo()
{
    static const ClassInfo info{
        "PathLabel",
        // The library's own ids for this class.
        QUuid(QStringLiteral("{3E0C5D61-9B7A-4C1E-8F24-6A1D2B7C9E31}")),
        QUuid(QStringLiteral("{3E0C5D62-9B7A-4C1E-8F24-6A1D2B7C9E31}")),
        QUuid(QStringLiteral("{3E0C5D63-9B7A-4C1E-8F24-6A1D2B7C9E31}")),
        0x20191,
        {
            {DISPID_BackColor, "BackColor"},
            {DISPID_Caption, "Caption"},
            {DISPID_Align, "Align"},
        },
        {},
        {kCaption, kAlign, kBackColor},
    };
    return info;
}

PathLabel::PathLabel(QWidget *parent)
    : Control(parent)
{
    setSurfaceColor(kButtonFace);
    // The caption starts as the container's display name, the same default that initProperties and
    // the property bag use.
    m_caption = ambient().displayName;
    DrawPath();
}

void PathLabel::setBackColor(OleColor colour)
{
    setSurfaceColor(colour);
    // The surface was cleared to the new colour; keep the text on it.
    DrawPath();
}

void PathLabel::setCaption(const QString &caption)
{
    // The same caption would give the same picture.
    if (caption == m_caption)
        return;
    m_caption = caption;
    DrawPath();
}

void PathLabel::setAlign(qint32 align)
{
    m_align = align;
    DrawPath();
}

void PathLabel::initProperties()
{
    setCaption(ambient().displayName);
}

void PathLabel::readProperties(const PropertyBag &bag)
{
    // Fields are assigned directly rather than through the setters, so the control is drawn once,
    // at the end.
    m_caption = bag.read<QString>(QLatin1String(kCaption), ambient().displayName);
    m_align = bag.read<qint32>(QLatin1String(kAlign), 0);
    setSurfaceColor(bag.read<OleColor>(QLatin1String(kBackColor), kButtonFace));
    DrawPath();
}

void PathLabel::writeProperties(PropertyBag &bag) const
{
    bag.write<QString>(QLatin1String(kCaption), m_caption, ambient().displayName);
    bag.write<qint32>(QLatin1String(kAlign), m_align, 0);
    bag.write<OleColor>(QLatin1String(kBackColor), surfaceColor(), kButtonFace);
}

void PathLabel::DrawPath()
{
    // The control's size is kept in twips; it is converted to pixels and rounded half-even to give
    // the drawing rectangle.
    const double w = twipsToPixelsX(widthTwips());
    const double h = twipsToPixelsY(heightTwips());
    const GdiRect r{0, 0, roundHalfEven(w), roundHalfEven(h)};

    clearSurface();
    QImage &image = surface();
    GdiPainter dc(image);
    dc.setFont(font());

    // File names are shown as they are: "&" is no mnemonic here.
    const unsigned format =
        (m_align == 0 ? gdi::DT_WORDBREAK | gdi::DT_WORD_ELLIPSIS : gdi::DT_RIGHT) | gdi::DT_NOPREFIX;
    // Uses DT_CALCRECT on a copy of r, so nothing is drawn: the returned height and the copy's
    // right edge give the text's size.
    auto measure = [&](const QString &text, int *tw, int *th) {
        GdiRect calc = r;
        *th = dc.drawText(text, calc, format | gdi::DT_CALCRECT, 0);
        *tw = calc.Right;
    };

    QString shown = m_caption;
    int tw = 0;
    int th = 0;
    measure(m_caption, &tw, &th);
    // Shortening is tried only when the full caption overflows and holds at least one separator;
    // otherwise the caption is drawn as it is and the format clips or ellipsises it.
    if ((th > r.Bottom || tw > r.Right) && m_caption.contains(separator())) {
        const QStringList parts = m_caption.split(separator());
        const int n = int(parts.size()) - 1;
        QString candidate;
        // Candidate i replaces the first i+1 parts with "..". Writing the separator as /, parts a,
        // b, c give ../b/c/, then ../../c/, then ../../../. The first that fits wins; if none
        // fits, the last one, all dots, is kept.
        for (int i = 0; i <= n; ++i) {
            candidate.clear();
            for (int k = 0; k <= i; ++k)
                candidate += QStringLiteral("..") + separator();
            for (int k = i + 1; k <= n; ++k) {
                // An empty last part, left by a caption that ends in the separator, adds nothing,
                // so the candidate never ends in a doubled separator.
                if (!parts.at(k).isEmpty() || k < n)
                    candidate += parts.at(k) + separator();
            }
            measure(candidate, &tw, &th);
            // A fit needs strict room on both axes, which is stricter than the overflow test
            // above.
            if (th < r.Bottom && tw < r.Right)
                break;
        }
        // Every candidate ends in a separator, which is kept only when the caption itself ends in
        // one, so a/b/c becomes ../b/c.
        if (!m_caption.endsWith(separator()))
            candidate.chop(1);
        shown = candidate;
    }

    GdiRect drawRect = r;
    dc.drawText(shown, drawRect, format, TranslateTextColor(systemColor(ColorBtnText), surfaceColor()));
    // m_shown keeps the text actually drawn, which can differ from m_caption.
    m_shown = shown;
    present();
}

void PathLabel::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first so that the new size is in place before the redraw.
    Control::resizeEvent(event);
    DrawPath();
}

// A font the control takes from its parent is drawn with at once.
void PathLabel::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        DrawPath();
}

TESSELLINK_REGISTER_CLASS(PathLabel)

} // namespace tessellink
