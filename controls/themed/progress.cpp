// Progress: the progress bar's looks, percent text and window region.

#include "tessellink/progress.h"

#include "tessellink/classfactory.h"
#include "tessellink/inputcodes.h"
#include "tessellink/units.h"

#include "controls/themed/windowhandle.h"
#include "controls/themed/sharednames.h"

#include <QMouseEvent>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessellink {

namespace {
// Draws a progress bar into the control's surface, reports mouse input as events and shapes the
// window's corners. Setters store a value, most of them notify the container, and the look-related
// ones repaint through RefreshBar. RefreshBar clears the surface, hands it to one painter chosen
// by m_style, adds the percent or search text, sets the window mask and presents. The painters
// pass state through members: CalcBarRect and PaintMetallic move m_clientRect's left edge by 3,
// DrawBarBorder moves it back, and m_barRect and m_textRect carry results from one helper to the
// next. The bar's position is stored as a whole percent, not as the Value given.
const char kBrushStyle[] = "BrushStyle";
const char kColor[] = "Color";
const char kImage[] = "Image";
const char kOrientation[] = "Orientation";
const char kScrolling[] = "Scrolling";
const char kShowText[] = "ShowText";
const char kSearchText[] = "SearchText";

constexpr OleColor kHighlight = 0x8000000Du;
constexpr RgbColor kBlack = rgb(0, 0, 0);
constexpr RgbColor kSilver = rgb(192, 192, 192);
constexpr qint32 kBrushStyleDefault = 4;
const QString kDefaultSearchText = QStringLiteral("Suchen...");

// The first entry under `key` converted to T; false (and `out` untouched)
// when the key is missing or its value does not convert.
template<typename T>
bool readKey(const PropertyBag &bag, const char *key, T &out)
{
    QVariant value = bag.read(QLatin1String(key), QVariant());
    if (!value.isValid())
        return false;
    const QMetaType type = QMetaType::fromType<T>();
    // A value already of type T is taken as it is; any other value is converted in place, and a
    // failed conversion leaves out unchanged.
    if (value.metaType() != type && !value.convert(type))
        return false;
    out = value.value<T>();
    return true;
}

// A key that is missing reads as its default; one that cannot be read keeps
// what the control has.
template<typename T>
bool readKey(const PropertyBag &bag, const char *key, const T &defaultValue, T &out)
{
    // A missing key reports success, so callers pass the default through the same setter as a
    // stored value.
    if (!bag.contains(QLatin1String(key))) {
        out = defaultValue;
        return true;
    }
    return readKey(bag, key, out);
}

int roundChecked(double value)
{
    // NaN fails both comparisons and so also throws. In-range values are rounded half-even, so 2.5
    // gives 2 and 3.5 gives 4.
    if (!(value >= double(std::numeric_limits<qint32>::min()) && value <= double(std::numeric_limits<qint32>::max())))
        throw Error(ErrOverflow);
    return roundHalfEven(value);
}
} // namespace

const ClassInfo &Progress::staticClassInfo()
{
    static const ClassInfo info{
        "Progress",
        QUuid(QStringLiteral("{6E97EA74-01F0-4D4B-B34D-10F6917A6616}")),
        QUuid(QStringLiteral("{848DDECC-8F92-4874-862B-94FA9FE3654C}")),
        QUuid(QStringLiteral("{2C5F161D-510A-4B2D-B636-1917A92F38EB}")),
        0x20191,
        {
            {DISPID_SearchText, "SearchText"},
            {DISPID_BarColor, "BarColor"},
            {DISPID_Font, "Font"},
            {DISPID_hWnd, "hWnd"},
            {DISPID_hdc, "hdc"},
            {DISPID_Min, "Min"},
            {DISPID_Max, "Max"},
            {DISPID_Orientation, "Orientation"},
            {DISPID_Style, "Style"},
            {DISPID_ShowText, "ShowText"},
            {DISPID_Value, "Value"},
            {DISPID_BackColor, "BackColor"},
            {DISPID_ShowInfo, "ShowInfo", MemberKind::Method},
        },
        {
            {DISPID_Click, "Click"},
            {DISPID_MouseMove, "MouseMove"},
            {DISPID_MouseDown, "MouseDown"},
            {DISPID_MouseUp, "MouseUp"},
        },
        {kFont, kBrushStyle, kColor, kImage, kMax, kMin, kOrientation, kScrolling, kShowText, kValue, kBackColor,
         kSearchText},
    };
    return info;
}

