/*
 * Recognises TGA files by the signature at their end and decodes palette, true-colour and grey
 * pictures into an image. Decoding goes through the file in order: header, identification bytes,
 * palette, then pixels, which are read plain or from run-length packets. Each step leaves the
 * reader at the start of the next, so the order matters. The pixels then pass through a converter
 * chosen by their depth, which also turns the rows over where that is still to be done.
 */
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <memory>
#include <new>

namespace kel::video
{
namespace
{

// Compared with the last 18 bytes of the footer, the dot and the closing zero included; the eight
// footer bytes before them are not examined.
constexpr u8 TGA_SIGNATURE[18] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                  'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};

struct STGAHeader
{
    u8 idLength, colorMapType, imageType;
    u16 firstEntryIndex, colorMapLength;
    u8 colorMapEntrySize;
    u16 width, height;
    u8 pixelDepth, imageDescriptor;
};

STGAHeader readHeader(core::ByteReader& in)
{
    STGAHeader h;
    h.idLength = in.byte();
    h.colorMapType = in.byte();
    h.imageType = in.byte();
    h.firstEntryIndex = in.u16le();
    h.colorMapLength = in.u16le();
    h.colorMapEntrySize = in.byte();
    in.skip(4); // origin
    h.width = in.u16le();
    h.height = in.u16le();
    h.pixelDepth = in.byte();
    h.imageDescriptor = in.byte();
    return h;
}

/// The colour map as 0xAARRGGBB words at their pixel indices (from `FirstEntryIndex` on); 15-bit entries are
/// stored as 16-bit ones. Entries of other sizes leave the palette black.
bool readPalette(core::ByteReader& in, const STGAHeader& h, std::array<u32, 256>& palette)
{
    const u32 entryBits = h.colorMapEntrySize == 15 ? 16 : h.colorMapEntrySize;
    // The whole map is taken from the reader even when its entry size has no converter below,
    // because the pixels start right after it.
    const std::span<const u8> map = in.span(size_t(h.colorMapLength) * (entryBits / 8));
    if (!in.ok())
        return false;
    const CColorConverter::RunConverter convert = entryBits == 16
                                                      ? convertRun<pixel::A1R5G5B5LittleEndian, pixel::A8R8G8B8, true>
                                                  : entryBits == 24 ? CColorConverter::convertB8G8R8ToA8R8G8B8
                                                  : entryBits == 32 ? CColorConverter::convertB8G8R8A8ToA8R8G8B8
                                                                    : nullptr;
    if (!convert)
        return true;
    const u32 first = h.firstEntryIndex;
    // The palette has no index above 255: a map of 20 entries from index 250 on keeps 6, and one
    // starting at 256 or later keeps none. Testing `first` before subtracting prevents an unsigned
    // wrap.
    const u32 count = first < 256 ? std::min<u32>(h.colorMapLength, 256 - first) : 0;
    for (u32 i = 0; i < count; ++i)
        convert(map.data() + i * (entryBits / 8), 1, &palette[first + i]);
    return true;
}

/// Run-length packets: a header byte below 128 is followed by that many plus one pixels, one of 128 or more by
/// one pixel repeated (header - 127) times. Pixels go row by row into `out`, the first row last when `flip`;
/// a packet past the end of the picture is cut.
template <u32 BytesPerPixel>
bool decodeRunLength(core::ByteReader& in, u8* out, u32 width, u32 height, bool flip)
{
    // An empty picture has to leave here: with a width of 0 the test `++x == width` would not find
    // the row's end, and with a height of 0 a flipped first row would be computed from a wrapped
    // `height - 1`.
    if (width == 0 || height == 0)
        return true;
    const size_t rowBytes = size_t(width) * BytesPerPixel;
    auto rowStart = [&](u32 row) { return out + size_t(flip ? height - 1 - row : row) * rowBytes; };
    // `x` and `y` outlive a packet, so one packet may run over a row's end into the next row.
    u32 x = 0, y = 0;
    u8* row = rowStart(0);
    while (y < height)
    {
        const u32 header = in.byte();
        // Header 2 announces 3 separate pixels, header 130 one pixel used 3 times; both kinds
        // reach 128 at most.
        const u32 count = header < 128 ? header + 1 : header - 127;
        const u8* source = in.span(header < 128 ? count * BytesPerPixel : BytesPerPixel).data();
        if (!in.ok())
            return false;
        for (u32 i = 0; i < count && y < height; ++i)
        {
            std::memcpy(row + size_t(x) * BytesPerPixel, source, BytesPerPixel);
            if (header < 128)
                source += BytesPerPixel;
            if (++x == width)
            {
                x = 0;
                // After the last row no further start is computed, as it would lie outside the
                // picture.
                if (++y < height)
                    row = rowStart(y);
            }
        }
    }
    return true;
}

// Turns the pixel size into a template argument, so that each pixel copy has a constant length.
// The default serves 4 bytes; `decode` passes no size outside 1 to 4.
bool decodeRunLength(core::ByteReader& in, u8* out, u32 width, u32 height, u32 bytesPerPixel, bool flip)
{
    switch (bytesPerPixel)
    {
    case 1:
        return decodeRunLength<1>(in, out, width, height, flip);
    case 2:
        return decodeRunLength<2>(in, out, width, height, flip);
    case 3:
        return decodeRunLength<3>(in, out, width, height, flip);
    default:
        return decodeRunLength<4>(in, out, width, height, flip);
    }
}

class CImageLoaderTGA : public CImageLoaderBase
{
public:
    CImageLoaderTGA() : CImageLoaderBase("tga") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        // The size test comes before the subtraction, which needs at least 26 bytes to give a
        // valid offset.
        if (!file || file->getSize() < 26 || !file->seek(file->getSize() - 26))
            return false;
        u8 footer[26] = {};
        return file->read(footer, 26) == 26 && std::memcmp(footer + 8, TGA_SIGNATURE, 18) == 0;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        const STGAHeader h = readHeader(in);
        in.skip(h.idLength);
        std::array<u32, 256> palette{};
        if (!in.ok() || (h.colorMapType && !readPalette(in, h, palette)))
            return refuse(DATA_CUT_SHORT, name);

