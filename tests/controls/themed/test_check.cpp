// The check box: toggling by the mouse and the events it raises, the glyph
// chosen for each state, the hover timer, the corners of the round style, the
// caption colours and the property bag with its doubled keys.

#include "tessellink/check.h"
#include "tessellink/classfactory.h"
#include "tessellink/units.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tessellink;
using namespace rendertest;

namespace {

// The ambient font is what a check without a bag takes as its Font, checked against DejaVu Sans
// below.
Ambient ambientFont()
{
    Ambient ambient;
    ambient.displayName = QStringLiteral("chkSub");
    ambient.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    return ambient;
}

// No bag, so the check starts with its new-instance defaults; at 17 pixels high the glyph sits at
// (2, 2) with size 13 x 13.
std::unique_ptr<Check> newCheck(QWidget *parent = nullptr)
{
    std::unique_ptr<Check> check(createControl<Check>(parent, ambientFont()));
    check->resize(150, 17);
    return check;
}

struct Log
{
    QStringList entries;
    explicit Log(Check &c)
    {
        // Click records Value at the moment it is raised, so the logs show the value after any
        // toggle.
        QObject::connect(&c, &Check::Click, [this, &c] { entries << QStringLiteral("Click=%1").arg(c.Value()); });
        QObject::connect(&c, &Check::DblClick, [this] { entries << QStringLiteral("DblClick"); });
        QObject::connect(&c, &Check::MouseDown, [this](qint16 &button, qint16 &shift, float &x, float &y) {
            entries << QStringLiteral("MouseDown(%1,%2,%3,%4)").arg(button).arg(shift).arg(x).arg(y);
        });
    }
    // Space-separated, so a whole event sequence is compared as one string.
    QString joined() const { return entries.join(QLatin1Char(' ')); }
};

// A check box shown in a window, with the pointer parked away from it.
struct Shown : ShownControl<Check>
{
    Shown()
        : ShownControl(300, [](QWidget *parent) { return newCheck(parent); })
    {
    }
    // Members are initialized after the ShownControl base, so control already holds the check
    // here.
    Check *const check = control.get();
    // (6, 8) lies inside the glyph rectangle at (2, 2) with size 13 x 13.
    void pointerOver() { QCursor::setPos(check->mapToGlobal(QPoint(6, 8))); }
    QPoint glyph() const { return check->glyphRect().center(); }
};

TEST(Check, NewInstanceStartsWithItsDefaults)
{
    auto c = newCheck();
    EXPECT_EQ(c->Value(), Check::Unchecked);
    EXPECT_EQ(c->Caption(), QStringLiteral("Check"));
    EXPECT_TRUE(c->Enabled());
    EXPECT_EQ(c->ForeColor(), 0u);
    EXPECT_EQ(c->DisabledColor(), 0x00C0C0C0u);
    EXPECT_EQ(c->Style(), 0);
    EXPECT_EQ(c->BackColor(), kButtonFace);
    EXPECT_EQ(c->Font().family(), QStringLiteral("DejaVu Sans"));
    // Unchecked shows the idle no-value glyph, and the hover timer runs from the start with a 10
    // ms interval.
    EXPECT_EQ(c->glyphSet(), Check::IdleNoValue);
    EXPECT_TRUE(c->hoverTimerRunning());
    EXPECT_EQ(c->Timer1()->interval(), 10);
    EXPECT_EQ(c->classInfo().progId(), QStringLiteral("Tessellink.Check"));
}

TEST(Check, PressOnTheGlyphTogglesAndTheReleaseClicks)
{
    struct Case
    {
        qint32 before;
        Qt::MouseButton button;
        qint32 after;
        Check::GlyphSet pressed;
        bool click;
    };
    // Left and middle presses toggle 0 to 1 and both 1 and 2 to 0; a right press neither toggles
    // nor clicks; 5 is not toggled, and with no glyph for 5 the glyph last shown stays.
    const Case cases[] = {
        {0, Qt::LeftButton, 1, Check::PushedNoValue, true},
        {1, Qt::LeftButton, 0, Check::PushedChecked, true},
        {2, Qt::LeftButton, 0, Check::PushedGreyed, true},
        {0, Qt::MiddleButton, 1, Check::PushedNoValue, true},
        {1, Qt::RightButton, 1, Check::IdleChecked, false},
        {5, Qt::LeftButton, 5, Check::IdleChecked, true}, // no glyph for 5: the last one stays
    };
    Shown s;
    Check &c = *s.check;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.before);
        SCOPED_TRACE(int(k.button));
        // Setting 1 first puts the idle checked glyph up, which is the glyph the case for value 5
        // expects to stay.
        c.setValue(1);
        c.setValue(k.before);
        Log log(c);
        QTest::mousePress(&c, k.button, Qt::NoModifier, s.glyph());
        EXPECT_EQ(c.Value(), k.after) << "the value changes at the press";
        EXPECT_EQ(c.glyphSet(), k.pressed);
        EXPECT_EQ(c.hoverTimerRunning(), !k.click) << "held down, the hover timer stops";
        QTest::mouseRelease(&c, k.button, Qt::NoModifier, s.glyph());
        // Button codes are 1 for left, 2 for right and 4 for middle.
        const qint16 code = k.button == Qt::LeftButton ? 1 : k.button == Qt::RightButton ? 2 : 4;
        // Coordinates are relative to the glyph's top left and given in twips: the centre (8, 8)
        // minus (2, 2) is (6, 6), sent as 90, 90.
        const QPoint g = s.glyph() - c.glyphRect().topLeft();
        QString expected = QStringLiteral("MouseDown(%1,0,%2,%3)").arg(code).arg(g.x() * 15).arg(g.y() * 15);
        if (k.click)
            expected += QStringLiteral(" Click=%1").arg(k.after);
        EXPECT_EQ(log.joined(), expected);
        EXPECT_TRUE(c.hoverTimerRunning());
        // The Log of this pass is destroyed at the end of the pass, so its connections must go
        // before the next one connects.
        QObject::disconnect(&c, nullptr, nullptr, nullptr);
    }
}

