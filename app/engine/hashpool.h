// Digests computed on worker threads ahead of one caller: HashPool.

#pragma once

#include "pthash/pthash.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Computes the digests of files on a few worker threads ahead of one caller
// that asks for them in a fixed order. The caller names the files it will ask
// for (`queue`), and later claims each one in turn (`claim`); the library's
// progress calls of each digest are recorded in order, so that the caller can
// raise them on its own thread as if it had computed the digest itself.
//
// Memory stays bounded: at most `capacity()` files are named and not yet
// claimed. Small files are handed to the workers in batches, so that workers
// seldom meet at the lock; a worker that has nothing to do sleeps. While the
// caller names more as it claims, fewer small files than a batch wait for
// the next run it names rather than wake a worker each, so that the awake
// workers go from batch to batch and a sleeping one is woken only when more
// waits than they take; the last ones of a list are taken once the caller
// names no more. A caller
// that waits for a file is woken when the worker's batch is done and the
// batches handed out with it (or at the next block of a file of several
// blocks), not for each file or batch. Each
// worker has a descriptor table of its own (a file is opened, read and closed
// on one worker), which holds none of the program's other open files.
class HashPool
{
public:
    // The library's functions as its header declares them (every digest
    // type's functions have the MD5 ones' type).
    using ProgressFn = PTHashProgress;
    using FileWFn = decltype(&PTMD5FileProgW);
    using FileAFn = decltype(&PTMD5FileProgA);
    using OpenAheadWFn = decltype(&PTHashOpenAheadW);
    using OpenAheadAFn = decltype(&PTHashOpenAheadA);
    using DeferCloseFn = decltype(&PTHashDeferClose);
    using CloseDeferredFn = decltype(&PTHashCloseDeferred);

    // The library's file digest: the byte form when given (names are handed
    // over as the bytes of the system's file-name encoding), else the wide
    // form. A name that has no bytes of its own (a stray UTF-16 surrogate)
    // goes to the wide form, which refuses it, when there is one.
    struct Library
    {
        FileWFn wide = nullptr;
        FileAFn bytes = nullptr;
        int digestLength = 0; // bytes
        int32_t flags = 0;
        // Closing digested files in groups, when the library can: each worker
        // defers while it has files to digest and closes what is left before
        // it sleeps.
        DeferCloseFn deferClose = nullptr;
        CloseDeferredFn closeDeferred = nullptr;
        // Opening a worker's batch of files in one go, when the library can
        // (the form that goes with the digest's).
        OpenAheadWFn openAheadW = nullptr;
        OpenAheadAFn openAheadA = nullptr;
    };

    // One named file.
    // Each job on cache lines of its own: neighbours are written by other
    // threads at the same time.
    class alignas(64) Job
    {
    public:
        const QString &path() const { return m_path; }
        // Recorded progress calls so far; each call is (count, total).
        int calls() const { return m_calls.load(std::memory_order_acquire); }
        bool done() const { return stateOf(m_state.load(std::memory_order_acquire)) == Done; }
        // Valid once done().
        uint32_t status() const { return m_status; }
        const uchar *digest() const { return m_digest; }

    private:
        friend class HashPool;
        enum State : uint64_t {
            Free,
            Queued,
            Running,
            Done
        };
        // The state word: the file's number in the order of naming, and its state.
        static uint64_t word(uint64_t index, State state) { return index << 2 | state; }
        static State stateOf(uint64_t word) { return State(word & 3); }
        State state(std::memory_order order = std::memory_order_acquire) const { return stateOf(m_state.load(order)); }
        static constexpr int kInlineCalls = 4;

        QString m_path;
        // The name for the byte form. Kept in memory from the program's own
        // allocator, as every other allocation a worker makes: a worker short
        // of memory for it finds out as it would for any other.
        std::string m_local;
        uint64_t m_generation = 0;
        std::atomic<uint64_t> m_state{Free};
        std::atomic<bool> m_cancel{false};
        std::atomic<int> m_calls{0};
        int64_t m_inlineCalls[kInlineCalls] = {};
        std::vector<int64_t> m_moreCalls; // beyond the inline ones, under the pool's lock
        bool m_noMemory = false; // the worker's: a progress call found no memory
        uint32_t m_status = 0;
        uchar m_digest[64] = {};
        HashPool *m_pool = nullptr;
    };

