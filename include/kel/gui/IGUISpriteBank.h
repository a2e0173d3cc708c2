#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/array.h"
#include "kel/core/rect.h"

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::gui
{

/// One frame of a sprite: indexes into the bank's textures and rectangles.
struct SGUISpriteFrame
{
    u32 textureNumber = 0;
    u32 rectNumber = 0;
};

/// A sequence of frames shown `frameTime` milliseconds each; a frame time of 0 always shows frame 0.
struct SGUISprite
{
    core::array<SGUISpriteFrame> Frames;
    u32 frameTime = 0;
};

/// A named store of textures, source rectangles in texture pixels and sprites. Fonts keep their glyphs in
/// one (glyph k is sprite k) and the skin draws its icons from one. Bad indexes draw nothing.
class IGUISpriteBank : public virtual IReferenceCounted
{
public:
    /// The rectangle list itself, to be filled by the caller.
    virtual core::array<core::recti>& getPositions() = 0;
    /// The sprite list itself, to be filled by the caller.
    virtual core::array<SGUISprite>& getSprites() = 0;
    virtual u32 getTextureCount() const = 0;
    /// Null past the end or for an empty entry; not held for the caller.
    virtual video::ITexture* getTexture(u32 index) const = 0;
    /// Appends `texture` (held); null appends an empty entry.
    virtual void addTexture(video::ITexture* texture) = 0;
    /// Stores `texture` (held) at `index`, padding with empty entries.
    virtual void setTexture(u32 index, video::ITexture* texture) = 0;
    /// Adds the texture, a rectangle of its original size and a one-frame sprite; returns the sprite's
    /// index, or -1 for a null texture.
    virtual s32 addTextureAsSprite(video::ITexture* texture) = 0;
    /// Empties the textures, rectangles and sprites.
    virtual void clear() = 0;
    /// Draws the sprite's frame at `currentTime` (milliseconds since `startTime`), with its upper-left corner
    /// at `position`, or its centre there with `center`.
    virtual void draw2DSprite(u32 index, const core::vector2di& position, const core::recti* clip = nullptr,
                              video::SColor color = video::SColor(255, 255, 255, 255), u32 startTime = 0,
                              u32 currentTime = 0, bool loop = true, bool center = false) = 0;
    /// Draws sprite `indices[i]` at `positions[i]` with one driver call per texture; entries with bad
    /// indexes are skipped.
    virtual void draw2DSpriteBatch(const core::array<u32>& indices, const core::array<core::vector2di>& positions,
                                   const core::recti* clip = nullptr,
                                   video::SColor color = video::SColor(255, 255, 255, 255), u32 startTime = 0,
                                   u32 currentTime = 0, bool loop = true, bool center = false) = 0;
};

} // namespace kel::gui
