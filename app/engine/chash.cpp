#include "app/engine/chash.h"

#include "app/core/globals.h"
#include "app/engine/engineyield.h"
#include "platform/paths.h"

#include <QFile>

#include <cmath>

namespace {

// The library's names for the six digest types, index = type.
const char *const kTypeShort[7] = {"", "MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};

constexpr qint64 kStatusUnknownAlgorithm = 0x80000004LL;
constexpr qint32 kProgressFlags = 75;

QString libraryPath()
{
    return sw::platform::programFolder() + QStringLiteral("/libPTHash.so");
}

} // namespace

cHash::cHash(QObject *parent)
    : QObject(parent)
{
    m_hashType = hashMD5;
}

cHash::~cHash()
{
    // The library stays loaded for the process: unloading it while another
    // adapter may still hold its functions gains nothing.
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

    m_cancel = false;
    m_lastStatus = 0;
    m_ready = true;
}

QByteArray cHash::fileDigest(qint32 type)
{
    if (!m_ready)
        startUp();
    m_cancel = false;
    if (!m_ready)
        return {}; // the library is missing: the call cannot be made

    QByteArray result(m_digestSize[type] + 1, '\0');
    m_fileAccess = 0;
    beginFileAccess(m_fileAccess);
    if (m_os.hasWideApi) {
        if (!m_fileW[type])
            m_fileW[type] = reinterpret_cast<FileWFn>(resolve(QByteArray("PT") + kTypeShort[type] + "FileProgW"));
        if (!m_fileW[type]) {
            endFileAccess(m_fileAccess);
            return {};
        }
        // QString's data is NUL-terminated UTF-16.
        m_lastStatus = m_fileW[type](m_currentFile.utf16(), reinterpret_cast<uchar *>(result.data()),
                                     &cHash::trampoline, this, kProgressFlags);
    } else {
        if (!m_fileA[type])
            m_fileA[type] = reinterpret_cast<FileAFn>(resolve(QByteArray("PT") + kTypeShort[type] + "FileProgA"));
        if (!m_fileA[type]) {
            endFileAccess(m_fileAccess);
            return {};
        }
        const QByteArray local = QFile::encodeName(m_currentFile);
        m_lastStatus = m_fileA[type](local.constData(), reinterpret_cast<uchar *>(result.data()), &cHash::trampoline,
                                     this, kProgressFlags);
    }
    endFileAccess(m_fileAccess);
    return result;
}

void cHash::prefetch(const QString &file)
{
    if (!m_ready || file.isEmpty() || m_hashType < hashMD5 || m_hashType > hashSHA512)
        return;
    if (m_os.hasWideApi) {
        if (m_prefetchW)
            m_prefetchW(file.utf16());
    } else if (m_prefetchA) {
        m_prefetchA(QFile::encodeName(file).constData());
    }
}

QString cHash::getFileHash(const QString &file)
{
    QString text;
    QByteArray digest;
    m_currentFile = file;
    if (m_hashType >= hashMD5 && m_hashType <= hashSHA512) {
        digest = fileDigest(m_hashType);
    } else {
        m_lastStatus = kStatusUnknownAlgorithm;
    }
    // A failed or cancelled digest leaves the buffer zero; a status other
    // than success never passes for a digest either.
    if (m_lastStatus == 0 && !digest.isEmpty() && digest.count('\0') != digest.size())
        text = QString::fromLatin1(digest.toHex());
    emit Status(100);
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
    try {
        if (BlockTot < 1)
            m_percent = 100;
        else
            m_percent = qint16(std::nearbyint(double(BlockCnt) / double(BlockTot) * 100.0));
        emit Status(m_percent);
        engineYield();
        Cancel = m_cancel ? -1 : 0;
        return 0;
    } catch (...) {
        Cancel = m_cancel ? -1 : 0;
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
    case 0:
        return QString();
    case 0x80000000LL:
        return QStringLiteral("Invalid Hash Signature");
    case 0x80000001LL:
        return QStringLiteral("Could Not Open File");
    case 0x80000002LL:
        return QStringLiteral("Wrong Hash Signature Length");
    case 0x80000003LL:
        return QStringLiteral("Error Reading File");
    case 0x80000004LL:
        return QStringLiteral("Unrecognized Hash Algorithm (Formula)");
    case 0x80000009LL:
        return QStringLiteral("Computation Cancelled by User");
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
