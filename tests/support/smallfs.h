#pragma once

// A small file system of its own (tmpfs of `size`, e.g. "16k") mounted over a
// folder for as long as the object lives, so that a test meets a real full
// disk. Mounting needs the right to; a test that does not get it skips and
// says why (`error()`).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

namespace sw::test {

class SmallFileSystem
{
public:
    SmallFileSystem(const QString &folder, const char *size)
        : m_point(QFile::encodeName(folder))
    {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_point.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!m_mounted)
            m_error = std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_point.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }

private:
    QByteArray m_point;
    bool m_mounted = false;
    std::string m_error;
};

} // namespace sw::test
