// The program's, data, work and runtime folders.

#pragma once

#include <QString>

#include <functional>

namespace sw::platform {

// The program folder: the hashing library, "help.html" and "language.lng"
// are looked up there. It is the folder the executable lives in, except for
// the window program in <root>/libexec/sumwright, whose folder is that of
// the launcher that starts it, <root>/bin.
QString programFolder();
void setProgramFolder(const QString &folder); // tests and tools; "" restores the real one

// Takes the launcher's path (the variable launcherVariable, set by
// app/launcher.c) out of `environment` (the process's environ), as
// Termination::holdRequestsFromStart does with its variable: called from the
// executable's first code, without allocating. The text stays where it is.
void takeLauncherFromStart(char **environment);
inline constexpr const char *launcherVariable = "SUMWRIGHT_LAUNCHER";
// The file the user started: the launcher when it started this program,
// otherwise the executable itself.
QString startedFile();

// $XDG_DATA_HOME (default ~/.local/share) + "/Sumwright", without trailing "/".
QString dataFolder();

// Creates the data folder with its subfolders "Log" and "Tasks"; false when
// any of them cannot be made.
bool ensureDataFolder();

// The folder for temporary files: $TMPDIR when it names an existing folder,
// otherwise the standard "/tmp" (said once on stderr). Never the root folder
// or the program's folder; empty only when not even "/tmp" exists.
QString tempFolder();
// The folder $TMPDIR names when it is not an existing folder (and tempFolder()
// used "/tmp" instead); empty when $TMPDIR is unset or fine.
QString missingTempFolder();

// A private (0700) work folder of this process under the temp folder, made on
// first use and removed when the process ends. Empty when it cannot be made.
// Its name carries the process id ("sumwright-<pid>-XXXXXX"); before it is
// made, the work folders that killed runs left behind are removed. In a temp
// folder that other users may write (such as /tmp) the folder is held open
// and the path returned leads through that descriptor ("/proc/self/fd/N"),
// so that a rename of the folder and another put under its name lead none
// of its files elsewhere.
QString workFolder();
// A path in the work folder as a user reads it: a path that leads through
// the held descriptor is named by the folder's real name ("/tmp/sumwright-…");
// any other path as it stands.
QString shownWorkPath(const QString &path);

// Removes from `tempFolder` the work folders of runs that are gone: real
// folders (never links) owned by `owner` and named by the work folder's
// pattern whose process no longer exists. `processAlive` tells whether a
// process id is in use (null: asked of the system). Nothing is followed
// through a link while removing. Returns how many folders were removed.
using ProcessProbe = std::function<bool(long pid)>;
int removeStaleWorkFolders(const QString &tempFolder, unsigned owner, const ProcessProbe &processAlive = {});

// The per-user runtime folder for sockets and locks: $XDG_RUNTIME_DIR when it
// is a real folder of this user's that nobody else may enter (said once on
// standard error when it is not), else a private folder of this user's in the
// temp folder; empty when neither can be had.
QString runtimeFolder();
// What runtimeFolder() could not use, for the words a user is shown: the
// folder XDG_RUNTIME_DIR names when it is not ours alone (empty when it is,
// or when none is named), and the fallback folder when that could not be had
// either (`fallbackError` the system's error when it could not be made, 0
// when it is there but no private folder of ours). `used` is the folder used.
struct RuntimeFolderRefusal
{
    QString named;
    QString fallback;
    int fallbackError = 0;
    QString used;
};
RuntimeFolderRefusal runtimeFolderRefusal();
// Tests stand in another user as the owner the fallback runtime folder must have.
void setRuntimeOwnerForTests(unsigned owner);

} // namespace sw::platform
