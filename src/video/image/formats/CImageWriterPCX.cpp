#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <vector>

namespace kel::video
{
namespace
{

/// Run-length coding of one row's bytes: runs of up to 63 equal bytes as 0xC0 + length and the byte; a single
/// byte below 0xC0 stands for itself.
void encodeRow(const std::vector<u8>& row, std::vector<u8>& out)
{
    out.clear();
    u32 count = 0;
    u8 value = 0;
    auto flush = [&]
    {
        if (count > 1 || value >= 0xC0)
            out.push_back(u8(0xC0 + count));
        out.push_back(value);
    };
    for (const u8 c : row)
    {
        if (count == 0)
            count = 1, value = c;
        else if (c == value && count < 63)
            ++count;
        else
        {
            flush();
            count = 1, value = c;
        }
    }
    flush();
}

/// 24-bit PCX files: three 8-bit planes a row, red, green, blue, each padded to an even length.
class CImageWriterPCX : public CImageWriterBase
{
public:
    CImageWriterPCX() : CImageWriterBase("pcx") {}

    bool writeImage(io::IWriteFile* file, IImage* image, u32) const override
    {
        if (!file || !image)
            return false;
        const u32 width = image->getDimension().Width, height = image->getDimension().Height;
        const u32 lineBytes = width + (width & 1);
        // The header keeps the largest coordinates and the line length in 16 bits.
        if (lineBytes > 0xFFFF || height > 0x10000)
            return false;

        io::WriteBuffer out(file);
        const u8 start[4] = {10, 5, 1, 8}; // manufacturer, version, run-length encoding, bits per plane
        out.bytes(start, 4);
        out.u16le(0);
        out.u16le(0);
        out.u16le(u16(width - 1));
        out.u16le(u16(height - 1));
        out.u16le(300);
        out.u16le(300);
        for (u32 i = 0; i < 49; ++i)
            out.byte(0); // 16-colour palette, reserved
        out.byte(3);
        out.u16le(u16(lineBytes));
        out.u16le(1);
        out.u16le(800);
        out.u16le(600);
        for (u32 i = 0; i < 54; ++i)
            out.byte(0);

        // Runs go on across the planes of a row.
        std::vector<u8> row(size_t(lineBytes) * 3, 0), encoded;
        for (u32 y = 0; y < height; ++y)
        {
            for (u32 x = 0; x < width; ++x)
            {
                const SColor c = image->getPixel(x, y);
                row[x] = u8(c.getRed());
                row[lineBytes + x] = u8(c.getGreen());
                row[2 * lineBytes + x] = u8(c.getBlue());
            }
            encodeRow(row, encoded);
            out.bytes(encoded.data(), encoded.size());
        }
        return out.finish();
    }
};

} // namespace

IImageWriter* createImageWriterPCX() { return new CImageWriterPCX(); }

} // namespace kel::video
