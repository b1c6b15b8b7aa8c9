// ui_bench: create and verify through the real main window, side by side with
// the engine alone on the same files, in one process.
//
//   ui_bench [--files N[,N...]] [--rounds N] [--folder DIR] [--keep DIR]
//   ui_bench --events N [--rounds N]
//
// With --events N it only measures the window's own reaction to the events a
// run raises for each file (see runEvents): N files' events raised to the
// main window and to nothing, the main thread's CPU time per file both ways.
//
// With --error-names N (default 8000; 0: none) it also makes a folder of N
// files whose names hold a line break and creates its check file, through
// the engine alone and through the create page, whose log gets an error line
// for each: the ratio shows whether that log costs time in proportion to its
// lines.
//
// For each N (default 20000,200000) it writes N files of 0-4 KiB of random
// bytes below a temporary folder (500 to a subfolder); with --keep DIR they
// are written to DIR/filesN instead, kept, and used again by the next run
// with the same --keep (a million files take minutes to write). Then it runs, in this
// order and on a warm page cache:
//   - create: the engine alone (cFileHash, as engine_bench create does), then
//     the main window's create page, started as a click on its button; the
//     two check files must agree digest for digest
//   - verify: the engine alone, then the verify page's button
//   - verify with every file changed (the check file's digests altered): the
//     engine alone, then the verify page, whose closing question ("update the
//     check file?") is answered "Nein"
// The window is shown (off screen unless QT_QPA_PLATFORM says otherwise) and
// every message box is answered by a hook, as a user's click would.
//
// With --rounds N each run is made N times (engine and windows in turn) and
// the medians are printed. Printed per run: wall seconds, the ratio windows / engine, the share of the
// run's CPU time spent on the main thread, and the peak resident memory of
// the run; for the run with findings also the resident memory while the
// question is asked and after it was answered. The program checks counts
// (files in the check file, files verified, changes found, the questions
// asked) and fails on a wrong one; it judges no time.
//
// HOME, the XDG folders and TMPDIR point into a private temporary folder for
// the length of the run (the window reads and writes its settings there); the
// generated files are removed at the end (kept with --keep).
//
// The million-file case, `ui_bench --files 1000000 --rounds 5 --error-names 0
// --keep DIR`: the target is the windows at most 1.1x the engine, create and
// verify. The main thread is the run's narrow part there (it reads the file
// list or check file, names the files to the hashing workers, writes the
// output and, through the windows, reports each file), so besides the wall
// ratio of the median round the table gives the fastest rounds' ratio
// ("best"), the CPU time ratios of the process and of the main thread, and the
// main thread's CPU time per file. On a machine shared with other work the
// wall times of the rounds spread by more than the 10 % at stake: read "best"
// and "cpu" there, and note the load average.
// Measured on 8 shared cores (load average 2.4-7.5 from other builds and
// tests), 1,000,000 files (2.0 GB) on a warm page cache, three runs of 3 to 5
// rounds each:
//   create: wall 0.96-1.20x (median round), best 0.92-1.04x, CPU 0.95-1.03x;
//           main thread 1.96-2.27 us a file through the windows, 1.69-1.82
//           through the engine alone
//   verify: wall 0.87-1.02x, best 0.96-1.00x, CPU 0.98-1.02x; main thread
//           3.39-3.65 / 3.20-3.47 us a file
// The windows' own share is the main thread's per-file reports (about 0.3-0.45
// us a file); on a quiet machine, where the main thread sets the pace, that
// share is what the wall ratio shows.

#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/engineyield.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/runview.h"
#include "bench/verify_modes.h"
#include "bench/window_bench.h"
#include "platform/ui/messageboxhook.h"

#include <tessellink/check.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

namespace {

using windowbench::child;
using windowbench::resetPeak;
using windowbench::statusMiB;

// ---- measuring --------------------------------------------------------------

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Measure
{
    double wall = 0; // seconds
    double cpu = 0; // seconds of the whole process
    double mainCpu = 0; // seconds of the main thread
    double peak = -1; // MiB
    double mainShare() const { return cpu > 0 ? mainCpu / cpu : 0; }
};

template<typename F>
Measure measure(F &&body)
{
    // Whatever the last run left to the allocator goes back first, so that
    // each run's peak starts from what the process really holds.
    malloc_trim(0);
    resetPeak();
    Measure m;
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer timer;
    timer.start();
    body();
    m.wall = double(timer.nsecsElapsed()) / 1e9;
    m.cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    m.mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
    m.peak = statusMiB("VmHWM");
    return m;
}

// ---- the data ---------------------------------------------------------------

bool writeFile(const QByteArray &path, const char *data, size_t size)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = size == 0 || write(fd, data, size) == ssize_t(size);
    return close(fd) == 0 && ok;
}

