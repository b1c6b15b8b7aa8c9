// The tray icon control: what it asks of the tray for each member, the
// animation and balloon timers with their events, the tray's clicks, the
// property bag, and the popup message: its place, fading, auto-hide, hover,
// drag, clicks, close button and colours.

#include "tessellink/classfactory.h"
#include "tessellink/noticlet.h"
#include "tessellink/units.h"
#include "fakes.h"
#include "render.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace tessellink;
using namespace rendertest;
using controltest::errorOf;
using sw::platform::TrayBackend;
using sw::test::FakeTray;
using sw::test::FakeTrayFactory;

namespace {

// Each call builds a new pixmap, so the icons have distinct cache keys. The tests tell by those
// keys which picture the tray shows.
QIcon colouredIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A control made the way the host makes it, with a fake tray.
struct Fixture
{
    // The fake factory records every tray it makes. Creating the control makes one, and that one
    // is taken as the fixture's tray.
    FakeTrayFactory trays;
    std::unique_ptr<Noticlet> control;
    FakeTray *tray = nullptr;
    QStringList events;

    explicit Fixture(bool available = true, const PropertyBag *bag = nullptr)
    {
        // Availability is set first, so the control is created with the tray already in that
        // state.
        trays.setAvailable(available);
        control.reset(createControl<Noticlet>(nullptr, Ambient(), bag));
        tray = trays.created().back();
        Noticlet *n = control.get();
        // log turns a fixed text into a slot that appends it, so events holds the raised events in
        // order. Click, DblClick and MessageTextClick pass their argument by reference, and it is
        // logged with its value.
        const auto log = [this](const QString &text) { return [this, text] { events << text; }; };
        QObject::connect(n, &Noticlet::AnimationStarted, log(QStringLiteral("AnimationStarted")));
        QObject::connect(n, &Noticlet::AnimationStopped, log(QStringLiteral("AnimationStopped")));
        QObject::connect(n, &Noticlet::BalloonShow, log(QStringLiteral("BalloonShow")));
        QObject::connect(n, &Noticlet::BalloonHide, log(QStringLiteral("BalloonHide")));
        QObject::connect(n, &Noticlet::BalloonClick, log(QStringLiteral("BalloonClick")));
        QObject::connect(n, &Noticlet::MessageBoxClick, log(QStringLiteral("MessageBoxClick")));
        QObject::connect(n, &Noticlet::MessageBoxHide, log(QStringLiteral("MessageBoxHide")));
        QObject::connect(n, &Noticlet::MessageCloseButtonClick, log(QStringLiteral("MessageCloseButtonClick")));
        QObject::connect(n, &Noticlet::Click, [this](qint16 &b) { events << QStringLiteral("Click(%1)").arg(b); });
        QObject::connect(n, &Noticlet::DblClick,
                         [this](qint16 &b) { events << QStringLiteral("DblClick(%1)").arg(b); });
        QObject::connect(n, &Noticlet::MessageTextClick,
                         [this](qint32 &t) { events << QStringLiteral("MessageTextClick(%1)").arg(t); });
    }
    Noticlet &n() { return *control; }
    // Returns the tray requests made since the last take, such as "icon", "tip:..." or
    // "visible:1", and clears them, so each check sees only its own step's requests.
    QStringList takeRequests()
    {
        const QStringList r = tray->requests();
        tray->clearRequests();
        return r;
    }
    QStringList takeEvents()
    {
        const QStringList e = events;
        events.clear();
        return e;
    }
};

// Fires `timer` for as long as it runs (a fade steps until it is done), at
// most `most` times; how often it fired. A fade that never ends fails here.
int fireWhileRunning(ControlTimer *timer, const char *what, int most = 256)
{
    int fired = 0;
    while (timer->isRunning()) {
        // The count is checked before firing, so the timer fires at most `most` times.
        if (fired == most) {
            ADD_FAILURE() << what << " still runs after " << most << " steps";
            break;
        }
        timer->fire();
        ++fired;
    }
    return fired;
}

// The popup of a control with the program's settings, shown.
struct PopupFixture : Fixture
{
    explicit PopupFixture(qint32 image = Noticlet::enNone)
    {
        // initProperties loads the program's settings: auto-hide 3000, fade speed 30, transparency
        // 240 and bottom-right placement. The work area then fixes where the popup stands. The
        // cursor is parked at 0,0, away from the popup, so no hover starts before a test moves it
        // there.
        n().initProperties();
        tray->setScreenArea(QRect(100, 50, 800, 600));
        QCursor::setPos(0, 0);
        n().ShowMessage(QStringLiteral("Sumwright"), QStringLiteral("Drei Dateien wurden geändert."), image);
    }
    QWidget *popup() { return n().messageWindow(); }
    void fadeInFully()
    {
        fireWhileRunning(n().Timer3(), "the fade in");
    }
    // The pointer onto the popup: where it stands and the move the popup gets.
    void move(const QPoint &pos)
    {
        // The global cursor is set as well as the widget move, since the leave check on Timer5
        // goes by where the pointer stands.
        QCursor::setPos(popup()->mapToGlobal(pos));
        QTest::mouseMove(popup(), pos);
    }
};

TEST(Noticlet, ShowChangeToolTipAndHideIconAskTheTray)
{
    Fixture f;
    EXPECT_FALSE(f.n().IsDisplayed());
    f.n().Show(colouredIcon(Qt::red), QStringLiteral("Sumwright"));
    EXPECT_EQ(f.takeRequests(), (QStringList{"icon", "tip:Sumwright", "visible:1"}));
    EXPECT_TRUE(f.n().IsDisplayed());

    f.n().changeToolTip(QStringLiteral("Sumwright - 2 Aufgaben"));
    EXPECT_EQ(f.takeRequests(), QStringList{"tip:Sumwright - 2 Aufgaben"});
    // A tip longer than 127 characters reaches the tray cut to 127.
    const QString longTip(200, QLatin1Char('x'));
    f.n().changeToolTip(longTip);
    EXPECT_EQ(f.tray->toolTip(), QString(127, QLatin1Char('x')));
    f.takeRequests();

    // A second Show changes the one icon.
    f.n().Show(colouredIcon(Qt::blue), QStringLiteral("Zwei"));
    EXPECT_EQ(f.takeRequests(), (QStringList{"icon", "tip:Zwei", "visible:1"}));
    EXPECT_EQ(f.trays.created().size(), 1u);

    f.n().HideIcon();
    EXPECT_EQ(f.takeRequests(), QStringList{"visible:0"});
    EXPECT_FALSE(f.n().IsDisplayed());
    // Hidden: the tip is only kept.
    f.n().changeToolTip(QStringLiteral("abc"));
    f.n().ChangeIcon(colouredIcon(Qt::green));
    EXPECT_TRUE(f.takeRequests().isEmpty());
}

TEST(Noticlet, WithoutANotificationAreaNothingIsDisplayedAndNothingFails)
{
    Fixture f(false);
    f.n().Show(colouredIcon(Qt::red), QStringLiteral("Sumwright"));
    f.n().ShowBalloon(QStringLiteral("T"), QStringLiteral("M"), Noticlet::Info);
    f.n().Animate({colouredIcon(Qt::red)}, 1);
    f.n().HideIcon();
    EXPECT_FALSE(f.n().IsDisplayed());
    EXPECT_FALSE(f.n().BalloonState());
    EXPECT_FALSE(f.n().AnimateState());
    EXPECT_TRUE(f.takeRequests().isEmpty());
    // Even with no tray, Animate raises AnimationStarted. It still asks the tray for nothing.
    EXPECT_EQ(f.takeEvents(), QStringList{"AnimationStarted"});
}

TEST(Noticlet, AnimationCyclesThroughTheListFromTheFirstPicture)
{
    Fixture f;
    f.n().setAnimationDelay(150);
    const QList<QIcon> list{colouredIcon(Qt::red), colouredIcon(Qt::green), colouredIcon(Qt::blue)};
    f.n().Show(colouredIcon(Qt::white), QStringLiteral("tip"));
    f.takeRequests();
    // Pictures are numbered from 1, so the start picture 2 shows list[1] at once.
    f.n().Animate(list, 2);
    EXPECT_EQ(f.takeEvents(), QStringList{"AnimationStarted"});
    EXPECT_TRUE(f.n().AnimateState());
    EXPECT_TRUE(f.n().Timer2()->isRunning());
    EXPECT_EQ(f.n().Timer2()->interval(), 150);
    EXPECT_EQ(f.tray->icon().cacheKey(), list[1].cacheKey());

    // Each tick steps one picture on and wraps from 3 back to 1.
    const int expected[] = {3, 1, 2, 3, 1};
    for (int frame : expected) {
        f.n().Timer2()->fire();
        EXPECT_EQ(f.n().animationFrame(), frame);
        EXPECT_EQ(f.tray->icon().cacheKey(), list[frame - 1].cacheKey()) << frame;
    }

    // ChangeIcon is ignored while the animation runs.
    f.takeRequests();
    f.n().ChangeIcon(colouredIcon(Qt::black));
    EXPECT_TRUE(f.takeRequests().isEmpty());

    const QIcon rest = colouredIcon(Qt::yellow);
    f.n().StopAnimation(rest);
    EXPECT_FALSE(f.n().AnimateState());
    EXPECT_FALSE(f.n().Timer2()->isRunning());
    EXPECT_EQ(f.tray->icon().cacheKey(), rest.cacheKey());
    EXPECT_EQ(f.takeEvents(), QStringList{"AnimationStopped"});
}

TEST(Noticlet, AnimateWhileHiddenAndStopWithoutAnimationOnlyRaiseTheirEvents)
{
    Fixture f;
    // The icon is not shown, so the animation does not start. Its event is raised all the same.
    f.n().Animate({colouredIcon(Qt::red), colouredIcon(Qt::green)}, 1);
    EXPECT_FALSE(f.n().AnimateState());
    EXPECT_FALSE(f.n().Timer2()->isEnabled());
    f.n().StopAnimation(colouredIcon(Qt::blue));
    EXPECT_TRUE(f.takeRequests().isEmpty());
    EXPECT_EQ(f.takeEvents(), (QStringList{"AnimationStarted", "AnimationStopped"}));

    // A picture the list does not have leaves the animation off, quietly.
    f.n().Show(colouredIcon(Qt::white), QStringLiteral("tip"));
    f.n().Animate({colouredIcon(Qt::red)}, 4);
    EXPECT_FALSE(f.n().AnimateState());
    EXPECT_FALSE(f.n().Timer2()->isEnabled());
}

TEST(Noticlet, TrayActivationBecomesClickAndDblClick)
{
    struct Case
    {
        TrayBackend::Activation how;
        const char *event; // empty: none
    };
    const Case cases[] = {
        {TrayBackend::Click, "Click(0)"},
        {TrayBackend::Context, "Click(1)"},
        {TrayBackend::DoubleClick, "DblClick(0)"},
        {TrayBackend::MiddleClick, ""},
    };
    Fixture f;
    f.n().Show(colouredIcon(Qt::red), QStringLiteral("tip"));
    for (const Case &c : cases) {
        f.tray->activate(c.how);
        const QStringList events = f.takeEvents();
        // An empty event text means the activation must raise nothing.
        EXPECT_EQ(events, QString::fromLatin1(c.event).isEmpty() ? QStringList() : QStringList{c.event}) << int(c.how);
    }
    // Stands for a click on the tray's own balloon, which becomes BalloonClick.
    f.tray->clickMessage();
    EXPECT_EQ(f.takeEvents(), QStringList{"BalloonClick"});
}

TEST(Noticlet, BalloonStateEventsAndTimeOut)
{
    Fixture f;
    f.n().setBalloonTimeOut(1000);
    // Without a shown icon the balloon is neither sent nor reported.
    f.n().ShowBalloon(QStringLiteral("T"), QStringLiteral("M"), Noticlet::Info);
    EXPECT_FALSE(f.n().BalloonState());
    EXPECT_TRUE(f.takeEvents().isEmpty());

    f.n().Show(colouredIcon(Qt::red), QStringLiteral("Sumwright"));
    f.n().changeToolTip(QStringLiteral("abc"));
    f.takeRequests();
    f.n().ShowBalloon(QStringLiteral("Aufgabe"), QStringLiteral("fertig"), Noticlet::Warning);
    // The request joins title, text and type. Warning arrives as 2 in the fake's record.
    EXPECT_EQ(f.takeRequests(), QStringList{"balloon:Aufgabe|fertig|2"});
    EXPECT_TRUE(f.n().BalloonState());
    // Showing the balloon leaves the tip as it was set.
    EXPECT_EQ(f.tray->toolTip(), QStringLiteral("abc"));
    // Timer1 carries the time-out; firing it hides the balloon and raises BalloonHide.
    EXPECT_TRUE(f.n().Timer1()->isRunning());
    f.n().Timer1()->fire();
    EXPECT_FALSE(f.n().BalloonState());
    EXPECT_EQ(f.takeEvents(), (QStringList{"BalloonShow", "BalloonHide"}));

    // Later changes of the icon and the tip never show the old balloon again.
    f.n().ChangeIcon(colouredIcon(Qt::blue));
    f.n().changeToolTip(QStringLiteral("neu"));
    EXPECT_EQ(f.takeRequests(), (QStringList{"icon", "tip:neu"}));

    // With time-out 0 the control keeps it up; HideIcon takes it down.
    f.n().setBalloonTimeOut(0);
    f.n().ShowBalloon(QStringLiteral("T"), QStringLiteral("M"), Noticlet::None);
    EXPECT_FALSE(f.n().Timer1()->isRunning());
    f.n().HideIcon();
    EXPECT_FALSE(f.n().BalloonState());
    EXPECT_EQ(f.takeEvents(), (QStringList{"BalloonShow", "BalloonHide"}));
}

TEST(Noticlet, ContextMenuGoesToTheTray)
{
    Fixture f;
    QMenu menu;
    f.n().setContextMenu(&menu);
    EXPECT_EQ(f.tray->contextMenu(), &menu);
}

TEST(Noticlet, BagDefaultsAndTheProgramsValues)
{
    {
        Fixture f;
        f.n().initProperties();
        PropertyBag fresh;
        f.n().writeProperties(fresh);
        // BalloonTimeOut starts at 0, its bag default is 1000.
        EXPECT_EQ(fresh.keys(), QStringList{"BalloonTimeOut"});
        EXPECT_EQ(f.n().MessageAutoHideDelay(), 3000);
        EXPECT_EQ(f.n().MessageFadeSpeed(), 30);
        EXPECT_EQ(f.n().MessageTransparency(), 240);
        EXPECT_EQ(f.n().MessagePosition(), Noticlet::BottomRight);
        EXPECT_EQ(f.n().messageColour(0), 0xF7DFCBu);
    }
    // The values the program stores. The fixture creates the control from this bag.
    const PropertyBag program{{"AnimationDelay", 150}, {"BalloonTimeOut", 0}, {"MessageAutoHideDelay", 0}};
    Fixture f(true, &program);
    EXPECT_EQ(f.n().AnimationDelay(), 150);
    EXPECT_EQ(f.n().BalloonTimeOut(), 0);
    EXPECT_EQ(f.n().MessageAutoHideDelay(), 0);
    EXPECT_EQ(f.n().MessageFadeSpeed(), 30);
    EXPECT_TRUE(f.n().MessageCloseButton());
    EXPECT_TRUE(f.n().MessageTextHover());
    f.n().setMessageStyle(Noticlet::enOffice2003Silver);
    PropertyBag saved;
    f.n().writeProperties(saved);
    // Only values differing from their bag defaults are written, in a fixed order. BalloonTimeOut
    // 0 differs from 1000 and MessageAutoHideDelay 0 differs from 3000, while MessageFadeSpeed 30
    // matches its default and is left out.
    EXPECT_EQ(saved.keys(), (QStringList{"BalloonTimeOut", "AnimationDelay", "MessageStyle", "MessageAutoHideDelay"}));
    Fixture again(true, &saved);
    // The style comes back as 2 and its palette is loaded again with it.
    EXPECT_EQ(again.n().MessageStyle(), 2);
    EXPECT_EQ(again.n().messageColour(3), 0xDDCDCDu);
    EXPECT_EQ(again.n().AnimationDelay(), 150);
}

TEST(Noticlet, TimerIntervalsOutsideTheirRangeAreRefused)
{
    Fixture f;
    const auto error = [&](DispId id, const QVariant &value) {
        // errorOf returns the error number the let raised, or 0 when it raised none.
        return errorOf([&] { f.n().propertyLet(id, value); });
    };
    EXPECT_EQ(error(Noticlet::DISPID_MessageFadeSpeed, 70000), 380);
    EXPECT_EQ(f.n().MessageFadeSpeed(), 30);
    EXPECT_EQ(error(Noticlet::DISPID_BalloonTimeOut, -5), 380);
    EXPECT_EQ(f.n().BalloonTimeOut(), -5); // the field took it all the same
    // 65535 is accepted: no error is raised.
    EXPECT_EQ(error(Noticlet::DISPID_MessageAutoHideDelay, 65535), 0);
}

TEST(Noticlet, PopupStandsThreePixelsFromTheWorkAreaCorner)
{
    PopupFixture f;
    const QRect g = f.popup()->geometry();
    EXPECT_TRUE(f.popup()->isVisible());
    // The right and bottom edges stand 3 pixels inside the work area, at 897 and 647.
    EXPECT_EQ(g.x() + g.width(), 100 + 800 - 3);
    EXPECT_EQ(g.y() + g.height(), 50 + 600 - 3);
    EXPECT_TRUE(f.popup()->windowFlags() & Qt::WindowStaysOnTopHint);
    // No taskbar button and no focus taken: the window manager leaves it alone.
    EXPECT_TRUE(f.popup()->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_EQ(f.popup()->windowTitle(), QStringLiteral("Sumwright")) << "the window list names the message";

    f.n().setMessagePosition(Noticlet::Manual);
    f.n().setMessagePositionX(1500);
    f.n().setMessagePositionY(900);
    f.n().ShowMessage(QStringLiteral("A"), QStringLiteral("B"), 0);
    EXPECT_EQ(f.popup()->pos(), QPoint(100, 60));

    // Never off the work area.
    f.n().setMessagePositionX(-3000);
    f.n().ShowMessage(QStringLiteral("A"), QStringLiteral("B"), 0);
    EXPECT_EQ(f.popup()->x(), 100);
}

TEST(Noticlet, TextGetsALineFeedAndEmptyTextStillShows)
{
    PopupFixture f;
    QString text = QStringLiteral("B");
    // ShowMessage takes the text by reference and appends a line feed only when one is missing.
    // The second call therefore leaves "B\n" as it is.
    f.n().ShowMessage(QStringLiteral("A"), text, 0);
    EXPECT_EQ(text, QStringLiteral("B\n"));
    f.n().ShowMessage(QStringLiteral("A"), text, 0);
    EXPECT_EQ(text, QStringLiteral("B\n"));
    QString empty;
    f.n().ShowMessage(QStringLiteral("Titel"), empty, 0);
    EXPECT_EQ(empty, QStringLiteral("\n"));
    EXPECT_TRUE(f.popup()->isVisible());
}

TEST(Noticlet, FadeInReachesItsOpacityInTwentyFourTicks)
{
    PopupFixture f;
    // The fade in starts at alpha 0, fully transparent.
    EXPECT_EQ(f.n().messageAlpha(), 0);
    EXPECT_DOUBLE_EQ(f.popup()->windowOpacity(), 0.0);
    // Alpha climbs by 10 per tick: after 23 ticks it is 230, and the 24th reaches 240, the
    // MessageTransparency, which stops the timer.
    for (int i = 1; i <= 23; ++i)
        f.n().Timer3()->fire();
    EXPECT_EQ(f.n().messageAlpha(), 230);
    EXPECT_TRUE(f.n().Timer3()->isRunning());
    f.n().Timer3()->fire();
    EXPECT_EQ(f.n().messageAlpha(), 240);
    EXPECT_FALSE(f.n().Timer3()->isRunning());
    // Window opacity is alpha over 255.
    EXPECT_NEAR(f.popup()->windowOpacity(), 240 / 255.0, 0.01);
}

TEST(Noticlet, AutoHideFadesOutLingersAndHidesOnce)
{
    PopupFixture f;
    f.fadeInFully();
    EXPECT_TRUE(f.n().Timer4()->isRunning());
    // Firing the auto-hide timer starts the fade out on Timer3.
    f.n().Timer4()->fire();
    const int ticks = fireWhileRunning(f.n().Timer3(), "the fade out");
    EXPECT_EQ(ticks, 24);
    EXPECT_NEAR(f.popup()->windowOpacity(), 5 / 255.0, 0.01);
    // Lingering: still there for the 500 ms of Timer6.
    EXPECT_TRUE(f.popup()->isVisible());
    EXPECT_TRUE(f.takeEvents().isEmpty());
    f.n().Timer6()->fire();
    EXPECT_FALSE(f.popup()->isVisible());
    // Nothing left running that could hide it a second time.
    for (ControlTimer *t : {f.n().Timer3(), f.n().Timer4(), f.n().Timer5(), f.n().Timer6()}) {
        EXPECT_FALSE(t->isRunning()) << t->objectName().toStdString();
        t->fire();
    }
    EXPECT_EQ(f.takeEvents(), QStringList{"MessageBoxHide"});
}

TEST(Noticlet, AutoHideDelayZeroKeepsThePopupUp)
{
    Fixture f;
    // With delay 0, Timer4 never starts. Fired by hand, it neither hides the popup nor starts a
    // fade.
    f.n().setMessageAutoHideDelay(0);
    f.n().ShowMessage(QStringLiteral("A"), QStringLiteral("B"), 0);
    fireWhileRunning(f.n().Timer3(), "the fade");
    EXPECT_FALSE(f.n().Timer4()->isRunning());
    f.n().Timer4()->fire();
    EXPECT_TRUE(f.n().messageWindow()->isVisible());
    EXPECT_EQ(f.n().messageAlpha(), f.n().MessageTransparency());
}

TEST(Noticlet, CloseMessageFadesOutWithoutLingeringAndDoesNothingWhileHidden)
{
    Fixture f;
    // With no popup showing, CloseMessage starts no fade, marks nothing as closing and raises no
    // event.
    f.n().CloseMessage();
    EXPECT_FALSE(f.n().Timer3()->isEnabled());
    EXPECT_FALSE(f.n().messageClosing());
    EXPECT_TRUE(f.takeEvents().isEmpty());

    f.n().initProperties();
    f.n().ShowMessage(QStringLiteral("A"), QStringLiteral("B"), 0);
    fireWhileRunning(f.n().Timer3(), "the fade");
    // Closing fades out and hides at once, without the Timer6 linger that the auto-hide path uses.
    f.n().CloseMessage();
    fireWhileRunning(f.n().Timer3(), "the fade");
    EXPECT_FALSE(f.n().messageWindow()->isVisible());
    EXPECT_FALSE(f.n().Timer6()->isRunning());
    EXPECT_EQ(f.takeEvents(), QStringList{"MessageBoxHide"});
}

TEST(Noticlet, PointerOverAFadingPopupFadesItBackIn)
{
    PopupFixture f;
    f.fadeInFully();
    f.n().Timer4()->fire();
    // Five ticks of the fade out take alpha from 240 to 190.
    for (int i = 0; i < 5; ++i)
        f.n().Timer3()->fire();
    EXPECT_EQ(f.n().messageAlpha(), 190);

    // The pointer over the popup disables the auto-hide timer and starts Timer5 to watch for it
    // leaving. Meanwhile Timer3 fades the popup back to full.
    f.move(QPoint(5, 40));
    EXPECT_FALSE(f.n().Timer4()->isEnabled()) << "the auto-hide waits while the pointer is there";
    EXPECT_TRUE(f.n().Timer5()->isRunning());
    f.fadeInFully();
    EXPECT_EQ(f.n().messageAlpha(), 240);

    // The pointer gone: the full delay again.
    QCursor::setPos(0, 0);
    // Timer5 finds the pointer gone, disables itself and starts the auto-hide over again.
    f.n().Timer5()->fire();
    EXPECT_FALSE(f.n().Timer5()->isEnabled());
    EXPECT_TRUE(f.n().Timer4()->isRunning());
}

TEST(Noticlet, DragStartsOnlyInTheTopStrip)
{
    struct Case
    {
        int y;
        bool drags;
    };
    // Rows 0 to 13 start a drag and rows 14 on do not. Releasing without a move ends the drag and
    // leaves the popup where it was.
    for (const Case &c : {Case{0, true}, Case{13, true}, Case{14, false}, Case{15, false}}) {
        PopupFixture f;
        f.fadeInFully();
        const QPoint start = f.popup()->pos();
        QTest::mousePress(f.popup(), Qt::LeftButton, Qt::NoModifier, QPoint(40, c.y));
        EXPECT_EQ(f.n().messageDragging(), c.drags) << c.y;
        QTest::mouseRelease(f.popup(), Qt::LeftButton, Qt::NoModifier, QPoint(40, c.y));
        EXPECT_FALSE(f.n().messageDragging());
        EXPECT_EQ(f.popup()->pos(), start);
    }

    PopupFixture f;
    f.fadeInFully();
    const QPoint start = f.popup()->pos();
    QTest::mousePress(f.popup(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
    // The press was at global start + (40, 5). The move's global point, start + (10, -15), lies
    // (-30, -20) from it, and the popup follows by the same offset.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), QPointF(start + QPoint(40 - 30, 5 - 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.popup(), &move);
    EXPECT_EQ(f.popup()->pos(), start - QPoint(30, 20));
    QTest::mouseRelease(f.popup(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
    EXPECT_TRUE(f.takeEvents().isEmpty()) << "a drag is no click";
}

TEST(Noticlet, ClicksOnTextsAndOnThePopup)
{
    {
        PopupFixture f;
        f.fadeInFully();
        // Hovering the title shows the overlay at the title's top-left, and a click on the overlay
        // raises MessageTextClick with index 0.
        const QPoint title = f.n().textRect(0).topLeft() + QPoint(2, 2);
        f.move(title);
        QWidget *overlay = f.n().hoverOverlay();
        ASSERT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->pos(), f.n().textRect(0).topLeft());
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(f.takeEvents(), QStringList{"MessageTextClick(0)"});

        // A spot off both texts hides the overlay, and a click there raises MessageBoxClick.
        f.move(QPoint(5, f.popup()->height() - 5));
        EXPECT_FALSE(overlay->isVisible());
        QTest::mouseClick(f.popup(), Qt::LeftButton, Qt::NoModifier, QPoint(5, f.popup()->height() - 5));
        EXPECT_EQ(f.takeEvents(), QStringList{"MessageBoxClick"});
    }
    PopupFixture f;
    // Without hover there is no overlay. A click on the message text then raises the text click
    // and the popup click, in that order.
    f.n().setMessageTextHover(false);
    f.fadeInFully();
    const QPoint message = f.n().textRect(1).topLeft() + QPoint(2, 2);
    f.move(message);
    EXPECT_FALSE(f.n().hoverOverlay()->isVisible());
    QTest::mouseClick(f.popup(), Qt::LeftButton, Qt::NoModifier, message);
    EXPECT_EQ(f.takeEvents(), (QStringList{"MessageTextClick(1)", "MessageBoxClick"}));
}

TEST(Noticlet, CloseButtonShowsOverItsAreaAndClosesForGood)
{
    PopupFixture f;
    f.fadeInFully();
    QWidget *button = f.n().closeButtonWindow();
    const int left = f.popup()->width() - 18;
    // The close area starts 18 pixels from the right edge, so one pixel to the left of it shows no
    // button.
    f.move(QPoint(left - 1, 20));
    EXPECT_FALSE(button->isVisible());
    f.move(QPoint(left + 15, 14)); // the edges belong to the area
    EXPECT_TRUE(button->isVisible());
    // The button sits over the area, 15 by 15 from y 14.
    EXPECT_EQ(button->geometry(), QRect(left, 14, 15, 15));
    // Unpressed, the picture's corner pixel takes palette colour 2.
    EXPECT_EQ(at(f.n().closeButtonPicture(), 0, 0), f.n().messageColour(2));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
    EXPECT_EQ(at(f.n().closeButtonPicture(), 0, 0), RgbColor(0x800000)) << "pressed: a navy outline";
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
    // Releasing raises the click and marks the popup as closing. The fade out that follows hides
    // it and raises MessageBoxHide.
    EXPECT_EQ(f.takeEvents(), QStringList{"MessageCloseButtonClick"});
    EXPECT_TRUE(f.n().messageClosing());
    fireWhileRunning(f.n().Timer3(), "the fade");
    EXPECT_FALSE(f.popup()->isVisible());
    EXPECT_EQ(f.takeEvents(), QStringList{"MessageBoxHide"});
}

TEST(Noticlet, PalettePixelsOfTwoStyles)
{
    struct Case
    {
        qint32 style;
        RgbColor frame, stripTop, bodyTop;
    };
    // For each style, the expected colours of the frame, the top of the title strip and the top of
    // the body.
    for (const Case &c : {Case{Noticlet::enOffice2003Silver, 0x947C7C, 0xDDCDCD, 0xFAF2F3},
                          Case{Noticlet::enOffice2003Blue, 0x800000, 0xEDA170, 0xF7DFCB}}) {
        SCOPED_TRACE(c.style);
        PopupFixture f;
        f.n().setMessageStyle(c.style);
        f.n().ShowMessage(QStringLiteral("Sumwright"), QStringLiteral("Text"), Noticlet::enNone);
        const QImage &p = f.n().messagePicture();
        const int W = p.width();
        const int H = p.height();
        EXPECT_EQ(at(p, 0, 0), c.frame);
        EXPECT_EQ(at(p, 1, H - 1), c.frame);
        EXPECT_EQ(at(p, W - 2, 20), c.frame);
        EXPECT_EQ(at(p, 2, 2), c.stripTop);
        EXPECT_EQ(at(p, 5, 13), c.bodyTop);
        // The first grip mark: a dark square with a white shadow.
        const int start = roundHalfEven((W - 32) / 2.0) - 4;
        EXPECT_EQ(at(p, start, 5), c.frame);
        EXPECT_EQ(at(p, start + 1, 6), c.frame);
        EXPECT_EQ(at(p, start + 2, 7), rgb(255, 255, 255));
        // Texts at 21 pixels without an image.
        EXPECT_EQ(f.n().textRect(0).left(), 21);
        EXPECT_EQ(f.n().textRect(1).left(), 21);
    }
    PopupFixture withImage(Noticlet::enInformation);
    // An image moves both texts right to 56, and the title down to 30.
    EXPECT_EQ(withImage.n().textRect(0).left(), 56);
    EXPECT_EQ(withImage.n().textRect(0).top(), 30);

    // A style outside 0..3 keeps the colours loaded before.
    Fixture f;
    f.n().setMessageStyle(Noticlet::enOffice2003Olive);
    f.n().setMessageStyle(7);
    // The Olive colours set just before are still in place, since style 7 loaded no palette.
    EXPECT_EQ(f.n().messageColour(0), 0xCAE2E1u);
    EXPECT_EQ(f.n().messageColour(5), 0xCFF6FFu);
}

} // namespace
