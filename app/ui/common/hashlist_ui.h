#pragma once

// The export of the single-file page's list (columns: 0 file name, 1 status,
// 2 digest; the row tag holds the full path). See app/core/hashlist.h for
// what is exported.

#include <QString>

namespace tessellink {
class Grid;
}

// Writes the rows of the grid that carry a digest, in the grid's order, to
// the target file after the check-file header (an existing file is replaced),
// or with `toClipboard` puts them on the clipboard without header (the target
// is then not used; an empty grid leaves the clipboard as it was). False with
// a reason in `error` (when given) when the file cannot be written.
bool saveHashList(const QString &target, tessellink::Grid &grid, bool toClipboard, QString *error = nullptr);
