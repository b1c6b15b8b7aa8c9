// The hashing library on threads that find no memory: it keeps nothing in
// thread-local storage (the C library ends the process, rather than failing,
// when a loaded library's thread-locals find no memory at a thread's first
// use of them), and the calls a worker makes around its digests never throw.

#include "environment.h"
#include "platform/paths.h"
#include "pthash/pthash.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace pthashmemory {

// Set by a thread of a test: every `operator new` of the process is refused
// while it is.
std::atomic<bool> g_refuseAll{false};
// Set on a thread: its next allocation of this many bytes or more is
// refused, once (0: none).
thread_local std::size_t t_refuseOnceFrom = 0;

} // namespace pthashmemory

// Every allocation of the test program asks whether a test refuses it.
#include "refusingnew.h"

bool refuseAllocation(std::size_t size)
{
    if (pthashmemory::t_refuseOnceFrom != 0 && size >= pthashmemory::t_refuseOnceFrom) {
        pthashmemory::t_refuseOnceFrom = 0;
        return true;
    }
    return pthashmemory::g_refuseAll.load(std::memory_order_relaxed);
}

namespace pthashmemory {

void *loadLibrary()
{
    const QString path = sw::platform::programFolder() + QStringLiteral("/libPTHash.so");
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

// Whether the loaded object whose name ends in `ending` has a thread-local
// storage segment; `found` says whether it was loaded at all.
bool hasThreadLocalStorage(const char *ending, bool *found)
{
    struct Asked
    {
        const char *ending;
        bool found = false;
        bool tls = false;
    } asked{ending};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *a = static_cast<Asked *>(data);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const std::string wanted = a->ending;
            if (name.size() < wanted.size() || name.compare(name.size() - wanted.size(), wanted.size(), wanted) != 0)
                return 0;
            a->found = true;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                a->tls = a->tls || info->dlpi_phdr[i].p_type == PT_TLS;
            return 1;
        },
        &asked);
    *found = asked.found;
    return asked.tls;
}

TEST(PTHashMemory, TheLibraryKeepsNothingInThreadLocalStorage)
{
    ASSERT_NE(loadLibrary(), nullptr) << dlerror();
    bool found = false;
    const bool tls = hasThreadLocalStorage("/libPTHash.so", &found);
    ASSERT_TRUE(found) << "libPTHash.so is not among the loaded objects";
    EXPECT_FALSE(tls) << "libPTHash.so has thread-local storage: a thread short of memory at its first use of it "
                         "ends the process";
}

// A worker that finds no memory asks the library to defer its closes, to
// close what it deferred and to stop deferring: none of the three throws (an
// exception would end the process from the worker, which has no handler for
// it), whether memory ran out before the worker's first call or after it.
// Each runs in a fresh process, where the library has made nothing yet.
TEST(PTHashMemory, AWorkerWithoutMemoryDefersAndClosesWithoutThrowing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool shortFromTheStart : {true, false}) {
        SCOPED_TRACE(shortFromTheStart ? "no memory from the worker's start" : "no memory after its first call");
        EXPECT_EXIT(
            {
                void *library = loadLibrary();
                if (!library)
                    std::_Exit(3);
                using DeferClose = void (*)(int32_t);
                using CloseDeferred = void (*)();
                const auto deferClose = reinterpret_cast<DeferClose>(dlsym(library, "PTHashDeferClose"));
                const auto closeDeferred = reinterpret_cast<CloseDeferred>(dlsym(library, "PTHashCloseDeferred"));
                if (!deferClose || !closeDeferred)
                    std::_Exit(4);
                std::thread worker([&] {
                    g_refuseAll = shortFromTheStart;
                    deferClose(1);
                    g_refuseAll = true;
                    closeDeferred();
                    deferClose(0);
                    g_refuseAll = false;
                });
                worker.join();
                std::fprintf(stderr, "the worker ended\n");
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "the worker ended");
    }
}

