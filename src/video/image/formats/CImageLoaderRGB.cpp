/*
 * Recognises SGI pictures by their magic number and decodes them into an image. After a big-endian
 * header comes one stored row for each channel of each picture row, either plain or run-length
 * packed; for packed files two tables tell where each stored row lies and how long it is. Decoding
 * gathers the channel rows of one picture row in a buffer, then interleaves them into the locked
 * image.
 */
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <algorithm>
#include <vector>

namespace kel::video
{
namespace
{

constexpr u16 SGI_MAGIC = 474;
constexpr size_t SGI_HEADER = 512;

struct SRGBHeader
{
    u16 magic;
    u8 storage, bytesPerChannel;
    u16 width, height, channels;
    u32 colorMap;
};

// Reads the fields in file order, 108 bytes in all, and checks nothing itself, so the caller must
// test `in.ok()` before using a field.
SRGBHeader readHeader(core::ByteReader& in)
{
    SRGBHeader h;
    h.magic = in.u16be();
    h.storage = in.byte();
    h.bytesPerChannel = in.byte();
    in.skip(2); // dimension
    h.width = in.u16be();
    h.height = in.u16be();
    h.channels = in.u16be();
    in.skip(92); // minimum, maximum, reserved, name
    h.colorMap = in.u32be();
    return h;
}

/// A run-length row, zeroed first: a control byte's low 7 bits count; 0 ends the row, with the high bit set that many
/// literal bytes follow, else one byte to repeat. Output past the row's width is dropped.
void unpackRow(std::span<const u8> packed, std::span<u8> row)
{
    // The bytes 83 01 02 03 02 09 00 (hexadecimal) give 1, 2, 3, 9, 9: three literals, then the
    // value 9 twice, then the end.
    size_t in = 0, out = 0;
    std::fill(row.begin(), row.end(), u8(0));
    while (in < packed.size())
    {
        const u32 control = packed[in++], count = control & 0x7F;
        if (count == 0)
            break;
        if (control & 0x80)
        {
            // Input is used up even once the row is full, so that the next control byte is read
            // from the right place.
            for (u32 i = 0; i < count && in < packed.size(); ++i, ++in)
                if (out < row.size())
                    row[out++] = packed[in];
        }
        else if (in < packed.size())
        {
            const u8 value = packed[in++];
            for (u32 i = 0; i < count && out < row.size(); ++i)
                row[out++] = value;
        }
    }
}

class CImageLoaderRGB : public CImageLoaderBase
{
public:
    CImageLoaderRGB() : CImageLoaderBase("rgb", "rgba", "sgi", "int", "inta", "bw") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        u8 header[108];
        return file && file->read(header, 108) == 108 && core::loadU16BE(header) == SGI_MAGIC;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        const SRGBHeader h = readHeader(in);
        if (!in.ok() || h.magic != SGI_MAGIC)
            return nullptr;
        if (h.bytesPerChannel != 1)
            return refuse("Only one byte per pixel RGB files are supported", name);
        if (h.colorMap != 0)
            return refuse("Dithered, Screen and Colormap RGB files are not supported", name);
        const bool packed = h.storage == 1;
        // The cast comes first because two 16-bit fields multiply as int, which 65535 * 65535
        // overflows.
        const size_t rowCount = size_t(h.height) * h.channels;
        // `min` keeps the length from wrapping below zero: data shorter than 512 bytes gives an
        // empty reader.
        core::ByteReader tables = in.at(SGI_HEADER, in.size() - std::min(SGI_HEADER, in.size()));
        std::vector<u32> starts, lengths;
        if (packed)
        {
            if (!tables.holds(rowCount, 8))
                return refuse("Failed to read RLE table in RGB file", name);
            starts.resize(rowCount);
            lengths.resize(rowCount);
            // The starts of all rows are stored before the lengths, four bytes each, hence the
            // eight bytes a row asked for above.
            for (u32& start : starts)
                start = tables.u32be();
            for (u32& length : lengths)
                length = tables.u32be();
        }
        // This has to precede the division by `channels` below, since a header may hold zero.
        if (h.channels != 1 && h.channels != 3 && h.channels != 4)
            return refuse("Unsupported pixel format in RGB file", name);

        const u32 width = h.width, height = h.height, channels = h.channels;
        // A control byte and a value give at most 127 bytes of a row.
        const u64 fillable = packed ? u64(in.size()) * 63 + width : u64(tables.remaining()) / channels;
        const EColorFormat format = channels == 3 ? R8G8B8 : channels == 4 ? A8R8G8B8 : A1R5G5B5;
        RefPtr<CImage> image = allocateImage(format, width, height, name, fillable);
        if (!image)
            return nullptr;
        u8* pixels = static_cast<u8*>(image->lock());
        // Holds one picture row, channel after channel, and is reused for each `y`. With 4 pixels
        // in 3 channels, red starts at 0, green at 4 and blue at 8.
        std::vector<u8> rows(size_t(width) * channels);
        // Rows are stored bottom first, each channel of the picture after the other.
        for (u32 y = 0; y < height; ++y)
        {
            for (u32 z = 0; z < channels; ++z)
            {
                const std::span<u8> row(rows.data() + size_t(z) * width, width);
                // With a height of 10, row 2 of the third channel is number 2 + 2 * 10 = 22.
                const size_t index = y + size_t(z) * height;
                const core::ByteReader source =
                    packed ? in.at(starts[index], lengths[index]) : in.at(SGI_HEADER + index * width, width);
                if (!source.ok())
                {
                    image->unlock();
                    return refuse(DATA_CUT_SHORT, name);
                }
                if (packed)
                    unpackRow(source.bytes(), row);
                else
                    std::copy(source.bytes().begin(), source.bytes().end(), row.begin());
            }
            u8* target = pixels + size_t(height - 1 - y) * image->getPitch();
            // Channel values 0x11, 0x22, 0x33 and 0x44 make the word 0x44112233, the fourth being
            // alpha. A single channel is copied to all three colours by the factor 0x010101, so
            // 0x80 gives 0x808080, with full alpha.
            const u8* r = rows.data();
            for (u32 x = 0; x < width; ++x, target += image->getBytesPerPixel())
                if (channels == 3)
                {
                    target[0] = r[x];
                    target[1] = r[width + x];
                    target[2] = r[2 * width + x];
                }
                else if (channels == 4)
                    pixel::storeNative32(target, u32(r[3 * width + x]) << 24 | u32(r[x]) << 16 |
                                                     u32(r[width + x]) << 8 | r[2 * width + x]);
                else
                    pixel::storeNative16(target, pixel::A1R5G5B5::toWord(0xFF000000u | r[x] * 0x010101u));
        }
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderRGB() { return new CImageLoaderRGB(); }

} // namespace kel::video
