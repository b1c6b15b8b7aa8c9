// A control paints on its own thread: a paint never waits for a thread that
// could not be started.

#include "tessellink/classfactory.h"
#include "tessellink/framexp.h"
#include "refusingthreads.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace tessellink;
using sw::test::g_refusedThreads;
using sw::test::g_refuseThreads;

namespace {

// A region of two rectangles side by side, each over a hundred rows high: as
// a window half covered by another is exposed.
QRegion twoParts()
{
    return QRegion(0, 0, 300, 400) + QRegion(310, 20, 280, 360);
}

// The frame painted into an image of the window's format, through `region`.
QImage painted(FrameXP &frame, const QRegion &region)
{
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    frame.render(&image, QPoint(), region);
    return image;
}

} // namespace

// With every thread start refused, a control still paints through a region
// of several rectangles, shown or rendered, without asking for a thread, and
// paints what it paints with threads to spare. Each case runs in a fresh
// process, where the toolkit's thread pool has no thread yet.
TEST(PaintThreads, AControlPaintsThroughAClipOfManyRectanglesWhenNoThreadCanStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::unique_ptr<FrameXP> frame(createControl<FrameXP>(nullptr));
            frame->resize(600, 400);
            frame->setCaption(QStringLiteral("Verzeichnis"));
            const QImage expected = painted(*frame, QRegion(frame->rect()));
            frame->show();
            // A paint that waits for ever is ended here, with what it waited for.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::fprintf(stderr, "the paint under refused thread starts did not end within 60 s\n");
                std::_Exit(3);
            }).detach();
            g_refuseThreads = true;
            const QImage image = painted(*frame, twoParts());
            frame->repaint(twoParts());
            g_refuseThreads = false;
            for (const QRect &part : twoParts()) {
                if (image.copy(part) != expected.copy(part)) {
                    std::fprintf(stderr, "the region painted other pixels than the whole frame\n");
                    std::_Exit(4);
                }
            }
            std::fprintf(stderr, "painted, %d thread starts refused\n", int(g_refusedThreads));
            std::_Exit(g_refusedThreads == 0 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "painted, 0 thread starts refused");
}
