/*
 * Converts a whole image to 8-bit RGB or RGBA samples in memory, then has libpng write them to a
 * buffered file writer through a callback. The samples, row pointers and buffer belong to
 * `writeImage`, while `encode` holds just the library calls, because a libpng error jumps back
 * into `encode` and skips the frames between. Afterwards `writeImage` destroys the library's
 * structures, whether or not encoding worked, and only then reports lack of memory or finishes the
 * file.
 */
#include "kel/core/Logging.h"
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/CodecErrors.h"
#include "video/image/formats/ImageFormats.h"

#include <new>
#include <vector>

namespace kel::video
{
namespace
{

void writeData(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<io::WriteBuffer*>(png_get_io_ptr(png));
    // Lack of memory is carried out as a library error, so that no C++ exception passes through
    // libpng's C frames; `writeImage` turns it back into an exception later.
    if (ranOutOfMemory([&] { out->bytes(data, length); }))
        pngOutOfMemory(png);
    if (!out->ok())
        png_error(png, "Write Error");
}

// Nothing is done here, as `writeImage` finishes the buffer itself after encoding.
void flushData(png_structp) {}

/// The library's structures in a plain record: an error jumps across the frames that use it.
struct SPngEncode
{
    png_structp png;
    png_infop info;
    SPngErrors errors;
};

bool encode(SPngEncode& e, io::WriteBuffer* out, const core::dimension2d<u32>& size, int colorType, png_bytepp rows)
{
    // Must come before the library calls below: an error in them returns to this point with a
    // nonzero value.
    if (setjmp(png_jmpbuf(e.png)))
        return false;
    png_set_write_fn(e.png, out, writeData, flushData);
    png_set_IHDR(e.png, e.info, size.Width, size.Height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only pointers are handed over, so the rows have to live until `png_write_png` returns.
    png_set_rows(e.png, e.info, rows);
    png_write_png(e.png, e.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

/// 8-bit RGBA files of images with alpha, RGB files of the others.
class CImageWriterPNG : public CImageWriterBase
{
public:
    CImageWriterPNG() : CImageWriterBase("png") {}

    bool writeImage(io::IWriteFile* file, IImage* image, u32) const override
    {
        if (!file || !image)
            return false;
        const EColorFormat format = image->getColorFormat();
        // Sets both the bytes per pixel and the colour type given to libpng, so it has to agree
        // with the converter chosen below.
        const bool alpha = format == A1R5G5B5 || format == A8R8G8B8;
        // Samples reach the file as red, green, blue and, with alpha, alpha.
        const CColorConverter::RunConverter convert =
            format == A1R5G5B5   ? convertRun<pixel::A1R5G5B5, pixel::R8G8B8A8, true>
            : format == A8R8G8B8 ? convertRun<pixel::A8R8G8B8, pixel::R8G8B8A8>
            : format == R5G6B5   ? CColorConverter::convertR5G6B5ToR8G8B8
            : format == R8G8B8   ? CColorConverter::convertR8G8B8ToR8G8B8
                                 : nullptr;
        if (!convert)
            return false;
        const core::dimension2d<u32> size = image->getDimension();
        const io::path& name = file->getFileName();

        // Our memory is taken before the library's, so that running out of it leaves nothing of the library's.
        const size_t rowBytes = size_t(size.Width) * (alpha ? 4 : 3);
        std::vector<u8> samples(rowBytes * size.Height);
        std::vector<png_bytep> rows(size.Height);
        const u8* pixels = static_cast<const u8*>(image->lock());
        for (u32 y = 0; y < size.Height; ++y)
        {
            // The row pointer is set even when the image gave no pixels; `encode` is then not
            // reached, because `pixels` is tested first.
            rows[y] = samples.data() + y * rowBytes;
            if (pixels)
                convert(pixels + size_t(y) * image->getPitch(), s32(size.Width), rows[y]);
        }
        image->unlock();
        io::WriteBuffer out(file);

        SPngEncode e{};
        e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e.errors, pngError, pngWarning);
        if (!e.png)
        {
            Logging::log("PNGWriter: Internal PNG create write struct failure\n", name, LOG_ERROR);
            return false;
        }
        e.info = png_create_info_struct(e.png);
        if (!e.info)
        {
            Logging::log("PNGWriter: Internal PNG create info struct failure\n", name, LOG_ERROR);
            // Without an info structure only the write structure needs freeing.
            png_destroy_write_struct(&e.png, nullptr);
            return false;
        }

        bool ok = pixels && encode(e, &out, size, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, rows.data());
        png_destroy_write_struct(&e.png, &e.info);
        if (e.errors.outOfMemory)
            throw std::bad_alloc();
        if (ok && !out.finish())
        {
            Logging::log("PNG fatal error", "Write Error", LOG_ERROR);
            ok = false;
        }
        return ok;
    }
};

} // namespace

IImageWriter* createImageWriterPNG() { return new CImageWriterPNG(); }

} // namespace kel::video
