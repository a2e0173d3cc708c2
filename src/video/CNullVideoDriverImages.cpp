/*
 * Turns files, memory blocks, other images and textures into new IImage objects, and hands images
 * to the registered writers. A file name is opened here and passed on to the overload that takes
 * an open file, which runs readImage inside a load guard. Writing follows the same two steps, but
 * with a file that opens on first use. The creating functions return an image whose reference
 * belongs to the caller, or null when the input is refused.
 */
#include "video/CNullVideoDriver.h"

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "video/image/CImage.h"

#include <algorithm>

// The driver as the image factory: reading through the readers, writing through the writers, making images.
namespace kel::video
{
namespace
{

/// A file opened for writing only when the first byte is written or the position is moved, so that asking the
/// writers leaves an existing file alone until one of them writes.
class CDeferredWriteFile final : public io::IWriteFile
{
public:
    // Copies the name but keeps a plain pointer to the file system, which therefore has to outlive
    // this object.
    CDeferredWriteFile(io::IFileSystem* fileSystem, const io::path& fileName)
        : fileSystem_(fileSystem),
          fileName_(fileName)
    {
    }

    // A file that cannot be opened gives 0, the count of a write that stored nothing.
    s32 write(const void* buffer, u32 count) override { return open() ? file_->write(buffer, count) : 0; }
    bool seek(s32 position, bool relative) override { return open() && file_->seek(position, relative); }
    // Asking for the position does not open the file; until then it is 0.
    s32 getPos() const override { return file_ ? file_->getPos() : 0; }
    const io::path& getFileName() const override { return fileName_; }

private:
    // Tries to open once at most. After a failure failed_ blocks further attempts, so a writer
    // making many small writes does not repeat the open for each of them.
    bool open()
    {
        if (!file_ && !failed_)
        {
            file_ = adopt(fileSystem_->openWriteFile(fileName_, false));
            failed_ = !file_;
        }
        return file_ != nullptr;
    }

