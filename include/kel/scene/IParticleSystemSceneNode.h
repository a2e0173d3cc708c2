#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A particle system: emitters make particles, affectors change them, and the node draws them as billboards.
class IParticleSystemSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
