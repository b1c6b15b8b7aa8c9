/*
 * Runs other programs for the tests and collects what they print. runProgram spawns the program
 * with its standard output and standard error joined on one pipe, reads that pipe until the child
 * closes it or the deadline passes, kills a child still writing at the deadline, and then reaps
 * it. ranAsOrdinaryUser uses runProgram to run the current test again, in this same test program,
 * as the user "nobody", and records any failure of that run in the current test.
 */
#include "childprocess.h"
#include "waits.h"

#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sw::test {

ProgramRun runProgram(const QStringList &argv, const QString &folder, int timeoutMs)
{
    ProgramRun run;
    if (argv.isEmpty())
        return run;
    // The encoded arguments are kept in `bytes` because `args` points into them, so they must live
    // until the spawn.
    std::vector<QByteArray> bytes;
    for (const QString &arg : argv)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char *> args;
    for (QByteArray &b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);

    int pipeFds[2];
    // Both ends close at exec. The dup2 copies onto 1 and 2 lose that flag, so the child keeps the
    // write end only as its output and error.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    const QByteArray dir = folder.toLocal8Bit();
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args.front(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    run.started = true;

    // Reads until the child closes its end (it ended) or the time is up.
    const QDeadlineTimer deadline(timeoutMs);
    bool ended = false;
    while (!ended) {
        const qint64 left = deadline.remainingTime();
        // A remaining time of 0 means the time is up. A negative timeoutMs makes a timer that
        // never expires, so poll waits without a bound.
        if (left == 0)
            break;
        pollfd p = {pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout (0) or a poll error ends the reading as if the time ran out, and the child is
        // then killed.
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ended = true;
        else
            run.output.append(buffer, n);
    }
    ::close(pipeFds[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    // A child that closed its output may still run: it is given what is left
    // of the time, then killed.
    int status = 0;
    // The child gets at least 1 s to be reaped, even when the deadline has passed, for example
    // after the SIGKILL above.
    const bool reaped = waitForChild(pid, &status, int(std::max<qint64>(deadline.remainingTime(), 1000)));
    // Finished means both that the output was closed and that the child was reaped in time.
    run.finished = ended && reaped;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

// Returns true whenever this process is root, whatever the run's outcome, because its failures are
// already recorded in this test.
bool ranAsOrdinaryUser()
{
    if (::geteuid() != 0)
        return false;
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    // Picks exactly this test, as in "--gtest_filter=Suite.Name".
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    // setpriv switches to nobody/nogroup and clears the extra groups. env -i empties the
    // environment except PATH, TMPDIR and the offscreen platform. The program run is this test
    // binary, found through /proc/self/exe.
    const ProgramRun run = runProgram(
        {QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
         QStringLiteral("--clear-groups"), QStringLiteral("env"), QStringLiteral("-i"), QStringLiteral("PATH=/usr/bin:/bin"),
         QStringLiteral("TMPDIR=/tmp"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
         QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), filter},
        QString(), kOrdinaryUserRunMs);
    EXPECT_TRUE(run.started) << "setpriv could not be started";
    EXPECT_TRUE(run.finished) << SW_ORDINARY_USER_RUN_HUNG;
    const QByteArray &output = run.output;
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
    // A filter that matched no test, or a skipped test, fails here even when the exit code is 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
}

} // namespace sw::test
