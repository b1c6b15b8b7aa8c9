// The shell's special folders by their numbers.

#pragma once

#include "platform/service.h"

#include <QString>

namespace sw::platform {

// The shell's special folders, by the numbers the program stores and asks for.
class SpecialFolders
{
    SW_SERVICE_SLOT(SpecialFolders)
public:
    enum Id {
        Documents = 5, // the user's documents folder; the home folder while that does not exist
        AppData = 26, // roaming application data: $XDG_DATA_HOME
        Windows = 36, // the system's own folder: "/usr"
        System = 37, // the system's programs: "/usr/bin"
    };
    virtual ~SpecialFolders() = default;
    // The folder's path without trailing "/" (the root stays "/"); empty when unknown.
    virtual QString path(int id) const;
};

// Folder placeholders stored in tasks ("{sysdir}", "{sysdir32}", "{windir}",
// "{mydocs}", "{maindrive}", "{hosts}"), recognised without regard to case.
// Returns the folder a placeholder stands for, or an empty text when the text
// is not a placeholder.
QString placeholderFolder(const QString &placeholder);

// The path with a leading placeholder replaced by its folder; any other path
// comes back unchanged.
QString resolvePlaceholders(const QString &path);

// The folder a task's location names: a location that is a placeholder as a
// whole gives the placeholder's folder, any other location comes back as
// written (an unknown placeholder included).
QString locationFolder(const QString &location);

} // namespace sw::platform
