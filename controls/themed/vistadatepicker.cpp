// VistaDatePicker: the date field, its calendar panel and the commit of a date.

#include "tessellink/vistadatepicker.h"

#include "controls/themed/datepickerarea.h"
#include "controls/themed/datepickercore.h"
#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/vistabutton.h"

#include "platform/clock.h"
#include "controls/themed/sharednames.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace tessellink {

using datepicker::Area;
using datepicker::MonthGrid;

namespace {

// Property-bag keys, listed in staticClassInfo, read by readProperties and written by
// writeProperties together with each key's default.
const char kDescriptionFormat[] = "DescriptionFormat";
const char kShowNonMonthDays[] = "ShowNonMonthDays";
const char kFirstDayOfWeek[] = "FirstDayOfWeek";
const char kShortDayNames[] = "ShortDayNames";
const char kShowToolTips[] = "ShowToolTips";
const char kSelectedDate[] = "SelectedDate";
const char kTodayCaption[] = "TodayCaption";

// Used by the constructor and readProperties as starting values, and by writeProperties as the
// defaults it passes.
const QString kDefaultFormat = QStringLiteral("d mmm yyyy");
const QString kDefaultTodayCaption = QStringLiteral("Heute");

// The control's surface colour, which shows as a one-pixel frame around the field, and the frame
// drawn around the calendar panel.
constexpr OleColor kFrameGrey = 0x00A0A0A0;
// Background of the calendar's header band and grid area.
constexpr OleColor kBand = 0x00F5F5F5;
// Ink for today's number and for the day under the selector.
constexpr OleColor kTodayInk = 0x00CC6600;
// Ink for days of the adjacent months when ShowNonMonthDays is on.
constexpr OleColor kOtherMonthInk = 0x00646464;
// Size of the drop-down button and of each look in dropDownStrip.
constexpr int kDropWidth = 15;
constexpr int kDropHeight = 17;

// The calendar's geometry as made for the 9-point desktop font, grown with a
// larger one (its captions grow alike).
int cellWidth()
{
    // Each measure below is one of the class's base sizes passed through grownByDesktopFont.
    return grownByDesktopFont(VistaDatePicker::kCellWidth);
}
int cellHeight()
{
    return grownByDesktopFont(VistaDatePicker::kCellHeight);
}
int gridLeft()
{
    return grownByDesktopFont(VistaDatePicker::kGridLeft);
}
int gridTop()
{
    return grownByDesktopFont(VistaDatePicker::kGridTop);
}
int fieldHeight()
{
    return grownByDesktopFont(VistaDatePicker::kHeight);
}
int panelWidth()
{
    // Grid width with a gridLeft margin on each side.
    return 2 * gridLeft() + 7 * cellWidth();
}
int panelHeight()
{
    // Grid top, six week rows and 27 grown units for the Today and OK row.
    return gridTop() + 6 * cellHeight() + grownByDesktopFont(27);
}

// Integer blend: step 0 gives a and step == steps gives b. A channel going from 0 to 200 at step
// 25 of 100 gives 50. Non-positive steps return a.
RgbColor mix(RgbColor a, RgbColor b, int step, int steps)
{
    if (steps <= 0)
        return a;
    auto channel = [&](int ca, int cb) { return ca + (cb - ca) * step / steps; };
    return rgb(channel(redOf(a), redOf(b)), channel(greenOf(a), greenOf(b)), channel(blueOf(a), blueOf(b)));
}

// A rounded box: one-pixel border with its corner pixels left out, the
// inside filled row by row from the colours of `fill` (top to bottom).
void roundBox(QImage &image, const QRect &box, RgbColor border, const std::vector<RgbColor> &fill)
{
    const int left = box.left();
    const int top = box.top();
    const int right = box.right();
    const int bottom = box.bottom();
    const int rows = bottom - top - 1;
    for (int y = top + 1; y < bottom; ++y) {
        const int i = y - top - 1;
        RgbColor c = fill.front();
        // The fill colours are spread evenly over the inside rows. With two colours and 15 rows,
        // row 7 sits at 0.5 and mixes them half and half.
        if (fill.size() > 1 && rows > 1) {
            const double at = double(i) * double(fill.size() - 1) / double(rows - 1);
            // k is capped, so the last row (at = n - 1) still has a pair to mix, with the whole
            // weight on the last colour.
            const int k = std::min(int(at), int(fill.size()) - 2);
            c = mix(fill[size_t(k)], fill[size_t(k) + 1], int((at - k) * 100.0), 100);
        }
        for (int x = left + 1; x < right; ++x)
            image.setPixel(x, y, toQRgb(c));
    }
    for (int x = left + 1; x < right; ++x) {
        image.setPixel(x, top, toQRgb(border));
        image.setPixel(x, bottom, toQRgb(border));
    }
    for (int y = top + 1; y < bottom; ++y) {
        image.setPixel(left, y, toQRgb(border));
        image.setPixel(right, y, toQRgb(border));
    }
}

// The cell tiles: today, hover, pressed, selected; 26 x 18 each, stacked.
const QImage &cellTiles()
{
    // Built once, on first use, at the base cell size; DrawCellTile stretches a tile over a grown
    // cell.
    static const QImage strip = [] {
        QImage image(VistaDatePicker::kCellWidth, 73, QImage::Format_RGB32);
        image.fill(Qt::white);
        auto box = [](int tile) { return QRect(1, tile * VistaDatePicker::kCellHeight + 1, 24, 17); };
        roundBox(image, box(0), hex(0x0066CC), {hex(0xF9FDFF), hex(0xEDF9FF)});
        roundBox(image, box(1), hex(0x3C7FB1), {hex(0xE7F5FC), hex(0xDBF1FC), hex(0xBEE6FD), hex(0xB5E1FA)});
        roundBox(image, box(2), hex(0x2C628B), {hex(0xDEF0FA), hex(0x80C2E5)});
        roundBox(image, box(3), hex(0x3C7FB1), {hex(0xEBF4F9), hex(0xC4E1F0)});
        // The selected tile's bright inner ring.
        const QRect ring = box(3).adjusted(1, 1, -1, -1);
        for (int x = ring.left() + 1; x < ring.right(); ++x) {
            image.setPixel(x, ring.top(), toQRgb(hex(0x34D5FE)));
            image.setPixel(x, ring.bottom(), toQRgb(hex(0x34D5FE)));
        }
        for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
            image.setPixel(ring.left(), y, toQRgb(hex(0x34D5FE)));
            image.setPixel(ring.right(), y, toQRgb(hex(0x34D5FE)));
        }
        return image;
    }();
    return strip;
}

