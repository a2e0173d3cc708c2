#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

class IMesh;

/// Stencil shadow volumes of its parent's mesh, built in the parent's space for each dynamic light that casts
/// shadows and is within twice its radius. The parent calls `updateShadowVolumes` from its own `render`.
class IShadowVolumeSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The mesh the volumes are built from (null: none, and nothing more is drawn); held.
    virtual void setShadowMesh(const IMesh* mesh) = 0;
    /// Rebuilds the volumes from the driver's current dynamic lights.
    virtual void updateShadowVolumes() = 0;
};

} // namespace kel::scene
