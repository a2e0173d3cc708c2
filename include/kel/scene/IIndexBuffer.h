#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/scene/EHardwareMappingHint.h"
#include "kel/video/EIndexType.h"

namespace kel::scene
{

/// A growable array of indices whose width can change at run time (`CDynamicMeshBuffer`), with its own
/// hardware-mapping hint and change id. Values pass as u32; a 16-bit array keeps their low 16 bits.
///
/// Element access does not check the index. Nothing here calls `setDirty`: whoever changes the data does.
class IIndexBuffer : public virtual IReferenceCounted
{
public:
    /// The first index, or null before anything was allocated.
    virtual void* getData() = 0;
    virtual video::EIndexType getType() const = 0;
    /// Moves the indices into a fresh array of that width (narrowing keeps the low 16 bits, as asked). The
    /// hint and the change id stay.
    virtual void setType(video::EIndexType type) = 0;
    /// Bytes per index: 2 or 4.
    virtual u32 stride() const = 0;
    virtual u32 size() const = 0;
    virtual void push_back(const u32& value) = 0;
    /// Index `index`, zero-extended.
    virtual u32 operator[](u32 index) const = 0;
    /// The last index; the buffer must not be empty.
    virtual u32 getLast() = 0;
    virtual void setValue(u32 index, u32 value) = 0;
    /// Sets the number of indices; new ones are zero. Grows the storage to exactly `count` when needed.
    virtual void set_used(u32 count) = 0;
    /// Storage for exactly `capacity` indices, keeping the first ones (shrinking allowed); nothing when it
    /// already has that capacity.
    virtual void reallocate(u32 capacity) = 0;
    virtual u32 allocated_size() const = 0;
    /// The same as `getData`.
    virtual void* pointer() = 0;
    virtual EHardwareMappingHint getHardwareMappingHint() const = 0;
    virtual void setHardwareMappingHint(EHardwareMappingHint hint) = 0;
    /// Declares the indices changed: the change id moves on (modulo 2^32).
    virtual void setDirty() = 0;
    /// Starts at 1.
    virtual u32 getChangedID() const = 0;
};

} // namespace kel::scene
