#include "kel/core/Logging.h"
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <vector>

namespace kel::video
{
namespace
{

struct SPCXHeader
{
    u8 manufacturer, encoding, bitsPerPixel;
    u16 xMin, yMin, xMax, yMax;
    std::span<const u8> palette; // 16 entries of red, green, blue
    u8 planes;
    u16 bytesPerLine;
};

SPCXHeader readHeader(core::ByteReader& in)
{
    SPCXHeader h;
    h.manufacturer = in.byte();
    in.skip(1); // version
    h.encoding = in.byte();
    h.bitsPerPixel = in.byte();
    h.xMin = in.u16le();
    h.yMin = in.u16le();
    h.xMax = in.u16le();
    h.yMax = in.u16le();
    in.skip(4); // resolutions
    h.palette = in.span(48);
    in.skip(1);
    h.planes = in.byte();
    h.bytesPerLine = in.u16le();
    in.skip(60); // palette type, screen size, filler
    return h;
}

/// Red, green, blue triples as opaque palette words.
void readColors(std::span<const u8> rgb, std::array<u32, 256>& palette)
{
    for (size_t i = 0; i < rgb.size() / 3 && i < palette.size(); ++i)
        palette[i] = 0xFF000000u | u32(rgb[3 * i]) << 16 | u32(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
}

/// Run-length data: a byte of 0xC0 or more counts (its low six bits) how often the next byte repeats; any
/// other byte stands for itself. False when the data ends first.
bool decodeRunLength(core::ByteReader& in, std::vector<u8>& out)
{
    size_t done = 0;
    while (done < out.size())
    {
        u8 value = in.byte();
        size_t count = 1;
        if ((value & 0xC0) == 0xC0)
        {
            count = value & 0x3F;
            value = in.byte();
        }
        if (!in.ok())
            return false;
        count = std::min(count, out.size() - done);
        std::memset(out.data() + done, value, count);
        done += count;
    }
    return true;
}

class CImageLoaderPCX : public CImageLoaderBase
{
public:
    CImageLoaderPCX() : CImageLoaderBase("pcx") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        u8 first;
        return file && file->read(&first, 1) == 1 && first == 0x0A;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        const SPCXHeader h = readHeader(in);
        if (!in.ok())
            return refuse(DATA_CUT_SHORT, name);
        if (h.manufacturer != 0x0A && h.encoding != 1)
            return nullptr;
        const u32 bits = h.bitsPerPixel, planes = h.planes;
        if (bits != 8 && bits != 4 && bits != 1)
        {
            Logging::log("Unsupported bits per pixel in PCX file.", name, LOG_WARNING);
            return nullptr;
        }
        const bool supported = (bits == 8 && (planes == 1 || planes == 3)) || (bits == 4 && planes == 1) ||
                               (bits == 1 && (planes == 1 || planes == 4));
        const s32 width = s32(h.xMax) - h.xMin + 1, height = s32(h.yMax) - h.yMin + 1;
        if (!supported || width <= 0 || height <= 0)
            return nullptr;
        // Each plane of a row is bytes-per-line long: at least the row's pixels.
        const size_t pixelBytes = (size_t(width) * bits + 7) / 8, lineBytes = h.bytesPerLine;
        if (lineBytes < pixelBytes)
            return refuse("Image is larger than its data can fill", name);

        std::array<u32, 256> palette{};
        if (bits == 8 && planes == 1)
        {
            // The 256 colours fill the last 768 bytes of the file.
            if (in.size() < 128 + 768)
                return refuse(DATA_CUT_SHORT, name);
            readColors(in.bytes().subspan(in.size() - 768), palette);
        }
        else if (bits == 4 || planes == 4)
            readColors(h.palette, palette);

        // A count byte and a value give at most 63 bytes.
        const u64 decodedSize = u64(planes) * lineBytes * u64(height);
        if (decodedSize > u64(in.remaining()) * 32)
            return refuse("Image is larger than its data can fill", name);
        RefPtr<CImage> image =
            allocateImage(bits == 8 && planes == 3 ? R8G8B8 : A1R5G5B5, u32(width), u32(height), name);
        if (!image)
            return nullptr;
        std::vector<u8> decoded(static_cast<size_t>(decodedSize));
        if (!decodeRunLength(in, decoded))
            return refuse(DATA_CUT_SHORT, name);

        // Decoded rows hold the planes one after the other, each bytes-per-line long.
        u8* out = static_cast<u8*>(image->lock());
        const size_t rowBytes = planes * lineBytes;
        const s32 pad = s32(lineBytes - pixelBytes);
        if (planes == 1 && bits == 8)
            CColorConverter::convert8BitTo16Bit(decoded.data(), out, width, height, palette.data(), pad);
        else if (planes == 1 && bits == 4)
            CColorConverter::convert4BitTo16Bit(decoded.data(), out, width, height, palette.data(), pad);
        else if (planes == 1)
            CColorConverter::convert1BitTo16Bit(decoded.data(), out, width, height, pad);
        else
            for (s32 y = 0; y < height; ++y)
            {
                const u8* row = decoded.data() + size_t(y) * rowBytes;
                for (s32 x = 0; x < width; ++x)
                {
                    u8* target = out + (size_t(y) * width + x) * image->getBytesPerPixel();
                    if (bits == 8) // red, green and blue planes
                        for (u32 p = 0; p < 3; ++p)
                            target[p] = row[p * lineBytes + x];
                    else // four bit planes form an index, plane 0 the lowest bit
                    {
                        u32 index = 0;
                        for (u32 p = 0; p < 4; ++p)
                            index |= (row[p * lineBytes + x / 8] >> (7 - x % 8) & 1) << p;
                        pixel::storeNative16(target, pixel::A1R5G5B5::toWord(palette[index]));
                    }
                }
            }
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderPCX() { return new CImageLoaderPCX(); }

} // namespace kel::video
