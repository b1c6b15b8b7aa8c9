// Grid: FindItem and type-ahead.

#include "tessellink/grid.h"

namespace tessellink {

qint32 Grid::FindItem(const QString &searchText, qint32 searchColumn, qint32 searchMode, bool matchCase)
{
    Q_UNUSED(searchText)
    Q_UNUSED(searchColumn)
    Q_UNUSED(searchMode)
    Q_UNUSED(matchCase)
    throw Error(ErrNotSupported, QStringLiteral("FindItem"));
}

} // namespace tessellink
