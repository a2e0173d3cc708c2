/*
 * Plays an animated mesh at a scene node. `animate` advances a fractional frame number by the
 * elapsed time, and both it and `render` turn that number into geometry through `currentGeometry`,
 * then take the node's box from the result. For skinned meshes the joint mode decides whether the
 * bone nodes follow the mesh's joints or lead them. `registerForRendering` resets a counter that
 * `render` raises, so that work meant for once a frame is done in the first pass only.
 */
#include "scene/nodes/CAnimatedMeshSceneNode.h"

#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CSkinMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/nodes/MeshNodeHelpers.h"

#include <cmath>

namespace kel::scene
{

CAnimatedMeshSceneNode::CAnimatedMeshSceneNode(IAnimatedMesh* mesh, ISceneNode* parent, ISceneManager* manager, s32 id,
                                               const core::vector3df& position, const core::vector3df& rotation,
                                               const core::vector3df& scale)
    : IAnimatedMeshSceneNode(parent, manager, id, position, rotation, scale)
{
    takeMesh(mesh);
}

void CAnimatedMeshSceneNode::setMesh(IAnimatedMesh* mesh) { takeMesh(mesh); }

void CAnimatedMeshSceneNode::takeMesh(IAnimatedMesh* mesh)
{
    // A null mesh changes nothing: the node keeps its present mesh, materials and frame range.
    if (!mesh)
        return;
    // The materials are made aside first: memory that runs out while they are copied leaves the node as it was.
    if (const IMesh* frame = mesh->getMesh(0, 0, -1, -1))
    {
        core::array<video::SMaterial> materials;
        materials.reallocate(frame->getMeshBufferCount());
        for (u32 i = 0; i < frame->getMeshBufferCount(); ++i)
        {
            const IMeshBuffer* buffer = frame->getMeshBuffer(i);
            // A missing buffer still gets an entry, because `drawnMaterial` uses the buffer's
            // number as the index into this list.
            materials.push_back(buffer ? buffer->getMaterial() : video::SMaterial());
        }
        materials_ = std::move(materials);
    }
    mesh_ = mesh;
    box_ = mesh->getBoundingBox();
    // The bones of the old mesh go with it, so none is left over driving or showing the new one.
    const bool hadJoints = jointsUsed_;
    removeJointNodes();
    // Bones are made anew only for a node that had them, and only when the new mesh has joints to
    // drive.
    if (hadJoints && mesh->getMeshType() == ANIMATED_MESH_SKINNED)
        ensureJointNodes();
    // The end given is one past the last frame, and `setFrameLoop` cuts it back: a mesh of 20
    // frames plays 0 to 19. The cap keeps a huge count from turning negative as an `s32`.
    setFrameLoop(0, s32(std::min<u32>(mesh->getFrameCount(), 0x7FFFFFFF)));
}

void CAnimatedMeshSceneNode::setCurrentFrame(f32 frame)
{
    // The frame is held inside the current loop, so set the loop first: with 10 to 20, asking for
    // 25 gives 20.
    currentFrame_ = std::min(std::max(frame, f32(startFrame_)), f32(endFrame_));
    startTransition();
}

bool CAnimatedMeshSceneNode::setFrameLoop(s32 begin, s32 end)
{
    if (!mesh_)
        return true;
    const s32 last = s32(std::min<u32>(mesh_->getFrameCount(), 0x7FFFFFFF)) - 1;
    // The ends may come in either order: (30, 10) on a mesh of 25 frames becomes 10 to 24.
    const s32 low = std::min(begin, end), high = std::max(begin, end);
    startFrame_ = std::min(std::max(low, 0), last);
    endFrame_ = std::min(std::max(high, startFrame_), last);
    // Changing the loop also restarts playback, from the upper end when the speed is negative,
    // since that is where backward play begins.
    setCurrentFrame(f32(framesPerSecond_ < 0 ? endFrame_ : startFrame_));
    return true;
}

void CAnimatedMeshSceneNode::advanceFrame(u32 elapsedMs)
{
    const f32 elapsed = f32(elapsedMs);
    if (transitionRate_ != 0)
    {
        // The rate is blend per millisecond: at 0.005 the blend reaches 1 after 200 ms. Once it
        // passes 1 both values return to 0, and a rate of 0 is what marks that no transition is
        // running.
        transitionBlend_ += elapsed * transitionRate_;
        if (transitionBlend_ > 1.0f)
            transitionRate_ = transitionBlend_ = 0;
    }
    // A loop of one frame has a span of 0, for which `fmod` gives no number, so the frame is
    // pinned here. The finished callback is not called in this case.
    if (startFrame_ == endFrame_)
    {
        currentFrame_ = f32(startFrame_);
        return;
    }
    // Despite its name the speed is in frames per millisecond, as it multiplies a time in
    // milliseconds: 0.025 moves one frame in 40 ms, which is 25 frames a second.
    currentFrame_ += elapsed * framesPerSecond_;
    const f32 span = f32(endFrame_ - startFrame_);
    bool finished = false;
    if (framesPerSecond_ > 0 && currentFrame_ > f32(endFrame_))
    {
        // The overshoot is carried into the next round, so the motion does not jump back to the
        // exact start. In a loop of 10 to 20, reaching 23 gives 10 + fmod(13, 10) = 13. The
        // remainder also copes with a step longer than the whole loop.
        if (looping_)
            currentFrame_ = f32(startFrame_) + std::fmod(currentFrame_ - f32(startFrame_), span);
        else
        {
            currentFrame_ = f32(endFrame_);
            finished = true;
        }
    }
    else if (framesPerSecond_ <= 0 && currentFrame_ < f32(startFrame_))
    {
        // The mirror of the forward case, measured down from the end: in a loop of 10 to 20,
        // reaching 7 gives 20 − fmod(13, 10) = 17.
        if (looping_)
            currentFrame_ = f32(endFrame_) - std::fmod(f32(endFrame_) - currentFrame_, span);
        else
        {
            currentFrame_ = f32(startFrame_);
            finished = true;
        }
    }
    if (finished && callback_)
    {
        // The local reference keeps the callback object alive should it replace or clear itself on
        // the node while it runs.
        RefPtr<IAnimationFinishedCallback> callback = callback_;
        callback->animationFinished(this);
    }
}

void CAnimatedMeshSceneNode::animate(u32 timeMs)
{
    // Held for the call: the callback and the animators may remove the node.
    RefPtr<CAnimatedMeshSceneNode> self(this);
    // The first call has no earlier time to measure from and so advances nothing. Later the
    // unsigned difference stays right when the clock wraps: 5 − 0xFFFFFFFB is 10.
    const u32 elapsed = animatedBefore_ ? timeMs - lastTimeMs_ : 0;
    animatedBefore_ = true;
    advanceFrame(elapsed);
    // Done after the frame has advanced, so that the box belongs to the new pose. The mesh is
    // tested here because `currentGeometry` uses it without a check.
    if (mesh_)
        if (const IMesh* geometry = currentGeometry())
            box_ = geometry->getBoundingBox();
    lastTimeMs_ = timeMs;
    ISceneNode::animate(timeMs);
}

CSkinnedMesh* CAnimatedMeshSceneNode::skinnedMesh() const
{
    // The type value alone does not tell which class implements the mesh. For a skinned mesh of
    // another class the cast gives null, and `currentGeometry` then works through `ISkinnedMesh`
    // without copying to or from the bone nodes.
    return mesh_ && mesh_->getMeshType() == ANIMATED_MESH_SKINNED ? dynamic_cast<CSkinnedMesh*>(mesh_.get()) : nullptr;
}

void CAnimatedMeshSceneNode::updateBoneSubtrees()
{
    for (const RefPtr<IBoneSceneNode>& bone : jointNodes_)
        if (bone && bone->getParent() == this)
            bone->updateAbsoluteTransformationOfChildren();
}

IMesh* CAnimatedMeshSceneNode::currentGeometry()
{
    if (mesh_->getMeshType() != ANIMATED_MESH_SKINNED)
    {
        const s32 frame = core::saturatingCast<s32>(currentFrame_);
        // The fraction of the frame is passed on in thousandths: frame 12.25 becomes frame 12 with
        // detail 250.
        const s32 detail = core::saturatingCast<s32>((currentFrame_ - std::floor(currentFrame_)) * 1000.0f);
        if (IMesh* last = md2EndGeometry(frame, detail))
            return last;
        return mesh_->getMesh(frame, detail, startFrame_, endFrame_);
    }
    auto* skinned = static_cast<ISkinnedMesh*>(mesh_.get());
    CSkinnedMesh* ours = skinnedMesh();
    // In control mode the bone nodes are the source of the pose, so the mesh's own animation is
    // not run; it would overwrite what they set.
    if (ours && jointMode_ == JOINT_MODE_CONTROL)
        ours->copyNodesToJoints(jointNodes_);
    else
        skinned->animateMesh(currentFrame_, 1.0f);
    skinned->skinMesh();
    // In read mode the copy goes the other way, and only after the joints have been posed for this
    // frame.
    if (ours && jointMode_ == JOINT_MODE_READ)
        ours->copyJointsToNodes(jointNodes_);
    // Here the pose comes from the bones rather than from a frame of the animation, so the box is
    // worked out again from it.
    if (jointMode_ == JOINT_MODE_CONTROL)
        skinned->updateBoundingBox();
    // Nodes hung on bones follow them whether the mesh or the bones lead.
    if (jointMode_ != JOINT_MODE_NONE)
        updateBoneSubtrees();
    return skinned;
}

inline const video::SMaterial& CAnimatedMeshSceneNode::drawnMaterial(u32 i, const IMeshBuffer& buffer) const
{
    // The list was sized from the mesh's first frame; a buffer numbered beyond it falls back on
    // its own material.
    return readOnlyMaterials_ || i >= materials_.size() ? buffer.getMaterial() : materials_[i];
}

void CAnimatedMeshSceneNode::registerForRendering()
{
    if (!isVisible())
        return;
    // Counts the `render` calls since this registration. Without the reset no later call would
    // count as a first pass, and shadows and debug drawing would stop.
    passCount_ = 0;
    if (SceneManager) // the passes follow the materials that will be drawn
        registerMeshNodeForPasses(*this, *SceneManager, mesh_.get(), readOnlyMaterials_, materials_);
    ISceneNode::registerForRendering();
}

void CAnimatedMeshSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!mesh_ || !driver)
        return;
    // The node and its mesh are held while they are drawn: a driver may call back into the application while
    // it draws a buffer, and the application may remove the node or replace its mesh there.
    RefPtr<CAnimatedMeshSceneNode> self(this);
    const RefPtr<IAnimatedMesh> mesh = mesh_;
    // A mesh with both opaque and transparent materials is drawn over two calls; each call takes
    // the buffers whose material matches its pass.
    const bool transparentPass = SceneManager->getSceneNodeRenderPass() == RENDER_PASS_TRANSPARENT;
    ++passCount_;
    // The geometry is asked for again although `animate` did so before: a skinned mesh is posed in
    // place, and another node that shares it may have posed it differently since.
    IMesh* geometry = currentGeometry();
    if (!geometry)
        return;
    box_ = geometry->getBoundingBox();
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    const bool skinned = mesh->getMeshType() == ANIMATED_MESH_SKINNED;
    // Sets the world matrix for one buffer: identity when the node is told to render from there,
    // the node's matrix combined with the buffer's own for a skin buffer. Otherwise nothing is set
    // and the matrix already in the driver stays in force.
    auto bufferWorld = [&](const IMeshBuffer& buffer)
    {
        if (renderFromIdentity_)
            driver->setTransform(video::TRANSFORM_WORLD, core::IdentityMatrix);
        else if (skinned)
            if (const auto* skin = dynamic_cast<const CSkinMeshBuffer*>(&buffer))
                driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation * skin->transformation);
    };
    const u32 count = geometry->getMeshBufferCount();
    const bool firstPass = passCount_ == 1;
    if (firstPass)
        shadow_.update(geometry);

    if (DebugDataVisible && firstPass && (DebugDataVisible & DEBUG_HALF_TRANSPARENCY))
    {
        for (u32 i = 0; i < count; ++i)
            if (IMeshBuffer* buffer = geometry->getMeshBuffer(i))
            {
                // A copy, so that the additive type used for this debug view does not reach the
                // stored material. The pass test is left out here, and every buffer is drawn in
                // the one call.
                video::SMaterial material = drawnMaterial(i, *buffer);
                material.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
                bufferWorld(*buffer);
                driver->setMaterial(material);
                driver->drawMeshBuffer(buffer);
            }
    }
    else
        for (u32 i = 0; i < count; ++i)
        {
            IMeshBuffer* buffer = geometry->getMeshBuffer(i);
            if (!buffer)
                continue;
            // Looked up again after the renderer was asked: a replaced mesh brings materials of its own.
            if (isTransparent(driver, drawnMaterial(i, *buffer)) != transparentPass)
                continue;
            bufferWorld(*buffer);
            driver->setMaterial(drawnMaterial(i, *buffer));
            driver->drawMeshBuffer(buffer);
        }

    // The buffer loops can leave identity or a buffer's matrix in the driver, while the normals
    // and the node's box are to be drawn with the node's own.
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    if (!DebugDataVisible || !firstPass)
        return;
    video::SMaterial debug = debugMaterial();
    driver->setMaterial(debug);
    if (DebugDataVisible & DEBUG_NORMALS)
        drawNormals(*SceneManager, *driver, *geometry);
    // The normals above use the comparison that came with the debug material; the boxes, the
    // skeleton and the wire overlay use this one. The driver is given the material again after
    // each change.
    debug.ZBuffer = video::COMPARISON_NEVER;
    driver->setMaterial(debug);
    if (DebugDataVisible & DEBUG_BOX)
        driver->draw3DBox(box_, video::SColor(0xFFFFFFFF));
    if (DebugDataVisible & DEBUG_BUFFER_BOXES)
        for (u32 i = 0; i < count; ++i)
            if (const IMeshBuffer* buffer = geometry->getMeshBuffer(i))
            {
                // The box of a skin buffer is in that buffer's space and needs its matrix too;
                // other buffers use the node's matrix set before.
                if (skinned)
                    if (const auto* skin = dynamic_cast<const CSkinMeshBuffer*>(buffer))
                        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation * skin->transformation);
                driver->draw3DBox(buffer->getBoundingBox(), video::SColor(0xFFBE8080));
            }
    if ((DebugDataVisible & DEBUG_SKELETON) && skinned)
    {
        // The joints' matrices are in mesh space: the skeleton is drawn where the node is.
        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
        for (const SSkinJoint* joint : static_cast<ISkinnedMesh*>(mesh.get())->getAllJoints())
            for (const SSkinJoint* child : joint->children)
                if (child)
                    driver->draw3DLine(joint->globalAnimatedMatrix.getTranslation(),
                                       child->globalAnimatedMatrix.getTranslation(), video::SColor(0xFF3342FF));
    }
    if (DebugDataVisible & DEBUG_SKELETON)
        drawTags(*driver, mesh.get());
    if (DebugDataVisible & DEBUG_WIRE_OVERLAY)
    {
        debug.Wireframe = true;
        driver->setMaterial(debug);
        for (u32 i = 0; i < count; ++i)
            if (IMeshBuffer* buffer = geometry->getMeshBuffer(i))
            {
                // The matrix is set anew for each buffer, since the boxes and the skeleton may
                // have left a different one behind.
                bufferWorld(*buffer);
                driver->drawMeshBuffer(buffer);
            }
    }
}

