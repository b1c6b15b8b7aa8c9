#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace sw::test {

// The bytes of a file; "<missing>" when it cannot be read, so a comparison
// with expected contents fails with a readable message.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes `bytes` to `path`, making its folder first.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A count of the kernel's I/O accounting (`field`, such as "rchar" or
// "syscr") in `ioFile` (/proc/self/io, /proc/thread-self/io); -1 when it
// cannot be read.
inline qint64 ioCount(const QString &ioFile, const QByteArray &field)
{
    QFile io(ioFile);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = field + ':';
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong();
    }
    return -1;
}

} // namespace sw::test
