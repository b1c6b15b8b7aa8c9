#include "pthash/openahead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__linux__) && defined(SYS_io_uring_setup) && defined(SYS_io_uring_enter) && __has_include(<linux/io_uring.h>)
#include <linux/io_uring.h>
#define PTHASH_HAS_RING 1
#else
#define PTHASH_HAS_RING 0
#endif

OpenAhead::~OpenAhead()
{
    closeRest();
#if PTHASH_HAS_RING
    if (m_ring.sqes)
        ::munmap(m_ring.sqes, m_ring.sqesSize);
    if (m_ring.rings)
        ::munmap(m_ring.rings, m_ring.ringsSize);
    if (m_ring.fd >= 0)
        ::close(m_ring.fd);
#endif
}

bool OpenAhead::setUp()
{
#if PTHASH_HAS_RING
    m_state = State::Unavailable;
    io_uring_params params;
    std::memset(&params, 0, sizeof params);
    const int fd = int(::syscall(SYS_io_uring_setup, unsigned(kMost), &params));
    if (fd < 0)
        return false;
    // One mapping for both rings (all kernels that open files through a ring
    // offer that).
    if (!(params.features & IORING_FEAT_SINGLE_MMAP)) {
        ::close(fd);
        return false;
    }
    const size_t sqSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    const size_t cqSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    const size_t ringsSize = sqSize > cqSize ? sqSize : cqSize;
    const size_t sqesSize = params.sq_entries * sizeof(io_uring_sqe);
    void *rings = ::mmap(nullptr, ringsSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, IORING_OFF_SQ_RING);
    void *sqes = rings == MAP_FAILED ? MAP_FAILED
                                     : ::mmap(nullptr, sqesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd,
                                              IORING_OFF_SQES);
    if (rings == MAP_FAILED || sqes == MAP_FAILED) {
        if (rings != MAP_FAILED)
            ::munmap(rings, ringsSize);
        ::close(fd);
        return false;
    }
    char *base = static_cast<char *>(rings);
    m_ring.fd = fd;
    m_ring.rings = rings;
    m_ring.ringsSize = ringsSize;
    m_ring.sqes = sqes;
    m_ring.sqesSize = sqesSize;
    m_ring.sqTail = reinterpret_cast<unsigned *>(base + params.sq_off.tail);
    m_ring.sqMask = reinterpret_cast<unsigned *>(base + params.sq_off.ring_mask);
    m_ring.sqArray = reinterpret_cast<unsigned *>(base + params.sq_off.array);
    m_ring.cqHead = reinterpret_cast<unsigned *>(base + params.cq_off.head);
    m_ring.cqTail = reinterpret_cast<unsigned *>(base + params.cq_off.tail);
    m_ring.cqMask = reinterpret_cast<unsigned *>(base + params.cq_off.ring_mask);
    m_ring.cqes = base + params.cq_off.cqes;
    m_state = State::Ready;
    return true;
#else
    m_state = State::Unavailable;
    return false;
#endif
}

void OpenAhead::open(int count, int flags)
{
    closeRest();
    if (count > kMost)
        count = kMost;
    if (count <= 0 || m_state == State::Unavailable || (m_state == State::Untried && !setUp()))
        return;
#if PTHASH_HAS_RING
    ::clock_gettime(CLOCK_REALTIME_COARSE, &m_before);
    unsigned tail = *m_ring.sqTail;
    auto *sqes = static_cast<io_uring_sqe *>(m_ring.sqes);
    for (int i = 0; i < count; ++i, ++tail) {
        const unsigned slot = tail & *m_ring.sqMask;
        io_uring_sqe &sqe = sqes[slot];
        std::memset(&sqe, 0, sizeof sqe);
        sqe.opcode = IORING_OP_OPENAT;
        sqe.fd = AT_FDCWD;
        sqe.addr = reinterpret_cast<uint64_t>(m_names[i].c_str());
        sqe.open_flags = uint32_t(flags);
        sqe.user_data = uint64_t(i);
        m_ring.sqArray[slot] = slot;
    }
    __atomic_store_n(m_ring.sqTail, tail, __ATOMIC_RELEASE);
    for (int i = 0; i < count; ++i) {
        m_results[i] = -EAGAIN;
        m_firstSizes[i] = -EAGAIN;
    }
    m_next = 0;
    m_count = submitAndWait(count, m_results, count) ? count : 0;
    readFirst();
#else
    (void)flags;
#endif
}

