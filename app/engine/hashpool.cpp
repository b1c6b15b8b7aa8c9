// Digests computed on worker threads ahead of one caller: HashPool.

#include "app/engine/hashpool.h"

#include "app/core/textcodec.h"
#include "app/engine/runthreads.h"
#include "app/engine/runthreads_system.h"

#include <algorithm>
#include <new>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Files handed to one worker at a time, at most: enough that workers seldom
// meet at the lock, few enough that the work spreads over all of them.
constexpr uint64_t kBatch = 16;
// Named files per worker that may wait for the caller: thirty-two batches
// each, so that a worker finds its next batch named while it digests one, and
// the files the caller claims next are done long before it asks for them,
// also when a worker is held up for a while (by the system, or by a slow
// file) with a batch the caller comes to: on tiny files the others go on with
// the files named after it instead of running out of room. A slot is a few
// hundred bytes, so eight workers hold about a megabyte of them.
constexpr int kJobsPerWorker = 32 * int(kBatch);
// A sleeping worker is woken once this many files wait for it and for each
// awake one, up to a quarter of the slots: a worker goes to sleep once fewer
// than a batch wait, so that one woken has several batches before it, not
// one. At the end of a list the caller wakes one for what is left.
constexpr uint64_t kWakeAt = 4 * kBatch;

// Gives the calling worker a descriptor table of its own. Every file a worker
// reads is opened, read and closed on that worker alone; with a table of its
// own the system neither locks a table shared by all threads for each open
// and close nor counts references for each read and stat, which on many tiny
// files is a good part of the work. The descriptors the table was copied
// with are closed again, so that no file the rest of the program closes stays
// open here; the standard three stay for messages.
// True when the worker has a table of its own.
//
// Not in a build with the thread sanitizer: it follows descriptors by their
// number, as if the process had one table, and takes a number open in two
// tables at once for a race (it cannot see the close of all copied
// descriptors either). Such a build's workers share the process's table, as
// where the system gives none of their own.
bool useOwnDescriptorTable()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    if (::unshare(CLONE_FILES) != 0)
        return false;
#if defined(SYS_close_range)
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0)
        return true;
#endif
    struct rlimit limit = {};
    const long highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? long(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
                             : 1 << 20;
    for (long fd = 3; fd < highest; ++fd)
        ::close(int(fd));
    return true;
}

// True when the name holds a UTF-16 surrogate that stands for no character
// and for no byte of a name that is not valid UTF-8: such a name has no bytes.
bool hasStraySurrogate(const QString &name)
{
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (c < 0xDC80 || c > 0xDCFF)
            return true;
    }
    return false;
}

int64_t packCall(int32_t count, int32_t total)
{
    return int64_t(uint64_t(uint32_t(total)) << 32 | uint32_t(count));
}

} // namespace

namespace {

size_t wholePages(size_t bytes)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

template<typename T>
T *HashPool::WholeAllocator<T>::allocate(size_t count)
{
    const size_t bytes = wholePages(count * sizeof(T));
    void *p = runthreads::system::mapWhole(bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<T *>(p);
}

template<typename T>
void HashPool::WholeAllocator<T>::deallocate(T *p, size_t count) noexcept
{
    runthreads::system::unmapWhole(p, wholePages(count * sizeof(T)));
}

HashPool::HashPool(int workers, const Library &library)
    : m_library(library)
    , m_jobs(size_t(std::max(1, workers) * kJobsPerWorker))
{
    for (Job &job : m_jobs)
        job.m_pool = this;
    const int count = std::max(1, workers);
    for (int i = 0; i < count; ++i)
        m_sleeperOf.push_back(std::make_unique<Sleeper>());
    m_held = std::make_unique<Held[]>(size_t(count));
    m_sleeping.reserve(size_t(count));
    m_threads.reserve(size_t(count));
    // As many workers as the system gives threads: with none the pool is
    // none (what the system said is thrown).
    std::exception_ptr refused;
    for (int i = 0; i < count; ++i) {
        try {
            m_threads.push_back(runthreads::start(runthreads::Name("sw-hash", i), [this, i] { work(i); }));
        } catch (...) {
            refused = std::current_exception();
            break;
        }
    }
    if (m_threads.empty())
        std::rethrow_exception(refused);
    // The pool is ready once every worker has its own descriptor table; the
    // workers begin once all are there (they read how many there are).
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready == int(m_threads.size()); });
    m_allStarted = true;
    lock.unlock();
    m_changed.notify_all();
}