Progress::Progress(QWidget *parent)
    : Control(parent)
    , m_hWnd(nextWindowHandle())
    , m_hdc(nextWindowHandle())
{
    setMouseTracking(true);
    // A new standard font: 8.25 pt, regular.
    QFont standard = font();
    standard.setPointSizeF(8.25);
    standard.setWeight(QFont::Normal);
    standard.setItalic(false);
    setFont(standard);
    setSurfaceColor(kWhite);
    // The bar colour is kept already translated to RGB; setBarColor does the same.
    m_barColor = TranslateColor(kHighlight);
    RefreshBar();
}

Progress::~Progress() = default;

void Progress::setSearchText(const QString &text)
{
    m_searchText = text;
    RefreshBar();
}

void Progress::setBarColor(OleColor colour)
{
    m_barColor = TranslateColor(colour);
    RefreshBar();
}

// Min and Max only store and notify. The stored percent is neither recomputed nor repainted until
// the next setValue.
void Progress::setMin(qint32 value)
{
    m_min = value;
    notifyPropertyChanged(QLatin1String(kMin));
}

void Progress::setMax(qint32 value)
{
    m_max = value;
    notifyPropertyChanged(QLatin1String(kMax));
}

void Progress::setOrientation(qint32 value)
{
    m_orientation = value;
    notifyPropertyChanged(QLatin1String(kOrientation));
    RefreshBar();
}

void Progress::setBarStyle(qint32 value)
{
    m_style = value;
    // The bar style is notified, and saved by writeProperties, under the Scrolling key.
    notifyPropertyChanged(QLatin1String(kScrolling));
    RefreshBar();
}

void Progress::setShowText(bool value)
{
    m_showText = value;
    notifyPropertyChanged(QLatin1String(kShowText));
    RefreshBar();
}

// The percentage of Min..Max. With Min at 0 (all the program uses) this is
// Value * 100 / Max.
void Progress::setValue(qint32 value)
{
    // Worked in 64 bits so that neither Value - Min nor Max - Min can overflow, and both checks
    // throw before any state changes. With Min 0 and Max 200, Value 50 gives 5000 / 200 = 25
    // percent. A Value below Min gives a negative percent, which CalcBarRect treats as an empty
    // bar.
    const qint64 scaled = (qint64(value) - m_min) * 100;
    if (scaled < std::numeric_limits<qint32>::min() || scaled > std::numeric_limits<qint32>::max())
        throw Error(ErrOverflow);
    const qint64 range = qint64(m_max) - m_min;
    if (range == 0)
        throw Error(ErrDivisionByZero);
    // The bar shows at most 100 %; the same percentage would give the same
    // picture.
    const qint32 percent = std::min(roundHalfEven(double(scaled) / double(range)), 100);
    if (percent == m_barPercent)
        return;
    m_barPercent = percent;
    RefreshBar();
}

qint32 Progress::Value() const
{
    // Maps the stored percent back onto Min..Max, so the result carries the rounding of setValue.
    // With Max 200, setValue(33) stores 16 (16.5 rounded half-even), and Value() then returns 32.
    return roundChecked(m_barPercent / 100.0 * (double(m_max) - m_min) + m_min);
}

void Progress::setBackColor(OleColor colour)
{
    setSurfaceColor(colour);
    RefreshBar();
}

