#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/CodecErrors.h"
#include "video/image/formats/ImageFormats.h"

#include "kel/core/math.h"

#include <algorithm>
#include <new>
#include <vector>

namespace kel::video
{
namespace
{

// The source manager over the file in memory. At its end the decoder gets an end-of-image marker, so a cut
// file ends the picture (the rest stays black) instead of reading on.
void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr jpeg)
{
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(jpeg, JWRN_JPEG_EOF);
    jpeg->src->next_input_byte = endOfImage;
    jpeg->src->bytes_in_buffer = 2;
    return TRUE;
}

void skipInputData(j_decompress_ptr jpeg, long count)
{
    jpeg_source_mgr* source = jpeg->src;
    if (count <= 0)
        return;
    if (size_t(count) > source->bytes_in_buffer)
    {
        source->next_input_byte += source->bytes_in_buffer;
        source->bytes_in_buffer = 0;
        fillInputBuffer(jpeg);
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

/// Everything the library touches, kept in plain records: an error jumps across the frames that use them.
struct SJpegDecode
{
    jpeg_decompress_struct jpeg;
    SJpegErrorManager errors;
    jpeg_source_mgr source;
    bool created;
};

/// Reads the header and sets the output up; false after a library error.
bool readHeader(SJpegDecode& d, const u8* data, size_t size)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.jpeg);
    d.created = true;
    d.source.next_input_byte = data;
    d.source.bytes_in_buffer = size;
    d.source.init_source = initSource;
    d.source.fill_input_buffer = fillInputBuffer;
    d.source.skip_input_data = skipInputData;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = termSource;
    d.jpeg.src = &d.source;
    jpeg_read_header(&d.jpeg, TRUE);
    const bool cmyk = d.jpeg.jpeg_color_space == JCS_CMYK || d.jpeg.jpeg_color_space == JCS_YCCK;
    d.jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    d.jpeg.out_color_components = cmyk ? 4 : 3;
    d.jpeg.do_fancy_upsampling = FALSE;
    d.jpeg.output_gamma = 2.2;
    return true;
}

/// Decodes every row into `pixels` (rows of `pitch` bytes, R8G8B8), several rows a call where the library
/// offers them. CMYK rows pass through `cmykRow` one at a time.
bool readRows(SJpegDecode& d, u8* pixels, size_t pitch, u8* cmykRow)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.jpeg);
    const u32 width = d.jpeg.output_width;
    while (d.jpeg.output_scanline < d.jpeg.output_height)
    {
        u8* row = pixels + size_t(d.jpeg.output_scanline) * pitch;
        if (!cmykRow)
        {
            JSAMPROW rows[16];
            const u32 count =
                std::min<u32>({u32(d.jpeg.rec_outbuf_height), 16u, d.jpeg.output_height - d.jpeg.output_scanline});
            for (u32 i = 0; i < count; ++i)
                rows[i] = row + i * pitch;
            if (jpeg_read_scanlines(&d.jpeg, rows, count) == 0)
                return false;
            continue;
        }
        if (jpeg_read_scanlines(&d.jpeg, &cmykRow, 1) != 1)
            return false;
        // Red, green and blue are the first three channels, each scaled by the fourth.
        for (u32 x = 0; x < width; ++x)
        {
            const u8* c = cmykRow + 4 * x;
            const f32 k = f32(c[3]) / 255.0f;
            for (u32 i = 0; i < 3; ++i)
                row[3 * x + i] = u8(core::saturatingCast<s32>(k * f32(c[i])));
        }
    }
    jpeg_finish_decompress(&d.jpeg);
    return true;
}

class CImageLoaderJPG : public CImageLoaderBase
{
public:
    CImageLoaderJPG() : CImageLoaderBase("jpg", "jpeg") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        u8 bytes[4];
        if (!file || !file->seek(6) || file->read(bytes, 4) != 4)
            return false;
        const u32 word = core::loadU32BE(bytes);
        return word == 0x4A464946 || word == 0x4649464A;
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        SJpegDecode d{};
        d.jpeg.err = installJpegErrors(d.errors, name.chars());
        RefPtr<CImage> image;
        std::vector<u8> cmykRow;
        // The size is checked before the library allocates its working memory for it.
        bool ok = readHeader(d, in.bytes().data(), in.size());
        if (ok)
        {
            // Each 8 x 8 block of the component sampled most finely takes at least one bit of coded data; a
            // generous multiple of that bounds what a file of this size can fill.
            const u64 fillable = u64(in.size()) * 4096;
            // Our memory may run out while the library holds its own, which goes first then.
            try
            {
                image = allocateImage(R8G8B8, d.jpeg.image_width, d.jpeg.image_height, name, fillable);
                if (d.jpeg.out_color_components == 4)
                    cmykRow.resize(size_t(d.jpeg.image_width) * 4);
            }
            catch (...)
            {
                jpeg_destroy_decompress(&d.jpeg);
                throw;
            }
            ok = image && readRows(d, static_cast<u8*>(image->lock()), image->getPitch(),
                                   cmykRow.empty() ? nullptr : cmykRow.data());
        }
        if (d.created)
            jpeg_destroy_decompress(&d.jpeg);
        if (d.errors.outOfMemory)
            throw std::bad_alloc();
        if (!ok)
            return nullptr;
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderJPG() { return new CImageLoaderJPG(); }

} // namespace kel::video
