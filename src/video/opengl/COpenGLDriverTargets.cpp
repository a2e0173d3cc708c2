/*
 * Makes textures that can be drawn into, and moves drawing between the window, one of its buffers,
 * one texture and several targets at once. The texture form of setRenderTarget does the switching
 * of textures, and the other two forms call it to leave or enter one. currentTarget_,
 * renderTargetTexture_ and multipleRenderTargets_ record what is set; a switch reads them to undo
 * the last one, so they must change in step with the GL. Clearing comes last, because it acts on
 * whatever is bound by then.
 */
#include "video/opengl/COpenGLDriver.h"

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "video/opengl/COpenGLFBOTexture.h"

#include <algorithm>
#include <bit>
#include <utility>

// Render targets: frame-buffer-object textures, plain textures that receive a copy of the frame, the window's
// stereo and auxiliary buffers, and several textures at once.

namespace kel::video
{

namespace
{

/// The largest power of two not above `value`; 1 for 0 and 1.
u32 powerOfTwoBelow(u32 value) { return value <= 1 ? 1 : std::bit_floor(value); }

// `minMaxFactor` tells whether the AMD factor equations may be used; without them the factor and
// alpha operations fall back to GL_MIN and GL_MAX, which ignore the blend factors. Operations
// without a case here give GL_FUNC_ADD, the GL's own initial equation.
GLenum blendEquationOf(u32 operation, bool minMaxFactor)
{
    switch (operation)
    {
    case BLEND_OPERATION_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case BLEND_OPERATION_REVERSE_SUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BLEND_OPERATION_MIN:
        return GL_MIN;
    case BLEND_OPERATION_MAX:
        return GL_MAX;
    case BLEND_OPERATION_MIN_FACTOR:
    case BLEND_OPERATION_MIN_ALPHA:
        return minMaxFactor ? GL_FACTOR_MIN_AMD : GL_MIN;
    case BLEND_OPERATION_MAX_FACTOR:
    case BLEND_OPERATION_MAX_ALPHA:
        return minMaxFactor ? GL_FACTOR_MAX_AMD : GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

/// Whether the table holds every entry point that making a frame-buffer target with its depth buffer calls, in
/// the core or the extension's form.
bool hasFrameBufferEntryPoints(const COpenGLExtensionTable& gl)
{
    return (gl.glGenFramebuffers || gl.glGenFramebuffersEXT) && (gl.glBindFramebuffer || gl.glBindFramebufferEXT) &&
           (gl.glFramebufferTexture2D || gl.glFramebufferTexture2DEXT) &&
           (gl.glCheckFramebufferStatus || gl.glCheckFramebufferStatusEXT) &&
           (gl.glGenRenderbuffers || gl.glGenRenderbuffersEXT) && (gl.glBindRenderbuffer || gl.glBindRenderbufferEXT) &&
           (gl.glRenderbufferStorage || gl.glRenderbufferStorageEXT) &&
           (gl.glFramebufferRenderbuffer || gl.glFramebufferRenderbufferEXT);
}

} // namespace

// Without frame buffer objects this makes an ordinary texture, flagged as a target; with them it
// makes a COpenGLFBOTexture and attaches a depth buffer. Failure gives null. The caller gets no
// reference of its own: the local one ends on return, and the texture cache keeps the texture
// alive.
ITexture* COpenGLDriver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                                EColorFormat format)
{
    if (!contextFor("render target texture"))
        return nullptr;
    const bool frameBufferObjects = queryFeature(FEATURE_FRAME_BUFFER_OBJECT);
    // A reported extension does not prove that its functions were found, and calling a null
    // pointer would crash; so the pointers are tested before anything is created.
    if (frameBufferObjects && !hasFrameBufferEntryPoints(extensions_))
    {
        Logging::log("Could not create render target texture, the GL lacks frame buffer object entry points.",
                     LOG_ERROR);
        return nullptr;
    }
    // The GL may not fail cleanly on a size it cannot make; a copied target is limited to the screen instead.
    const core::dimension2d<u32> largest = getMaxTextureSize();
    if (frameBufferObjects && (size.Width > largest.Width || size.Height > largest.Height))
    {
        Logging::log("Could not create render target texture, it is larger than the largest texture.", LOG_ERROR);
        return nullptr;
    }
    // Render targets never have mip-maps; the flag is the application's again on return, also when memory runs
    // out on the way.
    const bool mipMaps = getTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS);
    setTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS, false);
    const core::OnScopeExit restore([this, mipMaps] { setTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS, mipMaps); });

    if (!frameBufferObjects)
    {
        // Neither side may exceed the screen. At 800 x 600, a request for 1024 x 1024 is first
        // held to 800 x 600 and then, as both sides asked for were powers of two, lowered to 512 x
        // 512. A request for 1000 x 500 stays at 800 x 500.
        core::dimension2d<u32> limited(std::min(size.Width, screenSize_.Width),
                                       std::min(size.Height, screenSize_.Height));
        if (std::has_single_bit(size.Width) && std::has_single_bit(size.Height))
            limited = core::dimension2d<u32>(powerOfTwoBelow(limited.Width), powerOfTwoBelow(limited.Height));
        ITexture* result = addEmptyTexture(limited, name, A8R8G8B8);
        if (result && result->getDriverType() == DRIVER_OPENGL)
            static_cast<COpenGLTexture*>(result)->setRenderTargetFlag(true);
        return result;
    }

    auto target = adopt(new COpenGLFBOTexture(size, name, this, format));
    addTexture(target.get());
    // Memory that runs out from here on takes the target out of the cache again.
    const core::UndoOnUnwind uncache([this, &target] { removeTexture(target.get()); });
    bool attached = false;
    if (RefPtr<ITexture> depth = adopt(obtainDepthTexture(target.get(), true)))
    {
        // A depth buffer that only this call holds leaves the shared list when memory runs out before it is
        // attached.
        const core::UndoOnUnwind unshare(
            [this, &depth]
            {
                if (depth->getReferenceCount() == 1)
                    releaseDepthTexture(depth.get());
            });
        attached = static_cast<COpenGLFBODepthTexture*>(depth.get())->attach(target.get());
        if (!attached)
            releaseDepthTexture(depth.get());
    }
    if (attached)
        return target.get();
    removeTexture(target.get());
    return nullptr;
}

