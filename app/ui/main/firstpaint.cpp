// The moment the main window's first frame reached the display.

#include "app/ui/main/firstpaint.h"

#include <QByteArray>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sees the window's first paint event and queues its step behind it.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *window, std::function<void()> step)
        : QObject(window)
        , m_step(std::move(step))
    {
        // The watch is the window's child, so it goes with the window and the step is then never
        // called.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            // Queued, so the step runs only after the whole paint event has been handled.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The step is moved out and the watch's deletion is scheduled before the step
                    // runs.
                    const std::function<void()> step = std::move(m_step);
                    deleteLater();
                    step();
                },
                Qt::QueuedConnection);
        }
        // Returning false lets the paint event reach the window as usual.
        return false;
    }

private:
    std::function<void()> m_step;
    bool m_seen = false;
};

} // namespace

void afterFirstPaint(QWidget *window, std::function<void()> step)
{
    if (window && step)
        new FirstPaintWatch(window, std::move(step));
}

void reportFirstPaint(QWidget *window)
{
    const QByteArray value = qgetenv("SUMWRIGHT_PAINT_FD");
    if (value.isEmpty() || !window)
        return;
    bool ok = false;
    // The variable is removed even when the value is not a number.
    const int fd = value.toInt(&ok);
    // Programs this one starts get neither the variable nor the descriptor.
    qunsetenv("SUMWRIGHT_PAINT_FD");
    // FD_CLOEXEC keeps started programs from inheriting the descriptor; a descriptor that fcntl
    // rejects leaves the window unwatched.
    if (!ok || fd < 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return;
    afterFirstPaint(window, [fd] {
        // Writing sizeof line - 1 bytes leaves out the terminating null, so exactly "painted\n" is
        // written.
        static const char line[] = "painted\n";
        ssize_t written = 0;
        // Only an interrupted write is retried; any other failure or short write is left as it is,
        // and the descriptor is closed either way.
        do
            written = ::write(fd, line, sizeof line - 1);
        while (written < 0 && errno == EINTR);
        ::close(fd);
    });
}
