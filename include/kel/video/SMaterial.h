#pragma once

#include "kel/core/SColor.h"
#include "kel/video/EMaterialFlag.h"
#include "kel/video/EMaterialType.h"
#include "kel/video/SMaterialLayer.h"

namespace kel::video
{

/// The depth comparisons of `SMaterial::ZBuffer`.
enum EComparisonFunc : u8
{
    /// No depth test.
    COMPARISON_NEVER = 0,
    COMPARISON_LESS_EQUAL = 1,
    COMPARISON_EQUAL = 2,
    COMPARISON_LESS = 3,
    COMPARISON_NOT_EQUAL = 4,
    COMPARISON_GREATER_EQUAL = 5,
    COMPARISON_GREATER = 6,
    COMPARISON_ALWAYS = 7,
};

/// Bits of `SMaterial::AntiAliasing`.
enum EAntiAliasingMode : u8
{
    ANTI_ALIASING_OFF = 0,
    /// Multisampling, used only when the driver was created with anti-aliasing.
    ANTI_ALIASING_SIMPLE = 1,
    ANTI_ALIASING_QUALITY = 2,
    ANTI_ALIASING_LINE_SMOOTH = 4,
    ANTI_ALIASING_POINT_SMOOTH = 8,
    ANTI_ALIASING_ALPHA_TO_COVERAGE = 16,
};

/// Bits of `SMaterial::ColorMask`: the colour planes written.
enum EColorPlane : u8
{
    COLOR_PLANE_NONE = 0,
    COLOR_PLANE_ALPHA = 1,
    COLOR_PLANE_RED = 2,
    COLOR_PLANE_GREEN = 4,
    COLOR_PLANE_BLUE = 8,
    COLOR_PLANE_RGB = 14,
    COLOR_PLANE_ALL = 15,
};

/// Which material colour follows the vertex colour (`SMaterial::ColorMaterial`).
enum EColorMaterial : u8
{
    COLOR_MATERIAL_NONE = 0,
    COLOR_MATERIAL_DIFFUSE = 1,
    COLOR_MATERIAL_AMBIENT = 2,
    COLOR_MATERIAL_EMISSIVE = 3,
    COLOR_MATERIAL_SPECULAR = 4,
    COLOR_MATERIAL_DIFFUSE_AND_AMBIENT = 5,
};

/// How a blended pixel combines with what is drawn (`SMaterial::BlendOperation`).
enum EBlendOperation : u8
{
    /// No blending.
    BLEND_OPERATION_NONE = 0,
    BLEND_OPERATION_ADD = 1,
    BLEND_OPERATION_SUBTRACT = 2,
    BLEND_OPERATION_REVERSE_SUBTRACT = 3,
    BLEND_OPERATION_MIN = 4,
    BLEND_OPERATION_MAX = 5,
    BLEND_OPERATION_MIN_FACTOR = 6,
    BLEND_OPERATION_MAX_FACTOR = 7,
    BLEND_OPERATION_MIN_ALPHA = 8,
    BLEND_OPERATION_MAX_ALPHA = 9,
};

/// The factors of a blend, for the one-texture blend material and render targets.
enum EBlendFactor : u8
{
    BLEND_FACTOR_ZERO = 0,
    BLEND_FACTOR_ONE = 1,
    BLEND_FACTOR_DESTINATION_COLOR = 2,
    BLEND_FACTOR_ONE_MINUS_DESTINATION_COLOR = 3,
    BLEND_FACTOR_SOURCE_COLOR = 4,
    BLEND_FACTOR_ONE_MINUS_SOURCE_COLOR = 5,
    BLEND_FACTOR_SOURCE_ALPHA = 6,
    BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA = 7,
    BLEND_FACTOR_DESTINATION_ALPHA = 8,
    BLEND_FACTOR_ONE_MINUS_DESTINATION_ALPHA = 9,
    BLEND_FACTOR_SOURCE_ALPHA_SATURATE = 10,
};

/// Where `SMaterial::PolygonOffsetFactor` moves polygons.
enum EPolygonOffset : u8
{
    /// Away from the viewer.
    POLYGON_OFFSET_BACK = 0,
    /// Towards the viewer.
    POLYGON_OFFSET_FRONT = 1,
};

/// The names of the polygon offset directions, by value, followed by null: the attribute form of a material.
inline constexpr const c8* const PolygonOffsetDirectionNames[] = {"Back", "Front", nullptr};

/// The number of texture layers of a material.
inline constexpr u32 MATERIAL_MAX_TEXTURES = 4;

/// Everything a draw call is parameterised by: the material type (and so the renderer), four texture layers, the
/// fixed-function colours and the render switches. A plain value: copy it freely; it takes no reference on its
/// textures.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the compiler's own loop variable in the defaulted comparison.
struct SMaterial
{
    SMaterialLayer TextureLayer[MATERIAL_MAX_TEXTURES];
    /// `EMaterialType`, or the number of a material renderer added later (24 and up).
    s32 MaterialType = MATERIAL_SOLID;
    SColor AmbientColor{0xFFFFFFFF};
    SColor DiffuseColor{0xFFFFFFFF};
    SColor EmissiveColor{0x00000000};
    SColor SpecularColor{0xFFFFFFFF};
    /// The specular exponent; 0 means no highlights.
    f32 Shininess = 0.0f;
    /// A parameter whose meaning depends on the material type.
    f32 MaterialTypeParam = 0.0f;
    f32 MaterialTypeParam2 = 0.0f;
    /// Point size and line width in pixels, clamped by the driver.
    f32 Thickness = 1.0f;
    /// `EComparisonFunc` of the depth test; 0 switches it off.
    u8 ZBuffer = COMPARISON_LESS_EQUAL;
    /// `EAntiAliasingMode` bits.
    u8 AntiAliasing = ANTI_ALIASING_SIMPLE;
    /// `EColorPlane` bits.
    u8 ColorMask : 4 = COLOR_PLANE_ALL;
    /// `EColorMaterial`.
    u8 ColorMaterial : 3 = COLOR_MATERIAL_DIFFUSE;
    /// `EBlendOperation`.
    u8 BlendOperation : 4 = BLEND_OPERATION_NONE;
    /// The amount of polygon offset; 0 means none.
    u8 PolygonOffsetFactor : 3 = 0;
    /// `EPolygonOffset`.
    u8 PolygonOffsetDirection : 1 = POLYGON_OFFSET_FRONT;
    bool Wireframe : 1 = false;
    /// Draw the vertices as points; wireframe wins when both are set.
    bool PointCloud : 1 = false;
    /// Smooth shading; off gives flat shading.
    bool GouraudShading : 1 = true;
    /// Dynamic lighting.
    bool Lighting : 1 = true;
    bool ZWriteEnable : 1 = true;
    bool BackfaceCulling : 1 = true;
    bool FrontfaceCulling : 1 = false;
    bool FogEnable : 1 = false;
    /// Renormalise normals after transformation.
    bool NormalizeNormals : 1 = false;
    bool UseMipMaps : 1 = true;

    /// Sets the named setting on or off. Per-layer settings change in all four layers. Settings of more than
    /// two values take their usual value: colour mask 15 or 0, anisotropy 255 or 0, and 1 or 0 for the depth
    /// comparison, anti-aliasing, colour material, blend operation, wrap modes and polygon offset factor.
    void setFlag(EMaterialFlag flag, bool on);

    /// Every field and layer equal (layer texture matrices count only when both layers have one).
    bool operator==(const SMaterial& other) const = default;
};

/// The engine's default material, shared by everything that has none of its own.
extern const SMaterial IdentityMaterial;

} // namespace kel::video
