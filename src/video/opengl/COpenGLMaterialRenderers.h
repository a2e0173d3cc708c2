#pragma once

#include "kel/video/IMaterialRenderer.h"
#include "video/opengl/OpenGLHeaders.h"

namespace kel::video
{

class COpenGLDriver;

/// Where "onetexture_blend" takes the alpha it blends by; any other value means both, multiplied.
enum EAlphaSource : u32
{
    ALPHA_SOURCE_VERTEX_COLOR = 1,
    ALPHA_SOURCE_TEXTURE = 2,
};

/// A material renderer of the OpenGL driver that draws with the texture combiners of units 0 and 1, blending,
/// the alpha test and sphere mapping only. Each type sets its whole combiner state, so what a type draws does
/// not depend on what was drawn before it. The driver owns its renderers; a renderer holds the driver as a
/// plain pointer.
class COpenGLFixedFunctionRenderer : public IMaterialRenderer
{
public:
    /// Draws the built-in `type` (0 to 16 or 23); the one lightmap renderer draws the types 2 to 8.
    COpenGLFixedFunctionRenderer(COpenGLDriver* driver, s32 type);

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
    void applyTypeState(const SMaterial& material) const;
    /// The type whose state a material gets: its own within the lightmap family, else the renderer's.
    s32 typeFor(const SMaterial& material) const;

    COpenGLDriver* driver_;
    s32 type_;
};

} // namespace kel::video
