#include "video/opengl/COpenGLDriver.h"

#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "kel/io/IAttributes.h"
#include "video/opengl/COpenGLMaterialRenderers.h"
#include "video/opengl/COpenGLTexture.h"

#ifdef KEL_WITH_SDL
#include <SDL.h>
#endif

namespace kel::video
{

namespace
{

void publishInt(io::IAttributes& attributes, const c8* name, s32 value)
{
    if (attributes.hasAttribute(name))
        attributes.setInt(name, value);
    else
        attributes.addInt(name, value);
}

void publishFloat(io::IAttributes& attributes, const c8* name, f32 value)
{
    if (attributes.hasAttribute(name))
        attributes.setFloat(name, value);
    else
        attributes.addFloat(name, value);
}

void clearColor(SColor color)
{
    glClearColor(f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f, f32(color.getBlue()) / 255.0f,
                 f32(color.getAlpha()) / 255.0f);
}

} // namespace

IVideoDriver* createOpenGLDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                                 CSDLDevice* device)
{
    return new COpenGLDriver(parameters, fileSystem, device);
}

COpenGLDriver::COpenGLDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                             CSDLDevice* device, const SOpenGLQueries& queries)
    : CNullVideoDriver(fileSystem, parameters.WindowSize),
      antiAliasLevel_(parameters.AntiAlias),
      creationParams_(parameters),
      sdlDevice_(device)
{
    initOpenGLDriver(queries);
}

void endOpenGLContext(IVideoDriver* driver)
{
    if (driver && driver->getDriverType() == DRIVER_OPENGL)
        static_cast<COpenGLDriver*>(driver)->endContext();
}

void loseOpenGLContext(IVideoDriver* driver)
{
    if (driver && driver->getDriverType() == DRIVER_OPENGL)
        static_cast<COpenGLDriver*>(driver)->loseContext();
}

COpenGLDriver::~COpenGLDriver()
{
    requestedLights_.clear();
    dropAllMaterialRenderers();
    for (auto& stage : stageTextures_)
        stage.reset();
    removeAllTextures();
    removeAllOcclusionQueries();
    removeAllHardwareBuffers();
    // What the application still holds must not reach the driver from now on.
    handle_->release();
}

void COpenGLDriver::endContext()
{
    if (!hasContext())
        return;
    // What goes with the driver's own references goes now, through the context; the rest leaves its GL objects
    // to the context, which frees them.
    removeAllTextures();
    removeAllOcclusionQueries();
    loseContext();
}

void COpenGLDriver::loseContext()
{
    if (!hasContext())
        return;
    // A buffer link deletes its objects through an entry point of its own.
    removeAllHardwareBuffers();
    // Render targets let their depth textures go without telling a driver whose context is gone.
    sharedDepthTextures_.clear();
    handle_->release();
    // Entry points belong to the context; some lead into the windowing library, which forgets its own when
    // the context goes. Every call site tests its entry point, so a cleared table calls none.
    extensions_.clearEntryPoints();
    sdlDevice_ = nullptr;
}

bool COpenGLDriver::contextFor(const c8* what) const
{
    if (hasContext())
        return true;
    Logging::log(core::format("Could not create %s, the driver's OpenGL context is gone.", what).chars(), LOG_ERROR);
    return false;
}

