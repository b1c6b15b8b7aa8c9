// The theming engine of a host form: the combo box skin in each state, the
// engines' life cycle, the restored look, and the other kinds of widgets.

#include "controls/themed/winxpcengine.h"
#include "tessellink/classfactory.h"
#include "tessellink/sengine.h"
#include "tessellink/subclass.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimerEvent>
#include <QTreeWidget>

#include <memory>

using namespace tessellink;
using namespace rendertest;

namespace {

// A shown form with two combo boxes (one inside a frame) and a button, in
// the Fusion style; the pointer parked outside the form.
struct Form
{
    // The form owns the combo boxes and the box through Qt parenting, so they are destroyed with
    // it.
    QWidget window;
    QComboBox *first;
    QComboBox *second;
    QWidget *box;
    // Null if the class factory's object for SEngine's class id is not an SEngine; the tests
    // dereference it without a check.
    SEngine *engine;
    // Tests that depend on the real pointer position skip themselves when this stays false.
    bool pointerMoves = false;

    Form()
    {
        // The style is set for the whole application before the widgets are built, so every pixel
        // compared below comes from Fusion's drawing.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        window.setGeometry(100, 100, 300, 150);
        first = new QComboBox(&window);
        first->addItems({QStringLiteral("eins"), QStringLiteral("zwei")});
        first->setGeometry(10, 10, 120, 22);
        box = new QWidget(&window);
        box->setGeometry(10, 50, 200, 60);
        second = new QComboBox(box);
        second->addItems({QStringLiteral("drei")});
        second->setGeometry(5, 5, 100, 22);
        // The factory is given the window, the form whose combo boxes InitSubClassing later looks
        // for.
        engine = dynamic_cast<SEngine *>(createObject(SEngine::staticClassInfo().classId, &window));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << "window: not shown within 5 s";
        // The pointer is parked first, so no combo box starts hot; moving it and reading it back
        // shows whether this platform lets the test place the pointer.
        QCursor::setPos(parking());
        pointerMoves = QCursor::pos() == parking();
    }
    // Local point (290, 140) lies inside the 300 x 150 form but right of and below the first combo
    // box (10..130 x 10..32) and the box (10..210 x 50..110).
    QPoint parking() const { return window.mapToGlobal(QPoint(290, 140)); }
    // Linear search of the engines by the control each one skins; null when no engine took that
    // combo box.
    cWinXPCEngine *engineOf(QComboBox *combo) const
    {
        for (cWinXPCEngine *e : engine->engines()) {
            if (e->control() == combo)
                return e;
        }
        return nullptr;
    }
};

// The border, the white ring and the rim of the button at the left edge of
// the skin, as painted.
struct Skin
{
    RgbColor border;
    RgbColor ring;
    RgbColor rim;
};

// Reads three pixels of a fresh rendering: x 0 and x 1 on row 10, and x w - 17 on row 8; for the
// 120-pixel first combo box the rim sample is at x 103.
Skin skinOf(QComboBox *combo)
{
    const QImage image = render(*combo);
    const int w = combo->width();
    return {at(image, 0, 10), at(image, 1, 10), at(image, w - 17, 8)};
}

} // namespace

TEST(SEngine, ThemesEveryComboBoxOfTheFormOnce)
{
    Form f;
    // Creating the engine does not start it; only InitSubClassing does.
    EXPECT_FALSE(f.engine->EngineStarted());
    f.engine->InitSubClassing();
    EXPECT_TRUE(f.engine->EngineStarted());
    // ASSERT, because engineOf's results are dereferenced below.
    ASSERT_EQ(f.engine->engines().size(), 2);
    EXPECT_NE(f.engineOf(f.first), nullptr);
    EXPECT_NE(f.engineOf(f.second), nullptr) << "a combo box inside a container is found too";
    EXPECT_EQ(f.engineOf(f.first)->SchemeColor(), 2);
    // A repeated call must find both combo boxes already skinned and leave the list at two.
    f.engine->InitSubClassing();
    EXPECT_EQ(f.engine->engines().size(), 2) << "a second call adds no second engine";
    // One paint handler on the first combo box after two calls shows the second call hooked
    // nothing again.
    EXPECT_EQ(MSubclass::MessageCount(f.first, QEvent::Paint), 1);
}

