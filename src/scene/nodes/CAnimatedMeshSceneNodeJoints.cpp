/*
 * Creates a node for each joint of a skinned mesh on first demand, keeps those nodes in step with
 * the mesh's pose, and blends them from an old pose to a new one. The joint list is indexed by
 * joint number, and removed bones leave null entries in it. A transition first saves the bones'
 * current transformations; later calls to animateJoints mix these with the pose of the current
 * frame.
 */
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/core/quaternion.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"

#include <cmath>

namespace kel::scene
{

void CAnimatedMeshSceneNode::ensureJointNodes()
{
    CSkinnedMesh* skinned = skinnedMesh();
    if (!skinned || jointsUsed_)
        return;
    removeJointNodes();
    skinned->createBoneNodes(jointNodes_, this, SceneManager);
    skinned->copyJointsToNodes(jointNodes_);
    jointsUsed_ = true;
    // Creating the nodes resets the mode, so a caller that wants another mode has to set it after
    // this call, as setJointMode does.
    jointMode_ = JOINT_MODE_READ;
}

void CAnimatedMeshSceneNode::removeJointNodes()
{
    // The bones of root joints are children of this node; the others hang below them and go with them.
    const core::array<RefPtr<IBoneSceneNode>> bones = std::move(jointNodes_);
    jointNodes_.clear();
    // The local list keeps the bones alive while their parents are examined. The base's
    // removeChild is called directly, since the override would search a joint list that has just
    // been emptied.
    for (const RefPtr<IBoneSceneNode>& bone : bones)
        if (bone && bone->getParent() == this)
            ISceneNode::removeChild(bone.get());
    jointsUsed_ = false;
}

bool CAnimatedMeshSceneNode::removeChild(ISceneNode* child)
{
    // Removal may drop the last other reference, yet the child is still used below.
    RefPtr<ISceneNode> held(child);
    if (!ISceneNode::removeChild(child))
        return false;
    shadow_.forget(child);
    // The removed node's bones, and those of every bone below it, are gone from the joint list.
    for (RefPtr<IBoneSceneNode>& bone : jointNodes_)
    {
        for (const ISceneNode* node = bone.get(); node; node = node->getParent())
            if (node == child)
            {
                // The entry is cleared, not erased: erasing would shift the later bones away from
                // their joint numbers. If joint 2 is removed, joint 3 is still found at index 3.
                bone = nullptr;
                break;
            }
    }
    return true;
}

IBoneSceneNode* CAnimatedMeshSceneNode::getJointNode(u32 jointNumber)
{
    if (!skinnedMesh())
    {
        Logging::log("No mesh, or mesh not of skinned mesh type", LOG_WARNING);
        return nullptr;
    }
    ensureJointNodes();
    if (jointNumber >= jointNodes_.size())
    {
        Logging::log("Joint not loaded into node", LOG_WARNING);
        return nullptr;
    }
    return jointNodes_[jointNumber].get();
}

IBoneSceneNode* CAnimatedMeshSceneNode::getJointNode(const c8* jointName)
{
    CSkinnedMesh* skinned = skinnedMesh();
    if (!skinned)
    {
        Logging::log("No mesh, or mesh not of skinned mesh type", LOG_WARNING);
        return nullptr;
    }
    ensureJointNodes();
    const s32 number = skinned->getJointNumber(jointName);
    if (number < 0)
    {
        Logging::log("Joint with specified name not found in skinned mesh", jointName ? jointName : "", LOG_DEBUG);
        return nullptr;
    }
    if (u32(number) >= jointNodes_.size())
    {
        Logging::log("Joint was found in mesh, but is not loaded into node", jointName, LOG_WARNING);
        return nullptr;
    }
    return jointNodes_[u32(number)].get();
}

u32 CAnimatedMeshSceneNode::getJointCount() const
{
    // The count comes from the mesh, so asking for it creates no bone nodes.
    return mesh_ && mesh_->getMeshType() == ANIMATED_MESH_SKINNED
               ? static_cast<const ISkinnedMesh*>(mesh_.get())->getJointCount()
               : 0;
}

void CAnimatedMeshSceneNode::setJointMode(EJointMode mode)
{
    ensureJointNodes();
    jointMode_ = mode;
}

void CAnimatedMeshSceneNode::setTransitionTime(f32 seconds)
{
    // Fractions of a millisecond are dropped: 0.25 seconds gives 250, while 0.0004 gives 0 and so
    // means no transition. An unchanged time returns early and leaves the joint mode alone.
    const u32 milliseconds = core::saturatingCast<u32>(std::floor(seconds * 1000.0f));
    if (milliseconds == transitionTime_)
        return;
    transitionTime_ = milliseconds;
    setJointMode(milliseconds ? JOINT_MODE_CONTROL : JOINT_MODE_NONE);
}

void CAnimatedMeshSceneNode::startTransition()
{
    if (!jointsUsed_)
        return;
    if (transitionTime_)
    {
        while (savedJointTransforms_.size() < jointNodes_.size())
            savedJointTransforms_.push_back(core::matrix4());
        for (u32 n = 0; n < jointNodes_.size(); ++n)
            if (jointNodes_[n])
                savedJointTransforms_[n] = jointNodes_[n]->getRelativeTransformation();
        // The rate is the share of the blend gained per millisecond: 250 ms gives 0.004.
        transitionRate_ = 1.0f / f32(transitionTime_);
    }
    transitionBlend_ = 0;
}

void CAnimatedMeshSceneNode::animateJoints(bool calculateAbsolutePositions)
{
    CSkinnedMesh* skinned = skinnedMesh();
    if (!skinned)
        return;
    ensureJointNodes();
    const f32 frame = getFrameNr();
    // Hints go from nodes to joints before the mesh is posed, and the pose is copied back straight
    // afterwards, because another node sharing the mesh may pose it differently.
    skinned->copyNodeHintsToJoints(jointNodes_);
    skinned->animateMesh(frame, 1.0f);
    skinned->copyJointsToNodes(jointNodes_);
    if (transitionRate_ != 0)
    {
        while (savedJointTransforms_.size() < jointNodes_.size())
            savedJointTransforms_.push_back(core::matrix4());
        const f32 b = transitionBlend_;
        for (u32 n = 0; n < jointNodes_.size(); ++n)
        {
            IBoneSceneNode* bone = jointNodes_[n].get();
            if (!bone)
                continue;
            const core::matrix4& saved = savedJointTransforms_[n];
            // The bone already holds the new pose here. With b at 0.25 the position is three
            // quarters saved and one quarter new; scale is not blended and comes from the new
            // pose.
            bone->setPosition(saved.getTranslation() * (1.0f - b) + bone->getPosition() * b);
            const core::quaternion from(saved.getRotationDegrees() * core::DEGTORAD);
            const core::quaternion to(bone->getRotation() * core::DEGTORAD);
            // Rotations are blended as quaternions, since mixing angles directly fails at the
            // wrap: halfway between 350 and 10 degrees would come out as 180.
            bone->setRotation(core::quaternion::slerp(from, to, b).toEulerDegrees());
        }
    }
    if (calculateAbsolutePositions)
        updateBoneSubtrees();
}

} // namespace kel::scene
