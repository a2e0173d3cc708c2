/*
 * Creates GL textures from images and keeps them in step with a copy in memory. The constructor
 * picks a size and format the driver takes, copies or scales the source into `image_`, and uploads
 * that. Afterwards `lock` hands out the memory of `image_`, or of a temporary `mipImage_` for a
 * higher level, and `unlock` sends it back to the GL unless the lock was read-only. Pixels are
 * read back from the GL only when the memory copy is new or the texture is a render target.
 * Changes to the GL object go through stage 0, so they replace what was bound there.
 */
#include "video/opengl/COpenGLTexture.h"

#include "kel/core/Logging.h"
#include "video/TextureForLoad.h"
#include "video/opengl/COpenGLDriver.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace kel::video
{

namespace
{

// Rounds up, so 300 gives 512 while 256 stays 256, and 0 gives 1. The second loop condition stops
// at the highest bit: one more shift would make the result 0 and the loop would never end.
u32 nextPowerOfTwo(u32 value)
{
    u32 result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

} // namespace

void flipRows(u8* pixels, u32 pitch, u32 height)
{
    if (!pixels || pitch == 0)
        return;
    std::vector<u8> row(pitch);
    // `bottom` is one past the lower row of the pair. With 5 rows, rows 0 and 4 are swapped, then
    // 1 and 3, and the middle row stays where it is.
    for (u32 top = 0, bottom = height; top + 1 < bottom; ++top, --bottom)
    {
        u8* a = pixels + size_t(top) * pitch;
        u8* b = pixels + size_t(bottom - 1) * pitch;
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
}

COpenGLTexture::COpenGLTexture(const io::path& name, COpenGLDriver* driver)
    : ITexture(name),
      driver_(driver),
      handle_(driver->handle())
{
}

COpenGLTexture::COpenGLTexture(IImage* image, const io::path& name, void* mipmapData, COpenGLDriver* driver)
    : ITexture(name),
      driver_(driver),
      handle_(driver->handle())
{
    // This must be known before `uploadTexture`, which chooses the mip-map set-up and the
    // minifying filter by it.
    hasMipMaps_ = driver_->getTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS);
    chooseTextureSize(image);
    // The memory copy is made before the GL name is generated, so a failure up to here leaves no
    // GL object to delete.
    image_ = adopt(driver_->createImage(colorFormat_, textureSize_));
    if (image && image_)
    {
        // A copy that memory could not hold fails the texture rather than leaving it without pixels.
        requirePixels(*image_, textureSize_);
        if (image->getDimension() == textureSize_)
            image->copyTo(image_.get(), core::vector2d<s32>(0, 0));
        else
            image->copyToScaling(image_.get());
    }
    glGenTextures(1, &textureName_);
    // The destructor does not run for an object whose constructor throws, so the GL texture has to
    // be released here.
    try
    {
        uploadTexture(true, mipmapData, 0);
    }
    catch (...)
    {
        // The upload bound the texture to a stage, which holds it: neither that nor the GL object may outlive a
        // texture that was never made.
        driver_->unbindTexture(this);
        deleteGLTexture();
        throw;
    }
}

COpenGLTexture::~COpenGLTexture()
{
    if (hasDriver())
        deleteGLTexture();
}

void COpenGLTexture::deleteGLTexture()
{
    if (textureName_ == 0)
        return;
    driver_->stateCache().forgetTexture(textureName_);
    glDeleteTextures(1, &textureName_);
    textureName_ = 0;
}

// A missing image or one with a side of 0 is only logged. `textureSize_` then stays 0 by 0 and the
// format A8R8G8B8, and the constructor carries on with those.
void COpenGLTexture::chooseTextureSize(IImage* image)
{
    if (!image)
    {
        Logging::log("No image for OpenGL texture.", LOG_ERROR);
        return;
    }
    imageSize_ = image->getDimension();
    if (imageSize_.Width == 0 || imageSize_.Height == 0)
    {
        Logging::log("Invalid size of image for OpenGL Texture.", LOG_ERROR);
        return;
    }
    // The longer side is cut to the maximum and the other follows the ratio. With a maximum of
    // 2048, 4096 by 1024 has ratio 4 and becomes 2048 by 512, while 1000 by 4000 has ratio 0.25
    // and becomes 512 by 2048. An image that is too wide but even taller fails the first test and
    // is caught by the second, which brings both sides within the limit.
    const f32 ratio = f32(imageSize_.Width) / f32(imageSize_.Height);
    const u32 maximum = driver_->getMaxTextureSize().Width;
    if (imageSize_.Width > maximum && ratio >= 1.0f)
    {
        imageSize_.Width = maximum;
        imageSize_.Height = core::saturatingCast<u32>(f32(maximum) / ratio);
    }
    else if (imageSize_.Height > maximum)
    {
        imageSize_.Height = maximum;
        imageSize_.Width = core::saturatingCast<u32>(f32(maximum) * ratio);
    }
    // Rounding comes after the cut to the maximum: 2048 by 300 becomes 2048 by 512, and the
    // constructor then stretches the image to fill it.
    if (driver_->queryFeature(FEATURE_TEXTURE_ANY_SIZE))
        textureSize_ = imageSize_;
    else
        textureSize_ = {nextPowerOfTwo(imageSize_.Width), nextPowerOfTwo(imageSize_.Height)};
    colorFormat_ = chooseColorFormat(image->getColorFormat());
}

// The 32-bit flag matters only for 16-bit sources, and the 16-bit and speed flags only for
// 8-bit-per-channel ones. Every other format, floating-point ones included, becomes the wide
// format. R8G8B8 therefore gains an alpha channel unless the no-alpha flag is set.
EColorFormat COpenGLTexture::chooseColorFormat(EColorFormat format) const
{
    const bool noAlpha = driver_->getTextureCreationFlag(TEXTURE_NO_ALPHA_CHANNEL);
    const EColorFormat wide = noAlpha ? R8G8B8 : A8R8G8B8;
    const EColorFormat narrow = noAlpha ? R5G6B5 : A1R5G5B5;
    switch (format)
    {
    case A1R5G5B5:
    case R5G6B5:
        return driver_->getTextureCreationFlag(TEXTURE_ALWAYS_32_BIT) ? wide : narrow;
    case R8G8B8:
    case A8R8G8B8:
        if (driver_->getTextureCreationFlag(TEXTURE_ALWAYS_16_BIT) ||
            driver_->getTextureCreationFlag(TEXTURE_OPTIMIZED_FOR_SPEED))
            return narrow;
        return wide;
    default:
        return wide;
    }
}

GLint COpenGLTexture::mapColorFormatToGL(EColorFormat format, GLint& filter, GLenum& pixelFormat,
                                         GLenum& pixelType) const
{
    // The cases below override only what differs from these defaults; R8G8B8 keeps the byte type,
    // for example, and the four-channel float formats keep GL_RGBA.
    filter = GL_LINEAR;
    pixelFormat = GL_RGBA;
    pixelType = GL_UNSIGNED_BYTE;
    const bool sRGB = driver_->getCreationParameters().SRGBFramebuffer;
    switch (format)
    {
    case A1R5G5B5:
        pixelFormat = GL_BGRA;
        pixelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        return sRGB ? GL_SRGB_ALPHA : GL_RGBA;
    case R5G6B5:
        pixelFormat = GL_RGB;
        pixelType = GL_UNSIGNED_SHORT_5_6_5;
        return sRGB ? GL_SRGB : GL_RGB;
    case R8G8B8:
        // Three bytes red, green, blue.
        pixelFormat = GL_RGB;
        return sRGB ? GL_SRGB : GL_RGB;
    case A8R8G8B8:
        // A native 0xAARRGGBB word; bytes would give another order on big-endian hosts.
        pixelFormat = GL_BGRA;
        // A little-endian host stores the word as the bytes blue, green, red, alpha, which is what
        // GL_BGRA with GL_UNSIGNED_BYTE describes, so the packed type can be left out there.
        if (driver_->extensions().glVersion > 101 || std::endian::native == std::endian::big)
            pixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
        return sRGB ? GL_SRGB_ALPHA : GL_RGBA;
    case R16F:
        filter = GL_NEAREST;
        pixelFormat = GL_RED;
        pixelType = GL_FLOAT;
        return GL_R16F;
    case G16R16F:
        filter = GL_NEAREST;
        pixelFormat = GL_RG;
        pixelType = GL_FLOAT;
        return GL_RG16F;
    case A16B16G16R16F:
        filter = GL_NEAREST;
        pixelType = GL_FLOAT;
        return GL_RGBA16F_ARB;
    case R32F:
        filter = GL_NEAREST;
        pixelFormat = GL_RED;
        pixelType = GL_FLOAT;
        return GL_R32F;
    case G32R32F:
        filter = GL_NEAREST;
        pixelFormat = GL_RG;
        pixelType = GL_FLOAT;
        return GL_RG32F;
    case A32B32G32R32F:
        filter = GL_NEAREST;
        pixelType = GL_FLOAT;
        return GL_RGBA32F_ARB;
    default:
        Logging::log("Unsupported texture format", LOG_ERROR);
        return GL_RGBA8;
    }
}

void COpenGLTexture::bindForChange()
{
    // Texture calls act on whatever the selected unit has bound, so selecting the unit matters as
    // much as binding the texture.
    driver_->setActiveTexture(0, this);
    driver_->selectTextureUnit(0);
}

void COpenGLTexture::uploadTexture(bool newTexture, void* mipmapData, u32 level)
{
    IImage* source = level > 0 ? mipImage_.get() : image_.get();
    if (!source)
    {
        Logging::log("No image for OpenGL texture to upload", LOG_ERROR);
        return;
    }
    GLint filter = GL_LINEAR;
    const GLint internal = mapColorFormatToGL(source->getColorFormat(), filter, pixelFormat_, pixelType_);
    // It is stored before the mip-map set-up because `regenerateMipMapLevels` creates its levels
    // with `internalFormat_`, and the levels of a texture must agree in it.
    if (newTexture)
        internalFormat_ = internal;

    bindForChange();
    if (driver_->checkGLError())
        Logging::log("Could not bind Texture", LOG_ERROR);

    if (newTexture && level == 0)
    {
        if (hasMipMaps_ && !mipmapData && driver_->queryFeature(FEATURE_MIP_MAP_GENERATION))
        {
            glHint(GL_GENERATE_MIPMAP_HINT, driver_->getTextureCreationFlag(TEXTURE_OPTIMIZED_FOR_SPEED) ? GL_FASTEST
                                            : driver_->getTextureCreationFlag(TEXTURE_OPTIMIZED_FOR_QUALITY)
                                                ? GL_NICEST
                                                : GL_DONT_CARE);
            autoMipMaps_ = true;
            // There are two ways to automatic levels. With frame buffer objects they are generated
            // by an explicit call after the upload. Otherwise the GL_GENERATE_MIPMAP parameter
            // makes the level-0 upload itself trigger them, so it has to be set before that
            // upload.
            if (driver_->queryFeature(FEATURE_FRAME_BUFFER_OBJECT))
                legacyMipMaps_ = false;
            else
            {
                glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
                legacyMipMaps_ = true;
            }
        }
        else
        {
            // The flag must be cleared first, since `regenerateMipMapLevels` returns at once while
            // automatic levels are on.
            autoMipMaps_ = false;
            regenerateMipMapLevels(mipmapData);
        }
        sampler_.MinFilter = hasMipMaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        sampler_.MagFilter = GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler_.MinFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler_.MagFilter);
    }

    const core::dimension2d<u32>& size = source->getDimension();
    const void* pixels = source->lock();
    // A new texture gets its storage here. A later upload only replaces the pixels within that
    // storage, so the level must already exist at this size.
    if (newTexture)
        glTexImage2D(GL_TEXTURE_2D, GLint(level), internalFormat_, GLsizei(size.Width), GLsizei(size.Height), 0,
                     pixelFormat_, pixelType_, pixels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(size.Width), GLsizei(size.Height), pixelFormat_,
                        pixelType_, pixels);
    source->unlock();

    // Generation reads level 0 and so has to follow its upload. It also runs after a changed level
    // 0 is unlocked, which keeps the smaller levels up to date. After a writing lock of a higher
    // level `autoMipMaps_` is off, so the caller's pixels are not overwritten here.
    if (autoMipMaps_ && !legacyMipMaps_)
    {
        const COpenGLExtensionTable& extensions = driver_->extensions();
        if (extensions.glGenerateMipmap)
            extensions.glGenerateMipmap(GL_TEXTURE_2D);
        else if (extensions.glGenerateMipmapEXT)
            extensions.glGenerateMipmapEXT(GL_TEXTURE_2D);
    }
    if (driver_->checkGLError())
        Logging::log("Could not glTexImage2D", LOG_ERROR);
}

void COpenGLTexture::regenerateMipMapLevels(void* mipmapData)
{
    if (autoMipMaps_ || !hasMipMaps_ || !image_ || !hasDriver())
        return;
    const core::dimension2d<u32> size = image_->getDimension();
    if (size.Width <= 1 && size.Height <= 1)
        return;
    // The levels go to this texture, whatever was bound before.
    bindForChange();
    GLint filter = GL_LINEAR;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    mapColorFormatToGL(image_->getColorFormat(), filter, format, type);
    const u32 bytesPerPixel = image_->getBytesPerPixel();
    u32 width = size.Width;
    u32 height = size.Height;
    std::vector<u8> scratch;
    u8* target = static_cast<u8*>(mipmapData);
    // Each side is halved until both are 1, and a side that reaches 1 stays there: 8 by 2 gives 4
    // by 1, 2 by 1 and 1 by 1.
    for (GLint level = 1; width > 1 || height > 1; ++level)
    {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        const size_t levelBytes = size_t(width) * height * bytesPerPixel;
        if (!mipmapData)
        {
            // The first level is the largest, so one allocation serves all the later ones. Each
            // level is scaled from the full image rather than from the level before it.
            if (scratch.empty())
                scratch.resize(levelBytes);
            image_->copyToScaling(scratch.data(), width, height, image_->getColorFormat());
            target = scratch.data();
        }
        glTexImage2D(GL_TEXTURE_2D, level, internalFormat_, GLsizei(width), GLsizei(height), 0, format, type, target);
        // Supplied levels lie one behind another without gaps. For 8 by 2 at 4 bytes per pixel
        // they take 16, 8 and 4 bytes.
        if (mipmapData)
            target += levelBytes;
    }
}

void* COpenGLTexture::lock(ETextureLockMode mode, u32 mipmapLevel)
{
    // The pixels of a lock come from the GL or go back to it, and that has gone with the context.
    if (!hasDriver())
        return nullptr;
    // The level is kept in a byte. Without the limit a request for level 256 would wrap to 0 and
    // lock the main image.
    const u8 level = u8(std::min<u32>(mipmapLevel, 255));
    // The image a lock needs is made first, so that memory that cannot hold it leaves the texture as it was.
    RefPtr<IImage>& kept = level == 0 ? image_ : mipImage_;
    RefPtr<IImage> made;
    if (!kept)
    {
        core::dimension2d<u32> size = level == 0 ? imageSize_ : textureSize_;
        // For a 256 by 64 texture, level 7 comes out as 2 by 1, the height having stopped at 1.
        for (u32 i = 0; i < level; ++i)
        {
            size.Width = std::max(size.Width / 2, 1u);
            size.Height = std::max(size.Height / 2, 1u);
        }
        made = adopt(driver_->createImage(A8R8G8B8, size));
        if (!made)
            return nullptr;
        // A trial lock shows whether the new image got its memory. An image with a side of 0 has
        // no pixels to offer and is let through.
        const bool empty = size.Width != 0 && size.Height != 0 && !made->lock();
        made->unlock();
        if (empty)
            return nullptr;
    }

    if (mode == TEXTURE_LOCK_READ_ONLY)
        readOnlyLock_ = true;
    lockedLevel_ = level;
    // The caller is about to write this level by hand. Automatic generation is switched off, or
    // the next upload of level 0 would replace what was written.
    if (level > 0 && !readOnlyLock_ && driver_->queryFeature(FEATURE_MIP_MAP_GENERATION))
    {
        bindForChange();
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
        autoMipMaps_ = false;
    }
    const bool fresh = made != nullptr;
    if (fresh)
    {
        kept = std::move(made);
        colorFormat_ = A8R8G8B8;
    }
    IImage* image = kept.get();

    // The memory copy can be handed out as it is when it already existed and the GL does not draw
    // into the texture. A write-only lock needs no read-back either, since the caller does not ask
    // for the old pixels.
    if (!(fresh || renderTarget_) || mode == TEXTURE_LOCK_WRITE_ONLY)
        return image->lock();

    u8* pixels = static_cast<u8*>(image->lock());
    if (!pixels)
        return nullptr;
    // The texture is bound directly here, without telling the state cache. The former binding is
    // therefore read first and put back below, so that the cache still matches the GL.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, textureName_);
    GLint filter = GL_LINEAR;
    GLenum format = GL_BGRA;
    GLenum type = GL_UNSIGNED_BYTE;
    mapColorFormatToGL(image->getColorFormat(), filter, format, type);
    // GL delivers the bottom row first. For level 0 the rows are turned over, either by the GL
    // itself through the extension or by `flipRows` afterwards; higher levels keep the order of
    // the GL.
    const bool invert = lockedLevel_ == 0 && driver_->extensions().has(EXTENSION_MESA_pack_invert);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glGetTexImage(GL_TEXTURE_2D, lockedLevel_, format, type, pixels);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    else if (lockedLevel_ == 0)
        flipRows(pixels, image->getPitch(), image->getDimension().Height);
    image->unlock();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return image->lock();
}

void COpenGLTexture::unlock()
{
    // `mipImage_` exists only from the lock of a higher level until the end of this method, so
    // when it is there it is the image to unlock.
    IImage* image = mipImage_ ? mipImage_.get() : image_.get();
    if (!image)
        return;
    image->unlock();
    // Without a driver the upload is skipped, but the image is still unlocked and the lock's state
    // is reset below.
    if (!readOnlyLock_ && hasDriver())
    {
        // A render target's image was turned upright for the caller; GL wants it back the way GL has it.
        if (renderTarget_ && lockedLevel_ == 0)
        {
            flipRows(static_cast<u8*>(image->lock()), image->getPitch(), image->getDimension().Height);
            image->unlock();
        }
        uploadTexture(false, nullptr, lockedLevel_);
    }
    readOnlyLock_ = false;
    mipImage_.reset();
    // `lock` sets the format to A8R8G8B8 when it makes an image, even for a higher level. With the
    // mip image gone, the format goes back to that of the level-0 copy.
    colorFormat_ = image_ ? image_->getColorFormat() : A8R8G8B8;
}

// The copy fills storage that already exists and allocates none. It changes the GL texture but not
// `image_`, which is why `lock` reads a render target back instead of relying on the copy in
// memory.
void COpenGLTexture::unbindRenderTarget()
{
    bindForChange();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(textureSize_.Width), GLsizei(textureSize_.Height));
}

} // namespace kel::video