void Progress::ShowInfo()
{
    const QString title = ambient().displayName.isEmpty() ? QStringLiteral("Progress") : ambient().displayName;
    messageBox(title + QStringLiteral(" V1.0\r\nTessellink control library"), 64, title);
}

void Progress::initProperties()
{
    // Only the search text is set here; every other property keeps its constructor or member
    // default.
    m_searchText = kDefaultSearchText;
}

// Each key is applied through its setter only when it reads, and most setters repaint, so loading
// repaints several times before the final RefreshBar.
void Progress::readProperties(const PropertyBag &bag)
{
    QFont f;
    if (readKey(bag, kFont, f))
        setFont(f);
    readKey(bag, kBrushStyle, kBrushStyleDefault, m_brushStyle);
    OleColor colour = 0;
    if (readKey(bag, kColor, kHighlight, colour))
        setBarColor(colour);
    QPixmap picture;
    if (readKey(bag, kImage, QPixmap(), picture))
        m_image = picture;
    qint32 number = 0;
    // Max is read before Min, so each setter sees the other bound as it was before loading.
    if (readKey(bag, kMax, 100, number))
        setMax(number);
    if (readKey(bag, kMin, 0, number))
        setMin(number);
    if (readKey(bag, kOrientation, 0, number))
        setOrientation(number);
    if (readKey(bag, kScrolling, 0, number))
        setBarStyle(number);
    bool flag = false;
    if (readKey(bag, kShowText, false, flag))
        setShowText(flag);
    // The Value key holds the stored percent, as writeProperties saves it, so it goes straight
    // into m_barPercent without setValue's scaling.
    readKey(bag, kValue, 0, m_barPercent);
    if (readKey(bag, kBackColor, kWhite, colour))
        setSurfaceColor(colour);
    readKey(bag, kSearchText, kDefaultSearchText, m_searchText);
    RefreshBar();
}

void Progress::writeProperties(PropertyBag &bag) const
{
    // Font and image are appended whatever their value, with no default to compare against.
    bag.append(QLatin1String(kFont), QVariant::fromValue(font()));
    bag.write<qint32>(QLatin1String(kBrushStyle), m_brushStyle, kBrushStyleDefault);
    bag.write<OleColor>(QLatin1String(kColor), m_barColor, kHighlight);
    bag.append(QLatin1String(kImage), QVariant::fromValue(m_image));
    bag.write<qint32>(QLatin1String(kMax), m_max, 100);
    bag.write<qint32>(QLatin1String(kMin), m_min, 0);
    bag.write<qint32>(QLatin1String(kOrientation), m_orientation, 0);
    bag.write<qint32>(QLatin1String(kScrolling), m_style, 0);
    bag.write<bool>(QLatin1String(kShowText), m_showText, false);
    bag.write<qint32>(QLatin1String(kValue), m_barPercent, 0);
    bag.write<OleColor>(QLatin1String(kBackColor), surfaceColor(), kWhite);
    bag.write<QString>(QLatin1String(kSearchText), m_searchText, kDefaultSearchText);
}

// ---- window region ----

void Progress::ResetRegion()
{
    // Only a shaped window is reset; the mask then covers the whole widget again.
    if (!m_regionShaped)
        return;
    setMask(QRegion(0, 0, width(), height()));
    m_regionShaped = false;
}

// cut removes the rectangle with the given left, top, right and bottom edges. Rounded corners lose
// three pixels each: on a 100 x 20 bar the top-left loses (0,0), (0,1) and (1,0). Square corners
// lose only their outermost pixel.
void Progress::SetBarRegion(bool rounded)
{
    const int w = width();
    const int h = height();
    QRegion region(0, 0, w, h);
    const auto cut = [&region](int left, int top, int right, int bottom) {
        region -= QRegion(left, top, right - left, bottom - top);
    };
    if (rounded) {
        cut(0, 0, 1, 2);
        cut(0, h - 2, 1, h);
        cut(w - 1, 0, w, 2);
        cut(w - 1, h - 2, w, h);
        cut(1, 0, 2, 1);
        cut(1, h - 1, 2, h);
        cut(w - 2, 0, w - 1, 1);
        cut(w - 2, h - 1, w - 1, h);
    } else {
        cut(0, 0, 1, 1);
        cut(0, h - 1, 1, h);
        cut(w - 1, 0, w, 1);
        cut(w - 1, h - 1, w, h);
    }
    setMask(region);
    m_regionShaped = true;
}

