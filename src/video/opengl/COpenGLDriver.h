#pragma once

#include "kel/device/SDeviceCreationParameters.h"
#include "kel/video/IMaterialRendererServices.h"
#include "video/CNullVideoDriver.h"
#include "video/opengl/COpenGLDriverHandle.h"
#include "video/opengl/COpenGLExtensionTable.h"
#include "video/opengl/COpenGLStateCache.h"
#include "video/opengl/createOpenGLDriver.h"

#include <array>

namespace kel
{
class CSDLDevice;
} // namespace kel

namespace kel::video
{

class COpenGLTexture;

/// Which set of GL states the driver has in force.
enum EOpenGLRenderMode : s32
{
    RENDER_MODE_NONE = 0,
    RENDER_MODE_2D = 1,
    RENDER_MODE_3D = 2,
};

/// The hardware driver: turns frames, transformations, materials, textures and draw calls into OpenGL calls on
/// the GL context that is current when it is created, and keeps all of the null driver's bookkeeping. It
/// assumes that context for its whole life and neither creates nor destroys it.
class COpenGLDriver : public CNullVideoDriver, public IMaterialRendererServices
{
public:
    /// `device` (not owned; may be null in tests, then frames are not presented) is the window whose context is
    /// current.
    COpenGLDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem, CSDLDevice* device,
                  const SOpenGLQueries& queries = defaultOpenGLQueries());
    ~COpenGLDriver() override;

