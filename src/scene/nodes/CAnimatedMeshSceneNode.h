#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IBoneSceneNode.h"
#include "kel/scene/IMD3AnimatedMesh.h"
#include "kel/video/SMaterial.h"
#include "scene/nodes/ShadowChild.h"

namespace kel::scene
{

class CSkinnedMesh;

/// Where an MD3 node's tags are: its mesh's tags at the current frame, moved by the parent's tag and the
/// node's relative transformation.
struct SMD3Attachment : public virtual IReferenceCounted
{
    /// The parent's tag to follow; empty: its first.
    core::stringc tagName;
    SMD3TagList absoluteTags;
};

/// The engine's animated mesh node, type 'amsh'. A new node plays its whole mesh at 25 frames per second,
/// looping, whatever the mesh says. For a skinned mesh it poses and skins the mesh on every geometry fetch
/// (several nodes may share it), and its bone nodes, once asked for, are children held also by the node.
class CAnimatedMeshSceneNode : public IAnimatedMeshSceneNode
{
public:
    CAnimatedMeshSceneNode(IAnimatedMesh* mesh, ISceneNode* parent, ISceneManager* manager, s32 id,
                           const core::vector3df& position = core::vector3df(0, 0, 0),
                           const core::vector3df& rotation = core::vector3df(0, 0, 0),
                           const core::vector3df& scale = core::vector3df(1, 1, 1));

    void setCurrentFrame(f32 frame) override;
    bool setFrameLoop(s32 begin, s32 end) override;
    void setAnimationSpeed(f32 framesPerSecond) override { framesPerSecond_ = framesPerSecond * 0.001f; }
    f32 getAnimationSpeed() const override { return framesPerSecond_ * 1000.0f; }
    IBoneSceneNode* getJointNode(const c8* jointName) override;
    IBoneSceneNode* getJointNode(u32 jointNumber) override;
    IBoneSceneNode* getJointNodeAlias1(const c8* jointName) override { return getJointNode(jointName); }
    IBoneSceneNode* getJointNodeAlias2(const c8* jointName) override { return getJointNode(jointName); }
    u32 getJointCount() const override;
    f32 getFrameNr() const override { return currentFrame_; }
    s32 getStartFrame() const override { return startFrame_; }
    s32 getEndFrame() const override { return endFrame_; }
    void setLoopMode(bool looping) override { looping_ = looping; }
    bool getLoopMode() const override { return looping_; }
    void setAnimationEndCallback(IAnimationFinishedCallback* callback = nullptr) override { callback_ = callback; }
    void setReadOnlyMaterials(bool readOnly) override { readOnlyMaterials_ = readOnly; }
    bool isReadOnlyMaterials() const override { return readOnlyMaterials_; }
    void setMesh(IAnimatedMesh* mesh) override;
    IAnimatedMesh* getMesh() override { return mesh_.get(); }
    void setJointMode(EJointMode mode) override;
    void setTransitionTime(f32 seconds) override;
    void animateJoints(bool calculateAbsolutePositions = true) override;
    void setRenderFromIdentity(bool on) override { renderFromIdentity_ = on; }
    bool setMD2Animation(EMD2AnimationType animation) override;
    bool setMD2Animation(const c8* animationName) override;
    SMD3Tag* getMD3TagTransformation(const core::stringc& tagName) override;
    /// The base's update, then, for an MD3 mesh, the tags of the current frame placed after the parent's tag.
    void updateAbsoluteTransformation() override;
    /// Without a shadow mesh the shadow follows the frame drawn, from the next render on.
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                     bool zfailMethod = true,
                                                     f32 infinity = DefaultShadowVolumeInfinity) override;

    /// Advances the frame by the time since the last call (nothing the first time), fetches the frame's
    /// geometry for the box, then animates as the base does when visible.
    void animate(u32 timeMs) override;
    void registerForRendering() override;
    void render() override;
    const core::box3df& getBoundingBox() const override { return box_; }
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override { return materials_.size(); }
    /// A removed bone and the bones below it leave the joint list too.
    bool removeChild(ISceneNode* child) override;
    ESceneNodeType getType() const override { return SCENE_NODE_ANIMATED_MESH; }
    /// A copy with its own bone nodes, posed and driven as this node's are.
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "Mesh", "Looping", "ReadOnlyMaterials", "FramesPerSecond" (frames per
    /// millisecond), "StartFrame" and "EndFrame".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Takes the mesh first, then the speed, then the stored range.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void takeMesh(IAnimatedMesh* mesh);
    void advanceFrame(u32 elapsedMs);
    IMesh* currentGeometry();
    CSkinnedMesh* skinnedMesh() const;
    void ensureJointNodes();
    void removeJointNodes();
    void startTransition();
    void updateBoneSubtrees();
    void drawTags(video::IVideoDriver& driver, IAnimatedMesh* mesh);
    /// The geometry of an MD2 mesh that stops in the last key frame of its range, or null for any other case.
    IMesh* md2EndGeometry(s32 frame, s32 detail);
    /// The material drawn for buffer `i` of `buffer`.
    const video::SMaterial& drawnMaterial(u32 i, const IMeshBuffer& buffer) const;

    core::array<video::SMaterial> materials_;
    core::box3df box_{-1, -1, -1, 1, 1, 1};
    RefPtr<IAnimatedMesh> mesh_;
    s32 startFrame_ = 0;
    s32 endFrame_ = 0;
    /// Frames per millisecond.
    f32 framesPerSecond_ = 0.025f;
    f32 currentFrame_ = 0;
    u32 lastTimeMs_ = 0;
    bool animatedBefore_ = false;
    u32 transitionTime_ = 0;
    f32 transitionRate_ = 0;
    f32 transitionBlend_ = 0;
    EJointMode jointMode_ = JOINT_MODE_NONE;
    bool jointsUsed_ = false;
    bool looping_ = true;
    bool readOnlyMaterials_ = false;
    bool renderFromIdentity_ = false;
    RefPtr<IAnimationFinishedCallback> callback_;
    s32 passCount_ = 0;
    core::array<RefPtr<IBoneSceneNode>> jointNodes_;
    core::array<core::matrix4> savedJointTransforms_;
    RefPtr<SMD3Attachment> md3Attachment_;
    ShadowChild shadow_;
};

} // namespace kel::scene