// ---- painting ----

void Progress::RefreshBar()
{
    // Loaded properties can hold any percent; the painters assume 0 to 100 from the top.
    if (m_barPercent > 100)
        m_barPercent = 100;
    // The client rect is rebuilt on each paint because the helpers shift its left edge while they
    // draw.
    m_clientRect = GdiRect{0, 0, width(), height()};
    clearSurface();
    {
        // The painter lives only inside this block, so it is gone before the mask is set and the
        // surface presented.
        GdiPainter dc(surface());
        switch (m_style) {
        case krMetallic:
            PaintMetallic(dc);
            break;
        case krOfficeXP:
            ResetRegion();
            PaintOfficeXP(dc);
            break;
        case krPastel:
            ResetRegion();
            PaintPastel(dc);
            break;
        case krMediaPlayer:
            ResetRegion();
            PaintMediaPlayer(dc);
            break;
        // Every style not listed above, including krStandard, krSmooth and krSearch, uses the
        // blocked bar with its border.
        default:
            CalcBarRect();
            if (m_barPercent > 0)
                FillBar(dc);
            if (m_style == krStandard)
                DrawBlockGaps(dc);
            DrawBarBorder(dc);
            break;
        }
        DrawBarText(dc);
    }
    // Smooth bars get rounded corners and styles outside 1..6 get square cut corners. Any other
    // style keeps its current mask, and the Office XP, pastel and media player branches have
    // already reset it.
    if (m_style == krSmooth)
        SetBarRegion(true);
    else if (m_style < 1 || m_style > 6)
        SetBarRegion(false);
    present();
}

void Progress::CalcBarRect()
{
    // The standard style draws 6-pixel blocks with 2-pixel gaps, a step of 8; other styles snap
    // the bar end to a step of 2.
    m_blockWidth = m_style == krStandard ? 6 : 0;
    m_blockGap = 2;
    const int step = m_blockWidth + m_blockGap;
    m_clientRect.Left += 3;
    m_barRect = m_clientRect;
    // 98, not 100: the computed end reaches the right edge at 98 percent.
    m_fraction = m_barPercent / 98.0;
    if (m_fraction < 0)
        m_fraction = 0;
    if (!vertical()) {
        // Width 200 gives client 3..200. At 49 percent the fraction is 0.5, x = round(197 * 0.5 +
        // 3) = 102, and 102 - (99 % 8) puts the bar end at 99.
        const int x = roundChecked((m_clientRect.Right - m_clientRect.Left) * m_fraction + m_clientRect.Left);
        m_barRect.Right = x - ((x - m_barRect.Left) % step);
        if (m_barRect.Right < m_clientRect.Left)
            m_barRect.Right = m_clientRect.Left;
    } else {
        // The fraction is inverted so the bar grows up from the bottom. Height 100 at 49 percent
        // gives y = 50; (50 - 100) % 8 is -2 in C++, so the top snaps down to 52.
        m_fraction = 1 - m_fraction;
        const int y = roundChecked((m_clientRect.Bottom - m_clientRect.Top) * m_fraction + m_clientRect.Top);
        m_barRect.Top = y - ((y - m_barRect.Bottom) % step);
        if (m_barRect.Top > m_clientRect.Bottom)
            m_barRect.Top = m_clientRect.Bottom;
    }
}

