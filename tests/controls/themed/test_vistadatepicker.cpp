// The date picker control: committing dates, its height, the property bag,
// the calendar panel's geometry and colours, the keyboard and the rules
// that close the panel.

#include "controls/themed/datepickercore.h"
#include "fakes.h"
#include "render.h"
#include "tests/controls/errornumber.h"
#include "tessellink/classfactory.h"
#include "tessellink/vistabutton.h"
#include "tessellink/vistadatepicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tessellink;
using namespace rendertest;
using controltest::errorOf;

namespace {

// Fixed "now" for every FakeClock in these tests: 15 May 2024, a Wednesday, at 10:30. Every
// "today" expectation below is day(2024, 5, 15), and the grid cells worked out for May 2024 depend
// on it.
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 30));

QDateTime day(int y, int m, int d)
{
    // Midnight of the given day. Dates committed through the property come back at midnight (see
    // PropertyWritesAndTheFormat), so these values compare equal to DateSelected.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A picker in a shown window, with a second widget to click on.
struct ShownPicker
{
    // Declared first, so the clock is constructed before the constructor body runs createControl.
    // Members are initialised in declaration order.
    sw::test::FakeClock clock{kNow};
    QWidget window;
    // Target for focus and presses outside the picker. It sits at window (200,80), 100×22, clear
    // of the picker's 10..150 × 10..31 area.
    QLineEdit *other;
    VistaDatePicker *picker;

    // A non-null bag is handed to createControl, so the picker starts from saved properties (used
    // by the load test). Null leaves every property at its default.
    explicit ShownPicker(const PropertyBag *bag = nullptr)
    {
        window.setGeometry(100, 100, 320, 120);
        // Parented to window, so the window owns and destroys it.
        other = new QLineEdit(&window);
        other->setGeometry(200, 80, 100, 22);
        picker = createControl<VistaDatePicker>(&window, Ambient{}, bag);
        // 21 is the height the control holds anyway (see HeightIsHeldAt21Pixels).
        picker->setGeometry(10, 10, 140, 21);
        window.show();
        // EXPECT rather than ASSERT: a window that fails to show is reported, but the constructor
        // still completes.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << "window: not shown within 5 s";
    }
    // A press, not a click, because the drop-down button toggles on the press. Each call therefore
    // opens a closed calendar or closes an open one.
    void open() { QTest::mousePress(picker->dropDownButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
    // Calendar keys are sent to the drop-down button. The keyboard tests drive the open panel
    // through it.
    void key(Qt::Key k) { QTest::keyClick(picker->dropDownButton(), k); }
};

void typeAndEnter(VistaDatePicker &picker, const QString &text)
{
    picker.textBox()->setText(text);
    // Only the Return commits. Setting the text alone leaves DateSelected unchanged (see
    // TypingWithoutEnterCommitsNothing).
    QTest::keyClick(picker.textBox(), Qt::Key_Return);
}

// Inside a cell, clear of the tile's border.
QRect inner(const QRect &cell)
{
    // Shrinks the cell by 3 pixels on every side, so a 26×18 cell gives a 20×12 area holding only
    // the number's ink.
    return cell.adjusted(3, 3, -3, -3);
}

// Expected darkest pixel in today's cell.
constexpr RgbColor kTodayInk = rgb(0, 0x66, 0xCC);
// Expected darkest pixel in a cell of a neighbouring month.
constexpr RgbColor kGreyInk = rgb(0x64, 0x64, 0x64);

} // namespace

TEST(VistaDatePicker, NewInstanceShowsTodayInTheDefaultFormat)
{
    sw::test::FakeClock clock(kNow);
    // QLocale::setDefault is process-wide and outlives the test. Tests that depend on the locale
    // set it first, or they inherit whatever an earlier test left.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::unique_ptr<VistaDatePicker> picker(createControl<VistaDatePicker>(nullptr));
    EXPECT_EQ(picker->DateSelected(), day(2024, 5, 15));
    // The default format "d mmm yyyy" renders 15 May 2024 as "15 May 2024".
    EXPECT_EQ(picker->textBox()->text(), QStringLiteral("15 May 2024"));
    EXPECT_EQ(picker->DescriptionFormat(), QStringLiteral("d mmm yyyy"));
    // The default caption is this fixed text even under a US locale.
    EXPECT_EQ(picker->TodayCaption(), QStringLiteral("Heute"));
    EXPECT_EQ(picker->effectiveFirstDay(), 1) << "the locale's first day: Sunday";
    EXPECT_EQ(picker->dayNames().first(), QStringLiteral("Sun"));
}

TEST(VistaDatePicker, CommitsOnlyThroughEnterAndTheProperty)
{
    struct Case
    {
        QLocale locale;
        const char *typed;
        QDateTime selected;
        const char *shown;
    };
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Text that is no real date ("31.02.2024", "Quatsch") restores the previous date, 15 May.
    // DateChanged still fires once. US reads "1.2.24" month first, giving 2 January. A typed time
    // is kept: 3.4.2025 14:30 stays at 14:30, unlike a property write, which drops it.
    const Case cases[] = {
        {de, "01.02.24", day(2024, 2, 1), "01.02.24"},
        {de, "3.4.2025 14:30", QDateTime(QDate(2025, 4, 3), QTime(14, 30)), "03.04.25"},
        {de, "31.02.2024", day(2024, 5, 15), "15.05.24"}, // no date: the old one comes back
        {us, "2/1/24", day(2024, 2, 1), "2/1/24"},
        {us, "1.2.24", day(2024, 1, 2), "1/2/24"},
        {us, "Quatsch", day(2024, 5, 15), "5/15/24"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        // A fresh picker per case, so each starts from today and its own spy.
        ShownPicker s;
        // "Short Date" displays the locale's short form: 01.02.24 in German, 2/1/24 in US.
        s.picker->setDescriptionFormat(QStringLiteral("Short Date"));
        QSignalSpy changed(s.picker, &VistaDatePicker::DateChanged);
        typeAndEnter(*s.picker, QLatin1String(c.typed));
        EXPECT_EQ(s.picker->DateSelected(), c.selected) << c.typed;
        EXPECT_EQ(s.picker->textBox()->text(), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(changed.count(), 1) << c.typed << ": raised with a valid or an invalid text";
    }
}

TEST(VistaDatePicker, InvalidTextIsReplacedAndSelected)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ShownPicker s;
    typeAndEnter(*s.picker, QStringLiteral("kein Datum"));
    // After an invalid entry, the restored text is entirely selected, so the next keystroke
    // replaces it.
    EXPECT_EQ(s.picker->textBox()->selectedText(), s.picker->textBox()->text());
}

TEST(VistaDatePicker, TypingWithoutEnterCommitsNothing)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ShownPicker s;
    QSignalSpy changed(s.picker, &VistaDatePicker::DateChanged);
    s.picker->textBox()->setFocus();
    QTest::keyClicks(s.picker->textBox(), QStringLiteral("1.1.2030"));
    // Moving the focus away after typing is not a commit either. The date and the signal count
    // stay untouched.
    s.other->setFocus();
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15));
    EXPECT_EQ(changed.count(), 0);
}

