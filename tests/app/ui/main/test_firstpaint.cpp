// The start-up mark a bench reads: one line after the window's first paint,
// through the descriptor the environment names, and nothing else.

#include "app/ui/main/firstpaint.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTest>
#include <QWidget>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What the pipe holds now: the bytes, "<eof>" once the writer closed it, or
// "" when nothing is there yet.
QByteArray drain(int fd)
{
    QByteArray text;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, int(n));
            continue;
        }
        if (n == 0)
            text += "<eof>";
        return text;
    }
}

} // namespace

TEST(FirstPaint, OneLineAfterTheFirstPaintThenTheDescriptorIsClosed)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    qputenv("SUMWRIGHT_PAINT_FD", QByteArray::number(fds[1]));

    QWidget window;
    window.resize(200, 100);
    reportFirstPaint(&window);
    // Programs started later neither see the variable nor inherit the pipe.
    EXPECT_FALSE(qEnvironmentVariableIsSet("SUMWRIGHT_PAINT_FD"));
    EXPECT_EQ(::fcntl(fds[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    QCoreApplication::processEvents();
    EXPECT_EQ(drain(fds[0]), QByteArray()) << "marked before the window was shown";

    window.show();
    QByteArray seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            seen += drain(fds[0]);
            return seen.endsWith("<eof>");
        },
        5000))
        << "the first paint's mark and the pipe's end did not come within 5 s";
    EXPECT_EQ(seen, QByteArray("painted\n<eof>"));
    // Later paints write nothing more.
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(drain(fds[0]), QByteArray("<eof>"));
    ::close(fds[0]);
}
