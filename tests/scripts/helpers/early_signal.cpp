// Starts a program and sends it SIGTERM in its first moments, for
// early_end.sh:
//
//   early_signal held <delay-µs> <holder> <program> [arguments...]
//   early_signal traced <delay-µs> <program> [arguments...]
//   early_signal exec <program> [arguments...]
//   early_signal first <program> [arguments...]
//
// "held": waits (reading /proc/<pid>/status without pause) until the process
// runs <holder> (its /proc/<pid>/exe; the launcher, or the window program
// it starts) and that holds SIGTERM back (blocked, no handler yet), then
// sends it after the delay. "traced" waits for the same moment of <program>
// itself without depending on when this helper gets a processor: it starts
// the program under ptrace and lets it run from one system call to the next
// until it holds SIGTERM back (or runs something else: "late"), then lets it
// go and sends the signal after the delay; where ptrace is refused it prints
// "untraced". "exec": sends it as soon as the start has
// replaced this helper's child by the program, while the dynamic loader
// still works. Then it waits up to 80 s for the program's end and prints
// one line:
//
//   <seen> <how> <µs>
//
// <seen> is "held" when the signal was sent while the holder held it back,
// "late" when the holder had its handler, or the process ran something else
// already, before the hold was seen (or the holder never held it), "exec"
// for the second form; <how> is "exit <code>" or "signal <number>", or
// "running SigBlk <mask>" when the program had not ended 80 s after the
// signal (it is then killed; the mask shows whether the request stayed
// blocked); <µs> is the time from the start's return to the moment the hold
// was seen (-1: never seen).
//
// "first": starts the program under ptrace, lets it make its first system
// call, prints "first SigBlk <mask>", the signals it blocks once that call
// has returned, and kills it ("untraced" where ptrace is refused).
//
//   early_signal failexec <errno> <program> [arguments...]
//
// "failexec" (for launcher.sh): starts the program under ptrace and makes
// its first execve fail with <errno> (a number) without running it, as the
// kernel fails it for a reason a test cannot bring about (a want of memory,
// an error of the disk), and ends with the program's exit code (128 and the
// number of a signal that ended it). Where ptrace is refused, or on
// another machine than x86-64, it prints "untraced".
//
//   early_signal nomemory <program> [arguments...]
//
// "nomemory" (for launcher.sh) runs the program likewise, but no system call
// gives it memory once its second rt_sigprocmask has returned: in the
// launcher, the block in main (its entry point made the first), when the C
// library's start-up, which cannot do without memory, is done.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <climits>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#if defined(__x86_64__)
#include <sys/user.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The bit of SIGTERM in the masks of /proc/<pid>/status.
constexpr unsigned long long termBit = 1ull << (SIGTERM - 1);

struct Masks
{
    bool read = false;
    unsigned long long blocked = 0;
    unsigned long long caught = 0;
};

Masks readMasks(pid_t pid)
{
    Masks masks;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return masks;
    char text[8192];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return masks;
    text[got] = '\0';
    const char *blocked = std::strstr(text, "\nSigBlk:");
    const char *caught = std::strstr(text, "\nSigCgt:");
    if (!blocked || !caught)
        return masks;
    masks.blocked = std::strtoull(blocked + 8, nullptr, 16);
    masks.caught = std::strtoull(caught + 8, nullptr, 16);
    masks.read = true;
    return masks;
}

// The file the process runs; empty once it has ended.
std::string runs(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/exe", int(pid));
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

// Starts the program under ptrace, stopped at its exec; 0 where ptrace is
// refused, -1 when no process could be made.
pid_t startTraced(char **program)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(126);
        ::execve(program[0], program, environ);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSTOPPED(status) ? pid : 0;
}

// Starts the program under ptrace and runs it, one system call at a time,
// until it holds SIGTERM back while it still runs `holder`; then lets it go.
// `seen` is "held" or "late" then; the pid is 0 where ptrace is refused.
pid_t startTracedUntilHeld(char **program, const std::string &holder, std::string &seen)
{
    const pid_t pid = startTraced(program);
    if (pid <= 0) {
        seen = "untraced";
        return pid;
    }
    int status = 0;
    // An exec under trace stops as an event, not with a SIGTRAP that would
    // reach the program after the helper let it go.
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    seen = "late";
    int passOn = 0;
    for (;;) {
        const Masks masks = readMasks(pid);
        if (!masks.read || runs(pid) != holder || (masks.caught & termBit))
            break;
        if (masks.blocked & termBit) {
            seen = "held";
            break;
        }
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, passOn);
        if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
            return pid; // ended: the caller's wait reports how
        passOn = WSTOPSIG(status) == (SIGTRAP | 0x80) || WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    }
    ::ptrace(PTRACE_DETACH, pid, nullptr, passOn);
    return pid;
}

// Starts the program under ptrace, to be stopped at the entry and the
// return of its system calls; prints "untraced" when that fails (the pid is
// 0 where ptrace is refused, -1 when no process could be made).
pid_t startTracingCalls(char **program)
{
    const pid_t pid = startTraced(program);
    if (pid <= 0)
        std::printf("untraced\n");
    else
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    return pid;
}

// The mask of blocked signals right after the program's first system call
// ("first SigBlk <mask>"), then the program is killed.
int printMaskAfterFirstCall(char **program)
{
    const pid_t pid = startTracingCalls(program);
    if (pid <= 0)
        return pid == 0 ? 0 : 2;
    int status = 0;
    // The stop at the call's entry, then the one at its return.
    for (int stop = 0; stop < 2; ++stop) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, 0);
        if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
            std::printf("ended before its first system call returned\n");
            return 0;
        }
    }
    const Masks masks = readMasks(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    std::printf("first SigBlk %016llx\n", masks.blocked);
    return 0;
}

