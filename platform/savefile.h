#pragma once

// The one way the program replaces a file: the new content is written to a
// temporary file in the target's folder and put in the target's place by
// rename() only once every write, the flush to disk and the close succeeded.
// A failure or a cancel leaves the old file byte for byte.
//
// The temporary file has no name while it is written (O_TMPFILE) where the
// file system allows it; it is given one just before the rename. Where that
// is not possible it is named ".sumwright-save-XXXXXX": hidden, recognisably
// ours, and passed over by the folder walk. Temporaries that a killed run left
// behind are removed the next time a file is saved in that folder (ours,
// untouched for a while, no writer holding them).
//
// A target that is a symbolic link is followed (the file it leads to is
// replaced, the link stays) only when the link belongs to the user running
// the program; a link of another user is refused and nothing is written.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace sw::platform {

class SaveFile : public QFile
{
public:
    // The target by the bytes of its name.
    explicit SaveFile(const QByteArray &target);
    // The target by a name the program made (encoded as Qt encodes names).
    explicit SaveFile(const QString &target);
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
    bool seek(qint64 offset) override;

    // The system's error number of the first failure (0: none).
    int systemError() const { return m_errno; }
    QByteArray targetBytes() const { return m_target; }

protected:
    qint64 writeData(const char *data, qint64 length) override;
    qint64 readData(char *data, qint64 maxLength) override;

private:
    bool drain();
    bool giveName();
    bool fail(int error);
    void discard();

    QByteArray m_target;
    QByteArray m_final; // the file the rename replaces (a link's target)
    QByteArray m_temp; // the temporary's name while it has one
    QByteArray m_buffer;
    QString m_message; // what failed, in words for the user
    int m_fd = -1;
    int m_errno = 0;
    qint64 m_written = 0;
    bool m_unnamed = false;
    bool m_cancelled = false;
    bool m_failed = false;
};

// The words a user is shown for a failed write: a full disk (ENOSPC, EDQUOT)
// is said as such; any other error by the system's description.
QString writeErrorText(int error);

// True for a name (the last part of a path) that a save file uses for its
// temporary file.
bool isSaveFileTemporary(const char *name, size_t length);

// A template for mkostemp() of a temporary of that pattern in the folder.
QByteArray saveFileTemporaryTemplate(const QByteArray &folder);

// Removes the temporaries that runs which are gone left in the folder: our
// name pattern, regular files owned by the running user, not written for
// `minimumAge` seconds, and not held by a writer. Returns how many it removed.
int removeStaleSaveFiles(const QByteArray &folder, qint64 minimumAge = 600);

// Seams for tests. Faults apply to every save file opened while they are set.
struct SaveFileFaults
{
    qint64 writeLimit = -1; // bytes that reach the file before writes fail
    int writeError = 0; // errno of a write beyond the limit
    int syncError = 0; // errno of fsync (0: no fault)
    int closeError = 0; // errno of close (0: no fault)
    bool named = false; // use a named temporary even where an unnamed one works
};
void setSaveFileFaults(const SaveFileFaults &faults);
void clearSaveFileFaults();
// The user whose links are followed (tests run as root); -1: the running user.
void setSaveFileUserForTests(long user);

} // namespace sw::platform
