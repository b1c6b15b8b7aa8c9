#pragma once

// The verification modes of engine_bench.
//
//   engine_bench verify FILE   verifies a check file or task file through the
//                              engine; prints "changed", "deleted" and "new"
//                              findings (kind, TAB, full path; in that order of
//                              kinds), then one summary line with the counts
//                              and the time. Exit code 0: nothing found, 1:
//                              findings or unreadable files, 2: not verified.
//
// compareVerification (part of "engine_bench compare DIR") times the engine's
// verification of DIR's check file against `md5sum -c` over the same check
// data, once with the lines in the order of the walk and once shuffled.

#include "app/engine/cfilehash.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace verifymodes {

struct Findings
{
    QStringList changed, deleted, added, errors;
    bool invalid = false;
    double seconds = 0;
};

// One verification as the verify page starts it (new and deleted files
// searched). The findings come from the Changed events of a plain check
// file, and from the event log of a task file.
inline Findings verifyOnce(cFileHash &engine, const QString &file, bool searchNew = true)
{
    Findings f;
    auto takeLog = [&](bool errorsOnly) {
        QFile log(engine.eventLogPath());
        if (!log.open(QIODevice::ReadOnly))
            return;
        while (!log.atEnd()) {
            QByteArray line = log.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            const QString path = QString::fromUtf8(line.mid(4));
            const QByteArray code = line.left(3);
            if (errorsOnly && code != "ERR")
                continue;
            if (code == "CHA")
                f.changed << path;
            else if (code == "DEL")
                f.deleted << path;
            else if (code == "NEW")
                f.added << path;
            else if (code == "ERR")
                f.errors << path;
        }
    };
    bool logTaken = false;
    const auto status = QObject::connect(&engine, &cFileHash::Status, [&](qint32 modus, qint32 value, qint16) {
        // A task run's report deletes the event log: read it first.
        if ((modus == cFileHash::modusReport && value == cFileHash::stepReportStarted)
            || (modus == cFileHash::modusVerifyTask && value == cFileHash::stepDone && !logTaken)) {
            takeLog(false);
            logTaken = true;
        }
    });
    const auto error = QObject::connect(&engine, &cFileHash::Error, [&](qint32, qint32 type) {
        if (type == cFileHash::errorInvalidFile)
            f.invalid = true;
    });
    const auto changed = QObject::connect(&engine, &cFileHash::Changed, [&](qint32 which, const QString &entry) {
        const QString path = entry.mid(entry.indexOf(QLatin1Char('\t')) + 1);
        (which == cFileHash::whichChanged ? f.changed : which == cFileHash::whichDeleted ? f.deleted : f.added) << path;
    });

    auto task = std::make_shared<cTask>();
    task->setFilename(QFileInfo(file).absoluteFilePath());
    task->saveEvents()->setNewFiles(searchNew);
    task->saveEvents()->setDeletedFiles(true);
    engine.setCustomFolder(QString());
    engine.setTask(task);
    QElapsedTimer timer;
    timer.start();
    engine.checkFile();
    f.seconds = double(timer.nsecsElapsed()) / 1e9;

    QObject::disconnect(status);
    QObject::disconnect(error);
    QObject::disconnect(changed);
    // A plain check file raises no event for unreadable files: its event log tells.
    if (engine.errors() > 0 && !logTaken)
        takeLog(true);
    return f;
}

inline int verifyCommand(const QString &file)
{
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "not a file: %s\n", qPrintable(file));
        return 2;
    }
    cFileHash engine;
    const Findings f = verifyOnce(engine, file);
    if (f.invalid) {
        std::fprintf(stderr, "neither a check file nor a task file: %s\n", qPrintable(file));
        return 2;
    }
    for (const QString &p : f.changed)
        std::printf("changed\t%s\n", qPrintable(p));
    for (const QString &p : f.deleted)
        std::printf("deleted\t%s\n", qPrintable(p));
    for (const QString &p : f.added)
        std::printf("new\t%s\n", qPrintable(p));
    for (const QString &p : f.errors)
        std::fprintf(stderr, "unreadable\t%s\n", qPrintable(p));
    std::printf("files %d  changed %d  deleted %d  new %d  errors %d  seconds %.3f\n", engine.fileCount(),
                engine.changedFiles(), engine.deletedFiles(), engine.newFiles(), engine.errors(), f.seconds);
    return f.changed.isEmpty() && f.deleted.isEmpty() && f.added.isEmpty() && f.errors.isEmpty() ? 0 : 1;
}

