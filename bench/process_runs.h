#pragma once

// Whole-process runs for engine_bench compare: each program is started as a
// process of its own and timed from start to exit, wall time and CPU time
// (user + system of the process and of every process it waited for).
// startup_bench takes the argument lists and the sample summary from here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace processruns {

struct Timing
{
    double wall = -1; // seconds
    double cpu = -1; // user + system seconds
    long switches = 0; // context switches, voluntary and not
    int exitCode = -1;
};

inline double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs `argv` in `folder` with standard output going to `outFile` ("" for
// /dev/null) and standard error to /dev/null unless `keepErrors`.
// A list of texts as the null-terminated array of C strings that exec and
// spawn take; it owns the bytes for as long as it lives.
class CStrings
{
public:
    explicit CStrings(const QStringList &texts)
    {
        for (const QString &text : texts)
            m_bytes.push_back(text.toLocal8Bit());
        for (QByteArray &b : m_bytes)
            m_pointers.push_back(b.data());
        m_pointers.push_back(nullptr);
    }
    char *const *data() { return m_pointers.data(); }
    const char *first() const { return m_pointers.front(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

inline Timing run(const QStringList &argv, const QString &folder, const QString &outFile = QString(),
                  bool keepErrors = true)
{
    Timing t;
    CStrings args(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outFile.isEmpty() ? QByteArray("/dev/null") : outFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!keepErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray dir = folder.toLocal8Bit();
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());

    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args.first(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", args.first());
        return t;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return t;
    clock_gettime(CLOCK_MONOTONIC, &end);
    t.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    // wait4 counts the process and every descendant it waited for.
    t.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    t.switches = usage.ru_nvcsw + usage.ru_nivcsw;
    t.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return t;
}

// Median, lowest and highest of a list of samples.
struct Summary
{
    double median = 0, low = 0, high = 0;
};

inline Summary summarize(std::vector<double> v)
{
    Summary s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.low = v.front();
    s.high = v.back();
    return s;
}

// One contestant of a comparison: its samples over the rounds.
struct Series
{
    explicit Series(const QString &name)
        : label(name)
    {
    }

    QString label;
    std::vector<double> wall, cpu, switches;
    int failures = 0;

    void add(const Timing &t)
    {
        if (t.wall < 0 || t.exitCode != 0) {
            ++failures;
            return;
        }
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        switches.push_back(double(t.switches));
    }
};

// One line per series: wall and CPU medians with their spread, and both
// ratios against `reference`.
inline void printTable(const char *title, const QList<const Series *> &rows, const Series &reference)
{
    const Summary refWall = summarize(reference.wall);
    const Summary refCpu = summarize(reference.cpu);
    std::printf("%s\n", title);
    std::printf("  %-34s %9s %19s %9s %19s %8s %8s %9s\n", "program", "wall s", "(min-max)", "cpu s", "(min-max)",
                "wall x", "cpu x", "ctx sw");
    for (const Series *s : rows) {
        const Summary w = summarize(s->wall);
        const Summary c = summarize(s->cpu);
        std::printf("  %-34s %9.3f (%7.3f - %7.3f) %9.3f (%7.3f - %7.3f) %8.3f %8.3f %9.0f%s\n",
                    qPrintable(s->label), w.median, w.low, w.high, c.median, c.low, c.high,
                    refWall.median > 0 ? w.median / refWall.median : 0,
                    refCpu.median > 0 ? c.median / refCpu.median : 0, summarize(s->switches).median,
                    s->failures ? qPrintable(QStringLiteral("  (%1 runs failed)").arg(s->failures)) : "");
    }
}

} // namespace processruns
