// Small file-system routines that answer plainly instead of failing.

#pragma once

// Small file-system routines shared by the start-up code, the list files, the
// dialogs, the grid fillers and the windows. They answer plainly instead of
// failing: false, an empty text or an empty list. Paths use "/"; a folder
// path has no trailing "/" unless a routine says so (the root stays "/").
// The routines that need the desktop (folder browser, file icons, opening a
// file) are in app/ui/common/filedialog.h, imagelist.h and shellopen.h.

#include "platform/savefile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// What a path leads to (its links followed), found with one look: a regular
// file, a folder, anything else that exists (a FIFO, a device, a socket), or
// nothing that can be read (also for the empty text).
enum class PathKind {
    Nothing,
    File,
    Folder,
    Other
};
PathKind pathKind(const QString &path);
// True for an existing regular file; false for folders, FIFOs, devices,
// sockets, the empty text and anything that cannot be read.
bool isExistingFile(const QString &path);
// True for anything that exists and is no folder: a regular file, or a FIFO,
// a device or a socket, which is taken to be refused in words where it is
// opened.
bool existsAsNoFolder(const QString &path);
// True for an existing folder.
bool isExistingFolder(const QString &path);
bool isFolder(const QString &path);

// Copies the source file over the target (an existing target is replaced in
// one step; a failure leaves it as it was). False when the copy succeeded,
// true when it failed: a missing or unreadable source, a folder on either
// side, a read-only target (no owner write permission), a failed write.
// On failure `reason`, when given, gets why in the user's words (German): the
// target is read-only, the disk is full, the system's reason for the rest.
bool copyFileFailed(const QString &source, const QString &target, QString *reason = nullptr);
// The same, but the target is replaced only while it is still at `version`,
// the state in which it was read; when another program changed it meanwhile
// nothing is written and `reason` gets `words`.
bool copyFileFailed(const QString &source, const QString &target, QString *reason,
                    const sw::platform::FileVersion &version, const QString &words);

// The last "/"-separated part of the path (empty when the path ends with "/");
// the whole path when it holds no "/", and then `parent` is not touched.
// Only when `parent` is not empty on entry it receives the earlier parts,
// without a trailing "/" ("/a/b.txt" gives "/a"; "/b.txt" and "/" give "/").
// Callers pass a single blank as `parent` when they want the parent.
QString splitPath(const QString &path, QString &parent);

// A dialog answer in the multi-select shape (the folder, then the file names,
// separated by NUL characters; or one full path) as a list: element 0 the
// folder with a trailing "/", elements 1 and up full paths. The empty answer
// gives an empty list.
QStringList splitMultiSelection(const QString &answer);

// The absolute, cleaned form of an existing path ("." and ".." resolved, a
// relative path taken from the working folder); an empty text when the path
// does not exist.
QString getLongPath(const QString &path);

// Opens the file of a path that may name a file by bytes that are not valid
// UTF-8 (see decodeFileName): such a path is opened by its own bytes and the
// descriptor handed to `file`; any other path as QFile opens it. Qt would
// turn those bytes into other characters and open another file. False when
// the file cannot be opened in that mode.
bool openFileByName(QFile &file, const QString &path, QIODevice::OpenMode mode);

// What an entry that exists and is neither a regular file nor a folder is;
// None for a regular file, a folder and a path that leads nowhere. The file
// code answers with the kind; the words for it are chosen above it
// (fileKindText, app/engine/reasontexts.h).
enum class OtherKind {
    None,
    Fifo,
    Device,
    Socket
};

// Opens a file given to be read as a check file or task file (named on the
// command line, by a second start, a dialog or a drop) without waiting for
// anything: a path that leads to no regular file is never opened (a FIFO
// would hold the open until someone writes to it, a device may act on it),
// and a file that became something else since that look is opened without
// waiting, found to be no regular file and closed unread. False when the file
// cannot be opened or is no regular file; `kind` (when given) then says what
// it is (a FIFO, a device, a socket), or stays None when the open failed or
// the path is a folder, and errno says why.
bool openRegularFile(QFile &file, const QString &path, OtherKind *kind = nullptr);
// What the path leads to when it is neither a regular file nor a folder,
// found by a look that opens nothing; None for a regular file, a folder and a
// path that leads nowhere.
OtherKind otherKind(const QString &path);

// The path made absolute against the working folder and cleaned ("." and
// ".." resolved), as QFileInfo::absoluteFilePath gives it, but keeping the
// bytes of names that are not valid UTF-8 (which QFileInfo turns into U+FFFD
// in a relative path). The empty path stays empty.
QString absoluteFileName(const QString &path);

// The program's save file (platform/savefile.h) for a path that may name a
// file by bytes that are not valid UTF-8 (see decodeFileName): such a name is
// written as it is (QSaveFile would write it under another name).
class SaveFile : public sw::platform::SaveFile
{
public:
    explicit SaveFile(const QString &path);
    // The file `name` in a folder opened before; `path` is its whole name.
    SaveFile(std::shared_ptr<const sw::platform::SaveFolder> folder, const QString &name, const QString &path);
};
