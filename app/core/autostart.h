// The program's entry for starting with the desktop session.

#pragma once

#include <QString>

// Starting with the desktop session. `valueName` names the entry ("Sumwright"),
// `data` is the command line that starts the program with "-s".

// Writes the entry; true when it was written. A second write replaces the first.
// `error` (when given) receives the reason of a failure.
bool setAutostart(const QString &valueName, const QString &data, QString *error = nullptr);
// The file of the entry.
QString autostartPath(const QString &valueName);

// Deletes the entry; true when it existed and was deleted.
bool removeAutostart(const QString &valueName);

// The command line of the entry for this program: its path in double quotes
// followed by " -s".
QString autostartData();
