#include "app/ui/main/frmmain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

// Closing the main window is the way a user ends the program: the event loop
// must return, and nothing may hold it open.
TEST(MainWindow, ClosingTheWindowEndsTheProgram)
{
    frmMain window;
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    // A program that does not end would otherwise hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(window.hasEnded());
    EXPECT_FALSE(window.isVisible());
}
