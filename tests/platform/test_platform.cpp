#include "environment.h"
#include "fakes.h"

#include "platform/autostart.h"
#include "platform/cpuload.h"
#include "platform/paths.h"
#include "platform/specialfolders.h"
#include "platform/startenvironment.h"
#include "platform/sysinfo.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/shell.h"

#include "waits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace sw::platform;

namespace {

// Reads a desktop file's Exec line back into its arguments, by the Desktop
// Entry rules: string escapes first, then quoting, then field codes.
QStringList parseExec(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            if (n == QLatin1Char('n'))
                unescaped += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                unescaped += QLatin1Char('\t');
            else if (n == QLatin1Char('r'))
                unescaped += QLatin1Char('\r');
            else if (n == QLatin1Char('s'))
                unescaped += QLatin1Char(' ');
            else
                unescaped += n;
        } else {
            unescaped += value[i];
        }
    }
    QStringList args;
    QString current;
    bool quoted = false, inArg = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inArg = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    for (QString &arg : args)
        arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

QString execLineOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

TEST(Autostart, EntryStartsTheProgramWhateverItsPath)
{
    const QStringList paths = {
        QStringLiteral("/opt/sumwright/sumwright"),        QStringLiteral("/home/user/My Programs/sumwright"),
        QStringLiteral("/home/user/\"quoted\"/sumwright"), QStringLiteral("/home/user/$HOME/sumwright"),
        QStringLiteral("/home/user/`id`/sumwright"),       QStringLiteral("/home/user/back\\slash/sumwright"),
        QStringLiteral("/home/user/100%/sum%fwright"),     QStringLiteral("/home/u ser/a\"b$c`d\\e%f/sumwright"),
    };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(writeAutostartEntry(QStringLiteral("Sumwright"), autostartCommand(path)));
        const QString file = autostartFile(QStringLiteral("Sumwright"));
        EXPECT_TRUE(file.startsWith(sw::test::sandboxRoot()));
        EXPECT_EQ(parseExec(execLineOf(file)), (QStringList{path, QStringLiteral("-s")}));
    }
}

TEST(Autostart, ExecLineIsQuotedAndEscapedAsDesktopFilesWant)
{
    ASSERT_TRUE(writeAutostartEntry(QStringLiteral("Sumwright"), autostartCommand(QStringLiteral("/a b/x\\y$z%"))));
    // The backslash is escaped for the quoting and again for the string value.
    EXPECT_EQ(execLineOf(autostartFile(QStringLiteral("Sumwright"))), QStringLiteral("\"/a b/x\\\\\\\\y\\\\$z%%\" -s"));
}

