// The command button: its looks, the mouse, key and focus handling with the
// events they raise, the hover timer, the picture strip, the tab stop and the
// property bag.

#include "tessellink/classfactory.h"
#include "tessellink/units.h"
#include "tessellink/vistabutton.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace tessellink;
using namespace rendertest;

namespace {

// The button's display name comes from the Ambient passed to the factory, and the default caption
// below is taken from it. The button starts at 75 x 22 and is not shown.
std::unique_ptr<VistaButton> newButton(QWidget *parent = nullptr, const QString &name = QStringLiteral("VistaButton1"))
{
    Ambient ambient;
    ambient.displayName = name;
    std::unique_ptr<VistaButton> button(createControl<VistaButton>(parent, ambient));
    button->resize(75, 22);
    return button;
}

// Records the events of a button in order, with their arguments.
struct EventLog
{
    // Each raised event appends one entry, in the order the events arrive.
    QStringList entries;

    explicit EventLog(VistaButton &b)
    {
        QObject::connect(&b, &VistaButton::Click, [this] { entries << QStringLiteral("Click"); });
        QObject::connect(&b, &VistaButton::MouseIn, [this] { entries << QStringLiteral("MouseIn"); });
        QObject::connect(&b, &VistaButton::MouseOut, [this] { entries << QStringLiteral("MouseOut"); });
        // Makes a handler that logs the event name with its button, shift, x and y, for example
        // "MouseDown(1,0,10,10)".
        auto mouse = [this](const char *name) {
            return [this, name](qint16 &button, qint16 &shift, float &x, float &y) {
                entries
                    << QStringLiteral("%1(%2,%3,%4,%5)").arg(QLatin1String(name)).arg(button).arg(shift).arg(x).arg(y);
            };
        };
        QObject::connect(&b, &VistaButton::MouseDown, mouse("MouseDown"));
        QObject::connect(&b, &VistaButton::MouseUp, mouse("MouseUp"));
        // MouseMove is logged without its arguments, so the expected logs do not depend on the
        // coordinates of moves.
        QObject::connect(&b, &VistaButton::MouseMove,
                         [this](qint16 &, qint16 &, float &, float &) { entries << QStringLiteral("MouseMove"); });
        QObject::connect(&b, &VistaButton::KeyDown, [this](qint16 &keyCode, qint16 &shift) {
            entries << QStringLiteral("KeyDown(%1,%2)").arg(keyCode).arg(shift);
        });
        QObject::connect(&b, &VistaButton::KeyUp, [this](qint16 &keyCode, qint16 &shift) {
            entries << QStringLiteral("KeyUp(%1,%2)").arg(keyCode).arg(shift);
        });
        QObject::connect(&b, &VistaButton::KeyPress,
                         [this](qint16 &keyAscii) { entries << QStringLiteral("KeyPress(%1)").arg(keyAscii); });
    }
    // Joins the entries with single spaces, the form the expected logs are written in.
    QString joined() const { return entries.join(QLatin1Char(' ')); }
};

// A shown button in a window, with the pointer parked outside it.
struct ShownButton : ShownControl<VistaButton>
{
    // The window and button come from ShownControl, which builds the button through newButton with
    // the window as parent.
    ShownButton()
        : ShownControl(200, [](QWidget *parent) { return newButton(parent); })
    {
    }
    // A default member initialiser runs after the base has been built, so control already holds
    // the button here.
    VistaButton *const button = control.get();
    // Moves the real cursor to (10, 10) inside the button, in global coordinates.
    void pointerOver() { QCursor::setPos(button->mapToGlobal(QPoint(10, 10))); }
};

// ---- looks -----------------------------------------------------------------

TEST(VistaButton, NewInstanceStartsWithItsDefaults)
{
    // With no Caption set, the caption is the display name given through the ambient.
    auto b = newButton(nullptr, QStringLiteral("cmdOK"));
    EXPECT_EQ(b->Caption(), QStringLiteral("cmdOK"));
    EXPECT_EQ(b->ForeColor(), 0u);
    EXPECT_EQ(b->Font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(b->Font().pointSizeF(), 8.25);
    EXPECT_FALSE(b->Font().bold());
    // A new button expects a strip of 2 frames with green as the mask colour, and a white
    // BackColor.
    EXPECT_EQ(b->Pictures(), 2);
    EXPECT_TRUE(b->UseMaskColor());
    EXPECT_EQ(b->MaskColor(), 0x0000FF00u);
    EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(b->NoBackground());
    EXPECT_EQ(b->PictureOffset(), 0);
    EXPECT_EQ(b->BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(b->state(), VistaButton::StateNormal);
    EXPECT_EQ(b->classInfo().progId(), QStringLiteral("Tessellink.VistaButton"));
}

TEST(VistaButton, NormalFaceOf75By22)
{
    auto b = newButton();
    b->setCaption(QStringLiteral("OK"));
    // render gives the button's 75 x 22 image.
    const QImage img = render(*b);
    // m = 10: the upper band runs over rows 2..9, the lower one from row 10.
    EXPECT_EQ(at(img, 10, 2), hex(0xF2F2F2));
    EXPECT_EQ(at(img, 10, 10), hex(0xDDDDDD));
    // Row 9 must be strictly below the upper band's value and at least 0xEB. Row 19 stays between
    // 0xCF and 0xDD, so the lower band changes down the face.
    const RgbColor row9 = at(img, 10, 9);
    EXPECT_LT(redOf(row9), 0xF2);
    EXPECT_GE(redOf(row9), 0xEB);
    EXPECT_GT(redOf(at(img, 10, 19)), 0xCF - 1);
    EXPECT_LT(redOf(at(img, 10, 19)), 0xDD);
    // Outline, inner rows, side columns and corner pixels.
    EXPECT_EQ(at(img, 0, 11), hex(0x707070));
    EXPECT_EQ(at(img, 74, 11), hex(0x707070));
    EXPECT_EQ(at(img, 40, 21), hex(0x707070));
    EXPECT_EQ(at(img, 3, 1), hex(0xFCFCFC));
    EXPECT_EQ(at(img, 71, 1), hex(0xFCFCFC));
    EXPECT_EQ(at(img, 72, 0), hex(0x777777)) << "E3 mirrored";
    EXPECT_EQ(at(img, 72, 1), hex(0xE8E8E8)) << "E6 mirrored";
    EXPECT_EQ(at(img, 3, 20), hex(0xF3F3F3));
    EXPECT_EQ(at(img, 71, 20), hex(0xF3F3F3));
    EXPECT_GE(redOf(at(img, 1, 4)), 0xFA) << "side column, from FBFBFB towards FAFAFA";
    EXPECT_EQ(at(img, 1, 3), hex(0xFCFCFC)) << "E11";
    EXPECT_EQ(at(img, 73, 10), hex(0xF6F6F6));
    EXPECT_EQ(at(img, 1, 0), hex(0x909090));
    EXPECT_EQ(at(img, 73, 0), hex(0x909090));
    EXPECT_EQ(at(img, 1, 21), hex(0x868686));
    EXPECT_EQ(at(img, 0, 3), hex(0x707070)) << "E10";
    // Black text, centred between columns 3 and 72.
    const RgbColor ink = darkest(img, QRect(3, 3, 69, 16));
    EXPECT_LT(redOf(ink), 0x30);
    EXPECT_EQ(redOf(ink), blueOf(ink));
    // Finds the leftmost and rightmost dark pixel in columns 3 to 71 and rows 3 to 18. Their
    // midpoint must lie within 2 of 37, the middle column of a 75-pixel width.
    int left = 75, right = -1;
    for (int x = 3; x < 72; ++x) {
        for (int y = 3; y < 19; ++y) {
            if (redOf(at(img, x, y)) < 0x80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right);
    EXPECT_LE(std::abs((left + right) / 2 - 37), 2);
}

TEST(VistaButton, WindowRegionCutsTheFourCorners)
{
    auto b = newButton();
    render(*b); // as shown: the size the host gave takes effect
    // The window region drops each corner pixel and keeps its neighbours, such as (1, 0) and (0,
    // 1).
    const QRegion mask = b->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(74, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 21)));
    EXPECT_FALSE(mask.contains(QPoint(74, 21)));
    EXPECT_TRUE(mask.contains(QPoint(1, 0)));
    EXPECT_TRUE(mask.contains(QPoint(0, 1)));
    EXPECT_TRUE(mask.contains(QPoint(73, 21)));
    // After resizing to 40 x 30 and painting again, the bottom-right corner (39, 29) is cut and
    // (38, 29) kept.
    b->resize(40, 30);
    render(*b);
    EXPECT_FALSE(b->mask().contains(QPoint(39, 29)));
    EXPECT_TRUE(b->mask().contains(QPoint(38, 29)));
}

// Around the edges, the pixels the button shows, its window region and the
// pixels a release clicks on are the same set: the corner pixels are none of
// them, every other pixel of the client area all three.
TEST(VistaButton, HitAreaIsTheShapeItPaintsAndCutsOut)
{
    // The small 6 x 7 size checks that the edge rule still holds when the edge rings make up most
    // of the button.
    for (const QSize size : {QSize(75, 22), QSize(22, 22), QSize(6, 7)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        auto b = newButton();
        b->resize(size);
        const QImage shown = render(*b);
        const QRegion region = b->mask();
        int clicks = 0;
        QObject::connect(b.get(), &VistaButton::Click, [&clicks] { ++clicks; });
        const QPoint centre(size.width() / 2, size.height() / 2);
        // The outermost two rings of the client area and the ring just outside it.
        for (int y = -1; y <= size.height(); ++y) {
            for (int x = -1; x <= size.width(); ++x) {
                // Only points within two pixels of a side are probed, which also takes in the ring
                // at -1 and at the width or height.
                const bool edge = x <= 1 || y <= 1 || x >= size.width() - 2 || y >= size.height() - 2;
                if (!edge)
                    continue;
                const QPoint p(x, y);
                // Points outside the image, or whose pixel is magenta, count as not painted.
                const bool painted = shown.rect().contains(p) && shown.pixel(p) != QColor(Qt::magenta).rgb();
                const int before = clicks;
                // Each probe presses at the centre and releases at p. A click counts only if the
                // Click count rose, so a probe must click exactly where the button paints.
                QTest::mousePress(b.get(), Qt::LeftButton, Qt::NoModifier, centre);
                // Sent as it stands: QTest would take (0, 0) for the centre.
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), b->mapToGlobal(QPointF(p)), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(b.get(), &release);
                const bool clicked = clicks > before;
                EXPECT_EQ(region.contains(p), painted) << x << "," << y;
                EXPECT_EQ(clicked, painted) << x << "," << y;
            }
        }
        EXPECT_FALSE(region.contains(QPoint(0, 0)));
        EXPECT_TRUE(region.contains(QPoint(1, 0)));
    }
}

// The colours each look fixes, drawn through DrawButton.
TEST(VistaButton, EachLookDrawsItsFixedColours)
{
    struct Case
    {
        // state is the look index passed to DrawButton. The other fields are the expected pixels
        // at fixed points of the 75 x 22 face.
        qint32 state;
        quint32 outline, topRow, upperFace, lowerFace, sideLower, corner10, corner20;
    };
    const Case cases[] = {
        {0, 0x707070, 0xFCFCFC, 0xF2F2F2, 0xDDDDDD, 0xF6F6F6, 0x909090, 0x868686},
        {1, 0x3C7FB1, 0xFAFDFE, 0xEAF6FD, 0xBEE6FD, 0xEFF9FE, 0x6693B5, 0x578AAF},
        {2, 0x2C628B, 0x9EB0BA, 0xE4F3FB, 0x98D1EF, 0x78AAC5, 0x395971, 0x4B7593},
        {3, 0x3C7FB1, 0x34D5FE, 0xA6E9FB, 0xCEE7F4, 0x38D2FC, 0xA0BED4, 0x9BBBD2},
        {4, 0xADB2B5, 0xFCFCFC, 0xF4F4F4, 0xF4F4F4, 0xFCFCFC, 0xB7BBBE, 0xB0B5B8},
    };
    // An empty caption keeps text out of every sampled pixel.
    auto b = newButton();
    b->setCaption(QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // DrawButton paints the given look straight into the surface, without any state change.
        // Look 4 gives the disabled colours checked later, look 3 the focus ring colour at (3, 2)
        // and look 1 the hover outline.
        b->DrawButton(c.state);
        const QImage &img = b->surface();
        EXPECT_EQ(at(img, 0, 11), hex(c.outline));
        EXPECT_EQ(at(img, 20, 1), hex(c.topRow));
        // Row 2 carries the face, or the focus ring in the focus look.
        EXPECT_EQ(at(img, 20, 2), hex(c.upperFace));
        EXPECT_EQ(at(img, 20, 10), hex(c.lowerFace));
        EXPECT_EQ(at(img, 1, 10), hex(c.sideLower));
        EXPECT_EQ(at(img, 1, 0), hex(c.corner10));
        EXPECT_EQ(at(img, 1, 21), hex(c.corner20));
    }
}

TEST(VistaButton, PressedMarksAndFocusRing)
{
    auto b = newButton();
    b->setCaption(QString());
    // Look 2 adds marks along rows 2 and 3 near both sides, and at row 19 on the left side only.
    b->DrawButton(2);
    QImage img = b->surface();
    EXPECT_EQ(at(img, 4, 2), hex(0xDCEDF6));
    EXPECT_EQ(at(img, 70, 2), hex(0xDCEDF6));
    EXPECT_EQ(at(img, 2, 3), hex(0xDCEDF5));
    EXPECT_EQ(at(img, 72, 3), hex(0xDCEDF5));
    EXPECT_EQ(at(img, 4, 19), hex(0x6DB5DC)) << "bottom marks on the left";
    EXPECT_NE(at(img, 70, 19), hex(0x6DB5DC)) << "but not on the right";

    // Look 3 draws a ring just inside the outline, at row 2, row 19 and columns 2 and 72.
    b->DrawButton(3);
    img = b->surface();
    EXPECT_EQ(at(img, 3, 2), hex(0xA6E9FB));
    EXPECT_EQ(at(img, 71, 19), hex(0x84D5EF));
    EXPECT_EQ(at(img, 2, 3), hex(0xA5E8FB));
    EXPECT_EQ(at(img, 72, 10), hex(0x92DEF5));
}

TEST(VistaButton, DisabledLookAndNoBackground)
{
    auto b = newButton();
    b->setCaption(QStringLiteral("OK"));
    // Disabling alone switches the state to the disabled look, which has a flat face, a grey
    // outline and grey text.
    b->setEnabled(false);
    EXPECT_EQ(b->state(), VistaButton::StateDisabled);
    QImage img = render(*b);
    EXPECT_EQ(at(img, 10, 5), hex(0xF4F4F4));
    EXPECT_EQ(at(img, 10, 15), hex(0xF4F4F4));
    EXPECT_EQ(at(img, 0, 11), hex(0xADB2B5));
    // The darkest pixel of the grey text lies between 0x83 and 0x9F and is still grey, with equal
    // red and blue.
    const RgbColor ink = darkest(img, QRect(3, 3, 69, 16));
    EXPECT_GE(redOf(ink), 0x83);
    EXPECT_LT(redOf(ink), 0xA0) << "grey text";
    EXPECT_EQ(redOf(ink), blueOf(ink));

    b->setEnabled(true);
    // With NoBackground, the face and even the outline pixel take the translated BackColor.
    b->setNoBackground(true);
    b->setBackColor(0x00123456);
    img = render(*b);
    EXPECT_EQ(at(img, 10, 5), TranslateColor(0x00123456));
    EXPECT_EQ(at(img, 0, 11), TranslateColor(0x00123456)) << "no outline either";
    // Drawing the hover look directly brings the outline back despite NoBackground.
    b->DrawButton(1);
    EXPECT_EQ(at(b->surface(), 0, 11), hex(0x3C7FB1)) << "hover always draws the face";
}

// ---- mouse, keys, focus ----------------------------------------------------

TEST(VistaButton, MouseClickRaisesItsEventsAndWalksTheStates)
{
    ShownButton s;
    VistaButton &b = *s.button;
    EventLog log(b);
    // Where the pointer cannot be moved, the real cursor stays put, and only the synthetic move
    // below reaches the button.
    if (s.pointerMoves)
        s.pointerOver();
    QTest::mouseMove(&b, QPoint(10, 10));
    EXPECT_EQ(b.state(), VistaButton::StateHover);
    // Entering creates a hover timer with a 10 ms interval.
    ASSERT_NE(b.hoverTimer(), nullptr);
    EXPECT_EQ(b.hoverTimer()->interval(), 10);
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(b.state(), VistaButton::StatePressed);
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(b.state(), VistaButton::StateHover);
    // MouseMove comes before MouseIn. Button 1 is the left button, shift 0, and x and y are in
    // pixels. Click follows MouseUp.
    EXPECT_EQ(log.joined(), QStringLiteral("MouseMove MouseIn MouseDown(1,0,10,10) MouseUp(1,0,10,10) Click"));

    // The pointer leaves: the next tick drops the hover look.
    if (!s.pointerMoves)
        GTEST_SKIP() << "this platform cannot move the pointer";
    s.pointerAway();
    // One tick with the pointer away raises MouseOut, deletes the timer and leaves the hover look.
    b.hoverTimer()->fire();
    EXPECT_EQ(b.hoverTimer(), nullptr);
    // The click gave the button the focus.
    ASSERT_TRUE(b.hasFocus());
    EXPECT_EQ(b.state(), VistaButton::StateFocus);
    EXPECT_EQ(log.entries.last(), QStringLiteral("MouseOut"));
}

TEST(VistaButton, HoverTickWhileThePointerStaysKeepsTheLook)
{
    ShownButton s;
    if (!s.pointerMoves)
        GTEST_SKIP() << "this platform cannot move the pointer";
    VistaButton &b = *s.button;
    EventLog log(b);
    s.pointerOver();
    QTest::mouseMove(&b, QPoint(10, 10));
    ASSERT_NE(b.hoverTimer(), nullptr);
    // A tick while the pointer is still over the button keeps the timer, the hover look and raises
    // no MouseOut.
    b.hoverTimer()->fire();
    EXPECT_NE(b.hoverTimer(), nullptr);
    EXPECT_EQ(b.state(), VistaButton::StateHover);
    EXPECT_FALSE(log.entries.contains(QStringLiteral("MouseOut")));
}

TEST(VistaButton, DraggedOffAndReleasedOutsideGivesNoClick)
{
    ShownButton s;
    VistaButton &b = *s.button;
    EventLog log(b);
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Moves while the button is held reach the button with the pointer outside.
    QMouseEvent drag(QEvent::MouseMove, QPointF(100, 10), b.mapToGlobal(QPointF(100, 10)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&b, &drag);
    EXPECT_EQ(b.state(), VistaButton::StateHover);
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    // After a release outside, the look depends on whether the press gave the button focus.
    EXPECT_EQ(b.state(), b.hasFocus() ? VistaButton::StateFocus : VistaButton::StateNormal);
    b.clearFocus();
    EXPECT_EQ(b.state(), VistaButton::StateNormal);
    EXPECT_FALSE(log.entries.contains(QStringLiteral("Click")));
    // MouseUp is still raised, with the outside coordinates, although no Click follows.
    EXPECT_TRUE(log.entries.contains(QStringLiteral("MouseUp(1,0,100,10)")));
}

// A release counts as a click only on the button's own pixels: the last
// column and row still belong to it, the first pixel beyond does not.
TEST(VistaButton, ReleaseJustPastTheRightOrBottomEdgeIsNoClick)
{
    struct Case
    {
        QPoint release;
        bool click;
    };
    // Column 74 and row 21 are the last of the 75 x 22 button; 75 and 22 lie just beyond.
    const Case cases[] = {
        {QPoint(74, 10), true},
        {QPoint(75, 10), false},
        {QPoint(10, 21), true},
        {QPoint(10, 22), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("release at %1,%2").arg(c.release.x()).arg(c.release.y()).toStdString());
        ShownButton s;
        VistaButton &b = *s.button;
        EventLog log(b);
        QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, c.release);
        EXPECT_EQ(log.entries.contains(QStringLiteral("Click")), c.click) << log.joined().toStdString();
        // A click leaves the button in hover. A release outside leaves focus or normal, depending
        // on focus.
        EXPECT_EQ(b.state(), c.click ? VistaButton::StateHover
                                     : (b.hasFocus() ? VistaButton::StateFocus : VistaButton::StateNormal));
    }
}

TEST(VistaButton, RightClickRaisesMouseEventsButNoClick)
{
    ShownButton s;
    VistaButton &b = *s.button;
    EventLog log(b);
    // The right button reports 2 and Shift reports 1. The right button raises only MouseDown and
    // MouseUp.
    QTest::mouseClick(&b, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
    EXPECT_EQ(log.joined(), QStringLiteral("MouseDown(2,1,5,6) MouseUp(2,1,5,6)"));
}

TEST(VistaButton, SpaceStrokeOnTheFocusedButton)
{
    ShownButton s;
    VistaButton &b = *s.button;
    b.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(b.hasFocus());
    EXPECT_EQ(b.state(), VistaButton::StateFocus);
    EventLog log(b);
    QTest::keyPress(&b, Qt::Key_Space);
    EXPECT_EQ(b.state(), VistaButton::StatePressed);
    EXPECT_TRUE(b.isPressed());
    QTest::keyRelease(&b, Qt::Key_Space);
    // Space raises MouseDown with all zeros before KeyDown and KeyPress. On release, MouseUp (x
    // -1) and Click come before KeyUp.
    EXPECT_EQ(log.joined(), QStringLiteral("MouseDown(0,0,0,0) KeyDown(32,0) KeyPress(32) MouseUp(0,0,-1,0) "
                                           "Click KeyUp(32,0)"));
    EXPECT_EQ(b.state(), VistaButton::StateFocus);
    EXPECT_FALSE(b.isPressed());
}

TEST(VistaButton, SpaceReleaseWithoutItsPressIsNoClick)
{
    ShownButton s;
    VistaButton &b = *s.button;
    b.setFocus();
    QApplication::processEvents();
    EventLog log(b);
    // The press went to another window; only the release comes here.
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(log.joined(), QStringLiteral("KeyUp(32,0)"));
    // Pressed while disabled, released once enabled again: no click either.
    b.setEnabled(false);
    QTest::keyPress(&b, Qt::Key_Space);
    b.setEnabled(true);
    log.entries.clear();
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(log.joined(), QStringLiteral("KeyUp(32,0)"));
}

TEST(VistaButton, EnterAndOtherKeysOnlyReachKeyDown)
{
    ShownButton s;
    VistaButton &b = *s.button;
    b.setFocus();
    EventLog log(b);
    // Return (13), Escape (27) and Ctrl+A (65, shift 2) reach KeyDown and KeyUp, but none of them
    // clicks.
    QTest::keyClick(&b, Qt::Key_Return);
    QTest::keyClick(&b, Qt::Key_Escape);
    QTest::keyClick(&b, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(log.entries.contains(QStringLiteral("Click")));
    EXPECT_TRUE(log.entries.contains(QStringLiteral("KeyDown(13,0)")));
    EXPECT_TRUE(log.entries.contains(QStringLiteral("KeyDown(27,0)")));
    EXPECT_TRUE(log.entries.contains(QStringLiteral("KeyDown(65,2)")));
    EXPECT_TRUE(log.entries.contains(QStringLiteral("KeyUp(13,0)")));
}

TEST(VistaButton, DisabledButtonRaisesNothingAndKeepsItsLook)
{
    ShownButton s;
    VistaButton &b = *s.button;
    // A disabled button raises no event for moves, clicks or keys and keeps the disabled look.
    b.setEnabled(false);
    b.setFocus();
    EventLog log(b);
    QTest::mouseMove(&b, QPoint(10, 10));
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(&b, Qt::Key_Space);
    QTest::keyClick(&b, Qt::Key_Return);
    EXPECT_TRUE(log.entries.isEmpty()) << log.joined().toStdString();
    EXPECT_EQ(b.state(), VistaButton::StateDisabled);
}

TEST(VistaButton, MouseOutFollowsEvenWhenDisabledMeanwhile)
{
    ShownButton s;
    VistaButton &b = *s.button;
    EventLog log(b);
    // The hover begun while enabled still ends with MouseOut once the Leave event arrives, though
    // the button is disabled by then.
    QTest::mouseMove(&b, QPoint(10, 10));
    ASSERT_NE(b.hoverTimer(), nullptr);
    b.setEnabled(false);
    s.pointerAway();
    // Leave is sent directly, so the outcome does not depend on the platform moving the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(log.entries.last(), QStringLiteral("MouseOut"));
    EXPECT_EQ(b.state(), VistaButton::StateDisabled);
}

TEST(VistaButton, FocusDrawsTheFocusLookAndLosingItTheNormal)
{
    ShownButton s;
    VistaButton &b = *s.button;
    b.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(b.state(), VistaButton::StateFocus);
    // Focus paints the ring colour at (3, 2), the same as DrawButton(3). Losing focus returns row
    // 2 to the normal face.
    EXPECT_EQ(at(render(b), 3, 2), hex(0xA6E9FB));
    b.clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(b.state(), VistaButton::StateNormal);
    EXPECT_EQ(at(render(b), 20, 2), hex(0xF2F2F2));
}

TEST(VistaButton, PropertiesSetFromCodeRaiseNoEvents)
{
    ShownButton s;
    VistaButton &b = *s.button;
    EventLog log(b);
    // Writes from code, including an Enabled round trip, raise none of the logged events.
    b.setCaption(QStringLiteral("Abbrechen"));
    b.setEnabled(false);
    b.setEnabled(true);
    b.setBackColor(0x00F0F0F0);
    b.setForeColor(0x000000FF);
    b.setPictures(1);
    EXPECT_TRUE(log.entries.isEmpty()) << log.joined().toStdString();
}

// ---- pictures ----------------------------------------------------------------

// A 32 x 16 strip: frame 0 red, frame 1 blue, each with a green (mask) border.
QPixmap strip(int frames = 2)
{
    // Frames are 16 pixels wide on a green fill, with a 12 x 12 square from 2 pixels in. Frames 0,
    // 1 and 2 are red, blue and yellow, so at most three frames can be coloured.
    QImage image(16 * frames, 16, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    QPainter p(&image);
    const QColor colours[] = {Qt::red, Qt::blue, Qt::yellow};
    for (int k = 0; k < frames; ++k)
        p.fillRect(16 * k + 2, 2, 12, 12, colours[k]);
    p.end();
    return QPixmap::fromImage(image);
}

TEST(VistaButton, PictureOnlyButtonShowsTheFrameOfItsState)
{
    auto b = newButton();
    b->resize(22, 22);
    b->setCaption(QString());
    b->setNoBackground(true);
    b->setBackColor(0x00FFFFFF);
    // In a 22 x 22 button the 16-pixel frame sits at (22 - 16) / 2 = 3. Its red spans 5 to 16, and
    // column 17 is green border, masked out to the white back.
    b->setPicture(strip());
    // fw = 16, x = y = 3; the green border of the frame is left out.
    QImage img = render(*b);
    EXPECT_EQ(at(img, 3, 3), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 5, 5), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 16, 16), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 17, 17), rgb(255, 255, 255));
    // Disabled shows the second frame, blue.
    b->setEnabled(false);
    img = render(*b);
    EXPECT_EQ(at(img, 5, 5), rgb(0, 0, 255));
    // With the mask off, the green border is drawn as it is.
    b->setUseMaskColor(false);
    EXPECT_EQ(at(render(*b), 3, 3), rgb(0, 255, 0)) << "without the mask the green is copied";
}

// A strip made for a screen of twice the scale (twice the pixels, device
// pixel ratio 2) shows at its size in units, as the strip of 16 x 16 frames
// does, not twice as large and cut by the button's edge.
TEST(VistaButton, APictureOfTwiceThePixelsShowsAtItsSize)
{
    // 64 x 32 pixels at ratio 2 make 32 x 16 in units, two 16-unit frames. The red runs from pixel
    // 4 to 27, units 2 to 13, as in strip().
    QImage doubled(64, 32, QImage::Format_RGB32);
    doubled.fill(QColor(0, 255, 0));
    {
        QPainter p(&doubled);
        p.fillRect(4, 4, 24, 24, Qt::red);
        p.fillRect(36, 4, 24, 24, Qt::blue);
    }
    doubled.setDevicePixelRatio(2.0);
    auto b = newButton();
    b->resize(22, 22);
    b->setCaption(QString());
    b->setNoBackground(true);
    b->setBackColor(0x00FFFFFF);
    b->setPicture(QPixmap::fromImage(doubled));
    const QImage img = render(*b);
    EXPECT_EQ(at(img, 3, 3), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 5, 5), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 16, 16), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 17, 17), rgb(255, 255, 255));
    b->setEnabled(false);
    EXPECT_EQ(at(render(*b), 10, 10), rgb(0, 0, 255)) << "the disabled frame is the second half";
}

