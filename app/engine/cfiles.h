// The folder walk and file list cFiles, with its failures and skipped entries.

#pragma once

#include "app/engine/reasontexts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include <sys/types.h>

#include <dirent.h>

class QFile;

namespace sw::platform {
class SaveFolder;
}

// A failing file operation inside the folder walk or the file list, handed to
// the engine's run: the error number and its description.
struct cFilesError
{
    int number;
    QString description;
};

// The error numbers of failed file operations: not found, read or write, access.
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrDeviceIO = 57;
inline constexpr int kErrPathAccess = 75;

// The description of a failed file operation in the user's words: what failed
// with which file, by the error number (kErrFileNotFound, kErrDeviceIO,
// kErrPathAccess), followed by the system's reason for `systemError` (an errno
// value, none for 0).
QString fileFailureText(int number, const QString &path, int systemError);
// The error of a file operation that failed just now (the reason taken from errno).
cFilesError fileFailure(int number, const QString &path);

// What the folder walk makes of an entry of a folder (defined in cfiles_parts.h).
enum class WalkEntry : int;

// An entry a run had to leave out, and why.
struct SkippedEntry
{
    enum Reason : qint32 {
        FolderUnreadable = 1, // a folder (or the location itself) that could not be opened
        FileUnreadable = 2, // a file whose content could not be read, or that is no regular file (never opened)
        LineBreakInName = 3, // a name holding CR or LF, which cannot stand on a line
        FileChangedWhileRead = 4, // a file that changed while it was read: no digest of it is true
        InvalidLine = 5, // a line of a check file that names no possible file (its path shortened)
        LinkNotFollowed = 6, // a link to a folder, or a loop of links, which the walk does not enter
        TreeChanged = 7, // a folder the run saw went away while it ran: its files were not judged
    };
    Reason reason;
    QString path;
    // The system's words for why, when it gave any ("" otherwise).
    QString detail = {};
    // The same entry left out for the same reason; the system's words are not compared.
    bool operator==(const SkippedEntry &other) const { return reason == other.reason && path == other.path; }
};

// Whether a file named by a check file can be found: there, gone (the system
// says it does not exist), or not examinable (any other refusal, such as a
// folder on its way that may not be searched, or a failing disk).
struct FileState
{
    enum Kind { Present, Missing, Unexamined };
    Kind kind = Missing;
    int error = 0; // the system's error number for Missing and Unexamined
    bool isFolder = false; // Present: the path is a folder
};

// The folder walk and the file list: collects a location's files into the
// file list (a numbered text file in the work folder), marks entries of that
// list, purges the marked ones, and offers the small file tests and check-file
// probes that the engine uses.
//
// The file list: line 1 is the count of entries (decimal digits, then blanks
// up to 10 characters); every further line is one full path. A marked entry
// has its first character replaced by ">". Lines end with CR LF; text is UTF-8.
// A path that holds CR or LF cannot stand on a line: it is listed as
// `listLine` gives it, and `pathOfListLine` reads it back as unlistable.
class cFiles
{
public:
    cFiles();
    ~cFiles();
    cFiles(const cFiles &) = delete;
    cFiles &operator=(const cFiles &) = delete;

    // The cancel request; each operation that tests it clears it when it starts.
    void setCancel(bool value) { m_cancel = value; }

    // Deletes the file when it exists. Throws cFilesError when that fails.
    void killFile(const QString &path);

    // List mode (markMode false): appends the location's files that pass the
    // filter to the file list and returns the list's new total. Mark mode:
    // marks the listed entries of the location's files and returns how many
    // this call marked. `Name` is a folder, a file or a folder placeholder.
    // Throws cFilesError when the file list cannot be written. In list mode
    // the file `leaveOut` (a run's own output) is not listed, nor counted,
    // and the subfolders are read on the calling thread and a few helper
    // threads (all ended when it returns); the list and the entries left
    // out are the same, in the same order, as a walk on one thread gives.
    qint32 addFiles(const QString &tmpFile, const QString &Name, const QString &files, bool subfolders, bool hidden,
                    bool markMode, const QString &leaveOut = QString());