video::SMaterial& CAnimatedMeshSceneNode::getMaterial(u32 index)
{
    // The reference points into the node's own list, which `setMesh` replaces, so do not keep it
    // across a change of mesh.
    return index < materials_.size() ? materials_[index] : ISceneNode::getMaterial(index);
}

void CAnimatedMeshSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addString("Mesh", meshNameForWriting(SceneManager, mesh_.get(), options).chars());
    out->addBool("Looping", looping_);
    out->addBool("ReadOnlyMaterials", readOnlyMaterials_);
    // Written in frames per millisecond, as it is held, and read back without conversion.
    out->addFloat("FramesPerSecond", framesPerSecond_);
    out->addInt("StartFrame", startFrame_);
    out->addInt("EndFrame", endFrame_);
}

void CAnimatedMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ISceneNode::deserializeAttributes(in, options);
    // The old name is taken before anything is replaced. An empty or unchanged name keeps the
    // present mesh and so avoids `takeMesh`, which would overwrite the node's materials and
    // rebuild its bones.
    const core::stringc oldName = meshCacheName(SceneManager, mesh_.get());
    const core::stringc newName = meshNameForReading(SceneManager, in->getString("Mesh"), options);
    looping_ = in->getBool("Looping");
    readOnlyMaterials_ = in->getBool("ReadOnlyMaterials");
    const f32 speed = in->getFloat("FramesPerSecond");
    const s32 start = in->getInt("StartFrame"), end = in->getInt("EndFrame");
    // The mesh first, since taking it resets the range; then the speed, which decides the starting end; then
    // the stored range.
    if (!newName.empty() && newName != oldName && SceneManager)
        if (IAnimatedMesh* mesh = SceneManager->getMesh(newName))
            setMesh(mesh);
    framesPerSecond_ = speed;
    // The stored range is cut to the mesh the node now has, which is still the old one if the
    // named mesh could not be had.
    setFrameLoop(start, end);
}

