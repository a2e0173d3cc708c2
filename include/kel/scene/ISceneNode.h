#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/matrix4.h"
#include "kel/scene/ECullingMode.h"
#include "kel/scene/ESceneNodeType.h"

namespace kel::scene
{

/// The base of every scene node: what the video driver needs of a node for its occlusion queries, its kind, its
/// world transformation and its automatic-culling bits.
class ISceneNode : public virtual IReferenceCounted
{
public:
    /// The node's world transformation, as fresh as its last update.
    virtual const core::matrix4& getAbsoluteTransformation() const { return AbsoluteTransformation; }
    virtual ESceneNodeType getType() const { return SCENE_NODE_UNKNOWN; }

    /// `ECullingMode` bits.
    u32 getAutomaticCulling() const { return AutomaticCulling; }
    void setAutomaticCulling(u32 state) { AutomaticCulling = state; }

protected:
    core::matrix4 AbsoluteTransformation;
    u32 AutomaticCulling = CULLING_BOX;
};

} // namespace kel::scene