bool COpenGLDriver::initOpenGLDriver(const SOpenGLQueries& queries)
{
    const c8* version = reinterpret_cast<const c8*>(queries.getString(GL_VERSION));
    driverName_ = L"OpenGL ";
    if (version)
        for (const c8* c = version; *c; ++c)
            driverName_.append(wchar(static_cast<unsigned char>(*c)));
    // "OpenGL 2.1 Mesa ..." is named "OpenGL 2.1".
    if (driverName_.size() > 7)
        for (u32 i = 7; i < driverName_.size(); ++i)
            if (driverName_[i] == L' ')
            {
                driverName_.resize(i);
                break;
            }
    logRendererName();

    const c8* renderer = reinterpret_cast<const c8*>(queries.getString(GL_RENDERER));
    const c8* vendor = reinterpret_cast<const c8*>(queries.getString(GL_VENDOR));
    if (renderer && vendor)
    {
        Logging::log(renderer, vendor, LOG_INFORMATION);
        vendorName_ = vendor;
    }

    for (auto& stage : stageTextures_)
        stage.reset();

    extensions_.initExtensions(creationParams_.StencilBuffer, queries);
    stateCache_.invalidate();

    if (queryFeature(FEATURE_HIGH_LEVEL_SHADER))
    {
        const u32 language = extensions_.shaderLanguageVersion;
        Logging::log("GLSL version", core::format("%u.%u", language / 100, language % 100), LOG_INFORMATION);
    }
    else
        Logging::log("GLSL not available.", LOG_INFORMATION);

    io::IAttributes& attributes = *attributes_;
    publishInt(attributes, "MaxTextures", extensions_.maxTextureUnits);
    publishInt(attributes, "MaxSupportedTextures", extensions_.maxSupportedTextures);
    publishInt(attributes, "MaxLights", extensions_.maxLights);
    publishInt(attributes, "MaxAnisotropy", extensions_.maxAnisotropy);
    publishInt(attributes, "MaxUserClipPlanes", extensions_.maxUserClipPlanes);
    publishInt(attributes, "MaxAuxBuffers", extensions_.maxAuxBuffers);
    publishInt(attributes, "MaxMultipleRenderTargets", extensions_.maxMultipleRenderTargets);
    publishInt(attributes, "MaxIndices", s32(extensions_.maxIndices));
    publishInt(attributes, "MaxTextureSize", s32(extensions_.maxTextureSize));
    publishInt(attributes, "MaxGeometryVerticesOut", s32(extensions_.maxGeometryVerticesOut));
    publishFloat(attributes, "MaxTextureLODBias", extensions_.maxTextureLODBias);
    publishInt(attributes, "Version", extensions_.glVersion);
    publishInt(attributes, "ShaderLanguageVersion", extensions_.shaderLanguageVersion);
    publishInt(attributes, "AntiAlias", antiAliasLevel_);

    // Rows of 16- and 24-bit images are rarely a multiple of 4 bytes, in either direction.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    stateCache_.setViewport(0, 0, GLsizei(screenSize_.Width), GLsizei(screenSize_.Height));

    userClips_.clear();
    for (u32 i = 0; i < extensions_.maxUserClipPlanes; ++i)
        userClips_.push_back(SUserClipSlot());

    for (u32 state = 0; state < matrices_.size(); ++state)
        setTransform(ETransformationState(state), core::matrix4());

    setAmbientLight(SColorf(0.0f, 0.0f, 0.0f, 0.0f));
    if (extensions_.has(EXTENSION_EXT_separate_specular_color))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

    if ((extensions_.has(EXTENSION_ARB_framebuffer_sRGB) || extensions_.has(EXTENSION_EXT_framebuffer_sRGB)) &&
        extensions_.has(EXTENSION_EXT_texture_sRGB))
    {
        if (creationParams_.SRGBFramebuffer)
            glEnable(GL_FRAMEBUFFER_SRGB);
    }
    else
        creationParams_.SRGBFramebuffer = false;

    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);

    if (extensions_.has(EXTENSION_ARB_provoking_vertex) && extensions_.glProvokingVertex)
        extensions_.glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    else if (extensions_.has(EXTENSION_EXT_provoking_vertex) && extensions_.glProvokingVertexEXT)
        extensions_.glProvokingVertexEXT(GL_FIRST_VERTEX_CONVENTION_EXT);

    createOpenGLMaterialRenderers();
    setRenderStates3D();
    glAlphaFunc(GL_GREATER, 0.0f);
    setFog(fogColor_, fogType_, fogStart_, fogEnd_, fogDensity_, pixelFog_, rangeFog_);

    // Maps a texture coordinate t to 1 - t: render-target images are stored upside down.
    textureFlip_ = core::matrix4(std::array<f32, 16>{1.0f, -0.0f, 0.0f, 0.0f, -0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});

    // Shadows need a clean stencil buffer from the first frame on.
    if (creationParams_.StencilBuffer)
    {
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    resetRenderStates_ = true;
    return true;
}

