#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/dimension2d.h"
#include "kel/core/vector3d.h"

namespace kel::video
{
class IImage;
class IVideoDriver;
struct SMaterial;
} // namespace kel::video

namespace kel::scene
{

class IMesh;

/// The scene manager's procedural meshes (`ISceneManager::getMeshGenerator`). Every operation returns a new
/// static mesh of standard-layout buffers with one reference for the caller, or null where it says so; the
/// generator keeps no pointer to its arguments.
class IMeshGenerator : public virtual IReferenceCounted
{
public:
    /// A box of those edge lengths centred on the origin.
    virtual IMesh* createCubeMesh(const core::vector3df& size = core::vector3df(10, 10, 10)) const = 0;
    /// A grid of tiles on the XZ plane, lifted by sine hills; `material` (may be null) is copied into it.
    virtual IMesh* createHillPlaneMesh(const core::dimension2df& tileSize, const core::dimension2du& tileCount,
                                       const video::SMaterial* material, f32 hillHeight,
                                       const core::dimension2df& countHills,
                                       const core::dimension2df& textureRepeatCount) const = 0;
    /// A terrain from the grey values of `heightmap`, textured from `texture` in blocks of at most
    /// `maxVertexBlockSize` vertices, each block's texture made by `driver`; null when an image is null.
    virtual IMesh* createTerrainMesh(video::IImage* texture, video::IImage* heightmap,
                                     const core::dimension2df& stretchSize, f32 maxHeight, video::IVideoDriver* driver,
                                     const core::dimension2du& maxVertexBlockSize, bool debugBorders = false) const = 0;
    /// A cylinder shaft with a cone on top, along +Y: two buffers, the shaft first.
    virtual IMesh* createArrowMesh(u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight,
                                   f32 widthCylinder, f32 widthCone,
                                   video::SColor colorCylinder = video::SColor(0xFFFFFFFF),
                                   video::SColor colorCone = video::SColor(0xFFFFFFFF)) const = 0;
    /// A latitude-longitude sphere centred on the origin.
    virtual IMesh* createSphereMesh(f32 radius = 5.0f, u32 polyCountX = 16, u32 polyCountY = 16) const = 0;
    /// A cylinder along +Y from the origin; `oblique` shifts the top along X.
    virtual IMesh* createCylinderMesh(f32 radius, f32 length, u32 tesselation,
                                      video::SColor color = video::SColor(0xFFFFFFFF), bool closeTop = true,
                                      f32 oblique = 0.0f) const = 0;
    /// A cone along +Y from the origin; `oblique` shifts the tip along X.
    virtual IMesh* createConeMesh(f32 radius, f32 length, u32 tesselation,
                                  video::SColor colorTop = video::SColor(0xFFFFFFFF),
                                  video::SColor colorBottom = video::SColor(0xFFFFFFFF), f32 oblique = 0.0f) const = 0;
    /// The slices of a fake light shaft over a foot rectangle, fading from `footColor` to `tailColor`.
    virtual IMesh*
    createVolumeLightMesh(u32 subdivideU = 32, u32 subdivideV = 32, video::SColor footColor = video::SColor(0x3300E6B4),
                          video::SColor tailColor = video::SColor(0), f32 lightDistance = 8.0f,
                          const core::vector3df& lightDimensions = core::vector3df(1.0f, 1.2f, 1.0f)) const = 0;
};

} // namespace kel::scene
