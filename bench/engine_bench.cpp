// engine_bench: the hashing engine from the command line, side by side with md5sum.
//
//   engine_bench create [--threads N] [--output FILE] DIR
//        writes DIR's check file (all files, subfolders and hidden files; into
//        FILE, with a root line, when given) and prints files and seconds;
//        the links it does not follow (to a folder, to nothing, a loop) are
//        named on stdout with why ("not followed: PATH (why)"), as the
//        window's list of them has it: left out, no error.
//        Exit code 0 when every file went into the check file, 1 when a file
//        or subfolder could not be read (each named on stderr with why), 2
//        when the run could not run: DIR cannot be read (with the true
//        reason: a virtual file system such as /proc is not read), or the
//        check file cannot be written there (read-only, full; no other folder
//        is asked for), or a work file failed (the reason goes to stderr).
//        A folder without files gets no check file, and the output says so
//        (exit code 0). The header's date line is written in the program's
//        date format, as the window writes it.
//   engine_bench verify [--threads N] [--listed-only] FILE
//        verifies a check file or task file (see verify_modes.h)
//   engine_bench walk DIR
//        the folder walk of the search for new files alone: lists DIR's files
//        (subfolders and hidden files) into a file list, timed, then prints
//        them one a line and the count and seconds; names what it left out as
//        create does (a folder it could not open and a file it cannot read on
//        stderr with why, exit code 1; a link not followed on stdout). Exit
//        code 2 when DIR is not read (not a folder, a virtual file system) or
//        the walk failed, with the reason.
//   engine_bench compare [--rounds N] [--threads N] [--one-thread] DIR
//        what a user waits for: whole processes, each started on its own and
//        timed from start to exit, wall and CPU time (user + system), in
//        alternating rounds after one warm-up run of each, on a warm page cache:
//          - `engine_bench create` against `find . -type f -print0 | xargs -0 md5sum`
//          - `engine_bench verify --listed-only` against `md5sum -c` of the same
//            list, and `engine_bench verify` (with the search for new files)
//            against the same, with a plain `find . -type f` walk for scale
//          - `engine_bench walk` against that plain walk
//        prints medians with their spread (lowest - highest) and the ratios to
//        md5sum, and checks that every digest of the engine agrees with md5sum's.
//        CPU time is what wait4 reports for the process: user + system time of
//        all its threads (and of any process it waited for) from its start to
//        its exit, start-up included; a ratio is that of two medians. The load
//        average before and after is printed: on a shared machine the rounds
//        alternate so that both sides meet the same load, and only the ratios
//        of one run compare.
//        --one-thread adds the engine's runs with one thread (no worker pool).
//        md5sum is given the regular files and the links to regular files
//        (`find . -xtype f`), which are what the engine hashes; links it does
//        not follow are left out by both. Exit code 1 when a digest differs
//        or a timed run failed, 2 when the warm-up runs failed.
//        A bare loop over the listed files (`engine_bench bare`, below) runs in
//        the same rounds; the create and verify tables are printed once more
//        against it, with the wall time per file of each.
//   engine_bench limit [--rounds N] [--threads N] DIR
//        the engine against the machine's MD5 limit: in alternating rounds,
//        `engine_bench create` of DIR as a whole process (wall time, warm page
//        cache after one warm-up run) and `openssl speed -evp md5 -bytes 16384
//        -seconds 1 -multi <cores>` (the MD5 rate of all cores at once, as
//        busy as the machine is in that moment); prints both rates, each
//        round's ratio engine / limit and their median, with the load average
//        before and after (the machine may be shared: only the ratio counts).
//        openssl's rate is its hashing alone, timed inside its processes; so
//        the engine's run alone is printed beside the whole process too: the
//        seconds `engine_bench create` times around the run (the walk, the
//        digests and the written check file), without the process's start
//        (loading the libraries) and end. A folder that holds less than
//        64 MiB is too small to give a rate (the run's own start and end
//        would outweigh its hashing): said so before anything is run, exit
//        code 2. A folder create cannot read whole is refused too.
//   engine_bench bare [--threads N] [--print] LIST
//        the floor (bare_loop.h): N threads (0: as many as cores), each taking
//        the next name of LIST (NUL-terminated names, as `find -print0` writes
//        them), opening the file, reading it with read() into one buffer and
//        computing its MD5, nothing else; prints files, bytes, seconds, and
//        with --print first every digest as md5sum does ("digest  name", the
//        name escaped as below); a file that could not be read gets no digest
//        and is named on stderr with why (exit code 1)
//   engine_bench census [--rounds N] FILE
//        the pass over a check file that verify makes on the run's thread
//        before any file is hashed (its entries counted, every line read):
//        prints the entries and each round's milliseconds, then their median;
//        a file that cannot be read, or that is no check file, is refused as
//        verify refuses it (exit code 2)
//   engine_bench threads COMMAND [ARGS...]
//        runs COMMAND and prints how busy each of its threads was (share of
//        the wall time on a processor) with its context switches
//        (thread_busy.h), e.g. `engine_bench threads engine_bench create DIR`;
//        exits with COMMAND's exit code
//
// --threads N: the number of hashing threads, 0 to 256 (0, the default: as
// many as cores); --rounds N: 1 to 1000 (default 5). Any other value, or an
// option without its value, is refused with words (exit code 2).
//
// Exit codes, for every subcommand: 0 everything matched, 1 findings or files
// that could not be read (each named), 2 refused: the command, an option or
// the target was not usable, or the run could not run (the reason on stderr).
// The tool's own words are English; the reasons the program gives for a file
// it left out are its own (German by default), as the window shows them.
//
// Every name is printed as reports write it: a control byte (C0, DEL, a C1
// control, a byte 0x80..0x9F outside a UTF-8 character) as "\xHH", so that a
// name does nothing to the terminal. A name holding CR or LF cannot stand in
// a check file: create names it as left out, "(Zeilenumbruch im Namen)".

