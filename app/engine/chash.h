// The engine's gateway to the hashing library, with its worker pool: cHash.

#pragma once

#include "app/core/osversion.h"
#include "app/engine/hashpool.h"
#include "app/engine/virtualfs.h"

#include <QByteArray>
#include <QLibrary>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// The engine's only gateway to the hashing library "PTHash" (libPTHash.so in
// the program folder, bound by function name at run time). It computes the MD5
// digest of one file, reports the progress of the digest through `Status`,
// keeps the event loop running while the library reads, and hands a cancel
// request back into the library.
class cHash : public QObject
{
    Q_OBJECT
public:
    enum HashType : qint32 {
        hashLastUsed = -1,
        hashMD5 = 1,
        hashSHA1 = 2,
        hashSHA224 = 3,
        hashSHA256 = 4,
        hashSHA384 = 5,
        hashSHA512 = 6,
    };

    explicit cHash(QObject *parent = nullptr);
    ~cHash() override;

    // The library's progress callback: raises `Status`, yields to the event
    // loop and sets the cancel word (-1 while a cancel is requested, else 0).
    qint32 HashCallBack(qint32 FileCnt, qint32 FileTot, qint32 BlockCnt, qint32 BlockTot, qint32 &Cancel);

    // The cancel request; cleared when the next file digest starts. Files
    // named ahead are given up.
    void setCancel(bool NewValue);

    qint32 HashType() const { return m_hashType; }
    void setHashType(qint32 value) { m_hashType = value; }

    // The digest of the file (a full path) as lower-case hexadecimal digits,
    // or an empty text when the digest failed or was cancelled (a file on a
    // virtual file system such as proc fails without being read). Raises
    // `Status` with 100 just before it returns. Throws std::bad_alloc when
    // the library had not the memory for the digest, and
    // std::system_error(EMFILE) when the process had no descriptor left for
    // the file: neither is the file's verdict.
    QString getFileHash(const QString &file);

    // Names the file whose digest will be asked for next, so that the library
    // may read it ahead while the current one is hashed. Only a hint: it
    // changes no result and raises no event.
    void prefetch(const QString &file);

    // The number of threads that compute digests ahead of the caller: 0 (the
    // default) as many as the machine has cores, 1 none (every digest on the
    // calling thread).
    void setWorkerCount(int count);

    // Digests ahead of time: the caller names the files it will ask for, in
    // the order it will ask for them, as long as aheadRoom() is above 0 (it is
    // 0 when there are no workers, and until the first digest has loaded the
    // library). getFileHash of a named file then takes the digest a worker
    // computed and raises the library's progress calls of it on the caller's
    // thread, in their order; results, events and cancel are the same as
    // without workers. A named file the caller skips is dropped when it asks
    // for a later one.
    int aheadRoom();
    // Called as every run begins: the threads and workers the system
    // refused in an earlier run are asked for once more.
    void beginRun();
    // Starts the worker threads on a thread of their own, when there are to
    // be workers, while the caller goes on (with a walk, or a pass over a
    // check file): the first files a run names find them ready. Loads the
    // library here when it is not loaded yet.
    void startWorkers();
    // True when files named ahead are hashed by worker threads.
    bool hashesAhead() { return pool() != nullptr; }
    // `bytes`: the name's bytes as read from a listing, when the caller has
    // them (else they are made from `file`).
    // With `HashPool::Hand::withNext` the file goes to the workers with the
    // ones named after it (a batch, or at publishAhead).
    void queueAhead(const QString &file, const QByteArray &bytes = QByteArray(),
                    HashPool::Hand hand = HashPool::Hand::now);
    // Hands the files named and kept back to the workers.
    void publishAhead();
    // Forgets every named file (at the end of a run).
    void dropAhead();

    // The status code of the last library call (0: success).
    qint64 lastStatus() const { return m_lastStatus; }
    // True when the last digest failed because the file changed while it was read.
    bool lastChangedWhileRead() const { return m_lastStatus == kStatusChangedWhileRead; }
    static constexpr qint64 kStatusChangedWhileRead = PTHASH_CHANGED_WHILE_READ;
    // True when the last file was not read because it lies on a virtual file
    // system (its content is made up by the kernel as it is read).
    bool lastOnVirtualFileSystem() const { return m_lastVirtual; }
    // The library's version text, or why it could not be loaded.
    QString versionText();
    bool libraryPresent();

    // The text of a status code; -1 asks for the last status.
    QString statusText(qint64 code = -1) const;
    static QString typeName(qint32 type);

