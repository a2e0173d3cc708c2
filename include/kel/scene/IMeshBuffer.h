#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/box3d.h"
#include "kel/scene/EHardwareMappingHint.h"
#include "kel/video/EIndexType.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SVertex.h"

namespace kel::scene
{

/// One drawable batch: one material, one vertex array of a single layout and one index array, drawn as an
/// indexed triangle list.
///
/// The per-vertex accessors do not check the vertex index: callers keep it below `getVertexCount`. A driver that
/// keeps a copy of the arrays sees changes made through the writable accessors only after `setDirty`.
class IMeshBuffer : public virtual IReferenceCounted
{
public:
    virtual video::SMaterial& getMaterial() = 0;
    virtual const video::SMaterial& getMaterial() const = 0;
    /// The layout of the vertex records.
    virtual video::EVertexType getVertexType() const = 0;
    /// The first vertex record (of `getVertexType`'s layout), or null when there are none.
    virtual const void* getVertices() const = 0;
    virtual void* getVertices() = 0;
    virtual u32 getVertexCount() const = 0;
    /// The width of the indices.
    virtual video::EIndexType getIndexType() const = 0;
    /// The first index (of `getIndexType`'s width), or null when there are none.
    virtual const void* getIndices() const = 0;
    virtual void* getIndices() = 0;
    virtual u32 getIndexCount() const = 0;
    /// The box around the vertex positions, in the buffer's own coordinates.
    virtual const core::box3df& getBoundingBox() const = 0;
    virtual void setBoundingBox(const core::box3df& box) = 0;
    /// Sets the box from the vertex positions: (0, 0, 0) to (0, 0, 0) without vertices.
    virtual void recalculateBoundingBox() = 0;
    virtual const core::vector3df& getPosition(u32 i) const = 0;
    virtual core::vector3df& getPosition(u32 i) = 0;
    virtual const core::vector3df& getNormal(u32 i) const = 0;
    virtual core::vector3df& getNormal(u32 i) = 0;
    /// The first texture coordinates of vertex i.
    virtual const core::vector2df& getTCoords(u32 i) const = 0;
    virtual core::vector2df& getTCoords(u32 i) = 0;
    /// Appends `vertexCount` records of the buffer's own layout and `indexCount` indices, each shifted by the
    /// vertex count before the append. Nothing happens when `vertices` is the buffer's own array.
    virtual void append(const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount) = 0;
    /// Appends another buffer; the engine's buffers ignore it.
    virtual void append(const IMeshBuffer* other) = 0;
    virtual EHardwareMappingHint getHardwareMappingHintVertex() const = 0;
    virtual EHardwareMappingHint getHardwareMappingHintIndex() const = 0;
    /// Sets the hint of the named arrays.
    virtual void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) = 0;
    /// Declares the named arrays changed: their change ids move on.
    virtual void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) = 0;
    /// A number that changes whenever the vertices are declared changed.
    virtual u32 getChangedIdVertex() const = 0;
    /// A number that changes whenever the indices are declared changed.
    virtual u32 getChangedIdIndex() const = 0;
};

} // namespace kel::scene
