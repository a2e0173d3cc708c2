#pragma once

#include "CCorvidVertexPipeline.h"
#include "ICorvidBuffer.h"
#include "ICorvidTriangleRenderer.h"
#include "SCorvidRendererChoice.h"
#include "kel/device/SDeviceCreationParameters.h"
#include "kel/video/SMaterial.h"
#include "video/software/CSoftwareDriverBase.h"

namespace kel::video
{

/// The 32-bit CPU driver: transforms, lights and clips vertices itself, draws each triangle with the renderer
/// its material asks for into an A8R8G8B8 back buffer with optional depth and stencil buffers, and hands each
/// frame to its presenter. Fog, the override material and the texture filter switches have no effect.
class CCorvidVideoDriver : public CSoftwareDriverBase
{
public:
    /// The transformation slots beyond those of `ETransformationState`.
    enum ESlot : u32
    {
        SLOT_VIEW_PROJECTION = 7,
        SLOT_WORLD_VIEW_PROJECTION = 8,
        SLOT_VIEWPORT = 9,
        SLOT_VIEW_INVERSE = 10,
        SLOT_COUNT = 12
    };

    /// `presenter` is borrowed until `forgetPresenter`. Depth bits above 0 give a depth buffer, the
    /// stencil switch a stencil buffer.
    CCorvidVideoDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                       IImagePresenter* presenter);

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, const SExposedWindowData& windowData,
                    const core::rect<s32>* sourceRect) override;
    /// True for what this driver does: render targets, its own transformation and lighting, two textures,
    /// bilinear filtering, mip maps, textures that are not square, texture matrices, and shadows in a stencil
    /// buffer when it has one.
    bool queryFeature(EVideoDriverFeature feature) const override;
    /// Slots 0 to 6; the combined slots follow any change of view, world or projection.
    void setTransform(ETransformationState state, const core::matrix4& matrix) override;
    /// Any of the twelve slots; the view for a number beyond them.
    const core::matrix4& getTransform(ETransformationState state) const override;
    void setMaterial(const SMaterial& material) override;
    /// An A8R8G8B8 texture whatever `format` asks.
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                     EColorFormat format) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
    using CNullVideoDriver::setRenderTarget;
    /// Kept inside the render target.
    void setViewPort(const core::rect<s32>& area) override;
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType) override;
    void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color) override;
    using CSoftwareDriverBase::draw2DImage;
    /// Scales the source into the destination, cut to the clip rectangle and the target; the colours are not
    /// used.
    void draw2DImage(const ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>* clip, const SColor* colors, bool useAlphaChannelOfTexture) override;
    using CSoftwareDriverBase::draw2DRectangle;
    /// Colours blend between the corners.
    void draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight, const core::rect<s32>* clip) override;
    /// Counts the faces of the volume into the stencil buffer where they lie behind what is drawn.
    void drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail,
                                 u32 debugDataVisible) override;
    /// Shades with `upperLeft` where the stencil count (unsigned) is above 1, then clears the stencil buffer.
    void drawStencilShadow(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                           SColor lowerRight) override;
    void removeAllDynamicLights() override;
    s32 addDynamicLight(const SLight& light) override;
    u32 getMaxDynamicLightCount() const override { return 8; }
    void setDynamicLightOn(u32 index, bool on) override;
    const wchar* getName() const override { return L"Corvid's Video 0.47 beautiful"; }
    u32 getMaxPrimitiveCount() const override { return 0xFFFFFFFF; }
    EDriverType getDriverType() const override { return DRIVER_CORVID; }
    void clearZBuffer() override;
    core::stringc getVendorInfo() override { return "Corvid's Video: Keldrith software rasterizer"; }
    void setAmbientLight(const SColorf& color) override;
    core::dimension2d<u32> getMaxTextureSize() const override { return {1024, 1024}; }
    ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) override;

    /// Null without one.
    ICorvidDepthBuffer* getDepthBuffer() const { return depthBuffer_.get(); }
    ICorvidStencilBuffer* getStencilBuffer() const { return stencilBuffer_.get(); }

protected:
    bool textureImage(const ITexture* texture, IImage*& image) const override;
    void resizeDepth(const core::dimension2d<u32>& size) override;

private:
    /// Bits of the pipeline switch word.
    enum ESwitch : u32
    {
        SWITCH_POSITIONAL_LIGHT = 2,
        SWITCH_SPECULAR = 4,
        SWITCH_FOG = 8,
        SWITCH_NORMALIZE = 16,
        SWITCH_TEXTURE_STAGE = 32
    };
    static constexpr u32 RendererCount = 27;

    void selectCorvidRenderer();
    /// The renderer of table index `index`, given the target and view port; null for an empty entry.
    ICorvidTriangleRenderer* prepareRenderer(u32 index);
    /// The vertex stage's view of the current transformations, lights and material.
    SCorvidDrawState drawState() const;

    RefPtr<ICorvidDepthBuffer> depthBuffer_;
    RefPtr<ICorvidStencilBuffer> stencilBuffer_;
    RefPtr<ITexture> renderTargetTexture_;
    RefPtr<ICorvidTriangleRenderer> renderers_[RendererCount];
    ICorvidTriangleRenderer* currentRenderer_ = nullptr;
    SCorvidRendererChoice choice_;
    core::matrix4 transforms_[SLOT_COUNT];
    u32 transformFlags_[SLOT_COUNT] = {};
    core::array<SCorvidLight> lights_;
    SColorf ambientLight_{0.0f, 0.0f, 0.0f, 0.0f};
    u32 switches_ = 0;
    SMaterial material_;
    CCorvidVertexPipeline pipeline_;
};

/// The Corvid driver for the window size, depth bits and stencil switch of `parameters`; `presenter` shows
/// the frames until the driver is told to forget it. One reference for the caller.
IVideoDriver* createCorvidDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                                 IImagePresenter* presenter);

} // namespace kel::video
