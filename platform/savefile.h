// The one way the program replaces a file: SaveFile and SaveFolder.

#pragma once

// The one way the program replaces a file: the new content is written to a
// temporary file in the target's folder and put in the target's place by
// rename() only once every write, the flush to disk and the close succeeded.
// A failure or a cancel leaves the old file byte for byte.
//
// The target's folder is opened once, when the file is opened (or before,
// by the caller, as a SaveFolder): the temporary, its name, the rename and the
// flush of the folder all act on that open folder, never on its name again.
// Should the folder's name lead elsewhere by the time of the rename (the
// folder was moved and another folder or a link put in its place), nothing is
// written and commit() says so.
//
// The temporary file has no name while it is written (O_TMPFILE) where the
// file system allows it; it is given one just before the rename. Where that
// is not possible it is named ".sumwright-save-XXXXXX": hidden, recognisably
// ours, and passed over by the folder walk. Every temporary carries a mark
// (the extended attribute "user.sumwright.save") from the moment it exists.
// Temporaries that a killed run left behind are removed the next time a file
// is saved in that folder: only marked ones of our name pattern, owned by the
// user, untouched for a while and held by no writer. A user's own file of the
// same name has no mark and is never removed. Where a file system keeps no
// extended attributes, a named leftover stays (it is never guessed to be ours).
//
// What a kill can leave: with O_TMPFILE, nothing while writing; a kill in the
// moment between naming the finished temporary and the rename leaves one
// hidden, marked, complete copy, removed by a later save in that folder.
//
// A target that is a symbolic link is followed (the file it leads to is
// replaced, the link stays) only when the link belongs to the user running
// the program; a link of another user is refused and nothing is written.
// On the way to the target's folder, a link that lies in a folder every user
// may write (such as /tmp) is followed only when it belongs to the user or
// to that folder's owner: another user may have put it there in place of a
// folder, leading the file into a folder of the victim's. Such a link is
// refused and nothing is written.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace sw::platform {

// A folder opened once. A save into it lands in this folder, whatever its name
// leads to later.
class SaveFolder
{
public:
    // Null (and errno set) when the folder cannot be opened. A planted
    // folder link on the way (see above) is not followed: null, errno EPERM
    // and `plantedLink` (when given) gets the link's path.
    static std::shared_ptr<SaveFolder> open(const QByteArray &path, QByteArray *plantedLink = nullptr);
    // The same walk, making each folder on the way that does not exist yet
    // inside the folder opened before it (a planted link is refused before
    // anything is made behind it).
    static std::shared_ptr<SaveFolder> make(const QByteArray &path, QByteArray *plantedLink = nullptr);
    ~SaveFolder();
    SaveFolder(const SaveFolder &) = delete;
    SaveFolder &operator=(const SaveFolder &) = delete;

    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    // True while the folder's name still leads to this folder.
    bool stillNamed() const;
    // True when a file can be made and written in the folder (nothing stays).
    bool canCreateFiles() const;

private:
    SaveFolder(int fd, const QByteArray &path);
    static std::shared_ptr<SaveFolder> openOrMake(const QByteArray &path, QByteArray *plantedLink, bool create);
    int m_fd;
    QByteArray m_path;
};

// One state of a file: the file itself (device and inode), its size and the
// times of its last change of content and of status. Another program's write,
// append or replacement of the file gives another version.
struct FileVersion
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1; // -1: not known
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool known() const { return size >= 0; }
    bool operator==(const FileVersion &) const = default;
};
// The version of an open file (an unknown one when it cannot be asked).
FileVersion fileVersionOf(int fd);

class SaveFile : public QFile
{
public:
    // The target by the bytes of its name.
    explicit SaveFile(const QByteArray &target);
    // The target by a name the program made (encoded as Qt encodes names).
    explicit SaveFile(const QString &target);
    // The file `name` in a folder opened before (name: no slash).
    SaveFile(std::shared_ptr<const SaveFolder> folder, const QByteArray &name);
    ~SaveFile() override;
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    // Write access only (with or without read access); false when the new
    // file cannot be made or the target is another user's link.
    bool open(QIODevice::OpenMode mode) override;
    // Writes what is buffered, flushes it to disk, closes the file and renames
    // it over the target. False (and the target untouched) when any step failed
    // or writing was cancelled; errorString() then says why.
    bool commit();
    // Makes commit() fail: the target stays as it was.
    void cancelWriting();
    // The file is made readable and writable by its owner alone (0600),
    // whatever the file it replaces allowed. Before open().
    void makePrivate() { m_private = true; }
    // The file gets the mode a new file gets (what the user's mask leaves of
    // read and write for all), never the mode of the file it replaces: for
    // the files the program keeps for itself, which another user's rights
    // on an older file must not reach. Before open().
    void useNewFileMode() { m_newFileMode = true; }
    // The target is replaced only while it is still at `version` (the state
    // in which the caller read it): checked just before the rename, so that
    // what another program wrote meanwhile is never overwritten. Otherwise
    // commit() fails with `words` and the target stays as that program left it.
    void replaceOnlyVersion(const FileVersion &version, const QString &words);
    bool seek(qint64 offset) override;

