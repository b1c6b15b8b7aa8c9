// The main window's settings file "settings.dat".

#pragma once

// The main window's settings file "settings.dat" in the data folder: the
// options of its pages and three shared values, fifteen typed keys. A key
// whose value equals its default is not stored, and a missing key reads as
// its default, so a file written by an older program still loads.

#include "app/ui/common/listgrids.h"

#include <tessellink/propertybag.h>

#include <QByteArray>
#include <QString>

#include <optional>

// The fifteen values, each named by its key. Check box values are 0 or 1.
struct MainSettings
{
    qint32 chkNewFiles = 1;
    qint32 chkDeletedFiles = 1;
    qint32 chkSubFolders = 1;
    qint32 chkHidden = 1;
    qint32 chkWindowsStart = 1;
    qint32 chkTraySymbol = 1;
    qint32 chkCPU = 1;
    qint32 chkNoMessage = 0;
    qint32 chkReport = 1;
    qint16 cboDays = 29; // list index: 29 stands for 30 days
    QString SaveTasks; // the tasks folder
    QString StandardTask; // the standard task's file, empty for none
    qint32 chkCustomFolder = 0;
    qint32 chkCustomOutput = 0;
    bool detailsVisible = true;

    bool operator==(const MainSettings &) const = default;
};

// The defaults: every value as above, the tasks folder `defaultTasks`.
MainSettings defaultSettings(const QString &defaultTasks);

// The settings as a bag, keys in the file's order, defaults left out.
tessellink::PropertyBag settingsToBag(const MainSettings &settings, const QString &defaultTasks);
// The settings a bag holds; a missing key, a value of another type or a
// value out of its range gives the default.
MainSettings settingsFromBag(const tessellink::PropertyBag &bag, const QString &defaultTasks);

// The bytes of a bag in the settings file, and a bag back from them. The
// reading takes only the fifteen keys, each only in the type it is written
// in, the type checked before the value is read: any other key or type,
// bytes cut short or left over make the bytes no settings file, and no bag
// comes from them. A value out of its range is left to settingsFromBag.
QByteArray serializeBag(const tessellink::PropertyBag &bag);
std::optional<tessellink::PropertyBag> deserializeBag(const QByteArray &bytes);

// dataFolder + "/settings.dat".
QString settingsFile();

enum class SettingsRead {
    Missing, // no file: the first start
    Read,
    Unreadable, // a file that cannot be read or is no settings file
};

// Reads the file into `settings`; for a missing or unreadable file
// `settings` gets the defaults. `bytes`, when given, gets the bytes of a
// file read (empty otherwise).
SettingsRead readSettingsFile(const QString &path, const QString &defaultTasks, MainSettings &settings,
                              QByteArray *bytes = nullptr);

// The report-age rule the settings give.
ReportAgeFilter reportAgeFilterOf(const MainSettings &settings);

// The bytes writeSettingsFile writes for `settings`.
QByteArray settingsFileBytes(const MainSettings &settings, const QString &defaultTasks);

// Replaces the file in one step; false (and the old file as it was) when it
// cannot be written.
bool writeSettingsFile(const QString &path, const MainSettings &settings, const QString &defaultTasks,
                       QString *error = nullptr);