void Progress::FillBar(GdiPainter &dc)
{
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    const RgbColor pale = LightenColor(m_barColor, 150);
    if (!vertical()) {
        // Every bar above 0 percent is at least this long.
        if (m_barRect.Right <= 14)
            m_barRect.Right = 12;
        if (m_style == krSearch) {
            drawSearchSegments(dc);
            return;
        }
        // Left is 3 for smooth and 4 otherwise. The right end is pulled in by 4 only when it would
        // come within 4 pixels of the edge. Above and below the solid fill, seven-line bands fade
        // between the pale and the full colour.
        const GdiRect r{m_style == krSmooth ? 3 : 4, 8, m_barRect.Right + 4 > W ? m_barRect.Right - 4 : m_barRect.Right,
                        H - 8};
        GradientLines(pale, m_barColor, r.Left, 3, r.Right, 6, dc, false);
        FillSolidRect(r, m_barColor, dc);
        GradientLines(m_barColor, pale, r.Left, H - 10, r.Right, 6, dc, false);
    } else {
        if (m_style == krSearch) {
            drawSearchSegments(dc);
            return;
        }
        const GdiRect r{9, m_barRect.Top, W - 8, H};
        // In vertical mode the side bands are five columns each, at x 4..8 and W-8..W-4, around
        // the solid fill from 9 to W-8.
        GradientLines(pale, m_barColor, 4, m_barRect.Top, 4, H, dc, true);
        FillSolidRect(r, m_barColor, dc);
        GradientLines(m_barColor, pale, W - 8, m_barRect.Top, 4, H, dc, true);
    }
}

// Three segments, the first the palest; horizontally they trail the bar's
// end by up to 45 pixels, vertically they hang from its top edge.
void Progress::drawSearchSegments(GdiPainter &dc)
{
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    for (int i = 0; i < 3; ++i) {
        const RgbColor c1 = LightenColor(m_barColor, 220 - 40 * i);
        const RgbColor c2 = LightenColor(m_barColor, 200 - 40 * i);
        if (!vertical()) {
            // At 100 percent the segments start at the bar's end and 12 pixels apart. At 0 percent
            // they all shift 45 pixels back; each is a 10-column gradient from y 3 to H-2.
            const int left = roundChecked(m_barRect.Right + 12.0 * i - (100 - m_barPercent) / 100.0 * 45);
            GradientLines(c1, c2, left, 3, 9, H - 2, dc, true);
        } else {
            const int top = m_barRect.Top + 12 * i;
            // Vertically each segment is ten rows running from x W-2 to 2, so it spans almost the
            // whole width.
            GradientLines(c1, c2, W - 2, top, 2, 9, dc, false);
        }
    }
}

void Progress::DrawBlockGaps(GdiPainter &dc)
{
    const RgbColor back = TranslateColor(surfaceColor());
    m_gapRect = m_clientRect;
    const int step = m_blockWidth + m_blockGap;
    if (!vertical()) {
        // Gaps are painted in the background colour over the filled bar: with a bar starting at 3,
        // the first gap covers x 10..11, then 18..19, and so on up to the bar's end.
        for (int x = m_barRect.Left + m_blockWidth; x <= m_barRect.Right; x += step) {
            m_gapRect.Left = x + 1;
            m_gapRect.Right = x + 1 + m_blockGap;
            dc.fillRect(m_gapRect, back);
        }
    } else {
        // Vertical gaps are laid from the bottom upward, each covering rows y-2 and y-1.
        for (int y = m_barRect.Bottom; y >= m_barRect.Top + m_blockWidth; y -= step) {
            m_gapRect.Top = y - 2;
            m_gapRect.Bottom = y - 2 + m_blockGap;
            dc.fillRect(m_gapRect, back);
        }
    }
}

