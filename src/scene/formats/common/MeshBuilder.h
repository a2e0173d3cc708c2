#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/SMaterial.h"

#include <vector>

namespace kel::scene
{

/// Collects the polygons of a reader into plain buffers with 16-bit indices: one current buffer per material
/// slot, made on first use, and a further buffer with the slot's material whenever a polygon would take the
/// current one past 65,536 vertices. A polygon is never split across buffers, and nothing is refused.
///
/// The buffers come out in slot order, each slot's first buffer standing for it, followed by the split-off
/// buffers in the order they were begun. A slot's material is copied into its buffers when the mesh is taken,
/// so a reader may still change it after the first polygon.
template <class Vertex>
class MeshBuilder
{
public:
    using Buffer = CMeshBuffer<Vertex>;
    static constexpr u32 MaxVertices = 65536;

    /// A new slot with that material; returns its number, counted from 0.
    u32 addSlot(const video::SMaterial& material = video::SMaterial())
    {
        slots_.push_back({material, nullptr, 0, false});
        return u32(slots_.size() - 1);
    }
    u32 getSlotCount() const { return u32(slots_.size()); }
    video::SMaterial& material(u32 slot) { return slots_[slot].material; }
    const video::SMaterial& material(u32 slot) const { return slots_[slot].material; }

    /// The buffer that takes the slot's next polygon of `newVertices` vertices: the current one while they fit,
    /// else a new one, after which `begun` (when given) is true, so that a reader's index cache starts afresh.
    Buffer& bufferFor(u32 slot, u32 newVertices, bool* begun = nullptr)
    {
        Slot& s = slots_[slot];
        const bool fresh = !s.current || u64(s.current->getVertexCount()) + newVertices > MaxVertices;
        if (fresh)
        {
            auto buffer = makeRef<Buffer>();
            s.current = buffer.get();
            if (!s.hasFirst)
            {
                s.first = u32(buffers_.size());
                s.hasFirst = true;
                buffers_.push_back({buffer, slot});
            }
            else
                splits_.push_back({buffer, slot});
        }
        if (begun)
            *begun = fresh;
        return *s.current;
    }

    /// Appends a triangle of three vertices of its own, in this order.
    void addTriangle(u32 slot, const Vertex& a, const Vertex& b, const Vertex& c)
    {
        Buffer& buffer = bufferFor(slot, 3);
        const u32 k = buffer.vertices.size();
        buffer.vertices.push_back(a);
        buffer.vertices.push_back(b);
        buffer.vertices.push_back(c);
        buffer.indices.push_back(u16(k));
        buffer.indices.push_back(u16(k + 1));
        buffer.indices.push_back(u16(k + 2));
    }

    /// Calls `visit(slot, buffer)` for every buffer made so far, in output order, with the slot's material
    /// already copied in.
    template <class Visit>
    void forEachBuffer(Visit&& visit)
    {
        applyMaterials();
        for (const Entry& entry : ordered())
            visit(entry.slot, *entry.buffer);
    }

    /// A new mesh of the buffers in output order, each with its box recalculated, and the mesh's box the union
    /// of theirs. Buffers without indices are left out unless `keepEmpty`; a slot that never received a
    /// polygon has no buffer at all.
    RefPtr<CMesh> takeMesh(bool keepEmpty = false)
    {
        applyMaterials();
        auto mesh = makeRef<CMesh>();
        for (const Entry& entry : ordered())
            if (keepEmpty || entry.buffer->getIndexCount() > 0)
            {
                entry.buffer->recalculateBoundingBox();
                mesh->addMeshBuffer(entry.buffer.get());
            }
        mesh->recalculateBoundingBox();
        return mesh;
    }

private:
    struct Slot
    {
        video::SMaterial material;
        Buffer* current;
        u32 first;
        bool hasFirst;
    };
    struct Entry
    {
        RefPtr<Buffer> buffer;
        u32 slot;
    };

    void applyMaterials()
    {
        for (const Entry& entry : buffers_)
            entry.buffer->getMaterial() = slots_[entry.slot].material;
        for (const Entry& entry : splits_)
            entry.buffer->getMaterial() = slots_[entry.slot].material;
    }
    // Slots' first buffers in slot order (they were begun in order of first use), then the split-off ones.
    std::vector<Entry> ordered() const
    {
        std::vector<Entry> result;
        result.reserve(buffers_.size() + splits_.size());
        for (const Slot& slot : slots_)
            if (slot.hasFirst)
                result.push_back(buffers_[slot.first]);
        result.insert(result.end(), splits_.begin(), splits_.end());
        return result;
    }

    std::vector<Slot> slots_;
    std::vector<Entry> buffers_;
    std::vector<Entry> splits_;
};

} // namespace kel::scene
