#pragma once

// How busy each thread of a process is: `engine_bench threads CMD...` starts
// CMD (standard output to /dev/null), reads every thread's time on a
// processor (/proc/PID/task/TID/schedstat) and context switches
// (voluntary and not, from .../status) every few milliseconds until the
// process ends, and prints each thread that ran with its time on a processor
// as a share of the run's wall time, with the process's totals from wait4.
// A thread that ended between two looks shows what it had used by the last
// look; the last few milliseconds of the run are not seen per thread (the
// totals have them).

#include "bench/process_runs.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace threadbusy {

struct Thread
{
    QByteArray name;
    double cpu = 0; // seconds on a processor
    long long voluntary = 0;
    long long involuntary = 0;
};

inline QByteArray readSmall(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

inline long long fieldOf(const QByteArray &status, const char *key)
{
    const qsizetype at = status.indexOf(key);
    if (at < 0)
        return 0;
    return std::strtoll(status.constData() + at + qstrlen(key), nullptr, 10);
}

inline void sample(pid_t pid, std::map<int, Thread> &threads)
{
    const QByteArray base = "/proc/" + QByteArray::number(pid) + "/task/";
    DIR *dir = ::opendir(base.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const QByteArray task = base + e->d_name;
        const QByteArray schedstat = readSmall(task + "/schedstat");
        const QByteArray status = readSmall(task + "/status");
        if (schedstat.isEmpty() || status.isEmpty())
            continue;
        Thread &t = threads[std::atoi(e->d_name)];
        t.cpu = double(std::strtoll(schedstat.constData(), nullptr, 10)) / 1e9;
        t.voluntary = fieldOf(status, "voluntary_ctxt_switches:");
        t.involuntary = fieldOf(status, "nonvoluntary_ctxt_switches:");
        t.name = readSmall(task + "/comm").trimmed();
    }
    ::closedir(dir);
}

inline int command(const QStringList &argv)
{
    processruns::CStrings args(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args.first(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", args.first(), std::strerror(rc));
        return 2;
    }
    std::map<int, Thread> threads;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return 2;
        sample(pid, threads);
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    const double cpu = processruns::seconds(usage.ru_utime) + processruns::seconds(usage.ru_stime);
    std::printf("wall %.3f s  cpu %.3f s  context switches %ld (voluntary %ld)  exit %d\n", wall, cpu,
                usage.ru_nvcsw + usage.ru_nivcsw, usage.ru_nvcsw, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("  %-8s %-16s %9s %7s %10s %10s\n", "thread", "name", "cpu s", "busy", "vol csw", "invol csw");
    std::vector<std::pair<int, Thread>> rows(threads.begin(), threads.end());
    // The main thread first, the others by time used.
    std::sort(rows.begin(), rows.end(), [pid](const auto &a, const auto &b) {
        if ((a.first == pid) != (b.first == pid))
            return a.first == pid;
        return a.second.cpu > b.second.cpu;
    });
    for (const auto &[tid, t] : rows) {
        if (t.cpu < 0.001)
            continue;
        std::printf("  %-8d %-16s %9.3f %6.1f%% %10lld %10lld%s\n", tid, t.name.constData(), t.cpu,
                    wall > 0 ? 100.0 * t.cpu / wall : 0.0, t.voluntary, t.involuntary, tid == pid ? "  (main)" : "");
    }
    std::fflush(stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

} // namespace threadbusy
