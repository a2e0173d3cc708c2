/*
 * Keeps a bone's place in the scene tree while leaving the moment of its transformation update to
 * the caller. `animate` raises a flag around the base's walk, and `updateAbsoluteTransformation`
 * does nothing while that flag is up. Outside the walk, `updateAbsoluteTransformationOfChildren`
 * brings the whole subtree up to date.
 */
#include "scene/nodes/CBoneSceneNode.h"

#include "kel/io/IAttributes.h"

namespace kel::scene
{

CBoneSceneNode::CBoneSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, u32 boneIndex, const c8* boneName)
    : IBoneSceneNode(parent, manager, id),
      boneIndex_(boneIndex)
{
    setName(boneName);
}

bool CBoneSceneNode::setAnimationMode(EBoneAnimationMode mode)
{
    animationMode_ = mode;
    return true;
}

void CBoneSceneNode::animate(u32 timeMs)
{
    // The base's walk, which survives animators and children that remove themselves, without its update of
    // this node.
    animating_ = true;
    ISceneNode::animate(timeMs);
    animating_ = false;
}

void CBoneSceneNode::updateAbsoluteTransformation()
{
    // The flag belongs to this bone alone, so other nodes reached by the walk still update
    // themselves.
    if (!animating_)
        ISceneNode::updateAbsoluteTransformation();
}

namespace
{
// The node, then its children in order, each after its parent.
void updateSubtree(ISceneNode& node)
{
    // The order matters: a child's absolute transformation builds on its parent's, so the parent
    // must be current first.
    node.updateAbsoluteTransformation();
    for (const RefPtr<ISceneNode>& child : node.getChildren())
        updateSubtree(*child);
}
} // namespace

void CBoneSceneNode::updateAbsoluteTransformationOfChildren() { updateSubtree(*this); }

void CBoneSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addInt("BoneIndex", s32(boneIndex_));
    out->addEnumValue("AnimationMode", s32(animationMode_), BoneAnimationModeNames);
}

void CBoneSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    // The casts here and in `serializeAttributes` undo each other, so an index above the s32 range
    // survives the round trip.
    boneIndex_ = u32(in->getInt("BoneIndex"));
    const s32 mode = in->getEnumIndex("AnimationMode", BoneAnimationModeNames);
    if (mode >= 0)
        animationMode_ = EBoneAnimationMode(mode);
    ISceneNode::deserializeAttributes(in, options);
}

} // namespace kel::scene