void HashPool::work(int worker)
{
    // With a table of its own the worker's files follow one another in it,
    // and a group of them is closed with one system call.
    const bool deferClose = useOwnDescriptorTable() && m_library.deferClose && m_library.closeDeferred;
    if (deferClose)
        m_library.deferClose(1);
    {
        std::unique_lock lock(m_mutex);
        ++m_ready;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_allStarted; });
    }
    run(worker);
    if (deferClose)
        m_library.deferClose(0);
}

HashPool::~HashPool()
{
    dropAll();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    for (const auto &sleeper : m_sleeperOf)
        sleeper->wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

int HashPool::room() const
{
    // While enough files wait, more are named only a batch at a time: the
    // caller reads ahead and names files in runs rather than one per file
    // claimed.
    const int free = freeSlots();
    const uint64_t named = m_named - m_released;
    return named >= kBatch && free < int(kBatch) ? 0 : free;
}

int HashPool::freeSlots() const
{
    const uint64_t named = m_named - m_released;
    if (named >= m_jobs.size())
        return 0;
    // The next slot may still be in a worker's hands after a drop.
    const Job &next = m_jobs[m_named % m_jobs.size()];
    if (next.state() != Job::Free)
        return 0;
    return int(m_jobs.size() - named);
}

bool HashPool::queue(const QString &path, const QByteArray &bytes, Hand hand)
{
    if (freeSlots() <= 0)
        return false;
    const uint64_t index = m_named;
    Job &job = m_jobs[index % m_jobs.size()];
    job.m_path = path;
    job.m_path.utf16(); // NUL-terminated before a worker reads it
    job.m_local.assign(bytes.constData(), size_t(bytes.size()));
    job.m_generation = m_generation.load(std::memory_order_relaxed);
    job.m_cancel.store(false, std::memory_order_relaxed);
    job.m_calls.store(0, std::memory_order_relaxed);
    job.m_moreCalls.clear();
    job.m_noMemory = false;
    job.m_status = 0;
    job.m_state.store(Job::word(index, Job::Queued), std::memory_order_release);
    m_named = index + 1;
    // Files named together reach the workers a batch at a time: one look at
    // the workers' side for each batch, not for each file.
    if (hand == Hand::now || m_named - m_published.load(std::memory_order_relaxed) >= kBatch)
        publish();
    return true;
}

void HashPool::publish()
{
    const uint64_t named = m_named;
    if (m_published.load(std::memory_order_relaxed) == named)
        return;
    m_published.store(named, std::memory_order_seq_cst);
    wakeForPublished(named);
}

void HashPool::wakeForPublished(uint64_t named)
{
    // Waking a worker costs the caller a system call. While a worker is
    // awake, it wakes others when it comes back for more and finds more than
    // it takes; the caller wakes one when the files waiting pile up all the
    // same, and when none is awake while it names no more for now (at the
    // end of its list, or while it waits for more names): then a worker
    // takes what waits however little it is, and a few large files at the
    // end of a list are not left to the caller. Workers that are faster
    // than the caller are so woken once for several batches each.
    const uint64_t waiting = named - m_taken.load(std::memory_order_relaxed);
    if (waiting >= pileUp()
        || (waiting > 0 && m_sleepers.load(std::memory_order_seq_cst) == int(m_threads.size())
            && !callerNamesMore(m_released)))
        wakeWorker();
}

bool HashPool::callerNamesMore(uint64_t head) const
{
    // The caller names files as it claims them while it has more: then as
    // many are named as the slots allow, less at most the run it names at a
    // time. Fewer are named at the end of the list, or while the caller
    // waits for its list to be read.
    const uint64_t named = m_published.load(std::memory_order_seq_cst) - head;
    return named + 2 * kBatch > m_jobs.size();
}

bool HashPool::worthTaking(uint64_t available, bool smallFiles) const
{
    // Fewer small files than a batch are left for later while the caller is
    // about to name more: a worker that took them would be done with them at
    // once and go to sleep, to be woken again for the next few. Left, they
    // go with the next run the caller names, and the workers that are awake
    // keep to whole batches. At the end of the list they are taken at once.
    if (available >= kBatch)
        return true;
    return available > 0 && (!smallFiles || !callerNamesMore(m_head.load(std::memory_order_seq_cst)));
}

uint64_t HashPool::pileUp() const
{
    // Twice what the workers wake one another for: while they are awake, the
    // caller leaves the waking to them.
    return m_jobs.size() / 2;
}

void HashPool::wakeForMore(uint64_t waiting, bool smallFiles)
{
    // Each awake worker takes a batch of what waits when it comes back for
    // more; a sleeping one is woken only for what they leave, of small
    // files several batches. A worker on a larger file comes back late: any
    // file that waits then is one a sleeping worker can begin at once.
    if (!smallFiles) {
        if (waiting > 0)
            wakeWorker();
        return;
    }
    const uint64_t awake = m_threads.size() - uint64_t(m_sleepers.load(std::memory_order_seq_cst));
    if (waiting >= std::min<uint64_t>(kWakeAt * (awake + 1), m_jobs.size() / 4))
        wakeWorker();
}

void HashPool::wakeWorker()
{
    if (m_sleepers.load(std::memory_order_seq_cst) > 0) {
        // A worker between its last look and its sleep holds the lock.
        Sleeper *sleeper = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (!m_sleeping.empty()) {
                sleeper = m_sleeperOf[size_t(m_sleeping.back())].get();
                m_sleeping.pop_back();
                sleeper->woken = true;
                // Awake from now on: the next look at the sleepers does not
                // wake another one for the same files.
                m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
            }
        }
        if (sleeper)
            sleeper->wake.notify_one();
    }
}