// A picture of twice the pixels whose frame holds two lines one pixel
// thin, each sharing its row in units with a clear row: one on the lower,
// one on the upper of the two.
QPixmap twoThinLines()
{
    // Pixel row 9 is the lower of the pixel pair for unit row 4, and row 20 the upper of the pair
    // for unit row 10. Columns 8 to 23 make units 4 to 11. The second frame is solid blue.
    QImage doubled(64, 32, QImage::Format_RGB32);
    doubled.fill(QColor(0, 255, 0));
    {
        QPainter p(&doubled);
        p.fillRect(8, 9, 16, 1, QColor(0x20, 0x30, 0x40));
        p.fillRect(8, 20, 16, 1, QColor(0x20, 0x30, 0x40));
        p.fillRect(32, 0, 32, 32, Qt::blue);
    }
    doubled.setDevicePixelRatio(2.0);
    return QPixmap::fromImage(doubled);
}

// Shown in units, the thin lines keep their rows; on a device of twice the
// pixels the picture's own pixels are shown, each line on its own row and
// the face around it as it is.
TEST(VistaButton, APictureOfTwiceThePixelsKeepsItsThinLines)
{
    auto b = newButton();
    b->resize(22, 22);
    b->setCaption(QString());
    b->setNoBackground(true);
    b->setBackColor(0x00FFFFFF);
    b->setPicture(twoThinLines());
    const RgbColor line = rgb(0x20, 0x30, 0x40);
    const RgbColor face = rgb(255, 255, 255);

    const QImage units = render(*b);
    // With the picture at (3, 3), the lines show at unit rows 7 and 13 across columns 7 to 14.
    // Columns 6 and 15 stay face.
    for (int x = 7; x <= 14; ++x) {
        EXPECT_EQ(at(units, x, 3 + 4), line) << x;
        EXPECT_EQ(at(units, x, 3 + 10), line) << x;
    }
    EXPECT_EQ(at(units, 6, 7), face);
    EXPECT_EQ(at(units, 15, 7), face);

    // The picture starts at (3, 3) in units: (6, 6) in the device's pixels.
    QImage device(44, 44, QImage::Format_RGB32);
    device.setDevicePixelRatio(2.0);
    device.fill(Qt::magenta);
    b->render(&device);
    for (int y = 6; y < 38; ++y) {
        for (int x = 6; x < 38; ++x) {
            const bool onLine = (y == 6 + 9 || y == 6 + 20) && x >= 6 + 8 && x < 6 + 24;
            ASSERT_EQ(at(device, x, y), onLine ? line : face) << x << "," << y;
        }
    }
}

