// The list grids' frame, look and right-click menu on the main window's pages.

#include "app/ui/main/pagegrid.h"

#include "app/ui/common/windowfit.h"
#include "app/ui/main/formhelpers.h"

#include <tessellink/colors.h>
#include <tessellink/grid.h>

#include <QFrame>
#include <QMenu>

QFrame *newGridBorder(QWidget *page, const char *name, int top)
{
    using formhelpers::px;
    auto *border = new QFrame(page);
    border->setObjectName(QLatin1String(name));
    border->setFrameShape(QFrame::Box);
    border->setGeometry(px(120), px(top), px(9120), px(4800));
    return border;
}

void setUpListGrid(tessellink::Grid *grid, QFrame *border)
{
    fitIntoBorder(grid, border);
    grid->setRedraw(false);
    // The area below the rows has the rows' own face: white in the light
    // scheme, the palette's base under a dark desktop palette.
    grid->setBackColorBkg(tessellink::systemColor(tessellink::ColorWindow));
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

void popUpOnRightClick(tessellink::Grid *grid, QMenu *menu, std::function<void()> update)
{
    QObject::connect(grid, &tessellink::Grid::MouseUp, menu,
                     [grid, menu, update = std::move(update)](qint16 &button, qint16 &, float &x, float &y) {
                         if (button != 2)
                             return;
                         update();
                         menu->popup(grid->mapToGlobal(QPoint(qRound(x), qRound(y))));
                     });
}
