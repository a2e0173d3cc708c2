#include "video/opengl/COpenGLDriver.h"

#include "kel/video/IImage.h"
#include "video/image/Blitter.h"
#include "video/opengl/COpenGLTexture.h"

#include <utility>

// Stencil shadows, occlusion queries and screenshots.

namespace kel::video
{

namespace
{

/// Debug bits of a shadow volume node: draw the volume as lines, or draw it visibly at all.
constexpr u32 DebugVolumeVisible = 4;
constexpr u32 DebugVolumeWireframe = 8;

} // namespace

void COpenGLDriver::drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail,
                                            u32 debugDataVisible)
{
    const DrawScope scope(*this);
    if (!extensions_.stencilBuffer || triangles.empty())
        return;
    // Whatever program or state a renderer left would otherwise draw the volume.
    unsetRendererInForce();
    resetRenderStates_ = true;

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    if (debugDataVisible & DebugVolumeWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (!(debugDataVisible & (DebugVolumeVisible | DebugVolumeWireframe)))
    {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
    }

    // Every other client array is off between draws.
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(core::vector3df), triangles.pointer());
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);

    const bool wrap = extensions_.has(EXTENSION_EXT_stencil_wrap);
    const GLenum increment = wrap ? GL_INCR_WRAP_EXT : GL_INCR;
    const GLenum decrement = wrap ? GL_DECR_WRAP_EXT : GL_DECR;
    const bool depthClamp = extensions_.has(EXTENSION_NV_depth_clamp);
    if (depthClamp)
        glEnable(GL_DEPTH_CLAMP_NV);
    glEnable(GL_CULL_FACE);

    // Z-fail counts the faces behind the scene, back faces up and front faces down; z-pass the faces in front
    // of it, front faces up and back faces down.
    const GLsizei count = GLsizei(triangles.size());
    const GLenum firstCulled = zfail ? GL_FRONT : GL_BACK;
    for (const bool first : {true, false})
    {
        glCullFace(first ? firstCulled : (firstCulled == GL_FRONT ? GL_BACK : GL_FRONT));
        const GLenum operation = first ? increment : decrement;
        if (zfail)
            glStencilOp(GL_KEEP, operation, GL_KEEP);
        else
            glStencilOp(GL_KEEP, GL_KEEP, operation);
        glDrawArrays(GL_TRIANGLES, 0, count);
    }

    if (depthClamp)
        glDisable(GL_DEPTH_CLAMP_NV);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
    // The pops changed masks and switches behind the cache.
    stateCache_.invalidate();
}

void COpenGLDriver::drawStencilShadow(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                      SColor lowerRight)
{
    const DrawScope scope(*this);
    if (!extensions_.stencilBuffer)
        return;
    unsetRendererInForce();
    resetRenderStates_ = true;
    disableTextureStagesFrom(0);

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    // Smooth, so that all four corner colours count.
    glShadeModel(GL_SMOOTH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();

    const struct
    {
        SColor color;
        f32 x, y;
    } corners[] = {
        {lowerLeft, -1.0f, -1.0f}, {upperLeft, -1.0f, 1.0f}, {upperRight, 1.0f, 1.0f}, {lowerRight, 1.0f, -1.0f}};
    glBegin(GL_QUADS);
    for (const auto& corner : corners)
    {
        glColor4ub(GLubyte(corner.color.getRed()), GLubyte(corner.color.getGreen()), GLubyte(corner.color.getBlue()),
                   GLubyte(corner.color.getAlpha()));
        glVertex3f(corner.x, corner.y, -0.9f);
    }
    glEnd();

    if (clearStencilBuffer)
        glClear(GL_STENCIL_BUFFER_BIT);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    stateCache_.invalidate();
}

// Each query call takes the ARB entry point, else the NV one, else does nothing.

void COpenGLDriver::addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh)
{
    if (!queryFeature(FEATURE_OCCLUSION_QUERY))
        return;
    CNullVideoDriver::addOcclusionQuery(node, mesh);
    const s32 index = findOcclusionQuery(node);
    if (index < 0)
        return;
    SOcclusionQueryEntry& entry = occlusionQueries_[u32(index)];
    if (entry.QueryId != 0)
        return;
    if (extensions_.glGenQueriesARB)
        extensions_.glGenQueriesARB(1, &entry.QueryId);
    else if (extensions_.glGenOcclusionQueriesNV)
        extensions_.glGenOcclusionQueriesNV(1, &entry.QueryId);
}

void COpenGLDriver::removeOcclusionQuery(scene::ISceneNode* node)
{
    const RefPtr<scene::ISceneNode> held(node);
    const s32 index = findOcclusionQuery(node);
    if (index < 0)
        return;
    GLuint& id = occlusionQueries_[u32(index)].QueryId;
    if (id != 0 && id == runningQuery_)
    {
        // Removed by a renderer of its own run: the object goes once the run has ended the query.
        runningQueryRemoved_ = true;
        id = 0;
    }
    if (id != 0)
    {
        deleteQueryObject(id);
        id = 0;
    }
    CNullVideoDriver::removeOcclusionQuery(node);
}

void COpenGLDriver::runOcclusionQuery(scene::ISceneNode* node, bool visible)
{
    const DrawScope scope(*this);
    const RefPtr<scene::ISceneNode> held(node);
    const s32 index = node ? findOcclusionQuery(node) : -1;
    if (index < 0)
        return;
    const GLuint id = occlusionQueries_[u32(index)].QueryId;
    const GLuint outerQuery = std::exchange(runningQuery_, id);
    const bool outerRemoved = std::exchange(runningQueryRemoved_, false);
    if (id != 0)
    {
        if (extensions_.glBeginQueryARB)
            extensions_.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, id);
        else if (extensions_.glBeginOcclusionQueryNV)
            extensions_.glBeginOcclusionQueryNV(id);
    }
    CNullVideoDriver::runOcclusionQuery(node, visible);
    if (id != 0)
    {
        if (extensions_.glEndQueryARB)
            extensions_.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
        else if (extensions_.glEndOcclusionQueryNV)
            extensions_.glEndOcclusionQueryNV();
    }
    if (runningQueryRemoved_)
        deleteQueryObject(id);
    runningQuery_ = outerQuery;
    runningQueryRemoved_ = outerRemoved;
}

