/*
 * Poses a jointed mesh and moves its vertices to match. animateMesh samples each joint's source
 * keys for a frame, blends them into the joint's pose and builds local matrices; skinMesh then
 * chains those into global matrices and, unless hardware skinning is on, rewrites the weighted
 * vertices. Both rely on finalize having built the walk order, the checked weights and the bind
 * pose. The flags poseIsFull_ and skinIsCurrent_ let repeated calls return early, so a change of
 * pose or settings has to clear them.
 */
#include "scene/mesh/CSkinnedMesh.h"

#include "kel/core/math.h"
#include "scene/mesh/KeyFrames.h"
#include "scene/mesh/MeshParts.h"
#include "scene/mesh/TangentFrame.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace kel::scene
{

namespace
{
// The joint's local pose from its sampled rotation and position. The rotation part is the transpose of the
// quaternion's matrix (`core::quaternion::getMatrix`): the skeletal readers build their keys for this form.
core::matrix4 jointMatrix(const core::quaternion& q, const core::vector3df& p)
{
    // The formula expects a unit quaternion, as nothing is normalized here. For a quarter turn
    // about Z, q = (0, 0, 0.7071, 0.7071), it gives m[0] = 0, m[1] = -1, m[4] = 1 and m[5] = 0.
    core::matrix4 m;
    m[0] = 1.0f - 2.0f * q.Y * q.Y - 2.0f * q.Z * q.Z;
    m[1] = 2.0f * q.X * q.Y - 2.0f * q.Z * q.W;
    m[2] = 2.0f * q.X * q.Z + 2.0f * q.Y * q.W;
    m[3] = 0;
    m[4] = 2.0f * q.X * q.Y + 2.0f * q.Z * q.W;
    m[5] = 1.0f - 2.0f * q.X * q.X - 2.0f * q.Z * q.Z;
    m[6] = 2.0f * q.Y * q.Z - 2.0f * q.X * q.W;
    m[7] = 0;
    m[8] = 2.0f * q.X * q.Z - 2.0f * q.Y * q.W;
    m[9] = 2.0f * q.Y * q.Z + 2.0f * q.X * q.W;
    m[10] = 1.0f - 2.0f * q.X * q.X - 2.0f * q.Y * q.Y;
    m[11] = 0;
    m.setTranslation(p);
    m[15] = 1;
    return m;
}

bool hasKeys(const SSkinJoint* joint)
{
    return joint && (!joint->positionKeys.empty() || !joint->scaleKeys.empty() || !joint->rotationKeys.empty());
}
} // namespace

CSkinnedMesh::CSkinnedMesh() = default;
CSkinnedMesh::~CSkinnedMesh() = default;

IMeshBuffer* CSkinnedMesh::getMeshBuffer(u32 index) const
{
    return index < buffers_.size() ? buffers_[index].get() : nullptr;
}

IMeshBuffer* CSkinnedMesh::getMeshBuffer(const video::SMaterial& material) const
{
    for (const RefPtr<CSkinMeshBuffer>& buffer : buffers_)
        if (buffer->getMaterial() == material)
            return buffer.get();
    return nullptr;
}

void CSkinnedMesh::setMaterialFlag(video::EMaterialFlag flag, bool on) { setMaterialFlagOfAll(buffers_, flag, on); }

void CSkinnedMesh::setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer)
{
    setHardwareMappingHintOfAll(buffers_, hint, buffer);
}

void CSkinnedMesh::setDirty(EBufferType buffer) { setDirtyOfAll(buffers_, buffer); }

u32 CSkinnedMesh::getFrameCount() const { return core::saturatingCast<u32>(std::floor(animationLength_)); }

IMesh* CSkinnedMesh::getMesh(s32 frame, s32, s32, s32)
{
    if (frame == -1)
        return this;
    animateMesh(f32(frame), 1.0f);
    skinMesh();
    return this;
}

const c8* CSkinnedMesh::getJointName(u32 number) const
{
    return number < joints_.size() ? joints_[number]->name.chars() : nullptr;
}

