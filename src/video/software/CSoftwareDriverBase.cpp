/*
 * Holds the back buffer, draws 2D images, rectangles, lines and pixels into the current render
 * surface, and gives the back buffer to the presenter when a scene ends. The surface is the back
 * buffer or an image chosen through setRenderSurface, which also brings depth buffer and viewport
 * to its size. The window and source rectangle given to beginScene are kept for endScene. Without
 * a surface the 2D calls do nothing.
 */
#include "video/software/CSoftwareDriverBase.h"

#include "kel/core/Logging.h"
#include "video/image/Blitter.h"
#include "video/image/CImage.h"

namespace kel::video
{

// No render surface is chosen yet: setRenderSurface calls virtual methods, which would not reach a
// derived class from this constructor. The derived constructor has to do it.
CSoftwareDriverBase::CSoftwareDriverBase(io::IFileSystem* fileSystem, const core::dimension2d<u32>& windowSize,
                                         IImagePresenter* presenter, EColorFormat format)
    : CNullVideoDriver(fileSystem, windowSize),
      presenter_(presenter),
      format_(format)
{
    backBuffer_ = RefPtr<IImage>(makeRef<CImage>(format, windowSize));
    backBuffer_->fill(SColor(0));
}

void CSoftwareDriverBase::forgetPresenter() { presenter_ = nullptr; }

bool CSoftwareDriverBase::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color,
                                     const SExposedWindowData& windowData, const core::rect<s32>* sourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, color, windowData, sourceRect);
    windowHandle_ = windowData.Window;
    // A copy, because it is used only in endScene, when the caller's rectangle may be gone.
    presentRect_ = sourceRect ? std::optional(*sourceRect) : std::nullopt;
    if (clearBackBuffer && backBuffer_)
        backBuffer_->fill(color);
    // Clears the back buffer above even while a texture is the target. Here `this->` is needed
    // because the parameter hides the method of the same name.
    if (clearZBuffer)
        this->clearZBuffer();
    return true;
}

bool CSoftwareDriverBase::endScene()
{
    CNullVideoDriver::endScene();
    // False once the presenter has been forgotten; the frame is then dropped.
    return presenter_ && presenter_->present(backBuffer_.get(), windowHandle_, presentRect_ ? &*presentRect_ : nullptr);
}

EColorFormat CSoftwareDriverBase::getColorFormat() const
{
    return backBuffer_ ? backBuffer_->getColorFormat() : CNullVideoDriver::getColorFormat();
}

void CSoftwareDriverBase::onResize(const core::dimension2d<u32>& size)
{
    // Odd sizes are rounded up to even ones, so 641 by 480 becomes 642 by 480.
    const core::dimension2d<u32> even(size.Width + (size.Width & 1), size.Height + (size.Height & 1));
    if (even == screenSize_)
        return;
    // Compared with the old size, so it must come before screenSize_ changes. A viewport that
    // covered the whole screen goes on doing so.
    if (u32(viewPort_.getWidth()) == screenSize_.Width && u32(viewPort_.getHeight()) == screenSize_.Height)
        viewPort_ = core::rect<s32>(0, 0, s32(even.Width), s32(even.Height));
    screenSize_ = even;
    // Asked before the back buffer is replaced, as the comparison would fail afterwards. While a
    // texture is the target, the surface stays as it is.
    const bool drawingToBackBuffer = renderSurface_ == backBuffer_;
    backBuffer_ = RefPtr<IImage>(makeRef<CImage>(format_, even));
    if (drawingToBackBuffer)
        setRenderSurface(backBuffer_.get());
}

// Copies the back buffer in its own format, whatever format is asked for. The caller owns the
// picture, which is null if it could not be made.
IImage* CSoftwareDriverBase::createScreenShot(EColorFormat, ERenderTarget target)
{
    if (target != RENDER_TARGET_FRAME_BUFFER || !backBuffer_)
        return nullptr;
    IImage* shot = createImage(backBuffer_->getColorFormat(), backBuffer_->getDimension());
    if (shot)
    {
        backBuffer_->copyTo(shot, core::vector2d<s32>(0, 0));
        makeOpaque(shot);
    }
    return shot;
}

void CSoftwareDriverBase::setRenderSurface(IImage* surface)
{
    renderSurface_ = surface;
    // Set before setViewPort, which may clip against this size. Without a surface it is 0 by 0.
    renderSurfaceSize_ = surface ? surface->getDimension() : core::dimension2d<u32>(0, 0);
    resizeDepth(renderSurfaceSize_);
    setViewPort(core::rect<s32>(0, 0, s32(renderSurfaceSize_.Width), s32(renderSurfaceSize_.Height)));
}

IImage* CSoftwareDriverBase::drawableImage(const ITexture* texture) const
{
    if (!texture || !renderSurface_)
        return nullptr;
    IImage* image = nullptr;
    // False means a foreign texture. One of this driver without an image gives null without a
    // message.
    if (!textureImage(texture, image))
        Logging::log("Fatal Error: Tried to copy from a surface not owned by this driver.", LOG_ERROR);
    return image;
}

void CSoftwareDriverBase::draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination,
                                      const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, SColor color,
                                      bool useAlphaChannelOfTexture)
{
    IImage* image = drawableImage(texture);
    if (!image)
        return;
    // The colour only matters on this path; the plain copy ignores it.
    if (useAlphaChannelOfTexture)
        image->copyToWithAlpha(renderSurface_.get(), destination, sourceRect, color, clipRect);
    else
        image->copyTo(renderSurface_.get(), destination, sourceRect, clipRect);
}

void CSoftwareDriverBase::draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip)
{
    if (!renderSurface_)
        return;
    core::rect<s32> r = area;
    if (clip)
        r.clipAgainst(*clip);
    else if (!r.isValid())
        return;
    // Only full alpha overwrites the pixels; anything below 255 is blended with them.
    const EBlitOperation operation = color.getAlpha() == 255 ? EBO_FILL : EBO_FILL_BLEND;
    blit(operation, renderSurface_.get(), r.UpperLeftCorner, core::rect<s32>(0, 0, r.getWidth(), r.getHeight()),
         color.color);
}

void CSoftwareDriverBase::draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color)
{
    // Into the current target, so that a picture drawn into a texture is whole.
    if (renderSurface_)
        drawLine(renderSurface_.get(), start, end, color.color);
}

void CSoftwareDriverBase::drawPixel(u32 x, u32 y, const SColor& color)
{
    if (renderSurface_)
        renderSurface_->setPixel(x, y, color, true);
}

} // namespace kel::video
