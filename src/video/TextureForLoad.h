#pragma once

// Textures that a load makes of its own (lightmaps, atlases, pictures that a file holds, colours): each is a
// nested load of its own, so that memory running out while it is made fails the texture alone and says so.

#include "core/LoadBoundary.h"
#include "kel/core/RefPtr.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"

namespace kel::video
{

/// Throws `std::bad_alloc` when `image` holds no pixels although an image of `size` in its format fits: an
/// image comes out empty when memory cannot hold its pixels, and a load hears of that as of any allocation that
/// failed.
void requirePixels(const IImage& image, const core::dimension2d<u32>& size);

/// A new image of `format` and `size` from `driver` for a load, holding a copy of `pixels` (pitch x height
/// bytes) when given. Null for a format that the driver refuses; `std::bad_alloc` when memory cannot hold it.
RefPtr<IImage> createImageForLoad(IVideoDriver& driver, EColorFormat format, const core::dimension2d<u32>& size,
                                  const void* pixels = nullptr);

/// Makes the cached texture `name` from an image of `format` and `size` whose pixels `fill` (called with the
/// image) writes. Memory running out anywhere in it gives null with the log line that names the texture, and
/// the load that asked goes on. The caller receives no reference.
template <class Fill>
ITexture* buildTextureForLoad(IVideoDriver& driver, const io::path& name, EColorFormat format,
                              const core::dimension2d<u32>& size, Fill&& fill)
{
    return core::guardLoad(name,
                           [&]() -> ITexture*
                           {
                               const RefPtr<IImage> image = createImageForLoad(driver, format, size);
                               if (!image)
                                   return nullptr;
                               fill(*image);
                               return driver.addTextureFromImage(name, image.get());
                           });
}

/// `buildTextureForLoad` for a texture whose pixels, pitch x height bytes of `format`, lie in `pixels`.
ITexture* addTextureForLoad(IVideoDriver& driver, const io::path& name, EColorFormat format,
                            const core::dimension2d<u32>& size, const void* pixels);

} // namespace kel::video
