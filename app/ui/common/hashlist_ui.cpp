// Saving and copying the single-file page's list through the windows.

#include "app/ui/common/hashlist_ui.h"

#include "app/core/datekeys.h"
#include "app/core/filehashlist.h"
#include "app/core/hashlist.h"
#include "platform/ui/shell.h"

bool saveHashList(const QString &target, const FileHashList &files, bool toClipboard, QString *error)
{
    // The rows are exported once and used for either destination, so the clipboard and the file
    // get the same rows in the same order.
    const QList<HashListRow> rows = files.exportRows();
    // The clipboard branch always returns true and never writes `error`, even when nothing is
    // copied.
    if (toClipboard) {
        if (!rows.isEmpty())
            sw::platform::Clipboard::instance().setText(hashListText(rows));
        return true;
    }
    return writeHashListFile(target, rows, currentDateTime(), error);
}