    // The system's error number of the first failure (0: none).
    int systemError() const { return m_errno; }

protected:
    qint64 writeData(const char *data, qint64 length) override;
    qint64 readData(char *data, qint64 maxLength) override;

private:
    // Follows the target's links (the user's own only) and opens the folder
    // the file lands in; false (and the reason kept) when it cannot.
    bool openTargetFolder();
    // The new file in the folder, unnamed where the system allows it; -1
    // (errno set) when it cannot be made.
    int createTemporary(int folderFd);
    bool drain();
    bool giveName();
    bool fail(int error);
    // Fails with the error number and the words the user is shown.
    bool failSaying(int error, const QString &words);
    bool failFolderReplaced();
    // False when the caller named the target's version to replace and the
    // target is another now (written, replaced or removed meanwhile).
    bool targetStillExpected() const;
    void discard();

    QByteArray m_target;
    std::shared_ptr<const SaveFolder> m_given; // opened by the caller
    std::shared_ptr<const SaveFolder> m_folder; // where the rename happens
    QByteArray m_finalName; // the name the rename replaces in m_folder
    QByteArray m_temp; // the temporary's name in m_folder while it has one
    QByteArray m_buffer;
    QString m_message; // what failed, in words for the user
    FileVersion m_expected; // the target's version to replace (unknown: any)
    QString m_expectedWords;
    int m_fd = -1;
    int m_errno = 0;
    qint64 m_written = 0;
    bool m_unnamed = false;
    bool m_private = false;
    bool m_newFileMode = false;
    bool m_cancelled = false;
    bool m_failed = false;
};

// The words that refuse a planted folder link (see above) on the way to a
// target.
QString plantedFolderLinkText(const QByteArray &link);

// The words a user is shown for a failed write: a full disk (ENOSPC, EDQUOT)
// is said as such; any other error by the system's description.
QString writeErrorText(int error);

// True for a name (the last part of a path) that a save file uses for its
// temporary file.
bool isSaveFileTemporary(const char *name, size_t length);

// Removes the temporaries that runs which are gone left in the folder: our
// name pattern and our mark, regular files owned by the running user, not
// written for `minimumAge` seconds, and not held by a writer. Returns how many
// it removed.
int removeStaleSaveFiles(const QByteArray &folder, qint64 minimumAge = 600);
int removeStaleSaveFilesAt(int folderFd, qint64 minimumAge = 600);

// Puts the mark of a save file's temporary on an open file (false where the
// file system keeps no extended attributes).
bool markSaveFileTemporary(int fd);
// Makes a temporary of our name pattern in the open folder, marked and locked
// by the returned descriptor; its name goes to `name`. -1 and errno on failure.
int createNamedSaveFileTemporary(int folderFd, QByteArray &name);

// Seams for tests. Faults apply to every save file opened while they are set.
struct SaveFileFaults
{
    qint64 writeLimit = -1; // bytes that reach the file before writes fail
    int writeError = 0; // errno of a write beyond the limit
    int syncError = 0; // errno of fsync (0: no fault)
    int closeError = 0; // errno of close (0: no fault)
    bool named = false; // use a named temporary even where an unnamed one works
    const char *firstName = nullptr; // the first name tried for a temporary (then random ones)
    const char *onlyFor = nullptr; // the faults apply only to targets whose path holds this
};
void setSaveFileFaults(const SaveFileFaults &faults);
void clearSaveFileFaults();
// The user whose links are followed (tests run as root); -1: the running user.
void setSaveFileUserForTests(long user);
// Called with the target's path right after a save file opened its folder and
// right before its rename, and with the path of each folder on the way to it
// after the look at whether it is a link and before its open (null: none): a
// test can move folders or put links in their place at those moments.
enum class SaveFileMoment { Opened, BeforeRename, FolderLookedAt };
void setSaveFileHookForTests(std::function<void(SaveFileMoment, const QByteArray &)> hook);

} // namespace sw::platform
