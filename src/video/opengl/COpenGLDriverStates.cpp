/*
 * Brings the GL's fixed-function state in line with a material before it draws.
 * setBasicRenderStates compares the material with the last one and sends the groups that differ; a
 * reset sends unchanged groups too. Depth mask, colour mask and blending go through stateCache_,
 * which does its own skipping. Filters and wrap modes live in the texture objects, so each texture
 * keeps a record of what it was last given and setParameter compares against that. The textures in
 * stageTextures_ must therefore be bound before the call.
 */
#include "video/opengl/COpenGLDriver.h"

#include "video/opengl/COpenGLTexture.h"

#include <algorithm>

// The render states every material sets through the driver, changed only where they differ from the last
// material unless all are asked for.

namespace kel::video
{

namespace
{

void sendColor(GLenum name, SColor color)
{
    const GLfloat values[4] = {f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f,
                               f32(color.getBlue()) / 255.0f, f32(color.getAlpha()) / 255.0f};
    glMaterialfv(GL_FRONT_AND_BACK, name, values);
}

void setEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

// Wireframe wins over PointCloud, in the same order as in the glPolygonMode call, so the offset
// switch chosen is the one for the mode in force.
GLenum polygonOffsetMode(const SMaterial& material)
{
    return material.Wireframe    ? GL_POLYGON_OFFSET_LINE
           : material.PointCloud ? GL_POLYGON_OFFSET_POINT
                                 : GL_POLYGON_OFFSET_FILL;
}

/// Sets a parameter of the bound texture object unless the texture has it already.
void setParameter(GLint& known, GLenum name, GLint value)
{
    // The record passed as known has to be that of the texture bound to the active unit, since
    // glTexParameteri writes to whatever is bound there. Callers select the unit first; with a
    // wrong unit the record and the texture would drift apart and later calls would skip a needed
    // change.
    if (known == value)
        return;
    glTexParameteri(GL_TEXTURE_2D, name, value);
    known = value;
}

} // namespace

// lastMaterial has to describe what GL holds now. When other code has changed the state behind it,
// the comparisons would skip needed calls, so resetAllRenderStates must be set.
void COpenGLDriver::setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                                         bool resetAllRenderStates)
{
    const bool reset = resetAllRenderStates;
    const u32 colorMaterial = material.ColorMaterial;

    if (reset || colorMaterial != lastMaterial.ColorMaterial)
    {
        static constexpr GLenum modes[] = {0, GL_DIFFUSE, GL_AMBIENT, GL_EMISSION, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE};
        if (colorMaterial == COLOR_MATERIAL_NONE)
            glDisable(GL_COLOR_MATERIAL);
        else if (colorMaterial < std::size(modes))
            glColorMaterial(GL_FRONT_AND_BACK, modes[colorMaterial]);
        // Enabled only after glColorMaterial has named the property: once on, the tracked property
        // takes the current colour at once, and the previous mode's property would be overwritten.
        if (colorMaterial != COLOR_MATERIAL_NONE)
            glEnable(GL_COLOR_MATERIAL);
    }

    // A change of colour material resends the colours even if they are equal, because a property
    // that followed the vertex colours still holds the last of those. Going from diffuse tracking
    // to none, for example, leaves a vertex colour in GL_DIFFUSE until it is sent again.
    if (reset || colorMaterial != lastMaterial.ColorMaterial || material.AmbientColor != lastMaterial.AmbientColor ||
        material.DiffuseColor != lastMaterial.DiffuseColor || material.EmissiveColor != lastMaterial.EmissiveColor)
    {
        if (colorMaterial != COLOR_MATERIAL_AMBIENT && colorMaterial != COLOR_MATERIAL_DIFFUSE_AND_AMBIENT)
            sendColor(GL_AMBIENT, material.AmbientColor);
        if (colorMaterial != COLOR_MATERIAL_DIFFUSE && colorMaterial != COLOR_MATERIAL_DIFFUSE_AND_AMBIENT)
            sendColor(GL_DIFFUSE, material.DiffuseColor);
        if (colorMaterial != COLOR_MATERIAL_EMISSIVE)
            sendColor(GL_EMISSION, material.EmissiveColor);
    }

    if (reset || colorMaterial != lastMaterial.ColorMaterial || material.SpecularColor != lastMaterial.SpecularColor ||
        material.Shininess != lastMaterial.Shininess)
    {
        // GL ignores an exponent outside its range and keeps the last one; the nearest it takes is drawn.
        const f32 shininess = clampForGL(material.Shininess, 0.0f, extensions_.maxShininess);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
        // An exponent of 0 would make the highlight factor 1 wherever the light reaches, so
        // shininess 0 is taken as no highlight and black is sent in place of the material's
        // specular colour.
        const bool noSpecular = shininess == 0.0f || colorMaterial == COLOR_MATERIAL_SPECULAR;
        if (extensions_.has(EXTENSION_EXT_separate_specular_color))
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, noSpecular ? GL_SINGLE_COLOR : GL_SEPARATE_SPECULAR_COLOR);
        sendColor(GL_SPECULAR, noSpecular ? SColor(0xFF000000) : material.SpecularColor);
    }

    // Filters belong to the texture objects, which change with the bindings: they are checked on every call.
    const u32 units = extensions_.multiTexture ? extensions_.maxTextureUnits : 1;
    for (u32 i = 0; i < units && i < stageTextures_.size(); ++i)
    {
        const ITexture* texture = stageTextures_[i].get();
        if (!texture || texture->getDriverType() != DRIVER_OPENGL)
            continue;
        const auto* glTexture = static_cast<const COpenGLTexture*>(texture);
        // The record is the texture's own. One texture on two stages has a single set of filters,
        // so the layer of the later stage wins.
        COpenGLTexture::SSamplerState& sampler = glTexture->samplerState();
        selectTextureUnit(i);
        const SMaterialLayer& layer = material.TextureLayer[i];
        if (extensions_.has(EXTENSION_EXT_texture_lod_bias))
        {
            // LODBias counts in eighths of a mip level: 8 gives 1.0 and -4 gives -0.5, then held
            // to what GL takes. The bias belongs to the texture unit, not to the texture, so it is
            // sent on each call instead of being recorded in the sampler.
            f32 bias = 0.0f;
            if (layer.LODBias != 0)
                bias = std::clamp(f32(layer.LODBias) * 0.125f, -extensions_.maxTextureLODBias,
                                  extensions_.maxTextureLODBias);
            glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
        }
        const GLint magnification = layer.BilinearFilter || layer.TrilinearFilter ? GL_LINEAR : GL_NEAREST;
        setParameter(sampler.MagFilter, GL_TEXTURE_MAG_FILTER, magnification);
        // A mipmap filter on a texture without mip levels would make it incomplete, and GL would
        // draw as if untextured. So the plain filter stands unless the material wants mip maps and
        // the texture has them; then bilinear gives GL_LINEAR_MIPMAP_NEAREST and trilinear also
        // blends between levels.
        GLint minification = magnification;
        if (material.UseMipMaps && texture->hasMipMaps())
            minification = layer.TrilinearFilter  ? GL_LINEAR_MIPMAP_LINEAR
                           : layer.BilinearFilter ? GL_LINEAR_MIPMAP_NEAREST
                                                  : GL_NEAREST_MIPMAP_NEAREST;
        setParameter(sampler.MinFilter, GL_TEXTURE_MIN_FILTER, minification);
        // A value of 1 means no anisotropy. With a maximum of 8, a layer value of 16 sends 8, and
        // 0 or 1 sends 1.
        if (extensions_.has(EXTENSION_EXT_texture_filter_anisotropic))
            setParameter(
                sampler.Anisotropy, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                layer.AnisotropicFilter > 1 ? std::min<GLint>(layer.AnisotropicFilter, extensions_.maxAnisotropy) : 1);
    }

    if (reset || material.Wireframe != lastMaterial.Wireframe || material.PointCloud != lastMaterial.PointCloud)
        glPolygonMode(GL_FRONT_AND_BACK, material.Wireframe ? GL_LINE : material.PointCloud ? GL_POINT : GL_FILL);

    if (reset || material.GouraudShading != lastMaterial.GouraudShading)
        glShadeModel(material.GouraudShading ? GL_SMOOTH : GL_FLAT);

    if (reset || material.Lighting != lastMaterial.Lighting)
        setEnabled(GL_LIGHTING, material.Lighting);

    if (reset || material.ZBuffer != lastMaterial.ZBuffer)
    {
        static constexpr GLenum functions[] = {0,           GL_LEQUAL, GL_EQUAL,   GL_LESS,
                                               GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_ALWAYS};
        // COMPARISON_NEVER switches the test off, which lets every fragment pass it instead of
        // none; GL then writes no depth either, whatever the mask.
        if (material.ZBuffer == COMPARISON_NEVER)
            glDisable(GL_DEPTH_TEST);
        else if (material.ZBuffer < std::size(functions))
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(functions[material.ZBuffer]);
        }
    }

    const s32 type = material.MaterialType;
    // Only these four built-in types count as transparent here. Any other number, such as one a
    // shader material got at registration, writes depth whenever ZWriteEnable is set.
    const bool transparentType = type == MATERIAL_TRANSPARENT_ADD || type == MATERIAL_TRANSPARENT_ALPHA_CHANNEL ||
                                 type == MATERIAL_TRANSPARENT_VERTEX_ALPHA ||
                                 type == MATERIAL_TRANSPARENT_REFLECTION_2_LAYER;
    stateCache_.setDepthMask(material.ZWriteEnable && (zWriteOnTransparent_ || !transparentType));

    if (reset || material.BackfaceCulling != lastMaterial.BackfaceCulling ||
        material.FrontfaceCulling != lastMaterial.FrontfaceCulling)
    {
        if (material.BackfaceCulling || material.FrontfaceCulling)
        {
            glCullFace(material.BackfaceCulling && material.FrontfaceCulling ? GL_FRONT_AND_BACK
                       : material.BackfaceCulling                            ? GL_BACK
                                                                             : GL_FRONT);
            glEnable(GL_CULL_FACE);
        }
        else
            glDisable(GL_CULL_FACE);
    }

    if (reset || material.FogEnable != lastMaterial.FogEnable)
        setEnabled(GL_FOG, material.FogEnable);

    if (reset || material.NormalizeNormals != lastMaterial.NormalizeNormals)
        setEnabled(GL_NORMALIZE, material.NormalizeNormals);

    // The cache skips what GL has already; a clear opens all planes behind the materials' backs.
    stateCache_.setColorMask(material.ColorMask & COLOR_PLANE_RED, material.ColorMask & COLOR_PLANE_GREEN,
                             material.ColorMask & COLOR_PLANE_BLUE, material.ColorMask & COLOR_PLANE_ALPHA);

    if (queryFeature(FEATURE_BLEND_OPERATIONS))
    {
        // Blending is on while the material asks for an operation or its renderer blends; an earlier
        // renderer's unset must not leave it off. Operation 0 is the plain sum.
        const IMaterialRenderer* renderer = type >= 0 ? getMaterialRenderer(u32(type)) : nullptr;
        const bool rendererBlends = renderer && renderer->isTransparent();
        stateCache_.setBlend(material.BlendOperation != BLEND_OPERATION_NONE || rendererBlends);
        if (reset || material.BlendOperation != lastMaterial.BlendOperation)
        {
            auto blendEquation = [this](GLenum equation)
            {
                if (extensions_.glBlendEquation)
                    extensions_.glBlendEquation(equation);
                else if (extensions_.glBlendEquationEXT)
                    extensions_.glBlendEquationEXT(equation);
            };
            const bool subtract = extensions_.has(EXTENSION_EXT_blend_subtract) || extensions_.glVersion >= 102;
            const bool minMax = extensions_.has(EXTENSION_EXT_blend_minmax) || extensions_.glVersion >= 102;
            switch (material.BlendOperation)
            {
            case BLEND_OPERATION_SUBTRACT:
                if (subtract)
                    blendEquation(GL_FUNC_SUBTRACT);
                break;
            case BLEND_OPERATION_REVERSE_SUBTRACT:
                if (subtract)
                    blendEquation(GL_FUNC_REVERSE_SUBTRACT);
                break;
            case BLEND_OPERATION_MIN:
                if (minMax)
                    blendEquation(GL_MIN);
                break;
            case BLEND_OPERATION_MAX:
                if (minMax)
                    blendEquation(GL_MAX);
                break;
            case BLEND_OPERATION_MIN_FACTOR:
                // Plain GL_MIN ignores the blend factors, while the AMD equation applies them
                // first, so the fallback is only an approximation.
                if (extensions_.has(EXTENSION_AMD_blend_minmax_factor))
                    blendEquation(GL_FACTOR_MIN_AMD);
                else if (extensions_.glVersion >= 102)
                    blendEquation(GL_MIN);
                break;
            case BLEND_OPERATION_MAX_FACTOR:
                if (extensions_.has(EXTENSION_AMD_blend_minmax_factor))
                    blendEquation(GL_FACTOR_MAX_AMD);
                else if (extensions_.glVersion >= 102)
                    blendEquation(GL_MAX);
                break;
            case BLEND_OPERATION_MIN_ALPHA:
                if (extensions_.has(EXTENSION_SGIX_blend_alpha_minmax))
                    blendEquation(GL_ALPHA_MIN_SGIX);
                else if (extensions_.has(EXTENSION_EXT_blend_minmax))
                    blendEquation(GL_MIN);
                break;
            case BLEND_OPERATION_MAX_ALPHA:
                if (extensions_.has(EXTENSION_SGIX_blend_alpha_minmax))
                    blendEquation(GL_ALPHA_MAX_SGIX);
                else if (extensions_.has(EXTENSION_EXT_blend_minmax))
                    blendEquation(GL_MAX);
                break;
            // BLEND_OPERATION_NONE lands here as well, so that after a subtract or a minimum a
            // renderer that blends by itself gets the plain sum back.
            default:
                blendEquation(GL_FUNC_ADD);
                break;
            }
        }
    }

    // The offset belongs to the polygon mode, so a change of mode moves it too.
    if (queryFeature(FEATURE_POLYGON_OFFSET) &&
        (reset || material.PolygonOffsetFactor != lastMaterial.PolygonOffsetFactor ||
         material.PolygonOffsetDirection != lastMaterial.PolygonOffsetDirection ||
         material.Wireframe != lastMaterial.Wireframe || material.PointCloud != lastMaterial.PointCloud))
    {
        // The old mode's switch goes off before the new one goes on. When both modes are the same,
        // the reverse order would leave the offset off.
        glDisable(polygonOffsetMode(lastMaterial));
        if (material.PolygonOffsetFactor != 0)
            glEnable(polygonOffsetMode(material));
        // A factor of 3 sends (1, 3) for back, which pushes the polygons away from the viewer, and
        // (-1, -3) otherwise, which pulls them nearer. The factor serves as the units argument,
        // while the slope part is fixed at 1 or -1.
        const f32 factor = f32(material.PolygonOffsetFactor);
        if (material.PolygonOffsetDirection == POLYGON_OFFSET_BACK)
            glPolygonOffset(1.0f, factor);
        else
            glPolygonOffset(-1.0f, -factor);
    }

    if (reset || material.Thickness != lastMaterial.Thickness)
    {
        glPointSize(clampForGL(material.Thickness, extensions_.aliasedPointSizeRange));
        // Smoothed lines have their own width range, so the one to clamp to follows
        // antiAliasLevel_. A thickness of 20 with an upper limit of 10 draws 10.
        glLineWidth(clampForGL(material.Thickness, antiAliasLevel_ == 0 ? extensions_.aliasedLineWidthRange
                                                                        : extensions_.smoothLineWidthRange));
    }

    if (reset || material.AntiAliasing != lastMaterial.AntiAliasing)
    {
        if (extensions_.has(EXTENSION_ARB_multisample))
        {
            if (material.AntiAliasing & ANTI_ALIASING_ALPHA_TO_COVERAGE)
                glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
            else if (lastMaterial.AntiAliasing & ANTI_ALIASING_ALPHA_TO_COVERAGE)
                glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
            // Multisampling needs both an antiAliasLevel_ of at least 2 and a material that asks
            // for it; otherwise it is switched off.
            if (antiAliasLevel_ >= 2 && (material.AntiAliasing & (ANTI_ALIASING_SIMPLE | ANTI_ALIASING_QUALITY)))
            {
                glEnable(GL_MULTISAMPLE_ARB);
                if (extensions_.has(EXTENSION_NV_multisample_filter_hint))
                    glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
            }
            else
                glDisable(GL_MULTISAMPLE_ARB);
        }
        const u8 changed = material.AntiAliasing ^ lastMaterial.AntiAliasing;
        if (changed & ANTI_ALIASING_LINE_SMOOTH)
            setEnabled(GL_LINE_SMOOTH, material.AntiAliasing & ANTI_ALIASING_LINE_SMOOTH);
        if (changed & ANTI_ALIASING_POINT_SMOOTH)
            setEnabled(GL_POINT_SMOOTH, material.AntiAliasing & ANTI_ALIASING_POINT_SMOOTH);
    }

    setWrapMode(material);
    // Both loops may leave a higher unit active; going back to 0 makes later texture calls reach
    // the first stage.
    selectTextureUnit(0);
}