void Progress::DrawBarBorder(GdiPainter &dc)
{
    // Undoes the 3-pixel shift made by CalcBarRect or PaintMetallic, so the border uses the full
    // client area.
    m_clientRect.Left -= 3;
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    const RgbColor dark = rgb(190, 190, 190);
    const RgbColor light = rgb(239, 239, 239);
    // A two-line bevel: darker lines along the outer top and left, lighter ones inside and along
    // the bottom and right.
    DrawLine(2, 1, W - 2, 1, dc, dark);
    DrawLine(2, H - 2, W - 2, H - 2, dc, light);
    DrawLine(1, 2, 1, H - 2, dc, dark);
    DrawLine(2, 2, 2, H - 2, dc, light);
    DrawLine(2, 2, W - 2, 2, dc, light);
    DrawLine(W - 2, 2, W - 2, H - 2, dc, light);
    const RgbColor rim = rgb(104, 104, 104);
    FrameSolidRect(m_clientRect, rim, dc);

    // Smooth bars get single rim pixels just inside each corner, next to the pixels that the
    // rounded mask removes.
    if (m_style == krSmooth) {
        dc.setPixel(1, 1, rim);
        dc.setPixel(W - 2, 1, rim);
        dc.setPixel(1, H - 2, rim);
        dc.setPixel(W - 2, H - 2, rim);
        return;
    }
    struct Dot
    {
        int x, y;
        RgbColor colour;
    };
    const RgbColor a = rgb(172, 171, 166);
    const RgbColor b = rgb(127, 126, 125);
    const RgbColor c = rgb(172, 171, 167);
    const RgbColor d = rgb(119, 119, 119);
    const Dot dots[] = {
        // top left
        {0, 0, kWhiteRgb},
        {0, 1, a},
        {0, 2, b},
        {1, 0, c},
        {1, 1, d},
        {2, 0, b},
        {2, 2, dark},
        // bottom left
        {0, H - 1, kWhiteRgb},
        {1, H - 1, a},
        {2, H - 1, b},
        {0, H - 3, b},
        {0, H - 2, c},
        {1, H - 2, d},
        // top right
        {W - 1, 0, kWhiteRgb},
        {W - 1, 1, dark},
        {W - 1, 2, b},
        {W - 2, 2, dark},
        {W - 2, 1, rim},
        // bottom right
        {W - 1, H - 1, kWhiteRgb},
        {W - 1, H - 2, dark},
        {W - 1, H - 3, b},
        {W - 2, H - 2, d},
        {W - 2, H - 1, dark},
        {W - 3, H - 1, b},
    };
    for (const Dot &dot : dots)
        dc.setPixel(dot.x, dot.y, dot.colour);
}

void Progress::PaintOfficeXP(GdiPainter &dc)
{
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    FrameSolidRect(m_clientRect, LightenColor(m_barColor, 100), dc);
    // The fill runs from x 1 to the percent of the full width: W 200 at 50 percent ends at 100.
    m_barRect = GdiRect{1, 1, roundChecked(m_barPercent / 100.0 * W), H - 1};
    FillSolidRect(m_barRect, LightenColor(m_barColor, 180), dc);
}

void Progress::PaintPastel(GdiPainter &dc)
{
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    // An etched edge: a sunken outer and a raised inner rim.
    const RgbColor shadow = sysColor(ColorBtnShadow);
    const RgbColor highlight = sysColor(ColorBtnHighlight);
    dc.line(0, 0, W - 1, 0, shadow);
    dc.line(0, 0, 0, H - 1, shadow);
    dc.line(0, H - 1, W, H - 1, highlight);
    dc.line(W - 1, 0, W - 1, H - 1, highlight);
    dc.line(1, 1, W - 2, 1, highlight);
    dc.line(1, 1, 1, H - 2, highlight);
    dc.line(1, H - 2, W - 1, H - 2, shadow);
    dc.line(W - 2, 1, W - 2, H - 2, shadow);

    // The fill is a gradient of n + 1 columns starting at x 2, with n the percent of W - 4.
    const int n = roundChecked(m_barPercent / 100.0 * (W - 4));
    GradientLines(LightenColor(m_barColor, 140), LightenColor(m_barColor, 200), 2, 2, n, H - 3, dc, true);
}

