#pragma once

#include "kel/core/RefPtr.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"
#include "video/opengl/COpenGLDriverHandle.h"
#include "video/opengl/OpenGLHeaders.h"

namespace kel::video
{

class COpenGLDriver;

/// Turns `height` rows of `pitch` bytes upside down in place: GL counts rows from the bottom.
void flipRows(u8* pixels, u32 pitch, u32 height);

/// A texture of the OpenGL driver: a GL texture object with a copy of its level-0 pixels, so that `lock` hands
/// out memory without reading the texture back. A texture may outlive its driver: from then on it is neither
/// locked nor given new mip-map levels, and its GL object goes with the context.
class COpenGLTexture : public ITexture
{
public:
    /// Builds and uploads the texture from `image`; `mipmapData` (may be null) holds levels 1 and up, packed.
    /// `driver` is not owned.
    COpenGLTexture(IImage* image, const io::path& name, void* mipmapData, COpenGLDriver* driver);
    ~COpenGLTexture() override;

    /// Null once the driver or its context is gone.
    void* lock(ETextureLockMode mode, u32 mipmapLevel) override;
    void unlock() override;
    const core::dimension2d<u32>& getOriginalSize() const override { return imageSize_; }
    const core::dimension2d<u32>& getSize() const override { return textureSize_; }
    EDriverType getDriverType() const override { return DRIVER_OPENGL; }
    EColorFormat getColorFormat() const override { return colorFormat_; }
    u32 getPitch() const override { return image_ ? image_->getPitch() : 0; }
    bool hasMipMaps() const override { return hasMipMaps_; }
    void regenerateMipMapLevels(void* mipmapData) override;
    bool isRenderTarget() const override { return renderTarget_; }

    /// True for a texture with a frame buffer object of its own.
    virtual bool isFrameBufferObject() const { return false; }
    /// Makes the texture the target of drawing; nothing for a plain texture.
    virtual void bindRenderTarget() {}
    /// Ends drawing into the texture: a plain texture copies the frame buffer's lower-left corner into itself.
    virtual void unbindRenderTarget();

    GLuint getGLTextureName() const { return textureName_; }
    void setRenderTargetFlag(bool flag) { renderTarget_ = flag; }

    /// The filter and wrap parameters last set on the texture object, so that unchanged ones are not sent
    /// again. -1: not known.
    struct SSamplerState
    {
        GLint MagFilter = -1;
        GLint MinFilter = -1;
        GLint WrapS = -1;
        GLint WrapT = -1;
        GLint Anisotropy = -1;
    };
    SSamplerState& samplerState() const { return sampler_; }

    /// The GL format and type of pixels in `format`, and its internal format; `filter` gets the filter that
    /// suits it. An unknown format logs and maps to 8-bit RGBA.
    GLint mapColorFormatToGL(EColorFormat format, GLint& filter, GLenum& pixelFormat, GLenum& pixelType) const;

protected:
    /// For render targets, which set size, format and GL object themselves.
    COpenGLTexture(const io::path& name, COpenGLDriver* driver);

    /// False once the driver or its context is gone: nothing may call either then.
    bool hasDriver() const { return handle_->get() != nullptr; }

    void chooseTextureSize(IImage* image);
    EColorFormat chooseColorFormat(EColorFormat format) const;
    /// Uploads `image_` (level 0) or `mipImage_` (above 0); a new texture also gets its mip-map set-up.
    void uploadTexture(bool newTexture, void* mipmapData, u32 level);
    /// Binds the texture on stage 0 and selects unit 0 for changes to it.
    void bindForChange();
    /// Deletes the GL texture object, which the driver's state cache then forgets; the driver must be alive.
    void deleteGLTexture();

    core::dimension2d<u32> imageSize_{0, 0};
    core::dimension2d<u32> textureSize_{0, 0};
    EColorFormat colorFormat_ = A8R8G8B8;
    /// Valid while `handle_` names it.
    COpenGLDriver* driver_;
    RefPtr<COpenGLDriverHandle> handle_;
    RefPtr<IImage> image_;
    RefPtr<IImage> mipImage_;
    GLuint textureName_ = 0;
    GLint internalFormat_ = GL_RGBA;
    GLenum pixelFormat_ = GL_BGRA;
    GLenum pixelType_ = GL_UNSIGNED_BYTE;
    u8 lockedLevel_ = 0;
    bool hasMipMaps_ = true;
    bool legacyMipMaps_ = true;
    bool renderTarget_ = false;
    bool autoMipMaps_ = false;
    bool readOnlyLock_ = false;
    mutable SSamplerState sampler_;
};

} // namespace kel::video