    // The owner's hearing of every `Status`, called directly before the
    // signal's receivers (as the first of them): one call per progress call
    // rather than a signal relayed by another.
    using StatusRelay = void (*)(void *owner, qint16 percent);
    void setStatusRelay(StatusRelay relay, void *owner);

    // Replaces nothing but adds a failure: a file for which the probe answers
    // false cannot be opened (tests run as root, where every file is readable).
    using ReadProbe = std::function<bool(const QString &path)>;
    static void setReadProbe(ReadProbe probe);

signals:
    void Status(qint16 percent);

private:
    // The library's functions as its header declares them (hashpool.h
    // includes it).
    using DescFn = decltype(&PTHashDescA);
    using LenFn = decltype(&PTMD5CtxLen);
    using FileWFn = HashPool::FileWFn;
    using FileAFn = HashPool::FileAFn;
    using PrefetchWFn = decltype(&PTHashPrefetchW);
    using PrefetchAFn = decltype(&PTHashPrefetchA);
    using SetThreadStartFn = decltype(&PTHashSetThreadStart);

    static qint32 trampoline(void *context, qint32 fileCnt, qint32 fileTot, qint32 blockCnt, qint32 blockTot,
                             qint32 *cancel);
    void startUp();
    // Hands the percent to the relay and to the signal's receivers.
    void raiseStatus(qint16 percent);
    // One progress call as HashCallBack makes it, the yield to the event
    // loop only when asked for.
    qint32 progressCall(qint32 blockCnt, qint32 blockTot, bool yield, qint32 &cancel);
    // The digest into `out` (all zero when it failed); false when the
    // library could not be called.
    bool fileDigest(qint32 type, uchar *out);
    // The job of the file when it was named ahead (see HashPool::claim).
    HashPool::Job *claimAhead(const QString &file);
    // The digest of m_currentFile from the worker that took the claimed job;
    // false when no worker has begun it (the caller computes it then).
    bool relayDigest(HashPool::Job *job, qint32 type, uchar *out);
    HashPool *pool();
    // True when the type in use can be digested by workers (a digest type
    // the library has, the library loaded here when it was not yet).
    bool typeHasWorkers();
    // What the workers are made with for the type in use; false when the
    // type has none (no library, one worker, no digest function).
    bool poolPlan(int &workers, HashPool::Library &library);
    // A pool of up to `workers` workers, fewer when memory is short; null
    // when the system gives none.
    static std::unique_ptr<HashPool> makePool(int workers, const HashPool::Library &library) noexcept;
    // The workers started by startWorkers become the pool in use.
    void takeStartedPool();
    int digestLength(qint32 type) const;
    QFunctionPointer resolve(const QByteArray &name);

    qint16 m_percent = 0;
    StatusRelay m_relay = nullptr;
    void *m_relayOwner = nullptr;
    bool m_ready = false;
    OsVersionRecord m_os;
    qint32 m_ioBlock = 0;
    std::array<qint32, 7> m_contextSize{};
    std::array<qint32, 7> m_digestSize{};
    std::array<qint32, 7> m_hexLength{};
    bool m_libraryPresent = false;
    QString m_versionText;
    qint64 m_lastStatus = 0;
    bool m_lastVirtual = false;
    bool m_cancel = false;
    qint32 m_hashType = hashMD5;
    QLibrary m_library;
    // Bound at their first call, by type.
    std::array<FileWFn, 7> m_fileW{};
    std::array<FileAFn, 7> m_fileA{};
    // Null when the library has no read-ahead.
    PrefetchWFn m_prefetchW = nullptr;
    PrefetchAFn m_prefetchA = nullptr;
    SetThreadStartFn m_setThreadStart = nullptr;
    // The file of the digest in work (the caller's, for the length of getFileHash).
    const QString *m_currentFile = nullptr;
    QString m_digestText; // the last digest's hexadecimal digits
    // Files on virtual file systems: those asked for, and those named ahead.
    virtualfs::FileCheck m_fileCheck;
    virtualfs::FileCheck m_aheadCheck;
    int m_workers = 0;
    std::unique_ptr<HashPool> m_pool;
    qint32 m_poolType = 0;
    // The system gave no pool for m_poolType (no thread, no memory): the
    // files are digested here until the next run asks again.
    bool m_poolRefused = false;
    // The workers the pool was made for (a pool with fewer is made anew at
    // the next run).
    int m_poolWanted = 0;
    // The workers being started (for m_startingType) on m_startingThread;
    // valid until taken.
    std::future<std::unique_ptr<HashPool>> m_starting;
    std::thread m_startingThread;
    qint32 m_startingType = 0;
};