TEST(VistaDatePicker, PropertyWritesAndTheFormat)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ShownPicker s;
    QSignalSpy changed(s.picker, &VistaDatePicker::DateChanged);
    s.picker->setDateSelected(QDateTime(QDate(2025, 7, 9), QTime(17, 45)));
    // A property write keeps only the calendar day: 17:45 becomes midnight.
    EXPECT_EQ(s.picker->DateSelected(), day(2025, 7, 9)) << "the time of day is dropped";
    s.picker->setDateSelected(day(2025, 7, 9));
    // Writing the date it already holds still raises, so two writes give two signals.
    EXPECT_EQ(changed.count(), 2) << "the same date raises again";
    s.picker->setDescriptionFormat(QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(s.picker->textBox()->text(), QStringLiteral("09.07.2025"));
    EXPECT_EQ(changed.count(), 2) << "a new format raises nothing";
    // Through the dispatch table as the host does it.
    s.picker->propertyLet(VistaDatePicker::DISPID_DateSelected, QVariant(day(2026, 1, 2)));
    EXPECT_EQ(s.picker->propertyGet(VistaDatePicker::DISPID_DateSelected).toDateTime(), day(2026, 1, 2));
}

TEST(VistaDatePicker, FirstDayOfWeekOutsideItsRangeIsRefused)
{
    ShownPicker s;
    // 2 is stored as a valid baseline so the refusals below can be seen to leave it in place.
    s.picker->setFirstDayOfWeek(2);
    for (qint32 bad : {-1, 8, 100}) {
        // -1, 8 and 100 are each refused with ErrInvalidPropertyValue, and the stored value stays
        // 2.
        EXPECT_EQ(errorOf([&] { s.picker->setFirstDayOfWeek(bad); }), ErrInvalidPropertyValue)
            << bad << " was accepted";
        EXPECT_EQ(s.picker->FirstDayOfWeek(), 2);
    }
    // 0 is accepted and means "use the locale".
    s.picker->setFirstDayOfWeek(0);
    EXPECT_EQ(s.picker->effectiveFirstDay(), 2) << "German locale: Monday";
}

