#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// A vertex of the basic software driver after projection, as its triangle renderers read it.
struct SScreenVertex
{
    /// Pixel column and row; rows grow downwards.
    s32 X = 0;
    s32 Y = 0;
    /// Texel column and row with 8 fraction bits.
    s32 U = 0;
    s32 V = 0;
    /// Depth; larger is nearer.
    s16 Z = 0;
    /// A1R5G5B5.
    u16 Color = 0;
};

} // namespace kel::video