// The drop-down button's looks: normal, hover, pressed, greyed; 15 x 17 each.
const QImage &dropDownStrip()
{
    static const QImage strip = [] {
        QImage image(kDropWidth, 68, QImage::Format_RGB32);
        image.fill(Qt::white);
        struct Look
        {
            RgbColor border, top, bottom, arrow;
        };
        const Look looks[4] = {
            {hex(0x9E9E9E), hex(0xF4F4F4), hex(0xE2E2E2), hex(0x3C3C3C)},
            {hex(0x3C7FB1), hex(0xEAF6FD), hex(0xC4E5F6), hex(0x0E2E3F)},
            {hex(0x18598A), hex(0xC2E4F6), hex(0x6DB6DF), hex(0x0F2632)},
            {hex(0xC9C9C9), hex(0xF9F9F9), hex(0xF4F4F4), hex(0x939393)},
        };
        for (int i = 0; i < 4; ++i) {
            // Each look starts kDropHeight rows lower in the strip; PaintDropDown picks one by
            // state times the button's height.
            const int top = i * kDropHeight;
            roundBox(image, QRect(0, top, kDropWidth, kDropHeight), looks[i].border, {looks[i].top, looks[i].bottom});
            // A downward triangle on rows 7..10 of each look, 7, 5, 3 and 1 pixels wide and
            // centred on column 7.
            for (int row = 0; row < 4; ++row) {
                for (int x = 4 + row; x <= 10 - row; ++x)
                    image.setPixel(x, top + 7 + row, toQRgb(looks[i].arrow));
            }
        }
        return image;
    }();
    return strip;
}

// A dark arrow of 5 x 7 pixels on white, pointing right or left.
QPixmap arrow(bool right)
{
    QImage image(5, 7, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Rows are 2, 3, 4, 5, 4, 3 and 2 pixels wide. They are anchored at column 0 to point right,
    // or mirrored to column 4 to point left. The white around the arrow is what the month buttons
    // use as their mask colour.
    for (int y = 0; y < 7; ++y) {
        const int length = 4 - std::abs(3 - y);
        for (int i = 0; i <= length && i < 5; ++i)
            image.setPixel(right ? i : 4 - i, y, qRgb(0x3C, 0x3C, 0x3C));
    }
    return QPixmap::fromImage(image);
}

QFont tahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    // The calendar's text font: 8.25 pt, grown with the desktop font like the calendar's geometry.
    font.setPointSizeF(8.25);
    return followDesktopFont(font);
}

QFont arial()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

QDate today()
{
    // Today's date from the platform clock; every "today" in the control comes from here or from
    // the same clock.
    return sw::platform::Clock::instance().now().date();
}

} // namespace

const ClassInfo &VistaDatePicker::staticClassInfo()
{
    // Built once, on the first call, and returned by reference: seven properties, the DateChanged
    // event and seven persisted keys.
    static const ClassInfo info{
        "VistaDatePicker",
        QUuid(QStringLiteral("{61E7EBC5-E34D-4F3E-8564-32B509A69AEB}")),
        QUuid(QStringLiteral("{E659B53B-DDAE-498D-A9DC-9173B0AFDB72}")),
        QUuid(QStringLiteral("{0C96BD58-7146-4213-9468-3252BCBB9D61}")),
        0x20191,
        {
            {DISPID_TodayCaption, "TodayCaption"},
            {DISPID_DescriptionFormat, "DescriptionFormat"},
            {DISPID_ShowNonMonthDays, "ShowNonMonthDays"},
            {DISPID_FirstDayOfWeek, "FirstDayOfWeek"},
            {DISPID_ShowToolTips, "ShowToolTips"},
            {DISPID_DateSelected, "DateSelected"},
            {DISPID_ShortDayNames, "ShortDayNames"},
        },
        {{DISPID_DateChanged, "DateChanged"}},
        {kDescriptionFormat, kShowNonMonthDays, kFirstDayOfWeek, kShortDayNames, kShowToolTips, kSelectedDate,
         kTodayCaption},
    };
    return info;
}

VistaDatePicker::VistaDatePicker(QWidget *parent)
    : Control(parent)
    , m_grid(std::make_unique<MonthGrid>())
{
    // The grey surface shows as the one-pixel frame around m_picText, which layoutField insets by
    // 1.
    setSurfaceColor(kFrameGrey);
    m_descriptionFormat = kDefaultFormat;

    m_picText = new Area(this);
    m_txtDate = new QLineEdit(m_picText);
    m_txtDate->setFrame(false);
    // Key and mouse traffic of the text box, the drop-down and the control all passes through
    // eventFilter.
    m_txtDate->installEventFilter(this);
    m_picDropDown = new Area(this);
    m_picDropDown->setFocusPolicy(Qt::ClickFocus);
    m_picDropDown->setMouseTracking(true);
    m_picDropDown->installEventFilter(this);
    installEventFilter(this);

    // The hover timer polls whichever window m_watchedWindow names. The focus timer is a one-shot,
    // since focusTick disables it; it moves the focus on a later pass.
    m_tmrHover = new ControlTimer(this);
    m_tmrHover->setInterval(10);
    m_tmrHover->setEnabled(false);
    m_tmrFocus = new ControlTimer(this);
    m_tmrFocus->setInterval(1);
    m_tmrFocus->setEnabled(false);
    connect(m_tmrHover, &ControlTimer::tick, this, &VistaDatePicker::hoverTick);
    connect(m_tmrFocus, &ControlTimer::tick, this, &VistaDatePicker::focusTick);

    connect(m_picDropDown, &Area::pressed, this, &VistaDatePicker::dropDownMouseDown);
    connect(m_picDropDown, &Area::moved, this, &VistaDatePicker::dropDownMouseMove);
    connect(m_picDropDown, &Area::released, this, &VistaDatePicker::dropDownMouseUp);

    // Built before ResolveFirstDay and DrawDayNames below, which paint into the calendar's image.
    buildCalendar();

    // A new instance knows its first weekday and header from the start.
    ResolveFirstDay();
    DrawDayNames();
    m_highlightDate = QDateTime(today(), QTime(0, 0));
    // Raises DateChanged already during construction.
    SetDate(m_highlightDate, true);

    m_picDropDown->resize(kDropWidth, kDropHeight);
    m_dropDownState = 0;
    PaintDropDown();
    // resize runs resizeEvent, which forces the field's height; layoutField is then called
    // directly as well.
    resize(100, fieldHeight());
    layoutField();
}

