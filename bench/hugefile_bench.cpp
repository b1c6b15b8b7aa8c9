// hugefile_bench: a very large file given to the verify page of the real main
// window: what the run costs in memory and how long the window goes without
// serving its events.
//
//   hugefile_bench [--entries N] [--zeros-gib G] [--rounds N] [--folder DIR]
//
// Cases, each started as a click on the verify page's button:
//   - "entries, deleted on": a check file of N entries (default 10,000,000)
//     whose names do not exist, verified with the page's defaults (new and
//     deleted files searched): every entry is found deleted, and the closing
//     question is answered "Nein"
//   - "entries, deleted off": the same file with "deleted files" off: every
//     entry is read and judged, nothing is found
//   - "zeros": a file of G GiB of zeros (default 2; sparse, so it takes no
//     room on the disk), refused as no check file
//   - "header, zeros": the same with a check file's header first
// Printed per case (the median of the rounds): wall seconds from the click
// to the end of the run, the peak resident memory of the run (VmHWM after a
// reset of the peak) beside the memory held before it and kept after it
// (the page's log cleared; the copy button's findings are kept), the size of the
// file, the window's longest stall (the largest gap between two ticks of a
// 2 ms timer on the window's thread while the run goes on) and what the
// window said (the first words of each message box). At the end: what the
// entries found deleted take as the engine's compact finding list, which
// the memory kept after a run with "deleted on" is to be near.
//
// HOME, the XDG folders and TMPDIR point into a private temporary folder
// below DIR (default: the temp folder) for the length of the run.

#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/mainpage.h"
#include "bench/window_bench.h"
#include "platform/ui/messageboxhook.h"

#include <tessellink/check.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using windowbench::child;
using windowbench::resetPeak;
using windowbench::statusMiB;

// Answers every message box: OK, and "Nein" to a question; keeps the first
// words of each.
class Answers : public sw::platform::MessageBoxHook
{
public:
    int answer(const QString &prompt, int buttons, const QString &) override
    {
        QString shown = prompt.left(90);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        said << shown;
        return (buttons & 0x7) == 4 ? 7 : 1;
    }
    QStringList said;
};

struct Measure
{
    double wall = 0; // seconds
    double before = 0; // MiB resident before the run
    double peak = 0; // MiB
    double stall = 0; // ms
    double kept = 0; // MiB resident after the run, its log cleared
    QStringList said;
};


// One verification of `file` from the verify page's button.
Measure verifyOnce(frmMain &window, Answers &answers, const QString &file, bool deleted)
{
    child<tessellink::Check>(window, "chkNewFiles")->setValue(1);
    child<tessellink::Check>(window, "chkDeletedFiles")->setValue(deleted ? 1 : 0);
    child<tessellink::Check>(window, "chkCustomFolder")->setValue(0);
    child<tessellink::XPText>(window, "txtFile")->setText(file);
    answers.said.clear();
    QCoreApplication::processEvents();
    malloc_trim(0);
    resetPeak();

    Measure m;
    m.before = statusMiB("VmRSS");
    // The window's thread serves a tick every 2 ms when it is free to.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    emit child<tessellink::VistaButton>(window, "cmdCheckHashfile")->Click();
    longest = std::max(longest, sinceTick.nsecsElapsed());
    ticker.stop();
    m.wall = double(wall.nsecsElapsed()) / 1e9;
    m.peak = statusMiB("VmHWM");
    m.stall = double(longest) / 1e6;
    m.said = answers.said;
    // The page's log and result of this run go before the next one's.
    child<tessellink::XPText>(window, "txtCheckHashfile")->setText(QString());
    QCoreApplication::processEvents();
    malloc_trim(0);
    m.kept = statusMiB("VmRSS");
    return m;
}

// Entry `i` of the check file the bench makes, into `line` (with its line
// end): the digest varies a little from entry to entry; no name exists.
// Returns the line's length; the digest is its first 32 characters, the path
// follows the TAB.
int entryLine(char (&line)[96], qint64 i)
{
    return std::snprintf(line, sizeof line, "%08llx0123456789abcdef01234567\td%05lld/file%08lld.bin\r\n",
                         static_cast<unsigned long long>(i), static_cast<long long>(i / 1000),
                         static_cast<long long>(i));
}

