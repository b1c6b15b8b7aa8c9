/*
 * Tests for start-up and shut-down. The tests cover how one joined command-line text becomes the
 * autostart flag or a pending command path, how argv pieces are joined and decoded byte for byte,
 * and how refused arguments are explained. They also check that prepareSharedState resets texts
 * and recent reports, that shutdownCleanup runs registered window steps in order despite
 * exceptions, and how a refused runtime folder is reported. Every test reads and writes the
 * process-wide programState(), so each one resets the fields it checks before acting.
 */
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/core/relay.h"
#include "app/core/startup.h"
#include "app/core/textcodec.h"
#include "environment.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixture builds a fresh tree: a folder and a file with blanks in their names, a file
// literally named "-S" so a path can be told from the switch, and a symlink whose target is never
// created.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = sw::test::sandboxRoot() + QStringLiteral("/cmdline");
        // Removing the previous tree first keeps leftovers from an earlier run from turning a
        // "missing" case into an existing one.
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/sub dir"));
        touch(root + QStringLiteral("/sub dir/check sum.md5"));
        touch(root + QStringLiteral("/plain.md5"));
        touch(root + QStringLiteral("/-S"));
        // QFile::link(target, linkName) makes dangling.md5 point at nowhere.md5. That file is
        // never created, so the link exists but cannot be read as a file.
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere.md5"), root + QStringLiteral("/dangling.md5")));
        // The old working folder is saved so TearDown can restore it; otherwise later tests in the
        // same process would resolve relative paths inside this sandbox.
        previousCurrent = QDir::currentPath();
        QDir::setCurrent(root);
        // programState() outlives each test, so a command or flag left by an earlier test is
        // cleared here.
        programState().settings.setAutoStarted(false);
        programState().settings.setPendingCommand(QString());
    }
    void TearDown() override { QDir::setCurrent(previousCurrent); }

    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed create is
    // recorded but SetUp goes on.
    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString root;
    QString previousCurrent;
};

TEST_F(CommandLine, AutostartSwitchOrAnExistingFileIsTheCommand)
{
    // text is the raw command line, with %1 standing for root; command is the expected pending
    // path after root, or empty when none is expected.
    struct Case
    {
        QString text;
        bool autoStarted;
        QString command; // relative to root; "" for none
    };
    const std::vector<Case> cases = {
        {QString(), false, QString()},
        {QStringLiteral("-s"), true, QString()},
        // Only exactly "-s" is the autostart switch; anything else is a path.
        {QStringLiteral("-S"), false, QStringLiteral("/-S")},
        {QStringLiteral("-s "), false, QString()},
        {QStringLiteral(" -s"), false, QString()},
        {QStringLiteral("-s /x"), false, QString()},
        // Quotes anywhere are removed before the existence test.
        {QStringLiteral("\"%1/sub dir/check sum.md5\""), false, QStringLiteral("/sub dir/check sum.md5")},
        {QStringLiteral("%1/sub \"dir\"/check sum.md5"), false, QStringLiteral("/sub dir/check sum.md5")},
        {QStringLiteral("%1/plain.md5"), false, QStringLiteral("/plain.md5")},
        // A missing path, a folder and bare quotes are no command.
        {QStringLiteral("%1/missing.md5"), false, QString()},
        {QStringLiteral("\"%1/sub dir\""), false, QString()},
        {QStringLiteral("\"\""), false, QString()},
        // A relative path is made absolute from the working folder.
        {QStringLiteral("plain.md5"), false, QStringLiteral("/plain.md5")},
        {QStringLiteral("\"sub dir/../sub dir/check sum.md5\""), false, QStringLiteral("/sub dir/check sum.md5")},
        {QStringLiteral("./-S"), false, QStringLiteral("/-S")},
    };
    for (const Case &c : cases) {
        // Each case starts with the flag set opposite to its expectation, so a passing check
        // proves readCommandLine wrote the flag rather than left it.
        programState().settings.setAutoStarted(!c.autoStarted);
        programState().settings.setPendingCommand(QString());
        // arg() is applied only when the placeholder is present, since QString::arg on text
        // without one warns and leaves it unchanged.
        const QString text = c.text.contains(QLatin1String("%1")) ? c.text.arg(root) : c.text;
        readCommandLine(text);
        EXPECT_EQ(programState().settings.autoStarted(), c.autoStarted) << text.toStdString();
        // For example, "plain.md5" is resolved against the working folder (root) and must equal
        // root + "/plain.md5"; an empty expected command must leave an empty QString.
        EXPECT_EQ(programState().settings.pendingCommand(), c.command.isEmpty() ? QString() : root + c.command) << text.toStdString();
    }
}