#include "app/core/checkfilereader.h"
#include "app/core/files.h"
#include "app/core/programlocale.h"
#include "app/core/programstate.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/cfiles.h"
#include "app/engine/runfiles.h"
#include "app/engine/visiblecontrols.h"
#include "app/engine/runthreads.h"
#include "app/engine/runverdict.h"
#include "app/engine/virtualfs.h"
#include "bench/bare_loop.h"
#include "bench/process_runs.h"
#include "bench/thread_busy.h"
#include "bench/verify_modes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxThreads = 256;
constexpr int kMaxRounds = 1000;

int usage()
{
    std::fprintf(
        stderr,
        "usage: engine_bench COMMAND [OPTIONS] TARGET\n"
        "  create [--threads N] [--output FILE] DIR  write DIR's check file (DIR/checksum.md5, or FILE with a root "
        "line)\n"
        "  verify [--threads N] [--listed-only] FILE  verify a check file or task file; print each finding\n"
        "  walk DIR  list DIR's files as the search for new files does; print files and seconds\n"
        "  compare [--rounds N] [--threads N] [--one-thread] DIR  time create and verify against md5sum and a bare "
        "loop\n"
        "  limit [--rounds N] [--threads N] DIR  the create rate against the MD5 rate of all cores (openssl speed)\n"
        "  bare [--threads N] [--print] LIST  open, read and MD5 each file of LIST, nothing else\n"
        "  census [--rounds N] FILE  time the count of a check file's entries made before verifying\n"
        "  threads COMMAND [ARGS...]  run COMMAND; print how busy each of its threads was\n"
        "options: --threads 0-256 (0: as many as cores), --rounds 1-1000 (default 5)\n"
        "findings: \"changed\", \"deleted\", \"new\" TAB path on stdout, \"unreadable\" TAB path (why) on stderr,\n"
        "  \"not followed\" TAB path (why) on stdout for a link left out (no error); create writes \": \" for the TAB;\n"
        "  control bytes of names as \\xHH\n"
        "LIST: file names each ended by a NUL byte, as find -print0 writes them\n"
        "exit codes: 0 all matched, 1 findings or unread files, 2 refused (the reason on stderr)\n");
    return 2;
}

// The number an option was given, when it is one within [low, high]; says
// what the option takes otherwise.
bool optionNumber(const QString &option, const QStringList &args, int low, int high, int &value)
{
    bool ok = false;
    const QString given = args.isEmpty() ? QString() : args.first();
    const int number = given.toInt(&ok);
    if (!args.isEmpty() && ok && number >= low && number <= high) {
        value = number;
        return true;
    }
    if (args.isEmpty())
        std::fprintf(stderr, "%s needs a number from %d to %d\n", qPrintable(option), low, high);
    else
        std::fprintf(stderr, "%s takes a number from %d to %d, not \"%s\"\n", qPrintable(option), low, high,
                     verifymodes::shown(given).constData());
    return false;
}

struct Options
{
    int rounds = 5;
    int threads = 0;
    bool oneThread = false;
    bool listedOnly = false;
    bool print = false;
    QString output;
    QString target;
};

// False, after saying what is wrong, for an option or a value that is not
// taken; false without a word for a missing target or a second one.
bool parse(QStringList args, Options &o, bool &said)
{
    said = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--rounds") || a == QLatin1String("--threads")) {
            const bool rounds = a == QLatin1String("--rounds");
            if (!optionNumber(a, args, rounds ? 1 : 0, rounds ? kMaxRounds : kMaxThreads,
                              rounds ? o.rounds : o.threads)) {
                said = true;
                return false;
            }
            args.removeFirst();
        } else if (a == QLatin1String("--output")) {
            if (args.isEmpty()) {
                std::fprintf(stderr, "--output needs a file\n");
                said = true;
                return false;
            }
            o.output = args.takeFirst();
        } else if (a == QLatin1String("--one-thread")) {
            o.oneThread = true;
        } else if (a == QLatin1String("--listed-only")) {
            o.listedOnly = true;
        } else if (a == QLatin1String("--print")) {
            o.print = true;
        } else if (o.target.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            o.target = a;
        } else {
            std::fprintf(stderr, "%s: %s\n", a.startsWith(QLatin1String("--")) ? "unknown option" : "a second target",
                         verifymodes::shown(a).constData());
            said = true;
            return false;
        }
    }
    return !o.target.isEmpty();
}

