// Check files and task files as a damaged disk, a cut copy or a careless edit
// leave them, verified by the engine as the window verifies them: every seed
// of the corpus as it stands and mutations of the seeds made from a fixed
// seed (bytes flipped, dropped and added, lines cut, doubled and dropped,
// digests shortened, names emptied). Built with the address and the
// undefined-behaviour sanitizers, a fault in any reader of such a file ends
// the run there; every finding of every list is read back in full, by its
// reader and by its place.
//
// SW_FUZZ_RUNS sets the number of mutations (a few hundred by default, so
// that the suite stays quick; a long sweep is run as several of some
// thousand each, as a test ends after three minutes), SW_FUZZ_SEED the first
// seed, SW_FUZZ_KEEP a folder where each file is kept before its run (the
// last one there is the one a crash happened on).

#include "environment.h"
#include "test_verify_support.h"

#include <QDirIterator>

#include <cstdlib>
#include <random>

using namespace verifytest;

namespace {

// The names of the tree the check files of the corpus list.
const char *const kNames[] = {
    "a.txt",       "b.txt",        "sub/c.txt",          "sub/d.txt",      "sub/deep/e.bin",
    "Übung.txt",   "sp ace.txt",   "c1-\xc2\x80-name.txt", "tab\tin.txt", "x",
};

// A file's content: its name three times and a line end.
QByteArray fileContent(const char *name)
{
    return QByteArray(name).repeated(3) + '\n';
}

// The bytes of the seeds, with "@ROOT@" standing for the tree's folder.
std::vector<std::pair<QString, QByteArray>> corpus(const QString &root)
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    const QString folder = sw::test::sourceRoot() + QStringLiteral("/tests/fuzz/corpus");
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes = readAll(path);
        bytes.replace("@ROOT@", root.toUtf8());
        seeds.emplace_back(QFileInfo(path).fileName(), bytes);
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

// One mutation of `bytes`, drawn from `random`.
void mutate(QByteArray &bytes, std::mt19937 &random)
{
    const auto below = [&random](qsizetype n) { return n <= 0 ? 0 : qsizetype(random() % quint32(n)); };
    static const char kBytes[] = {'\t', '\r', '\n', '"', 'g', '0', 'F', ' ', '/', '\\', '=', '(', ')', ',', ';',
                                  char(0x80), char(0xc2), char(0xc3), char(0xff), char(0xef), char(0xbb), '\0'};
    const auto lineAt = [&](qsizetype at, qsizetype &begin, qsizetype &end) {
        begin = at > 0 ? bytes.lastIndexOf('\n', at - 1) + 1 : 0;
        end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
    };
    qsizetype begin = 0;
    qsizetype end = 0;
    const qsizetype at = below(bytes.size());
    switch (random() % 10) {
    case 0: // a byte flipped to another
        if (!bytes.isEmpty())
            bytes[at] = char(random() % 256);
        break;
    case 1: // a byte that means something in these files
        if (!bytes.isEmpty())
            bytes[at] = kBytes[below(sizeof kBytes)];
        break;
    case 2: // bytes dropped
        bytes.remove(at, 1 + below(4));
        break;
    case 3: // a byte added
        bytes.insert(at, kBytes[below(sizeof kBytes)]);
        break;
    case 4: // the file cut short
        bytes.truncate(at);
        break;
    case 5: // a line dropped
        lineAt(at, begin, end);
        bytes.remove(begin, end - begin);
        break;
    case 6: // a line doubled
        lineAt(at, begin, end);
        bytes.insert(end, bytes.mid(begin, end - begin));
        break;
    case 7: { // an entry's digest shortened or lengthened
        lineAt(at, begin, end);
        const qsizetype tab = bytes.indexOf('\t', begin);
        if (tab < 0 || tab >= end)
            break;
        const qsizetype keep = below(41);
        if (keep < tab - begin)
            bytes.remove(begin + keep, tab - begin - keep);
        else
            bytes.insert(tab, QByteArray(keep - (tab - begin), 'a'));
        break;
    }
    case 8: { // an entry's name emptied
        lineAt(at, begin, end);
        const qsizetype tab = bytes.indexOf('\t', begin);
        if (tab < 0 || tab >= end)
            break;
        const qsizetype lineEnd = end > begin && bytes[end - 1] == '\n' ? end - 1 : end;
        bytes.remove(tab + 1, lineEnd - tab - 1 - (lineEnd - 1 > tab && bytes[lineEnd - 1] == '\r' ? 1 : 0));
        break;
    }
    default: // two lines swapped
        lineAt(at, begin, end);
        if (end < bytes.size()) {
            qsizetype begin2 = 0;
            qsizetype end2 = 0;
            lineAt(end, begin2, end2);
            const QByteArray second = bytes.mid(begin2, end2 - begin2);
            bytes.remove(begin2, end2 - begin2);
            bytes.insert(begin, second);
        }
        break;
    }
}

class CheckFileFuzz : public EngineWorld
{
protected:
    void SetUp() override
    {
        EngineWorld::SetUp();
        for (const char *name : kNames)
            ASSERT_FALSE(writeFile(root + QString::fromUtf8(name), fileContent(name)).isEmpty()) << name;
        checkFile = root + QStringLiteral("checksum.md5");
    }

