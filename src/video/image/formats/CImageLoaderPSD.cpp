#include "kel/core/Logging.h"
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <algorithm>
#include <vector>

namespace kel::video
{
namespace
{

/// Where a channel goes in the pixel word: red, green, blue, then alpha from channel 3 of a four-channel file
/// or from channel 4; -1 for channels not placed.
s32 getShiftFromChannel(u32 channel, u32 channels)
{
    switch (channel)
    {
    case 0:
        return 16;
    case 1:
        return 8;
    case 2:
        return 0;
    case 3:
        return channels == 4 ? 24 : -1;
    case 4:
        return 24;
    default:
        return -1;
    }
}

/// Puts a plane of one byte per pixel into its channel of the pixel words.
void placePlane(const u8* plane, u32* pixels, size_t count, s32 shift)
{
    const u32 keep = ~(0xFFu << shift);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & keep) | u32(plane[i]) << shift;
}

/// PackBits: the row starts zeroed; a header n of 0 to 127 copies the next n + 1 bytes, 129 to 255 repeats the next
/// byte 257 - n times, 128 does nothing. Reads only `packed` and writes at most `row.size()` bytes.
void unpackRow(std::span<const u8> packed, std::span<u8> row)
{
    size_t in = 0, out = 0;
    std::fill(row.begin(), row.end(), u8(0));
    while (in < packed.size() && out < row.size())
    {
        const u32 n = packed[in++];
        if (n < 128)
        {
            const size_t count = std::min<size_t>({n + 1u, packed.size() - in, row.size() - out});
            std::memcpy(row.data() + out, packed.data() + in, count);
            in += n + 1;
            out += count;
        }
        else if (n > 128)
        {
            if (in >= packed.size())
                break;
            const size_t count = std::min<size_t>(257 - n, row.size() - out);
            std::memset(row.data() + out, packed[in++], count);
            out += count;
        }
    }
}

class CImageLoaderPSD : public CImageLoaderBase
{
public:
    CImageLoaderPSD() : CImageLoaderBase("psd") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        u8 signature[4];
        return file && file->read(signature, 4) == 4 && std::memcmp(signature, "8BPS", 4) == 0;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        const std::span<const u8> signature = in.span(4);
        const u16 version = in.u16be();
        in.skip(6);
        const u32 channels = in.u16be(), height = in.u32be(), width = in.u32be();
        const u16 depth = in.u16be(), mode = in.u16be();
        if (!in.ok() || std::memcmp(signature.data(), "8BPS", 4) != 0)
            return nullptr;
        if (version != 1)
            return refuse("Unsupported PSD file version", name);
        if (mode != 3 || depth != 8)
            return refuse("Unsupported PSD color mode or depth.", name);
        for (const c8* failure :
             {"Error seeking file pos to image resources.", "Error seeking file pos to layer and mask.",
              "Error seeking file pos to image data section."})
            if (!in.skip(in.u32be()))
                return refuse(failure, name);
        const u16 compression = in.u16be();
        if (!in.ok())
            return refuse(DATA_CUT_SHORT, name);
        if (compression > 1)
            return refuse("Unsupported psd compression mode.", name);

        const u64 pixelCount = u64(width) * height;
        // Only channels 0 to 4 can be placed; raw planes are read that far.
        const u32 planes = std::min<u32>(channels, 5);
        std::vector<u16> rowSizes;
        if (compression == 0)
        {
            if (!in.holds(pixelCount, planes))
                return refuse("Error reading color channel", name);
        }
        else
        {
            if (!in.holds(u64(channels) * height, 2))
                return refuse("Error reading rle rows", name);
            rowSizes.resize(size_t(channels) * height);
            u64 total = 0;
            for (u16& size : rowSizes)
                total += size = in.u16be();
            if (!in.holds(total))
                return refuse("Error reading rle rows", name);
        }
        // A PackBits pair writes at most 128 bytes; a file without channels fills nothing.
        const u64 fillable = channels == 0 ? 0 : compression == 0 ? pixelCount : u64(in.remaining()) * 64;
        RefPtr<CImage> image = allocateImage(A8R8G8B8, width, height, name, fillable);
        if (!image)
            return nullptr;
        u32* pixels = static_cast<u32*>(image->lock());
        image->fill(SColor(0xFF000000));

        std::vector<u8> plane(compression == 0 ? 0 : size_t(pixelCount));
        for (u32 channel = 0; channel < (compression == 0 ? planes : channels); ++channel)
        {
            const u8* source;
            if (compression == 0)
                source = in.span(size_t(pixelCount)).data();
            else
            {
                for (u32 y = 0; y < height; ++y)
                    unpackRow(in.span(rowSizes[size_t(channel) * height + y]),
                              std::span<u8>(plane.data() + size_t(y) * width, width));
                source = plane.data();
            }
            const s32 shift = getShiftFromChannel(channel, channels);
            if (shift >= 0)
                placePlane(source, pixels, size_t(pixelCount), shift);
        }
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderPSD() { return new CImageLoaderPSD(); }

} // namespace kel::video
