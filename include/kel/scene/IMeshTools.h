#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/matrix4.h"
#include "kel/scene/IAnimatedMesh.h"

namespace kel::scene
{

class IMeshBuffer;

/// The driver's mesh manipulation service: repairs and converts meshes after loading.
///
/// The in-place operations change only the meshes and buffers handed to them, and do nothing for null. Every
/// operation that makes a mesh hands one reference to the caller, and gives null for a null mesh (except
/// `createAnimatedMesh`).
class IMeshTools : public virtual IReferenceCounted
{
public:
    /// Reverses the winding of every triangle.
    virtual void flipSurfaces(IMesh* mesh) const = 0;
    /// Sets the vertex normals from the faces: smoothed over the triangles sharing a vertex, or flat; smooth
    /// normals weighted by the corner angles when `angleWeighted`.
    virtual void recalculateNormals(IMesh* mesh, bool smooth = false, bool angleWeighted = false) const = 0;
    virtual void recalculateNormals(IMeshBuffer* buffer, bool smooth = false, bool angleWeighted = false) const = 0;
    /// Sets tangents and binormals (and normals when `recalculateNormals`) of tangent-layout buffers; other
    /// buffers stay as they are.
    virtual void recalculateTangents(IMesh* mesh, bool recalculateNormals = false, bool smooth = false,
                                     bool angleWeighted = false) const = 0;
    virtual void recalculateTangents(IMeshBuffer* buffer, bool recalculateNormals = false, bool smooth = false,
                                     bool angleWeighted = false) const = 0;
    /// Moves every position by the matrix and sets the boxes anew; normals stay.
    virtual void transform(IMesh* mesh, const core::matrix4& matrix) const = 0;
    /// Sets the first texture coordinates from the positions, projected on the plane each triangle faces most.
    virtual void makePlanarTextureMapping(IMesh* mesh, f32 resolution) const = 0;
    virtual void makePlanarTextureMapping(IMeshBuffer* buffer, f32 resolution) const = 0;
    /// Sets the first texture coordinates from the positions projected along one axis (0 X, 1 Y, 2 Z).
    virtual void makePlanarTextureMapping(IMesh* mesh, f32 resolutionS, f32 resolutionT, u8 axis,
                                          const core::vector3df& offset) const = 0;
    virtual void makePlanarTextureMapping(IMeshBuffer* buffer, f32 resolutionS, f32 resolutionT, u8 axis,
                                          const core::vector3df& offset) const = 0;
    /// An exact copy.
    virtual IMesh* createMeshCopy(IMesh* mesh) const = 0;
    /// A copy in tangent layout, equal vertices shared.
    virtual IMesh* createMeshWithTangents(IMesh* mesh, bool recalculateNormals = false, bool smooth = false,
                                          bool angleWeighted = false, bool recalculateTangents = true) const = 0;
    /// A copy with two texture coordinate pairs, equal vertices shared.
    virtual IMesh* createMeshWith2TCoords(IMesh* mesh) const = 0;
    /// A copy in the standard layout, equal vertices shared.
    virtual IMesh* createMeshWith1TCoords(IMesh* mesh) const = 0;
    /// A copy in which every triangle has three vertices of its own.
    virtual IMesh* createMeshUniquePrimitives(IMesh* mesh) const = 0;
    /// A copy in which vertices equal within `tolerance` are stored once.
    virtual IMesh* createWeldedMesh(IMesh* mesh, f32 tolerance = 0.000001f) const = 0;
    /// The number of triangles.
    virtual u32 getPolyCount(IMesh* mesh) const = 0;
    /// The number of triangles of frame 0.
    virtual u32 getPolyCount(IAnimatedMesh* mesh) const = 0;
    /// The mesh (may be null) as the only frame of a new animated mesh of that type.
    virtual IAnimatedMesh* createAnimatedMesh(IMesh* mesh, EAnimatedMeshType type = ANIMATED_MESH_UNKNOWN) const = 0;
    /// A copy whose triangles are ordered for a small vertex cache and whose vertices follow their first use;
    /// null when a buffer has 32-bit indices.
    virtual IMesh* createVertexCacheOptimizedMesh(IMesh* mesh) const = 0;
};

/// A new mesh tool service with one reference for the caller: what the video driver hands out.
IMeshTools* createMeshTools();

} // namespace kel::scene
