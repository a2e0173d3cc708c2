/*
 * Presents one typed array through an interface that does not depend on the vertex layout. The
 * array's active element type is itself the layout, so type and stride are derived from it and
 * cannot disagree with the data. Changing the layout or growing the array can move the records,
 * which ends the use of earlier pointers and references.
 */
#pragma once

#include "kel/scene/IVertexBuffer.h"

#include "scene/mesh/VariantArray.h"

namespace kel::scene
{

/// The engine's vertex buffer: one array of the current layout. A new one is empty, with hint
/// `HARDWARE_MAPPING_NEVER` and change id 1.
class CVertexBuffer : public IVertexBuffer
{
public:
    explicit CVertexBuffer(video::EVertexType type);

    void* getData() override { return records_.pointer(); }
    video::EVertexType getType() const override { return video::EVertexType(records_.kind()); }
    void setType(video::EVertexType type) override;
    u32 stride() const override { return video::getVertexPitch(getType()); }
    u32 size() const override { return records_.size(); }
    void push_back(const video::SVertex& vertex) override;
    void push_back(const video::SVertexTwoCoords& vertex) override;
    void push_back(const video::SVertexTangents& vertex) override;
    video::SVertex& operator[](u32 index) override;
    const video::SVertex& operator[](u32 index) const override;
    // Needs a non-empty buffer: with size 0 the index wraps to 0xFFFFFFFF.
    video::SVertex& getLast() override { return (*this)[size() - 1]; }
    void set_used(u32 count) override { records_.setSize(count); }
    void reallocate(u32 capacity) override { records_.reallocate(capacity); }
    u32 allocated_size() const override { return records_.capacity(); }
    void* pointer() override { return records_.pointer(); }
    EHardwareMappingHint getHardwareMappingHint() const override { return hint_; }
    void setHardwareMappingHint(EHardwareMappingHint hint) override { hint_ = hint; }
    // Only this raises the id; pushes, resizes and layout changes leave it alone, so call it after
    // the edits.
    void setDirty() override { ++changedId_; }
    u32 getChangedID() const override { return changedId_; }

private:
    template <class V>
    void append(const V& vertex);

    // In the order of `EVertexType`.
    VariantArray<video::SVertex, video::SVertexTwoCoords, video::SVertexTangents> records_;
    EHardwareMappingHint hint_ = HARDWARE_MAPPING_NEVER;
    u32 changedId_ = 1;
};

} // namespace kel::scene
