#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// What a driver may offer, asked through `IVideoDriver::queryFeature`; every driver keeps one on/off switch per
/// feature (`IVideoDriver::disableFeature`).
enum EVideoDriverFeature : u32
{
    FEATURE_RENDER_TO_TARGET = 0,
    FEATURE_HARDWARE_TRANSFORM_AND_LIGHTING = 1,
    FEATURE_MULTITEXTURE = 2,
    FEATURE_BILINEAR_FILTER = 3,
    FEATURE_MIP_MAP = 4,
    /// Mip-map levels built by the graphics library itself.
    FEATURE_MIP_MAP_GENERATION = 5,
    FEATURE_STENCIL_BUFFER = 6,
    FEATURE_VERTEX_SHADER_1_1 = 7,
    FEATURE_VERTEX_SHADER_2_0 = 8,
    FEATURE_VERTEX_SHADER_3_0 = 9,
    FEATURE_PIXEL_SHADER_1_1 = 10,
    FEATURE_PIXEL_SHADER_1_2 = 11,
    FEATURE_PIXEL_SHADER_1_3 = 12,
    FEATURE_PIXEL_SHADER_1_4 = 13,
    FEATURE_PIXEL_SHADER_2_0 = 14,
    FEATURE_PIXEL_SHADER_3_0 = 15,
    /// Assembly vertex programs.
    FEATURE_VERTEX_PROGRAM = 16,
    /// Assembly fragment programs.
    FEATURE_FRAGMENT_PROGRAM = 17,
    /// High-level (GLSL) shader programs.
    FEATURE_HIGH_LEVEL_SHADER = 18,
    /// High-level shaders of another graphics library; no driver of the engine offers them.
    FEATURE_OTHER_HIGH_LEVEL_SHADER = 19,
    /// Textures whose width and height differ (each still a power of two).
    FEATURE_TEXTURE_NON_SQUARE = 20,
    /// Textures of any size.
    FEATURE_TEXTURE_ANY_SIZE = 21,
    FEATURE_FRAME_BUFFER_OBJECT = 22,
    FEATURE_VERTEX_BUFFER_OBJECT = 23,
    /// Multisampling and alpha to coverage.
    FEATURE_ALPHA_TO_COVERAGE = 24,
    FEATURE_COLOR_MASK = 25,
    FEATURE_MULTIPLE_RENDER_TARGETS = 26,
    /// Blending switched per render target.
    FEATURE_MULTIPLE_RENDER_TARGET_BLEND = 27,
    /// Colour masks per render target.
    FEATURE_MULTIPLE_RENDER_TARGET_COLOR_MASK = 28,
    /// Blend functions per render target.
    FEATURE_MULTIPLE_RENDER_TARGET_BLEND_FUNCTION = 29,
    FEATURE_GEOMETRY_SHADER = 30,
    FEATURE_OCCLUSION_QUERY = 31,
    FEATURE_POLYGON_OFFSET = 32,
    /// Blend operations other than adding.
    FEATURE_BLEND_OPERATIONS = 33,
    FEATURE_TEXTURE_MATRIX = 34,
    FEATURE_TEXTURE_COMPRESSION = 35,
    /// The number of features; not a feature.
    FEATURE_COUNT = 36,
};

} // namespace kel::video