// A name of md5sum's output as it is on disk: a line that begins with "\\"
// has its backslash, LF and CR escaped.
QByteArray md5sumName(const QByteArray &name, bool escaped)
{
    if (!escaped)
        return name;
    QByteArray out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size()) {
            const char next = name[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += name[i];
        }
    }
    return out;
}

// Gives `take` the digest and the name of each entry of a check file, in its
// order, as the format's reader finds them; false when the file cannot be read.
template <typename Take>
bool forEachEntry(const QString &checkFile, Take take)
{
    QFile in(checkFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The engine's own file, read whole.
    checkfile::Reader reader(in, checkfile::Reader::Shape::checkFile, 0);
    QByteArrayView line;
    while (reader.next(line)) {
        const qsizetype tab = line.indexOf('\t');
        if (reader.entriesBegun() && tab >= 0)
            take(line.first(tab).toByteArray(), line.sliced(tab + 1).toByteArray());
    }
    return !reader.failed();
}

// Digests by path relative to the folder: of the engine's check file (entry
// lines), or of md5sum's output ("digest  ./path", as the bare loop prints it
// too). The paths are compared as they are printed, control bytes escaped.
QHash<QString, QString> readDigests(const QString &file, bool md5sumFormat)
{
    QHash<QString, QString> sums;
    if (!md5sumFormat) {
        forEachEntry(file, [&sums](const QByteArray &digest, const QByteArray &name) {
            sums.insert(QString::fromLatin1(runfiles::visibleControls(name)), QString::fromLatin1(digest));
        });
        return sums;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return sums;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const bool escaped = line.startsWith('\\');
        if (escaped)
            line.remove(0, 1);
        if (line.size() > 34 && line.mid(32, 2) == "  ") {
            QByteArray path = md5sumName(line.mid(34), escaped);
            if (path.startsWith("./"))
                path = path.mid(2);
            sums.insert(QString::fromLatin1(runfiles::visibleControls(path)), QString::fromLatin1(line.left(32)));
        }
    }
    return sums;
}

// Writes each entry line of the engine's check file, in its order, as
// `format` makes it of the digest and the name.
template <typename Format>
bool writeEntries(const QString &checkFile, const QString &target, Format format)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    return forEachEntry(checkFile, [&out, &format](const QByteArray &digest, const QByteArray &name) {
        out.write(format(digest, name));
    });
}

// The engine's check file as a list for md5sum -c, in the same order.
bool writeMd5sumList(const QString &checkFile, const QString &sums)
{
    return writeEntries(checkFile, sums, [](const QByteArray &digest, const QByteArray &name) -> QByteArray {
        return digest + "  " + name + "\n";
    });
}

// The command's folder, made absolute; empty, after saying so, when it is
// not a folder.
QString targetFolder(const Options &o)
{
    const QString folder = absoluteFileName(o.target);
    if (QFileInfo(folder).isDir())
        return folder;
    std::fprintf(stderr, "not a folder: %s\n", verifymodes::shown(folder).constData());
    return QString();
}

// The walk does not read a virtual file system (/proc, /sys): true, after
// saying so as the program says it of such a file (never as whatever writing
// there would fail with), for a folder on one.
bool refusedAsVirtual(const QString &folder)
{
    if (!virtualfs::FileCheck().onVirtualFileSystem(folder.endsWith(QLatin1Char('/')) ? folder
                                                                                       : folder + QLatin1Char('/')))
        return false;
    std::fprintf(stderr, "the folder cannot be read: %s: %s\n", verifymodes::shown(folder).constData(),
                 verifymodes::shown(getText(QStringLiteral("Reason.VirtualFileSystem"),
                                            QStringLiteral("virtuelles Dateisystem, sein Inhalt wird nicht gelesen")))
                     .constData());
    return true;
}

