#pragma once

#include "kel/video/IImagePresenter.h"
#include "video/CNullVideoDriver.h"
#include "video/software/CSoftwareTexture.h"
#include "video/software/ISoftwareZBuffer.h"
#include "video/software/ITriangleRenderer.h"

#include <optional>

namespace kel::video
{

/// The basic software driver: draws into a 16-bit A1R5G5B5 back buffer with a 16-bit depth buffer and one of
/// ten triangle renderers, and hands each finished frame to its presenter. Triangles that leave the view volume
/// are dropped whole.
class CSoftwareDriver : public CNullVideoDriver
{
public:
    /// `presenter` is borrowed and must outlive the driver.
    CSoftwareDriver(const core::dimension2d<u32>& windowSize, io::IFileSystem* fileSystem, IImagePresenter* presenter);

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, const SExposedWindowData& windowData,
                    const core::rect<s32>* sourceRect) override;
    bool endScene() override;
    bool queryFeature(EVideoDriverFeature feature) const override;
    void setTransform(ETransformationState state, const core::matrix4& matrix) override;
    const core::matrix4& getTransform(ETransformationState state) const override;
    void setMaterial(const SMaterial& material) override;
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                     EColorFormat format) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
    using CNullVideoDriver::setRenderTarget;
    void setViewPort(const core::rect<s32>& area) override;
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType) override;
    void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color) override;
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination, const core::rect<s32>& sourceRect,
                     const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture) override;
    using CNullVideoDriver::draw2DImage;
    void draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip) override;
    void draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight, const core::rect<s32>* clip) override;
    void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color) override;
    void drawPixel(u32 x, u32 y, const SColor& color) override;
    EColorFormat getColorFormat() const override;
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override { return renderSurfaceSize_; }
    const wchar* getName() const override { return L"Keldrith Software Driver 1.0"; }
    u32 getMaxPrimitiveCount() const override { return 0x800000; }
    void onResize(const core::dimension2d<u32>& size) override;
    EDriverType getDriverType() const override { return DRIVER_SOFTWARE; }
    void clearZBuffer() override;
    IImage* createScreenShot(EColorFormat format, ERenderTarget target) override;
    ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) override;

private:
    /// The renderer table, in the order the choice indexes it.
    enum ERenderer : u32
    {
        RENDERER_FLAT,
        RENDERER_FLAT_WIRE,
        RENDERER_GOURAUD,
        RENDERER_GOURAUD_WIRE,
        RENDERER_TEXTURE_FLAT,
        RENDERER_TEXTURE_FLAT_WIRE,
        RENDERER_TEXTURE_GOURAUD,
        RENDERER_TEXTURE_GOURAUD_WIRE,
        RENDERER_TEXTURE_GOURAUD_NO_Z,
        RENDERER_TEXTURE_GOURAUD_ADD,
        RENDERER_COUNT
    };

    void selectTriangleRenderer();
    bool setCurrentTexture(ITexture* texture);
    void setRenderSurface(IImage* surface);
    /// Draws a triangle list of any vertex record; `stride` is the record's size in bytes.
    void drawIndexedTriangles(const u8* vertices, u32 stride, u32 vertexCount, const u16* indices, u32 triangleCount);
    /// Projects the accepted vertices and hands them to the current renderer.
    void drawAccepted(const core::array<const SVertex*>& accepted);

    RefPtr<IImage> backBuffer_;
    IImagePresenter* presenter_ = nullptr;
    void* windowHandle_ = nullptr;
    std::optional<core::rect<s32>> presentRect_;
    core::array<SScreenVertex> screenPoints_;
    core::array<u16> screenIndices_;
    core::array<const SVertex*> accepted_;
    RefPtr<CSoftwareTexture> renderTargetTexture_;
    RefPtr<IImage> renderSurface_;
    core::vector2d<s32> viewPortCenter_;
    core::dimension2d<u32> renderSurfaceSize_;
    core::dimension2d<u32> viewPortSize_;
    core::matrix4 transforms_[7];
    ITriangleRenderer* currentRenderer_ = nullptr;
    RefPtr<ITriangleRenderer> renderers_[RENDERER_COUNT];
    RefPtr<ISoftwareZBuffer> zBuffer_;
    RefPtr<CSoftwareTexture> currentTexture_;
    SMaterial material_;
};

/// The basic software driver for a window of `windowSize`; `fullscreen` has no effect. `presenter` shows the
/// frames and must outlive the driver. One reference for the caller.
IVideoDriver* createSoftwareDriver(const core::dimension2d<u32>& windowSize, bool fullscreen,
                                   io::IFileSystem* fileSystem, IImagePresenter* presenter);

} // namespace kel::video
