#pragma once

#include "io/WriteBuffer.h"
#include "kel/core/ByteReader.h"
#include "kel/core/RefPtr.h"
#include "kel/io/matchFileExtension.h"
#include "kel/video/IImageLoader.h"
#include "kel/video/IImageWriter.h"
#include "video/image/CColorConverter.h"
#include "video/image/CImage.h"

#include <array>
#include <limits>
#include <string_view>

namespace kel::video
{

/// The base of every image reader and writer: the list of extensions its name test accepts.
template <class Interface>
class CImageFormat : public Interface
{
protected:
    template <class... Names>
    explicit CImageFormat(Names... names) : extensions_{std::string_view(names)...},
                                            count_(sizeof...(Names))
    {
        static_assert(sizeof...(Names) <= 6);
    }

    /// The shared extension test, asked with up to three extensions at a time (a name that ends in '.' passes
    /// where fewer are given).
    bool hasExtension(const io::path& name) const
    {
        for (size_t i = 0; i < count_; i += 3)
            if (io::matchFileExtension(name, extensions_[i], extensions_[i + 1], extensions_[i + 2]))
                return true;
        return false;
    }

private:
    std::array<std::string_view, 6> extensions_;
    size_t count_;
};

/// A reader that decodes the file from memory: `loadImage` reads the rest of the file once (or takes a memory
/// file's bytes as they are) and hands it to `decode`.
class CImageLoaderBase : public CImageFormat<IImageLoader>
{
public:
    bool isLoadableExtension(const io::path& fileName) const override { return hasExtension(fileName); }
    IImage* loadImage(io::IReadFile* file) const override;

protected:
    using CImageFormat::CImageFormat;

    /// Decodes the file's bytes (from the position the file had); `name` is for messages. Null on failure, with
    /// the reason logged.
    virtual RefPtr<IImage> decode(core::ByteReader data, const io::path& name) const = 0;

    /// Readers of headerless formats start from the file's beginning, wherever it stands.
    bool readFromStart_ = false;
};

class CImageWriterBase : public CImageFormat<IImageWriter>
{
public:
    bool isWritableExtension(const io::path& fileName) const override { return hasExtension(fileName); }

protected:
    using CImageFormat::CImageFormat;
};

/// Logs a reader's refusal at error level with the file name as hint.
std::nullptr_t refuse(const c8* reason, const io::path& name);

/// The message for data that ends before what its header promises.
inline constexpr const c8* DATA_CUT_SHORT = "Image data is cut short";

/// A new image for a reader. Null, with the reason logged, when it would hold more than `CImage::MaxPixels`
/// pixels (or have a longer side) or more than `fillablePixels` (the most that the file's data can fill), or
/// memory cannot hold it.
RefPtr<CImage> allocateImage(EColorFormat format, u64 width, u64 height, const io::path& name,
                             u64 fillablePixels = std::numeric_limits<u64>::max());

/// Writes the image's rows, each converted by `convert` into `rowBytes` bytes (zero bytes after the pixels),
/// from the top or, when `bottomUp`, from the bottom. False when the image has no pixels to lock.
bool writeRows(io::WriteBuffer& out, IImage& image, CColorConverter::RunConverter convert, size_t rowBytes,
               bool bottomUp);

} // namespace kel::video
