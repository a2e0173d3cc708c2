/*
 * Draws the fixed-function material types from a table whose rows name the combiners of units 0
 * and 1, the blending, the alpha test and the sphere mapping. onSetMaterial first lets onRender
 * clear leftover layers, then has the driver set the basic states, and last lays the type's row
 * over them in applyTypeState, which may complete a copy of the row from the material's type
 * parameter. onUnsetMaterial puts the units back to plain modulation. Blending goes through the
 * driver's state cache, while combiners, texture generation and the alpha test go straight to GL.
 */
#include "video/opengl/COpenGLMaterialRenderers.h"

#include "kel/video/SMaterial.h"
#include "video/opengl/COpenGLDriver.h"

#include <cstring>

namespace kel::video
{

namespace
{

/// The whole texture environment of one unit. Fields a type does not name keep GL's defaults, so nothing of
/// an earlier type stays.
struct SCombiner
{
    // GL reads the combine fields and the scale below only while Mode is GL_COMBINE; under
    // GL_MODULATE or GL_REPLACE they are stored without effect.
    GLint Mode = GL_MODULATE;
    GLint CombineRGB = GL_MODULATE;
    GLint Source0RGB = GL_TEXTURE;
    GLint Source1RGB = GL_PREVIOUS;
    GLint Source2RGB = GL_CONSTANT;
    GLint Operand2RGB = GL_SRC_ALPHA;
    GLint CombineAlpha = GL_MODULATE;
    GLint Source0Alpha = GL_TEXTURE;
    GLint Source1Alpha = GL_PREVIOUS;
    GLfloat Scale = 1.0f;
};

/// Texture times the colour before it, with the alpha replaced by `alphaSource`.
constexpr SCombiner modulateReplacingAlpha(GLint alphaSource)
{
    // GL_TEXTURE takes the texture's own alpha and GL_PRIMARY_COLOR the vertex alpha. GL_PREVIOUS
    // hands on the alpha of the unit before, which on unit 0 is the vertex alpha too.
    return {.Mode = GL_COMBINE, .CombineAlpha = GL_REPLACE, .Source0Alpha = alphaSource};
}

/// A lightmap on unit 1: `operation` of lightmap and base, scaled.
constexpr SCombiner lightmap(GLint operation, GLfloat scale)
{
    // GL clamps the scaled result to 1: with GL_MODULATE and scale 2, base 0.8 and lightmap 0.5
    // give 0.8, while base 0.8 and lightmap 1.0 give 1, not 1.6.
    return {.Mode = GL_COMBINE, .CombineRGB = operation, .Scale = scale};
}

/// Everything one fixed-function type sets. Unit 1's combiner and sphere mapping there apply only with
/// multitexturing; without it, sphere mapping goes to unit 0.
struct STypeRow
{
    // Number of texture layers the type reads; onRender unbinds the layers from this index up.
    u8 Stages = 1;
    bool Transparent = false;
    SCombiner Unit0 = {};
    SCombiner Unit1 = {};
    /// Unit 1 stays selected after the type is set.
    bool LeavesUnit1Selected = false;
    bool Sphere = false;
    bool SphereOnUnit1 = false;
    bool Blend = false;
    // The factors reach the state cache even when Blend is false, because a material's own blend
    // operation can still switch blending on.
    GLenum Source = GL_SRC_ALPHA;
    GLenum Destination = GL_ONE_MINUS_SRC_ALPHA;
    bool AlphaTest = false;
    f32 AlphaReference = 0.0f;
};

// On unit 0 this drops the vertex colour, so lightmap types 2 to 5 ignore lighting; types 6 to 8
// keep the default modulation and are lit.
constexpr SCombiner Replace = {.Mode = GL_REPLACE};
// The vertex alpha mixes the layers: at 0.25 the result is a quarter of unit 1's texture and three
// quarters of unit 0's colour.
constexpr SCombiner TwoLayerBlend = {.Mode = GL_COMBINE,
                                     .CombineRGB = GL_INTERPOLATE,
                                     .Source2RGB = GL_PRIMARY_COLOR,
                                     .CombineAlpha = GL_REPLACE,
                                     .Source0Alpha = GL_PRIMARY_COLOR};

/// Rows of the types 0 to 16, then of type 23 ("onetexture_blend", completed from the material).
constexpr STypeRow TypeRows[] = {
    {},
    {.Stages = 2, .Unit1 = TwoLayerBlend, .LeavesUnit1Selected = true},
    {.Stages = 2, .Unit0 = Replace, .Unit1 = lightmap(GL_MODULATE, 1.0f)},
    {.Stages = 2, .Unit0 = Replace, .Unit1 = lightmap(GL_ADD, 1.0f)},
    {.Stages = 2, .Unit0 = Replace, .Unit1 = lightmap(GL_MODULATE, 2.0f)},
    {.Stages = 2, .Unit0 = Replace, .Unit1 = lightmap(GL_MODULATE, 4.0f)},
    {.Stages = 2, .Unit1 = lightmap(GL_MODULATE, 1.0f)},
    {.Stages = 2, .Unit1 = lightmap(GL_MODULATE, 2.0f)},
    {.Stages = 2, .Unit1 = lightmap(GL_MODULATE, 4.0f)},
    {.Stages = 2, .Unit1 = lightmap(GL_ADD_SIGNED, 1.0f), .LeavesUnit1Selected = true},
    {.Sphere = true},
    {.Stages = 2,
     .Unit1 = lightmap(GL_MODULATE, 1.0f),
     .LeavesUnit1Selected = true,
     .Sphere = true,
     .SphereOnUnit1 = true},
    {.Transparent = true, .Blend = true, .Source = GL_ONE, .Destination = GL_ONE_MINUS_SRC_COLOR},
    {.Transparent = true, .Unit0 = modulateReplacingAlpha(GL_TEXTURE), .Blend = true, .AlphaTest = true},
    // Cut out by the alpha test, not blended: drawn with the solid nodes.
    {.AlphaTest = true, .AlphaReference = 0.5f},
    {.Transparent = true, .Unit0 = modulateReplacingAlpha(GL_PRIMARY_COLOR), .Blend = true},
    {.Stages = 2,
     .Transparent = true,
     .Unit0 = modulateReplacingAlpha(GL_PREVIOUS),
     .Unit1 = modulateReplacingAlpha(GL_PREVIOUS),
     .LeavesUnit1Selected = true,
     .Sphere = true,
     .SphereOnUnit1 = true,
     .Blend = true},
    {.Transparent = true, .Unit0 = {.Mode = GL_COMBINE}, .Blend = true, .AlphaTest = true},
};
// The extra row follows directly after type 16, so it has index 17; the assertion below fails when
// a row is added or lost.
constexpr u32 OneTextureBlendRow = MATERIAL_TRANSPARENT_REFLECTION_2_LAYER + 1;
static_assert(std::size(TypeRows) == OneTextureBlendRow + 1);

// Accepts only 0 to 16 and 23, with no range check: 16 reads row 16 and 23 reads row 17.
const STypeRow& rowOf(s32 type) { return TypeRows[type == MATERIAL_ONETEXTURE_BLEND ? OneTextureBlendRow : u32(type)]; }

// Works on the selected texture unit, so callers must select the unit first.
void sphereMapping(bool enabled)
{
    if (enabled)
    {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    else
    {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

/// Sets every parameter of the selected unit's texture environment.
void applyCombiner(const SCombiner& combiner)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, combiner.Mode);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, combiner.CombineRGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, combiner.Source0RGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, combiner.Source1RGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, combiner.Source2RGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, combiner.Operand2RGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, combiner.CombineAlpha);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, combiner.Source0Alpha);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, combiner.Source1Alpha);
    // The third alpha source stays fixed because the table's alpha operations, replace and
    // modulate, read at most two.
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, combiner.Scale);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
}

