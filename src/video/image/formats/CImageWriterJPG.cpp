/*
 * Converts an image row by row to RGB and lets libjpeg compress it into a buffered file writer.
 * The library calls the three destination functions: one sets up the block, one empties it when it
 * is full, one sends the rest at the end. Errors leave the library by a jump back into `compress`,
 * so the file buffer and the row vector are owned by `writeImage`, which also destroys the
 * compressor, unlocks the image and passes on a lack of memory.
 */
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/CodecErrors.h"
#include "video/image/formats/ImageFormats.h"

#include <new>
#include <vector>

namespace kel::video
{
namespace
{

constexpr size_t OUTPUT_BLOCK = 4096;

/// The destination manager: the library fills a block of 4096 bytes, which goes to the file's buffer whole.
struct SJpegDestination
{
    // Has to stay the first member: the callbacks cast the library's `dest` pointer back to the
    // whole record.
    jpeg_destination_mgr manager;
    io::WriteBuffer* out;
    JOCTET block[OUTPUT_BLOCK];
};

void initDestination(j_compress_ptr jpeg)
{
    auto* d = reinterpret_cast<SJpegDestination*>(jpeg->dest);
    d->manager.next_output_byte = d->block;
    d->manager.free_in_buffer = OUTPUT_BLOCK;
}

boolean emptyOutputBuffer(j_compress_ptr jpeg)
{
    auto* d = reinterpret_cast<SJpegDestination*>(jpeg->dest);
    // The whole block is written whatever `free_in_buffer` says, as libjpeg demands of this
    // callback. Lack of memory is reported through the library's error path, so that no C++
    // exception unwinds its C frames.
    if (ranOutOfMemory([&] { d->out->bytes(d->block, OUTPUT_BLOCK); }))
        jpegOutOfMemory(reinterpret_cast<j_common_ptr>(jpeg));
    if (!d->out->ok())
        ERREXIT(jpeg, JERR_FILE_WRITE);
    initDestination(jpeg);
    return TRUE;
}

void termDestination(j_compress_ptr jpeg)
{
    auto* d = reinterpret_cast<SJpegDestination*>(jpeg->dest);
    bool finished = false;
    if (ranOutOfMemory(
            [&]
            {
                // Only the used part of the last block is sent: with 4000 bytes free, 96 go out.
                d->out->bytes(d->block, OUTPUT_BLOCK - d->manager.free_in_buffer);
                finished = d->out->finish();
            }))
        jpegOutOfMemory(reinterpret_cast<j_common_ptr>(jpeg));
    if (!finished)
        ERREXIT(jpeg, JERR_FILE_WRITE);
}

/// The library's objects in plain records: an error jumps across the frames that use them.
struct SJpegEncode
{
    jpeg_compress_struct jpeg;
    SJpegErrorManager errors;
    SJpegDestination destination;
    // Stays false if `jpeg_create_compress` itself fails, and `writeImage` then does not destroy
    // the compressor.
    bool created;
};

/// Compresses the rows that `convert` makes of the image's rows; false after a library error.
bool compress(SJpegEncode& e, const u8* pixels, u32 pitch, const core::dimension2d<u32>& size,
              CColorConverter::RunConverter convert, u8* row, u32 quality)
{
    // Must precede the first library call, since an error jumps to here and makes `setjmp` return
    // nonzero.
    if (setjmp(e.errors.jump))
        return false;
    jpeg_create_compress(&e.jpeg);
    e.created = true;
    e.jpeg.image_width = size.Width;
    e.jpeg.image_height = size.Height;
    e.destination.manager.init_destination = initDestination;
    e.destination.manager.empty_output_buffer = emptyOutputBuffer;
    e.destination.manager.term_destination = termDestination;
    e.jpeg.dest = &e.destination.manager;
    e.jpeg.input_components = 3;
    e.jpeg.in_color_space = JCS_RGB;
    // The defaults depend on `in_color_space`, so that is set before; the quality comes after, or
    // the defaults would replace it.
    jpeg_set_defaults(&e.jpeg);
    // A quality of 0 becomes 75, and 250 becomes 100.
    jpeg_set_quality(&e.jpeg, int(quality ? std::min<u32>(quality, 100) : 75), TRUE);
    jpeg_start_compress(&e.jpeg, TRUE);
    while (e.jpeg.next_scanline < e.jpeg.image_height)
    {
        convert(pixels + size_t(e.jpeg.next_scanline) * pitch, s32(e.jpeg.image_width), row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&e.jpeg, rows, 1);
    }
    jpeg_finish_compress(&e.jpeg);
    return true;
}

/// Baseline JPEG files of the quality the parameter gives (75 for 0).
class CImageWriterJPG : public CImageWriterBase
{
public:
    CImageWriterJPG() : CImageWriterBase("jpg", "jpeg") {}

    bool writeImage(io::IWriteFile* file, IImage* image, u32 quality) const override
    {
        if (!file || !image)
            return false;
        const CColorConverter::RunConverter convert = CColorConverter::runConverter(image->getColorFormat(), R8G8B8);
        const core::dimension2d<u32>& size = image->getDimension();
        if (!convert || size.Width > JPEG_MAX_DIMENSION || size.Height > JPEG_MAX_DIMENSION)
            return false;
        const u8* pixels = static_cast<const u8*>(image->lock());
        if (!pixels)
            return false;

        io::WriteBuffer out(file, OUTPUT_BLOCK);
        std::vector<u8> row(size_t(size.Width) * 3);
        SJpegEncode e{};
        e.jpeg.err = installJpegErrors(e.errors, file->getFileName().chars());
        e.destination.out = &out;
        const bool ok = compress(e, pixels, image->getPitch(), size, convert, row.data(), quality);
        if (e.created)
            jpeg_destroy_compress(&e.jpeg);
        image->unlock();
        // Thrown only once the compressor is destroyed and the image unlocked, because the
        // exception would skip both steps.
        if (e.errors.outOfMemory)
            throw std::bad_alloc();
        return ok && out.finish();
    }
};

} // namespace

IImageWriter* createImageWriterJPG() { return new CImageWriterJPG(); }

} // namespace kel::video
