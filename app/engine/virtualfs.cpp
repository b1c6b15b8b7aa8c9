#include "app/engine/virtualfs.h"

#include "app/core/textcodec.h"

#include "platform/filesystemtype.h"

#include <sys/statfs.h>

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

bool FileCheck::onVirtualFileSystem(const QString &file)
{
    // A file of the last folder: its path goes on from that folder (which
    // ends with "/") by a name without "/".
    if (!m_folder.isEmpty() && file.size() > m_folder.size() && m_probeGeneration == probeGeneration()
        && QStringView(file).startsWith(m_folder)
        && !QStringView(file).sliced(m_folder.size()).contains(QLatin1Char('/')))
        return m_virtual;
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QStringView folder = QStringView(file).left(slash + 1);
    if (folder != m_folder || m_probeGeneration != probeGeneration()) {
        m_folder = folder.toString();
        m_probeGeneration = probeGeneration();
        const QByteArray path = encodeFileName(m_folder);
        struct statfs fs;
        if (probe())
            m_virtual = probe()(path);
        else
            m_virtual = ::statfs(path.constData(), &fs) == 0 && sw::platform::isVirtualFileSystemType(fs.f_type);
    }
    return m_virtual;
}

} // namespace virtualfs
