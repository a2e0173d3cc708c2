#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/box3d.h"
#include "kel/scene/EHardwareMappingHint.h"
#include "kel/video/EMaterialFlag.h"

namespace kel::video
{
struct SMaterial;
} // namespace kel::video

namespace kel::scene
{

class IMeshBuffer;

/// A static mesh: a list of mesh buffers with one bounding box.
class IMesh : public virtual IReferenceCounted
{
public:
    virtual u32 getMeshBufferCount() const = 0;
    /// The buffer at `index`, or null past the count; no reference for the caller.
    virtual IMeshBuffer* getMeshBuffer(u32 index) const = 0;
    /// The first buffer whose material equals `material`, or null.
    virtual IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const = 0;
    virtual const core::box3df& getBoundingBox() const = 0;
    virtual void setBoundingBox(const core::box3df& box) = 0;
    /// Sets the flag in the materials of all buffers.
    virtual void setMaterialFlag(video::EMaterialFlag flag, bool on) = 0;
    /// Passes the hint to all buffers.
    virtual void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) = 0;
    /// Declares the named arrays of all buffers changed.
    virtual void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) = 0;
};

} // namespace kel::scene
