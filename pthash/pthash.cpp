// The hashing library: file digests over libcrypto, exported by name.

#include "pthash/pthash.h"

#include "pthash/openahead.h"
#include "pthash/seams.h"

#include "platform/filesystemtype.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr const char kVersionText[] = "PTHash 1.0 (libcrypto)";
constexpr int32_t kBlockSize = 1 << 20;
// How every file to digest is opened: without waiting for a pipe's writer
// (O_NONBLOCK, which changes nothing for a regular file).
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Files of more blocks than this are read by a helper thread one block ahead
// of the digest, so that copying from the page cache overlaps hashing; but
// only while few files are read at once (see ReadingNow).
constexpr int64_t kPipelineFrom = 4 * int64_t(kBlockSize);

enum DigestType {
    MD5 = 0,
    SHA1,
    SHA224,
    SHA256,
    SHA384,
    SHA512,
    TypeCount
};

const char *const kDigestNames[TypeCount] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};
const int32_t kDigestLengths[TypeCount] = {16, 20, 28, 32, 48, 64};
// The size of the classic streaming state of each type.
const int32_t kContextLengths[TypeCount] = {92, 96, 112, 112, 216, 216};

// The digest implementations, fetched once per process and kept. A static
// made on first use rather than std::call_once: its check once made is one
// load, where call_once sets thread-locals on every call.
struct Digests
{
    EVP_MD *md[TypeCount] = {};
    bool outOfMemory = false;
};

// Null when the type cannot be had; `outOfMemory` then says whether for
// want of memory (libcrypto could not set itself up: asked further, it would
// use what it failed to make).
const EVP_MD *digestOf(DigestType type, bool *outOfMemory)
{
    static const Digests digests = [] {
        Digests d;
        if (OPENSSL_init_crypto(0, nullptr) != 1) {
            d.outOfMemory = true;
            return d;
        }
        for (int i = 0; i < TypeCount; ++i)
            d.md[i] = EVP_MD_fetch(nullptr, kDigestNames[i], nullptr);
        return d;
    }();
    *outOfMemory = digests.outOfMemory;
    return digests.md[type];
}

// The digests are fetched as the library is loaded, while the process has
// memory to spare: libcrypto that first sets itself up on a worker once
// memory runs short can be left half made (a lock missing) and crash later.
__attribute__((constructor)) void fetchDigestsAtLoad()
{
    bool outOfMemory = false;
    (void)digestOf(MD5, &outOfMemory);
}

// A block's buffer, page-aligned, from the program's allocation operators
// (as every other allocation of the library).
constexpr std::align_val_t kBufferAlignment{4096};

struct BufferFree
{
    void operator()(unsigned char *p) const { ::operator delete(p, kBufferAlignment); }
};
using Buffer = std::unique_ptr<unsigned char, BufferFree>;

