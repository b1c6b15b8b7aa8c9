#pragma once

// The threads of a run as a test sees them: a run waited for within a bound
// of its own, and the threads of the process by name.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <thread>

namespace enginetest {

// Runs `body` on a thread of its own and waits for it at most `seconds`. A
// body that has not ended by then fails the test, naming `what`, and ends
// the test program (a thread stuck for ever cannot be taken back). What the
// body throws is thrown here.
template<typename Body>
void boundedRun(int seconds, const std::string &what, Body body)
{
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not end within " << seconds << " s";
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    runner.join();
    done.get();
}

// The threads of this process now, by name.
inline std::multiset<std::string> threadNames()
{
    std::multiset<std::string> names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names.insert(comm.readAll().trimmed().toStdString());
    }
    return names;
}

inline int threadsNamed(const std::string &stem)
{
    int n = 0;
    for (const std::string &name : threadNames())
        n += name.rfind(stem, 0) == 0;
    return n;
}

// True once no thread whose name begins with `stem` is left, within two
// seconds (one joined may be listed for a moment while the system ends it).
inline bool noThreadLeft(const std::string &stem)
{
    QDeadlineTimer limit(2000);
    while (threadsNamed(stem) > 0 && !limit.hasExpired())
        QThread::msleep(1);
    return threadsNamed(stem) == 0;
}

// The folders and files the process holds open, a line each.
inline std::string openDescriptors()
{
    QStringList open;
    const QDir::Filters all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(all)) {
        const QString target = entry.symLinkTarget();
        if (QFileInfo(target).isDir() || QFileInfo(target).isFile())
            open.append(target);
    }
    open.sort();
    return open.join(QLatin1Char('\n')).toStdString();
}

} // namespace enginetest
