#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// The transformations a driver keeps (`IVideoDriver::setTransform`).
enum ETransformationState : u32
{
    /// World space to camera space.
    TRANSFORM_VIEW = 0,
    /// Object space to world space.
    TRANSFORM_WORLD = 1,
    TRANSFORM_PROJECTION = 2,
    /// Texture coordinates of layer 0; layers 1 to 3 follow.
    TRANSFORM_TEXTURE_0 = 3,
    TRANSFORM_TEXTURE_1 = 4,
    TRANSFORM_TEXTURE_2 = 5,
    TRANSFORM_TEXTURE_3 = 6,
    /// The number of states; not a state.
    TRANSFORM_COUNT = 7,
};

} // namespace kel::video
