#include "video/opengl/COpenGLMaterialRenderers.h"

#include "kel/video/SMaterial.h"
#include "video/opengl/COpenGLDriver.h"

#include <bit>
#include <cstring>

namespace kel::video
{

namespace
{

/// What each kind of fixed-function material needs.
struct SKindTraits
{
    u8 Stages;
    bool Transparent;
};

constexpr SKindTraits KindTraits[] = {
    {1, false}, // solid
    {2, false}, // solid_2layer
    {2, false}, // lightmap family
    {2, false}, // detail_map
    {1, false}, // sphere_map
    {2, false}, // reflection_2layer
    {1, true},  // trans_add
    {1, true},  // trans_alphach
    {1, false}, // trans_alphach_ref: cut out by the alpha test, not blended
    {1, true},  // trans_vertex_alpha
    {2, true},  // trans_reflection_2layer
    {1, true},  // onetexture_blend
};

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

} // namespace

/// The whole texture environment of one unit. Fields a type does not name keep GL's defaults, so nothing of
/// an earlier type stays.
struct COpenGLFixedFunctionRenderer::SCombiner
{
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

COpenGLFixedFunctionRenderer::COpenGLFixedFunctionRenderer(COpenGLDriver* driver, EOpenGLFixedFunction kind)
    : driver_(driver),
      kind_(kind)
{
}

bool COpenGLFixedFunctionRenderer::isTransparent() const { return KindTraits[kind_].Transparent; }

COpenGLFixedFunctionRenderer::SBlendParameter COpenGLFixedFunctionRenderer::unpackBlendParameter(f32 parameter)
{
    // The parameter's bits, not its value: the packed word is a denormal float.
    u32 bits = 0;
    std::memcpy(&bits, &parameter, sizeof(bits));
    const u32 modulate = (bits >> 8) & 0x0F;
    return {bits & 0x0F, (bits >> 4) & 0x0F, modulate == 2 || modulate == 4 ? f32(modulate) : 1.0f,
            (bits >> 12) & 0x0F};
}

void COpenGLFixedFunctionRenderer::applyCombiner(const SCombiner& combiner) const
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
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, combiner.Scale);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
}

void COpenGLFixedFunctionRenderer::onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                                 bool resetAllRenderStates, IMaterialRendererServices*)
{
    onRender(nullptr, VERTEX_STANDARD);
    driver_->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
    bool changed = resetAllRenderStates || material.MaterialType != lastMaterial.MaterialType;
    if (kind_ == FIXED_FUNCTION_TRANS_ALPHA_CHANNEL)
        changed = changed || material.MaterialTypeParam != lastMaterial.MaterialTypeParam;
    if (changed || kind_ == FIXED_FUNCTION_ONE_TEXTURE_BLEND)
        applyTypeState(material);
}

bool COpenGLFixedFunctionRenderer::onRender(IMaterialRendererServices*, EVertexType)
{
    // Every draw, not only a material change: a layer texture that the type does not use may have been bound
    // by the driver since.
    const COpenGLExtensionTable& extensions = driver_->extensions();
    for (u32 stage = KindTraits[kind_].Stages; stage < 4; ++stage)
        if (stage < extensions.maxSupportedTextures && driver_->getStageTexture(stage))
            driver_->setActiveTexture(stage, nullptr);

    if (kind_ == FIXED_FUNCTION_SPHERE_MAP)
    {
        // Derived from the material's matrix at each draw, so it is neither lost nor applied twice.
        core::matrix4 flipped = driver_->getCurrentMaterial().TextureLayer[0].getTextureMatrix();
        flipped[5] = -flipped[5];
        driver_->setTransform(TRANSFORM_TEXTURE_0, flipped);
        driver_->selectTextureUnit(0);
    }
    return true;
}