        const bool compressed = h.imageType == 10;
        if (h.imageType != 1 && h.imageType != 2 && h.imageType != 3 && !compressed)
            return refuse("Unsupported TGA file type", name);
        const bool grey = h.imageType == 3;
        if ((h.pixelDepth != 8 && h.pixelDepth != 16 && h.pixelDepth != 24 && h.pixelDepth != 32) ||
            (grey && h.pixelDepth == 16))
            return refuse("Unsupported TGA format", name);

        const u32 bytesPerPixel = h.pixelDepth / 8;
        // An example of the limit below: 40 bytes left at 3 bytes a pixel allow (40 / 4 + 1) * 128
        // = 1408 pixels, so a compressed picture of 64 by 32, 2048 pixels, is refused before its
        // image is allocated.
        const size_t pixelCount = size_t(h.width) * h.height;
        // A packet of one header byte and one pixel gives at most 128 pixels.
        if (compressed && pixelCount > (in.remaining() / (1 + bytesPerPixel) + 1) * 128)
            return refuse("Image is larger than its data can fill", name);
        const EColorFormat format = h.pixelDepth == 8    ? (grey ? R8G8B8 : A1R5G5B5)
                                    : h.pixelDepth == 16 ? A1R5G5B5
                                    : h.pixelDepth == 24 ? R8G8B8
                                                         : A8R8G8B8;
        RefPtr<CImage> image = allocateImage(format, h.width, h.height, name);
        if (!image)
            return nullptr;
        u8* out = static_cast<u8*>(image->lock());

        // Pixels of 16 bits and more are unpacked straight into the image, in its row order, and converted there;
        // palette indices and grey bytes change size and go through a buffer.
        bool flip = !(h.imageDescriptor & 0x20);
        // `pixels` will point into the image, into `indices` or into the file's data. `indices` is
        // declared out here so that it lives until the conversion has read it.
        const u8* pixels;
        std::unique_ptr<u8[]> indices;
        if (compressed && bytesPerPixel > 1)
        {
            if (!decodeRunLength(in, out, h.width, h.height, bytesPerPixel, flip))
                return refuse(DATA_CUT_SHORT, name);
            pixels = out;
            // The rows were already put in order while unpacking, and turning them again would
            // undo that. The converter below now reads and writes the same memory.
            flip = false;
        }
        else if (compressed)
        {
            indices.reset(new (std::nothrow) u8[pixelCount]);
            // The stored row order is kept here, since the converter below does the flipping.
            if (!indices || !decodeRunLength(in, indices.get(), h.width, h.height, 1, false))
                return refuse(DATA_CUT_SHORT, name);
            pixels = indices.get();
        }
        else
        {
            pixels = in.span(pixelCount * bytesPerPixel).data();
            if (!in.ok())
                return refuse(DATA_CUT_SHORT, name);
        }

        switch (h.pixelDepth)
        {
        case 8:
            if (grey)
                CColorConverter::convert8BitTo24Bit(pixels, out, h.width, h.height, nullptr, 0, flip);
            else
                CColorConverter::convert8BitTo16Bit(pixels, out, h.width, h.height, palette.data(), 0, flip);
            break;
        case 16:
            CColorConverter::convert16BitTo16Bit(pixels, out, h.width, h.height, 0, flip);
            break;
        case 24:
            CColorConverter::convert24BitTo24Bit(pixels, out, h.width, h.height, 0, flip, true);
            break;
        default:
            CColorConverter::convert32BitTo32Bit(pixels, out, h.width, h.height, 0, flip);
        }
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderTGA() { return new CImageLoaderTGA(); }

} // namespace kel::video
