#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

namespace kel::video
{
namespace
{

/// Uncompressed true-colour TGA 2.0 files, rows top first.
class CImageWriterTGA : public CImageWriterBase
{
public:
    CImageWriterTGA() : CImageWriterBase("tga") {}

    bool writeImage(io::IWriteFile* file, IImage* image, u32) const override
    {
        if (!file || !image)
            return false;
        u8 depth, descriptor;
        CColorConverter::RunConverter convert;
        switch (image->getColorFormat())
        {
        case A1R5G5B5:
            depth = 16, descriptor = 0x21, convert = convertRun<pixel::A1R5G5B5, pixel::A1R5G5B5LittleEndian>;
            break;
        case R5G6B5:
            depth = 16, descriptor = 0x21, convert = convertRun<pixel::R5G6B5, pixel::A1R5G5B5LittleEndian>;
            break;
        case R8G8B8:
            depth = 24, descriptor = 0x20, convert = convertRun<pixel::R8G8B8, pixel::B8G8R8>;
            break;
        case A8R8G8B8:
            depth = 32, descriptor = 0x28, convert = convertRun<pixel::A8R8G8B8, pixel::B8G8R8A8>;
            break;
        default:
            return false;
        }
        // The header keeps each size in 16 bits.
        const core::dimension2d<u32>& size = image->getDimension();
        if (size.Width > 0xFFFF || size.Height > 0xFFFF)
            return false;

        io::WriteBuffer out(file);
        const u8 start[3] = {0, 0, 2}; // no identification, no colour map, uncompressed true colour
        out.bytes(start, 3);
        for (u32 i = 0; i < 9; ++i)
            out.byte(0); // colour map description, origin
        out.u16le(u16(size.Width));
        out.u16le(u16(size.Height));
        out.byte(depth);
        out.byte(descriptor);
        const bool rows = writeRows(out, *image, convert, size_t(size.Width) * depth / 8, false);
        out.u32le(0); // extension area
        out.u32le(0); // developer area
        out.bytes("TRUEVISION-XFILE.", 18);
        return out.finish() && rows;
    }
};

} // namespace

IImageWriter* createImageWriterTGA() { return new CImageWriterTGA(); }

} // namespace kel::video