VistaDatePicker::~VistaDatePicker()
{
    // Removes the application-wide filter and the focus connections, and hides the calendar if it
    // is open.
    ClosePopup();
}

// The drop-down panel: the day grid with its selector, the month buttons
// beside the month's caption above it, Today and OK beside the selected
// date below it.
void VistaDatePicker::buildCalendar()
{
    // Parented to the control, but a separate top-level window because of its flags; ShowPopup
    // places it in global coordinates.
    m_picCalendar = new Area(this);
    // A drop-down: owned by the control's window, never managed (nor listed)
    // by the window manager on its own.
    m_picCalendar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                                  | Qt::X11BypassWindowManagerHint);
    // Showing the panel leaves the control's window active, so the text box keeps the keyboard.
    m_picCalendar->setAttribute(Qt::WA_ShowWithoutActivating);
    m_picCalendar->setFont(tahoma());
    m_picCalendar->resize(panelWidth(), panelHeight());
    // Key events that reach the panel go through eventFilter to calendarKey.
    m_picCalendar->installEventFilter(this);

    buildDayArea();
    buildCalendarButtons();
    buildCalendarLabels();
    m_picCalendar->hide();
}

void VistaDatePicker::buildDayArea()
{
    m_picDays = new Area(m_picCalendar);
    // A grid of 7 columns by 6 rows of cells, set below the header row.
    m_picDays->setGeometry(gridLeft(), gridTop(), 7 * cellWidth(), 6 * cellHeight());
    m_picDays->setFont(tahoma());
    m_picDays->setMouseTracking(true);
    connect(m_picDays, &Area::moved, this, &VistaDatePicker::daysMouseMove);

    // The selector is one cell-sized child moved over the hovered day. It takes the presses, so
    // the grid itself only tracks movement.
    m_picSelector = new Area(m_picDays);
    m_picSelector->resize(cellWidth(), cellHeight());
    m_picSelector->setFont(tahoma());
    m_picSelector->setMouseTracking(true);
    m_picSelector->hide();
    connect(m_picSelector, &Area::pressed, this, [this] { selectorMouseDown(); });
    connect(m_picSelector, &Area::moved, this, &VistaDatePicker::selectorMouseMove);
    connect(m_picSelector, &Area::released, this, &VistaDatePicker::selectorMouseUp);
    // Double-clicking a day commits it, as OK does.
    connect(m_picSelector, &Area::doubleClicked, this, [this] { okClick(); });
}

void VistaDatePicker::buildCalendarButtons()
{
    auto makeButton = [this](const QString &caption, int width) {
        // Each button gets an ambient in user mode with its caption as the display name, so the
        // buttons' own run-time behaviour applies.
        Ambient ambient;
        ambient.displayName = caption;
        ambient.userMode = true;
        auto *button = createControl<VistaButton>(m_picCalendar, ambient);
        button->setCaption(caption);
        button->setFont(arial());
        button->setBackColor(kWhite);
        button->resize(grownByDesktopFont(width), grownByDesktopFont(17));
        return button;
    };
    m_cmdNext = makeButton(QString(), 17);
    m_cmdPrev = makeButton(QString(), 17);
    // The month buttons show one arrow frame with white counted as clear and no face in their
    // resting looks: bare arrows on the white panel until hovered.
    for (VistaButton *b : {m_cmdNext, m_cmdPrev}) {
        b->setPicture(arrow(b == m_cmdNext));
        b->setPictures(1);
        b->setUseMaskColor(true);
        b->setMaskColor(kWhite);
        b->setNoBackground(true);
    }
    m_cmdToday = makeButton(kDefaultTodayCaption, 41);
    m_cmdOK = makeButton(QStringLiteral("OK"), 41);
    // Today and OK draw their full face; the empty pixmap leaves them without a picture.
    for (VistaButton *b : {m_cmdToday, m_cmdOK}) {
        b->setPicture(QPixmap());
        b->setNoBackground(false);
    }
    const int gridWidth = 7 * cellWidth();
    const int gridHeight = 6 * cellHeight();
    // The month buttons sit near the top at both ends of the grid's width; Today and OK sit below
    // the grid, aligned with its ends.
    m_cmdNext->move(gridLeft() + gridWidth - m_cmdNext->width(), grownByDesktopFont(4));
    m_cmdPrev->move(gridLeft(), grownByDesktopFont(4));
    m_cmdToday->move(gridLeft(), gridTop() + gridHeight + grownByDesktopFont(5));
    m_cmdOK->move(gridLeft() + gridWidth - m_cmdOK->width(), m_cmdToday->y());
    connect(m_cmdPrev, &VistaButton::Click, this, &VistaDatePicker::prevClick);
    connect(m_cmdNext, &VistaButton::Click, this, &VistaDatePicker::nextClick);
    connect(m_cmdToday, &VistaButton::Click, this, &VistaDatePicker::todayClick);
    connect(m_cmdOK, &VistaButton::Click, this, &VistaDatePicker::okClick);
}