// Relies on the alpha-based factors standing next to each other in the enum, both ends included.
bool readsAlpha(u32 factor)
{
    return factor >= BLEND_FACTOR_SOURCE_ALPHA && factor <= BLEND_FACTOR_SOURCE_ALPHA_SATURATE;
}

} // namespace

COpenGLFixedFunctionRenderer::COpenGLFixedFunctionRenderer(COpenGLDriver* driver, s32 type)
    : driver_(driver),
      type_(type)
{
}

// Reads the renderer's own row rather than the material's; the lightmap types 2 to 8 agree on it,
// as they do on Stages.
bool COpenGLFixedFunctionRenderer::isTransparent() const { return rowOf(type_).Transparent; }

s32 COpenGLFixedFunctionRenderer::typeFor(const SMaterial& material) const
{
    const bool lightmaps =
        material.MaterialType >= MATERIAL_LIGHTMAP && material.MaterialType <= MATERIAL_LIGHTMAP_LIGHTING_M4;
    return type_ == MATERIAL_LIGHTMAP && lightmaps ? material.MaterialType : type_;
}

COpenGLFixedFunctionRenderer::SBlendParameter COpenGLFixedFunctionRenderer::unpackBlendParameter(f32 parameter)
{
    // The parameter's bits, not its value: the packed word is a denormal float.
    u32 bits = 0;
    std::memcpy(&bits, &parameter, sizeof(bits));
    // Four bits each, from the lowest: destination, source, modulate, alpha source. 0x2467 gives
    // destination 7, source 6, scale 4 and alpha source 2, the texture. A modulate of 3 falls back
    // to 1, since GL takes only 1, 2 or 4 as a scale.
    const u32 modulate = (bits >> 8) & 0x0F;
    return {bits & 0x0F, (bits >> 4) & 0x0F, modulate == 2 || modulate == 4 ? f32(modulate) : 1.0f,
            (bits >> 12) & 0x0F};
}

