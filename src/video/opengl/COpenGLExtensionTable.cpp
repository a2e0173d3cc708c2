/*
 * Finds out what a GL context can do and keeps the answer as flags, function pointers and limits.
 * initExtensions depends on its order: the version and the extension flags come first, because
 * they decide which pointers are kept and which limits are asked for. The name tables and the
 * pointer handling expand two shared macro lists, which keeps them in step. queryFeature then
 * answers from the stored values without calling the GL.
 */
#include "video/opengl/COpenGLExtensionTable.h"

#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/core/numbers.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kel::video
{

// A name's position here is also its index into extensionFlags, so the list and the enumeration
// must keep the same order. An entry ARB_multitexture becomes "GL_ARB_multitexture".
const c8* const openGLExtensionNames[EXTENSION_COUNT] = {
#define KEL_EXTENSION_NAME(name) "GL_" #name,
    KEL_OPENGL_EXTENSIONS(KEL_EXTENSION_NAME)
#undef KEL_EXTENSION_NAME
};

const c8* const openGLEntryPointNames[OpenGLEntryPointCount] = {
#define KEL_ENTRY_POINT_NAME(name, type, extensionA, extensionB, version) #name,
    KEL_OPENGL_ENTRY_POINTS(KEL_ENTRY_POINT_NAME)
#undef KEL_ENTRY_POINT_NAME
};

namespace
{

const GLubyte* contextString(GLenum name) { return glGetString(name); }
void contextIntegers(GLenum name, GLint* values) { glGetIntegerv(name, values); }
void contextFloats(GLenum name, GLfloat* values) { glGetFloatv(name, values); }
GLenum contextError() { return glGetError(); }
void* contextProcAddress(const c8* name) { return SDL_GL_GetProcAddress(name); }

const c8* text(const GLubyte* string) { return reinterpret_cast<const c8*>(string); }

/// An integer limit as an 8-bit field keeps it: held to 0 .. 255, so that 256 units do not read as none.
u8 low8(GLint value) { return u8(std::clamp<GLint>(value, 0, 255)); }

} // namespace

const SOpenGLQueries& defaultOpenGLQueries()
{
    static const SOpenGLQueries queries = {contextString, contextIntegers, contextFloats, contextError,
                                           contextProcAddress};
    return queries;
}

COpenGLExtensionTable::COpenGLExtensionTable() = default;

// The result is major x 100 + minor. The float nearest to 2.1 lies just below it, so the fraction
// times 10 is just under 1; adding 0.5 before rounding down makes it 1, and the result 201. A
// trailing zero is lost: "1.20" reads as 1.2 and gives 102. Null gives 0.
u16 COpenGLExtensionTable::parseVersion(const c8* versionText)
{
    if (!versionText)
        return 0;
    f32 value = 0.0f;
    core::parseFloat(versionText, value);
    const f32 major = std::floor(value);
    const f32 minor = std::floor((value - major) * 10.0f + 0.5f);
    return u16(core::saturatingCast<u32>(major) * 100u + core::saturatingCast<u32>(minor));
}

void COpenGLExtensionTable::initExtensions(bool stencilBufferRequested, const SOpenGLQueries& queries)
{
    const c8* versionText = text(queries.getString(GL_VERSION));
    glVersion = parseVersion(versionText);
    if (glVersion > 101)
        Logging::log("OpenGL driver version is 1.2 or better.", LOG_INFORMATION);
    else
        Logging::log("OpenGL driver version is not 1.2 or better.", LOG_WARNING);

    // A core profile context gives no such string; null then leaves the flags as they were.
    if (const c8* extensions = text(queries.getString(GL_EXTENSIONS)))
    {
        std::string_view rest(extensions);
        while (!rest.empty())
        {
            const size_t end = rest.find(' ');
            // Whole words are compared, since one extension's name can begin another's:
            // GL_EXT_texture must not be found in GL_EXT_texture3D. For the last word `end` is
            // npos, and substr takes the rest.
            const std::string_view word = rest.substr(0, end);
            for (u32 i = 0; i < EXTENSION_COUNT; ++i)
                if (word == openGLExtensionNames[i])
                {
                    extensionFlags[i] = true;
                    break;
                }
            // Without this stop, npos + 1 would wrap to 0, remove nothing and repeat the last word
            // for ever.
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
    }

    multiTexture = has(EXTENSION_ARB_multitexture);
    textureCompression = has(EXTENSION_ARB_texture_compression);
    stencilBuffer = stencilBufferRequested;

#define KEL_LOOK_UP(name, type, extensionA, extensionB, version)                                                       \
    name = reinterpret_cast<type>(queries.getProcAddress(#name));
    // Some platforms return an address even for functions the context does not support, so an
    // address alone proves nothing; the next step drops those that neither an extension nor the
    // version covers.
    KEL_OPENGL_ENTRY_POINTS(KEL_LOOK_UP)
#undef KEL_LOOK_UP
    clearUnusableEntryPoints();

    GLint number = 0;
    if (glVersion > 102 || has(EXTENSION_ARB_multitexture))
    {
        queries.getIntegerv(GL_MAX_TEXTURE_UNITS, &number);
        maxSupportedTextures = low8(number);
    }
    // From GL 2.0 on, shaders can reach more units than the fixed pipeline, and the larger count
    // wins: 8 fixed units and 32 combined ones give 32.
    if (glVersion >= 200 || has(EXTENSION_ARB_vertex_shader))
    {
        queries.getIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &number);
        maxSupportedTextures = std::max(maxSupportedTextures, low8(number));
    }
    queries.getIntegerv(GL_MAX_LIGHTS, &number);
    maxLights = low8(number);
    if (has(EXTENSION_EXT_texture_filter_anisotropic))
    {
        queries.getIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &number);
        maxAnisotropy = low8(number);
    }
    if (glVersion > 101)
    {
        queries.getIntegerv(GL_MAX_ELEMENTS_INDICES, &number);
        maxIndices = u32(number);
    }
    queries.getIntegerv(GL_MAX_TEXTURE_SIZE, &number);
    maxTextureSize = u32(number);
    if (queryFeature(FEATURE_GEOMETRY_SHADER))
    {
        queries.getIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &number);
        maxGeometryVerticesOut = u32(number);
    }
    if (has(EXTENSION_EXT_texture_lod_bias))
        queries.getFloatv(GL_MAX_TEXTURE_LOD_BIAS_EXT, &maxTextureLODBias);
    queries.getIntegerv(GL_MAX_CLIP_PLANES, &number);
    maxUserClipPlanes = low8(number);
    queries.getIntegerv(GL_AUX_BUFFERS, &number);
    maxAuxBuffers = low8(number);
    if (has(EXTENSION_ARB_draw_buffers) || has(EXTENSION_ATI_draw_buffers))
    {
        queries.getIntegerv(GL_MAX_DRAW_BUFFERS, &number);
        maxMultipleRenderTargets = low8(number);
    }
    queries.getFloatv(GL_ALIASED_LINE_WIDTH_RANGE, aliasedLineWidthRange);
    queries.getFloatv(GL_ALIASED_POINT_SIZE_RANGE, aliasedPointSizeRange);
    queries.getFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, smoothLineWidthRange);
    queries.getFloatv(GL_SMOOTH_POINT_SIZE_RANGE, smoothPointSizeRange);
    if (has(EXTENSION_NV_light_max_exponent))
    {
        queries.getFloatv(GL_MAX_SHININESS_NV, &maxShininess);
        queries.getFloatv(GL_MAX_SPOT_EXPONENT_NV, &maxSpotExponent);
    }

    if (has(EXTENSION_ARB_shading_language_100) || glVersion >= 200)
    {
        // An error left from before is taken away first, so that GL_INVALID_ENUM below speaks of
        // this query. It means that the GL does not know the query, and the language version is
        // then taken as 100.
        queries.getError();
        const c8* languageText = text(queries.getString(GL_SHADING_LANGUAGE_VERSION));
        if (queries.getError() == GL_INVALID_ENUM)
            shaderLanguageVersion = 100;
        else
            shaderLanguageVersion = parseVersion(languageText);
    }

    // Both functions are needed to use a second unit. At most 4 units are used, whatever the GL
    // offers: 16 supported give 4, and 2 give 2.
    if (glActiveTextureARB && glClientActiveTextureARB)
        maxTextureUnits = std::min<u8>(maxSupportedTextures, 4);
    else
    {
        multiTexture = false;
        Logging::log("Failed to load OpenGL's multitexture extension, proceeding without.", LOG_WARNING);
    }
    if (maxTextureUnits <= 1)
    {
        multiTexture = false;
        Logging::log("Warning: OpenGL device only has one texture unit. Disabling multitexturing.", LOG_WARNING);
    }

    if (has(EXTENSION_ARB_occlusion_query))
    {
        GLint bits = 0;
        // The GL may report the extension and yet have a counter of 0 bits, which means that it
        // counts no samples. A missing function leaves `bits` at 0, with the same result.
        if (glGetQueryivARB)
            glGetQueryivARB(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &bits);
        occlusionQuerySupport = bits > 0;
    }
    else if (has(EXTENSION_NV_occlusion_query))
    {
        GLint bits = 0;
        queries.getIntegerv(GL_PIXEL_COUNTER_BITS_NV, &bits);
        occlusionQuerySupport = bits > 0;
    }
}

