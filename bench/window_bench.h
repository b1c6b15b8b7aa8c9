#pragma once

// What the benchmarks that drive the real main window share: the process's
// resident memory and its peak, and a private home for the window's settings,
// lists and work files.

#include "app/core/programstate.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/mainpage.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace windowbench {

// A value of /proc/self/status in MiB ("VmRSS", "VmHWM"); -1 when unknown.
inline double statusMiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Resets the peak resident memory to the present one (Linux 4.0 and later).
inline bool resetPeak()
{
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = write(fd, "5", 1) == 1;
    close(fd);
    return ok;
}

inline void setEnv(const char *name, const QString &value)
{
    setenv(name, value.toLocal8Bit().constData(), 1);
}

// HOME, the XDG folders and TMPDIR below `root` (made here, with "data" for
// the generated files), and the offscreen platform unless QT_QPA_PLATFORM
// names another; before the application object is made.
inline void usePrivateHome(const QString &root)
{
    for (const char *sub : {"/home/.local/share", "/home/.config", "/home/.cache", "/tmp", "/run", "/data"})
        QDir().mkpath(root + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", root + QStringLiteral("/home"));
    setEnv("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setEnv("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
    setEnv("TMPDIR", root + QStringLiteral("/tmp"));
    if (!getenv("QT_QPA_PLATFORM"))
        setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
}

// The private home of a benchmark's run in `sandbox` (a temporary folder
// below `parent`): its path, or "" when the folder could not be made, said on
// stderr.
inline QString enterSandbox(const QTemporaryDir &sandbox, const QString &parent)
{
    if (!sandbox.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder below %s\n", qPrintable(parent));
        return QString();
    }
    usePrivateHome(sandbox.path());
    return sandbox.path();
}

// A control of the main window by its object name; the pages the first frame
// does not show are made when asked for. Ends the benchmark when there is none.
template<typename T>
T *child(frmMain &window, const char *name)
{
    for (qint16 tab = 1; tab <= 6; ++tab)
        window.pagePanel(*pageOfTab(tab));
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "the main window has no %s\n", name);
        std::exit(2);
    }
    return found;
}

// The program's name, texts and data folder as the program sets them up at
// start, once the application object is made; false, said on stderr, when the
// data folder cannot be made.
inline bool setUpProgram()
{
    QApplication::setApplicationName(QStringLiteral("Sumwright"));
    QApplication::setQuitOnLastWindowClosed(false);
    programState().texts.initSharedTexts();
    if (!programState().settings.initDataFolder()) {
        std::fprintf(stderr, "no data folder\n");
        return false;
    }
    return true;
}

} // namespace windowbench