TEST(Autostart, WriteTwiceKeepsOneEntryWithTheSecondData)
{
    const QString file = autostartFile(QStringLiteral("Sumwright"));
    ASSERT_TRUE(writeAutostartEntry(QStringLiteral("Sumwright"), autostartCommand(QStringLiteral("/first"))));
    ASSERT_TRUE(writeAutostartEntry(QStringLiteral("Sumwright"), autostartCommand(QStringLiteral("/second"))));
    EXPECT_EQ(parseExec(execLineOf(file)).value(0), QStringLiteral("/second"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList{"Sumwright.desktop"});
}

TEST(Autostart, RemoveAnswersWhetherAnEntryWasThere)
{
    ASSERT_TRUE(writeAutostartEntry(QStringLiteral("Sumwright"), autostartCommand(QStringLiteral("/x"))));
    EXPECT_TRUE(removeAutostartEntry(QStringLiteral("Sumwright")));
    EXPECT_FALSE(QFile::exists(autostartFile(QStringLiteral("Sumwright"))));
    EXPECT_FALSE(removeAutostartEntry(QStringLiteral("Sumwright")));
}

TEST(Autostart, NamesThatWouldLeaveTheFolderAreRefused)
{
    for (const QString &name : {QStringLiteral("../evil"), QStringLiteral("a/b"), QString(), QStringLiteral("..")}) {
        EXPECT_FALSE(writeAutostartEntry(name, QStringLiteral("x"))) << name.toStdString();
        EXPECT_FALSE(removeAutostartEntry(name)) << name.toStdString();
    }
}

// What the launcher hands over leaves the environment whole, however often
// it is there; entries whose names only begin alike, or differ in the last
// letter, stay, in their order.
TEST(StartEnvironment, TakesEveryEntryOfTheNameAndKeepsTheRest)
{
    char a[] = "A=1", first[] = "SUMWRIGHT_LAUNCHER=/first", longer[] = "SUMWRIGHT_LAUNCHER_X=2",
         shorter[] = "SUMWRIGHT_LAUNCHE=3", other[] = "SUMWRIGHT_LAUNCHES=4", last[] = "SUMWRIGHT_LAUNCHER=/last",
         b[] = "B=";
    char *environment[] = {a, first, longer, shorter, other, last, b, nullptr};
    const char *value = sw::platform::takeFromEnvironment(environment, "SUMWRIGHT_LAUNCHER");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "/last");
    const std::vector<std::string> kept(environment, std::find(environment, environment + 8, nullptr));
    EXPECT_EQ(kept, (std::vector<std::string>{"A=1", "SUMWRIGHT_LAUNCHER_X=2", "SUMWRIGHT_LAUNCHE=3",
                                              "SUMWRIGHT_LAUNCHES=4", "B="}));
    EXPECT_EQ(sw::platform::takeFromEnvironment(environment, "SUMWRIGHT_LAUNCHER"), nullptr);
    EXPECT_STREQ(sw::platform::takeFromEnvironment(environment, "B"), "");
}

// The file the user started, which the autostart entry names: the
// launcher's path when it handed one over (a path from the root only),
// else the program itself.
TEST(StartEnvironment, TheStartedFileIsTheLauncherThatHandedItsPath)
{
    const QString itself = QCoreApplication::applicationFilePath();
    const struct
    {
        const char *entry;
        QString started;
    } cases[] = {
        {"SUMWRIGHT_LAUNCHER=/opt/sw/bin/sumwright", QStringLiteral("/opt/sw/bin/sumwright")},
        {"SUMWRIGHT_LAUNCHER=/opt/Prüf\xfc/sumwright", QFile::decodeName("/opt/Prüf\xfc/sumwright")},
        {"SUMWRIGHT_LAUNCHER=bin/sumwright", itself},
        {"SUMWRIGHT_LAUNCHER=", itself},
        {"OTHER=/opt/sw/bin/sumwright", itself},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        std::string entry = c.entry;
        char *environment[] = {entry.data(), nullptr};
        sw::platform::takeLauncherFromStart(environment);
        EXPECT_EQ(sw::platform::startedFile().toStdString(), c.started.toStdString());
    }
    char *none[] = {nullptr};
    sw::platform::takeLauncherFromStart(none);
}

TEST(Placeholders, ResolvedWithoutRegardToCase)
{
    sw::test::FakeSpecialFolders folders;
    folders.set(SpecialFolders::Documents, QStringLiteral("/home/u/Dokumente"));
    folders.set(SpecialFolders::System, QStringLiteral("/usr/bin"));
    folders.set(SpecialFolders::Windows, QStringLiteral("/usr"));
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"{mydocs}", "/home/u/Dokumente"},
        {"{MYDOCS}", "/home/u/Dokumente"},
        {"{MyDocs}/Briefe", "/home/u/Dokumente/Briefe"},
        {"{sysdir}", "/usr/bin"},
        {"{SysDir32}", "/usr/lib32"},
        {"{WINDIR}", "/usr"},
        {"{maindrive}", "/"},
        {"{MainDrive}/etc", "/etc"},
        {"{hosts}", "/etc"},
        {"{unknown}/x", "{unknown}/x"},
        {"/plain/path", "/plain/path"},
        {"{mydocs", "{mydocs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolvePlaceholders(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(placeholderFolder(QStringLiteral("{nothing}")), QString());
}

