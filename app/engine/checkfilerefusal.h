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

// The words for a check file whose root line (line `line`, its bytes) is
// damaged: text after its closing double quote, or no closing quote. Such a
// line names no folder, and the file is refused.
QString damagedRootLineReason(qint64 line, const QByteArray &bytes);