// N files of 0-4 KiB of random bytes, 500 to a subfolder; false on a failure.
bool generate(const QString &folder, int count, qint64 &bytes)
{
    std::mt19937_64 random(20261214u + unsigned(count));
    std::vector<char> buffer(4096);
    bytes = 0;
    for (int i = 0; i < count; ++i) {
        const QString sub = folder + QStringLiteral("/d%1").arg(i / 500, 4, 10, QLatin1Char('0'));
        if (i % 500 == 0 && !QDir().mkpath(sub))
            return false;
        const size_t size = size_t(random() % 4097);
        for (size_t k = 0; k < size; k += 8) {
            const quint64 word = random();
            std::memcpy(buffer.data() + k, &word, std::min<size_t>(8, size - k));
        }
        const QByteArray path = encodeFileName(sub + QStringLiteral("/f%1.bin").arg(i));
        if (!writeFile(path, buffer.data(), size))
            return false;
        bytes += qint64(size);
    }
    return true;
}

// The entry lines of a check file (digest, TAB, path), sorted.
QList<QByteArray> entryLines(const QString &checkFile)
{
    QFile f(checkFile);
    QList<QByteArray> lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.indexOf('\t') == 32)
            lines << line;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The entry lines of a check file as their count and one digest over them
// sorted: small enough to be held while the next run's memory is measured.
struct EntrySet
{
    qsizetype count = 0;
    QByteArray digest;
    bool operator==(const EntrySet &other) const = default;
};

EntrySet entrySet(const QString &checkFile)
{
    const QList<QByteArray> lines = entryLines(checkFile);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &line : lines) {
        hash.addData(line);
        hash.addData(QByteArrayView("\n"));
    }
    return {lines.size(), hash.result()};
}

// The check file with every digest altered (its first digit changed), so
// that a verification finds every file changed.
bool alterDigests(const QString &checkFile)
{
    QFile f(checkFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray all = f.readAll();
    f.close();
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        if (end - start > 33 && all.at(start + 32) == '\t')
            all[start] = all.at(start) == '0' ? '1' : '0';
        start = end + 1;
    }
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(all) == all.size();
}

// ---- the window's questions ---------------------------------------------------

// Answers every message box: OK, and "Nein" (7) to a question. It keeps the
// prompts, and the resident memory at the moment a question is asked.
class Answers : public sw::platform::MessageBoxHook
{
public:
    int answer(const QString &prompt, int buttons, const QString &title) override
    {
        prompts << title + QLatin1Char('|') + prompt;
        if ((buttons & 0x7) == 4) { // Yes / No
            rssAtQuestion = statusMiB("VmRSS");
            return 7;
        }
        return 1;
    }
    QStringList prompts;
    double rssAtQuestion = -1;
};

