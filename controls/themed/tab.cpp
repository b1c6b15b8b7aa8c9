// Tab: the tab strip's heads, frame, layout, painting and clicks.

#include "tessellink/tab.h"

#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/units.h"

#include "controls/themed/windowhandle.h"
#include "controls/themed/sharednames.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace tessellink {

namespace {
// Property-bag keys for the tab count, the one-based current tab and the joined captions. The
// style and back-colour keys come from the shared names.
const char kTabs[] = "Tabs";
const char kCurrentTab[] = "CurrentTab";
const char kCaptions[] = "Captions";
// Separator between captions in the saved Captions string. writeProperties puts one after every
// caption, and readProperties splits on it.
const QString kSeparator = QStringLiteral("\u00A7");

// Fill of the raised head's picture behind its caption and corner pieces, and the face colour that
// the raised caption's text colour is chosen against.
constexpr RgbColor kRaisedBack = hex(0xFCFCFE);

// Row colours of a head, rows 0..18: style 0 normal, style 0 hover, style 1
// normal, style 1 hover, style 2 normal, style 2 hover.
constexpr quint32 kRows[19][6] = {
    {0x91A7B4, 0xE68B2C, 0x91A7B4, 0xE68B2C, 0x898C95, 0x3C7FB1},
    {0xFFFFFF, 0xFFC83C, 0xFFFFFF, 0xFFC83C, 0xFCFCFC, 0xFAFDFE},
    {0xFFFFFF, 0xFFC73C, 0xFEFEFE, 0xFFC73C, 0xF2F2F2, 0xEAF6FD},
    {0xFFFFFF, 0xFFFFFF, 0xFCFCFB, 0xFCFCFB, 0xF2F2F2, 0xE8F6FD},
    {0xFFFFFF, 0xFFFFFF, 0xFAFAF9, 0xFAFAF9, 0xF1F1F1, 0xE6F5FD},
    {0xFFFFFF, 0xFFFFFF, 0xF8F8F6, 0xF8F8F6, 0xF0F0F0, 0xE4F4FC},
    {0xFAF9FE, 0xFCFBFE, 0xF6F6F3, 0xF6F6F3, 0xEFEFEF, 0xE1F3FC},
    {0xF5F4FD, 0xF9F8FE, 0xF6F6F2, 0xF6F6F2, 0xEDEDED, 0xDEF2FC},
    {0xF1F1FD, 0xF6F6FE, 0xF5F5F1, 0xF5F5F1, 0xECECEC, 0xDCF1FC},
    {0xEAEAF9, 0xF1F1FB, 0xF4F4F0, 0xF4F4F0, 0xEBEBEB, 0xD9F0FC},
    {0xEAEAF8, 0xF1F1FA, 0xF3F3EF, 0xF3F3EF, 0xDDDDDD, 0xBEE6FD},
    {0xE5E6F4, 0xEEEFF8, 0xF3F3EE, 0xF3F3EE, 0xDBDBDB, 0xBCE5FC},
    {0xDFDFF1, 0xEAEAF6, 0xF2F2ED, 0xF2F2ED, 0xDADADA, 0xB9E3FB},
    {0xDBDDED, 0xE8E9F3, 0xF1F1ED, 0xF1F1ED, 0xD8D8D8, 0xB5E2FA},
    {0xD5D7E9, 0xE4E5F1, 0xF1F1EC, 0xF1F1EC, 0xD4D4D4, 0xAFDEF8},
    {0xCCCDE2, 0xDEDFEC, 0xF0F0EB, 0xF0F0EB, 0xD2D2D2, 0xACDCF7},
    {0xC6C8DD, 0xDADCE9, 0xF0F0EA, 0xF0F0EA, 0xD1D1D1, 0xA9DBF6},
    {0xBEBED8, 0xD5D6E6, 0xECEBE6, 0xECEBE6, 0xCFCFCF, 0xA7D9F5},
    {0xE0DFE3, 0xE0DFE3, 0x919B9C, 0x919B9C, 0x898C95, 0x898C95},
};

// The column is style * 2, plus one when hovered, so style 1 hovered reads column 3. Style must be
// 0..2 and row must be 0..18, and callers clamp the row.
RgbColor rowColour(int style, bool hover, int row)
{
    return hex(kRows[row][style * 2 + (hover ? 1 : 0)]);
}

// ---- artwork ----

enum class Side {
    Left,
    Right
};

// An edge piece of a head: the inner columns continue the head's rows, the
// outer column is the border, the top corner is curved (styles 0 and 1) or
// square (style 2).
QImage headPiece(int style, bool hover, Side side, int w, int h)
{
    // Each piece is drawn as a left piece, and set mirrors x for a right one (x becomes w - 1 -
    // x). Pixels outside the w x h piece are dropped, so a narrow piece just loses columns.
    QImage piece(w, h, QImage::Format_RGB32);
    const auto set = [&](int x, int y, RgbColor c) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        piece.setPixel(side == Side::Left ? x : w - 1 - x, y, toQRgb(c));
    };
    // Border colour of the outer column, chosen by style and hover. Any style other than 0 and 1
    // takes the third pair.
    RgbColor border;
    if (style == 0)
        border = hex(hover ? 0x99A0A3 : 0x91A7B4);
    else if (style == 1)
        border = hex(hover ? 0x9DB1BA : 0x91A7B4);
    else
        border = hex(hover ? 0x3C7FB1 : 0x898C95);
    // Rows past 18 repeat row 18's colour, so taller pieces keep the last row.
    for (int y = 0; y < h; ++y) {
        for (int x = 1; x < w; ++x)
            set(x, y, rowColour(style, hover, std::min(y, 18)));
        RgbColor edge = border;
        // In styles 1 and 2, the border pixel of row 18 takes a colour of its own instead of the
        // border colour.
        if (y == 18 && style == 1)
            edge = hex(0x919B9C);
        if (y == 18 && style == 2)
            edge = hex(0x898C95);
        set(0, y, edge);
    }
    if (style == 2) {
        // Square: a light inner column beside the border, border along the top.
        const RgbColor top = hex(hover ? 0xFAFDFE : 0xFCFCFC);
        const RgbColor bottom = hex(hover ? 0xE9F5FC : 0xF3F3F3);
        // Column 1 blends linearly from top to bottom over rows 1 up to 17 (or fewer when h is
        // smaller). n has a floor of 1, so a short piece never divides by zero. With h = 19, n is
        // 16, and row 17 gives t = 16, which is exactly the bottom colour.
        for (int y = 1; y < std::min(h, 18); ++y) {
            const int t = y - 1;
            const int n = std::max(1, std::min(h, 18) - 2);
            const auto mix = [&](int a, int b) { return a + (b - a) * t / n; };
            set(1, y,
                rgb(mix(redOf(top), redOf(bottom)), mix(greenOf(top), greenOf(bottom)),
                    mix(blueOf(top), blueOf(bottom))));
        }
        // The top row is drawn last, so the border overwrites the gradient there. The square style
        // returns before the curved corner is laid on.
        for (int x = 0; x < w; ++x)
            set(x, 0, border);
        return piece;
    }
    // Only stored piece 7 meets all three conditions.
    if (style == 1 && !hover && side == Side::Right) {
        // The right piece's inner column is shaded from top to bottom.
        const RgbColor top = hex(0xF6F4F2);
        const RgbColor bottom = hex(0xE0DDD4);
        // t runs 0..16 over rows 1..17, so row 17 gets exactly the bottom colour. Rows from 18 on
        // keep the colours drawn above.
        for (int y = 1; y < 18 && y < h; ++y) {
            const int t = y - 1;
            const auto mix = [&](int a, int b) { return a + (b - a) * t / 16; };
            set(1, y,
                rgb(mix(redOf(top), redOf(bottom)), mix(greenOf(top), greenOf(bottom)),
                    mix(blueOf(top), blueOf(bottom))));
        }
    }
    // The curved corner overwrites the outermost pixel and a few beside it, with one set of
    // colours for hover and another for normal.
    const RgbColor corner = hex(style == 1 ? 0xF1EFDF : 0xE3E3DF);
    set(0, 0, corner);
    if (hover) {
        set(1, 0, hex(0xEB972E));
        set(0, 1, hex(0xEB972E));
        set(1, 1, hex(0xF9B938));
        set(0, 2, hex(0xFFC73C));
    } else {
        set(1, 0, hex(0xD0D6D0));
        set(0, 1, hex(0xD0D6D0));
        set(2, 0, hex(0xA9B9BF));
        set(0, 2, hex(0xA9B9BF));
    }
    return piece;
}

