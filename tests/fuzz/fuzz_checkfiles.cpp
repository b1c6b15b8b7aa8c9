// The same as test_checkfile_fuzz.cpp for libFuzzer, built when the compiler
// has it (SW_LIBFUZZER): each input is a check file or task file ("@ROOT@"
// standing for the folder of the tree it lists), verified by the engine in
// a folder of its own; every finding is read back by its reader and by its
// place, and a difference stops the run as a crash does.
//
//   fuzz_checkfiles [libFuzzer options] NEW_CORPUS tests/fuzz/corpus

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The tree of the corpus (as test_checkfile_fuzz.cpp makes it).
const char *const kNames[] = {
    "a.txt",     "b.txt",      "sub/c.txt",            "sub/d.txt",   "sub/deep/e.bin",
    "Übung.txt", "sp ace.txt", "c1-\xc2\x80-name.txt", "tab\tin.txt", "x",
};

struct World
{
    QString root; // ends with "/"
    QString checkFile;
    std::unique_ptr<cFileHash> hash;
};

World *g_world = nullptr;
char g_folder[] = "/tmp/sw-fuzz-XXXXXX";

// The folder goes with the process.
void removeFolder()
{
    QDir(QString::fromLocal8Bit(g_folder)).removeRecursively();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // A folder of its own for the program's data and the tree.
    if (!::mkdtemp(g_folder))
        std::abort();
    std::atexit(removeFolder);
    const QByteArray base(g_folder);
    for (const char *sub : {"/home/.local/share", "/home/.config", "/home/.cache", "/tmp", "/run"})
        QDir().mkpath(QString::fromLocal8Bit(base + sub));
    ::setenv("HOME", base + "/home", 1);
    ::setenv("XDG_DATA_HOME", base + "/home/.local/share", 1);
    ::setenv("XDG_CONFIG_HOME", base + "/home/.config", 1);
    ::setenv("XDG_CACHE_HOME", base + "/home/.cache", 1);
    ::setenv("XDG_RUNTIME_DIR", base + "/run", 1);
    ::setenv("TMPDIR", base + "/tmp", 1);
    static QCoreApplication app(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sumwright"));

    g_world = new World;
    g_world->root = QString::fromLocal8Bit(base) + QStringLiteral("/data/");
    for (const char *name : kNames) {
        if (!writeBytes(g_world->root + QString::fromUtf8(name), QByteArray(name).repeated(3) + '\n'))
            std::abort();
    }
    g_world->checkFile = g_world->root + QStringLiteral("checksum.md5");
    g_world->hash = std::make_unique<cFileHash>();
    setEngineErrorSink([](const QString &) {}); // a failure of a run is said, not shown
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bytes.replace("@ROOT@", g_world->root.toUtf8());
    if (!writeBytes(g_world->checkFile, bytes))
        std::abort();
    auto task = std::make_shared<cTask>();
    task->setFilename(g_world->checkFile);
    task->saveEvents()->setNewFiles(true);
    task->saveEvents()->setDeletedFiles(true);
    cFileHash &hash = *g_world->hash;
    hash.setTask(task);
    hash.checkFile();
    const cFileHash::RunResult &result = hash.lastResult();
    for (const cFileHash::FindingList *list : {&result.changed, &result.deleted, &result.added}) {
        qsizetype index = 0;
        for (cFileHash::FindingList::Reader reader(*list); reader.next(); ++index) {
            const cFileHash::Finding finding = list->at(index);
            if (reader.path() != finding.path || reader.digest().text() != finding.digest.text()
                || !finding.path.startsWith(QLatin1Char('/')))
                std::abort();
        }
        if (index != list->size())
            std::abort();
    }
    return 0;
}