// A button shown on a device of twice the pixels whose picture is taken
// away shows the bare face there, as in units.
TEST(VistaButton, APictureTakenAwayLeavesNothingOnAScaledDevice)
{
    auto b = newButton();
    b->resize(22, 22);
    b->setCaption(QString());
    b->setNoBackground(true);
    b->setBackColor(0x00FFFFFF);
    b->setPicture(twoThinLines());
    // Renders afresh on a 44 x 44 device at ratio 2 on each call.
    auto onDevice = [&] {
        QImage device(44, 44, QImage::Format_RGB32);
        device.setDevicePixelRatio(2.0);
        device.fill(Qt::magenta);
        b->render(&device);
        return device;
    };
    const RgbColor line = rgb(0x20, 0x30, 0x40);
    ASSERT_EQ(at(onDevice(), 6 + 8, 6 + 9), line) << "the picture is shown before it is taken away";
    // A null pixmap removes the picture. Both the device render and the unit render must then show
    // only the white face where the picture was.
    b->setPicture(QPixmap());
    const QImage device = onDevice();
    const QImage units = render(*b);
    for (int y = 6; y < 38; ++y) {
        for (int x = 6; x < 38; ++x)
            ASSERT_EQ(at(device, x, y), rgb(255, 255, 255)) << x << "," << y;
    }
    for (int y = 3; y < 19; ++y) {
        for (int x = 3; x < 19; ++x)
            ASSERT_EQ(at(units, x, y), rgb(255, 255, 255)) << x << "," << y;
    }
}

