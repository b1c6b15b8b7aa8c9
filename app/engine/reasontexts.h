// The system's reasons for failed file operations and the words for a stopped run.

#pragma once

#include <QString>

#include <exception>

enum class OtherKind; // app/core/files.h

// The system's reason for an error number, in the program's words: German
// words for every error that looking up, reading or writing a file can give;
// any other by its number and the system's own description. "" for 0.
QString systemReason(int error);
// The words for an entry that is neither a regular file nor a folder ("FIFO",
// "Gerät", "Socket"); "" for OtherKind::None.
QString fileKindText(OtherKind kind);
// Why a link to a folder was left out.
QString linkToFolderText();
// Why a link that leads nowhere was left out.
QString danglingLinkText();
// Why a file of a virtual file system (proc, sysfs...) was not read.
QString virtualFileSystemText();
// The words for a run that ended on what the system could not give (memory,
// a thread, a descriptor): that the run on `path` was stopped, and the
// system's reason.
QString runStoppedText(const QString &path, const std::exception &error);
// The words for a run that worked with fewer threads than it asked for (the
// system refused a thread, or the memory of a worker): its results are whole.
QString fewerThreadsText();
// Throws std::system_error for an error that belongs to the process, not to
// the file or folder met (no memory, no descriptor left in the process or
// the system): the run ends on it in words (runStoppedText) rather than
// name that entry unreadable.
void throwOnShortage(int error);
