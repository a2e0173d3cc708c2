#pragma once

#include "kel/scene/IMeshTools.h"

namespace kel::scene
{

/// The engine's mesh tools. They reach every buffer kind through `IMeshBuffer`, read indices of either
/// width, skip triangles that name a vertex past the end, and build copies of more than 65,536 vertices as
/// buffers with 32-bit indices. The in-place tools leave `setDirty` to the caller.
class CMeshTools : public IMeshTools
{
public:
    void flipSurfaces(IMesh* mesh) const override;
    void recalculateNormals(IMesh* mesh, bool smooth = false, bool angleWeighted = false) const override;
    void recalculateNormals(IMeshBuffer* buffer, bool smooth = false, bool angleWeighted = false) const override;
    void recalculateTangents(IMesh* mesh, bool recalculateNormals = false, bool smooth = false,
                             bool angleWeighted = false) const override;
    void recalculateTangents(IMeshBuffer* buffer, bool recalculateNormals = false, bool smooth = false,
                             bool angleWeighted = false) const override;
    void transform(IMesh* mesh, const core::matrix4& matrix) const override;
    void makePlanarTextureMapping(IMesh* mesh, f32 resolution) const override;
    void makePlanarTextureMapping(IMeshBuffer* buffer, f32 resolution) const override;
    void makePlanarTextureMapping(IMesh* mesh, f32 resolutionS, f32 resolutionT, u8 axis,
                                  const core::vector3df& offset) const override;
    void makePlanarTextureMapping(IMeshBuffer* buffer, f32 resolutionS, f32 resolutionT, u8 axis,
                                  const core::vector3df& offset) const override;
    IMesh* createMeshCopy(IMesh* mesh) const override;
    IMesh* createMeshWithTangents(IMesh* mesh, bool recalculateNormals = false, bool smooth = false,
                                  bool angleWeighted = false, bool recalculateTangents = true) const override;
    IMesh* createMeshWith2TCoords(IMesh* mesh) const override;
    IMesh* createMeshWith1TCoords(IMesh* mesh) const override;
    IMesh* createMeshUniquePrimitives(IMesh* mesh) const override;
    IMesh* createWeldedMesh(IMesh* mesh, f32 tolerance = 0.000001f) const override;
    u32 getPolyCount(IMesh* mesh) const override;
    u32 getPolyCount(IAnimatedMesh* mesh) const override;
    IAnimatedMesh* createAnimatedMesh(IMesh* mesh, EAnimatedMeshType type = ANIMATED_MESH_UNKNOWN) const override;
    IMesh* createVertexCacheOptimizedMesh(IMesh* mesh) const override;
};

} // namespace kel::scene