// A picture made for twice the scale that is one unit wide, or one pixel
// (half a unit), is shrunk to its size in units as any other: its column
// shows at its height in units, not twice as tall.
TEST(VistaButton, APictureOneUnitOrOnePixelWideIsShrunkLikeAnyOther)
{
    for (const int width : {2, 1}) {
        SCOPED_TRACE(width);
        // A column 20 pixels tall at ratio 2 is 10 units tall. With a width of 2 pixels it is one
        // unit wide, with 1 pixel half a unit.
        QImage doubled(width, 20, QImage::Format_RGB32);
        doubled.fill(QColor(0xC0, 0x10, 0x10));
        doubled.setDevicePixelRatio(2.0);
        auto b = newButton();
        b->resize(22, 22);
        b->setCaption(QString());
        b->setNoBackground(true);
        b->setBackColor(0x00FFFFFF);
        // One frame, so the whole image is the picture.
        b->setPictures(1);
        b->setPicture(QPixmap::fromImage(doubled));
        const QImage img = render(*b);
        // The picture stands centred: one column of ten rows in units.
        int column = -1;
        // Searches row 11 for the picture's column, then counts its rows: exactly 10, and the next
        // column must not match.
        for (int x = 0; x < 22 && column < 0; ++x) {
            if (at(img, x, 11) == rgb(0xC0, 0x10, 0x10))
                column = x;
        }
        ASSERT_GE(column, 0) << "the picture is shown";
        int rows = 0;
        for (int y = 0; y < 22; ++y)
            rows += at(img, column, y) == rgb(0xC0, 0x10, 0x10);
        EXPECT_EQ(rows, 10);
        EXPECT_NE(at(img, column + 1, 11), rgb(0xC0, 0x10, 0x10)) << "one column wide";
    }
}