IShadowVolumeSceneNode* CAnimatedMeshSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh, s32 id,
                                                                         bool zfailMethod, f32 infinity)
{
    return shadow_.add(*this, shadowMesh, nullptr, id, zfailMethod, infinity);
}

ISceneNode* CAnimatedMeshSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CAnimatedMeshSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        {
            return new CAnimatedMeshSceneNode(mesh_.get(), parent, manager, Id, RelativePosition, RelativeRotation,
                                              RelativeScale);
        },
        [this](CAnimatedMeshSceneNode& copy)
        {
            // The constructor has already filled in the mesh's materials, full range and starting
            // frame; the assignments here replace them with the source's present state.
            copy.materials_ = materials_;
            copy.box_ = box_;
            // The fields are set directly because `setFrameLoop` would move the copy to one end of
            // the range and start a transition.
            copy.startFrame_ = startFrame_;
            copy.endFrame_ = endFrame_;
            copy.framesPerSecond_ = framesPerSecond_;
            copy.currentFrame_ = currentFrame_;
            copy.transitionTime_ = transitionTime_;
            copy.looping_ = looping_;
            copy.transitionRate_ = transitionRate_;
            copy.transitionBlend_ = transitionBlend_;
            copy.readOnlyMaterials_ = readOnlyMaterials_;
            // The callback object is shared by both nodes; it can tell them apart by the node
            // passed to it.
            copy.callback_ = callback_;
            copy.passCount_ = passCount_;
            copy.savedJointTransforms_ = savedJointTransforms_;
            copy.renderFromIdentity_ = renderFromIdentity_;
            // A record of its own, so that the two nodes do not overwrite each other's tags.
            if (md3Attachment_)
            {
                copy.md3Attachment_ = makeRef<SMD3Attachment>();
                copy.md3Attachment_->tagName = md3Attachment_->tagName;
                copy.md3Attachment_->absoluteTags = md3Attachment_->absoluteTags;
            }
            shadow_.copyTo(copy, copy.shadow_, nullptr);
            // Bones of its own, posed as the source's: sharing them would let one node drive the other.
            if (jointsUsed_)
            {
                copy.ensureJointNodes();
                // Bones are matched by their number, as both lists are made from the same mesh.
                for (u32 i = 0; i < jointNodes_.size() && i < copy.jointNodes_.size(); ++i)
                    if (const IBoneSceneNode* bone = jointNodes_[i].get())
                    {
                        IBoneSceneNode& own = *copy.jointNodes_[i];
                        own.setPosition(bone->getPosition());
                        own.setRotation(bone->getRotation());
                        own.setScale(bone->getScale());
                        own.setAnimationMode(bone->getAnimationMode());
                        own.setSkinningSpace(bone->getSkinningSpace());
                        own.positionHint = bone->positionHint;
                        own.scaleHint = bone->scaleHint;
                        own.rotationHint = bone->rotationHint;
                    }
                copy.updateBoneSubtrees();
            }
            // Set last and outside the branch, so that the copy ends in the source's mode whether
            // or not bones were made.
            copy.jointMode_ = jointMode_;
        });
}

} // namespace kel::scene
