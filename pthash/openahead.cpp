// Opening a few files in one go through the kernel's submission ring.

#include "pthash/openahead.h"

#include "pthash/seams.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dirent.h>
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

// A folder's listing is read once this many of its names were opened ahead
// since the last one, and only when the folder (its size as the file system
// gives it) has at most kFolderBytesPerName bytes per name asked: a listing
// costs a fraction of a look-up per entry, so a large folder of which only a
// few files are digested is not listed.
constexpr int kListFrom = 32;
constexpr off_t kFolderBytesPerName = 512;
// Seconds a listing is trusted.
constexpr time_t kListingLife = 1;
// Folders whose names were asked for, at most: beyond, the oldest go.
constexpr size_t kMostFolders = 4096;

time_t monotonicSeconds()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now.tv_sec;
}

// The regular files of one folder as its listing showed them: their names
// one after the other (each ended by a NUL) and an open-addressed table of
// where each begins; two allocations for a folder of any size.
class Listing
{
public:
    dev_t device = 0;
    ino_t inode = 0;
    time_t madeAt = 0;

    bool fresh(time_t now) const { return now - madeAt < kListingLife; }
    // False when the names would not fit the table's numbers.
    bool add(std::string_view name)
    {
        if (m_names.size() + name.size() >= UINT32_MAX - 1)
            return false;
        m_starts.push_back(uint32_t(m_names.size()));
        m_names.append(name);
        m_names.push_back('\0');
        return true;
    }
    // Builds the table once every name is added.
    void index()
    {
        size_t size = 16;
        while (size < m_starts.size() * 2)
            size *= 2;
        m_table.assign(size, 0);
        for (const uint32_t start : m_starts) {
            size_t slot = hashOf(nameAt(start)) & (size - 1);
            while (m_table[slot] != 0)
                slot = (slot + 1) & (size - 1);
            m_table[slot] = start + 1;
        }
        m_starts = {};
    }
    bool contains(std::string_view name) const
    {
        const size_t mask = m_table.size() - 1;
        for (size_t slot = hashOf(name) & mask; m_table[slot] != 0; slot = (slot + 1) & mask) {
            if (nameAt(m_table[slot] - 1) == name)
                return true;
        }
        return false;
    }

private:
    static size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }
    std::string_view nameAt(uint32_t start) const { return std::string_view(m_names.c_str() + start); }

    std::string m_names;
    std::vector<uint32_t> m_starts; // while names are added
    std::vector<uint32_t> m_table; // 1 + where a name begins; 0: empty
};

// The listings of the folders of many files, shared by the threads.
class FolderListings
{
public:
    // The listing of `folder`, in which `count` more names are to be opened;
    // null while the folder is not worth listing, or cannot be listed.
    std::shared_ptr<const Listing> regularNames(const std::string &folder, int count)
    {
        const int listAt = currentSeams().listFoldersAt;
        const time_t now = monotonicSeconds();
        std::shared_ptr<const Listing> known;
        int64_t asked = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_folders.size() >= kMostFolders && !m_folders.count(folder))
                dropOld(now);
            Record &record = m_folders[folder];
            record.touched = now;
            record.asked += count;
            asked = record.asked;
            if (record.listing && record.listing->fresh(now))
                known = record.listing;
            else if (record.beingListed || asked < (listAt > 0 ? listAt : kListFrom)
                     || now - record.failedAt < kListingLife)
                return nullptr;
            else
                record.beingListed = true; // this thread lists it
        }
        // Whether the path still leads to the folder listed, or which folder
        // it leads to now.
        struct stat st;
        const bool isFolder = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (known)
            return isFolder && known->device == st.st_dev && known->inode == st.st_ino ? known : nullptr;
        std::shared_ptr<const Listing> made;
        const bool worth = isFolder && (listAt > 0 || off_t(asked) * kFolderBytesPerName >= st.st_size);
        if (worth)
            made = list(folder, st, now);
        std::lock_guard lock(m_mutex);
        Record &record = m_folders[folder];
        record.beingListed = false;
        if (made) {
            record.listing = made;
            record.asked = 0;
        } else if (worth) {
            record.failedAt = now; // not tried again for a while
        }
        return made;
    }

    // Forgets every folder.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_folders.begin(); it != m_folders.end();)
            it = it->second.beingListed ? std::next(it) : m_folders.erase(it);
    }

    // Lets listings go that are no longer trusted.
    void dropStale()
    {
        const time_t now = monotonicSeconds();
        std::lock_guard lock(m_mutex);
        for (auto &[folder, record] : m_folders) {
            if (record.listing && !record.listing->fresh(now))
                record.listing.reset();
        }
    }