TEST(VistaButton, PictureMovesByItsOffsetWhilePressed)
{
    ShownButton s;
    VistaButton &b = *s.button;
    b.resize(22, 22);
    b.setCaption(QString());
    b.setPicture(strip());
    // Unpressed, the offset does nothing: the red is at 5 to 16. Pressed, it shifts one pixel
    // right and down, to 6 to 17.
    b.setPictureOffset(1);
    EXPECT_EQ(at(render(b), 5, 5), rgb(255, 0, 0));
    EXPECT_NE(at(render(b), 17, 17), rgb(255, 0, 0));
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    const QImage img = render(b);
    EXPECT_NE(at(img, 5, 5), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 6, 6), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 17, 17), rgb(255, 0, 0));
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

TEST(VistaButton, PictureOffsetTakesEffectAtTheNextRepaint)
{
    ShownButton s;
    VistaButton &b = *s.button;
    b.resize(22, 22);
    b.setCaption(QString());
    b.setPicture(strip());
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    const QImage before = b.surface().copy();
    // Writing PictureOffset does not repaint. Writing MaskColor, even with the same value,
    // repaints, and the pressed red then starts at 5 + 2 = 7.
    b.setPictureOffset(2);
    EXPECT_EQ(b.surface(), before) << "no repaint";
    b.setMaskColor(0x0000FF00); // any other write repaints
    EXPECT_EQ(at(b.surface(), 7, 7), rgb(255, 0, 0));
    EXPECT_NE(at(b.surface(), 5, 5), rgb(255, 0, 0));
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

TEST(VistaButton, WidePictureIsCutAtTheLeftAndTheCaptionLeftAligned)
{
    auto b = newButton();
    b->resize(30, 22);
    b->setCaption(QStringLiteral("A"));
    b->setPictures(1);
    // With one picture, the two-frame strip becomes a single 32-pixel frame, red half then blue
    // half.
    b->setPicture(strip(2)); // one frame 32 wide
    const QImage img = render(*b);
    // Nothing of the picture reaches columns 0..2 or W-3..W-1.
    for (int y = 3; y < 19; ++y) {
        // The picture is clipped to columns 3 to W - 4, so none of it reaches column 2 or 27.
        EXPECT_NE(at(img, 2, y), rgb(255, 0, 0));
        EXPECT_NE(at(img, 2, y), rgb(0, 0, 255));
        EXPECT_NE(at(img, 27, y), rgb(0, 0, 255));
    }
    // x = (30 - tw - 32 - 5) / 2 < 3: cut at the left, the picture starts at column 3.
    EXPECT_EQ(at(img, 3, 10), rgb(255, 0, 0));
    // Red begins 2 pixels into the frame, so red already at column 3 means the frame was placed
    // left of 3 and clipped there. The blue half shows at 22.
    EXPECT_EQ(at(img, 22, 10), rgb(0, 0, 255));
}

TEST(VistaButton, PicturesIsKeptWithinOneAndTwo)
{
    auto b = newButton();
    // Values above 2 become 2, and values below 1 become 1.
    const std::pair<qint16, qint16> cases[] = {{5, 2}, {2, 2}, {1, 1}, {0, 1}, {-3, 1}};
    for (const auto &[given, kept] : cases) {
        b->setPictures(given);
        EXPECT_EQ(b->Pictures(), kept) << given;
    }
}

TEST(VistaButton, StoredPictureCountOfZeroOrThreeStillPaints)
{
    // Counts read from a bag bypass the clamp of the setter, and painting must still cope with
    // them.
    for (qint16 count : {qint16(0), qint16(-2), qint16(3)}) {
        SCOPED_TRACE(count);
        PropertyBag bag;
        bag.append(QStringLiteral("Caption"), QString());
        bag.append(QStringLiteral("Pictures"), QVariant::fromValue<qint16>(count));
        bag.append(QStringLiteral("Picture"), QVariant::fromValue(strip(3)));
        bag.append(QStringLiteral("UseMaskColor"), true);
        bag.append(QStringLiteral("MaskColor"), QVariant::fromValue<quint32>(0x00FF00));
        std::unique_ptr<VistaButton> b(createControl<VistaButton>(nullptr, Ambient{}, &bag));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Pictures(), count) << "stored unchanged";
        b->resize(60, 22);
        const QImage img = render(*b);
        // Three 16-pixel frames: frame 0 sits at (60 - 16) / 2 = 22, its red from 24 to 35.
        if (count == 3) {
            // Three frames of 16: frame 0 centred at x = 22.
            EXPECT_EQ(at(img, 30, 10), rgb(255, 0, 0));
            EXPECT_NE(at(img, 10, 10), rgb(255, 0, 0));
        } else {
            // No frame count: the whole strip is one frame, at x = 6.
            EXPECT_EQ(at(img, 10, 10), rgb(255, 0, 0));
            EXPECT_EQ(at(img, 26, 10), rgb(0, 0, 255));
            EXPECT_EQ(at(img, 42, 10), rgb(255, 255, 0));
        }
    }
}