int createCommand(const Options &o)
{
    const QString folder = absoluteFileName(o.target);
    if (!isExistingFolder(folder)) {
        std::fprintf(stderr, "not a folder: %s\n", verifymodes::shown(folder).constData());
        return 2;
    }
    if (refusedAsVirtual(folder))
        return 2;
    programState().texts.initSharedTexts();
    cFileHash engine;
    engine.setWorkerCount(o.threads);
    engine.setFileHeader(programState().texts.checkFileHeader());
    if (!o.output.isEmpty())
        engine.setCustomOutput(absoluteFileName(o.output));
    QStringList leftOut;
    QObject::connect(&engine, &cFileHash::Error, [&](qint32, qint32 type) {
        if (type != cFileHash::errorFolderUnreadable)
            leftOut << engine.currentFile();
    });
    // The window would ask for another folder; on the command line nobody
    // chooses one: the question is answered No and the run ends.
    QString refusedFolder;
    QObject::connect(&engine, &cFileHash::SelectNewFolder, [&](const QString &path) {
        refusedFolder = path;
        engine.setCancel(true);
    });
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, folder, cFileType::typeFolder, QStringLiteral("*"), true, true);
    engine.setTask(task);
    QElapsedTimer timer;
    timer.start();
    QStringList failures;
    cFileHash::RunResult result;
    {
        const verifymodes::FailureRecord record(failures);
        result = engine.createFile(cFileHash::modusFolder);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (verifymodes::printFailures(failures))
        return 2;
    if (!refusedFolder.isEmpty()) {
        std::fprintf(stderr, "the folder cannot take the check file: %s: %s (no other folder is chosen on the "
                             "command line)\n",
                     verifymodes::shown(refusedFolder).constData(),
                     qPrintable(verifymodes::reasonText(engine.outputFolderError())));
        return 2;
    }
    const RunVerdict verdict = runVerdict(result);
    if (result.outcome == cFileHash::Outcome::Failed) {
        // The folder itself could not be listed.
        std::fprintf(stderr, "the folder cannot be read: %s: %s\n", verifymodes::shown(folder).constData(),
                     qPrintable(verifymodes::reasonText(verifymodes::folderReadError(folder))));
        return verdict.exitCode();
    }
    // A run that went to its end wrote its check file, or found no file to hash.
    if (!verdict.ran() || (result.output.isEmpty() && result.outcome != cFileHash::Outcome::NothingFound)) {
        std::fprintf(stderr, "the run was cancelled\n");
        return RunVerdict::exitRefused;
    }
    // Every entry left out is named once, whether or not it raised an error;
    // a link not followed is no error, as in the window.
    QStringList notFollowed;
    verifymodes::addSkipped(leftOut, notFollowed, result);
    const QHash<QString, QString> reasons = verifymodes::skippedReasons(result);
    verifymodes::printLeftOut(stdout, "not followed: ", notFollowed, reasons);
    verifymodes::printLeftOut(stderr, "unreadable: ", leftOut, reasons);
    verifymodes::printFewerThreads(result.fewerThreads);
    if (result.outcome == cFileHash::Outcome::NothingFound)
        std::printf("no file to hash: no check file was written\n");
    else
        std::printf("check file %s\n", verifymodes::shown(result.output).constData());
    std::printf("files %d  seconds %.3f\n", engine.fileCount(), seconds);
    return verdict.exitCode();
}

int walkCommand(const Options &o)
{
    const QString folder = targetFolder(o);
    if (folder.isEmpty() || refusedAsVirtual(folder))
        return 2;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no work folder can be made: %s\n", verifymodes::shown(QDir::tempPath()).constData());
        return 2;
    }
    const QString list = scratch.filePath(QStringLiteral("files.lst"));
    cFiles files;
    QElapsedTimer timer;
    timer.start();
    qint32 count = 0;
    cFileHash::RunResult result;
    try {
        count = files.addFiles(list, folder, QStringLiteral("*"), true, true, false);
    } catch (const cFilesError &error) {
        std::fprintf(stderr, "the run failed: %s\n", verifymodes::shown(error.description).constData());
        return 2;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    result.skipped = files.takeSkipped();
    // The files as the list holds them, one a line, after the walk's time.
    QFile in(list);
    if (count > 0 && !in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the run failed: the file list cannot be read: %s: %s\n",
                     verifymodes::shown(list).constData(), qPrintable(systemReason(verifymodes::fileReadError(list))));
        return 2;
    }
    for (bool first = true; in.isOpen() && !in.atEnd(); first = false) {
        const QByteArray line = runfiles::chopLineEnd(in.readLine());
        if (!first && !line.isEmpty())
            std::printf("%s\n", verifymodes::shown(cFiles::pathOfListLine(decodeFileName(line))).constData());
    }
    // What the walk left out is named with why, as create names it.
    QStringList unread;
    QStringList notFollowed;
    verifymodes::addSkipped(unread, notFollowed, result);
    const QHash<QString, QString> reasons = verifymodes::skippedReasons(result);
    verifymodes::printLeftOut(stdout, "not followed: ", notFollowed, reasons);
    verifymodes::printLeftOut(stderr, "unreadable: ", unread, reasons);
    std::printf("files %d  seconds %.3f\n", count, seconds);
    return unread.isEmpty() ? 0 : 1;
}

