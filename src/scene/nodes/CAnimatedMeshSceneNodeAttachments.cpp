/*
 * Starts MD2 animations by type or name, keeps an MD3 node's tags placed in the scene and draws
 * arrows at them. An MD2 animation becomes a speed and a frame range on the node. MD3 tags chain
 * from parent to child: an update reads the tags its parent has already placed, so the parent has
 * to be updated first, and stores its own where the node's children look them up.
 */
#include "kel/core/math.h"
#include "kel/scene/IMD2AnimatedMesh.h"
#include "kel/scene/IMD3AnimatedMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"

namespace kel::scene
{
namespace
{

// Both the reported type and the class have to match. A null mesh gives null, so callers need to
// test just the result.
IMD2AnimatedMesh* md2Of(IAnimatedMesh* mesh)
{
    return mesh && mesh->getMeshType() == ANIMATED_MESH_MD2 ? dynamic_cast<IMD2AnimatedMesh*>(mesh) : nullptr;
}

IMD3AnimatedMesh* md3Of(IAnimatedMesh* mesh)
{
    return mesh && mesh->getMeshType() == ANIMATED_MESH_MD3 ? dynamic_cast<IMD3AnimatedMesh*>(mesh) : nullptr;
}

} // namespace

bool CAnimatedMeshSceneNode::setMD2Animation(EMD2AnimationType animation)
{
    IMD2AnimatedMesh* md2 = md2Of(mesh_.get());
    // The cast to unsigned turns a negative value into a huge one, so one comparison rejects
    // values on both sides of the range.
    if (!md2 || u32(animation) > MD2_ANIMATION_BOOM)
        return false;
    s32 begin = 0, end = 0, speed = 0;
    md2->getFrameLoop(animation, begin, end, speed);
    setAnimationSpeed(f32(speed));
    setFrameLoop(begin, end);
    return true;
}

bool CAnimatedMeshSceneNode::setMD2Animation(const c8* animationName)
{
    IMD2AnimatedMesh* md2 = md2Of(mesh_.get());
    s32 begin = 0, end = 0, speed = 0;
    if (!md2 || !md2->getFrameLoop(animationName, begin, end, speed))
        return false;
    setAnimationSpeed(f32(speed));
    setFrameLoop(begin, end);
    return true;
}

IMesh* CAnimatedMeshSceneNode::md2EndGeometry(s32 frame, s32 detail)
{
    // Without looping, the last key frame of the range is shown as it is rather than blended back towards the
    // range's first, so that an animation ends where it should.
    if (looping_ || (frame >> 2) != (endFrame_ >> 2) || !md2Of(mesh_.get()))
        return nullptr;
    // With the end frame as both limits, the range's first frame is not there to blend towards.
    // Frames are compared in groups of four: with an end of 39, frames 36 to 39 all shift to 9 and
    // qualify.
    return mesh_->getMesh(frame, detail, endFrame_, endFrame_);
}

void CAnimatedMeshSceneNode::updateAbsoluteTransformation()
{
    ISceneNode::updateAbsoluteTransformation();
    IMD3AnimatedMesh* md3 = md3Of(mesh_.get());
    if (!md3)
        return;
    const SMD3TagList* list =
        md3->getTagList(core::saturatingCast<s32>(getFrameNr()), 255, getStartFrame(), getEndFrame());
    if (!list)
        return;
    if (!md3Attachment_)
        md3Attachment_ = makeRef<SMD3Attachment>();

    SMD3Tag parentTag;
    if (auto* parent = dynamic_cast<IAnimatedMeshSceneNode*>(getParent());
        parent && parent->getType() == SCENE_NODE_ANIMATED_MESH)
        if (const SMD3Tag* tag = parent->getMD3TagTransformation(md3Attachment_->tagName))
        {
            parentTag.position = tag->position;
            parentTag.rotation = tag->rotation;
        }
    // The node's rotation is in degrees and the quaternion takes radians: 90 becomes about 1.571.
    const core::quaternion relativeRotation(RelativeRotation * core::DEGTORAD);

    core::array<SMD3Tag>& tags = md3Attachment_->absoluteTags.tags;
    while (tags.size() < list->tags.size())
        tags.push_back(SMD3Tag());
    for (u32 i = 0; i < list->tags.size(); ++i)
    {
        const SMD3Tag& tag = list->tags[i];
        tags[i].name = tag.name;
        tags[i].position = parentTag.position + tag.position + RelativePosition;
        tags[i].rotation = (parentTag.rotation * tag.rotation) * relativeRotation;
    }
}

// The pointer leads into this node's own array, so the next update writes over what it shows. Null
// comes back while no tags have been placed and when none bears the name.
SMD3Tag* CAnimatedMeshSceneNode::getMD3TagTransformation(const core::stringc& tagName)
{
    if (!md3Attachment_)
        return nullptr;
    core::array<SMD3Tag>& tags = md3Attachment_->absoluteTags.tags;
    if (tagName.empty())
        return tags.empty() ? nullptr : &tags[0];
    for (SMD3Tag& tag : tags)
        if (tag.name == tagName)
            return &tag;
    return nullptr;
}

void CAnimatedMeshSceneNode::drawTags(video::IVideoDriver& driver, IAnimatedMesh* mesh)
{
    IMD3AnimatedMesh* md3 = md3Of(mesh);
    if (!md3 || !SceneManager)
        return;
    IAnimatedMesh* arrow = SceneManager->addArrowMesh("__tag_show", video::SColor(0xFF0000FF),
                                                      video::SColor(0xFF000088), 4, 8, 5.0f, 4.0f, 0.5f, 1.0f);
    if (!arrow)
        arrow = SceneManager->getMesh("__tag_show");
    const IMesh* shape = arrow ? arrow->getMesh(0, 255, -1, -1) : nullptr;
    const SMD3TagList* list =
        shape ? md3->getTagList(core::saturatingCast<s32>(currentFrame_), 255, startFrame_, endFrame_) : nullptr;
    if (!list)
        return;
    // These are the mesh's own tags, not the placed ones, which already contain the node's
    // position and rotation. The world transform stays at the last tag, so anything drawn
    // afterwards has to set its own.
    for (const SMD3Tag& tag : list->tags)
    {
        // Tags are in the mesh's space, so they are drawn where the node is.
        driver.setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation * tag.rotation.getMatrix(tag.position));
        for (u32 i = 0; i < shape->getMeshBufferCount(); ++i)
            if (IMeshBuffer* buffer = shape->getMeshBuffer(i))
                driver.drawMeshBuffer(buffer);
    }
}

} // namespace kel::scene
