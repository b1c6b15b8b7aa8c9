// Grid: one drawing pass into the grid's surface, shown when the outermost pass
// ends.

#pragma once

#include "tessellink/gdipainter.h"
#include "tessellink/grid.h"

#include <memory>

namespace tessellink {

// One drawing pass of the grid: everything drawn goes into the persistent
// surface through one painter, which is shown when the outermost pass ends.
// DrawHeader and DrawHeaderCell called by the mouse handling outside
// DrawGrid make a pass of their own.
class Grid::PaintPass
{
public:
    explicit PaintPass(Grid &grid)
        : m_grid(grid)
    {
        if (m_grid.m_paintDepth++ == 0) {
            m_own = std::make_unique<GdiPainter>(m_grid.surface());
            m_own->setFont(m_grid.font());
            m_grid.m_paintDc = m_own.get();
        }
    }
    ~PaintPass()
    {
        if (--m_grid.m_paintDepth == 0) {
            m_grid.m_paintDc = nullptr;
            m_own.reset();
            m_grid.present();
        }
    }
    PaintPass(const PaintPass &) = delete;
    PaintPass &operator=(const PaintPass &) = delete;

    GdiPainter &dc() { return *m_grid.m_paintDc; }

private:
    Grid &m_grid;
    std::unique_ptr<GdiPainter> m_own;
};

} // namespace tessellink
