#include "app/core/language.h"
#include "app/core/programstate.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

// Each test starts from a fresh program state.
class ProgramStateTest : public ::testing::Test
{
protected:
    void SetUp() override { state.texts.setCustomDataTypeLabel(QStringLiteral("Benutzerdefiniert")); }

    ProgramState state;
};

const QStringList kTypeEntries = {QStringLiteral("Systemdateien"), QStringLiteral("Dokumente"),
                                  QStringLiteral("Grafikdateien"), QStringLiteral("Alle Dateien"),
                                  QStringLiteral("Benutzerdefiniert")};

} // namespace

TEST_F(ProgramStateTest, TypePatternsAcceptListsWithoutEmptyItems)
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
        EXPECT_EQ(state.texts.isValidTypePattern(QString::fromUtf8(c.current), kTypeEntries, QString::fromUtf8(c.pattern)), c.valid)
            << "current '" << c.current << "', pattern '" << c.pattern << "'";
}

TEST_F(ProgramStateTest, SharedTextsWithoutLanguageFile)
{
    state.texts.initSharedTexts();
    ASSERT_EQ(state.texts.dataTypeCount(), 4);
    ASSERT_EQ(state.texts.dataTypes().size(), 4);
    const DataTypeEntry expected[] = {
        // Programs in Linux system folders have no extension: the row takes all.
        {QStringLiteral("Systemdateien"), QStringLiteral("*")},
        {QStringLiteral("Dokumente"), QStringLiteral("pdf,txt,doc,docx")},
        {QStringLiteral("Grafikdateien"), QStringLiteral("jpg,png,gif,bmp,jpeg")},
        {QStringLiteral("Alle Dateien"), QStringLiteral("*")},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(state.texts.dataTypes().at(i).name, expected[i].name);
        EXPECT_EQ(state.texts.dataTypes().at(i).extensions, expected[i].extensions);
    }
    EXPECT_EQ(state.texts.customDataTypeLabel(), QStringLiteral("Benutzerdefiniert"));
    // Linux names of the special places {sysdir} /usr/bin, {windir} /usr,
    // {mydocs}, {maindrive} / and {hosts} /etc.
    EXPECT_EQ(state.texts.folderPlaceholderNames()[0], QStringLiteral("Systemprogramme"));
    EXPECT_EQ(state.texts.folderPlaceholderNames()[1], QStringLiteral("Systemverzeichnis"));
    EXPECT_EQ(state.texts.folderPlaceholderNames()[2], QStringLiteral("Dokumente"));
    EXPECT_EQ(state.texts.folderPlaceholderNames()[3], QStringLiteral("Wurzelverzeichnis"));
    EXPECT_EQ(state.texts.folderPlaceholderNames()[4], QStringLiteral("Konfigurationsverzeichnis"));

    // Two comment lines, then the "; <datetime><O>" line, each ending in CR LF.
    const QStringList lines = state.texts.checkFileHeader().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("; Bitte laden Sie die aktuelle Version unter ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" herunter.")));
    EXPECT_EQ(lines[2], QStringLiteral("; <datetime><O>"));
    EXPECT_EQ(lines[3], QString());

    // Built again (a second start-up step) it replaces the table instead of growing it.
    state.texts.initSharedTexts();
    EXPECT_EQ(state.texts.dataTypeCount(), 4);
}

TEST_F(ProgramStateTest, SharedTextsFromLanguageTexts)
{
    state.texts.languageTexts().insert(QStringLiteral("MAIN.DATATYPE2"), QStringLiteral("Documents"));
    state.texts.languageTexts().insert(QStringLiteral("MAIN.DATATYPECUSTOM"), QStringLiteral("Custom"));
    state.texts.languageTexts().insert(QStringLiteral("MAIN.FILEHEADER"), QStringLiteral("; Made by Sumwright\\n; second"));
    state.texts.languageTexts().insert(QStringLiteral("TASK.HOSTS"), QStringLiteral("Hosts folder"));
    state.texts.setLanguageLoaded(true);
    state.texts.initSharedTexts();
    EXPECT_EQ(state.texts.dataTypes().at(0).name, QStringLiteral("Systemdateien"));
    EXPECT_EQ(state.texts.dataTypes().at(1).name, QStringLiteral("Documents"));
    EXPECT_EQ(state.texts.customDataTypeLabel(), QStringLiteral("Custom"));
    EXPECT_EQ(state.texts.folderPlaceholderNames()[4], QStringLiteral("Hosts folder"));
    // A header text without a final line break runs into the "; <datetime><O>" line.
    EXPECT_EQ(state.texts.checkFileHeader(), QStringLiteral("; Made by Sumwright\r\n; second; <datetime><O>\r\n"));
}

TEST_F(ProgramStateTest, SharedTextsReadTheirOwnLanguageTexts)
{
    // The installed state speaks one language, a second object of texts
    // another: each builds its table and answers text() from its own.
    state.texts.languageTexts().insert(QStringLiteral("MAIN.DATATYPE2"), QStringLiteral("Installed"));
    state.texts.setLanguageLoaded(true);
    SharedTexts own;
    own.languageTexts().insert(QStringLiteral("MAIN.DATATYPE2"), QStringLiteral("Own\\nline"));
    own.languageTexts().insert(QStringLiteral("MAIN.FILEHEADER"), QStringLiteral("; own header\\n"));
    own.setLanguageLoaded(true);
    own.initSharedTexts();
    EXPECT_EQ(own.dataTypes().at(1).name, QStringLiteral("Own\r\nline"));
    EXPECT_EQ(own.checkFileHeader(), QStringLiteral("; own header\r\n; <datetime><O>\r\n"));
    EXPECT_EQ(own.text(QStringLiteral("main.datatype2"), QStringLiteral("x")), QStringLiteral("Own\r\nline"));
    EXPECT_EQ(getText(QStringLiteral("Main.DataType2"), QStringLiteral("x")), QStringLiteral("Installed"));

    // Its texts not accepted (no language file loaded): the defaults, whatever
    // the installed state holds.
    SharedTexts notLoaded;
    notLoaded.languageTexts().insert(QStringLiteral("MAIN.DATATYPE2"), QStringLiteral("Own"));
    notLoaded.initSharedTexts();
    EXPECT_EQ(notLoaded.dataTypes().at(1).name, QStringLiteral("Dokumente"));
    EXPECT_EQ(notLoaded.text(QStringLiteral("Main.DataType2"), QStringLiteral("Dokumente")), QStringLiteral("Dokumente"));
}

TEST_F(ProgramStateTest, FileTypeTableOverflows)
{
    state.texts.clearDataTypes();
    for (int i = 0; i < 32767; ++i)
        state.texts.addDataType(QStringLiteral("n"), QStringLiteral("x"));
    EXPECT_EQ(state.texts.dataTypeCount(), 32767);
    EXPECT_THROW(state.texts.addDataType(QStringLiteral("n"), QStringLiteral("x")), std::overflow_error);
    EXPECT_EQ(state.texts.dataTypes().size(), 32767);
}

TEST_F(ProgramStateTest, FirstStartMakesTheDataFolderAndItsSubfolders)
{
    const QString root = sw::platform::dataFolder();
    QDir(root).removeRecursively();
    EXPECT_FALSE(state.settings.firstRun());
    EXPECT_TRUE(state.settings.initDataFolder());
    EXPECT_TRUE(state.settings.firstRun());
    EXPECT_EQ(state.settings.dataFolder(), root);
    EXPECT_TRUE(state.settings.dataFolder().endsWith(QStringLiteral("/Sumwright")));
    EXPECT_EQ(state.settings.logFolder(), root + QStringLiteral("/Log"));
    EXPECT_EQ(state.settings.tasksFolder(), root + QStringLiteral("/Tasks"));
    EXPECT_EQ(state.settings.defaultTasksFolder(), state.settings.tasksFolder());
    EXPECT_TRUE(QFileInfo(state.settings.logFolder()).isDir());
    EXPECT_TRUE(QFileInfo(state.settings.tasksFolder()).isDir());

    // A second start finds the folder; a missing subfolder is made again.
    AppSettings secondStart;
    QDir(state.settings.logFolder()).removeRecursively();
    EXPECT_TRUE(secondStart.initDataFolder());
    EXPECT_FALSE(secondStart.firstRun());
    EXPECT_TRUE(QFileInfo(state.settings.logFolder()).isDir());

    // A regular file where a subfolder belongs is no subfolder.
    for (const QString &sub : {state.settings.logFolder(), state.settings.tasksFolder()}) {
        SCOPED_TRACE(sub.toStdString());
        ASSERT_TRUE(QDir(sub).removeRecursively());
        QFile file(sub);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        AppSettings blocked;
        EXPECT_FALSE(blocked.initDataFolder());
        EXPECT_TRUE(QFileInfo(sub).isFile());
        ASSERT_TRUE(QFile::remove(sub));
        ASSERT_TRUE(QDir().mkpath(sub));
    }
}