void COpenGLFixedFunctionRenderer::onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                                 bool resetAllRenderStates, IMaterialRendererServices*)
{
    // onRender uses neither argument, so null and any vertex type will do.
    onRender(nullptr, VERTEX_STANDARD);
    driver_->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
    // Compares the material's type, not type_, because the lightmap renderer must reapply its
    // state when one lightmap type follows another.
    bool changed = resetAllRenderStates || material.MaterialType != lastMaterial.MaterialType;
    if (type_ == MATERIAL_TRANSPARENT_ALPHA_CHANNEL)
        changed = changed || material.MaterialTypeParam != lastMaterial.MaterialTypeParam;
    // The blend type is reapplied each time, as its factors sit in the parameter, which `changed`
    // does not cover for it.
    if (changed || type_ == MATERIAL_ONETEXTURE_BLEND)
        applyTypeState(material);
}

bool COpenGLFixedFunctionRenderer::onRender(IMaterialRendererServices*, EVertexType)
{
    // Every draw, not only a material change: a layer texture that the type does not use may have been bound
    // by the driver since.
    const COpenGLExtensionTable& extensions = driver_->extensions();
    // A type with one stage clears layers 1 to 3; a texture left there would be combined into the
    // result.
    for (u32 stage = rowOf(type_).Stages; stage < 4; ++stage)
        if (stage < extensions.maxSupportedTextures && driver_->getStageTexture(stage))
            driver_->setActiveTexture(stage, nullptr);

    if (type_ == MATERIAL_SPHERE_MAP)
    {
        // Derived from the material's matrix at each draw, so it is neither lost nor applied twice.
        core::matrix4 flipped = driver_->getCurrentMaterial().TextureLayer[0].getTextureMatrix();
        // Element 5 scales the second texture coordinate; negating it turns the sphere map upside
        // down, so 1 becomes -1.
        flipped[5] = -flipped[5];
        driver_->setTransform(TRANSFORM_TEXTURE_0, flipped);
        driver_->selectTextureUnit(0);
    }
    return true;
}