s32 CSkinnedMesh::getJointNumber(const c8* name) const
{
    if (!name)
        return -1;
    for (u32 i = 0; i < joints_.size(); ++i)
        if (joints_[i]->name == name)
            return s32(i);
    return -1;
}

CSkinMeshBuffer* CSkinnedMesh::addMeshBuffer()
{
    buffers_.push_back(makeRef<CSkinMeshBuffer>());
    return buffers_.getLast().get();
}

SSkinJoint* CSkinnedMesh::addJoint(SSkinJoint* parent)
{
    // ownedJoints_ holds each joint in its own allocation, so the raw pointers in joints_, in
    // children and in a caller's hands stay valid while more joints are added.
    ownedJoints_.push_back(std::make_unique<SSkinJoint>());
    SSkinJoint* joint = ownedJoints_.back().get();
    joints_.push_back(joint);
    if (parent)
        parent->children.push_back(joint);
    return joint;
}

SSkinWeight* CSkinnedMesh::addWeight(SSkinJoint* joint) { return joint ? &joint->weights.emplace_back() : nullptr; }

SPositionKeyframe* CSkinnedMesh::addPositionKey(SSkinJoint* joint)
{
    return joint ? &joint->positionKeys.emplace_back() : nullptr;
}

SScaleKeyframe* CSkinnedMesh::addScaleKey(SSkinJoint* joint)
{
    return joint ? &joint->scaleKeys.emplace_back() : nullptr;
}

SRotationKeyframe* CSkinnedMesh::addRotationKey(SSkinJoint* joint)
{
    return joint ? &joint->rotationKeys.emplace_back() : nullptr;
}

void CSkinnedMesh::setInterpolationMode(EInterpolationMode mode)
{
    interpolationMode_ = mode;
    // Without this, animateMesh would skip the current frame and keep the pose sampled under the
    // old mode.
    forgetPose();
}

void CSkinnedMesh::animateMesh(f32 frame, f32 blend)
{
    // Only a full pose may be reused: a partial blend starts from what the last call left, so
    // repeating it for the same frame moves the joints further.
    if (!hasAnimation_ || (poseIsFull_ && frame == lastAnimatedFrame_))
        return;
    lastAnimatedFrame_ = frame;
    forgetPose();
    // The negated test also stops a NaN blend.
    if (!(blend > 0.0f))
        return;
    for (SSkinJoint* joint : joints_)
    {
        const SSkinJoint* source = joint->animationSource;
        if (!source)
            continue;
        core::vector3df position = joint->animatedPosition;
        core::vector3df scale = joint->animatedScale;
        core::quaternion rotation = joint->animatedRotation;
        // Keys come from the source, which may be a joint of another mesh, but the hints are this
        // joint's own, so joints that share a source do not disturb each other.
        sampleKeys(source->positionKeys, frame, interpolationMode_, joint->positionHint, position);
        sampleKeys(source->scaleKeys, frame, interpolationMode_, joint->scaleHint, scale);
        sampleKeys(source->rotationKeys, frame, interpolationMode_, joint->rotationHint, rotation);
        if (blend == 1.0f)
        {
            joint->animatedPosition = position;
            joint->animatedScale = scale;
            joint->animatedRotation = rotation;
        }
        else
        {
            using Vectors = KeyChannel<SPositionKeyframe>;
            joint->animatedPosition = Vectors::blend(joint->animatedPosition, position, blend);
            joint->animatedScale = Vectors::blend(joint->animatedScale, scale, blend);
            joint->animatedRotation = KeyChannel<SRotationKeyframe>::blend(joint->animatedRotation, rotation, blend);
        }
    }
    buildLocalAnimatedMatrices();
    updateBoundingBox();
    poseIsFull_ = blend == 1.0f;
}

