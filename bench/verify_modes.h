#pragma once

// The verification modes of engine_bench.
//
//   engine_bench verify FILE   verifies a check file or task file through the
//                              engine; prints "changed", "deleted" and "new"
//                              findings (kind, TAB, full path; in that order of
//                              kinds) and the links the run did not follow
//                              ("not followed", TAB, full path and why, as the
//                              window's list of them has it), then one summary
//                              line with the counts and the time. "errors" is
//                              the count the window shows as "Fehler": what
//                              could not be read, each named on stderr
//                              ("unreadable", TAB, full path and why), and
//                              the task's locations that are gone ("location
//                              not found"); a link not followed is no error.
//                              Exit code 0: nothing found, 1: findings or
//                              errors, 2: not verified: the file cannot be
//                              read (with the system's reason), is no regular
//                              file (a FIFO, a device, a socket: refused
//                              unopened, with what it is), is not a check file, is a damaged task file (with what
//                              is wrong with it), or the run could not run
//                              (the reason goes to stderr).
//   engine_bench verify --listed-only FILE   the same without the search for
//                              new files.

#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/core/language.h"
#include "app/engine/cfilehash.h"
#include "app/engine/visiblecontrols.h"
#include "app/engine/runverdict.h"
#include "app/engine/task.h"
#include "app/engine/enginefailures.h"
#include "app/engine/reasontexts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace verifymodes {

struct Findings
{
    // The findings as the run returns them (its compact lists: a run over a
    // check file of millions of entries may find every one).
    cFileHash::FindingList changed, deleted, added;
    // What could not be read or examined (the window's "Fehler"), and the
    // links the run did not follow (left out, no error).
    QStringList errors, notFollowed, missingLocations;
    QHash<QString, QString> reasons; // why each entry was left out, as printed after its path
    qint32 errorCount = 0; // as the window counts "Fehler"
    RunVerdict verdict; // what the run came to, as the window takes it
    bool invalid = false;
    QString invalidReason; // what is wrong with a damaged task file or check file
    bool taskFile = false; // the file was read as a task file
    QString givenFileKind; // what the file is when it is no regular file
    QStringList failures; // what kept the run from running (the engine's error reports)
    QString newFilesNotSearched; // why no search for new files was made although asked for
    bool fewerThreads = false; // the run worked with fewer threads than it asked for
    double seconds = 0;
};

// Collects the engine's error reports while it lives.
class FailureRecord
{
public:
    explicit FailureRecord(QStringList &into)
    {
        setEngineErrorSink([&into](const QString &text) { into << text; });
    }
    ~FailureRecord() { setEngineErrorSink({}); }
    FailureRecord(const FailureRecord &) = delete;
    FailureRecord &operator=(const FailureRecord &) = delete;
};

// A name or text as it is printed: by the bytes of the name, every control
// byte shown as "\xHH" (as reports show them), so that a name holding an
// escape sequence does nothing to the terminal it is printed to.
inline QByteArray shown(const QString &text)
{
    return runfiles::visibleControls(encodeFileName(text));
}

// Says on stderr, in the program's words, that the run worked with fewer
// threads than it asked for, when it did.
inline void printFewerThreads(bool fewer)
{
    if (fewer)
        std::fprintf(stderr, "fewer threads: %s\n", shown(fewerThreadsText()).constData());
}

// The system's reason for an error number, as the C library words it.
inline QString reasonText(int error)
{
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("unknown reason");
}

// Why the file cannot be read (0: it can): opened without waiting and its
// first bytes read, as the verification will.
inline int fileReadError(const QString &path)
{
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    char buffer[512];
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    const int error = got < 0 ? errno : 0;
    ::close(fd);
    return error;
}

// Why the folder cannot be listed (0: it can).
inline int folderReadError(const QString &path)
{
    DIR *dir = ::opendir(encodeFileName(path).constData());
    if (!dir)
        return errno;
    errno = 0;
    const int error = ::readdir(dir) == nullptr ? errno : 0;
    ::closedir(dir);
    return error;
}

// Prints the reasons a run failed; true when there were any.
inline bool printFailures(const QStringList &failures)
{
    for (QString text : failures)
        std::fprintf(stderr, "the run failed: %s\n",
                     shown(text.replace(QStringLiteral("\r\n"), QStringLiteral(" - "))).constData());
    return !failures.isEmpty();
}

// Adds to `unread` each path `result` left out unread and to `notFollowed`
// each link it did not follow, each path once.
inline void addSkipped(QStringList &unread, QStringList &notFollowed, const cFileHash::RunResult &result)
{
    for (const SkippedEntry &entry : std::as_const(result.skipped)) {
        QStringList &paths = entry.reason == SkippedEntry::LinkNotFollowed ? notFollowed : unread;
        if (!paths.contains(entry.path))
            paths << entry.path;
    }
}

// Why `result` left each entry out, as the window's lists say it after the
// path (" (why)"); none where nobody said why.
inline QHash<QString, QString> skippedReasons(const cFileHash::RunResult &result)
{
    QHash<QString, QString> reasons;
    for (const SkippedEntry &entry : std::as_const(result.skipped)) {
        if (reasons.contains(entry.path))
            continue;
        // A name that cannot stand on a line of the check file: said as the
        // task wizard says it.
        if (entry.reason == SkippedEntry::LineBreakInName)
            reasons.insert(entry.path, QStringLiteral(" (")
                                           + getText(QStringLiteral("Reason.LineBreakInName"),
                                                     QStringLiteral("Zeilenumbruch im Namen"))
                                           + QLatin1Char(')'));
        // No digest of it is true: said as the verify page says it.
        else if (entry.reason == SkippedEntry::FileChangedWhileRead)
            reasons.insert(entry.path, getText(QStringLiteral("Log.ChangedWhileRead"),
                                               QStringLiteral(" (während des Lesens verändert, nicht geprüft)")));
        else if (!entry.detail.isEmpty())
            reasons.insert(entry.path, QStringLiteral(" (") + entry.detail + QLatin1Char(')'));
    }
    return reasons;
}