// The month's caption between the month buttons, the selected date between
// Today and OK.
void VistaDatePicker::buildCalendarLabels()
{
    auto makeLabel = [this] {
        auto *label = new QLabel(m_picCalendar);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFont(tahoma());
        // Plain text, so month names and formatted dates are never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        return label;
    };
    m_lblDate = makeLabel();
    // Fills exactly the gap between the month buttons, one pixel lower than them; the
    // selected-date label does the same between Today and OK.
    m_lblDate->setGeometry(m_cmdPrev->x() + m_cmdPrev->width(), m_cmdNext->y() + 1,
                           m_cmdNext->x() - (m_cmdPrev->x() + m_cmdPrev->width()), grownByDesktopFont(17));
    m_lblSelected = makeLabel();
    m_lblSelected->setGeometry(m_cmdToday->x() + m_cmdToday->width(), m_cmdOK->y() + 1,
                               m_cmdOK->x() - (m_cmdToday->x() + m_cmdToday->width()), grownByDesktopFont(17));
}

// ---- properties ----------------------------------------------------------------

QString VistaDatePicker::TodayCaption() const
{
    // The property has no field of its own; it lives in the Today button's caption.
    return m_cmdToday->Caption();
}

void VistaDatePicker::setTodayCaption(const QString &caption)
{
    m_cmdToday->setCaption(caption);
}

void VistaDatePicker::setDescriptionFormat(const QString &format)
{
    // Reformats the text box with no DateChanged, since the date itself is unchanged.
    m_descriptionFormat = format;
    SetDate(m_dateSelected, false);
}

void VistaDatePicker::setShowNonMonthDays(bool value)
{
    // Takes effect at the next DrawDays; days already drawn keep their ink.
    m_showNonMonthDays = value;
}

void VistaDatePicker::setFirstDayOfWeek(qint32 value)
{
    // 0 means the system's first day, and 1..7 run Sunday to Saturday as ComputeDayNames counts
    // them. Anything else throws before any state changes. The grid takes the new day at its next
    // ShowMonth.
    if (value < 0 || value > 7)
        throw Error(ErrInvalidPropertyValue, QStringLiteral("FirstDayOfWeek %1").arg(value));
    m_firstDayOfWeek = value;
    ResolveFirstDay();
    DrawDayNames();
}

void VistaDatePicker::setShowToolTips(bool value)
{
    m_showToolTips = value;
    // Turning tool tips off clears the one on the selector; turning them on waits for the next
    // hover.
    if (!value)
        m_picSelector->setToolTip(QString());
}

void VistaDatePicker::setDateSelected(const QDateTime &value)
{
    // The time of day is dropped: the value is stored at midnight, and DateChanged is raised.
    SetDate(QDateTime(value.date(), QTime(0, 0)), true);
}

std::optional<QDateTime> VistaDatePicker::shownDate() const
{
    // What the text box currently means. If the text is still the formatted selected date, that
    // date is returned. Otherwise the text is parsed with today as reference, giving nothing when
    // it does not parse.
    if (m_txtDate->text() == selectedText())
        return m_dateSelected;
    return datepicker::parseDate(m_txtDate->text(), today());
}

void VistaDatePicker::setShortDayNames(bool value)
{
    m_shortDayNames = value;
    DrawDayNames();
}

void VistaDatePicker::readProperties(const PropertyBag &bag)
{
    const QDateTime now(today(), QTime(0, 0));
    // Missing keys take the defaults, not the current values, so loading an empty bag resets every
    // property.
    m_descriptionFormat = bag.read(QLatin1String(kDescriptionFormat), kDefaultFormat);
    m_showNonMonthDays = bag.read(QLatin1String(kShowNonMonthDays), true);
    const qint32 first = bag.read(QLatin1String(kFirstDayOfWeek), qint32(0));
    // A stored FirstDayOfWeek outside 0..7 is read as 0, where the setter would throw.
    m_firstDayOfWeek = (first >= 0 && first <= 7) ? first : 0;
    m_shortDayNames = bag.read(QLatin1String(kShortDayNames), false);
    m_showToolTips = bag.read(QLatin1String(kShowToolTips), true);
    m_highlightDate = bag.read(QLatin1String(kSelectedDate), now);
    m_cmdToday->setCaption(bag.read(QLatin1String(kTodayCaption), kDefaultTodayCaption));
    ResolveFirstDay();
    DrawDayNames();
    // The loaded date is shown, and DateChanged is raised for it.
    SetDate(m_highlightDate, true);
}

void VistaDatePicker::writeProperties(PropertyBag &bag) const
{
    const QDateTime now(today(), QTime(0, 0));
    bag.write(QLatin1String(kDescriptionFormat), m_descriptionFormat, kDefaultFormat);
    bag.write(QLatin1String(kShowNonMonthDays), m_showNonMonthDays, true);
    bag.write(QLatin1String(kFirstDayOfWeek), m_firstDayOfWeek, qint32(0));
    bag.write(QLatin1String(kShortDayNames), m_shortDayNames, false);
    bag.write(QLatin1String(kShowToolTips), m_showToolTips, true);
    // The SelectedDate default is today's midnight, taken at the moment of saving.
    bag.write(QLatin1String(kSelectedDate), m_dateSelected, now);
    bag.write(QLatin1String(kTodayCaption), TodayCaption(), kDefaultTodayCaption);
}

// ---- views ---------------------------------------------------------------------

QWidget *VistaDatePicker::calendarPanel() const
{
    return m_picCalendar;
}

QWidget *VistaDatePicker::dayGridArea() const
{
    return m_picDays;
}

QWidget *VistaDatePicker::hoverSelector() const
{
    return m_picSelector;
}

QWidget *VistaDatePicker::dropDownButton() const
{
    return m_picDropDown;
}

int VistaDatePicker::selCol() const
{
    return m_grid->selCol;
}

int VistaDatePicker::selRow() const
{
    return m_grid->selRow;
}

QStringList VistaDatePicker::dayNames() const
{
    return QStringList(m_dayNames.begin(), m_dayNames.end());
}

QImage VistaDatePicker::calendarImage() const
{
    // grab renders the panel with its children into a pixmap, whether or not the panel is shown.
    return m_picCalendar->grab().toImage();
}

// ---- layout and the field ----------------------------------------------------------

