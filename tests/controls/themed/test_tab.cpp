// The tab strip: a new strip, the clamping of Tabs and CurrentTab, heads
// created and destroyed with their captions and hidden flags kept, the
// layout of the heads in each style, the click and hover handling, the frame
// and the raised head's pixels, the Resize count and the property bag.

#include "tessellink/classfactory.h"
#include "tessellink/tab.h"
#include "render.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include <memory>

using namespace tessellink;
using controltest::errorOf;
using namespace rendertest;

namespace {

// Builds a Tab through the class factory with a default Ambient and, when given, a saved bag read
// at creation, then sizes it to 400 x 150. The caller owns the strip through the unique_ptr. Every
// fixed pixel below depends on this size, such as columns 397 to 399 of the frame and the point
// (390, 5) in the head band.
std::unique_ptr<Tab> newTab(const PropertyBag *bag = nullptr)
{
    std::unique_ptr<Tab> tab(createControl<Tab>(nullptr, Ambient(), bag));
    tab->resize(400, 150);
    tab->show(); // delivers the resize: frame and layout
    return tab;
}

int captionWidth(const QString &caption)
{
    // Head widths are compared against this measurement plus 14, so the family and the 8.25-point
    // size here must match the font the strip lays its captions out with. For example, a caption
    // 30 pixels wide gives a head 44 wide.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return QFontMetrics(font).horizontalAdvance(caption);
}

// A strip of seven heads "A", "BB", ... in `style`.
std::unique_ptr<Tab> sevenHeads(qint16 style = 0)
{
    auto tab = newTab();
    tab->setTabStyle(style);
    // Captions are written before Tabs grows to 7, so every new head is built with its caption
    // already stored. QString(n, ch) repeats the letter n times, which gives "A", "BB" and so on
    // up to "GGGGGGG" at index 6.
    for (int i = 0; i < 7; ++i)
        tab->setTabCaption(qint16(i), QString(i + 1, QChar('A' + i)));
    // Raising Tabs is what creates heads 1 to 6; until then only head 0 exists.
    tab->setTabs(7);
    return tab;
}

TEST(Tab, NewStripShowsOneSelectedHeadTab1)
{
    // CurrentTab counts from 1, while headShown, headExists, headRect and tabCaptionText take
    // indexes from 0. That is why current tab 1 is head 0.
    auto tab = newTab();
    EXPECT_EQ(tab->Tabs(), 1);
    EXPECT_EQ(tab->CurrentTab(), 1);
    EXPECT_EQ(tab->Style(), 0);
    EXPECT_EQ(tab->BackColor(), kButtonFace);
    EXPECT_EQ(tab->Caption(), QStringLiteral("Tab 1"));
    // Every caption slot has a default "Tab n", with n one more than the index, up to index 20,
    // even where no head exists.
    EXPECT_EQ(tab->tabCaptionText(20), QStringLiteral("Tab 21"));
    EXPECT_TRUE(tab->headShown(0));
    EXPECT_FALSE(tab->headExists(1));
    // A head is its caption width plus 14 wide and 18 high, placed at (2, 2). The raised head of a
    // selected tab grows from that rectangle.
    const int w = captionWidth(QStringLiteral("Tab 1")) + 14;
    EXPECT_EQ(tab->headRect(0), QRect(2, 2, w, 18));
    // The raised head: 2 pixels further left, 4 wider, 21 high, from the top.
    EXPECT_EQ(tab->raisedHeadRect(), QRect(0, 0, w + 4, 21));
    EXPECT_TRUE(tab->raisedHeadShown());
    EXPECT_EQ(tab->classInfo().progId(), QStringLiteral("Tessellink.Tab"));
}

TEST(Tab, TabsAndCurrentTabClamping)
{
    // Each case replays writes to Tabs ('T') and CurrentTab ('C') on a fresh strip, in the listed
    // order, and names the CurrentTab expected afterwards.
    struct Case
    {
        const char *name;
        std::vector<std::pair<char, qint16>> steps; // 'T' Tabs, 'C' CurrentTab
        qint16 current;
    };
    const Case cases[] = {
        {"fewer tabs lower the current tab", {{'T', 5}, {'C', 4}, {'T', 3}}, 3},
        {"fewer tabs above the current one keep it", {{'T', 5}, {'C', 2}, {'T', 4}}, 2},
        {"current tab above Tabs is lowered", {{'T', 3}, {'C', 7}}, 3},
        {"no lower bound", {{'T', 3}, {'C', -2}}, -2},
        {"zero selects nothing", {{'T', 3}, {'C', 0}}, 0},
    };
    // Traced: Tabs 5, current 4, then Tabs 3 lowers the current tab to 3. Tabs 3 then current 7
    // gives 3 as well. Values of 0 or below are kept as written.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto tab = newTab();
        for (const auto &[what, value] : c.steps) {
            if (what == 'T')
                tab->setTabs(value);
            else
                tab->setCurrentTab(value);
        }
        EXPECT_EQ(tab->CurrentTab(), c.current);
        // Caption reads the current tab's caption, so it fails with ErrSubscript exactly in the
        // cases whose current tab is below 1 (0 and -2 here). errorOf gives 0 when the call raises
        // nothing.
        EXPECT_EQ(errorOf([&] { (void)tab->Caption(); }), c.current >= 1 ? 0 : ErrSubscript);
    }
}