    // Verifies the bytes as a check file (or task file) in the tree's folder
    // and reads every finding back.
    void verifyBytes(const QByteArray &bytes)
    {
        writeFile(checkFile, bytes);
        const ErrorReports reports; // a failure of the run is said, not shown
        verify(checkFile);
        const cFileHash::RunResult &result = hash->lastResult();
        for (const cFileHash::FindingList *list : {&result.changed, &result.deleted, &result.added}) {
            qsizetype index = 0;
            for (cFileHash::FindingList::Reader reader(*list); reader.next(); ++index) {
                const cFileHash::Finding finding = list->at(index);
                ASSERT_EQ(reader.path(), finding.path);
                ASSERT_EQ(reader.digest().text(), finding.digest.text());
                // What is named is a full path (below a root line as the
                // mutation left it, or a task's location).
                ASSERT_TRUE(finding.path.startsWith(QLatin1Char('/'))) << finding.path.toStdString();
            }
            ASSERT_EQ(index, list->size());
            findings += index;
        }
        ++(result.outcome == cFileHash::Outcome::InvalidFile ? refused : verified);
    }

    QString checkFile;
    long verified = 0; // files verified, with or without findings
    long refused = 0; // files refused as neither kind or as damaged task files
    long findings = 0;
};

TEST_F(CheckFileFuzz, DamagedCopiesOfRealFilesAreVerifiedOrRefusedWithoutACrash)
{
    auto seeds = corpus(root);
    ASSERT_GE(seeds.size(), 3u) << "the corpus is missing";
    // A task file over the tree as the engine writes it now.
    auto task = folderTask(root + QStringLiteral("task.md5"), root);
    seeds.emplace_back(QStringLiteral("task.md5 as written"), readAll(createTaskFile(task)));
    const QString keep = QString::fromLocal8Bit(std::getenv("SW_FUZZ_KEEP"));
    for (const auto &[name, bytes] : seeds) {
        SCOPED_TRACE(name.toStdString());
        if (!keep.isEmpty())
            writeFile(keep + QLatin1Char('/') + name, bytes);
        verifyBytes(bytes);
    }
    const char *runsText = std::getenv("SW_FUZZ_RUNS");
    const char *seedText = std::getenv("SW_FUZZ_SEED");
    const long runs = runsText ? std::strtol(runsText, nullptr, 10) : 300;
    const unsigned long first = seedText ? std::strtoul(seedText, nullptr, 10) : 1;
    for (long run = 0; run < runs; ++run) {
        std::mt19937 random(quint32(first + quint32(run)));
        QByteArray bytes = seeds[random() % seeds.size()].second;
        for (int n = 1 + int(random() % 4); n > 0; --n)
            mutate(bytes, random);
        if (!keep.isEmpty())
            writeFile(keep + QStringLiteral("/mutation-%1.md5").arg(first + quint32(run)), bytes);
        SCOPED_TRACE(QStringLiteral("seed %1").arg(first + quint32(run)).toStdString());
        verifyBytes(bytes);
        if (HasFatalFailure())
            return;
    }
    std::printf("tried %ld mutated files from seed %lu, none crashed: %ld verified (%ld findings), %ld refused\n",
                runs, first, verified, findings, refused);
}

} // namespace