int bareCommand(const Options &o)
{
    bool ok = false;
    const std::vector<QByteArray> names = bareloop::readList(o.target, &ok);
    if (!ok) {
        std::fprintf(stderr, "cannot read the list: %s\n", encodeFileName(o.target).constData());
        return 2;
    }
    std::vector<std::array<unsigned char, 16>> digests;
    std::vector<int> errors;
    const bareloop::Result r =
        bareloop::run(names, o.threads > 0 ? o.threads : QThread::idealThreadCount(), digests, errors);
    if (o.print) {
        // Names as every other subcommand prints them; no digest for a file
        // that could not be read.
        static const char kHex[] = "0123456789abcdef";
        QByteArray out;
        for (size_t i = 0; i < names.size(); ++i) {
            if (errors[i] != 0)
                continue;
            for (unsigned char b : digests[i]) {
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            out += "  " + runfiles::visibleControls(names[i]) + '\n';
        }
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (errors[i] != 0)
            std::fprintf(stderr, "unreadable: %s (%s)\n", runfiles::visibleControls(names[i]).constData(),
                         qPrintable(verifymodes::reasonText(errors[i])));
    }
    std::printf("files %lld  bytes %lld  seconds %.3f\n", (long long)r.files, (long long)r.bytes, r.seconds);
    if (r.failed)
        std::fprintf(stderr, r.failed == 1 ? "%lld file could not be read\n" : "%lld files could not be read\n",
                     (long long)r.failed);
    return r.failed ? 1 : 0;
}

// The listed files of the engine's check file as NUL-terminated names
// relative to its folder, for the bare loop.
bool writeNameList(const QString &checkFile, const QString &names)
{
    return writeEntries(checkFile, names, [](const QByteArray &, const QByteArray &name) -> QByteArray {
        return name + '\0';
    });
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

int compareCommand(const Options &o)
{
    const QString folder = targetFolder(o);
    if (folder.isEmpty())
        return 2;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 2;
    const QString self = QCoreApplication::applicationFilePath();
    const QString threads = QString::number(o.threads);
    const QString checkFile = scratch.filePath(QStringLiteral("engine.md5"));
    const QString theirOutput = scratch.filePath(QStringLiteral("md5sum.txt"));
    const QString sums = scratch.filePath(QStringLiteral("list.sums"));
    const QString names = scratch.filePath(QStringLiteral("names.lst"));
    const QString bareOutput = scratch.filePath(QStringLiteral("bare.txt"));

    const QStringList engineCreate{self,    QStringLiteral("create"),   QStringLiteral("--threads"),
                                   threads, QStringLiteral("--output"), checkFile,
                                   folder};
    const QStringList engineCreate1{self,
                                    QStringLiteral("create"),
                                    QStringLiteral("--threads"),
                                    QStringLiteral("1"),
                                    QStringLiteral("--output"),
                                    checkFile,
                                    folder};
    const QStringList md5sum{QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("find . -xtype f -print0 | xargs -0 -r md5sum")};
    const QStringList engineVerifyListed{self,    QStringLiteral("verify"),        QStringLiteral("--threads"),
                                         threads, QStringLiteral("--listed-only"), checkFile};
    const QStringList engineVerifyListed1{self,
                                          QStringLiteral("verify"),
                                          QStringLiteral("--threads"),
                                          QStringLiteral("1"),
                                          QStringLiteral("--listed-only"),
                                          checkFile};
    const QStringList engineVerifyFull{self, QStringLiteral("verify"), QStringLiteral("--threads"), threads, checkFile};
    const QStringList md5sumCheck{QStringLiteral("md5sum"), QStringLiteral("-c"), QStringLiteral("--quiet"), sums};
    const QStringList walk{QStringLiteral("find"), QStringLiteral("."), QStringLiteral("-type"), QStringLiteral("f")};
    const QStringList engineWalk{self, QStringLiteral("walk"), folder};
    const QStringList bare{self, QStringLiteral("bare"), QStringLiteral("--threads"), threads, names};
    const QStringList barePrint{self,    QStringLiteral("bare"),  QStringLiteral("--threads"),
                                threads, QStringLiteral("--print"), names};

    // Warm-up: every program once, which also fills the page cache; the
    // outputs of this round are the ones whose digests are compared.
    using processruns::run;
    const QByteArray loadBefore = loadAverage();
    if (const int code = run(engineCreate, folder).exitCode; code != 0) {
        std::fprintf(stderr, "the warm-up run of engine_bench create failed (exit code %d): %s\n", code,
                     verifymodes::shown(folder).constData());
        return 2;
    }
    if (const int code = run(md5sum, folder, theirOutput).exitCode; code != 0) {
        std::fprintf(stderr, "the warm-up run of md5sum failed (exit code %d): %s\n", code,
                     verifymodes::shown(folder).constData());
        return 2;
    }
    const QHash<QString, QString> ours = readDigests(checkFile, false);
    const QHash<QString, QString> theirs = readDigests(theirOutput, true);
    qsizetype disagree = ours.size() == theirs.size() ? 0 : qAbs(ours.size() - theirs.size());
    for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
        if (theirs.value(it.key()) != it.value())
            ++disagree;
    }
    if (!writeMd5sumList(checkFile, sums) || !writeNameList(checkFile, names)) {
        std::fprintf(stderr, "the lists cannot be written: %s\n", verifymodes::shown(scratch.path()).constData());
        return 2;
    }
    // The bare loop's digests are held to md5sum's as well.
    if (run(barePrint, folder, bareOutput).exitCode != 0) {
        std::fprintf(stderr, "the bare loop's warm-up run failed\n");
        return 2;
    }
    const QHash<QString, QString> bareSums = readDigests(bareOutput, true);
    disagree += bareSums.size() == theirs.size() ? 0 : qAbs(bareSums.size() - theirs.size());
    for (auto it = bareSums.cbegin(); it != bareSums.cend(); ++it) {
        if (theirs.value(it.key()) != it.value())
            ++disagree;
    }
    run(engineVerifyListed, folder);
    run(md5sumCheck, folder);
    run(walk, folder);
    run(engineWalk, folder);

    processruns::Series sCreate{QStringLiteral("engine create")};
    processruns::Series sCreate1{QStringLiteral("engine create, one thread")};
    processruns::Series sMd5sum{QStringLiteral("find | xargs md5sum")};
    processruns::Series sVerify{QStringLiteral("engine verify, listed files")};
    processruns::Series sVerify1{QStringLiteral("engine verify, listed, one thread")};
    processruns::Series sVerifyFull{QStringLiteral("engine verify, with new-file search")};
    processruns::Series sCheck{QStringLiteral("md5sum -c")};
    processruns::Series sWalk{QStringLiteral("find . -type f (plain walk)")};
    processruns::Series sEngineWalk{QStringLiteral("engine walk (of the new-file search)")};
    processruns::Series sBare{QStringLiteral("bare loop (read + MD5)")};

    for (int r = 0; r < o.rounds; ++r) {
        // Alternating order: the engine first in even rounds, md5sum first in odd ones.
        const bool engineFirst = r % 2 == 0;
        auto engineRuns = [&] {
            sCreate.add(run(engineCreate, folder));
            if (o.oneThread)
                sCreate1.add(run(engineCreate1, folder));
            sVerify.add(run(engineVerifyListed, folder));
            if (o.oneThread)
                sVerify1.add(run(engineVerifyListed1, folder));
            sVerifyFull.add(run(engineVerifyFull, folder));
            sEngineWalk.add(run(engineWalk, folder));
        };
        auto theirRuns = [&] {
            sBare.add(run(bare, folder));
            sMd5sum.add(run(md5sum, folder));
            sCheck.add(run(md5sumCheck, folder));
            sWalk.add(run(walk, folder));
        };
        if (engineFirst) {
            engineRuns();
            theirRuns();
        } else {
            theirRuns();
            engineRuns();
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, o.rounds);
    }

    std::printf("folder %s: %lld files; %d rounds, medians (lowest - highest); %d cores\n",
                verifymodes::shown(folder).constData(),
                (long long)ours.size(), o.rounds, QThread::idealThreadCount());
    std::printf("load average before: %s; after: %s\n", loadBefore.constData(), loadAverage().constData());
    QList<const processruns::Series *> createRows{&sCreate};
    if (o.oneThread)
        createRows << &sCreate1;
    createRows << &sMd5sum;
    processruns::printTable("create", createRows, sMd5sum);
    QList<const processruns::Series *> verifyRows{&sVerify};
    if (o.oneThread)
        verifyRows << &sVerify1;
    verifyRows << &sVerifyFull << &sCheck;
    processruns::printTable("verify", verifyRows, sCheck);
    processruns::printTable("walk", {&sEngineWalk, &sWalk}, sWalk);
    // Against the floor: wall x below 1 / 0.9 and cpu x below 1.1 are the aim.
    processruns::printTable("create and verify against the bare loop", {&sCreate, &sVerify, &sBare}, sBare);
    const double fileCount = double(qMax<qsizetype>(1, ours.size()));
    std::printf("wall per file: create %.2f us, verify (listed) %.2f us, bare loop %.2f us, md5sum -c %.2f us\n",
                processruns::summarize(sCreate.wall).median / fileCount * 1e6,
                processruns::summarize(sVerify.wall).median / fileCount * 1e6,
                processruns::summarize(sBare.wall).median / fileCount * 1e6,
                processruns::summarize(sCheck.wall).median / fileCount * 1e6);
    const double searchCost =
        processruns::summarize(sVerifyFull.wall).median - processruns::summarize(sVerify.wall).median;
    const double walkTime = processruns::summarize(sWalk.wall).median;
    std::printf("new-file search: %.3f s over the listed-only verification, %.2fx a plain walk\n", searchCost,
                walkTime > 0 ? searchCost / walkTime : 0.0);
    std::printf("digests: %s (%lld of the engine, %lld of md5sum)\n", disagree ? "DIFFER" : "agree",
                (long long)ours.size(), (long long)theirs.size());
    const int failures = sCreate.failures + sCreate1.failures + sMd5sum.failures + sVerify.failures + sVerify1.failures
                         + sVerifyFull.failures + sCheck.failures + sWalk.failures + sEngineWalk.failures
                         + sBare.failures;
    return disagree || failures ? 1 : 0;
}

// The rate in bytes per second of openssl speed's result line ("md5 ... 123.45k"), 0 when none.
double opensslRate(const QString &output)
{
    QFile f(output);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    double rate = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields.first() == "md5" && fields.last().endsWith('k'))
            rate = fields.last().chopped(1).toDouble() * 1000.0;
    }
    return rate;
}