void COpenGLDriver::deleteQueryObject(GLuint id)
{
    if (extensions_.glDeleteQueriesARB)
        extensions_.glDeleteQueriesARB(1, &id);
    else if (extensions_.glDeleteOcclusionQueriesNV)
        extensions_.glDeleteOcclusionQueriesNV(1, &id);
}

void COpenGLDriver::updateOcclusionQuery(scene::ISceneNode* node, bool block)
{
    const RefPtr<scene::ISceneNode> held(node);
    const s32 index = node ? findOcclusionQuery(node) : -1;
    if (index < 0)
        return;
    SOcclusionQueryEntry& entry = occlusionQueries_[u32(index)];
    // Without a query object there is nothing to read: asking GL would be an error, and the 0 it leaves would
    // cull the node for good.
    if (entry.Run == -1 || entry.QueryId == 0)
        return;
    auto ask = [this](GLuint id, GLenum name) -> GLint
    {
        GLint value = 0;
        if (extensions_.glGetQueryObjectivARB)
            extensions_.glGetQueryObjectivARB(id, name, &value);
        else if (extensions_.glGetOcclusionQueryivNV)
            extensions_.glGetOcclusionQueryivNV(
                id, name == GL_QUERY_RESULT_ARB ? GL_PIXEL_COUNT_NV : GL_PIXEL_COUNT_AVAILABLE_NV, &value);
        return value;
    };
    if (!block && ask(entry.QueryId, GL_QUERY_RESULT_AVAILABLE_ARB) != 1)
        return;
    const GLint samples = ask(entry.QueryId, GL_QUERY_RESULT_ARB);
    if (queryFeature(FEATURE_OCCLUSION_QUERY))
        entry.Result = u32(samples);
}

u32 COpenGLDriver::getOcclusionQueryResult(scene::ISceneNode* node) const
{
    const s32 index = findOcclusionQuery(node);
    return index < 0 ? 0xFFFFFFFF : occlusionQueries_[u32(index)].Result;
}

IImage* COpenGLDriver::createScreenShot(EColorFormat format, ERenderTarget target)
{
    if (target == RENDER_TARGET_RENDER_TEXTURE || target == RENDER_TARGET_MULTIPLE_RENDER_TEXTURES ||
        target == RENDER_TARGET_STEREO_BOTH_BUFFERS)
        return nullptr;
    // Reading a buffer the window does not have is an error of the GL.
    if ((target == RENDER_TARGET_STEREO_RIGHT_BUFFER && !creationParams_.StereoBuffer) ||
        (target >= RENDER_TARGET_AUX_BUFFER_0 && u32(target - RENDER_TARGET_AUX_BUFFER_0) >= extensions_.maxAuxBuffers))
        return nullptr;
    if (format == COLOR_FORMAT_UNKNOWN)
        format = getColorFormat();

    // The float formats have no image (createImage refuses them with its warning).
    GLenum pixelFormat = GL_BGRA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    switch (format)
    {
    case A1R5G5B5:
        pixelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        break;
    case R5G6B5:
        pixelFormat = GL_RGB;
        pixelType = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case R8G8B8:
        pixelFormat = GL_RGB;
        break;
    case A8R8G8B8:
        if (extensions_.glVersion > 101)
            pixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
        break;
    default:
        break;
    }

    const core::dimension2d<u32>& size = getScreenSize();
    RefPtr<IImage> image = adopt(createImage(format, size));
    if (!image)
        return nullptr;
    auto* pixels = static_cast<u8*>(image->lock());
    if (!pixels)
    {
        image->unlock();
        return nullptr;
    }

    const bool packInvert = extensions_.has(EXTENSION_MESA_pack_invert);
    if (packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, 1);
    // The window's buffers are read, whatever target is bound.
    const GLuint frameBuffer = stateCache_.getFrameBuffer();
    if (frameBuffer != 0)
        stateCache_.bindFrameBuffer(0);
    // A double-buffered window's front buffer need not be readable (Mesa gives black), while its back buffer
    // holds the frame being drawn and, after the swap, the frame just shown.
    GLenum readBuffer = creationParams_.DoubleBuffer ? GL_BACK : GL_FRONT;
    if (target == RENDER_TARGET_STEREO_LEFT_BUFFER)
        readBuffer = GL_FRONT_LEFT;
    else if (target == RENDER_TARGET_STEREO_RIGHT_BUFFER)
        readBuffer = GL_FRONT_RIGHT;
    else if (target >= RENDER_TARGET_AUX_BUFFER_0)
        readBuffer = GL_AUX0 + GLenum(target - RENDER_TARGET_AUX_BUFFER_0);
    // A single-buffered window has no back buffer to go back to.
    GLint previousReadBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
    glReadBuffer(readBuffer);
    glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), pixelFormat, pixelType, pixels);
    glReadBuffer(GLenum(previousReadBuffer));
    if (frameBuffer != 0)
        stateCache_.bindFrameBuffer(frameBuffer);
    if (packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, 0);
    else
        flipRows(pixels, image->getPitch(), size.Height);
    image->unlock();
    // A window with an alpha channel keeps there what blending left, which the screen does not show.
    makeOpaque(image.get());
    return image.release();
}

} // namespace kel::video
