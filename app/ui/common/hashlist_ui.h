// Saving and copying the single-file page's list through the windows.

#pragma once

// The export of the single-file page's list (app/core/filehashlist.h). See
// app/core/hashlist.h for what is exported.

#include <QString>

class FileHashList;

// Writes the rows of the list that carry a digest, in the list's order (the
// order its grid shows), to the target file after the check-file header (an
// existing file is replaced), or with `toClipboard` puts them on the
// clipboard without header (the target is then not used; an empty list
// leaves the clipboard as it was). False with a reason in `error` (when
// given) when the file cannot be written.
bool saveHashList(const QString &target, const FileHashList &files, bool toClipboard, QString *error = nullptr);
