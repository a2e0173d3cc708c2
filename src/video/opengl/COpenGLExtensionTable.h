#pragma once

#include "kel/core/types.h"
#include "kel/video/EVideoDriverFeature.h"
#include "video/opengl/OpenGLEntryPointNames.h"
#include "video/opengl/OpenGLExtensionNames.h"
#include "video/opengl/OpenGLHeaders.h"

#include <algorithm>
#include <array>

namespace kel::video
{

/// One flag of the extension table, named after its extension without the leading "GL_".
enum EOpenGLExtension : u32
{
#define KEL_EXTENSION_ENUMERATOR(name) EXTENSION_##name,
    KEL_OPENGL_EXTENSIONS(KEL_EXTENSION_ENUMERATOR)
#undef KEL_EXTENSION_ENUMERATOR
        EXTENSION_COUNT,
    /// No extension: what an entry point without an extension condition names.
    EXTENSION_NONE = EXTENSION_COUNT,
};
static_assert(EXTENSION_COUNT == 410);

/// The full names of the extensions, "GL_" included, in flag order.
extern const c8* const openGLExtensionNames[EXTENSION_COUNT];

/// How the table asks the GL for its strings, limits and entry points. Tests put in their own to stand for a
/// poorer or a different GL.
struct SOpenGLQueries
{
    const GLubyte* (*getString)(GLenum name);
    void (*getIntegerv)(GLenum name, GLint* values);
    void (*getFloatv)(GLenum name, GLfloat* values);
    GLenum (*getError)();
    /// The address of an entry point, null when unknown.
    void* (*getProcAddress)(const c8* name);
};

/// The queries of the current GL context: the GL library's own functions and SDL's look-up.
const SOpenGLQueries& defaultOpenGLQueries();

/// What the driver knows about the GL it runs on: versions, extension flags, entry points and limits. Filled
/// once by `initExtensions`; every entry point is null unless the GL offers it and its extension or version
/// is present.
class COpenGLExtensionTable
{
public:
    COpenGLExtensionTable();

    /// Reads the version, extensions, entry points and limits through `queries`, which must stay valid for the
    /// call only. `stencilBuffer` says whether the window was asked for a stencil buffer.
    void initExtensions(bool stencilBuffer, const SOpenGLQueries& queries = defaultOpenGLQueries());

    /// The table's own answer for a driver feature; false for unknown features.
    bool queryFeature(u32 feature) const;

    /// Logs every known extension with " true" or " false".
    void dumpExtensions() const;

    bool has(EOpenGLExtension extension) const { return extension < EXTENSION_COUNT && extensionFlags[extension]; }

    /// Sets an extension's flag and clears every entry point that needs what is then missing; for tests that
    /// imitate another GL after start-up.
    void setExtension(EOpenGLExtension extension, bool present);

    /// Clears every entry point whose extension or version condition fails.
    void clearUnusableEntryPoints();
    /// Clears every entry point: they belong to a context that is gone. What the table says of extensions and
    /// limits stays.
    void clearEntryPoints();

    /// GL version text as a number: major x 100 + the first digit of the minor part ("1.20" is 102).
    static u16 parseVersion(const c8* text);

    bool stencilBuffer = false;
    bool multiTexture = false;
    bool textureCompression = false;
    u8 maxSupportedTextures = 1;
    u8 maxTextureUnits = 1;
    u8 maxLights = 1;
    u8 maxAnisotropy = 1;
    u8 maxUserClipPlanes = 0;
    u8 maxAuxBuffers = 0;
    u8 maxMultipleRenderTargets = 1;
    u32 maxIndices = 65535;
    u32 maxTextureSize = 1;
    u32 maxGeometryVerticesOut = 0;
    f32 maxTextureLODBias = 0.0f;
    f32 aliasedLineWidthRange[2] = {1.0f, 1.0f};
    f32 aliasedPointSizeRange[2] = {1.0f, 1.0f};
    f32 smoothLineWidthRange[2] = {1.0f, 1.0f};
    f32 smoothPointSizeRange[2] = {1.0f, 1.0f};
    /// The largest material shininess and spot exponent GL takes: 128, or more with "GL_NV_light_max_exponent".
    f32 maxShininess = 128.0f;
    f32 maxSpotExponent = 128.0f;
    u16 glVersion = 0;
    u16 shaderLanguageVersion = 0;
    bool occlusionQuerySupport = false;
    std::array<bool, EXTENSION_COUNT> extensionFlags{};

#define KEL_ENTRY_POINT_MEMBER(name, type, extensionA, extensionB, version) type name = nullptr;
    KEL_OPENGL_ENTRY_POINTS(KEL_ENTRY_POINT_MEMBER)
#undef KEL_ENTRY_POINT_MEMBER
};

/// `value` held to the range [low, high] that GL takes; NaN gives `low`.
inline f32 clampForGL(f32 value, f32 low, f32 high) { return std::min(high, std::max(low, value)); }
inline f32 clampForGL(f32 value, const f32 (&range)[2]) { return clampForGL(value, range[0], range[1]); }

/// The number of entry points the table looks up.
inline constexpr u32 OpenGLEntryPointCount = 0
// NOLINTNEXTLINE(bugprone-macro-parentheses): each expansion adds one term to the sum around it.
#define KEL_ENTRY_POINT_COUNT(name, type, extensionA, extensionB, version) +1
    KEL_OPENGL_ENTRY_POINTS(KEL_ENTRY_POINT_COUNT)
#undef KEL_ENTRY_POINT_COUNT
    ;
static_assert(OpenGLEntryPointCount == 121);

/// The names of the entry points in look-up order.
extern const c8* const openGLEntryPointNames[OpenGLEntryPointCount];

} // namespace kel::video
