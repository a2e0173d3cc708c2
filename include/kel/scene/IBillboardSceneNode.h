#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A textured rectangle that always faces the camera.
class IBillboardSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
