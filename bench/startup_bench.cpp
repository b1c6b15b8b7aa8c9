// startup_bench: the time from starting the real program to the main
// window's first paint on an X display.
//
//   startup_bench [--starts N] [--program PATH] [--against PATH] [--display N] [--no-wm]
//   startup_bench --prepare FOLDER
//
// It starts its own X server (Xvfb, 1280x1024x24, on a free display, or on
// display N when given: on a machine shared with others, a number of one's
// own keeps the servers apart) and, when installed and not --no-wm, the
// window manager icewm on it; the program runs on the xcb platform there. Two data folders are prepared in a
// private temporary folder (HOME, the XDG folders and TMPDIR point there):
//   - empty: nothing but what the program makes itself,
//   - lists: 20 tasks (task files with a daily schedule, "tasks.dat") and
//     500 reports (report files and "log.dat").
// Each is started once unmeasured (first start: settings written, files in
// the page cache), then N times (default 7) in turn with the other. A start
// is timed from just before the process is spawned to the moment the
// program says, through the descriptor named by SUMWRIGHT_PAINT_FD, that the
// main window's first frame was painted and handed to the display
// (app/ui/main/firstpaint.h). Then the program is asked to end (SIGTERM, as
// at the end of a desktop session) and waited for; it must end with 0 and
// leave both list files with all their lines.
//
// The CPU time of a start is what the scheduler counted for all the
// program's threads (/proc/<pid>/task/*/schedstat, summed) at the moment the
// line arrives, so it covers loading the libraries, the toolkit's start, the
// main window's build and load and its first paint; the pages that frame does
// not show are made after it, the task and report lists they show are read
// when first needed, after it too, and neither is counted. Other work on the machine
// stretches it far less than the wall time, which waits for the processor:
// on a shared machine the CPU time is the figure to compare builds by.
//
// With --against, a second build (another program file) is started in turn
// with the first in every round, the order of the two changing from round to
// round, so that both meet the same load; its figures are printed after the
// first's with the ratios of its CPU medians to the first's.
//
// The engine's start is measured in the same rounds: after each program's
// two starts, the engine_bench beside it runs `create` on an empty folder
// five times, each a process of its own; its CPU time is what wait4 reports
// (user + system of all its threads, from exec to exit), so it is the cost of
// loading the libraries, starting the toolkit's core and the engine's run
// that finds no file. Without an engine_bench beside a program its line says
// so.
//
// Printed: per program and data folder the median, lowest and highest time in
// ms and the median CPU time until the first paint, the engine's CPU time on
// the empty folder (median, lowest, highest), the machine's load
// average, and the medians of the lists case (wall and CPU) as ratios to the
// target of 150 ms. Without Xvfb the bench says so and ends with 0: it measures
// nothing then.
//
// With --prepare, the two data folders are only written into FOLDER (which
// must exist), each with an "env.sh" that exports its environment (the
// display is this shell's DISPLAY), for profiling or looking at a start by
// hand; nothing is started or measured.

