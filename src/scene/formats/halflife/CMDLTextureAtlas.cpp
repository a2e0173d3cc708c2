/*
 * Lays out a model's textures in rows inside one power-of-two image and, when pixels were given,
 * paints them there with filled borders. Sources are collected first; `create` then sorts them,
 * chooses places, checks the size, and only after that copies pixels and appends the merged image
 * as one more entry. Lookups scan that same list, by texture number or for the merged entry.
 */
#include "scene/formats/halflife/CMDLTextureAtlas.h"

#include "kel/core/array.h"
#include "video/image/CImage.h"

#include <algorithm>
#include <bit>

namespace kel::scene
{
namespace
{

constexpr const c8* MergedName = "_merged_";
constexpr u32 NoTexture = 0xFFFFFFFFu;
// How many times the padded textures' pixels the merged image may hold at most.
constexpr u64 MaxWaste = 256;

// The smallest power of two at or above `value`, from 1.
u64 powerOfTwoAtLeast(u64 value) { return std::bit_ceil(std::max<u64>(value, 1)); }

// `n` must be at least 1, because std::clamp needs a low bound that is not above the high one.
s32 clampTo(s64 i, u32 n) { return s32(std::clamp<s64>(i, 0, s64(n) - 1)); }

} // namespace

void CMDLTextureAtlas::addSource(const core::stringc& name, u32 width, u32 height, u32 texture,
                                 RefPtr<video::IImage> image)
{
    SMDLAtlasEntry entry;
    entry.Name = name;
    entry.Width = width;
    entry.Height = height;
    entry.Texture = texture;
    entry.Image = std::move(image);
    Entries.push_back(std::move(entry));
    Sorted = false;
}

bool CMDLTextureAtlas::create(u32 border, EMDLAtlasEdge edgeMode)
{
    if (!Sorted && Entries.size() > 1)
        core::heapsort(Entries.data(), u32(Entries.size()),
                       [](const SMDLAtlasEntry& a, const SMDLAtlasEntry& b) { return a.Height > b.Height; });
    Sorted = true;

    // A border of 4 gives 1 ring on each side, and a width of 64 then takes 68 pixels: size plus
    // border, rounded up to even. Twice the rings is less than any nonzero border, so the rings of
    // neighbours do not overlap.
    const u32 rings = border > 0 ? (border - 1) / 2 : 0;
    auto padded = [border](u32 size) { return (u64(size) + border + 1) & ~u64(1); };
    u64 paddedWidths = rings, paddedArea = 0;
    for (const SMDLAtlasEntry& entry : Entries)
    {
        paddedWidths += padded(entry.Width);
        paddedArea += padded(entry.Width) * padded(entry.Height);
    }
    // With border 2, three 128 × 64 images pad to 130 × 66. Their widths sum to 390, so the limit
    // is 256 and each gets its own row, at y 0, 66 and 132. The used 130 × 198 pixels round up to
    // 256 × 256.
    const u64 limit = paddedWidths <= 512 ? 256 : 512;

    // Rows of images, left to right; an image that does not fit the row's limit starts the next row.
    struct Place
    {
        u64 x, y;
    };
    std::vector<Place> places(Entries.size());
    u64 x = rings, y = rings, rowHeight = 0, widest = rings;
    video::EColorFormat format = video::R8G8B8;
    bool withImages = false;
    for (size_t i = 0; i < Entries.size(); ++i)
    {
        const SMDLAtlasEntry& entry = Entries[i];
        if (entry.Image && entry.Image->getColorFormat() == video::A8R8G8B8)
            format = video::A8R8G8B8;
        withImages = withImages || entry.Image;
        const u64 w = padded(entry.Width), h = padded(entry.Height);
        rowHeight = std::max(rowHeight, h);
        if (x + w < limit)
        {
            places[i] = {x, y};
            x += w;
        }
        else
        {
            y += rowHeight;
            widest = std::max(widest, x);
            places[i] = {rings, y};
            x = rings + w;
            rowHeight = h;
        }
    }
    const u64 width = powerOfTwoAtLeast(std::max(widest, x)), height = powerOfTwoAtLeast(y + rowHeight);
    // Rows waste room, but a few pixels of texture must not make a merged image that memory cannot hold (a
    // wide texture and a tall one make a square of their lengths).
    if (width > video::CImage::MaxPixels || height > video::CImage::MaxPixels / width ||
        width * height > MaxWaste * paddedArea + 4096)
        return false;
    // Places reach the entries only after the size check, so a refused atlas leaves their old X
    // and Y alone.
    for (size_t i = 0; i < Entries.size(); ++i)
    {
        Entries[i].X = s32(places[i].x);
        Entries[i].Y = s32(places[i].y);
    }

    RefPtr<video::IImage> merged;
    if (withImages)
    {
        merged = adopt<video::IImage>(new video::CImage(format, core::dimension2d<u32>(u32(width), u32(height))));
        merged->fill(video::SColor(0));
        for (const SMDLAtlasEntry& entry : Entries)
            if (entry.Image)
            {
                entry.Image->copyTo(merged.get(), {entry.X, entry.Y});
                drawBorder(entry, *merged, rings, edgeMode);
            }
    }
    // The new entry holds the reference that keeps `MergedImage` valid. Appending it after the
    // copy loop keeps the merged image from being copied into itself. `addSource` clears `Sorted`,
    // hence the assignment that follows.
    addSource(MergedName, u32(width), u32(height), NoTexture, merged);
    Sorted = true;
    MergedImage = merged.get();
    return true;
}

// Ring 0 touches the image and higher rings lie further out. In wrap mode every ring repeats the
// same opposite edge row or column, not pixels from deeper inside.
void CMDLTextureAtlas::drawBorder(const SMDLAtlasEntry& entry, video::IImage& merged, u32 rings,
                                  EMDLAtlasEdge edgeMode) const
{
    const video::IImage& image = *entry.Image;
    const s64 w = entry.Width, h = entry.Height, X = entry.X, Y = entry.Y;
    const bool wrap = edgeMode == MDL_ATLAS_EDGE_WRAP;
    auto put = [&merged](s64 x, s64 y, video::SColor colour)
    {
        if (x >= 0 && y >= 0)
            merged.setPixel(u32(x), u32(y), colour, false);
    };
    for (s64 k = 0; k < rings; ++k)
    {
        for (s64 i = -k; i <= w + k; ++i)
        {
            const u32 column = u32(clampTo(i, u32(w)));
            const video::SColor top = image.getPixel(column, 0), bottom = image.getPixel(column, u32(h - 1));
            put(X + i, Y - 1 - k, wrap ? bottom : top);
            put(X + i, Y + h + k, wrap ? top : bottom);
        }
        // The sides reach one row above the image even for k = 0 (rows -1 to h), so this pass
        // fills the left corners and overwrites the right ones.
        for (s64 i = -1 - k; i <= h + k; ++i)
        {
            const u32 row = u32(clampTo(i, u32(h)));
            const video::SColor left = image.getPixel(0, row), right = image.getPixel(u32(w - 1), row);
            put(X - 1 - k, Y + i, wrap ? right : left);
            put(X + w + k, Y + i, wrap ? left : right);
        }
    }
}

core::vector2df CMDLTextureAtlas::getScale() const
{
    // Both tests are needed, as a source texture may itself be named "_merged_".
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry)
        if (entry->Name == MergedName && entry->Texture == NoTexture)
            return {1.0f / f32(entry->Width), 1.0f / f32(entry->Height)};
    return {1.0f, 1.0f};
}

std::optional<core::vector2di> CMDLTextureAtlas::getPosition(u32 texture) const
{
    for (const SMDLAtlasEntry& entry : Entries)
        if (entry.Texture == texture)
            return core::vector2di(entry.X, entry.Y);
    return std::nullopt;
}

void CMDLTextureAtlas::releaseImages()
{
    for (SMDLAtlasEntry& entry : Entries)
        entry.Image = nullptr;
    // This pointer holds no reference, so it must be cleared together with the entry's.
    MergedImage = nullptr;
}

void CMDLTextureAtlas::clear()
{
    Entries.clear();
    Sorted = false;
    MergedImage = nullptr;
}

} // namespace kel::scene
