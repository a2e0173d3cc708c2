#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// The built-in material types. A material's type is the index of the driver's material renderer that draws
/// it, so renderers added later get the numbers from 24 on.
enum EMaterialType : s32
{
    MATERIAL_SOLID = 0,
    /// Two textures blended by the vertex alpha.
    MATERIAL_SOLID_2_LAYER = 1,
    /// Texture 0 times the lightmap in texture 1.
    MATERIAL_LIGHTMAP = 2,
    MATERIAL_LIGHTMAP_ADD = 3,
    /// The lightmap product doubled.
    MATERIAL_LIGHTMAP_M2 = 4,
    /// The lightmap product times four.
    MATERIAL_LIGHTMAP_M4 = 5,
    /// Lightmap with dynamic lighting.
    MATERIAL_LIGHTMAP_LIGHTING = 6,
    MATERIAL_LIGHTMAP_LIGHTING_M2 = 7,
    MATERIAL_LIGHTMAP_LIGHTING_M4 = 8,
    MATERIAL_DETAIL_MAP = 9,
    MATERIAL_SPHERE_MAP = 10,
    MATERIAL_REFLECTION_2_LAYER = 11,
    /// Adds the texture's colour to what is drawn.
    MATERIAL_TRANSPARENT_ADD = 12,
    /// Blends by the texture's alpha channel.
    MATERIAL_TRANSPARENT_ALPHA_CHANNEL = 13,
    /// Draws where the texture's alpha passes a reference value.
    MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF = 14,
    MATERIAL_TRANSPARENT_VERTEX_ALPHA = 15,
    MATERIAL_TRANSPARENT_REFLECTION_2_LAYER = 16,
    MATERIAL_NORMAL_MAP_SOLID = 17,
    MATERIAL_NORMAL_MAP_TRANSPARENT_ADD = 18,
    MATERIAL_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA = 19,
    MATERIAL_PARALLAX_MAP_SOLID = 20,
    MATERIAL_PARALLAX_MAP_TRANSPARENT_ADD = 21,
    MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA = 22,
    /// One texture with the blend factors packed into the first type parameter.
    MATERIAL_ONETEXTURE_BLEND = 23,
    /// The number of built-in types; not a type.
    MATERIAL_TYPE_COUNT = 24,
};

/// The names of the built-in material types, by number, followed by null: the attribute form of a material and
/// the default names of the driver's material renderers.
inline constexpr const c8* const MaterialTypeNames[] = {
    "solid",
    "solid_2layer",
    "lightmap",
    "lightmap_add",
    "lightmap_m2",
    "lightmap_m4",
    "lightmap_light",
    "lightmap_light_m2",
    "lightmap_light_m4",
    "detail_map",
    "sphere_map",
    "reflection_2layer",
    "trans_add",
    "trans_alphach",
    "trans_alphach_ref",
    "trans_vertex_alpha",
    "trans_reflection_2layer",
    "normalmap_solid",
    "normalmap_trans_add",
    "normalmap_trans_vertexalpha",
    "parallaxmap_solid",
    "parallaxmap_trans_add",
    "parallaxmap_trans_vertexalpha",
    "onetexture_blend",
    nullptr,
};

} // namespace kel::video