void COpenGLDriver::createOpenGLMaterialRenderers()
{
    auto add = [this](s32 type) { addAndDropMaterialRenderer(new COpenGLFixedFunctionRenderer(this, type)); };
    add(MATERIAL_SOLID);
    add(MATERIAL_SOLID_2_LAYER);
    {
        // One renderer for the whole family: it tells the types apart by the material.
        const RefPtr<IMaterialRenderer> lightmap =
            adopt<IMaterialRenderer>(new COpenGLFixedFunctionRenderer(this, MATERIAL_LIGHTMAP));
        for (s32 type = MATERIAL_LIGHTMAP; type <= MATERIAL_LIGHTMAP_LIGHTING_M4; ++type)
            addMaterialRenderer(lightmap.get(), nullptr);
    }
    for (s32 type = MATERIAL_DETAIL_MAP; type <= MATERIAL_TRANSPARENT_REFLECTION_2_LAYER; ++type)
        add(type);
    createShaderMaterialRenderers();
    add(MATERIAL_ONETEXTURE_BLEND);
}

const core::matrix4& COpenGLDriver::getTransform(ETransformationState state) const
{
    return u32(state) < matrices_.size() ? matrices_[state] : transformation_;
}

const core::dimension2d<u32>& COpenGLDriver::getCurrentRenderTargetSize() const
{
    return renderTargetSize_.Width != 0 ? renderTargetSize_ : screenSize_;
}

ITexture* COpenGLDriver::createDriverTexture(IImage* image, const io::path& name, void* mipmapData)
{
    return new COpenGLTexture(image, name, mipmapData, this);
}

bool COpenGLDriver::queryFeature(EVideoDriverFeature feature) const
{
    return isFeatureEnabled(feature) && extensions_.queryFeature(feature);
}

bool COpenGLDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color,
                               const SExposedWindowData& windowData, const core::rect<s32>* sourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, color, windowData, sourceRect);
    glFrontFace(GL_CW);
    clearFrameBuffers(clearBackBuffer, clearZBuffer, false, color);
    return true;
}

bool COpenGLDriver::endScene()
{
    CNullVideoDriver::endScene();
    glFlush();
#ifdef KEL_WITH_SDL
    if (sdlDevice_)
    {
        SDL_GL_SwapBuffers();
        return true;
    }
#endif
    return false;
}

void COpenGLDriver::clearZBuffer() { clearFrameBuffers(false, true, false, SColor(0)); }

void COpenGLDriver::clearFrameBuffers(bool backBuffer, bool depthBuffer, bool stencilBuffer, SColor color)
{
    GLbitfield mask = 0;
    if (backBuffer)
    {
        clearColor(color);
        // A material may have closed colour planes (an invisible occlusion query does); a clear is of all.
        stateCache_.setColorMask(true, true, true, true);
        lastMaterial_.ColorMask = COLOR_PLANE_ALL;
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depthBuffer)
    {
        stateCache_.setDepthMask(true);
        lastMaterial_.ZWriteEnable = true;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencilBuffer)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask)
        glClear(mask);
}

void COpenGLDriver::selectTextureUnit(u32 unit)
{
    if (extensions_.multiTexture)
        stateCache_.setActiveTexture(unit);
}

void COpenGLDriver::loadModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrices_[TRANSFORM_VIEW].pointer());
    for (u32 i = 0; i < userClips_.size(); ++i)
        if (userClips_[i].Enabled)
            uploadUserClip(i);
    glMultMatrixf(matrices_[TRANSFORM_WORLD].pointer());
}