// Null when no memory can be had.
Buffer makeBuffer()
{
    try {
        return Buffer(static_cast<unsigned char *>(::operator new(size_t(kBlockSize), kBufferAlignment)));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// What a file's file system is to a digest.
enum class FileSystemKind {
    // Kept on this machine, its file times from this machine's clock: a file
    // settled before the open (settledBefore) may be taken as unchanged.
    LocalClock,
    // Network, FUSE and the rest: real files, whose times say nothing about
    // this machine's clock.
    Other,
    // Proc, sysfs and the like: files made up as they are read, that may
    // never end; never read.
    Virtual,
};

// The kinds of the file systems a thread met last, by device: the type is
// looked up once per device, and again after a while, since a device number
// may be given to another mount later.
struct KnownFileSystems
{
    struct Known
    {
        dev_t device;
        FileSystemKind kind;
        time_t since;
    };
    static constexpr int kKnown = 8;
    Known known[kKnown] = {};
    int used = 0;
    int next = 0;
};

// What a thread keeps for its digests, for the thread's life: its read
// buffer (most files are small, and a fresh megabyte per file would cost more
// than hashing them), its digest context, its buffer for a wide name, the
// two buffers of a read one block ahead (made on first need) and the file
// systems it met. One look-up per digest reaches them all.
struct ThreadKit
{
    // Null while none could be had: asked for again at the next digest (readBuffer).
    Buffer buffer = makeBuffer();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    std::string name;
    Buffer kept[2];
    KnownFileSystems fileSystems;
    // Descriptors of files digested, left open to be closed in one group
    // (PTHashDeferClose).
    static constexpr int kCloseGroup = 16;
    bool deferClose = false;
    int parked[kCloseGroup] = {};
    int parkedCount = 0;
    // The next files, opened in one go (PTHashOpenAhead).
    OpenAhead ahead;

    ThreadKit() = default;
    ThreadKit(const ThreadKit &) = delete;
    ThreadKit &operator=(const ThreadKit &) = delete;
    // A thread that ends while deferring leaves no descriptor open.
    ~ThreadKit();
};

// Each thread's kit is reached through a key of the thread library, never
// through a thread_local: this library is loaded at run time, and the C
// library makes room for a loaded library's thread-locals at a thread's first
// use of them, ending the process when it finds no memory then; a
// thread-local with a destructor also needs a record made at that first use,
// whose failure ends the process too. A key's value lives in the thread's
// own control block, and the key's destructor frees the kit as the thread
// ends. The library is never unloaded (see chash), so the destructor stays.
struct KitKey
{
    pthread_key_t key = 0;
    bool made = false;

    KitKey() { made = ::pthread_key_create(&key, [](void *kit) { delete static_cast<ThreadKit *>(kit); }) == 0; }
};

const KitKey &kitKey()
{
    static const KitKey key;
    return key;
}

// The calling thread's kit, or null when it has none yet.
ThreadKit *existingKit()
{
    const KitKey &key = kitKey();
    return key.made ? static_cast<ThreadKit *>(::pthread_getspecific(key.key)) : nullptr;
}

// The calling thread's kit, made on its first use. Throws std::bad_alloc
// when it cannot be made (no memory, or no key for it).
ThreadKit &threadKit()
{
    if (ThreadKit *kit = existingKit())
        return *kit;
    const KitKey &key = kitKey();
    if (!key.made)
        throw std::bad_alloc();
    auto kit = std::make_unique<ThreadKit>();
    if (::pthread_setspecific(key.key, kit.get()) != 0)
        throw std::bad_alloc();
    return *kit.release();
}

// The kit, or null when it cannot be made: for the calls that are only hints.
ThreadKit *kitIfAny() noexcept
{
    try {
        return &threadKit();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The thread's read buffer, made now when it could not be had before (a
// shortage passes; the thread does not stay without one); null while none
// can be had.
unsigned char *readBuffer(ThreadKit &kit)
{
    if (!kit.buffer)
        kit.buffer = makeBuffer();
    return kit.buffer.get();
}

// Closes the descriptors left open. When they follow one another without a
// gap (a thread with a descriptor table of its own opens each file at the
// lowest free number), one system call closes them all; otherwise each is
// closed on its own. Only the descriptors the library left open are closed.
void closeParked(ThreadKit &kit)
{
    if (kit.parkedCount == 0)
        return;
    const int *first = kit.parked;
    const int *last = kit.parked + kit.parkedCount;
    const auto [lowest, highest] = std::minmax_element(first, last);
    const int low = *lowest;
    const int high = *highest;
    bool closed = false;
#if defined(SYS_close_range)
    if (high - low + 1 == kit.parkedCount)
        closed = ::syscall(SYS_close_range, unsigned(low), unsigned(high), 0U) == 0;
#endif
    if (!closed) {
        for (const int *fd = first; fd != last; ++fd)
            ::close(*fd);
    }
    kit.parkedCount = 0;
}

ThreadKit::~ThreadKit()
{
    closeParked(*this);
    EVP_MD_CTX_free(ctx);
}

// Closes a digested file's descriptor, or leaves it for the group.
void closeFile(int fd, ThreadKit &kit)
{
    if (!kit.deferClose) {
        ::close(fd);
        return;
    }
    kit.parked[kit.parkedCount++] = fd;
    if (kit.parkedCount == ThreadKit::kCloseGroup)
        closeParked(kit);
}

// Fills `buf` with up to `size` bytes; returns the bytes read, or -1 on error.
// Stops early once `enough` bytes are there (0: only at the end of the file).
ssize_t readFull(int fd, unsigned char *buf, size_t size, size_t enough = 0)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buf + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
        if (enough > 0 && done >= enough)
            break;
    }
    return ssize_t(done);
}

// Converts into `out`, whose capacity is kept from call to call. A name that
// is not valid UTF-8 comes with each of its stray bytes as U+DC80..U+DCFF
// standing alone: those give their byte back. Any other lone surrogate makes
// the name invalid (`ok` false).
void utf16ToUtf8(const uint16_t *text, std::string &out, bool *ok)
{
    *ok = true;
    size_t units = 0;
    while (text[units])
        ++units;
    // A unit gives at most three bytes, a pair of them four.
    out.resize(units * 3);
    char *o = out.data();
    for (const uint16_t *p = text; *p; ++p) {
        uint32_t c = *p;
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) {
                *ok = false;
                break;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte of a name that is not valid UTF-8, standing alone.
            *o++ = char(c - 0xDC00);
            continue;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            *ok = false;
            break;
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(o - out.data()));
}

// The fstat of an open file. glibc's fstat() asks the kernel for fstatat(fd,
// "", AT_EMPTY_PATH), which makes it read the empty name from this process;
// where the kernel's stat layout is the library's (x86-64), the plain fstat
// call is made instead. Two of them are made for every file digested.
int fileStat(int fd, struct stat *st)
{
#if defined(__x86_64__) && defined(SYS_fstat)
    return int(::syscall(SYS_fstat, fd, st));
#else
    return ::fstat(fd, st);
#endif
}

// The same file (device and inode), unchanged in size and in its change and
// modification times.
bool sameFileState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

class Progress
{
public:
    Progress(PTHashProgress callback, void *context, int32_t blockTot)
        : m_callback(callback)
        , m_context(context)
        , m_blockTot(blockTot)
    {
    }

    // True when the caller asked to stop.
    bool report(int64_t blockCnt) const
    {
        if (!m_callback)
            return false;
        int32_t cancel = 0;
        const int32_t cnt = int32_t(blockCnt > m_blockTot ? m_blockTot : blockCnt);
        m_callback(m_context, 1, 1, cnt, m_blockTot, &cancel);
        return cancel != 0;
    }

private:
    PTHashProgress m_callback;
    void *m_context;
    int32_t m_blockTot;
};

// How the helper threads start (PTHashSetThreadStart; null: pthread_create),
// and whether a start was refused since it was set.
std::atomic<PTHashThreadStart> g_threadStart{nullptr};
std::atomic<bool> g_threadRefused{false};

// Starts a helper thread: 0, else the errno value of the refusal. A refused
// start is not asked for again until the start is set anew: without the
// helper the digesting thread reads by itself, and asking for it again for
// every file would only cost a failing system call each.
int startHelper(void *(*body)(void *), void *argument, pthread_t *thread)
{
    if (g_threadRefused.load(std::memory_order_relaxed))
        return EAGAIN;
    const PTHashThreadStart start = g_threadStart.load(std::memory_order_acquire);
    const int error = start ? start(body, argument, thread) : ::pthread_create(thread, nullptr, body, argument);
    if (error != 0)
        g_threadRefused.store(true, std::memory_order_relaxed);
    return error;
}

// The file system type of the tests (PTHashSetSeamsForTests); 0: none.
std::atomic<int64_t> g_fileSystemTypeSeam{0};

// True when the file's last change lies safely before `now` (a time of the
// coarse real-time clock): a write begun after `now` gives the file a later
// change time. Two seconds of margin: some file systems keep times in steps
// of two seconds, and the coarse clock lags the fine one by a tick.
bool settledBefore(const struct stat &st, const struct timespec &now)
{
    constexpr time_t kMargin = 2; // seconds
    return st.st_ctim.tv_sec + kMargin < now.tv_sec && st.st_mtim.tv_sec + kMargin < now.tv_sec;
}

FileSystemKind kindOfType(unsigned long type)
{
    if (sw::platform::isVirtualFileSystemType(type))
        return FileSystemKind::Virtual;
    return sw::platform::isLocalClockFileSystemType(type) ? FileSystemKind::LocalClock : FileSystemKind::Other;
}

// The kind of the open file's file system, looked up again only after a
// while for a device in `known`, the calling thread's.
FileSystemKind fileSystemKind(int fd, dev_t device, KnownFileSystems &known)
{
    if (const int64_t faked = g_fileSystemTypeSeam.load(std::memory_order_relaxed))
        return kindOfType((unsigned long)faked);
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    for (int i = 0; i < known.used; ++i) {
        if (known.known[i].device == device && now.tv_sec - known.known[i].since < 2)
            return known.known[i].kind;
    }
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return FileSystemKind::Other;
    const FileSystemKind kind = kindOfType(fs.f_type);
    known.known[known.next] = {device, kind, now.tv_sec};
    known.next = (known.next + 1) % KnownFileSystems::kKnown;
    if (known.used < KnownFileSystems::kKnown)
        ++known.used;
    return kind;
}

// Read-ahead of the next small file. The caller names the file it will ask
// for next (PTHashPrefetchA/W) before it asks for the current one; a helper
// thread reads that file into one of two buffers while the caller hashes.
// The digest call uses the bytes read ahead only when a stat of the name
// shows the very same, unchanged file (device, inode, size, change and
// modification times); in every other case it opens and reads the file as
// before. Only regular files of one block, not changed in the last seconds,
// are read ahead.
class Prefetcher
{
public:
    static Prefetcher &instance()
    {
        // Never destroyed: the helper may still wait when the process exits.
        static Prefetcher *p = new Prefetcher;
        return *p;
    }

    // Only a hint: when memory or a thread cannot be had, nothing is read ahead.
    void request(const char *path) noexcept
    {
        try {
            queue(path);
        } catch (...) {
        }
    }

    void queue(const char *path)
    {
        std::unique_lock lock(m_mutex);
        if (amidTinyFiles())
            return;
        for (Slot &s : m_slots) {
            const State state = s.state.load(std::memory_order_relaxed);
            if ((state == Queued || state == Reading || state == Ready) && s.path == path)
                return; // already asked for
        }
        Slot *target = nullptr;
        for (Slot &s : m_slots) {
            const State state = s.state.load(std::memory_order_relaxed);
            if (state == Reading || state == Taken)
                continue;
            if (!target || s.seq < target->seq)
                target = &s;
        }
        if (!target)
            return;
        if (!target->buffer) {
            target->buffer = makeBuffer();
            if (!target->buffer)
                return;
        }
        if (!m_started) {
            pthread_t helper;
            if (startHelper(&Prefetcher::runHelper, this, &helper) != 0)
                return;
            ::pthread_detach(helper);
            m_started = true;
        }
        target->path = path;
        target->seq = ++m_seq;
        if (target->state.load(std::memory_order_relaxed) == Idle)
            m_busy.fetch_add(1, std::memory_order_relaxed);
        if (target->state.load(std::memory_order_relaxed) != Queued)
            m_queued.fetch_add(1, std::memory_order_release);
        target->state.store(Queued, std::memory_order_relaxed);
        const bool wake = m_sleeping;
        lock.unlock();
        if (wake)
            m_work.notify_one();
    }

    struct Taken_
    {
        const unsigned char *data;
        size_t size;
        const struct stat *st; // as the helper found the file
        int slot;
    };

    // The bytes read ahead for `path`, with the helper's fstat of the file
    // it read; the caller checks that the name still leads to that file. A
    // slot taken must be handed back with release().
    bool take(const char *path, Taken_ *out)
    {
        // Nothing asked for: no lock taken (digests run on several threads).
        if (m_busy.load(std::memory_order_relaxed) == 0)
            return false;
        std::unique_lock lock(m_mutex);
        for (int i = 0; i < 2; ++i) {
            Slot &s = m_slots[i];
            const State state = s.state.load(std::memory_order_relaxed);
            if (state == Idle || state == Taken || s.path != path)
                continue;
            if (state == Queued) {
                // Not begun: the caller reads the file itself.
                setIdle(s);
                m_queued.fetch_sub(1, std::memory_order_relaxed);
                return false;
            }
            if (state == Reading) {
                // A read of one small block: sleep until the helper is done.
                ++m_takers;
                m_done.wait(lock, [&] { return s.state.load(std::memory_order_relaxed) != Reading; });
                --m_takers;
                if (s.state.load(std::memory_order_relaxed) != Ready || s.path != path)
                    return false;
            }
            if (!s.ok) {
                setIdle(s);
                return false;
            }
            s.state.store(Taken, std::memory_order_relaxed);
            *out = Taken_{s.buffer.get(), s.size, &s.st, i};
            return true;
        }
        return false;
    }

    void release(int slot)
    {
        std::lock_guard lock(m_mutex);
        setIdle(m_slots[slot]);
    }

private:
    enum State {
        Idle,
        Queued,
        Reading,
        Ready,
        Taken
    };
    struct Slot
    {
        std::string path;
        std::atomic<State> state{Idle};
        uint64_t seq = 0;
        Buffer buffer;
        struct stat st = {};
        size_t size = 0;
        bool ok = false;
    };

    // Under the lock.
    void setIdle(Slot &s)
    {
        s.state.store(Idle, std::memory_order_relaxed);
        m_busy.fetch_sub(1, std::memory_order_relaxed);
    }

    // Tiny files gain nothing from being read ahead: the caller would wait
    // for the helper's open and read of each, and two threads handing every
    // file over cost more than the caller reading it. While the files come
    // tiny and fast, one in kProbeEvery is still read ahead to see whether
    // larger ones follow. Under the lock.
    bool amidTinyFiles()
    {
        constexpr int kRun = 8; // tiny files in a row
        constexpr int64_t kWithinMs = 50; // since the last of them
        constexpr unsigned kProbeEvery = 16;
        if (m_tinyRun < kRun || nowMs() - m_lastTinyMs > kWithinMs)
            return false;
        return ++m_probes % kProbeEvery != 0;
    }

    // Under the lock: the size the helper found for a file named to it.
    void noteSize(off_t size)
    {
        constexpr off_t kTinyBelow = 16 * 1024;
        if (size < kTinyBelow) {
            ++m_tinyRun;
            m_lastTinyMs = nowMs();
        } else {
            m_tinyRun = 0;
        }
    }

    static int64_t nowMs()
    {
        struct timespec now = {};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    static void *runHelper(void *self)
    {
        static_cast<Prefetcher *>(self)->run();
        return nullptr;
    }

    void run()
    {
        ::pthread_setname_np(::pthread_self(), "sw-prefetch");
        std::unique_lock lock(m_mutex);
        for (;;) {
            Slot *next = nullptr;
            for (Slot &s : m_slots) {
                if (s.state.load(std::memory_order_relaxed) == Queued && (!next || s.seq < next->seq))
                    next = &s;
            }
            if (!next) {
                m_sleeping = true;
                m_work.wait(lock, [&] { return m_queued.load(std::memory_order_relaxed) != 0; });
                m_sleeping = false;
                continue;
            }
            next->state.store(Reading, std::memory_order_relaxed);
            m_queued.fetch_sub(1, std::memory_order_relaxed);
            // Not copied (a copy may find no memory, on a thread that has
            // nobody to tell): a slot being read is not given a new path.
            const std::string &path = next->path;
            unsigned char *buf = next->buffer.get();
            lock.unlock();

            struct stat st = {};
            bool ok = false;
            ssize_t n = -1;
            struct timespec now = {};
            readFileClock(&now);
            // Anything but a regular file is not even opened here: opening a
            // device may do something, and the caller decides on that.
            const bool candidate = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            const int fd = candidate ? ::open(path.c_str(), kOpenFlags) : -1;
            if (fd >= 0) {
                // A file changed shortly before it was read might change again
                // without a new change time (file times have the coarse clock's
                // resolution): such a file is left to the caller.
                if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < kBlockSize
                    && settledBefore(st, now)
                    && fileSystemKind(fd, st.st_dev, m_fileSystems) != FileSystemKind::Virtual) {
                    n = readFull(fd, buf, kBlockSize);
                    ok = n == ssize_t(st.st_size);
                }
                ::close(fd);
            }

            lock.lock();
            if (candidate)
                noteSize(st.st_size);
            next->st = st;
            next->size = ok ? size_t(n) : 0;
            next->ok = ok;
            next->state.store(Ready, std::memory_order_release);
            if (m_takers > 0)
                m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work; // the helper waits for requests
    std::condition_variable m_done; // callers wait for a read to end
    Slot m_slots[2];
    std::atomic<int> m_queued{0};
    std::atomic<int> m_busy{0}; // slots not idle
    uint64_t m_seq = 0;
    int m_takers = 0;
    bool m_sleeping = false;
    bool m_started = false;
    int m_tinyRun = 0; // tiny files read ahead in a row
    int64_t m_lastTinyMs = 0; // when the last of them was read
    unsigned m_probes = 0;
    KnownFileSystems m_fileSystems; // the helper's
};

// Counts the large files (of kPipelineFrom or more) this process reads at
// this moment: each is counted for as long as its ReadingNow lives.
class ReadingNow
{
public:
    ReadingNow() { s_files.fetch_add(1, std::memory_order_relaxed); }
    ~ReadingNow() { s_files.fetch_sub(1, std::memory_order_relaxed); }
    ReadingNow(const ReadingNow &) = delete;
    ReadingNow &operator=(const ReadingNow &) = delete;

    // True while a helper thread per file finds a processor of its own: a
    // file read ahead keeps two of them busy. When every processor digests a
    // file already, the helper would only move the copy to another processor
    // (its bytes then cross between the caches) and take turns with the
    // digests.
    bool roomForHelper() const
    {
        static const int processors = std::max(1, int(std::thread::hardware_concurrency()));
        return 2 * s_files.load(std::memory_order_relaxed) <= processors;
    }

private:
    static inline std::atomic<int> s_files{0};
};

uint32_t digestPipelined(int fd, ThreadKit &kit, const Progress &progress, int64_t *blocks, int64_t *hashed);

// Reads the file block by block on the calling thread, from its current
// offset; `blocks` counts the blocks digested and `hashed` their bytes. A file
// smaller than a block that gives all its bytes (as its size at the open said)
// in one read is not asked once more for its end. A size of 0 says nothing:
// some file systems give files of size 0 that have content. With `large`,
// the rest of the file is read ahead by a helper thread (digestPipelined) as
// soon as there is room for one.
uint32_t digestSequential(int fd, int64_t fileSize, ThreadKit &kit, const Progress &progress, int64_t *blocks,
                          int64_t *hashed, const ReadingNow *large = nullptr)
{
    unsigned char *buf = readBuffer(kit);
    if (!buf)
        return PTHASH_OUT_OF_MEMORY;
    EVP_MD_CTX *ctx = kit.ctx;
    const size_t enough = fileSize > 0 && fileSize < kBlockSize ? size_t(fileSize) : 0;
    for (;;) {
        if (large && large->roomForHelper())
            return digestPipelined(fd, kit, progress, blocks, hashed);
        const ssize_t n = readFull(fd, buf, kBlockSize, *blocks == 0 ? enough : 0);
        if (n < 0)
            return PTHASH_READ_FAILED;
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx, buf, size_t(n)) != 1)
            return PTHASH_READ_FAILED;
        *hashed += n;
        ++*blocks;
        if (progress.report(*blocks))
            return PTHASH_CANCELLED;
        if (n < kBlockSize)
            break;
    }
    return PTHASH_OK;
}

// The helper of digestPipelined: reads the file into two buffers in turn,
// each once the digest has handed it back.
struct PipeReader
{
    PipeReader(int file, unsigned char *first, unsigned char *second)
        : fd(file)
        , bufs{first, second}
    {
    }

    static void *run(void *self)
    {
        ::pthread_setname_np(::pthread_self(), "sw-pipe");
        static_cast<PipeReader *>(self)->read();
        return nullptr;
    }

    void read()
    {
        for (int slot = 0;; slot ^= 1) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || filled[slot] == -2; });
                if (stop)
                    return;
            }
            const ssize_t n = readFull(fd, bufs[slot], kBlockSize);
            {
                std::lock_guard lock(mutex);
                filled[slot] = n < 0 ? -1 : n;
            }
            changed.notify_all();
            if (n <= 0 || n < kBlockSize)
                return;
        }
    }

    int fd;
    unsigned char *bufs[2];
    std::mutex mutex;
    std::condition_variable changed;
    ssize_t filled[2] = {-2, -2}; // -2 empty, -1 read error, else bytes (0: end)
    bool stop = false;
};

