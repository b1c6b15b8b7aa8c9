// The grid's scroll bars: thumb geometry, the setters' rules, presses,
// drags, auto-repeat driven tick by tick, and what scheme 3 paints.

#include "controls/grid/scrollbar.h"
#include "controls/grid/scrollbar_art.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <memory>

using namespace tessellink;

namespace {

// Builds shown HScroll and VScroll bars of a chosen length, drives them with synthetic mouse
// events along the bar's axis and checks geometry, values, signals and painted pixels. Auto-repeat
// is never waited for: each test calls repeatTimer().fire() itself, so presses, ticks and releases
// happen in an exact order. The setter rules run from the kSetterCases table, each case on a fresh
// bar whose fake message box records what it shows. The painting checks read the bar's own surface
// image and compare it with literal colour tables or with the gripper picture from scrollart.
template<class Bar>
std::unique_ptr<Bar> shownBar(int length)
{
    auto bar = std::make_unique<Bar>();
    if (bar->isHorizontal())
        bar->resize(length, 17);
    else
        bar->resize(17, length);
    bar->show();
    // Handling pending events after show lets the posted show and resize take effect before any
    // test reads geometry or pixels.
    QApplication::processEvents();
    return bar;
}

// Mouse events with the button state given outright (press, move with
// `held`, release, double click), at `along` on the bar's axis.
void send(ScrollBar &bar, QEvent::Type type, double along, Qt::MouseButton button, Qt::MouseButtons held)
{
    // The cross coordinate 8 is near the middle of the 17-pixel thickness, so only `along` decides
    // which part is hit.
    const QPointF pos = bar.isHorizontal() ? QPointF(along, 8) : QPointF(8, along);
    // The button that changed and the buttons held are passed apart: a drag is a move with
    // NoButton changed but LeftButton held, and a hover has neither.
    QMouseEvent event(type, pos, bar.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&bar, &event);
}
void hover(ScrollBar &bar, double along)
{
    send(bar, QEvent::MouseMove, along, Qt::NoButton, Qt::NoButton);
}
void press(ScrollBar &bar, double along, Qt::MouseButton button = Qt::LeftButton)
{
    send(bar, QEvent::MouseButtonPress, along, button, button);
}
void drag(ScrollBar &bar, double along)
{
    send(bar, QEvent::MouseMove, along, Qt::NoButton, Qt::LeftButton);
}
void release(ScrollBar &bar, double along, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release nothing is held, so the held state is NoButton while the button argument
    // names the one let go.
    send(bar, QEvent::MouseButtonRelease, along, button, Qt::NoButton);
}

RgbColor pixel(ScrollBar &bar, int x, int y)
{
    // Reads from the bar's surface image and converts it to RgbColor so it can be compared with
    // hex() values.
    return fromQRgb(bar.surface().pixel(x, y));
}

TEST(ScrollBar, NewBarOf100PixelsHasThumb10AndTravel56)
{
    auto bar = shownBar<HScroll>(100);
    EXPECT_EQ(bar->Max(), 255);
    EXPECT_EQ(bar->LargeChange(), 10);
    EXPECT_EQ(bar->SmallChange(), 1);
    EXPECT_EQ(bar->height(), 17);
    EXPECT_EQ(bar->thumbSize(), 10); // 10 / 265 x 66 = 2.49, raised to 10
    // Travel is the track less the thumb: 100 minus two 17-pixel arrows leaves 66, and 66 - 10 =
    // 56, so thumbPos runs from 17 to 73.
    EXPECT_EQ(bar->travel(), 56);
    // At value 0 the thumb starts right after the first 17-pixel arrow.
    EXPECT_EQ(bar->thumbPos(), 17);

    bar->setValue(128);
    EXPECT_EQ(bar->thumbPos(), 45); // 56 / 255 x 128 + 17 = 45.1

    bar->setLargeChange(100);
    EXPECT_EQ(bar->thumbSize(), 19); // 100 / 355 x 66 = 18.59
}

TEST(ScrollBar, ThicknessIsFixedAndLengthHasAFloor)
{
    auto h = shownBar<HScroll>(100);
    // A request of 20 by 40 comes back as 34 by 17: the thickness stays 17 and the length cannot
    // drop below 34, the room for two 17-pixel arrows.
    h->resize(20, 40);
    EXPECT_EQ(h->size(), QSize(34, 17));
    h->resize(34, 17);
    EXPECT_EQ(h->width(), 34);
    auto v = shownBar<VScroll>(100);
    v->resize(30, 10);
    EXPECT_EQ(v->size(), QSize(17, 34));
}

TEST(ScrollBar, DraggingTheThumbHalfItsTravelReaches128)
{
    // Both orientations run the same steps; send places `along` on x or on y.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        std::unique_ptr<ScrollBar> bar;
        if (horizontal)
            bar = shownBar<HScroll>(100);
        else
            bar = shownBar<VScroll>(100);
        QSignalSpy scrolls(bar.get(), &ScrollBar::Scroll);
        // At value 0 the 10-pixel thumb covers 17 to 26, so 20 is inside it.
        hover(*bar, 20);
        ASSERT_EQ(bar->hoverPart(), ScrollBar::PartThumb);
        press(*bar, 20);
        EXPECT_TRUE(bar->isDragging());
        // A press on the thumb starts a drag, not the repeat timer that arrows and track use.
        EXPECT_FALSE(bar->repeatTimer().isEnabled());
        drag(*bar, 48); // 28 / 56 x 255 = 127.5, to the even 128
        EXPECT_EQ(bar->Value(), 128);
        // Moves far past either end clamp the value to Max and to 0.
        drag(*bar, 900);
        EXPECT_EQ(bar->Value(), 255);
        drag(*bar, -900);
        EXPECT_EQ(bar->Value(), 0);
        // One Scroll per drag move; the press on the thumb raises none.
        EXPECT_EQ(scrolls.count(), 3);
        release(*bar, 0);
        EXPECT_FALSE(bar->isDragging());
    }
}

