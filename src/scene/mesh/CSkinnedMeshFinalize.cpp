#include "kel/core/Logging.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/mesh/KeyFrames.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kel::scene
{

void CSkinnedMesh::finalize()
{
    // A second call would hand the weights a second set of flags; the mesh is prepared once.
    if (finalized_)
        return;
    finalized_ = true;
    lastAnimatedFrame_ = -1;
    forgetPose();
    for (const RefPtr<CSkinMeshBuffer>& buffer : buffers_)
        buffer->recalculateBoundingBox();

    buildWalk();
    for (SSkinJoint* joint : joints_)
        joint->animationSource = joint;
    vertexMovedFlags_.clear();
    vertexMovedFlags_.reallocate(buffers_.size());
    for (const RefPtr<CSkinMeshBuffer>& buffer : buffers_)
        vertexMovedFlags_.emplace_back().setSize(buffer->getVertexCount());

    // Out-of-order keys go before the length is taken, so that they cannot set it.
    for (SSkinJoint* joint : joints_)
    {
        cleanKeys(joint->positionKeys);
        cleanKeys(joint->scaleKeys);
        cleanKeys(joint->rotationKeys);
    }
    detectAnimation();
    if (hasAnimation_)
        for (SSkinJoint* joint : joints_)
        {
            completeKeys(joint->positionKeys, animationLength_);
            completeKeys(joint->scaleKeys, animationLength_);
            completeKeys(joint->rotationKeys, animationLength_);
        }
    computeGlobalMatrices();

    // Channels without keys take their value from the bind pose, so a joint keyed in only some channels keeps
    // its place relative to its parent. The rotation is in the form of the joint matrix, the transpose of
    // `core::quaternion::getMatrix`.
    for (SSkinJoint* joint : joints_)
    {
        if (joint->animatedPosition == core::vector3df(0, 0, 0))
            joint->animatedPosition = joint->localMatrix.getTranslation();
        if (joint->animatedRotation == core::quaternion())
        {
            core::matrix4 rotation = joint->localMatrix;
            const core::vector3df scale = rotation.getScale();
            const f32 columns[3] = {scale.X, scale.Y, scale.Z};
            for (u32 c = 0; c < 3; ++c)
                if (columns[c] != 0.0f)
                    for (u32 r = 0; r < 3; ++r)
                        rotation[4 * c + r] /= columns[c];
            const core::quaternion q(rotation);
            if (q == q) // a singular matrix gives NaN: keep the identity then
                joint->animatedRotation = core::quaternion(-q.X, -q.Y, -q.Z, q.W);
        }
    }

    for (const SSkinJoint* joint : joints_)
        for (u32 index : joint->attachedBuffers)
            if (index < buffers_.size())
                buffers_[index]->transformation = joint->globalAnimatedMatrix;

    boundingBox_.reset(core::vector3df(0, 0, 0));
    for (u32 i = 0; i < buffers_.size(); ++i)
    {
        core::box3df box = buffers_[i]->getBoundingBox();
        buffers_[i]->transformation.transformBoxEx(box);
        if (i == 0)
            boundingBox_ = box;
        else
            boundingBox_.addInternalBox(box);
    }
}

void CSkinnedMesh::buildWalk()
{
    // The parent of each joint is the lowest-numbered joint that lists it; a joint no joint lists is a root.
    parents_.clear();
    parents_.setSize(joints_.size());
    std::fill(parents_.begin(), parents_.end(), -1);
    std::unordered_map<const SSkinJoint*, u32> numbers;
    for (u32 i = 0; i < joints_.size(); ++i)
        numbers.emplace(joints_[i], i);
    for (u32 j = 0; j < joints_.size(); ++j)
        for (const SSkinJoint* child : joints_[j]->children)
        {
            const auto found = numbers.find(child);
            if (found != numbers.end() && found->second != j && parents_[found->second] < 0)
                parents_[found->second] = s32(j);
        }
    if (rootJoints_.empty())
        for (u32 i = 0; i < joints_.size(); ++i)
            if (parents_[i] < 0)
            {
                bool listed = false; // a joint that lists only itself is no root
                for (const SSkinJoint* child : joints_[i]->children)
                    listed = listed || child == joints_[i];
                if (!listed)
                    rootJoints_.push_back(joints_[i]);
            }

    // Depth first from the roots, children in order, each joint once: a joint listed under two parents, or a
    // loop of joints, cannot make the walk repeat or run forever.
    walk_.clear();
    std::vector<bool> visited(joints_.size(), false);
    std::vector<WalkStep> pending;
    for (u32 r = rootJoints_.size(); r-- > 0;)
        if (const auto found = numbers.find(rootJoints_[r]); found != numbers.end())
            pending.push_back({found->second, -1});
    while (!pending.empty())
    {
        const WalkStep step = pending.back();
        pending.pop_back();
        if (visited[step.joint])
            continue;
        visited[step.joint] = true;
        walk_.push_back(step);
        const core::array<SSkinJoint*>& children = joints_[step.joint]->children;
        for (u32 c = children.size(); c-- > 0;)
            if (const auto found = numbers.find(children[c]); found != numbers.end() && !visited[found->second])
                pending.push_back({found->second, s32(step.joint)});
    }
}

void CSkinnedMesh::detectAnimation()
{
    hasAnimation_ = false;
    for (const SSkinJoint* joint : joints_)
    {
        const SSkinJoint* source = joint->animationSource;
        if (source && (!source->positionKeys.empty() || !source->scaleKeys.empty() || !source->rotationKeys.empty()))
            hasAnimation_ = true;
    }
    if (!hasAnimation_)
        for (const SSkinJoint* joint : joints_)
            hasAnimation_ = hasAnimation_ || !joint->weights.empty();
    if (hasAnimation_)
    {
        animationLength_ = 0;
        for (const SSkinJoint* joint : joints_)
            if (const SSkinJoint* source = joint->animationSource)
            {
                if (!source->positionKeys.empty())
                    animationLength_ = std::max(animationLength_, source->positionKeys.getLast().frame);
                if (!source->scaleKeys.empty())
                    animationLength_ = std::max(animationLength_, source->scaleKeys.getLast().frame);
                if (!source->rotationKeys.empty())
                    animationLength_ = std::max(animationLength_, source->rotationKeys.getLast().frame);
            }
        if (!skinningPrepared_)
        {
            skinningPrepared_ = true;
            validateAndCacheWeights();
            normalizeWeights();
        }
    }
    skinIsCurrent_ = false;
}

void CSkinnedMesh::validateAndCacheWeights()
{
    // A weight that names no vertex would move some other vertex: it is reported and left out.
    for (SSkinJoint* joint : joints_)
        joint->weights.eraseIf(
            [this](const SSkinWeight& weight)
            {
                if (weight.bufferIndex >= buffers_.size())
                {
                    Logging::log("Skinned Mesh: Weight buffer id too large", LOG_WARNING);
                    return true;
                }
                if (weight.vertexIndex >= buffers_[weight.bufferIndex]->getVertexCount())
                {
                    Logging::log("Skinned Mesh: Weight vertex id too large", LOG_WARNING);
                    return true;
                }
                return false;
            });
    for (core::array<u8>& flags : vertexMovedFlags_)
        std::fill(flags.begin(), flags.end(), u8(0));
    for (SSkinJoint* joint : joints_)
        for (SSkinWeight& weight : joint->weights)
        {
            weight.movedFlag = &vertexMovedFlags_[weight.bufferIndex][weight.vertexIndex];
            const video::SVertex& vertex = *buffers_[weight.bufferIndex]->getVertex(weight.vertexIndex);
            weight.staticPosition = vertex.position;
            weight.staticNormal = vertex.normal;
        }
}

void CSkinnedMesh::normalizeWeights()
{
    std::vector<std::vector<f32>> totals(buffers_.size());
    for (u32 b = 0; b < buffers_.size(); ++b)
        totals[b].assign(buffers_[b]->getVertexCount(), 0.0f);
    for (SSkinJoint* joint : joints_)
    {
        joint->weights.eraseIf([](const SSkinWeight& weight) { return !(weight.strength > 0.0f); });
        for (const SSkinWeight& weight : joint->weights)
            totals[weight.bufferIndex][weight.vertexIndex] += weight.strength;
    }
    for (SSkinJoint* joint : joints_)
        for (SSkinWeight& weight : joint->weights)
        {
            const f32 total = totals[weight.bufferIndex][weight.vertexIndex];
            if (total != 0.0f && total != 1.0f)
                weight.strength /= total;
        }
}

void CSkinnedMesh::computeGlobalMatrices()
{
    for (const WalkStep& step : walk_)
    {
        SSkinJoint& joint = *joints_[step.joint];
        joint.globalMatrix =
            step.parent < 0 ? joint.localMatrix : joints_[u32(step.parent)]->globalMatrix * joint.localMatrix;
        joint.localAnimatedMatrix = joint.localMatrix;
        joint.globalAnimatedMatrix = joint.globalMatrix;
        // A reader may store the inverse; the identity means it did not. No inverse: keep the matrix itself.
        if (joint.globalInverseMatrix.isIdentity() && !joint.globalMatrix.getInverse(joint.globalInverseMatrix))
            joint.globalInverseMatrix = joint.globalMatrix;
    }
    skinIsCurrent_ = false;
}

} // namespace kel::scene
