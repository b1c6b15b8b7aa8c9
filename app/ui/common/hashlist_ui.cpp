#include "app/ui/common/hashlist_ui.h"

#include "app/core/datekeys.h"
#include "app/core/hashlist.h"
#include "app/ui/common/redrawguard.h"
#include "platform/ui/shell.h"

#include <tessellink/grid.h>

bool saveHashList(const QString &target, tessellink::Grid &grid, bool toClipboard, QString *error)
{
    QList<HashListRow> rows;
    {
        const RedrawGuard noPainting(grid);
        for (qint32 row = 0; row < grid.ItemCount(); ++row)
            rows.append(HashListRow{grid.CellText(row, 2), grid.ItemTag(row)});
    }
    if (toClipboard) {
        if (!rows.isEmpty())
            sw::platform::Clipboard::instance().setText(hashListText(rows));
        return true;
    }
    return writeHashListFile(target, rows, currentDateTime(), error);
}
