// Grid: identity, plain properties, themes, drawing suspension and the
// property bag.

#include "tessellink/grid.h"

#include "tessellink/classfactory.h"
#include "tessellink/units.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>

namespace tessellink {

namespace {

// Colour used as the ProgressBarColor default by both readProperties and writeProperties, so a
// grid whose colour equals it reads back the same value.
constexpr OleColor kDefaultProgressBarBag = 0x8080FF;
constexpr OleColor kNewProgressBarColor = 0x00C000;

// Twips per unit of a scale mode, horizontally or vertically; 0 for pixels.
double twipsPerUnit(qint32 unit, bool vertical)
{
    // Picks twips per unit for a ScaleUnits value. For example, unit 5 with a value of 2 gives 2 ×
    // 1440 = 2880 twips, and unit 6 gives about 56.69 twips per millimetre. Characters are 120
    // twips wide but 240 high, so callers must pass the axis.
    switch (unit) {
    case 2: // points
        return 20.0;
    case 3: // pixels
        // Zero is a marker, not a factor: the scale helpers test for it and then treat the value
        // as pixels instead of dividing or multiplying by it.
        return 0.0;
    case 4: // characters
        return vertical ? 240.0 : 120.0;
    case 5: // inches
        return 1440.0;
    case 6: // millimetres
        return 1440.0 / 25.4;
    case 7: // centimetres
        return 1440.0 / 2.54;
    default: // twips, and anything else
        return 1.0;
    }
}

// One row of theme colours. The field order matches the order in which applyThemeColors copies
// them into the grid's members.
struct ThemeColors
{
    OleColor backColor, foreColor, backColorSel, foreColorSel, focusRectColor, gridColor, alternatingColor;
};

// Indexed by ThemeColor minus one, so only ThemeColor 1 to 5 reach a row. ThemeColor 0 (the bag
// default) leaves the grid's own colours alone.
const ThemeColors kThemeColors[5] = {
    {0x80000005, 0x80000008, 0x8000000D, 0x8000000E, 0x00FFFF, 0xC0C0C0, 0xF9F5F1},
    {0x80000005, 0x80000008, 0xF1D8C9, 0x9C613B, 0x9C613B, 0xEBEBEB, 0xF9F5F1},
    {0x80000005, 0x80000008, 0x8FC5B5, 0xE1F9F7, 0x385D3F, 0x92C2B4, 0xD1F0E9},
    {0x80000005, 0x80000008, 0xBFB4B2, 0xF8F5F5, 0x9C9B91, 0xEBEBEB, 0xF8F5F5},
    {0x80000005, 0x80000008, 0xF1D8C9, 0x9C613B, 0x9C613B, 0xEDEDED, 0xFDFAF5},
};

// Scroll-bar scheme and corner colour chosen by one ThemeStyle value.
struct ThemeStyleLook
{
    qint32 scheme;
    OleColor corner;
};

// Indexed directly by ThemeStyle 0 to 8. applyThemeStyle copies the scheme to both scroll bars.
const ThemeStyleLook kThemeStyles[9] = {
    {4, 0xD8E9EC}, {5, 0xD8E9EC}, {0, 0xD8E9EC}, {0, 0xD8E9EC}, {1, 0xC0E6DF},
    {2, 0xE3DFE0}, {3, 0xEFC3A5}, {3, 0xEFC3A5}, {3, 0xF0F0F0},
};

} // namespace

// The grid's dispatch description, built once on first call as a function-local static. It has
// three lists: members (identifier, name, kind), events, and the property keys that readProperties
// and writeProperties use. Entries given no kind take the default kind of the member record.
const ClassInfo &Grid::staticClassInfo()
{
    using K = MemberKind;
    // The bag key "Checkboxes" in the last list differs in case from the dispatch name
    // "CheckBoxes". Property bag lookups must use the bag spelling.
    static const ClassInfo info{
        "Grid",
        QUuid(QStringLiteral("{5F3B5D06-0505-4BFA-82A1-3E777BB900C3}")),
        QUuid(QStringLiteral("{31BE585F-9731-4658-AD26-7B24A3E60490}")),
        QUuid(QStringLiteral("{BA8C8FAE-92B5-4EE6-A6D2-730441F52EF1}")),
        0x20191,
        {
            {DISPID_zSubclass_Proc, "zSubclass_Proc", K::Method},
            {DISPID_AddColumn, "AddColumn", K::Method},
            {DISPID_AddItem, "AddItem", K::Method},
            {DISPID_OLEDropMode, "OLEDropMode"},
            {DISPID_AllowUserResizing, "AllowUserResizing"},
            {DISPID_ProgressBarStyle, "ProgressBarStyle"},
            {DISPID_BackColor, "BackColor"},
            {DISPID_BackColorBkg, "BackColorBkg"},
            {DISPID_BackColorEdit, "BackColorEdit"},
            {DISPID_BackColorFixed, "BackColorFixed"},
            {DISPID_BackColorSel, "BackColorSel"},
            {DISPID_BindControl, "BindControl", K::Method},
            {DISPID_BorderStyle, "BorderStyle"},
            {DISPID_CacheIncrement, "CacheIncrement"},
            {DISPID_CellAlignment, "CellAlignment", K::IndexedProperty},
            {DISPID_CellBackColor, "CellBackColor", K::IndexedProperty},
            {DISPID_CellChecked, "CellChecked", K::IndexedProperty},
            {DISPID_CellFontBold, "CellFontBold", K::IndexedProperty},
            {DISPID_CellFontItalic, "CellFontItalic", K::IndexedProperty},
            {DISPID_CellFontUnderline, "CellFontUnderline", K::IndexedProperty},
            {DISPID_CellForeColor, "CellForeColor", K::IndexedProperty},
            {DISPID_CellProgressValue, "CellProgressValue", K::IndexedProperty},
            {DISPID_CellText, "CellText", K::IndexedProperty},
            {DISPID_CheckBoxes, "CheckBoxes"},
            {DISPID_CheckedCount, "CheckedCount", K::Method},
            {DISPID_Clear, "Clear", K::Method},
            {DISPID_Col, "Col"},
            {DISPID_ColImage, "ColImage", K::IndexedProperty},
            {DISPID_ColAlignment, "ColAlignment", K::IndexedProperty},
            {DISPID_ColFormat, "ColFormat", K::IndexedProperty},
            {DISPID_ColHeading, "ColHeading", K::IndexedProperty},
            {DISPID_ColLeft, "ColLeft", K::Method},
            {DISPID_Cols, "Cols"},
            {DISPID_ColType, "ColType", K::IndexedProperty},
            {DISPID_ColumnSort, "ColumnSort"},
            {DISPID_ColTag, "ColTag", K::IndexedProperty},
            {DISPID_ColVisible, "ColVisible", K::IndexedProperty},
            {DISPID_ColWidth, "ColWidth", K::IndexedProperty},
            {DISPID_DisplayEllipsis, "DisplayEllipsis"},
            {DISPID_Sort, "Sort", K::Method},
            {DISPID_Editable, "Editable"},
            {DISPID_EditCell, "EditCell", K::Method},
            {DISPID_EditTrigger, "EditTrigger"},
            {DISPID_FindItem, "FindItem", K::Method},
            {DISPID_FocusRectColor, "FocusRectColor"},
            {DISPID_FocusRectMode, "FocusRectMode"},
            {DISPID_FocusRectStyle, "FocusRectStyle"},
            {DISPID_Font, "Font"},
            {DISPID_ForeColor, "ForeColor"},
            {DISPID_ForeColorEdit, "ForeColorEdit"},
            {DISPID_ForeColorFixed, "ForeColorFixed"},
            {DISPID_ForeColorSel, "ForeColorSel"},
            {DISPID_ForeColorTotals, "ForeColorTotals"},
            {DISPID_FormatString, "FormatString"},
            {DISPID_FullRowSelect, "FullRowSelect"},
            {DISPID_GridColor, "GridColor"},
            {DISPID_ProgressBarColor, "ProgressBarColor"},
            {DISPID_GridLines, "GridLines"},
            {DISPID_GridLineWidth, "GridLineWidth"},
            {DISPID_HotHeaderTracking, "HotHeaderTracking"},
            {DISPID_ImageList, "ImageList"},
            {DISPID_ItemBackColor, "ItemBackColor", K::IndexedProperty},
            // Reached in C++ as RowChecked / setRowChecked.
            {DISPID_ItemChecked, "RowChecked", K::IndexedProperty},
            {DISPID_ItemCount, "ItemCount"},
            {DISPID_itemData, "itemData", K::IndexedProperty},
            {DISPID_ItemFontBold, "ItemFontBold", K::IndexedProperty},
            {DISPID_ItemForeColor, "ItemForeColor", K::IndexedProperty},
            {DISPID_ItemImage, "ItemImage", K::IndexedProperty},
            {DISPID_ItemSelected, "ItemSelected", K::IndexedProperty},
            {DISPID_ItemTag, "ItemTag", K::IndexedProperty},
            {DISPID_ItemsVisible, "ItemsVisible", K::Method},
            {DISPID_MouseCol, "MouseCol"},
            {DISPID_MouseRow, "MouseRow"},
            {DISPID_MultiSelect, "MultiSelect"},
            {DISPID_Redraw, "Redraw"},
            {DISPID_Refresh, "Refresh", K::Method},
            {DISPID_RemoveItem, "RemoveItem", K::Method},
            {DISPID_row, "row"},
            {DISPID_RowHeightMin, "RowHeightMin"},
            {DISPID_RowTop, "RowTop", K::Method},
            {DISPID_ScaleUnits, "ScaleUnits"},
            {DISPID_ScrollTrack, "ScrollTrack"},
            {DISPID_SearchColumn, "SearchColumn"},
            {DISPID_SelectedCount, "SelectedCount", K::Method},
            {DISPID_TopRow, "TopRow", K::IndexedProperty},
            {DISPID_ThemeColor, "ThemeColor"},
            {DISPID_ThemeStyle, "ThemeStyle"},
            {DISPID_ScrollDown, "ScrollDown", K::Method},
            {DISPID_AlternatingColors, "AlternatingColors"},
            {DISPID_AlternatingColor, "AlternatingColor"},
            {DISPID_AsDataGrid, "AsDataGrid"},
            {DISPID_deleteSelection, "deleteSelection", K::Method},
            {DISPID_VScrollValue, "VScrollValue"},
            {DISPID_HScrollValue, "HScrollValue"},
        },
        {
            {DISPID_EvLeaveEdit, "LeaveEdit"},
            {DISPID_EvClick, "Click"},
            {DISPID_EvDblClick, "DblClick"},
            {DISPID_EvKeyDown, "KeyDown"},
            {DISPID_EvKeyPress, "KeyPress"},
            {DISPID_EvKeyUp, "KeyUp"},
            {DISPID_EvMouseDown, "MouseDown"},
            {DISPID_EvMouseMove, "MouseMove"},
            {DISPID_EvMouseUp, "MouseUp"},
            {DISPID_EvOLEDragDrop, "OLEDragDrop"},
            {DISPID_EvColumnClick, "ColumnClick"},
            {DISPID_EvColumnSizeChanged, "ColumnSizeChanged"},
            {DISPID_EvCustomSort, "CustomSort"},
            {DISPID_EvItemChecked, "ItemChecked"},
            {DISPID_EvItemCountChanged, "ItemCountChanged"},
            {DISPID_EvMouseEnter, "MouseEnter"},
            {DISPID_EvMouseLeave, "MouseLeave"},
            {DISPID_EvRowColChanged, "RowColChanged"},
            {DISPID_EvScroll, "Scroll"},
            {DISPID_EvSelectionChanged, "SelectionChanged"},
            {DISPID_EvSortComplete, "SortComplete"},
            {DISPID_EvThemeChanged, "ThemeChanged"},
            {DISPID_EvEnterCell, "EnterCell"},
            {DISPID_EvRequestEdit, "RequestEdit"},
            {DISPID_EvRequestUpdate, "RequestUpdate"},
        },
        {"Font",
         "AlternatingColors",
         "AlternatingColor",
         "AsDataGrid",
         "BackColor",
         "BackColorBkg",
         "BackColorEdit",
         "BackColorFixed",
         "BackColorSel",
         "ForeColor",
         "ForeColorEdit",
         "ForeColorFixed",
         "ForeColorSel",
         "ForeColorTotals",
         "GridColor",
         "ProgressBarColor",
         "ProgressBarStyle",
         "BorderStyle",
         "DisplayEllipsis",
         "FocusRectMode",
         "FocusRectColor",
         "FocusRectStyle",
         "GridLines",
         "GridLineWidth",
         "ThemeColor",
         "ThemeStyle",
         "OLEDropMode",
         "AllowUserResizing",
         "Checkboxes",
         "ColumnHeaders",
         "ColumnSort",
         "Editable",
         "EditTrigger",
         "FullRowSelect",
         "HotHeaderTracking",
         "MultiSelect",
         "Redraw",
         "ScrollTrack",
         "CacheIncrement",
         "Enabled",
         "FormatString",
         "Locked",
         "RowHeightMin",
         "ScaleUnits",
         "SearchColumn"},
    };
    return info;
}

// Builds the hidden cell editor and the auto-scroll timer, then sets the surface colour and
// metrics from the member defaults. readProperties or initProperties later overwrite these.
Grid::Grid(QWidget *parent)
    : Control(parent)
{
    createScrollBars();
    setFocusPolicy(Qt::StrongFocus);
    // The grid owns the line edit as a child widget. The event filter routes the editor's events
    // through this grid while a cell is being edited.
    m_txtEdit = new QLineEdit(this);
    m_txtEdit->setObjectName(QStringLiteral("txtEdit"));
    m_txtEdit->setFrame(false);
    m_txtEdit->hide();
    m_txtEdit->installEventFilter(this);
    setMouseTracking(true);
    m_autoScrollTimer.setObjectName(QStringLiteral("autoScrollTimer"));
    // Auto-scroll ticks every 25 ms once enabled, and each tick calls autoScrollTick. The timer
    // starts disabled.
    m_autoScrollTimer.setInterval(25);
    m_autoScrollTimer.setEnabled(false);
    connect(&m_autoScrollTimer, &ControlTimer::tick, this, &Grid::autoScrollTick);
    setSurfaceColor(m_backColorBkg);
    CalcMetrics();
}

Grid::~Grid() = default;

// --- Lengths -----------------------------------------------------------

namespace {
// Pixels as a whole number, kept within a range that sums of widths and
// heights cannot overflow.
int wholePixels(double pixels)
{
    // The limit is 16777216 pixels. Any single length is clamped to it before rounding.
    constexpr double kLimit = 1 << 24;
    // Written as a negated greater-than so that NaN also fails and maps to -16777216. For example,
    // 1e30 becomes 16777216 and -1e30 becomes -16777216.
    if (!(pixels > -kLimit))
        return -int(kLimit);
    return roundHalfEven(std::min(pixels, kLimit));
}
} // namespace

int Grid::scaleToPixelsX(double value) const
{
    // In pixel mode the value is used as pixels as it is. Otherwise it is turned into twips first
    // and then into pixels by twipsToPixelsX. For example, with ScaleUnits 2, a value of 10 points
    // is 200 twips.
    const double perUnit = twipsPerUnit(m_scaleUnits, false);
    return wholePixels(perUnit == 0.0 ? value : twipsToPixelsX(value * perUnit));
}

int Grid::scaleToPixelsY(double value) const
{
    const double perUnit = twipsPerUnit(m_scaleUnits, true);
    return wholePixels(perUnit == 0.0 ? value : twipsToPixelsY(value * perUnit));
}

double Grid::pixelsToScaleX(int pixels) const
{
    const double perUnit = twipsPerUnit(m_scaleUnits, false);
    // The inverse of scaleToPixelsX, but it does not round, so a round trip through both may not
    // return the same value.
    return perUnit == 0.0 ? double(pixels) : pixelsToTwipsX(pixels) / perUnit;
}

int Grid::rowHeightForNewRow() const
{
    // New rows take the grid's current row height, so rows added before and after a font or
    // RowHeightMin change may differ.
    return RowHeightPixels();
}

// --- Drawing suspension -------------------------------------------------

void Grid::RefreshIfRedraw()
{
    // While Redraw is off, nothing is drawn. Both pending flags are set so that turning Redraw
    // back on runs the layout and the repaint that were skipped.
    if (m_redraw) {
        Refresh();
    } else {
        m_repaintPending = true;
        m_layoutPending = true;
    }
}

// std::type_identity_t keeps value out of template deduction, so T comes from the member alone and
// a value of another type is converted to it.
template <typename T>
void Grid::assignProperty(T &member, const std::type_identity_t<T> &value, Repaint repaint, const char *name)
{
    // Paint draws at once even when Redraw is off. Refresh respects Redraw through
    // RefreshIfRedraw. None only stores. In every case the change notification comes last, after
    // any drawing.
    member = value;
    if (repaint == Repaint::Paint)
        DrawGrid(false);
    else if (repaint == Repaint::Refresh)
        RefreshIfRedraw();
    notifyPropertyChanged(QString::fromLatin1(name));
}

void Grid::Refresh()
{
    // The order matters: metrics are recalculated first so that the scroll-bar arrangement and the
    // drawing both work from current heights and offsets.
    CalcMetrics();
    ArrangeScrollBars();
    DrawGrid(true);
}

void Grid::CalcMetrics()
{
    const int h = RowHeightPixels();
    // Check boxes are 16 pixels on rows taller than 16. Otherwise they are row height minus 4. For
    // example, a 20-pixel row gives 16, a 14-pixel row gives 10, and a 16-pixel row gives 12.
    m_checkSize = h > 16 ? 16 : h - 4;
    // Image and text share one left offset: 2 with check boxes, 3 without. An image list then
    // pushes the text right by the image width plus 2.
    m_imageLeft = m_textLeft = m_checkBoxes ? 2 : 3;
    m_imageTop = 0;
    if (m_imageList) {
        // Sizes are read as dynamic QObject properties. A list without them gives 0, which centres
        // a zero-height image and adds only the 2-pixel gap.
        const double imageHeight = m_imageList->property("ImageHeight").toDouble();
        const int imageWidth = m_imageList->property("ImageWidth").toInt();
        // Centres the image vertically in the row. For example, a 20-pixel row and a 16-pixel
        // image give (20 − 16) / 2 = 2.
        m_imageTop = roundHalfEven((h - imageHeight) / 2.0);
        m_textLeft += imageWidth + 2;
    }
    m_headerHeight = HeaderHeight();
    m_textHeight = QFontMetrics(font()).height();
    // The text flags always carry 0x20. DisplayEllipsis adds 0x40000.
    m_textFlags = 0x20 | (m_displayEllipsis ? 0x40000 : 0);
}

void Grid::setRedraw(bool value)
{
    // The previous value is needed because only an on-to-off change clears the pending flags.
    const bool wasOn = m_redraw;
    m_redraw = value;
    // Turning Redraw on replays only the work recorded while it was off: layout first, then
    // metrics and a repaint. The flags themselves are cleared only when Redraw next goes from on
    // to off.
    if (value) {
        if (m_layoutPending)
            ArrangeScrollBars();
        if (m_repaintPending) {
            CalcMetrics();
            DrawGrid(false);
        }
    } else if (wasOn) {
        // Only switching it off starts a new account: switched off once more
        // (a helper inside a host's batch), the changes owed so far are
        // still owed.
        m_layoutPending = false;
        m_repaintPending = false;
    }
    // The notification is sent even when the value did not change.
    notifyPropertyChanged(QStringLiteral("Redraw"));
}

// Suspends on the first call only. Nested suspends do not stack, and a single resume restores the
// Redraw value saved at the first suspend.
void Grid::SuspendRedraw(bool resume)
{
    if (!resume) {
        if (!m_redrawSuspended) {
            // Unlike setRedraw, suspending and resuming change m_redraw directly. They replay no
            // pending work and send no notification.
            m_redrawSuspended = true;
            m_savedRedraw = m_redraw;
            m_redraw = false;
        }
    } else {
        m_redrawSuspended = false;
        m_redraw = m_savedRedraw;
    }
}

// --- Properties ----------------------------------------------------------

void Grid::setOLEDropMode(qint32 mode)
{
    // The mode is narrowed to 16 bits. The widget accepts drops only in manual mode. No change
    // notification is sent.
    m_oleDropMode = qint16(mode);
    setAcceptDrops(m_oleDropMode == gdOLEDropManual);
}

void Grid::setAllowUserResizing(qint32 value)
{
    assignProperty(m_allowUserResizing, value, Repaint::None, "AllowUserResizing");
}

void Grid::setProgressBarStyle(qint32 value)
{
    assignProperty(m_progressBarStyle, value, Repaint::None, "ProgressBarStyle");
}

void Grid::setBackColor(OleColor colour)
{
    assignProperty(m_backColor, colour, Repaint::Paint, "BackColor");
}

void Grid::setBackColorBkg(OleColor colour)
{
    // The widget surface colour is updated before the refresh, so a redraw already uses the new
    // background.
    m_backColorBkg = colour;
    setSurfaceColor(colour);
    RefreshIfRedraw();
    notifyPropertyChanged(QStringLiteral("BackColorBkg"));
}

void Grid::setBackColorEdit(OleColor colour)
{
    assignProperty(m_backColorEdit, colour, Repaint::None, "BackColorEdit");
}

void Grid::setBackColorFixed(OleColor colour)
{
    assignProperty(m_backColorFixed, colour, Repaint::None, "BackColorFixed");
}

void Grid::setBackColorSel(OleColor colour)
{
    assignProperty(m_backColorSel, colour, Repaint::Refresh, "BackColorSel");
}

void Grid::setBorderStyle(qint32 value)
{
    assignProperty(m_borderStyle, qint16(value), Repaint::None, "BorderStyle");
}

void Grid::setCacheIncrement(qint32 value)
{
    // Negative increments become 1, so -5 stores 1. Zero and positive values pass through
    // unchanged.
    m_model.setCacheIncrement(value < 0 ? 1 : value);
    notifyPropertyChanged(QStringLiteral("CacheIncrement"));
}

void Grid::setCheckBoxes(bool value)
{
    assignProperty(m_checkBoxes, value, Repaint::Refresh, "CheckBoxes");
}

void Grid::setDisplayEllipsis(bool value)
{
    assignProperty(m_displayEllipsis, value, Repaint::Refresh, "DisplayEllipsis");
}

void Grid::setEditable(bool value)
{
    assignProperty(m_editable, value, Repaint::None, "Editable");
}

void Grid::setEditTrigger(qint32 value)
{
    assignProperty(m_editTrigger, value, Repaint::None, "EditTrigger");
}

void Grid::setFocusRectColor(OleColor colour)
{
    assignProperty(m_focusRectColor, colour, Repaint::None, "FocusRectColor");
}

void Grid::setFocusRectMode(qint32 value)
{
    assignProperty(m_focusRectMode, value, Repaint::Refresh, "FocusRectMode");
}

void Grid::setFocusRectStyle(qint32 value)
{
    assignProperty(m_focusRectStyle, value, Repaint::Refresh, "FocusRectStyle");
}

void Grid::setGridFont(const QFont &font)
{
    // Only the widget font changes here. Metrics that depend on it are recalculated by the next
    // CalcMetrics call, as readProperties does right after this.
    setFont(font);
    notifyPropertyChanged(QStringLiteral("Font"));
}

void Grid::setForeColor(OleColor colour)
{
    assignProperty(m_foreColor, colour, Repaint::None, "ForeColor");
}

void Grid::setForeColorEdit(OleColor colour)
{
    assignProperty(m_foreColorEdit, colour, Repaint::None, "ForeColorEdit");
}

void Grid::setForeColorFixed(OleColor colour)
{
    assignProperty(m_foreColorFixed, colour, Repaint::None, "ForeColorFixed");
}

void Grid::setForeColorSel(OleColor colour)
{
    assignProperty(m_foreColorSel, colour, Repaint::Refresh, "ForeColorSel");
}

void Grid::setForeColorTotals(OleColor colour)
{
    assignProperty(m_foreColorTotals, colour, Repaint::Refresh, "ForeColorTotals");
}

void Grid::setFullRowSelect(bool value)
{
    assignProperty(m_fullRowSelect, value, Repaint::Refresh, "FullRowSelect");
}

void Grid::setGridColor(OleColor colour)
{
    assignProperty(m_gridColor, colour, Repaint::Paint, "GridColor");
}

void Grid::setProgressBarColor(OleColor colour)
{
    assignProperty(m_progressBarColor, colour, Repaint::Paint, "ProgressBarColor");
}

void Grid::setGridLines(bool value)
{
    assignProperty(m_gridLines, value, Repaint::Refresh, "GridLines");
}

void Grid::setGridLineWidth(qint32 value)
{
    assignProperty(m_gridLineWidth, value, Repaint::Paint, "GridLineWidth");
}

void Grid::setHotHeaderTracking(bool value)
{
    m_hotHeaderTracking = value;
    // Turning tracking off redraws the header and presents it at once. Turning it on draws nothing
    // until the next header draw.
    if (!value) {
        DrawHeader();
        present();
    }
    notifyPropertyChanged(QStringLiteral("HotHeaderTracking"));
}

void Grid::setImageList(QObject *list)
{
    // The image list offsets text and images in CalcMetrics, which only runs if the refresh is not
    // deferred. No notification is sent, and the list is not among the saved properties.
    m_imageList = list;
    RefreshIfRedraw();
}

void Grid::setMultiSelect(bool value)
{
    // Turning MultiSelect off clears the selected flag on every row before the mode changes.
    // Turning it on keeps any existing selection.
    if (!value) {
        for (int p = 0; p < m_model.itemCount(); ++p)
            SetFlagBits(m_model.rowAt(p).flags, RowFlagSelected, false);
    }
    m_multiSelect = value;
    RefreshIfRedraw();
    notifyPropertyChanged(QStringLiteral("MultiSelect"));
}

void Grid::setRowHeightMin(qint32 value)
{
    assignProperty(m_rowHeightMin, value, Repaint::Refresh, "RowHeightMin");
}

void Grid::setScaleUnits(qint32 value)
{
    assignProperty(m_scaleUnits, value, Repaint::None, "ScaleUnits");
}

void Grid::setScrollTrack(bool value)
{
    assignProperty(m_scrollTrack, value, Repaint::None, "ScrollTrack");
}

void Grid::setSearchColumn(qint32 value)
{
    assignProperty(m_searchColumn, value, Repaint::None, "SearchColumn");
}

void Grid::setThemeColor(qint32 value)
{
    // A ThemeColor from 1 to 5 overwrites seven colours at once, but only ThemeColor is announced
    // as changed. Other values keep the current colours and still redraw.
    m_themeColor = value;
    applyThemeColors();
    DrawGrid(true);
    notifyPropertyChanged(QStringLiteral("ThemeColor"));
}

void Grid::setThemeStyle(qint32 value)
{
    // The stored style drives applyThemeStyle, which updates the scroll-bar schemes and the corner
    // colour and then re-applies the bar looks.
    m_themeStyle = value;
    DrawGrid(true);
    applyThemeStyle();
    notifyPropertyChanged(QStringLiteral("ThemeStyle"));
}

void Grid::setAlternatingColors(bool value)
{
    assignProperty(m_alternatingColors, value, Repaint::Paint, "AlternatingColors");
}

void Grid::setAlternatingColor(OleColor colour)
{
    m_alternatingColor = colour;
    // The new colour is drawn only while AlternatingColors is on. Otherwise it is only stored.
    if (m_alternatingColors)
        DrawGrid(false);
    notifyPropertyChanged(QStringLiteral("AlternatingColor"));
}

void Grid::setAsDataGrid(bool value)
{
    assignProperty(m_asDataGrid, value, Repaint::None, "AsDataGrid");
}

void Grid::applyThemeColors()
{
    // Valid ThemeColor values are 1 to 5, matching the five table rows.
    if (m_themeColor < 1 || m_themeColor > 5)
        return;
    const ThemeColors &t = kThemeColors[m_themeColor - 1];
    m_backColor = t.backColor;
    m_foreColor = t.foreColor;
    m_backColorSel = t.backColorSel;
    m_foreColorSel = t.foreColorSel;
    m_focusRectColor = t.focusRectColor;
    m_gridColor = t.gridColor;
    m_alternatingColor = t.alternatingColor;
}

void Grid::applyThemeStyle()
{
    // An out-of-range style keeps the previous vertical scheme and corner colour, but the
    // horizontal scheme is still copied and the bar looks are still applied.
    if (m_themeStyle >= 0 && m_themeStyle <= 8) {
        m_vScrollScheme = kThemeStyles[m_themeStyle].scheme;
        m_cornerColor = kThemeStyles[m_themeStyle].corner;
    }
    m_hScrollScheme = m_vScrollScheme;
    applyBarLooks();
}

// The format text: "|" separates the columns, a leading "^", "<" or ">"
// centres, left- or right-aligns one.
void Grid::setFormatString(const QString &text)
{
    // For example, "^Name|<Qty|Price" gives three columns: "Name" centred, "Qty" left-aligned, and
    // "Price" with its alignment unchanged.
    m_formatString = text;
    // An empty format drops all columns and clears the grid.
    if (text.isEmpty()) {
        m_model.setCols(0);
        Clear();
    } else {
        const QStringList parts = text.split(QLatin1Char('|'));
        const int n = int(parts.size());
        if (n - 1 > m_model.cols())
            m_model.setCols(n);
        for (int i = 0; i < n; ++i) {
            GridColumn &column = m_model.column(i);
            const QString &part = parts.at(i);
            const QChar prefix = part.isEmpty() ? QChar() : part.front();
            if (prefix == QLatin1Char('^') || prefix == QLatin1Char('<') || prefix == QLatin1Char('>')) {
                column.alignment = prefix == QLatin1Char('^')   ? gdAlignCenterCenter
                                   : prefix == QLatin1Char('<') ? gdAlignLeftCenter
                                                                : gdAlignRightCenter;
                column.heading = part.mid(1);
            } else {
                column.heading = part;
            }
            // Every listed column is reset to a width of 1000 scale units, with its pixel width
            // derived under the current ScaleUnits, and is made visible. Earlier widths set for
            // these columns are lost.
            column.width = 1000;
            column.widthPx = scaleToPixelsX(1000);
            column.visible = true;
        }
    }
    RefreshIfRedraw();
    notifyPropertyChanged(QStringLiteral("FormatString"));
}

// --- Life cycle and the property bag --------------------------------------

void Grid::initProperties()
{
    // Sets up a newly placed grid that has no saved bag: the ambient font, the background surface
    // and the metrics derived from them.
    QWidget::setFont(ambient().font);
    setSurfaceColor(m_backColorBkg);
    CalcMetrics();
}

void Grid::readProperties(const PropertyBag &bag)
{
    // Each helper reads one key and falls back to the given default. These defaults must match the
    // ones writeProperties passes for the same keys.
    auto b = [&](const char *key, bool def) { return bag.read<bool>(QLatin1String(key), def); };
    auto l = [&](const char *key, qint32 def) { return bag.read<qint32>(QLatin1String(key), def); };
    auto c = [&](const char *key, OleColor def) { return bag.read<OleColor>(QLatin1String(key), def); };

    m_alternatingColors = b("AlternatingColors", true);
    m_alternatingColor = c("AlternatingColor", 0xF9F5F1);
    m_asDataGrid = b("AsDataGrid", false);
    m_backColor = c("BackColor", 0x80000005);
    m_backColorBkg = c("BackColorBkg", 0x808080);
    m_backColorEdit = c("BackColorEdit", 0xC0FFFF);
    m_backColorFixed = c("BackColorFixed", 0x8000000F);
    m_backColorSel = c("BackColorSel", 0x8000000D);
    m_foreColor = c("ForeColor", 0x80000008);
    m_foreColorEdit = c("ForeColorEdit", 0x80000008);
    m_foreColorFixed = c("ForeColorFixed", 0x80000012);
    m_foreColorSel = c("ForeColorSel", 0x8000000E);
    m_foreColorTotals = c("ForeColorTotals", 0x0000FF);
    m_gridColor = c("GridColor", 0xC0C0C0);
    m_progressBarColor = c("ProgressBarColor", kDefaultProgressBarBag);
    m_progressBarStyle = l("ProgressBarStyle", 1);
    m_borderStyle = l("BorderStyle", 1);
    m_displayEllipsis = b("DisplayEllipsis", true);
    m_focusRectMode = l("FocusRectMode", 1);
    m_focusRectColor = c("FocusRectColor", 0x00FFFF);
    m_focusRectStyle = l("FocusRectStyle", 1);
    m_gridLines = b("GridLines", true);
    m_gridLineWidth = l("GridLineWidth", 1);
    m_themeColor = l("ThemeColor", 0);
    m_themeStyle = l("ThemeStyle", 2);
    // OLEDropMode is stored as 16 bits, unlike the other integer properties, and drop acceptance
    // is set right after it is read.
    m_oleDropMode = bag.read<qint16>(QStringLiteral("OLEDropMode"), 0);
    setAcceptDrops(m_oleDropMode == gdOLEDropManual);
    m_allowUserResizing = l("AllowUserResizing", 0);
    // The bag key is "Checkboxes", which differs in case from the setter and the dispatch name.
    m_checkBoxes = b("Checkboxes", false);
    m_columnHeaders = b("ColumnHeaders", true);
    m_columnSort = b("ColumnSort", false);
    m_editable = b("Editable", false);
    m_editTrigger = l("EditTrigger", 2);
    m_fullRowSelect = b("FullRowSelect", true);
    m_hotHeaderTracking = b("HotHeaderTracking", true);
    m_multiSelect = b("MultiSelect", false);
    m_redraw = b("Redraw", true);
    m_scrollTrack = b("ScrollTrack", true);
    m_model.setCacheIncrement(l("CacheIncrement", 10));
    m_enabled = b("Enabled", true);
    // The format is held in a local and applied after the loop. By then ScaleUnits and Redraw are
    // read, so the column widths use the stored units and any refresh respects the stored Redraw.
    const QString format = bag.read<QString>(QStringLiteral("FormatString"), QString());
    m_locked = b("Locked", false);
    m_rowHeightMin = l("RowHeightMin", 0);
    m_scaleUnits = l("ScaleUnits", 1);
    m_searchColumn = l("SearchColumn", 0);

    // The font is set through setGridFont, which also sends a Font notification. It comes before
    // CalcMetrics so the text height uses the loaded font.
    setGridFont(bag.read<QFont>(QStringLiteral("Font"), ambient().font));
    setSurfaceColor(m_backColorBkg);
    setFormatString(format);
    CalcMetrics();
    // Themes are applied after the individual colours, so a ThemeColor from 1 to 5 overrides the
    // seven colours just read from the bag.
    applyThemeColors();
    applyThemeStyle();
}

void Grid::writeProperties(PropertyBag &bag) const
{
    // Each write passes the same default that readProperties uses for its key. Change the two
    // together so that saved and loaded grids agree.
    auto b = [&](const char *key, bool value, bool def) { bag.write<bool>(QLatin1String(key), value, def); };
    auto l = [&](const char *key, qint32 value, qint32 def) { bag.write<qint32>(QLatin1String(key), value, def); };
    auto c = [&](const char *key, OleColor value, OleColor def) {
        bag.write<OleColor>(QLatin1String(key), value, def);
    };

    // The font's default is the ambient font, as in readProperties.
    bag.write<QFont>(QStringLiteral("Font"), font(), ambient().font);
    b("AlternatingColors", m_alternatingColors, true);
    c("AlternatingColor", m_alternatingColor, 0xF9F5F1);
    b("AsDataGrid", m_asDataGrid, false);
    c("BackColor", m_backColor, 0x80000005);
    c("BackColorBkg", m_backColorBkg, 0x808080);
    c("BackColorEdit", m_backColorEdit, 0xC0FFFF);
    c("BackColorFixed", m_backColorFixed, 0x8000000F);
    c("BackColorSel", m_backColorSel, 0x8000000D);
    c("ForeColor", m_foreColor, 0x80000008);
    c("ForeColorEdit", m_foreColorEdit, 0x80000008);
    c("ForeColorFixed", m_foreColorFixed, 0x80000012);
    c("ForeColorSel", m_foreColorSel, 0x8000000E);
    c("ForeColorTotals", m_foreColorTotals, 0x0000FF);
    c("GridColor", m_gridColor, 0xC0C0C0);
    c("ProgressBarColor", m_progressBarColor, kDefaultProgressBarBag);
    l("ProgressBarStyle", m_progressBarStyle, 1);
    l("BorderStyle", m_borderStyle, 1);
    b("DisplayEllipsis", m_displayEllipsis, true);
    l("FocusRectMode", m_focusRectMode, 1);
    c("FocusRectColor", m_focusRectColor, 0x00FFFF);
    l("FocusRectStyle", m_focusRectStyle, 1);
    b("GridLines", m_gridLines, true);
    l("GridLineWidth", m_gridLineWidth, 1);
    l("ThemeColor", m_themeColor, 0);
    l("ThemeStyle", m_themeStyle, 2);
    // Written as 16 bits to match the qint16 read in readProperties.
    bag.write<qint16>(QStringLiteral("OLEDropMode"), qint16(m_oleDropMode), qint16(0));
    l("AllowUserResizing", m_allowUserResizing, 0);
    b("Checkboxes", m_checkBoxes, false);
    b("ColumnHeaders", m_columnHeaders, true);
    b("ColumnSort", m_columnSort, false);
    b("Editable", m_editable, false);
    l("EditTrigger", m_editTrigger, 2);
    b("FullRowSelect", m_fullRowSelect, true);
    b("HotHeaderTracking", m_hotHeaderTracking, true);
    b("MultiSelect", m_multiSelect, false);
    b("Redraw", m_redraw, true);
    b("ScrollTrack", m_scrollTrack, true);
    // The cache increment lives in the model, so it is read back from there rather than from a
    // grid member.
    l("CacheIncrement", m_model.cacheIncrement(), 10);
    b("Enabled", m_enabled, true);
    bag.write<QString>(QStringLiteral("FormatString"), m_formatString, QString());
    b("Locked", m_locked, false);
    l("RowHeightMin", m_rowHeightMin, 0);
    l("ScaleUnits", m_scaleUnits, 1);
    l("SearchColumn", m_searchColumn, 0);
}

// --- The message callback ---------------------------------------------------

// No hook ever calls it. A client that does gets the answers to mouse move,
// mouse leave, focus and theme messages; there is no message queue here, so
// scroll messages change nothing and no wheel message is ever pending.
void Grid::zSubclass_Proc(bool before, bool &handled, qint32 &result, qint32 &window, qint32 &message, qint32 &wParam,
                          qint32 &lParam)
{
    // Only the message number is read. The other references are neither read nor set.
    Q_UNUSED(before)
    Q_UNUSED(handled)
    Q_UNUSED(result)
    Q_UNUSED(window)
    Q_UNUSED(wParam)
    Q_UNUSED(lParam)
    switch (message) {
    case 0x7: // focus gained
        showFocus(true);
        break;
    case 0x8: // focus lost
        showFocus(false);
        break;
    case 0x200: // mouse move
        // MouseEnter fires once per visit. The flag stays set until the mouse-leave message clears
        // it.
        if (!m_mouseTracked) {
            m_mouseTracked = true;
            emit MouseEnter();
        }
        break;
    case 0x2A3: // mouse leave
        // On leave, the header is redrawn and presented before MouseLeave is emitted.
        m_mouseTracked = false;
        DrawHeader();
        present();
        emit MouseLeave();
        break;
    case 0x31A: // theme changed
        // A theme change forces a full redraw before ThemeChanged is emitted.
        DrawGrid(true);
        emit ThemeChanged();
        break;
    default:
        break;
    }
}

void Grid::showFocus(bool focused)
{
    // Focus changes on a disabled grid are ignored and not recorded. Repeated gains or losses
    // cause no redraw.
    if (!m_enabled || m_hasFocus == focused)
        return;
    m_hasFocus = focused;
    DrawGrid(true);
}

void Grid::focusInEvent(QFocusEvent *event)
{
    // The base class handles the event first. The grid then redraws its focus look through
    // showFocus.
    Control::focusInEvent(event);
    showFocus(true);
}

void Grid::focusOutEvent(QFocusEvent *event)
{
    Control::focusOutEvent(event);
    showFocus(false);
}

QString Grid::clippedHeadingAt(const QPoint &point, QRect *cell) const
{
    // A tooltip heading is offered only inside the header band, over a real column, and when the
    // heading is wider than its caption area. For example, a 120-pixel heading in a 90-pixel
    // caption qualifies.
    if (!m_columnHeaders || point.y() < 0 || point.y() >= m_headerHeight)
        return QString();
    const int col = ColumnAtX(point.x());
    if (col < 0)
        return QString();
    const GridColumn &column = m_model.columns()[size_t(col)];
    if (column.heading.isEmpty() || fontMetrics().horizontalAdvance(column.heading) <= headerCaptionRect(col).width())
        return QString();
    // The returned cell covers the whole column extent at header height, not just the caption
    // area.
    int left = 0;
    int width = 0;
    ColumnExtent(col, left, width);
    *cell = QRect(left, 0, width, m_headerHeight);
    return column.heading;
}

bool Grid::event(QEvent *event)
{
    // A tooltip over a clipped heading shows the full heading. The cell rectangle passed to
    // QToolTip::showText lets Qt hide the tip when the cursor leaves that column's header.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QRect cell;
        const QString heading = clippedHeadingAt(help->pos(), &cell);
        if (!heading.isEmpty()) {
            QToolTip::showText(help->globalPos(), heading, this, cell);
            event->accept();
            return true;
        }
    }
    // Every other event, including tooltips over headings that fit, goes to the base class.
    return Control::event(event);
}

void Grid::changeEvent(QEvent *event)
{
    // Change events go to the base class unchanged. No grid metrics are recalculated here.
    Control::changeEvent(event);
}

void Grid::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // After a resize, the scroll bars are arranged before drawing so the drawing uses the new
    // visible area. This runs even while Redraw is off.
    ArrangeScrollBars();
    DrawGrid(false);
}

TESSELLINK_REGISTER_CLASS(Grid)

} // namespace tessellink
