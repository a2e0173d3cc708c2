#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IMeshGenerator.h"

namespace kel::scene
{

/// The engine's procedural meshes. Every shape is built deterministically, vertex by vertex, in standard
/// records with 16-bit indices; counts that would need more than 65,536 vertices are clamped to what fits.
class CMeshGenerator : public IMeshGenerator
{
public:
    IMesh* createCubeMesh(const core::vector3df& size = core::vector3df(10, 10, 10)) const override;
    IMesh* createHillPlaneMesh(const core::dimension2df& tileSize, const core::dimension2du& tileCount,
                               const video::SMaterial* material, f32 hillHeight, const core::dimension2df& countHills,
                               const core::dimension2df& textureRepeatCount) const override;
    IMesh* createTerrainMesh(video::IImage* texture, video::IImage* heightmap, const core::dimension2df& stretchSize,
                             f32 maxHeight, video::IVideoDriver* driver, const core::dimension2du& maxVertexBlockSize,
                             bool debugBorders = false) const override;
    IMesh* createArrowMesh(u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight,
                           f32 widthCylinder, f32 widthCone, video::SColor colorCylinder = video::SColor(0xFFFFFFFF),
                           video::SColor colorCone = video::SColor(0xFFFFFFFF)) const override;
    IMesh* createSphereMesh(f32 radius = 5.0f, u32 polyCountX = 16, u32 polyCountY = 16) const override;
    IMesh* createCylinderMesh(f32 radius, f32 length, u32 tesselation, video::SColor color = video::SColor(0xFFFFFFFF),
                              bool closeTop = true, f32 oblique = 0.0f) const override;
    IMesh* createConeMesh(f32 radius, f32 length, u32 tesselation, video::SColor colorTop = video::SColor(0xFFFFFFFF),
                          video::SColor colorBottom = video::SColor(0xFFFFFFFF), f32 oblique = 0.0f) const override;
    IMesh*
    createVolumeLightMesh(u32 subdivideU = 32, u32 subdivideV = 32, video::SColor footColor = video::SColor(0x3300E6B4),
                          video::SColor tailColor = video::SColor(0), f32 lightDistance = 8.0f,
                          const core::vector3df& lightDimensions = core::vector3df(1.0f, 1.2f, 1.0f)) const override;
};

using SolidBuffer = CMeshBuffer<video::SVertex>;

/// Puts a finished buffer into a new mesh whose box is the buffer's, and hands the mesh over with one
/// reference; with `staticHints` the mesh's buffers are marked for static graphics memory first.
IMesh* meshOf(SolidBuffer& buffer, bool staticHints);

/// Flat face normals over all triangles, each corner taking the normal of the last triangle that uses it.
void setFlatNormals(SolidBuffer& buffer);

} // namespace kel::scene
