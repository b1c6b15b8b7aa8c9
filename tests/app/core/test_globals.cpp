/*
 * Tests the program-wide state in globals.h: checking typed file type patterns, building the
 * built-in texts and file type table with or without language texts, the table's size limit,
 * creating the data folder, and the file access hooks. The tests write these globals directly, so
 * GlobalsTest resets the language state before and after each test and clears the type table at
 * the end. Without that reset, texts from one test would carry into the next. The expected texts
 * are the German defaults used when no language is loaded.
 */
#include "app/core/globals.h"
#include "app/core/language.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

class GlobalsTest : public ::testing::Test
{
protected:
    // Each test starts from the unloaded language state and the default custom label.
    void SetUp() override
    {
        languageLoaded = false;
        languageTexts.clear();
        customDataTypeLabel = QStringLiteral("Benutzerdefiniert");
    }
    void TearDown() override
    {
        languageLoaded = false;
        languageTexts.clear();
        clearDataTypes();
    }
};

// The entries of a type box in order: four named types, then the custom entry last.
const QStringList kTypeEntries = {QStringLiteral("Systemdateien"), QStringLiteral("Dokumente"),
                                  QStringLiteral("Grafikdateien"), QStringLiteral("Alle Dateien"),
                                  QStringLiteral("Benutzerdefiniert")};

} // namespace

