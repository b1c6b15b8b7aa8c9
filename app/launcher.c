/* The file the user starts: a small static program in front of the window
 * program. It has no shared libraries, so the dynamic loader does no work
 * before its first instruction; its first act holds the requests to end
 * (SIGTERM, SIGINT, SIGHUP), then it replaces itself by the window program,
 * <own folder>/../libexec/sumwright/sumwright, with the same arguments and
 * environment (on x86-64 the hold comes before the C library's start-up, at
 * the entry point below). The hold outlives the exec: a request that comes
 * while the loader maps the program's fifty libraries stays pending until
 * the program has its handlers in place, and then ends the start cleanly.
 *
 * Two variables tell the program what the launcher did:
 *   SUMWRIGHT_HELD_REQUESTS  the signals it blocked ("15,2,1"; those a
 *                            parent had blocked before are left out, and
 *                            stay blocked in the program)
 *   SUMWRIGHT_LAUNCHER       its own path, the file the user starts
 * The program takes both out of its environment before anything else runs
 * (platform/termination.h, platform/paths.h). */

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__x86_64__)
/* The launcher's entry point (linked with -e launcherEntry), before the C
 * library's start-up code, which in a static program takes a few
 * milliseconds on a loaded machine: its first instruction blocks the three
 * requests (bits 15, 2 and 1 of the kernel's mask) and keeps the mask found
 * before, then it goes on to the C library's _start with the registers the
 * kernel set (%rdx, the only one _start reads besides %rsp, is kept in %r8,
 * which the system call leaves alone). */
static const unsigned long long entryBlock __attribute__((used)) = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1))
                                                                    | (1ull << (SIGHUP - 1));
static unsigned long long entryBefore __attribute__((used));
static int entryBlocked __attribute__((used));
__asm__(".text\n"
        ".globl launcherEntry\n"
        ".type launcherEntry, @function\n"
        "launcherEntry:\n"
        "    mov %rdx, %r8\n"
        "    mov $14, %eax\n" /* rt_sigprocmask */
        "    xor %edi, %edi\n" /* SIG_BLOCK */
        "    lea entryBlock(%rip), %rsi\n"
        "    lea entryBefore(%rip), %rdx\n"
        "    mov $8, %r10d\n"
        "    syscall\n"
        "    test %rax, %rax\n"
        "    jnz 1f\n"
        "    movl $1, entryBlocked(%rip)\n"
        "1:  mov %r8, %rdx\n"
        "    jmp _start\n"
        ".size launcherEntry, . - launcherEntry\n");
#endif

static const char heldName[] = "SUMWRIGHT_HELD_REQUESTS=";
static const char launcherName[] = "SUMWRIGHT_LAUNCHER=";
static const char programBelowRoot[] = "/libexec/sumwright/sumwright";
static const char notStarted[] = "Das Programm \"%s\" konnte nicht gestartet werden: %s";

/* The reason an exec failed, in the words the program uses for the system's
 * reasons. */
static const char *execReason(int error, char *buffer, size_t size)
{
    switch (error) {
    case ENOENT:
        return "Die Datei oder das Verzeichnis ist nicht vorhanden.";
    case EACCES:
    case EPERM:
        return "Zugriff verweigert (keine Berechtigung).";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Verzeichnis.";
    case ENOEXEC:
        return "Die Datei ist kein ausführbares Programm.";
    case ELOOP:
        return "Zu viele symbolische Verknüpfungen (Schleife).";
    case ENAMETOOLONG:
        return "Der Name ist zu lang.";
    case ENOMEM:
        return "Nicht genug Arbeitsspeicher.";
    case E2BIG:
        return "Die Argumente und die Umgebung sind zu groß.";
    case ETXTBSY:
        return "Die Datei wird gerade benutzt.";
    case EIO:
        return "Ein-/Ausgabefehler des Datenträgers.";
    case EISDIR:
        return "Der Pfad ist ein Verzeichnis, keine Datei.";
    default:
        snprintf(buffer, size, "Systemfehler %d (%s).", error, strerror(error));
        return buffer;
    }
}

