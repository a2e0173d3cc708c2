#pragma once

#include "kel/core/array.h"
#include "kel/core/map.h"
#include "kel/video/SVertex.h"

#include <cmath>
#include <vector>

namespace kel::scene::obj
{

/// The vertices of one buffer by value, so that a corner equal to a stored vertex (every component within the
/// vertex tolerance, the colour the same) reuses it. The answers are those of the tolerant `core::map` that
/// the vertices are inserted into in order; it is only built once a corner has a stored vertex equal to it,
/// which a coarse grid of the positions tells. Until then every new corner is a new vertex.
///
/// In front of it, a corner that names the same position, texture coordinate and normal as an earlier one of
/// the same buffer gets that one's answer again without a search.
class VertexDictionary
{
public:
    /// Forgets every vertex: the next corner starts a new buffer.
    void clear()
    {
        tree_.clear();
        treeBuilt_ = false;
        cells_.clear();
        corners_.clear();
    }
    /// Forgets the corner triples only: the next corners carry another colour.
    void forgetCorners() { corners_.clear(); }

    /// The number in `vertices` of the vertex for a corner, appending it when no equal one is there. `triple`
    /// holds one more than the corner's position, texture coordinate and normal numbers (0 for none); null
    /// when they do not fit in 32 bits.
    u32 vertexFor(const u32* triple, const video::SVertex& vertex, core::array<video::SVertex>& vertices)
    {
        if (triple)
            if (const s64 known = corners_.find(triple); known >= 0)
                return u32(known);
        const u32 index = search(vertex, vertices);
        if (triple)
            corners_.add(triple, index);
        return index;
    }

private:
    u32 search(const video::SVertex& vertex, core::array<video::SVertex>& vertices)
    {
        const u32 next = vertices.size();
        if (!treeBuilt_ && cells_.mayHoldEqual(vertex, vertices))
            buildTree(vertices);
        if (treeBuilt_)
        {
            if (!tree_.insert(vertex, next))
                return tree_.find(vertex)->value();
        }
        else
            cells_.add(vertex.position, next);
        vertices.push_back(vertex);
        return next;
    }
    // The tree as the inserts so far would have made it: every vertex stored was new when it came.
    void buildTree(const core::array<video::SVertex>& vertices)
    {
        for (u32 i = 0; i < vertices.size(); ++i)
            tree_.insert(vertices[i], i);
        treeBuilt_ = true;
        cells_.clear();
    }

    /// Open addressing over corner triples, with a bounded search: a triple that finds no slot near its start
    /// is only looked up the slow way.
    class CornerCache
    {
    public:
        s64 find(const u32* triple) const
        {
            if (slots_.empty())
                return -1;
            size_t at = start(triple);
            for (u32 step = 0; step < MaxProbes; ++step, at = (at + 1) & (slots_.size() - 1))
            {
                const Slot& slot = slots_[at];
                if (slot.vertex == Empty)
                    return -1;
                if (slot.triple[0] == triple[0] && slot.triple[1] == triple[1] && slot.triple[2] == triple[2])
                    return slot.vertex;
            }
            return -1;
        }
        void add(const u32* triple, u32 vertex)
        {
            if ((used_ + 1) * 2 > slots_.size())
                grow();
            if (put({{triple[0], triple[1], triple[2]}, vertex}))
                ++used_;
        }
        void clear()
        {
            slots_.clear();
            used_ = 0;
        }

    private:
        static constexpr u32 Empty = 0xFFFFFFFF, MaxProbes = 32;
        struct Slot
        {
            u32 triple[3];
            u32 vertex;
        };

        // Faces mostly name corners close to those of the faces before them, and such triples land close
        // together.
        size_t start(const u32* triple) const
        {
            return (size_t(triple[0]) + size_t(triple[1]) * 3 + size_t(triple[2]) * 5) & (slots_.size() - 1);
        }
        bool put(const Slot& slot)
        {
            size_t at = start(slot.triple);
            for (u32 step = 0; step < MaxProbes; ++step, at = (at + 1) & (slots_.size() - 1))
                if (slots_[at].vertex == Empty)
                {
                    slots_[at] = slot;
                    return true;
                }
            return false;
        }
        void grow()
        {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{{0, 0, 0}, Empty});
            used_ = 0;
            for (const Slot& slot : old)
                if (slot.vertex != Empty && put(slot))
                    ++used_;
        }

        std::vector<Slot> slots_;
        size_t used_ = 0;
    };

