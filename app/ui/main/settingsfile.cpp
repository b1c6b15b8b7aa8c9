// The main window's settings file "settings.dat".

#include "app/ui/main/settingsfile.h"
#include "app/core/programstate.h"

#include "app/core/globals.h"
#include "platform/savefile.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

namespace {

// "SWST": a settings file, then the layout version.
constexpr quint32 fileMagic = 0x53575354;
constexpr quint16 fileVersion = 1;
// Far more entries than any settings file holds: the sign of a damaged file.
constexpr quint32 maxEntries = 1000;

// A bag's entry of exactly this type; the default otherwise.
template<typename T>
T typedValue(const tessellink::PropertyBag &bag, const QString &key, const T &defaultValue)
{
    for (const auto &entry : bag.entries()) {
        if (entry.first != key)
            continue;
        if (entry.second.typeId() != QMetaType::fromType<T>().id())
            return defaultValue;
        return entry.second.value<T>();
    }
    return defaultValue;
}

// A check box value: 0 or 1 of the stored type; the default otherwise.
qint32 checkValue(const tessellink::PropertyBag &bag, const QString &key, qint32 defaultValue)
{
    const qint32 number = typedValue<qint32>(bag, key, defaultValue);
    return number == 0 || number == 1 ? number : defaultValue;
}

} // namespace

MainSettings defaultSettings(const QString &defaultTasks)
{
    MainSettings settings;
    settings.SaveTasks = defaultTasks;
    return settings;
}

tessellink::PropertyBag settingsToBag(const MainSettings &s, const QString &defaultTasks)
{
    const MainSettings d = defaultSettings(defaultTasks);
    tessellink::PropertyBag bag;
    bag.write(QStringLiteral("chkNewFiles"), s.chkNewFiles, d.chkNewFiles);
    bag.write(QStringLiteral("chkDeletedFiles"), s.chkDeletedFiles, d.chkDeletedFiles);
    bag.write(QStringLiteral("chkSubFolders"), s.chkSubFolders, d.chkSubFolders);
    bag.write(QStringLiteral("chkHidden"), s.chkHidden, d.chkHidden);
    bag.write(QStringLiteral("chkWindowsStart"), s.chkWindowsStart, d.chkWindowsStart);
    bag.write(QStringLiteral("chkTraySymbol"), s.chkTraySymbol, d.chkTraySymbol);
    bag.write(QStringLiteral("chkCPU"), s.chkCPU, d.chkCPU);
    bag.write(QStringLiteral("chkNoMessage"), s.chkNoMessage, d.chkNoMessage);
    bag.write(QStringLiteral("chkReport"), s.chkReport, d.chkReport);
    bag.write(QStringLiteral("cboDays"), s.cboDays, d.cboDays);
    bag.write(QStringLiteral("SaveTasks"), s.SaveTasks, d.SaveTasks);
    bag.write(QStringLiteral("StandardTask"), s.StandardTask, d.StandardTask);
    bag.write(QStringLiteral("chkCustomFolder"), s.chkCustomFolder, d.chkCustomFolder);
    bag.write(QStringLiteral("chkCustomOutput"), s.chkCustomOutput, d.chkCustomOutput);
    bag.write(QStringLiteral("detailsVisible"), s.detailsVisible, d.detailsVisible);
    return bag;
}

MainSettings settingsFromBag(const tessellink::PropertyBag &bag, const QString &defaultTasks)
{
    MainSettings s = defaultSettings(defaultTasks);
    s.chkNewFiles = checkValue(bag, QStringLiteral("chkNewFiles"), s.chkNewFiles);
    s.chkDeletedFiles = checkValue(bag, QStringLiteral("chkDeletedFiles"), s.chkDeletedFiles);
    s.chkSubFolders = checkValue(bag, QStringLiteral("chkSubFolders"), s.chkSubFolders);
    s.chkHidden = checkValue(bag, QStringLiteral("chkHidden"), s.chkHidden);
    s.chkWindowsStart = checkValue(bag, QStringLiteral("chkWindowsStart"), s.chkWindowsStart);
    s.chkTraySymbol = checkValue(bag, QStringLiteral("chkTraySymbol"), s.chkTraySymbol);
    s.chkCPU = checkValue(bag, QStringLiteral("chkCPU"), s.chkCPU);
    s.chkNoMessage = checkValue(bag, QStringLiteral("chkNoMessage"), s.chkNoMessage);
    s.chkReport = checkValue(bag, QStringLiteral("chkReport"), s.chkReport);
    const qint16 days = typedValue<qint16>(bag, QStringLiteral("cboDays"), s.cboDays);
    s.cboDays = days >= 0 && days <= 89 ? days : s.cboDays;
    s.SaveTasks = typedValue<QString>(bag, QStringLiteral("SaveTasks"), s.SaveTasks);
    s.StandardTask = typedValue<QString>(bag, QStringLiteral("StandardTask"), s.StandardTask);
    s.chkCustomFolder = checkValue(bag, QStringLiteral("chkCustomFolder"), s.chkCustomFolder);
    s.chkCustomOutput = checkValue(bag, QStringLiteral("chkCustomOutput"), s.chkCustomOutput);
    s.detailsVisible = typedValue<bool>(bag, QStringLiteral("detailsVisible"), s.detailsVisible);
    return s;
}

QByteArray serializeBag(const tessellink::PropertyBag &bag)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << fileMagic << fileVersion << quint32(bag.entries().size());
    for (const auto &entry : bag.entries())
        out << entry.first << entry.second;
    return bytes;
}

std::optional<tessellink::PropertyBag> deserializeBag(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != fileMagic || version != fileVersion || count > maxEntries)
        return std::nullopt;
    tessellink::PropertyBag bag;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        bag.append(key, value);
    }
    if (!in.atEnd())
        return std::nullopt;
    return bag;
}

QString settingsFile()
{
    return programState().settings.dataFolder() + QStringLiteral("/settings.dat");
}

SettingsRead readSettingsFile(const QString &path, const QString &defaultTasks, MainSettings &settings,
                              QByteArray *bytes)
{
    settings = defaultSettings(defaultTasks);
    if (bytes)
        bytes->clear();
    QFile file(path);
    if (!file.exists())
        return SettingsRead::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return SettingsRead::Unreadable;
    const QByteArray read = file.readAll();
    const auto bag = deserializeBag(read);
    if (!bag)
        return SettingsRead::Unreadable;
    settings = settingsFromBag(*bag, defaultTasks);
    if (bytes)
        *bytes = read;
    return SettingsRead::Read;
}

ReportAgeFilter reportAgeFilterOf(const MainSettings &settings)
{
    return ReportAgeFilter{settings.chkReport == 1, settings.cboDays + 1};
}

QByteArray settingsFileBytes(const MainSettings &settings, const QString &defaultTasks)
{
    return serializeBag(settingsToBag(settings, defaultTasks));
}

bool writeSettingsFile(const QString &path, const MainSettings &settings, const QString &defaultTasks,
                       QString *error)
{
    sw::platform::SaveFile file(path);
    const QByteArray bytes = settingsFileBytes(settings, defaultTasks);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
