// The vertex colours, alpha and texture coordinates with which every stage ends.

#include "kel/core/math.h"
#include "scene/nodes/quake3/ShaderStage.h"

#include <cmath>

namespace kel::scene::quake3
{

namespace
{

/// The low eight bits of floor(value x 255 + 0.5); 0 for not-a-number.
u32 constantChannel(f32 value) { return u32(core::saturatingFloor<s32>(value * 255.0f + 0.5f)) & 0xFF; }

// `change` receives the vertex's current working colour and its level colour, and returns the new
// working colour.
template <class Change>
void forEachColor(SShaderSurface& surface, Change change)
{
    for (size_t i = 0; i < surface.work.size(); ++i)
        surface.work[i].color.color = change(surface.work[i].color.color, surface.source[i].color.color);
}

} // namespace

// Must run before `generateAlpha`, because it overwrites all four channels: the computed colours
// are opaque, and the vertex source brings the level's alpha along.
void generateColors(SShaderSurface& surface, const SStageModifier& record, f64 t)
{
    u32 color;
    switch (record.colorSource)
    {
    case MODIFIER_WAVE:
    {
        const s32 n = core::saturatingFloor<s32>(record.colorWave.waveValue(t) * 255.0f);
        // The limits keep `n` within one byte, so the multiplication repeats it in red, green and
        // blue without a carry: a wave value of 0.5 gives 127 and the grey 0xFF7F7F7F.
        color = n <= 0 ? 0xFF000000 : n >= 255 ? 0xFFFFFFFF : 0xFF000000 + u32(n) * 0x10101;
        break;
    }
    case MODIFIER_IDENTITY:
        color = 0xFFFFFFFF;
        break;
    case MODIFIER_VERTEX:
        forEachColor(surface, [](u32, u32 source) { return source; });
        return;
    case MODIFIER_CONST:
        color = 0xFF000000 + (constantChannel(record.colorConstant[0]) << 16) +
                (constantChannel(record.colorConstant[1]) << 8) + constantChannel(record.colorConstant[2]);
        break;
    case MODIFIER_IDENTITY_LIGHTING:
        color = 0xFF7F7F7F;
        break;
    default:
        return;
    }
    forEachColor(surface, [color](u32, u32) { return color; });
}

// Replaces only the top byte. Without an alpha source the default case returns, and the alpha that
// `generateColors` wrote stands.
void generateAlpha(SShaderSurface& surface, const SStageModifier& record, f64 t)
{
    u32 alpha;
    switch (record.alphaSource)
    {
    case MODIFIER_WAVE:
        // Clamped so that the later shift by 24 bits loses nothing: a wave value of 2 gives 510,
        // which becomes 255.
        alpha = u32(std::clamp(core::saturatingFloor<s32>(record.alphaWave.waveValue(t) * 255.0f), 0, 255));
        break;
    case MODIFIER_IDENTITY:
        alpha = 255;
        break;
    case MODIFIER_VERTEX:
        forEachColor(surface, [](u32 color, u32 source) { return (color & 0x00FFFFFF) | (source & 0xFF000000); });
        return;
    case MODIFIER_CONST:
        alpha = core::saturatingCast<u32>(record.alphaConstant * 255.0f) & 0xFF;
        break;
    default:
        return;
    }
    forEachColor(surface, [alpha](u32 color, u32) { return (color & 0x00FFFFFF) | (alpha << 24); });
}

void generateTexCoords(SShaderSurface& surface, const SStageModifier& record, f64)
{
    switch (record.texCoordSource)
    {
    case MODIFIER_TEXTURE:
        for (size_t i = 0; i < surface.work.size(); ++i)
            surface.work[i].texCoords = surface.source[i].texCoords;
        break;
    case MODIFIER_LIGHTMAP:
        for (size_t i = 0; i < surface.work.size(); ++i)
            surface.work[i].texCoords = surface.source[i].texCoords2;
        break;
    case MODIFIER_ENVIRONMENT:
    {
        // Without a camera there is no direction to the eye, so the working coordinates stay as
        // they were.
        if (!surface.camera)
            return;
        const core::matrix4& view = surface.viewMatrix;
        for (size_t i = 0; i < surface.work.size(); ++i)
        {
            // Uses the level's position because the camera is in level coordinates too. Taking
            // position and normal from `source` also means that the stage's deformations do not
            // affect the mapping.
            core::vector3df toEye = *surface.camera - surface.source[i].position;
            toEye.normalize();
            core::vector3df half = toEye + surface.source[i].normal;
            half.normalize();
            // Each sum lies between -1 and 1 for a unit vector and a pure rotation, and is mapped
            // to 0 to 1: a sum of 0.6 gives 0.8, and 0 gives the texture's centre.
            surface.work[i].texCoords.set((view[0] * half.X + view[1] * half.Y + view[2] * half.Z + 1.0f) * 0.5f,
                                          (view[4] * half.X + view[5] * half.Y + view[6] * half.Z + 1.0f) * 0.5f);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace kel::scene::quake3
