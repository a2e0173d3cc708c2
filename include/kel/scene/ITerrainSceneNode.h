#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A heightmap terrain with a level of detail per patch.
class ITerrainSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