TEST(SEngine, FormWithoutComboBoxesStartsNothing)
{
    QWidget window;
    new QPushButton(&window);
    // Declared after the window, the engine is destroyed before the window it was built for.
    SEngine engine(&window);
    engine.InitSubClassing();
    EXPECT_FALSE(engine.EngineStarted());
    EXPECT_TRUE(engine.engines().isEmpty());
    // Set by the host without engines, the end call clears it.
    engine.setEngineStarted(true);
    engine.EndWinXPCSubClassing();
    EXPECT_FALSE(engine.EngineStarted());
}

TEST(SEngine, SkinPixelsOfEachState)
{
    Form f;
    f.engine->InitSubClassing();
    cWinXPCEngine *e1 = f.engineOf(f.first);
    // ASSERT, since e1 is dereferenced for its state.
    ASSERT_NE(e1, nullptr);

    // Normal.
    Skin s = skinOf(f.first);
    EXPECT_EQ(s.border, hex(0xA0A0A0));
    EXPECT_EQ(s.ring, hex(0xFFFFFF));
    EXPECT_EQ(s.rim, hex(0x9E9E9E));
    // The combo box inside the box gets the same normal rim as the one placed directly on the
    // form.
    EXPECT_EQ(skinOf(f.second).rim, hex(0x9E9E9E));

    // Pressed: the left button goes down (the list opens).
    QTest::mousePress(f.first, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(e1->state(), cWinXPCEngine::StatePressed);
    EXPECT_EQ(skinOf(f.first).rim, hex(0x18598A));
    EXPECT_EQ(skinOf(f.second).rim, hex(0x9E9E9E)) << "the other combo box keeps its look";

    // The list closes: normal again.
    f.first->hidePopup();
    EXPECT_EQ(e1->state(), cWinXPCEngine::StateNormal);
    EXPECT_FALSE(e1->isMouseIn());
    EXPECT_EQ(skinOf(f.first).rim, hex(0x9E9E9E));

    // Disabled: lighter border and the greyed button, whatever the state.
    f.second->setEnabled(false);
    s = skinOf(f.second);
    EXPECT_EQ(s.border, hex(0xC5C5C5));
    EXPECT_EQ(s.ring, hex(0xFFFFFF));
    EXPECT_EQ(s.rim, hex(0xC9C9C9));
}

TEST(SEngine, AFocusedListShowsADottedFrameRoundItsText)
{
    Form f;
    f.engine->InitSubClassing();
    // The window is made active because hasFocus, checked below, holds only for a widget in the
    // active window.
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window)) << "f.window: not active within 5 s";
    // Focus goes elsewhere first, so the reference image of the first combo box is taken without
    // focus.
    f.second->setFocus(Qt::TabFocusReason);
    // Events are processed so the focus change and its repaint happen before the rendering.
    QApplication::processEvents();
    const QImage unfocused = render(*f.first);
    f.first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(f.first->hasFocus());
    const QImage focused = render(*f.first);
    // Every second pixel of the frame's top edge turned, none beside it.
    int dots = 0;
    // Row 3 is scanned from x 3 to width - 22, which stops short of the button. For width 120 that
    // is 96 pixels, and at least (120 - 24) / 2 = 48 must change, about one in two as a dotted
    // line gives.
    for (int x = 3; x <= f.first->width() - 22; ++x)
        dots += focused.pixel(x, 3) != unfocused.pixel(x, 3) ? 1 : 0;
    EXPECT_GE(dots, (f.first->width() - 24) / 2);
    // A pixel 12 from the right edge on row 10 (x 108 for width 120) lies on the button, which
    // focus must leave unchanged.
    EXPECT_EQ(focused.pixel(f.first->width() - 12, 10), unfocused.pixel(f.first->width() - 12, 10)) << "the button";
    f.second->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The whole images must be equal, so nothing of the focus look stays behind.
    EXPECT_EQ(render(*f.first), unfocused) << "the frame goes with the focus";
}