void COpenGLDriver::setViewportInStep(u32 width, u32 height)
{
    viewPort_ = core::rect<s32>(0, 0, s32(width), s32(height));
    stateCache_.setViewport(0, 0, GLsizei(width), GLsizei(height));
}

// Works on the current target, so callers switch first. Asked for nothing, it returns before
// touching any state. After a clear the per-buffer masks have to be set again, or planes that a
// target keeps closed would be written.
void COpenGLDriver::clearTarget(bool clearColor, bool clearDepth, SColor color)
{
    if (!clearColor && !clearDepth)
        return;
    clearFrameBuffers(clearColor, clearDepth, false, color);
    // The clear opened every colour plane of every target.
    applyMultipleRenderTargetStates();
}

// A double-buffered window is drawn in its back buffers, a single-buffered one straight in the
// front. The left buffer also serves without stereo, since such a window has only left buffers.
GLenum COpenGLDriver::windowDrawBuffer(bool left) const
{
    if (creationParams_.DoubleBuffer)
        return left ? GL_BACK_LEFT : GL_BACK_RIGHT;
    return left ? GL_FRONT_LEFT : GL_FRONT_RIGHT;
}

// Switches to `texture`, or to the window for null. It first takes an array apart, then changes
// the binding if the target differs, and last clears. Setting the texture that is already the sole
// target changes no binding, yet still clears.
bool COpenGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    if (texture && texture->getDriverType() != DRIVER_OPENGL)
    {
        Logging::log("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
        return false;
    }

    bool leftMultipleTargets = false;
    if (currentTarget_ == RENDER_TARGET_MULTIPLE_RENDER_TEXTURES)
    {
        // The first texture's frame buffer is bound; the others leave it.
        const auto attachTexture = extensions_.glFramebufferTexture2D ? extensions_.glFramebufferTexture2D
                                                                      : extensions_.glFramebufferTexture2DEXT;
        bool first = true;
        // This has to run before the frame buffer is unbound below, as glFramebufferTexture2D
        // changes the one that is bound. The entry's index gives its attachment point: of three
        // textures, the second and third leave GL_COLOR_ATTACHMENT1 and GL_COLOR_ATTACHMENT2,
        // while the first stays in its own frame buffer.
        for (u32 i = 0; i < multipleRenderTargets_.size(); ++i)
        {
            if (multipleRenderTargets_[i].targetType != RENDER_TARGET_RENDER_TEXTURE)
                continue;
            if (!first && attachTexture)
                attachTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
            first = false;
        }
        multipleRenderTargetCount_ = 0;
        leftMultipleTargets = true;
    }
    // Whatever array was set before is no longer the target.
    multipleRenderTargets_.clear();

    // The first texture of an array is already renderTargetTexture_. Set on its own afterwards, it
    // would look unchanged, and currentTarget_ would stay at the multiple kind; the flag forces
    // the switch.
    if (texture != renderTargetTexture_ || leftMultipleTargets)
    {
        setActiveTexture(0, nullptr);
        resetRenderStates_ = true;
        if (renderTargetTexture_)
            static_cast<COpenGLTexture*>(renderTargetTexture_)->unbindRenderTarget();
        if (texture)
        {
            setViewportInStep(texture->getSize().Width, texture->getSize().Height);
            renderTargetTexture_ = texture;
            static_cast<COpenGLTexture*>(texture)->bindRenderTarget();
            currentTarget_ = RENDER_TARGET_RENDER_TEXTURE;
            renderTargetSize_ = texture->getSize();
        }
        else
        {
            setViewportInStep(screenSize_.Width, screenSize_.Height);
            renderTargetTexture_ = nullptr;
            currentTarget_ = RENDER_TARGET_FRAME_BUFFER;
            renderTargetSize_ = core::dimension2d<u32>(0, 0);
            // The names of window buffers are errors while a frame buffer object is bound, so this
            // comes after the old target was unbound.
            glDrawBuffer(windowDrawBuffer(true));
        }
        transformsChanged_ = true;
    }
    clearTarget(clearBackBuffer, clearZBuffer, color);
    return true;
}

