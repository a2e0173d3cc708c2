/*
 * Writes an image as text: a short header, then the red, green and blue values of each pixel as
 * decimal numbers, gathered in a string for one picture row at a time and sent to a buffered
 * writer.
 */
#include "kel/core/format.h"
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <string>

namespace kel::video
{
namespace
{

// Appends exactly three characters: 7 becomes 007 and 255 stays 255. The value must be below 1000,
// or the first character is no digit.
void appendSample(std::string& text, u32 value)
{
    text.push_back(c8('0' + value / 100));
    text.push_back(c8('0' + value / 10 % 10));
    text.push_back(c8('0' + value % 10));
}

/// Plain pixel maps: three zero-filled decimal samples a pixel, five pixels a line.
class CImageWriterPPM : public CImageWriterBase
{
public:
    CImageWriterPPM() : CImageWriterBase("ppm") {}

    bool writeImage(io::IWriteFile* file, IImage* image, u32) const override
    {
        if (!file || !image)
            return false;
        const u32 width = image->getDimension().Width, height = image->getDimension().Height;
        io::WriteBuffer out(file);
        out.text("P3\n");
        out.text(core::format("%d %d\n", width, height).view());
        out.text("255\n");
        std::string row;
        // Counts across rows, so line breaks ignore the picture's width: with 3 pixels a row, the
        // first break follows the second pixel of the second row.
        u64 n = 0;
        for (u32 y = 0; y < height; ++y)
        {
            row.clear();
            for (u32 x = 0; x < width; ++x, ++n)
            {
                const SColor c = image->getPixel(x, y);
                appendSample(row, c.getRed());
                row.push_back(' ');
                appendSample(row, c.getGreen());
                row.push_back(' ');
                appendSample(row, c.getBlue());
                row.append(n % 5 == 4 ? "\n" : "  ");
            }
            out.text(row);
        }
        return out.finish();
    }
};

} // namespace

IImageWriter* createImageWriterPPM() { return new CImageWriterPPM(); }

} // namespace kel::video
