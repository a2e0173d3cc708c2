#include "core/LoadBoundary.h"
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/CodecErrors.h"
#include "video/image/formats/ImageFormats.h"

#include <bit>
#include <new>
#include <vector>

namespace kel::video
{
namespace
{

void readData(png_structp png, png_bytep data, png_size_t length)
{
    auto* in = static_cast<core::ByteReader*>(png_get_io_ptr(png));
    if (!in->read(data, length))
        png_error(png, "Read Error");
}

/// The library's structures and what `readHeader` learns, in one plain record: an error jumps across the frames
/// that use it.
struct SPngDecode
{
    png_structp png;
    png_infop info;
    png_uint_32 width, height;
    int bitDepth, colorType, interlace;
    /// The size of the picture's filtered rows, which its compressed data must be able to hold.
    u64 filteredBytes;
    /// The largest block the library may have: what the file and the library's rows can fill.
    size_t allocationLimit;
    bool alpha;
    SPngErrors errors;
};

/// The library's allocator, which refuses blocks the file cannot fill (a chunk that claims more bytes than
/// there are), so that such a chunk ends in an error instead of a large allocation. The blocks come from the
/// engine's allocation operators; a block that finds no memory is noted, so that the load says so.
png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    auto* d = static_cast<SPngDecode*>(png_get_mem_ptr(png));
    if (size > d->allocationLimit)
        return nullptr;
    void* block = ::operator new(size, std::nothrow);
    d->errors.outOfMemory = d->errors.outOfMemory || !block;
    return block;
}

void release(png_structp, png_voidp block) { ::operator delete(block); }

/// The fewest bytes of filtered rows a picture of this header decodes to.
u64 rawBytes(png_uint_32 width, png_uint_32 height, int bitDepth, int colorType)
{
    const u32 samples = colorType == PNG_COLOR_TYPE_RGB          ? 3
                        : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                        : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
    return u64(height) * (1 + (u64(width) * samples * u32(bitDepth) + 7) / 8);
}

/// Reads the header and sets the transformations that make every picture 8-bit RGB or RGBA in the order of
/// the native A8R8G8B8 word; false after a library error.
bool readHeader(SPngDecode& d, core::ByteReader* in)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, in, readData);
    png_set_sig_bytes(d.png, 8);
    png_read_info(d.png, d.info);
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &d.bitDepth, &d.colorType, &d.interlace, nullptr, nullptr);
    d.filteredBytes = rawBytes(d.width, d.height, d.bitDepth, d.colorType);
    // The library's rows hold at most 8 bytes a pixel.
    d.allocationLimit += size_t(d.width) * 16;
    const bool grey = d.colorType == PNG_COLOR_TYPE_GRAY || d.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (d.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (d.bitDepth < 8)
    {
        if (grey)
            png_set_expand_gray_1_2_4_to_8(d.png);
        else
            png_set_packing(d.png);
    }
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d.png);
    if (d.bitDepth == 16)
        png_set_strip_16(d.png);
    if (grey)
        png_set_gray_to_rgb(d.png);
    // A file's own gamma counts unless it is marked sRGB; without either it is taken as sRGB.
    int intent;
    double fileGamma;
    const bool ownGamma = !png_get_sRGB(d.png, d.info, &intent) && png_get_gAMA(d.png, d.info, &fileGamma);
    png_set_gamma(d.png, 2.2, ownGamma ? fileGamma : 0.45455);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &d.bitDepth, &d.colorType, nullptr, nullptr, nullptr);
    d.alpha = d.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (d.alpha)
    {
        if constexpr (std::endian::native == std::endian::little)
            png_set_bgr(d.png);
        else
            png_set_swap_alpha(d.png);
    }
    return true;
}

bool readPixels(SPngDecode& d, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_image(d.png, rows);
    png_read_end(d.png, nullptr);
    return true;
}

class CImageLoaderPNG : public CImageLoaderBase
{
public:
    CImageLoaderPNG() : CImageLoaderBase("png") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        png_byte signature[8];
        return file && file->read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        png_byte signature[8];
        if (!in.read(signature, 8))
            return refuse("LOAD PNG: can't read file\n", name);
        if (png_sig_cmp(signature, 0, 8))
            return refuse("LOAD PNG: not really a png\n", name);

        SPngDecode d{};
        d.allocationLimit = in.size() + (1u << 20);
        d.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &d.errors, pngError, pngWarning, &d, allocate, release);
        if (!d.png && d.errors.outOfMemory)
            throw std::bad_alloc();
        if (!d.png)
            return refuse("LOAD PNG: Internal PNG create read struct failure\n", name);
        d.info = png_create_info_struct(d.png);
        if (!d.info)
        {
            png_destroy_read_struct(&d.png, nullptr, nullptr);
            if (d.errors.outOfMemory)
                throw std::bad_alloc();
            return refuse("LOAD PNG: Internal PNG create info struct failure\n", name);
        }
        // The library's memory goes also when ours runs out before the end.
        const core::UndoOnUnwind freeLibrary([&] { png_destroy_read_struct(&d.png, &d.info, nullptr); });

        RefPtr<CImage> image;
        std::vector<png_bytep> rows;
        bool ok = readHeader(d, &in);
        if (ok)
        {
            // Deflate turns a byte of data into at most 1032 bytes.
            const bool fillable = d.filteredBytes <= u64(in.size()) * 1032 + 1032;
            image = allocateImage(d.alpha ? A8R8G8B8 : R8G8B8, d.width, d.height, name,
                                  fillable ? std::numeric_limits<u64>::max() : 0);
            ok = image != nullptr;
        }
        if (ok)
        {
            u8* pixels = static_cast<u8*>(image->lock());
            rows.resize(d.height);
            for (png_uint_32 y = 0; y < d.height; ++y)
                rows[y] = pixels + size_t(y) * image->getPitch();
            ok = readPixels(d, rows.data());
            image->unlock();
        }
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        if (d.errors.outOfMemory)
            throw std::bad_alloc();
        if (!ok)
            return nullptr;
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderPNG() { return new CImageLoaderPNG(); }

} // namespace kel::video
