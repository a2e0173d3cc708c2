#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// Whether a bone follows the animation of its mesh.
enum EBoneAnimationMode : u32
{
    BONE_ANIMATION_MODE_AUTOMATIC = 0,
    BONE_ANIMATION_MODE_ANIMATED = 1,
    BONE_ANIMATION_MODE_UNANIMATED = 2,
};

/// The names of `EBoneAnimationMode` in scene files, in order, ending with null.
inline constexpr const c8* const BoneAnimationModeNames[] = {"automatic", "animated", "unanimated", nullptr};

/// What a bone's transformation is relative to when it drives its joint.
enum EBoneSkinningSpace : u32
{
    /// The parent joint.
    BONE_SKINNING_SPACE_LOCAL = 0,
    /// The mesh: the joint's posed matrix is used as its mesh-space matrix, ignoring the parent.
    BONE_SKINNING_SPACE_GLOBAL = 1,
};

/// A scene node standing for one joint of a skinned mesh played by an animated mesh node: its relative
/// transformation carries the joint's pose, so nodes hung under it follow the joint, and moving it moves the
/// joint when the animated node lets the bones control the mesh. It draws nothing; its box is the unit box.
class IBoneSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The node's name.
    virtual const c8* getBoneName() const = 0;
    /// The joint's number in the skinned mesh.
    virtual u32 getBoneIndex() const = 0;
    /// Always true.
    virtual bool setAnimationMode(EBoneAnimationMode mode) = 0;
    virtual EBoneAnimationMode getAnimationMode() const = 0;
    virtual void setSkinningSpace(EBoneSkinningSpace space) = 0;
    virtual EBoneSkinningSpace getSkinningSpace() const = 0;
    /// Updates the absolute transformation of this node and then of its whole subtree, parent before child;
    /// `animate` does not update the bone itself.
    virtual void updateAbsoluteTransformationOfChildren() = 0;

    /// The keys where the joint's next key search starts, exchanged with the joint.
    s32 positionHint = -1;
    s32 scaleHint = -1;
    s32 rotationHint = -1;
};

} // namespace kel::scene