void COpenGLFixedFunctionRenderer::applyTypeState(const SMaterial& material) const
{
    const bool multi = driver_->queryFeature(FEATURE_MULTITEXTURE);
    auto select = [this](u32 unit) { driver_->selectTextureUnit(unit); };
    COpenGLStateCache& cache = driver_->stateCache();
    const s32 type = material.MaterialType;

    SCombiner unit0;
    SCombiner unit1;
    bool useUnit1 = false;
    bool sphere = false;
    bool blend = false;
    GLenum blendSource = GL_SRC_ALPHA;
    GLenum blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    bool alphaTest = false;
    f32 alphaReference = 0.0f;
    bool sphereOnUnit1 = false;
    // Whether the unit that the type leaves selected is 1.
    bool leaveUnit1 = false;

    switch (kind_)
    {
    case FIXED_FUNCTION_SOLID:
        break;
    case FIXED_FUNCTION_SOLID_2_LAYER:
        if (multi)
        {
            useUnit1 = leaveUnit1 = true;
            unit1.Mode = GL_COMBINE;
            unit1.CombineAlpha = GL_REPLACE;
            unit1.Source0Alpha = GL_PRIMARY_COLOR;
            unit1.CombineRGB = GL_INTERPOLATE;
            unit1.Source0RGB = GL_TEXTURE;
            unit1.Source1RGB = GL_PREVIOUS;
            unit1.Source2RGB = GL_PRIMARY_COLOR;
            unit1.Operand2RGB = GL_SRC_ALPHA;
        }
        break;
    case FIXED_FUNCTION_LIGHTMAP:
        unit0.Mode = type >= MATERIAL_LIGHTMAP_LIGHTING ? GL_MODULATE : GL_REPLACE;
        if (multi)
        {
            useUnit1 = true;
            unit1.Mode = GL_COMBINE;
            unit1.CombineRGB = type == MATERIAL_LIGHTMAP_ADD ? GL_ADD : GL_MODULATE;
            unit1.Source0RGB = GL_TEXTURE;
            unit1.Source1RGB = GL_PREVIOUS;
            unit1.CombineAlpha = GL_MODULATE;
            unit1.Source0Alpha = GL_TEXTURE;
            unit1.Source1Alpha = GL_PREVIOUS;
            unit1.Scale = type == MATERIAL_LIGHTMAP_M2 || type == MATERIAL_LIGHTMAP_LIGHTING_M2   ? 2.0f
                          : type == MATERIAL_LIGHTMAP_M4 || type == MATERIAL_LIGHTMAP_LIGHTING_M4 ? 4.0f
                                                                                                  : 1.0f;
        }
        break;
    case FIXED_FUNCTION_DETAIL_MAP:
        if (multi)
        {
            useUnit1 = leaveUnit1 = true;
            unit1.Mode = GL_COMBINE;
            unit1.CombineRGB = GL_ADD_SIGNED;
            unit1.Source0RGB = GL_TEXTURE;
            unit1.Source1RGB = GL_PREVIOUS;
        }
        break;
    case FIXED_FUNCTION_SPHERE_MAP:
        sphere = true;
        break;
    case FIXED_FUNCTION_REFLECTION_2_LAYER:
        sphere = true;
        if (multi)
        {
            useUnit1 = leaveUnit1 = sphereOnUnit1 = true;
            unit1.Mode = GL_COMBINE;
            unit1.CombineRGB = GL_MODULATE;
            unit1.Source0RGB = GL_TEXTURE;
            unit1.Source1RGB = GL_PREVIOUS;
        }
        break;
    case FIXED_FUNCTION_TRANS_ADD:
        blend = true;
        blendSource = GL_ONE;
        blendDestination = GL_ONE_MINUS_SRC_COLOR;
        break;
    case FIXED_FUNCTION_TRANS_ALPHA_CHANNEL:
        unit0.Mode = GL_COMBINE;
        unit0.CombineRGB = GL_MODULATE;
        unit0.CombineAlpha = GL_REPLACE;
        unit0.Source0Alpha = GL_TEXTURE;
        blend = true;
        alphaTest = true;
        alphaReference = material.MaterialTypeParam;
        break;
    case FIXED_FUNCTION_TRANS_ALPHA_CHANNEL_REF:
        alphaTest = true;
        alphaReference = 0.5f;
        break;
    case FIXED_FUNCTION_TRANS_VERTEX_ALPHA:
        unit0.Mode = GL_COMBINE;
        unit0.CombineRGB = GL_MODULATE;
        unit0.CombineAlpha = GL_REPLACE;
        unit0.Source0Alpha = GL_PRIMARY_COLOR;
        blend = true;
        break;
    case FIXED_FUNCTION_TRANS_REFLECTION_2_LAYER:
        unit0.Mode = GL_COMBINE;
        unit0.CombineRGB = GL_MODULATE;
        unit0.CombineAlpha = GL_REPLACE;
        unit0.Source0Alpha = GL_PREVIOUS;
        sphere = true;
        blend = true;
        if (multi)
        {
            useUnit1 = leaveUnit1 = sphereOnUnit1 = true;
            unit1 = unit0;
        }
        break;
    case FIXED_FUNCTION_ONE_TEXTURE_BLEND:
    {
        const SBlendParameter parameter = unpackBlendParameter(material.MaterialTypeParam);
        unit0.Mode = GL_COMBINE;
        unit0.CombineRGB = GL_MODULATE;
        unit0.Scale = parameter.Modulate;
        blend = true;
        blendSource = driver_->blendFactorToGL(parameter.Source);
        blendDestination = driver_->blendFactorToGL(parameter.Destination);
        alphaTest = true;
        auto readsAlpha = [](u32 factor)
        { return factor >= BLEND_FACTOR_SOURCE_ALPHA && factor <= BLEND_FACTOR_SOURCE_ALPHA_SATURATE; };
        if (readsAlpha(parameter.Source) || readsAlpha(parameter.Destination))
        {
            if (parameter.AlphaSource == 1)
            {
                unit0.CombineAlpha = GL_REPLACE;
                unit0.Source0Alpha = GL_PRIMARY_COLOR;
            }
            else if (parameter.AlphaSource == 2)
            {
                unit0.CombineAlpha = GL_REPLACE;
                unit0.Source0Alpha = GL_TEXTURE;
            }
            else
            {
                unit0.CombineAlpha = GL_MODULATE;
                unit0.Source0Alpha = GL_PRIMARY_COLOR;
                unit0.Source1Alpha = GL_TEXTURE;
            }
        }
        break;
    }
    }

    select(0);
    applyCombiner(unit0);
    sphereMapping(sphere && !sphereOnUnit1);
    if (multi)
    {
        select(1);
        applyCombiner(unit1);
        sphereMapping(sphere && sphereOnUnit1);
        if (!useUnit1 || !leaveUnit1)
            select(0);
    }

    cache.setBlendFunc(blendSource, blendDestination);
    cache.setBlend(blend || material.BlendOperation != BLEND_OPERATION_NONE);
    if (alphaTest)
    {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, alphaReference);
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
        driver_->selectTextureUnit(1);
        applyCombiner(plain);
        sphereMapping(false);
    }
    driver_->selectTextureUnit(0);
    applyCombiner(plain);
    sphereMapping(false);
    if (KindTraits[kind_].Transparent)
        driver_->stateCache().setBlend(false);
    glDisable(GL_ALPHA_TEST);
}

} // namespace kel::video