TEST(Check, CaptionPressWorksLikeTheGlyphWithItsOwnCoordinates)
{
    Shown s;
    Check &c = *s.check;
    Log log(c);
    // On the caption, x is counted from the caption box at x 2: (60 - 2) * 15 = 870, y is 8 * 15 =
    // 120, and Shift shows as 1.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 8));
    EXPECT_EQ(c.Value(), Check::Checked);
    EXPECT_EQ(log.joined(), QStringLiteral("MouseDown(1,1,%1,120) Click=1").arg((60 - 2) * 15));
}

// The second press of a double click, as the platform marks it.
struct SecondPress : QMouseEvent
{
    SecondPress(QPointF pos, QPointF global)
        : QMouseEvent(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier)
    {
        // The flag QMouseEvent keeps for a press that begins a double click, set by hand since
        // this press is sent directly.
        m_doubleClick = true;
    }
};

TEST(Check, DoubleClickOnTheGlyphTogglesOnceAndClicksTwice)
{
    Shown s;
    Check &c = *s.check;
    Log log(c);
    // What the platform delivers for a double click: press, release, a
    // second press marked as the start of a double click, the double click,
    // release.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, s.glyph());
    // Sent between the click and the double click, reproducing the order described above.
    SecondPress second(s.glyph(), c.mapToGlobal(s.glyph()));
    QApplication::sendEvent(&c, &second);
    QTest::mouseDClick(&c, Qt::LeftButton, Qt::NoModifier, s.glyph());
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, s.glyph());
    EXPECT_EQ(c.Value(), Check::Checked);
    // On the glyph, the value toggles once but Click is raised twice, DblClick once, and MouseDown
    // only for the first press.
    EXPECT_EQ(log.entries.count(QStringLiteral("Click=1")), 2) << log.joined().toStdString();
    EXPECT_TRUE(log.entries.contains(QStringLiteral("DblClick")));
    EXPECT_EQ(log.entries.count(QStringLiteral("MouseDown(1,0,90,90)")), 1);

    // On the caption the second press is one more press.
    log.entries.clear();
    const QPoint caption(60, 8);
    // The check is Checked here, so this click toggles to 0 and the second press back to 1; on the
    // caption no DblClick is raised.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, caption);
    SecondPress again(caption, c.mapToGlobal(caption));
    QApplication::sendEvent(&c, &again);
    QTest::mouseDClick(&c, Qt::LeftButton, Qt::NoModifier, caption);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, caption);
    EXPECT_EQ(c.Value(), Check::Checked) << "toggled twice";
    EXPECT_FALSE(log.entries.contains(QStringLiteral("DblClick")));
}