TEST(ScrollBar, DragWithoutTravelOrWithMaxZeroKeepsTheValue)
{
    // 44 pixels: a track of 10, all of it thumb.
    auto bar = shownBar<HScroll>(44);
    // 44 pixels less two 17-pixel arrows leaves a track of 10, which the minimum thumb of 10
    // fills, so travel is 0.
    ASSERT_EQ(bar->travel(), 0);
    QSignalSpy scrolls(bar.get(), &ScrollBar::Scroll);
    hover(*bar, 20);
    press(*bar, 20);
    drag(*bar, 40);
    EXPECT_EQ(bar->Value(), 0);
    // The move still raises one Scroll although the value cannot change.
    EXPECT_EQ(scrolls.count(), 1);
    release(*bar, 40);

    auto flat = shownBar<HScroll>(100);
    // With Max 0 there is travel but no range, so any drag keeps the value at 0.
    flat->setMax(0);
    hover(*flat, 20);
    press(*flat, 20);
    drag(*flat, 60);
    EXPECT_EQ(flat->Value(), 0);
    release(*flat, 60);
}

// One row of the setter table: a fresh bar of the given orientation gets `act`, then `read` must
// return `expected` and the Change and message box counts must match.
struct SetterCase
{
    const char *what;
    bool horizontal;
    void (*act)(ScrollBar &);
    qint32 (*read)(const ScrollBar &);
    qint32 expected;
    int changes; // Change events raised by the act
    int messages; // "Invalid property value" boxes shown
};

