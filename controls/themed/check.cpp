// Check: the check box's glyph, caption, focus and clicks.

#include "tessellink/check.h"

#include "controls/themed/boundedcache.h"

#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/inputcodes.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tessellink {

namespace {
const char kDisabledColor[] = "DisabledColor";

constexpr OleColor kSilver = 0x00C0C0C0;
// Side in pixels of every glyph picture. put() clips to it, and parts() and PaintCorners scale
// from it to the side the desktop font gives.
constexpr int kGlyphSize = 13;
constexpr int kGlyphLeft = 2; // 30 twips
// Half the glyph's height in twips at 13 pixels (13 × 15 twips ÷ 2, the same 15 twips per pixel as
// the 30-twip offsets). parts() scales it by side/13.
constexpr double kGlyphHalfHeightTwips = 97.5;
constexpr int kCaptionLeft = 2; // 30 twips
// The caption text starts right of the caption box's own check square.
constexpr int kTextLeft = kCaptionLeft + kGlyphSize + 4;

// ---- the glyph artwork ------------------------------------------------------

using Image = QImage;

// Every drawing helper writes through here. A pixel outside the 13 × 13 square is dropped, so the
// helpers need no bounds checks of their own.
void put(Image &img, int x, int y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < kGlyphSize && y < kGlyphSize)
        img.setPixel(x, y, c);
}

// Draws the square outline `inset` pixels in from each edge. For inset 1, i runs 1..11 and sets
// rows 1 and 11 and columns 1 and 11.
void frame(Image &img, int inset, QRgb c)
{
    for (int i = inset; i < kGlyphSize - inset; ++i) {
        put(img, i, inset, c);
        put(img, i, kGlyphSize - 1 - inset, c);
        put(img, inset, i, c);
        put(img, kGlyphSize - 1 - inset, i, c);
    }
}

// A fill of the square inside `inset`, from `top` in the first row to
// `bottom` in the last.
void fill(Image &img, int inset, QColor top, QColor bottom)
{
    // For inset 1 the rows run 1..11, and t steps from 0 to 1 in tenths. With a single row, t
    // stays 0 and the row takes `top`.
    const int first = inset;
    const int last = kGlyphSize - 1 - inset;
    for (int y = first; y <= last; ++y) {
        const double t = last > first ? double(y - first) / (last - first) : 0.0;
        const QColor c(int(top.red() + (bottom.red() - top.red()) * t),
                       int(top.green() + (bottom.green() - top.green()) * t),
                       int(top.blue() + (bottom.blue() - top.blue()) * t));
        for (int x = first; x <= last; ++x)
            put(img, x, y, c.rgb());
    }
}

// A two-pixel-thick check mark. The short stroke falls from (3,6) to (5,9); the long one rises
// from (6,7) to (9,4).
void tick(Image &img, QRgb c)
{
    for (int x = 3; x <= 5; ++x) {
        put(img, x, 6 + (x - 3), c);
        put(img, x, 7 + (x - 3), c);
    }
    for (int x = 6; x <= 9; ++x) {
        put(img, x, 8 - (x - 5), c);
        put(img, x, 9 - (x - 5), c);
    }
}

// Distance from the pixel to the centre (6,6) of the 13-pixel square.
double distance(int x, int y)
{
    return std::hypot(x - 6.0, y - 6.0);
}

// A round glyph: `outside` beyond the circle, the ring, `inside` within it.
// A second ring colour alternates with the first pixel by pixel (dotted).
void circle(Image &img, QRgb outside, QRgb ring, QRgb ring2, QRgb inside)
{
    for (int y = 0; y < kGlyphSize; ++y) {
        for (int x = 0; x < kGlyphSize; ++x) {
            const double d = distance(x, y);
            // (0,0) lies 8.5 out and takes `outside`; (0,6) lies 6 out and is ring; (6,6) is
            // inside. (x + y) % 2 picks the ring colours in a checkerboard.
            if (d >= 6.5)
                put(img, x, y, outside);
            else if (d >= 5.0)
                put(img, x, y, (x + y) % 2 ? ring2 : ring);
            else
                put(img, x, y, inside);
        }
    }
}