void VistaDatePicker::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // The height is fixed, whatever the host asks; the width is free.
    if (height() != fieldHeight())
        resize(width(), fieldHeight());
    // When the height was corrected, the nested resize has already run this handler once, and
    // layout is done on both passes. clearSurface repaints the grey frame.
    layoutField();
    clearSurface();
}

void VistaDatePicker::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    // A font change alters the text box's line height, which layoutField uses to centre it.
    if (event->type() == QEvent::FontChange)
        layoutField();
}

void VistaDatePicker::layoutField()
{
    // The drop-down sits 2 pixels in from the top and right edges. The text area is inset 1 pixel
    // all round. The text box is vertically centred and stops 2 pixels short of the drop-down's
    // width.
    m_picDropDown->move(width() - m_picDropDown->width() - 2, 2);
    m_picText->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
    const int textHeight = m_txtDate->fontMetrics().height();
    m_txtDate->setGeometry(1, (m_picText->height() - textHeight) / 2,
                           std::max(0, m_picText->width() - m_picDropDown->width() - 2), textHeight);
    // m_picText spans the whole field, so the drop-down is raised to stay above it.
    m_picDropDown->raise();
}

QString VistaDatePicker::selectedText() const
{
    // The week's first day is passed to formatDate with the format, falling back to the system's
    // day when nothing is resolved.
    const int firstDay = m_effectiveFirstDay != 0 ? m_effectiveFirstDay : datepicker::systemFirstDay();
    return datepicker::formatDate(m_dateSelected, m_descriptionFormat, firstDay);
}

// The one place where the selected date and the text box are set together; raise chooses whether
// DateChanged follows.
void VistaDatePicker::SetDate(const QDateTime &date, bool raise)
{
    m_dateSelected = date;
    m_txtDate->setText(selectedText());
    if (raise)
        emit DateChanged();
}

void VistaDatePicker::SetDropDownState(qint32 state, bool watch)
{
    m_dropDownState = state;
    PaintDropDown();
    // With watch set, the hover timer starts polling the drop-down, and hoverTick restores the
    // look once the pointer leaves.
    if (watch) {
        m_watchedWindow = m_picDropDown;
        m_tmrHover->setEnabled(true);
    }
}

void VistaDatePicker::PaintDropDown()
{
    QPainter painter(&m_picDropDown->image());
    const int w = m_picDropDown->width();
    const int h = m_picDropDown->height();
    // States 0..3 pick the normal, hover, pressed or greyed look. With a 17-pixel button, state 2
    // copies strip rows 34..50.
    painter.drawImage(QPoint(0, 0), dropDownStrip(), QRect(0, m_dropDownState * h, w, h));
    // The painter is ended before update, so the area repaints the finished image.
    painter.end();
    m_picDropDown->update();
}

bool VistaDatePicker::IsMouseOverWatched() const
{
    return tessellink::IsMouseOver(m_watchedWindow);
}

// ---- the drop-down button ------------------------------------------------------

void VistaDatePicker::dropDownMouseDown(const QPoint &point)
{
    // Every press toggles the calendar; only a press inside the button shows the pressed look. The
    // text box passes (-1, 0) to close an open calendar without that look.
    const bool inside =
        point.x() >= 0 && point.x() < m_picDropDown->width() && point.y() >= 0 && point.y() < m_picDropDown->height();
    if (inside) {
        m_dropDownState = 2;
        m_dropDownPressed = true;
        PaintDropDown();
    }
    if (m_popupOpen) {
        ClosePopup();
    } else {
        openFromField();
    }
}

void VistaDatePicker::openFromField()
{
    // Opens on the selected date's month, with that date highlighted.
    m_highlightDate = m_dateSelected;
    ShowMonth(m_dateSelected, true, false);
    ShowPopup();
}

void VistaDatePicker::dropDownMouseMove(const QPoint &point)
{
    const bool inside =
        point.x() >= 0 && point.x() < m_picDropDown->width() && point.y() >= 0 && point.y() < m_picDropDown->height();
    // Moves outside are left to hoverTick. A held press shows the pressed look, and a free pointer
    // over the normal look shows hover; both start the watch. The greyed look is never changed by
    // a move.
    if (!inside)
        return;
    if (m_dropDownPressed) {
        if (m_dropDownState == 0 || m_dropDownState == 1)
            SetDropDownState(2, true);
    } else if (m_dropDownState == 0) {
        SetDropDownState(1, true);
    }
}

void VistaDatePicker::dropDownMouseUp(const QPoint &point)
{
    const bool inside =
        point.x() >= 0 && point.x() < m_picDropDown->width() && point.y() >= 0 && point.y() < m_picDropDown->height();
    m_dropDownPressed = false;
    // A release inside keeps the hover look; outside, the button returns to normal.
    m_dropDownState = inside ? 1 : 0;
    PaintDropDown();
}

void VistaDatePicker::hoverTick()
{
    // Polling stops once the pointer is off the watched window. The selector is then hidden, or
    // the drop-down goes back to hover if still pressed, and to normal otherwise.
    if (IsMouseOverWatched())
        return;
    m_tmrHover->setEnabled(false);
    if (m_watchedWindow == m_picSelector) {
        m_picSelector->hide();
    } else if (m_watchedWindow == m_picDropDown) {
        m_dropDownState = m_dropDownPressed ? 1 : 0;
        PaintDropDown();
    }
}

void VistaDatePicker::focusTick()
{
    // A one-shot: it disables itself, then at run time hands the keyboard to the drop-down on this
    // later pass, after ShowMonth or ShowPopup has returned.
    m_tmrFocus->setEnabled(false);
    if (ambient().userMode)
        m_picDropDown->setFocus(Qt::OtherFocusReason);
    update();
}

// ---- the text box ------------------------------------------------------------

void VistaDatePicker::textKeyDown(QKeyEvent *event)
{
    // Enter in the text box commits it. Text that parses becomes the selected date; otherwise the
    // previous date's text returns, all selected. Both ways raise DateChanged.
    const auto parsed = datepicker::parseDate(m_txtDate->text(), today());
    Q_UNUSED(event);
    if (parsed) {
        m_highlightDate = *parsed;
        SetDate(m_highlightDate, true);
    } else {
        SetDate(m_dateSelected, true);
        m_txtDate->selectAll();
    }
}

