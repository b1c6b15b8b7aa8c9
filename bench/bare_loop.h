#pragma once

// The floor a hashing program on this machine can reach: a bare loop over a
// list of files on a few threads, each thread taking the next file of the
// list, opening it, reading it with read() into one buffer of its own and
// computing its MD5 with libcrypto, nothing else (no walk, no events, no
// output beyond the digests at the end). engine_bench compares the engine's
// create and verify runs with it in interleaved rounds.

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace bareloop {

struct Result
{
    qint64 files = 0;
    qint64 failed = 0;
    qint64 bytes = 0;
    double seconds = 0;
};

// The names of a list of NUL-terminated names (as `find -print0` writes it).
inline std::vector<QByteArray> readList(const QString &listFile, bool *ok)
{
    std::vector<QByteArray> names;
    QFile f(listFile);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return names;
    const QByteArray all = f.readAll();
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype end = all.indexOf('\0', from);
        if (end < 0)
            end = all.size();
        if (end > from)
            names.push_back(all.mid(from, end - from));
        from = end + 1;
    }
    return names;
}

// Digests the named files on `threads` threads; `digests` gets one per name,
// `errors` for each name the system's error number when the file could not
// be opened or read (its digest is then none), 0 otherwise.
inline Result run(const std::vector<QByteArray> &names, int threads, std::vector<std::array<unsigned char, 16>> &digests,
                  std::vector<int> &errors)
{
    constexpr size_t kBuffer = size_t(1) << 20;
    digests.assign(names.size(), {});
    errors.assign(names.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<qint64> failed{0};
    std::atomic<qint64> bytes{0};
    EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            std::vector<unsigned char> buffer(kBuffer);
            EVP_MD_CTX *ctx = EVP_MD_CTX_new();
            qint64 myBytes = 0;
            qint64 myFailed = 0;
            for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < names.size();
                 i = next.fetch_add(1, std::memory_order_relaxed)) {
                const int fd = ::open(names[i].constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    errors[i] = errno;
                    ++myFailed;
                    continue;
                }
                EVP_DigestInit_ex(ctx, md5, nullptr);
                ssize_t n = 0;
                bool readFailed = false;
                while ((n = ::read(fd, buffer.data(), kBuffer)) != 0) {
                    if (n < 0) {
                        errors[i] = errno;
                        readFailed = true;
                        break;
                    }
                    EVP_DigestUpdate(ctx, buffer.data(), size_t(n));
                    myBytes += n;
                }
                ::close(fd);
                unsigned int length = 0;
                if (readFailed)
                    ++myFailed;
                else
                    EVP_DigestFinal_ex(ctx, digests[i].data(), &length);
            }
            EVP_MD_CTX_free(ctx);
            bytes += myBytes;
            failed += myFailed;
        });
    }
    for (std::thread &t : pool)
        t.join();
    clock_gettime(CLOCK_MONOTONIC, &end);
    EVP_MD_free(md5);
    Result r;
    r.files = qint64(names.size());
    r.failed = failed.load();
    r.bytes = bytes.load();
    r.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    return r;
}

} // namespace bareloop