TEST(VistaDatePicker, HeightIsHeldAt21Pixels)
{
    ShownPicker s;
    for (int asked : {40, 5, 21}) {
        // Any requested height (40, 5, or 21 itself) comes out as 21, while the requested width of
        // 177 is kept.
        s.picker->resize(177, asked);
        EXPECT_EQ(s.picker->height(), 21);
        EXPECT_EQ(s.picker->width(), 177);
    }
    // The drop-down button sits at the right end of the white field.
    EXPECT_EQ(s.picker->dropDownButton()->geometry(), QRect(177 - 17, 2, 15, 17));
    const QImage image = render(*s.picker);
    EXPECT_EQ(at(image, 0, 10), rgb(0xA0, 0xA0, 0xA0)) << "the grey frame";
    // x 176 is the last column of the 177-wide control, so both outer edges show the frame.
    EXPECT_EQ(at(image, 176, 10), rgb(0xA0, 0xA0, 0xA0));
    // Column 160 is the button's left edge, checked at mid-height.
    EXPECT_EQ(at(image, 177 - 17, 9), rgb(0x9E, 0x9E, 0x9E)) << "the button's normal border";
}

TEST(VistaDatePicker, OnlyChangedPropertiesAreSavedAndLoadBack)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PropertyBag saved;
    {
        ShownPicker s;
        // With every property at its default and today selected, nothing is written, not even
        // SelectedDate.
        s.picker->writeProperties(saved);
        EXPECT_TRUE(saved.isEmpty()) << "everything at its default, today selected";
        s.picker->setShowToolTips(false);
        s.picker->setDescriptionFormat(QStringLiteral("Short Date"));
        s.picker->setTodayCaption(QStringLiteral("Today"));
        s.picker->setDateSelected(day(2024, 1, 31));
        s.picker->writeProperties(saved);
        // The saved key is "SelectedDate", not the accessor's name DateSelected. The comparison is
        // between ordered lists, so the order keys() returns is part of the expectation.
        EXPECT_EQ(saved.keys(), (QStringList{QStringLiteral("DescriptionFormat"), QStringLiteral("ShowToolTips"),
                                             QStringLiteral("SelectedDate"), QStringLiteral("TodayCaption")}));
    }
    // Created after the inner scope has destroyed the first picker. The bag restores the format,
    // so 31 January shows as "31.01.24".
    ShownPicker loaded(&saved);
    EXPECT_FALSE(loaded.picker->ShowToolTips());
    EXPECT_EQ(loaded.picker->DateSelected(), day(2024, 1, 31));
    EXPECT_EQ(loaded.picker->TodayCaption(), QStringLiteral("Today"));
    EXPECT_EQ(loaded.picker->textBox()->text(), QStringLiteral("31.01.24"));

    // Loading raises DateChanged once; without "SelectedDate" the day of
    // loading is selected.
    sw::test::FakeClock later(QDateTime(QDate(2024, 6, 3), QTime(8, 0)));
    std::unique_ptr<VistaDatePicker> picker(createControl<VistaDatePicker>(nullptr));
    QSignalSpy changed(picker.get(), &VistaDatePicker::DateChanged);
    // The bag holds only a format, yet loading still raises DateChanged once and selects the
    // loading day.
    picker->readProperties(PropertyBag{{QStringLiteral("DescriptionFormat"), QStringLiteral("Short Date")}});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker->DateSelected(), day(2024, 6, 3));
}