    /// The stored vertices by grid cell of their positions. Two coordinates within the tolerance of each other
    /// lie less than 0.000004 apart (they are equal outright where floats are coarser than that), so a vertex
    /// equal to a corner lies in a cell that one of the corner's coordinates reaches within that margin. When
    /// the cells grow too crowded or too many are asked, the answer is "maybe", which builds the tree.
    class CellIndex
    {
    public:
        bool mayHoldEqual(const video::SVertex& vertex, const core::array<video::SVertex>& vertices) const
        {
            if (slots_.empty())
                return false;
            s64 low[3], high[3];
            for (u32 axis = 0; axis < 3; ++axis)
            {
                const f64 value = axis == 0 ? vertex.position.X : axis == 1 ? vertex.position.Y : vertex.position.Z;
                // Near the limit floats are far coarser than the tolerance: only the value's own cell counts.
                const s64 own = cellOf(value), below = cellOf(value - Margin), above = cellOf(value + Margin);
                low[axis] = own == FarCell || below == FarCell ? own : below;
                high[axis] = own == FarCell || above == FarCell ? own : above;
            }
            s64 cell[3];
            for (cell[0] = low[0]; cell[0] <= high[0]; ++cell[0])
                for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1])
                    for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2])
                    {
                        const Slot* slot = find(cell);
                        if (!slot)
                            continue;
                        u32 walked = 0;
                        for (u32 v = slot->first; v != Empty; v = next_[v])
                            if (++walked > MaxWalk || vertices[v] == vertex)
                                return true;
                    }
            return false;
        }
        void add(const core::vector3df& position, u32 vertex)
        {
            const s64 cell[3] = {cellOf(position.X), cellOf(position.Y), cellOf(position.Z)};
            if ((used_ + 1) * 2 > slots_.size())
                grow();
            if (next_.size() <= vertex)
                next_.resize(vertex + 1, Empty);
            size_t at = start(cell);
            while (slots_[at].first != Empty && !sameCell(slots_[at], cell))
                at = (at + 1) & (slots_.size() - 1);
            Slot& slot = slots_[at];
            if (slot.first == Empty)
            {
                slot = {{cell[0], cell[1], cell[2]}, Empty};
                ++used_;
            }
            next_[vertex] = slot.first;
            slot.first = vertex;
        }
        void clear()
        {
            slots_.clear();
            next_.clear();
            used_ = 0;
        }

    private:
        static constexpr u32 Empty = 0xFFFFFFFF, MaxWalk = 16;
        static constexpr f64 Margin = 0.000004, Scale = 4096, Limit = 34359738368.0; // 2^35
        // Coordinates beyond the limit, and those that are not numbers, share one cell.
        static constexpr s64 FarCell = -(s64(1) << 62);
        struct Slot
        {
            s64 cell[3];
            u32 first;
        };

        static s64 cellOf(f64 value) { return std::abs(value) < Limit ? s64(std::floor(value * Scale)) : FarCell; }
        static bool sameCell(const Slot& slot, const s64* cell)
        {
            return slot.cell[0] == cell[0] && slot.cell[1] == cell[1] && slot.cell[2] == cell[2];
        }
        size_t start(const s64* cell) const
        {
            const u64 mixed = u64(cell[0]) * 0x9E3779B97F4A7C15ull ^ u64(cell[1]) * 0xC2B2AE3D27D4EB4Full ^
                              u64(cell[2]) * 0x165667B19E3779F9ull;
            return size_t(mixed ^ (mixed >> 29)) & (slots_.size() - 1);
        }
        const Slot* find(const s64* cell) const
        {
            for (size_t at = start(cell);; at = (at + 1) & (slots_.size() - 1))
            {
                const Slot& slot = slots_[at];
                if (slot.first == Empty)
                    return nullptr;
                if (sameCell(slot, cell))
                    return &slot;
            }
        }
        void grow()
        {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{{0, 0, 0}, Empty});
            for (const Slot& slot : old)
                if (slot.first != Empty)
                {
                    size_t at = start(slot.cell);
                    while (slots_[at].first != Empty)
                        at = (at + 1) & (slots_.size() - 1);
                    slots_[at] = slot;
                }
        }

        std::vector<Slot> slots_;
        std::vector<u32> next_;
        size_t used_ = 0;
    };

    CornerCache corners_;
    CellIndex cells_;
    core::map<video::SVertex, u32> tree_;
    bool treeBuilt_ = false;
};

} // namespace kel::scene::obj