// A path whose name is not valid UTF-8 reaches the command by its bytes, from
// argv on.
TEST_F(CommandLine, ANameThatIsNotValidUtf8KeepsItsBytes)
{
    // A lone 0xFC byte is not valid UTF-8, so the name cannot round-trip through ordinary UTF-8
    // conversion.
    const QByteArray raw = QFile::encodeName(root) + "/sub dir/Pr\xfc" "fung.md5";
    // The file is created with POSIX open so its name reaches the file system as these exact
    // bytes, with no Qt conversion.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QByteArray program = "sumwright";
    QByteArray argument = raw;
    // argv is built as main would receive it, with a terminating null after argc entries.
    const char *argv[] = {program.constData(), argument.constData(), nullptr};
    const QStringList arguments = programArguments(2, argv);
    ASSERT_EQ(arguments.size(), 2);
    // The decoded argument must encode back to the identical bytes, showing the invalid byte
    // survived programArguments.
    EXPECT_EQ(encodeFileName(arguments[1]), raw);
    readCommandLine(commandLineText(arguments));
    EXPECT_EQ(encodeFileName(programState().settings.pendingCommand()), raw);

    // Relative, it is made absolute by its bytes too.
    programState().settings.setPendingCommand(QString());
    // Here the name arrives relative and already decoded; resolving it against root must still
    // give the absolute name with the original byte.
    readCommandLine(decodeFileName(QByteArrayView("sub dir/Pr\xfc" "fung.md5")));
    EXPECT_EQ(encodeFileName(programState().settings.pendingCommand()), raw);
}