bool VistaDatePicker::isOwnWidget(const QObject *object) const
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    // The control, anything inside it, the calendar panel and anything inside that. A non-widget
    // object never counts.
    return widget == this || isAncestorOf(widget) || widget == m_picCalendar || m_picCalendar->isAncestorOf(widget);
}

bool VistaDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // While the calendar is open: a press anywhere but on the control and
    // its panel closes it.
    if (m_watchingApplication && type == QEvent::MouseButtonPress && qobject_cast<QWidget *>(watched)
        && !isOwnWidget(watched)) {
        // False lets the press go on to whatever it was aimed at.
        ClosePopup();
        return false;
    }
    if (watched == m_txtDate) {
        switch (type) {
        // The text box handles its own focus event first. True then stops this event from being
        // delivered twice. Focus that did not come from a mouse press selects all the text.
        case QEvent::FocusIn: {
            const bool byMouse = m_focusByMouse;
            static_cast<QObject *>(m_txtDate)->event(event);
            if (!byMouse)
                m_txtDate->selectAll();
            m_focusByMouse = false;
            return true;
        }
        case QEvent::MouseButtonPress:
            m_focusByMouse = true;
            // A press in the text box while the calendar is open closes it. The point lies outside
            // the drop-down, so no pressed look appears.
            if (m_popupOpen)
                dropDownMouseDown(QPoint(-1, 0));
            return false;
        case QEvent::MouseButtonRelease:
            m_focusByMouse = false;
            return false;
        default:
            break;
        }
    }
    // While the calendar is open, keys on the field, the control or the panel go to calendarKey,
    // whose result decides whether the key is consumed.
    if ((watched == m_txtDate || watched == m_picDropDown || watched == this || watched == m_picCalendar)
        && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_popupOpen)
            return calendarKey(key, type == QEvent::KeyPress);
        if (watched == m_txtDate && type == QEvent::KeyPress) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                textKeyDown(key);
                return true; // swallowed: the field does not beep
            }
            // Down opens the calendar from the field, as the drop-down does.
            if (key->key() == Qt::Key_Down) {
                openFromField();
                return true;
            }
        }
    }
    return false;
}

// ---- the calendar --------------------------------------------------------------

void VistaDatePicker::ResolveFirstDay()
{
    // 0 resolves to the system's first day; the grid, the day names and the date text use the
    // resolved value.
    m_effectiveFirstDay = m_firstDayOfWeek != 0 ? m_firstDayOfWeek : datepicker::systemFirstDay();
}

void VistaDatePicker::ComputeDayNames()
{
    const QLocale locale;
    for (int c = 0; c < 7; ++c) {
        // For example, with first day 2 (Monday), column 0 is d = 2, and column 6 is (1 + 6) % 7 +
        // 1 = 1, Sunday.
        const int d = (m_effectiveFirstDay - 1 + c) % 7 + 1; // 1 Sunday .. 7 Saturday
        // QLocale counts Monday as 1 and Sunday as 7, so Sunday (1) becomes 7 and the other days
        // shift down by one.
        const int qtDay = d == 1 ? 7 : d - 1;
        QString name = locale.dayName(qtDay, QLocale::ShortFormat);
        if (m_shortDayNames)
            name = name.left(1);
        m_dayNames[size_t(c)] = name;
    }
}

// Repaints the band behind the header and grid, from one cell above the grid to one pixel beyond
// it, and the one-pixel grey frame around the panel. The day names are then drawn in the header
// row.
void VistaDatePicker::DrawDayNames()
{
    QImage &image = m_picCalendar->image();
    {
        GdiPainter dc(image);
        const GdiRect band{gridLeft() - 1, gridTop() - cellHeight(), gridLeft() + 7 * cellWidth() + 1,
                           gridTop() + 6 * cellHeight() + 1};
        dc.fillRect(band, TranslateColor(kBand));
        const RgbColor frame = TranslateColor(kFrameGrey);
        const int right = m_picCalendar->width() - 1;
        const int bottom = m_picCalendar->height() - 1;
        dc.fillRect(GdiRect{0, 0, right + 1, 1}, frame);
        dc.fillRect(GdiRect{0, bottom, right + 1, bottom + 1}, frame);
        dc.fillRect(GdiRect{0, 0, 1, bottom + 1}, frame);
        dc.fillRect(GdiRect{right, 0, right + 1, bottom + 1}, frame);
    }
    ComputeDayNames();
    for (int c = 0; c < 7; ++c)
        DrawDayText(image, m_dayNames[size_t(c)], false, false, gridLeft() + c * cellWidth(), gridTop() - cellHeight(), -1);
    m_picCalendar->update();
}

void VistaDatePicker::DrawCellTile(QImage &target, int tile, int x, int y)
{
    QPainter painter(&target);
    // The tile as made, stretched over a cell grown with the font.
    painter.drawImage(QRect(x, y, cellWidth(), cellHeight()), cellTiles(),
                      QRect(0, tile * kCellHeight, kCellWidth, kCellHeight));
}

void VistaDatePicker::DrawDayText(QImage &target, const QString &text, bool otherMonth, bool isToday, int x, int y,
                                  qint32 colour)
{
    OleColor ink = OleColor(colour);
    // Colour -1 chooses the ink: today's ink, then for other-month days grey when shown or white
    // (lost on the white cell) when not, otherwise black.
    if (colour == -1) {
        if (isToday)
            ink = kTodayInk;
        else if (otherMonth)
            ink = m_showNonMonthDays ? kOtherMonthInk : kWhite;
        else
            ink = 0;
    }
    GdiPainter dc(target);
    dc.setFont(tahoma());
    GdiRect measure{x, y, x + cellWidth(), y + cellHeight()};
    // The text is measured first, then centred vertically with the spare space floored. In a cell
    // 18 high, text 13 high starts 2 down.
    const int h = dc.drawText(text, measure, gdi::DT_CENTER | gdi::DT_CALCRECT | gdi::DT_NOPREFIX, 0);
    GdiRect box{x, y + int(std::floor((cellHeight() - h) / 2.0)), x + cellWidth(), y + cellHeight()};
    dc.drawText(text, box, gdi::DT_CENTER | gdi::DT_NOPREFIX, TranslateColor(ink));
}