TEST(Check, SpaceOnTheFocusedBoxIsAClick)
{
    struct Case
    {
        qint32 before;
        Check::GlyphSet held; // while Space is down
        qint32 after;
    };
    const Case cases[] = {
        {0, Check::PushedNoValue, 1},
        {1, Check::PushedChecked, 0},
        {2, Check::PushedGreyed, 0},
    };
    Shown s;
    Check &c = *s.check;
    c.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(c.hasFocus());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.before);
        c.setValue(k.before);
        Log log(c);
        // Holding Space shows the pushed glyph but changes nothing and raises nothing; the release
        // toggles and raises Click with the new value.
        QTest::keyPress(&c, Qt::Key_Space);
        EXPECT_EQ(c.glyphSet(), k.held);
        EXPECT_EQ(c.Value(), k.before) << "the press alone changes nothing";
        EXPECT_EQ(log.joined(), QString());
        QTest::keyRelease(&c, Qt::Key_Space);
        EXPECT_EQ(c.Value(), k.after);
        EXPECT_EQ(log.joined(), QStringLiteral("Click=%1").arg(k.after));
        // Only Click is connected to by Log's Click lambda in this test's checks, and it must go
        // before the next Log connects.
        QObject::disconnect(&c, &Check::Click, nullptr, nullptr);
    }

    // Space with Ctrl, a release without its press, and Space on a disabled
    // box are no clicks.
    QSignalSpy clicks(&c, &Check::Click);
    c.setValue(0);
    // Ctrl+Space, a release with no press before it, and Space on a disabled box must each raise
    // no Click and leave the value 0.
    QTest::keyClick(&c, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyRelease(&c, Qt::Key_Space);
    c.setEnabled(false);
    QTest::keyClick(&c, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(c.Value(), 0);
}

TEST(Check, OtherKeysAndCodeRaiseNoClick)
{
    Shown s;
    Check &c = *s.check;
    c.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(c.hasFocus());
    QSignalSpy clicks(&c, &Check::Click);
    // Keys other than Space do not toggle, and values set from code raise no Click while the glyph
    // still follows: Greyed shows the idle greyed glyph.
    QTest::keyClick(&c, Qt::Key_Return);
    QTest::keyClick(&c, Qt::Key_Plus);
    EXPECT_EQ(c.Value(), Check::Unchecked);
    c.setValue(Check::Checked);
    c.setValue(Check::Greyed);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(c.glyphSet(), Check::IdleGreyed);
}

TEST(Check, HoverTickShowsTheMouseOverGlyphAndRestsWhenThePointerIsAway)
{
    Shown s;
    // The hover tick reads the real pointer position, so this test cannot run where the pointer
    // cannot be moved.
    if (!s.pointerMoves)
        GTEST_SKIP() << "this platform cannot move the pointer";
    Check &c = *s.check;
    c.setValue(Check::Checked);
    s.pointerOver();
    // A mouse move over the check comes before the first forced tick, as later in this test.
    QTest::mouseMove(&c, QPoint(6, 8));
    c.Timer1()->fire();
    EXPECT_EQ(c.glyphSet(), Check::MouseoverChecked);
    // A value set from code shows the idle glyph until the next tick.
    c.setValue(Check::Unchecked);
    EXPECT_EQ(c.glyphSet(), Check::IdleNoValue);
    c.Timer1()->fire();
    EXPECT_EQ(c.glyphSet(), Check::MouseoverNoValue);

    s.pointerAway();
    // With the pointer away, a tick shows the idle glyph and stops Timer1, though
    // hoverTimerRunning still reports true.
    c.Timer1()->fire();
    EXPECT_EQ(c.glyphSet(), Check::IdleNoValue);
    EXPECT_FALSE(c.Timer1()->isRunning()) << "no polling while the pointer is elsewhere";
    EXPECT_TRUE(c.hoverTimerRunning());
    s.pointerOver();
    // A mouse move over the check starts Timer1 polling again.
    QTest::mouseMove(&c, QPoint(7, 8));
    EXPECT_TRUE(c.Timer1()->isRunning());
    c.Timer1()->fire();
    EXPECT_EQ(c.glyphSet(), Check::MouseoverNoValue);
}

TEST(Check, DisabledControlShowsDisabledGlyphsAndRaisesNothing)
{
    Shown s;
    Check &c = *s.check;
    c.setValue(Check::Checked);
    // Disabling switches to the disabled glyph for the current value, stops the hover timer and
    // paints the caption in DisabledColor.
    c.setEnabled(false);
    EXPECT_EQ(c.glyphSet(), Check::CheckedDisabled);
    EXPECT_FALSE(c.hoverTimerRunning());
    EXPECT_EQ(c.captionColor(), c.DisabledColor());
    Log log(c);
    // A click on a disabled check raises nothing and leaves the value alone, while values set from
    // code still pick disabled glyphs.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, s.glyph());
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_EQ(c.Value(), Check::Checked);
    c.setValue(Check::Greyed);
    EXPECT_EQ(c.glyphSet(), Check::DisabledGrey);
    c.setValue(Check::Unchecked);
    EXPECT_EQ(c.glyphSet(), Check::DisabledNoValue);
    // Re-enabling brings back the idle glyph, the ForeColor caption and the hover timer.
    c.setEnabled(true);
    EXPECT_EQ(c.glyphSet(), Check::IdleNoValue);
    EXPECT_EQ(c.captionColor(), c.ForeColor());
    EXPECT_TRUE(c.hoverTimerRunning());
}

TEST(Check, StyleChoosesThePictureAndAStyleWithoutPicturesKeepsTheGlyph)
{
    auto c = newCheck();
    c->setValue(Check::Checked);
    c->setCheckStyle(2);
    EXPECT_EQ(c->glyphStyle(), 2);
    EXPECT_EQ(c->glyphSet(), Check::IdleChecked);
    // Style 7 is stored, but with no picture for it the glyph style stays 2 and the glyph does not
    // follow the value change below.
    c->setCheckStyle(7);
    EXPECT_EQ(c->Style(), 7);
    EXPECT_EQ(c->glyphStyle(), 2);
    c->setValue(Check::Unchecked);
    EXPECT_EQ(c->glyphSet(), Check::IdleChecked) << "no picture for style 7";
    // Every set has a distinct picture per style where the artwork says so.
    EXPECT_NE(Check::glyphPicture(Check::IdleChecked, 0), Check::glyphPicture(Check::IdleNoValue, 0));
    // Some sets share a picture across styles or across sets, and style 4 has no picture at all.
    EXPECT_EQ(Check::glyphPicture(Check::CheckedDisabled, 1), Check::glyphPicture(Check::CheckedDisabled, 0));
    EXPECT_EQ(Check::glyphPicture(Check::PushedNoValue, 2), Check::glyphPicture(Check::PushedChecked, 2));
    EXPECT_EQ(Check::glyphPicture(Check::IdleGreyed, 3), Check::glyphPicture(Check::IdleGreyed, 0));
    EXPECT_TRUE(Check::glyphPicture(Check::IdleChecked, 4).isNull());
}

TEST(Check, GlyphAndCaptionPixels)
{
    auto c = newCheck();
    c->setBackColor(0x00FFFFFF);
    c->setCaption(QStringLiteral("Unterordner"));
    c->setValue(Check::Checked);
    QImage img = render(*c);
    const QRect g = c->glyphRect();
    // (17 - 13) / 2 = 2 puts the 13 pixel glyph two pixels from the top.
    EXPECT_EQ(g, QRect(2, 2, 13, 13)) << "centred: 17 px high";
    const QImage picture = Check::glyphPicture(Check::IdleChecked, 0);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(img.pixel(g.x() + x, g.y() + y), picture.pixel(x, y)) << x << "," << y;
    // Column 0 left of the glyph and column 16 between the glyph and the text show the white
    // background.
    EXPECT_EQ(at(img, 0, 8), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 16, 8), rgb(255, 255, 255)) << "the text starts right of the glyph";

    // The darkest pixel in the caption area, x 17 to 149, stands for the text colour, since
    // antialiased edges are lighter.
    auto darkestOfText = [&](const QImage &image) {
        int best = 999;
        RgbColor colour = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 17; x < 150; ++x) {
                const RgbColor p = at(image, x, y);
                if (redOf(p) + greenOf(p) + blueOf(p) < best) {
                    best = redOf(p) + greenOf(p) + blueOf(p);
                    colour = p;
                }
            }
        return colour;
    };
    // OLE colours keep red in the low byte; the bounds leave room for antialiasing.
    c->setForeColor(0x000000FF); // red
    img = render(*c);
    RgbColor ink = darkestOfText(img);
    EXPECT_GT(redOf(ink), 0x90);
    EXPECT_LT(greenOf(ink), 0x60);
    c->setDisabledColor(0x00FF0000); // blue
    c->setEnabled(false);
    img = render(*c);
    ink = darkestOfText(img);
    EXPECT_GT(blueOf(ink), 0x90);
    EXPECT_LT(redOf(ink), 0x60);
}