qint64 summaryCount(const QString &prompt, const char *label)
{
    const QRegularExpression re(QString::fromUtf8(label) + QStringLiteral(": (\\d+)"));
    const auto match = re.match(prompt);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The generated folder of `count` files below `keep` when it was written
// whole by an earlier run (its byte count in the file beside it); else the
// files are written and, when `keep` is given, marked as whole.
bool generateOrReuse(const QString &folder, const QString &keep, int count, qint64 &bytes)
{
    QFile done(folder + QStringLiteral(".done"));
    if (!keep.isEmpty() && done.open(QIODevice::ReadOnly)) {
        bytes = done.readAll().trimmed().toLongLong();
        done.close();
        if (bytes > 0 && QDir(folder).exists()) {
            std::fprintf(stderr, "using the %d files kept in %s\n", count, qPrintable(folder));
            return true;
        }
    }
    QDir(folder).removeRecursively();
    std::fprintf(stderr, "writing %d files ...\n", count);
    if (!generate(folder, count, bytes))
        return false;
    return keep.isEmpty()
           || (done.open(QIODevice::WriteOnly | QIODevice::Truncate) && done.write(QByteArray::number(bytes)) > 0);
}

// ---- the runs -----------------------------------------------------------------

// The median of the values (the upper one of an even count; 0 for none).
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Each figure's median over the rounds.
Measure median(std::vector<Measure> runs)
{
    auto mid = [&](double Measure::*field) {
        std::vector<double> values;
        for (const Measure &m : runs)
            values.push_back(m.*field);
        return median(std::move(values));
    };
    Measure m;
    m.wall = mid(&Measure::wall);
    m.peak = mid(&Measure::peak);
    // The share of the run whose wall time is the median.
    std::vector<Measure> byWall = runs;
    std::sort(byWall.begin(), byWall.end(), [](const Measure &a, const Measure &b) { return a.wall < b.wall; });
    if (!byWall.empty()) {
        m.cpu = byWall[byWall.size() / 2].cpu;
        m.mainCpu = byWall[byWall.size() / 2].mainCpu;
    }
    return m;
}

// The shortest wall time of the rounds: what a run costs when nothing else
// on the machine holds it up.
double fastest(const std::vector<Measure> &runs)
{
    double best = 0;
    for (const Measure &m : runs)
        best = best > 0 ? std::min(best, m.wall) : m.wall;
    return best;
}

struct Row
{
    const char *name;
    std::vector<Measure> windows;
    std::vector<Measure> engine;
};

int rounds = 1;
QString keepFolder; // --keep: where generated files are kept between runs

int failures = 0;

void fail(const QString &what)
{
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
    ++failures;
}


// The main window loaded and shown, its create page set to write the check
// file into the folder itself, subfolders and hidden files included.
std::unique_ptr<frmMain> shownWindow()
{
    auto window = std::make_unique<frmMain>(programState());
    window->load();
    window->show();
    QCoreApplication::processEvents();
    child<tessellink::Check>(*window, "chkSubFolders")->setValue(1);
    child<tessellink::Check>(*window, "chkHidden")->setValue(1);
    child<tessellink::Check>(*window, "chkCustomOutput")->setValue(0);
    return window;
}

// `engine` with the program's check-file header and a task over all of
// `folder`, subfolders and hidden files included.
void setFolderTask(cFileHash &engine, const QString &folder)
{
    engine.setFileHeader(programState().texts.checkFileHeader());
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, folder, cFileType::typeFolder, QStringLiteral("*"), true, true);
    engine.setTask(task);
}

