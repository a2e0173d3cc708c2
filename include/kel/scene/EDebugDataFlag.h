#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// Bits of a scene node's debug-data word (`ISceneNode::setDebugDataVisible`): what the node draws besides
/// itself. Node classes say which bits they honour.
enum EDebugDataFlag : u32
{
    DEBUG_OFF = 0,
    /// The node's bounding box.
    DEBUG_BOX = 1,
    /// The vertex normals, with the length and colour of the scene parameters "DEBUG_Normal_Length" and
    /// "DEBUG_Normal_Color".
    DEBUG_NORMALS = 2,
    /// The skeleton of a skinned mesh; on shadow volumes: show the volume.
    DEBUG_SKELETON = 4,
    /// A wireframe drawn over the node; on shadow volumes: show the volume as lines.
    DEBUG_WIRE_OVERLAY = 8,
    /// The node drawn half transparent.
    DEBUG_HALF_TRANSPARENCY = 16,
    /// The boxes of the mesh buffers, octree cells or terrain patches.
    DEBUG_BUFFER_BOXES = 32,
    /// Every bit.
    DEBUG_FULL = 0xFFFFFFFF,
};

} // namespace kel::scene
