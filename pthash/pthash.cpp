#include "pthash/pthash.h"

#include <openssl/evp.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char kVersionText[] = "PTHash 1.0 (libcrypto)";
constexpr int32_t kBlockSize = 1 << 20;

// Files of more blocks than this are read by a helper thread one block ahead
// of the digest, so that copying from the page cache overlaps hashing.
constexpr int64_t kPipelineFrom = 4 * int64_t(kBlockSize);

enum DigestType { MD5 = 0, SHA1, SHA224, SHA256, SHA384, SHA512, TypeCount };

const char *const kDigestNames[TypeCount] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};
const int32_t kDigestLengths[TypeCount] = {16, 20, 28, 32, 48, 64};
// The size of the classic streaming state of each type.
const int32_t kContextLengths[TypeCount] = {92, 96, 112, 112, 216, 216};

// The digest implementations, fetched once per process and kept.
const EVP_MD *digestOf(DigestType type)
{
    static std::once_flag once;
    static EVP_MD *mds[TypeCount] = {};
    std::call_once(once, [] {
        for (int i = 0; i < TypeCount; ++i)
            mds[i] = EVP_MD_fetch(nullptr, kDigestNames[i], nullptr);
    });
    return mds[type];
}

struct BufferFree
{
    void operator()(unsigned char *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, BufferFree>;

Buffer makeBuffer()
{
    void *p = nullptr;
    if (posix_memalign(&p, 4096, kBlockSize) != 0)
        return nullptr;
    return Buffer(static_cast<unsigned char *>(p));
}

// One read buffer per thread, kept for the thread's life: most files are
// small, and a fresh megabyte per file would cost more than hashing them.
unsigned char *threadBuffer()
{
    thread_local Buffer buffer = makeBuffer();
    return buffer.get();
}

// Fills `buf` with up to `size` bytes; returns the bytes read, or -1 on error.
ssize_t readFull(int fd, unsigned char *buf, size_t size)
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
    }
    return ssize_t(done);
}

std::string utf16ToUtf8(const uint16_t *text, bool *ok)
{
    std::string out;
    *ok = true;
    for (const uint16_t *p = text; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) {
                *ok = false;
                return {};
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            *ok = false;
            return {};
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct Progress
{
    PTHashProgress callback;
    void *context;
    int32_t blockTot;

    // True when the caller asked to stop.
    bool report(int64_t blockCnt) const
    {
        if (!callback)
            return false;
        int32_t cancel = 0;
        const int32_t cnt = int32_t(blockCnt > blockTot ? blockTot : blockCnt);
        callback(context, 1, 1, cnt, blockTot, &cancel);
        return cancel != 0;
    }
};

struct MdCtxFree
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};

// Reads the file block by block on the calling thread.
uint32_t digestSequential(int fd, EVP_MD_CTX *ctx, const Progress &progress)
{
    unsigned char *buf = threadBuffer();
    if (!buf)
        return PTHASH_READ_FAILED;
    int64_t blocks = 0;
    for (;;) {
        const ssize_t n = readFull(fd, buf, kBlockSize);
        if (n < 0)
            return PTHASH_READ_FAILED;
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx, buf, size_t(n)) != 1)
            return PTHASH_READ_FAILED;
        ++blocks;
        if (progress.report(blocks))
            return PTHASH_CANCELLED;
        if (n < kBlockSize)
            break;
    }
    return PTHASH_OK;
}

// Reads the file on a helper thread one block ahead of the digest: two
// buffers, handed back and forth. Progress and cancel stay on the caller's
// thread.
uint32_t digestPipelined(int fd, EVP_MD_CTX *ctx, const Progress &progress)
{
    Buffer bufs[2] = {makeBuffer(), makeBuffer()};
    if (!bufs[0] || !bufs[1])
        return digestSequential(fd, ctx, progress);

    std::mutex mutex;
    std::condition_variable changed;
    ssize_t filled[2] = {-2, -2}; // -2 empty, -1 read error, else bytes (0: end)
    bool stop = false;

    std::thread reader([&] {
        for (int slot = 0;; slot ^= 1) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || filled[slot] == -2; });
                if (stop)
                    return;
            }
            const ssize_t n = readFull(fd, bufs[slot].get(), kBlockSize);
            {
                std::lock_guard lock(mutex);
                filled[slot] = n < 0 ? -1 : n;
            }
            changed.notify_all();
            if (n <= 0 || n < kBlockSize)
                return;
        }
    });

    uint32_t status = PTHASH_OK;
    int64_t blocks = 0;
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
        if (EVP_DigestUpdate(ctx, bufs[slot].get(), size_t(n)) != 1) {
            status = PTHASH_READ_FAILED;
            break;
        }
        {
            std::lock_guard lock(mutex);
            filled[slot] = -2;
        }
        changed.notify_all();
        ++blocks;
        if (progress.report(blocks)) {
            status = PTHASH_CANCELLED;
            break;
        }
        if (n < kBlockSize)
            break;
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    reader.join();
    return status;
}

