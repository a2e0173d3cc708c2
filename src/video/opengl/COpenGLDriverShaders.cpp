/*
 * Builds the OpenGL driver's shader materials, feeds constants to the bound programs, hands out
 * depth buffers for render targets and turns the engine's enums into GL ones. A shader material is
 * made by constructing a renderer that registers itself with the driver and reports its number
 * through type; the local reference then goes. Depth buffers may be shared between targets of one
 * size through sharedDepthTextures_, which holds no references, so obtainDepthTexture and
 * releaseDepthTexture have to keep it in step with the textures' lives.
 */
#include "video/opengl/COpenGLDriver.h"

#include "kel/core/Logging.h"
#include "video/opengl/COpenGLAsmShaderMaterialRenderer.h"
#include "video/opengl/COpenGLFBOTexture.h"
#include "video/opengl/COpenGLGLSLMaterialRenderer.h"
#include "video/opengl/COpenGLMaterialRenderers.h"
#include "video/opengl/COpenGLNormalMapRenderer.h"

// Shader services, shader materials and the GL services for textures and render targets.

namespace kel::video
{

namespace
{

bool refuseByName()
{
    Logging::log("Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().",
                 LOG_INFORMATION);
    return false;
}

} // namespace

// The bases are fetched with getMaterialRenderer, so their renderers have to be registered before
// this runs. The loops yield six types in a fixed order: normal map over solid, add and vertex
// alpha, then parallax map over the same three. Reordering either list renumbers them.
void COpenGLDriver::createShaderMaterialRenderers()
{
    // Each registers itself, also without program support, so the types after them keep their numbers.
    for (const auto kind : {COpenGLNormalMapRenderer::KIND_NORMAL_MAP, COpenGLNormalMapRenderer::KIND_PARALLAX_MAP})
        for (const s32 base : {MATERIAL_SOLID, MATERIAL_TRANSPARENT_ADD, MATERIAL_TRANSPARENT_VERTEX_ALPHA})
        {
            s32 type = -1;
            auto renderer = adopt(new COpenGLNormalMapRenderer(this, type, getMaterialRenderer(u32(base)), kind));
        }
}

bool COpenGLDriver::setVertexShaderConstant(const c8*, const f32*, u32) { return refuseByName(); }
bool COpenGLDriver::setVertexShaderConstant(const c8*, const bool*, u32) { return refuseByName(); }
bool COpenGLDriver::setVertexShaderConstant(const c8*, const s32*, u32) { return refuseByName(); }
bool COpenGLDriver::setPixelShaderConstant(const c8*, const f32*, u32) { return refuseByName(); }
bool COpenGLDriver::setPixelShaderConstant(const c8*, const bool*, u32) { return refuseByName(); }
bool COpenGLDriver::setPixelShaderConstant(const c8*, const s32*, u32) { return refuseByName(); }

// Each constant is four floats, so data must hold 4 * constantCount of them. With startRegister 10
// and constantCount 2, parameter 10 takes data[0] to data[3] and parameter 11 takes data[4] to
// data[7]. The values go to the vertex program bound at the time of the call.
void COpenGLDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount)
{
    if (!extensions_.glProgramLocalParameter4fvARB)
        return;
    for (s32 i = 0; i < constantCount; ++i)
        extensions_.glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(startRegister + i), data + 4 * i);
}

void COpenGLDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount)
{
    if (!extensions_.glProgramLocalParameter4fvARB)
        return;
    for (s32 i = 0; i < constantCount; ++i)
        extensions_.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(startRegister + i), data + 4 * i);
}

// The number starts at -1 and stays so unless the renderer's constructor sets it, so the caller
// gets -1 both without a context and when the constructor assigns none.
s32 COpenGLDriver::addShaderMaterial(const c8* vertexShaderProgram, const c8* pixelShaderProgram,
                                     IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    if (!contextFor("shader material"))
        return -1;
    s32 type = -1;
    auto renderer =
        adopt(new COpenGLAsmShaderMaterialRenderer(this, type, vertexShaderProgram, pixelShaderProgram, callback,
                                                   getMaterialRenderer(u32(baseMaterial)), userData));
    return type;
}