void COpenGLDriver::setTransform(ETransformationState state, const core::matrix4& matrix)
{
    if (u32(state) >= matrices_.size())
        return;
    matrices_[state] = matrix;
    transformsChanged_ = true;
    switch (state)
    {
    case TRANSFORM_VIEW:
    case TRANSFORM_WORLD:
        loadModelView();
        break;
    case TRANSFORM_PROJECTION:
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(matrix.pointer());
        break;
    default:
        loadTextureMatrix(u32(state) - TRANSFORM_TEXTURE_0, matrix);
        break;
    }
}

void COpenGLDriver::loadTextureMatrix(u32 layer, const core::matrix4& m)
{
    if (extensions_.multiTexture)
        stateCache_.setActiveTexture(layer);
    glMatrixMode(GL_TEXTURE);
    const ITexture* texture = currentMaterial_.TextureLayer[layer].Texture;
    std::array<f32, 16> gl{};
    gl[10] = 1.0f;
    gl[15] = 1.0f;
    if (texture && texture->isRenderTarget())
    {
        const core::matrix4& f = textureFlip_;
        gl[0] = m[0] * f[0] + m[4] * f[1] + m[8] * f[2] + m[12] * f[3];
        gl[1] = m[1] * f[0] + m[5] * f[1] + m[9] * f[2] + m[13] * f[3];
        gl[4] = m[0] * f[4] + m[4] * f[5] + m[8] * f[6] + m[12] * f[7];
        gl[5] = m[1] * f[4] + m[5] * f[5] + m[9] * f[6] + m[13] * f[7];
        gl[12] = m[0] * f[8] + m[4] * f[9] + m[8] * f[10] + m[12] * f[11];
        gl[13] = m[1] * f[8] + m[5] * f[9] + m[9] * f[10] + m[13] * f[11];
    }
    else
    {
        if (m.isIdentity())
        {
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            return;
        }
        gl[0] = m[0];
        gl[1] = m[1];
        gl[4] = m[4];
        gl[5] = m[5];
        gl[12] = m[8];
        gl[13] = m[9];
    }
    glLoadMatrixf(gl.data());
    // Everything else that loads a matrix names its mode; what is left selected is the model-view.
    glMatrixMode(GL_MODELVIEW);
}

void COpenGLDriver::setMaterial(const SMaterial& material)
{
    if (&material != &currentMaterial_)
        currentMaterial_ = material;
    overrideMaterial_.apply(currentMaterial_);
    for (u32 i = extensions_.maxTextureUnits; i-- > 0;)
    {
        const SMaterialLayer& layer = currentMaterial_.TextureLayer[i];
        const bool renderTarget = layer.Texture && layer.Texture->isRenderTarget();
        if (layer.Texture != stageTextures_[i].get())
            setTextureStage(i, layer.Texture);
        // GL has the matrix already when neither it nor the render-target flip changed.
        const u32 state = TRANSFORM_TEXTURE_0 + i;
        if (!(layer.getTextureMatrix() == matrices_[state]) || renderTarget != flippedLayers_[i])
        {
            setTransform(ETransformationState(state), layer.getTextureMatrix());
            flippedLayers_[i] = renderTarget;
        }
    }
}

void COpenGLDriver::bindMaterialTextures()
{
    for (u32 i = extensions_.maxTextureUnits; i-- > 0;)
        if (currentMaterial_.TextureLayer[i].Texture != stageTextures_[i].get())
            setTextureStage(i, currentMaterial_.TextureLayer[i].Texture);
}

IMaterialRenderer* COpenGLDriver::getRendererInForce() const
{
    return rendererInForce_ >= 0 ? getMaterialRenderer(u32(rendererInForce_)) : nullptr;
}

void COpenGLDriver::unsetRendererInForce()
{
    if (IMaterialRenderer* renderer = getRendererInForce())
        renderer->onUnsetMaterial();
    rendererInForce_ = -1;
}