// `md5sum -c --quiet` over check data in its own format, run in `folder`.
inline double runMd5sumCheck(const QString &folder, const QString &sums)
{
    QElapsedTimer timer;
    timer.start();
    QProcess md5sum;
    md5sum.setWorkingDirectory(folder);
    md5sum.start(QStringLiteral("md5sum"), {QStringLiteral("-c"), QStringLiteral("--quiet"), sums});
    if (!md5sum.waitForFinished(-1) || md5sum.exitStatus() != QProcess::NormalExit || md5sum.exitCode() != 0) {
        std::fprintf(stderr, "md5sum -c failed: %s\n", md5sum.readAllStandardError().left(400).constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Times the verification of `checkFile` (DIR's own check file, relative
// paths) against md5sum -c, best of `rounds`, with the entries in the walk's
// order and shuffled. Returns 0 when every run found nothing.
inline int compareVerification(cFileHash &engine, const QString &folder, const QString &checkFile, int rounds)
{
    QFile in(checkFile);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    QList<QByteArray> header;
    QList<QByteArray> entries;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.indexOf('\t') == 32)
            entries << line;
        else if (entries.isEmpty())
            header << line;
    }
    in.close();

    QTemporaryDir scratch;
    const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    auto write = [&](const QString &name, const QList<QByteArray> &lines, bool md5sumFormat) {
        const QString path = scratch.path() + QLatin1Char('/') + name;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        if (!md5sumFormat) {
            for (const QByteArray &h : header)
                out.write(h + "\r\n");
            // Moved out of its folder, the list names the folder in a root line.
            out.write("root=\"" + root.toUtf8() + "\"\r\n\r\n");
        }
        for (const QByteArray &e : lines) {
            if (md5sumFormat)
                out.write(e.left(32) + "  " + e.mid(33) + "\n");
            else
                out.write(e + "\r\n");
        }
        return path;
    };
    QList<QByteArray> shuffled = entries;
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());

    int failed = 0;
    const struct
    {
        const char *label;
        const QList<QByteArray> &lines;
    } orders[] = {{"walk order", entries}, {"shuffled", shuffled}};
    for (const auto &order : orders) {
        const QString ours = write(QStringLiteral("list.md5"), order.lines, false);
        const QString theirs = write(QStringLiteral("list.sums"), order.lines, true);
        double bestFull = -1, bestListed = -1, bestMd5sum = -1;
        for (int r = 0; r < rounds; ++r) {
            const Findings full = verifyOnce(engine, ours, true);
            const Findings listed = verifyOnce(engine, ours, false);
            for (const Findings *f : {&full, &listed}) {
                if (f->invalid || !f->changed.isEmpty() || !f->deleted.isEmpty() || !f->errors.isEmpty())
                    ++failed;
            }
            // The new-file search finds DIR's own check file, which the list does not name.
            if (full.added.size() > 1)
                ++failed;
            const double m = runMd5sumCheck(folder, theirs);
            if (m < 0)
                ++failed;
            bestFull = bestFull < 0 ? full.seconds : std::min(bestFull, full.seconds);
            bestListed = bestListed < 0 ? listed.seconds : std::min(bestListed, listed.seconds);
            bestMd5sum = bestMd5sum < 0 ? m : std::min(bestMd5sum, m);
        }
        std::printf("verify %-10s entries %lld  engine %.3f s (with new-file search), %.3f s (listed files "
                    "only)  md5sum -c %.3f s  ratio %.3f / %.3f\n",
                    order.label, (long long)entries.size(), bestFull, bestListed, bestMd5sum, bestFull / bestMd5sum,
                    bestListed / bestMd5sum);
    }
    if (failed)
        std::printf("verification found differences or failed (%d)\n", failed);
    return failed ? 1 : 0;
}

} // namespace verifymodes