TEST(Placeholders, ALocationThatIsAPlaceholderAsAWholeGivesItsFolder)
{
    sw::test::FakeSpecialFolders folders;
    folders.set(SpecialFolders::Documents, QStringLiteral("/home/u/Dokumente"));
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"{MyDocs}", "/home/u/Dokumente"},
        {"{hosts}", "/etc"},
        // A placeholder with more behind it is no location of its own: the
        // walk reads it as written.
        {"{mydocs}/Briefe", "{mydocs}/Briefe"},
        {"{unknown}", "{unknown}"},
        {"/plain/path", "/plain/path"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(locationFolder(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SpecialFoldersReal, DocumentsAreTheXdgFolderWhenItExistsElseHome)
{
    const QString home = QDir::homePath();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
    const QString docs = home + QStringLiteral("/Dokumente");
    QFile dirs(config);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    dirs.close();
    const SpecialFolders real;
    EXPECT_EQ(real.path(SpecialFolders::Documents), home);
    EXPECT_EQ(placeholderFolder(QStringLiteral("{mydocs}")), home);
    ASSERT_TRUE(QDir().mkpath(docs));
    EXPECT_EQ(real.path(SpecialFolders::Documents), docs);
    QDir(docs).removeRecursively();
    QFile::remove(config);
}

TEST(SpecialFoldersReal, SystemPlacesExistOnLinux)
{
    // The places a new task starts with must be real folders of this system.
    for (const char *placeholder : {"{sysdir}", "{windir}", "{maindrive}", "{hosts}"})
        EXPECT_TRUE(QFileInfo(placeholderFolder(QLatin1String(placeholder))).isDir()) << placeholder;
}

TEST(Paths, DataFolderIsMadeWithItsSubfoldersInTheUsersDataHome)
{
    const QString root = dataFolder();
    EXPECT_EQ(root, sw::test::sandboxRoot() + QStringLiteral("/home/.local/share/Sumwright"));
    QDir(root).removeRecursively();
    ASSERT_TRUE(ensureDataFolder());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Log")).isDir());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Tasks")).isDir());
    EXPECT_TRUE(ensureDataFolder()); // a second start finds them there
}

TEST(Paths, WorkFolderIsPrivateAndStaysTheSame)
{
    const QString work = workFolder();
    ASSERT_FALSE(work.isEmpty());
    EXPECT_TRUE(work.startsWith(sw::test::sandboxRoot() + QStringLiteral("/tmp/")));
    EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(workFolder(), work);
    // The name carries the process id, so that a later run can tell it is gone.
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith(QStringLiteral("sumwright-%1-").arg(::getpid())));
}

// TMPDIR naming a folder that does not exist: the standard temporary folder
// takes its place (never the root or the program's folder), and the work
// folder and the fallback runtime folder are made there.
TEST(Paths, AMissingTmpdirFallsBackToTheStandardTemporaryFolder)
{
    const QByteArray saved = qgetenv("TMPDIR");
    const QString missing = sw::test::sandboxRoot() + QStringLiteral("/no such tmp");
    const struct
    {
        QString tmpdir; // "": unset
        QString folder;
        QString missing;
    } table[] = {
        {missing, QStringLiteral("/tmp"), missing},
        {QString(), QStringLiteral("/tmp"), QString()},
        {sw::test::sandboxRoot() + QStringLiteral("/tmp/"), sw::test::sandboxRoot() + QStringLiteral("/tmp"), QString()},
    };
    for (const auto &row : table) {
        if (row.tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", QFile::encodeName(row.tmpdir));
        EXPECT_EQ(tempFolder(), row.folder) << row.tmpdir.toStdString();
        EXPECT_EQ(missingTempFolder(), row.missing) << row.tmpdir.toStdString();
    }

    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
}

namespace {

void makeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("/home/user/a.txt\r\n");
}

} // namespace