// ---- the calendar ------------------------------------------------------------

TEST(VistaDatePicker, CalendarOpensBelowWithItsPartsInPlace)
{
    ShownPicker s;
    s.open();
    // ASSERT, because every geometry check below needs the open panel.
    ASSERT_TRUE(s.picker->isPopupOpen());
    QWidget *panel = s.picker->calendarPanel();
    EXPECT_TRUE(panel->isVisible());
    // 192×177 panel. The 182×108 grid is 7 columns × 26 by 6 rows × 18, inset 5 pixels on each
    // side.
    EXPECT_EQ(panel->size(), QSize(192, 177));
    // The panel's top-left is the control's bottom-left, 21 pixels down, in screen coordinates.
    EXPECT_EQ(panel->pos(), s.picker->mapToGlobal(QPoint(0, 21))) << "below the control, left edges aligned";
    EXPECT_EQ(s.picker->dayGridArea()->geometry(), QRect(5, 42, 182, 108));
    // Header: 17×17 arrow buttons 5 pixels in from each edge, with the month label filling 22..170
    // between them.
    EXPECT_EQ(s.picker->prevButton()->geometry(), QRect(5, 4, 17, 17));
    EXPECT_EQ(s.picker->nextButton()->geometry(), QRect(170, 4, 17, 17));
    // Footer at y 155: Today at the left and OK ending at 187 (192 − 5), with the selected-date
    // label spanning 46..146 between them.
    EXPECT_EQ(s.picker->todayButton()->geometry(), QRect(5, 155, 41, 17));
    EXPECT_EQ(s.picker->okButton()->geometry(), QRect(146, 155, 41, 17));
    EXPECT_EQ(s.picker->monthLabel()->geometry(), QRect(22, 5, 148, 17));
    EXPECT_EQ(s.picker->selectedLabel()->geometry(), QRect(46, 156, 100, 17));
    // The hover selector is exactly one grid cell.
    EXPECT_EQ(s.picker->hoverSelector()->size(), QSize(26, 18));
}

TEST(VistaDatePicker, CalendarPaintsTodayAndTheSelectionInTheirColours)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ShownPicker s;
    s.picker->setDateSelected(day(2024, 5, 20));
    s.open();
    const QImage image = s.picker->calendarImage();
    EXPECT_EQ(at(image, 0, 0), rgb(0xA0, 0xA0, 0xA0)) << "the panel's frame";
    EXPECT_EQ(at(image, 191, 176), rgb(0xA0, 0xA0, 0xA0));
    // x 4 lies just left of the grid's first column (x 5), and y 150 just below its last row (42 +
    // 108).
    EXPECT_EQ(at(image, 4, 100), rgb(0xF5, 0xF5, 0xF5)) << "the edge left of the grid";
    EXPECT_EQ(at(image, 100, 150), rgb(0xF5, 0xF5, 0xF5)) << "the edge below the grid";
    EXPECT_EQ(at(image, 6, 25), rgb(0xF5, 0xF5, 0xF5)) << "the header band";
    EXPECT_EQ(at(image, 100, 160), rgb(0xFF, 0xFF, 0xFF)) << "the panel's background";

    // May 2024 from Monday: the 15th (today) in column 2 of row 2, the 20th
    // (highlighted) in column 0 of row 3, April 29 in column 0 of row 0.
    auto cell = [](int col, int row) { return QRect(5 + col * 26, 42 + row * 18, 26, 18); };
    // Samples 5 pixels right of and 1 pixel below the cell's corner, which the test takes as the
    // tile's fill.
    EXPECT_EQ(at(image, cell(2, 2).left() + 5, cell(2, 2).top() + 1), rgb(0x00, 0x66, 0xCC)) << "today's tile";
    EXPECT_EQ(darkest(image, inner(cell(2, 2))), kTodayInk) << "today's number is blue";
    EXPECT_EQ(at(image, cell(0, 3).left() + 5, cell(0, 3).top() + 1), rgb(0x3C, 0x7F, 0xB1)) << "selected tile";
    EXPECT_EQ(darkest(image, inner(cell(0, 3))), rgb(0, 0, 0)) << "the highlighted number is black";
    EXPECT_EQ(darkest(image, inner(cell(0, 0))), kGreyInk) << "another month's number is grey";
    const RgbColor ink = darkest(image, inner(cell(1, 1)));
    // cell(1,1) is 7 May. The channel sum of at most 48 accepts near-black ink without fixing one
    // exact colour.
    EXPECT_LE(redOf(ink) + greenOf(ink) + blueOf(ink), 3 * 16) << "a day of the month is black";

    // Without the neighbouring months their numbers vanish at the next drawing.
    s.picker->setShowNonMonthDays(false);
    // The setting only takes effect when the calendar is redrawn; a Right arrow forces that
    // redraw.
    s.key(Qt::Key_Right);
    const QImage hidden = s.picker->calendarImage();
    // The darkest pixel of the whole 29 April cell is white: nothing at all is drawn there.
    EXPECT_EQ(darkest(hidden, cell(0, 0)), rgb(255, 255, 255));
}