TEST(SEngine, HoverStartsTheWatchAndLeavingEndsIt)
{
    Form f;
    // The tick that ends hovering reads the real pointer position, so the test can only run where
    // the pointer can be placed.
    if (!f.pointerMoves)
        GTEST_SKIP() << "this platform cannot move the pointer";
    f.engine->InitSubClassing();
    cWinXPCEngine *e1 = f.engineOf(f.first);
    // The real pointer is placed as well as the synthetic move sent, because the later ticks judge
    // by where the real pointer is.
    QCursor::setPos(f.first->mapToGlobal(QPoint(20, 10)));
    QTest::mouseMove(f.first, QPoint(20, 10));
    EXPECT_EQ(e1->state(), cWinXPCEngine::StateHot);
    EXPECT_TRUE(e1->isMouseIn());
    // ASSERT, since the timer id is used to build the timer events below.
    ASSERT_NE(e1->timerId(), 0);
    EXPECT_EQ(skinOf(f.first).rim, hex(0x3C7FB1));

    // A tick while the pointer stays keeps the hover look.
    QTimerEvent stay(e1->timerId());
    QCoreApplication::sendEvent(f.first, &stay);
    EXPECT_EQ(e1->state(), cWinXPCEngine::StateHot);

    // The pointer leaves: the next tick stops the watch and paints normal.
    QCursor::setPos(f.parking());
    QTimerEvent leave(e1->timerId());
    QCoreApplication::sendEvent(f.first, &leave);
    EXPECT_EQ(e1->state(), cWinXPCEngine::StateNormal);
    // A timer id of 0 means no watch is running any more.
    EXPECT_EQ(e1->timerId(), 0);
    EXPECT_EQ(skinOf(f.first).rim, hex(0x9E9E9E));
}

TEST(SEngine, EndRestoresTheOwnLookAndRemovesEveryHook)
{
    Form f;
    // This image is taken before InitSubClassing, so it is Fusion's own drawing.
    const QImage before = render(*f.first);
    // The hook count is shared by the whole process, so the test compares against this snapshot
    // rather than zero.
    const int hooked = MSubclass::hookedWindowCount();
    f.engine->InitSubClassing();
    EXPECT_NE(render(*f.first), before);
    EXPECT_GT(MSubclass::hookedWindowCount(), hooked);
    f.engine->EndWinXPCSubClassing();
    EXPECT_FALSE(f.engine->EngineStarted());
    EXPECT_TRUE(f.engine->engines().isEmpty());
    EXPECT_EQ(MSubclass::hookedWindowCount(), hooked);
    // No message of the combo box is still attached to any handler.
    EXPECT_EQ(MSubclass::WindowMessageCount(f.first), 0);
    // The pixel-exact comparison shows the end call gives back the widget's own drawing entirely.
    EXPECT_EQ(render(*f.first), before);
}

TEST(SEngine, DestroyedComboBoxLeavesTheEngineIdle)
{
    Form f;
    f.engine->InitSubClassing();
    // The snapshot is taken after InitSubClassing, so deleting a skinned combo box must bring the
    // count below it.
    const int hooked = MSubclass::hookedWindowCount();
    // The combo box is deleted while its engine is still in the list; its hooks go with it.
    delete f.second;
    EXPECT_LT(MSubclass::hookedWindowCount(), hooked);
    // The end call must cope with an engine whose combo box no longer exists.
    f.engine->EndWinXPCSubClassing();
    EXPECT_FALSE(f.engine->EngineStarted());
}