void dot(Image &img, QRgb c)
{
    for (int y = 0; y < kGlyphSize; ++y) {
        for (int x = 0; x < kGlyphSize; ++x) {
            // A filled disc of radius 2.5 about the centre: (8,6) at distance 2 is in, (9,6) at 3
            // is out.
            if (distance(x, y) <= 2.5)
                put(img, x, y, c);
        }
    }
}

// The four looks of a glyph. Each one owns three consecutive glyph sets (unchecked, checked,
// greyed) in makeGlyph's table.
enum class Look {
    Idle,
    Mouseover,
    Pushed,
    Disabled
};

// The ground outside the circle of style 3. PaintCorners covers those pixels with the back colour
// afterwards.
const QRgb kGreen = qRgb(0, 255, 0);

// Style 0, the square; also the base of every greyed glyph.
Image square(Look look)
{
    Image img(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    switch (look) {
    case Look::Idle:
        fill(img, 1, QColor(220, 220, 215), QColor(255, 255, 255));
        frame(img, 0, qRgb(28, 81, 128));
        break;
    case Look::Mouseover:
        fill(img, 1, QColor(220, 220, 215), QColor(255, 255, 255));
        frame(img, 0, qRgb(28, 81, 128));
        frame(img, 1, qRgb(248, 179, 48));
        frame(img, 2, qRgb(253, 216, 137));
        break;
    case Look::Pushed:
        fill(img, 1, QColor(176, 176, 167), QColor(227, 226, 218));
        frame(img, 0, qRgb(28, 81, 128));
        break;
    case Look::Disabled:
        fill(img, 1, QColor(255, 255, 255), QColor(255, 255, 255));
        frame(img, 0, qRgb(202, 200, 187));
        break;
    }
    return img;
}

// Value 2 in every style: the style-0 square of that look, with the square from inset 3 inward
// filled in one flat colour.
Image greyed(Look look)
{
    Image img = square(look);
    QColor inner;
    switch (look) {
    case Look::Idle:
        inner = QColor(144, 218, 144);
        break;
    case Look::Mouseover:
    case Look::Pushed:
        inner = QColor(33, 128, 33);
        break;
    case Look::Disabled:
        inner = QColor(202, 200, 187);
        break;
    }
    fill(img, 3, inner, inner);
    return img;
}

Image style0(Look look, bool checked)
{
    Image img = square(look);
    if (checked)
        tick(img, look == Look::Disabled ? qRgb(202, 200, 187) : qRgb(33, 161, 33));
    return img;
}

// A disabled, checked glyph reuses style 0's disabled tick. Every other case draws its own frames
// and a tick in a single colour.
Image style1(Look look, bool checked)
{
    if (look == Look::Disabled && checked)
        return style0(Look::Disabled, true);
    Image img(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    switch (look) {
    case Look::Idle:
        fill(img, 2, QColor(236, 236, 236), QColor(236, 236, 236));
        frame(img, 1, qRgb(255, 255, 255));
        frame(img, 0, qRgb(128, 128, 128));
        break;
    case Look::Mouseover:
        fill(img, 2, QColor(220, 236, 252), QColor(220, 236, 252));
        frame(img, 1, qRgb(255, 255, 255));
        frame(img, 0, qRgb(100, 160, 220));
        break;
    case Look::Pushed:
        fill(img, 1, QColor(180, 210, 240), QColor(225, 240, 252));
        frame(img, 0, qRgb(44, 98, 170));
        break;
    case Look::Disabled:
        fill(img, 2, QColor(244, 244, 244), QColor(244, 244, 244));
        frame(img, 1, qRgb(255, 255, 255));
        frame(img, 0, qRgb(177, 177, 177));
        break;
    }
    if (checked)
        tick(img, qRgb(30, 60, 200));
    return img;
}

// A round glyph. Pushed and Disabled return before the checked test, so their picture does not
// depend on Value.
Image style2(Look look, bool checked)
{
    Image img(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    const QRgb ground = qRgb(240, 240, 240);
    switch (look) {
    case Look::Idle:
        circle(img, ground, qRgb(148, 184, 219), qRgb(148, 184, 219), qRgb(230, 240, 250));
        break;
    case Look::Mouseover:
        circle(img, ground, qRgb(250, 180, 60), qRgb(250, 180, 60), qRgb(230, 240, 250));
        break;
    case Look::Pushed:
        // One picture for unchecked and checked alike.
        circle(img, ground, qRgb(255, 128, 0), qRgb(255, 128, 0), qRgb(230, 240, 250));
        dot(img, qRgb(47, 79, 79));
        return img;
    case Look::Disabled:
        circle(img, ground, qRgb(200, 200, 200), qRgb(200, 200, 200), qRgb(245, 245, 245));
        return img;
    }
    if (checked)
        dot(img, qRgb(47, 79, 79));
    return img;
}

// The round glyph whose ground is kGreen. It is only right on screen once PaintCorners has painted
// that ground over.
Image style3(Look look, bool checked)
{
    Image img(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    QRgb dotColour = qRgb(0, 160, 0);
    switch (look) {
    case Look::Idle:
        circle(img, kGreen, qRgb(0, 40, 140), qRgb(128, 128, 128), white);
        break;
    case Look::Mouseover:
        circle(img, kGreen, qRgb(240, 160, 30), qRgb(252, 205, 120), white);
        break;
    case Look::Pushed:
        circle(img, kGreen, qRgb(0, 40, 140), qRgb(128, 128, 128), qRgb(225, 232, 245));
        break;
    case Look::Disabled:
        circle(img, kGreen, qRgb(170, 170, 170), qRgb(200, 200, 200), white);
        dotColour = qRgb(160, 160, 160);
        break;
    }
    if (checked)
        dot(img, dotColour);
    return img;
}

// `set` is 0..11. Example: set 7 gives looks[7] = Pushed and 7 % 3 = 1, so checked. Any style
// outside 0..2 falls to style 3; glyphPicture only passes 0..3.
Image makeGlyph(Check::GlyphSet set, int style)
{
    static const Look looks[] = {Look::Idle,      Look::Idle,      Look::Idle,     Look::Mouseover,
                                 Look::Mouseover, Look::Mouseover, Look::Pushed,   Look::Pushed,
                                 Look::Pushed,    Look::Disabled,  Look::Disabled, Look::Disabled};
    const Look look = looks[set];
    const int value = set % 3;
    if (value == 2)
        return greyed(look);
    const bool checked = value == 1;
    switch (style) {
    case 0:
        return style0(look, checked);
    case 1:
        return style1(look, checked);
    case 2:
        return style2(look, checked);
    default:
        return style3(look, checked);
    }
}

// The inverse of makeGlyph's split: look 2 (Pushed) with value 1 gives set 7.
Check::GlyphSet setFor(int look, qint32 value)
{
    return Check::GlyphSet(look * 3 + value);
}

} // namespace

// One static description shared by every Check: its property and event ids with their names, and
// the keys of the saved properties.
const ClassInfo &Check::staticClassInfo()
{
    static const ClassInfo info{
        "Check",
        QUuid(QStringLiteral("{B4FA6326-2173-4156-97C2-9A7AC096A41D}")),
        QUuid(QStringLiteral("{EAC6CF62-35D3-4366-B5F5-41413F569299}")),
        QUuid(QStringLiteral("{6785DE06-788F-4FAE-9B2D-BCD24EAEB8D7}")),
        0x20191,
        {
            {DISPID_Value, "Value"},
            {DISPID_Font, "Font"},
            {DISPID_Enabled, "Enabled"},
            {DISPID_Caption, "Caption"},
            {DISPID_BackColor, "BackColor"},
            {DISPID_ForeColor, "ForeColor"},
            {DISPID_DisabledColor, "DisabledColor"},
            {DISPID_Style, "Style"},
        },
        {
            {DISPID_Click, "Click"},
            {DISPID_DblClick, "DblClick"},
            {DISPID_MouseUp, "MouseUp"},
            {DISPID_MouseDown, "MouseDown"},
        },
        {kValue, kCaption, kEnabled, kFont, kStyle, kForeColor, kBackColor, kDisabledColor},
    };
    return info;
}

// Out-of-range sets or styles give a null picture, which draw() skips. The key set × 4 + style is
// distinct for each pair: set 7, style 3 gives 31. With 48 slots nothing is ever evicted.
QImage Check::glyphPicture(GlyphSet set, int style)
{
    if (set < IdleNoValue || set > DisabledGrey || style < 0 || style > 3)
        return QImage();
    // Every glyph set in every style fits.
    static BoundedCache<int, QImage> cache(12 * 4);
    return cache.value(int(set) * 4 + style, [&] { return makeGlyph(set, style); });
}

// The 10 ms timer polls whether the pointer is over the control, so the glyph can switch between
// idle and mouseover. It stays stopped until startHover.
Check::Check(QWidget *parent)
    : Control(parent)
    , m_timer(new ControlTimer(this))
{
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(10);
    m_timer->setEnabled(false);
    connect(m_timer, &ControlTimer::tick, this, &Check::hoverTick);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSurfaceColor(m_captionBack);
    // A bare object is disabled until its properties are set.
    setEnabled(false);
}

// Control::changeEvent runs first so the base class sees the change before the look is redrawn.
void Check::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    // Enabled and Font are the widget's own: set here, through QWidget or
    // by a parent, the look follows.
    if (event->type() == QEvent::EnabledChange)
        followEnabled();
    else if (event->type() == QEvent::FontChange)
        draw();
}

Check::~Check() = default;

// The glyph box's side: the drawn 13 pixels grown or shrunk with the desktop
// font, as the caption beside it is.
static int glyphSide()
{
    // Never smaller than 8 pixels, however small the desktop font.
    return std::max(8, grownByDesktopFont(kGlyphSize));
}

// The glyph is vertically centred in twips, then rounded to a pixel. The caption box starts at the
// same x as the glyph and so overlaps it. The text start moves with the glyph's growth: a side of
// 16 puts it at 19 + 3 = 22.
Check::Parts Check::parts() const
{
    Parts parts;
    const int side = glyphSide();
    // The glyph box's top: half the control's height less half its own.
    const int glyphTop =
        roundHalfEven(twipsToPixelsY(heightTwips() / 2 - kGlyphHalfHeightTwips * side / kGlyphSize));
    parts.glyph = QRect(kGlyphLeft, glyphTop, side, side);
    parts.caption = QRect(kCaptionLeft, 0, std::max(0, width() - kCaptionLeft), height());
    parts.textLeft = kTextLeft + side - kGlyphSize;
    return parts;
}

// Remembers which picture to show; draw() fetches and paints it. A value outside 0..2 leaves the
// glyph as it was.
void Check::showGlyph(Look look, qint32 value)
{
    if (value < 0 || value > 2)
        return;
    // A Style without pictures leaves the glyph that is shown.
    if (m_style < 0 || m_style > 3)
        return;
    m_glyphSet = setFor(int(look), value);
    m_glyphStyle = m_style;
    draw();
}

// The value is stored even when it is out of range; only 0..2 change the glyph.
void Check::setValue(qint32 value)
{
    m_value = value;
    showGlyph(isEnabled() ? Look::Idle : Look::Disabled, value);
    PaintCorners();
}

// The one place where Enabled picks the glyph look, the caption colour and whether hover polling
// runs.
void Check::followEnabled()
{
    // While disabled the control takes neither the mouse nor the focus (the
    // widget's own state does that).
    if (!isEnabled()) {
        showGlyph(Look::Disabled, m_value);
        PaintCorners();
        stopHover();
        m_captionColor = m_disabledColor;
    } else {
        showGlyph(Look::Idle, m_value);
        PaintCorners();
        m_captionColor = m_foreColor;
        // Hover polling runs only when the host is in user mode; in design mode the glyph stays
        // idle.
        if (ambient().userMode)
            startHover();
        else
            stopHover();
    }
    draw();
}

// Re-shows the glyph in the new style through setValue. A style outside 0..3 is kept, but the
// glyph on screen stays as it was.
void Check::setCheckStyle(qint16 style)
{
    m_style = style;
    setValue(m_value);
}

void Check::setCaption(const QString &caption)
{
    m_caption = caption;
    notifyPropertyChanged(QLatin1String(kCaption));
    draw();
}

// The surface colour is also what PaintCorners paints over style 3's corners.
void Check::setBackColor(OleColor colour)
{
    m_captionBack = colour;
    notifyPropertyChanged(QLatin1String(kBackColor));
    setSurfaceColor(colour);
    draw();
}

// The caption takes the colour at once. followEnabled and resizeEvent later choose between
// ForeColor and DisabledColor by Enabled.
void Check::setForeColor(OleColor colour)
{
    m_foreColor = colour;
    notifyPropertyChanged(QLatin1String(kForeColor));
    m_captionColor = colour;
    draw();
}

// No redraw here; a disabled caption shows the new colour at the next followEnabled or resize.
void Check::setDisabledColor(OleColor colour)
{
    m_disabledColor = colour;
    notifyPropertyChanged(QLatin1String(kDisabledColor));
}

// Value first, then the caption, then Enabled through followEnabled, so the glyph and caption
// colour match the enabled state before the font and colours are set.
void Check::initProperties()
{
    setValue(Unchecked);
    setCaption(QStringLiteral("Check"));
    setEnabled(true);
    followEnabled();
    setFont(ambient().font);
    setForeColor(0);
    setDisabledColor(kSilver);
}

// The setter calls here redraw as they go. The fields after them are then overwritten directly,
// and the closing steps lay out the glyph, corners and caption once with the values read.
void Check::readProperties(const PropertyBag &bag)
{
    setValue(bag.read<qint32>(QLatin1String(kValue), 0));
    setCaption(bag.read<QString>(QLatin1String(kCaption), QStringLiteral("Check")));
    setEnabled(bag.read<bool>(QLatin1String(kEnabled), true));
    followEnabled();
    // Set directly, so the setValue above drew in the previous style; the showGlyph near the end
    // uses this one.
    m_style = bag.read<qint16>(QLatin1String(kStyle), 0);
    setFont(bag.read<QFont>(QLatin1String(kFont), ambient().font));
    // "ForeColor" is stored twice; both reads take its first entry.
    m_captionColor = bag.read<OleColor>(QLatin1String(kForeColor), 0x800000);
    m_caption = bag.read<QString>(QLatin1String(kCaption), QStringLiteral("Check"));
    m_captionBack = bag.read<OleColor>(QLatin1String(kBackColor), 0xFFFFFF);
    m_foreColor = bag.read<OleColor>(QLatin1String(kForeColor), 0);
    m_disabledColor = bag.read<OleColor>(QLatin1String(kDisabledColor), kSilver);

    // Applies BackColor to the surface, which the direct field writes above bypassed.
    setSurfaceColor(m_captionBack);
    showGlyph(isEnabled() ? Look::Idle : Look::Disabled, m_value);
    PaintCorners();
    draw();
}

void Check::writeProperties(PropertyBag &bag) const
{
    bag.write<qint32>(QLatin1String(kValue), m_value, 0);
    bag.write<QString>(QLatin1String(kCaption), m_caption, QStringLiteral("Check"));
    bag.write<bool>(QLatin1String(kEnabled), enabledSetting(), true);
    bag.write<QFont>(QLatin1String(kFont), font(), ambient().font);
    bag.write<qint16>(QLatin1String(kStyle), m_style, 0);
    // The first "ForeColor" entry is the one that is read back: it carries
    // ForeColor itself, not the colour a disabled caption shows.
    bag.write<OleColor>(QLatin1String(kForeColor), m_foreColor, 0x800000);
    bag.write<QString>(QLatin1String(kCaption), m_caption, QStringLiteral("Check1"));
    bag.write<OleColor>(QLatin1String(kBackColor), m_captionBack, 0xFFFFFF);
    bag.write<OleColor>(QLatin1String(kForeColor), m_foreColor, 0);
    bag.write<OleColor>(QLatin1String(kDisabledColor), m_disabledColor, kSilver);
}

void Check::PaintCorners()
{
    if (m_style != 3)
        return;
    static const int boxes[12][4] = {
        {0, 0, 0, 3},  {1, 0, 0, 1},   {2, 0, 3, 0},   {9, 0, 10, 0},   {11, 0, 11, 1},   {12, 0, 12, 3},
        {0, 9, 0, 12}, {1, 11, 1, 12}, {2, 12, 3, 12}, {9, 12, 10, 12}, {11, 11, 11, 12}, {12, 9, 12, 12},
    };
    const QPoint origin = parts().glyph.topLeft();
    const int side = glyphSide();
    // The corners' pixels as drawn at 13, spread over the glyph's side.
    const auto at = [side](int pixel, bool end) {
        // Maps a grid pixel to its span at the real side. With side 26, pixel 1 starts at 26/13 =
        // 2 and ends at (2 × 26 + 12)/13 − 1 = 3. With side 13, each pixel maps to itself.
        return end ? ((pixel + 1) * side + kGlyphSize - 1) / kGlyphSize - 1 : pixel * side / kGlyphSize;
    };
    QImage &image = surface();
    GdiPainter dc(image);
    const RgbColor back = TranslateColor(surfaceColor());
    for (const auto &b : boxes) {
        const int x1 = origin.x() + at(std::min(b[0], b[2]), false);
        const int x2 = origin.x() + at(std::max(b[0], b[2]), true);
        const int y1 = origin.y() + at(std::min(b[1], b[3]), false);
        const int y2 = origin.y() + at(std::max(b[1], b[3]), true);
        // GdiRect's right and bottom lie one past the last pixel, as in draw().
        dc.fillRect(GdiRect{x1, y1, x2 + 1, y2 + 1}, back);
    }
    present();
}

// Rebuilds the whole surface in order: caption ground, caption text, focus rectangle, then the
// glyph copied pixel by pixel over them, then style 3's corners, then it is presented.
void Check::draw()
{
    const Parts at = parts();
    const QRect &box = at.caption;
    clearSurface();
    QImage &image = surface();
    {
        GdiPainter dc(image);
        dc.setFont(font());
        dc.fillRect(GdiRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1}, TranslateColor(m_captionBack));
        GdiRect text{at.textLeft, box.top(), box.right() + 1, box.bottom() + 1};
        dc.drawText(m_caption, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER,
                    TranslateTextColor(m_captionColor, m_captionBack));

        if (hasFocus() && !m_caption.isEmpty()) {
            // The dotted focus rectangle around the caption text.
            GdiRect extent = text;
            // DT_CALCRECT only measures, shrinking `extent` to the text's size; the colour is
            // unused.
            dc.drawText(m_caption, extent, gdi::DT_SINGLELINE | gdi::DT_CALCRECT, 0);
            const int th = extent.height();
            const int top = box.top() + (box.height() - th) / 2 - 1;
            const int left = at.textLeft - 2;
            const int right = std::min(extent.Right + 1, box.right());
            const int bottom = top + th + 1;
            const RgbColor ink = TranslateTextColor(m_captionColor, m_captionBack);
            // Every second pixel, so the rectangle is dotted.
            for (int x = left; x <= right; x += 2) {
                dc.setPixel(x, top, ink);
                dc.setPixel(x, bottom, ink);
            }
            for (int y = top; y <= bottom; y += 2) {
                dc.setPixel(left, y, ink);
                dc.setPixel(right, y, ink);
            }
        }
    }
    QImage glyph = glyphPicture(m_glyphSet, m_glyphStyle);
    // Pictures are made at 13 pixels and scaled only when the desktop font changed the side.
    if (!glyph.isNull() && glyph.width() != at.glyph.width())
        glyph = glyph.scaled(at.glyph.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!glyph.isNull()) {
        // The glyph box may reach beyond a small control: what lies outside
        // is not painted.
        const QRect shown = at.glyph & image.rect();
        for (int ty = shown.top(); ty <= shown.bottom(); ++ty) {
            for (int tx = shown.left(); tx <= shown.right(); ++tx)
                image.setPixel(tx, ty, glyph.pixel(tx - at.glyph.left(), ty - at.glyph.top()));
        }
    }
    PaintCorners();
    present();
}

// ---- hover timer ------------------------------------------------------------

void Check::startHover()
{
    // Sets m_timerRunning, the intent to poll; applyTimer combines it with m_resting.
    m_timerRunning = true;
    // One tick always follows, so the glyph matches where the pointer is.
    m_resting = false;
    applyTimer();
}

void Check::stopHover()
{
    m_timerRunning = false;
    applyTimer();
}

// The timer runs only while polling is wanted and not resting, so an idle control costs no ticks.
void Check::applyTimer()
{
    m_timer->setEnabled(m_timerRunning && !m_resting);
}

// While the pointer is over the control, each tick redraws the mouseover glyph. The first tick
// after it leaves draws idle and then rests.
void Check::hoverTick()
{
    if (!isEnabled())
        return;
    const bool over = IsMouseOver();
    showGlyph(over ? Look::Mouseover : Look::Idle, m_value);
    PaintCorners();
    if (!over) {
        // Every further tick would show the same idle glyph: rest until the
        // pointer comes back.
        m_resting = true;
        applyTimer();
    }
}

// Wakes the resting timer, so the next tick shows the mouseover glyph.
void Check::enterEvent(QEnterEvent *event)
{
    Control::enterEvent(event);
    if (m_resting) {
        m_resting = false;
        applyTimer();
    }
}

// Accepted without the base handler. A move inside the control also wakes a resting timer, in case
// the enter was missed.
void Check::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_resting) {
        m_resting = false;
        applyTimer();
    }
}

