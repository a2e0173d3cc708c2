#pragma once

#include "core/KeptDuringRun.h"
#include "kel/core/RefPtr.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"

#include <vector>

namespace kel::gui
{

class IGUIEnvironment;

class CGUISpriteBank : public IGUISpriteBank
{
public:
    /// Holds the environment's driver; the environment itself is not held.
    explicit CGUISpriteBank(IGUIEnvironment* environment);

    core::array<core::recti>& getPositions() override { return rectangles_; }
    core::array<SGUISprite>& getSprites() override { return sprites_; }
    u32 getTextureCount() const override { return u32(textures_.size()); }
    video::ITexture* getTexture(u32 index) const override;
    void addTexture(video::ITexture* texture) override;
    void setTexture(u32 index, video::ITexture* texture) override;
    s32 addTextureAsSprite(video::ITexture* texture) override;
    void clear() override;
    void draw2DSprite(u32 index, const core::vector2di& position, const core::recti* clip = nullptr,
                      video::SColor color = video::SColor(255, 255, 255, 255), u32 startTime = 0, u32 currentTime = 0,
                      bool loop = true, bool center = false) override;
    void draw2DSpriteBatch(const core::array<u32>& indices, const core::array<core::vector2di>& positions,
                           const core::recti* clip = nullptr, video::SColor color = video::SColor(255, 255, 255, 255),
                           u32 startTime = 0, u32 currentTime = 0, bool loop = true, bool center = false) override;

private:
    // The frame of sprite `index` at the time, or null when the sprite or its frame names nothing drawable.
    const SGUISpriteFrame* selectFrame(u32 index, u32 startTime, u32 currentTime, bool loop) const;

    core::array<SGUISprite> sprites_;
    core::array<core::recti> rectangles_;
    std::vector<RefPtr<video::ITexture>> textures_;
    RefPtr<video::IVideoDriver> driver_;
    // One batch per texture, kept between calls so that drawing text does not allocate.
    struct SBatch
    {
        core::array<core::vector2di> positions;
        core::array<core::recti> sources;
    };
    std::vector<SBatch> batches_;
    // While a batch is drawn, the textures that the bank lets go, kept until the draw returns.
    core::KeptDuringRun<RefPtr<video::ITexture>> drawn_;
};

} // namespace kel::gui