TEST(VistaDatePicker, KeyboardRollsOverMonthEdges)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        QDateTime start;
        Qt::Key key;
        QDateTime highlighted;
    };
    // German weeks start on Monday. 12 May is a Sunday in the last column, so Right moves to 13
    // May in the next row. Up and Down move ±7 days, across month and year edges too, and
    // viewMonth follows the highlight.
    const Case cases[] = {
        {day(2024, 5, 15), Qt::Key_Right, day(2024, 5, 16)},
        {day(2024, 5, 12), Qt::Key_Right, day(2024, 5, 13)}, // Sunday: on to the next row
        {day(2024, 5, 13), Qt::Key_Left, day(2024, 5, 12)},
        {day(2024, 5, 15), Qt::Key_Up, day(2024, 5, 8)},
        {day(2024, 5, 15), Qt::Key_Down, day(2024, 5, 22)},
        {day(2024, 5, 1), Qt::Key_Left, day(2024, 4, 30)}, // the previous month's last day
        {day(2024, 4, 30), Qt::Key_Right, day(2024, 5, 1)}, // the next month's 1st
        {day(2024, 5, 2), Qt::Key_Up, day(2024, 4, 25)}, // same weekday, last week before
        {day(2024, 5, 30), Qt::Key_Down, day(2024, 6, 6)}, // same weekday, first week after
        {day(2024, 3, 28), Qt::Key_Down, day(2024, 4, 4)},
        {day(2024, 12, 31), Qt::Key_Right, day(2025, 1, 1)},
        {day(2024, 1, 1), Qt::Key_Left, day(2023, 12, 31)},
    };
    for (const Case &c : cases) {
        ShownPicker s;
        s.picker->setDateSelected(c.start);
        s.open();
        // Created after open(), so only the arrow key's effects are counted.
        QSignalSpy changed(s.picker, &VistaDatePicker::DateChanged);
        s.key(c.key);
        const QString name = c.start.date().toString(Qt::ISODate) + QStringLiteral(" key %1").arg(int(c.key));
        EXPECT_EQ(s.picker->highlightDate(), c.highlighted) << name.toStdString();
        EXPECT_EQ(s.picker->viewMonth().month(), c.highlighted.date().month()) << name.toStdString();
        EXPECT_EQ(s.picker->DateSelected(), c.start) << "arrows commit nothing";
        EXPECT_EQ(changed.count(), 0);
        EXPECT_TRUE(s.picker->isPopupOpen());
    }
}

TEST(VistaDatePicker, EnterSpaceAndEscapeInTheCalendar)
{
    ShownPicker s;
    QSignalSpy changed(s.picker, &VistaDatePicker::DateChanged);
    s.open();
    s.key(Qt::Key_Right);
    // Escape drops the highlighted 16 May.
    s.key(Qt::Key_Escape);
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15)) << "Escape commits nothing";
    EXPECT_EQ(changed.count(), 0);

    s.open();
    // Reopening highlights the committed date, not the dropped highlight.
    EXPECT_EQ(s.picker->highlightDate(), day(2024, 5, 15)) << "it opens on the committed date again";
    s.key(Qt::Key_Right);
    s.key(Qt::Key_Return);
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 16));
    EXPECT_EQ(changed.count(), 1);

    // Space: held shows the pressed tile, released commits.
    s.open();
    // The committed date is now 16 May, so Down highlights 23 May.
    s.key(Qt::Key_Down);
    QTest::keyPress(s.picker->dropDownButton(), Qt::Key_Space);
    // While Space is held, the selector shows the pressed tile and the panel stays open. The
    // commit waits for the release.
    EXPECT_TRUE(s.picker->hoverSelector()->isVisible());
    EXPECT_TRUE(s.picker->isPopupOpen());
    QTest::keyRelease(s.picker->dropDownButton(), Qt::Key_Space);
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 23));
    EXPECT_EQ(changed.count(), 2);
}