void Progress::PaintMediaPlayer(GdiPainter &dc)
{
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    FrameSolidRect(m_clientRect, BlendColors(m_barColor, kBlack, 200), dc);
    const int n = roundChecked(m_barPercent / 100.0 * (W - 5));
    GradientLines(surfaceColor(), m_barColor, 2, 2, n, H - 2, dc, true);
}

void Progress::PaintMetallic(GdiPainter &dc)
{
    const int W = m_clientRect.Right;
    const int H = m_clientRect.Bottom;
    // Here m_barRect.Right holds the fill's end, as the percent of W - 4.
    m_barRect.Right = roundChecked(m_barPercent / 100.0 * (W - 4));
    // H 20 gives (20 - 3) / 2 = 8.5, rounded half-even to 8. The upper band fades white to silver,
    // the lower band is plain silver, and the bar is laid over both the same way.
    const int h = roundHalfEven((H - 3) / 2.0);
    GradientLines(kWhiteRgb, kSilver, 2, 2, W - 3, h, dc, false);
    GradientLines(kSilver, kSilver, 2, h, W - 3, h, dc, false);
    GradientLines(LightenColor(m_barColor, 150), BlendColors(m_barColor, kBlack, 180), 2, 2, m_barRect.Right, h, dc,
                  false);
    GradientLines(BlendColors(m_barColor, kBlack, 190), m_barColor, 2, h, m_barRect.Right, h, dc, false);
    // Shifted so that DrawBarBorder's shift back leaves the client rect as it was.
    m_clientRect.Left += 3;
    DrawBarBorder(dc);
}

void Progress::DrawBarText(GdiPainter &dc)
{
    if (!m_showText)
        return;
    const QString text = m_style == krSearch ? m_searchText : QString::number(m_barPercent) + QStringLiteral(" % ");
    dc.setFont(followDesktopFont(font()));
    const RgbColor colour = m_style == krMediaPlayer ? kSilver : kBlack;
    CenterTextRect(dc, text);
    // In the media player and metallic styles, the plain text is skipped once the bar's end passes
    // the text's right edge. From the text's left edge on, it is drawn again in a contrasting
    // colour. With the text at 80..120 on a 200-pixel bar, 70 percent ends at 140 and shows only
    // the contrasting text. At 50 percent the end is 100 and both are drawn, the contrasting one
    // on top.
    const bool contrast = m_style == krMediaPlayer || m_style == krMetallic;
    const double end = m_barPercent / 100.0 * m_clientRect.Right;
    if (!(contrast && end > m_textRect.Right)) {
        GdiRect r = m_textRect;
        dc.drawText(text, r, gdi::DT_SINGLELINE, colour);
    }
    if (contrast)
        DrawContrastText(dc, text);
}

void Progress::CenterTextRect(GdiPainter &dc, const QString &text)
{
    // Measured from the previous text rect without drawing. A 30 x 13 text on a 200 x 20 client
    // gets Left round(85) = 85 and Top round(3.5) = 4, the half-even rounding.
    GdiRect measured = m_textRect;
    dc.drawText(text, measured, gdi::DT_CALCRECT, 0);
    const int w = measured.width();
    const int h = measured.height();
    m_textRect.Left = roundHalfEven(m_clientRect.Right / 2.0 - w / 2.0);
    m_textRect.Top = roundHalfEven(m_clientRect.Bottom / 2.0 - h / 2.0);
    m_textRect.Right = m_textRect.Left + w;
    m_textRect.Bottom = m_textRect.Top + h;
}