// In every style a press counts as a press on the glyph exactly where the
// glyph is painted (the round style's painted-over corners included, as its
// box is there); around it a press falls to the caption, whose coordinates
// start at the caption box, or left of both to nothing.
TEST(Check, PressOnTheGlyphExactlyWhereItIsPainted)
{
    for (const int style : {0, 1, 2, 3}) {
        SCOPED_TRACE(style);
        auto c = newCheck();
        // No caption, so the only pixels that differ from the magenta background are the glyph's;
        // their bounding box must be 13 x 13 in every style.
        c->setCaption(QString());
        c->setCheckStyle(qint16(style));
        c->setBackColor(0x00FF00FF);
        const QImage img = render(*c);
        const RgbColor back = TranslateColor(0x00FF00FF);
        QRect painted;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (at(img, x, y) != back)
                    painted |= QRect(x, y, 1, 1);
        ASSERT_EQ(painted.size(), QSize(13, 13));

        Log log(*c);
        // Visits the box's edge rows and columns and the ring one pixel outside it; inside points
        // are skipped, as only the border can go wrong.
        for (int y = painted.top() - 1; y <= painted.bottom() + 1; ++y) {
            for (int x = painted.left() - 1; x <= painted.right() + 1; ++x) {
                const QPoint p(x, y);
                if (!c->rect().contains(p))
                    continue;
                const bool edge =
                    x <= painted.left() || x >= painted.right() || y <= painted.top() || y >= painted.bottom();
                if (!edge)
                    continue;
                log.entries.clear();
                QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, p);
                QString expected;
                // Inside the painted box a press reports glyph coordinates from the box's top
                // left; outside it, from x 2 on, it reports caption coordinates from x 2; left of
                // x 2 nothing is raised.
                if (painted.contains(p))
                    expected = QStringLiteral("MouseDown(1,0,%1,%2)")
                                   .arg((x - painted.left()) * 15)
                                   .arg((y - painted.top()) * 15);
                else if (x >= 2)
                    expected = QStringLiteral("MouseDown(1,0,%1,%2)").arg((x - 2) * 15).arg(y * 15);
                // MouseDown is raised at the press, before Click at the release, so the first
                // entry is the one to compare.
                const QString down = log.entries.isEmpty() ? QString() : log.entries.first();
                EXPECT_EQ(down.toStdString(), expected.toStdString()) << x << "," << y;
            }
        }
    }
}

