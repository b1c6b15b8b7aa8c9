// The real tray backend's right clicks: the menu opens once per click, and a
// second right click soon after the first, which the toolkit takes for a
// double click on its icon in an embedding tray, opens it too.

#include "platform/ui/tray.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include <memory>

// Stands for the toolkit's window of the icon in an embedding (XEmbed)
// tray, which the backend knows by its class name.
class QSystemTrayIconSys : public QWidget
{
    Q_OBJECT
};

namespace {

using sw::platform::TrayBackend;

class RealTray : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TrayBackend::setFactory({});
        tray = TrayBackend::create();
        tray->setContextMenu(&menu);
        menu.addAction(QStringLiteral("Sumwright öffnen"));
        QObject::connect(&menu, &QMenu::aboutToShow, [this] { ++menuOpened; });
        QObject::connect(tray.get(), &TrayBackend::activated, [this](TrayBackend::Activation how) {
            if (how == TrayBackend::Context)
                ++rightClicks;
        });
        icon = tray->findChild<QSystemTrayIcon *>();
        ASSERT_TRUE(icon);
    }
    void TearDown() override { menu.hide(); }

    // A press of `button` that the toolkit delivers as a double click.
    static void doubleClick(QWidget &on, Qt::MouseButton button)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(4, 4), on.mapToGlobal(QPointF(4, 4)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(&on, &event);
    }

    QMenu menu;
    std::unique_ptr<TrayBackend> tray;
    QSystemTrayIcon *icon = nullptr;
    int menuOpened = 0;
    int rightClicks = 0;
};

} // namespace

TEST_F(RealTray, AMenuTheTrayOpenedItselfIsNotOpenedAgain)
{
    // An embedding tray: the toolkit opens the menu, then reports the click.
    menu.popup(QPoint(40, 40));
    ASSERT_EQ(menuOpened, 1);
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(menuOpened, 1) << "the open menu was opened once more";
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(rightClicks, 1);
    // A tray that only reports the right click: the backend opens the menu.
    menu.hide();
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(menuOpened, 2);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(rightClicks, 2);
}

TEST_F(RealTray, ASecondRightClickSoonAfterTheFirstOpensTheMenuInAnEmbeddingTray)
{
    struct Case
    {
        const char *what;
        bool onTheIcon;
        Qt::MouseButton button;
        bool opens;
    };
    const Case cases[] = {
        {"right, on the icon", true, Qt::RightButton, true},
        {"left, on the icon", true, Qt::LeftButton, false},
        {"right, elsewhere", false, Qt::RightButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        menu.hide();
        menuOpened = 0;
        rightClicks = 0;
        QSystemTrayIconSys iconWindow;
        QWidget other;
        doubleClick(c.onTheIcon ? static_cast<QWidget &>(iconWindow) : other, c.button);
        EXPECT_EQ(menu.isVisible(), c.opens);
        EXPECT_EQ(menuOpened, c.opens ? 1 : 0);
        EXPECT_EQ(rightClicks, c.opens ? 1 : 0);
    }
}

#include "test_tray.moc"
