/*
 * Checks that fitIntoBorder places a child one pixel inside each edge of its parent.
 */
#include "app/ui/common/windowfit.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(WindowFit, GridFillsItsBorderInsideTheFrame)
{
    QWidget border;
    border.resize(200, 120);
    QWidget grid(&border);
    grid.setGeometry(30, 40, 10, 10);
    fitIntoBorder(&grid, &border);
    // 200 by 120 less a pixel on each side, whatever the earlier geometry.
    EXPECT_EQ(grid.geometry(), QRect(1, 1, 198, 118));
}
