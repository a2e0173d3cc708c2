#pragma once

#include "video/image/formats/CImageFormat.h"

namespace kel::video
{

/// The base of the game texture readers: headerless to the content test, so chosen by extension only, and read
/// from the file's start. Their pictures are rows of palette indices from the top.
class CPaletteTextureLoader : public CImageLoaderBase
{
public:
    bool isLoadableFile(io::IReadFile*) const override { return false; }

protected:
    template <class... Names>
    explicit CPaletteTextureLoader(Names... names) : CImageLoaderBase(names...)
    {
        readFromStart_ = true;
    }

    /// An A8R8G8B8 image of `width` x `height` indices through a palette of 0xAARRGGBB words; null when the
    /// data holds fewer indices.
    static RefPtr<IImage> paletteImage(const core::ByteReader& indices, u32 width, u32 height, const u32* palette,
                                       const io::path& name)
    {
        if (!indices.holds(u64(width) * height))
            return refuse(DATA_CUT_SHORT, name);
        RefPtr<CImage> image = allocateImage(A8R8G8B8, width, height, name);
        if (!image)
            return nullptr;
        CColorConverter::convert8BitTo32Bit(indices.bytes().data(), image->lock(), s32(width), s32(height), palette);
        image->unlock();
        return image;
    }

    /// The indices from `offset` of the file on.
    static core::ByteReader from(const core::ByteReader& file, u32 offset)
    {
        return file.at(offset, file.size() - std::min<size_t>(offset, file.size()));
    }
};

} // namespace kel::video