void CSkinnedMesh::buildLocalAnimatedMatrices()
{
    for (SSkinJoint* joint : joints_)
    {
        const SSkinJoint* source = joint->animationSource;
        if (!hasKeys(source))
        {
            // A joint with no keys to follow returns to its bind pose, replacing any matrix that
            // copyNodesToJoints put there.
            joint->localAnimatedMatrix = joint->localMatrix;
            continue;
        }
        // Keyed poses are relative to the parent, so a global setting taken from a bone node ends
        // here.
        joint->skinInGlobalSpace = false;
        core::matrix4& m = joint->localAnimatedMatrix;
        m = jointMatrix(joint->animatedRotation, joint->animatedPosition);
        // The keys that drive the joint say whether it is scaled, also when they belong to another mesh.
        if (!source->scaleKeys.empty())
        {
            const core::vector3df& s = joint->animatedScale;
            // Each axis of the rotation is scaled after jointMatrix has filled it; the translation
            // in m[12] to m[14] is left alone. With s = (2, 1, 1) only m[0] to m[3] are doubled.
            for (u32 i = 0; i < 4; ++i)
            {
                m[i] *= s.X;
                m[4 + i] *= s.Y;
                m[8 + i] *= s.Z;
            }
        }
    }
    skinIsCurrent_ = false;
}

void CSkinnedMesh::buildGlobalAnimatedMatrices()
{
    // walk_ lists parents before children, so the parent's global matrix is already this pose's
    // when a child reads it. A joint in global space ignores its parent, yet its own children
    // still build on it.
    for (const WalkStep& step : walk_)
    {
        SSkinJoint& joint = *joints_[step.joint];
        if (step.parent < 0 || joint.skinInGlobalSpace)
            joint.globalAnimatedMatrix = joint.localAnimatedMatrix;
        else
            joint.globalAnimatedMatrix = joints_[u32(step.parent)]->globalAnimatedMatrix * joint.localAnimatedMatrix;
    }
}

void CSkinnedMesh::skinMesh()
{
    if (!hasAnimation_ || skinIsCurrent_)
        return;
    buildGlobalAnimatedMatrices();
    skinIsCurrent_ = true;
    // With hardware skinning the global matrices are still built above, but the vertices keep the
    // bind pose that setHardwareSkinning restored.
    if (!hardwareSkinning_)
    {
        for (const SSkinJoint* joint : joints_)
            for (u32 index : joint->attachedBuffers)
                if (index < buffers_.size())
                    buffers_[index]->transformation = joint->globalAnimatedMatrix;
        // These have to be zero before skinJoints: a flag left set would add this pose to the
        // vertex position of the last one.
        for (core::array<u8>& flags : vertexMovedFlags_)
            std::fill(flags.begin(), flags.end(), u8(0));
        skinJoints();
        for (const RefPtr<CSkinMeshBuffer>& buffer : buffers_)
            buffer->setDirty(BUFFER_VERTEX);
    }
    updateBoundingBox();
}

void CSkinnedMesh::skinJoints()
{
    for (const WalkStep& step : walk_)
    {
        SSkinJoint& joint = *joints_[step.joint];
        if (joint.weights.empty())
            continue;
        // The inverse takes a bind-pose vertex into the joint's space and the animated matrix
        // takes it out again. If a joint slides from x = 5 to x = 7 without turning, a vertex at x
        // = 6 becomes 1, then 8.
        const core::matrix4 m = joint.globalAnimatedMatrix * joint.globalInverseMatrix;
        for (const SSkinWeight& weight : joint.weights)
        {
            if (!weight.movedFlag)
                continue; // added after finalize: it names no checked vertex
            CSkinMeshBuffer& buffer = *buffers_[weight.bufferIndex];
            video::SVertex& vertex = *buffer.getVertex(weight.vertexIndex);
            core::vector3df position, normal;
            m.transformVect(position, weight.staticPosition);
            if (animateNormals_)
                m.rotateVect(normal, weight.staticNormal);
            // The first weight to reach a vertex in this pass overwrites it, the later ones add to it.
            if (*weight.movedFlag)
            {
                // normalizeWeights has made the strengths of a vertex sum to 1, so this is a
                // weighted average: positions 8 and 4 with strengths 0.25 and 0.75 give 2 + 3 = 5.
                vertex.position += position * weight.strength;
                if (animateNormals_)
                    vertex.normal += normal * weight.strength;
            }
            else
            {
                *weight.movedFlag = 1;
                vertex.position = position * weight.strength;
                if (animateNormals_)
                    vertex.normal = normal * weight.strength;
            }
            buffer.boundingBoxNeedsRecalculated();
        }
    }
}

