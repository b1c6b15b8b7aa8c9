// The toolkit's global thread pool keeps the threads it was given at the
// start: work it is handed later never waits for a thread start.

#include "platform/toolkitpool.h"
#include "refusingthreads.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <thread>

using sw::test::g_refusedThreads;
using sw::test::g_refuseThreads;

// With the pool's threads started first, a draw that the toolkit hands to
// its pool in parts (an image with an alpha channel of many rows) ends when
// every later thread start is refused, and asks for no thread. In a fresh
// process, where the pool has no thread yet.
TEST(ToolkitPool, WorkHandedToThePoolEndsWhenNoThreadCanStartLater)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int running = sw::platform::keepToolkitPoolThreads(2);
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::fprintf(stderr, "the draw under refused thread starts did not end within 60 s\n");
                std::_Exit(3);
            }).detach();
            QImage picture(600, 600, QImage::Format_ARGB32);
            picture.fill(QColor(200, 30, 30, 128));
            QImage target(600, 600, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::white);
            g_refuseThreads = true;
            {
                QPainter painter(&target);
                painter.drawImage(0, 0, picture);
            }
            g_refuseThreads = false;
            const QColor blended = target.pixelColor(300, 599);
            std::fprintf(stderr, "drawn, %d pool threads, %d thread starts refused, red %d\n", running,
                         int(g_refusedThreads), blended.red());
            std::_Exit(running == 2 && g_refusedThreads == 0 && blended.red() > 200 && blended.green() < 160 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "drawn, 2 pool threads, 0 thread starts refused");
}

// A start refused at the start is a thread of the pool that never runs: the
// count says so, and the call ends.
TEST(ToolkitPool, ARefusedStartIsNotCountedAsRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_refuseThreads = true;
            const int running = sw::platform::keepToolkitPoolThreads(2);
            g_refuseThreads = false;
            std::fprintf(stderr, "%d pool threads run\n", running);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "0 pool threads run");
}