TEST(Tab, CurrentTabZeroLeavesTheRaisedHeadWhereItWas)
{
    auto tab = sevenHeads();
    // Tab 3 is head 2, and the raised head over it starts 2 pixels left of that head.
    tab->setCurrentTab(3);
    const QRect raised = tab->raisedHeadRect();
    EXPECT_EQ(raised.left(), tab->headRect(2).left() - 2);
    // Zero selects no tab, yet the raised head keeps the rectangle it had.
    tab->setCurrentTab(0);
    EXPECT_EQ(tab->raisedHeadRect(), raised);
}

TEST(Tab, HeadsGoAndComeBackWithCaptionsAndHiddenFlags)
{
    auto tab = sevenHeads();
    // The hidden flag is only stored; the following Refresh applies it. Head 5 still exists, it is
    // just not shown.
    tab->setTabVisible(5, false);
    tab->Refresh();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(tab->headExists(i)) << i;
    EXPECT_FALSE(tab->headShown(5));

    // Lowering Tabs to 3 destroys heads 3 to 6, while their captions and hidden flags stay stored.
    tab->setTabs(3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tab->headExists(i), i < 3) << i;

    // Raising Tabs again rebuilds the heads from what was stored. Head 5 comes back hidden, and
    // each width follows its stored caption.
    tab->setTabs(7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(tab->headExists(i)) << i;
        EXPECT_EQ(tab->headShown(i), i != 5) << i;
        EXPECT_EQ(tab->headRect(i).width(), captionWidth(QString(i + 1, QChar('A' + i))) + 14) << i;
    }
    EXPECT_EQ(tab->tabCaptionText(6), QStringLiteral("GGGGGGG"));
    EXPECT_FALSE(tab->tabVisible(5));
}

TEST(Tab, HeadsFollowEachOtherWithTheGapOfTheirStyle)
{
    for (qint16 style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        auto tab = sevenHeads(style);
        // Styles 0 and 1 leave one pixel between heads and style 2 none. Each head then starts at
        // the previous head's left plus its width plus this gap, and head 0 starts at 2.
        const int gap = style == 2 ? 0 : 1;
        EXPECT_EQ(tab->headRect(0).left(), 2);
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(tab->headRect(i).left(), tab->headRect(i - 1).left() + tab->headRect(i - 1).width() + gap) << i;
    }
}

TEST(Tab, HidingAHeadShiftsTheNextByItsWidthAndGapAfterRefresh)
{
    auto tab = sevenHeads();
    const QRect three = tab->headRect(3);
    const int before = tab->headRect(4).left();
    // Hiding head 3 in style 0 takes out its width plus the one-pixel gap. Head 4 then moves onto
    // the left edge head 3 had.
    tab->setTabVisible(3, false);
    // Only stored: nothing moves before the next layout.
    EXPECT_EQ(tab->headRect(4).left(), before);
    EXPECT_TRUE(tab->headShown(3));
    tab->Refresh();
    EXPECT_FALSE(tab->headShown(3));
    EXPECT_EQ(tab->headRect(4).left(), before - three.width() - 1);
    EXPECT_EQ(tab->headRect(4).left(), three.left());

    // Head 0 hidden leaves its slot empty.
    const int one = tab->headRect(1).left();
    tab->setTabVisible(0, false);
    tab->Refresh();
    EXPECT_FALSE(tab->headShown(0));
    // Unlike a hidden middle head, a hidden head 0 does not pull head 1 left: head 1 keeps its
    // left after Refresh.
    EXPECT_EQ(tab->headRect(1).left(), one);
}