// An out-of-range Value raises Change even when clamping leaves it at 255, while the same in-range
// value again raises none; Max and Min out of range fall back without a Change; HScroll refuses
// LargeChange 20000 and SmallChange -1 with a box, while VScroll takes 20000 or quietly reads 1.
const SetterCase kSetterCases[] = {
    {"Value 300 above Max at Max", true, [](ScrollBar &b) { b.setValue(255), b.setValue(300); },
     [](const ScrollBar &b) { return b.Value(); }, 255, 2, 0},
    {"Value equal again does nothing", true, [](ScrollBar &b) { b.setValue(255), b.setValue(255); },
     [](const ScrollBar &b) { return b.Value(); }, 255, 1, 0},
    {"Value below Min", true, [](ScrollBar &b) { b.setMin(5), b.setValue(1); },
     [](const ScrollBar &b) { return b.Value(); }, 5, 2, 0},
    {"Max 100 pulls Value 150 down", false, [](ScrollBar &b) { b.setValue(150), b.setMax(100); },
     [](const ScrollBar &b) { return b.Value(); }, 100, 2, 0},
    {"Max -5 becomes 32767", true, [](ScrollBar &b) { b.setMax(-5); }, [](const ScrollBar &b) { return b.Max(); },
     32767, 0, 0},
    {"Min -1 becomes 0", true, [](ScrollBar &b) { b.setMin(-1); }, [](const ScrollBar &b) { return b.Min(); }, 0, 0, 0},
    {"Min 40000 becomes 0", false, [](ScrollBar &b) { b.setMin(40000); }, [](const ScrollBar &b) { return b.Min(); }, 0,
     0, 0},
    {"Min above Max is kept, Value goes to Max", true, [](ScrollBar &b) { b.setMax(10), b.setMin(20); },
     [](const ScrollBar &b) { return b.Min(); }, 20, 1, 0},
    {"HScroll LargeChange 20000 refused", true, [](ScrollBar &b) { b.setLargeChange(20000); },
     [](const ScrollBar &b) { return b.LargeChange(); }, 1, 0, 1},
    {"VScroll LargeChange 20000 taken", false, [](ScrollBar &b) { b.setLargeChange(20000); },
     [](const ScrollBar &b) { return b.LargeChange(); }, 20000, 0, 0},
    {"VScroll LargeChange 200000 silently 1", false, [](ScrollBar &b) { b.setLargeChange(200000); },
     [](const ScrollBar &b) { return b.LargeChange(); }, 1, 0, 0},
    {"HScroll SmallChange -1 refused", true, [](ScrollBar &b) { b.setSmallChange(-1); },
     [](const ScrollBar &b) { return b.SmallChange(); }, 1, 0, 1},
    {"VScroll SmallChange 40000 silently 1", false, [](ScrollBar &b) { b.setSmallChange(40000); },
     [](const ScrollBar &b) { return b.SmallChange(); }, 1, 0, 0},
    {"ColorScheme -1 is 0", true, [](ScrollBar &b) { b.setColorScheme(3), b.setColorScheme(-1); },
     [](const ScrollBar &b) { return b.ColorScheme(); }, 0, 0, 0},
    {"ColorScheme outside 0..5 is stored", false, [](ScrollBar &b) { b.setColorScheme(9); },
     [](const ScrollBar &b) { return b.ColorScheme(); }, 9, 0, 0},
};

TEST(ScrollBar, SettersClampOrRefuseValuesOutOfRange)
{
    for (const SetterCase &c : kSetterCases) {
        SCOPED_TRACE(c.what);
        sw::test::FakeMessageBox boxes;
        // The box gets its answer before the act, since the refused setter shows it during the
        // call.
        if (c.messages)
            boxes.answerNext(1);
        std::unique_ptr<ScrollBar> bar;
        if (c.horizontal)
            bar = shownBar<HScroll>(100);
        else
            bar = shownBar<VScroll>(100);
        QSignalSpy changes(bar.get(), &ScrollBar::Change);
        c.act(*bar);
        EXPECT_EQ(c.read(*bar), c.expected);
        EXPECT_EQ(changes.count(), c.changes);
        // ASSERT ends the case on a wrong count, so calls()[0] is never read from an empty list.
        ASSERT_EQ(int(boxes.calls().size()), c.messages);
        if (c.messages) {
            EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Invalid property value"));
            EXPECT_EQ(boxes.calls()[0].buttons, 16);
        }
    }
}