void Check::showEvent(QShowEvent *event)
{
    Control::showEvent(event);
    // In design mode hover stays off even for an enabled control.
    if (ambient().userMode) {
        if (isEnabled())
            startHover();
    } else {
        stopHover();
    }
}

// ---- mouse ------------------------------------------------------------------

Check::Part Check::partAt(const QPointF &pos) const
{
    // The pixel under the pointer, tested against the parts as painted.
    const QPoint pixel(int(std::floor(pos.x())), int(std::floor(pos.y())));
    // The glyph is tested first. The caption box overlaps it, so a pixel in both counts as the
    // glyph.
    const Parts at = parts();
    if (at.glyph.contains(pixel))
        return Part::Glyph;
    if (at.caption.contains(pixel))
        return Part::Caption;
    return Part::None;
}

// MouseDown's X and Y are measured from the top-left of the part pressed, in twips. A right press
// raises only MouseDown. Any other button stops hover, shows the pushed glyph for the old value
// and toggles Value. The new value first shows when the restarted hover draws after the release.
void Check::press(QMouseEvent *event)
{
    const Part part = partAt(event->position());
    if (!isEnabled() || part == Part::None)
        return;
    m_pressed = part;
    const Parts at = parts();
    const QPointF origin = part == Part::Glyph ? QPointF(at.glyph.topLeft()) : QPointF(at.caption.topLeft());
    const QPointF p = event->position() - origin;
    qint16 button = buttonCodeOf(event->button());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(pixelsToTwipsX(p.x()));
    float y = float(pixelsToTwipsY(p.y()));
    emit MouseDown(button, shift, x, y);
    if (button == vbRightButton)
        return;
    stopHover();
    const qint32 before = m_value;
    showGlyph(Look::Pushed, before);
    toggleValue();
    PaintCorners();
}

