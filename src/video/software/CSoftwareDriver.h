#pragma once

#include "video/software/CSoftwareDriverBase.h"
#include "video/software/CSoftwareTexture.h"
#include "video/software/ISoftwareZBuffer.h"
#include "video/software/ITriangleRenderer.h"

namespace kel::video
{

/// The basic software driver: draws into a 16-bit A1R5G5B5 back buffer with a 16-bit depth buffer and one of
/// ten triangle renderers, and hands each finished frame to its presenter. Triangles that leave the view volume
/// are dropped whole.
class CSoftwareDriver : public CSoftwareDriverBase
{
public:
    /// `presenter` is borrowed until `forgetPresenter`.
    CSoftwareDriver(const core::dimension2d<u32>& windowSize, io::IFileSystem* fileSystem, IImagePresenter* presenter);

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
    using CSoftwareDriverBase::draw2DRectangle;
    void draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight, const core::rect<s32>* clip) override;
    const wchar* getName() const override { return L"Keldrith Software Driver 1.0"; }
    u32 getMaxPrimitiveCount() const override { return 0x800000; }
    EDriverType getDriverType() const override { return DRIVER_SOFTWARE; }
    void clearZBuffer() override;
    ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) override;

protected:
    bool textureImage(const ITexture* texture, IImage*& image) const override;
    void resizeDepth(const core::dimension2d<u32>& size) override;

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
    /// Draws a triangle list of any vertex record; `stride` is the record's size in bytes.
    void drawIndexedTriangles(const u8* vertices, u32 stride, u32 vertexCount, const u16* indices, u32 triangleCount);
    /// Projects the accepted vertices and hands them to the current renderer.
    void drawAccepted(const core::array<const SVertex*>& accepted);

    core::array<SScreenVertex> screenPoints_;
    core::array<u16> screenIndices_;
    core::array<const SVertex*> accepted_;
    RefPtr<CSoftwareTexture> renderTargetTexture_;
    core::vector2d<s32> viewPortCenter_;
    core::dimension2d<u32> viewPortSize_;
    core::matrix4 transforms_[7];
    ITriangleRenderer* currentRenderer_ = nullptr;
    RefPtr<ITriangleRenderer> renderers_[RENDERER_COUNT];
    RefPtr<ISoftwareZBuffer> zBuffer_;
    RefPtr<CSoftwareTexture> currentTexture_;
    SMaterial material_;
};

/// The basic software driver for a window of `windowSize`; `fullscreen` has no effect. `presenter` shows the
/// frames until the driver is told to forget it. One reference for the caller.
IVideoDriver* createSoftwareDriver(const core::dimension2d<u32>& windowSize, bool fullscreen,
                                   io::IFileSystem* fileSystem, IImagePresenter* presenter);

} // namespace kel::video
