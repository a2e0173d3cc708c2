/*
 * Carries poses between the mesh's joints and the scene nodes that stand for them, pairing joint i
 * with node i. createBoneNodes makes the nodes; copyJointsToNodes then publishes a sampled pose,
 * and copyNodesToJoints brings back what was changed on the nodes for skinMesh to use. The local
 * animated matrix is what passes through, split into position, rotation and scale on the way out
 * and rebuilt on the way in.
 */
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/nodes/CBoneSceneNode.h"

namespace kel::scene
{

void CSkinnedMesh::createBoneNodes(core::array<RefPtr<IBoneSceneNode>>& nodes, ISceneNode* root, ISceneManager* manager)
{
    // buildWalk fills parents_, so a different size means joints were added since it ran, or that
    // it has not run yet.
    if (parents_.size() != joints_.size())
        buildWalk();
    const u32 first = nodes.size();
    for (u32 i = 0; i < joints_.size(); ++i)
        nodes.push_back(adopt<IBoneSceneNode>(new CBoneSceneNode(nullptr, manager, 0, i, joints_[i]->name.chars())));
    // A second pass, because a parent can have a higher number than its child and its node has to
    // exist first.
    for (u32 i = 0; i < joints_.size(); ++i)
    {
        const s32 parent = parents_[i];
        nodes[first + i]->setParent(parent >= 0 ? nodes[first + u32(parent)].get() : root);
    }
    skinIsCurrent_ = false;
}

void CSkinnedMesh::copyJointsToNodes(const core::array<RefPtr<IBoneSceneNode>>& nodes)
{
    for (u32 i = 0; i < joints_.size() && i < nodes.size(); ++i)
    {
        IBoneSceneNode* node = nodes[i].get();
        if (!node)
            continue;
        const SSkinJoint& joint = *joints_[i];
        const core::matrix4& m = joint.localAnimatedMatrix;
        node->setPosition(m.getTranslation());
        node->setRotation(m.getRotationDegrees());
        // Node rotation and scale together must give the matrix back: a half turn is no mirror.
        node->setScale(m.getRotationFreeScale());
        node->positionHint = joint.positionHint;
        node->scaleHint = joint.scaleHint;
        node->rotationHint = joint.rotationHint;
        node->updateAbsoluteTransformation();
    }
}

void CSkinnedMesh::copyNodesToJoints(const core::array<RefPtr<IBoneSceneNode>>& nodes)
{
    for (u32 i = 0; i < joints_.size() && i < nodes.size(); ++i)
    {
        const IBoneSceneNode* node = nodes[i].get();
        if (!node)
            continue;
        SSkinJoint& joint = *joints_[i];
        core::matrix4& m = joint.localAnimatedMatrix;
        m.setRotationDegrees(node->getRotation());
        m.setTranslation(node->getPosition());
        const core::vector3df& s = node->getScale();
        // Scaling follows setRotationDegrees, which would otherwise overwrite the scaled axes.
        for (u32 k = 0; k < 4; ++k)
        {
            m[k] *= s.X;
            m[4 + k] *= s.Y;
            m[8 + k] *= s.Z;
        }
        joint.positionHint = node->positionHint;
        joint.scaleHint = node->scaleHint;
        joint.rotationHint = node->rotationHint;
        joint.skinInGlobalSpace = node->getSkinningSpace() == BONE_SKINNING_SPACE_GLOBAL;
    }
    // The nodes' pose lives only in the matrices, so skinMesh has to come before the next
    // animateMesh, which rebuilds them from the keys or the bind pose.
    lastAnimatedFrame_ = -1;
    forgetPose();
}

void CSkinnedMesh::copyNodeHintsToJoints(const core::array<RefPtr<IBoneSceneNode>>& nodes)
{
    for (u32 i = 0; i < joints_.size() && i < nodes.size(); ++i)
        if (const IBoneSceneNode* node = nodes[i].get())
        {
            joints_[i]->positionHint = node->positionHint;
            joints_[i]->scaleHint = node->scaleHint;
            joints_[i]->rotationHint = node->rotationHint;
        }
    skinIsCurrent_ = false;
}

} // namespace kel::scene