TEST(Check, RoundStyleCornersTakeTheBackgroundColour)
{
    auto c = newCheck();
    c->setCheckStyle(3);
    c->setBackColor(0x00336699);
    QImage img = render(*c);
    const QPoint o = c->glyphRect().topLeft();
    const RgbColor back = TranslateColor(0x00336699);
    // In the round style these corner pixels of the glyph box show the control's back colour,
    // while (4, 0) lies on the ring.
    for (const QPoint &p : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(1, 1), QPoint(12, 0), QPoint(9, 0),
                            QPoint(12, 12), QPoint(0, 12), QPoint(11, 11)})
        EXPECT_EQ(at(img, o.x() + p.x(), o.y() + p.y()), back) << p.x() << "," << p.y();
    EXPECT_NE(at(img, o.x() + 4, o.y()), back) << "the ring";
    EXPECT_NE(at(img, o.x() + 2, o.y() + 1), rgb(0, 255, 0)) << "no green left";
    c->setBackColor(0x00FFFFFF);
    img = render(*c);
    EXPECT_EQ(at(img, o.x(), o.y()), rgb(255, 255, 255));
    // In the square style the glyph's corner is its frame, so it is not the white background.
    c->setCheckStyle(0);
    img = render(*c);
    EXPECT_NE(at(img, o.x(), o.y()), rgb(255, 255, 255)) << "the square keeps its frame";
}

