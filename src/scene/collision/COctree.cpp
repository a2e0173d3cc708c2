/*
 * Builds the octree by recursively partitioning one array of triangle numbers in place. `build`
 * takes a range of `order_`, boxes it, sorts it into own triangles and octants, then calls itself
 * on each non-empty octant's part. Cells are appended as they are entered, which puts a parent
 * directly before its subtree.
 */
#include "scene/collision/COctree.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{

namespace
{

// Needs at least one number: the box starts as a point on the first triangle, so it encloses
// nothing but the triangles.
core::box3df boxOf(std::span<const core::triangle3df> triangles, std::span<const u32> numbers)
{
    core::box3df box(triangles[numbers[0]].A);
    for (u32 n : numbers)
    {
        box.addInternalPoint(triangles[n].A);
        box.addInternalPoint(triangles[n].B);
        box.addInternalPoint(triangles[n].C);
    }
    return box;
}

bool holds(const core::box3df& box, const core::triangle3df& triangle)
{
    return box.isPointInside(triangle.A) && box.isPointInside(triangle.B) && box.isPointInside(triangle.C);
}

} // namespace

COctree::COctree(std::span<const core::triangle3df> triangles, s32 minimalPolysPerNode, u32 unitsPerTriangle)
{
    order_.reallocate(u32(triangles.size()));
    for (u32 i = 0; i < triangles.size(); ++i)
        order_.push_back(i);
    build(triangles, 0, order_.size(), minimalPolysPerNode, unitsPerTriangle);
}

void COctree::build(std::span<const core::triangle3df> triangles, u32 begin, u32 end, s32 minimal, u32 units)
{
    const u32 index = cells_.size();
    // Claims the parent's place before any child is appended. The cell is filled in a local copy,
    // because recursion grows `cells_` and may move its elements.
    cells_.push_back(SCell());
    SCell cell;
    cell.Begin = begin;
    cell.OwnEnd = end;
    cell.End = end;
    if (begin < end)
    {
        const std::span<u32> numbers(order_.pointer() + begin, end - begin);
        cell.Box = boxOf(triangles, numbers);
        const core::box3df& box = cell.Box;
        const bool point = box.MaxEdge.equals(box.MinEdge, 0.000001f);
        // Widened to 64 bits so that a negative minimum compares as signed and the product does
        // not wrap. With 1 unit and a minimum of 4, five triangles may split and four do not.
        if (s64(minimal) < s64(end - begin) * units && !point)
        {
            const core::vector3df centre = (box.MinEdge + box.MaxEdge) * 0.5f;
            core::vector3df corners[8];
            box.getCorners(corners);
            core::box3df octants[8];
            for (u32 k = 0; k < 8; ++k)
                octants[k] = core::box3df(centre).addInternalPoint(corners[k]);
            // Bucket 0 holds the cell's own triangles (fitting no octant), bucket k + 1 those of octant k; a
            // counting sort keeps the input order within each bucket.
            std::vector<u8> bucket(numbers.size());
            u32 counts[9] = {};
            for (size_t i = 0; i < numbers.size(); ++i)
            {
                u32 k = 0;
                while (k < 8 && !holds(octants[k], triangles[numbers[i]]))
                    ++k;
                bucket[i] = u8(k == 8 ? 0 : k + 1);
                ++counts[bucket[i]];
            }
            // Bucket 0 is left out of the search: if it takes everything, no child is built and
            // the recursion ends anyway.
            const bool oneOctantTakesAll = std::find(counts + 1, counts + 9, end - begin) != counts + 9;
            if (!oneOctantTakesAll)
            {
                u32 starts[9];
                u32 at = 0;
                for (u32 b = 0; b < 9; ++b)
                {
                    // Counts 2, 0, 3 give starts 0, 2, 2; each start then advances as its bucket
                    // fills.
                    starts[b] = at;
                    at += counts[b];
                }
                std::vector<u32> sorted(numbers.size());
                for (size_t i = 0; i < numbers.size(); ++i)
                    sorted[starts[bucket[i]]++] = numbers[i];
                // `numbers` views `order_`, so this reorders the tree's own array; each child
                // later rearranges just its part.
                std::copy(sorted.begin(), sorted.end(), numbers.begin());
                cell.OwnEnd = begin + counts[0];
                cells_[index] = cell;
                u32 childBegin = cell.OwnEnd;
                for (u32 k = 0; k < 8; ++k)
                {
                    if (counts[k + 1])
                        build(triangles, childBegin, childBegin + counts[k + 1], minimal, units);
                    childBegin += counts[k + 1];
                }
            }
        }
    }
    // Read after the children are built, so it lies one past the last descendant; a cell without
    // children gets its own index plus one.
    cell.CellEnd = cells_.size();
    cells_[index] = cell;
}

} // namespace kel::scene