// Chooses one of the window's buffers; the two texture kinds are refused with false. Because the
// old target is left before the request is checked, a refused call can still have moved drawing
// back to the window.
bool COpenGLDriver::setRenderTarget(ERenderTarget target, bool clearTarget, bool clearZBuffer, SColor color)
{
    if (target != currentTarget_)
        setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));
    multipleRenderTargets_.clear();
    if (target == RENDER_TARGET_RENDER_TEXTURE)
    {
        Logging::log("For render textures call setRenderTarget with the actual texture as first parameter.", LOG_ERROR);
        return false;
    }
    if (target == RENDER_TARGET_MULTIPLE_RENDER_TEXTURES)
    {
        Logging::log("For multiple render textures call setRenderTarget with the texture array as first parameter.",
                     LOG_ERROR);
        return false;
    }

    const bool stereo = creationParams_.StereoBuffer;
    // Stereo targets need a window made with stereo. The auxiliary test counts from the value for
    // both stereo buffers: with maxAuxBuffers at 2, distances of 1 and 2 pass, and 3 goes on to
    // the last branch.
    if (stereo && target == RENDER_TARGET_STEREO_LEFT_BUFFER)
        glDrawBuffer(windowDrawBuffer(true));
    else if (stereo && target == RENDER_TARGET_STEREO_RIGHT_BUFFER)
        glDrawBuffer(windowDrawBuffer(false));
    else if (stereo && target == RENDER_TARGET_STEREO_BOTH_BUFFERS)
        glDrawBuffer(creationParams_.DoubleBuffer ? GL_BACK : GL_FRONT);
    else if (target > RENDER_TARGET_STEREO_BOTH_BUFFERS &&
             u32(target - RENDER_TARGET_STEREO_BOTH_BUFFERS) <= extensions_.maxAuxBuffers)
        glDrawBuffer(GL_AUX0 + GLenum(target - RENDER_TARGET_AUX_BUFFER_0));
    else
    {
        glDrawBuffer(windowDrawBuffer(true));
        if (target != RENDER_TARGET_FRAME_BUFFER)
            return false;
    }
    currentTarget_ = target;
    // `this->` is needed, because the parameter of the same name hides the method.
    this->clearTarget(clearTarget, clearZBuffer, color);
    return true;
}

