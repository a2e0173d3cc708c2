#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A text drawn in screen space at the projected position of the node.
class ITextSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
