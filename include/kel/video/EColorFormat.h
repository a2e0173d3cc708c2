#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// The pixel layouts of images and textures. The 16-bit formats are native 16-bit words (A1R5G5B5: alpha bit 15,
/// red 14-10, green 9-5, blue 4-0; R5G6B5: red 15-11, green 10-5, blue 4-0), R8G8B8 is three bytes red, green,
/// blue, and A8R8G8B8 is a native 32-bit word 0xAARRGGBB like `SColor`. The floating-point formats serve render
/// targets only: images of them cannot be converted, read or written.
enum EColorFormat : s32
{
    A1R5G5B5 = 0,
    R5G6B5 = 1,
    R8G8B8 = 2,
    A8R8G8B8 = 3,
    R16F = 4,
    G16R16F = 5,
    A16B16G16R16F = 6,
    R32F = 7,
    G32R32F = 8,
    A32B32G32R32F = 9,
    /// Not a format: an image of it has no pixels.
    COLOR_FORMAT_UNKNOWN = 10,
};

} // namespace kel::video