void CSkinnedMesh::updateBoundingBox()
{
    boundingBox_.reset(core::vector3df(0, 0, 0));
    for (const RefPtr<CSkinMeshBuffer>& buffer : buffers_)
    {
        buffer->recalculateBoundingBox();
        // A copy is transformed, so the buffer keeps its box in its own space and the next call
        // does not apply the transformation twice.
        core::box3df box = buffer->getBoundingBox();
        buffer->transformation.transformBoxEx(box);
        boundingBox_.addInternalBox(box);
    }
}

bool CSkinnedMesh::setHardwareSkinning(bool on)
{
    if (on != hardwareSkinning_)
    {
        if (on)
        {
            // Back to the bind pose, which the skinning shader starts from.
            for (const SSkinJoint* joint : joints_)
                for (const SSkinWeight& weight : joint->weights)
                {
                    if (!weight.movedFlag)
                        continue;
                    CSkinMeshBuffer& buffer = *buffers_[weight.bufferIndex];
                    video::SVertex& vertex = *buffer.getVertex(weight.vertexIndex);
                    vertex.position = weight.staticPosition;
                    vertex.normal = weight.staticNormal;
                    buffer.boundingBoxNeedsRecalculated();
                }
            setDirty(BUFFER_VERTEX);
        }
        hardwareSkinning_ = on;
        skinIsCurrent_ = false;
    }
    return hardwareSkinning_;
}

bool CSkinnedMesh::takeAnimationFrom(const ISkinnedMesh* mesh)
{
    forgetPose();
    if (joints_.empty())
    {
        detectAnimation();
        return true;
    }
    // The views point into the source joints' names, which outlive this map. If two source joints
    // share a name, the later one is used.
    std::unordered_map<std::string_view, SSkinJoint*> byName;
    if (mesh)
        for (SSkinJoint* joint : mesh->getAllJoints())
            byName[joint->name.view()] = joint;
    bool allMatched = true;
    for (SSkinJoint* joint : joints_)
    {
        // Cleared first, so an unmatched or unnamed joint has no source; a null mesh thereby
        // detaches each joint and returns false.
        joint->animationSource = nullptr;
        if (!joint->name.empty())
        {
            const auto found = byName.find(joint->name.view());
            if (found != byName.end())
                joint->animationSource = found->second;
        }
        allMatched = allMatched && joint->animationSource;
    }
    // Assigned after the joints point to their new sources, as this may release the previous mesh.
    // Holding a reference to itself would keep this mesh alive forever.
    animationMesh_ = mesh != this ? mesh : nullptr;
    detectAnimation();
    return allMatched;
}

void CSkinnedMesh::convertMeshToTangents()
{
    for (const RefPtr<CSkinMeshBuffer>& buffer : buffers_)
    {
        buffer->convertToTangents();
        core::array<video::SVertexTangents>& vertices = buffer->verticesTangents;
        const core::array<u16>& indices = buffer->indices;
        // Leftover indices are ignored: 7 indices make two triangles.
        for (u32 i = 0; i + 2 < indices.size(); i += 3)
        {
            const u16 corner[3] = {indices[i], indices[i + 1], indices[i + 2]};
            if (corner[0] >= vertices.size() || corner[1] >= vertices.size() || corner[2] >= vertices.size())
                continue;
            for (u32 k = 0; k < 3; ++k)
            {
                // Rotating the corners keeps the winding: k = 1 reads corners 1, 2, 0.
                video::SVertexTangents& a = vertices[corner[k]];
                const video::SVertexTangents& b = vertices[corner[(k + 1) % 3]];
                const video::SVertexTangents& c = vertices[corner[(k + 2) % 3]];
                const TangentFrame frame =
                    cornerTangentFrame(a.position, b.position, c.position, a.texCoords, b.texCoords, c.texCoords);
                // These are assignments, so a vertex shared by several triangles ends with the
                // frame of the last one in index order.
                a.normal = frame.normal;
                a.tangent = frame.tangent;
                a.binormal = frame.binormal;
            }
        }
        buffer->setDirty(BUFFER_VERTEX);
    }
    skinIsCurrent_ = false;
}

} // namespace kel::scene