private:
    struct Record
    {
        int64_t asked = 0; // names asked for since the last listing
        time_t touched = 0;
        time_t failedAt = -kListingLife; // the folder could not be listed then
        bool beingListed = false; // a thread lists the folder now
        std::shared_ptr<const Listing> listing;
    };

    // The regular files of the folder `st` describes; null when it cannot
    // be listed, or is no longer that folder.
    static std::shared_ptr<const Listing> list(const std::string &folder, const struct stat &st, time_t now)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        std::shared_ptr<Listing> made;
        struct stat opened;
        try {
            if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
                made = std::make_shared<Listing>();
                made->device = st.st_dev;
                made->inode = st.st_ino;
                made->madeAt = now;
                alignas(struct dirent64) char entries[32 * 1024];
                bool whole = true; // read to its end, every name kept
                ssize_t got;
                while (whole && (got = ::getdents64(fd, entries, sizeof entries)) != 0) {
                    whole = got > 0;
                    for (ssize_t at = 0; whole && at < got;) {
                        const auto *entry = reinterpret_cast<const struct dirent64 *>(entries + at);
                        whole = entry->d_type != DT_REG || made->add(entry->d_name);
                        at += entry->d_reclen;
                    }
                }
                if (whole)
                    made->index();
                else
                    made.reset();
            }
        } catch (...) {
            made.reset(); // out of memory: the names are looked up one by one
        }
        ::close(fd);
        return made;
    }

    void dropOld(time_t now)
    {
        for (auto it = m_folders.begin(); it != m_folders.end();) {
            if (!it->second.beingListed && now - it->second.touched > kListingLife)
                it = m_folders.erase(it);
            else
                ++it;
        }
        if (m_folders.size() >= kMostFolders) {
            for (auto it = m_folders.begin(); it != m_folders.end();)
                it = it->second.beingListed ? std::next(it) : m_folders.erase(it);
        }
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Record> m_folders;
};

FolderListings &folderListings()
{
    // Never destroyed: threads may still ask while the process exits. Made
    // in place, so that its first use finds it even short of memory (the
    // closing of a worker's folders asks for it, and may not fail).
    alignas(FolderListings) static unsigned char place[sizeof(FolderListings)];
    static FolderListings *listings = new (place) FolderListings;
    return *listings;
}

} // namespace

void setOpenAheadSeams(const PTHashSeams *seams)
{
    std::lock_guard lock(g_seamsMutex);
    g_seams = seams ? *seams : PTHashSeams();
    g_seamsSet.store(seams != nullptr, std::memory_order_release);
    folderListings().clear();
}

void readFileClock(struct timespec *now)
{
    ::clock_gettime(CLOCK_REALTIME_COARSE, now);
    if (g_seamsSet.load(std::memory_order_acquire))
        now->tv_sec += currentSeams().clockAhead;
}

void beforeOpenSeam(const char *path)
{
    if (!g_seamsSet.load(std::memory_order_acquire))
        return;
    const PTHashSeams seams = currentSeams();
    if (seams.beforeOpen)
        seams.beforeOpen(path, seams.beforeOpenContext);
}

int openErrorSeam()
{
    return g_seamsSet.load(std::memory_order_acquire) ? currentSeams().openError : 0;
}

void OpenAhead::RingDeleter::operator()(io_uring *ring) const
{
    ::io_uring_queue_exit(ring);
    delete ring;
}

OpenAhead::~OpenAhead()
{
    closeRest();
    closeFolders(false);
}

// A ring whose submissions are taken in the order of their slots, without
// the array of slot numbers (kernels from 6.6 on). Where the kernel keeps
// that array for a ring, the first such ring of the system switches code
// paths of the whole kernel on, which costs a process that makes the only
// rings of the system more than all its opens of thousands of files. The
// library fills its slots in order and uses the array only to number them
// so at its set-up, which is left out here; false where the kernel refuses.
bool setUpWithoutIndexArray(io_uring *ring, const PTHashSeams &seams)
{
    if (seams.ringIndexArrayError != 0)
        return false;
    constexpr unsigned kNoIndexArray = 1U << 16; // IORING_SETUP_NO_SQARRAY
    io_uring_params params = {};
    params.flags = kNoIndexArray;
    const int fd = ::io_uring_setup(unsigned(OpenAhead::kMost), &params);
    if (fd < 0)
        return false;
    if (!(params.features & IORING_FEAT_SINGLE_MMAP) || ::io_uring_queue_mmap(fd, &params, ring) != 0) {
        ::close(fd);
        std::memset(ring, 0, sizeof *ring);
        return false;
    }
    return true;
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
        if (!setUpWithoutIndexArray(bare, seams) && ::io_uring_queue_init(unsigned(kMost), bare, 0) != 0) {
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
    if (probe)
        ::io_uring_free_probe(probe);
    if (!opens)
        return false;
    m_first.reset(new (std::nothrow) unsigned char[size_t(kMost) * kFirstStride]);
    if (!m_first)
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
    for (int i = 0; i < count; ++i)
        m_inFolder[i] = -1;
    m_batchFolders = 0;
    bool regular[kMost] = {};
    findTypes(count, regular);
    openRegular(count, regular, flags);
    readFirst();
    // A step that failed may have left entries in the ring that were never
    // submitted; they must never be submitted later.
    if (m_state != State::Ready)
        tearDown();
}

// Finds which names are regular files: from their folders' listings, else
// by a stat each on this thread. Not in the ring: the kernel never does a
// statx inline, but hands every one to a worker thread of its own, and the
// hand-over, the wake-ups and the wait for them cost this thread many times
// what its own stats of names whose entries are in memory cost. Nothing else
// is opened; a name whose type is not found is left to the caller.
void OpenAhead::findTypes(int count, bool *regular)
{
    typesFromListings(count, regular);
    for (int i = 0; i < count; ++i) {
        if (regular[i])
            continue;
        struct stat st;
        if (::stat(m_names[i].c_str(), &st) == 0) {
            regular[i] = S_ISREG(st.st_mode);
            if (!regular[i])
                m_results[i] = kNotRegular;
        }
    }
}

// Takes the types of the names from their folders' listings where there are
// listings: a run of names in one folder asks for it once.
void OpenAhead::typesFromListings(int count, bool *regular)
{
    try {
        typesFromListingsOf(count, regular);
    } catch (...) {
        // Out of memory: the names left are looked up one by one.
    }
}

void OpenAhead::typesFromListingsOf(int count, bool *regular)
{
    for (int i = 0; i < count;) {
        const std::string &name = m_names[i];
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos || slash + 1 == name.size()) {
            ++i;
            continue;
        }
        const std::string_view folder(name.data(), slash == 0 ? 1 : slash);
        // The names that follow in the same folder.
        int end = i + 1;
        while (end < count && m_names[end].size() > slash + 1 && m_names[end].compare(0, slash + 1, name, 0, slash + 1) == 0
               && m_names[end].find('/', slash + 1) == std::string::npos)
            ++end;
        std::string folderPath(folder);
        const std::shared_ptr<const Listing> listing = folderListings().regularNames(folderPath, end - i);
        const int held = listing ? heldFolder(std::move(folderPath), listing->device, listing->inode) : -1;
        for (int k = i; held >= 0 && k < end; ++k) {
            if (!listing->contains(std::string_view(m_names[k]).substr(slash + 1)))
                continue;
            regular[k] = true;
            m_inFolder[k] = held;
            m_baseAt[k] = int(slash + 1);
        }
        i = end;
    }
}