TEST(VistaButton, PressedFrameOfAThreeFrameStrip)
{
    PropertyBag bag;
    bag.append(QStringLiteral("Caption"), QString());
    bag.append(QStringLiteral("Pictures"), QVariant::fromValue<qint16>(3));
    bag.append(QStringLiteral("Picture"), QVariant::fromValue(strip(3)));
    std::unique_ptr<VistaButton> b(createControl<VistaButton>(nullptr, Ambient{}, &bag));
    b->resize(22, 22);
    // With three frames, pressing shows the third (yellow) and releasing the first (red).
    QTest::mousePress(b.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(at(render(*b), 10, 10), rgb(255, 255, 0));
    QTest::mouseRelease(b.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(at(render(*b), 10, 10), rgb(255, 0, 0));
}

// ---- tab stop ----------------------------------------------------------------

TEST(VistaButton, DisablingTakesTheButtonOutOfTheTabOrder)
{
    auto b = newButton();
    ASSERT_TRUE(b->focusPolicy() & Qt::TabFocus);
    // Disabling clears TabFocus, and enabling gives it back.
    b->setEnabled(false);
    EXPECT_FALSE(b->focusPolicy() & Qt::TabFocus);
    b->setEnabled(true);
    EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus);

    auto off = newButton();
    // A policy without TabFocus stays without after the disable and enable round trip.
    off->setFocusPolicy(Qt::ClickFocus);
    off->setEnabled(false);
    off->setEnabled(true);
    EXPECT_FALSE(off->focusPolicy() & Qt::TabFocus) << "a button without tab stop stays without";

    Ambient design;
    // With userMode false, disabling leaves the focus policy alone.
    design.userMode = false;
    std::unique_ptr<VistaButton> d(createControl<VistaButton>(nullptr, design));
    d->setEnabled(false);
    EXPECT_TRUE(d->focusPolicy() & Qt::TabFocus) << "nothing changes at design time";
}

// ---- property bag and dispatch ---------------------------------------------

TEST(VistaButton, PropertyBagReadsBackWhatWasWritten)
{
    auto b = newButton();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    font.setBold(true);
    struct Case
    {
        const char *key;
        QVariant value;
        std::function<void(VistaButton &)> set;
    };
    b->setCaption(QStringLiteral("Übernehmen"));
    b->setForeColor(0x00112233);
    b->setFont(font);
    b->setPicture(strip());
    b->setPictures(1);
    b->setUseMaskColor(false);
    b->setMaskColor(0x00FF00FF);
    b->setEnabled(false);
    b->setNoBackground(true);
    // A colour with the high bit set is stored as written, 0x8000000F, and read back unchanged.
    b->setBackColor(0x8000000F);
    b->setPictureOffset(2);

    PropertyBag bag;
    b->writeProperties(bag);
    // writeProperties writes the keys in this fixed order.
    EXPECT_EQ(bag.keys(), (QStringList{"Caption", "ForeColor", "Font", "Picture", "Pictures", "UseMaskColor",
                                       "MaskColor", "Enabled", "NoBackground", "BackColor", "PictureOffset"}));

    std::unique_ptr<VistaButton> r(createControl<VistaButton>(nullptr, Ambient{}, &bag));
    EXPECT_EQ(r->Caption(), QStringLiteral("Übernehmen"));
    EXPECT_EQ(r->ForeColor(), 0x00112233u);
    EXPECT_EQ(r->Font().family(), font.family());
    EXPECT_TRUE(r->Font().bold());
    // The 32 x 16 strip survives the round trip at its size.
    EXPECT_EQ(r->Picture().size(), QSize(32, 16));
    EXPECT_EQ(r->Pictures(), 1);
    EXPECT_FALSE(r->UseMaskColor());
    EXPECT_EQ(r->MaskColor(), 0x00FF00FFu);
    EXPECT_FALSE(r->Enabled());
    EXPECT_EQ(r->state(), VistaButton::StateDisabled);
    EXPECT_TRUE(r->NoBackground());
    EXPECT_EQ(r->BackColor(), 0x8000000Fu);
    EXPECT_EQ(r->PictureOffset(), 2);

    // Every key is written whatever its value, defaults included.
    auto fresh = newButton();
    PropertyBag freshBag;
    fresh->writeProperties(freshBag);
    // Even a button with its defaults writes all 11 keys.
    EXPECT_EQ(freshBag.entries().size(), 11);
}

TEST(VistaButton, BagWithoutEnabledOrBackColorGivesAUsableButton)
{
    PropertyBag bag;
    bag.append(QStringLiteral("Caption"), QStringLiteral("Weiter"));
    // A bag holding only Caption leaves the other properties at these values. They differ from a
    // button built with no bag, which has 2 pictures, the mask on and a white back.
    std::unique_ptr<VistaButton> b(createControl<VistaButton>(nullptr, Ambient{}, &bag));
    EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(b->state(), VistaButton::StateNormal);
    EXPECT_EQ(b->BackColor(), kButtonFace);
    EXPECT_EQ(b->Caption(), QStringLiteral("Weiter"));
    EXPECT_EQ(b->Pictures(), 0);
    EXPECT_FALSE(b->UseMaskColor());
}

TEST(VistaButton, MembersAreReachedByDispatchId)
{
    auto b = newButton();
    b->propertyLet(VistaButton::DISPID_Caption, QStringLiteral("Ja"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Ja"));
    b->propertyLet(VistaButton::DISPID_Enabled, false);
    EXPECT_EQ(b->propertyGet(VistaButton::DISPID_Enabled).toBool(), false);
    b->propertyLet(VistaButton::DISPID_BackColor, QVariant::fromValue<quint32>(0x00ABCDEF));
    EXPECT_EQ(b->BackColor(), 0x00ABCDEFu);
    // Dispatch goes through the same clamp, so 9 reads back as 2.
    b->propertyLet(VistaButton::DISPID_Pictures, QVariant::fromValue<qint16>(9));
    EXPECT_EQ(b->propertyGet(VistaButton::DISPID_Pictures).toInt(), 2);
    // hWnd is non-zero and differs from another button's. Writing it throws Error.
    const qint32 handle = b->propertyGet(VistaButton::DISPID_hWnd).toInt();
    EXPECT_NE(handle, 0);
    EXPECT_NE(handle, newButton()->hWnd());
    EXPECT_THROW(b->propertyLet(VistaButton::DISPID_hWnd, 5), Error);
    // Event id 1 is Click and 8 is KeyDown in the class info.
    EXPECT_EQ(b->classInfo().event(1)->name, std::string("Click"));
    EXPECT_EQ(b->classInfo().event(8)->name, std::string("KeyDown"));
}

} // namespace