// An array set before is left first, unless it equals the new one. The new entries are then
// checked before any of them is bound, and the textures after the first join the first one's frame
// buffer. An empty list means the window.
bool COpenGLDriver::setRenderTarget(const core::array<SRenderTarget>& targets, bool clearBackBuffer, bool clearZBuffer,
                                    SColor color)
{
    if (targets.empty())
        return setRenderTarget(static_cast<ITexture*>(nullptr), clearBackBuffer, clearZBuffer, color);
    // Copied before anything changes: memory that cannot hold the copy leaves the targets as they were.
    core::array<SRenderTarget> copy = targets;
    if (!multipleRenderTargets_.empty())
    {
        if (multipleRenderTargets_ == targets)
        {
            clearTarget(clearBackBuffer, clearZBuffer, color);
            return true;
        }
        setRenderTarget(static_cast<ITexture*>(nullptr), clearBackBuffer, clearZBuffer, color);
    }

    u32 count = std::min<u32>(extensions_.maxMultipleRenderTargets, targets.size());
    core::dimension2d<u32> size = renderTargetSize_;
    if (targets[0].targetType == RENDER_TARGET_RENDER_TEXTURE)
    {
        if (!targets[0].texture)
        {
            Logging::log("Missing render texture for MRT.", LOG_ERROR);
            return false;
        }
        size = targets[0].texture->getSize();
    }
    if (count == 0)
    {
        Logging::log("No valid MRTs.", LOG_ERROR);
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (targets[i].targetType != RENDER_TARGET_RENDER_TEXTURE)
            continue;
        const ITexture* texture = targets[i].texture;
        // The tests build on each other: the pointer must be set before the driver type is asked,
        // and the type must fit before the cast to COpenGLTexture.
        const c8* problem = nullptr;
        if (!texture)
            problem = "Missing render texture for MRT.";
        else if (texture->getDriverType() != DRIVER_OPENGL)
            problem = "Tried to set a texture not owned by this driver.";
        else if (!texture->isRenderTarget() || !static_cast<const COpenGLTexture*>(texture)->isFrameBufferObject())
            problem = "Tried to set a non FBO-RTT as render target.";
        else if (texture->getSize() != size)
            problem = "Render target texture has wrong size.";
        // An unusable entry cuts the list short instead of failing the call: if entry 3 of five
        // has the wrong size, entries 0, 1 and 2 stay. Only a bad entry 0 leaves nothing, and then
        // the call fails.
        if (problem)
        {
            Logging::log(problem, LOG_WARNING);
            count = i;
            break;
        }
    }
    if (count == 0)
    {
        Logging::log("No valid MRTs.", LOG_ERROR);
        return false;
    }

    for (u32 i = 0; i < count; ++i)
        if (targets[i].targetType == RENDER_TARGET_RENDER_TEXTURE)
        {
            setRenderTarget(targets[i].texture, false, false, SColor(0));
            break;
        }
    if (targets[0].targetType != RENDER_TARGET_RENDER_TEXTURE)
        setRenderTarget(ERenderTarget(targets[0].targetType), false, false, SColor(0));

    if (count > 1)
    {
        // Set after the calls above, since they record a single target in currentTarget_ and would
        // otherwise start to take an array apart.
        currentTarget_ = RENDER_TARGET_MULTIPLE_RENDER_TEXTURES;
        const auto attachTexture = extensions_.glFramebufferTexture2D ? extensions_.glFramebufferTexture2D
                                                                      : extensions_.glFramebufferTexture2DEXT;
        GLenum drawBuffers[32];
        // maxMultipleRenderTargets can be as high as 255, so the count is held to the 32 entries
        // of the fixed array.
        count = std::min<u32>(count, u32(std::size(drawBuffers)));
        for (u32 i = 0; i < count; ++i)
        {
            const SRenderTarget& target = targets[i];
            switch (target.targetType)
            {
            case RENDER_TARGET_RENDER_TEXTURE:
                // Entry i gets attachment i and draw buffer i, so fragment output 2 reaches the
                // texture at entry 2. The texture whose frame buffer is bound is not attached
                // again.
                drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
                if (i > 0 && target.texture != renderTargetTexture_ && attachTexture)
                    attachTexture(GL_FRAMEBUFFER, drawBuffers[i], GL_TEXTURE_2D,
                                  static_cast<const COpenGLTexture*>(target.texture)->getGLTextureName(), 0);
                break;
            case RENDER_TARGET_FRAME_BUFFER:
            case RENDER_TARGET_STEREO_LEFT_BUFFER:
                drawBuffers[i] = GL_BACK_LEFT;
                break;
            case RENDER_TARGET_STEREO_RIGHT_BUFFER:
                drawBuffers[i] = GL_BACK_RIGHT;
                break;
            case RENDER_TARGET_STEREO_BOTH_BUFFERS:
                drawBuffers[i] = GL_BACK;
                break;
            default:
                drawBuffers[i] = GL_AUX0 + target.targetType - RENDER_TARGET_AUX_BUFFER_0;
                break;
            }
        }
        if (extensions_.glDrawBuffersARB)
            extensions_.glDrawBuffersARB(GLsizei(count), drawBuffers);
        else if (extensions_.glDrawBuffersATI)
            extensions_.glDrawBuffersATI(GLsizei(count), drawBuffers);
    }
    // Stored only now, because the setRenderTarget calls above empty multipleRenderTargets_. The
    // full list is kept, also entries past `count`, so that setting the same list again is
    // recognised.
    multipleRenderTargets_ = std::move(copy);
    multipleRenderTargetCount_ = count > 1 ? count : 0;
    // clearTarget sets these states only after a real clear, so this call serves the case where
    // nothing is to be cleared.
    applyMultipleRenderTargetStates();
    clearTarget(clearBackBuffer, clearZBuffer, color);
    return true;
}

