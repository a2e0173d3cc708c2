#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

class IMesh;

/// How far a shadow volume reaches from its mesh when the caller does not say: a z-fail volume is drawn only
/// while its far cap lies inside the camera's far value, and this keeps it inside the default camera's 3000 for
/// a mesh up to about 2000 from the camera.
inline constexpr f32 DefaultShadowVolumeInfinity = 1000.0f;

/// Stencil shadow volumes of its parent's mesh, built in the parent's space for each dynamic light that casts
/// shadows and is within twice its radius. The parent calls `updateShadowVolumes` from its own `render`. A face
/// two of whose corners lie at one point takes no part and the faces around it meet across it, so a closed mesh
/// casts a closed volume.
class IShadowVolumeSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The mesh the volumes are built from (null: none, and nothing more is drawn); held. It stays the shadow's
    /// mesh: the parent no longer hands over its own.
    virtual void setShadowMesh(const IMesh* mesh) = 0;
    /// Rebuilds the volumes from the driver's current dynamic lights.
    virtual void updateShadowVolumes() = 0;
};

} // namespace kel::scene
