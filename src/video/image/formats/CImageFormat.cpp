/*
 * Gives image readers and writers their common steps: fetching a file's bytes for `decode`,
 * creating a size-checked image and sending converted rows to a buffer. A reader's failures are
 * logged and end as null, while writeRows reports with a bool.
 */
#include "video/image/formats/CImageFormat.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"

#include <vector>

namespace kel::video
{

IImage* CImageLoaderBase::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    if (readFromStart_ && !file->seek(0))
        return refuse(DATA_CUT_SHORT, file->getFileName());
    // The span may point into `storage`, so `storage` must outlive the decode call.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return refuse("Could not read image file", file->getFileName());
    // release() passes the reference on to the caller, who must drop it.
    return decode(core::ByteReader(*bytes), file->getFileName()).release();
}

// Returning nullptr_t lets one `return refuse(...)` serve raw pointers and RefPtr alike.
std::nullptr_t refuse(const c8* reason, const io::path& name)
{
    Logging::log(reason, name, LOG_ERROR);
    return nullptr;
}

RefPtr<CImage> allocateImage(EColorFormat format, u64 width, u64 height, const io::path& name, u64 fillablePixels)
{
    // Compared without forming the product, which a hostile header could make overflow.
    if (width > CImage::MaxPixels || height > CImage::MaxPixels || (height != 0 && width > CImage::MaxPixels / height))
        return refuse("Image is too large", name);
    // The product can't overflow here, as the test above holds it to 2^28.
    if (width * height > fillablePixels)
        return refuse("Image is larger than its data can fill", name);
    auto image = makeRef<CImage>(format, core::dimension2d<u32>(u32(width), u32(height)));
    // The constructor reports failure only by an empty size, hence this comparison.
    if (image->getDimension() != core::dimension2d<u32>(u32(width), u32(height)))
        return refuse("Not enough memory for image", name);
    return image;
}

bool writeRows(io::WriteBuffer& out, IImage& image, CColorConverter::RunConverter convert, size_t rowBytes,
               bool bottomUp)
{
    const u8* pixels = static_cast<const u8*>(image.lock());
    if (!pixels || !convert)
    {
        image.unlock();
        return false;
    }
    const u32 height = image.getDimension().Height, pitch = image.getPitch();
    // `rowBytes` must hold a full row of converted pixels; bytes beyond them stay zero from here
    // on.
    std::vector<u8> row(rowBytes, 0);
    // A failed write ends the loop but still returns true; the failure shows in `out.ok()`.
    for (u32 i = 0; i < height && out.ok(); ++i)
    {
        const u32 y = bottomUp ? height - 1 - i : i;
        convert(pixels + size_t(y) * pitch, s32(image.getDimension().Width), row.data());
        out.bytes(row.data(), row.size());
    }
    image.unlock();
    return true;
}

} // namespace kel::video