TEST(VistaDatePicker, TodayHighlightsAndOkCommits)
{
    ShownPicker s;
    s.picker->setDateSelected(day(2023, 11, 3));
    QSignalSpy changed(s.picker, &VistaDatePicker::DateChanged);
    s.open();
    QTest::mouseClick(s.picker->nextButton(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(s.picker->viewMonth().month(), 12);
    // Nov 2023 → Dec 2023, and the highlight resets to the new month's 1st.
    EXPECT_EQ(s.picker->highlightDate(), day(2023, 12, 1)) << "a new month highlights its 1st";
    QTest::mouseClick(s.picker->todayButton(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_TRUE(s.picker->isPopupOpen());
    // Today moves the highlight to the clock's date, 15 May 2024, but leaves DateSelected and the
    // panel as they are.
    EXPECT_EQ(s.picker->highlightDate(), day(2024, 5, 15));
    EXPECT_EQ(s.picker->DateSelected(), day(2023, 11, 3)) << "Today commits nothing";
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseClick(s.picker->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15));
    EXPECT_EQ(changed.count(), 1);
}

TEST(VistaDatePicker, ClickOnADayHighlightsAndDoubleClickCommits)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ShownPicker s;
    s.open();
    QWidget *grid = s.picker->dayGridArea();
    // May 2024 from Monday: the 21st is in column 1 of row 3.
    QTest::mouseMove(grid, QPoint(26 + 5, 3 * 18 + 5));
    QWidget *selector = s.picker->hoverSelector();
    ASSERT_TRUE(selector->isVisible());
    // Selector position (26,54) equals the cell's top-left in grid coordinates: 1×26, 3×18.
    EXPECT_EQ(selector->pos(), QPoint(26, 54));
    // The tool tip is the day in the locale's short date format.
    EXPECT_EQ(selector->toolTip(), QLocale().toString(QDate(2024, 5, 21), QLocale::ShortFormat));
    QTest::mouseClick(selector, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(s.picker->highlightDate(), day(2024, 5, 21));
    EXPECT_TRUE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15));
    // The first click only highlights; the double click commits 21 May and closes.
    QTest::mouseDClick(selector, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 21));

    // Days of the neighbouring months cannot be hovered.
    s.open();
    // (5,5) is column 0, row 0, which is 29 April, a neighbouring-month day, so no selector
    // appears.
    QTest::mouseMove(grid, QPoint(5, 5)); // April 29
    EXPECT_FALSE(selector->isVisible());
}

