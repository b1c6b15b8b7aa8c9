#include "app/core/programstate.h"
#include "app/ui/main/frmmain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace {

// Runs the real main loop until the window's close ends it; exits the
// process with 0 when the loop returned and the window is gone.
[[noreturn]] void closeWindowAndExit()
{
    ProgramState state;
    frmMain window(state);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    // A program that does not end would otherwise hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    const int code = QApplication::exec();
    std::_Exit(code == 0 && window.hasEnded() && !window.isVisible() ? 0 : 1);
}

} // namespace

// Closing the main window is the way a user ends the program: the event loop
// must return, and nothing may hold it open. The application's main loop ends
// for good there (later modal loops of the same process return at once), so
// it runs in a process of its own.
TEST(MainWindow, ClosingTheWindowEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeWindowAndExit(), ::testing::ExitedWithCode(0), "");
}
