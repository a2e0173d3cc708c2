#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// Bits of a scene node's automatic culling: the tests that may leave it undrawn.
enum ECullingMode : u32
{
    CULLING_OFF = 0,
    /// The node's box against the camera's box.
    CULLING_BOX = 1,
    /// The node's box against the view frustum.
    CULLING_FRUSTUM_BOX = 2,
    /// The node's bounding sphere against the view frustum.
    CULLING_FRUSTUM_SPHERE = 4,
    /// The result of the node's occlusion query.
    CULLING_OCCLUSION_QUERY = 8,
};

} // namespace kel::scene