// Create, verify and verify with changes for one generated folder.
void runSize(const QString &base, int count)
{
    const QString folder = (keepFolder.isEmpty() ? base : keepFolder) + QStringLiteral("/files%1").arg(count);
    qint64 bytes = 0;
    if (!generateOrReuse(folder, keepFolder, count, bytes)) {
        fail(QStringLiteral("could not write the files below %1").arg(folder));
        return;
    }
    const QString checkFile = folder + QStringLiteral("/checksum.md5");

    Answers answers;
    sw::platform::MessageBoxHook::install(&answers);
    auto window = shownWindow();
    child<tessellink::Check>(*window, "chkCustomFolder")->setValue(0);
    child<tessellink::Check>(*window, "chkNewFiles")->setValue(1);
    child<tessellink::Check>(*window, "chkDeletedFiles")->setValue(1);

    std::vector<Row> rows;

    // -- create
    Row create{"create", {}, {}};
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(checkFile);
        EntrySet engineEntries;
        create.engine.push_back(measure([&] {
            cFileHash engine;
            setFolderTask(engine, folder);
            if (engine.HashFile(cFileHash::modusFolder) != checkFile)
                fail(QStringLiteral("the engine wrote no check file"));
        }));
        engineEntries = entrySet(checkFile);
        QFile::remove(checkFile);
        create.windows.push_back(measure([&] {
            child<tessellink::XPText>(*window, "txtFolder")->setText(folder);
            answers.prompts.clear();
            emit child<tessellink::VistaButton>(*window, "cmdCreateHashfile")->Click();
        }));
        const EntrySet windowEntries = entrySet(checkFile);
        if (engineEntries.count != count)
            fail(QStringLiteral("the engine's check file lists %1 of %2 files").arg(engineEntries.count).arg(count));
        if (windowEntries != engineEntries)
            fail(QStringLiteral("the window's check file differs from the engine's (%1 entries)")
                     .arg(windowEntries.count));
        if (answers.prompts.size() != 1 || !answers.prompts.first().contains(QStringLiteral("gespeichert")))
            fail(QStringLiteral("the create page said: %1").arg(answers.prompts.join(QStringLiteral(" / "))));
        // The engine's lines are held as their count and digest only: the
        // lines themselves, held through the window's run, would be measured
        // as the window's memory (some 160 bytes a file).
    }
    rows.push_back(create);

    // -- verify, nothing changed; then every file changed
    for (const bool changed : {false, true}) {
        Row row{changed ? "verify, all changed" : "verify", {}, {}};
        if (changed && !alterDigests(checkFile)) {
            fail(QStringLiteral("could not alter %1").arg(checkFile));
            break;
        }
        for (int round = 0; round < rounds; ++round) {
            qint64 engineFiles = 0, engineChanged = -1;
            row.engine.push_back(measure([&] {
                cFileHash engine;
                const verifymodes::Findings f = verifymodes::verifyOnce(engine, checkFile);
                engineFiles = engine.fileCount();
                engineChanged = f.changed.size();
            }));
            answers.prompts.clear();
            answers.rssAtQuestion = -1;
            const double rssBefore = (malloc_trim(0), statusMiB("VmRSS"));
            row.windows.push_back(measure([&] {
                child<tessellink::XPText>(*window, "txtFile")->setText(checkFile);
                emit child<tessellink::VistaButton>(*window, "cmdCheckHashfile")->Click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }));
            const double rssAfter = (malloc_trim(0), statusMiB("VmRSS"));
            const qint64 expectChanged = changed ? count : 0;
            if (engineFiles != count || engineChanged != expectChanged)
                fail(QStringLiteral("the engine verified %1 files and found %2 changed")
                         .arg(engineFiles)
                         .arg(engineChanged));
            const QString prompt = answers.prompts.value(0);
            if (answers.prompts.size() != 1 || summaryCount(prompt, "Untersuchte Dateien") != count
                || summaryCount(prompt, "Geänderte Dateien") != expectChanged
                || summaryCount(prompt, "Gelöschte Dateien") != 0 || summaryCount(prompt, "Neue Dateien") != 0
                || (changed != (answers.rssAtQuestion >= 0)))
                fail(QStringLiteral("the verify page said: %1").arg(answers.prompts.join(QStringLiteral(" / "))));
            if (changed && round == rounds - 1)
                std::printf("  all changed, through the windows: resident %.0f MiB before the run, %.0f MiB while the "
                            "question is asked, %.0f MiB after \"Nein\"\n",
                            rssBefore, answers.rssAtQuestion, rssAfter);
        }
        rows.push_back(row);
    }

    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sw::platform::MessageBoxHook::install(nullptr);

    std::printf("%d files, %.1f MiB; %d cores\n", count, double(bytes) / 1048576.0, QThread::idealThreadCount());
    std::printf("  %-22s %9s %9s %7s %7s %7s %7s %14s %14s %13s\n", "", "windows", "engine", "ratio", "best", "cpu",
                "main", "main thread", "peak MiB", "main us/file");
    for (const Row &row : rows) {
        const struct
        {
            const char *name;
            Measure windows, engine;
        } r{row.name, median(row.windows), median(row.engine)};
        const double bestEngine = fastest(row.engine);
        std::printf("  %-22s %8.3fs %8.3fs %6.2fx %6.2fx %6.2fx %6.2fx %5.0f%% / %3.0f%% %6.0f / %5.0f %5.2f / %5.2f\n",
                    r.name, r.windows.wall, r.engine.wall, r.engine.wall > 0 ? r.windows.wall / r.engine.wall : 0.0,
                    bestEngine > 0 ? fastest(row.windows) / bestEngine : 0.0,
                    r.engine.cpu > 0 ? r.windows.cpu / r.engine.cpu : 0.0,
                    r.engine.mainCpu > 0 ? r.windows.mainCpu / r.engine.mainCpu : 0.0, 100 * r.windows.mainShare(),
                    100 * r.engine.mainShare(), r.windows.peak, r.engine.peak, 1e6 * r.windows.mainCpu / count,
                    1e6 * r.engine.mainCpu / count);
    }
    std::printf("  (ratio: wall time, windows / engine; best: the fastest round's wall time, windows / engine;\n"
                "   cpu: the process's CPU time, windows / engine; main: the main thread's CPU time, windows / engine;\n"
                "   main thread: its share of the process's CPU time during the run, windows / engine;\n"
                "   peak: resident memory during the run, windows / engine;\n"
                "   main us/file: the main thread's CPU time per file, windows / engine%s)\n",
                rounds > 1 ? qPrintable(QStringLiteral("; medians of %1 rounds").arg(rounds)) : "");
    if (count >= 1000000)
        std::printf("  (target at %d files: windows at most 1.1x the engine, create and verify)\n", count);
    std::fflush(stdout);
    if (keepFolder.isEmpty())
        QDir(folder).removeRecursively();
    else
        QFile::remove(checkFile);
}

