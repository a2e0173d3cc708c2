#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// How fog thickens with the distance (`IVideoDriver::setFog`).
enum EFogType : s32
{
    FOG_EXPONENTIAL = 0,
    /// From none at the start distance to full at the end distance.
    FOG_LINEAR = 1,
    FOG_EXPONENTIAL_SQUARED = 2,
};

} // namespace kel::video
