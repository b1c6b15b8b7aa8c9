#include "app/ui/main/pagegrid.h"

#include "app/ui/common/files_ui.h"

#include <tessellink/grid.h>

#include <QFrame>

void setUpListGrid(tessellink::Grid *grid, QFrame *border)
{
    fitIntoBorder(grid, border);
    grid->setRedraw(false);
    grid->setBackColorBkg(0xFFFFFF);
    grid->setAsDataGrid(false);
    grid->setRowHeightMin(300);
    QFont arial = grid->font();
    arial.setFamily(QStringLiteral("Arial"));
    grid->setFont(arial);
    grid->setThemeColor(5);
    grid->setThemeStyle(8);
    grid->setAllowUserResizing(1);
    grid->setFocusRectStyle(0);
    grid->setColumnSort(true);
}