// A corner of the raised head, 21 pixels high.
QImage raisedPiece(bool square, Side side, int w)
{
    // The height is the raised head's fixed height. grownPiece stretches the piece later when the
    // font grows the heads.
    const int h = Tab::kRaisedHeight;
    QImage piece(w, h, QImage::Format_RGB32);
    const auto set = [&](int x, int y, RgbColor c) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        piece.setPixel(side == Side::Left ? x : w - 1 - x, y, toQRgb(c));
    };
    // Square corner for style 2: a white body with a border column and a border top row.
    if (square) {
        piece.fill(toQRgb(kWhiteRgb));
        for (int y = 0; y < h; ++y)
            set(0, y, hex(0x898C95));
        for (int x = 0; x < w; ++x)
            set(x, 0, hex(0x898C95));
        return piece;
    }
    // Curved corner: three top rows that match DasTab_Paint's band, a border column, then the
    // rounded pixels at the top.
    piece.fill(toQRgb(kRaisedBack));
    const RgbColor top[3] = {hex(0xE68B2C), hex(0xFFC83C), hex(0xFFC73C)};
    for (int y = 0; y < 3; ++y) {
        for (int x = 1; x < w; ++x)
            set(x, y, top[y]);
    }
    for (int y = 0; y < h; ++y)
        set(0, y, hex(0x919B9C));
    set(0, 0, hex(0xF1EFDF));
    set(1, 0, hex(0xEB972E));
    set(0, 1, hex(0xEB972E));
    set(1, 1, hex(0xF9B938));
    set(0, 2, hex(0xFFC73C));
    return piece;
}

