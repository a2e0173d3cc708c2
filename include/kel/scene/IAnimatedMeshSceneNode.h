#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

class IAnimatedMesh;

/// A scene node that plays an animated mesh.
class IAnimatedMeshSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The animated mesh played, or null; no reference for the caller.
    virtual IAnimatedMesh* getMesh() = 0;
};

} // namespace kel::scene
