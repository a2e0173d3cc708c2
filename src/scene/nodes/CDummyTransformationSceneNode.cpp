#include "scene/nodes/CDummyTransformationSceneNode.h"

#include "kel/core/Logging.h"

namespace kel::scene
{

namespace
{

void note(const c8* operation, bool reads)
{
    Logging::logf(LOG_DEBUG, "CDummyTransformationSceneNode::%s() does not %s the relative transformation.", operation,
                  reads ? "contain" : "affect");
}

} // namespace

CDummyTransformationSceneNode::CDummyTransformationSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id)
    : IDummyTransformationSceneNode(parent, manager, id)
{
    AutomaticCulling = CULLING_OFF;
}

const core::vector3df& CDummyTransformationSceneNode::getScale() const
{
    note("getScale", true);
    return RelativeScale;
}

void CDummyTransformationSceneNode::setScale(const core::vector3df& scale)
{
    note("setScale", false);
    RelativeScale = scale;
}

const core::vector3df& CDummyTransformationSceneNode::getRotation() const
{
    note("getRotation", true);
    return RelativeRotation;
}

void CDummyTransformationSceneNode::setRotation(const core::vector3df& rotation)
{
    note("setRotation", false);
    RelativeRotation = rotation;
}

const core::vector3df& CDummyTransformationSceneNode::getPosition() const
{
    note("getPosition", true);
    return RelativePosition;
}

void CDummyTransformationSceneNode::setPosition(const core::vector3df& position)
{
    note("setPosition", false);
    RelativePosition = position;
}

ISceneNode* CDummyTransformationSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CDummyTransformationSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        { return new CDummyTransformationSceneNode(parent, manager, Id); },
        [this](CDummyTransformationSceneNode& copy)
        {
            copy.LocalMatrix = LocalMatrix;
            copy.BBox = BBox;
        });
}

} // namespace kel::scene