// The stored pieces 5..20 by number.
QImage storedPiece(int number)
{
    // Numbers 5..16 are head edge pieces, each with its style, hover state, side and size. Numbers
    // 17..20 are raised corners. Any other number gives a null image, which grownPiece returns
    // unchanged.
    switch (number) {
    case 5:
        return headPiece(0, false, Side::Right, 3, 18);
    case 6:
        return headPiece(0, false, Side::Left, 3, 18);
    case 7:
        return headPiece(1, false, Side::Right, 2, 19);
    case 8:
        return headPiece(1, false, Side::Left, 3, 19);
    case 9:
        return headPiece(0, true, Side::Right, 2, 18);
    case 10:
        return headPiece(0, true, Side::Left, 3, 18);
    case 11:
        return headPiece(1, true, Side::Right, 2, 18);
    case 12:
        return headPiece(1, true, Side::Left, 3, 19);
    case 13:
        return headPiece(2, true, Side::Left, 3, 19);
    case 14:
        return headPiece(2, true, Side::Right, 3, 19);
    case 15:
        return headPiece(2, false, Side::Left, 3, 19);
    case 16:
        return headPiece(2, false, Side::Right, 2, 19);
    case 17:
        return raisedPiece(false, Side::Left, 3);
    case 18:
        return raisedPiece(false, Side::Right, 2);
    case 19:
        return raisedPiece(true, Side::Left, 3);
    case 20:
        return raisedPiece(true, Side::Right, 2);
    default:
        return QImage();
    }
}

// The 3 x 3 piece that rounds the frame's shadows at the bottom right.
QImage cornerPiece()
{
    // compose draws this piece only when m_cornerShown is set, which resizeHandling does for
    // styles 0 and 1.
    QImage piece(3, 3, QImage::Format_RGB32);
    const quint32 pixels[3][3] = {
        {0x919B9C, 0xD0CEBF, 0xE3E3DF},
        {0xD0CEBF, 0xD0CEBF, 0xE3E3DF},
        {0xE3E3DF, 0xE3E3DF, 0xF0F0F0},
    };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            piece.setPixel(x, y, toQRgb(hex(pixels[y][x])));
    }
    return piece;
}

