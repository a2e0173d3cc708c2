/*
 * Writes an image as an uncompressed bitmap: it picks a row converter for the colour format, works
 * out the sizes, then sends a 54-byte header and the converted rows through a buffered writer.
 * Unsupported formats and sizes are turned away before the writer is created.
 */
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

namespace kel::video
{
namespace
{

/// 24-bit bitmaps, rows bottom first as blue, green, red, each padded to four bytes.
class CImageWriterBMP : public CImageWriterBase
{
public:
    CImageWriterBMP() : CImageWriterBase("bmp") {}

    bool writeImage(io::IWriteFile* file, IImage* image, u32) const override
    {
        if (!file || !image)
            return false;
        const CColorConverter::RunConverter convert =
            image->getColorFormat() == A1R5G5B5   ? CColorConverter::convertA1R5G5B5ToB8G8R8
            : image->getColorFormat() == R5G6B5   ? CColorConverter::convertR5G6B5ToB8G8R8
            : image->getColorFormat() == R8G8B8   ? convertRun<pixel::R8G8B8, pixel::B8G8R8>
            : image->getColorFormat() == A8R8G8B8 ? CColorConverter::convertA8R8G8B8ToB8G8R8
                                                  : nullptr;
        if (!convert)
            return false;
        const core::dimension2d<u32>& size = image->getDimension();
        // Adding 3 and clearing the low two bits rounds up to a multiple of four: a width of 5
        // needs 15 bytes and gets 16.
        const u64 rowSize = (u64(size.Width) * 3 + 3) & ~u64(3), dataSize = rowSize * size.Height;
        // 54 is the 14-byte file header plus the 40-byte info header; the total has to fit the
        // 32-bit file size field.
        if (size.Width > 0x7FFFFFFF || size.Height > 0x7FFFFFFF || 54 + dataSize > 0xFFFFFFFFu)
            return false;

        io::WriteBuffer out(file);
        out.bytes("BM", 2);
        out.u32le(u32(54 + dataSize));
        out.u32le(0);
        out.u32le(54);
        out.u32le(40);
        out.u32le(size.Width);
        out.u32le(size.Height);
        out.u16le(1);
        out.u16le(24);
        out.u32le(0);
        out.u32le(u32(dataSize));
        for (u32 i = 0; i < 4; ++i)
            out.u32le(0); // resolutions, colours used, important colours
        const bool rows = writeRows(out, *image, convert, size_t(rowSize), true);
        // `finish` stands first so that it is called even when writing the rows failed.
        return out.finish() && rows;
    }
};

} // namespace

IImageWriter* createImageWriterBMP() { return new CImageWriterBMP(); }

} // namespace kel::video