TEST(ScrollBar, SettersTellTheHostTheirKeys)
{
    auto bar = shownBar<HScroll>(100);
    QSignalSpy notices(bar.get(), &Control::propertyChanged);
    bar->setValue(3);
    bar->setMax(100);
    bar->setColorScheme(3);
    // Setting the scheme it already has emits no notice, so three keys are expected, in call
    // order.
    bar->setColorScheme(3);
    QStringList keys;
    for (const auto &args : notices)
        keys << args.at(0).toString();
    EXPECT_EQ(keys, (QStringList{"Value", "Max", "ColorScheme"}));
}

TEST(ScrollBar, HeldArrowStepsOnEveryTickAndNotBefore)
{
    auto bar = shownBar<HScroll>(100);
    QSignalSpy changes(bar.get(), &ScrollBar::Change);
    // x 95 lies in the end arrow, which spans 83 to 99 on a 100-pixel bar.
    hover(*bar, 95);
    ASSERT_EQ(bar->hoverPart(), ScrollBar::PartEndArrow);
    press(*bar, 95);
    EXPECT_EQ(bar->Value(), 0); // the first step comes with the first tick
    EXPECT_TRUE(bar->repeatTimer().isRunning());
    // Arrows repeat every 100 ms; the track press in the next test uses 200.
    EXPECT_EQ(bar->repeatTimer().interval(), 100);
    for (int i = 0; i < 3; ++i)
        bar->repeatTimer().fire();
    EXPECT_EQ(bar->Value(), 3);
    EXPECT_EQ(changes.count(), 6); // the setter's and the tick's own
    release(*bar, 95);
    // The button is up, so this tick disables the timer instead of stepping.
    bar->repeatTimer().fire(); // the tick after the release stops the timer
    EXPECT_EQ(bar->Value(), 3);
    EXPECT_FALSE(bar->repeatTimer().isEnabled());

    // Released before the first tick: no step at all.
    auto quick = shownBar<VScroll>(100);
    // On the vertical bar 5 is inside the start arrow, 0 to 16.
    hover(*quick, 5);
    press(*quick, 5);
    release(*quick, 5);
    quick->repeatTimer().fire();
    EXPECT_EQ(quick->Value(), 0);
    EXPECT_FALSE(quick->repeatTimer().isEnabled());
}

TEST(ScrollBar, HeldTrackPagesUntilTheThumbCoversThePress)
{
    auto bar = shownBar<HScroll>(100);
    // A page of 50 and value 255 put the thumb at the far end from x 25.
    bar->setLargeChange(50);
    bar->setValue(255);
    const int thumb = bar->thumbPos();
    hover(*bar, 25);
    ASSERT_EQ(bar->hoverPart(), ScrollBar::PartTrackBefore);
    press(*bar, 25);
    // A track press pages once immediately, unlike an arrow press: 255 - 50 = 205.
    EXPECT_EQ(bar->Value(), 205); // at once
    EXPECT_EQ(bar->repeatTimer().interval(), 200);
    EXPECT_LT(bar->thumbPos(), thumb);
    int ticks = 0;
    // The cap of 20 keeps a timer that never stops from hanging the test; EXPECT_LT below then
    // fails.
    while (bar->repeatTimer().isEnabled() && ticks < 20) {
        bar->repeatTimer().fire();
        ++ticks;
    }
    // It stops at the first tick after whose step the thumb covers x 25,
    // with the button still held.
    EXPECT_LE(bar->thumbPos(), 25);
    EXPECT_GE(bar->thumbPos() + bar->thumbSize(), 25);
    EXPECT_LT(ticks, 20);
    const qint32 stopped = bar->Value();
    EXPECT_GT(stopped, 0);
    // Once stopped, a further tick does nothing although the button is still down.
    bar->repeatTimer().fire();
    EXPECT_EQ(bar->Value(), stopped);
    release(*bar, 25);
}

