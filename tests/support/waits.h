#pragma once

// Waits that end within a bound of their own and say what they waited for,
// for the waits whose system call has no time limit.

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace sw::test {

// Waits up to `milliseconds` for the child `pid` to end and gives its status;
// a child still running then is killed and reaped, and false comes back.
inline bool waitForChild(pid_t pid, int *status, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int got = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &got, WNOHANG);
        if (ended == pid) {
            if (status)
                *status = got;
            return true;
        }
        if (ended < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        const struct timespec pause = {0, 2 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &got, 0) < 0 && errno == EINTR) {
    }
    if (status)
        *status = got;
    return false;
}

// A read of `fd` that waits at most `milliseconds` for something to read:
// -1 with errno ETIMEDOUT when nothing came.
inline ssize_t readWithin(int fd, void *buffer, size_t size, int milliseconds)
{
    pollfd ready = {fd, POLLIN, 0};
    int got;
    while ((got = ::poll(&ready, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    if (got == 0) {
        errno = ETIMEDOUT;
        return -1;
    }
    if (got < 0)
        return -1;
    return ::read(fd, buffer, size);
}

} // namespace sw::test
