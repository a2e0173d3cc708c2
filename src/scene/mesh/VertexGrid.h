#pragma once

#include "kel/core/array.h"
#include "kel/core/math.h"
#include "kel/core/vector3d.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kel::scene
{

/// Finds stored vertices whose positions may lie within a tolerance of a probe, so that welding and the
/// vertex maps take time linear in the vertex count. Positions go into cubic cells of at least four times the
/// tolerance; a vertex within the tolerance of the probe (taken with the single-precision bounds of the
/// engine's comparisons, which can add as much again) lies in one of the at most eight cells that the probe's
/// neighbourhood touches. The tolerant equality is not transitive, so there is no order to sort by: among the
/// candidates that pass the caller's own test, the caller asks for the lowest or the highest number.
class VertexGrid
{
public:
    explicit VertexGrid(f32 tolerance, u32 expectedCount = 0)
        : reach_(tolerance >= 0.0f ? 2.0 * f64(tolerance) : -1.0),
          cellSize_(std::max(4.0 * f64(tolerance >= 0.0f ? tolerance : 0.0f), 4e-6))
    {
        entries_.reserve(expectedCount);
        buckets_.assign(bucketCountFor(expectedCount), Empty);
    }

    /// Stores `number` at `position`. Numbers are stored in increasing order.
    void insert(const core::vector3df& position, u32 number)
    {
        if ((entries_.size() + 1) * 2 > buckets_.size())
            rehash(buckets_.size() * 2);
        const Cell cell = cellOf(position.X, position.Y, position.Z);
        u32& head = bucketFor(cell);
        if (head == Empty)
        {
            head = u32(cells_.size());
            cells_.push_back({cell, Empty, Empty});
        }
        CellChain& chain = cells_[head];
        const u32 entry = u32(entries_.size());
        entries_.push_back({number, Empty});
        if (chain.last == Empty)
            chain.first = entry;
        else
            entries_[chain.last].next = entry;
        chain.last = entry;
    }

    /// The lowest stored number near `position` for which `accept(number)` holds.
    template <class Accept>
    std::optional<u32> findLowest(const core::vector3df& position, Accept accept) const
    {
        std::optional<u32> best;
        forEachChain(position,
                     [&](u32 entry)
                     {
                         for (; entry != Empty; entry = entries_[entry].next)
                         {
                             const u32 number = entries_[entry].number;
                             if (best && number >= *best)
                                 return; // the chain rises: nothing lower follows
                             if (accept(number))
                             {
                                 best = number;
                                 return;
                             }
                         }
                     });
        return best;
    }

    /// The highest stored number near `position` for which `accept(number)` holds.
    template <class Accept>
    std::optional<u32> findHighest(const core::vector3df& position, Accept accept) const
    {
        std::optional<u32> best;
        forEachChain(position,
                     [&](u32 entry)
                     {
                         for (; entry != Empty; entry = entries_[entry].next)
                         {
                             const u32 number = entries_[entry].number;
                             if ((!best || number > *best) && accept(number))
                                 best = number;
                         }
                     });
        return best;
    }

private:
    static constexpr u32 Empty = 0xFFFFFFFFu;

    struct Cell
    {
        s64 x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct CellChain
    {
        Cell cell;
        u32 first;
        u32 last;
    };
    struct Entry
    {
        u32 number;
        u32 next;
    };

    static size_t bucketCountFor(u32 count)
    {
        size_t buckets = 16;
        while (buckets < size_t(count) * 2)
            buckets *= 2;
        return buckets;
    }

    s64 coordinate(f64 value) const { return core::saturatingCast<s64>(std::floor(value / cellSize_)); }
    Cell cellOf(f64 x, f64 y, f64 z) const { return {coordinate(x), coordinate(y), coordinate(z)}; }

    static size_t hashOf(const Cell& cell)
    {
        u64 h = u64(cell.x) * 0x9E3779B97F4A7C15ull;
        h ^= u64(cell.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= u64(cell.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h ^ (h >> 29));
    }

    u32& bucketFor(const Cell& cell)
    {
        const size_t mask = buckets_.size() - 1;
        for (size_t i = hashOf(cell) & mask;; i = (i + 1) & mask)
            if (buckets_[i] == Empty || cells_[buckets_[i]].cell == cell)
                return buckets_[i];
    }
    u32 findCell(const Cell& cell) const
    {
        const size_t mask = buckets_.size() - 1;
        for (size_t i = hashOf(cell) & mask;; i = (i + 1) & mask)
            if (buckets_[i] == Empty || cells_[buckets_[i]].cell == cell)
                return buckets_[i];
    }

    void rehash(size_t count)
    {
        buckets_.assign(count, Empty);
        for (u32 c = 0; c < cells_.size(); ++c)
            bucketFor(cells_[c].cell) = c;
    }

    // Calls `visit(first entry)` for each non-empty cell that the neighbourhood of `position` touches.
    template <class Visit>
    void forEachChain(const core::vector3df& position, Visit visit) const
    {
        if (reach_ < 0 || entries_.empty())
            return;
        const Cell low = cellOf(position.X - reach_, position.Y - reach_, position.Z - reach_);
        const Cell high = cellOf(position.X + reach_, position.Y + reach_, position.Z + reach_);
        // At most two cells a side, since a cell is as wide as the neighbourhood.
        const s64 xs[2] = {low.x, high.x}, ys[2] = {low.y, high.y}, zs[2] = {low.z, high.z};
        const u32 nx = low.x == high.x ? 1 : 2, ny = low.y == high.y ? 1 : 2, nz = low.z == high.z ? 1 : 2;
        for (u32 i = 0; i < nx; ++i)
            for (u32 j = 0; j < ny; ++j)
                for (u32 k = 0; k < nz; ++k)
                    if (const u32 c = findCell({xs[i], ys[j], zs[k]}); c != Empty)
                        visit(cells_[c].first);
    }

    f64 reach_;
    f64 cellSize_;
    std::vector<u32> buckets_;
    std::vector<CellChain> cells_;
    std::vector<Entry> entries_;
};

} // namespace kel::scene

namespace kel::scene
{

/// The vertex map of the copying tools: gives each record the number of the first stored record equal to it
/// by the engine's vertex comparison, appending it to `records` when there is none.
template <class V>
class VertexMap
{
public:
    VertexMap(core::array<V>& records, u32 expectedCount)
        : records_(records),
          grid_(core::ROUNDING_ERROR_f32, expectedCount)
    {
    }

    u32 numberOf(const V& record)
    {
        if (const std::optional<u32> found =
                grid_.findLowest(record.position, [&](u32 i) { return records_[i] == record; }))
            return *found;
        const u32 number = records_.size();
        grid_.insert(record.position, number);
        records_.push_back(record);
        return number;
    }

private:
    core::array<V>& records_;
    VertexGrid grid_;
};

} // namespace kel::scene