TEST(SEngine, PropertyBagKeepsEngineStarted)
{
    SEngine engine;
    PropertyBag bag;
    engine.writeProperties(bag);
    // In its default state (not started) nothing is written, so the bag stays empty.
    EXPECT_TRUE(bag.isEmpty());
    engine.setEngineStarted(true);
    engine.writeProperties(bag);
    SEngine loaded;
    // The second write, made after setEngineStarted(true), is the one that carries the value to
    // the fresh engine.
    loaded.readProperties(bag);
    EXPECT_TRUE(loaded.EngineStarted());
}

// ---- other kinds -------------------------------------------------------------

TEST(ThemeEngine, ClassifiesWidgetsByTheirQtCounterparts)
{
    QWidget form;
    // Each case gives the widget, the kind the engine must give it, and whether Attach accepts it.
    struct Case
    {
        QWidget *widget;
        cWinXPCEngine::Kind kind;
        bool attached;
    };
    // A flat group box is left alone, while an ordinary one is treated as a frame.
    auto *flatGroup = new QGroupBox(&form);
    flatGroup->setFlat(true);
    // The tree is kept aside for the checks on its header after the loop.
    auto *tree = new QTreeWidget(&form);
    const Case cases[] = {
        {new QPushButton(&form), cWinXPCEngine::KindCommandButton, true},
        {new QCheckBox(&form), cWinXPCEngine::KindCheckBox, true},
        {new QRadioButton(&form), cWinXPCEngine::KindOptionButton, true},
        {new QGroupBox(&form), cWinXPCEngine::KindFrame, true},
        {flatGroup, cWinXPCEngine::KindNone, false},
        {tree, cWinXPCEngine::KindListViewHeader, true},
        {new QListWidget(&form), cWinXPCEngine::KindListBox, true},
        {new QSlider(&form), cWinXPCEngine::KindSlider, true},
        {new QTabBar(&form), cWinXPCEngine::KindTabStrip, true},
        {new QLineEdit(&form), cWinXPCEngine::KindTextBox, true},
        {new QLabel(&form), cWinXPCEngine::KindNone, false},
        {new QFrame(&form), cWinXPCEngine::KindPictureBox, true},
    };
    for (const Case &c : cases) {
        // A fresh engine per case, destroyed at the end of each pass, so every Attach starts from
        // an unattached engine.
        cWinXPCEngine engine;
        engine.Attach(c.widget);
        // The class name in the message tells which case failed.
        EXPECT_EQ(engine.kind(), c.kind) << c.widget->metaObject()->className();
        EXPECT_EQ(engine.isAttached(), c.attached) << c.widget->metaObject()->className();
    }
    cWinXPCEngine header;
    header.Attach(tree);
    // The engine for a list view works on the header's viewport, not on the tree itself.
    EXPECT_EQ(header.window(), tree->header()->viewport());
    EXPECT_EQ(tree->frameShape(), QFrame::NoFrame) << "the list view's border is flattened";
    header.UnloadEngine();
    EXPECT_NE(tree->frameShape(), QFrame::NoFrame) << "and given back at unload";

    cWinXPCEngine ide;
    // With the IDE flag set, Attach refuses even a widget of a known kind.
    ide.setIdeSubClass(true);
    ide.Attach(tree);
    EXPECT_FALSE(ide.isAttached());
}

TEST(ThemeEngine, SpaceOnACheckBoxRepaintsOnceWhileHeld)
{
    QWidget form;
    auto *check = new QCheckBox(QStringLiteral("x"), &form);
    cWinXPCEngine engine;
    engine.Attach(check);
    QTest::keyPress(check, Qt::Key_Space);
    EXPECT_TRUE(engine.isButtonDown());
    // Auto-repeat: Qt delivers a release and a press for each repeat.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(check, &repeatUp);
    EXPECT_TRUE(engine.isButtonDown()) << "a repeat does not end the press";
    // An ordinary release ends the press.
    QTest::keyRelease(check, Qt::Key_Space);
    EXPECT_FALSE(engine.isButtonDown());
}

