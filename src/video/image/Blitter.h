#pragma once

#include "kel/video/IImage.h"

namespace kel::video
{

/// What a blit does with each pixel of its area.
enum EBlitOperation : s32
{
    EBO_NONE = 0,
    /// Every pixel becomes the colour.
    EBO_FILL = 1,
    /// The colour is mixed into every pixel by its alpha.
    EBO_FILL_BLEND = 2,
    /// The source is copied, converted to the destination's format.
    EBO_COPY = 3,
    /// The source is mixed in by its own alpha.
    EBO_ALPHA_BLEND = 4,
    /// The source, modulated by the colour, is mixed in by the resulting alpha.
    EBO_ALPHA_COLOR_BLEND = 5,
};

/// The work of one blit, clipped to both images.
struct SBlitRequest
{
    /// The area, absolute in the destination, and the matching area of the source.
    core::rect<s32> destinationRect;
    core::rect<s32> sourceRect;
    /// The operation's colour, 0xAARRGGBB.
    u32 color = 0;
    /// The first byte of each area; no source for the colour operations.
    const u8* source = nullptr;
    u8* destination = nullptr;
    /// The area in destination pixels.
    u32 width = 0;
    u32 height = 0;
    u32 sourcePitch = 0;
    u32 destinationPitch = 0;
    u32 sourceBytesPerPixel = 0;
    u32 destinationBytesPerPixel = 0;
    EColorFormat sourceFormat = COLOR_FORMAT_UNKNOWN;
    EColorFormat destinationFormat = COLOR_FORMAT_UNKNOWN;
    /// Destination pixels per source pixel; when `stretch`, destination pixel (x, y) of the area shows source
    /// pixel (floor(x / xFactor), floor(y / yFactor)) of the source area.
    bool stretch = false;
    f32 xFactor = 1.0f;
    f32 yFactor = 1.0f;
    /// With `stretch`: how far the area's first pixel lies inside the uncut destination; sampling counts from
    /// there.
    u32 xOffset = 0;
    u32 yOffset = 0;
    /// The A1R5G5B5 alpha copy of images: the result's alpha bit is the source's AND the destination's, and
    /// transparent source pixels keep the destination's colour. Without it (the drivers' rule) opaque source
    /// pixels are copied whole and transparent ones leave the destination alone.
    bool intersectAlpha = true;
};

/// Copies, blends or fills one area, as the image copies do: the source rectangle (the whole source when null)
/// is cut to the source, placed at `destinationPosition` ((0, 0) when null) and clipped to `destinationClip`
/// cut to the destination (the whole destination when null). Copies between formats without a routine of
/// their own convert as `CColorConverter::convertFormat`. True when something was drawn.
bool runBlit(EBlitOperation operation, IImage* destination, const core::rect<s32>* destinationClip,
             const core::vector2d<s32>* destinationPosition, IImage* source, const core::rect<s32>* sourceRect,
             u32 color);

/// Fills (`EBO_FILL`) or blends the colour into (`EBO_FILL_BLEND`) the area of `extent`'s size at `position`,
/// clipped to the destination: its right and bottom edges are not drawn. Only A1R5G5B5 and A8R8G8B8 images are
/// drawn on. True when something was drawn.
bool blit(EBlitOperation operation, IImage* destination, const core::vector2d<s32>& position,
          const core::rect<s32>& extent, u32 color);

/// Copies (`EBO_COPY`) or blends by the source alpha (`EBO_ALPHA_BLEND`) the source rectangle into the
/// destination rectangle, scaled to nearest samples by the ratio of the uncut destination to the source cut to
/// its image. The destination is cut to the image and to `clip` (when not null); each pixel left shows what it
/// would show uncut. The drivers' rules hold: opaque A1R5G5B5 pixels are copied whole and transparent ones
/// leave the destination. True when something was drawn.
bool stretchBlit(EBlitOperation operation, IImage* destination, const core::rect<s32>& destinationRect,
                 const core::rect<s32>& sourceRect, IImage* source, u32 color, const core::rect<s32>* clip = nullptr);

/// Draws a one-pixel line with both end pixels, clipped to the image, on A1R5G5B5 and A8R8G8B8 images. Below
/// full alpha the colour is blended; on A1R5G5B5 a line of alpha below 8 clears the alpha bits it crosses.
void drawLine(IImage* destination, const core::vector2d<s32>& start, const core::vector2d<s32>& end, u32 color);

/// Sets the alpha bits of every pixel of a 16- or 32-bit image with an alpha channel, so that the picture shows
/// as the screen did: a frame's alpha serves blending, and a screen ignores it. Other images are left alone.
void makeOpaque(IImage* image);

} // namespace kel::video
