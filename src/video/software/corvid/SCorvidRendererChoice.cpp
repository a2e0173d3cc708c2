/*
 * Maps a material to an index in the renderer table and to the extra work its vertices need. The
 * depth settings first pick one of each pair of indices, with and without depth writes; the
 * material type then selects among them or names a fixed index. A missing first texture overrides
 * that index, and wireframe overrides both, so the order of these steps matters. The sphere map
 * flags, vertexExtras and param survive the overrides.
 */
#include "SCorvidRendererChoice.h"

#include "kel/video/ITexture.h"
#include "kel/video/SMaterial.h"

namespace kel::video
{

SCorvidRendererChoice chooseCorvidRenderer(const SMaterial& material, bool depthWriteOnTransparent)
{
    const s32 type = material.MaterialType;
    const bool transparent = type == MATERIAL_TRANSPARENT_ADD || type == MATERIAL_TRANSPARENT_ALPHA_CHANNEL ||
                             type == MATERIAL_TRANSPARENT_VERTEX_ALPHA ||
                             type == MATERIAL_TRANSPARENT_REFLECTION_2_LAYER;
    // Transparent types write depth only if the caller allows it: an additive material with depth
    // writes enabled still gets 10, not 9, while depthWriteOnTransparent is false.
    const bool writes = material.ZBuffer != 0 && material.ZWriteEnable && (depthWriteOnTransparent || !transparent);
    const u32 textured = writes ? 6 : 8;
    const u32 alpha = writes ? 20 : 21;
    const u32 additive = writes ? 9 : 10;
    ITexture* first = material.TextureLayer[0].Texture;
    // The two-texture renderers fall back to the plain one without a second texture.
    auto withSecond = [&](u32 index) { return material.TextureLayer[1].Texture ? index : textured; };

    SCorvidRendererChoice choice;
    choice.param = material.MaterialTypeParam;
    choice.index = textured;
    switch (type)
    {
    case MATERIAL_LIGHTMAP:
    case MATERIAL_LIGHTMAP_LIGHTING:
        // With no second texture this becomes 6, or 8 when depth is not written.
        choice.index = withSecond(12);
        break;
    case MATERIAL_REFLECTION_2_LAYER:
        choice.index = withSecond(12);
        // Layer 1 holds the reflection, so its coordinates are the generated ones.
        choice.sphereMap[1] = true;
        break;
    case MATERIAL_LIGHTMAP_M2:
    case MATERIAL_LIGHTMAP_LIGHTING_M2:
        choice.index = withSecond(13);
        break;
    case MATERIAL_LIGHTMAP_ADD:
        choice.index = withSecond(17);
        break;
    case MATERIAL_LIGHTMAP_M4:
        choice.index = withSecond(15);
        break;
    case MATERIAL_LIGHTMAP_LIGHTING_M4:
        choice.index = withSecond(14);
        break;
    case MATERIAL_DETAIL_MAP:
        choice.index = withSecond(16);
        break;
    case MATERIAL_SPHERE_MAP:
        choice.sphereMap[0] = true;
        break;
    case MATERIAL_TRANSPARENT_ADD:
        choice.index = additive;
        break;
    case MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF:
    case MATERIAL_TRANSPARENT_ALPHA_CHANNEL:
        // The REF type replaces the material's own parameter with a fixed 0.5; it is also absent
        // from `transparent`, so its depth writes follow the material alone.
        if (type == MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF)
            choice.param = 0.5f;
        // The null test must come before hasAlpha; a texture without alpha is drawn by the
        // additive pair instead.
        choice.index = !first ? 2 : (first->hasAlpha() ? alpha : additive);
        break;
    case MATERIAL_TRANSPARENT_VERTEX_ALPHA:
        choice.index = 11;
        break;
    case MATERIAL_NORMAL_MAP_SOLID:
    case MATERIAL_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA:
    case MATERIAL_PARALLAX_MAP_SOLID:
    case MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA:
        choice.index = 22;
        choice.vertexExtras = true;
        break;
    case MATERIAL_ONETEXTURE_BLEND:
        choice.index = 24;
        break;
    default:
        break;
    }
    // Runs after the switch so that types with a fixed index, such as 11 or 24, also give way when
    // there is nothing to sample.
    if (!first)
        choice.index = 2;
    // Comes last, so wireframe wins even without a texture.
    if (material.Wireframe)
        choice.index = 7;
    // Texture matrices apply whatever renderer was chosen.
    const bool transformed =
        (material.TextureLayer[0].hasTextureMatrix() && !material.TextureLayer[0].getTextureMatrix().isIdentity()) ||
        (material.TextureLayer[1].hasTextureMatrix() && !material.TextureLayer[1].getTextureMatrix().isIdentity());
    // Must follow the switch, which sets the flags read here; an identity matrix on both layers
    // asks for no extra work.
    choice.textureStage = choice.sphereMap[0] || choice.sphereMap[1] || choice.vertexExtras || transformed;
    return choice;
}

} // namespace kel::video
