// Keeping the engine out of virtual file systems.

#include "app/engine/virtualfs.h"

#include "app/core/textcodec.h"

#include "platform/filesystemtype.h"

#include <sys/statfs.h>

#include <cstring>

namespace virtualfs {

namespace {

Probe &probe()
{
    static Probe p;
    return p;
}

// Raised with every new probe: verdicts of the old one no longer hold.
quint64 &probeGeneration()
{
    static quint64 generation = 0;
    return generation;
}

} // namespace

void setProbe(Probe p)
{
    probe() = std::move(p);
    ++probeGeneration();
}

bool folderIsVirtual(int fd, const QByteArray &folder, bool otherDevice)
{
    if (probe())
        return probe()(folder);
    if (!otherDevice)
        return false;
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && sw::platform::isVirtualFileSystemType(fs.f_type);
}

bool fileIsVirtual(const QByteArray &path, bool otherDevice)
{
    if (!otherDevice)
        return false;
    struct statfs fs;
    return ::statfs(path.constData(), &fs) == 0 && sw::platform::isVirtualFileSystemType(fs.f_type);
}

bool FileCheck::onVirtualFileSystem(const QString &file)
{
    // The folder: the path up to its last "/", found from the end (a name is
    // shorter than its folder's path), and compared as it stands.
    const char16_t *const text = QStringView(file).utf16();
    qsizetype slash = file.size() - 1;
    while (slash >= 0 && text[slash] != u'/')
        --slash;
    if (slash < 0)
        return false;
    const QStringView folder(text, slash + 1);
    if (folder.size() == m_folder.size() && m_probeGeneration == probeGeneration()
        && std::memcmp(folder.data(), m_folder.constData(), size_t(folder.size()) * sizeof(QChar)) == 0)
        return m_virtual;
    m_folder = folder.toString();
    m_probeGeneration = probeGeneration();
    const QByteArray path = encodeFileName(m_folder);
    struct statfs fs;
    if (probe())
        m_virtual = probe()(path);
    else
        m_virtual = ::statfs(path.constData(), &fs) == 0 && sw::platform::isVirtualFileSystemType(fs.f_type);
    return m_virtual;
}

} // namespace virtualfs