// Sets to null the pointers whose conditions are not met; one of the two extensions or the core
// version is enough to keep a pointer. It only takes away: a pointer once null comes back through
// a new lookup in initExtensions.
void COpenGLExtensionTable::clearUnusableEntryPoints()
{
    auto usable = [this](EOpenGLExtension a, EOpenGLExtension b, u32 version)
    {
        if (a == EXTENSION_NONE && b == EXTENSION_NONE && version == 0)
            return true;
        return has(a) || has(b) || (version != 0 && glVersion >= version);
    };
#define KEL_CLEAR(name, type, extensionA, extensionB, version)                                                         \
    if (!usable(EXTENSION_##extensionA, EXTENSION_##extensionB, version))                                              \
        name = nullptr; // NOLINT(bugprone-macro-parentheses): name is a member's name
    KEL_OPENGL_ENTRY_POINTS(KEL_CLEAR)
#undef KEL_CLEAR
}

// Only the pointers go; flags and limits stay, so queryFeature still answers as before.
void COpenGLExtensionTable::clearEntryPoints()
{
#define KEL_CLEAR(name, type, extensionA, extensionB, version) name = nullptr;
    KEL_OPENGL_ENTRY_POINTS(KEL_CLEAR)
#undef KEL_CLEAR
}

// Overrides what the context reported. Switching an extension off drops the pointers that depended
// on it alone; switching it on again does not bring them back, and the limits stay as
// initExtensions read them.
void COpenGLExtensionTable::setExtension(EOpenGLExtension extension, bool present)
{
    if (extension >= EXTENSION_COUNT)
        return;
    extensionFlags[extension] = present;
    clearUnusableEntryPoints();
}

bool COpenGLExtensionTable::queryFeature(u32 feature) const
{
    switch (feature)
    {
    case FEATURE_RENDER_TO_TARGET:
    case FEATURE_HARDWARE_TRANSFORM_AND_LIGHTING:
    case FEATURE_BILINEAR_FILTER:
    case FEATURE_MIP_MAP:
    case 20:
    case 25:
    case 34:
        return true;
    case FEATURE_MULTITEXTURE:
        return multiTexture;
    // The frame buffer extensions count too, because they bring a function that generates
    // mip-maps.
    case FEATURE_MIP_MAP_GENERATION:
        return has(EXTENSION_SGIS_generate_mipmap) || has(EXTENSION_EXT_framebuffer_object) ||
               has(EXTENSION_ARB_framebuffer_object);
    case FEATURE_STENCIL_BUFFER:
        return stencilBuffer;
    case 7:
    case 16:
        return has(EXTENSION_ARB_vertex_program) || has(EXTENSION_NV_vertex_program1_1);
    case 8:
    case 14:
    case 18:
        return has(EXTENSION_ARB_shading_language_100) || glVersion >= 200;
    case 10:
    case 11:
    case 17:
        return has(EXTENSION_ARB_fragment_program) || has(EXTENSION_NV_fragment_program);
    case 21:
        return has(EXTENSION_ARB_texture_non_power_of_two);
    case 22:
        return has(EXTENSION_EXT_framebuffer_object) || has(EXTENSION_ARB_framebuffer_object);
    case 23:
        return has(EXTENSION_ARB_vertex_buffer_object);
    case 24:
        return has(EXTENSION_ARB_multisample);
    case 26:
        return has(EXTENSION_ARB_draw_buffers) || has(EXTENSION_ATI_draw_buffers);
    case 27:
    case 28:
        return has(EXTENSION_EXT_draw_buffers2);
    case 29:
        return has(EXTENSION_ARB_draw_buffers_blend) || has(EXTENSION_AMD_draw_buffers_blend);
    case 30:
        return has(EXTENSION_ARB_geometry_shader4) || has(EXTENSION_EXT_geometry_shader4) ||
               has(EXTENSION_NV_geometry_program4) || has(EXTENSION_NV_geometry_shader4);
    case 31:
        // The extension alone is not enough, since its counter may have 0 bits.
        return has(EXTENSION_ARB_occlusion_query) && occlusionQuerySupport;
    case 32:
        // Versions are major x 100 + minor: GL 1.1 is 101.
        return glVersion >= 101;
    case 33:
        return glVersion >= 102 || has(EXTENSION_EXT_blend_minmax) || has(EXTENSION_EXT_blend_subtract) ||
               has(EXTENSION_EXT_blend_logic_op);
    default:
        return false;
    }
}

void COpenGLExtensionTable::dumpExtensions() const
{
    // The flags are logged as they stand, with the changes made by setExtension.
    for (u32 i = 0; i < EXTENSION_COUNT; ++i)
        Logging::log(openGLExtensionNames[i], extensionFlags[i] ? " true" : " false", LOG_INFORMATION);
}

} // namespace kel::video