// N files whose names hold a line break: no check file can name them, so
// every one is an error line in the create page's log. The engine alone and
// the create page run over them; the log must name each once, in time that
// grows with their number as the engine's does.
void runErrorNames(const QString &base, int count)
{
    const QString folder = base + QStringLiteral("/errors%1").arg(count);
    QDir().mkpath(folder);
    const QByteArray bytes = encodeFileName(folder);
    if (!writeFile(bytes + "/plain.txt", "x", 1)) {
        fail(QStringLiteral("could not write below %1").arg(folder));
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (!writeFile(bytes + "/name " + QByteArray::number(i) + "\nwith a line break", "x", 1)) {
            fail(QStringLiteral("could not write below %1").arg(folder));
            return;
        }
    }
    const QString checkFile = folder + QStringLiteral("/checksum.md5");

    Answers answers;
    sw::platform::MessageBoxHook::install(&answers);
    auto window = shownWindow();

    std::vector<Measure> engineRuns, windowRuns;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(checkFile);
        qsizetype engineLeftOut = -1;
        engineRuns.push_back(measure([&] {
            cFileHash engine;
            setFolderTask(engine, folder);
            engineLeftOut = engine.createFile(cFileHash::modusFolder).skipped.size();
        }));
        QFile::remove(checkFile);
        answers.prompts.clear();
        windowRuns.push_back(measure([&] {
            child<tessellink::XPText>(*window, "txtFolder")->setText(folder);
            emit child<tessellink::VistaButton>(*window, "cmdCreateHashfile")->Click();
        }));
        if (engineLeftOut != count)
            fail(QStringLiteral("the engine left out %1 of %2 names").arg(engineLeftOut).arg(count));
        const QString log = child<tessellink::XPText>(*window, "txtCreateHashfile")->Text();
        const qsizetype named = log.count(QStringLiteral("enthält einen Zeilenumbruch"));
        if (named != count)
            fail(QStringLiteral("the create page's log names %1 of %2 names").arg(named).arg(count));
        if (entryLines(checkFile).size() != 1)
            fail(QStringLiteral("the window's check file does not hold the one plain file"));
    }
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sw::platform::MessageBoxHook::install(nullptr);

    const Measure w = median(windowRuns);
    const Measure e = median(engineRuns);
    std::printf("%d names with a line break (each an error line of the create page)\n", count);
    std::printf("  %-22s %8.3fs %8.3fs %6.2fx   (target: within 2x)\n", "create, error lines", w.wall, e.wall,
                e.wall > 0 ? w.wall / e.wall : 0.0);
    std::fflush(stdout);
    QDir(folder).removeRecursively();
}

