#pragma once

// The application core's global state: one set of values for the program's
// life. Texts start empty, flags false, counts 0 and collections empty until
// the start-up code or the windows set them.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// One row of the file-type table: the display name and a comma-separated list
// of extensions without dots, or "*" for all files.
struct DataTypeEntry
{
    QString name;
    QString extensions;
};

// One entry of the recent-reports list.
struct RecentReportEntry
{
    QString menuText;
    QString reportFile;
    QString runKey;
};

// The progress window shows its details (a setting of the main window).
extern bool detailsVisible;
// The data folder ($XDG_DATA_HOME/Sumwright), without trailing "/".
extern QString dataFolder;
// dataFolder + "/Log"; created at start.
extern QString logFolder;
// The folder that receives the check files of new tasks; dataFolder + "/Tasks"
// at start, later the main window's setting.
extern QString tasksFolder;
// dataFolder + "/Tasks".
extern QString defaultTasksFolder;
// The data folder had to be created at this start.
extern bool firstRun;
// The command line was exactly "-s".
extern bool autoStarted;
// The command for the main window: empty, the long path of an existing file, or "-v".
extern QString pendingCommand;
// 64-bit Windows: always false here.
extern bool isWin64;
// The locale shows times with an AM/PM designator (see detectClockUsesAmPm).
extern bool clockUsesAmPm;
// A language file was read and accepted.
extern bool languageLoaded;
// The language texts, keyed by SECTION.NAME in upper case.
extern QHash<QString, QString> languageTexts;
// The file-type table and its number of entries.
extern QList<DataTypeEntry> dataTypes;
extern qint16 dataTypeCount;
// Display text of the custom entry of the type combo boxes.
extern QString customDataTypeLabel;
// The check-file header template ("<datetime>" and "<O>" are replaced by the writers).
extern QString checkFileHeader;
// Display names of the folder placeholders {SYSDIR}, {WINDIR}, {MYDOCS},
// {MAINDRIVE}, {HOSTS}, in this order.
extern std::array<QString, 5> folderPlaceholderNames;
// The recent-reports list, newest first.
extern QList<RecentReportEntry> recentReports;
extern qint16 recentReportCount;
// Task file of the standard task; empty for none.
extern QString standardTask;
// State of the message box.
extern bool msgOpen;
extern qint32 msgResult;
// State of the open and save dialogs.
extern bool dialogDone;
extern QString dialogAnswerFile;

// Appends a row to the file-type table; throws std::overflow_error when the
// table already holds 32,767 entries.
void addDataType(const QString &name, const QString &extensions);

// Fills the file-type table, customDataTypeLabel, checkFileHeader and
// folderPlaceholderNames from the language texts (or their defaults).
// Any earlier file-type table is replaced.
void initSharedTexts();

// The default text of the check-file header (two comment lines, each ending in CR LF).
QString defaultCheckFileHeaderText();

// Erases the file-type table.
void clearDataTypes();

// True when an optional argument was given.
template<typename T>
bool hasValue(const std::optional<T> &value)
{
    return value.has_value();
}

// Hooks around every access to the file system; they do nothing, leave the
// state value as it is and return 0.
qint32 beginFileAccess(qint32 state = 0);
qint32 endFileAccess(qint32 state = 0);

// Sets dataFolder, logFolder, tasksFolder and defaultTasksFolder and creates
// the data folder with its "Log" and "Tasks" subfolders; firstRun becomes true
// when the data folder had to be created. When the data folder cannot be made,
// the three subfolder paths stay as they were and false is returned.
bool initDataFolder();

// The file-type pattern test of the type combo boxes, given the box's current
// text and its list entries (the last entry being the custom entry).
bool isValidTypePattern(const QString &currentText, const QStringList &entries, const QString &pattern);