// Checked and Greyed both become Unchecked, so clicking never reaches Greyed. An out-of-range
// value stays as it is.
void Check::toggleValue()
{
    switch (m_value) {
    case Unchecked:
        m_value = Checked;
        break;
    case Checked:
    case Greyed:
        m_value = Unchecked;
        break;
    default:
        break;
    }
}

void Check::keyPressEvent(QKeyEvent *event)
{
    // Space with no modifier besides the keypad one is the control's own key.
    if (event->key() != Qt::Key_Space || (event->modifiers() & ~Qt::KeypadModifier)) {
        // Other keys belong to the window (Escape, Enter, page keys).
        Control::keyPressEvent(event);
        return;
    }
    event->accept();
    // Auto-repeat neither pushes again nor toggles, so a held Space is one click.
    if (event->isAutoRepeat() || !isEnabled())
        return;
    m_spacePressed = true;
    stopHover();
    showGlyph(Look::Pushed, m_value);
    PaintCorners();
}

void Check::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        Control::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A release whose press was not seen here (or was dropped by a focus change) raises no Click.
    if (event->isAutoRepeat() || !m_spacePressed)
        return;
    m_spacePressed = false;
    if (!isEnabled())
        return;
    toggleValue();
    showGlyph(Look::Idle, m_value);
    PaintCorners();
    emit Click();
    if (isEnabled() && ambient().userMode)
        startHover();
}