TEST(Tab, RefreshLaysOutCaptionsSetOneByOne)
{
    auto tab = sevenHeads();
    const int before = tab->headRect(1).left();
    // Setting a caption does not lay the heads out again. After Refresh, head 1 moves right by the
    // new caption's width minus that of "A".
    tab->setTabCaption(0, QStringLiteral("A much longer caption"));
    EXPECT_EQ(tab->headRect(1).left(), before);
    tab->Refresh();
    EXPECT_EQ(tab->headRect(1).left(),
              before + captionWidth(QStringLiteral("A much longer caption")) - captionWidth(QStringLiteral("A")));
}

TEST(Tab, PressOnAHeadSelectsItOnceAndTheRaisedHeadCoversIt)
{
    auto tab = sevenHeads();
    std::vector<qint16> clicked;
    bool raisedShownDuringEvent = true;
    // TabClicked hands over the new 1-based tab by reference. The handler records it and whether
    // the raised head is visible while the signal runs; it is expected hidden then.
    QObject::connect(tab.get(), &Tab::TabClicked, [&](qint16 &current) {
        clicked.push_back(current);
        raisedShownDuringEvent = tab->raisedHeadShown();
    });
    // Head 2 is tab 3, so this click should report 3.
    const QPoint onHead2 = tab->headRect(2).center();
    QTest::mouseClick(tab.get(), Qt::LeftButton, Qt::NoModifier, onHead2);
    EXPECT_EQ(clicked, std::vector<qint16>{3});
    EXPECT_FALSE(raisedShownDuringEvent);
    EXPECT_EQ(tab->CurrentTab(), 3);
    // The raised head is the clicked head grown by 2 pixels left, up and right and by 1 down. A
    // head at (x, 2, w, 18) becomes (x - 2, 0, w + 4, 21), as for the new strip.
    EXPECT_EQ(tab->raisedHeadRect(), tab->headRect(2).adjusted(-2, -2, 2, 1));
    EXPECT_TRUE(tab->raisedHeadShown());

    // The same head again: the raised head takes the press, nothing happens.
    QTest::mouseClick(tab.get(), Qt::LeftButton, Qt::NoModifier, onHead2);
    EXPECT_EQ(clicked.size(), 1u);

    // Any button selects.
    QTest::mouseClick(tab.get(), Qt::RightButton, Qt::NoModifier, tab->headRect(5).center());
    EXPECT_EQ(clicked, (std::vector<qint16>{3, 6}));
}

TEST(Tab, AHandlerAssigningToItsArgumentChangesCurrentTabOnly)
{
    auto tab = sevenHeads();
    // Overwriting the argument with 1 makes tab 1 current. The raised head still sits over the
    // clicked head 4, so the two no longer match.
    QObject::connect(tab.get(), &Tab::TabClicked, [](qint16 &current) { current = 1; });
    QTest::mouseClick(tab.get(), Qt::LeftButton, Qt::NoModifier, tab->headRect(4).center());
    EXPECT_EQ(tab->CurrentTab(), 1);
    EXPECT_EQ(tab->raisedHeadRect().left(), tab->headRect(4).left() - 2);
}

TEST(Tab, RaisedHeadRowsByStyle)
{
    struct Case
    {
        qint16 style;
        // Each case lists the expected colours of rows 0, 1, 2, 3, 10 and 20 in one column of the
        // raised head. Styles 0 and 1 share the same row colours; style 2 differs from row 0 on.
        RgbColor rows[6]; // rows 0, 1, 2, 3, 10, 20
    };
    const RgbColor back = hex(0xFCFCFE);
    const RgbColor white = hex(0xFFFFFF);
    const Case cases[] = {
        {0, {hex(0xE68B2C), hex(0xFFC83C), hex(0xFFC73C), back, back, back}},
        {1, {hex(0xE68B2C), hex(0xFFC83C), hex(0xFFC73C), back, back, back}},
        {2, {hex(0x898C95), white, white, white, white, white}},
    };
    const int rows[6] = {0, 1, 2, 3, 10, 20};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        auto tab = newTab();
        tab->setTabStyle(c.style);
        const QRect raised = tab->raisedHeadRect();
        // The surface is read after setTabStyle, so the style's repaint must already have reached
        // the image.
        const QImage &image = tab->surface();
        // Right of the caption and left of the right corner piece.
        const int x = raised.right() - 3;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(at(image, x, rows[k]), c.rows[k]) << "row " << rows[k];
    }
}

