#pragma once

#include "video/opengl/COpenGLAsmShaderMaterialRenderer.h"

namespace kel::video
{

/// Per-pixel diffuse lighting from the first two dynamic lights, with the colour map in layer 0 and the normal
/// map in layer 1, over vertices with tangents. The parallax kind also shifts the texture coordinates along the
/// view direction by the height in the normal map's alpha, scaled by `MaterialTypeParam` (0 means 0.02).
///
/// The first renderer of each kind compiles the built-in programs; the others of that kind share them. Without
/// program support, or when the programs fail, the renderer still registers and draws as its base renderer.
class COpenGLNormalMapRenderer : public COpenGLAsmShaderMaterialRenderer, public IShaderConstantCallback
{
public:
    enum EKind
    {
        KIND_NORMAL_MAP,
        KIND_PARALLAX_MAP,
    };

    /// Registers the renderer in any case and writes its type number to `outMaterialTypeNr`.
    COpenGLNormalMapRenderer(COpenGLDriver* driver, s32& outMaterialTypeNr, IMaterialRenderer* baseMaterial,
                             EKind kind);
    ~COpenGLNormalMapRenderer() override;

    void onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    /// The renderer is its own callback and needs nothing from the material there.
    void onSetMaterial(const SMaterial&) override {}
    /// 0 when the driver runs both vertex and fragment programs, else 1 (also once the driver is gone).
    s32 getRenderCapability() const override;
    /// Loads the matrices, the two lights in object space and, for parallax, the eye and the height scale.
    void onSetConstants(IMaterialRendererServices* services, s32 userData) override;

private:
    EKind kind_;
    f32 currentScale_ = 0.0f;
};

} // namespace kel::video