void HashPool::needJob(const Job &job)
{
    if (job.state(std::memory_order_relaxed) == Job::Queued)
        wakeWorker();
}

bool HashPool::givenUp(const Job &job) const
{
    return job.m_cancel.load(std::memory_order_relaxed)
           || job.m_generation != m_generation.load(std::memory_order_relaxed);
}

thread_local HashPool::Held *HashPool::t_held = nullptr;

void HashPool::run(int worker)
{
    Sleeper &sleeper = *m_sleeperOf[size_t(worker)];
    Held &held = m_held[size_t(worker)];
    t_held = &held;
    // The worker's last batch held small files only (one block each at most).
    bool smallFiles = false;
    for (;;) {
        uint64_t taken = m_taken.load(std::memory_order_seq_cst);
        const uint64_t available = m_published.load(std::memory_order_seq_cst) - taken;
        if (!worthTaking(available, smallFiles)) {
            const uint64_t offers = m_heldOffers.load(std::memory_order_seq_cst);
            if (helpHeldBatch(worker)) {
                smallFiles = false;
                continue;
            }
            // Nothing to do: the files digested are closed before the worker
            // waits, so that none stays open while it sleeps.
            if (m_library.closeDeferred)
                m_library.closeDeferred();
            std::unique_lock lock(m_mutex);
            if (m_stop)
                return;
            m_sleepers.fetch_add(1, std::memory_order_seq_cst);
            // A file named (or claimed) after the look above wakes this
            // worker only once it holds the lock, and so after this test.
            // The one who wakes it counts it awake again.
            const uint64_t now = m_published.load(std::memory_order_seq_cst) - m_taken.load(std::memory_order_seq_cst);
            // So does a batch offered for help after that look.
            if (!worthTaking(now, smallFiles) && m_heldOffers.load(std::memory_order_seq_cst) == offers) {
                sleeper.woken = false;
                m_sleeping.push_back(worker);
                sleeper.wake.wait(lock, [&] { return sleeper.woken || m_stop; });
                if (!sleeper.woken) { // woken by the end
                    std::erase(m_sleeping, worker);
                    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
                }
            } else {
                m_sleepers.fetch_sub(1, std::memory_order_relaxed);
            }
            continue;
        }
        // An even share of what is waiting, within the batch size; the files
        // are taken without a lock. After a batch of small files a whole
        // batch: on small files the work of taking a batch (opening it,
        // waking the caller) weighs as much as the files, and the workers
        // outpace the caller; a run of large files is shared out again from
        // the batch after the first large one.
        const uint64_t batch = smallFiles ? std::min<uint64_t>(available, kBatch)
                                          : std::clamp<uint64_t>(available / m_threads.size(), 1, kBatch);
        if (!m_taken.compare_exchange_weak(taken, taken + batch, std::memory_order_seq_cst))
            continue;
        // Enough is left for another worker.
        wakeForMore(available - batch, smallFiles);
        held.first.store(taken, std::memory_order_relaxed);
        held.end.store(taken + batch, std::memory_order_release);
        openAhead(taken, batch);
        smallFiles = true;
        for (uint64_t i = taken; i < taken + batch; ++i)
            smallFiles = compute(m_jobs[i % m_jobs.size()], i) && smallFiles;
        held.end.store(taken, std::memory_order_relaxed);
        // The caller is woken once for the batch, not for each of its files:
        // it then takes all of them in one go.
        wakeCallerForDone();
    }
}