TEST(ThemeEngine, HeaderTracksTheHotItem)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    // The first section is 80 pixels wide, so x 10 falls in section 0 and x 90 in section 1.
    tree.header()->resizeSection(0, 80);
    tree.resize(200, 100);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree)) << "tree: not shown within 5 s";
    cWinXPCEngine engine;
    engine.Attach(&tree);
    QWidget *viewport = tree.header()->viewport();
    // Moves are sent to the header's viewport, the widget the engine attached to.
    QTest::mouseMove(viewport, QPoint(10, 5));
    EXPECT_EQ(engine.hotHeaderItem(), 0);
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateHot);
    // The hot item's rectangle is section 0: it starts at 0 and is 80 wide.
    EXPECT_EQ(engine.headerItemRect().left(), 0);
    EXPECT_EQ(engine.headerItemRect().width(), 80);
    QTest::mouseMove(viewport, QPoint(90, 5));
    EXPECT_EQ(engine.hotHeaderItem(), 1);
    // A watch timer runs while a header item is hot.
    EXPECT_NE(engine.timerId(), 0);
    QCursor::setPos(tree.mapToGlobal(QPoint(150, 80)));
    // The leave check runs only where the pointer really moved to (150, 80), below the header; the
    // checks before it stand either way.
    if (QCursor::pos() == tree.mapToGlobal(QPoint(150, 80))) {
        QTimerEvent tick(engine.timerId());
        QCoreApplication::sendEvent(viewport, &tick);
        // -1 means that no header item is hot.
        EXPECT_EQ(engine.hotHeaderItem(), -1);
        EXPECT_EQ(engine.state(), cWinXPCEngine::StateNormal);
    }
}

TEST(ThemeEngine, SliderHotOnlyOverTheThumb)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    // Value 0 puts the thumb at the left end, so (4, 12) is on it and (180, 12) is on the groove
    // well away from it.
    slider.setValue(0);
    slider.resize(200, 24);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider)) << "slider: not shown within 5 s";
    cWinXPCEngine engine;
    engine.Attach(&slider);
    const QPoint thumb = slider.mapToGlobal(QPoint(4, 12));
    QCursor::setPos(thumb);
    if (QCursor::pos() != thumb)
        GTEST_SKIP() << "this platform cannot move the pointer";
    QTest::mouseMove(&slider, QPoint(4, 12));
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateHot);
    QCursor::setPos(slider.mapToGlobal(QPoint(180, 12)));
    QTest::mouseMove(&slider, QPoint(180, 12));
    // Over the slider but off the thumb counts as normal, not hot.
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateNormal);
}

TEST(ThemeEngine, TabStripRemembersTheTabUnderThePointer)
{
    QTabBar bar;
    bar.addTab(QStringLiteral("Erster"));
    bar.addTab(QStringLiteral("Zweiter"));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar)) << "bar: not shown within 5 s";
    cWinXPCEngine engine;
    engine.Attach(&bar);
    QTest::mouseMove(&bar, bar.tabRect(1).center());
    EXPECT_EQ(engine.hotTab(), 1);
    // -1 means no tab was hot before.
    EXPECT_EQ(engine.previousHotTab(), -1);
    QTest::mouseMove(&bar, bar.tabRect(0).center());
    EXPECT_EQ(engine.hotTab(), 0);
    // Moving to another tab shifts the old hot tab into previousHotTab.
    EXPECT_EQ(engine.previousHotTab(), 1);
}

