// Entries that are no regular files (devices, FIFOs, sockets, links to one or
// to nothing): never opened, each named with why, on creating and verifying.

#include "app/engine/runverdict.h"
#include "filebytes.h"
#include "test_verify_support.h"

using namespace verifytest;

namespace {

class SpecialEntries : public EngineWorld
{
protected:
    void SetUp() override
    {
        EngineWorld::SetUp();
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("fifo.txt")).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root + QStringLiteral("zero.txt")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), root + QStringLiteral("sub/urandom.txt")));
        ASSERT_TRUE(QFile::link(root + QStringLiteral("nowhere.txt"), root + QStringLiteral("broken.txt")));
        // A regular file to the system, made up by the kernel as it is read.
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), root + QStringLiteral("mem.txt")));
        sw::test::makeSocketFile(root + QStringLiteral("sock.txt"));
        QObject::connect(hash.get(), &cFileHash::Error, hash.get(),
                         [this](qint32, qint32 type, const QString &file, qint32, const QString &reasonText) {
                             if (type == cFileHash::errorDigestFailed)
                                 raised[file.mid(root.size())] = reasonText;
                         });
    }

    // What the run left out, relative to the folder: path -> "kind reason".
    std::map<QString, QString> leftOut() const
    {
        std::map<QString, QString> out;
        for (const SkippedEntry &entry : hash->skippedEntries())
            out[entry.path.mid(root.size())] =
                QLatin1String(entry.reason == SkippedEntry::LinkNotFollowed ? "L " : "F ") + entry.detail;
        return out;
    }

    const std::map<QString, QString> specials = {
        {QStringLiteral("fifo.txt"), QStringLiteral("F FIFO")},
        {QStringLiteral("zero.txt"), QStringLiteral("F Gerät")},
        {QStringLiteral("sub/urandom.txt"), QStringLiteral("F Gerät")},
        {QStringLiteral("sock.txt"), QStringLiteral("F Socket")},
        {QStringLiteral("broken.txt"), QStringLiteral("L Verknüpfung ohne Ziel")},
        {QStringLiteral("mem.txt"), QStringLiteral("F virtuelles Dateisystem, sein Inhalt wird nicht gelesen")},
    };
    // The Error events of files: file (relative) -> the reason they carried.
    std::map<QString, QString> raised;
};

// A folder's check file leaves out every entry that is no regular file (or
// lies on a virtual file system) and names each with why: the ones that are no files as errors raised with
// their reason, a link to nothing as a link not followed. None is opened.
TEST_F(SpecialEntries, CreatingNamesEachWithWhyAndOpensNone)
{
    const OpenWatch fifo(root + QStringLiteral("fifo.txt"));
    ASSERT_TRUE(fifo.watching());
    const QString out = createCheckFile(root);
    ASSERT_EQ(out, root + QStringLiteral("checksum.md5"));

    EXPECT_EQ(leftOut(), specials);
    const std::map<QString, QString> errors = {
        {QStringLiteral("fifo.txt"), QStringLiteral("FIFO")},
        {QStringLiteral("zero.txt"), QStringLiteral("Gerät")},
        {QStringLiteral("sub/urandom.txt"), QStringLiteral("Gerät")},
        {QStringLiteral("sock.txt"), QStringLiteral("Socket")},
        {QStringLiteral("mem.txt"), QStringLiteral("virtuelles Dateisystem, sein Inhalt wird nicht gelesen")},
    };
    EXPECT_EQ(raised, errors);
    // What the walk leaves out is not counted among the files examined.
    EXPECT_EQ(hash->fileCount(), 5);
    const QStringList lines = textLines(out);
    EXPECT_EQ(lines.filter(QStringLiteral("\t")).size(), 5); // the five regular files
    for (const auto &[path, why] : specials)
        EXPECT_TRUE(lines.filter(path).isEmpty()) << path.toStdString();
    EXPECT_FALSE(fifo.opened());
}