// The unnamed parameters, a string and a number after each source and the number at the end, are
// ignored.
s32 COpenGLDriver::addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8*, s32,
                                              const c8* pixelShaderProgram, const c8*, s32,
                                              const c8* geometryShaderProgram, const c8*, s32, EPrimitiveType inputType,
                                              EPrimitiveType outputType, u32 verticesOut,
                                              IShaderConstantCallback* callback, s32 baseMaterial, s32 userData, s32)
{
    if (!contextFor("high-level shader material"))
        return -1;
    s32 type = -1;
    auto renderer = adopt(new COpenGLGLSLMaterialRenderer(this, type, vertexShaderProgram, pixelShaderProgram,
                                                          geometryShaderProgram, inputType, outputType, verticesOut,
                                                          callback, getMaterialRenderer(u32(baseMaterial)), userData));
    return type;
}

// Both successful ways out give the caller a reference of its own: a shared buffer gets one more,
// a new one passes on the one it was created with.
ITexture* COpenGLDriver::obtainDepthTexture(ITexture* texture, bool shared)
{
    if (!texture || texture->getDriverType() != DRIVER_OPENGL || !texture->isRenderTarget() ||
        !static_cast<COpenGLTexture*>(texture)->isFrameBufferObject())
        return nullptr;
    if (shared)
        for (ITexture* depth : sharedDepthTextures_)
            if (depth->getSize() == texture->getSize())
                return RefPtr<ITexture>(depth).release();
    // Memory that cannot hold the list's entry frees the new depth buffer.
    auto depth = adopt<ITexture>(new COpenGLFBODepthTexture(texture->getSize(), "depth1", this, false));
    // A buffer made unshared stays off the list, so no later call can hand it to another target.
    if (shared)
        sharedDepthTextures_.push_back(depth.get());
    return depth.release();
}

// To be called before a shared depth texture dies: its list entry is a bare pointer that the next
// shared request could read. A texture that is not in the list changes nothing.
void COpenGLDriver::releaseDepthTexture(ITexture* texture)
{
    for (u32 i = 0; i < sharedDepthTextures_.size(); ++i)
        if (sharedDepthTextures_[i] == texture)
        {
            sharedDepthTextures_.erase(i);
            return;
        }
}

// The table is indexed by the enum's value, so its order has to follow EPrimitiveType. A value
// past its end draws triangles.
GLenum COpenGLDriver::primitiveTypeToGL(EPrimitiveType type) const
{
    static constexpr GLenum modes[] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP,       GL_LINES,
                                       GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES,       GL_QUAD_STRIP,
                                       GL_QUADS,          GL_POLYGON,      GL_POINT_SPRITE_ARB};
    return u32(type) < std::size(modes) ? modes[type] : GL_TRIANGLES;
}

GLenum COpenGLDriver::blendFactorToGL(u32 factor) const
{
    static constexpr GLenum factors[] = {GL_ZERO,
                                         GL_ONE,
                                         GL_DST_COLOR,
                                         GL_ONE_MINUS_DST_COLOR,
                                         GL_SRC_COLOR,
                                         GL_ONE_MINUS_SRC_COLOR,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA,
                                         GL_DST_ALPHA,
                                         GL_ONE_MINUS_DST_ALPHA,
                                         GL_SRC_ALPHA_SATURATE};
    return factor < std::size(factors) ? factors[factor] : GL_ZERO;
}

GLenum COpenGLDriver::depthFormatForZBits() const
{
    switch (creationParams_.DepthBits)
    {
    case 16:
        return GL_DEPTH_COMPONENT16;
    case 24:
        return GL_DEPTH_COMPONENT24;
    case 32:
        return GL_DEPTH_COMPONENT32;
    // The unsized format leaves the precision to the GL.
    default:
        return GL_DEPTH_COMPONENT;
    }
}

bool COpenGLDriver::checkGLError() { return false; }

} // namespace kel::video
