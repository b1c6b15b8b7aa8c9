#include "app/core/globals.h"

#include "app/core/language.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <stdexcept>

bool detailsVisible = true;
QString dataFolder;
QString logFolder;
QString tasksFolder;
QString defaultTasksFolder;
bool firstRun = false;
bool autoStarted = false;
QString pendingCommand;
bool isWin64 = false;
bool clockUsesAmPm = false;
bool languageLoaded = false;
QHash<QString, QString> languageTexts;
QList<DataTypeEntry> dataTypes;
qint16 dataTypeCount = 0;
QString customDataTypeLabel;
QString checkFileHeader;
std::array<QString, 5> folderPlaceholderNames;
QList<RecentReportEntry> recentReports;
qint16 recentReportCount = 0;
QString standardTask;
bool msgOpen = false;
qint32 msgResult = 0;
bool dialogDone = false;
QString dialogAnswerFile;

void addDataType(const QString &name, const QString &extensions)
{
    if (dataTypeCount == std::numeric_limits<qint16>::max())
        throw std::overflow_error("file-type table full");
    dataTypes.append(DataTypeEntry{name, extensions});
    ++dataTypeCount;
}

void clearDataTypes()
{
    dataTypes.clear();
    dataTypeCount = 0;
}

QString defaultCheckFileHeaderText()
{
    return QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n"
                          "; Bitte laden Sie die aktuelle Version unter "
                          "https://www.sumwright.example/download herunter.\r\n");
}

void initSharedTexts()
{
    clearDataTypes();
    addDataType(getText(QStringLiteral("Main.DataType1"), QStringLiteral("Systemdateien")),
                QStringLiteral("dll,sys,exe,msi,msc,ocx,scr,com,pif,java,jar,vbs"));
    addDataType(getText(QStringLiteral("Main.DataType2"), QStringLiteral("Dokumente")),
                QStringLiteral("pdf,txt,doc,docx"));
    addDataType(getText(QStringLiteral("Main.DataType3"), QStringLiteral("Grafikdateien")),
                QStringLiteral("jpg,png,gif,bmp,jpeg"));
    addDataType(getText(QStringLiteral("Main.DataType4"), QStringLiteral("Alle Dateien")), QStringLiteral("*"));

    customDataTypeLabel = getText(QStringLiteral("Main.DataTypeCustom"), QStringLiteral("Benutzerdefiniert"));

    checkFileHeader = getText(QStringLiteral("Main.FileHeader"), defaultCheckFileHeaderText())
                      + QStringLiteral("; <datetime><O>\r\n");

    folderPlaceholderNames = {
        getText(QStringLiteral("Task.SysDir"), QStringLiteral("Systemverzeichnis")),
        getText(QStringLiteral("Task.WinDir"), QStringLiteral("Windowsverzeichnis")),
        getText(QStringLiteral("Task.MyDocs"), QStringLiteral("Meine Dokumente")),
        getText(QStringLiteral("Task.MainDrive"), QStringLiteral("Hauptlaufwerk")),
        getText(QStringLiteral("Task.Hosts"), QStringLiteral("Hosts-Verzeichnis")),
    };
}

qint32 beginFileAccess(qint32)
{
    return 0;
}

qint32 endFileAccess(qint32)
{
    return 0;
}

bool initDataFolder()
{
    dataFolder = sw::platform::dataFolder();
    QDir dir;
    if (!QFileInfo(dataFolder).isDir()) {
        if (!dir.mkpath(dataFolder))
            return false;
        firstRun = true;
    }
    logFolder = dataFolder + QStringLiteral("/Log");
    tasksFolder = dataFolder + QStringLiteral("/Tasks");
    defaultTasksFolder = tasksFolder;
    const bool log = dir.mkpath(logFolder);
    const bool tasks = dir.mkpath(tasksFolder);
    return log && tasks;
}

bool isValidTypePattern(const QString &currentText, const QStringList &entries, const QString &pattern)
{
    if (currentText == customDataTypeLabel)
        return false;
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        if (entries.at(i) == pattern)
            return true;
    }

    QString normalised = pattern;
    normalised.remove(QLatin1Char(' '));
    normalised.replace(QLatin1Char(';'), QLatin1Char(','));
    if (normalised.isEmpty())
        return false;
    const QStringList parts = normalised.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
    }
    if (normalised == QLatin1String("*"))
        return true;
    static const QString forbidden = QStringLiteral("?:/\\*<>|");
    for (const QChar c : normalised) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}
