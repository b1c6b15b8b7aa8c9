#pragma once

// A death-test child that is still in a call after `seconds` says which call
// (`doing`, a text that lives as long as the child) and ends with 5, instead
// of holding its test until the test runner gives up.

#include <csignal>
#include <cstring>

#include <unistd.h>

inline const char *&childBoundDoing()
{
    static const char *doing = "";
    return doing;
}

inline void boundChild(unsigned seconds, const char *doing)
{
    childBoundDoing() = doing;
    std::signal(SIGALRM, [](int) {
        static const char tail[] = " did not return within its bound\n";
        const char *said = childBoundDoing();
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, said, std::strlen(said));
        written = ::write(STDERR_FILENO, tail, sizeof tail - 1);
        ::_exit(5);
    });
    ::alarm(seconds);
}
