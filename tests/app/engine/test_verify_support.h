#pragma once

// A small world for the verification, task update and report tests: a folder
// of files, the engine with its events recorded, and runs as the main window
// starts them.

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"
#include "fakes.h"
#include "test_engine_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace verifytest {

using namespace enginetest;

const QString kHeader =
    QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n; <datetime><O>\r\n");

inline std::ostream &operator<<(std::ostream &os, const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return os << "{" << list.join(QStringLiteral(", ")).toStdString() << "}";
}

// The lines of a text file without their CR LF.
inline QStringList textLines(const QString &path)
{
    QByteArray data = readAll(path);
    if (data.endsWith("\r\n"))
        data.chop(2);
    QStringList out;
    if (data.isEmpty())
        return out;
    for (const QByteArray &line : data.split('\n'))
        out << QString::fromUtf8(line.endsWith('\r') ? line.left(line.size() - 1) : line);
    return out;
}

// The list sections of a run report: caption (without ":") -> paths. A
// section is an empty line, "caption:" and one path per line.
inline std::map<QString, QSet<QString>> reportSections(const QString &path)
{
    std::map<QString, QSet<QString>> out;
    const QStringList lines = textLines(path);
    QString current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty()) {
            current.clear();
            if (i + 1 < lines.size() && lines.at(i + 1).endsWith(QLatin1Char(':'))) {
                current = lines.at(i + 1).chopped(1);
                out[current];
                ++i;
            }
            continue;
        }
        if (!current.isEmpty())
            out[current].insert(line);
    }
    return out;
}

inline QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

class EngineWorld : public ::testing::Test, public EngineRecord
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
        root = dir.path() + QStringLiteral("/data/");
        makeTree(root);
        newEngine();
    }

    // Five files in three folders.
    static void makeTree(const QString &base)
    {
        for (const char *name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "sub/deep/e.bin"})
            writeFile(base + QLatin1String(name), content(100 + qint64(qstrlen(name)) * 37, qHash(QByteArray(name))));
    }

    void newEngine()
    {
        hash = std::make_shared<cFileHash>();
        hash->setFileHeader(kHeader);
        recordEvents(*hash, *this, false);
    }

    void clearRecords() { clearRecord(*this); }

    // The check file of the folder (all files, subfolders and hidden files),
    // written by the engine as the create page does.
    QString createCheckFile(const QString &folder, const QString &customOutput = QString(),
                            const QString &types = QStringLiteral("*"))
    {
        auto task = std::make_shared<cTask>();
        task->addElement(cTask::elementLocation, folder, cFileType::typeFolder, types, true, true);
        hash->setTask(task);
        hash->setCustomOutput(customOutput);
        const QString out = hash->HashFile(cFileHash::modusFolder);
        hash->setCustomOutput(QString());
        clearRecords();
        return out;
    }

    // A task over the folder, recording and announcing every kind.
    std::shared_ptr<cTask> folderTask(const QString &taskFile, const QString &folder)
    {
        QDir().mkpath(QFileInfo(taskFile).path());
        auto task = std::make_shared<cTask>();
        task->setFilename(taskFile);
        task->setName(QStringLiteral("Sicherung"));
        task->setDescription(QStringLiteral("Dokumente prüfen"));
        task->setCreated(QStringLiteral("01.12.26 08:00 [20261201080000]"));
        task->setChanged(QStringLiteral("01.12.26 08:00 [20261201080000]"));
        task->addElement(cTask::elementLocation, folder, cFileType::typeFolder, QStringLiteral("*"), true, true);
        return task;
    }

    QString createTaskFile(const std::shared_ptr<cTask> &task)
    {
        hash->setTask(task);
        const QString out = hash->HashFile(cFileHash::modusTask);
        clearRecords();
        return out;
    }

    // A verification as the main window starts it: a fresh task naming the
    // file, the verify page's two switches, and the folder to verify against.
    std::shared_ptr<cTask> verify(const QString &path, bool newFiles = true, bool deletedFiles = true,
                                  const QString &customFolder = QString(), const QString &logFile = QString())
    {
        clearRecords();
        auto task = std::make_shared<cTask>();
        task->setFilename(path);
        task->saveEvents()->setNewFiles(newFiles);
        task->saveEvents()->setDeletedFiles(deletedFiles);
        task->setLogFile(logFile);
        hash->setCustomFolder(customFolder);
        hash->setTask(task);
        hash->checkFile();
        return task;
    }

    // The findings of the last verification by kind ("CHA", "DEL", "NEW",
    // "ERR"), as its event log holds them.
    std::map<QString, QSet<QString>> eventLog() const
    {
        std::map<QString, QSet<QString>> out;
        for (const QString &line : textLines(hash->eventLogPath()))
            out[line.left(3)].insert(line.mid(4));
        return out;
    }

    // The full paths of a Changed event list (the text after the TAB).
    QSet<QString> changedPaths(qint32 which) const
    {
        QSet<QString> out;
        const auto it = changedEvents.find(which);
        if (it == changedEvents.end())
            return out;
        for (const QString &file : it->second)
            out.insert(file.mid(file.indexOf(QLatin1Char('\t')) + 1));
        return out;
    }

    QSet<QString> paths(std::initializer_list<const char *> relative, const QString &base) const
    {
        QSet<QString> out;
        for (const char *r : relative)
            out.insert(base + QLatin1String(r));
        return out;
    }

    // One changed, one deleted and one added file.
    void changeTree(const QString &base)
    {
        writeFile(base + QStringLiteral("a.txt"), "changed content");
        QFile::remove(base + QStringLiteral("sub/c.txt"));
        writeFile(base + QStringLiteral("sub/new.txt"), "a new file");
    }

    // Replaces a file by a named pipe: it still exists, but cannot be read.
    static void makeUnreadable(const QString &path)
    {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    bool hasStatus(int modus, int value) const
    {
        for (const Event &e : events)
            if (e.kind == 'S' && e.modus == modus && e.value == value)
                return true;
        return false;
    }

public:
    sw::test::FakeClock clock;
    QTemporaryDir dir;
    QString root;
    std::shared_ptr<cFileHash> hash;
};

// Collects the texts the engine reports for unexpected failures.
class ErrorReports
{
public:
    ErrorReports()
    {
        setEngineErrorSink([this](const QString &text) { texts << text; });
    }
    ~ErrorReports() { setEngineErrorSink(nullptr); }
    QStringList texts;
};

} // namespace verifytest