// Reads the file on a helper thread one block ahead of the digest, from its
// current offset: two buffers, handed back and forth. Progress and cancel
// stay on the caller's thread; `blocks` and `hashed` go on counting.
uint32_t digestPipelined(int fd, ThreadKit &kit, const Progress &progress, int64_t *blocks, int64_t *hashed)
{
    // Kept in the thread's kit like the sequential buffer: fresh buffers
    // for every file would cost their page faults each time.
    for (Buffer &buffer : kit.kept) {
        if (!buffer)
            buffer = makeBuffer();
    }
    if (!kit.kept[0] || !kit.kept[1])
        return digestSequential(fd, 0, kit, progress, blocks, hashed);
    Buffer *const kept = kit.kept;
    EVP_MD_CTX *const ctx = kit.ctx;
    // The reader thread has thread-local buffers of its own: it gets these.
    PipeReader pipe(fd, kept[0].get(), kept[1].get());
    std::mutex &mutex = pipe.mutex;
    std::condition_variable &changed = pipe.changed;
    ssize_t *const filled = pipe.filled;
    unsigned char *const *const bufs = pipe.bufs;

    pthread_t reader;
    if (startHelper(&PipeReader::run, &pipe, &reader) != 0) {
        // No thread to read ahead on: read here.
        return digestSequential(fd, 0, kit, progress, blocks, hashed);
    }

    uint32_t status = PTHASH_OK;
    for (int slot = 0;; slot ^= 1) {
        ssize_t n;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return filled[slot] != -2; });
            n = filled[slot];
        }
        if (n < 0) {
            status = PTHASH_READ_FAILED;
            break;
        }
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx, bufs[slot], size_t(n)) != 1) {
            status = PTHASH_READ_FAILED;
            break;
        }
        *hashed += n;
        {
            std::lock_guard lock(mutex);
            filled[slot] = -2;
        }
        changed.notify_all();
        ++*blocks;
        if (progress.report(*blocks)) {
            status = PTHASH_CANCELLED;
            break;
        }
        if (n < kBlockSize)
            break;
    }
    {
        std::lock_guard lock(mutex);
        pipe.stop = true;
    }
    changed.notify_all();
    ::pthread_join(reader, nullptr);
    return status;
}

