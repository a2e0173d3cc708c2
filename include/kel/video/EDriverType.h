#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// The kinds of video driver a device can create.
enum EDriverType : s32
{
    /// Draws nothing; frames run, textures and images load, counters count.
    DRIVER_NULL = 0,
    /// The basic 16-bit software rasterizer.
    DRIVER_SOFTWARE = 1,
    /// The 32-bit "Corvid's Video" software rasterizer.
    DRIVER_CORVID = 2,
    /// Not available on any platform of the engine; devices refuse it.
    DRIVER_DIRECT3D8 = 3,
    /// Not available on any platform of the engine; devices refuse it.
    DRIVER_DIRECT3D9 = 4,
    DRIVER_OPENGL = 5,
};

} // namespace kel::video
