// The program's entry for starting with the desktop session.

#include "app/core/autostart.h"

#include "platform/autostart.h"
#include "platform/paths.h"

// Each function here passes its arguments unchanged to the matching sw::platform call and returns
// that call's result.
bool setAutostart(const QString &valueName, const QString &data, QString *error)
{
    return sw::platform::writeAutostartEntry(valueName, data, error);
}

QString autostartPath(const QString &valueName)
{
    return sw::platform::autostartFile(valueName);
}

bool removeAutostart(const QString &valueName)
{
    return sw::platform::removeAutostartEntry(valueName);
}

QString autostartData()
{
    // The command line is built by the platform layer from what sw::platform::startedFile()
    // returns.
    return sw::platform::autostartCommand(sw::platform::startedFile());
}