    // Starts up to `workers` workers: fewer when the system gives no more
    // threads. Throws when it gives none (std::system_error) or no memory
    // for the slots (std::bad_alloc).
    HashPool(int workers, const Library &library);
    ~HashPool();
    HashPool(const HashPool &) = delete;
    HashPool &operator=(const HashPool &) = delete;

    int workers() const { return int(m_threads.size()); }
    int capacity() const { return int(m_jobs.size()); }
    // How many more files may be named now: 0 while enough are named and
    // fewer than a batch could be added.
    int room() const;
    // Names the next file; false when no slot is free. `bytes` are the
    // name's bytes when the caller has them (else a worker makes them).
    // With `Hand::withNext` the file waits for the files named after it and
    // goes to the workers with them, a batch at a time, or at `publish`.
    enum class Hand {
        now,
        withNext
    };
    bool queue(const QString &path, const QByteArray &bytes = QByteArray(), Hand hand = Hand::now);
    // Hands the files named and kept back to the workers.
    void publish();

    // The job of `path` when it is among the named files: the files named
    // before it are dropped (their caller skipped them). Null when `path` was
    // not named, or when the named files were given up by `abort`; the caller
    // then computes the digest itself. A claimed job must be released.
    Job *claim(const QString &path);
    // The progress call `index` of the job: (count, total). Only for index < calls().
    void call(const Job *job, int index, int32_t *count, int32_t *total);
    // Waits up to `ms` milliseconds for the job to record more than `seen`
    // calls or to be done; true when it did.
    bool waitForProgress(const Job *job, int seen, int ms);
    // Asks the worker to stop the job at its next progress call.
    void cancel(Job *job);
    // Takes the job from the workers when none has begun it: true when the
    // caller is to compute the digest itself (and then release the job).
    bool steal(Job *job);
    // Hands the claimed job back; waits for its worker when it still runs.
    void release(Job *job);

    // Gives up every named file without waiting (a cancel request): the
    // workers stop them at their next progress call.
    void abort();
    // Gives up every named file and waits until no worker touches one.
    void dropAll();

private:
    // Wakes a worker, when one is wanted, for what waits now that `named` files are handed over.
    void wakeForPublished(uint64_t named);
    // Slots free for naming files (room without the batching).
    int freeSlots() const;
    // True while the caller names files as fast as it claims them (`head`:
    // the files claimed, as far as the asking side knows).
    bool callerNamesMore(uint64_t head) const;
    // True when a worker whose last batch was `smallFiles` takes of the
    // `available` files rather than sleep.
    bool worthTaking(uint64_t available, bool smallFiles) const;
    // Wakes a worker when more files wait than the awake ones take soon
    // (by a worker whose last batch was `smallFiles`).
    void wakeForMore(uint64_t waiting, bool smallFiles);
    // Files waiting that wake a worker however many are awake.
    uint64_t pileUp() const;
    // A worker's thread: its set-up, then run.
    void work(int worker);
    void run(int worker);
    // A worker with nothing to take helps one that holds a batch while it
    // digests a file of several blocks: it takes a file of that batch no one
    // has begun. True when it digested one.
    bool helpHeldBatch(int worker);
    // True when the file was of one block at most (or not read).
    bool compute(Job &job, uint64_t index);
    // Makes the job the calling worker's; false when someone else has it.
    static bool begin(Job &job, uint64_t index);
    // compute for a job begun.
    bool computeBegun(Job &job, uint64_t index);
    // True when the job's name goes to the library's byte form; makes its
    // bytes when the caller gave none. Only by the worker that holds the job.
    bool byBytes(Job &job) const;
    // Has the library open the files of a batch taken in one go.
    void openAhead(uint64_t first, uint64_t count);
    // Done without a digest, unless a worker has begun it.
    bool giveUp(Job &job);
    static int32_t progress(void *context, int32_t fileCnt, int32_t fileTot, int32_t blockCnt, int32_t blockTot,
                            int32_t *cancel);
    bool givenUp(const Job &job) const;
    void wakeCaller(const Job &job);
    // Wakes the caller when the job it waits for is done, and the files
    // handed out with it (groupDone).
    void wakeCallerForDone();
    // True when the last file the waiting caller wakes for is done, or a
    // worker is on a file of several blocks.
    bool groupDone() const;
    // The last file handed to the workers within a batch per worker after
    // `job`, which the caller waits for; null when there is none.
    const Job *lastInFlight(const Job &job) const;
    // Wakes the waiting caller (the lock is taken so that the wake cannot
    // fall between its check and its wait).
    void notifyCaller();
    void wakeWorker();
    // Wakes a worker when the job waits for one.
    void needJob(const Job &job);
    void waitDone(Job &job);