TEST(Check, PropertyBagStoresOnlyWhatDiffersAndReadsTheFirstOfTwoEntries)
{
    auto fresh = newCheck();
    PropertyBag defaults;
    fresh->writeProperties(defaults);
    // A fresh check writes only these three keys, in this order.
    EXPECT_EQ(defaults.keys(), (QStringList{"ForeColor", "Caption", "BackColor"}));

    struct Case
    {
        qint32 value;
        QString caption;
        bool enabled;
        qint16 style;
        OleColor fore, back, disabled;
    };
    // Among the cases are a value of 5, an empty caption, style 9 and system colour references,
    // and each must survive writeProperties and loading from that bag.
    const Case cases[] = {
        {2, QStringLiteral("Unterordner"), true, 3, 0x00123456, 0x00FFFFFF, 0x00808080},
        {1, QStringLiteral("Check1"), false, 1, 0x00800000, 0x8000000F, 0x00C0C0C0},
        {0, QStringLiteral("Check"), false, 2, 0, 0x00FFFFFF, 0x000000FF},
        {5, QString(), true, 9, 0x80000012, 0x00000000, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.caption.toStdString());
        auto c = newCheck();
        c->setValue(k.value);
        c->setCaption(k.caption);
        c->setCheckStyle(k.style);
        c->setForeColor(k.fore);
        c->setBackColor(k.back);
        c->setDisabledColor(k.disabled);
        c->setEnabled(k.enabled);
        // A font different from the ambient one, so it must come from the bag on loading.
        QFont font(QStringLiteral("DejaVu Serif"), 11);
        c->setFont(font);
        PropertyBag bag;
        c->writeProperties(bag);
        std::unique_ptr<Check> r(createControl<Check>(nullptr, ambientFont(), &bag));
        EXPECT_EQ(r->Value(), k.value);
        EXPECT_EQ(r->Caption(), k.caption);
        EXPECT_EQ(r->Enabled(), k.enabled);
        EXPECT_EQ(r->Style(), k.style);
        EXPECT_EQ(r->ForeColor(), k.fore) << "a disabled control keeps its real ForeColor";
        EXPECT_EQ(r->BackColor(), k.back);
        EXPECT_EQ(r->DisabledColor(), k.disabled);
        EXPECT_EQ(r->Font().family(), QStringLiteral("DejaVu Serif"));
        // captionColor is checked only after a resize and a paint, since a freshly loaded check
        // can report another value until then, as the next test shows.
        r->resize(150, 17);
        render(*r);
        EXPECT_EQ(r->captionColor(), k.enabled ? k.fore : k.disabled);
    }
}

