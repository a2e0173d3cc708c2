#pragma once

#include "kel/scene/IMeshBuffer.h"

namespace kel::scene
{

/// What every mesh buffer kind shares: the material, the box, the hardware-mapping hints, the change ids and
/// the per-vertex accessors, which reach the standard part of any layout through `standardVertex`.
///
/// A new buffer has the default material, the box (-1, -1, -1) to (1, 1, 1), both hints `HARDWARE_MAPPING_NEVER`
/// and both change ids 1. The change ids move only through `setDirty` and wrap modulo 2^32.
class CMeshBufferBase : public IMeshBuffer
{
public:
    video::SMaterial& getMaterial() override { return material_; }
    const video::SMaterial& getMaterial() const override { return material_; }

    const core::box3df& getBoundingBox() const override { return boundingBox_; }
    void setBoundingBox(const core::box3df& box) override { boundingBox_ = box; }

    const core::vector3df& getPosition(u32 i) const override { return standardVertex(i).position; }
    core::vector3df& getPosition(u32 i) override { return standardVertex(i).position; }
    const core::vector3df& getNormal(u32 i) const override { return standardVertex(i).normal; }
    core::vector3df& getNormal(u32 i) override { return standardVertex(i).normal; }
    const core::vector2df& getTCoords(u32 i) const override { return standardVertex(i).texCoords; }
    core::vector2df& getTCoords(u32 i) override { return standardVertex(i).texCoords; }

    /// Nothing: no buffer kind of the engine appends another buffer.
    void append(const IMeshBuffer*) override {}
    using IMeshBuffer::append;

    EHardwareMappingHint getHardwareMappingHintVertex() const override { return hintVertex_; }
    EHardwareMappingHint getHardwareMappingHintIndex() const override { return hintIndex_; }
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override
    {
        if (buffer == BUFFER_VERTEX || buffer == BUFFER_VERTEX_AND_INDEX)
            hintVertex_ = hint;
        if (buffer == BUFFER_INDEX || buffer == BUFFER_VERTEX_AND_INDEX)
            hintIndex_ = hint;
    }
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override
    {
        if (buffer == BUFFER_VERTEX || buffer == BUFFER_VERTEX_AND_INDEX)
            ++changedIdVertex_;
        if (buffer == BUFFER_INDEX || buffer == BUFFER_VERTEX_AND_INDEX)
            ++changedIdIndex_;
    }
    u32 getChangedIdVertex() const override { return changedIdVertex_; }
    u32 getChangedIdIndex() const override { return changedIdIndex_; }

protected:
    /// The standard part of vertex `i` of the current layout; `i` is below `getVertexCount`.
    virtual video::SVertex& standardVertex(u32 i) = 0;
    const video::SVertex& standardVertex(u32 i) const { return const_cast<CMeshBufferBase*>(this)->standardVertex(i); }

    /// The box around the positions of `count` records: (0, 0, 0) to (0, 0, 0) for none, else the first
    /// position widened by each further one.
    template <class Vertex>
    static core::box3df boxAround(const Vertex* vertices, u32 count)
    {
        if (count == 0)
            return core::box3df(core::vector3df(0, 0, 0));
        core::box3df box(vertices[0].position);
        for (u32 i = 1; i < count; ++i)
            box.addInternalPoint(vertices[i].position);
        return box;
    }

    video::SMaterial material_;
    core::box3df boundingBox_{-1, -1, -1, 1, 1, 1};

private:
    EHardwareMappingHint hintVertex_ = HARDWARE_MAPPING_NEVER;
    EHardwareMappingHint hintIndex_ = HARDWARE_MAPPING_NEVER;
    u32 changedIdVertex_ = 1;
    u32 changedIdIndex_ = 1;
};

} // namespace kel::scene
