#pragma once

#include "kel/scene/IBoneSceneNode.h"
#include "kel/scene/ISkinnedMesh.h"

#include <memory>
#include <vector>

namespace kel::scene
{

class ISceneManager;
class ISceneNode;

/// The engine's skinned mesh. Posing samples the keys of every joint and builds its matrices; skinning moves
/// each weighted vertex to the weighted sum of its joints' transformations of its bind pose, writing only
/// vertices and flags that finalize prepared, so a steady frame allocates nothing.
class CSkinnedMesh : public ISkinnedMesh
{
public:
    CSkinnedMesh();
    ~CSkinnedMesh() override;

    u32 getMeshBufferCount() const override { return buffers_.size(); }
    IMeshBuffer* getMeshBuffer(u32 index) const override;
    /// The first buffer whose material equals `material`, or null.
    IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override;
    const core::box3df& getBoundingBox() const override { return boundingBox_; }
    void setBoundingBox(const core::box3df& box) override { boundingBox_ = box; }
    void setMaterialFlag(video::EMaterialFlag flag, bool on) override;
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;

    u32 getFrameCount() const override;
    f32 getAnimationSpeed() const override { return framesPerSecond_; }
    void setAnimationSpeed(f32 framesPerSecond) override { framesPerSecond_ = framesPerSecond; }
    /// Poses and skins the mesh for `frame` (nothing for -1) and returns it; the loop arguments are ignored.
    IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override;
    EAnimatedMeshType getMeshType() const override { return ANIMATED_MESH_SKINNED; }

    u32 getJointCount() const override { return joints_.size(); }
    const c8* getJointName(u32 number) const override;
    s32 getJointNumber(const c8* name) const override;
    bool takeAnimationFrom(const ISkinnedMesh* mesh) override;
    void setAnimateNormals(bool on) override { animateNormals_ = on; }
    void setInterpolationMode(EInterpolationMode mode) override;
    void animateMesh(f32 frame, f32 blend) override;
    void skinMesh() override;
    void convertMeshToTangents() override;
    bool setHardwareSkinning(bool on) override;
    const core::array<RefPtr<CSkinMeshBuffer>>& getMeshBuffers() const override { return buffers_; }
    core::array<SSkinJoint*>& getAllJoints() override { return joints_; }
    const core::array<SSkinJoint*>& getAllJoints() const override { return joints_; }
    void finalize() override;
    CSkinMeshBuffer* addMeshBuffer() override;
    SSkinJoint* addJoint(SSkinJoint* parent = nullptr) override;
    SSkinWeight* addWeight(SSkinJoint* joint) override;
    SPositionKeyframe* addPositionKey(SSkinJoint* joint) override;
    SScaleKeyframe* addScaleKey(SSkinJoint* joint) override;
    SRotationKeyframe* addRotationKey(SSkinJoint* joint) override;
    bool isStatic() const override { return !hasAnimation_; }
    void updateBoundingBox() override;

    /// One bone node per joint, appended to `nodes` (which starts empty) in joint order, each a child of its
    /// parent joint's node (the lowest-numbered parent when there are several) and the top-level ones children
    /// of `root`. The parents hold them, and so does `nodes`.
    void createBoneNodes(core::array<RefPtr<IBoneSceneNode>>& nodes, ISceneNode* root, ISceneManager* manager);
    /// Writes each joint's local pose and key hints into node i (null entries are skipped) and updates the
    /// node's absolute transformation.
    void copyJointsToNodes(const core::array<RefPtr<IBoneSceneNode>>& nodes);
    /// Takes each joint's local pose, hints and skinning space from node i; the next pose is sampled anew.
    void copyNodesToJoints(const core::array<RefPtr<IBoneSceneNode>>& nodes);
    /// Takes only the key hints from the nodes.
    void copyNodeHintsToJoints(const core::array<RefPtr<IBoneSceneNode>>& nodes);

private:
    // A joint of the walk from the roots, parent before child, with its parent (-1 for a root).
    struct WalkStep
    {
        u32 joint;
        s32 parent;
    };

    void detectAnimation();
    void validateAndCacheWeights();
    void normalizeWeights();
    void computeGlobalMatrices();
    void buildLocalAnimatedMatrices();
    void buildGlobalAnimatedMatrices();
    void skinJoints();
    void buildWalk();
    void forgetPose()
    {
        poseIsFull_ = false;
        skinIsCurrent_ = false;
    }

    core::array<RefPtr<CSkinMeshBuffer>> buffers_;
    core::array<SSkinJoint*> joints_;
    std::vector<std::unique_ptr<SSkinJoint>> ownedJoints_;
    core::array<SSkinJoint*> rootJoints_;
    core::array<core::array<u8>> vertexMovedFlags_;
    // The parent of each joint, the lowest-numbered one that lists it, or -1.
    core::array<s32> parents_;
    core::array<WalkStep> walk_;
    // Keeps a foreign mesh whose joints drive ours alive.
    RefPtr<const ISkinnedMesh> animationMesh_;

    core::box3df boundingBox_{-1, -1, -1, 1, 1, 1};
    f32 animationLength_ = 0;
    f32 framesPerSecond_ = 25.0f;
    f32 lastAnimatedFrame_ = -1;
    // The joints hold the whole pose of `lastAnimatedFrame_` under the current settings, so it need not be
    // sampled again.
    bool poseIsFull_ = false;
    bool skinIsCurrent_ = false;
    EInterpolationMode interpolationMode_ = INTERPOLATION_LINEAR;
    bool hasAnimation_ = false;
    bool skinningPrepared_ = false;
    bool animateNormals_ = true;
    bool hardwareSkinning_ = false;
    bool finalized_ = false;
};

} // namespace kel::scene
