// Keeping the engine out of virtual file systems.

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

// Keeps the engine out of virtual file systems (proc, sysfs, cgroup and the
// like, see platform/filesystemtype.h): the folder walk does not enter their
// folders, and a file on one is not hashed.
namespace virtualfs {

// Replaces the file-system type lookup in tests: true when the folder (a path
// ending with "/") lies on a virtual file system. While a probe is set it is
// asked for every folder, also where the device does not change.
using Probe = std::function<bool(const QByteArray &folder)>;
void setProbe(Probe probe);

// True when the folder open as `fd` (its path `folder`, ending with "/") lies
// on a virtual file system. The type is looked up only where it may differ
// from the parent's: at the walk's root and where the device changes
// (`otherDevice`, a mount point).
bool folderIsVirtual(int fd, const QByteArray &folder, bool otherDevice);

// True when the file `path` (its links followed) lies on a virtual file
// system. The type is looked up only where it may differ from the walked
// folder's: where the file's device is another (`otherDevice`).
bool fileIsVirtual(const QByteArray &path, bool otherDevice);

// Judges files by their folder, remembering the last folder's verdict (the
// files of a run come folder by folder).
class FileCheck
{
public:
    // True when the file's folder lies on a virtual file system.
    bool onVirtualFileSystem(const QString &file);
    // Forgets the last verdict (at the end of a run: what is mounted may change).
    void forget() { m_folder.clear(); }

private:
    QString m_folder;
    bool m_virtual = false;
    quint64 m_probeGeneration = 0;
};

} // namespace virtualfs
