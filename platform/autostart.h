// The XDG autostart entry that starts the program with the session.

#pragma once

#include <QString>

namespace sw::platform {

// Starting with the desktop session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop (default ~/.config/autostart).

QString autostartFile(const QString &name);

// One argument of an Exec line, in double quotes, with '"', '`', '$' and '\'
// escaped by a backslash and '%' doubled, as the Desktop Entry rules want.
QString desktopExecArgument(const QString &argument);

// The command line that starts the program with "-s": the quoted program path
// followed by " -s".
QString autostartCommand(const QString &programPath);

// Writes the entry whose Exec line is `command` (an Exec line before the
// string escaping of desktop files, as autostartCommand makes it), replacing
// an earlier one atomically. False when the name is not a plain file name or
// the file cannot be written.
bool writeAutostartEntry(const QString &name, const QString &command, QString *error = nullptr);

// Deletes the entry; false when there was none or it cannot be deleted.
bool removeAutostartEntry(const QString &name);

} // namespace sw::platform
