#pragma once

#include "kel/core/array.h"
#include "kel/core/box3d.h"
#include "kel/core/triangle3d.h"

#include <span>

namespace kel::scene
{

/// An octree over numbered triangles, shared by the octree node (which draws the cells in view) and the octree
/// selector (which answers box and line queries). Each cell keeps the triangles that fit none of its eight
/// octants; a triangle that fits goes to the first octant in corner order (`box3d::getCorners`) whose box holds
/// it, so a triangle on a centre plane goes to the lower-numbered child.
///
/// The cells lie in one array in depth-first order, and the triangles in one array in the order a query
/// visits them: a cell's own triangles, then those of child 0's subtree, then child 1's, and so on. So a
/// subtree is one run of cells and one run of triangles, and partitioning is stable: triangles keep their input
/// order within a cell.
class COctree
{
public:
    /// Where a cell lies against a query volume.
    enum ERelation : u8
    {
        RELATION_OUTSIDE,
        RELATION_PARTLY,
        RELATION_INSIDE,
    };

    struct SCell
    {
        /// The box of the triangles handed to the cell, before any went to a child; (-1,-1,-1)-(1,1,1) for a
        /// cell that received none.
        core::box3df Box;
        /// The cell's own triangles are positions [Begin, OwnEnd) of `getOrder`, its subtree's [Begin, End).
        u32 Begin = 0;
        u32 OwnEnd = 0;
        u32 End = 0;
        /// The subtree's cells are [this cell, CellEnd) of the cell array.
        u32 CellEnd = 0;
    };

    COctree() = default;

    /// Builds the tree. A cell splits while its triangle count times `unitsPerTriangle` exceeds
    /// `minimalPolysPerNode` (signed), unless its box is a point within 0.000001 or one octant would take every
    /// triangle (which rounding at a few float steps of extent can cause, and which would never end).
    COctree(std::span<const core::triangle3df> triangles, s32 minimalPolysPerNode, u32 unitsPerTriangle);

    /// The number of cells, the root included; 1 for no triangles.
    u32 getCellCount() const { return u32(cells_.size()); }
    const SCell& getCell(u32 index) const { return cells_[index]; }

    /// Input triangle numbers in tree order.
    const core::array<u32>& getOrder() const { return order_; }

    /// Visits the cells that `test(box)` does not put outside, parents before children; below a cell put
    /// inside, the subtree is visited without tests. `visit(cell)` returns false to end the walk.
    template <class Test, class Visit>
    void walk(Test&& test, Visit&& visit) const
    {
        if (!cells_.empty())
            walkFrom(0, false, test, visit);
    }

private:
    template <class Test, class Visit>
    bool walkFrom(u32 index, bool inside, Test& test, Visit& visit) const
    {
        const SCell& cell = cells_[index];
        if (!inside)
        {
            const ERelation relation = test(cell.Box);
            if (relation == RELATION_OUTSIDE)
                return true;
            if (relation == RELATION_INSIDE)
            {
                for (u32 i = index; i < cell.CellEnd; ++i)
                    if (!visit(cells_[i]))
                        return false;
                return true;
            }
        }
        if (!visit(cell))
            return false;
        for (u32 child = index + 1; child < cell.CellEnd; child = cells_[child].CellEnd)
            if (!walkFrom(child, false, test, visit))
                return false;
        return true;
    }

    void build(std::span<const core::triangle3df> triangles, u32 begin, u32 end, s32 minimal, u32 units);

    core::array<SCell> cells_;
    core::array<u32> order_;
};

} // namespace kel::scene