// Redraws all 42 cells from m_grid: today's tile, the selected tile, then the number. Drawing the
// selected cell sets m_highlightDate to that day of the viewed month, and the label below shows
// it.
void VistaDatePicker::DrawDays()
{
    m_picDays->clear();
    QImage &image = m_picDays->image();
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 7; ++col) {
            const datepicker::DayCell &cell = m_grid->cell(col, row);
            const int x = col * cellWidth();
            const int y = row * cellHeight();
            if (cell.isToday)
                DrawCellTile(image, 0, x, y);
            if (col == m_grid->selCol && row == m_grid->selRow) {
                DrawCellTile(image, 3, x, y);
                // A non-numeric dayText gives 0 from toInt, an invalid date that is skipped.
                const QDate day(m_viewMonth.year(), m_viewMonth.month(), cell.dayText.toInt());
                if (day.isValid())
                    m_highlightDate = QDateTime(day, QTime(0, 0));
            }
            DrawDayText(image, cell.dayText, cell.otherMonth, cell.isToday, x, y, -1);
        }
    }
    m_picDays->update();
    const int firstDay = m_effectiveFirstDay != 0 ? m_effectiveFirstDay : datepicker::systemFirstDay();
    m_lblSelected->setText(datepicker::formatDate(m_highlightDate, m_descriptionFormat, firstDay));
}

// Sets the viewed month and, with highlightFirst, highlights its 1st. It then rebuilds the grid
// from the month, first day, today and highlight, and sets the month caption; the focus timer
// starts each time.
void VistaDatePicker::ShowMonth(const QDateTime &date, bool redraw, bool highlightFirst)
{
    const QDate day = date.date();
    m_viewMonth = day;
    if (highlightFirst)
        m_highlightDate = QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
    *m_grid = datepicker::BuildMonth(m_viewMonth, m_effectiveFirstDay, today(), m_highlightDate.date(), *m_grid);
    if (redraw)
        DrawDays();
    const QLocale locale;
    // Standalone month names are the forms for a caption on their own, followed by the year.
    m_lblDate->setText(locale.standaloneMonthName(day.month(), QLocale::LongFormat) + QLatin1Char(' ')
                       + QString::number(day.year()));
    m_tmrFocus->setEnabled(true);
}

// Tile 1 is hover and 2 is pressed; the selector's number is always in today's ink.
void VistaDatePicker::PaintSelector(int tile)
{
    QImage &image = m_picSelector->image();
    DrawCellTile(image, tile, 0, 0);
    const datepicker::DayCell &cell = m_grid->cell(m_hoverCol, m_hoverRow);
    DrawDayText(image, cell.dayText, cell.otherMonth, cell.isToday, 0, 0, qint32(kTodayInk));
    m_picSelector->update();
}

void VistaDatePicker::daysMouseMove(const QPoint &point)
{
    // A pointer off the grid hides the selector.
    if (point.x() < 0 || point.y() < 0 || point.x() >= m_picDays->width() || point.y() >= m_picDays->height()) {
        m_picSelector->hide();
        return;
    }
    // Column and row by integer division. With cells 26 wide, x = 60 is column 2.
    m_hoverCol = point.x() / cellWidth();
    m_hoverRow = point.y() / cellHeight();
    const datepicker::DayCell &cell = m_grid->cell(m_hoverCol, m_hoverRow);
    // Days of other months get no selector and cannot be picked with the mouse.
    if (cell.otherMonth) {
        m_picSelector->hide();
        return;
    }
    m_picSelector->move(m_hoverCol * cellWidth(), m_hoverRow * cellHeight());
    PaintSelector(1);
    m_picSelector->show();
    if (m_showToolTips) {
        const QDate day(m_viewMonth.year(), m_viewMonth.month(), cell.dayText.toInt());
        // The tool tip is the hovered day of the viewed month in the locale's short format.
        m_picSelector->setToolTip(QLocale().toString(day, QLocale::ShortFormat));
    }
}

void VistaDatePicker::selectorMouseDown()
{
    // Pressing a day selects it: DrawDays moves the selected tile and the highlight there, and the
    // label follows.
    PaintSelector(2);
    m_grid->selCol = m_hoverCol;
    m_grid->selRow = m_hoverRow;
    DrawDays();
    m_selectorPressed = true;
}

void VistaDatePicker::selectorMouseMove(const QPoint &point)
{
    const bool inside =
        point.x() >= 0 && point.x() <= m_picSelector->width() && point.y() >= 0 && point.y() <= m_picSelector->height();
    // Inside, the hover watch follows the selector, and a held press keeps the pressed look.
    // Outside, the watch stops and the hover look returns.
    if (inside) {
        m_watchedWindow = m_picSelector;
        m_tmrHover->setEnabled(true);
        if (m_selectorPressed)
            PaintSelector(2);
    } else {
        m_tmrHover->setEnabled(false);
        m_picSelector->show();
        PaintSelector(1);
    }
}

void VistaDatePicker::selectorMouseUp(const QPoint &point)
{
    const bool inside =
        point.x() >= 0 && point.x() <= m_picSelector->width() && point.y() >= 0 && point.y() <= m_picSelector->height();
    // A release inside shows the hover look again; outside, the selector is hidden. A release
    // never commits the day.
    if (inside)
        PaintSelector(1);
    else
        m_picSelector->hide();
    m_selectorPressed = false;
}

void VistaDatePicker::prevClick()
{
    // The previous month, with its 1st highlighted. From 31 March, addMonths(-1) lands on the last
    // day of February, and the 1st is then highlighted.
    ShowMonth(QDateTime(m_viewMonth.addMonths(-1), QTime(0, 0)), true, true);
}

void VistaDatePicker::nextClick()
{
    ShowMonth(QDateTime(m_viewMonth.addMonths(1), QTime(0, 0)), true, true);
}

