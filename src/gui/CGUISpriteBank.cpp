/*
 * Stores textures, rectangles and sprites, and draws a sprite's frame for a given time. A sprite
 * holds frames, and each frame names a texture and a rectangle by number. selectFrame checks those
 * numbers for both draw methods, so broken entries are skipped rather than drawn. Batch drawing
 * sorts the sprites by texture to make one driver call per texture used, and textures replaced or
 * cleared during those calls are kept alive until they end.
 */
#include "CGUISpriteBank.h"

#include "kel/gui/IGUIEnvironment.h"

namespace kel::gui
{

// Without an environment the driver stays null: the bank can still be filled, but draws nothing.
CGUISpriteBank::CGUISpriteBank(IGUIEnvironment* environment)
{
    if (environment)
        driver_ = environment->getVideoDriver();
}

video::ITexture* CGUISpriteBank::getTexture(u32 index) const
{
    return index < textures_.size() ? textures_[index].get() : nullptr;
}

void CGUISpriteBank::addTexture(video::ITexture* texture) { textures_.emplace_back(texture); }

void CGUISpriteBank::setTexture(u32 index, video::ITexture* texture)
{
    // Grows the list with empty slots: setting index 3 in a bank of one texture leaves 1 and 2
    // null, which selectFrame rejects.
    if (textures_.size() <= index)
        textures_.resize(size_t(index) + 1);
    // Must come before the assignment below, which drops the bank's reference to the old texture.
    if (drawn_.running() && textures_[index])
        drawn_.keep(RefPtr(textures_[index]));
    textures_[index] = texture;
}

// Adds one texture, one rectangle covering the whole original image and one sprite with a single
// frame; returns the sprite's index, or -1 for null.
s32 CGUISpriteBank::addTextureAsSprite(video::ITexture* texture)
{
    if (!texture)
        return -1;
    addTexture(texture);
    const u32 textureNumber = getTextureCount() - 1;
    const core::dimension2du size = texture->getOriginalSize();
    rectangles_.push_back(core::recti(0, 0, s32(size.Width), s32(size.Height)));
    SGUISprite sprite;
    sprite.Frames.push_back(SGUISpriteFrame{textureNumber, rectangles_.size() - 1});
    sprites_.push_back(sprite);
    return s32(sprites_.size() - 1);
}

void CGUISpriteBank::clear()
{
    // batches_ is left alone, because a running batch draw is still reading it.
    if (drawn_.running())
        for (RefPtr<video::ITexture>& texture : textures_)
            drawn_.keep(std::move(texture));
    textures_.clear();
    sprites_.clear();
    rectangles_.clear();
}

// The result points into sprites_, so use it before the sprites can change.
const SGUISpriteFrame* CGUISpriteBank::selectFrame(u32 index, u32 startTime, u32 currentTime, bool loop) const
{
    if (index >= sprites_.size())
        return nullptr;
    const SGUISprite& sprite = sprites_[index];
    const u32 count = sprite.Frames.size();
    if (count == 0)
        return nullptr;
    u32 frame = 0;
    // A frame time of 0 shows the first frame and avoids dividing by zero.
    if (sprite.frameTime != 0)
    {
        // With 3 frames of 100 each, start 1000 and time 1450, elapsed is 4: looping gives frame
        // 1, otherwise the last frame, 2, stays.
        const u32 elapsed = (currentTime - startTime) / sprite.frameTime;
        frame = loop ? elapsed % count : std::min(elapsed, count - 1);
    }
    const SGUISpriteFrame& selected = sprite.Frames[frame];
    if (selected.textureNumber >= textures_.size() || !textures_[selected.textureNumber] ||
        selected.rectNumber >= rectangles_.size())
        return nullptr;
    return &selected;
}

namespace
{

core::vector2di drawnCorner(const core::vector2di& position, const core::recti& source, bool center)
{
    if (!center)
        return position;
    // Halves are whole numbers: a 15 x 9 source centred on (100, 100) starts at (93, 96).
    return position - core::vector2di(source.getWidth() / 2, source.getHeight() / 2);
}

} // namespace

void CGUISpriteBank::draw2DSprite(u32 index, const core::vector2di& position, const core::recti* clip,
                                  video::SColor color, u32 startTime, u32 currentTime, bool loop, bool center)
{
    const SGUISpriteFrame* frame = selectFrame(index, startTime, currentTime, loop);
    if (!frame || !driver_)
        return;
    // Taken for the call: the driver may call out to the application, which may empty or change this bank.
    const core::recti source = rectangles_[frame->rectNumber];
    const RefPtr<video::ITexture> texture = textures_[frame->textureNumber];
    driver_->draw2DImage(texture.get(), drawnCorner(position, source, center), source, clip, color, true);
}

void CGUISpriteBank::draw2DSpriteBatch(const core::array<u32>& indices, const core::array<core::vector2di>& positions,
                                       const core::recti* clip, video::SColor color, u32 startTime, u32 currentTime,
                                       bool loop, bool center)
{
    if (textures_.empty() || !driver_)
        return;
    // One batch per texture number, so a frame's texture number, already checked by selectFrame,
    // is a valid index here too.
    batches_.resize(textures_.size());
    for (SBatch& batch : batches_)
    {
        batch.positions.setSize(0);
        batch.sources.setSize(0);
    }
    // The shorter list decides; surplus entries are ignored.
    const u32 count = std::min(indices.size(), positions.size());
    for (u32 i = 0; i < count; ++i)
    {
        // An entry that names a missing sprite, frame, texture or rectangle is skipped alone.
        const SGUISpriteFrame* frame = selectFrame(indices[i], startTime, currentTime, loop);
        if (!frame)
            continue;
        const core::recti& source = rectangles_[frame->rectNumber];
        SBatch& batch = batches_[frame->textureNumber];
        batch.positions.push_back(drawnCorner(positions[i], source, center));
        batch.sources.push_back(source);
    }
    // The driver may call out to the application, which may empty this bank or add to it: the textures that it
    // lets go meanwhile stay until the last batch is drawn, and the counts are taken anew after each call.
    const auto drawing = drawn_.run();
    // Draws in order of texture number, not of the list, so where sprites of different textures
    // overlap, the higher number is drawn later.
    for (u32 i = 0; i < textures_.size() && i < batches_.size(); ++i)
        if (!batches_[i].positions.empty())
            driver_->draw2DImageBatch(textures_[i].get(), batches_[i].positions, batches_[i].sources, clip, color,
                                      true);
}

} // namespace kel::gui
