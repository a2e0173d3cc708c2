/*
 * Places children by the matrix in LocalMatrix, while the ordinary position, rotation and scale
 * are merely stored and read back. Their getters and setters log a message first and then do the
 * plain read or store, so a caller gets back what was set although nothing moves. A clone receives
 * the matrix and the box separately, because the constructor takes neither.
 */
#include "scene/nodes/CDummyTransformationSceneNode.h"

#include "kel/core/Logging.h"

namespace kel::scene
{

namespace
{

/// Position, rotation and scale place nothing here: each use says so at debug level.
void note(const c8* message) { Logging::log(message, LOG_DEBUG); }

} // namespace

CDummyTransformationSceneNode::CDummyTransformationSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id)
    : IDummyTransformationSceneNode(parent, manager, id)
{
    // The box is a fixed one from -1 to 1 that ignores both the matrix and the children, so it is
    // no basis for culling.
    AutomaticCulling = CULLING_OFF;
}

const core::vector3df& CDummyTransformationSceneNode::getScale() const
{
    // Even when LocalMatrix scales by 2, the value returned is the stored RelativeScale.
    note("CDummyTransformationSceneNode::getScale() does not contain the relative transformation.");
    return RelativeScale;
}

void CDummyTransformationSceneNode::setScale(const core::vector3df& scale)
{
    note("CDummyTransformationSceneNode::setScale() does not affect the relative transformation.");
    RelativeScale = scale;
}

const core::vector3df& CDummyTransformationSceneNode::getRotation() const
{
    note("CDummyTransformationSceneNode::getRotation() does not contain the relative transformation.");
    return RelativeRotation;
}

void CDummyTransformationSceneNode::setRotation(const core::vector3df& rotation)
{
    // To turn the children, change the matrix that getRelativeTransformationMatrix returns by
    // reference.
    note("CDummyTransformationSceneNode::setRotation() does not affect the relative transformation.");
    RelativeRotation = rotation;
}

const core::vector3df& CDummyTransformationSceneNode::getPosition() const
{
    note("CDummyTransformationSceneNode::getPosition() does not contain the relative transformation.");
    return RelativePosition;
}

void CDummyTransformationSceneNode::setPosition(const core::vector3df& position)
{
    note("CDummyTransformationSceneNode::setPosition() does not affect the relative transformation.");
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
            // Copied by value, so later changes to one node's matrix leave the other's children in
            // place.
            copy.LocalMatrix = LocalMatrix;
            copy.BBox = BBox;
        });
}

} // namespace kel::scene