// Walks the bound textures as the filter loop does, and leaves the last unit it touched selected.
// A texture on stages 0 and 1 ends with the wrap modes of layer 1.
void COpenGLDriver::setWrapMode(const SMaterial& material)
{
    const u32 units = extensions_.multiTexture ? extensions_.maxTextureUnits : 1;
    for (u32 i = 0; i < units && i < stageTextures_.size(); ++i)
    {
        const ITexture* texture = stageTextures_[i].get();
        if (!texture || texture->getDriverType() != DRIVER_OPENGL)
            continue;
        COpenGLTexture::SSamplerState& sampler = static_cast<const COpenGLTexture*>(texture)->samplerState();
        selectTextureUnit(i);
        setParameter(sampler.WrapS, GL_TEXTURE_WRAP_S, wrapModeToGL(material.TextureLayer[i].TextureWrapU));
        setParameter(sampler.WrapT, GL_TEXTURE_WRAP_T, wrapModeToGL(material.TextureLayer[i].TextureWrapV));
    }
}

// Picks a mode this GL knows. GL refuses an unknown value and keeps its old one, but setParameter
// would record the new one all the same, so the fallbacks keep record and texture equal.
GLint COpenGLDriver::wrapModeToGL(u8 wrapMode) const
{
    const u16 version = extensions_.glVersion;
    const bool mirrorClamp =
        extensions_.has(EXTENSION_EXT_texture_mirror_clamp) || extensions_.has(EXTENSION_ATI_texture_mirror_once);
    switch (wrapMode)
    {
    case TEXTURE_CLAMP_CLAMP:
        return GL_CLAMP;
    case TEXTURE_CLAMP_CLAMP_TO_EDGE:
        return version > 101 || extensions_.has(EXTENSION_SGIS_texture_edge_clamp) ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    case TEXTURE_CLAMP_CLAMP_TO_BORDER:
        return version > 102 || extensions_.has(EXTENSION_ARB_texture_border_clamp) ||
                       extensions_.has(EXTENSION_SGIS_texture_border_clamp)
                   ? GL_CLAMP_TO_BORDER
                   : GL_CLAMP;
    case TEXTURE_CLAMP_MIRROR:
        return version > 103 || extensions_.has(EXTENSION_ARB_texture_mirrored_repeat) ||
                       extensions_.has(EXTENSION_IBM_texture_mirrored_repeat)
                   ? GL_MIRRORED_REPEAT
                   : GL_REPEAT;
    case TEXTURE_CLAMP_MIRROR_CLAMP:
        return mirrorClamp ? GL_MIRROR_CLAMP_EXT : GL_CLAMP;
    case TEXTURE_CLAMP_MIRROR_CLAMP_TO_EDGE:
        return mirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE_EXT : GL_CLAMP;
    case TEXTURE_CLAMP_MIRROR_CLAMP_TO_BORDER:
        // Asks for the EXT extension alone, as the ATI one has no border variant.
        return extensions_.has(EXTENSION_EXT_texture_mirror_clamp) ? GL_MIRROR_CLAMP_TO_BORDER_EXT : GL_CLAMP;
    default:
        return GL_REPEAT;
    }
}

} // namespace kel::video