bool HashPool::byBytes(Job &job) const
{
    if (!m_library.bytes)
        return false;
    if (!job.m_local.empty())
        return true;
    if (m_library.wide && hasStraySurrogate(job.m_path))
        return false;
    const QByteArray bytes = encodeFileName(job.m_path);
    job.m_local.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

void HashPool::openAhead(uint64_t first, uint64_t count)
{
    const bool byteForm = m_library.bytes != nullptr;
    const bool can = byteForm ? m_library.openAheadA != nullptr : m_library.openAheadW != nullptr;
    if (count < 2 || !can)
        return;
    // A job's name is read only while the job is this worker's (running for
    // that moment): the caller may take a job no worker has begun, and drop
    // its name once done with it. Afterwards the jobs wait as before.
    const void *names[kBatch];
    uint64_t indexes[kBatch];
    int32_t n = 0;
    for (uint64_t i = first; i < first + count && n < int32_t(kBatch); ++i) {
        Job &job = m_jobs[i % m_jobs.size()];
        uint64_t expected = Job::word(i, Job::Queued);
        // The job's fields are read only once it is this worker's: a job of
        // a batch taken before a drop may meanwhile name another file, whose
        // fields the caller writes.
        if (!job.m_state.compare_exchange_strong(expected, Job::word(i, Job::Running), std::memory_order_acquire))
            continue;
        // A name the byte form cannot take is left to its own open (as is
        // one whose bytes find no memory: its digest then says so).
        bool skip = givenUp(job);
        try {
            skip = skip || (byteForm && !byBytes(job));
        } catch (const std::bad_alloc &) {
            skip = true;
        }
        if (skip) {
            job.m_state.store(Job::word(i, Job::Queued), std::memory_order_release);
            continue;
        }
        names[n] = byteForm ? static_cast<const void *>(job.m_local.c_str())
                            : static_cast<const void *>(job.m_path.utf16());
        indexes[n++] = i;
    }
    // Only a hint: short of memory the files are opened one by one.
    try {
        if (n > 1) {
            if (byteForm)
                m_library.openAheadA(reinterpret_cast<const char *const *>(names), n);
            else
                m_library.openAheadW(reinterpret_cast<const ushort *const *>(names), n);
        }
    } catch (const std::bad_alloc &) {
    }
    for (int32_t k = 0; k < n; ++k)
        m_jobs[indexes[k] % m_jobs.size()].m_state.store(Job::word(indexes[k], Job::Queued), std::memory_order_release);
}

bool HashPool::begin(Job &job, uint64_t index)
{
    // The caller may have taken the job meanwhile (and named another file
    // in its place), or another worker: only the job as named is begun, and
    // only once.
    uint64_t expected = Job::word(index, Job::Queued);
    return job.m_state.compare_exchange_strong(expected, Job::word(index, Job::Running), std::memory_order_acquire);
}

bool HashPool::compute(Job &job, uint64_t index)
{
    return !begin(job, index) || computeBegun(job, index);
}

bool HashPool::helpHeldBatch(int worker)
{
    if (m_onLarge.load(std::memory_order_seq_cst) == 0)
        return false;
    for (size_t w = 0; w < m_threads.size(); ++w) {
        if (int(w) == worker)
            continue;
        const uint64_t end = m_held[w].end.load(std::memory_order_acquire);
        for (uint64_t i = m_held[w].first.load(std::memory_order_relaxed); i < end; ++i) {
            Job &job = m_jobs[i % m_jobs.size()];
            if (job.m_state.load(std::memory_order_relaxed) != Job::word(i, Job::Queued) || !begin(job, i))
                continue;
            // What is left of the batch after it goes to one more sleeping
            // worker, if any.
            for (uint64_t k = i + 1; k < end; ++k) {
                if (m_jobs[k % m_jobs.size()].m_state.load(std::memory_order_relaxed) == Job::word(k, Job::Queued)) {
                    wakeWorker();
                    break;
                }
            }
            Held &mine = m_held[size_t(worker)];
            mine.first.store(i, std::memory_order_relaxed);
            mine.end.store(i + 1, std::memory_order_release);
            computeBegun(job, i);
            mine.end.store(i, std::memory_order_relaxed);
            wakeCallerForDone();
            return true;
        }
    }
    return false;
}

bool HashPool::computeBegun(Job &job, uint64_t index)
{
    uint32_t status = PTHASH_CANCELLED;
    if (!givenUp(job)) {
        std::fill(std::begin(job.m_digest), std::end(job.m_digest), uchar(0));
        try {
            if (byBytes(job))
                status =
                    m_library.bytes(job.m_local.c_str(), job.m_digest, &HashPool::progress, &job, m_library.flags);
            else
                status = m_library.wide(job.m_path.utf16(), job.m_digest, &HashPool::progress, &job, m_library.flags);
        } catch (const std::bad_alloc &) {
            // As the library says it: the caller ends the run.
            status = PTHASH_OUT_OF_MEMORY;
        }
        if (job.m_noMemory)
            status = PTHASH_OUT_OF_MEMORY;
    }
    // Of one block at most: as its progress calls count (a file not read made none).
    const int calls = job.m_calls.load(std::memory_order_relaxed);
    const bool small = calls == 0
                       || (calls <= Job::kInlineCalls && uint64_t(job.m_inlineCalls[calls - 1]) >> 32 <= 1);
    // The name's bytes made here are freed here too, not by the caller.
    std::string().swap(job.m_local);
    job.m_status = status;
    job.m_state.store(Job::word(index, Job::Done), std::memory_order_seq_cst);
    if (Held *held = t_held; held && held->onLarge) {
        held->onLarge = false;
        m_onLarge.fetch_sub(1, std::memory_order_seq_cst);
    }
    return small;
}

int32_t HashPool::progress(void *context, int32_t, int32_t, int32_t blockCnt, int32_t blockTot, int32_t *cancel)
{
    Job &job = *static_cast<Job *>(context);
    HashPool &pool = *job.m_pool;
    const int index = job.m_calls.load(std::memory_order_relaxed);
    if (index < Job::kInlineCalls) {
        job.m_inlineCalls[index] = packCall(blockCnt, blockTot);
    } else {
        std::lock_guard lock(pool.m_mutex);
        try {
            job.m_moreCalls.push_back(packCall(blockCnt, blockTot));
        } catch (const std::bad_alloc &) {
            // The digest stops here, and says why.
            job.m_noMemory = true;
            *cancel = 1;
            return 0;
        }
    }
    job.m_calls.store(index + 1, std::memory_order_seq_cst);
    // A file of several blocks holds its worker for a while: the files
    // after it in the worker's batch are offered to a sleeping worker.
    if (Held *held = t_held; held && !held->onLarge && blockTot > 1) {
        held->onLarge = true;
        pool.m_onLarge.fetch_add(1, std::memory_order_seq_cst);
        pool.m_heldOffers.fetch_add(1, std::memory_order_seq_cst);
        const uint64_t next = (job.m_state.load(std::memory_order_relaxed) >> 2) + 1;
        if (held->end.load(std::memory_order_relaxed) > next)
            pool.wakeWorker();
    }
    // The call before the first block and the one after the last are soon
    // followed by the next block or by the end of the file, which wakes the
    // caller; a block in between wakes it now, and so does a file of several
    // blocks for a caller that waits on a file done before it.
    if (blockCnt > 0 && blockCnt < blockTot)
        pool.wakeCaller(job);
    *cancel = pool.givenUp(job) ? -1 : 0;
    return 0;
}

void HashPool::wakeCaller(const Job &job)
{
    // Only the job the caller waits for wakes it, or a job done already
    // whose wake was left for the end of its batch.
    const Job *waitsFor = m_callerWaitsFor.load(std::memory_order_seq_cst);
    if (waitsFor && (waitsFor == &job || waitsFor->done()))
        notifyCaller();
}

void HashPool::wakeCallerForDone()
{
    const Job *waitsFor = m_callerWaitsFor.load(std::memory_order_seq_cst);
    if (waitsFor && waitsFor->done() && groupDone())
        notifyCaller();
}

bool HashPool::groupDone() const
{
    // A worker on a file of several blocks may hold the last one for long:
    // the caller then takes at once what is done.
    const Job *last = m_callerWakeAt.load(std::memory_order_seq_cst);
    return !last || last->done() || m_onLarge.load(std::memory_order_seq_cst) > 0;
}

const HashPool::Job *HashPool::lastInFlight(const Job &job) const
{
    // The workers digest their batches side by side and end them at about
    // the same time: the caller that waits for one file sleeps until the
    // batches handed out before it looked are done too, and then takes
    // them all in one go, rather than wake for each batch.
    const uint64_t index = job.m_state.load(std::memory_order_relaxed) >> 2;
    const uint64_t taken = m_taken.load(std::memory_order_seq_cst);
    const uint64_t last = std::min<uint64_t>(taken, index + m_threads.size() * kBatch) - 1;
    if (taken == 0 || last <= index || last - m_released >= m_jobs.size())
        return nullptr;
    const Job &candidate = m_jobs[last % m_jobs.size()];
    return candidate.m_state.load(std::memory_order_relaxed) >> 2 == last ? &candidate : nullptr;
}

void HashPool::notifyCaller()
{
    {
        std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
}

HashPool::Job *HashPool::claim(const QString &path)
{
    publish();
    const uint64_t published = m_published.load(std::memory_order_relaxed);
    const uint64_t head = m_released;
    for (uint64_t i = head; i < published; ++i) {
        Job &job = m_jobs[i % m_jobs.size()];
        if (job.m_path != path)
            continue;
        if (job.m_generation != m_generation.load(std::memory_order_relaxed)) {
            // Given up by a cancel request: the caller starts afresh.
            dropAll();
            return nullptr;
        }
        // The files named before it were skipped by the caller.
        for (uint64_t k = head; k < i; ++k)
            giveUp(m_jobs[k % m_jobs.size()]);
        for (uint64_t k = head; k < i; ++k)
            release(&m_jobs[k % m_jobs.size()]);
        return &job;
    }
    return nullptr;
}

void HashPool::call(const Job *job, int index, int32_t *count, int32_t *total)
{
    int64_t packed = 0;
    if (index < Job::kInlineCalls) {
        packed = job->m_inlineCalls[index];
    } else {
        std::lock_guard lock(m_mutex);
        packed = job->m_moreCalls[size_t(index - Job::kInlineCalls)];
    }
    *count = int32_t(uint32_t(uint64_t(packed)));
    *total = int32_t(uint32_t(uint64_t(packed) >> 32));
}

bool HashPool::waitForProgress(const Job *job, int seen, int ms)
{
    auto moved = [&] { return job->calls() > seen || job->done(); };
    if (moved())
        return true;
    needJob(*job);
    // A file in progress wakes the caller for each block; a file done, once
    // the files handed out with it are done as well.
    auto ready = [&] { return job->done() ? groupDone() : job->calls() > seen; };
    std::unique_lock lock(m_mutex);
    m_callerWakeAt.store(lastInFlight(*job), std::memory_order_seq_cst);
    m_callerWaitsFor.store(job, std::memory_order_seq_cst);
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), ready);
    m_callerWaitsFor.store(nullptr, std::memory_order_relaxed);
    m_callerWakeAt.store(nullptr, std::memory_order_relaxed);
    return moved();
}

