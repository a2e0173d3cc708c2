#include "video/image/formats/CPaletteTextureLoader.h"
#include "video/image/formats/ImageFormats.h"

namespace kel::video
{
namespace
{

/// The mip-texture lumps of WAD3 archives: a 40-byte header naming the size and where the full-size level
/// starts, and a palette of 256 red, green, blue triples 770 bytes before the end. A name holding '{' marks
/// index 255 as transparent.
class CImageLoaderWAL2 : public CPaletteTextureLoader
{
public:
    CImageLoaderWAL2() : CPaletteTextureLoader("wal2") {}

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        in.skip(16); // name
        const u32 width = in.u32le(), height = in.u32le(), offset = in.u32le();
        if (!in.ok() || in.size() < 40 + 770)
            return refuse(DATA_CUT_SHORT, name);
        const std::span<const u8> colors = in.bytes().subspan(in.size() - 770, 768);
        u32 palette[256];
        for (u32 i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | u32(colors[3 * i]) << 16 | u32(colors[3 * i + 1]) << 8 | colors[3 * i + 2];
        const core::ByteReader indices = from(in, offset);
        if (name.view().find('{') != std::string_view::npos)
        {
            palette[255] &= 0x00FFFFFF;
            return paletteImage(indices, width, height, palette, name);
        }

        // Without transparency the colours go to an R8G8B8 image, through a palette of 4-byte entries.
        if (!indices.holds(u64(width) * height))
            return refuse(DATA_CUT_SHORT, name);
        RefPtr<CImage> image = allocateImage(R8G8B8, width, height, name);
        if (!image)
            return nullptr;
        u8 entries[256 * 4] = {};
        for (u32 i = 0; i < 256; ++i)
            std::memcpy(entries + 4 * i, colors.data() + 3 * i, 3);
        CColorConverter::convert8BitTo24Bit(indices.bytes().data(), image->lock(), s32(width), s32(height), entries);
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderWAL2() { return new CImageLoaderWAL2(); }

} // namespace kel::video