TEST_F(CommandLine, ArgumentsAreJoinedAsOneText)
{
    struct Case
    {
        QStringList arguments;
        QString text;
    };
    // The program path is always dropped, and the remaining pieces are joined with one blank. So
    // an argv of only the program gives an empty text, and "-s" followed by "x" gives "-s x".
    const std::vector<Case> cases = {
        {{QStringLiteral("/usr/bin/sumwright")}, QString()},
        {{QStringLiteral("sumwright"), QStringLiteral("-s")}, QStringLiteral("-s")},
        {{QStringLiteral("sumwright"), QStringLiteral("/a b/c.md5")}, QStringLiteral("/a b/c.md5")},
        // An unquoted path with a blank arrives in pieces and is put back together.
        {{QStringLiteral("sumwright"), QStringLiteral("/a"), QStringLiteral("b/c.md5")}, QStringLiteral("/a b/c.md5")},
        {{QStringLiteral("sumwright"), QStringLiteral("-s"), QStringLiteral("x")}, QStringLiteral("-s x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandLineText(c.arguments), c.text);

    // The path exists only in its joined form, so a pending command shows that readCommandLine
    // accepts the joined text as one path.
    readCommandLine(commandLineText(
        {QStringLiteral("sumwright"), root + QStringLiteral("/sub"), QStringLiteral("dir/check sum.md5")}));
    EXPECT_EQ(programState().settings.pendingCommand(), root + QStringLiteral("/sub dir/check sum.md5"));
}

// Arguments that name nothing the program can take are said, naming each
// path and why; a file, the switches and no argument say nothing. (A FIFO or
// device is taken and refused in words by the verification's start.)
TEST_F(CommandLine, APathThatCannotBeTakenIsNamedWithTheReason)
{
    struct Case
    {
        // Each word must appear somewhere in the refusal, after %1 is replaced by root.
        QStringList arguments; // after the program's path; %1 is the test folder
        QStringList words; // empty: nothing is said
    };
    // For example, two existing files give "mehrere Pfade" plus both quoted names; "-s" followed
    // by "x" names both tokens quoted.
    const std::vector<Case> cases = {
        {{QStringLiteral("%1/missing.md5")},
         {QStringLiteral("\"%1/missing.md5\""), QStringLiteral("Er existiert nicht.")}},
        {{QStringLiteral("%1/sub dir")}, {QStringLiteral("\"%1/sub dir\""), QStringLiteral("Er ist ein Ordner")}},
        // A link to nothing is there, but is no file that can be read.
        {{QStringLiteral("%1/dangling.md5")},
         {QStringLiteral("\"%1/dangling.md5\""), QStringLiteral("keine gewöhnliche Datei, die gelesen werden kann")}},
        {{QStringLiteral("%1/plain.md5"), QStringLiteral("%1/-S")},
         {QStringLiteral("mehrere Pfade"), QStringLiteral("\"%1/plain.md5\""), QStringLiteral("\"%1/-S\"")}},
        {{QStringLiteral("-s"), QStringLiteral("x")}, {QStringLiteral("\"-s\""), QStringLiteral("\"x\"")}},
        // An unquoted name with a blank is one file, not two paths.
        {{QStringLiteral("%1/sub"), QStringLiteral("dir/check sum.md5")}, {}},
        {{QStringLiteral("%1/plain.md5")}, {}},
        {{QStringLiteral("-s")}, {}},
        {{QStringLiteral("-v")}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        QStringList arguments{QStringLiteral("sumwright")};
        for (const QString &a : c.arguments)
            arguments << QString(a).replace(QLatin1String("%1"), root);
        // Joining with "|" shows where one argument ends and the next begins when a case fails.
        SCOPED_TRACE(arguments.join(QLatin1Char('|')).toStdString());
        programState().settings.setAutoStarted(false);
        programState().settings.setPendingCommand(QString());
        // readCommandLine also runs, so a refused case can be checked for leaving no pending
        // command.
        readCommandLine(commandLineText(arguments));
        const QString refusal = commandLineRefusal(arguments);
        if (c.words.isEmpty()) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(programState().settings.pendingCommand().isEmpty());
        for (const QString &w : c.words)
            EXPECT_TRUE(refusal.contains(QString(w).replace(QLatin1String("%1"), root)))
                << refusal.toStdString() << " lacks " << w.toStdString();
    }
}

TEST(SharedState, PreparedWithTheGermanDefaultsWithoutALanguageFile)
{
    programState().settings.initDataFolder();
    // The report is added first, so the empty list afterwards proves prepareSharedState cleared it
    // rather than finding nothing.
    programState().reports.addRecentReport(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
    prepareSharedState();
    EXPECT_FALSE(programState().texts.languageLoaded());
    // Without a language file the built-in German defaults apply, with four data types; index 3 is
    // the last.
    ASSERT_EQ(programState().texts.dataTypeCount(), 4);
    EXPECT_EQ(programState().texts.dataTypes().at(3).name, QStringLiteral("Alle Dateien"));
    EXPECT_EQ(programState().texts.customDataTypeLabel(), QStringLiteral("Benutzerdefiniert"));
    EXPECT_TRUE(programState().texts.checkFileHeader().endsWith(QStringLiteral("; <datetime><O>\r\n")));
    EXPECT_EQ(programState().texts.folderPlaceholderNames()[4], QStringLiteral("Konfigurationsverzeichnis"));
    EXPECT_TRUE(programState().reports.recentReports().isEmpty());
    EXPECT_EQ(programState().reports.recentReportCount(), 0);
}

TEST(Shutdown, CleanupRunsEveryStepInOrderEvenWhenOneFails)
{
    programState().settings.initDataFolder();
    prepareSharedState();
    programState().texts.setLanguageLoaded(true);
    // The key is stored upper-case but looked up in mixed case. The ASSERT on the next line proves
    // the override is active before shutdown.
    programState().texts.languageTexts().insert(QStringLiteral("MAIN.DATATYPE4"), QStringLiteral("All files"));
    ASSERT_EQ(getText(QStringLiteral("Main.DataType4"), QStringLiteral("Alle Dateien")), QStringLiteral("All files"));
    // A command file is written so the test can see when cleanup deletes it relative to the window
    // steps.
    ASSERT_TRUE(writeCommandFile(QStringLiteral("-v")));

    std::vector<QString> steps;
    bool typesGoneBeforeEditor = false;
    // The three callbacks stand in for windows and run in the order given; the first and third
    // throw, to show a failing step stops neither the later steps nor the rest of cleanup.
    setShutdownWindows({[&] {
                            // This records whether the data types were already cleared when the
                            // first window step ran.
                            typesGoneBeforeEditor = programState().texts.dataTypeCount() == 0 && programState().texts.dataTypes().isEmpty();
                            steps.push_back(QStringLiteral("task editor"));
                            throw std::runtime_error("unload failed");
                        },
                        [&] {
                            steps.push_back(QStringLiteral("about"));
                            // The command file must still exist during the window steps; it is
                            // deleted only after them.
                            EXPECT_TRUE(QFile::exists(programState().settings.dataFolder() + QStringLiteral("/command.dat")));
                        },
                        [&] {
                            // Released only after the windows are gone.
                            steps.push_back(QStringLiteral("schedules"));
                            EXPECT_TRUE(QFile::exists(programState().settings.dataFolder() + QStringLiteral("/command.dat")));
                            throw std::runtime_error("release failed");
                        }});
    // An exception escaping here would fail the test, so reaching the checks shows each step's
    // exception was caught.
    shutdownCleanup();
    // The windows are unregistered so no later cleanup calls these lambdas, which capture locals
    // of this test.
    setShutdownWindows({});

    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("task editor"), QStringLiteral("about"),
                                           QStringLiteral("schedules")}));
    EXPECT_TRUE(typesGoneBeforeEditor);
    EXPECT_FALSE(QFile::exists(programState().settings.dataFolder() + QStringLiteral("/command.dat")));
    // The German fallback comes back, showing cleanup dropped the loaded language texts.
    EXPECT_EQ(getText(QStringLiteral("Main.DataType4"), QStringLiteral("Alle Dateien")),
              QStringLiteral("Alle Dateien"));
    // The loaded flag is reset so later tests see the default texts.
    programState().texts.setLanguageLoaded(false);
}

// This is the empty edge case: no registered windows and no command file must still clean up
// without throwing.
TEST(Shutdown, CleanupWithoutWindowsOrCommandFile)
{
    programState().settings.initDataFolder();
    deleteCommandFile();
    setShutdownWindows({});
    EXPECT_NO_THROW(shutdownCleanup());
}

} // namespace

// A runtime folder that is not the user's alone is said in words for a box:
// which folder, why, and where the connection and lock lie instead; a
// fallback that cannot be had either is said with what follows from it.
TEST(RuntimeFolder, ARefusedRuntimeFolderIsSaidInWords)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // The scope guard restores XDG_RUNTIME_DIR even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });
    const QString open = sw::test::sandboxRoot() + QStringLiteral("/open-runtime");
    ASSERT_TRUE(QDir().mkpath(open));
    // Mode 0755 lets others read the folder, so runtimeFolder refuses it and falls back to another
    // folder, held in used.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    const QString used = sw::platform::runtimeFolder();
    ASSERT_FALSE(used.isEmpty());
    const QString text = runtimeFolderRefusalText();
    // Both folders are named between the quotation marks U+201E and U+201C: first the refused one,
    // then the fallback actually used.
    EXPECT_EQ(text, QStringLiteral("Der Laufzeitordner \u201E%1\u201C (XDG_RUNTIME_DIR) gehört nicht diesem Benutzer "
                                   "allein; er wird nicht verwendet. Verbindung und Sperre des Programms liegen "
                                   "stattdessen in \u201E%2\u201C.")
                        .arg(open, used));

    // The fallback open to others as well: no connection at all.
    ASSERT_EQ(::chmod(QFile::encodeName(used).constData(), 0755), 0);
    EXPECT_TRUE(sw::platform::runtimeFolder().isEmpty());
    const QString none = runtimeFolderRefusalText();
    // Mode 0700 is restored right after the text is read and before it is checked, so a failing
    // check cannot leave the fallback unusable.
    ASSERT_EQ(::chmod(QFile::encodeName(used).constData(), 0700), 0);
    EXPECT_TRUE(none.contains(QStringLiteral("\u201E%1\u201C für Verbindung und Sperre des Programms kann nicht "
                                             "verwendet werden: Er ist kein Ordner, der diesem Benutzer allein "
                                             "gehört. Ein zweiter Start erreicht dieses Programm daher nicht.")
                                  .arg(used)))
        << none.toStdString();

    // A runtime folder of the user's alone is said nowhere.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0700), 0);
    // Once the variable's folder belongs to the user alone it is used as is, and nothing is
    // reported.
    EXPECT_EQ(sw::platform::runtimeFolder(), open);
    EXPECT_TRUE(runtimeFolderRefusalText().isEmpty());
}
