#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

class IMesh;

/// A scene node that draws a static mesh.
class IMeshSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The mesh drawn, or null; no reference for the caller.
    virtual IMesh* getMesh() = 0;
};

} // namespace kel::scene