// Digests the open file from its current offset, read on this thread or,
// when large and while few large files are read at once, on two. `blocks`
// and `hashed` go on counting the blocks and bytes digested.
uint32_t digestOpenFile(int fd, const struct stat &st, ThreadKit &kit, const Progress &progress, int64_t *blocks,
                        int64_t *hashed)
{
    if (st.st_size < kPipelineFrom)
        return digestSequential(fd, int64_t(st.st_size), kit, progress, blocks, hashed);
    const ReadingNow large;
    return digestSequential(fd, int64_t(st.st_size), kit, progress, blocks, hashed, &large);
}

// True when the bytes digested are those of one state of the file: its fstat
// after the read shows the file as it was at the open, and the read gave as
// many bytes as its size (a size of 0 says nothing, see digestSequential).
bool readWhole(int fd, const struct stat &before, int64_t hashed, struct stat *after)
{
    if (fileStat(fd, after) != 0)
        return false;
    return sameFileState(before, *after) && (before.st_size == 0 || hashed == int64_t(before.st_size));
}

// Digests a file of at most one block once more from its start, as it is
// now (`now`, its latest fstat), without progress calls: a file that changed
// while it was read is cheap to read again when it is that small.
uint32_t digestOnceMore(int fd, const struct stat &now, const EVP_MD *md, ThreadKit &kit)
{
    if (!S_ISREG(now.st_mode) || now.st_size > kBlockSize || ::lseek(fd, 0, SEEK_SET) != 0
        || EVP_DigestInit_ex(kit.ctx, md, nullptr) != 1)
        return PTHASH_CHANGED_WHILE_READ;
    int64_t hashed = 0;
    int64_t blocks = 0;
    const Progress silent{nullptr, nullptr, 0};
    struct stat after;
    if (digestSequential(fd, int64_t(now.st_size), kit, silent, &blocks, &hashed) == PTHASH_OK
        && readWhole(fd, now, hashed, &after))
        return PTHASH_OK;
    return PTHASH_CHANGED_WHILE_READ;
}