    // Construction and queries.
    bool initOpenGLDriver(const SOpenGLQueries& queries);
    void createOpenGLMaterialRenderers();
    const core::matrix4& getTransform(ETransformationState state) const override;
    EColorFormat getColorFormat() const override { return backBufferFormat_; }
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override;
    u32 getMaxDynamicLightCount() const override { return extensions_.maxLights; }
    const wchar* getName() const override { return driverName_.chars(); }
    u32 getMaxPrimitiveCount() const override { return 0x7FFFFFFF; }
    EDriverType getDriverType() const override { return DRIVER_OPENGL; }
    core::stringc getVendorInfo() override { return vendorName_; }
    core::dimension2d<u32> getMaxTextureSize() const override
    {
        return {extensions_.maxTextureSize, extensions_.maxTextureSize};
    }
    ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) override;

    // Features.
    bool queryFeature(EVideoDriverFeature feature) const override;

    // Frames, transformations, materials and texture stages.
    bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, const SExposedWindowData& windowData,
                    const core::rect<s32>* sourceRect) override;
    bool endScene() override;
    void setTransform(ETransformationState state, const core::matrix4& matrix) override;
    void setMaterial(const SMaterial& material) override;
    /// Takes the texture out of the cache. The stages, the kept materials and the render target let go of it
    /// too: at once, or, when a renderer that a draw runs removes it, once that draw returns, so that the draw
    /// ends with what it bound.
    void removeTexture(ITexture* texture) override;
    void removeAllTextures() override;
    /// Lets the stages, the kept materials and the render target let go of the texture now; the window becomes
    /// the target when it was.
    void unbindTexture(const ITexture* texture);
    void setViewPort(const core::rect<s32>& area) override;
    void onResize(const core::dimension2d<u32>& size) override;
    void clearZBuffer() override;
    void enableMaterial2D(bool enable) override;
    /// Hands the current material to its renderer before a 3D draw.
    void setRenderStates3D();
    /// Binds `texture` (null: none) on `stage` unless it is bound there already. False for a stage the GL does
    /// not have or a texture of another driver.
    bool setActiveTexture(u32 stage, const ITexture* texture);
    /// Binds `texture` (null: none) on `stage`. False, with a logged reason, for a texture of another driver.
    bool setTextureStage(u32 stage, const ITexture* texture);
    /// Unbinds every stage from `first` on.
    bool disableTextureStagesFrom(u32 first);
    /// Clears the named buffers of the current target.
    void clearFrameBuffers(bool backBuffer, bool depthBuffer, bool stencilBuffer, SColor color);

    // Vertex and index lists.
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType) override;
    void drawVertexPrimitiveListGL(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                   EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType);
    /// Writes the vertices' colours in red, green, blue, alpha byte order into `colorScratch_`.
    void convertVertexColors(const void* vertices, u32 vertexCount, EVertexType vertexType);
    void renderArray(const void* indices, u32 primitiveCount, EPrimitiveType primitiveType, EIndexType indexType);
    void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color) override;

    // Hardware mesh buffers.
    SHardwareBufferLink* createHardwareBuffer(const scene::IMeshBuffer* meshBuffer) override;
    bool updateHardwareBuffer(SHardwareBufferLink* link) override;
    void drawHardwareBuffer(SHardwareBufferLink* link) override;
    bool updateVertexHardwareBuffer(SHardwareBufferLink* link);
    bool updateIndexHardwareBuffer(SHardwareBufferLink* link);
    bool uploadVertexBuffer(SHardwareBufferLink* link);
    bool uploadIndexBuffer(SHardwareBufferLink* link);
    /// True when the GL has buffer objects and every entry point the links use.
    bool hardwareBuffersUsable() const;
    /// Fills buffer object `id` of `target` (made when 0) with `size` bytes, reusing its storage when
    /// `allocated` is enough. False when the GL reported an error.
    bool uploadBufferObject(GLenum target, GLuint& id, u32& allocated, const void* data, u32 size,
                            scene::EHardwareMappingHint hint);
    /// True when the GL reads `SColor` vertex colours as they lie in memory.
    bool vertexColorsInPlace() const;

    // Lights, fog and clip planes.
    s32 addDynamicLight(const SLight& light) override;
    void setDynamicLightOn(u32 index, bool on) override;
    void removeAllDynamicLights() override;
    void setAmbientLight(const SColorf& color) override;
    void setFog(SColor color, EFogType fogType, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
    bool setClipPlane(u32 index, const core::plane3df& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    /// Gives a requested light the first free GL light, if any.
    void assignHardwareLight(u32 index);
    /// Sends a stored clip plane under the view matrix.
    void uploadUserClip(u32 index);

    // Basic render states.
    void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    /// Sets the wrap modes of every bound stage from the material's layers.
    void setWrapMode(const SMaterial& material);
    GLint wrapModeToGL(u8 wrapMode) const;

    // Shader services and render-target support.
    bool setVertexShaderConstant(const c8* name, const f32* floats, u32 count) override;
    bool setVertexShaderConstant(const c8* name, const bool* bools, u32 count) override;
    bool setVertexShaderConstant(const c8* name, const s32* ints, u32 count) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, u32 count) override;
    bool setPixelShaderConstant(const c8* name, const bool* bools, u32 count) override;
    bool setPixelShaderConstant(const c8* name, const s32* ints, u32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    IVideoDriver* getVideoDriver() override { return this; }
    s32 addShaderMaterial(const c8* vertexShaderProgram, const c8* pixelShaderProgram,
                          IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8* vertexShaderEntryPointName,
                                   s32 vertexShaderTarget, const c8* pixelShaderProgram,
                                   const c8* pixelShaderEntryPointName, s32 pixelShaderTarget,
                                   const c8* geometryShaderProgram, const c8* geometryShaderEntryPointName,
                                   s32 geometryShaderTarget, EPrimitiveType inputType, EPrimitiveType outputType,
                                   u32 verticesOut, IShaderConstantCallback* callback, s32 baseMaterial, s32 userData,
                                   s32 shadingLanguage) override;
    /// A depth attachment for a frame-buffer render target, shared between targets of one size when `shared`;
    /// one reference for the caller, null for other textures.
    ITexture* obtainDepthTexture(ITexture* texture, bool shared);
    /// Forgets a shared depth attachment.
    void releaseDepthTexture(ITexture* texture);
    GLenum primitiveTypeToGL(EPrimitiveType type) const;
    GLenum blendFactorToGL(u32 factor) const;
    GLenum depthFormatForZBits() const;
    /// Sets the stored and the GL viewport to a whole target of that size.
    void setViewportInStep(u32 width, u32 height);
    /// Clears the current target's colour and depth buffers, as asked.
    void clearTarget(bool clearColor, bool clearDepth, SColor color);
    /// The window's left or right draw buffer: back or front as the window is double buffered.
    GLenum windowDrawBuffer(bool left) const;
    /// Applies the per-target colour masks and blending of a multiple-target set, over the material's.
    void applyMultipleRenderTargetStates();
    /// True when a GL error is pending.
    bool checkGLError();

    // Stencil shadows, occlusion queries and screenshots.
    void drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail,
                                 u32 debugDataVisible) override;
    void drawStencilShadow(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                           SColor lowerRight) override;
    void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh) override;
    void removeOcclusionQuery(scene::ISceneNode* node) override;
    void runOcclusionQuery(scene::ISceneNode* node, bool visible) override;
    void updateOcclusionQuery(scene::ISceneNode* node, bool block) override;
    u32 getOcclusionQueryResult(scene::ISceneNode* node) const override;
    /// Deletes a GL query object.
    void deleteQueryObject(GLuint id);
    IImage* createScreenShot(EColorFormat format, ERenderTarget target) override;

    // Render targets.
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                     EColorFormat format) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(ERenderTarget target, bool clearTarget, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(const core::array<SRenderTarget>& targets, bool clearBackBuffer, bool clearZBuffer,
                         SColor color) override;

    // 2D drawing.
    void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                   EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType) override;
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>* clip, SColor color, bool useAlphaChannelOfTexture) override;
    void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                          const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clip, SColor color,
                          bool useAlphaChannelOfTexture) override;
    void draw2DImage(const ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>* clip, const SColor* colors, bool useAlphaChannelOfTexture) override;
    void draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip) override;
    void draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight, const core::rect<s32>* clip) override;
    void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color) override;
    void drawPixel(u32 x, u32 y, const SColor& color) override;
    using CNullVideoDriver::draw2DImage;
    using CNullVideoDriver::draw2DImageBatch;
    using CNullVideoDriver::draw2DRectangle;
    /// Draws `sourceRects[indices[i]]` side by side from `position`, one quad each, inside `clip` (null: no
    /// clipping); stops at the first invalid rectangle.
    void draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& position,
                          const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                          const core::rect<s32>* clip, SColor color, bool useAlphaChannelOfTexture);
    /// Brings the GL into 2D mode for one call: `alpha` blends by the colour's alpha, `texture` draws textured,
    /// `alphaChannel` blends by the texture's alpha.
    void setRenderStates2D(bool alpha, bool texture, bool alphaChannel);

    // For the material renderers, textures and render targets.

    /// What a texture or renderer holds to learn that the driver or its context is gone.
    COpenGLDriverHandle* handle() const { return handle_.get(); }
    /// The window's context ends while the driver is still held: the texture cache, hardware buffers and
    /// occlusion queries are emptied through it now, and from then on neither what the driver handed out nor the
    /// driver's own destruction calls the GL. Nor are frames presented any more.
    void endContext();
    /// Another window takes the context, which ends, while the device and what it made live on: the hardware
    /// buffers are deleted through the context now, and from then on the driver calls no GL entry point and
    /// presents no frame, and what it handed out calls the GL no more. Textures stay in the cache, for the
    /// materials that name them.
    void loseContext();
    /// False once the driver's context is gone.
    bool hasContext() const { return handle_->get() != nullptr; }
    /// True while the context is there; otherwise logs that `what` could not be created for want of it.
    bool contextFor(const c8* what) const;
    const COpenGLExtensionTable& extensions() const { return extensions_; }
    /// The table itself, for tests that imitate a poorer GL after start-up.
    COpenGLExtensionTable& extensionsForTesting() { return extensions_; }
    COpenGLStateCache& stateCache() { return stateCache_; }
    /// The texture bound on a stage (0 to 3), or null.
    const ITexture* getStageTexture(u32 stage) const
    {
        return stage < stageTextures_.size() ? stageTextures_[stage].get() : nullptr;
    }
    /// Selects a texture unit when the GL has several.
    void selectTextureUnit(u32 unit);
    /// The material last handed to the renderers.
    const SMaterial& getLastMaterial() const { return lastMaterial_; }
    const SMaterial& getCurrentMaterial() const { return currentMaterial_; }
    /// The creation parameters as the device handed them over, with the sRGB switch cleared when the GL cannot
    /// serve it.
    const SDeviceCreationParameters& getCreationParameters() const { return creationParams_; }
    EOpenGLRenderMode getRenderMode() const { return renderMode_; }
    /// The renderer whose state is in force, or null: the one to unset before other drawing takes over.
    IMaterialRenderer* getRendererInForce() const;
    /// Asks the next 3D draw to apply every material state.
    void requestRenderStateReset() { resetRenderStates_ = true; }