TEST(ThemeEngine, PictureBoxIsFlatAndFollowsItsEnableState)
{
    QWidget form;
    auto *picture = new QFrame(&form);
    // A Box frame makes both the flattening and the restoring visible.
    picture->setFrameShape(QFrame::Box);
    cWinXPCEngine engine;
    engine.Attach(picture);
    EXPECT_EQ(picture->frameShape(), QFrame::NoFrame);
    picture->setEnabled(false);
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateDisabled);
    picture->setEnabled(true);
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateNormal);
    // Disabling the parent form also disables the frame, and the engine follows that change too.
    form.setEnabled(false);
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateDisabled) << "a disabled form disables the picture box too";
    engine.UnloadEngine();
    EXPECT_EQ(picture->frameShape(), QFrame::Box) << "the border is given back at unload";
}

TEST(ThemeEngine, TabBackgroundStartsBelowTheTabRowInTheFormsUnit)
{
    struct Case
    {
        double distance;
        qint32 scaleMode;
        int top;
    };
    const Case cases[] = {
        {300, 1, 20}, // twips, 15 to the pixel
        {-300, 1, 20}, // the distance counts whichever way it is taken
        {37.5, 1, 2}, // 2.5 pixels: halves go to the even neighbour
        {52.5, 1, 4}, // 3.5 pixels
        {15, 2, 20}, // points, 3 to 4 pixels
        {1.5, 2, 2},
        {21, 3, 21}, // pixels
        {20.5, 3, 20},
        {300, 0, 0}, // a form's own unit: no tab row is known
        {300, 4, 0}, // characters
    };
    // The result is the absolute distance in pixels, rounded: 300 twips / 15 = 20, 37.5 / 15 = 2.5
    // gives 2, 52.5 / 15 = 3.5 gives 4, 15 points × 4 / 3 = 20, 1.5 × 4 / 3 = 2, and 20.5 pixels
    // gives 20. Modes 0 and 4 yield 0.
    for (const Case &c : cases)
        EXPECT_EQ(cWinXPCEngine::tabBackgroundTop(c.distance, c.scaleMode), c.top)
            << c.distance << " in mode " << c.scaleMode;
}

TEST(ThemeEngine, TabStripsPageAreaIsFilledWhiteBelowTheTabRow)
{
    const RgbColor kWhite = rgb(255, 255, 255);
    // Fusion is used because it does not paint the pages white itself, which the precondition
    // below checks.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTabWidget strip;
    strip.addTab(new QWidget, QStringLiteral("Erster"));
    strip.addTab(new QWidget, QStringLiteral("Zweiter"));
    strip.resize(300, 120);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // The tab row's bottom is in the strip's coordinates. (150, 80) must lie more than 5 pixels
    // below it, and x 290 must lie right of the last tab, inside the row's band.
    const int rowBottom = strip.tabBar()->geometry().bottom();
    const QPoint inPages(150, 80);
    const QPoint rightOfTabs(290, rowBottom / 2);
    // ASSERTs stop the test if the style lays things out so that the sample points miss their
    // areas.
    ASSERT_GT(inPages.y(), rowBottom + 5);
    ASSERT_GT(rightOfTabs.x(), strip.tabBar()->geometry().right());
    ASSERT_NE(at(render(strip), inPages.x(), inPages.y()), kWhite) << "the style does not paint pages white itself";

    // Twips, points and pixels must all give the same fill. The scale mode is set before Attach,
    // which works with it.
    for (const qint32 mode : {1, 2, 3}) {
        cWinXPCEngine engine;
        engine.setActiveScaleMode(mode);
        engine.Attach(&strip);
        // For a tab widget, the engine works on its tab bar.
        ASSERT_EQ(engine.window(), strip.tabBar());
        const QImage themed = render(strip);
        EXPECT_EQ(at(themed, inPages.x(), inPages.y()), kWhite) << "mode " << mode;
        EXPECT_EQ(at(themed, 2, rowBottom + 1), kWhite) << "the first row below the tabs, mode " << mode;
        EXPECT_NE(at(themed, rightOfTabs.x(), rightOfTabs.y()), kWhite) << "the tab row keeps its look, mode " << mode;
        // Each engine is unloaded before the next one attaches to the same strip.
        engine.UnloadEngine();
    }
    EXPECT_NE(at(render(strip), inPages.x(), inPages.y()), kWhite) << "an unloaded engine no longer fills";

    cWinXPCEngine ownUnit;
    // With mode 0, tabBackgroundTop gives 0, so the fill starts at the top and also covers the
    // area right of the tabs.
    ownUnit.setActiveScaleMode(0);
    ownUnit.Attach(&strip);
    EXPECT_EQ(at(render(strip), rightOfTabs.x(), rightOfTabs.y()), kWhite)
        << "without a known unit the whole client area is filled";
}

