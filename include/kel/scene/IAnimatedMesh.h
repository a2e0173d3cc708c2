#pragma once

#include "kel/scene/IMesh.h"

namespace kel::scene
{

/// The kind of an animated mesh, as it reports itself.
enum EAnimatedMeshType : u32
{
    ANIMATED_MESH_UNKNOWN = 0,
    ANIMATED_MESH_MD2 = 1,
    ANIMATED_MESH_MD3 = 2,
    /// Read from an OBJ or STL file.
    ANIMATED_MESH_OBJ = 3,
    /// A Quake 3 level.
    ANIMATED_MESH_BSP = 4,
    /// Read from a 3DS, Ogre or LightWave file.
    ANIMATED_MESH_3DS = 5,
    ANIMATED_MESH_LMTS = 7,
    ANIMATED_MESH_CSM = 8,
    ANIMATED_MESH_OCT = 9,
    /// A Half-Life model.
    ANIMATED_MESH_MDL = 10,
    ANIMATED_MESH_SKINNED = 11,
};

/// A mesh with frames: the mesh of each frame, a frame count and a playback speed.
class IAnimatedMesh : public IMesh
{
public:
    virtual u32 getFrameCount() const = 0;
    /// Frames per second.
    virtual f32 getAnimationSpeed() const = 0;
    virtual void setAnimationSpeed(f32 framesPerSecond) = 0;
    /// The mesh of `frame` at a detail level (255 the highest), within the loop from `startFrameLoop` to
    /// `endFrameLoop` (-1: none). No reference for the caller.
    virtual IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) = 0;
    virtual EAnimatedMeshType getMeshType() const { return ANIMATED_MESH_UNKNOWN; }
};

} // namespace kel::scene
