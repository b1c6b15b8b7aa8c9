#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/relay.h"
#include "app/core/startup.h"
#include "environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <vector>

namespace {

class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = sw::test::sandboxRoot() + QStringLiteral("/cmdline");
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/sub dir"));
        touch(root + QStringLiteral("/sub dir/check sum.md5"));
        touch(root + QStringLiteral("/plain.md5"));
        touch(root + QStringLiteral("/-S"));
        previousCurrent = QDir::currentPath();
        QDir::setCurrent(root);
        autoStarted = false;
        pendingCommand.clear();
    }
    void TearDown() override { QDir::setCurrent(previousCurrent); }

    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString root;
    QString previousCurrent;
};

TEST_F(CommandLine, Table)
{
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
        autoStarted = !c.autoStarted;
        pendingCommand.clear();
        const QString text = c.text.contains(QLatin1String("%1")) ? c.text.arg(root) : c.text;
        readCommandLine(text);
        EXPECT_EQ(autoStarted, c.autoStarted) << text.toStdString();
        EXPECT_EQ(pendingCommand, c.command.isEmpty() ? QString() : root + c.command) << text.toStdString();
    }
}

TEST_F(CommandLine, ArgumentsAreJoinedAsOneText)
{
    struct Case
    {
        QStringList arguments;
        QString text;
    };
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

    readCommandLine(commandLineText(
        {QStringLiteral("sumwright"), root + QStringLiteral("/sub"), QStringLiteral("dir/check sum.md5")}));
    EXPECT_EQ(pendingCommand, root + QStringLiteral("/sub dir/check sum.md5"));
}

TEST(SharedState, PreparedWithTheGermanDefaultsWithoutALanguageFile)
{
    initDataFolder();
    recentReports.append(RecentReportEntry{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    recentReportCount = 1;
    prepareSharedState();
    EXPECT_FALSE(languageLoaded);
    EXPECT_FALSE(isWin64);
    ASSERT_EQ(dataTypeCount, 4);
    EXPECT_EQ(dataTypes.at(3).name, QStringLiteral("Alle Dateien"));
    EXPECT_EQ(customDataTypeLabel, QStringLiteral("Benutzerdefiniert"));
    EXPECT_TRUE(checkFileHeader.endsWith(QStringLiteral("; <datetime><O>\r\n")));
    EXPECT_EQ(folderPlaceholderNames[4], QStringLiteral("Hosts-Verzeichnis"));
    EXPECT_TRUE(recentReports.isEmpty());
    EXPECT_EQ(recentReportCount, 0);
}

TEST(Shutdown, CleanupRunsEveryStepInOrderEvenWhenOneFails)
{
    initDataFolder();
    prepareSharedState();
    languageLoaded = true;
    languageTexts.insert(QStringLiteral("MAIN.DATATYPE4"), QStringLiteral("All files"));
    ASSERT_EQ(getText(QStringLiteral("Main.DataType4"), QStringLiteral("Alle Dateien")), QStringLiteral("All files"));
    ASSERT_TRUE(writeCommandFile(QStringLiteral("-v")));

    std::vector<QString> steps;
    bool typesGoneBeforeEditor = false;
    setShutdownWindows({[&] {
                            typesGoneBeforeEditor = dataTypeCount == 0 && dataTypes.isEmpty();
                            steps.push_back(QStringLiteral("task editor"));
                            throw std::runtime_error("unload failed");
                        },
                        [&] {
                            steps.push_back(QStringLiteral("about"));
                            EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/command.dat")));
                        },
                        [&] {
                            // Released only after the windows are gone.
                            steps.push_back(QStringLiteral("schedules"));
                            EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/command.dat")));
                            throw std::runtime_error("release failed");
                        }});
    shutdownCleanup();
    setShutdownWindows({});

    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("task editor"), QStringLiteral("about"),
                                           QStringLiteral("schedules")}));
    EXPECT_TRUE(typesGoneBeforeEditor);
    EXPECT_FALSE(QFile::exists(dataFolder + QStringLiteral("/command.dat")));
    EXPECT_EQ(getText(QStringLiteral("Main.DataType4"), QStringLiteral("Alle Dateien")),
              QStringLiteral("Alle Dateien"));
    languageLoaded = false;
}

TEST(Shutdown, CleanupWithoutWindowsOrCommandFile)
{
    initDataFolder();
    deleteCommandFile();
    setShutdownWindows({});
    EXPECT_NO_THROW(shutdownCleanup());
}

} // namespace