// The captions' font as made, 8.25 points.
QFont madeCaptionFont()
{
    // The design-size font. Its line height is the baseline that headGrowth measures the
    // desktop-following font against.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// A piece of head artwork as tall as a head grown by `growth` rows.
QImage grownPiece(const QImage &piece, int growth)
{
    // Without growth, or for a null piece, the piece is returned as is. Otherwise it is stretched
    // vertically only, with nearest-pixel scaling so colour rows stay sharp: 18 rows grown by 3
    // become 21.
    if (growth <= 0 || piece.isNull())
        return piece;
    return piece.scaled(piece.width(), piece.height() + growth, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A filled rectangle with both corners included (a zero width or height is a line).
void fillBoth(GdiPainter &dc, int x1, int y1, int x2, int y2, RgbColor colour)
{
    // GdiRect takes an exclusive right and bottom, so one is added to the larger coordinates. For
    // example, fillBoth(dc, 0, 5, 10, 5, c) fills 11 x 1 pixels. The endpoints may come in either
    // order.
    dc.fillRect(GdiRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1}, colour);
}

// The text between the index-th and the next separator, from 0; empty when
// there is no such part.
QString CaptionToken(const QString &text, const QString &separator, int index)
{
    // Empty parts are kept so that captions keep their positions. The trailing separator from
    // writeProperties yields one extra empty part after the last caption.
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    return index >= 0 && index < parts.size() ? parts.at(index) : QString();
}

void checkIndex(int index)
{
    // Valid indexes are 0 to kMaxHeads - 1. Anything else raises the subscript error, which
    // mousePressEvent catches.
    if (index < 0 || index >= Tab::kMaxHeads)
        throw Error(ErrSubscript);
}
} // namespace

const ClassInfo &Tab::staticClassInfo()
{
    // Built once, on the first call. The last list names the keys that readProperties and
    // writeProperties use.
    static const ClassInfo info{
        "Tab",
        QUuid(QStringLiteral("{6E9AEEC0-7C54-4920-8318-C1B7B6035225}")),
        QUuid(QStringLiteral("{8F3335F5-71FD-4555-9201-3D4D8E8177B1}")),
        QUuid(QStringLiteral("{BC2FA559-E442-412F-A2B6-78E72AD6A8E5}")),
        0x30191,
        {
            {DISPID_BackColor, "BackColor"},
            {DISPID_tabVisible, "tabVisible", MemberKind::IndexedProperty},
            {DISPID_Tabs, "Tabs"},
            {DISPID_Style, "Style"},
            {DISPID_CurrentTab, "CurrentTab"},
            {DISPID_Caption, "Caption"},
            {DISPID_tabCaption, "tabCaption", MemberKind::IndexedProperty},
            {DISPID_hWnd, "hWnd", MemberKind::Method},
            {DISPID_Left, "Left"},
            {DISPID_Width, "Width"},
            {DISPID_Top, "Top"},
            {DISPID_Height, "Height"},
            {DISPID_Refresh, "Refresh", MemberKind::Method},
        },
        {
            {DISPID_Resize, "Resize"},
            {DISPID_TabClicked, "TabClicked"},
        },
        {kTabs, kCurrentTab, kStyle, kBackColor, kCaptions},
    };
    return info;
}

Tab::Tab(QWidget *parent)
    : Control(parent)
    , m_hWnd(nextWindowHandle())
{
    // Mouse tracking delivers mouseMoveEvent without a pressed button, which the hover highlight
    // needs.
    setMouseTracking(true);
    setSurfaceColor(0x00FFFFFF);
    // Every caption gets a default numbered from 1, so head i reads "Tab i+1" until captions are
    // read or set.
    for (int i = 0; i < kMaxHeads; ++i)
        m_captions[size_t(i)] = QStringLiteral("Tab %1").arg(i + 1);
    // Head 0 exists from the start, at 2, 2, 161 x 18 pixels.
    Head &first = m_heads[0];
    first.exists = true;
    first.shown = true;
    first.left = 2;
    // This width is only a start, because ArrangeTabs recomputes it from the caption.
    first.width = 161;
    // The artwork the strip is made with: style 0.
    useStylePieces(0);
    // The raised head at 0, 0.
    m_raised.left = 0;
    // The raised head is 4 pixels wider than its head and starts 2 pixels to its left, the same
    // rule that ArrangeTabs and EinTaB_MouseDown apply. Here its left is 2 - 2 = 0.
    m_raised.width = first.width + 4;
    // The picture must exist before DasTab_Paint or printRaisedCaption draw into it.
    clearRaisedHead();
}

Tab::~Tab() = default;

// ---- properties ----

void Tab::setBackColor(OleColor colour)
{
    // The frame and the heads are rebuilt at once, because both use the back colour.
    m_backColor = colour;
    resizeHandling();
}

bool Tab::tabVisible(qint16 index) const
{
    checkIndex(index);
    // m_hidden stores the inverse, so a head is visible by default.
    return !m_hidden[size_t(index)];
}

void Tab::setTabVisible(qint16 index, bool value)
{
    checkIndex(index);
    // Only the flag changes. The head shows or hides at the next ArrangeTabs, which copies the
    // flag into shown.
    m_hidden[size_t(index)] = !value;
}

void Tab::setTabs(qint16 count)
{
    // The old count tells ArrangeTabs which heads to create or clear. The current tab is clamped
    // down to the new count.
    m_previousTabs = m_tabs;
    m_tabs = count;
    if (count < m_currentTab)
        m_currentTab = count;
    ArrangeTabs();
}

void Tab::setTabStyle(qint16 style)
{
    m_style = style;
    ApplyTabStyle();
}

void Tab::setCurrentTab(qint16 tab)
{
    // Clamped from above only. The value is one-based, so tab 1 is head 0.
    m_currentTab = tab > m_tabs ? m_tabs : tab;
    ArrangeTabs();
}

QString Tab::Caption() const
{
    // The current tab is one-based. A current tab of 0, or one above kMaxHeads, raises the
    // subscript error.
    checkIndex(m_currentTab - 1);
    return m_captions[size_t(m_currentTab - 1)];
}

void Tab::setCaption(const QString &caption)
{
    checkIndex(m_currentTab - 1);
    m_captions[size_t(m_currentTab - 1)] = caption;
    // The caption sets the head's width, so the heads are laid out again.
    ArrangeTabs();
}

void Tab::setTabCaption(qint16 index, const QString &caption)
{
    checkIndex(index);
    // Unlike setCaption, this triggers no layout, so the new text appears at the next ArrangeTabs.
    m_captions[size_t(index)] = caption;
}

qint32 Tab::Left() const
{
    // Position and size are exchanged in twips, and conversions are rounded half to even in both
    // directions.
    return roundHalfEven(pixelsToTwipsX(x()));
}

void Tab::setLeft(qint32 twips)
{
    move(roundHalfEven(twipsToPixelsX(twips)), y());
}

qint32 Tab::Width() const
{
    return roundHalfEven(widthTwips());
}

void Tab::setWidth(qint32 twips)
{
    resize(roundHalfEven(twipsToPixelsX(twips)), height());
}

qint32 Tab::Top() const
{
    return roundHalfEven(pixelsToTwipsY(y()));
}

void Tab::setTop(qint32 twips)
{
    move(x(), roundHalfEven(twipsToPixelsY(twips)));
}

qint32 Tab::Height() const
{
    return roundHalfEven(heightTwips());
}

void Tab::setHeight(qint32 twips)
{
    resize(width(), roundHalfEven(twipsToPixelsY(twips)));
}

void Tab::Refresh()
{
    // Rebuilds the frame, which already lays out and composes, then composes again and paints
    // immediately instead of waiting for an update.
    resizeHandling();
    compose();
    repaint();
}

// ---- property bag ----

void Tab::initProperties()
{
    // A new instance keeps what creation set.
}

void Tab::readProperties(const PropertyBag &bag)
{
    // Missing keys fall back to one tab, tab 1, style 0 and the button face colour. A missing
    // Captions key falls back to the first caption alone, so every other head gets an empty
    // caption.
    m_tabs = bag.read<qint16>(QLatin1String(kTabs), 1);
    m_currentTab = bag.read<qint16>(QLatin1String(kCurrentTab), 1);
    m_style = bag.read<qint16>(QLatin1String(kStyle), 0);
    m_backColor = bag.read<OleColor>(QLatin1String(kBackColor), kButtonFace);
    const QString captions = bag.read<QString>(QLatin1String(kCaptions), m_captions[0]);
    for (int i = 0; i < kMaxHeads; ++i)
        m_captions[size_t(i)] = CaptionToken(captions, kSeparator, i);
    // ApplyTabStyle reaches ArrangeTabs through resizeHandling, so the layout runs twice here.
    ApplyTabStyle();
    ArrangeTabs();
}

void Tab::writeProperties(PropertyBag &bag) const
{
    bag.write<qint16>(QLatin1String(kTabs), m_tabs, 1);
    bag.write<qint16>(QLatin1String(kCurrentTab), m_currentTab, 1);
    bag.write<qint16>(QLatin1String(kStyle), m_style, 0);
    bag.write<OleColor>(QLatin1String(kBackColor), m_backColor, kButtonFace);
    QString captions;
    // All kMaxHeads captions are written, whatever the tab count, and each is followed by the
    // separator, the last one included.
    for (const QString &caption : m_captions)
        captions += caption + kSeparator;
    bag.append(QLatin1String(kCaptions), captions);
}

// ---- geometry ----

QFont Tab::headFont()
{
    // Every measurement and text draw uses this font, which starts from the design font and
    // follows the desktop font.
    return followDesktopFont(madeCaptionFont());
}

int Tab::headGrowth()
{
    // Extra pixel rows beyond the design font's line height, never negative. A desktop font 3
    // pixels taller grows every head, the raised head and the band by 3.
    return std::max(0, QFontMetrics(headFont()).height() - QFontMetrics(madeCaptionFont()).height());
}

QRect Tab::headRect(int index) const
{
    if (index < 0 || index >= kMaxHeads || !m_heads[size_t(index)].exists)
        return QRect();
    const Head &head = m_heads[size_t(index)];
    return QRect(head.left, kHeadTop, head.width, kHeadHeight + headGrowth());
}

QRect Tab::raisedHeadRect() const
{
    return QRect(m_raised.left, 0, m_raised.width, kRaisedHeight + headGrowth());
}

bool Tab::headExists(int index) const
{
    return index >= 0 && index < kMaxHeads && m_heads[size_t(index)].exists;
}

bool Tab::headShown(int index) const
{
    return headExists(index) && m_heads[size_t(index)].shown;
}

QString Tab::tabCaptionText(int index) const
{
    checkIndex(index);
    return m_captions[size_t(index)];
}

int Tab::headAt(const QPoint &pos) const
{
    // The raised head covers the current tab's head, so a click there selects nothing.
    if (m_raised.shown && raisedHeadRect().contains(pos))
        return -1;
    // Heads are tried in index order, and the first shown head containing the point wins.
    for (int i = 0; i < kMaxHeads; ++i) {
        if (headShown(i) && headRect(i).contains(pos))
            return i;
    }
    return -1;
}

// ---- frame and layout ----

void Tab::resizeHandling()
{
    struct Look
    {
        RgbColor frame;
        RgbColor innerShadow;
        RgbColor outerShadow;
        int shadowTop;
        int shadowInset;
        bool bottomFromLeft;
    };
    Look look{0, 0, 0, 0, 0, true}; // a style outside 0..2: black, full length
    switch (m_style) {
    case 0:
        // shadowTop is the first row of the right shadows, and shadowInset shortens them at the
        // bottom. When bottomFromLeft is false, the bottom inner shadow covers only the last
        // columns at the right.
        look = {hex(0x919B9C), hex(0xD0CEBF), hex(0xE3E3DF), 20, 0, false};
        m_cornerShown = true;
        break;
    case 1:
        look = {hex(0x919B9C), hex(0xD0CEBF), hex(0xE3E3DF), 21, 0, false};
        m_cornerShown = true;
        break;
    case 2:
        look = {hex(0x898C95), kWhiteRgb, kWhiteRgb, 20, 2, true};
        m_cornerShown = false;
        break;
    default:
        break;
    }

    const int W = width();
    const int H = height();
    // The band of the heads: 20 pixels, grown with the captions' font.
    const int band = 20 + headGrowth();
    // The right shadows start lower by the same growth, so they stay in step with the band.
    look.shadowTop += headGrowth();
    const RgbColor back = TranslateColor(m_backColor);
    // The image is at least 1 x 1, so a collapsed widget still gets a drawable image. White shows
    // wherever nothing else is drawn, such as inside the page frame.
    m_frame = QImage(QSize(W, H).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_frame.fill(toQRgb(kWhiteRgb));
    {
        GdiPainter dc(m_frame);
        // Back colour fills the bottom row and the band rows 0 to band inclusive. The frame's top
        // line then overdraws the band's last row.
        fillBoth(dc, 0, H - 1, W, H - 1, back);
        fillBoth(dc, 0, 0, W, band, back);
        // The page frame, 3 pixels short of the right and bottom edges.
        const int r = W - 3;
        const int b = H - 3;
        // With W = 200, H = 100 and no growth, the frame lines run along rows 20 and 97 and
        // columns 0 and 197.
        fillBoth(dc, 0, band, r, band, look.frame);
        fillBoth(dc, 0, b, r, b, look.frame);
        fillBoth(dc, 0, band, 0, b, look.frame);
        fillBoth(dc, r, band, r, b, look.frame);
        // Columns W-2 and W-1 carry the inner and outer right shadows from shadowTop down. Style
        // 2's inset of 2 stops them short of the bottom.
        fillBoth(dc, W - 2, look.shadowTop, W - 2, H - look.shadowInset, look.innerShadow);
        fillBoth(dc, W - 1, look.shadowTop, W - 1, H - look.shadowInset, look.outerShadow);
        fillBoth(dc, look.bottomFromLeft ? 0 : W, H - 2, W - 2, H - 2, look.innerShadow);
        // Only styles 0 and 1 get the outer bottom shadow, and only they show the corner piece
        // over the bottom-right meeting point.
        if (m_style == 0 || m_style == 1)
            fillBoth(dc, 1, H - 1, W - 2, H - 1, look.outerShadow);
    }
    // The layout that follows repaints the heads with the current back colour and composes the
    // surface. Resize is emitted on every rebuild, including rebuilds from setBackColor, Refresh
    // and style changes.
    ArrangeTabs();
    emit Resize();
}

void Tab::useStylePieces(int style)
{
    // Stored piece numbers by style: normal left and right, hover left and
    // right, raised left and right.
    static constexpr int pieces[3][6] = {
        {6, 5, 10, 9, 17, 18},
        {8, 7, 12, 11, 17, 18},
        {15, 16, 13, 14, 19, 20},
    };
    // The style must be 0..2. ApplyTabStyle checks it, and the constructor passes 0.
    const int *p = pieces[style];
    m_normalLeft = storedPiece(p[0]);
    m_normalRight = storedPiece(p[1]);
    m_hoverLeft = storedPiece(p[2]);
    m_hoverRight = storedPiece(p[3]);
    m_raisedLeft = storedPiece(p[4]);
    m_raisedRight = storedPiece(p[5]);
}

void Tab::ApplyTabStyle()
{
    // Another style keeps the pieces of the previous one.
    if (m_style >= 0 && m_style <= 2)
        useStylePieces(m_style);
    resizeHandling();
}

void Tab::ArrangeTabs()
{
    // A previous count of 0 is treated as 1, since head 0 always exists.
    if (m_previousTabs == 0)
        m_previousTabs = 1;
    // Heads exist only for the 21 captions.
    const int count = std::min<int>(m_tabs, kMaxHeads);
    // A new head copies head 0's width and picture but stays hidden. Heads that already exist keep
    // their state.
    for (int i = std::max<int>(m_previousTabs, 1); i < count; ++i) {
        Head &head = m_heads[size_t(i)];
        if (head.exists)
            continue;
        // A copy of head 0, hidden until it is laid out.
        head = m_heads[0];
        head.shown = false;
    }
    // Shrinking the count resets heads from the old count down to the new one, but never head 0.
    // Going from 5 to 2 resets heads 5 down to 2 and leaves heads 0 and 1.
    if (m_previousTabs > m_tabs) {
        for (int i = std::min<int>(m_previousTabs, kMaxHeads - 1); i >= std::max<int>(m_tabs, 1); --i)
            m_heads[size_t(i)] = Head();
    }
    // A hover on a reset head is dropped.
    if (m_hoverHead >= 0 && !headExists(m_hoverHead))
        m_hoverHead = -1;

    // Style 2 heads touch each other, while the other styles leave a 1-pixel gap.
    const int gap = m_style == 2 ? 0 : 1;
    const QFontMetrics metrics(headFont());
    int next = 0;
    for (int i = 0; i < count; ++i) {
        Head &head = m_heads[size_t(i)];
        if (!head.exists)
            continue;
        // Width is the caption's advance plus 14 pixels, 7 of which are the text's left inset in
        // EinTaB_Paint.
        head.width = metrics.horizontalAdvance(m_captions[size_t(i)]) + 14;
        if (i == 0) {
            // Head 0 keeps its place; the next starts after it even when it is hidden.
            next = head.left + head.width + gap;
        } else {
            // A hidden head still gets a position but does not advance next, so the following head
            // takes its place. For example, with 60-pixel heads from 2, a gap of 1 and head 1
            // hidden, heads 1 and 2 both sit at 63.
            head.left = next;
            if (!m_hidden[size_t(i)])
                next = head.left + head.width + gap;
        }
        // For the current tab, the raised head is resized around this head, cleared, given its top
        // band, then its caption. Clearing must come first because it erases whatever was painted
        // before.
        if (i == m_currentTab - 1) {
            m_raised.width = head.width + 4;
            m_raised.left = head.left - 2;
            clearRaisedHead();
            DasTab_Paint();
            printRaisedCaption(i);
        }
        // Every existing head's picture is repainted on each layout, and shown then follows the
        // hidden flag.
        EinTaB_Paint(i);
        head.shown = !m_hidden[size_t(i)];
    }
    compose();
}

// ---- painting ----

void Tab::EinTaB_Paint(int index)
{
    // Unlike headRect, a missing head raises the subscript error here.
    if (!headExists(index))
        throw Error(ErrSubscript);
    Head &head = m_heads[size_t(index)];
    const int growth = headGrowth();
    const int height = kHeadHeight + growth;
    head.picture = QImage(QSize(head.width, height).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // The back colour is the whole background for any style outside 0..2, which draws no gradient.
    head.picture.fill(toQRgb(TranslateColor(m_backColor)));
    {
        GdiPainter dc(head.picture);
        if (m_style >= 0 && m_style <= 2) {
            // The 19 rows of the gradient, each drawn as often as the grown head needs.
            for (int row = 0; row <= 18 + growth; ++row)
                dc.fillRect(GdiRect{0, row, head.width, row + 1},
                            rowColour(m_style, m_hoverActive, row * 18 / (18 + growth)));
        }
        const QImage left = grownPiece(m_hoverActive ? m_hoverLeft : m_normalLeft, growth);
        const QImage right = grownPiece(m_hoverActive ? m_hoverRight : m_normalRight, growth);
        // The edge pieces are stretched like the rows and laid over them at the head's two ends.
        dc.painter().drawImage(0, 0, left);
        dc.painter().drawImage(head.width - right.width(), 0, right);
        dc.setFont(headFont());
        // Text starts 7 pixels in and 3 down, on one line, unclipped, with ampersands shown as
        // they stand.
        GdiRect text{7, 3, head.width, height};
        // A style's head is its own light art; without one the head shows
        // the back colour.
        const OleColor face = m_style >= 0 && m_style <= 2 ? kWhiteRgb : m_backColor;
        dc.drawText(m_captions[size_t(index)], text, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX | gdi::DT_NOCLIP,
                    TranslateTextColor(systemColor(ColorBtnText), face));
    }
}

void Tab::clearRaisedHead()
{
    // The size comes from m_raised.width, so callers set the width first. The fill erases any
    // earlier band and caption.
    m_raised.picture =
        QImage(QSize(m_raised.width, kRaisedHeight + headGrowth()).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_raised.picture.fill(toQRgb(kRaisedBack));
}

void Tab::DasTab_Paint()
{
    GdiPainter dc(m_raised.picture);
    const int w = m_raised.width;
    if (m_style == 0 || m_style == 1) {
        // Three top rows for styles 0 and 1. Styles outside 0..2 keep the plain fill.
        dc.fillRect(GdiRect{0, 0, w, 1}, hex(0xE68B2C));
        dc.fillRect(GdiRect{0, 1, w, 2}, hex(0xFFC83C));
        dc.fillRect(GdiRect{0, 2, w, 3}, hex(0xFFC73C));
    } else if (m_style == 2) {
        dc.fillRect(GdiRect{0, 0, w, 1}, hex(0x898C95));
        dc.fillRect(GdiRect{0, 1, w, kRaisedHeight + headGrowth()}, kWhiteRgb);
    }
    // Places the right corner flush with the raised head's right edge, and raisedHeadImage reads
    // this offset. Vertical stretching leaves the piece's width unchanged.
    m_raised.image4Left = w - m_raisedRight.width();
}

void Tab::printRaisedCaption(int index)
{
    GdiPainter dc(m_raised.picture);
    dc.setFont(headFont());
    // The raised head starts 2 pixels left of its head, so a caption at 8 lands one pixel left of
    // the head's own caption at 7.
    GdiRect text{8, 3, m_raised.width, kRaisedHeight + headGrowth()};
    dc.drawText(m_captions[size_t(index)], text, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX | gdi::DT_NOCLIP,
                TranslateTextColor(systemColor(ColorBtnText), kRaisedBack));
}

QImage Tab::raisedHeadImage() const
{
    // Works on a copy, so the corners are laid on each time without changing the stored picture.
    QImage image = m_raised.picture;
    QPainter p(&image);
    p.drawImage(0, 0, grownPiece(m_raisedLeft, headGrowth()));
    p.drawImage(m_raised.image4Left, 0, grownPiece(m_raisedRight, headGrowth()));
    return image;
}

void Tab::compose()
{
    // The drawing order sets the stacking: frame, corner, heads in index order, then the raised
    // head on top.
    QImage &image = surface();
    {
        QPainter p(&image);
        p.drawImage(0, 0, m_frame);
        if (m_cornerShown) {
            // Built once and shared by every instance.
            static const QImage corner = cornerPiece();
            p.drawImage(width() - corner.width(), height() - corner.height(), corner);
        }
        for (int i = 0; i < kMaxHeads; ++i) {
            if (headShown(i))
                p.drawImage(headRect(i).topLeft(), m_heads[size_t(i)].picture);
        }
        if (m_raised.shown)
            p.drawImage(raisedHeadRect().topLeft(), raisedHeadImage());
    }
    present();
}

// ---- mouse ----

void Tab::EinTaB_MouseDown(int index)
{
    // The raised head is hidden while the clicked head gets its normal art back.
    m_raised.shown = false;
    m_hoverActive = false;
    EinTaB_Paint(index);
    m_hoverHead = -1;
    // The clicked head becomes current (one-based) without ArrangeTabs, so widths and positions
    // stay as they are.
    m_currentTab = qint16(index + 1);
    const Head &head = m_heads[size_t(index)];
    m_raised.width = head.width + 4;
    m_raised.left = head.left - 2;
    clearRaisedHead();
    DasTab_Paint();
    printRaisedCaption(index);
    // Composed with the raised head hidden, so while TabClicked handlers run the surface shows no
    // raised head. The surface is composed again after the raised head is shown.
    compose();
    emit TabClicked(m_currentTab);
    m_raised.shown = true;
    compose();
    repaint();
}

void Tab::endHover()
{
    // Without a hovered head there is nothing to undo.
    if (m_hoverHead < 0)
        return;
    const int head = m_hoverHead;
    m_hoverHead = -1;
    m_hoverActive = false;
    // The head may have been reset meanwhile, so only an existing one is repainted in its normal
    // art.
    if (headExists(head))
        EinTaB_Paint(head);
    compose();
}

void Tab::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A point on the raised head or on no head gives -1 and is ignored.
    const int index = headAt(event->position().toPoint());
    if (index < 0)
        return;
    try {
        EinTaB_MouseDown(index);
    } catch (const Error &) {
        // A head that went away meanwhile: nothing to select.
    }
}

void Tab::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    if (m_hoverHead >= 0) {
        // The hovered head keeps the pointer up to and including its edges.
        const QRect r = headRect(m_hoverHead);
        if (pos.x() >= r.left() && pos.x() <= r.left() + r.width() && pos.y() >= r.top()
            && pos.y() <= r.top() + r.height())
            return;
        // Leaving the hovered head restores its normal art before another head can take the hover.
        endHover();
    }
    const int index = headAt(pos);
    if (index < 0)
        return;
    m_hoverHead = index;
    // The hover art is drawn once, when the hover starts. While the pointer stays on the head, the
    // early return above keeps it.
    if (!m_hoverActive) {
        m_hoverActive = true;
        EinTaB_Paint(index);
        compose();
    }
}

void Tab::leaveEvent(QEvent *event)
{
    Control::leaveEvent(event);
    // Leaving the widget ends any hover.
    endHover();
}

void Tab::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // Every resize rebuilds the frame, lays out the heads and emits Resize.
    resizeHandling();
}

TESSELLINK_REGISTER_CLASS(Tab)

} // namespace tessellink