TEST(Paths, WorkFoldersOfRunsThatAreGoneAreRemovedAndNothingElse)
{
    QTemporaryDir scratch(sw::test::sandboxRoot() + QStringLiteral("/tmp/stale-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString temp = scratch.path() + QStringLiteral("/temp");
    const QString outside = scratch.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/deep")));
    makeFile(outside + QStringLiteral("/precious"));
    makeFile(outside + QStringLiteral("/deep/precious"));

    // A killed run's folder, with a file list, a subfolder and links out of it.
    const QString gone = temp + QStringLiteral("/sumwright-4001-abcDEF");
    ASSERT_TRUE(QDir().mkpath(gone + QStringLiteral("/sub")));
    makeFile(gone + QStringLiteral("/filelist.tmp"));
    makeFile(gone + QStringLiteral("/sub/scratch.tmp"));
    ASSERT_TRUE(QFile::link(outside, gone + QStringLiteral("/folderlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious"), gone + QStringLiteral("/sub/filelink")));

    const QStringList kept = {
        QStringLiteral("sumwright-4002-ghiJKL"), // its process still runs
        QStringLiteral("sumwright-runtime-0"), // not a work folder
        QStringLiteral("sumwright-XyZabc"), // no process id
        QStringLiteral("sumwright-4005-abc"), // not the pattern
        QStringLiteral("sumwright-4006-abcdefg"),
        QStringLiteral("sumwright--4007-abcdef"),
        QStringLiteral("sumwright-99999999999-abcdef"),
        QStringLiteral("sumwright-12_abc123"), // a user's own folder: no "-" after the process id
        QStringLiteral("other-4008-abcdef"),
    };
    for (const QString &name : kept)
        ASSERT_TRUE(QDir().mkpath(temp + QLatin1Char('/') + name + QStringLiteral("/inner")));
    // A link and a file named like work folders of gone runs stay too.
    ASSERT_TRUE(QFile::link(outside, temp + QStringLiteral("/sumwright-4003-lnkLNK")));
    makeFile(temp + QStringLiteral("/sumwright-4004-filFIL"));

    const auto alive = [](long pid) { return pid == 4002; };
    // Folders of another owner are left alone.
    EXPECT_EQ(removeStaleWorkFolders(temp, ::getuid() + 1, alive), 0);
    EXPECT_TRUE(QFileInfo::exists(gone));

    EXPECT_EQ(removeStaleWorkFolders(temp, ::getuid(), alive), 1);
    EXPECT_FALSE(QFileInfo::exists(gone));
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo(temp + QLatin1Char('/') + name + QStringLiteral("/inner")).isDir()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/sumwright-4003-lnkLNK")).isSymLink());
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/sumwright-4004-filFIL")).isFile());
    // What the links led to is untouched.
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/precious")).isFile());
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/deep/precious")).isFile());
}

TEST(Paths, WorkFolderOfAnExitedProcessIsRemovedAndOursStays)
{
    QTemporaryDir temp(sw::test::sandboxRoot() + QStringLiteral("/tmp/stale-XXXXXX"));
    ASSERT_TRUE(temp.isValid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_TRUE(sw::test::waitForChild(child, nullptr, 30000)) << "the child that exits at once did not end within 30 s";

    const QString exited = temp.path() + QStringLiteral("/sumwright-%1-AbCdEf").arg(child);
    const QString ours = temp.path() + QStringLiteral("/sumwright-%1-AbCdEf").arg(::getpid());
    ASSERT_TRUE(QDir().mkpath(exited));
    ASSERT_TRUE(QDir().mkpath(ours));
    EXPECT_EQ(removeStaleWorkFolders(temp.path(), ::getuid()), 1);
    EXPECT_FALSE(QFileInfo::exists(exited));
    EXPECT_TRUE(QFileInfo(ours).isDir());
}

TEST(CpuLoad, ParsesProcStatAndComputesTheLoadBetweenTwoSamples)
{
    const QByteArray first = "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 50 0 50 350 50 0 0 0 0 0\nintr 1\n";
    const QByteArray second = "cpu  150 10 140 900 100 0 0 0 0 0\ncpu0 1 1 1 1 1 0 0 0 0 0\n";
    const auto a = parseProcStat(first);
    const auto b = parseProcStat(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->total, 1000u);
    EXPECT_EQ(a->busy, 200u);
    // 100 busy ticks out of 300 passed.
    EXPECT_EQ(cpuLoadPercent(*a, *b), 33);
    EXPECT_EQ(cpuLoadPercent(*b, *a), 0);
    EXPECT_EQ(cpuLoadPercent(*a, *a), 0);
}

TEST(CpuLoad, MalformedTextGivesNoSample)
{
    for (const char *text : {"", "intr 5\n", "cpu  1 2 x 4\n", "cpu 1 2\n"})
        EXPECT_FALSE(parseProcStat(text).has_value()) << text;
}

TEST(CpuLoad, RealReadingWorksOnThisMachine)
{
    const auto sample = CpuTimes::instance().sample();
    ASSERT_TRUE(sample.has_value());
    EXPECT_GT(sample->total, 0u);
    EXPECT_LE(sample->busy, sample->total);
}

TEST(SystemFacts, KernelReleaseGivesThreeNumbers)
{
    const struct
    {
        const char *release;
        int major, minor, build;
    } cases[] = {{"6.1.0-18-amd64", 6, 1, 0}, {"5.15.153.1-microsoft", 5, 15, 153}, {"6.8", 6, 8, 0}, {"x", 0, 0, 0}};
    for (const auto &c : cases) {
        int major, minor, build;
        parseRelease(QString::fromLatin1(c.release), major, minor, build);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
        EXPECT_EQ(build, c.build) << c.release;
    }
}

TEST(Dialogs, FilterListBecomesQtNameFilters)
{
    const struct
    {
        const char *filter;
        const char *expected;
    } cases[] = {
        // Patterns already named in the display text are named once, as the dialog filters.
        {"Alle Dateien (*.*)|*.*", "Alle Dateien (*)"},
        {"Auftragsdatei (*.md5)|*.md5", "Auftragsdatei (*.md5)"},
        {"MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*", "MD5 Checkfiles (*.md5);;Alle Dateien (*)"},
        {"Liste (alt)|*.lst", "Liste (alt) (*.lst)"},
        {"MD5-Dateien|*.md5|Text|*.txt;*.log", "MD5-Dateien (*.md5);;Text (*.txt *.log)"},
        // Patterns are split at ";" and trimmed; "*.*" inside a list matches every file too.
        {"Prüfdateien|*.md5; *.*", "Prüfdateien (*.md5 *)"},
        {"Leer||Text|*.txt", "Leer (*);;Text (*.txt)"},
        // A display text without its pattern is dropped.
        {"Text|*.txt|Rest", "Text (*.txt)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qtNameFilters(QString::fromUtf8(c.filter)), QString::fromUtf8(c.expected)) << c.filter;
}

TEST(FileDialogs, ADialogStandsCentredOnItsOwnerWithItsTitleBarOnTheScreen)
{
    // A 600 x 400 dialog, a window manager frame of 4 pixels with a 20-pixel
    // title bar, a 1280 x 1000 free area below a 24-pixel panel.
    const QSize size(600, 400);
    const QMargins frame(4, 20, 4, 4);
    const QRect area(0, 24, 1280, 1000);
    const struct
    {
        QRect owner;
        QPoint expected;
    } cases[] = {
        {QRect(100, 200, 800, 600), QPoint(200, 308)}, // centred: the 608 x 424 frame over 800 x 600
        {QRect(0, 24, 660, 300), QPoint(30, 44)},      // a lower owner at the top: the title bar stays on screen
        {QRect(900, 700, 660, 480), QPoint(676, 620)}, // an owner past the right and bottom edges
    };
    for (const auto &c : cases)
        EXPECT_EQ(dialogPosition(size, c.owner, frame, area), c.expected) << c.owner.x() << "," << c.owner.y();
    EXPECT_EQ(dialogPosition(size, QRect(0, 0, 100, 100), frame, QRect()), QPoint(-250, -142)) << "no screen: centred";
}

TEST(Shell, OnlyWebAddressesAreOpenedAsLinks)
{
    const struct
    {
        const char *address;
        bool web;
    } cases[] = {
        {"https://www.sumwright.example", true},
        {"http://www.sumwright.example/download", true},
        {" HTTPS://www.sumwright.example ", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sw::platform::isWebAddress(QString::fromUtf8(c.address)), c.web) << c.address;
}

// Without XDG_RUNTIME_DIR the fallback folder is used only when it is a real
// folder of ours with mode 0700; a link or another user's folder means no
// relay, and nothing of theirs is changed.
TEST(Paths, FallbackRuntimeFolderMustBePrivateAndOurs)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = QDir::tempPath() + QStringLiteral("/sumwright-runtime-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(fallback);
    QDir(fallback).removeRecursively();
    QFile::remove(fallback);

    // Made anew: ours, 0700.
    EXPECT_EQ(sw::platform::runtimeFolder(), fallback);
    struct stat st;
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A link someone made to a folder of ours: refused, its target untouched.
    ASSERT_EQ(::rmdir(path.constData()), 0);
    const QString target = QDir::tempPath() + QStringLiteral("/shared-target");
    QDir().mkpath(target);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
    EXPECT_EQ(sw::platform::runtimeFolder(), QString());
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::unlink(path.constData()), 0);

    // A real folder, but another user's: refused, its mode kept.
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
    sw::platform::setRuntimeOwnerForTests(getuid() + 1);
    EXPECT_EQ(sw::platform::runtimeFolder(), QString());
    sw::platform::setRuntimeOwnerForTests(getuid());
    // Ours but open to others: refused as well, never changed.
    EXPECT_EQ(sw::platform::runtimeFolder(), QString());
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ::rmdir(path.constData());
    if (!saved.isEmpty())
        qputenv("XDG_RUNTIME_DIR", saved);
}

// The runtime folder the session names holds the relay's socket and lock
// only when it is ours alone; else the private fallback folder is used, and
// the named folder is left as it was.
TEST(Paths, TheSessionsRuntimeFolderIsUsedOnlyWhenItIsOursAlone)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString fallback = QDir::tempPath() + QStringLiteral("/sumwright-runtime-") + QString::number(getuid());
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString target = base.path() + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0700), 0);
    const struct
    {
        const char *what;
        mode_t mode; // 0: a link to a private folder of ours
        bool another; // another user's folder
        bool used;
    } cases[] = {
        {"ours, 0700", 0700, false, true},
        {"ours, open to the group", 0750, false, false},
        {"ours, open to all", 0777, false, false},
        {"ours, open to others but not to the group", 0705, false, false},
        {"ours, writable by others but not by the group", 0707, false, false},
        {"sticky and open to all", 01777, false, false},
        {"another user's, 0700", 0700, true, false},
        {"another user's, open to all", 0777, true, false},
        {"a link to a private folder of ours", 0, false, false},
    };
    // Root gives the folder to another user; anyone else stands in another
    // owner for the check, which then finds the fallback folder not ours
    // either.
    const bool root = ::geteuid() == 0;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString named = base.path() + QStringLiteral("/run%1").arg(++n);
        const QByteArray path = QFile::encodeName(named);
        if (c.mode) {
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
            ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        } else {
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
        }
        if (c.another && root) {
            ASSERT_EQ(::chown(path.constData(), 4711, 4711), 0);
        }
        qputenv("XDG_RUNTIME_DIR", path);
        if (c.another && !root)
            sw::platform::setRuntimeOwnerForTests(getuid() + 1);
        const QString folder = sw::platform::runtimeFolder();
        sw::platform::setRuntimeOwnerForTests(getuid());
        EXPECT_EQ(folder, c.used ? named : (c.another && !root ? QString() : fallback));
        struct stat st;
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        if (c.mode) {
            EXPECT_EQ(st.st_mode & 07777, c.mode) << "the named folder was changed";
        }
    }
    if (saved.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

// The file chooser's size and date columns follow the default locale (the
// program's language), not the system's (often C.UTF-8: "bytes", English
// month names).
TEST(FileDialogs, SizesAndDatesAreWrittenInTheDefaultLocale)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("a.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a");
    }
    const QDateTime changed(QDate(2026, 12, 15), QTime(3, 4));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    QFileDialog dialog(nullptr, QStringLiteral("Datei öffnen"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    showDatesInDefaultLocale(dialog);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    QAbstractItemModel *model = view->model();
    QModelIndex row;
    for (int i = 0; i < 200 && !row.isValid(); ++i) {
        QTest::qWait(10);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r) {
            if (model->index(r, 0, root).data().toString() == QStringLiteral("a.txt"))
                row = model->index(r, 0, root);
        }
    }
    ASSERT_TRUE(row.isValid()) << "the file did not show";
    EXPECT_EQ(row.siblingAtColumn(3).data().toString(), QStringLiteral("15.12.26 03:04"));
    EXPECT_EQ(row.siblingAtColumn(1).data().toString(), QStringLiteral("1 Bytes"));
    EXPECT_EQ(row.siblingAtColumn(0).data().toString(), QStringLiteral("a.txt")) << "the other columns stay";
    QLocale::setDefault(before);
}

// In a temp folder that others may write, another user may rename the work
// folder and put one of theirs under its name: the files are reached through
// the folder this process made and holds, never again by its name. Run in a
// process of its own, whose work folder is made in such a temp folder.
TEST(PathsDeathTest, AWorkFolderInAFolderOthersMayWriteIsReachedThroughTheFolderHeld)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString open = sw::test::sandboxRoot() + QStringLiteral("/open-tmp");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 01777), 0);
    EXPECT_EXIT(
        {
            qputenv("TMPDIR", QFile::encodeName(open));
            const auto fail = [](const char *what) {
                std::fprintf(stderr, "%s\n", what);
                std::_Exit(1);
            };
            const QString work = workFolder();
            const QString named = QFileInfo(work).canonicalFilePath();
            if (!named.startsWith(open + QStringLiteral("/sumwright-")))
                fail("the work folder is not in the temp folder");
            if (work == named)
                fail("the work folder is reached by its name");
            // Another user's move: the folder renamed, another under its name.
            if (::rename(QFile::encodeName(named).constData(), QFile::encodeName(named + "-moved").constData()) != 0
                || ::mkdir(QFile::encodeName(named).constData(), 0777) != 0)
                fail("the folder could not be swapped");
            QFile file(workFolder() + QStringLiteral("/~list.dat"));
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
                fail("no file could be written in the work folder");
            file.close();
            if (QFileInfo::exists(named + QStringLiteral("/~list.dat")))
                fail("the file went into the folder put under the work folder's name");
            if (!QFileInfo::exists(named + QStringLiteral("-moved/~list.dat")))
                fail("the file is not in the folder the process made");
            if (shownWorkPath(workFolder() + QStringLiteral("/~list.dat")) != named + QStringLiteral("-moved/~list.dat"))
                fail("a file of the work folder is not shown where it lies");
            std::fprintf(stderr, "held\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^held\n$");
    // At the end the folder held was emptied; the one put under its name is
    // not the process's own and stays.
    const QStringList left = QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    for (const QString &name : left)
        EXPECT_TRUE(QDir(open + QLatin1Char('/') + name).isEmpty()) << name.toStdString();
}

// The work folder held in a temporary folder others may write is removed at
// the end, with what it holds.
TEST(PathsDeathTest, AHeldWorkFolderIsRemovedAtTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString open = sw::test::sandboxRoot() + QStringLiteral("/open-tmp-end");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 01777), 0);
    EXPECT_EXIT(
        {
            qputenv("TMPDIR", QFile::encodeName(open));
            QFile file(workFolder() + QStringLiteral("/~list.dat"));
            const bool written = file.open(QIODevice::WriteOnly) && file.write("x") == 1;
            file.close();
            std::fprintf(stderr, written ? "written\n" : "not written\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^written\n$");
    const QStringList left = QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << "the work folder was left behind: " << left.join(QLatin1Char(' ')).toStdString();
}

// A runtime folder that is not ours alone is said on standard error once,
// however often it is asked for.
TEST(PathsDeathTest, ARefusedRuntimeFolderIsSaidOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString open = sw::test::sandboxRoot() + QStringLiteral("/open-runtime");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_EXIT(
        {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
            for (int i = 0; i < 3; ++i)
                runtimeFolder();
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^sumwright: Der Laufzeitordner [^\n]*/open-runtime \\(XDG_RUNTIME_DIR\\) gehört nicht diesem Benutzer "
        "allein; er wird nicht verwendet\\.\n$");
}
