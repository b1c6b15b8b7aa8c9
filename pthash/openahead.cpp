#include "pthash/openahead.h"

#include "pthash/seams.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <liburing.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The result of an entry the ring gave nothing for (yet).
constexpr int kNoResult = INT_MIN;
// Submissions or waits that the kernel interrupts or asks to repeat are
// repeated this often in one step at most; then the ring is given up.
constexpr int kRetries = 4;

std::atomic<bool> g_seamsSet{false};
std::mutex g_seamsMutex;
PTHashSeams g_seams;

PTHashSeams currentSeams()
{
    if (!g_seamsSet.load(std::memory_order_acquire))
        return PTHashSeams();
    std::lock_guard lock(g_seamsMutex);
    return g_seams;
}

} // namespace

void setOpenAheadSeams(const PTHashSeams *seams)
{
    std::lock_guard lock(g_seamsMutex);
    g_seams = seams ? *seams : PTHashSeams();
    g_seamsSet.store(seams != nullptr, std::memory_order_release);
}

void readFileClock(struct timespec *now)
{
    ::clock_gettime(CLOCK_REALTIME_COARSE, now);
    if (g_seamsSet.load(std::memory_order_acquire))
        now->tv_sec += currentSeams().clockAhead;
}

void OpenAhead::RingDeleter::operator()(io_uring *ring) const
{
    ::io_uring_queue_exit(ring);
    delete ring;
}

OpenAhead::~OpenAhead()
{
    closeRest();
}

// Sets the ring up once per thread and asks the kernel which operations it
// supports: files are opened ahead only where the ring can open and read
// them (a kernel may offer a ring without them, and a sandbox may allow only
// some operations).
bool OpenAhead::setUp()
{
    m_state = State::Unavailable;
    const PTHashSeams seams = currentSeams();
    if (seams.ringSetupError != 0)
        return false;
    std::unique_ptr<io_uring, RingDeleter> ring;
    {
        auto *bare = new (std::nothrow) io_uring;
        if (!bare)
            return false;
        std::memset(bare, 0, sizeof *bare);
        if (::io_uring_queue_init(unsigned(kMost), bare, 0) != 0) {
            delete bare;
            return false;
        }
        ring.reset(bare);
    }
    io_uring_probe *probe = ::io_uring_get_probe_ring(ring.get());
    auto supported = [&](int op, unsigned bit) {
        return probe && ::io_uring_opcode_supported(probe, op) && !(seams.ringUnsupported & bit);
    };
    const bool opens = supported(IORING_OP_OPENAT, PTHASH_RING_OPENAT) && supported(IORING_OP_READ, PTHASH_RING_READ);
    m_ringStatx = supported(IORING_OP_STATX, PTHASH_RING_STATX);
    if (probe)
        ::io_uring_free_probe(probe);
    if (!opens)
        return false;
    m_first.reset(new (std::nothrow) unsigned char[size_t(kMost) * kFirstBytes]);
    m_types.reset(new (std::nothrow) struct statx[kMost]);
    if (!m_first || !m_types)
        return false;
    m_ring = std::move(ring);
    m_state = State::Ready;
    return true;
}

// Gives the ring up for the thread's life: every file is opened the usual way.
void OpenAhead::tearDown()
{
    m_ring.reset();
    m_state = State::Unavailable;
}

void OpenAhead::open(int count, int flags)
{
    closeRest();
    if (count > kMost)
        count = kMost;
    if (count <= 0 || m_state == State::Unavailable || (m_state == State::Untried && !setUp()))
        return;
    readFileClock(&m_before);
    for (int i = 0; i < count; ++i) {
        m_results[i] = kNotAhead;
        m_firstSizes[i] = -1;
    }
    m_next = 0;
    m_count = count;
    bool regular[kMost] = {};
    findTypes(count, regular);
    openRegular(count, regular, flags);
    readFirst();
    // A step that failed may have left entries in the ring that were never
    // submitted; they must never be submitted later.
    if (m_state != State::Ready)
        tearDown();
}

// Finds which names are regular files: a statx of each in the ring, or a
// stat each where the ring cannot. Nothing else is opened; a name whose type
// is not found is left to the caller.
void OpenAhead::findTypes(int count, bool *regular)
{
    if (!m_ringStatx) {
        for (int i = 0; i < count; ++i) {
            struct stat st;
            if (::stat(m_names[i].c_str(), &st) == 0) {
                regular[i] = S_ISREG(st.st_mode);
                if (!regular[i])
                    m_results[i] = kNotRegular;
            }
        }
        return;
    }
    unsigned queued = 0;
    for (int i = 0; i < count; ++i) {
        m_phase[i] = kNoResult;
        io_uring_sqe *sqe = ::io_uring_get_sqe(m_ring.get());
        if (!sqe)
            break;
        ::io_uring_prep_statx(sqe, AT_FDCWD, m_names[i].c_str(), 0, STATX_TYPE, &m_types[i]);
        ::io_uring_sqe_set_data64(sqe, uint64_t(i));
        ++queued;
    }
    complete(queued, PTHASH_RING_STATX);
    for (int i = 0; i < count; ++i) {
        if (m_phase[i] != 0 || !(m_types[i].stx_mask & STATX_TYPE))
            continue;
        regular[i] = S_ISREG(m_types[i].stx_mode);
        if (!regular[i])
            m_results[i] = kNotRegular;
    }
}

