#pragma once

#include "kel/core/types.h"
#include "video/opengl/OpenGLHeaders.h"

#include <array>

namespace kel::video
{

class COpenGLExtensionTable;

/// The GL state that the driver changes most often, as it last set it, so that unchanged settings cost no GL
/// call. Everything the driver sets of these goes through here; code that changes them behind the cache's
/// back (a glPopAttrib, say) calls `invalidate` afterwards.
class COpenGLStateCache
{
public:
    static constexpr u32 MaxUnits = 8;

    /// `extensions` must outlive the cache; its unit-selection entry points are used when present.
    explicit COpenGLStateCache(const COpenGLExtensionTable& extensions) : extensions_(extensions) { invalidate(); }

    /// Forgets everything: the next request of each state reaches the GL.
    void invalidate();

    /// Selects the texture unit that texture calls act on; nothing without the multitexture entry point.
    void setActiveTexture(u32 unit);
    u32 getActiveTexture() const { return activeUnit_; }
    /// Selects the unit that texture-coordinate arrays belong to.
    void setClientActiveTexture(u32 unit);

    /// Binds `name` as the 2D texture of the selected unit.
    void bindTexture(GLuint name);
    /// The 2D texture bound on `unit` as far as the cache knows; 0 also when unknown.
    GLuint getBoundTexture(u32 unit) const { return unit < MaxUnits && bound_[unit] != Unknown ? bound_[unit] : 0; }
    /// Forgets the binding of `name` wherever it is bound: the texture object is about to be deleted.
    void forgetTexture(GLuint name);
    /// Switches GL_TEXTURE_2D on the selected unit.
    void setTexture2D(bool enabled);

    void setBlend(bool enabled);
    void setBlendFunc(GLenum source, GLenum destination);
    void setColorMask(bool red, bool green, bool blue, bool alpha);
    void setDepthMask(bool enabled);
    void setViewport(GLint x, GLint y, GLsizei width, GLsizei height);
    /// Binds a frame buffer object through whichever entry point the GL has.
    void bindFrameBuffer(GLuint name);
    GLuint getFrameBuffer() const { return frameBuffer_ == Unknown ? 0 : frameBuffer_; }

private:
    static constexpr GLuint Unknown = 0xFFFFFFFFu;
    enum ETristate : u8
    {
        STATE_OFF,
        STATE_ON,
        STATE_UNKNOWN
    };

    static ETristate state(bool on) { return on ? STATE_ON : STATE_OFF; }

    const COpenGLExtensionTable& extensions_;
    u32 activeUnit_ = Unknown;
    u32 clientUnit_ = Unknown;
    std::array<GLuint, MaxUnits> bound_{};
    std::array<ETristate, MaxUnits> texture2D_{};
    ETristate blend_ = STATE_UNKNOWN;
    GLenum blendSource_ = Unknown;
    GLenum blendDestination_ = Unknown;
    u8 colorMask_ = 0xFF;
    ETristate depthMask_ = STATE_UNKNOWN;
    std::array<GLint, 4> viewport_{-1, -1, -1, -1};
    GLuint frameBuffer_ = Unknown;
};

} // namespace kel::video
