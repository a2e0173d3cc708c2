#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A node that places its children by a matrix of its own in place of position, rotation and scale.
class IDummyTransformationSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The node's matrix relative to its parent, to write into; the absolute transformation follows at the next
    /// update.
    virtual core::matrix4& getRelativeTransformationMatrix() = 0;
};

} // namespace kel::scene
