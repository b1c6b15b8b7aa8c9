#pragma once

// Watches a FIFO while a call that must not wait on it runs. Should the call
// still be running after `bound`, the watch opens the FIFO for writing and
// closes it again: that ends the wait of a reader blocked in its open (and
// gives a blocked read its end of file), so the test goes on and fails
// instead of hanging. released() says whether the watch had to do that.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace sw::test {

class FifoWatch
{
public:
    explicit FifoWatch(const QString &fifo, std::chrono::milliseconds bound = std::chrono::seconds(5))
        : m_path(QFile::encodeName(fifo))
        , m_thread([this, bound] { watch(bound); })
    {
    }
    ~FifoWatch() { stop(); }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    // The call has returned: the watch ends.
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // True when the call was still waiting on the FIFO after the bound.
    bool released() const { return m_released.load(); }

private:
    void watch(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_wake.wait_for(lock, bound, [this] { return m_done; }))
            return;
        // A reader waits in the FIFO's open or read: a writer that comes and
        // goes ends its wait. Tried until the call has returned.
        while (!m_done) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    }

    QByteArray m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace sw::test
