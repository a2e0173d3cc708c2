#pragma once

#include "kel/core/types.h"

namespace kel::video
{

struct SMaterial;

/// Which renderer of the driver's table draws a material, and what the vertex stage must add for it.
struct SCorvidRendererChoice
{
    /// Index into the table of 27 renderers.
    u32 index = 6;
    /// Texture coordinates generated as a sphere map for layer 0 and layer 1.
    bool sphereMap[2] = {false, false};
    /// Light vectors in the tangent frame, and the second coordinate pair copied from the first.
    bool vertexExtras = false;
    /// The vertex stage needs normals and world positions: generated coordinates, light vectors or texture
    /// matrices.
    bool textureStage = false;
    /// The first type parameter handed to the renderer (0.5 for "trans_alphach_ref").
    f32 param = 0.0f;
};

/// The renderer for `material`; `depthWriteOnTransparent` lets the transparent types write depth.
SCorvidRendererChoice chooseCorvidRenderer(const SMaterial& material, bool depthWriteOnTransparent);

} // namespace kel::video
