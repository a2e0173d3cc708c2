/*
 * Builds the software rasterizer's textures: an image of another format or size is converted into
 * A8R8G8B8 level 0, and smaller levels are derived from it or read from the caller's data. The
 * constructor settles the sizes first, then makes level 0, then the mip maps, since each step
 * reads the one before. The images own the texels, while sampled_ keeps bare pointers into them
 * for the renderers, so a change of levels must be followed by recordLevels.
 */
#include "CCorvidTexture.h"

#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "video/TextureForLoad.h"
#include "video/image/CImage.h"

#include <algorithm>
#include <bit>

namespace kel::video
{
namespace
{

// Takes 100 to 64 and keeps 64 as it is; a side of 0 becomes 1, so the result is never empty.
u32 roundDownToPowerOfTwo(u32 side) { return side <= 1 ? 1 : std::bit_floor(side); }

// A side stops at 1 while the other goes on shrinking: 5 x 1 gives 2 x 1, then 1 x 1.
core::dimension2d<u32> halved(const core::dimension2d<u32>& size)
{
    return {std::max(1u, size.Width >> 1), std::max(1u, size.Height >> 1)};
}

RefPtr<IImage> newLevel(const core::dimension2d<u32>& size) { return adopt<IImage>(new CImage(A8R8G8B8, size)); }

} // namespace

u32 CCorvidTexture::bitsPerPixel(u32 format)
{
    static constexpr u32 Bits[] = {16, 16, 24, 32, 16, 32, 64, 32, 64, 128};
    return format < 10 ? Bits[format] : 0;
}

CCorvidTexture::CCorvidTexture(IImage* image, const io::path& name, u32 flags, void* mipmapData)
    : ITexture(name),
      flags_(flags & (FLAG_MIP_MAPS | FLAG_RENDER_TARGET | FLAG_ROUND_TO_POWER_OF_TWO))
{
    if (!image)
    {
        levels_[0] = newLevel({1, 1});
        levels_[0]->fill(SColor(0));
        originalSize_ = sourceSize_ = {1, 1};
        sourceFormat_ = A8R8G8B8;
    }
    else
    {
        // sourceSize_ keeps the image's own size for reading mipmapData, while originalSize_ is
        // replaced below when the texture is rounded.
        originalSize_ = sourceSize_ = image->getDimension();
        sourceFormat_ = image->getColorFormat();
        if (sourceFormat_ == A8R8G8B8 || sourceFormat_ == A1R5G5B5)
            flags_ |= FLAG_ALPHA;
        core::dimension2d<u32> size = originalSize_;
        if (flags_ & FLAG_ROUND_TO_POWER_OF_TWO)
            size = {roundDownToPowerOfTwo(size.Width), roundDownToPowerOfTwo(size.Height)};
        if (size != originalSize_)
        {
            Logging::logf(LOG_WARNING, "Corvidvideo: Warning Texture %s reformat %dx%d -> %dx%d,%d", name.chars(),
                          originalSize_.Width, originalSize_.Height, size.Width, size.Height, s32(A8R8G8B8));
            originalSize_ = size;
            levels_[0] = newLevel(size);
            image->copyToScalingBoxFilter(levels_[0].get(), 0, false);
        }
        else
        {
            levels_[0] = newLevel(size);
            image->copyTo(levels_[0].get(), core::vector2d<s32>(0, 0));
        }
    }
    lodFactor_ = 0.3f * f32(levels_[0]->getImageDataSizeInPixels());
    regenerateMipMapLevels(mipmapData);
    // Needed for a texture without mip maps, where regenerateMipMapLevels returns before it
    // records anything.
    recordLevels();
    // Memory that cannot hold the pixels fails the texture (the driver's `createDriverTexture` catches it; a
    // render target's call lets it through).
    for (u32 i = 0; i < LevelCount && levels_[i]; ++i)
        requirePixels(*levels_[i], i == 0 ? originalSize_ : halved(levels_[i - 1]->getDimension()));
}

void CCorvidTexture::recordLevels()
{
    for (u32 i = 0; i < LevelCount; ++i)
    {
        IImage* image = levels_[i].get();
        if (!image)
        {
            sampled_[i] = SCorvidTextureLevel();
            continue;
        }
        const core::dimension2d<u32>& size = image->getDimension();
        sampled_[i] = {static_cast<const u32*>(image->lock()), size.Width, size.Height, image->getPitch()};
    }
}

// Until unlock, getSize, getPitch and getTexture answer for the level chosen here. Without mip
// maps the requested level is ignored.
void* CCorvidTexture::lock(ETextureLockMode, u32 mipmapLevel)
{
    if (hasMipMaps())
        currentLevel_ = std::min(mipmapLevel, LevelCount - 1);
    return levels_[currentLevel_]->lock();
}

void CCorvidTexture::unlock()
{
    levels_[currentLevel_]->unlock();
    currentLevel_ = 0;
}

const core::dimension2d<u32>& CCorvidTexture::getSize() const { return levels_[currentLevel_]->getDimension(); }

u32 CCorvidTexture::getPitch() const { return levels_[currentLevel_]->getPitch(); }

void CCorvidTexture::regenerateMipMapLevels(void* mipmapData)
{
    if (!hasMipMaps())
        return;
    // Caller-supplied levels are laid out for the source image, before any rounding.
    core::dimension2d<u32> dataSize = sourceSize_;
    auto* data = static_cast<u8*>(mipmapData);
    for (u32 i = 1; i < LevelCount; ++i)
    {
        // The level's size and the data's size are halved separately, as they differ after
        // rounding. A 100 x 60 source rounded to 64 x 32 has a 32 x 16 level 1 but 50 x 30 pixels
        // of data, which are scaled to fit.
        const core::dimension2d<u32> size = halved(levels_[i - 1]->getDimension());
        dataSize = halved(dataSize);
        RefPtr<IImage> level = newLevel(size);
        if (!data)
        {
            level->fill(SColor(0));
            levels_[0]->copyToScalingBoxFilter(level.get(), 0, false);
        }
        else
        {
            const auto format = EColorFormat(sourceFormat_);
            auto source = adopt<IImage>(new CImage(format, dataSize, data, true, false));
            // A level that memory could not hold is empty and takes nothing.
            if (size == dataSize && format == A8R8G8B8 && level->getDimension() == size)
                std::copy_n(data, size_t(size.Width) * size.Height * 4, static_cast<u8*>(level->lock()));
            else if (size == dataSize)
                source->copyTo(level.get(), core::vector2d<s32>(0, 0));
            else
                source->copyToScalingBoxFilter(level.get(), 0, false);
            // Steps by the size of the data, not of the level: 50 x 30 pixels at 32 bits are 6000
            // bytes.
            data += size_t(dataSize.Width) * dataSize.Height * bitsPerPixel(sourceFormat_) / 8;
        }
        levels_[i] = level;
    }
    recordLevels();
}

} // namespace kel::video