// The folder held open for names of `path` that is the folder (device,
// inode) listed; -1 when it cannot be opened, or the path leads elsewhere
// now. A folder held for other names of the batch stays held: their opens
// name it.
int OpenAhead::heldFolder(std::string path, dev_t device, ino_t inode)
{
    for (int i = 0; i < kFolders; ++i) {
        const Folder &folder = m_folders[i];
        if (folder.fd >= 0 && folder.device == device && folder.inode == inode && folder.path == path) {
            m_batchFolders |= 1u << i;
            return i;
        }
    }
    int slot = m_nextFolder;
    while (m_batchFolders & (1u << slot)) {
        slot = (slot + 1) % kFolders;
        if (slot == m_nextFolder)
            return -1; // every one held for the batch (a guard: a batch has no more folders than there are)
    }
    beforeOpenSeam(path.c_str());
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
        ::close(fd);
        return -1;
    }
    m_nextFolder = (slot + 1) % kFolders;
    m_batchFolders |= 1u << slot;
    Folder &folder = m_folders[slot];
    if (folder.fd >= 0)
        ::close(folder.fd);
    folder.fd = fd;
    folder.path = std::move(path); // no memory asked for
    folder.device = device;
    folder.inode = inode;
    return slot;
}

void OpenAhead::closeFolders(bool forgetListings)
{
    for (Folder &folder : m_folders) {
        if (folder.fd >= 0)
            ::close(folder.fd);
        folder = Folder();
    }
    if (forgetListings)
        folderListings().clear();
    else
        folderListings().dropStale();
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
        if (m_inFolder[i] >= 0)
            ::io_uring_prep_openat(sqe, m_folders[m_inFolder[i]].fd, m_names[i].c_str() + m_baseAt[i],
                                   flags | O_NOFOLLOW, 0);
        else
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
        ::io_uring_prep_read(sqe, m_results[i], m_first.get() + size_t(i) * kFirstStride, kReadWithOpen, 0);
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
    bool givenUp = false;
    while (!givenUp && (pending > 0 || inflight > 0)) {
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
            const int r = seams.ringWaitError > 0 ? -seams.ringWaitError : ::io_uring_wait_cqe(m_ring.get(), &cqe);
            if (r < 0 && (r != -EINTR || ++retries > kRetries)) {
                // What completed meanwhile is still collected: an open that
                // completed holds a descriptor.
                m_state = State::Broken;
                givenUp = true;
            }
        } else {
            break; // the rest was never submitted
        }
        if (seams.ringWaitError > 0 && !givenUp)
            continue;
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
    if (!((seams.ringFailing | seams.ringUnsupported) & operation))
        return;
    // An operation the probe was told to deny fails as on a kernel without it.
    const int error = seams.ringFailing & operation ? seams.ringOperationError : EINVAL;
    for (int i = 0; i < kMost; ++i) {
        if (m_phase[i] == kNoResult)
            continue;
        if (operation == PTHASH_RING_OPENAT && m_phase[i] >= 0)
            ::close(m_phase[i]);
        m_phase[i] = -error;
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
            first->bytes = m_first.get() + size_t(i) * kFirstStride;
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
