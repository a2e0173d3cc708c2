#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/scene/EHardwareMappingHint.h"
#include "kel/video/SVertex.h"

namespace kel::scene
{

/// A growable array of vertex records whose layout can change at run time (`CDynamicMeshBuffer`), with its own
/// hardware-mapping hint and change id.
///
/// Element access does not check the index. Nothing here calls `setDirty`: whoever changes the data does.
class IVertexBuffer : public virtual IReferenceCounted
{
public:
    /// The first record, or null before anything was allocated.
    virtual void* getData() = 0;
    virtual video::EVertexType getType() const = 0;
    /// Moves the records into a fresh array of `type`'s layout: the standard fields are kept, fields the new
    /// layout adds are zero, fields it lacks are dropped. The hint and the change id stay.
    virtual void setType(video::EVertexType type) = 0;
    /// Bytes from one record to the next: 36, 44 or 60.
    virtual u32 stride() const = 0;
    virtual u32 size() const = 0;
    /// Appends the record in the buffer's layout: fields the layout lacks are dropped, fields it adds zero.
    virtual void push_back(const video::SVertex& vertex) = 0;
    virtual void push_back(const video::SVertexTwoCoords& vertex) = 0;
    virtual void push_back(const video::SVertexTangents& vertex) = 0;
    /// The standard part of record `index`.
    virtual video::SVertex& operator[](u32 index) = 0;
    virtual const video::SVertex& operator[](u32 index) const = 0;
    /// The standard part of the last record; the buffer must not be empty.
    virtual video::SVertex& getLast() = 0;
    /// Sets the number of records; new ones are zero. Grows the storage to exactly `count` when needed.
    virtual void set_used(u32 count) = 0;
    /// Storage for exactly `capacity` records, keeping the first ones (shrinking allowed); nothing when it
    /// already has that capacity.
    virtual void reallocate(u32 capacity) = 0;
    virtual u32 allocated_size() const = 0;
    /// The same as `getData`.
    virtual void* pointer() = 0;
    virtual EHardwareMappingHint getHardwareMappingHint() const = 0;
    virtual void setHardwareMappingHint(EHardwareMappingHint hint) = 0;
    /// Declares the records changed: the change id moves on (modulo 2^32).
    virtual void setDirty() = 0;
    /// Starts at 1.
    virtual u32 getChangedID() const = 0;
};

} // namespace kel::scene