/* Says on standard error, in one write (no line torn by another writer),
 * "Sumwright: " and the words `format` makes of the path and the reason. */
static void say(const char *format, const char *path, const char *reason)
{
    char words[PATH_MAX + 512];
    snprintf(words, sizeof words, format, path, reason);
    char line[PATH_MAX + 600];
    const int length = snprintf(line, sizeof line, "Sumwright: %s\n", words);
    if (length > 0) {
        const size_t size = (size_t)length < sizeof line ? (size_t)length : sizeof line - 1;
        ssize_t written = write(2, line, size);
        (void)written;
    }
}

/* Appends the entry "<name><value>" to the list; false without memory. */
static int addEntry(char **environment, size_t *count, const char *name, const char *value)
{
    const size_t nameLength = strlen(name);
    const size_t valueLength = strlen(value);
    char *entry = malloc(nameLength + valueLength + 1);
    if (!entry)
        return 0;
    memcpy(entry, name, nameLength);
    memcpy(entry + nameLength, value, valueLength + 1);
    environment[(*count)++] = entry;
    return 1;
}

int main(int argc, char **argv, char **envp)
{
    (void)argc;
    static const int requests[] = {SIGTERM, SIGINT, SIGHUP};
    sigset_t block;
    sigset_t before;
    sigemptyset(&block);
    for (size_t i = 0; i < sizeof requests / sizeof requests[0]; ++i)
        sigaddset(&block, requests[i]);
    if (sigprocmask(SIG_BLOCK, &block, &before) != 0)
        sigemptyset(&before);
#if defined(__x86_64__)
    /* Blocked at the entry already: what was blocked before is what the
     * entry found. */
    if (entryBlocked) {
        sigemptyset(&before);
        for (size_t i = 0; i < sizeof requests / sizeof requests[0]; ++i) {
            if (entryBefore & (1ull << (requests[i] - 1)))
                sigaddset(&before, requests[i]);
        }
    }
#endif

    char held[16] = "";
    for (size_t i = 0; i < sizeof requests / sizeof requests[0]; ++i) {
        if (sigismember(&before, requests[i]))
            continue;
        const size_t used = strlen(held);
        snprintf(held + used, sizeof held - used, "%s%d", used ? "," : "", requests[i]);
    }

    char self[PATH_MAX];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0 || selfLength >= (ssize_t)sizeof self - 1) {
        char buffer[128];
        say("Der Ort dieses Programms ist nicht zu erfahren (%s): %s Das Programm wurde nicht gestartet.",
            "/proc/self/exe", execReason(selfLength <= 0 ? errno : ENAMETOOLONG, buffer, sizeof buffer));
        return 127;
    }
    self[selfLength] = '\0';

    /* <root>/bin/sumwright starts <root>/libexec/sumwright/sumwright. */
    char program[PATH_MAX + sizeof programBelowRoot];
    memcpy(program, self, (size_t)selfLength + 1);
    for (int up = 0; up < 2; ++up) {
        char *slash = strrchr(program, '/');
        if (slash)
            *slash = '\0';
    }
    strcat(program, programBelowRoot);

    size_t entries = 0;
    while (envp[entries])
        ++entries;
    /* The program unblocks only what the variable names: without it, the
     * requests would stay blocked for good, so no start without it. */
    char **environment = malloc((entries + 3) * sizeof *environment);
    size_t count = 0;
    if (environment) {
        for (size_t i = 0; i < entries; ++i) {
            if (strncmp(envp[i], heldName, sizeof heldName - 1) == 0
                || strncmp(envp[i], launcherName, sizeof launcherName - 1) == 0)
                continue;
            environment[count++] = envp[i];
        }
    }
    if (!environment || !addEntry(environment, &count, heldName, held)
        || !addEntry(environment, &count, launcherName, self)) {
        say(notStarted, program, execReason(ENOMEM, NULL, 0));
        return 127;
    }
    environment[count] = NULL;

    execve(program, argv, environment);
    const int error = errno;
    char buffer[128];
    say(notStarted, program, execReason(error, buffer, sizeof buffer));
    return 127;
}