TEST(VistaDatePicker, PressesOutsideCloseButOwnPartsDoNot)
{
    ShownPicker s;
    s.open();
    // A press inside the panel's own grid leaves it open. The release completes the press before
    // the next step.
    QTest::mousePress(s.picker->dayGridArea(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(s.picker->isPopupOpen()) << "a press on the panel's own parts";
    QTest::mouseRelease(s.picker->dayGridArea(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));

    QTest::mousePress(s.other, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(s.picker->isPopupOpen()) << "a press elsewhere in the host window";
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15));

    // The drop-down button toggles, on the press.
    s.open();
    EXPECT_TRUE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->dropDownState(), 2);
    s.open();
    EXPECT_FALSE(s.picker->isPopupOpen());

    // A press in the text box closes the open calendar without a commit.
    s.open();
    QTest::mousePress(s.picker->textBox(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(s.picker->isPopupOpen());
}

TEST(VistaDatePicker, DownArrowInTheFieldOpens)
{
    ShownPicker s;
    s.picker->textBox()->setFocus();
    // Shift+Down in the text field opens the calendar.
    QTest::keyClick(s.picker->textBox(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(s.picker->isPopupOpen());
    // The focus moves to the drop-down button on the next tick.
    ASSERT_TRUE(s.picker->focusTimer()->isEnabled());
    // Fires the timer by hand instead of waiting for a tick. It is disabled afterwards, so it runs
    // once.
    s.picker->focusTimer()->fire();
    EXPECT_FALSE(s.picker->focusTimer()->isEnabled());
}

TEST(VistaDatePicker, ShortDayNamesAndFirstDay)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ShownPicker s;
    // 2 makes Monday first even under the US locale, whose own first day is Sunday.
    s.picker->setFirstDayOfWeek(2);
    EXPECT_EQ(s.picker->dayNames(),
              (QStringList{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                           QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")}));
    s.picker->setShortDayNames(true);
    // Short names are one letter each, still starting from Monday.
    EXPECT_EQ(s.picker->dayNames().join(QString()), QStringLiteral("MTWTFSS"));
}

TEST(VistaDatePicker, AnotherWindowTakingTheFocusCloses)
{
    ShownPicker s;
    QWidget elsewhere;
    elsewhere.setGeometry(500, 400, 100, 100);
    elsewhere.show();
    // Each wait makes the activation happen before the next step, so the close is tied to the
    // later switch to "elsewhere".
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere)) << "elsewhere: not shown within 5 s";
    s.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.window)) << "s.window: not active within 5 s";
    s.open();
    ASSERT_TRUE(s.picker->isPopupOpen());
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere)) << "elsewhere: not active within 5 s";
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15));
}

// The keyboard moving to another control of the window closes the calendar
// without a pick: no key meant for it goes behind it. Tab does not move it.
TEST(VistaDatePicker, TheKeyboardLeavingTheControlCloses)
{
    ShownPicker s;
    s.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.window));
    s.open();
    s.picker->dropDownButton()->setFocus();
    s.key(Qt::Key_Right);
    // Tab neither moves the focus off the drop-down button nor closes the panel.
    s.key(Qt::Key_Tab);
    EXPECT_TRUE(s.picker->isPopupOpen());
    EXPECT_EQ(QApplication::focusWidget(), s.picker->dropDownButton());
    // Focus going to another control closes the panel without committing the highlighted 16 May.
    s.other->setFocus();
    EXPECT_FALSE(s.picker->isPopupOpen());
    EXPECT_EQ(s.picker->DateSelected(), day(2024, 5, 15));
}

TEST(VistaDatePicker, LeaveWatchesOfTheButtonAndTheSelector)
{
    ShownPicker s;
    // Window point (300,110) is clear of the picker, of the other field (y 80..102) and of the
    // panel later opened below the control at x 10..202. The hover-timer checks are expected to
    // find the pointer away.
    QCursor::setPos(s.window.mapToGlobal(QPoint(300, 110)));
    // Hovering the drop-down button lights it until the pointer is found elsewhere.
    QTest::mouseMove(s.picker->dropDownButton(), QPoint(5, 5));
    EXPECT_EQ(s.picker->dropDownState(), 1);
    ASSERT_TRUE(s.picker->hoverTimer()->isEnabled());
    // When the timer fires with the pointer away, the button returns to state 0 and the timer
    // stops.
    s.picker->hoverTimer()->fire();
    EXPECT_EQ(s.picker->dropDownState(), 0);
    EXPECT_FALSE(s.picker->hoverTimer()->isEnabled());

    // The hover selector hides when the pointer has left it.
    s.open();
    QWidget *selector = s.picker->hoverSelector();
    // Shows the selector on 21 May first, then moves onto the selector itself, which arms the
    // timer.
    QTest::mouseMove(s.picker->dayGridArea(), QPoint(26 + 5, 3 * 18 + 5));
    QTest::mouseMove(selector, QPoint(5, 5));
    ASSERT_TRUE(s.picker->hoverTimer()->isEnabled());
    s.picker->hoverTimer()->fire();
    EXPECT_FALSE(selector->isVisible());

    // Without tool tips the selector has none.
    s.picker->setShowToolTips(false);
    // Column 2, row 3 is 22 May. The selector still appears there, but with an empty tool tip.
    QTest::mouseMove(s.picker->dayGridArea(), QPoint(2 * 26 + 5, 3 * 18 + 5));
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->toolTip(), QString());
}