    bool fileExists(const QString &Filename) const;
    bool dirExists(const QString &DirectoryName) const;

    // True when `search` is one whole line of `file`; with `mark`, `markSym` is
    // written over the start of the first such line. Lookups go through an
    // index of the file's lines kept in memory while the file is unchanged.
    // `Buffer` (the chunk size of a plain scan) is accepted for the callers'
    // sake and not needed. A missing file is created empty.
    bool findInFile(const QString &file, const QString &search, qint32 Buffer, bool mark, const QString &markSym);

    // Rewrites the file list without its marked entries (through the scratch
    // file `Temp`) and returns the new count; 0 after an error, which is reported.
    // Drops the marked lines of the file list through `Temp`; with
    // `onceEach` a line that repeats one before it goes too.
    qint32 clearFile(const QString &source, const QString &Temp, bool onceEach = false);

    // --- Check-file probes and paths ---

    // True when the file looks like a check file: its last non-blank line has
    // a TAB with exactly 32 characters before it, and its first line begins with ";".
    bool isGoodFile(const QString &path);
    // The number of lines (line ends) of the file; the count so far on an error.
    qint32 fileLineCount(const QString &file, qint32 bufferSize);
    // The folder part of a path: "/" for a file in the root, "/dir" for
    // "/dir/a.txt", an existing folder unchanged, "" for a bare name.
    QString getPath(const QString &file) const;
    // The root line of a check file (trimmed), or "" when there is none before
    // the first entry line; its number in the file and its bytes when asked.
    QString findRootTag(const QString &path, qint64 *lineNumber = nullptr, QByteArray *bytes = nullptr);
    // The n-th line from the end (0: the last), blank lines passed over when
    // skipBlankLines; "" when the scan reaches the start of the file first.
    QString readLastLine(const QString &path, bool skipBlankLines, qint32 &nthLastLine);
    // The private work folder, ending with "/".
    QString getTmpPath() const;
    // True when a file can be created and deleted in the folder. Otherwise
    // `error`, when given, gets the system's reason (errno; EACCES where a
    // test's probe refused the folder without setting errno, ENOENT for a
    // folder that is not there).
    bool canSaveInFolder(const QString &path, int *error = nullptr) const;
    // The folder opened once when a file can be created in it (null
    // otherwise, with `error` as canSaveInFolder gives it): a file saved
    // through it lands in the folder that was checked.
    std::shared_ptr<sw::platform::SaveFolder> openSaveFolder(const QString &path, int *error = nullptr) const;
    // True when the folder's entries can be listed; otherwise `error`, when
    // given, gets the system's reason.
    bool canReadFolder(const QString &path, int *error = nullptr) const;
    // Asks the system about a path (following links). Only "does not
    // exist" (ENOENT, ENOTDIR) makes it Missing; every other refusal leaves
    // it Unexamined. A folder on the path that the unreadable-folder probe
    // refuses is refused the same way (EACCES).
    static FileState examine(const QString &path);
    // The outermost folder on the way to `path` that may not be searched
    // (or that the unreadable-folder probe refuses); "" when there is none.
    static QString blockedFolderOn(const QString &path);
    // The system's error number when the file cannot be found or may not be
    // read; 0 otherwise. Asked of its name: the file is never opened.
    static int readError(const QString &path);
    // Why a file could not be hashed, found without opening it: what it is
    // when it is no regular file ("Gerät", "FIFO", "Socket"), else the
    // system's reason from readError ("" when there is none).
    static QString unreadableReason(const QString &path);

    // Why the link at `path` leads to no file that is read: what it leads to
    // (a folder, nothing, a device, a FIFO, a socket) or a loop of links;
    // "" when `path` is no link, or a link to a regular file.
    static QString linkReason(const QString &path);