    io::IFileSystem* fileSystem_;
    io::path fileName_;
    // Null both before the first attempt and after a failed one; failed_ tells the two apart.
    RefPtr<io::IWriteFile> file_;
    bool failed_ = false;
};

// Relies on the order of the enum: formats up to and including A8R8G8B8 pass, later ones are
// refused with the text in `what`. True means refused.
bool isRenderTargetOnly(EColorFormat format, const c8* what)
{
    if (format <= A8R8G8B8)
        return false;
    Logging::log(what, LOG_WARNING);
    return true;
}

constexpr const c8* ImageFormatRefused = "Could not create IImage, format only supported for render target textures.";
constexpr const c8* Deprecated = "Deprecated method, please create an empty image instead and use copyTo().";

} // namespace

IImage* CNullVideoDriver::createImageFromFile(const io::path& fileName)
{
    // Holds a reference on the driver until the call returns, so it stays alive even if code run
    // during the load drops the last other one.
    const RefPtr<IVideoDriver> self(this);
    if (fileName.empty())
        return nullptr;
    // The return type is spelled out because the lambda returns both nullptr and an IImage*, from
    // which no single type could be deduced.
    return core::guardLoad(fileName,
                           [&]() -> IImage*
                           {
                               // A driver without a file system takes the same path as a file that
                               // does not open: a warning and null.
                               auto file = fileSystem_ ? adopt(fileSystem_->openFile(fileName)) : nullptr;
                               if (!file)
                               {
                                   Logging::log("Could not open file of image", fileName, LOG_WARNING);
                                   return nullptr;
                               }
                               return createImageFromFile(file.get());
                           });
}

IImage* CNullVideoDriver::createImageFromFile(io::IReadFile* file)
{
    const RefPtr<IVideoDriver> self(this);
    if (!file)
        return nullptr;
    return core::guardLoad(file->getFileName(), [&] { return readImage(file); });
}

IImage* CNullVideoDriver::readImage(io::IReadFile* file)
{
    // First the readers that claim the name, then every reader by the content; newest first both times.
    for (IImageLoader* loader : imageLoaders_)
        if (loader->isLoadableExtension(file->getFileName()))
        {
            // An earlier loader may have moved the position, so each attempt starts at 0, wherever
            // the caller left the file. A loader that claims the name but returns null does not
            // end the search.
            file->seek(0);
            if (IImage* image = loader->loadImage(file))
                return image;
        }
    for (IImageLoader* loader : imageLoaders_)
    {
        file->seek(0);
        if (!loader->isLoadableFile(file))
            continue;
        // The content test may have read some of the file, so it is rewound again before loading.
        file->seek(0);
        if (IImage* image = loader->loadImage(file))
            return image;
    }
    return nullptr;
}

bool CNullVideoDriver::writeImageToFile(IImage* image, const io::path& fileName, u32 parameter)
{
    const RefPtr<IVideoDriver> self(this);
    if (!fileSystem_)
        return false;
    // The writers choose by getFileName(), which the deferred file answers without opening
    // anything.
    auto file = makeRef<CDeferredWriteFile>(fileSystem_.get(), fileName);
    return writeImageToFile(image, file.get(), parameter);
}

bool CNullVideoDriver::writeImageToFile(IImage* image, io::IWriteFile* file, u32 parameter)
{
    const RefPtr<IVideoDriver> self(this);
    if (!file || !image)
        return false;
    // A writer that accepts the extension but reports failure does not end the loop; the next
    // matching one is tried.
    for (IImageWriter* writer : imageWriters_)
        if (writer->isWritableExtension(file->getFileName()) && writer->writeImage(file, image, parameter))
            return true;
    return false;
}

IImage* CNullVideoDriver::createImageFromData(EColorFormat format, const core::dimension2d<u32>& size, void* data,
                                              bool ownForeignMemory, bool deleteMemoryWhenDropped)
{
    // Only the format is checked here; size, data and both flags go to CImage as given.
    if (isRenderTargetOnly(format, ImageFormatRefused))
        return nullptr;
    return new CImage(format, size, data, ownForeignMemory, deleteMemoryWhenDropped);
}

IImage* CNullVideoDriver::createImage(EColorFormat format, const core::dimension2d<u32>& size)
{
    if (isRenderTargetOnly(format, ImageFormatRefused))
        return nullptr;
    return new CImage(format, size);
}

IImage* CNullVideoDriver::createImage(EColorFormat format, IImage* imageToCopy)
{
    Logging::log(Deprecated, LOG_WARNING);
    if (isRenderTargetOnly(format, ImageFormatRefused) || !imageToCopy)
        return nullptr;
    // The copy has the source's size but the requested format. The RefPtr frees it if copyTo
    // throws, and release() hands the reference to the caller.
    auto image = makeRef<CImage>(format, imageToCopy->getDimension());
    imageToCopy->copyTo(image.get());
    return image.release();
}

IImage* CNullVideoDriver::createImage(IImage* imageToCopy, const core::vector2d<s32>& position,
                                      const core::dimension2d<u32>& size)
{
    Logging::log(Deprecated, LOG_WARNING);
    if (!imageToCopy)
        return nullptr;
    // Of the source's size, not the given one; what the copy does not reach keeps what the image began with.
    auto image = makeRef<CImage>(imageToCopy->getColorFormat(), imageToCopy->getDimension());
    // The chosen area lands in the top left corner: from a 64x64 source, position (16, 16) and
    // size 32x32 still give a 64x64 image, with the area copied to (0, 0).
    imageToCopy->copyTo(image.get(), {0, 0}, core::rect<s32>(position, size), nullptr);
    return image.release();
}

IImage* CNullVideoDriver::createImageFromTexture(ITexture* texture, const core::vector2d<s32>& position,
                                                 const core::dimension2d<u32>& size)
{
    if (!texture)
        return nullptr;
    // Compared unsigned, so a negative coordinate counts as past the texture.
    const core::dimension2d<u32>& textureSize = texture->getSize();
    // With a texture 256 wide, X = -1 becomes 4294967295 and is cut to 256, which leaves a width
    // of 0 below.
    const u32 startX = std::min(u32(position.X), textureSize.Width);
    const u32 startY = std::min(u32(position.Y), textureSize.Height);
    if (u64(startX) + std::min(size.Width, textureSize.Width) > 0xFFFFFFFF ||
        u64(startY) + std::min(size.Height, textureSize.Height) > 0xFFFFFFFF)
        return nullptr;
    // The area is cut to the texture, so no texel outside it is read.
    const u32 width = std::min(size.Width, textureSize.Width - startX);
    // With a texture 256 high, startY 200 and a requested height of 100, min(100, 56) leaves 56
    // rows.
    const u32 height = std::min(size.Height, textureSize.Height - startY);

    const u8* texels = static_cast<const u8*>(texture->lock(TEXTURE_LOCK_READ_ONLY, 0));
    if (!texels)
        return nullptr;
    const EColorFormat format = texture->getColorFormat();
    auto image = makeRef<CImage>(format, core::dimension2d<u32>(width, height));
    u8* target = static_cast<u8*>(image->lock());
    if (target)
    {
        const u32 pitch = texture->getPitch();
        // Rows are stepped by pitch, columns by texel size: startX 8, startY 2, a pitch of 1024
        // and 4 bytes per texel start 2 * 1024 + 8 * 4 = 2080 bytes in.
        const u8* source = texels + size_t(startY) * pitch + size_t(startX) * image->getBytesPerPixel();
        for (u32 row = 0; row < image->getDimension().Height; ++row)
        {
            // Source and target share one format, so this copies a row. Each pointer then advances
            // by its own pitch, since the two row lengths can differ.
            convertColor(source, format, s32(image->getDimension().Width), target, format);
            source += pitch;
            target += image->getPitch();
        }
    }
    image->unlock();
    texture->unlock();
    return image.release();
}

} // namespace kel::video
