// Why a file given to verify is neither a check file nor a task file.

#pragma once

// Why a file given to verify is neither a check file nor a task file, in
// words that name the line that decided it and what was expected there.

#include <QString>

// The words for the file at `path`: an empty file; a first line that is no
// header line (a list of "digest, blanks, name" lines said as such); a last
// line that is no entry. The line is quoted, cut to its first characters,
// its control characters made visible. "" when neither line tells (the file
// was refused for another reason) or the file cannot be read.
QString checkFileRefusalReason(const QString &path);

// What keeps the file at `path`, given to verify, from being read at all,
// said before anything opens it: its kind when it is no regular file
// ("FIFO", "Gerät", "Socket"), or that it lies on a virtual file system
// (its content made up as it is read, a length of 0 among them). "" for a
// file that may be read, or one that is not there.
QString givenFileUnreadableKind(const QString &path);

// The words for a check file whose root line (line `line`, its bytes) is
// damaged: text after its closing double quote, or no closing quote. Such a
// line names no folder, and the file is refused.
QString damagedRootLineReason(qint64 line, const QByteArray &bytes);
