#pragma once

#include "kel/scene/IBoneSceneNode.h"

namespace kel::scene
{

/// The engine's bone node. Its type is the base's 'unkn' and it cannot be cloned, so a scene file does not
/// bring it back.
class CBoneSceneNode : public IBoneSceneNode
{
public:
    /// Named after the bone (empty for null).
    CBoneSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, u32 boneIndex, const c8* boneName);

    const c8* getBoneName() const override { return getName(); }
    u32 getBoneIndex() const override { return boneIndex_; }
    bool setAnimationMode(EBoneAnimationMode mode) override;
    EBoneAnimationMode getAnimationMode() const override { return animationMode_; }
    void setSkinningSpace(EBoneSkinningSpace space) override { skinningSpace_ = space; }
    EBoneSkinningSpace getSkinningSpace() const override { return skinningSpace_; }
    void updateAbsoluteTransformationOfChildren() override;

    /// Runs the animators and animates the children, but leaves the bone's own absolute transformation: the
    /// animated mesh node updates it after writing the pose.
    void animate(u32 timeMs) override;
    void updateAbsoluteTransformation() override;
    void render() override {}
    const core::box3df& getBoundingBox() const override { return box_; }

    /// The base's attributes, then "BoneIndex" and "AnimationMode" (by name).
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// A missing or unknown "AnimationMode" keeps the current mode.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    u32 boneIndex_;
    core::box3df box_{-1, -1, -1, 1, 1, 1};
    EBoneAnimationMode animationMode_ = BONE_ANIMATION_MODE_AUTOMATIC;
    EBoneSkinningSpace skinningSpace_ = BONE_SKINNING_SPACE_LOCAL;
    bool animating_ = false;
};

} // namespace kel::scene
