#pragma once

#include <memory>
#include <string>

#include <time.h>

// Opens a few files in one system call, through a submission ring of the
// kernel (io_uring), for a thread that is about to digest them one after the
// other: on many tiny files the system calls themselves are a good part of
// the work. Each file is opened exactly as open(2) would open it, with the
// given flags; the descriptors are handed out in the order of the names and
// belong to whoever takes them. Where the system offers no ring (an older
// kernel, a sandbox that forbids it), nothing is opened ahead and every
// file is opened the usual way. One object per thread.
class OpenAhead
{
public:
    static constexpr int kMost = 16;
    // The bytes read ahead of each file at most: a file smaller than this is
    // read whole with its open.
    static constexpr int kFirstBytes = 16 * 1024;
    // take(): not opened ahead.
    static constexpr int kNotAhead = -2;

    OpenAhead() = default;
    OpenAhead(const OpenAhead &) = delete;
    OpenAhead &operator=(const OpenAhead &) = delete;
    ~OpenAhead();

    // The names to open next, to be filled in (at most kMost).
    std::string *names() { return m_names; }
    // Opens the first `count` names, after closing what was opened ahead
    // before and not taken, and reads the start of each file opened, of what
    // the system holds in memory (a read by position that must not wait,
    // which pipes, most devices and the files of virtual file systems refuse).
    void open(int count, int flags);
    // What was read ahead of a file taken.
    struct First
    {
        const unsigned char *bytes = nullptr;
        int size = -1; // -1: nothing read
        struct timespec before = {}; // the real-time clock before the open
    };
    // The descriptor opened ahead for `name`; the names opened before it and
    // not taken are closed. -1 (errno as the open left it) when its open
    // failed, kNotAhead when it was not among the names.
    int take(const char *name, First *first);
    // Closes what was opened ahead and not taken.
    void closeRest();

private:
    bool setUp();
    bool submitAndWait(int count, int *results, int slots);
    void readFirst();

    struct Ring
    {
        int fd = -1;
        void *rings = nullptr;
        size_t ringsSize = 0;
        void *sqes = nullptr;
        size_t sqesSize = 0;
        unsigned *sqTail = nullptr;
        unsigned *sqMask = nullptr;
        unsigned *sqArray = nullptr;
        unsigned *cqHead = nullptr;
        unsigned *cqTail = nullptr;
        unsigned *cqMask = nullptr;
        void *cqes = nullptr;
    } m_ring;
    enum class State {
        Untried,
        Ready,
        Unavailable
    } m_state = State::Untried;

    std::string m_names[kMost];
    int m_results[kMost] = {}; // descriptor, or -errno
    int m_firstSizes[kMost] = {}; // bytes read, or -errno
    std::unique_ptr<unsigned char[]> m_first; // kMost blocks of kFirstBytes
    struct timespec m_before = {};
    int m_count = 0;
    int m_next = 0;
};
