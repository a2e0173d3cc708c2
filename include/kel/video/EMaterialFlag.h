#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// Names of material settings, one bit each, for `SMaterial::setFlag` and the override material's mask. The
/// per-layer settings (filters and wrap modes) are one flag for all four layers.
enum EMaterialFlag : u32
{
    MATERIAL_FLAG_WIREFRAME = 1u << 0,
    MATERIAL_FLAG_POINT_CLOUD = 1u << 1,
    MATERIAL_FLAG_GOURAUD_SHADING = 1u << 2,
    MATERIAL_FLAG_LIGHTING = 1u << 3,
    /// The depth comparison (`ZBuffer`).
    MATERIAL_FLAG_ZBUFFER = 1u << 4,
    MATERIAL_FLAG_ZWRITE_ENABLE = 1u << 5,
    MATERIAL_FLAG_BACK_FACE_CULLING = 1u << 6,
    MATERIAL_FLAG_FRONT_FACE_CULLING = 1u << 7,
    MATERIAL_FLAG_BILINEAR_FILTER = 1u << 8,
    MATERIAL_FLAG_TRILINEAR_FILTER = 1u << 9,
    MATERIAL_FLAG_ANISOTROPIC_FILTER = 1u << 10,
    MATERIAL_FLAG_FOG_ENABLE = 1u << 11,
    MATERIAL_FLAG_NORMALIZE_NORMALS = 1u << 12,
    /// Both wrap modes of a layer.
    MATERIAL_FLAG_TEXTURE_WRAP = 1u << 13,
    MATERIAL_FLAG_ANTI_ALIASING = 1u << 14,
    MATERIAL_FLAG_COLOR_MASK = 1u << 15,
    MATERIAL_FLAG_COLOR_MATERIAL = 1u << 16,
    MATERIAL_FLAG_USE_MIP_MAPS = 1u << 17,
    MATERIAL_FLAG_BLEND_OPERATION = 1u << 18,
    /// The polygon offset factor and direction together.
    MATERIAL_FLAG_POLYGON_OFFSET = 1u << 19,
};

} // namespace kel::video
