#pragma once

#include "kel/video/IImagePresenter.h"
#include "video/CNullVideoDriver.h"

#include <optional>

namespace kel::video
{

/// What both CPU drivers share: a back buffer that each frame is handed to the presenter in, the image that
/// drawing goes into (the back buffer or a texture's), resizing, screenshots and the plain 2D calls.
class CSoftwareDriverBase : public CNullVideoDriver
{
public:
    /// `presenter` is borrowed until `forgetPresenter`; the back buffer has `format` and starts black.
    CSoftwareDriverBase(io::IFileSystem* fileSystem, const core::dimension2d<u32>& windowSize,
                        IImagePresenter* presenter, EColorFormat format);

    /// Tells the driver that its presenter goes now, while something still holds the driver: frames are still
    /// drawn, but shown nowhere.
    void forgetPresenter();

    /// Clears the back buffer (not a texture that is the target) and, on request, the depth.
    bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, const SExposedWindowData& windowData,
                    const core::rect<s32>* sourceRect) override;
    /// Presents the back buffer, also while a texture is the target; false when the presenter could not, or
    /// is gone.
    bool endScene() override;
    EColorFormat getColorFormat() const override;
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override { return renderSurfaceSize_; }
    /// Rounds both sides up to even numbers; the new back buffer is not cleared.
    void onResize(const core::dimension2d<u32>& size) override;
    /// A copy of the back buffer in its own format, whatever `format` asks, opaque as the screen shows it (the
    /// back buffer keeps its alpha); null for other targets.
    IImage* createScreenShot(EColorFormat format, ERenderTarget target) override;

    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination, const core::rect<s32>& sourceRect,
                     const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture) override;
    using CNullVideoDriver::draw2DImage;
    void draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip) override;
    using CNullVideoDriver::draw2DRectangle;
    void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color) override;
    void drawPixel(u32 x, u32 y, const SColor& color) override;

protected:
    /// The image of one of this driver's textures that 2D drawing reads, through `image`; false for a texture
    /// of another driver.
    virtual bool textureImage(const ITexture* texture, IImage*& image) const = 0;
    /// Gives the depth (and stencil) storage the size of a new target.
    virtual void resizeDepth(const core::dimension2d<u32>& size) = 0;
    /// Makes `surface` (may be null) the image drawing goes into, with a view port over all of it.
    void setRenderSurface(IImage* surface);
    /// The image of `texture` that 2D drawing copies into the target; null without a texture or a target, and
    /// after logging for a texture of another driver.
    IImage* drawableImage(const ITexture* texture) const;

    RefPtr<IImage> backBuffer_;
    RefPtr<IImage> renderSurface_;
    core::dimension2d<u32> renderSurfaceSize_;

private:
    IImagePresenter* presenter_ = nullptr;
    void* windowHandle_ = nullptr;
    std::optional<core::rect<s32>> presentRect_;
    EColorFormat format_;
};

} // namespace kel::video
