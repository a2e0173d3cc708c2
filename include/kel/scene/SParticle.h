#pragma once

#include "kel/core/SColor.h"
#include "kel/core/dimension2d.h"
#include "kel/core/vector3d.h"

namespace kel::scene
{

/// One particle of a particle system, copied by value. Times are milliseconds of the virtual clock,
/// velocities world units per millisecond, sizes world units.
struct SParticle
{
    /// In the node's own space, or in world space when the node's particles are global.
    core::vector3df position;
    /// Units per millisecond.
    core::vector3df vector;
    /// When it was born. Its life is counted from here, so that both times may wrap with the clock.
    u32 startTime = 0;
    /// The particle lives through this time and is removed by the first update after it.
    u32 endTime = 0;
    /// Given to all four corners of its quad.
    video::SColor color;
    video::SColor startColor;
    /// The velocity at birth, after the node's rotation and scale.
    core::vector3df startVector;
    /// Width and height of its quad.
    core::dimension2df size;
    core::dimension2df startSize;
};

} // namespace kel::scene