// Gives each buffer of an array its own colour mask, blend switch, blend factors and equation, as
// far as the extensions allow. With any other target it does nothing, so clearTarget can call it
// without asking.
void COpenGLDriver::applyMultipleRenderTargetStates()
{
    if (currentTarget_ != RENDER_TARGET_MULTIPLE_RENDER_TEXTURES)
        return;
    const bool masks = extensions_.has(EXTENSION_EXT_draw_buffers2) && extensions_.glColorMaskIndexedEXT &&
                       extensions_.glEnableIndexedEXT && extensions_.glDisableIndexedEXT;
    const bool arbBlend = extensions_.has(EXTENSION_ARB_draw_buffers_blend);
    const bool blends = arbBlend || extensions_.has(EXTENSION_AMD_draw_buffers_blend);
    const auto blendFunction = arbBlend ? extensions_.glBlendFunciARB : extensions_.glBlendFuncIndexedAMD;
    const auto blendEquation = arbBlend ? extensions_.glBlendEquationiARB : extensions_.glBlendEquationIndexedAMD;
    const bool minMaxFactor = extensions_.has(EXTENSION_AMD_blend_minmax_factor);
    for (u32 i = 0; i < multipleRenderTargetCount_ && i < multipleRenderTargets_.size(); ++i)
    {
        const SRenderTarget& target = multipleRenderTargets_[i];
        if (masks)
        {
            extensions_.glColorMaskIndexedEXT(
                i, (target.colorMask & COLOR_PLANE_RED) != 0, (target.colorMask & COLOR_PLANE_GREEN) != 0,
                (target.colorMask & COLOR_PLANE_BLUE) != 0, (target.colorMask & COLOR_PLANE_ALPHA) != 0);
            if (target.blendOp != BLEND_OPERATION_NONE)
                extensions_.glEnableIndexedEXT(GL_BLEND, i);
            else
                extensions_.glDisableIndexedEXT(GL_BLEND, i);
        }
        if (!blends)
            continue;
        if (blendFunction)
            blendFunction(i, blendFactorToGL(target.blendSrc), blendFactorToGL(target.blendDst));
        const GLenum equation = blendEquationOf(target.blendOp, minMaxFactor);
        // The comparison relies on the factor and alpha operations standing at the end of the
        // enumeration, from BLEND_OPERATION_MIN_FACTOR on.
        const bool factorOperation = target.blendOp >= BLEND_OPERATION_MIN_FACTOR;
        if (factorOperation && !minMaxFactor)
        {
            // Without per-buffer min/max factors the plain equation serves every buffer.
            const auto plain =
                extensions_.glBlendEquation ? extensions_.glBlendEquation : extensions_.glBlendEquationEXT;
            if (plain)
                plain(equation);
        }
        else if (blendEquation)
        {
            blendEquation(i, equation);
        }
    }
    // The masks and blend switches of buffer 0 are the ones the cache tracks.
    stateCache_.invalidate();
}

} // namespace kel::video
