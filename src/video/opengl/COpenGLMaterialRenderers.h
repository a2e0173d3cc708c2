#pragma once

#include "kel/video/IMaterialRenderer.h"
#include "video/opengl/OpenGLHeaders.h"

namespace kel::video
{

class COpenGLDriver;

/// The fixed-function material types, by the way they draw.
enum EOpenGLFixedFunction : u8
{
    FIXED_FUNCTION_SOLID,
    FIXED_FUNCTION_SOLID_2_LAYER,
    FIXED_FUNCTION_LIGHTMAP,
    FIXED_FUNCTION_DETAIL_MAP,
    FIXED_FUNCTION_SPHERE_MAP,
    FIXED_FUNCTION_REFLECTION_2_LAYER,
    FIXED_FUNCTION_TRANS_ADD,
    FIXED_FUNCTION_TRANS_ALPHA_CHANNEL,
    FIXED_FUNCTION_TRANS_ALPHA_CHANNEL_REF,
    FIXED_FUNCTION_TRANS_VERTEX_ALPHA,
    FIXED_FUNCTION_TRANS_REFLECTION_2_LAYER,
    FIXED_FUNCTION_ONE_TEXTURE_BLEND,
};

/// A material renderer of the OpenGL driver that draws with the texture combiners of units 0 and 1, blending,
/// the alpha test and sphere mapping only. Each type sets its whole combiner state, so what a type draws does
/// not depend on what was drawn before it. The driver owns its renderers; a renderer holds the driver as a
/// plain pointer.
class COpenGLFixedFunctionRenderer : public IMaterialRenderer
{
public:
    COpenGLFixedFunctionRenderer(COpenGLDriver* driver, EOpenGLFixedFunction kind);

    void onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    bool onRender(IMaterialRendererServices* services, EVertexType vertexType) override;
    void onUnsetMaterial() override;
    bool isTransparent() const override;

    /// The blend factors, colour scale and alpha source packed into a "onetexture_blend" material's type
    /// parameter.
    struct SBlendParameter
    {
        u32 Destination;
        u32 Source;
        f32 Modulate;
        u32 AlphaSource;
    };
    static SBlendParameter unpackBlendParameter(f32 materialTypeParam);

private:
    /// Sets the combiner of the selected unit, every parameter that any type touches, GL's defaults where
    /// the type names none.
    struct SCombiner;
    void applyCombiner(const SCombiner& combiner) const;
    void applyTypeState(const SMaterial& material) const;

    COpenGLDriver* driver_;
    EOpenGLFixedFunction kind_;
};

} // namespace kel::video