void VistaDatePicker::todayClick()
{
    // Highlights the current date and shows its month; only OK commits it.
    m_highlightDate = sw::platform::Clock::instance().now();
    ShowMonth(m_highlightDate, true, false);
}

void VistaDatePicker::okClick()
{
    // Closes first, then commits the highlight with DateChanged, even when it equals the selected
    // date, and returns the focus to the text box.
    ClosePopup();
    SetDate(m_highlightDate, true);
    m_txtDate->setFocus(Qt::OtherFocusReason);
}

bool VistaDatePicker::calendarKey(QKeyEvent *event, bool down)
{
    const int key = event->key();
    // Releases: a real space release commits the selected day as OK does. Auto-repeated space
    // releases are consumed with no effect, and other releases pass on.
    if (!down) {
        if (key == Qt::Key_Space && !event->isAutoRepeat()) {
            m_picSelector->hide();
            okClick();
            return true;
        }
        return key == Qt::Key_Space;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        okClick();
        return true;
    case Qt::Key_Escape:
        ClosePopup();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The calendar keeps the keyboard until it is closed: the focus
        // does not wander to the controls behind it.
        return true;
    case Qt::Key_Space:
        // A space press shows the selected day pressed under the selector; its release commits it.
        m_hoverCol = m_grid->selCol;
        m_hoverRow = m_grid->selRow;
        m_picSelector->move(m_hoverCol * cellWidth(), m_hoverRow * cellHeight());
        PaintSelector(2);
        m_picSelector->show();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepSelectedDay(key);
        return true;
    default:
        return false;
    }
}

// An arrow key moves the selected day by a day (on into the next or
// previous week) or a week; past the month's days it goes to the month
// before or after.
void VistaDatePicker::stepSelectedDay(int key)
{
    int col = m_grid->selCol;
    int row = m_grid->selRow;
    if (key == Qt::Key_Left) {
        if (--col < 0) {
            col = 6;
            --row;
        }
    } else if (key == Qt::Key_Right) {
        if (++col > 6) {
            col = 0;
            ++row;
        }
    } else if (key == Qt::Key_Up) {
        --row;
    } else {
        ++row;
    }
    // Outside means the row left 0..5, or the cell belongs to another month. Left from column 0 on
    // row 2 first wraps to column 6 on row 1.
    const bool outside = row < 0 || row > 5 || m_grid->cell(col, row).otherMonth;
    if (!outside) {
        m_grid->selCol = col;
        m_grid->selRow = row;
    } else {
        stepIntoAdjacentMonth(key, col);
    }
    DrawDays();
}

// Left from the first day selects the previous month's last day, Right
// from the last the next month's first; Up and Down keep the weekday
// `col`, in the previous month's last week or the next month's first
// week that has that day.
void VistaDatePicker::stepIntoAdjacentMonth(int key, int col)
{
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    // ShowMonth with highlightFirst rebuilds the grid for the new month and selects its 1st. Right
    // therefore needs nothing more below.
    ShowMonth(QDateTime(m_viewMonth.addMonths(back ? -1 : 1), QTime(0, 0)), true, true);
    if (key == Qt::Key_Left) {
        m_grid->selCol = m_grid->lastCol;
        m_grid->selRow = m_grid->lastRow;
    } else if (key == Qt::Key_Up) {
        int r = 5;
        // Up starts at the last row and moves up at most twice to find a day of the month in that
        // column.
        for (int tries = 0; tries < 2 && m_grid->cell(col, r).otherMonth; ++tries)
            --r;
        m_grid->selCol = col;
        m_grid->selRow = r;
    } else if (key == Qt::Key_Down) {
        int r = m_grid->selRow; // the row of the 1st
        // Down starts at the row of the 1st and moves down at most twice for the same.
        for (int tries = 0; tries < 2 && m_grid->cell(col, r).otherMonth; ++tries)
            ++r;
        m_grid->selCol = col;
        m_grid->selRow = r;
    }
    // A selector left showing is repainted with the hover look.
    if (m_picSelector->isVisible())
        PaintSelector(1);
}

void VistaDatePicker::ShowPopup()
{
    // Hidden first, so the move and the show place the panel afresh each time.
    m_picCalendar->hide();
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    // The usable part of the screen the control is on.
    const QScreen *own = screen();
    // A fixed area is used when the control has no screen.
    const QRect area = own ? own->availableGeometry() : QRect(0, 0, 1024, 768);
    // placePopup chooses the position from the control's global rectangle, the panel's size and
    // the usable area.
    m_picCalendar->move(datepicker::placePopup(control, m_picCalendar->size(), area));
    m_picCalendar->show();
    m_picCalendar->raise();
    // The owner window is remembered, so focus returning to it does not close the calendar.
    m_ownerWindow = window();
    m_popupOpen = true;
    // The application-wide filter and the two focus watchers are installed on the first opening
    // only, and removed only by ClosePopup.
    if (!m_watchingApplication) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            // Focus moving to the panel, or back to the control's own window, keeps the calendar
            // open; any other window closes it.
            if (!m_popupOpen || focus == m_picCalendar->windowHandle())
                return;
            if (!m_ownerWindow || focus != m_ownerWindow->windowHandle())
                ClosePopup();
        });
        // The keyboard's focus leaving the control closes the calendar, so
        // that no key meant for it reaches the window behind it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (m_popupOpen && now && !isOwnWidget(now))
                ClosePopup();
        });
        m_watchingApplication = true;
    }
    // The focus timer moves the keyboard to the drop-down on a later pass, once the panel is
    // shown.
    m_tmrFocus->setEnabled(true);
}

void VistaDatePicker::ClosePopup()
{
    // Each half checks its own flag, so calling this with the calendar already closed changes
    // nothing.
    if (m_watchingApplication) {
        qApp->removeEventFilter(this);
        disconnect(qApp, &QGuiApplication::focusWindowChanged, this, nullptr);
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        m_watchingApplication = false;
    }
    if (m_popupOpen) {
        m_picCalendar->hide();
        m_popupOpen = false;
    }
}

TESSELLINK_REGISTER_CLASS(VistaDatePicker)

} // namespace tessellink