// The seconds the run itself took, as `engine_bench create` prints them
// ("files N  seconds S"); 0 when the line is missing.
double runSeconds(const QString &output)
{
    QFile f(output);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 4 && fields[0] == "files" && fields[2] == "seconds")
            return fields[3].toDouble();
    }
    return 0;
}

int limitCommand(const Options &o)
{
    const QString folder = targetFolder(o);
    if (folder.isEmpty())
        return 2;
    qint64 bytes = 0;
    qint64 files = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
        ++files;
    }
    // A rate is bytes over seconds: a folder of less than this gives none
    // worth the name, whatever the machine, as the run's own start and end
    // (its work folder, the check file, the threads) outweigh its hashing.
    // Decided by what the folder holds, never by how long a run took.
    constexpr qint64 kSmallestFolder = qint64(64) << 20;
    if (bytes < kSmallestFolder) {
        std::fprintf(stderr,
                     "the folder is too small to measure: %s: %lld %s, %lld bytes; a rate needs %lld bytes (64 "
                     "MiB) at least\n",
                     verifymodes::shown(folder).constData(), (long long)files, files == 1 ? "file" : "files",
                     (long long)bytes,
                     (long long)kSmallestFolder);
        return 2;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no work folder can be made: %s\n", verifymodes::shown(QDir::tempPath()).constData());
        return 2;
    }
    const int cores = QThread::idealThreadCount();
    const QString checkFile = scratch.filePath(QStringLiteral("engine.md5"));
    const QString opensslOut = scratch.filePath(QStringLiteral("openssl.txt"));
    const QString engineOut = scratch.filePath(QStringLiteral("engine.txt"));
    const QStringList engineCreate{QCoreApplication::applicationFilePath(),
                                   QStringLiteral("create"),
                                   QStringLiteral("--threads"),
                                   QString::number(o.threads),
                                   QStringLiteral("--output"),
                                   checkFile,
                                   folder};
    const QStringList openssl{QStringLiteral("openssl"),  QStringLiteral("speed"),  QStringLiteral("-evp"),
                              QStringLiteral("md5"),      QStringLiteral("-bytes"), QStringLiteral("16384"),
                              QStringLiteral("-seconds"), QStringLiteral("1"),      QStringLiteral("-multi"),
                              QString::number(cores)};
    using processruns::run;
    const QByteArray loadBefore = loadAverage();
    // The warm-up run: a folder create cannot read whole is no measure of it.
    if (const int code = run(engineCreate, folder, engineOut).exitCode; code != 0) {
        std::fprintf(stderr, "the warm-up run failed (exit code %d, the reason above): engine_bench create %s\n", code,
                     verifymodes::shown(folder).constData());
        return 2;
    }
    std::vector<double> engineRates;
    std::vector<double> limitRates;
    std::vector<double> ratios;
    std::vector<double> runRates;
    std::vector<double> runRatios;
    for (int r = 0; r < o.rounds; ++r) {
        double engineRate = 0;
        double limitRate = 0;
        double runRate = 0;
        auto engineRun = [&] {
            const processruns::Timing t = run(engineCreate, folder, engineOut);
            engineRate = t.exitCode == 0 && t.wall > 0 ? double(bytes) / t.wall : 0;
            const double inside = t.exitCode == 0 ? runSeconds(engineOut) : 0;
            runRate = inside > 0 ? double(bytes) / inside : 0;
        };
        auto limitRun = [&] {
            run(openssl, scratch.path(), opensslOut, false);
            limitRate = opensslRate(opensslOut);
        };
        if (r % 2 == 0) {
            engineRun();
            limitRun();
        } else {
            limitRun();
            engineRun();
        }
        if (engineRate <= 0 || runRate <= 0 || limitRate <= 0) {
            std::fprintf(stderr, "round %d failed (engine %.0f, openssl %.0f bytes/s)\n", r + 1, engineRate, limitRate);
            return 2;
        }
        engineRates.push_back(engineRate);
        runRates.push_back(runRate);
        limitRates.push_back(limitRate);
        ratios.push_back(engineRate / limitRate);
        runRatios.push_back(runRate / limitRate);
        std::fprintf(stderr, "round %d of %d: ratio %.3f, of the run alone %.3f\n", r + 1, o.rounds, ratios.back(),
                     runRatios.back());
    }
    const processruns::Summary engine = processruns::summarize(engineRates);
    const processruns::Summary limit = processruns::summarize(limitRates);
    const processruns::Summary ratio = processruns::summarize(ratios);
    const processruns::Summary runOnly = processruns::summarize(runRates);
    const processruns::Summary runRatio = processruns::summarize(runRatios);
    std::printf("folder %s: %lld files, %.1f MiB; %d rounds, medians (lowest - highest); %d cores\n",
                verifymodes::shown(folder).constData(), (long long)files, double(bytes) / 1048576.0, o.rounds, cores);
    std::printf("load average before: %s; after: %s\n", loadBefore.constData(), loadAverage().constData());
    std::printf("engine create            %8.1f MB/s (%.1f - %.1f)\n", engine.median / 1e6, engine.low / 1e6,
                engine.high / 1e6);
    std::printf("engine run alone         %8.1f MB/s (%.1f - %.1f)\n", runOnly.median / 1e6, runOnly.low / 1e6,
                runOnly.high / 1e6);
    std::printf("openssl md5 x %d cores    %8.1f MB/s (%.1f - %.1f)\n", cores, limit.median / 1e6, limit.low / 1e6,
                limit.high / 1e6);
    std::printf("engine / MD5 limit       %8.3f (%.3f - %.3f), each round's pair\n", ratio.median, ratio.low,
                ratio.high);
    std::printf("engine run / MD5 limit   %8.3f (%.3f - %.3f), each round's pair\n", runRatio.median, runRatio.low,
                runRatio.high);
    return 0;
}

} // namespace