    // What the caller writes for every file, what the workers write for
    // every batch and what both only read stand on cache lines of their
    // own: a word written on one core makes every other core that reads its
    // line fetch that line again.
    static constexpr size_t kLine = 64;

    // Read by all, written seldom.
    Library m_library;
    // The slots sit in memory the system hands over whole, at once: touched
    // page by page, a megabyte of them costs the start of a run milliseconds
    // where every page fault is dear (as in some virtual machines).
    template<typename T>
    struct WholeAllocator
    {
        using value_type = T;
        WholeAllocator() = default;
        template<typename U>
        WholeAllocator(const WholeAllocator<U> &) noexcept
        {
        }
        T *allocate(size_t count);
        void deallocate(T *p, size_t count) noexcept;
        bool operator==(const WholeAllocator &) const = default;
    };
    std::vector<Job, WholeAllocator<Job>> m_jobs;
    std::vector<std::thread> m_threads;
    std::atomic<uint64_t> m_generation{0}; // raised by abort

    alignas(kLine) std::mutex m_mutex;
    // Workers wait for files each on its own: the one that went to sleep
    // last is woken first (its caches are warm, and the others sleep on).
    struct Sleeper
    {
        std::condition_variable wake;
        bool woken = false; // under the lock
    };
    std::vector<std::unique_ptr<Sleeper>> m_sleeperOf; // per worker
    std::vector<int> m_sleeping; // the workers asleep, the last asleep last; under the lock
    std::condition_variable m_changed; // the caller waits for a job
    std::atomic<int> m_sleepers{0}; // asleep and not yet woken
    std::atomic<const Job *> m_callerWaitsFor{nullptr};
    std::atomic<const Job *> m_callerWakeAt{nullptr}; // see groupDone
    bool m_stop = false; // under the lock
    int m_ready = 0; // workers set up (under the lock)
    bool m_allStarted = false; // every worker's thread is there (under the lock)

    // The caller's (read by the workers to tell whether it names more).
    alignas(kLine) std::atomic<uint64_t> m_published{0}; // files handed to the workers
    std::atomic<uint64_t> m_head{0}; // the next file to claim, as the workers see it

    // The caller's alone, written for every file.
    alignas(kLine) uint64_t m_named = 0; // files named, some maybe kept back
    uint64_t m_released = 0; // the next file to claim

    // The workers'.
    alignas(kLine) std::atomic<uint64_t> m_taken{0}; // files handed to workers
    // Workers digesting a file of several blocks now.
    std::atomic<int> m_onLarge{0};
    // Raised as a worker begins a file of several blocks: its batch is offered.
    std::atomic<uint64_t> m_heldOffers{0};

    // The batch a worker holds: its files from `first` up to `end`; written
    // by that worker, read by the others (who take one of its files only by
    // making the job theirs).
    struct alignas(kLine) Held
    {
        std::atomic<uint64_t> first{0};
        std::atomic<uint64_t> end{0};
        bool onLarge = false; // the worker's own
    };
    std::unique_ptr<Held[]> m_held;
    // The calling worker's batch (null on other threads).
    static thread_local Held *t_held;
};
