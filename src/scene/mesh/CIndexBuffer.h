/*
 * Keeps the indices in a variant array whose active alternative is itself the index type, so type
 * and stride cannot disagree with the data. Element access uses 32-bit values, while the raw
 * pointers must be read in steps of stride(). Writing leaves the change id alone; a caller that
 * edits indices has to call setDirty for getChangedID to show it.
 */
#pragma once

#include "kel/scene/IIndexBuffer.h"

#include "scene/mesh/VariantArray.h"

namespace kel::scene
{

/// The engine's index buffer: one array of 16-bit or 32-bit indices. A new one is empty, with hint
/// `HARDWARE_MAPPING_NEVER` and change id 1.
class CIndexBuffer : public IIndexBuffer
{
public:
    explicit CIndexBuffer(video::EIndexType type) { setType(type); }

    void* getData() override { return indices_.pointer(); }
    // The cast relies on the 16-bit enumerator being 0 and the 32-bit one being 1, matching
    // setType.
    video::EIndexType getType() const override { return video::EIndexType(indices_.kind()); }
    void setType(video::EIndexType type) override;
    u32 stride() const override { return getType() == video::INDEX_32_BIT ? 4 : 2; }
    u32 size() const override { return indices_.size(); }
    void push_back(const u32& value) override;
    u32 operator[](u32 index) const override;
    // Needs at least one index, since size() - 1 wraps to 4294967295 at zero.
    u32 getLast() override { return (*this)[size() - 1]; }
    void setValue(u32 index, u32 value) override;
    void set_used(u32 count) override { indices_.setSize(count); }
    void reallocate(u32 capacity) override { indices_.reallocate(capacity); }
    u32 allocated_size() const override { return indices_.capacity(); }
    void* pointer() override { return indices_.pointer(); }
    EHardwareMappingHint getHardwareMappingHint() const override { return hint_; }
    void setHardwareMappingHint(EHardwareMappingHint hint) override { hint_ = hint; }
    void setDirty() override { ++changedId_; }
    u32 getChangedID() const override { return changedId_; }

private:
    // In the order of `EIndexType`.
    VariantArray<u16, u32> indices_;
    EHardwareMappingHint hint_ = HARDWARE_MAPPING_NEVER;
    u32 changedId_ = 1;
};

} // namespace kel::scene