// Opens the regular files among the names; only a descriptor counts.
void OpenAhead::openRegular(int count, const bool *regular, int flags)
{
    if (m_state != State::Ready)
        return;
    unsigned queued = 0;
    for (int i = 0; i < count; ++i) {
        m_phase[i] = kNoResult;
        if (!regular[i])
            continue;
        io_uring_sqe *sqe = ::io_uring_get_sqe(m_ring.get());
        if (!sqe)
            break;
        ::io_uring_prep_openat(sqe, AT_FDCWD, m_names[i].c_str(), flags, 0);
        ::io_uring_sqe_set_data64(sqe, uint64_t(i));
        ++queued;
    }
    complete(queued, PTHASH_RING_OPENAT);
    for (int i = 0; i < count; ++i) {
        if (m_phase[i] >= 0)
            m_results[i] = m_phase[i];
    }
}

// Reads the start of every file opened, in one go, of what the system holds
// in memory: a read by position that must not wait.
void OpenAhead::readFirst()
{
    if (m_state != State::Ready)
        return;
    unsigned queued = 0;
    for (int i = 0; i < m_count; ++i) {
        m_phase[i] = kNoResult;
        if (m_results[i] < 0)
            continue;
        io_uring_sqe *sqe = ::io_uring_get_sqe(m_ring.get());
        if (!sqe)
            break;
        ::io_uring_prep_read(sqe, m_results[i], m_first.get() + size_t(i) * kFirstBytes, kFirstBytes, 0);
        sqe->rw_flags = RWF_NOWAIT;
        ::io_uring_sqe_set_data64(sqe, uint64_t(i));
        ++queued;
    }
    complete(queued, PTHASH_RING_READ);
    for (int i = 0; i < m_count; ++i) {
        if (m_results[i] >= 0)
            m_firstSizes[i] = m_phase[i] >= 0 ? m_phase[i] : -1;
    }
}

// Submits the `queued` entries prepared and collects each result into
// m_phase (by the entry's number). Never loops on a failure: a submission
// or wait that fails otherwise than by an interruption, or too often, marks
// the ring unusable; the entries not submitted, and those whose results were
// not seen, keep kNoResult and their files are opened the usual way.
void OpenAhead::complete(unsigned queued, unsigned operation)
{
    const PTHashSeams seams = currentSeams();
    unsigned pending = queued;
    unsigned inflight = 0;
    int submits = 0;
    int retries = 0;
    while (pending > 0 || inflight > 0) {
        if (pending > 0 && m_state == State::Ready) {
            int r;
            if (seams.ringSubmitTakes > 0 && submits == 0 && pending > unsigned(seams.ringSubmitTakes))
                r = submitSome(unsigned(seams.ringSubmitTakes));
            else if (seams.ringSubmitTakes > 0 && submits > 0)
                r = -seams.ringSubmitError;
            else
                r = ::io_uring_submit_and_wait(m_ring.get(), pending + inflight);
            ++submits;
            if (r > 0) {
                pending -= std::min(pending, unsigned(r));
                inflight += unsigned(r);
            } else if ((r != 0 && r != -EINTR && r != -EAGAIN && r != -EBUSY) || ++retries > kRetries) {
                m_state = State::Broken;
            }
        } else if (inflight > 0) {
            io_uring_cqe *cqe = nullptr;
            const int r = ::io_uring_wait_cqe(m_ring.get(), &cqe);
            if (r < 0 && (r != -EINTR || ++retries > kRetries)) {
                m_state = State::Broken;
                break;
            }
        } else {
            break; // the rest was never submitted
        }
        unsigned head;
        unsigned seen = 0;
        io_uring_cqe *cqe;
        io_uring_for_each_cqe(m_ring.get(), head, cqe)
        {
            const uint64_t entry = ::io_uring_cqe_get_data64(cqe);
            if (entry < uint64_t(kMost))
                m_phase[entry] = cqe->res;
            ++seen;
        }
        ::io_uring_cq_advance(m_ring.get(), seen);
        inflight -= std::min(inflight, seen);
    }
    if (!(seams.ringFailing & operation))
        return;
    for (int i = 0; i < kMost; ++i) {
        if (m_phase[i] == kNoResult)
            continue;
        if (operation == PTHASH_RING_OPENAT && m_phase[i] >= 0)
            ::close(m_phase[i]);
        m_phase[i] = -seams.ringOperationError;
    }
}

// Submits only the first `count` entries prepared (a seam: the kernel may
// take fewer than it is given); the rest stay in the ring.
int OpenAhead::submitSome(unsigned count)
{
    io_uring_sq &sq = m_ring->sq;
    if (sq.sqe_head != sq.sqe_tail) {
        sq.sqe_head = sq.sqe_tail;
        __atomic_store_n(sq.ktail, sq.sqe_tail, __ATOMIC_RELEASE);
    }
    return ::io_uring_enter(unsigned(m_ring->ring_fd), count, 0, 0, nullptr);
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
        if (m_results[i] >= 0 && m_firstSizes[i] >= 0) {
            first->bytes = m_first.get() + size_t(i) * kFirstBytes;
            first->size = m_firstSizes[i];
            first->before = m_before;
        }
        return m_results[i];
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
