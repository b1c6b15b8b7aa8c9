#include "app/ui/main/firstpaint.h"

#include <QByteArray>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sees the window's first paint event. The window is painted parents first
// and handed to the display in the same step, so the line is written from
// the event loop once that step is over.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *window, int fd)
        : QObject(window)
        , m_fd(fd)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    static const char line[] = "painted\n";
                    ssize_t written = 0;
                    do
                        written = ::write(m_fd, line, sizeof line - 1);
                    while (written < 0 && errno == EINTR);
                    ::close(m_fd);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    int m_fd;
    bool m_seen = false;
};

} // namespace

void reportFirstPaint(QWidget *window)
{
    const QByteArray value = qgetenv("SUMWRIGHT_PAINT_FD");
    if (value.isEmpty() || !window)
        return;
    bool ok = false;
    const int fd = value.toInt(&ok);
    // Programs this one starts get neither the variable nor the descriptor.
    qunsetenv("SUMWRIGHT_PAINT_FD");
    if (!ok || fd < 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return;
    new FirstPaintWatch(window, fd);
}
