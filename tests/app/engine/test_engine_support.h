#pragma once

// Small helpers for the engine tests: files with known content and digests,
// and a record of the events an engine raises.

#include "app/engine/cfilehash.h"
#include "app/engine/virtualfs.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace enginetest {

// Notes every open of one file (through the kernel's notification of file
// events) while it lives: stat and the like are no opens.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch() { ::close(m_fd); }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;
    // False when the watch could not be set up.
    bool watching() const { return m_watching; }
    bool opened() const
    {
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
    bool m_watching = false;
};

// Deterministic content of the given size.
inline QByteArray content(qint64 size, quint32 seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 2463534242u ^ (seed * 2654435761u) ^ quint32(size);
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x);
    }
    return data;
}

inline QString writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(data);
    return path;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Stands in a virtual file system (such as proc) at the folder and below it
// while it lives; every other folder is a real one.
class VirtualFolder
{
public:
    explicit VirtualFolder(const QString &folder)
    {
        const QByteArray marked = QFile::encodeName(folder.endsWith(QLatin1Char('/')) ? folder : folder + '/');
        virtualfs::setProbe([marked](const QByteArray &path) { return path.startsWith(marked); });
    }
    ~VirtualFolder() { virtualfs::setProbe({}); }
    VirtualFolder(const VirtualFolder &) = delete;
    VirtualFolder &operator=(const VirtualFolder &) = delete;
};

// True when /proc is the kernel's process file system here.
inline bool procMounted()
{
    struct statfs fs;
    return ::statfs("/proc/self", &fs) == 0 && fs.f_type == 0x9fa0;
}

inline QString md5Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

inline QString md5OfFile(const QString &path)
{
    return md5Of(readAll(path));
}

// One event of the engine: S Status (modus, step, percent), F FileStatus
// (modus, percent), E Error (modus, error type).
struct Event
{
    char kind;
    int modus;
    int value;
    int percent;
    bool operator==(const Event &o) const
    {
        return kind == o.kind && modus == o.modus && value == o.value && percent == o.percent;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << e.kind << "(" << e.modus << "," << e.value << "," << e.percent << ")";
}

// What an engine reported, in order; a test fixture takes it as a base and
// hooks its own reactions into onStatus and onFileStatus.
struct EngineRecord
{
    std::vector<Event> events;
    // currentFile at every Error event.
    QStringList errorFiles;
    // The findings of the Changed events by `which`, as "digest TAB path".
    std::map<qint32, QStringList> changedEvents;
    std::function<void(qint32, qint32, qint16)> onStatus;
    std::function<void()> onFileStatus;
};

// Records the engine's events into `record`; FileStatus only when asked for.
inline void recordEvents(cFileHash &hash, EngineRecord &record, bool withFileStatus)
{
    QObject::connect(&hash, &cFileHash::Status, &hash, [&record](qint32 m, qint32 v, qint16 p) {
        record.events.push_back({'S', m, v, p});
        if (record.onStatus)
            record.onStatus(m, v, p);
    });
    if (withFileStatus) {
        QObject::connect(&hash, &cFileHash::FileStatus, &hash, [&record](qint32 m, qint16 p) {
            record.events.push_back({'F', m, p, 0});
            if (record.onFileStatus)
                record.onFileStatus();
        });
    }
    QObject::connect(&hash, &cFileHash::Error, &hash, [&record, &hash](qint32 m, qint32 t) {
        record.events.push_back({'E', m, t, 0});
        record.errorFiles << hash.currentFile();
    });
    QObject::connect(&hash, &cFileHash::Changed, &hash,
                     [&record](qint32 which, const QString &digest, const QString &path) {
                         record.changedEvents[which] << digest + QLatin1Char('\t') + path;
                     });
}

inline void clearRecord(EngineRecord &record)
{
    record.events.clear();
    record.errorFiles.clear();
    record.changedEvents.clear();
}

} // namespace enginetest