// A push button "OK" on a shown form.
struct ShownCommandButton
{
    QWidget form;
    // The button is created as a child of the form, which owns and deletes it.
    QPushButton *button = new QPushButton(QStringLiteral("OK"), &form);
    ShownCommandButton()
    {
        // The pointer stays off the form: a test before may have left it
        // where the button comes up, which would draw the button hot.
        QCursor::setPos(QPoint(-1000, -1000));
        form.resize(200, 60);
        button->setGeometry(10, 10, 80, 26);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form)) << "form: not shown within 5 s";
    }
};

TEST(ThemeEngine, CommandButtonPaintsAndFollowsFocus)
{
    ShownCommandButton shown;
    QWidget &form = shown.form;
    QPushButton *button = shown.button;
    // This image is taken before Attach, so it shows the style's own drawing of the button.
    const QImage before = render(*button);
    cWinXPCEngine engine;
    engine.Attach(button);
    // The button's own drawing shows, except that its pixels in the
    // button-face colour let the form's background through.
    const QImage after = render(*button);
    const QRgb face = toQRgb(sysColor(ColorBtnFace));
    const QRgb behind = form.palette().color(QPalette::Window).rgb();
    // If the two colours matched, see-through pixels could not be told from unchanged ones.
    ASSERT_NE(face, behind);
    int seeThrough = 0;
    // Every pixel is checked: a pixel in the face colour must now show the window colour, and any
    // other pixel must be unchanged. ASSERT stops at the first mismatch.
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QRgb expected = before.pixel(x, y) == face ? behind : before.pixel(x, y);
            seeThrough += before.pixel(x, y) == face;
            ASSERT_EQ(after.pixel(x, y), expected) << x << "," << y;
        }
    }
    // At least one face-coloured pixel must exist, or the loop never tested the see-through.
    EXPECT_GT(seeThrough, 0);
    // Focus events are sent directly, so no active window is needed.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(button, &focusIn);
    EXPECT_TRUE(engine.hasFocus());
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(button, &focusOut);
    EXPECT_FALSE(engine.hasFocus());
    button->setEnabled(false);
    EXPECT_EQ(engine.state(), cWinXPCEngine::StateDisabled);
}

// On a device of twice the pixels the button is drawn with them: its text
// as sharp as the style draws it there, not drawn in units and doubled
// (where every aligned square of 2 x 2 pixels would be of one colour).
TEST(ThemeEngine, CommandButtonPaintsWithTheDevicesPixels)
{
    ShownCommandButton shown;
    QPushButton *button = shown.button;
    cWinXPCEngine engine;
    engine.Attach(button);
    // The image is twice the button's size with ratio 2, so rendering draws in device pixels.
    // Magenta marks any area left unpainted.
    QImage image(button->size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::magenta);
    button->render(&image);
    int ink = 0;
    int mixedSquares = 0;
    // The loop walks aligned 2 x 2 squares. A dark top-left pixel (grey below 100) counts as ink,
    // and any square whose four pixels differ counts as mixed. A drawing doubled from units would
    // give no mixed squares.
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb corner = image.pixel(x, y);
            ink += qGray(corner) < 100;
            mixedSquares += image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner ||
                            image.pixel(x + 1, y + 1) != corner;
        }
    }
    EXPECT_GT(ink, 10) << "the caption is drawn";
    EXPECT_GT(mixedSquares, 10);
}