int censusCommand(const Options &o)
{
    if (!verifymodes::givenFileReadable(o.target))
        return 2;
    // Verify counts nothing of a file that is no check file: it refuses it.
    bool checkFile = false;
    {
        QStringList failures;
        const verifymodes::FailureRecord record(failures);
        checkFile = cFiles().isGoodFile(o.target);
        if (verifymodes::printFailures(failures))
            return 2;
    }
    if (!checkFile) {
        std::fprintf(stderr, "neither a check file nor a task file: %s\n", verifymodes::shown(o.target).constData());
        return 2;
    }
    std::vector<double> ms;
    qint64 entries = 0;
    for (int round = 0; round < qMax(1, o.rounds); ++round) {
        QElapsedTimer timer;
        timer.start();
        const bool cancel = false;
        checkfile::EntryCensus census;
        try {
            if (!runfiles::givenFileCensus(o.target, cancel, census)) {
                std::fprintf(stderr, "%s: a line longer than any of a check file\n",
                             verifymodes::shown(o.target).constData());
                return 2;
            }
        } catch (const cFilesError &) {
            // The engine's own words are the window's; the tool says it in its own.
            const int error = verifymodes::fileReadError(o.target);
            std::fprintf(stderr, "cannot read the file: %s: %s\n", verifymodes::shown(o.target).constData(),
                         qPrintable(error ? verifymodes::reasonText(error) : QStringLiteral("reading failed")));
            return 2;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        entries = census.entries();
        std::printf("round %d: %.1f ms\n", round + 1, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("entries %lld  median %.1f ms\n", static_cast<long long>(entries), ms[ms.size() / 2]);
    return 0;
}

int main(int argc, char **argv)
{
    // Before any thread: a limit of the address space is shared by few arenas.
    runthreads::fitToAddressSpace();
    QCoreApplication app(argc, argv);
    // Dates (the check file's header) in the program's format, as the window
    // writes them.
    QLocale::setDefault(programLocale());
    // Paths are taken by their bytes: a name need not be valid UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << decodeFileName(argv[i]);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("threads"))
        return args.isEmpty() ? usage() : threadbusy::command(args);
    Options o;
    bool said = false;
    if (!parse(args, o, said)) {
        if (said)
            return 2;
        return usage();
    }
    if (command == QLatin1String("create"))
        return createCommand(o);
    if (command == QLatin1String("verify"))
        return verifymodes::verifyCommand(o.target, !o.listedOnly, o.threads);
    if (command == QLatin1String("walk"))
        return walkCommand(o);
    if (command == QLatin1String("compare"))
        return compareCommand(o);
    if (command == QLatin1String("limit"))
        return limitCommand(o);
    if (command == QLatin1String("bare"))
        return bareCommand(o);
    if (command == QLatin1String("census"))
        return censusCommand(o);
    std::fprintf(stderr, "unknown command: %s\n", verifymodes::shown(command).constData());
    return usage();
}
