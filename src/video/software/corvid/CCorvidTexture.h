#pragma once

#include "kel/core/RefPtr.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"

#include <algorithm>

namespace kel::video
{

/// What a renderer samples of one mip-map level: A8R8G8B8 words, rows `pitch` bytes apart.
struct SCorvidTextureLevel
{
    const u32* texels = nullptr;
    u32 width = 0;
    u32 height = 0;
    u32 pitch = 0;
};

/// The software rasterizer's texture: A8R8G8B8 level 0 and, with mip maps, levels 1 to 7, each box-filtered
/// from level 0 at half the previous size (at least 1 x 1).
class CCorvidTexture : public ITexture
{
public:
    enum EFlag : u32
    {
        FLAG_MIP_MAPS = 1,
        FLAG_RENDER_TARGET = 2,
        FLAG_ROUND_TO_POWER_OF_TWO = 4,
        FLAG_ALPHA = 8,
    };

    static constexpr u32 LevelCount = 8;

    /// Copies `image` (not held; null gives one black texel) into level 0, converting it, and rounds each
    /// side down to a power of two under `FLAG_ROUND_TO_POWER_OF_TWO`. `mipmapData`, when not null, holds
    /// levels 1 to 7 in the image's format, each half the previous size of the image.
    CCorvidTexture(IImage* image, const io::path& name, u32 flags, void* mipmapData = nullptr);

    /// Makes `mipmapLevel` (kept to 0..7) current until `unlock` when the texture has mip maps.
    void* lock(ETextureLockMode mode = TEXTURE_LOCK_READ_WRITE, u32 mipmapLevel = 0) override;
    /// Ends a lock; level 0 is current again.
    void unlock() override;
    const core::dimension2d<u32>& getOriginalSize() const override { return originalSize_; }
    const core::dimension2d<u32>& getSize() const override;
    EDriverType getDriverType() const override { return DRIVER_CORVID; }
    EColorFormat getColorFormat() const override { return A8R8G8B8; }
    u32 getPitch() const override;
    bool hasMipMaps() const override { return (flags_ & FLAG_MIP_MAPS) != 0; }
    bool hasAlpha() const override { return (flags_ & FLAG_ALPHA) != 0; }
    void regenerateMipMapLevels(void* mipmapData = nullptr) override;
    bool isRenderTarget() const override { return (flags_ & FLAG_RENDER_TARGET) != 0; }

    /// Level 0.
    IImage* getImage() const { return levels_[0].get(); }
    /// The level that `lock` made current.
    IImage* getTexture() const { return levels_[currentLevel_].get(); }
    /// The texels of `level` (kept to 0..7; level 0 without mip maps) for the renderers; current level unchanged.
    const SCorvidTextureLevel& getLevel(u32 level) const
    {
        return sampled_[hasMipMaps() ? std::min(level, LevelCount - 1) : 0];
    }
    /// Bits of level data per pixel of `format` for `regenerateMipMapLevels`; 0 for unknown formats.
    static u32 bitsPerPixel(u32 format);
    /// 0.3 times the texels of level 0: scales the texture-space area in the level-of-detail choice.
    f32 getLodFactor() const { return lodFactor_; }

private:
    /// Records where each level's texels lie, after the levels were made.
    void recordLevels();

    RefPtr<IImage> levels_[LevelCount];
    /// What `getLevel` answers, so that a triangle's level costs no call into the images.
    SCorvidTextureLevel sampled_[LevelCount];
    core::dimension2d<u32> originalSize_;
    core::dimension2d<u32> sourceSize_;
    u32 currentLevel_ = 0;
    u32 flags_ = 0;
    u32 sourceFormat_ = COLOR_FORMAT_UNKNOWN;
    f32 lodFactor_ = 0.0f;
};

} // namespace kel::video
