// Switching a grid's painting off for a batch of changes.

#pragma once

#include <tessellink/grid.h>

// Switches a grid's painting off for a batch of changes and back to what it
// was afterwards, so that the grid repaints once.
class RedrawGuard
{
public:
    explicit RedrawGuard(tessellink::Grid &grid)
        : m_grid(grid)
        , m_before(grid.Redraw())
    {
        m_grid.setRedraw(false);
    }
    ~RedrawGuard() { m_grid.setRedraw(m_before); }
    RedrawGuard(const RedrawGuard &) = delete;
    RedrawGuard &operator=(const RedrawGuard &) = delete;

private:
    tessellink::Grid &m_grid;
    bool m_before;
};