TEST(Tab, HeadRowsAndTheHoverLook)
{
    auto tab = sevenHeads(2);
    const QRect head = tab->headRect(3);
    const int x = head.left() + head.width() - 4; // right of the caption
    // Each call reads the surface afresh, so the rows seen after a hover move show the repaint it
    // caused.
    const auto row = [&](int r) { return at(tab->surface(), x, head.top() + r); };
    EXPECT_EQ(row(0), hex(0x898C95));
    EXPECT_EQ(row(1), hex(0xFCFCFC));
    EXPECT_EQ(row(17), hex(0xCFCFCF));

    // Moving onto head 3 turns hover on and repaints that head's top row and body in the hover
    // colours.
    QTest::mouseMove(tab.get(), head.center());
    EXPECT_TRUE(tab->hoverActive());
    EXPECT_EQ(row(0), hex(0x3C7FB1));
    EXPECT_EQ(row(10), hex(0xBEE6FD));

    // Straight onto the neighbour: the old head turns normal, the new one hovers.
    QTest::mouseMove(tab.get(), tab->headRect(4).center());
    EXPECT_EQ(row(0), hex(0x898C95));
    // The hover top row of head 4 is checked 4 pixels in from its left, inside the head and clear
    // of its corner.
    EXPECT_EQ(at(tab->surface(), tab->headRect(4).left() + 4, head.top()), hex(0x3C7FB1));

    // Away from the heads.
    QTest::mouseMove(tab.get(), QPoint(200, 100));
    EXPECT_FALSE(tab->hoverActive());
    // Once the pointer leaves every head, hover is off and head 4's top row gets its normal colour
    // back.
    EXPECT_EQ(at(tab->surface(), tab->headRect(4).left() + 4, head.top()), hex(0x898C95));
}

TEST(Tab, FrameAndShadowsByStyle)
{
    struct Case
    {
        qint16 style;
        RgbColor frame; // the page frame's left edge
        RgbColor inner; // the right inner shadow, column W - 2
        RgbColor outer; // column W - 1
        RgbColor topOfShadow; // column W - 2 in row 5, inside the head band
    };
    // The band behind the heads shows the strip's default BackColor, kButtonFace, after
    // TranslateColor. The row-5 check of column W - 2 expects it there for styles 0 and 2.
    const RgbColor back = TranslateColor(kButtonFace);
    const Case cases[] = {
        {0, hex(0x919B9C), hex(0xD0CEBF), hex(0xE3E3DF), back},
        {2, hex(0x898C95), hex(0xFFFFFF), hex(0xFFFFFF), back},
        {5, 0, 0, 0, 0}, // outside 0..2: black, from the top row down
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        auto tab = newTab();
        tab->setTabStyle(c.style);
        const QImage &image = tab->surface();
        // On the 400-pixel strip, columns 0 and 397 hold the page frame, 398 the inner shadow and
        // 399 the outer one. Row 80 lies inside the page, below the head band.
        EXPECT_EQ(at(image, 0, 80), c.frame);
        EXPECT_EQ(at(image, 397, 80), c.frame);
        EXPECT_EQ(at(image, 398, 80), c.inner);
        EXPECT_EQ(at(image, 399, 80), c.outer);
        EXPECT_EQ(at(image, 398, 5), c.topOfShadow);
        EXPECT_EQ(at(image, 100, 80), hex(0xFFFFFF)); // the page
    }
}

TEST(Tab, OneResizePerBackColorStyleAndRefresh)
{
    auto tab = newTab();
    int resizes = 0;
    // Resize is counted from here on. Each of BackColor, TabStyle and Refresh should emit it
    // exactly once.
    QObject::connect(tab.get(), &Tab::Resize, [&] { ++resizes; });
    tab->setBackColor(0x00FF0000);
    EXPECT_EQ(resizes, 1);
    tab->setTabStyle(2);
    EXPECT_EQ(resizes, 2);
    tab->Refresh();
    EXPECT_EQ(resizes, 3);
    tab->setTabs(4);
    tab->setCurrentTab(2);
    tab->setTabCaption(1, QStringLiteral("x"));
    tab->setCaption(QStringLiteral("y"));
    // Tabs, CurrentTab, tab captions and Caption change no count.
    EXPECT_EQ(resizes, 3);
    // BackColor fills the band behind the heads.
    EXPECT_EQ(at(tab->surface(), 390, 5), hex(0x0000FF));
}

