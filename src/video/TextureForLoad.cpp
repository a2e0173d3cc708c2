/*
 * Creates images and textures for a load and turns an image that came back without its pixels into
 * std::bad_alloc. addTextureForLoad runs the creation inside core::guardLoad, so the exception
 * ends there, while a caller of createImageForLoad receives it directly.
 */
#include "video/TextureForLoad.h"

#include "video/image/CImage.h"

#include <new>

namespace kel::video
{

void requirePixels(const IImage& image, const core::dimension2d<u32>& size)
{
    // A size other than the one asked for marks the empty image. If the size could not fit the
    // format at all, nothing is thrown and the image stays as it is.
    if (image.getDimension() != size && CImage::fits(image.getColorFormat(), size))
        throw std::bad_alloc();
}

RefPtr<IImage> createImageForLoad(IVideoDriver& driver, EColorFormat format, const core::dimension2d<u32>& size,
                                  const void* pixels)
{
    // The driver copies the pixels and does not write them.
    RefPtr<IImage> image = adopt(pixels ? driver.createImageFromData(format, size, const_cast<void*>(pixels), false)
                                        : driver.createImage(format, size));
    if (image)
        requirePixels(*image, size);
    return image;
}

ITexture* addTextureForLoad(IVideoDriver& driver, const io::path& name, EColorFormat format,
                            const core::dimension2d<u32>& size, const void* pixels)
{
    return core::guardLoad(name,
                           [&]() -> ITexture*
                           {
                               const RefPtr<IImage> image = createImageForLoad(driver, format, size, pixels);
                               return image ? driver.addTextureFromImage(name, image.get()) : nullptr;
                           });
}

} // namespace kel::video