void HashPool::cancel(Job *job)
{
    job->m_cancel.store(true, std::memory_order_relaxed);
}

bool HashPool::giveUp(Job &job)
{
    uint64_t word = job.m_state.load(std::memory_order_relaxed);
    if (Job::stateOf(word) == Job::Queued
        && job.m_state.compare_exchange_strong(word, (word & ~uint64_t(3)) | Job::Done, std::memory_order_acquire)) {
        job.m_status = PTHASH_CANCELLED;
        return true;
    }
    job.m_cancel.store(true, std::memory_order_relaxed);
    return false;
}

bool HashPool::steal(Job *job)
{
    uint64_t word = job->m_state.load(std::memory_order_relaxed);
    return Job::stateOf(word) == Job::Queued
           && job->m_state.compare_exchange_strong(word, (word & ~uint64_t(3)) | Job::Done, std::memory_order_acquire);
}

void HashPool::waitDone(Job &job)
{
    if (job.done())
        return;
    needJob(job);
    std::unique_lock lock(m_mutex);
    m_callerWaitsFor.store(&job, std::memory_order_seq_cst);
    m_changed.wait(lock, [&] { return job.done(); });
    m_callerWaitsFor.store(nullptr, std::memory_order_relaxed);
}

void HashPool::release(Job *job)
{
    // Jobs are claimed in order: the claimed one is the oldest named.
    waitDone(*job);
    job->m_path.clear();
    std::string().swap(job->m_local);
    const uint64_t head = m_released;
    job->m_state.store(Job::word(head, Job::Free), std::memory_order_release);
    m_released = head + 1;
    // Files left waiting for the next run that does not come (the end of
    // the list): a sleeping worker takes them now, while the caller claims
    // the ones before them. The workers see how far the caller has claimed
    // when that may decide whether one of them takes such files, else a
    // batch at a time (they judge by it whether the caller names more).
    if (m_published.load(std::memory_order_relaxed) != m_taken.load(std::memory_order_relaxed)
        && m_sleepers.load(std::memory_order_seq_cst) > 0) {
        m_head.store(m_released, std::memory_order_seq_cst);
        if (!callerNamesMore(m_released))
            wakeWorker();
    } else if (m_released - m_head.load(std::memory_order_relaxed) >= kBatch) {
        m_head.store(m_released, std::memory_order_seq_cst);
    }
}

void HashPool::abort()
{
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

void HashPool::dropAll()
{
    // What was kept back is given up with the rest, without a worker woken for it.
    const uint64_t published = m_named;
    m_published.store(published, std::memory_order_seq_cst);
    // Files no worker has begun are done at once; the others are stopped.
    m_taken.exchange(published, std::memory_order_seq_cst);
    for (uint64_t i = m_released; i < published; ++i)
        giveUp(m_jobs[i % m_jobs.size()]);
    while (m_released < published)
        release(&m_jobs[m_released % m_jobs.size()]);
    m_head.store(m_released, std::memory_order_seq_cst);
}