bool writeEntries(const QString &path, qint64 count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block = "; MD5 checksums\r\n; made for hugefile_bench\r\n\r\n";
    char line[96];
    for (qint64 i = 0; i < count; ++i) {
        block.append(line, entryLine(line, i));
        if (block.size() >= (1 << 20)) {
            if (f.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return f.write(block) == block.size();
}

// The entries' paths as a run finds them below `folder`, with their digests,
// in the engine's compact finding list: the resident memory it takes, in MiB.
double compactFindingsMiB(const QString &folder, qint64 count)
{
    malloc_trim(0);
    const double before = statusMiB("VmRSS");
    cFileHash::FindingList list;
    char line[96];
    for (qint64 i = 0; i < count; ++i) {
        const int n = entryLine(line, i); // the digest, a TAB, the path, CR LF
        list.append(folder + QLatin1Char('/') + QLatin1String(line + 33, n - 35), QString(QLatin1String(line, 32)));
    }
    return statusMiB("VmRSS") - before;
}

bool sparseFile(const QString &path, const QByteArray &head, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int usage()
{
    std::fprintf(stderr, "usage: hugefile_bench [--entries N] [--zeros-gib G] [--rounds N] [--folder DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    qint64 entries = 10000000;
    qint64 zerosGiB = 2;
    int rounds = 1;
    QString parent = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--entries" && i + 1 < argc)
            entries = QByteArray(argv[++i]).toLongLong();
        else if (a == "--zeros-gib" && i + 1 < argc)
            zerosGiB = QByteArray(argv[++i]).toLongLong();
        else if (a == "--rounds" && i + 1 < argc)
            rounds = QByteArray(argv[++i]).toInt();
        else if (a == "--folder" && i + 1 < argc)
            parent = decodeFileName(argv[++i]);
        else
            return usage();
    }
    if (entries < 0 || zerosGiB < 0 || rounds <= 0)
        return usage();

    QTemporaryDir sandbox(parent + QStringLiteral("/hugefile_bench-XXXXXX"));
    const QString root = windowbench::enterSandbox(sandbox, parent);
    if (root.isEmpty())
        return 2;

    QApplication app(argc, argv);
    if (!windowbench::setUpProgram())
        return 2;
    if (!resetPeak())
        std::printf("the peak memory cannot be reset here: the process's peak so far is shown\n");

    struct Case
    {
        const char *name;
        QString file;
        bool deleted;
    };
    std::vector<Case> cases;
    const QString data = root + QStringLiteral("/data");
    if (entries > 0) {
        const QString list = data + QStringLiteral("/entries.md5");
        std::fprintf(stderr, "writing %lld entries ...\n", static_cast<long long>(entries));
        if (!writeEntries(list, entries)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(list));
            return 2;
        }
        cases.push_back({"entries, deleted on", list, true});
        cases.push_back({"entries, deleted off", list, false});
    }
    if (zerosGiB > 0) {
        const QString zeros = data + QStringLiteral("/zeros.md5");
        const QString header = data + QStringLiteral("/header-zeros.md5");
        if (!sparseFile(zeros, QByteArray(), zerosGiB << 30)
            || !sparseFile(header, "; MD5 checksums\r\n; made for hugefile_bench\r\n\r\n", zerosGiB << 30)) {
            std::fprintf(stderr, "cannot write the files of zeros\n");
            return 2;
        }
        cases.push_back({"zeros", zeros, true});
        cases.push_back({"header, zeros", header, true});
    }

    Answers answers;
    sw::platform::MessageBoxHook::install(&answers);
    auto window = std::make_unique<frmMain>(programState());
    window->load();
    window->show();
    QCoreApplication::processEvents();

    std::printf("%-22s %9s %9s %9s %9s %9s %10s  %s\n", "case", "file MiB", "wall s", "held MiB", "peak MiB",
                "kept MiB", "stall ms", "said");
    for (const Case &c : cases) {
        std::vector<double> wall, before, peak, kept, stall;
        QStringList said;
        for (int round = 0; round < rounds; ++round) {
            const Measure m = verifyOnce(*window, answers, c.file, c.deleted);
            wall.push_back(m.wall);
            before.push_back(m.before);
            peak.push_back(m.peak);
            kept.push_back(m.kept);
            stall.push_back(m.stall);
            said = m.said;
        }
        std::printf("%-22s %9.0f %9.2f %9.0f %9.0f %9.0f %10.1f  %s\n", c.name,
                    double(QFileInfo(c.file).size()) / (1 << 20), median(wall), median(before), median(peak),
                    median(kept), median(stall), qPrintable(said.join(QStringLiteral(" | "))));
        std::fflush(stdout);
    }
    window.reset();
    if (entries > 0)
        std::printf("(the %lld entries found deleted, as the run's compact finding list: %.0f MiB)\n",
                    static_cast<long long>(entries), compactFindingsMiB(data, entries));
    return 0;
}