void Progress::DrawContrastText(GdiPainter &dc, const QString &text)
{
    const double end = m_barPercent / 100.0 * m_clientRect.Right;
    if (end < m_textRect.Left)
        return;
    const RgbColor colour = m_style == krMediaPlayer ? LightenColor(m_barColor, 80) : kWhiteRgb;
    GdiRect r = m_textRect;
    dc.drawText(text, r, gdi::DT_SINGLELINE, colour);
}

// ---- window events ----

void Progress::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // Marks the window as shaped, so ResetRegion always applies a full mask at the new size before
    // repainting.
    m_regionShaped = true;
    ResetRegion();
    try {
        RefreshBar();
    } catch (const Error &) {
        // A size the painters cannot compute with leaves the picture as it is.
    }
}

void Progress::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_mousePressed = true;
    qint16 button = buttonCodeOf(event->button());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    emit MouseDown(button, shift, x, y);
}

void Progress::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Moves report every button held, while press and release report only the button that changed.
    qint16 button = buttonCodesOf(event->buttons());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    emit MouseMove(button, shift, x, y);
}

void Progress::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A click is a left press followed by a left release inside the widget, and it is emitted
    // after MouseUp.
    const bool clicked =
        m_mousePressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_mousePressed = false;
    qint16 button = buttonCodeOf(event->button());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    emit MouseUp(button, shift, x, y);
    if (clicked)
        emit Click();
}

// ---- drawing helpers ----

void GradientLines(OleColor color1, OleColor color2, int x, int y, int a5, int a6, GdiPainter &dc, bool vertical)
{
    const RgbColor c1 = TranslateColor(color1);
    const RgbColor c2 = TranslateColor(color2);
    // Draws n + 1 lines from color1 to color2. In vertical mode these are columns x..x+a5 running
    // from y to the end coordinate a6. Otherwise they are rows y..y+a6 running from x to the end
    // coordinate a5. A negative count draws nothing, and 0 draws one line in color1. Red 0 to 100
    // over n = 4 gives 0, 25, 50, 75, 100.
    const int n = vertical ? a5 : a6;
    if (n < 0)
        return;
    // The steps in single precision, as the drawing has always used them.
    float stepR = 0, stepG = 0, stepB = 0;
    if (n > 0) {
        stepR = float(redOf(c2) - redOf(c1)) / float(n);
        stepG = float(greenOf(c2) - greenOf(c1)) / float(n);
        stepB = float(blueOf(c2) - blueOf(c1)) / float(n);
    }
    for (int i = 0; i <= n; ++i) {
        const RgbColor colour =
            rgb(roundHalfEven(redOf(c1) + double(stepR) * i), roundHalfEven(greenOf(c1) + double(stepG) * i),
                roundHalfEven(blueOf(c1) + double(stepB) * i));
        if (vertical)
            dc.line(x + i, y, x + i, a6, colour);
        else
            dc.line(x, y + i, a5, y + i, colour);
    }
}

RgbColor BlendColors(OleColor c1, OleColor c2, qint32 alpha)
{
    const RgbColor a = TranslateColor(c1);
    const RgbColor b = TranslateColor(c2);
    // Alpha 255 gives c1 and 0 gives c2; alpha 200 between 255 and 0 gives 200.
    const auto mix = [alpha](int x, int y) { return roundHalfEven(alpha * x / 255.0 + (255 - alpha) * y / 255.0); };
    return rgb(mix(redOf(a), redOf(b)), mix(greenOf(a), greenOf(b)), mix(blueOf(a), blueOf(b)));
}

void FrameSolidRect(const GdiRect &rect, RgbColor colour, GdiPainter &dc)
{
    // A one-pixel outline just inside the rectangle; an empty or inverted rectangle draws nothing.
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    dc.fillRect(GdiRect{rect.Left, rect.Top, rect.Right, rect.Top + 1}, colour);
    dc.fillRect(GdiRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, colour);
    dc.fillRect(GdiRect{rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, colour);
    dc.fillRect(GdiRect{rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, colour);
}

TESSELLINK_REGISTER_CLASS(Progress)

} // namespace tessellink