// One read of up to `size` bytes of whatever `fd` is, from `from` bytes after
// its start, of the bytes the system holds in memory already: the bytes read,
// or -1. Only a read by position that must not wait: a pipe, socket or
// terminal refuses to be read by position, and devices and the files of
// virtual file systems (whose reads may do something, or never end) refuse
// not to wait; so they give nothing up. A file not in memory, or only in
// part, is read the usual way later on.
ssize_t readInMemory(int fd, unsigned char *buf, size_t size, off_t from = 0)
{
#if defined(RWF_NOWAIT)
    struct iovec into = {buf, size};
    for (;;) {
        const ssize_t n = ::preadv2(fd, &into, 1, from, RWF_NOWAIT);
        if (n >= 0 || errno != EINTR)
            return n;
    }
#else
    (void)fd;
    (void)buf;
    (void)size;
    (void)from;
    return -1;
#endif
}

// The bytes of one file as the digest takes them: the helper's read-ahead
// block, or an open descriptor of a regular file.
struct DigestSource
{
    bool readAhead = false;
    Prefetcher::Taken_ ahead{};
    int fd = -1;
    struct stat st;
    // The file system keeps times of this machine's clock (settledBefore may
    // be asked).
    bool localClock = false;
    // The real-time clock before the file's first read: before its open, or
    // for a file opened ahead and not read with its open, when it is taken.
    struct timespec openedAt = {};
    // The bytes read from the start before the fstat (-1: none): the
    // `headSize` bytes at `head` (those read with the open, when the file's
    // start filled them), then the rest at `firstBytes`. Fewer than a block:
    // the whole file, unless its fstat says otherwise (digestReadFirst).
    ssize_t first = -1;
    const unsigned char *head = nullptr;
    size_t headSize = 0;
    const unsigned char *firstBytes = nullptr;