uint32_t fileDigest(DigestType type, const char *path, uint8_t *digest, PTHashProgress callback, void *context)
{
    if (!path || !digest || !*path)
        return PTHASH_OPEN_FAILED;

    // Only regular files are read. The open does not wait for a pipe's
    // writer (O_NONBLOCK, which changes nothing for a regular file), and
    // anything that is not a regular file is closed again unread.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return PTHASH_OPEN_FAILED;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return PTHASH_OPEN_FAILED;
    }
    if (st.st_size > kBlockSize)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const EVP_MD *md = digestOf(type);
    thread_local std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctxHolder(EVP_MD_CTX_new());
    EVP_MD_CTX *ctx = ctxHolder.get();
    if (!md || !ctx || EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        ::close(fd);
        return PTHASH_READ_FAILED;
    }

    const int64_t blockTot64 = (int64_t(st.st_size) + kBlockSize - 1) / kBlockSize;
    const Progress progress{callback, context, int32_t(blockTot64 > INT32_MAX ? INT32_MAX : blockTot64)};

    uint32_t status = PTHASH_OK;
    if (progress.report(0))
        status = PTHASH_CANCELLED;
    else if (st.st_size >= kPipelineFrom)
        status = digestPipelined(fd, ctx, progress);
    else
        status = digestSequential(fd, ctx, progress);
    ::close(fd);

    if (status != PTHASH_OK)
        return status;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, out, &len) != 1 || int32_t(len) != kDigestLengths[type])
        return PTHASH_READ_FAILED;
    std::memcpy(digest, out, len);
    return PTHASH_OK;
}

uint32_t fileDigestW(DigestType type, const uint16_t *name, uint8_t *digest, PTHashProgress callback,
                     void *context)
{
    if (!name)
        return PTHASH_OPEN_FAILED;
    bool ok = false;
    const std::string path = utf16ToUtf8(name, &ok);
    if (!ok)
        return PTHASH_OPEN_FAILED;
    return fileDigest(type, path.c_str(), digest, callback, context);
}

} // namespace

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

PTHASH_EXPORT int32_t PTMD5CtxLen(void) { return kContextLengths[MD5]; }
PTHASH_EXPORT int32_t PTSHA1CtxLen(void) { return kContextLengths[SHA1]; }
PTHASH_EXPORT int32_t PTSHA224CtxLen(void) { return kContextLengths[SHA224]; }
PTHASH_EXPORT int32_t PTSHA256CtxLen(void) { return kContextLengths[SHA256]; }
PTHASH_EXPORT int32_t PTSHA384CtxLen(void) { return kContextLengths[SHA384]; }
PTHASH_EXPORT int32_t PTSHA512CtxLen(void) { return kContextLengths[SHA512]; }

PTHASH_EXPORT int32_t PTMD5SigLen(void) { return kDigestLengths[MD5]; }
PTHASH_EXPORT int32_t PTSHA1SigLen(void) { return kDigestLengths[SHA1]; }
PTHASH_EXPORT int32_t PTSHA224SigLen(void) { return kDigestLengths[SHA224]; }
PTHASH_EXPORT int32_t PTSHA256SigLen(void) { return kDigestLengths[SHA256]; }
PTHASH_EXPORT int32_t PTSHA384SigLen(void) { return kDigestLengths[SHA384]; }
PTHASH_EXPORT int32_t PTSHA512SigLen(void) { return kDigestLengths[SHA512]; }

PTHASH_EXPORT int32_t PTHashIOBlock(void) { return kBlockSize; }

#define PTHASH_FILE_FUNCTIONS(NAME, TYPE)                                                                  \
    PTHASH_EXPORT uint32_t PT##NAME##FileProgW(const uint16_t *fileName, uint8_t *digest,                 \
                                               PTHashProgress callback, void *context, int32_t)          \
    {                                                                                                      \
        return fileDigestW(TYPE, fileName, digest, callback, context);                                     \
    }                                                                                                      \
    PTHASH_EXPORT uint32_t PT##NAME##FileProgA(const char *fileName, uint8_t *digest,                     \
                                               PTHashProgress callback, void *context, int32_t)          \
    {                                                                                                      \
        return fileDigest(TYPE, fileName, digest, callback, context);                                      \
    }

PTHASH_FILE_FUNCTIONS(MD5, MD5)
PTHASH_FILE_FUNCTIONS(SHA1, SHA1)
PTHASH_FILE_FUNCTIONS(SHA224, SHA224)
PTHASH_FILE_FUNCTIONS(SHA256, SHA256)
PTHASH_FILE_FUNCTIONS(SHA384, SHA384)
PTHASH_FILE_FUNCTIONS(SHA512, SHA512)
