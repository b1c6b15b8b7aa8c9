// Opening a few files in one go through the kernel's submission ring.

#pragma once

#include <memory>
#include <string>

#include <sys/stat.h>
#include <time.h>

struct io_uring;

// Opens a few files in one go, through a submission ring of the kernel
// (io_uring), for a thread that is about to digest them one after the other:
// on many tiny files the system calls themselves are a good part of the
// work. The type of each name is found first (from its folder's listing, see
// below, or by a stat on the calling thread: the kernel hands a statx in the
// ring to a worker thread of its own every time, which costs more than the
// stat), and only regular files are opened, exactly as open(2)
// would open them with the given flags; the descriptors are handed out in
// the order of the names and belong to whoever takes them. The ring is used
// only where its probe says it can open and read files; a name the ring gives
// anything but a result for (a descriptor, or a type that is not a regular
// file) is not opened ahead, and the caller opens it the usual way. Where the
// system offers no ring (an older kernel, a sandbox that forbids it), nothing
// is opened ahead. One object per thread.
//
// Where many files of one folder are opened, the folder's listing is read
// once (its entries come with their types) and shared by all threads for a
// second: a name it shows as a regular file needs no look-up of its own. Such
// a name is opened in the folder held open (the folder it was listed in, not
// whatever its path leads to by then) and never through a link
// (O_NOFOLLOW): a regular file replaced by a link since the listing is found
// out and opened the usual way. A name replaced by a FIFO since is opened
// without waiting (O_NONBLOCK), and neither the read ahead nor the digest's
// own read by position can read from a FIFO; the fstat after the open refuses
// it. A device cannot take the place of a listed file unless a privileged
// process makes one there (an ordinary user may neither make device nodes
// nor, with the system's hard-link protection, link to the nodes of others).
class OpenAhead
{
public:
    // A batch of the engine's workers, and the group of descriptors closed
    // at once: more would keep more descriptors open while their files wait.
    static constexpr int kMost = 16;
    // A file of at most this many bytes is read whole with its open.
    static constexpr int kFirstBytes = 16 * 1024;
    // What the read with the open asks for: one byte more, so that a file of
    // just kFirstBytes is known to end there without a further read.
    static constexpr int kReadWithOpen = kFirstBytes + 1;
    // take(): not opened ahead, to be opened the usual way.
    static constexpr int kNotAhead = -2;
    // take(): not a regular file, found so before any open: not opened.
    static constexpr int kNotRegular = -3;

    OpenAhead() = default;
    OpenAhead(const OpenAhead &) = delete;
    OpenAhead &operator=(const OpenAhead &) = delete;
    ~OpenAhead();

    // The names to open next, to be filled in (at most kMost).
    std::string *names() { return m_names; }
    // Opens the first `count` names, after closing what was opened ahead
    // before and not taken, and reads the start of each file opened, of what
    // the system holds in memory (a read by position that must not wait).
    void open(int count, int flags);
    // What was read ahead of a file taken.
    struct First
    {
        const unsigned char *bytes = nullptr;
        int size = -1; // -1: nothing read
        struct timespec before = {}; // the real-time clock before the open
    };
    // The descriptor opened ahead for `name`; the names opened before it and
    // not taken are closed. kNotRegular when its type was found not to be a
    // regular file, kNotAhead when it was not among the names or the ring gave
    // no descriptor for it.
    int take(const char *name, First *first);
    // Closes what was opened ahead and not taken.
    void closeRest();
    // Closes the folders held open, before the thread waits, so that it
    // holds no folder open; the listings of all threads that are no longer
    // trusted go, or all of them with `forgetListings` (the thread's work is
    // done: no listing stays in memory between runs).
    void closeFolders(bool forgetListings);

private:
    bool setUp();
    void tearDown();
    void findTypes(int count, bool *regular);
    void typesFromListings(int count, bool *regular);
    void typesFromListingsOf(int count, bool *regular);
    int heldFolder(std::string path, dev_t device, ino_t inode);
    void openRegular(int count, const bool *regular, int flags);
    void readFirst();
    void complete(unsigned queued, unsigned operation);
    int submitSome(unsigned count);

    struct RingDeleter
    {
        void operator()(io_uring *ring) const;
    };
    std::unique_ptr<io_uring, RingDeleter> m_ring;
    enum class State {
        Untried,
        Ready,
        Broken, // given up after the current batch
        Unavailable
    } m_state = State::Untried;

    std::string m_names[kMost];
    int m_results[kMost] = {}; // descriptor, kNotRegular or kNotAhead
    int m_firstSizes[kMost] = {}; // bytes read, or -errno
    // Where each entry's bytes read with the open go, a line apart.
    static constexpr size_t kFirstStride = (size_t(kReadWithOpen) + 63) / 64 * 64;
    std::unique_ptr<unsigned char[]> m_first; // kMost blocks of kFirstStride
    int m_phase[kMost] = {}; // per entry: the result of the current step
    // Folders held open to open listed names in, a few at a time.
    struct Folder
    {
        std::string path;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    // As many as a batch may have folders: a folder the batch's names are
    // opened in is never given up for another folder of the same batch.
    static constexpr int kFolders = kMost;
    static_assert(kFolders <= 32, "m_batchFolders has a bit for each");
    Folder m_folders[kFolders];
    int m_nextFolder = 0;
    unsigned m_batchFolders = 0; // the m_folders entries the names of the batch are opened in
    int m_inFolder[kMost] = {}; // the m_folders entry a name is opened in, or -1
    int m_baseAt[kMost] = {}; // where the name's last component begins
    struct timespec m_before = {};
    int m_count = 0;
    int m_next = 0;
};

struct PTHashSeams;
// The seams of the ring and the clock (see pthash/seams.h), set by the library.
void setOpenAheadSeams(const PTHashSeams *seams);
// The clock file times are compared with: the coarse real-time clock (file
// times have its resolution), ahead by the seam's seconds.
void readFileClock(struct timespec *now);
// Calls the seam's beforeOpen with `path`, where a test set one.
void beforeOpenSeam(const char *path);
// The errno every usual open of a file to digest fails with (0: none).
int openErrorSeam();