// The window's own share of a run, apart from the engine: the events a run
// raises for each file of a verification (the file's first and last share
// read, its end told twice, then the file's step) raised `count` times
// through an engine the main window watches, against the same events of an
// engine nothing listens to. The progress window is shown as in a
// run and the event loop runs every 20 ms, as the engine lets it. Printed:
// the main thread's CPU time per file, both ways and their difference.
void runEvents(int count)
{
    Answers answers;
    sw::platform::MessageBoxHook::install(&answers);
    auto window = shownWindow();
    const QString folder = QDir::tempPath();
    const auto raise = [&](cFileHash &engine, bool connected) {
        if (connected && !window->runs().prepare(RunRequest::from(RunRequest::Origin::page, folder))) {
            fail(QStringLiteral("the window did not take the run"));
            return 0.0;
        }
        const cFileHash::Modus modus = cFileHash::modusVerifyCheckFile;
        // Each event as the engine raises it: to its watcher, then its signal.
        cFileHash::Watcher *watcher = engine.watcher();
        const auto status = [&](cFileHash::Step step, qint16 percent, const cFileHash::Progress &progress) {
            if (watcher)
                watcher->runStatus(modus, step, percent, progress);
            emit engine.Status(modus, step, percent, progress);
        };
        const auto fileStatus = [&](qint16 percent) {
            if (watcher)
                watcher->runFileStatus(modus, percent);
            emit engine.FileStatus(modus, percent);
        };
        cFileHash::Progress progress;
        progress.fileCount = count;
        status(cFileHash::stepHashing, 5, progress);
        // Names as a run gives them: each file's own text.
        const QString stem = folder + QStringLiteral("/d0000/f%1.bin");
        const double cpu0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < count; ++i) {
            progress.processed = i + 1;
            progress.file = stem.arg(i);
            const qint16 percent = qint16(5 + qint64(i) * 95 / count);
            status(cFileHash::stepFileProgress, percent, progress);
            fileStatus(0);
            fileStatus(100);
            fileStatus(100);
            engineYield();
        }
        const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        if (connected) {
            window->runView().closeStatusForm();
            window->runs().dropPrepared();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return cpu;
    };
    std::vector<double> alone, windows;
    for (int round = 0; round < rounds; ++round) {
        cFileHash unconnected;
        alone.push_back(raise(unconnected, false));
        windows.push_back(raise(*window->Hash(), true));
    }
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sw::platform::MessageBoxHook::install(nullptr);
    const double a = 1e9 * median(alone) / count;
    const double w = 1e9 * median(windows) / count;
    std::printf("the events of %d files (4 a file), main thread CPU per file: %.0f ns to the windows, %.0f ns to "
                "nothing, %.0f ns the windows' own%s\n",
                count, w, a, w - a,
                rounds > 1 ? qPrintable(QStringLiteral(" (medians of %1 rounds)").arg(rounds)) : "");
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr, "usage: ui_bench [--files N[,N...]] [--error-names N] [--events N] [--rounds N] [--folder DIR] "
                         "[--keep DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QList<int> sizes{20000, 200000};
    int errorNames = 8000;
    int events = 0;
    QString parent = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--files" && i + 1 < argc) {
            sizes.clear();
            for (const QByteArray &n : QByteArray(argv[++i]).split(',')) {
                if (n.toInt() <= 0)
                    return usage();
                sizes << n.toInt();
            }
        } else if (a == "--error-names" && i + 1 < argc) {
            errorNames = QByteArray(argv[++i]).toInt();
            if (errorNames < 0)
                return usage();
        } else if (a == "--events" && i + 1 < argc) {
            events = QByteArray(argv[++i]).toInt();
            if (events <= 0)
                return usage();
            sizes.clear();
            errorNames = 0;
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = QByteArray(argv[++i]).toInt();
            if (rounds <= 0)
                return usage();
        } else if (a == "--folder" && i + 1 < argc) {
            parent = decodeFileName(argv[++i]);
        } else if (a == "--keep" && i + 1 < argc) {
            keepFolder = QDir(decodeFileName(argv[++i])).absolutePath();
            if (!QDir().mkpath(keepFolder))
                return usage();
        } else {
            return usage();
        }
    }

    // A private home for the window's settings and lists, the work files and
    // the generated files.
    QTemporaryDir sandbox(parent + QStringLiteral("/ui_bench-XXXXXX"));
    const QString root = windowbench::enterSandbox(sandbox, parent);
    if (root.isEmpty())
        return 2;

    QApplication app(argc, argv);
    if (!windowbench::setUpProgram())
        return 2;
    std::printf("peak memory per run: %s\n",
                resetPeak() ? "measured" : "not resettable here (the process's peak so far is shown)");
    if (events > 0)
        runEvents(events);
    for (const int n : sizes)
        runSize(root + QStringLiteral("/data"), n);
    if (errorNames > 0)
        runErrorNames(root + QStringLiteral("/data"), errorNames);
    if (failures)
        std::printf("%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