void COpenGLDriver::setRenderStates3D()
{
    if (renderMode_ != RENDER_MODE_3D)
    {
        stateCache_.setBlend(false);
        glDisable(GL_ALPHA_TEST);
        stateCache_.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf((matrices_[TRANSFORM_VIEW] * matrices_[TRANSFORM_WORLD]).pointer());
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(matrices_[TRANSFORM_PROJECTION].pointer());
        // 2D drawing loads its own texture matrix on unit 0.
        for (u32 i = 0; i < extensions_.maxTextureUnits; ++i)
            loadTextureMatrix(i, matrices_[TRANSFORM_TEXTURE_0 + i]);
        resetRenderStates_ = true;
        if (extensions_.has(EXTENSION_EXT_clip_volume_hint))
            glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_NICEST);
    }

    // Uploads and 2D drawing bind textures of their own; the material's go back before it draws.
    bindMaterialTextures();

    const u32 count = getMaterialRendererCount();
    const s32 type = currentMaterial_.MaterialType;
    const bool valid = type >= 0 && u32(type) < count;
    bool apply = true;
    if (resetRenderStates_ || type != rendererInForce_)
    {
        if (type != rendererInForce_)
            unsetRendererInForce();
    }
    else if (currentMaterial_ == lastMaterial_)
        apply = false;

    if (apply)
    {
        if (valid)
        {
            getMaterialRenderer(u32(type))->onSetMaterial(currentMaterial_, lastMaterial_, resetRenderStates_, this);
            rendererInForce_ = type;
        }
        lastMaterial_ = currentMaterial_;
        resetRenderStates_ = false;
        // The per-target masks and blending go over what the material set.
        if (currentTarget_ == RENDER_TARGET_MULTIPLE_RENDER_TEXTURES)
            applyMultipleRenderTargetStates();
    }
    if (valid)
        getMaterialRenderer(u32(type))->onRender(this, VERTEX_STANDARD);
    renderMode_ = RENDER_MODE_3D;
}

bool COpenGLDriver::setTextureStage(u32 stage, const ITexture* texture)
{
    selectTextureUnit(stage);
    const bool tracked = stage < stageTextures_.size();
    if (tracked)
        stageTextures_[stage] = RefPtr<const ITexture>(texture);
    if (!texture)
    {
        stateCache_.setTexture2D(false);
        return true;
    }
    if (texture->getDriverType() == DRIVER_OPENGL)
    {
        stateCache_.setTexture2D(true);
        stateCache_.bindTexture(static_cast<const COpenGLTexture*>(texture)->getGLTextureName());
        return true;
    }
    stateCache_.setTexture2D(false);
    if (tracked)
        stageTextures_[stage].reset();
    Logging::log("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
    return false;
}

bool COpenGLDriver::setActiveTexture(u32 stage, const ITexture* texture)
{
    if (stage >= extensions_.maxSupportedTextures)
        return false;
    const ITexture* current = stage < stageTextures_.size() ? stageTextures_[stage].get() : nullptr;
    if (texture == current)
    {
        // The caller goes on to change the unit's texture: it must be the one selected.
        selectTextureUnit(stage);
        return true;
    }
    return setTextureStage(stage, texture);
}

bool COpenGLDriver::disableTextureStagesFrom(u32 first)
{
    for (u32 stage = first; stage < extensions_.maxSupportedTextures && stage < stageTextures_.size(); ++stage)
        if (stageTextures_[stage])
        {
            selectTextureUnit(stage);
            stageTextures_[stage].reset();
            stateCache_.setTexture2D(false);
        }
    return true;
}

void COpenGLDriver::removeTexture(ITexture* texture)
{
    if (!texture)
        return;
    if (drawing() && usesTexture(texture))
        for (RefPtr<ITexture>& kept : texturesAfterDraw_)
            if (!kept || kept.get() == texture)
            {
                kept = texture;
                releaseWhenDrawn();
                CNullVideoDriver::removeTexture(texture);
                return;
            }
    // The stages let go first, so that the cache's is the last reference and the GL object goes with it.
    const RefPtr<ITexture> keep(texture);
    unbindTexture(texture);
    CNullVideoDriver::removeTexture(texture);
}

bool COpenGLDriver::usesTexture(const ITexture* texture) const
{
    if (texture == renderTargetTexture_)
        return true;
    for (const auto& stage : stageTextures_)
        if (stage.get() == texture)
            return true;
    for (const SMaterial* material : {&currentMaterial_, &lastMaterial_})
        for (const SMaterialLayer& layer : material->TextureLayer)
            if (layer.Texture == texture)
                return true;
    return false;
}

void COpenGLDriver::unbindTexture(const ITexture* texture)
{
    // Drawing into a texture that is gone would draw into nothing: the window takes over.
    if (texture == renderTargetTexture_)
        setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));
    for (u32 stage = stageTextures_.size(); stage-- > 0;)
        if (stageTextures_[stage].get() == texture)
        {
            selectTextureUnit(stage);
            stageTextures_[stage].reset();
            stateCache_.setTexture2D(false);
        }
    // The materials the driver keeps must not bind it again at the next draw.
    for (SMaterial* material : {&currentMaterial_, &lastMaterial_})
        for (SMaterialLayer& layer : material->TextureLayer)
            if (layer.Texture == texture)
                layer.Texture = nullptr;
}

