// Grid: cell editing.

#include "tessellink/grid.h"

namespace tessellink {

bool Grid::EndEdit()
{
    if (!m_editing)
        return true;
    return true;
}

void Grid::EditCell(qint32 row, qint32 col)
{
    Q_UNUSED(row)
    Q_UNUSED(col)
    throw Error(ErrNotSupported, QStringLiteral("EditCell"));
}

} // namespace tessellink