// A thread whose read buffer was refused once, at its first digest, makes
// it at a later one: a shortage that passed leaves no thread without its
// buffer (the window's own thread digests files), and its digests are right.
TEST(PTHashMemory, AReadBufferRefusedOnceIsMadeAgain)
{
    void *library = loadLibrary();
    ASSERT_NE(library, nullptr) << dlerror();
    using FileA = uint32_t (*)(const char *, uint8_t *, void *, void *, int32_t);
    const auto md5 = reinterpret_cast<FileA>(dlsym(library, "PTMD5FileProgA"));
    ASSERT_NE(md5, nullptr);
    const QString file = sw::test::sandboxRoot() + QStringLiteral("/buffered.bin");
    const QByteArray content(3000, 'b');
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QByteArray name = QFile::encodeName(file);
    const QByteArray expected = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    constexpr int kDigests = 3;
    uint32_t status[kDigests] = {};
    QByteArray digest[kDigests];
    std::size_t refusalLeft = 0;
    std::thread caller([&] {
        // The thread's first allocation of a block's size: its read buffer.
        t_refuseOnceFrom = std::size_t(1) << 20;
        for (int i = 0; i < kDigests; ++i) {
            uint8_t out[16] = {};
            status[i] = md5(name.constData(), out, nullptr, nullptr, 0);
            digest[i] = QByteArray(reinterpret_cast<const char *>(out), 16);
        }
        refusalLeft = t_refuseOnceFrom;
        t_refuseOnceFrom = 0;
    });
    caller.join();
    ASSERT_EQ(refusalLeft, 0u) << "no allocation of a block's size was asked for: nothing was refused";
    // The first digest may say it found no memory; the later ones must not.
    for (int i = 1; i < kDigests; ++i) {
        EXPECT_EQ(status[i], PTHASH_OK) << "digest " << i << " after the refused buffer";
        EXPECT_EQ(digest[i].toHex().toStdString(), expected.toHex().toStdString()) << "digest " << i;
    }
}

// libcrypto's allocations, refused on a thread once it has made
// `t_cryptoAllowed` more (-1: none refused).
thread_local int t_cryptoAllowed = -1;

void *cryptoMalloc(size_t size, const char *, int)
{
    if (t_cryptoAllowed == 0)
        return nullptr;
    if (t_cryptoAllowed > 0)
        --t_cryptoAllowed;
    return std::malloc(size);
}

void *cryptoRealloc(void *p, size_t size, const char *, int)
{
    return t_cryptoAllowed == 0 ? nullptr : std::realloc(p, size);
}

void cryptoFree(void *p, const char *, int)
{
    std::free(p);
}

// A worker whose digest finds no memory in libcrypto, after its digest
// context was made (the first digest of a thread makes the type's state as
// the digest starts), is told so: the file is not named unreadable. Run in a
// fresh process, where libcrypto has allocated nothing yet.
TEST(PTHashMemory, ADigestThatCannotStartForWantOfMemorySaysSo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString file = sw::test::sandboxRoot() + QStringLiteral("/digested.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("seven bytes and more");
    }
    const QByteArray name = QFile::encodeName(file);
    EXPECT_EXIT(
        {
            void *crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_GLOBAL);
            using MemoryFunctions = int (*)(void *(*)(size_t, const char *, int),
                                            void *(*)(void *, size_t, const char *, int),
                                            void (*)(void *, const char *, int));
            const auto setMemory =
                crypto ? reinterpret_cast<MemoryFunctions>(dlsym(crypto, "CRYPTO_set_mem_functions")) : nullptr;
            if (!setMemory || setMemory(cryptoMalloc, cryptoRealloc, cryptoFree) != 1) {
                std::fprintf(stderr, "libcrypto's allocations cannot be followed\n");
                std::_Exit(3);
            }
            void *library = loadLibrary();
            using FileA = uint32_t (*)(const char *, uint8_t *, void *, void *, int32_t);
            const auto md5 = library ? reinterpret_cast<FileA>(dlsym(library, "PTMD5FileProgA")) : nullptr;
            if (!md5)
                std::_Exit(4);
            uint32_t status = 0;
            std::thread worker([&] {
                t_cryptoAllowed = 1; // the digest context
                uint8_t digest[16] = {};
                status = md5(name.constData(), digest, nullptr, nullptr, 0);
                t_cryptoAllowed = -1;
            });
            worker.join();
            std::fprintf(stderr, "status %08x\n", status);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "status 8000000b");
}

} // namespace pthashmemory