// Names each entry left out on `out` after `prefix`, with why where it is
// known, as the pages name them.
inline void printLeftOut(FILE *out, const char *prefix, const QStringList &paths,
                         const QHash<QString, QString> &reasons)
{
    for (const QString &path : paths)
        std::fprintf(out, "%s%s%s\n", prefix, shown(path).constData(), shown(reasons.value(path)).constData());
}

// One verification as the verify page starts it (new and deleted files
// searched), with the findings the run returns.
inline Findings verifyOnce(cFileHash &engine, const QString &file, bool searchNew = true)
{
    Findings f;
    auto task = std::make_shared<cTask>();
    task->setFilename(absoluteFileName(file));
    task->saveEvents()->setNewFiles(searchNew);
    task->saveEvents()->setDeletedFiles(true);
    engine.setCustomFolder(QString());
    engine.setTask(task);
    QElapsedTimer timer;
    timer.start();
    cFileHash::RunResult result;
    {
        const FailureRecord record(f.failures);
        result = engine.checkFile();
    }
    f.seconds = double(timer.nsecsElapsed()) / 1e9;

    f.verdict = runVerdict(result);
    f.invalid = result.outcome == cFileHash::Outcome::InvalidFile;
    f.invalidReason = result.invalidReason;
    f.taskFile = result.modus == cFileHash::modusVerifyTask;
    f.givenFileKind = result.givenFileKind;
    f.newFilesNotSearched = result.newFilesNotSearched;
    f.fewerThreads = result.fewerThreads;
    f.missingLocations = result.missingLocations;
    f.changed = std::move(result.changed);
    f.deleted = std::move(result.deleted);
    f.added = std::move(result.added);
    f.errors = result.failed;
    // What the run left out unread (a folder, a name that cannot stand on a
    // line) is named with the errors; a link it did not follow is named
    // apart, and counts as no error, as in the window.
    addSkipped(f.errors, f.notFollowed, result);
    f.reasons = skippedReasons(result);
    f.errorCount = result.errorCount();
    return f;
}

// Whether the file given can be read as a check file; says why not on
// stderr: missing, no regular file (never opened: a FIFO is not waited on),
// or the system's reason it cannot be read.
inline bool givenFileReadable(const QString &file)
{
    if (!existsAsNoFolder(file)) {
        std::fprintf(stderr, "not a file: %s\n", shown(file).constData());
        return false;
    }
    if (const QString kind = fileKindText(otherKind(file)); !kind.isEmpty()) {
        std::fprintf(stderr, "not a regular file: %s (%s)\n", shown(file).constData(), kind.toUtf8().constData());
        return false;
    }
    if (const int error = fileReadError(file)) {
        std::fprintf(stderr, "cannot read the file: %s: %s\n", shown(file).constData(),
                     qPrintable(reasonText(error)));
        return false;
    }
    return true;
}

inline int verifyCommand(const QString &file, bool searchNew, int workers)
{
    if (!givenFileReadable(file))
        return 2;
    cFileHash engine;
    engine.setWorkerCount(workers);
    const Findings f = verifyOnce(engine, file, searchNew);
    if (f.invalid) {
        if (!f.givenFileKind.isEmpty())
            std::fprintf(stderr, "not a regular file: %s (%s)\n", shown(file).constData(),
                         f.givenFileKind.toUtf8().constData());
        else if (f.invalidReason.isEmpty())
            std::fprintf(stderr, "neither a check file nor a task file: %s\n", shown(file).constData());
        else
            std::fprintf(stderr, "a damaged %s: %s: %s\n", f.taskFile ? "task file" : "check file",
                         shown(file).constData(),
                         shown(QString(f.invalidReason).replace(QLatin1String("\r\n"), QLatin1String(" "))).constData());
        return f.verdict.exitCode();
    }
    if (printFailures(f.failures))
        return RunVerdict::exitRefused;
    const auto print = [](const char *kind, const cFileHash::FindingList &findings) {
        for (cFileHash::FindingList::Reader r(findings); r.next();)
            std::printf("%s\t%s\n", kind, shown(r.path()).constData());
    };
    print("changed", f.changed);
    print("deleted", f.deleted);
    print("new", f.added);
    if (!f.newFilesNotSearched.isEmpty())
        std::fprintf(stderr, "new files not searched (%s)\n", shown(f.newFilesNotSearched).constData());
    printFewerThreads(f.fewerThreads);
    printLeftOut(stdout, "not followed\t", f.notFollowed, f.reasons);
    printLeftOut(stderr, "unreadable\t", f.errors, f.reasons);
    for (const QString &p : f.missingLocations)
        std::fprintf(stderr, "location not found\t%s\n", shown(p).constData());
    // The errors counted are those named on stderr, counted as the window
    // counts its "Fehler": what could not be read, and the locations not found.
    std::printf("files %d  changed %d  deleted %d  new %d  errors %d  not followed %d  seconds %.3f\n",
                engine.fileCount(), engine.changedFiles(), engine.deletedFiles(), engine.newFiles(), f.errorCount,
                int(f.notFollowed.size()), f.seconds);
    return f.verdict.exitCode();
}

} // namespace verifymodes