TEST(ScrollBar, DoubleClickIsOnePress)
{
    auto bar = shownBar<HScroll>(100);
    // x 80 is past the thumb, which covers 17 to 26 at value 0.
    hover(*bar, 80);
    ASSERT_EQ(bar->hoverPart(), ScrollBar::PartTrackAfter);
    press(*bar, 80);
    release(*bar, 80);
    send(*bar, QEvent::MouseButtonDblClick, 80, Qt::LeftButton, Qt::LeftButton);
    release(*bar, 80);
    // Press, double click and both releases together move the value one page of 10, and no tick
    // follows.
    EXPECT_EQ(bar->Value(), 10);
    bar->repeatTimer().fire();
    EXPECT_EQ(bar->Value(), 10);
    EXPECT_FALSE(bar->repeatTimer().isEnabled());
}

TEST(ScrollBar, RightButtonPagesOnceWithoutRepeat)
{
    auto bar = shownBar<HScroll>(100);
    hover(*bar, 80);
    press(*bar, 80, Qt::RightButton);
    // The right button pages at once like the left but starts no repeat.
    EXPECT_EQ(bar->Value(), 10);
    EXPECT_FALSE(bar->repeatTimer().isEnabled());
    release(*bar, 80, Qt::RightButton);
}

TEST(ScrollBar, OnlyTheVerticalBarRaisesMouseEvents)
{
    // HScroll declares no MouseDown signal, so only VScroll can report presses to the host.
    EXPECT_EQ(HScroll::staticMetaObject.indexOfSignal("MouseDown(qint16&,qint16&,float&,float&)"), -1);
    auto bar = shownBar<VScroll>(100);
    int downs = 0;
    int ups = 0;
    float downY = 0;
    // The slot takes references; the left press arrives as button 1 and y is the press point along
    // the bar.
    QObject::connect(bar.get(), &VScroll::MouseDown, bar.get(), [&](qint16 &button, qint16 &, float &, float &y) {
        ++downs;
        downY = y;
        EXPECT_EQ(button, 1);
    });
    QObject::connect(bar.get(), &VScroll::MouseUp, bar.get(), [&](qint16 &, qint16 &, float &, float &) { ++ups; });
    hover(*bar, 5);
    press(*bar, 5);
    EXPECT_EQ(downs, 1);
    EXPECT_FLOAT_EQ(downY, 5);
    drag(*bar, 5); // stays on the arrow drawn pressed
    release(*bar, 5);
    EXPECT_EQ(ups, 1);
}

TEST(ScrollBar, SchemeThreeThumbLinesCapsAndGripper)
{
    auto bar = shownBar<HScroll>(100);
    bar->setColorScheme(3);
    // Thumb at 17, 10 long: lines from x 19 to 23, caps over 17..20 and 24..26.
    const quint32 state0[16] = {0x959595, 0xF3F3F3, 0xF2F2F3, 0xF0F0F0, 0xECECED, 0xEAEAEB, 0xE8E8E9, 0xD6D6D8,
                                0xD2D2D5, 0xCECED1, 0xCACACD, 0xC4C4C7, 0xBCBDC0, 0xCCCCCE, 0x828181, 0xEAEAEA};
    // Column x 21, inside the thumb, is compared on rows 1 to 16, row r against state0[r - 1].
    for (int row = 1; row <= 16; ++row)
        EXPECT_EQ(pixel(*bar, 21, row), hex(state0[row - 1])) << "row " << row;
    // No gripper on a thumb of 15 pixels or less: x 22 and 23 show the lines too.
    EXPECT_EQ(pixel(*bar, 23, 8), hex(state0[7]));

    // A page of 100 gives 100 / 355 × 66 = 18.6, a 19-pixel thumb from 17 to 35, long enough for
    // the gripper.
    bar->setLargeChange(100); // thumb 19 long; gripper at (21, 4, 10, 9)
    const QImage &grip = scrollart::picture(true, 3, scrollart::Role::Gripper, 0);
    ASSERT_EQ(grip.size(), QSize(10, 9));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(pixel(*bar, 21 + x, 4 + y), fromQRgb(grip.pixel(x, y))) << x << "," << y;
    }
    // x 31 is the first column right of the 10-wide gripper starting at 21 and shows row 8's line
    // colour again.
    EXPECT_EQ(pixel(*bar, 31, 8), hex(state0[7]));
    // Row 3 is just above the gripper's rows 4 to 12 and keeps the plain thumb colour.
    EXPECT_EQ(pixel(*bar, 21, 3), hex(state0[2]));
}