// Reads the start of every file opened, in one go.
void OpenAhead::readFirst()
{
#if PTHASH_HAS_RING
    if (m_count == 0 || m_state != State::Ready)
        return;
    if (!m_first)
        m_first.reset(new (std::nothrow) unsigned char[size_t(kMost) * kFirstBytes]);
    if (!m_first)
        return;
    unsigned tail = *m_ring.sqTail;
    auto *sqes = static_cast<io_uring_sqe *>(m_ring.sqes);
    int reads = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_results[i] < 0)
            continue;
        const unsigned slot = tail++ & *m_ring.sqMask;
        io_uring_sqe &sqe = sqes[slot];
        std::memset(&sqe, 0, sizeof sqe);
        sqe.opcode = IORING_OP_READ;
        sqe.fd = m_results[i];
        sqe.addr = reinterpret_cast<uint64_t>(m_first.get() + size_t(i) * kFirstBytes);
        sqe.len = kFirstBytes;
        sqe.off = 0;
        sqe.rw_flags = RWF_NOWAIT;
        sqe.user_data = uint64_t(i);
        m_ring.sqArray[slot] = slot;
        ++reads;
    }
    if (reads == 0)
        return;
    __atomic_store_n(m_ring.sqTail, tail, __ATOMIC_RELEASE);
    submitAndWait(reads, m_firstSizes, m_count);
#endif
}

// Submits `count` entries and waits until each has its result in `results`
// (by the entry's number, below `slots`). Every entry submitted ends with a
// result, so no descriptor is left unknown. False when nothing went in: the
// ring is not used again.
bool OpenAhead::submitAndWait(int count, int *results, int slots)
{
#if PTHASH_HAS_RING
    unsigned head = *m_ring.cqHead;
    unsigned toSubmit = unsigned(count);
    unsigned seen = 0;
    while (seen < unsigned(count)) {
        const long submitted = ::syscall(SYS_io_uring_enter, m_ring.fd, toSubmit, unsigned(count) - seen,
                                         IORING_ENTER_GETEVENTS, nullptr, 0);
        if (submitted > 0)
            toSubmit -= unsigned(submitted);
        const unsigned tail = __atomic_load_n(m_ring.cqTail, __ATOMIC_ACQUIRE);
        for (; head != tail; ++head, ++seen) {
            const auto &cqe = static_cast<const io_uring_cqe *>(m_ring.cqes)[head & *m_ring.cqMask];
            if (cqe.user_data < uint64_t(slots))
                results[cqe.user_data] = cqe.res;
        }
        __atomic_store_n(m_ring.cqHead, head, __ATOMIC_RELEASE);
        if (submitted < 0 && errno != EINTR && errno != EAGAIN && errno != EBUSY && toSubmit == unsigned(count)) {
            m_state = State::Unavailable;
            return false;
        }
    }
    return true;
#else
    (void)count;
    (void)results;
    (void)slots;
    return false;
#endif
}

int OpenAhead::take(const char *name, First *first)
{
    *first = First();
    for (int i = m_next; i < m_count; ++i) {
        if (m_names[i] != name)
            continue;
        // Those before it were not asked for.
        for (int k = m_next; k < i; ++k) {
            if (m_results[k] >= 0)
                ::close(m_results[k]);
        }
        m_next = i + 1;
        if (m_results[i] >= 0) {
            if (m_firstSizes[i] >= 0 && m_first) {
                first->bytes = m_first.get() + size_t(i) * kFirstBytes;
                first->size = m_firstSizes[i];
                first->before = m_before;
            }
            return m_results[i];
        }
        errno = -m_results[i];
        return -1;
    }
    return kNotAhead;
}

void OpenAhead::closeRest()
{
    for (int i = m_next; i < m_count; ++i) {
        if (m_results[i] >= 0)
            ::close(m_results[i]);
    }
    m_count = 0;
    m_next = 0;
}
