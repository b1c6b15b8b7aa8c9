// The tool-tip class: nothing before Create, the stored tool flags, title
// and icon, colours, delays, the tool registry and what the tips show.

#include "tessellink/classfactory.h"
#include "tessellink/tooltip.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace tessellink;
using controltest::errorOf;

namespace {

// A 200 x 100 window holding two buttons, OK at (10, 10, 60, 24) and Abbrechen at (80, 10, 80,
// 24), plus a tool-tip object that is not yet created. The buttons are children of the window,
// which deletes them. tips is declared last, so it is destroyed before the window and its buttons.
struct TipForm
{
    QWidget window;
    QPushButton *ok;
    QPushButton *cancel;
    clsToolTip tips;

    TipForm()
    {
        window.resize(200, 100);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setGeometry(10, 10, 60, 24);
        cancel = new QPushButton(QStringLiteral("Abbrechen"), &window);
        cancel->setGeometry(80, 10, 80, 24);
    }
};

// Qt lets a hidden tip fade out for a moment.
bool tipGoes()
{
    // Polls QToolTip::isVisible for up to 2000 ms and gives true as soon as the tip has gone.
    return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
}

} // namespace

TEST(ToolTip, MembersBeforeCreateDoNothing)
{
    // Before Create every setter is ignored. Each getter then reads false, empty or zero, and
    // HitTest finds nothing.
    TipForm f;
    f.tips.setTitle(QStringLiteral("Titel"));
    f.tips.setIcon(clsToolTip::enInfoIcon);
    f.tips.setBackColor(0x0000FF);
    f.tips.AddTool(f.ok, 0, QStringLiteral("Text"));
    f.tips.SetDelayTime(clsToolTip::sdtInitial, 100);
    EXPECT_FALSE(f.tips.Enabled());
    EXPECT_EQ(f.tips.Title(), QString());
    EXPECT_EQ(f.tips.icon(), 0);
    EXPECT_EQ(f.tips.ToolCount(), 0);
    EXPECT_EQ(f.tips.BackColor(), 0u);
    EXPECT_EQ(f.tips.ForeColor(), 0u);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtInitial), 0);
    EXPECT_FALSE(f.tips.HitTest(&f.window, 20, 20));

    // A title set before Create is lost.
    f.tips.Create(&f.window, 0);
    EXPECT_TRUE(f.tips.Enabled());
    EXPECT_EQ(f.tips.Title(), QString());
    EXPECT_EQ(f.tips.ToolCount(), 0);
}

TEST(ToolTip, AddToolStoresItsFlagsOverTheFixedBits)
{
    struct Case
    {
        qint32 flags;
        qint32 stored;
    };
    // Each case pairs the flags given to AddTool with the value toolFlags reports afterwards. Even
    // no flags read back as 0x11, so bits are added beyond those passed.
    const Case cases[] = {
        {0, 0x11},
        {clsToolTip::tfTrack, 0x21},
        {clsToolTip::tfCenterTip, 0x13},
        {clsToolTip::tfAbsolute | clsToolTip::tfTrack, 0xA1},
    };
    for (const Case &c : cases) {
        TipForm f;
        f.tips.Create(&f.window, clsToolTip::ttfAlwaysTip);
        f.tips.AddTool(f.ok, c.flags, QStringLiteral("Text"));
        EXPECT_EQ(f.tips.toolFlags(f.ok), c.stored) << c.flags;
    }
}

TEST(ToolTip, ToolsAreRegisteredPerControl)
{
    TipForm f;
    f.tips.Create(&f.window, 0);
    // A tool with empty text is still counted; it simply has no tip, so its width reads 0.
    f.tips.AddTool(f.ok, 0, QStringLiteral("Bestätigen"));
    f.tips.AddTool(f.cancel, 0, QString());
    EXPECT_EQ(f.tips.ToolCount(), 2);
    EXPECT_EQ(f.tips.tipText(f.cancel), QString()) << "an empty text registers a tool without a tip";
    EXPECT_EQ(f.tips.GetToolTipWidth(f.cancel), 0);

    // Giving the tool text afterwards gives it a measurable tip of positive width and height.
    f.tips.SetTipText(f.cancel, QStringLiteral("Verwerfen"));
    EXPECT_EQ(f.tips.toolText(f.cancel), QStringLiteral("Verwerfen"));
    EXPECT_GT(f.tips.GetToolTipWidth(f.cancel), 0);
    EXPECT_GT(f.tips.GetToolTipHeight(f.cancel), 0);

    // Hit test in the container's coordinates.
    EXPECT_TRUE(f.tips.HitTest(&f.window, 20, 20));
    EXPECT_FALSE(f.tips.HitTest(&f.window, 5, 80));

    // After DeleteTool, OK's width reads 0 and the point over it no longer hits.
    f.tips.DeleteTool(f.ok);
    EXPECT_EQ(f.tips.ToolCount(), 1);
    EXPECT_EQ(f.tips.GetToolTipWidth(f.ok), 0) << "no tool any more";
    EXPECT_FALSE(f.tips.HitTest(&f.window, 20, 20));

    // A destroyed control takes its tool with it.
    delete f.cancel;
    // Deleting the button alone drops its tool, without calling DeleteTool.
    EXPECT_EQ(f.tips.ToolCount(), 0);
}