void COpenGLFixedFunctionRenderer::applyTypeState(const SMaterial& material) const
{
    // A copy, since the material's values are written into it below while the table stays
    // constant.
    STypeRow row = rowOf(typeFor(material));
    if (type_ == MATERIAL_TRANSPARENT_ALPHA_CHANNEL)
        row.AlphaReference = material.MaterialTypeParam;
    if (type_ == MATERIAL_ONETEXTURE_BLEND)
    {
        // The parameter fills in what row 17 leaves open: the colour scale, both blend factors
        // and, if a factor reads alpha, where that alpha comes from.
        const SBlendParameter parameter = unpackBlendParameter(material.MaterialTypeParam);
        row.Unit0.Scale = parameter.Modulate;
        row.Source = driver_->blendFactorToGL(parameter.Source);
        row.Destination = driver_->blendFactorToGL(parameter.Destination);
        if (readsAlpha(parameter.Source) || readsAlpha(parameter.Destination))
        {
            // Source 1 counts only under GL_MODULATE. Alpha source 1 yields the vertex alpha, 2
            // the texture alpha, and another value such as 3 their product.
            row.Unit0.CombineAlpha =
                parameter.AlphaSource == ALPHA_SOURCE_VERTEX_COLOR || parameter.AlphaSource == ALPHA_SOURCE_TEXTURE
                    ? GL_REPLACE
                    : GL_MODULATE;
            row.Unit0.Source0Alpha = parameter.AlphaSource == ALPHA_SOURCE_TEXTURE ? GL_TEXTURE : GL_PRIMARY_COLOR;
            row.Unit0.Source1Alpha = GL_TEXTURE;
        }
    }

    const bool multi = driver_->queryFeature(FEATURE_MULTITEXTURE);
    driver_->selectTextureUnit(0);
    applyCombiner(row.Unit0);
    // The two-layer reflection types generate coordinates on unit 1 when it can be used; otherwise
    // unit 0 takes over. The other unit is switched off explicitly, so no earlier generation stays
    // on.
    sphereMapping(row.Sphere && !(multi && row.SphereOnUnit1));
    if (multi)
    {
        driver_->selectTextureUnit(1);
        applyCombiner(row.Unit1);
        sphereMapping(row.Sphere && row.SphereOnUnit1);
        if (!row.LeavesUnit1Selected)
            driver_->selectTextureUnit(0);
    }

    COpenGLStateCache& cache = driver_->stateCache();
    cache.setBlendFunc(row.Source, row.Destination);
    // Blending stays on for a solid type whose material asks for a blend operation.
    cache.setBlend(row.Blend || material.BlendOperation != BLEND_OPERATION_NONE);
    if (row.AlphaTest)
    {
        // Pixels whose alpha equals the reference are dropped too: a reference of 0 removes just
        // the fully transparent ones, 0.5 also removes alpha 0.5.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, row.AlphaReference);
    }
    else
        glDisable(GL_ALPHA_TEST);
}

void COpenGLFixedFunctionRenderer::onUnsetMaterial()
{
    // The next type sets its whole state; what remains to undo is what other drawing would see.
    const bool multi = driver_->queryFeature(FEATURE_MULTITEXTURE);
    const SCombiner plain;
    if (multi)
    {
        // Unit 1 goes first so that unit 0 is the one left selected.
        driver_->selectTextureUnit(1);
        applyCombiner(plain);
        sphereMapping(false);
    }
    driver_->selectTextureUnit(0);
    applyCombiner(plain);
    sphereMapping(false);
    // In the table, the transparent rows are exactly those that switch blending on themselves.
    if (rowOf(type_).Transparent)
        driver_->stateCache().setBlend(false);
    glDisable(GL_ALPHA_TEST);
}

} // namespace kel::video
