#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// A projected vertex as the triangle renderers read it. Every attribute after `iw` is premultiplied by `iw`;
/// texture coordinates are in texels of the level chosen for the triangle, colours in 0..1.
struct SCorvidVertex
{
    u32 flags = 0;
    /// Screen column and row; sample points lie at integer coordinates, rows grow downward.
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    /// 1/w: larger is nearer.
    f32 iw = 1.0f;
    f32 tex[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    /// Alpha, red, green, blue.
    f32 color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 light[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace kel::video
