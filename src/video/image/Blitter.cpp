/*
 * Copies, blends and fills rectangles of images, and draws lines into them. runBlit and
 * stretchBlit look up a pixel routine by operation and formats, cut the rectangles to the images
 * and any clip, and leave the rest to execute, which locks the images, computes the start pointers
 * and runs the routine. The routines do no bounds checks of their own, so the cutting has to come
 * first. drawLine and makeOpaque work outside this path and lock the image themselves.
 */
#include "video/image/Blitter.h"

#include "kel/core/math.h"
#include "video/image/CColorConverter.h"
#include "video/image/PixelFormats.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace kel::video
{
namespace
{

using Routine = void (*)(const SBlitRequest&);

// Each routine walks the area row by row and hands its pixel operation a source and a destination pixel; a
// stretched request samples the source at the nearest pixel.
template <u32 SourceSize, u32 TargetSize, class Operation>
void eachPixel(const SBlitRequest& r, Operation operation)
{
    // Both pointers already stand on the first pixel of the area, as execute adds the rectangles'
    // corners.
    const u8* sourceRow = r.source;
    u8* targetRow = r.destination;
    if (!r.stretch)
    {
        for (u32 y = 0; y < r.height; ++y, sourceRow += r.sourcePitch, targetRow += r.destinationPitch)
            for (u32 x = 0; x < r.width; ++x)
                operation(sourceRow + x * SourceSize, targetRow + x * TargetSize);
        return;
    }
    // Sampling ends at `extent - 1`, which would wrap for an empty source, so the source rectangle
    // must have at least one pixel each way. stretchBlit turns empty ones away.
    const u32 sourceWidth = u32(r.sourceRect.getWidth()), sourceHeight = u32(r.sourceRect.getHeight());
    // Divides the destination position by the scale and drops the fraction: at factor 2, position
    // 5 reads source pixel 2. The upper limit catches a quotient that rounding lifts to the extent
    // itself.
    auto sample = [](u64 i, f32 factor, u32 extent)
    { return std::min(core::saturatingCast<u32>(f32(i) / factor), extent - 1); };
    // The byte offset of each column is the same in every row, so the divisions are done once per
    // column and not once per pixel.
    std::vector<u32> columns(r.width);
    for (u32 x = 0; x < r.width; ++x)
        columns[x] = sample(u64(x) + r.xOffset, r.xFactor, sourceWidth) * SourceSize;
    for (u32 y = 0; y < r.height; ++y, targetRow += r.destinationPitch)
    {
        // Each row starts again from r.source, because a stretched walk can repeat or skip source
        // rows.
        sourceRow = r.source + size_t(sample(u64(y) + r.yOffset, r.yFactor, sourceHeight)) * r.sourcePitch;
        for (u32 x = 0; x < r.width; ++x)
            operation(sourceRow + columns[x], targetRow + x * TargetSize);
    }
}

/// The colour operations: every destination pixel of the area, no source.
template <u32 TargetSize, class Operation>
void eachTarget(const SBlitRequest& r, Operation operation)
{
    u8* targetRow = r.destination;
    for (u32 y = 0; y < r.height; ++y, targetRow += r.destinationPitch)
        for (u32 x = 0; x < r.width; ++x)
            operation(targetRow + x * TargetSize);
}

// A constant size lets the same walk serve every format of that width, as equal formats need no
// conversion.
template <u32 Size>
void copyPixels(const SBlitRequest& r)
{
    eachPixel<Size, Size>(r, [](const u8* s, u8* d) { std::memcpy(d, s, Size); });
}

void copyRows(const SBlitRequest& r)
{
    if (!r.stretch)
    {
        const u8* source = r.source;
        u8* target = r.destination;
        // Only the same-format row of the table leads here, so the destination's pixel size holds
        // for the source as well. The product is taken in size_t.
        const size_t rowBytes = size_t(r.width) * r.destinationBytesPerPixel;
        // Whole rows of both images lie back to back: one large copy, which runs faster than many small ones.
        if (rowBytes == r.sourcePitch && rowBytes == r.destinationPitch)
        {
            std::memcpy(target, source, rowBytes * r.height);
            return;
        }
        for (u32 y = 0; y < r.height; ++y, source += r.sourcePitch, target += r.destinationPitch)
            std::memcpy(target, source, rowBytes);
        return;
    }
    switch (r.destinationBytesPerPixel)
    {
    case 2:
        return copyPixels<2>(r);
    case 3:
        return copyPixels<3>(r);
    case 4:
        return copyPixels<4>(r);
    case 8:
        return copyPixels<8>(r);
    case 16:
        return copyPixels<16>(r);
    }
}

template <class From, class To, bool Wide>
void copyConverted(const SBlitRequest& r)
{
    eachPixel<From::size, To::size>(r,
                                    [](const u8* s, u8* d) { To::store(d, Wide ? From::loadWide(s) : From::load(s)); });
}

/// Pairs without a routine of their own convert as `convertFormat` does.
void copyAnyFormat(const SBlitRequest& r)
{
    // The converter works on a run of pixels: whole rows when unstretched, runs of one pixel when
    // stretched.
    const CColorConverter::RunConverter convert = CColorConverter::runConverter(r.sourceFormat, r.destinationFormat);
    if (!convert)
        return;
    if (!r.stretch)
    {
        const u8* source = r.source;
        u8* target = r.destination;
        for (u32 y = 0; y < r.height; ++y, source += r.sourcePitch, target += r.destinationPitch)
            convert(source, s32(r.width), target);
        return;
    }
    // The two nested calls turn the runtime formats into types, needed here only for the pixel
    // sizes that eachPixel takes as template arguments. The conversion itself stays with
    // `convert`.
    pixel::withFormat(r.sourceFormat,
                      [&](auto from)
                      {
                          pixel::withFormat(r.destinationFormat,
                                            [&](auto to)
                                            {
                                                using From = decltype(from);
                                                using To = decltype(to);
                                                eachPixel<From::size, To::size>(r, [&](const u8* s, u8* d)
                                                                                { convert(s, 1, d); });
                                            });
                      });
}

/// 32 to 16 bits with the colour weighted by its alpha first.
void copyAlphaWeighted32To16(const SBlitRequest& r)
{
    eachPixel<4, 2>(
        r,
        [](const u8* s, u8* d)
        {
            // The weight scales each channel in 256ths: at a weight of 128, red 200 becomes 100,
            // and its upper five bits store 12.
            const u32 c = pixel::loadNative32(s), a = pixel::alphaWeight(c >> 24);
            const u32 red = (c >> 16 & 0xFF) * a >> 8, green = (c >> 8 & 0xFF) * a >> 8, blue = (c & 0xFF) * a >> 8;
            // The single alpha bit is the top bit of the source's alpha, so it is set from 128 up.
            // Pixels below that are still written, with the bit clear.
            pixel::storeNative16(d, u16((c >> 31) << 15 | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3));
        });
}

void alphaSelect16(const SBlitRequest& r)
{
    // With intersectAlpha the result is opaque only where source and target both are: source
    // 0xFC00 over target 0x001F gives 0x7C00, over 0x801F it gives 0xFC00. A transparent source
    // pixel keeps the target's colour but clears its alpha bit.
    if (r.intersectAlpha)
        eachPixel<2, 2>(r,
                        [](const u8* s, u8* d)
                        {
                            const u16 source = pixel::loadNative16(s), target = pixel::loadNative16(d);
                            pixel::storeNative16(d, source & 0x8000 ? u16((source & 0x7FFF) | (target & 0x8000))
                                                                    : u16(target & 0x7FFF));
                        });
    else
        eachPixel<2, 2>(r,
                        [](const u8* s, u8* d)
                        {
                            // Without the intersection, opaque source pixels replace the target
                            // whole and transparent ones leave it untouched.
                            if (pixel::loadNative16(s) & 0x8000)
                                std::memcpy(d, s, 2);
                        });
}

void alphaBlend32(const SBlitRequest& r)
{
    eachPixel<4, 4>(r, [](const u8* s, u8* d)
                    { pixel::storeNative32(d, pixel::blendByAlpha(pixel::loadNative32(d), pixel::loadNative32(s))); });
}

void colorSelect16(const SBlitRequest& r)
{
    // Converted once ahead of the walk, so that the channels of colour and pixel line up at five
    // bits each.
    const u32 c = pixel::A1R5G5B5::toWord(r.color);
    eachPixel<2, 2>(r,
                    [c](const u8* s, u8* d)
                    {
                        const u32 p = pixel::loadNative16(s);
                        if (!(p & 0x8000))
                            return;
                        // Multiplies two five-bit channels and scales back by 32, so 31 times 16
                        // gives 496 >> 5 = 15, and 31 times 31 gives 30.
                        auto channel = [&](u32 shift)
                        { return ((p >> shift & 0x1F) * (c >> shift & 0x1F)) >> 5 << shift; };
                        // The alpha bit comes from the colour and not from the source pixel, which
                        // only decides whether the target is written.
                        pixel::storeNative16(d, u16((c & 0x8000) | channel(10) | channel(5) | channel(0)));
                    });
}

void colorBlend32(const SBlitRequest& r)
{
    const u32 c = r.color;
    eachPixel<4, 4>(r,
                    [c](const u8* s, u8* d)
                    {
                        const u32 p = pixel::loadNative32(s);
                        u32 modulated = 0;
                        // Alpha is modulated along with the colour channels: a source alpha of 255
                        // with a colour alpha of 128 gives 127, and the blend then uses that
                        // product.
                        for (u32 shift = 0; shift < 32; shift += 8)
                            modulated |= ((p >> shift & 0xFF) * (c >> shift & 0xFF)) >> 8 << shift;
                        pixel::storeNative32(d, pixel::blendByAlpha(pixel::loadNative32(d), modulated));
                    });
}

template <class Format>
void fill(const SBlitRequest& r)
{
    // Only r.width pixels of each row are written, so padding up to the pitch and pixels beside
    // the area stay as they are.
    u8* row = r.destination;
    for (u32 y = 0; y < r.height; ++y, row += r.destinationPitch)
        pixel::fillPixels<Format>(row, r.width, r.color);
}

void blendColor16(const SBlitRequest& r)
{
    // The 16-bit blend weighs in 32nds: a weight of 256 becomes 32, 128 becomes 16, and anything
    // below 8 becomes 0, where the area is left untouched.
    const u32 weight5 = pixel::alphaWeight(r.color >> 24) >> 3, c = pixel::A1R5G5B5::toWord(r.color);
    if (weight5 == 0)
        return;
    // The opaque bit is set on each pixel touched, whatever the target held before.
    eachTarget<2>(r, [=](u8* d)
                  { pixel::storeNative16(d, u16(pixel::blend16(pixel::loadNative16(d), c, weight5) | 0x8000)); });
}

void blendColor32(const SBlitRequest& r)
{
    const u32 c = r.color;
    eachTarget<4>(r, [c](u8* d) { pixel::storeNative32(d, pixel::blend32(pixel::loadNative32(d), c, c >> 24)); });
}

constexpr s32 ANY_FORMAT = -1;  // any format, or no image
constexpr s32 SAME_FORMAT = -2; // the destination's format equals the source's

// The formats are s32 and not EColorFormat, so that the two negative markers fit beside the real
// values.
struct SBlitRoutine
{
    EBlitOperation operation;
    s32 destinationFormat;
    s32 sourceFormat;
    Routine routine;
};

// Looked up in order: the first row whose operation and formats match.
constexpr SBlitRoutine blitRoutineTable[] = {
    {EBO_COPY, SAME_FORMAT, SAME_FORMAT, copyRows},
    {EBO_COPY, A1R5G5B5, A8R8G8B8, copyAlphaWeighted32To16},
    {EBO_COPY, A1R5G5B5, R8G8B8, copyConverted<pixel::R8G8B8, pixel::A1R5G5B5, false>},
    {EBO_COPY, A8R8G8B8, A1R5G5B5, copyConverted<pixel::A1R5G5B5, pixel::A8R8G8B8, true>},
    {EBO_COPY, A8R8G8B8, R8G8B8, copyConverted<pixel::R8G8B8, pixel::A8R8G8B8, false>},
    {EBO_COPY, R8G8B8, A1R5G5B5, copyConverted<pixel::A1R5G5B5, pixel::R8G8B8, true>},
    {EBO_COPY, R8G8B8, A8R8G8B8, copyConverted<pixel::A8R8G8B8, pixel::R8G8B8, false>},
    {EBO_COPY, ANY_FORMAT, ANY_FORMAT, copyAnyFormat},
    {EBO_ALPHA_BLEND, A1R5G5B5, A1R5G5B5, alphaSelect16},
    {EBO_ALPHA_BLEND, A8R8G8B8, A8R8G8B8, alphaBlend32},
    {EBO_ALPHA_COLOR_BLEND, A1R5G5B5, A1R5G5B5, colorSelect16},
    {EBO_ALPHA_COLOR_BLEND, A8R8G8B8, A8R8G8B8, colorBlend32},
    {EBO_FILL, A1R5G5B5, ANY_FORMAT, fill<pixel::A1R5G5B5>},
    {EBO_FILL, A8R8G8B8, ANY_FORMAT, fill<pixel::A8R8G8B8>},
    {EBO_FILL_BLEND, A1R5G5B5, ANY_FORMAT, blendColor16},
    {EBO_FILL_BLEND, A8R8G8B8, ANY_FORMAT, blendColor32},
};

// The order of the table matters: the general copy row matches every pair and has to stay behind
// the specific ones. Null means no support, for example an alpha blend onto R8G8B8, and the
// callers then return false before locking anything.
Routine findRoutine(EBlitOperation operation, s32 destinationFormat, s32 sourceFormat)
{
    for (const SBlitRoutine& row : blitRoutineTable)
    {
        if (row.operation != operation)
            continue;
        // SAME_FORMAT is looked for in the destination column alone, so a row using it has to
        // carry it there. A request without a source passes ANY_FORMAT as its source format, which
        // the fill rows accept.
        if (row.destinationFormat == SAME_FORMAT
                ? destinationFormat == sourceFormat
                : (row.destinationFormat == ANY_FORMAT || row.destinationFormat == destinationFormat) &&
                      (row.sourceFormat == ANY_FORMAT || row.sourceFormat == sourceFormat))
            return row.routine;
    }
    return nullptr;
}

// Relies on the enumerators from EBO_COPY to EBO_ALPHA_COLOR_BLEND being contiguous: a new
// operation placed between them counts as one that needs a source.
bool needsSource(EBlitOperation operation) { return operation >= EBO_COPY && operation <= EBO_ALPHA_COLOR_BLEND; }

// A size above the s32 range is cut to its maximum, as a plain cast would make it negative.
s32 extent(u32 size) { return s32(std::min<u32>(size, u32(std::numeric_limits<s32>::max()))); }

/// The image's whole area.
core::rect<s32> areaOf(const IImage& image)
{
    return {0, 0, extent(image.getDimension().Width), extent(image.getDimension().Height)};
}

/// `r` cut to `bounds` as the image copies cut: the upper-left corner into the bounds, the lower-right between
/// it and the bounds' lower-right.
core::rect<s32> cutTo(const core::rect<s32>& r, const core::rect<s32>& bounds)
{
    // The lower-right is clamped from x0 and y0 upwards, so the result never turns inside out: X
    // from 50 to 30 in bounds of 0 to 100 comes out as 50 to 50, an empty width that the callers
    // reject.
    const s32 x0 = std::clamp(r.UpperLeftCorner.X, bounds.UpperLeftCorner.X, bounds.LowerRightCorner.X);
    const s32 y0 = std::clamp(r.UpperLeftCorner.Y, bounds.UpperLeftCorner.Y, bounds.LowerRightCorner.Y);
    return {x0, y0, std::clamp(r.LowerRightCorner.X, x0, bounds.LowerRightCorner.X),
            std::clamp(r.LowerRightCorner.Y, y0, bounds.LowerRightCorner.Y)};
}

/// Fills the pointers, pitches and sizes of a request whose two rectangles are set, runs the routine over the
/// locked images and unlocks them.
bool execute(Routine routine, SBlitRequest& r, IImage* destination, IImage* source)
{
    // The walk takes its size from the destination rectangle alone, so an unstretched source
    // rectangle must be at least as large.
    r.width = u32(r.destinationRect.getWidth());
    r.height = u32(r.destinationRect.getHeight());
    r.destinationFormat = destination->getColorFormat();
    r.destinationPitch = destination->getPitch();
    r.destinationBytesPerPixel = destination->getBytesPerPixel();
    u8* target = static_cast<u8*>(destination->lock());
    if (!target)
        return false;
    // Widening to size_t before multiplying keeps the byte offset from wrapping in 32 bits on a
    // large image.
    r.destination = target + size_t(r.destinationRect.UpperLeftCorner.Y) * r.destinationPitch +
                    size_t(r.destinationRect.UpperLeftCorner.X) * r.destinationBytesPerPixel;
    if (source)
    {
        r.sourceFormat = source->getColorFormat();
        r.sourcePitch = source->getPitch();
        r.sourceBytesPerPixel = source->getBytesPerPixel();
        const u8* from = static_cast<const u8*>(source->lock());
        if (!from)
        {
            // The destination is already locked here, so this early exit has to release it.
            destination->unlock();
            return false;
        }
        r.source = from + size_t(r.sourceRect.UpperLeftCorner.Y) * r.sourcePitch +
                   size_t(r.sourceRect.UpperLeftCorner.X) * r.sourceBytesPerPixel;
    }
    routine(r);
    if (source)
        source->unlock();
    destination->unlock();
    return true;
}

// Brings a 64-bit coordinate sum back to s32 by stopping at the range's ends, so a far-off
// position cannot wrap round to the other side.
s32 saturate(s64 value)
{
    return s32(std::clamp<s64>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

} // namespace

bool runBlit(EBlitOperation operation, IImage* destination, const core::rect<s32>* destinationClip,
             const core::vector2d<s32>* destinationPosition, IImage* source, const core::rect<s32>* sourceRect,
             u32 color)
{
    // The source has to be ruled out as null before the lookup, since a copy of any format would
    // also match ANY_FORMAT and reach a routine that reads from it.
    if (!destination || (needsSource(operation) && !source))
        return false;
    const Routine routine =
        findRoutine(operation, destination->getColorFormat(), source ? s32(source->getColorFormat()) : ANY_FORMAT);
    if (!routine)
        return false;

    // Without a source image the rectangle gives only a size: its corner is dropped and a negative
    // extent counts as 0. Without a rectangle as well, the area is empty and the blit returns
    // false.
    const core::rect<s32> sourceArea = source ? (sourceRect ? cutTo(*sourceRect, areaOf(*source)) : areaOf(*source))
                                              : (sourceRect ? core::rect<s32>(0, 0, std::max(sourceRect->getWidth(), 0),
                                                                              std::max(sourceRect->getHeight(), 0))
                                                            : core::rect<s32>());
    const core::rect<s32> clip = destinationClip ? cutTo(*destinationClip, areaOf(*destination)) : areaOf(*destination);
    const core::vector2d<s32> p = destinationPosition ? *destinationPosition : core::vector2d<s32>(0, 0);

    SBlitRequest r;
    // The overlap of the clip and the source placed at p. With p.X = -10, a source 64 wide and a
    // clip from 0 to 50, X runs from 0 to min(50, 54) = 50. The sums are 64-bit because a position
    // near the s32 limit plus a width would overflow.
    r.destinationRect = {std::max(clip.UpperLeftCorner.X, p.X), std::max(clip.UpperLeftCorner.Y, p.Y),
                         saturate(std::min<s64>(clip.LowerRightCorner.X, s64(p.X) + sourceArea.getWidth())),
                         saturate(std::min<s64>(clip.LowerRightCorner.Y, s64(p.Y) + sourceArea.getHeight()))};
    // An empty overlap counts as failure, and the test comes before any image is locked.
    if (r.destinationRect.UpperLeftCorner.X >= r.destinationRect.LowerRightCorner.X ||
        r.destinationRect.UpperLeftCorner.Y >= r.destinationRect.LowerRightCorner.Y)
        return false;
    // Whatever was cut off at the destination's left and top is skipped in the source too: in the
    // example above, the source starts at 0 + 0 + 10 = 10.
    const core::vector2d<s32> sourceOrigin(
        saturate(s64(sourceArea.UpperLeftCorner.X) + r.destinationRect.UpperLeftCorner.X - p.X),
        saturate(s64(sourceArea.UpperLeftCorner.Y) + r.destinationRect.UpperLeftCorner.Y - p.Y));
    // Giving it the destination's size makes the copy one to one, also where the clip cut the
    // right or bottom edge.
    r.sourceRect = core::rect<s32>(sourceOrigin, r.destinationRect.getSize());
    r.color = color;
    return execute(routine, r, destination, source);
}

bool blit(EBlitOperation operation, IImage* destination, const core::vector2d<s32>& position,
          const core::rect<s32>& extent, u32 color)
{
    // Only the two fills work without a source image. Of `extent` just the size counts, as the
    // area's corner comes from `position`.
    if (operation != EBO_FILL && operation != EBO_FILL_BLEND)
        return false;
    return runBlit(operation, destination, nullptr, &position, nullptr, &extent, color);
}

bool stretchBlit(EBlitOperation operation, IImage* destination, const core::rect<s32>& destinationRect,
                 const core::rect<s32>& sourceRect, IImage* source, u32 color, const core::rect<s32>* clip)
{
    if (!destination || !source || !needsSource(operation))
        return false;
    const Routine routine = findRoutine(operation, destination->getColorFormat(), source->getColorFormat());
    if (!routine)
        return false;
    // Unlike cutTo, this clamps each edge on its own, so an inverted source rectangle stays
    // inverted and fails the size test below.
    auto clampEdges = [](const core::rect<s32>& r, const core::rect<s32>& bounds)
    {
        return core::rect<s32>(std::clamp(r.UpperLeftCorner.X, 0, bounds.LowerRightCorner.X),
                               std::clamp(r.UpperLeftCorner.Y, 0, bounds.LowerRightCorner.Y),
                               std::clamp(r.LowerRightCorner.X, 0, bounds.LowerRightCorner.X),
                               std::clamp(r.LowerRightCorner.Y, 0, bounds.LowerRightCorner.Y));
    };
    SBlitRequest r;
    r.sourceRect = clampEdges(sourceRect, areaOf(*source));
    const core::rect<s32> bounds = clip ? cutTo(*clip, areaOf(*destination)) : areaOf(*destination);
    r.destinationRect = cutTo(destinationRect, bounds);
    if (r.sourceRect.getWidth() <= 0 || r.sourceRect.getHeight() <= 0 || r.destinationRect.getWidth() <= 0 ||
        r.destinationRect.getHeight() <= 0)
        return false;
    // The scale comes from the uncut destination, so clipping hides part of the picture without
    // squeezing it: 200 pixels over a source of 100 give 2.0 however much the clip leaves.
    r.xFactor = f32(destinationRect.getWidth()) / f32(r.sourceRect.getWidth());
    r.yFactor = f32(destinationRect.getHeight()) / f32(r.sourceRect.getHeight());
    // Written as a negation, the test also turns away a NaN, along with zero and negative factors.
    if (!(r.xFactor > 0.0f) || !(r.yFactor > 0.0f))
        return false;
    // The area's first pixel lies this far inside the uncut destination, and samples the source accordingly.
    const u32 xOffset = u32(s64(r.destinationRect.UpperLeftCorner.X) - destinationRect.UpperLeftCorner.X);
    const u32 yOffset = u32(s64(r.destinationRect.UpperLeftCorner.Y) - destinationRect.UpperLeftCorner.Y);
    r.stretch = r.xFactor != 1.0f || r.yFactor != 1.0f;
    if (r.stretch)
    {
        // The source rectangle stays whole here and the sampling adds the offset: with 20
        // destination pixels cut off at factor 2, the first visible column reads source column 10.
        r.xOffset = xOffset;
        r.yOffset = yOffset;
    }
    else
    {
        // Unstretched, source and uncut destination are as large: the cut moves the source's origin as far.
        if (xOffset >= u32(r.sourceRect.getWidth()) || yOffset >= u32(r.sourceRect.getHeight()))
            return false;
        // Moving the corner also shrinks the source rectangle, and the two limits below rely on
        // the reduced size, so this has to come first.
        r.sourceRect.UpperLeftCorner.X += s32(xOffset);
        r.sourceRect.UpperLeftCorner.Y += s32(yOffset);
        // The factor can round to 1.0 although the sizes differ: 16777217 over 16777216 does in
        // f32. The destination is therefore held to what the source still has.
        r.destinationRect.LowerRightCorner.X = std::min(r.destinationRect.LowerRightCorner.X,
                                                        r.destinationRect.UpperLeftCorner.X + r.sourceRect.getWidth());
        r.destinationRect.LowerRightCorner.Y = std::min(r.destinationRect.LowerRightCorner.Y,
                                                        r.destinationRect.UpperLeftCorner.Y + r.sourceRect.getHeight());
    }
    r.intersectAlpha = false;
    r.color = color;
    return execute(routine, r, destination, source);
}

void drawLine(IImage* destination, const core::vector2d<s32>& start, const core::vector2d<s32>& end, u32 color)
{
    if (!destination)
        return;
    const EColorFormat format = destination->getColorFormat();
    if (format != A1R5G5B5 && format != A8R8G8B8)
        return;
    // 64-bit coordinates let the clipping below multiply differences that would overflow in 32
    // bits.
    const s64 w = extent(destination->getDimension().Width), h = extent(destination->getDimension().Height);
    if (w == 0 || h == 0)
        return;

    // Cohen-Sutherland against (0, 0)-(w - 1, h - 1).
    s64 x0 = start.X, y0 = start.Y, x1 = end.X, y1 = end.Y;
    // One bit for each side the point lies beyond: 1 bottom, 2 top, 4 left, 8 right. Zero means
    // inside the image.
    auto code = [&](s64 x, s64 y)
    { return (y > h - 1 ? 1 : 0) | (y < 0 ? 2 : 0) | (x < 0 ? 4 : 0) | (x > w - 1 ? 8 : 0); };
    s32 code0 = code(x0, y0), code1 = code(x1, y1);
    while (code0 | code1)
    {
        // Both ends lie beyond the same side, so no part of the line can be visible.
        if (code0 & code1)
            return;
        const s32 outside = code0 ? code0 : code1;
        s64 x, y;
        if (outside & 1)
        {
            // Where the line meets the bottom row: from (0, 0) to (10, 20) with h = 11, x = 10 *
            // 10 / 20 = 5 at y = 10. The divisor is not zero, since the other end is not below the
            // image, or the test above would have returned. The other three sides follow the same
            // reasoning.
            x = x0 + (x1 - x0) * (h - 1 - y0) / (y1 - y0);
            y = h - 1;
        }
        else if (outside & 2)
        {
            x = x0 + (x0 - x1) * y0 / (y1 - y0);
            y = 0;
        }
        else if (outside & 8)
        {
            y = y0 + (y1 - y0) * (w - 1 - x0) / (x1 - x0);
            x = w - 1;
        }
        else
        {
            y = y0 + (y0 - y1) * x0 / (x1 - x0);
            x = 0;
        }
        // The end that was moved gets a new code, as it may still lie beyond a neighbouring side
        // and need another round.
        if (outside == code0)
        {
            x0 = x;
            y0 = y;
            code0 = code(x0, y0);
        }
        else
        {
            x1 = x;
            y1 = y;
            code1 = code(x1, y1);
        }
    }

    // Locked only after clipping, so the returns above have nothing to unlock, and plot needs no
    // bounds check.
    u8* pixels = static_cast<u8*>(destination->lock());
    if (!pixels)
        return;
    const u32 pitch = destination->getPitch(), weight = pixel::alphaWeight(color >> 24);
    const u32 color16 = pixel::A1R5G5B5::toWord(color), weight5 = weight >> 3;
    auto plot = [&](s64 x, s64 y)
    {
        u8* p = pixels + size_t(y) * pitch;
        if (format == A8R8G8B8)
        {
            p += size_t(x) * 4;
            pixel::storeNative32(p, pixel::blend32(pixel::loadNative32(p), color, color >> 24));
            return;
        }
        p += size_t(x) * 2;
        // A full weight stores the converted colour as it is, including its own alpha bit. Below
        // that the pixel is blended in 32nds, and the opaque bit is set only when the five-bit
        // weight is above 0.
        const u32 result =
            weight == 256 ? color16 : pixel::blend16(pixel::loadNative16(p), color16, weight5) | (weight5 ? 0x8000 : 0);
        pixel::storeNative16(p, u16(result));
    };

    // Bresenham along the major axis, both end pixels drawn.
    const s64 dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const s64 stepX = x1 < x0 ? -1 : 1, stepY = y1 < y0 ? -1 : 1;
    const bool alongX = dx >= dy;
    // The loop takes one step per pixel along the longer axis, so the line has no gaps. A line of
    // a single point has major 0 and still plots once.
    const s64 major = alongX ? dx : dy, minor = alongX ? dy : dx;
    s64 error = 0, x = x0, y = y0;
    for (s64 i = 0; i <= major; ++i)
    {
        plot(x, y);
        error += 2 * minor;
        if (alongX)
            x += stepX;
        else
            y += stepY;
        // The error is kept doubled to stay in integers. For dx = 5 and dy = 2 it reaches 8 after
        // the second pixel and 6 after the fourth, so y steps there, giving rows 0, 0, 1, 1, 2, 2.
        // As minor is at most major, one step per pixel is enough.
        if (error > major)
        {
            if (alongX)
                y += stepY;
            else
                x += stepX;
            error -= 2 * major;
        }
    }
    destination->unlock();
}

void makeOpaque(IImage* image)
{
    if (!image)
        return;
    const u32 alpha = image->getAlphaMask();
    const u32 bytesPerPixel = image->getBytesPerPixel();
    // Images without an alpha mask, and those whose pixels are neither 2 nor 4 bytes wide, are
    // left unchanged and never locked.
    if (alpha == 0 || (bytesPerPixel != 2 && bytesPerPixel != 4))
        return;
    auto* row = static_cast<u8*>(image->lock());
    if (row)
    {
        const core::dimension2d<u32> size = image->getDimension();
        for (u32 y = 0; y < size.Height; ++y, row += image->getPitch())
            for (u8* p = row; p < row + size_t(size.Width) * bytesPerPixel; p += bytesPerPixel)
            {
                // OR-ing in the mask raises alpha to its maximum and keeps the colour bits: with
                // the mask 0x8000, 0x7C00 becomes 0xFC00.
                if (bytesPerPixel == 2)
                    pixel::storeNative16(p, u16(pixel::loadNative16(p) | alpha));
                else
                    pixel::storeNative32(p, pixel::loadNative32(p) | alpha);
            }
    }
    image->unlock();
}

} // namespace kel::video