#include "app/core/datekeys.h"
#include "app/core/listfiles.h"
#include "app/engine/task.h"
#include "bench/process_runs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr double kTargetMs = 150;
constexpr int kTasks = 20;
constexpr int kReports = 500;

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A started process with its environment; the descriptor `keep` (when not -1)
// reaches it as descriptor 3, standard output and error go to /dev/null.
pid_t spawn(const QStringList &argv, const QStringList &env, int keep = -1)
{
    processruns::CStrings args(argv);
    processruns::CStrings envp(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (keep >= 0)
        posix_spawn_file_actions_adddup2(&actions, keep, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args.first(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Reads from `fd` until a line ends or `timeoutMs` has passed; the text read.
QByteArray readLine(int fd, double timeoutMs)
{
    QByteArray text;
    const double end = nowMs() + timeoutMs;
    while (!text.contains('\n')) {
        const double left = end - nowMs();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, int(n));
    }
    return text;
}

// Waits up to `timeoutMs` for the process to end; -1 when it did not.
int waitFor(pid_t pid, double timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    while (nowMs() < end) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(2000);
    }
    return -1;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (waitFor(pid, 3000) < 0) {
        kill(pid, SIGKILL);
        waitFor(pid, 3000);
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

int lineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count("\r\n"));
}

// One prepared sandbox: its environment and its data folder.
struct Sandbox
{
    QString label;
    QString root;
    QStringList env;
    QString dataFolder() const { return root + QStringLiteral("/data/Sumwright"); }
};

Sandbox makeSandbox(const QString &base, const QString &label, const QString &display)
{
    Sandbox box;
    box.label = label;
    box.root = base + QLatin1Char('/') + label;
    for (const char *sub : {"home", "data", "config", "cache", "state", "tmp", "runtime"})
        QDir().mkpath(box.root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(box.root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
    box.env = {QStringLiteral("PATH=") + path,
               QStringLiteral("DISPLAY=") + display,
               QStringLiteral("QT_QPA_PLATFORM=xcb"),
               QStringLiteral("LANG=de_DE.UTF-8"),
               QStringLiteral("HOME=") + box.root + QStringLiteral("/home"),
               QStringLiteral("XDG_DATA_HOME=") + box.root + QStringLiteral("/data"),
               QStringLiteral("XDG_CONFIG_HOME=") + box.root + QStringLiteral("/config"),
               QStringLiteral("XDG_CACHE_HOME=") + box.root + QStringLiteral("/cache"),
               QStringLiteral("XDG_STATE_HOME=") + box.root + QStringLiteral("/state"),
               QStringLiteral("XDG_RUNTIME_DIR=") + box.root + QStringLiteral("/runtime"),
               QStringLiteral("TMPDIR=") + box.root + QStringLiteral("/tmp")};
    return box;
}

// 20 task files with a daily schedule and their "tasks.dat"; 500 report files
// and their "log.dat", run in the last days (oldest first, as the program
// writes it).
bool fillLists(const Sandbox &box)
{
    const QString data = box.dataFolder();
    if (!QDir().mkpath(data + QStringLiteral("/Tasks")) || !QDir().mkpath(data + QStringLiteral("/Log")))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray tasks;
    for (int i = 0; i < kTasks; ++i) {
        const QString name = QStringLiteral("Auftrag %1").arg(i + 1);
        const QDateTime created = now.addDays(-40 + i);
        cTask task;
        task.setName(name);
        task.setDescription(QStringLiteral("Ordner %1 überwachen").arg(i + 1));
        task.setCreated(formatDateTimeWithKey(created));
        task.setChanged(formatDateTimeWithKey(created));
        task.addElement(cTask::elementLocation, box.root + QStringLiteral("/home/ordner%1").arg(i + 1), 0,
                        QStringLiteral("*"), true, false);
        task.startTime()->setTimeType(cTimeType::scheduleDaily);
        task.startTime()->setStartTime(formatTimeWithKey(QTime(3, i % 60)));
        const QString file = data + QStringLiteral("/Tasks/auftrag%1.md5").arg(i + 1);
        QByteArray bytes = "; Prüfsummen\r\n; erstellt mit Sumwright\r\n\r\n";
        bytes += (task.toString() + QStringLiteral("\r\n")).toUtf8();
        for (int entry = 0; entry < 50; ++entry)
            bytes += QByteArray::number(0x10000000 + entry, 16).repeated(4) + "\t" + box.root.toUtf8() + "/home/ordner"
                     + QByteArray::number(i + 1) + "/datei" + QByteArray::number(entry) + ".txt\r\n";
        if (!writeFile(file, bytes))
            return false;
        TaskListLine line;
        line.active = true;
        line.name = name;
        line.schedule = QStringLiteral("Täglich um 03:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        line.taskFile = file;
        line.createdKey = dateTimeKey(created);
        tasks += formatTaskListLine(line).toUtf8() + "\r\n";
    }
    QByteArray log;
    for (int i = 0; i < kReports; ++i) {
        const QDateTime run = now.addSecs(-qint64(kReports - i) * 600);
        const QString file = data + QStringLiteral("/Log/bericht%1.txt").arg(i + 1);
        if (!writeFile(file, "Auftrag: Auftrag\r\nGeänderte Dateien: 1\r\n"))
            return false;
        ReportListLine line;
        line.name = QStringLiteral("Auftrag %1").arg(i % kTasks + 1);
        line.result = QStringLiteral("1 geänderte Datei(en)");
        line.reportFile = file;
        line.runKey = dateTimeKey(run);
        log += formatReportListLine(line).toUtf8() + "\r\n";
    }
    return writeFile(data + QStringLiteral("/tasks.dat"), tasks) && writeFile(data + QStringLiteral("/log.dat"), log);
}

// The CPU time the process's threads have run so far, in ms (the scheduler's
// own count, in ns, of every thread).
double cpuMs(pid_t pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(thread) + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

struct Start
{
    double wallMs = -1; // spawn to first paint
    double cpuMs = -1; // CPU time of the program until then
};

// One start; a wall time of -1 with the reason said when it failed.
Start startOnce(const QString &program, const Sandbox &box, bool lists)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    QStringList env = box.env;
    env << QStringLiteral("SUMWRIGHT_PAINT_FD=3");
    const double start = nowMs();
    const pid_t pid = spawn({program}, env, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        std::fprintf(stderr, "startup_bench: cannot start %s\n", qPrintable(program));
        return {};
    }
    const QByteArray line = readLine(fds[0], 20000);
    const double painted = nowMs();
    const double cpu = cpuMs(pid);
    close(fds[0]);
    kill(pid, SIGTERM);
    int code = waitFor(pid, 10000);
    if (code < 0) {
        kill(pid, SIGKILL);
        waitFor(pid, 3000);
    }
    if (line != "painted\n") {
        std::fprintf(stderr, "startup_bench: %s: no first paint reported\n", qPrintable(box.label));
        return {};
    }
    if (code != 0) {
        std::fprintf(stderr, "startup_bench: %s: the program ended with %d\n", qPrintable(box.label), code);
        return {};
    }
    if (lists && (lineCount(box.dataFolder() + QStringLiteral("/tasks.dat")) != kTasks
                  || lineCount(box.dataFolder() + QStringLiteral("/log.dat")) != kReports)) {
        std::fprintf(stderr, "startup_bench: %s: the lists lost lines\n", qPrintable(box.label));
        return {};
    }
    return {painted - start, cpu};
}

// One program's starts.
struct Series
{
    QString program;
    std::vector<double> emptyMs, listsMs, emptyCpu, listsCpu;
    std::vector<double> engineCpu; // engine_bench create on an empty folder, ms
    QString engine() const { return QFileInfo(program).absolutePath() + QStringLiteral("/engine_bench"); }
};

constexpr int kEngineRuns = 5;

// The CPU times, in ms, of `kEngineRuns` runs of the engine on an empty
// folder; false when a run failed (said on stderr).
bool measureEngine(Series &one, const Sandbox &box)
{
    if (!QFileInfo(one.engine()).isExecutable())
        return true;
    const QString folder = box.root + QStringLiteral("/home/leer");
    for (int i = 0; i < kEngineRuns; ++i) {
        const processruns::Timing t =
            processruns::run({one.engine(), QStringLiteral("create"), folder}, box.root, QString(), false);
        if (t.exitCode != 0) {
            std::fprintf(stderr, "startup_bench: %s create on an empty folder ended with %d\n",
                         qPrintable(one.engine()), t.exitCode);
            return false;
        }
        one.engineCpu.push_back(t.cpu * 1e3);
    }
    return true;
}

using processruns::summarize;
using processruns::Summary;

// --prepare: both data folders in `folder`, each with the shell lines that
// export its environment.
int prepareOnly(const QString &folder)
{
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const QString base = QDir(folder).absolutePath();
    const Sandbox boxes[2] = {makeSandbox(base, QStringLiteral("empty"), display),
                              makeSandbox(base, QStringLiteral("lists"), display)};
    if (!fillLists(boxes[1])) {
        std::fprintf(stderr, "startup_bench: cannot write the lists in %s\n", qPrintable(base));
        return 1;
    }
    for (const Sandbox &box : boxes) {
        QByteArray lines;
        for (const QString &entry : box.env)
            lines += "export " + entry.section(QLatin1Char('='), 0, 0).toUtf8() + "='"
                     + entry.section(QLatin1Char('='), 1).toUtf8() + "'\n";
        if (!writeFile(box.root + QStringLiteral("/env.sh"), lines)) {
            std::fprintf(stderr, "startup_bench: cannot write %s/env.sh\n", qPrintable(box.root));
            return 1;
        }
        std::printf("%s/env.sh\n", qPrintable(box.root));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int starts = 7;
    bool windowManager = true;
    int displayNumber = -1;
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/sumwright");
    QString against;
    QString prepare;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--starts") && i + 1 < args.size())
            starts = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            program = args[++i];
        else if (args[i] == QLatin1String("--against") && i + 1 < args.size())
            against = args[++i];
        else if (args[i] == QLatin1String("--display") && i + 1 < args.size())
            displayNumber = args[++i].toInt();
        else if (args[i] == QLatin1String("--no-wm"))
            windowManager = false;
        else if (args[i] == QLatin1String("--prepare") && i + 1 < args.size())
            prepare = args[++i];
        else {
            std::fprintf(stderr,
                         "usage: startup_bench [--starts N] [--program PATH] [--against PATH] [--display N] [--no-wm]\n"
                         "       startup_bench --prepare FOLDER\n");
            return 2;
        }
    }
    if (!prepare.isEmpty())
        return prepareOnly(prepare);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("startup_bench: skipped: no Xvfb installed, nothing measured\n");
        return 0;
    }
    std::vector<Series> series{Series{program, {}, {}, {}, {}, {}}};
    if (!against.isEmpty())
        series.push_back(Series{against, {}, {}, {}, {}, {}});
    for (const Series &one : series) {
        if (!QFileInfo(one.program).isExecutable()) {
            std::fprintf(stderr, "startup_bench: no program at %s\n", qPrintable(one.program));
            return 1;
        }
    }

    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/startup_bench-XXXXXX"));
    if (!base.isValid())
        return 1;

    // The X server picks a free display (or takes the one asked for) and
    // writes its number to us.
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0)
        return 1;
    const QStringList xEnv = {QStringLiteral("PATH=") + QString::fromLocal8Bit(qgetenv("PATH"))};
    QStringList xArgs = {QStringLiteral("Xvfb")};
    if (displayNumber >= 0)
        xArgs << QStringLiteral(":%1").arg(displayNumber);
    xArgs << QStringLiteral("-displayfd") << QStringLiteral("3") << QStringLiteral("-screen") << QStringLiteral("0")
          << QStringLiteral("1280x1024x24") << QStringLiteral("-nolisten") << QStringLiteral("tcp");
    const pid_t xServer = spawn(xArgs, xEnv, displayPipe[1]);
    close(displayPipe[1]);
    const QByteArray number = readLine(displayPipe[0], 10000).trimmed();
    close(displayPipe[0]);
    if (xServer < 0 || number.isEmpty()) {
        std::fprintf(stderr, "startup_bench: the X server did not start\n");
        stop(xServer);
        return 1;
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(number);

    Sandbox empty = makeSandbox(base.path(), QStringLiteral("empty"), display);
    Sandbox lists = makeSandbox(base.path(), QStringLiteral("lists"), display);
    QDir().mkpath(empty.root + QStringLiteral("/home/leer"));
    if (!fillLists(lists)) {
        std::fprintf(stderr, "startup_bench: cannot write the lists\n");
        stop(xServer);
        return 1;
    }

    pid_t wm = -1;
    if (windowManager && !QStandardPaths::findExecutable(QStringLiteral("icewm")).isEmpty()) {
        wm = spawn({QStringLiteral("icewm")}, empty.env);
        usleep(1500 * 1000); // lets it take the screen before the first start
    }

    for (const Series &one : series)
        std::printf("startup_bench: %s, window manager %s, %d starts each after one unmeasured\n",
                    qPrintable(one.program), wm > 0 ? "icewm" : "none", starts);
    int failures = 0;
    for (const Series &one : series) {
        if (startOnce(one.program, empty, false).wallMs < 0 || startOnce(one.program, lists, true).wallMs < 0)
            ++failures;
    }
    for (int round = 0; round < starts && failures == 0; ++round) {
        for (size_t k = 0; k < series.size() && failures == 0; ++k) {
            Series &one = series[round % 2 ? series.size() - 1 - k : k];
            const Start a = startOnce(one.program, empty, false);
            const Start b = startOnce(one.program, lists, true);
            if (a.wallMs < 0 || b.wallMs < 0 || !measureEngine(one, empty))
                ++failures;
            else {
                one.emptyMs.push_back(a.wallMs);
                one.listsMs.push_back(b.wallMs);
                one.emptyCpu.push_back(a.cpuMs);
                one.listsCpu.push_back(b.cpuMs);
            }
        }
    }
    stop(wm);
    stop(xServer);
    if (failures) {
        std::fprintf(stderr, "startup_bench: failed\n");
        return 1;
    }

    for (const Series &one : series) {
        const Summary e = summarize(one.emptyMs);
        const Summary l = summarize(one.listsMs);
        if (series.size() > 1)
            std::printf("%s:\n", qPrintable(one.program));
        std::printf("first paint, empty data folder:        median %6.1f ms  (low %6.1f, high %6.1f), CPU %6.1f ms\n",
                    e.median, e.low, e.high, summarize(one.emptyCpu).median);
        std::printf("first paint, %d tasks and %d reports:  median %6.1f ms  (low %6.1f, high %6.1f), CPU %6.1f ms\n",
                    kTasks, kReports, l.median, l.low, l.high, summarize(one.listsCpu).median);
        std::printf("target: at most %.0f ms with the lists: wall %.2fx, CPU %.2fx of it: %s\n", kTargetMs,
                    l.median / kTargetMs, summarize(one.listsCpu).median / kTargetMs,
                    l.median <= kTargetMs ? "within target" : "over target");
        if (one.engineCpu.empty()) {
            std::printf("engine_bench create, empty folder: not measured, no %s\n", qPrintable(one.engine()));
        } else {
            const Summary c = summarize(one.engineCpu);
            std::printf("engine_bench create, empty folder:     CPU median %6.1f ms  (low %6.1f, high %6.1f), %zu runs\n",
                        c.median, c.low, c.high, one.engineCpu.size());
        }
    }
    if (series.size() > 1)
        std::printf("CPU of the second against the first: empty %.3fx, lists %.3fx, engine_bench %.3fx\n",
                    summarize(series[1].emptyCpu).median / summarize(series[0].emptyCpu).median,
                    summarize(series[1].listsCpu).median / summarize(series[0].listsCpu).median,
                    series[0].engineCpu.empty() || series[1].engineCpu.empty()
                        ? 0.0
                        : summarize(series[1].engineCpu).median / summarize(series[0].engineCpu).median);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average during the run: %.1f (a busy machine stretches the wall times)\n", load[0]);
    return 0;
}
