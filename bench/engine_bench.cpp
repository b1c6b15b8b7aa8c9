// engine_bench: the hashing engine from the command line, side by side with md5sum.
//
//   engine_bench create DIR    writes DIR's check file (all files, subfolders and
//                              hidden files) and prints files, bytes, seconds, MB/s
//   engine_bench compare DIR   the same, then md5sum over the same files, on a warm
//                              page cache, best of several rounds; prints both times,
//                              their ratio, and whether every digest agrees; then
//                              times the verification against md5sum -c
//   engine_bench verify FILE   verifies a check file or task file (see verify_modes.h)

#include "app/core/globals.h"
#include "app/engine/cfilehash.h"
#include "bench/verify_modes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace {

struct Entries
{
    QStringList paths; // relative to the folder
    QHash<QString, QString> sum; // path -> digest
    qint64 bytes = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: engine_bench create DIR | engine_bench compare [--rounds N] DIR | "
                         "engine_bench verify FILE\n");
    return 2;
}

// One folder run; returns the check file's path, or "" on failure.
QString createCheckFile(cFileHash &engine, const QString &folder, double *seconds)
{
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, folder, cFileType::typeFolder, QStringLiteral("*"), true, true);
    engine.setTask(task);
    QElapsedTimer timer;
    timer.start();
    const QString out = engine.HashFile(cFileHash::modusFolder);
    *seconds = double(timer.nsecsElapsed()) / 1e9;
    return out;
}

Entries readEntries(const QString &checkFile, const QString &folder)
{
    Entries e;
    QFile f(checkFile);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf('\t');
        if (tab != 32)
            continue;
        const QString path = QString::fromUtf8(line.mid(tab + 1));
        e.paths << path;
        e.sum.insert(path, QString::fromLatin1(line.left(32)));
        e.bytes += QFileInfo(root + path).size();
    }
    return e;
}

// md5sum over the files, in batches of arguments as xargs would run it.
// Returns the seconds taken; `digests` gets md5sum's answers.
double runMd5sum(const QString &folder, const QStringList &paths, QHash<QString, QString> *digests)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype i = 0;
    while (i < paths.size()) {
        QStringList batch{QStringLiteral("--")};
        qsizetype size = 0;
        while (i < paths.size() && size < 120 * 1024) {
            batch << paths[i];
            size += paths[i].size() + 1;
            ++i;
        }
        QProcess md5sum;
        md5sum.setWorkingDirectory(folder);
        md5sum.start(QStringLiteral("md5sum"), batch);
        if (!md5sum.waitForFinished(-1) || md5sum.exitCode() != 0) {
            std::fprintf(stderr, "md5sum failed: %s\n", md5sum.readAllStandardError().constData());
            return -1;
        }
        if (digests) {
            for (const QByteArray &line : md5sum.readAllStandardOutput().split('\n')) {
                if (line.size() > 34)
                    digests->insert(QString::fromUtf8(line.mid(34)), QString::fromLatin1(line.left(32)));
            }
        }
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void printRun(const char *label, const Entries &e, double seconds)
{
    std::printf("%-8s files %lld  bytes %lld  seconds %.3f  MB/s %.1f\n", label, (long long)e.paths.size(),
                (long long)e.bytes, seconds, seconds > 0 ? double(e.bytes) / 1e6 / seconds : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("verify"))
        return args.size() == 1 ? verifymodes::verifyCommand(args[0]) : usage();
    int rounds = 3;
    if (args.size() >= 3 && args[0] == QLatin1String("--rounds")) {
        rounds = qMax(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.size() != 1 || (command != QLatin1String("create") && command != QLatin1String("compare")))
        return usage();
    const QString folder = QDir(args[0]).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(folder));
        return 2;
    }

    initSharedTexts();
    cFileHash engine;
    engine.setFileHeader(checkFileHeader);
    int failed = 0;
    QObject::connect(&engine, &cFileHash::Error, [&](qint32, qint32) {
        ++failed;
        std::fprintf(stderr, "digest failed: %s\n", qPrintable(engine.currentFile()));
    });

    double seconds = 0;
    QString out = createCheckFile(engine, folder, &seconds);
    if (out.isEmpty()) {
        std::fprintf(stderr, "the run was cancelled or failed\n");
        return 1;
    }
    Entries entries = readEntries(out, folder);
    if (command == QLatin1String("create")) {
        std::printf("check file %s\n", qPrintable(out));
        printRun("engine", entries, seconds);
        return failed ? 1 : 0;
    }

    // compare: the first run above warmed the page cache; now best of `rounds`.
    double bestEngine = -1;
    double bestMd5sum = -1;
    QHash<QString, QString> theirs;
    for (int r = 0; r < rounds; ++r) {
        double s = 0;
        out = createCheckFile(engine, folder, &s);
        if (out.isEmpty())
            return 1;
        bestEngine = bestEngine < 0 ? s : qMin(bestEngine, s);
        const double m = runMd5sum(folder, entries.paths, r == 0 ? &theirs : nullptr);
        if (m < 0)
            return 1;
        bestMd5sum = bestMd5sum < 0 ? m : qMin(bestMd5sum, m);
    }
    entries = readEntries(out, folder);
    qsizetype disagree = 0;
    for (const QString &path : entries.paths) {
        if (theirs.value(path) != entries.sum.value(path))
            ++disagree;
    }
    printRun("engine", entries, bestEngine);
    printRun("md5sum", entries, bestMd5sum);
    std::printf("ratio engine/md5sum %.3f  (best of %d rounds; digests %s)\n", bestEngine / bestMd5sum, rounds,
                disagree ? "DIFFER" : "agree");
    if (disagree)
        std::printf("%lld digests differ\n", (long long)disagree);
    const int verifyFailed = verifymodes::compareVerification(engine, folder, out, rounds);
    return disagree || failed || verifyFailed ? 1 : 0;
}