TEST(Tab, IndexesOutsideTheCaptionsFail)
{
    auto tab = newTab();
    // The 21 caption slots run from 0 to 20, so 21 and -1 both fail with ErrSubscript, whether
    // through the setter, the getter or dispatch.
    EXPECT_EQ(errorOf([&] { tab->setTabVisible(21, false); }), ErrSubscript);
    EXPECT_EQ(errorOf([&] { (void)tab->tabVisible(-1); }), ErrSubscript);
    // propertyLet takes the dispatch id, the value and a list of indexes; the index picks the
    // caption slot.
    EXPECT_EQ(errorOf([&] { tab->propertyLet(Tab::DISPID_tabCaption, QStringLiteral("x"), {21}); }), ErrSubscript);
    // The host's way in, by dispatch id.
    tab->propertyLet(Tab::DISPID_tabCaption, QStringLiteral("Prüfen"), {2});
    EXPECT_EQ(tab->tabCaptionText(2), QStringLiteral("Prüfen"));
    tab->propertyLet(Tab::DISPID_tabVisible, false, {2});
    EXPECT_FALSE(tab->propertyGet(Tab::DISPID_tabVisible, {2}).toBool());
}

TEST(Tab, BagRoundTripKeepsAll21Captions)
{
    // A strip with all its defaults writes only the Captions key.
    auto tab = newTab();
    PropertyBag fresh;
    tab->writeProperties(fresh);
    EXPECT_EQ(fresh.keys(), QStringList{QStringLiteral("Captions")});

    tab->setTabs(6);
    tab->setCurrentTab(3);
    tab->setTabStyle(2);
    tab->setBackColor(0x00FFFFFF);
    // Empty captions at both ends and one with leading and trailing spaces check that the round
    // trip keeps every slot exactly as set.
    tab->setTabCaption(0, QString());
    tab->setTabCaption(1, QStringLiteral("  mit Leerzeichen "));
    tab->setTabCaption(20, QString());
    PropertyBag saved;
    tab->writeProperties(saved);

    // Passing the bag to newTab reads it at creation, before the resize and show.
    auto loaded = newTab(&saved);
    EXPECT_EQ(loaded->Tabs(), 6);
    EXPECT_EQ(loaded->CurrentTab(), 3);
    EXPECT_EQ(loaded->Style(), 2);
    EXPECT_EQ(loaded->BackColor(), 0x00FFFFFFu);
    // All Tab::kMaxHeads caption slots must come back, not only those of the six heads.
    for (int i = 0; i < Tab::kMaxHeads; ++i)
        EXPECT_EQ(loaded->tabCaptionText(i), tab->tabCaptionText(i)) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(loaded->headShown(i)) << i;
    // Current tab 3 after loading puts the raised head over head 2.
    EXPECT_EQ(loaded->raisedHeadRect().left(), loaded->headRect(2).left() - 2);
}

TEST(Tab, BagCaptionsMissingOrHoldingTheSeparator)
{
    // The bag holds Tabs but no Captions. Slot 0 still reads "Tab 1", yet every other slot is
    // empty, unlike a new strip whose slot 20 reads "Tab 21".
    PropertyBag none{{QStringLiteral("Tabs"), 2}};
    auto tab = newTab(&none);
    EXPECT_EQ(tab->tabCaptionText(0), QStringLiteral("Tab 1"));
    for (int i = 1; i < Tab::kMaxHeads; ++i)
        EXPECT_EQ(tab->tabCaptionText(i), QString()) << i;

    auto source = newTab();
    // The saved Captions value is split at the section sign. "a§b" therefore loads as caption 0
    // "a" and caption 1 "b", and the old caption 1, "Tab 2", moves to slot 2.
    source->setTabCaption(0, QStringLiteral("a\u00A7b"));
    PropertyBag saved;
    source->writeProperties(saved);
    auto loaded = newTab(&saved);
    EXPECT_EQ(loaded->tabCaptionText(0), QStringLiteral("a"));
    EXPECT_EQ(loaded->tabCaptionText(1), QStringLiteral("b"));
    EXPECT_EQ(loaded->tabCaptionText(2), QStringLiteral("Tab 2"));
}

} // namespace