TEST_F(GlobalsTest, TypePatterns)
{
    struct Case
    {
        const char *current;
        const char *pattern;
        bool valid;
    };
    const Case cases[] = {
        {"pdf", "pdf", true},
        {"pdf", "pdf; txt", true},
        {"pdf", "pdf;txt", true},
        {"pdf", "pdf,txt,doc", true},
        {"pdf", " pdf , txt ", true},
        {"pdf", "pdf,,txt", false},
        {"pdf", ",pdf", false},
        {"pdf", "pdf,", false},
        {"pdf", ";", false},
        {"pdf", "", false},
        {"pdf", "   ", false},
        {"*", "*", true},
        {"*", " * ", true},
        {"*", "*.txt", false},
        {"*", "*,pdf", false},
        {"pdf", "a:b", false},
        {"pdf", "a|b", false},
        {"pdf", "a/b", false},
        {"pdf", "a\\b", false},
        {"pdf", "a?b", false},
        {"pdf", "a<b", false},
        {"pdf", "a>b", false},
        // The custom entry's text as the box's current text: never valid.
        {"Benutzerdefiniert", "pdf", false},
        {"Benutzerdefiniert", "Dokumente", false},
        // A pattern equal to one of the first four entries is valid without further tests.
        {"Alle Dateien", "Alle Dateien", true},
        {"Systemdateien", "Systemdateien", true},
        // The last entry is the custom entry, not a type.
        {"x", "Benutzerdefiniert", true},
        {"x", "Benutzer/definiert", false},
        {"x", "dokumente", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidTypePattern(QString::fromUtf8(c.current), kTypeEntries, QString::fromUtf8(c.pattern)), c.valid)
            << "current '" << c.current << "', pattern '" << c.pattern << "'";
}

TEST_F(GlobalsTest, SharedTextsWithoutLanguageFile)
{
    initSharedTexts();
    // Without a language, initSharedTexts fills four types, the custom label, five folder
    // placeholder names and the check file header, all from built-in defaults.
    ASSERT_EQ(dataTypeCount, 4);
    ASSERT_EQ(dataTypes.size(), 4);
    const DataTypeEntry expected[] = {
        {QStringLiteral("Systemdateien"), QStringLiteral("dll,sys,exe,msi,msc,ocx,scr,com,pif,java,jar,vbs")},
        {QStringLiteral("Dokumente"), QStringLiteral("pdf,txt,doc,docx")},
        {QStringLiteral("Grafikdateien"), QStringLiteral("jpg,png,gif,bmp,jpeg")},
        {QStringLiteral("Alle Dateien"), QStringLiteral("*")},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dataTypes.at(i).name, expected[i].name);
        EXPECT_EQ(dataTypes.at(i).extensions, expected[i].extensions);
    }
    EXPECT_EQ(customDataTypeLabel, QStringLiteral("Benutzerdefiniert"));
    EXPECT_EQ(folderPlaceholderNames[0], QStringLiteral("Systemverzeichnis"));
    EXPECT_EQ(folderPlaceholderNames[1], QStringLiteral("Windowsverzeichnis"));
    EXPECT_EQ(folderPlaceholderNames[2], QStringLiteral("Meine Dokumente"));
    EXPECT_EQ(folderPlaceholderNames[3], QStringLiteral("Hauptlaufwerk"));
    EXPECT_EQ(folderPlaceholderNames[4], QStringLiteral("Hosts-Verzeichnis"));

    // Two comment lines, then the "; <datetime><O>" line, each ending in CR LF.
    const QStringList lines = checkFileHeader.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("; Bitte laden Sie die aktuelle Version unter ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" herunter.")));
    EXPECT_EQ(lines[2], QStringLiteral("; <datetime><O>"));
    EXPECT_EQ(lines[3], QString());

    // Built again (a second start-up step) it replaces the table instead of growing it.
    initSharedTexts();
    EXPECT_EQ(dataTypeCount, 4);
}

TEST_F(GlobalsTest, SharedTextsFromLanguageTexts)
{
    languageTexts.insert(QStringLiteral("MAIN.DATATYPE2"), QStringLiteral("Documents"));
    languageTexts.insert(QStringLiteral("MAIN.DATATYPECUSTOM"), QStringLiteral("Custom"));
    languageTexts.insert(QStringLiteral("MAIN.FILEHEADER"), QStringLiteral("; Made by Sumwright\\n; second"));
    languageTexts.insert(QStringLiteral("TASK.HOSTS"), QStringLiteral("Hosts folder"));
    languageLoaded = true;
    initSharedTexts();
    EXPECT_EQ(dataTypes.at(0).name, QStringLiteral("Systemdateien"));
    EXPECT_EQ(dataTypes.at(1).name, QStringLiteral("Documents"));
    EXPECT_EQ(customDataTypeLabel, QStringLiteral("Custom"));
    EXPECT_EQ(folderPlaceholderNames[4], QStringLiteral("Hosts folder"));
    // A header text without a final line break runs into the "; <datetime><O>" line.
    EXPECT_EQ(checkFileHeader, QStringLiteral("; Made by Sumwright\r\n; second; <datetime><O>\r\n"));
}

TEST_F(GlobalsTest, FileTypeTableOverflows)
{
    // The table is capped at 32767 entries, the largest signed 16-bit value. The next add throws
    // std::overflow_error and leaves the table at that size.
    clearDataTypes();
    for (int i = 0; i < 32767; ++i)
        addDataType(QStringLiteral("n"), QStringLiteral("x"));
    EXPECT_EQ(dataTypeCount, 32767);
    EXPECT_THROW(addDataType(QStringLiteral("n"), QStringLiteral("x")), std::overflow_error);
    EXPECT_EQ(dataTypes.size(), 32767);
}

TEST_F(GlobalsTest, DataFolder)
{
    const QString root = sw::platform::dataFolder();
    // Deletes whatever sw::platform::dataFolder() names, so initDataFolder has to create it and
    // report a first run.
    QDir(root).removeRecursively();
    firstRun = false;
    EXPECT_TRUE(initDataFolder());
    EXPECT_TRUE(firstRun);
    EXPECT_EQ(dataFolder, root);
    EXPECT_TRUE(dataFolder.endsWith(QStringLiteral("/Sumwright")));
    EXPECT_EQ(logFolder, root + QStringLiteral("/Log"));
    EXPECT_EQ(tasksFolder, root + QStringLiteral("/Tasks"));
    EXPECT_EQ(defaultTasksFolder, tasksFolder);
    EXPECT_TRUE(QFileInfo(logFolder).isDir());
    EXPECT_TRUE(QFileInfo(tasksFolder).isDir());

    // A second start finds the folder; a missing subfolder is made again.
    firstRun = false;
    QDir(logFolder).removeRecursively();
    EXPECT_TRUE(initDataFolder());
    EXPECT_FALSE(firstRun);
    EXPECT_TRUE(QFileInfo(logFolder).isDir());
}

TEST_F(GlobalsTest, FileAccessHooksDoNothing)
{
    // The hooks accept an optional number and return 0 in each case shown.
    EXPECT_EQ(beginFileAccess(7), 0);
    EXPECT_EQ(endFileAccess(7), 0);
    EXPECT_EQ(beginFileAccess(), 0);
}
