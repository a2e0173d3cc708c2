#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CSkinMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/SSkinJoint.h"

namespace kel::scene
{

/// How the keys of a joint are interpolated.
enum EInterpolationMode : u8
{
    /// The value of the first key at or after the frame.
    INTERPOLATION_CONSTANT = 0,
    /// Between that key and the one before it.
    INTERPOLATION_LINEAR = 1,
};

/// An animated mesh whose vertices follow a hierarchy of joints with key frames and vertex weights.
///
/// A builder adds buffers, joints (each after its parent), weights and keys, fills the returned records, and
/// calls `finalize` once before the mesh is posed. `getMesh` then poses and skins the mesh for the frame and
/// returns the mesh itself. Frames count from 0; the frame count is the last key frame, rounded down.
class ISkinnedMesh : public IAnimatedMesh
{
public:
    using IAnimatedMesh::getMesh;

    virtual u32 getJointCount() const = 0;
    /// The joint's name, or null past the count.
    virtual const c8* getJointName(u32 number) const = 0;
    /// The first joint with exactly this name, or -1 (also for null).
    virtual s32 getJointNumber(const c8* name) const = 0;
    /// Plays the keys of the joints of `mesh` with the same names; a joint with no match (or no name) keeps its
    /// bind pose. True when every joint matched. The other mesh is held as long as it is used.
    virtual bool takeAnimationFrom(const ISkinnedMesh* mesh) = 0;
    /// Whether software skinning moves the normals too (the default).
    virtual void setAnimateNormals(bool on) = 0;
    virtual void setInterpolationMode(EInterpolationMode mode) = 0;
    /// Poses the joints for `frame`, blended with the pose they hold by `blend` (1: the new pose alone).
    virtual void animateMesh(f32 frame, f32 blend) = 0;
    /// Moves the vertices for the current pose (nothing with hardware skinning but the matrices and the box).
    virtual void skinMesh() = 0;
    /// Turns every buffer into tangent records and computes their tangent frames.
    virtual void convertMeshToTangents() = 0;
    /// With hardware skinning the vertices stay in the bind pose for a skinning shader. Returns the new value.
    virtual bool setHardwareSkinning(bool on) = 0;
    /// The buffers, in the order they were added; the mesh holds each.
    virtual const core::array<RefPtr<CSkinMeshBuffer>>& getMeshBuffers() const = 0;
    /// Every joint; the index is the joint's number. The mesh owns them.
    virtual core::array<SSkinJoint*>& getAllJoints() = 0;
    virtual const core::array<SSkinJoint*>& getAllJoints() const = 0;
    /// Prepares the built mesh for posing: roots, weights, keys, bind matrices and the box. Once.
    virtual void finalize() = 0;
    /// A new empty buffer of standard records, held by the mesh; no reference for the caller.
    virtual CSkinMeshBuffer* addMeshBuffer() = 0;
    /// A new joint, a child of `parent` (null: none). Owned by the mesh.
    virtual SSkinJoint* addJoint(SSkinJoint* parent = nullptr) = 0;
    /// A new zero record in the joint's list, or null for a null joint; valid until that list grows.
    virtual SSkinWeight* addWeight(SSkinJoint* joint) = 0;
    virtual SPositionKeyframe* addPositionKey(SSkinJoint* joint) = 0;
    virtual SScaleKeyframe* addScaleKey(SSkinJoint* joint) = 0;
    /// The new key holds the identity rotation.
    virtual SRotationKeyframe* addRotationKey(SSkinJoint* joint) = 0;
    /// True when no joint has keys or weights.
    virtual bool isStatic() const = 0;
    /// The union of the buffers' boxes, each moved by its transformation; it always holds the origin.
    virtual void updateBoundingBox() = 0;
};

} // namespace kel::scene