// A single location of a task that is no regular file is named, not opened.
TEST_F(SpecialEntries, ASingleLocationThatIsNoFileIsNamed)
{
    auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), root + QStringLiteral("sub"));
    task->addElement(cTask::elementLocation, root + QStringLiteral("fifo.txt"), cFileType::typeFile,
                     QStringLiteral("*"), false, false);
    const OpenWatch fifo(root + QStringLiteral("fifo.txt"));
    ASSERT_TRUE(fifo.watching());
    hash->setTask(task);
    ASSERT_FALSE(hash->HashFile(cFileHash::modusTask).isEmpty());
    const std::map<QString, QString> expected = {{QStringLiteral("fifo.txt"), QStringLiteral("F FIFO")},
                                                 {QStringLiteral("sub/urandom.txt"), QStringLiteral("F Gerät")}};
    EXPECT_EQ(leftOut(), expected);
    EXPECT_EQ(raised.at(QStringLiteral("fifo.txt")), QStringLiteral("FIFO"));
    EXPECT_EQ(hash->fileCount(), 3); // the regular files of sub: the FIFO was never listed
    EXPECT_FALSE(fifo.opened());
}

// A check file naming a FIFO, a link to a device and a socket: each is an
// error with why, kept in the rewritten file, and never opened. The search
// for new files meets them again: each is still named once, as is a FIFO
// the check file does not name; a link to nothing is a link not followed.
TEST_F(SpecialEntries, VerifyingNamesEachOnceWithWhyAndOpensNone)
{
    const QString file = createCheckFile(root);
    for (const char *name : {"fifo.txt", "zero.txt", "sock.txt"})
        writeFile(file, readAll(file) + md5Of("x").toUtf8() + "\t" + name + "\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("sub/new.fifo")).constData(), 0600), 0);
    const OpenWatch fifo(root + QStringLiteral("fifo.txt"));
    ASSERT_TRUE(fifo.watching());

    struct Row
    {
        bool newFiles;
        std::map<QString, QString> named;
    };
    std::map<QString, QString> listed = {{QStringLiteral("fifo.txt"), QStringLiteral("F FIFO")},
                                         {QStringLiteral("zero.txt"), QStringLiteral("F Gerät")},
                                         {QStringLiteral("sock.txt"), QStringLiteral("F Socket")}};
    std::map<QString, QString> walked = specials;
    walked[QStringLiteral("sub/new.fifo")] = QStringLiteral("F FIFO");
    for (const Row &row : {Row{false, listed}, Row{true, walked}}) {
        SCOPED_TRACE(row.newFiles);
        raised.clear();
        verify(file, row.newFiles);
        EXPECT_EQ(leftOut(), row.named);
        const qint32 errors = qint32(row.named.size()) - (row.newFiles ? 1 : 0); // the link to nothing is none
        EXPECT_EQ(hash->errors(), errors);
        EXPECT_EQ(hash->lastResult().failed.size(), errors);
        EXPECT_EQ(hash->newFiles(), 0);
        EXPECT_EQ(hash->deletedFiles(), 0);
        QSet<QString> logged;
        for (const auto &[path, why] : row.named)
            if (why.startsWith(QLatin1Char('F')))
                logged.insert(root + path + QStringLiteral(" (") + why.mid(2) + QLatin1Char(')'));
        EXPECT_EQ(eventLog().at(QStringLiteral("ERR")), logged);
        // What the walk met is raised as an error with why, as an unreadable
        // folder is; an entry is named in the result.
        std::map<QString, QString> raisedExpected;
        for (const auto &[path, why] : row.named)
            if (row.newFiles && why.startsWith(QLatin1Char('F')))
                raisedExpected[path] = why.mid(2);
        EXPECT_EQ(raised, raisedExpected);
        const QStringList rewritten = textLines(hash->tempHash());
        for (const char *name : {"fifo.txt", "zero.txt", "sock.txt"})
            EXPECT_EQ(rewritten.filter(QLatin1Char('\t') + QLatin1String(name)).size(), 1) << name;
    }
    EXPECT_FALSE(fifo.opened());
}

// A listed file that is now a link to what is no file: one rule whatever
// the link leads to. It is an error, named once with what the link leads to,
// never deleted nor a link not followed, and its line is kept; with or
// without the search for new files, which meets the link too.
TEST_F(SpecialEntries, AListedFileThatIsNowALinkIsAnErrorWhateverItLeadsTo)
{
    const QString base = dir.path() + QStringLiteral("/links/");
    makeTree(base);
    const QString file = createCheckFile(base);
    ASSERT_FALSE(file.isEmpty());
    const QString listed = base + QStringLiteral("a.txt");
    const QString line = textLines(file).filter(QStringLiteral("\ta.txt")).value(0);
    ASSERT_FALSE(line.isEmpty());
    struct Row
    {
        const char *what;
        QByteArray target;
        QString why;
    };
    const Row rows[] = {
        {"a folder", QFile::encodeName(base + QStringLiteral("sub")),
         QStringLiteral("Verknüpfung zu einem Verzeichnis; sie wird nicht verfolgt")},
        {"nothing", QFile::encodeName(base + QStringLiteral("gone.txt")), QStringLiteral("Verknüpfung ohne Ziel")},
        {"a path through a file", QFile::encodeName(base + QStringLiteral("b.txt/x")),
         QStringLiteral("Verknüpfung ohne Ziel")},
        {"a device", "/dev/null", QStringLiteral("Gerät")},
        {"a FIFO", QFile::encodeName(root + QStringLiteral("fifo.txt")), QStringLiteral("FIFO")},
        {"itself", "a.txt", QStringLiteral("Schleife aus Verknüpfungen")},
    };
    for (const Row &row : rows) {
        QFile::remove(listed);
        ASSERT_EQ(::symlink(row.target.constData(), QFile::encodeName(listed).constData()), 0) << row.what;
        for (const bool newFiles : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (newFiles ? ", new files searched" : ", listed files only"));
            verify(file, newFiles);
            const cFileHash::RunResult &result = hash->lastResult();
            EXPECT_EQ(hash->deletedFiles(), 0);
            EXPECT_EQ(hash->newFiles(), 0);
            EXPECT_EQ(hash->errors(), 1);
            EXPECT_EQ(result.failed, QStringList{listed});
            QList<SkippedEntry> expected{SkippedEntry{SkippedEntry::FileUnreadable, listed, row.why}};
            EXPECT_EQ(result.skipped, expected);
            ASSERT_EQ(result.skipped.size(), 1);
            EXPECT_EQ(result.skipped.front().detail, row.why);
            const auto log = eventLog();
            EXPECT_EQ(log.count(QStringLiteral("SKP")), 0u);
            EXPECT_EQ(log.count(QStringLiteral("DEL")), 0u);
            EXPECT_EQ(log.at(QStringLiteral("ERR")), QSet<QString>{listed + QStringLiteral(" (") + row.why + QLatin1Char(')')});
            EXPECT_TRUE(textLines(hash->tempHash()).contains(line));
            EXPECT_EQ(runVerdict(result).exitCode(), RunVerdict::exitFindings);
        }
    }
}