    // Digests the bytes read before the fstat, in their order.
    bool digestFirst(EVP_MD_CTX *ctx) const
    {
        return (headSize == 0 || EVP_DigestUpdate(ctx, head, headSize) == 1)
               && EVP_DigestUpdate(ctx, firstBytes, size_t(first) - headSize) == 1;
    }

    bool readFirstWhole() const { return first >= 0 && first < kBlockSize; }
    // The one-stat shortcut: the file as its fstat shows it was untouched
    // since well before its first read, by a clock its file system shares.
    bool settled() const { return localClock && settledBefore(st, openedAt); }
};

// The fstat of the open file: only regular files of real file systems are
// read on. Anything else is closed again (further bytes unread). `fileSystems`:
// those the digesting thread met.
uint32_t statDigestSource(DigestSource &source, KnownFileSystems &fileSystems)
{
    struct stat &st = source.st;
    FileSystemKind kind = FileSystemKind::Other;
    if (fileStat(source.fd, &st) != 0 || !S_ISREG(st.st_mode)
        || (kind = fileSystemKind(source.fd, st.st_dev, fileSystems)) == FileSystemKind::Virtual) {
        ::close(source.fd);
        source.fd = -1;
        errno = ENXIO; // the file's, whatever an earlier call left
        return PTHASH_OPEN_FAILED;
    }
    source.localClock = kind == FileSystemKind::LocalClock;
    if (st.st_size > kBlockSize)
        ::posix_fadvise(source.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return PTHASH_OK;
}

// Opens `path` when it names a regular file (a link is followed); anything
// else is never opened: opening a device may act by itself (a tape rewinds, a
// watchdog starts), and a FIFO may wait for a writer. -1 when not opened.
int openRegularFile(const char *path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = ENXIO;
        return -1;
    }
    beforeOpenSeam(path);
    if (const int error = openErrorSeam()) {
        errno = error;
        return -1;
    }
    return ::open(path, kOpenFlags);
}

uint32_t openDigestSource(const char *path, DigestSource &source, ThreadKit &kit)
{
    // A small file read ahead was opened and read by the helper already; a
    // stat by name tells whether the name still leads to that very file,
    // unchanged. Then neither an open nor a read is needed here.
    struct stat &st = source.st;
    source.readAhead = Prefetcher::instance().take(path, &source.ahead);
    if (source.readAhead && !(::stat(path, &st) == 0 && S_ISREG(st.st_mode) && sameFileState(*source.ahead.st, st))) {
        Prefetcher::instance().release(source.ahead.slot);
        source.readAhead = false;
    }
    if (source.readAhead)
        return PTHASH_OK;

    // Only regular files are read; the file may have been opened ahead.
    readFileClock(&source.openedAt);
    OpenAhead::First ahead;
    source.fd = kit.ahead.take(path, &ahead);
    if (source.fd == OpenAhead::kNotAhead)
        source.fd = openRegularFile(path);
    else if (source.fd == OpenAhead::kNotRegular)
        errno = ENXIO;
    if (source.fd < 0)
        return PTHASH_OPEN_FAILED;
    // The file is read from its start before its fstat (of what is in
    // memory, see readInMemory): a small file then needs one stat, not one
    // before and one after the read. Read whole with its open already (see
    // OpenAhead): its bytes as read then.
    if (ahead.size >= 0 && ahead.size <= OpenAhead::kFirstBytes) {
        source.first = ahead.size;
        source.firstBytes = ahead.bytes;
        source.openedAt = ahead.before;
    } else if (ahead.size == OpenAhead::kReadWithOpen && readBuffer(kit)) {
        // Its start filled what was read with the open: the rest of its first
        // block follows those bytes (nothing read twice), and all of them are
        // judged by the time of that read, the earlier one.
        constexpr int kHead = OpenAhead::kReadWithOpen;
        const ssize_t rest = readInMemory(source.fd, kit.buffer.get(), size_t(kBlockSize - kHead), kHead);
        source.head = ahead.bytes;
        source.headSize = size_t(kHead);
        source.first = kHead + std::max<ssize_t>(rest, 0);
        source.firstBytes = kit.buffer.get();
        source.openedAt = ahead.before;
    } else if (readBuffer(kit)) {
        source.first = readInMemory(source.fd, kit.buffer.get(), kBlockSize);
        source.firstBytes = kit.buffer.get();
    }
    if (source.readFirstWhole())
        return PTHASH_OK; // the fstat follows the progress calls
    return statDigestSource(source, kit.fileSystems);
}

void closeDigestSource(const DigestSource &source, ThreadKit &kit)
{
    if (source.readAhead)
        Prefetcher::instance().release(source.ahead.slot);
    else if (source.fd >= 0)
        closeFile(source.fd, kit);
}

// Not a status: the file is to be digested the usual way, from its start.
constexpr uint32_t kStartOver = 0xFFFFFFFFu;

// A file read whole before its fstat, as it seemed (fewer bytes than a
// block): progress as for a file of one block; then the fstat, after every
// progress call, shows whether those bytes are the file as it is, untouched
// since well before the open. Else a file of one block is read once more as
// it is now, as one that changed while it was read; a larger one (the read
// stopped at what was in memory, or it grew) starts over the usual way.
uint32_t digestReadFirst(DigestSource &source, const EVP_MD *md, ThreadKit &kit, PTHashProgress callback,
                         void *context)
{
    const ssize_t n = source.first;
    const Progress progress{callback, context, n > 0 ? 1 : 0};
    if (progress.report(0) || (n > 0 && progress.report(1)))
        return PTHASH_CANCELLED;
    if (statDigestSource(source, kit.fileSystems) != PTHASH_OK)
        return PTHASH_OPEN_FAILED;
    const struct stat &st = source.st;
    if (st.st_size == n && source.settled())
        return source.digestFirst(kit.ctx) ? PTHASH_OK : PTHASH_READ_FAILED;
    if (st.st_size > kBlockSize)
        return kStartOver;
    return digestOnceMore(source.fd, st, md, kit);
}

