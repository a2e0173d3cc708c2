#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A node that only carries a transformation of its own for its children.
class IDummyTransformationSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