TEST(ScrollBar, HoverAndPressDrawTheirStates)
{
    auto bar = shownBar<HScroll>(100);
    bar->setColorScheme(3);
    // Row 2 of the thumb in its normal, hover and pressed looks.
    const quint32 firstLine[3] = {0xF3F3F3, 0xFDFEFF, 0xE7F6FC};
    hover(*bar, 21);
    EXPECT_EQ(pixel(*bar, 21, 2), hex(firstLine[1]));
    press(*bar, 21);
    EXPECT_EQ(pixel(*bar, 21, 2), hex(firstLine[2]));
    release(*bar, 21);
    // After release the normal look returns, not the hover one, although the pointer is still at
    // 21.
    EXPECT_EQ(pixel(*bar, 21, 2), hex(firstLine[0]));
}

TEST(ScrollBar, DraggedThumbLooksPressedOnlyOnTheHorizontalBar)
{
    // The vertical bar's value change clears its hover part, so its thumb
    // is redrawn in the normal look while it is dragged.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        std::unique_ptr<ScrollBar> bar;
        if (horizontal)
            bar = shownBar<HScroll>(100);
        else
            bar = shownBar<VScroll>(100);
        bar->setColorScheme(3);
        hover(*bar, 21);
        press(*bar, 21);
        drag(*bar, 35);
        ASSERT_GT(bar->Value(), 0);
        // Sampling 5 pixels into the thumb follows it wherever the drag left it.
        const int along = bar->thumbPos() + 5;
        const RgbColor shown = horizontal ? pixel(*bar, along, 2) : pixel(*bar, 2, along);
        // Second thumb line: pressed (HScroll) or normal (VScroll) colour.
        EXPECT_EQ(shown, horizontal ? hex(0xE7F6FC) : hex(0xF5F5F5));
        release(*bar, 35);
    }
}

TEST(ScrollBar, DisabledBarShowsNoThumb)
{
    for (int scheme : {0, 3, 4}) {
        SCOPED_TRACE(scheme);
        auto bar = shownBar<HScroll>(100);
        bar->setColorScheme(scheme);
        // Value 100 puts the thumb at 17 + 56 × 100 / 255 = 39, so inThumb is 43 while x 30 and 70
        // are bare track.
        bar->setValue(100);
        auto column = [&](int x) {
            QList<RgbColor> c;
            for (int y = 0; y < 17; ++y)
                c << pixel(*bar, x, y);
            return c;
        };
        const int inThumb = bar->thumbPos() + 4;
        // Enabled, the thumb column differs from the track; disabled, the thumb column and both
        // track columns must match.
        EXPECT_NE(column(inThumb), column(70));
        bar->setEnabled(false);
        EXPECT_EQ(column(inThumb), column(70));
        EXPECT_EQ(column(30), column(70));
    }
}

TEST(ScrollBar, PropertyBagRoundTripAndCaseOfKeys)
{
    auto bar = shownBar<VScroll>(100);
    PropertyBag bag;
    // Keys are read in any case; Value 30 fits under the new Max 40.
    bag.append("largechange", 20).append("MAX", 40).append("value", 30).append("ColorScheme", 3);
    bar->readProperties(bag);
    EXPECT_EQ(bar->LargeChange(), 20);
    EXPECT_EQ(bar->Max(), 40);
    EXPECT_EQ(bar->Value(), 30);
    EXPECT_EQ(bar->ColorScheme(), 3);

    PropertyBag out;
    bar->writeProperties(out);
    // Written keys come out in their canonical case and in this order.
    EXPECT_EQ(out.keys(), (QStringList{"LargeChange", "Max", "Value", "ColorScheme"}));
}

} // namespace
