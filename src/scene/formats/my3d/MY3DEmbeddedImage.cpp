/*
 * Turns an image embedded in a my3d file into a driver texture. The header is read and checked
 * first, then one of three paths fills a single pixel array: a plain copy, the byte-wise
 * run-length decoder, or runs of whole pixels expanded here. Sixteen-bit pixels are then put into
 * the host's byte order, and the array passes to an image from which the driver makes the texture.
 */
#include "kel/core/Logging.h"
#include "kel/core/byteswap.h"
#include "kel/core/format.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/levels/LevelBuild.h"
#include "scene/formats/my3d/CMY3DMeshLoader.h"
#include "scene/formats/my3d/MY3DRunLength.h"
#include "video/image/CImage.h"

#include <cstring>
#include <memory>

namespace kel::scene
{
namespace
{

constexpr u16 TEXDATA_HEADER_ID = 0x2501;
constexpr u16 TEXDATA_RLE_HEADER_ID = 0x2502;
constexpr u32 COMPRESSION_NONE = 0x4E4F4E45;
constexpr u32 COMPRESSION_RLE = 0x20524C45;
constexpr u32 COMPRESSION_SIMPLE = 0x53494D50;
constexpr u32 FORMAT_24_BIT = 0x5F32345F;
constexpr u32 FORMAT_16_BIT = 0x5F31365F;

// Names stay unique across every file of the process.
s32 embeddedImages = 0;

video::ITexture* failed(const c8* message)
{
    Logging::log(message, LOG_ERROR);
    return nullptr;
}

} // namespace

video::ITexture* CMY3DMeshLoader::readEmbeddedTexture(core::ByteReader& in)
{
    constexpr const c8* CORRUPTED = "Image data seems to be corrupted, loading failed!";
    if (in.u16le() != TEXDATA_HEADER_ID)
        return failed("Can not find MY3D_TEXDATA_HEADER_ID, loading failed!");
    in.skip(256);
    const u32 compression = in.u32le(), format = in.u32le(), width = in.u32le(), height = in.u32le();
    // One check after the header reads is enough, because none of the values is used before it.
    if (!in.ok())
        return failed(CORRUPTED);
    // The number is taken before the format is checked, so an image refused from here on still
    // uses one up.
    const core::stringc name = core::format("My3D.Lightmap.%d", ++embeddedImages);
    if (format != FORMAT_24_BIT && format != FORMAT_16_BIT)
    {
        Logging::log(core::format("Unknown format of image data (%s), loading failed!", name).data(), LOG_ERROR);
        return nullptr;
    }
    const u32 pixelBytes = format == FORMAT_24_BIT ? 3 : 2;
    // The product is formed in 64 bits because 65536 by 65536 would wrap to 0 in 32. The byte size
    // is not used until the pixel count has passed the limit below.
    const u64 pixels = u64(width) * height, size = pixels * pixelBytes;
    if (pixels > video::CImage::MaxPixels)
        return failed(CORRUPTED);

    std::unique_ptr<u8[]> data;
    if (compression == COMPRESSION_NONE)
    {
        // The reader must hold the bytes before storage of that size is made, so a false size in
        // the header costs no memory.
        if (!in.holds(size))
            return failed(CORRUPTED);
        data.reset(new u8[size_t(size)]);
        in.read(data.get(), size_t(size));
    }
    else if (compression == COMPRESSION_RLE)
    {
        if (in.u16le() != TEXDATA_RLE_HEADER_ID)
            return failed("Can not find MY3D_TEXDATA_RLE_HEADER_ID, loading failed!");
        const u32 codeSize = in.u32le(), decodedSize = in.u32le();
        // Two code bytes yield at most 128 bytes, so 10 code bytes can never give more than 640; a
        // larger claim is refused before the allocation. The code size must also fit the signed
        // length that the decoder takes.
        if (!in.holds(codeSize) || codeSize > 0x7FFFFFFF || u64(decodedSize) > u64(codeSize) * 64)
            return failed(CORRUPTED);
        const std::span<const u8> code = in.span(codeSize);
        data.reset(new u8[std::max<size_t>(decodedSize, 1)]);
        // The decoder also counts bytes past the limit, so code that yields too much fails the
        // comparison below just as code that yields too little does.
        const s32 decoded = my3d::decompressRLE(code.data(), s32(codeSize), data.get(), s32(decodedSize));
        // The image reads S bytes, so less decoded data is as wrong as a size mismatch.
        if (u64(decoded) != decodedSize || decodedSize < size)
            return failed("Error extracting data from RLE compression, loading failed!");
    }
    else if (compression == COMPRESSION_SIMPLE)
    {
        // A run of n copies of one pixel; the runs must cover the image exactly, which a first pass over
        // them checks before the storage is made.
        auto runs = [&](core::ByteReader& reader, u8* target)
        {
            u64 done = 0;
            do
            {
                const u32 count = reader.u32le();
                // With 4 pixels, runs of 3 and 2 stop here at 3, and the caller sees that the
                // total is not 4. The 64-bit sum cannot wrap, whatever the count.
                if (!reader.ok() || done + count > pixels)
                    break;
                const std::span<const u8> pixel = reader.span(pixelBytes);
                if (!reader.ok())
                    break;
                // The checking pass gives a null target and only adds up the counts.
                for (u32 i = 0; target && i < count; ++i)
                    std::memcpy(target + size_t(done + i) * pixelBytes, pixel.data(), pixelBytes);
                done += count;
            } while (done < pixels);
            return done;
        };
        // The scan works on a copy of the reader, so the second pass starts again at the first
        // run.
        core::ByteReader scan = in;
        if (runs(scan, nullptr) != pixels)
            return failed(CORRUPTED);
        data.reset(new u8[std::max<size_t>(size_t(size), 1)]);
        runs(in, data.get());
    }
    else
        return failed("Unknown method of compression image data, loading failed!");

    if (format == FORMAT_16_BIT)
        for (u64 i = 0; i < pixels; ++i)
        {
            // Loading as little-endian and storing natively changes nothing on a little-endian
            // host and swaps the two bytes on a big-endian one.
            const u16 pixel = core::loadU16LE(data.get() + i * 2);
            std::memcpy(data.get() + i * 2, &pixel, 2);
        }
    video::IVideoDriver* driver = sceneManager_.get()->getVideoDriver();
    // The image takes the pixels over only once it exists, so memory running out before then frees them.
    auto image = adopt(driver->createImageFromData(format == FORMAT_24_BIT ? video::R8G8B8 : video::A1R5G5B5,
                                                   {width, height}, data.get(), true, true));
    if (!image)
        return nullptr;
    data.release();
    levels::TextureFlagsGuard mipMaps(*driver, {video::TEXTURE_CREATE_MIP_MAPS});
    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
    return driver->addTextureFromImage(name, image.get());
}

} // namespace kel::scene