TEST(Check, LoadedDisabledShowsTheDisabledGlyphOfItsStyle)
{
    // Only Value, Enabled and Style are given, so every other property loads with its own default.
    PropertyBag bag{{QStringLiteral("Value"), 1}, {QStringLiteral("Enabled"), false}, {QStringLiteral("Style"), 2}};
    std::unique_ptr<Check> c(createControl<Check>(nullptr, ambientFont(), &bag));
    EXPECT_EQ(c->glyphSet(), Check::CheckedDisabled);
    EXPECT_EQ(c->glyphStyle(), 2);
    EXPECT_FALSE(c->hoverTimerRunning());
    EXPECT_EQ(c->BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(c->ForeColor(), 0u);
    // Right after loading, the caption colour is 0x00800000 even though the check is disabled.
    EXPECT_EQ(c->captionColor(), 0x00800000u) << "the first ForeColor default, until the next resize";
}

TEST(Check, SettersNotifyTheHostAndAreReachedByDispatchId)
{
    auto c = newCheck();
    QSignalSpy changed(c.get(), &Control::propertyChanged);
    // Value, Enabled, Style and Font raise no propertyChanged; Caption, BackColor, ForeColor and
    // DisabledColor each raise one, named and in the order they were set.
    c->propertyLet(Check::DISPID_Value, 1);
    c->propertyLet(Check::DISPID_Enabled, true);
    c->propertyLet(Check::DISPID_Style, 1);
    c->propertyLet(Check::DISPID_Font, QFont(QStringLiteral("DejaVu Sans"), 10));
    EXPECT_EQ(changed.count(), 0);
    c->propertyLet(Check::DISPID_Caption, QStringLiteral("Versteckte Dateien"));
    c->propertyLet(Check::DISPID_BackColor, QVariant::fromValue<quint32>(0x00FFFFFF));
    c->propertyLet(Check::DISPID_ForeColor, QVariant::fromValue<quint32>(0x00000080));
    c->propertyLet(Check::DISPID_DisabledColor, QVariant::fromValue<quint32>(0x00808080));
    QStringList names;
    for (const auto &args : changed)
        names << args.at(0).toString();
    EXPECT_EQ(names, (QStringList{"Caption", "BackColor", "ForeColor", "DisabledColor"}));
    EXPECT_EQ(c->propertyGet(Check::DISPID_Value).toInt(), 1);
    EXPECT_EQ(c->propertyGet(Check::DISPID_Caption).toString(), QStringLiteral("Versteckte Dateien"));
    // Event 1 is Click and event 4 is MouseDown in the class's event list.
    EXPECT_EQ(c->classInfo().event(1)->name, std::string("Click"));
    EXPECT_EQ(c->classInfo().event(4)->name, std::string("MouseDown"));
}

TEST(Check, DesignModeRunsNoHoverTimer)
{
    Ambient design = ambientFont();
    // userMode false runs the check in design mode, where no hover timer runs, not even after
    // show.
    design.userMode = false;
    std::unique_ptr<Check> c(createControl<Check>(nullptr, design));
    EXPECT_FALSE(c->hoverTimerRunning());
    c->show();
    EXPECT_FALSE(c->hoverTimerRunning());
}

} // namespace
