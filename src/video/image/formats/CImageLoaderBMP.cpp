#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <vector>

namespace kel::video
{
namespace
{

struct SBMPHeader
{
    u16 signature;
    u32 dataOffset, headerSize;
    s32 width, height;
    u16 bitsPerPixel;
    u32 compression, dataSize;
};

SBMPHeader readHeader(core::ByteReader& in)
{
    SBMPHeader h;
    h.signature = in.u16le();
    in.skip(8); // file size, reserved
    h.dataOffset = in.u32le();
    h.headerSize = in.u32le();
    h.width = in.s32le();
    h.height = in.s32le();
    in.skip(2); // planes
    h.bitsPerPixel = in.u16le();
    h.compression = in.u32le();
    h.dataSize = in.u32le();
    in.skip(16); // resolutions, colours used, important colours
    return h;
}

/// The output of the run-length decoders: `rows` rows of `rowBytes` bytes (pixels and pad), zero where the
/// codes leave pixels out.
struct SRunOutput
{
    std::vector<u8> bytes;
    size_t rowBytes;
    size_t rows;
};

// RLE8 works on bytes, RLE4 on nibbles (high first). Codes: (n > 0, v) a run of n pixels; 0 0 the end of a
// line; 0 1 the end of the bitmap; 0 2 dx dy a move of dx pixels right and dy rows down; 0 n (n >= 3) n literal
// pixels padded to a 16-bit boundary. A line's pixels may run on past its end into the next row (some
// encoders code the pad too); its end code still moves to the row after the one the line began on. Decoding
// ends with the data or the output; pixels past the output are dropped.
template <u32 PixelsPerByte>
void decodeRunLength(core::ByteReader in, SRunOutput& out)
{
    const u64 pixelsPerRow = u64(out.rowBytes) * PixelsPerByte, total = pixelsPerRow * out.rows;
    u64 row = 0, column = 0;
    auto position = [&] { return row * pixelsPerRow + column; };
    auto put = [&](u32 value)
    {
        if (const u64 at = position(); at < total)
        {
            u8& byte = out.bytes[size_t(at / PixelsPerByte)];
            if constexpr (PixelsPerByte == 1)
                byte = u8(value);
            else
                byte = at & 1 ? u8((byte & 0xF0) | (value & 0x0F)) : u8((byte & 0x0F) | value << 4);
        }
        ++column;
    };
    auto pixelOf = [](u32 byte, u32 i) { return PixelsPerByte == 1 ? byte : (i & 1 ? byte & 0x0F : byte >> 4); };

    while (!in.atEnd() && position() < total)
    {
        const u32 count = in.byte(), value = in.byte();
        if (!in.ok())
            break;
        if (count > 0)
        {
            for (u32 i = 0; i < count && position() < total; ++i)
                put(pixelOf(value, i));
        }
        else if (value == 0)
        {
            ++row;
            column = 0;
        }
        else if (value == 1)
            break;
        else if (value == 2)
        {
            column += in.byte();
            row += in.byte();
        }
        else
        {
            const size_t bytes = (value + PixelsPerByte - 1) / PixelsPerByte;
            const std::span<const u8> literal = in.span(bytes);
            if (!in.ok())
                break;
            for (u32 i = 0; i < value; ++i)
                put(pixelOf(literal[i / PixelsPerByte], i));
            if (bytes & 1)
                in.skip(1);
        }
    }
}

class CImageLoaderBMP : public CImageLoaderBase
{
public:
    CImageLoaderBMP() : CImageLoaderBase("bmp") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        u8 bytes[2];
        return file && file->read(bytes, 2) == 2 && core::loadU16LE(bytes) == 0x4D42;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        const SBMPHeader h = readHeader(in);
        if (!in.ok() || h.signature != 0x4D42)
            return nullptr;
        if (h.compression > 2)
            return refuse("Compression mode not supported.", name);
        const u32 bits = h.bitsPerPixel;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return nullptr;
        // Run-length data holds 8-bit (RLE8) or 4-bit (RLE4) indices only.
        if ((h.compression == 1 && bits != 8) || (h.compression == 2 && bits != 4))
            return refuse("Compression mode not supported.", name);
        if (h.width < 0 || h.height == std::numeric_limits<s32>::min())
            return refuse("Image is too large", name);
        const bool topDown = h.height < 0;
        const u32 width = u32(h.width), height = u32(topDown ? -h.height : h.height);

        // The palette lies between the headers (14 bytes of file header, then the information header) and the
        // pixel data; each entry is blue, green, red and a byte of no use.
        std::array<u32, 256> palette{};
        const u64 paletteStart = 14 + u64(h.headerSize);
        if (h.dataOffset > paletteStart)
        {
            core::ByteReader entries =
                in.at(size_t(paletteStart), size_t(std::min<u64>(h.dataOffset - paletteStart, 1024)));
            for (u32 i = 0; i < 256 && entries.holds(1, 4); ++i)
                palette[i] = entries.u32le();
        }

        if (h.dataOffset > in.size())
            return refuse(DATA_CUT_SHORT, name);
        const size_t available = in.size() - h.dataOffset;
        const size_t rowBytes = (size_t(bits) * width + 7) / 8;
        const size_t pad = (4 - rowBytes % 4) % 4;
        core::ByteReader data = in.at(h.dataOffset, available);

        SRunOutput decoded;
        const u8* pixels;
        if (h.compression != 0)
        {
            // A run of two bytes writes at most 255 pixels.
            const size_t dataSize = h.dataSize == 0 ? available : std::min<size_t>(h.dataSize, available);
            if (u64(width) * height > u64(dataSize) * 128 + 255)
                return refuse("Image is larger than its data can fill", name);
            decoded.rowBytes = rowBytes + pad;
            decoded.rows = height;
            decoded.bytes.assign(decoded.rowBytes * decoded.rows, 0);
            if (h.compression == 1)
                decodeRunLength<1>(data.at(0, dataSize), decoded);
            else
                decodeRunLength<2>(data.at(0, dataSize), decoded);
            pixels = decoded.bytes.data();
        }
        else
        {
            // The last row may lack its pad bytes.
            if (height > 0 && !data.holds(u64(rowBytes + pad) * (height - 1) + rowBytes))
                return refuse(DATA_CUT_SHORT, name);
            pixels = data.bytes().data();
        }

        const EColorFormat format = bits == 24 ? R8G8B8 : bits == 32 ? A8R8G8B8 : A1R5G5B5;
        RefPtr<CImage> image = allocateImage(format, width, height, name);
        if (!image)
            return nullptr;
        void* out = image->lock();
        const s32 w = s32(width), rows = s32(height), linepad = s32(pad);
        switch (bits)
        {
        case 1:
            CColorConverter::convert1BitTo16Bit(pixels, out, w, rows, linepad, !topDown);
            break;
        case 4:
            CColorConverter::convert4BitTo16Bit(pixels, out, w, rows, palette.data(), linepad, !topDown);
            break;
        case 8:
            CColorConverter::convert8BitTo16Bit(pixels, out, w, rows, palette.data(), linepad, !topDown);
            break;
        case 16:
            CColorConverter::convert16BitTo16Bit(pixels, out, w, rows, linepad / 2, !topDown);
            break;
        case 24:
            CColorConverter::convert24BitTo24Bit(pixels, out, w, rows, linepad, !topDown, true);
            break;
        default:
            CColorConverter::convert32BitTo32Bit(pixels, out, w, rows, 0, !topDown);
        }
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderBMP() { return new CImageLoaderBMP(); }

} // namespace kel::video