void COpenGLDriver::releaseAfterDraw()
{
    for (RefPtr<ITexture>& texture : texturesAfterDraw_)
        if (texture)
        {
            unbindTexture(texture.get());
            texture = nullptr;
        }
    CNullVideoDriver::releaseAfterDraw();
}

void COpenGLDriver::removeAllTextures()
{
    if (drawing())
    {
        // One at a time, so that what the draw binds stays bound until it returns.
        while (const u32 count = getTextureCount())
            removeTexture(getTextureByIndex(count - 1));
        return;
    }
    // As for one texture: the window takes over from a target that is gone, and no kept material names one.
    if (renderTargetTexture_)
        setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));
    for (SMaterialLayer& layer : lastMaterial_.TextureLayer)
        layer.Texture = nullptr;
    CNullVideoDriver::removeAllTextures();
}

void COpenGLDriver::setViewPort(const core::rect<s32>& area)
{
    const core::dimension2d<u32>& size = getCurrentRenderTargetSize();
    core::rect<s32> clipped = area;
    clipped.UpperLeftCorner.X = std::max(clipped.UpperLeftCorner.X, 0);
    clipped.UpperLeftCorner.Y = std::max(clipped.UpperLeftCorner.Y, 0);
    clipped.LowerRightCorner.X = std::min(clipped.LowerRightCorner.X, s32(size.Width));
    clipped.LowerRightCorner.Y = std::min(clipped.LowerRightCorner.Y, s32(size.Height));
    clipped.UpperLeftCorner.Y = std::min(clipped.UpperLeftCorner.Y, clipped.LowerRightCorner.Y);
    if (clipped.getWidth() <= 0 || clipped.getHeight() <= 0)
        return;
    stateCache_.setViewport(clipped.UpperLeftCorner.X, s32(size.Height) - clipped.LowerRightCorner.Y,
                            clipped.getWidth(), clipped.getHeight());
    viewPort_ = clipped;
}

void COpenGLDriver::onResize(const core::dimension2d<u32>& size)
{
    CNullVideoDriver::onResize(size);
    // The stored viewport stays what GL has.
    viewPort_ = core::rect<s32>(0, 0, s32(size.Width), s32(size.Height));
    stateCache_.setViewport(0, 0, GLsizei(size.Width), GLsizei(size.Height));
    transformsChanged_ = true;
}

void COpenGLDriver::enableMaterial2D(bool enable)
{
    if (!enable)
        renderMode_ = RENDER_MODE_NONE;
    CNullVideoDriver::enableMaterial2D(enable);
}

} // namespace kel::video
