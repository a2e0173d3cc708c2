#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// Bits of a driver's texture creation flag word (`IVideoDriver::setTextureCreationFlag`). The first four
/// exclude each other: switching one on switches the other three off.
enum ETextureCreationFlag : u32
{
    /// Textures are always made 16-bit.
    TEXTURE_ALWAYS_16_BIT = 0x01,
    /// Textures are always made 32-bit.
    TEXTURE_ALWAYS_32_BIT = 0x02,
    TEXTURE_OPTIMIZED_FOR_QUALITY = 0x04,
    TEXTURE_OPTIMIZED_FOR_SPEED = 0x08,
    /// New textures get mip-map levels.
    TEXTURE_CREATE_MIP_MAPS = 0x10,
    /// New textures get no alpha channel.
    TEXTURE_NO_ALPHA_CHANNEL = 0x20,
    /// Sizes that are not powers of two are kept.
    TEXTURE_ALLOW_NON_POWER_OF_TWO = 0x40,
};

} // namespace kel::video