// The press Qt makes from a double click on the glyph gets no MouseDown and no second toggle. It
// only sets m_pressed, so its release still raises Click next to DblClick.
void Check::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The second press of a double click on the glyph is the double click
    // that follows it.
    if ((event->flags() & Qt::MouseEventCreatedDoubleClick) && partAt(event->position()) == Part::Glyph) {
        m_pressed = isEnabled() ? Part::Glyph : Part::None;
        return;
    }
    press(event);
}

void Check::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // On the glyph the second press of a double click is a double click;
    // on the caption it was one more press, handled as it came.
    if (partAt(event->position()) == Part::Glyph && isEnabled()) {
        m_pressed = Part::Glyph;
        emit DblClick();
    }
}

// Click comes on release wherever the pointer then is. m_pressed is cleared only once every button
// is up, so releasing one of two held buttons can raise Click twice.
void Check::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_pressed == Part::None)
        return;
    if (event->buttons() == Qt::NoButton)
        m_pressed = Part::None;
    if (!isEnabled() || event->button() == Qt::RightButton)
        return;
    emit Click();
    if (isEnabled() && ambient().userMode)
        startHover();
}

// ---- layout -----------------------------------------------------------------

void Check::resizeEvent(QResizeEvent *event)
{
    // The caption colour is re-chosen from Enabled, which also undoes a ForeColor set while
    // disabled.
    Control::resizeEvent(event);
    // The glyph box follows the height by itself (parts()).
    setSurfaceColor(m_captionBack);
    m_captionColor = isEnabled() ? m_foreColor : m_disabledColor;
    draw();
}

void Check::focusInEvent(QFocusEvent *event)
{
    Control::focusInEvent(event);
    // Redraws to add the focus rectangle around the caption.
    draw();
}

void Check::focusOutEvent(QFocusEvent *event)
{
    Control::focusOutEvent(event);
    // A Space held while the focus left is no click.
    if (m_spacePressed) {
        m_spacePressed = false;
        showGlyph(isEnabled() ? Look::Idle : Look::Disabled, m_value);
        PaintCorners();
    }
    draw();
}

// Makes the class creatable by name through the class factory.
TESSELLINK_REGISTER_CLASS(Check)

} // namespace tessellink