// Digests the open file; a file that changed while it was read is digested
// once more when it is one block, as it is now. A first block read before the
// fstat is used when the file was untouched since well before the open.
uint32_t digestFromDisk(const DigestSource &source, const EVP_MD *md, ThreadKit &kit, const Progress &progress)
{
    const int fd = source.fd;
    int64_t hashed = 0;
    int64_t blocks = 0;
    if (source.first == kBlockSize && source.settled()) {
        if (!source.digestFirst(kit.ctx))
            return PTHASH_READ_FAILED;
        blocks = 1;
        hashed = kBlockSize;
        if (progress.report(blocks))
            return PTHASH_CANCELLED;
        if (::lseek(fd, kBlockSize, SEEK_SET) != kBlockSize)
            return PTHASH_READ_FAILED;
    }
    uint32_t status = digestOpenFile(fd, source.st, kit, progress, &blocks, &hashed);
    struct stat after;
    if ((status == PTHASH_OK || status == PTHASH_CHANGED_WHILE_READ) && !readWhole(fd, source.st, hashed, &after))
        status = digestOnceMore(fd, after, md, kit);
    return status;
}

// True for an error that belongs to the process, not to the file: no memory,
// no descriptor left in the process or the system.
bool isShortage(int error)
{
    return error == ENOMEM || error == EMFILE || error == ENFILE;
}

// The status of a failed open: a shortage is said as such, anything else
// is the file's.
uint32_t shortageStatus(int error)
{
    if (error == ENOMEM)
        return PTHASH_OUT_OF_MEMORY;
    return isShortage(error) ? PTHASH_NO_DESCRIPTORS : PTHASH_OPEN_FAILED;
}

uint32_t fileDigest(DigestType type, const char *path, uint8_t *digest, PTHashProgress callback, void *context,
                    ThreadKit &kit)
{
    if (!path || !digest || !*path)
        return PTHASH_OPEN_FAILED;

    DigestSource source;
    if (openDigestSource(path, source, kit) != PTHASH_OK) {
        // Out of descriptors: those the thread holds (digested files waiting
        // to be closed, files opened ahead and not taken, folders held) are
        // closed now, and the file is opened once more. A shortage of the
        // process or the system says nothing of the file.
        if (!isShortage(errno))
            return PTHASH_OPEN_FAILED;
        if (errno != ENOMEM) {
            closeParked(kit);
            kit.ahead.closeRest();
            kit.ahead.closeFolders(false);
            source = DigestSource();
            if (openDigestSource(path, source, kit) == PTHASH_OK)
                errno = 0;
        }
        if (errno != 0)
            return shortageStatus(errno);
    }

    bool outOfMemory = false;
    const EVP_MD *md = digestOf(type, &outOfMemory);
    if (!kit.ctx)
        kit.ctx = EVP_MD_CTX_new(); // none when the kit was made short of memory
    EVP_MD_CTX *ctx = kit.ctx;
    // With the type at hand, a context or a start of the digest that fails
    // found no memory (a thread's first start makes the type's state): the
    // file is not to be named unreadable for it.
    if (!md || !ctx || EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        closeDigestSource(source, kit);
        return md || outOfMemory ? PTHASH_OUT_OF_MEMORY : PTHASH_READ_FAILED;
    }

    uint32_t status = kStartOver;
    if (source.readFirstWhole())
        status = digestReadFirst(source, md, kit, callback, context);
    if (status == kStartOver) {
        status = PTHASH_OK;
        const int64_t blockTot64 = (int64_t(source.st.st_size) + kBlockSize - 1) / kBlockSize;
        const Progress progress{callback, context, int32_t(blockTot64 > INT32_MAX ? INT32_MAX : blockTot64)};
        if (progress.report(0)) {
            status = PTHASH_CANCELLED;
        } else if (source.readAhead) {
            // The file's one block: the same steps as a sequential read of it.
            if (EVP_DigestUpdate(ctx, source.ahead.data, source.ahead.size) != 1)
                status = PTHASH_READ_FAILED;
            else if (progress.report(1))
                status = PTHASH_CANCELLED;
        } else {
            status = digestFromDisk(source, md, kit, progress);
        }
    }
    closeDigestSource(source, kit);

    if (status != PTHASH_OK)
        return status;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, out, &len) != 1 || int32_t(len) != kDigestLengths[type])
        return PTHASH_READ_FAILED;
    std::memcpy(digest, out, len);
    return PTHASH_OK;
}

uint32_t fileDigestW(DigestType type, const uint16_t *name, uint8_t *digest, PTHashProgress callback, void *context)
{
    if (!name)
        return PTHASH_OPEN_FAILED;
    bool ok = false;
    // The thread's name buffer: no allocation per file.
    ThreadKit &kit = threadKit();
    utf16ToUtf8(name, kit.name, &ok);
    if (!ok)
        return PTHASH_OPEN_FAILED;
    return fileDigest(type, kit.name.c_str(), digest, callback, context, kit);
}

void prefetch(const char *path)
{
    if (path && *path)
        Prefetcher::instance().request(path);
}

} // namespace

// Deferring is only a saving: a thread whose kit cannot be made closes each
// file as it is digested (a kit made later starts without deferring).
// Neither call allocates (the folder listings are made in place): a worker
// calls them where an exception would find no handler.
PTHASH_EXPORT void PTHashDeferClose(int32_t enable)
{
    ThreadKit *kit = enable ? kitIfAny() : existingKit();
    if (!kit)
        return;
    if (!enable) {
        closeParked(*kit);
        kit->ahead.closeRest();
        kit->ahead.closeFolders(true);
    }
    kit->deferClose = enable != 0;
}