// Runs the program under ptrace to its end and makes some of its system
// calls fail: its first execve with `execError` (when not 0), and, with
// `noMemory`, every call for memory once its second rt_sigprocmask has
// returned (brk leaves the break where it is, mmap fails with ENOMEM). Returns the
// program's exit code (128 and the number of a signal that ended it).
int runWithFailingCalls(char **program, int execError, bool noMemory)
{
#if defined(__x86_64__)
    const pid_t pid = startTracingCalls(program);
    if (pid <= 0)
        return pid == 0 ? 0 : 2;
    int status = 0;
    bool atEntry = false;
    bool execFailed = false;
    int masksSet = 0;
    long long failWith = 0;
    unsigned long long askedBreak = 0;
    int passOn = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, passOn);
        if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
            break;
        passOn = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passOn = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        atEntry = !atEntry;
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (atEntry) {
            const bool failExec = execError != 0 && !execFailed && regs.orig_rax == SYS_execve;
            const bool failMmap = noMemory && masksSet >= 2 && regs.orig_rax == SYS_mmap;
            if (failExec || failMmap) {
                // No system call -1: the kernel skips it.
                regs.orig_rax = static_cast<unsigned long long>(-1);
                failWith = failExec ? execError : ENOMEM;
                execFailed = execFailed || failExec;
                ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
            } else if (noMemory && masksSet >= 2 && regs.orig_rax == SYS_brk && regs.rdi != 0) {
                // Asks for the break as it is; the caller's register gets
                // its value back at the return (the C library compares it).
                askedBreak = regs.rdi;
                regs.rdi = 0;
                ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
            }
        } else if (askedBreak != 0) {
            regs.rdi = askedBreak;
            askedBreak = 0;
            ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
        } else if (failWith != 0) {
            regs.rax = static_cast<unsigned long long>(-failWith);
            failWith = 0;
            ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
        } else if (regs.orig_rax == SYS_rt_sigprocmask) {
            ++masksSet;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 2;
#else
    (void)program;
    (void)execError;
    (void)noMemory;
    std::printf("untraced\n");
    return 0;
#endif
}

long long microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const bool held = argc >= 5 && std::strcmp(argv[1], "held") == 0;
    const bool traced = argc >= 4 && std::strcmp(argv[1], "traced") == 0;
    const bool atExec = argc >= 3 && std::strcmp(argv[1], "exec") == 0;
    if (argc >= 3 && std::strcmp(argv[1], "first") == 0)
        return printMaskAfterFirstCall(argv + 2);
    if (argc >= 4 && std::strcmp(argv[1], "failexec") == 0)
        return runWithFailingCalls(argv + 3, std::atoi(argv[2]), false);
    if (argc >= 3 && std::strcmp(argv[1], "nomemory") == 0)
        return runWithFailingCalls(argv + 2, 0, true);
    if (!held && !traced && !atExec) {
        std::fprintf(stderr, "usage: early_signal held <delay-us> <holder> <program> [args] | traced <delay-us> "
                             "<program> [args] | exec <program> [args] | first <program> [args] | failexec <errno> "
                             "<program> [args] | nomemory <program> [args]\n");
        return 2;
    }
    char holder[PATH_MAX] = "";
    if ((held || traced) && !::realpath(argv[3], holder)) {
        std::fprintf(stderr, "early_signal: no such holder %s: %s\n", argv[3], std::strerror(errno));
        return 2;
    }
    char **program = argv + (held ? 4 : traced ? 3 : 2);
    pid_t pid = 0;
    std::string seen = "exec";
    long long heldAfter = -1;
    if (traced) {
        pid = startTracedUntilHeld(program, holder, seen);
        if (pid <= 0) {
            std::printf("untraced\n");
            return pid == 0 ? 0 : 2;
        }
        if (seen == "held")
            heldAfter = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(std::atoll(argv[2])));
    } else {
        const int spawned = ::posix_spawn(&pid, program[0], nullptr, nullptr, program, environ);
        if (spawned != 0) {
            std::fprintf(stderr, "early_signal: cannot start %s: %s\n", program[0], std::strerror(spawned));
            return 2;
        }
    }
    // posix_spawn returns once the child runs the program.
    const auto started = std::chrono::steady_clock::now();
    if (held) {
        seen = "late";
        for (;;) {
            // The masks first, then the file: an exec cannot be undone, so
            // the holder ran when the masks were read.
            const Masks masks = readMasks(pid);
            if (!masks.read)
                break; // ended already
            if (runs(pid) != holder)
                break;
            if ((masks.blocked & termBit) && !(masks.caught & termBit)) {
                heldAfter = microsecondsSince(started);
                seen = "held";
                break;
            }
            if (masks.caught & termBit)
                break;
            if (microsecondsSince(started) > 60'000'000)
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::atoll(argv[2])));
    }
    ::kill(pid, SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        if (microsecondsSince(signalled) > 80'000'000) {
            const Masks masks = readMasks(pid);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            std::printf("%s running SigBlk %016llx %lld\n", seen.c_str(), masks.blocked, heldAfter);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status))
        std::printf("%s exit %d %lld\n", seen.c_str(), WEXITSTATUS(status), heldAfter);
    else
        std::printf("%s signal %d %lld\n", seen.c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0, heldAfter);
    return 0;
}