protected:
    /// One light as added, with the GL light it holds.
    struct SRequestedLight
    {
        SLight Light;
        /// GL_LIGHT0 + n, or -1 while the light has none.
        s32 hardwareLightIndex = -1;
        bool wantedOn = true;
    };

    /// One GL user clip plane.
    struct SUserClipSlot
    {
        core::plane3df Plane{core::vector3df(0.0f, 1.0f, 0.0f), -0.0f};
        bool Enabled = false;
    };

    /// Creates the renderers of the six normal-map and parallax-map types, in type order.
    void createShaderMaterialRenderers();
    /// Loads the texture matrix of a layer into GL.
    void loadTextureMatrix(u32 layer, const core::matrix4& matrix);
    /// Settles the texture bindings of the stages from `currentMaterial_` before a draw.
    void bindMaterialTextures();
    /// Releases the state of the renderer in force before drawing that is not of a material.
    void unsetRendererInForce();
    /// Points GL's client arrays at the vertices, draws, and switches the arrays off again. 2D vertices go
    /// without normals, tangents and depth.
    void drawClientArrays(const void* vertices, const void* indices, u32 primitiveCount, EVertexType vertexType,
                          EPrimitiveType primitiveType, EIndexType indexType, bool threeD);
    /// Loads view x world into the model-view matrix, re-sending the enabled clip planes under the view.
    void loadModelView();
    void releaseAfterDraw() override;
    /// True when a stage, a kept material or the render target names the texture.
    bool usesTexture(const ITexture* texture) const;

    RefPtr<COpenGLDriverHandle> handle_ = makeRef<COpenGLDriverHandle>(this);
    COpenGLExtensionTable extensions_;
    COpenGLStateCache stateCache_{extensions_};
    core::stringw driverName_;
    std::array<core::matrix4, 7> matrices_;
    core::array<u8> colorScratch_;
    EOpenGLRenderMode renderMode_ = RENDER_MODE_NONE;
    bool resetRenderStates_ = true;
    bool transformsChanged_ = true;
    u8 antiAliasLevel_ = 0;
    SMaterial currentMaterial_;
    SMaterial lastMaterial_;
    /// The renderer type whose onSetMaterial ran last and whose state is in force; -1 for none.
    s32 rendererInForce_ = -1;
    ITexture* renderTargetTexture_ = nullptr;
    core::array<SRenderTarget> multipleRenderTargets_;
    /// The targets of `multipleRenderTargets_` in use; 0 unless several are.
    u32 multipleRenderTargetCount_ = 0;
    ERenderTarget currentTarget_ = RENDER_TARGET_FRAME_BUFFER;
    std::array<RefPtr<const ITexture>, 4> stageTextures_;
    core::array<ITexture*> sharedDepthTextures_;
    core::array<SUserClipSlot> userClips_;
    core::dimension2d<u32> renderTargetSize_{0, 0};
    core::stringc vendorName_;
    core::matrix4 textureFlip_;
    EColorFormat backBufferFormat_ = R8G8B8;
    SDeviceCreationParameters creationParams_;
    core::array<SRequestedLight> requestedLights_;
    CSDLDevice* sdlDevice_ = nullptr;
    /// Whether the texture matrix GL has for a layer includes the render-target flip.
    std::array<bool, 4> flippedLayers_{};
    /// Bit n set: GL_LIGHT0 + n is enabled.
    u32 usedHardwareLights_ = 0;
    /// The query object of the occlusion query that runs, 0 while none does, and whether it was removed meanwhile.
    GLuint runningQuery_ = 0;
    bool runningQueryRemoved_ = false;
    /// Textures removed from the cache while a draw ran that binds or names them; they leave the stages, the kept
    /// materials and the target when it returns. Room for each that four stages, two materials and the target
    /// can name, and a few more; past these they go at once.
    std::array<RefPtr<ITexture>, 16> texturesAfterDraw_;
};

} // namespace kel::video