PTHASH_EXPORT void PTHashCloseDeferred(void)
{
    ThreadKit *kit = existingKit();
    if (!kit)
        return;
    closeParked(*kit);
    kit->ahead.closeRest();
    kit->ahead.closeFolders(false);
}

namespace {

// Opens ahead the names given, each made into the system's bytes by `name`
// (false: left out).
template<typename Name>
void openAhead(int32_t count, Name name)
{
    ThreadKit *const found = kitIfAny();
    if (!found)
        return; // short of memory: every file is opened the usual way
    ThreadKit &kit = *found;
    // The files digested before are closed first: the new ones then get
    // numbers that follow one another, and are closed in one group later.
    closeParked(kit);
    // Only a hint: short of memory nothing is opened ahead, and every file
    // is opened the usual way (none is taken for one the batch left half done).
    try {
        std::string *names = kit.ahead.names();
        int n = 0;
        for (int32_t i = 0; i < count && n < OpenAhead::kMost; ++i) {
            if (name(i, names[n]) && !names[n].empty())
                ++n;
        }
        kit.ahead.open(n, kOpenFlags);
    } catch (const std::bad_alloc &) {
        kit.ahead.closeRest();
    }
}

} // namespace

PTHASH_EXPORT void PTHashOpenAheadA(const char *const *fileNames, int32_t count)
{
    openAhead(fileNames ? count : 0, [fileNames](int32_t i, std::string &out) {
        if (!fileNames[i])
            return false;
        out = fileNames[i];
        return true;
    });
}

PTHASH_EXPORT void PTHashOpenAheadW(const uint16_t *const *fileNames, int32_t count)
{
    openAhead(fileNames ? count : 0, [fileNames](int32_t i, std::string &out) {
        bool ok = false;
        if (fileNames[i])
            utf16ToUtf8(fileNames[i], out, &ok);
        return ok;
    });
}

PTHASH_EXPORT void PTHashPrefetchA(const char *fileName)
{
    prefetch(fileName);
}

PTHASH_EXPORT void PTHashPrefetchW(const uint16_t *fileName)
{
    if (!fileName)
        return;
    bool ok = false;
    std::string path;
    utf16ToUtf8(fileName, path, &ok);
    if (ok)
        prefetch(path.c_str());
}

PTHASH_EXPORT void PTHashSetThreadStart(PTHashThreadStart start)
{
    g_threadStart.store(start, std::memory_order_release);
    g_threadRefused.store(false, std::memory_order_relaxed);
}

PTHASH_EXPORT void PTHashSetSeamsForTests(const PTHashSeams *seams)
{
    setOpenAheadSeams(seams);
    g_fileSystemTypeSeam.store(seams ? seams->fileSystemType : 0, std::memory_order_relaxed);
}

PTHASH_EXPORT int32_t PTHashDescA(char *buffer, int32_t size)
{
    const int32_t length = int32_t(sizeof(kVersionText) - 1);
    if (!buffer || size <= 0)
        return length;
    const int32_t copied = size < length ? size : length;
    std::memcpy(buffer, kVersionText, size_t(copied));
    if (copied < size)
        buffer[copied] = '\0';
    return copied;
}

PTHASH_EXPORT int32_t PTMD5CtxLen(void)
{
    return kContextLengths[MD5];
}
PTHASH_EXPORT int32_t PTSHA1CtxLen(void)
{
    return kContextLengths[SHA1];
}
PTHASH_EXPORT int32_t PTSHA224CtxLen(void)
{
    return kContextLengths[SHA224];
}
PTHASH_EXPORT int32_t PTSHA256CtxLen(void)
{
    return kContextLengths[SHA256];
}
PTHASH_EXPORT int32_t PTSHA384CtxLen(void)
{
    return kContextLengths[SHA384];
}
PTHASH_EXPORT int32_t PTSHA512CtxLen(void)
{
    return kContextLengths[SHA512];
}

PTHASH_EXPORT int32_t PTMD5SigLen(void)
{
    return kDigestLengths[MD5];
}
PTHASH_EXPORT int32_t PTSHA1SigLen(void)
{
    return kDigestLengths[SHA1];
}
PTHASH_EXPORT int32_t PTSHA224SigLen(void)
{
    return kDigestLengths[SHA224];
}
PTHASH_EXPORT int32_t PTSHA256SigLen(void)
{
    return kDigestLengths[SHA256];
}
PTHASH_EXPORT int32_t PTSHA384SigLen(void)
{
    return kDigestLengths[SHA384];
}
PTHASH_EXPORT int32_t PTSHA512SigLen(void)
{
    return kDigestLengths[SHA512];
}

PTHASH_EXPORT int32_t PTHashIOBlock(void)
{
    return kBlockSize;
}

namespace {

// A digest that finds no memory says so: no exception leaves the library.
template<typename Digest>
uint32_t withoutMemory(Digest digest)
{
    try {
        return digest();
    } catch (const std::bad_alloc &) {
        return PTHASH_OUT_OF_MEMORY;
    }
}

} // namespace

#define PTHASH_FILE_FUNCTIONS(NAME, TYPE)                                                                              \
    PTHASH_EXPORT uint32_t PT##NAME##FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback,     \
                                               void *context, int32_t)                                                 \
    {                                                                                                                  \
        return withoutMemory([&] { return fileDigestW(TYPE, fileName, digest, callback, context); });                 \
    }                                                                                                                  \
    PTHASH_EXPORT uint32_t PT##NAME##FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback,         \
                                               void *context, int32_t)                                                 \
    {                                                                                                                  \
        return withoutMemory([&] { return fileDigest(TYPE, fileName, digest, callback, context, threadKit()); });      \
    }

PTHASH_FILE_FUNCTIONS(MD5, MD5)
PTHASH_FILE_FUNCTIONS(SHA1, SHA1)
PTHASH_FILE_FUNCTIONS(SHA224, SHA224)
PTHASH_FILE_FUNCTIONS(SHA256, SHA256)
PTHASH_FILE_FUNCTIONS(SHA384, SHA384)
PTHASH_FILE_FUNCTIONS(SHA512, SHA512)
