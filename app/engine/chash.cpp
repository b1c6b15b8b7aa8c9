// The engine's gateway to the hashing library, with its worker pool: cHash.

#include "app/engine/chash.h"
#include "app/engine/runthreads.h"

#include "app/core/textcodec.h"
#include "app/engine/engineyield.h"
#include "app/engine/virtualfs.h"
#include "platform/paths.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <new>
#include <system_error>

namespace {

// The library's names for the six digest types, index = type.
const char *const kTypeShort[7] = {"", "MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};

constexpr qint32 kProgressFlags = 75;

QString libraryPath()
{
    return sw::platform::programFolder() + QStringLiteral("/libPTHash.so");
}

cHash::ReadProbe &readProbe()
{
    static cHash::ReadProbe probe;
    return probe;
}

} // namespace

void cHash::setStatusRelay(StatusRelay relay, void *owner)
{
    m_relay = relay;
    m_relayOwner = owner;
}

void cHash::raiseStatus(qint16 percent)
{
    if (m_relay)
        m_relay(m_relayOwner, percent);
    emit Status(percent);
}

void cHash::setReadProbe(ReadProbe probe)
{
    readProbe() = std::move(probe);
}

cHash::cHash(QObject *parent)
    : QObject(parent)
{
    m_hashType = hashMD5;
}

cHash::~cHash()
{
    // The library stays loaded for the process: unloading it while another
    // adapter may still hold its functions gains nothing.
    takeStartedPool();
}

QFunctionPointer cHash::resolve(const QByteArray &name)
{
    return m_library.isLoaded() ? m_library.resolve(name.constData()) : nullptr;
}

void cHash::startUp()
{
    m_os = getOsVersion();

    if (!m_library.isLoaded()) {
        m_library.setFileName(libraryPath());
        m_library.load();
    }
    auto desc = reinterpret_cast<DescFn>(resolve("PTHashDescA"));
    if (!desc) {
        m_versionText = QStringLiteral("File PTHash.dll is either missing, or not in correct directory.\r\n"
                                       "Reinstall this program to correct problem.");
        m_libraryPresent = false;
        return;
    }
    const qint32 n = desc(nullptr, 0);
    m_libraryPresent = true;
    if (n > 0) {
        QByteArray buffer(n, '\0');
        if (desc(buffer.data(), n) < 1)
            m_versionText = QStringLiteral("Error Retrieving PTHash.dll Version Info");
        else
            m_versionText = trimNull(QString::fromLatin1(buffer));
    } else {
        m_versionText = QStringLiteral("Error Retrieving PTHash.dll Version Info");
    }

    // A function that cannot be found leaves its value as it was.
    for (int type = 1; type <= 6; ++type) {
        if (auto fn = reinterpret_cast<LenFn>(resolve(QByteArray("PT") + kTypeShort[type] + "CtxLen")))
            m_contextSize[type] = fn() - 1;
    }
    for (int type = 1; type <= 6; ++type) {
        if (auto fn = reinterpret_cast<LenFn>(resolve(QByteArray("PT") + kTypeShort[type] + "SigLen")))
            m_digestSize[type] = fn() - 1;
    }
    for (int type = 1; type <= 6; ++type) {
        if (auto fn = reinterpret_cast<LenFn>(resolve(QByteArray("PT") + kTypeShort[type] + "SigLen")))
            m_hexLength[type] = fn() * 2;
    }
    if (auto fn = reinterpret_cast<LenFn>(resolve("PTHashIOBlock")))
        m_ioBlock = fn();
    m_prefetchW = reinterpret_cast<PrefetchWFn>(resolve("PTHashPrefetchW"));
    m_prefetchA = reinterpret_cast<PrefetchAFn>(resolve("PTHashPrefetchA"));
    // The library's helper threads start through the engine's one gate.
    m_setThreadStart = reinterpret_cast<SetThreadStartFn>(resolve("PTHashSetThreadStart"));
    if (m_setThreadStart)
        m_setThreadStart(&runthreads::startLibraryThread);

    m_cancel = false;
    m_lastStatus = 0;
    m_ready = true;
}

bool cHash::fileDigest(qint32 type, uchar *out)
{
    if (!m_ready)
        startUp();
    m_cancel = false;
    if (!m_ready)
        return false; // the library is missing: the call cannot be made

    if (m_os.hasWideApi) {
        if (!m_fileW[type])
            m_fileW[type] = reinterpret_cast<FileWFn>(resolve(QByteArray("PT") + kTypeShort[type] + "FileProgW"));
        if (!m_fileW[type])
            return false;
        // QString's data is NUL-terminated UTF-16.
        m_lastStatus = m_fileW[type](m_currentFile->utf16(), out, &cHash::trampoline, this, kProgressFlags);
    } else {
        if (!m_fileA[type])
            m_fileA[type] = reinterpret_cast<FileAFn>(resolve(QByteArray("PT") + kTypeShort[type] + "FileProgA"));
        if (!m_fileA[type])
            return false;
        const QByteArray local = encodeFileName(*m_currentFile);
        m_lastStatus = m_fileA[type](local.constData(), out, &cHash::trampoline, this, kProgressFlags);
    }
    return true;
}

int cHash::digestLength(qint32 type) const
{
    // The result buffers hold the longest digest of the six types.
    return std::clamp(m_digestSize[type] + 1, 0, 64);
}

bool cHash::poolPlan(int &workers, HashPool::Library &library)
{
    workers = m_workers > 0 ? m_workers : QThread::idealThreadCount();
    if (workers <= 1)
        return false;
    library.digestLength = digestLength(m_hashType);
    library.flags = kProgressFlags;
    // The workers hand names to the library as the bytes they are on disk
    // (the bytes form takes them as they stand); the wide form stays for a
    // name that has no bytes, which it refuses as the caller's digest would.
    library.bytes =
        reinterpret_cast<HashPool::FileAFn>(resolve(QByteArray("PT") + kTypeShort[m_hashType] + "FileProgA"));
    library.openAheadA = reinterpret_cast<HashPool::OpenAheadAFn>(resolve("PTHashOpenAheadA"));
    if (m_os.hasWideApi) {
        library.wide =
            reinterpret_cast<HashPool::FileWFn>(resolve(QByteArray("PT") + kTypeShort[m_hashType] + "FileProgW"));
        library.openAheadW = reinterpret_cast<HashPool::OpenAheadWFn>(resolve("PTHashOpenAheadW"));
    }
    if (!library.wide && !library.bytes)
        return false;
    library.deferClose = reinterpret_cast<HashPool::DeferCloseFn>(resolve("PTHashDeferClose"));
    library.closeDeferred = reinterpret_cast<HashPool::CloseDeferredFn>(resolve("PTHashCloseDeferred"));
    return true;
}

std::unique_ptr<HashPool> cHash::makePool(int workers, const HashPool::Library &library) noexcept
{
    // Short of memory, fewer workers need fewer slots; with no pool at all
    // the caller digests every file itself. Either way the run says it
    // worked with fewer threads.
    const int wanted = workers;
    for (; workers >= 2; workers /= 2) {
        try {
            auto made = std::make_unique<HashPool>(workers, library);
            if (made->workers() < wanted)
                runthreads::noteFewerThreads();
            return made;
        } catch (const std::bad_alloc &) {
            continue;
        } catch (...) {
            // No thread at all.
            break;
        }
    }
    runthreads::noteFewerThreads();
    return nullptr;
}

void cHash::takeStartedPool()
{
    if (!m_starting.valid())
        return;
    // Started for another type than the one in use now, it is replaced.
    m_pool = m_starting.get();
    m_startingThread.join();
    m_poolType = m_startingType;
    m_poolRefused = !m_pool;
}

bool cHash::typeHasWorkers()
{
    if (m_hashType < hashMD5 || m_hashType > hashSHA512)
        return false;
    if (!m_ready)
        startUp();
    return m_ready;
}

void cHash::startWorkers()
{
    if (!typeHasWorkers() || m_starting.valid() || (m_pool && m_poolType == m_hashType))
        return;
    int workers = 0;
    HashPool::Library library;
    if (!poolPlan(workers, library))
        return;
    m_startingType = m_hashType;
    m_poolWanted = workers;
    // Starting eight threads, each with a descriptor table of its own, and
    // the pool's slots takes milliseconds that the caller spends on its own
    // work meanwhile (or, when the system gives no thread for that, when the
    // first files are named).
    try {
        std::packaged_task<std::unique_ptr<HashPool>()> task([workers, library] { return makePool(workers, library); });
        std::future<std::unique_ptr<HashPool>> starting = task.get_future();
        m_startingThread = runthreads::start(runthreads::Name("sw-start"), std::move(task));
        m_starting = std::move(starting);
    } catch (...) {
        m_starting = {};
    }
}

void cHash::beginRun()
{
    // The library's helper threads: a start refused in an earlier run is
    // asked for once more.
    if (m_setThreadStart)
        m_setThreadStart(&runthreads::startLibraryThread);
    // Each run asks the system once more for the workers it refused before,
    // and for those a pool did not get.
    if (m_poolRefused && !m_pool)
        m_poolRefused = false;
    if (m_pool && m_pool->workers() < m_poolWanted) {
        m_pool.reset();
        m_poolRefused = false;
    }
}

HashPool *cHash::pool()
{
    // Workers start once the library is loaded, for the type in use. The
    // library is loaded here when the first files are named, not at the
    // first digest: the workers then begin with the run while its first file
    // is digested here, not after it.
    if (!typeHasWorkers())
        return nullptr;
    takeStartedPool();
    if (m_pool && m_poolType == m_hashType)
        return m_pool.get();
    if (m_poolRefused && m_poolType == m_hashType)
        return nullptr;
    m_pool.reset();
    int workers = 0;
    HashPool::Library library;
    if (!poolPlan(workers, library))
        return nullptr;
    m_poolWanted = workers;
    m_pool = makePool(workers, library);
    m_poolType = m_hashType;
    m_poolRefused = !m_pool;
    return m_pool.get();
}

HashPool::Job *cHash::claimAhead(const QString &file)
{
    return m_pool && m_poolType == m_hashType ? m_pool->claim(file) : nullptr;
}

bool cHash::relayDigest(HashPool::Job *job, qint32 type, uchar *out)
{
    m_cancel = false;
    if (m_pool->steal(job)) {
        // No worker has begun it: computed here rather than waited for.
        m_pool->release(job);
        return false;
    }
    // The library's progress calls of the digest, in their order, as the
    // worker records them; a cancel seen in one of them ends the digest there.
    int seen = 0;
    bool cancelled = false;
    for (;;) {
        // The event loop runs once for the calls recorded so far, as the
        // last of them is raised: the ones before it follow one another at
        // once, as they would in one read.
        const int calls = job->calls();
        while (seen < calls && !cancelled) {
            qint32 count = 0;
            qint32 total = 0;
            m_pool->call(job, seen, &count, &total);
            ++seen;
            qint32 word = 0;
            progressCall(count, total, seen == calls, word);
            cancelled = word != 0;
        }
        if (cancelled || (job->done() && seen == job->calls()))
            break;
        // A slow file: the event loop keeps running while the worker reads.
        if (!m_pool->waitForProgress(job, seen, 20))
            engineYield();
    }
    if (!cancelled && (job->status() == PTHASH_OUT_OF_MEMORY || job->status() == PTHASH_NO_DESCRIPTORS)) {
        // The worker found no memory or descriptor for it: digested here,
        // which may.
        m_pool->release(job);
        return false;
    }
    if (cancelled) {
        m_pool->cancel(job);
        m_lastStatus = PTHASH_CANCELLED;
    } else {
        m_lastStatus = job->status();
        if (m_lastStatus == 0)
            std::copy_n(job->digest(), digestLength(type), out);
    }
    m_pool->release(job);
    return true;
}

void cHash::setCancel(bool NewValue)
{
    m_cancel = NewValue;
    if (NewValue && m_pool)
        m_pool->abort();
}

void cHash::setWorkerCount(int count)
{
    if (count == m_workers)
        return;
    takeStartedPool();
    m_pool.reset();
    m_poolRefused = false;
    m_workers = count;
}

int cHash::aheadRoom()
{
    HashPool *p = pool();
    return p ? p->room() : 0;
}

void cHash::queueAhead(const QString &file, const QByteArray &bytes, HashPool::Hand hand)
{
    HashPool *p = pool();
    if (p && !m_aheadCheck.onVirtualFileSystem(file))
        p->queue(file, bytes, hand);
}

void cHash::publishAhead()
{
    if (m_pool)
        m_pool->publish();
}

void cHash::dropAhead()
{
    m_fileCheck.forget();
    m_aheadCheck.forget();
    if (m_pool)
        m_pool->dropAll();
}

void cHash::prefetch(const QString &file)
{
    if (!m_ready || file.isEmpty() || m_hashType < hashMD5 || m_hashType > hashSHA512
        || m_aheadCheck.onVirtualFileSystem(file))
        return;
    if (m_os.hasWideApi) {
        if (m_prefetchW)
            m_prefetchW(file.utf16());
    } else if (m_prefetchA) {
        m_prefetchA(encodeFileName(file).constData());
    }
}

QString cHash::getFileHash(const QString &file)
{
    QString text;
    uchar digest[64] = {};
    bool called = false;
    m_currentFile = &file;
    m_lastVirtual = false;
    if (readProbe() && !readProbe()(file)) {
        m_lastStatus = PTHASH_OPEN_FAILED;
    } else if (m_hashType < hashMD5 || m_hashType > hashSHA512) {
        m_lastStatus = PTHASH_UNKNOWN_ALGORITHM;
    } else if (HashPool::Job *job = claimAhead(file); job && relayDigest(job, m_hashType, digest)) {
        // Named ahead, and so judged then to lie on no virtual file system.
        called = true;
    } else if (m_fileCheck.onVirtualFileSystem(file)) {
        // Made up by the kernel as it is read, and maybe without end: not read.
        m_cancel = false;
        m_lastStatus = PTHASH_OPEN_FAILED;
        m_lastVirtual = true;
    } else {
        called = fileDigest(m_hashType, digest);
    }
    if (m_lastStatus == PTHASH_OUT_OF_MEMORY) {
        // Nothing is known of the file: the run cannot go on.
        m_currentFile = nullptr;
        throw std::bad_alloc();
    }
    if (m_lastStatus == PTHASH_NO_DESCRIPTORS) {
        // Nor when the process has no descriptor left for it.
        m_currentFile = nullptr;
        throw std::system_error(EMFILE, std::generic_category(), "no descriptor left");
    }
    // A failed or cancelled digest leaves the buffer zero; a status other
    // than success never passes for a digest either.
    const int length = called ? digestLength(m_hashType) : 0;
    if (m_lastStatus == 0 && length > 0 && std::any_of(digest, digest + length, [](uchar b) { return b != 0; })) {
        // Written into the text kept from the last digest: no allocation per
        // file once the caller has let go of the last one.
        static const char kHex[] = "0123456789abcdef";
        m_digestText.resize(length * 2);
        QChar *p = m_digestText.data();
        for (int i = 0; i < length; ++i) {
            *p++ = QLatin1Char(kHex[digest[i] >> 4]);
            *p++ = QLatin1Char(kHex[digest[i] & 15]);
        }
        text = m_digestText;
    }
    m_currentFile = nullptr;
    raiseStatus(100);
    return text;
}

qint32 cHash::trampoline(void *context, qint32 fileCnt, qint32 fileTot, qint32 blockCnt, qint32 blockTot,
                         qint32 *cancel)
{
    qint32 word = 0;
    const qint32 result = static_cast<cHash *>(context)->HashCallBack(fileCnt, fileTot, blockCnt, blockTot, word);
    *cancel = word;
    return result;
}

qint32 cHash::HashCallBack(qint32, qint32, qint32 BlockCnt, qint32 BlockTot, qint32 &Cancel)
{
    return progressCall(BlockCnt, BlockTot, true, Cancel);
}

qint32 cHash::progressCall(qint32 blockCnt, qint32 blockTot, bool yield, qint32 &cancel)
{
    try {
        if (blockTot < 1)
            m_percent = 100;
        else
            m_percent = qint16(std::nearbyint(double(blockCnt) / double(blockTot) * 100.0));
        raiseStatus(m_percent);
        if (yield)
            engineYield();
        cancel = m_cancel ? -1 : 0;
        return 0;
    } catch (...) {
        cancel = m_cancel ? -1 : 0;
        return 1;
    }
}

QString cHash::versionText()
{
    if (!m_ready)
        startUp();
    return m_versionText;
}

bool cHash::libraryPresent()
{
    if (!m_ready)
        startUp();
    return m_libraryPresent;
}

QString cHash::statusText(qint64 code) const
{
    if (code == -1)
        code = m_lastStatus;
    switch (code) {
    case PTHASH_OK:
        return QString();
    case PTHASH_INVALID_SIGNATURE:
        return QStringLiteral("Invalid Hash Signature");
    case PTHASH_OPEN_FAILED:
        return QStringLiteral("Could Not Open File");
    case PTHASH_WRONG_SIGNATURE_LENGTH:
        return QStringLiteral("Wrong Hash Signature Length");
    case PTHASH_READ_FAILED:
        return QStringLiteral("Error Reading File");
    case PTHASH_UNKNOWN_ALGORITHM:
        return QStringLiteral("Unrecognized Hash Algorithm (Formula)");
    case PTHASH_CANCELLED:
        return QStringLiteral("Computation Cancelled by User");
    case PTHASH_CHANGED_WHILE_READ:
        return QStringLiteral("File Changed While Reading");
    default:
        return QStringLiteral("Unknown Error");
    }
}

QString cHash::typeName(qint32 type)
{
    switch (type) {
    case hashLastUsed:
        return QStringLiteral("None/Last Used");
    case hashMD5:
        return QStringLiteral("MD5");
    case hashSHA1:
        return QStringLiteral("SHA-1");
    case hashSHA224:
        return QStringLiteral("SHA-224");
    case hashSHA256:
        return QStringLiteral("SHA-256");
    case hashSHA384:
        return QStringLiteral("SHA-384");
    case hashSHA512:
        return QStringLiteral("SHA-512");
    default:
        return QStringLiteral("Unknown");
    }
}