// Locations that overlap meet the same entries twice: each entry left out
// is named and counted once, on creating and verifying a task.
TEST_F(SpecialEntries, OverlappingLocationsNameEachEntryLeftOutOnce)
{
    auto task = folderTask(dir.path() + QStringLiteral("/t/task.md5"), root + QStringLiteral("sub"));
    task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
    ASSERT_TRUE(QFile::link(root + QStringLiteral("nowhere.txt"), root + QStringLiteral("sub/broken2.txt")));
    const OpenWatch fifo(root + QStringLiteral("fifo.txt"));
    ASSERT_TRUE(fifo.watching());
    const QString taskFile = createTaskFile(task);
    ASSERT_FALSE(taskFile.isEmpty());
    std::map<QString, QString> named = specials;
    named[QStringLiteral("sub/broken2.txt")] = QStringLiteral("L Verknüpfung ohne Ziel");
    const auto expectOnce = [&](const char *run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(leftOut(), named);
        EXPECT_EQ(hash->skippedEntries().size(), qsizetype(named.size()));
        EXPECT_EQ(hash->errors(), 5); // fifo, zero, urandom, sock, mem; the links to nothing are none
    };
    hash->setTask(task);
    hash->HashFile(cFileHash::modusTask);
    expectOnce("create");
    const QString report = dir.path() + QStringLiteral("/t/report.txt");
    verify(taskFile, true, true, QString(), report);
    expectOnce("verify");
    const auto sections = reportSections(report);
    ASSERT_TRUE(sections.count(QStringLiteral("Nicht verfolgte Verknüpfungen")));
    EXPECT_EQ(sections.at(QStringLiteral("Nicht verfolgte Verknüpfungen")).size(), 2);
    EXPECT_EQ(textLines(report).filter(QStringLiteral("broken")).size(), 2);
    EXPECT_EQ(textLines(report).filter(QStringLiteral("zero.txt")).size(), 1);
    EXPECT_FALSE(fifo.opened());
}

} // namespace