    // What the walks since the last call left out (list mode only), in the
    // order met: the folders they could not open, the links they did not
    // follow, and the entries that are no regular files (devices, FIFOs,
    // sockets, links to one or to nothing); the record is emptied.
    QList<SkippedEntry> takeSkipped();

    // Replaces the writability test (tests run as root, where every folder is
    // writable). A probe that refuses may set errno to the reason it plays.
    using FolderProbe = std::function<bool(const QString &path)>;
    static void setFolderProbe(FolderProbe probe);
    // Replaces the walk's answer to whether a folder can be opened (tests run
    // as root, who can open every folder): true means it cannot. The walk's
    // threads ask it one at a time (under a lock that setting it takes too).
    static void setUnreadableFolderProbe(FolderProbe probe);

    // Replaces how many bytes of list lines may wait unwritten behind a
    // folder still being read before the list walk starts only the folder
    // that the list needs next (tests; 0 gives back the default).
    static void setWalkWaitingLimit(qsizetype bytes);

    // How a path stands on a line of the file list.
    static QString listLine(const QString &path);
    // Whether a location's type filter (as a task element holds it) takes
    // the file of that path, as the walk decides it.
    static bool typesTake(const QString &types, const QString &path);
    // The path of a list line; `listable` is false for a path that holds CR or LF.
    static QString pathOfListLine(const QString &line, bool *listable = nullptr);
    // True for a list line that stands for a path holding CR or LF.
    static bool isEncodedListLine(const QString &line) { return !line.isEmpty() && line.front() == QChar(0); }

private:
    struct Walk;
    struct FolderRead;
    class ListWalk;
    struct LineIndex;

    // Opens the file list to append to it (with its count line when new);
    // returns the count it holds.
    qint32 openWalkList(QFile &list);
    // Walks a folder, or takes a single file; returns the files taken. In
    // list mode the lines go to `list`.
    qint32 walkLocation(const Walk &walk, QFile *list, const QString &location);
    // Reads the open folder `dir` (its path in read.folder, on `device`):
    // in list mode its files and what it leaves out go to `read`, and each
    // subfolder is handed to the list walk; in mark mode the listed files
    // are marked, subfolders walked here. Returns the files taken.
    qint32 enumerateFolder(const Walk &walk, FolderRead &read, DIR *dir, dev_t device);
    // The steps of enumerateFolder for one entry `name` of the folder `fd`:
    // what a link leads to (one that is not followed, or leads into a virtual
    // file system from the folder's `device`, is named as left out);
    // a subfolder walked (mark mode).
    static WalkEntry followLink(const Walk &walk, FolderRead &read, int fd, const char *name, size_t length,
                                dev_t device);
    qint32 enterSubfolder(const Walk &walk, FolderRead &read, int fd, const char *name, size_t length, dev_t device);
    // Opens the subfolder `name` of the open folder `parent` (its path
    // already in read.folder) to be read, and gives its device; -1 when it is
    // not read: it could not be opened (named as unreadable unless it went
    // away meanwhile), or it is a mount point of a virtual file system.
    static int openSubfolder(FolderRead &read, int parent, const char *name, dev_t parentDevice, dev_t &device);
    // The folder stream of an open folder `fd` (closed on failure, which
    // names the folder as unreadable); null on failure.
    static DIR *openFolderStream(FolderRead &read, int fd);
    // In mark mode: the list's lines of the file `path` marked (returns how many).
    qint32 markListed(const Walk &walk, const QString &path);
    LineIndex *indexFor(const QString &file);
    void dropIndex();

    // Opens a folder of the walk (its path in `folder`, `name` inside `parent`,
    // or the whole path when parent is AT_FDCWD); -1 with errno on failure.
    static int openWalkFolder(int parent, const char *name, const QByteArray &folder);

    std::atomic<bool> m_cancel{false}; // set from the windows' thread while a walk runs on another
    QList<SkippedEntry> m_skipped;
    std::unique_ptr<LineIndex> m_index;
};
