#pragma once

#include "kel/core/array.h"
#include "kel/core/matrix4.h"
#include "kel/core/quaternion.h"
#include "kel/core/string.h"

namespace kel::scene
{

/// A position key of a joint; `frame` may be fractional.
struct SPositionKeyframe
{
    f32 frame = 0;
    core::vector3df position;
};

/// A scale key of a joint.
struct SScaleKeyframe
{
    f32 frame = 0;
    core::vector3df scale;
};

/// A rotation key of a joint.
struct SRotationKeyframe
{
    f32 frame = 0;
    core::quaternion rotation;
};

/// One influence of a joint on one vertex. Builders set the first three fields; the mesh fills the rest when
/// it is finalized.
struct SSkinWeight
{
    /// The mesh buffer, by its index in the mesh.
    u16 bufferIndex = 0;
    /// The vertex, by its index in that buffer.
    u32 vertexIndex = 0;
    f32 strength = 0;
    /// The vertex's flag among the mesh's moved flags: set once a skin pass has written the vertex.
    u8* movedFlag = nullptr;
    /// The vertex's position and normal in the bind pose.
    core::vector3df staticPosition;
    core::vector3df staticNormal;
};

/// A joint of a skinned mesh: its bind pose relative to the parent joint, its key frames, the vertices it
/// moves, and the pose it currently holds. The mesh owns its joints; pointers to them stay valid for the
/// mesh's life, while pointers to keys and weights last only until their list grows.
struct SSkinJoint
{
    core::stringc name;
    /// The bind pose relative to the parent joint.
    core::matrix4 localMatrix;
    /// Not owned; in the order they were added.
    core::array<SSkinJoint*> children;
    /// Buffers that move rigidly with this joint, by their index in the mesh.
    core::array<u32> attachedBuffers;
    core::array<SPositionKeyframe> positionKeys;
    core::array<SScaleKeyframe> scaleKeys;
    core::array<SRotationKeyframe> rotationKeys;
    core::array<SSkinWeight> weights;

    /// The bind pose in mesh space.
    core::matrix4 globalMatrix;
    /// The current pose in mesh space.
    core::matrix4 globalAnimatedMatrix;
    /// The current pose relative to the parent joint.
    core::matrix4 localAnimatedMatrix;
    /// The pose last sampled from the keys.
    core::vector3df animatedPosition;
    core::vector3df animatedScale;
    core::quaternion animatedRotation;
    /// The inverse of `globalMatrix`; a reader may store it. The identity means none was given.
    core::matrix4 globalInverseMatrix;

    /// The joint whose keys drive this one: itself once the mesh is finalized, a joint of another mesh after
    /// `ISkinnedMesh::takeAnimationFrom`, null when no joint matched. Not owned.
    SSkinJoint* animationSource = nullptr;
    /// Set when a bone node in global space drives the joint: its local pose is used as the mesh-space pose.
    bool skinInGlobalSpace = false;

    /// The keys found last, where the next search starts.
    s32 positionHint = -1;
    s32 scaleHint = -1;
    s32 rotationHint = -1;
};

} // namespace kel::scene
