#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A dynamic light: registered for the light pass, it hands its light to the driver when rendered.
class ILightSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