TEST(ToolTip, SecondCreateDropsTheTools)
{
    TipForm f;
    f.tips.Create(&f.window, 0);
    f.tips.AddTool(f.ok, 0, QStringLiteral("a"));
    f.tips.setTitle(QStringLiteral("Titel"));
    f.tips.setIcon(clsToolTip::enWarningIcon);
    f.tips.setEnabled(false);
    // Creating again clears the tools, title and icon and turns the tips back on.
    f.tips.Create(&f.window, 0);
    EXPECT_EQ(f.tips.ToolCount(), 0);
    EXPECT_EQ(f.tips.Title(), QString());
    EXPECT_EQ(f.tips.icon(), 0);
    EXPECT_TRUE(f.tips.Enabled());
}

TEST(ToolTip, TitleAndIconAfterCreate)
{
    TipForm f;
    f.tips.Create(&f.window, 0);
    f.tips.AddTool(f.ok, 0, QStringLiteral("Bestätigen <b>jetzt</b>"));
    f.tips.setTitle(QStringLiteral("Hinweis"));
    f.tips.setIcon(clsToolTip::enWarningIcon);
    EXPECT_EQ(f.tips.Title(), QStringLiteral("Hinweis"));
    EXPECT_EQ(f.tips.icon(), qint32(clsToolTip::enWarningIcon));
    // The tip text is the title, a newline, then the tool text, with the markup kept as given.
    EXPECT_EQ(f.tips.tipText(f.ok), QStringLiteral("Hinweis\nBestätigen <b>jetzt</b>"));
}

TEST(ToolTip, ColoursAreResolvedAndReachTheTipsPalette)
{
    TipForm f;
    f.tips.Create(&f.window, 0);
    // Right after Create the colours are the system info colours.
    EXPECT_EQ(f.tips.BackColor(), sysColor(ColorInfoBk));
    EXPECT_EQ(f.tips.ForeColor(), sysColor(ColorInfoText));
    // A colour with the high bit set is resolved through sysColor: 0x8000000F reads back as the
    // button-face system colour.
    f.tips.setBackColor(0x8000000F);
    EXPECT_EQ(f.tips.BackColor(), sysColor(ColorBtnFace));
    f.tips.setForeColor(0x00CC6600);
    EXPECT_EQ(f.tips.ForeColor(), 0x00CC6600u);
    const QPalette palette = f.tips.tipPalette();
    EXPECT_EQ(palette.color(QPalette::ToolTipBase), toQColor(sysColor(ColorBtnFace)));
    // The palette shows the colour written as 0x00CC6600 as QColor(0, 0x66, 0xCC), so the lowest
    // byte is red.
    EXPECT_EQ(palette.color(QPalette::ToolTipText), QColor(0, 0x66, 0xCC));
}

TEST(ToolTip, AutomaticDelaySetsAllThreeTimes)
{
    TipForm f;
    f.tips.Create(&f.window, 0);
    // The defaults are 500 ms to show, 5000 ms before the tip closes and 100 ms between tips.
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtInitial), 500);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtAutoPop), 5000);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtReshow), 100);
    // Automatic derives all three from one value. With 200, the initial delay is 200, auto-pop is
    // ten times that (2000) and reshow a fifth of it (40).
    f.tips.SetDelayTime(clsToolTip::sdtAutomatic, 200);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtInitial), 200);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtAutoPop), 2000);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtReshow), 40);
    // Setting one time leaves the others as Automatic set them.
    f.tips.SetDelayTime(clsToolTip::sdtAutoPop, 7000);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtAutoPop), 7000);
    EXPECT_EQ(f.tips.GetDelayTime(clsToolTip::dtInitial), 200);
}

TEST(ToolTip, TrackingToolsShowOnlyWhereTheHostPutsThem)
{
    TipForm f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window)) << "f.window: not shown within 5 s";
    f.tips.Create(&f.window, clsToolTip::ttfAlwaysTip);
    f.tips.AddTool(f.ok, clsToolTip::tfTrack, QStringLiteral("Spur"));
    // A tool-tip help event at (5, 5) inside OK, sent directly so that no hover delay is involved.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.ok->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f.ok, &help);
    EXPECT_FALSE(QToolTip::isVisible()) << "a tracking tool does not pop up by itself";
    f.tips.SetTracking(f.ok, true);
    EXPECT_TRUE(f.tips.isTracking(f.ok));
    // Setting the track position while tracking is on shows the tip at once. Its text is the tool
    // text passed through tipMarkup.
    f.tips.SetTrackPosition(f.ok, 100, 50);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), clsToolTip::tipMarkup(QStringLiteral("Spur")));
    // Switching tracking off hides the tip; tipGoes waits out the fade.
    f.tips.SetTracking(f.ok, false);
    EXPECT_TRUE(tipGoes());
}

TEST(ToolTip, DisabledTipsStayHidden)
{
    TipForm f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window)) << "f.window: not shown within 5 s";
    f.tips.Create(&f.window, clsToolTip::ttfAlwaysTip);
    f.tips.AddTool(f.ok, 0, QStringLiteral("<i>kein Markup</i>"));
    // With the tips disabled the help event shows nothing. After enabling, the same event shows
    // the tip.
    f.tips.setEnabled(false);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.ok->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f.ok, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    f.tips.setEnabled(true);
    QCoreApplication::sendEvent(f.ok, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // The angle brackets come back escaped, so the tool text is shown as literal text and not read
    // as markup.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;i&gt;"))) << "shown as plain text";
    f.tips.HideTips();
    EXPECT_TRUE(tipGoes());
}

TEST(ToolTip, CreateNeedsAForm)
{
    clsToolTip tips;
    // Without a form, Create raises error 424 and the object stays uncreated.
    EXPECT_EQ(errorOf([&] { tips.Create(nullptr, 0); }), 424) << "no form was accepted";
    EXPECT_FALSE(tips.isCreated());
}
