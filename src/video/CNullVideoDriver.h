#pragma once

#include "kel/core/Registry.h"
#include "kel/core/array.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/IImageLoader.h"
#include "kel/video/IImageWriter.h"
#include "kel/video/IMaterialRenderer.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"
#include "kel/video/SHardwareBufferLink.h"
#include "video/CFrameRateCounter.h"

#include <array>
#include <map>
#include <memory>

namespace kel::io
{
class IAttributes;
} // namespace kel::io

namespace kel::video
{

/// The base of every driver, and alone a complete driver that draws nothing: it keeps the texture cache, the
/// image readers and writers, the material renderer table, the dynamic lights, the hardware-buffer and
/// occlusion-query bookkeeping, the fog, viewport and screen state, the driver attributes and the feature
/// switches, and builds every composite drawing call from the primitive ones, always through the interface so
/// that a real driver's primitives run.
class CNullVideoDriver : public IVideoDriver
{
public:
    /// `fileSystem` (held; may be null, then no file opens) serves textures, images and shader programs.
    CNullVideoDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize);
    ~CNullVideoDriver() override;

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, const SExposedWindowData& windowData,
                    const core::rect<s32>* sourceRect) override;
    bool endScene() override;
    bool queryFeature(EVideoDriverFeature feature) const override;
    void disableFeature(EVideoDriverFeature feature, bool disable) override;
    const io::IAttributes& getDriverAttributes() const override { return *attributes_; }
    bool checkDriverStatus() override { return false; }
    void setTransform(ETransformationState, const core::matrix4&) override {}
    const core::matrix4& getTransform(ETransformationState) const override { return transformation_; }
    u32 getImageLoaderCount() const override { return imageLoaders_.count(); }
    IImageLoader* getImageLoader(u32 index) override { return imageLoaders_.get(index); }
    u32 getImageWriterCount() const override { return imageWriters_.count(); }
    IImageWriter* getImageWriter(u32 index) override { return imageWriters_.get(index); }
    void setMaterial(const SMaterial&) override {}

    ITexture* getTexture(const io::path& fileName) override;
    ITexture* getTextureFromFile(io::IReadFile* file) override;
    ITexture* getTextureByIndex(u32 index) override;
    u32 getTextureCount() const override { return textures_.size(); }
    void renameTexture(ITexture* texture, const io::path& newName) override;
    ITexture* addEmptyTexture(const core::dimension2d<u32>& size, const io::path& name, EColorFormat format) override;
    ITexture* addTextureFromImage(const io::path& name, IImage* image, void* mipmapData) override;
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>&, const io::path&, EColorFormat) override
    {
        return nullptr;
    }
    void removeTexture(ITexture* texture) override;
    void removeAllTextures() override;

    void removeHardwareBuffer(const scene::IMeshBuffer* meshBuffer) override;
    void removeAllHardwareBuffers() override;

    void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh) override;
    void removeOcclusionQuery(scene::ISceneNode* node) override;
    void removeAllOcclusionQueries() override;
    void runOcclusionQuery(scene::ISceneNode* node, bool visible) override;
    void runAllOcclusionQueries(bool visible) override;
    void updateOcclusionQuery(scene::ISceneNode*, bool) override {}
    void updateAllOcclusionQueries(bool block) override;
    u32 getOcclusionQueryResult(scene::ISceneNode*) const override { return 0xFFFFFFFF; }

    void applyColorKey(ITexture* texture, SColor color, bool zeroTexels) override;
    void applyColorKeyAt(ITexture* texture, core::vector2d<s32> colorKeyPixel, bool zeroTexels) override;
    void convertToNormalMap(ITexture* texture, f32 amplitude) override;

    bool setRenderTarget(ITexture*, bool, bool, SColor) override { return false; }
    bool setRenderTarget(ERenderTarget target, bool clearTarget, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(const core::array<SRenderTarget>&, bool, bool, SColor) override { return false; }
    void setViewPort(const core::rect<s32>&) override {}
    const core::rect<s32>& getViewPort() const override { return viewPort_; }

    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType) override;
    void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                   EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType) override;
    void draw3DLine(const core::vector3df&, const core::vector3df&, SColor) override {}
    void draw3DTriangle(const core::triangle3df& triangle, SColor color) override;
    void draw3DBox(const core::box3df& box, SColor color) override;
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination) override;
    void draw2DImage(const ITexture*, const core::vector2d<s32>&, const core::rect<s32>&, const core::rect<s32>*,
                     SColor, bool) override
    {
    }
    void draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& position,
                          const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                          s32 kerningWidth, const core::rect<s32>* clip, SColor color,
                          bool useAlphaChannelOfTexture) override;
    void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                          const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clip, SColor color,
                          bool useAlphaChannelOfTexture) override;
    void draw2DImage(const ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>* clip, const SColor* colors, bool useAlphaChannelOfTexture) override;
    void draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip) override;
    void draw2DRectangle(const core::rect<s32>&, SColor, SColor, SColor, SColor, const core::rect<s32>*) override {}
    void draw2DRectangleOutline(const core::rect<s32>& area, SColor color) override;
    void draw2DLine(const core::vector2d<s32>&, const core::vector2d<s32>&, SColor) override {}
    void drawPixel(u32, u32, const SColor&) override {}
    void draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color, s32 vertexCount) override;
    void drawStencilShadowVolume(const core::array<core::vector3df>&, bool, u32) override {}
    void drawStencilShadow(bool, SColor, SColor, SColor, SColor) override {}
    void drawMeshBuffer(const scene::IMeshBuffer* meshBuffer) override;
    void drawMeshBufferNormals(const scene::IMeshBuffer* meshBuffer, f32 length, SColor color) override;

    void setFog(SColor color, EFogType fogType, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
    void getFog(SColor& color, EFogType& fogType, f32& start, f32& end, f32& density, bool& pixelFog,
                bool& rangeFog) override;
    EColorFormat getColorFormat() const override { return R5G6B5; }
    const core::dimension2d<u32>& getScreenSize() const override { return screenSize_; }
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override { return screenSize_; }
    s32 getFPS() const override { return frameRateCounter_.getFramesPerSecond(); }
    u32 getPrimitiveCountDrawn(u32 mode) const override;

    void removeAllDynamicLights() override { dynamicLights_.clear(); }
    s32 addDynamicLight(const SLight& light) override;
    u32 getMaxDynamicLightCount() const override { return 0; }
    u32 getDynamicLightCount() const override { return dynamicLights_.size(); }
    const SLight& getDynamicLight(u32 index) const override;
    void setDynamicLightOn(u32, bool) override {}

    const wchar* getName() const override { return L"Keldrith NullDevice"; }
    void addImageLoader(IImageLoader* loader) override { imageLoaders_.add(loader); }
    void addImageWriter(IImageWriter* writer) override { imageWriters_.add(writer); }
    u32 getMaxPrimitiveCount() const override { return 0xFFFFFFFF; }
    void setTextureCreationFlag(u32 flag, bool enabled) override;
    bool getTextureCreationFlag(u32 flag) const override { return (textureCreationFlags_ & flag) != 0; }

    IImage* createImageFromFile(const io::path& fileName) override;
    IImage* createImageFromFile(io::IReadFile* file) override;
    bool writeImageToFile(IImage* image, const io::path& fileName, u32 parameter) override;
    bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 parameter) override;
    IImage* createImageFromData(EColorFormat format, const core::dimension2d<u32>& size, void* data,
                                bool ownForeignMemory, bool deleteMemoryWhenDropped) override;
    IImage* createImage(EColorFormat format, const core::dimension2d<u32>& size) override;
    IImage* createImage(EColorFormat format, IImage* imageToCopy) override;
    IImage* createImage(IImage* imageToCopy, const core::vector2d<s32>& position,
                        const core::dimension2d<u32>& size) override;
    IImage* createImageFromTexture(ITexture* texture, const core::vector2d<s32>& position,
                                   const core::dimension2d<u32>& size) override;

    void onResize(const core::dimension2d<u32>& size) override;

    s32 addMaterialRenderer(IMaterialRenderer* renderer, const c8* name) override;
    IMaterialRenderer* getMaterialRenderer(u32 index) const override;
    u32 getMaterialRendererCount() const override { return materialRenderers_.size(); }
    const c8* getMaterialRendererName(u32 index) const override;
    void setMaterialRendererName(s32 index, const c8* name) override;
    io::IAttributes* materialToAttributes(const SMaterial& material,
                                          const io::SAttributeReadWriteOptions* options) override;
    void materialFromAttributes(SMaterial& material, io::IAttributes* attributes) override;

    const SExposedWindowData& getWindowData() const override { return windowData_; }
    EDriverType getDriverType() const override { return DRIVER_NULL; }
    IShaderProgramServices* getShaderProgramServices() override { return this; }
    scene::IMeshTools* getMeshTools() override { return meshTools_.get(); }
    void clearZBuffer() override {}
    IImage* createScreenShot(EColorFormat, ERenderTarget) override { return nullptr; }
    ITexture* findTexture(const io::path& fileName) override;
    bool setClipPlane(u32, const core::plane3df&, bool) override { return false; }
    void enableClipPlane(u32, bool) override {}
    void setMinHardwareBufferVertexCount(u32 count) override { minHardwareBufferVertexCount_ = count; }
    SOverrideMaterial& getOverrideMaterial() override { return overrideMaterial_; }
    SMaterial& getMaterial2D() override { return material2D_; }
    void enableMaterial2D(bool enable) override { material2DEnabled_ = enable; }
    core::stringc getVendorInfo() override { return "Not available on this driver."; }
    void setAmbientLight(const SColorf&) override {}
    void setZWriteOnTransparent(bool flag) override { zWriteOnTransparent_ = flag; }
    core::dimension2d<u32> getMaxTextureSize() const override { return {65536, 65536}; }
    void convertColor(const void* source, EColorFormat sourceFormat, s32 count, void* destination,
                      EColorFormat destinationFormat) const override;

    SHardwareBufferLink* getHardwareBuffer(const scene::IMeshBuffer* meshBuffer) override;
    bool updateHardwareBuffer(SHardwareBufferLink*) override { return false; }
    void drawHardwareBuffer(SHardwareBufferLink*) override {}
    void deleteHardwareBuffer(SHardwareBufferLink* link) override;
    SHardwareBufferLink* createHardwareBuffer(const scene::IMeshBuffer*) override { return nullptr; }
    void purgeUnusedHardwareBuffers() override;
    bool shouldUseHardwareBuffer(const scene::IMeshBuffer* meshBuffer) const override;

    s32 addShaderMaterial(const c8* vertexShaderProgram, const c8* pixelShaderProgram,
                          IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, io::IReadFile* pixelShaderProgram,
                                   IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
                                   const io::path& pixelShaderProgramFileName, IShaderConstantCallback* callback,
                                   s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8* vertexShaderEntryPointName,
                                   s32 vertexShaderTarget, const c8* pixelShaderProgram,
                                   const c8* pixelShaderEntryPointName, s32 pixelShaderTarget,
                                   const c8* geometryShaderProgram, const c8* geometryShaderEntryPointName,
                                   s32 geometryShaderTarget, EPrimitiveType inputType, EPrimitiveType outputType,
                                   u32 verticesOut, IShaderConstantCallback* callback, s32 baseMaterial, s32 userData,
                                   s32 shadingLanguage) override;
    s32 addHighLevelShaderMaterialFromFiles(
        const io::path& vertexShaderProgramFileName, const c8* vertexShaderEntryPointName, s32 vertexShaderTarget,
        const io::path& pixelShaderProgramFileName, const c8* pixelShaderEntryPointName, s32 pixelShaderTarget,
        const io::path& geometryShaderProgramFileName, const c8* geometryShaderEntryPointName, s32 geometryShaderTarget,
        EPrimitiveType inputType, EPrimitiveType outputType, u32 verticesOut, IShaderConstantCallback* callback,
        s32 baseMaterial, s32 userData, s32 shadingLanguage) override;
    s32 addHighLevelShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, const c8* vertexShaderEntryPointName,
                                            s32 vertexShaderTarget, io::IReadFile* pixelShaderProgram,
                                            const c8* pixelShaderEntryPointName, s32 pixelShaderTarget,
                                            io::IReadFile* geometryShaderProgram,
                                            const c8* geometryShaderEntryPointName, s32 geometryShaderTarget,
                                            EPrimitiveType inputType, EPrimitiveType outputType, u32 verticesOut,
                                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData,
                                            s32 shadingLanguage) override;

    ITexture* createRenderTargetTexture(const core::dimension2d<u32>& size, const c8* name) override;
    ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) override;

    // For the drivers built on this base.

    /// Adds a texture made elsewhere to the cache, which holds it; null is ignored.
    void addTexture(ITexture* texture);
    /// Adds a renderer under its built-in name and drops the caller's reference. Returns its type number or -1.
    s32 addAndDropMaterialRenderer(IMaterialRenderer* renderer);
    /// Drops every material renderer.
    void dropAllMaterialRenderers() { materialRenderers_.clear(); }
    /// False, with a logged reason, when `primitiveCount` is more than the driver can draw at once.
    bool checkPrimitiveCount(u32 primitiveCount) const;
    /// Logs "Using renderer: " and the driver's name.
    void logRendererName() const;
    /// Keeps a link that `createHardwareBuffer` made; the driver owns it from now on.
    void addHardwareBuffer(SHardwareBufferLink* link);
    /// The switch of a feature (false outside the features).
    bool isFeatureEnabled(EVideoDriverFeature feature) const
    {
        return feature < FEATURE_COUNT && featureEnabled_[feature];
    }

protected:
    /// Held on the stack by each draw call that may run the application's code (a material renderer, and what it
    /// calls): it holds the driver, and what that code removes of the objects a draw walks (hardware buffers, a
    /// real driver's bound textures) goes once the outermost draw returns.
    class DrawScope
    {
    public:
        explicit DrawScope(CNullVideoDriver& driver) : driver_(&driver) { ++driver.drawDepth_; }
        ~DrawScope()
        {
            if (--driver_->drawDepth_ == 0 && driver_->releasePending_)
                driver_->releaseAfterDraw();
        }
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;

    private:
        RefPtr<CNullVideoDriver> driver_;
    };

    /// True while a draw call runs.
    bool drawing() const { return drawDepth_ != 0; }
    /// Asks the outermost draw to call `releaseAfterDraw` when it returns.
    void releaseWhenDrawn() { releasePending_ = true; }
    /// Lets go of what was removed while a draw ran. A real driver lets go of its own first, then calls this.
    virtual void releaseAfterDraw();

    /// One occlusion query: the node and the mesh drawn for it, both held.
    struct SOcclusionQueryEntry
    {
        RefPtr<scene::ISceneNode> Node;
        RefPtr<const scene::IMesh> Mesh;
        /// The driver's query object; 0 while there is none.
        u32 QueryId = 0;
        /// 0xFFFFFFFF while there is no result.
        u32 Result = 0xFFFFFFFF;
        /// -1 until the query is first run, then the updates since its last run.
        s32 Run = -1;
    };

    struct SMaterialRendererEntry
    {
        core::stringc Name;
        RefPtr<IMaterialRenderer> Renderer;
    };

    /// The entry of the node's query, or -1.
    s32 findOcclusionQuery(const scene::ISceneNode* node) const;

    core::array<SOcclusionQueryEntry> occlusionQueries_;
    core::array<SLight> dynamicLights_;
    core::array<SMaterialRendererEntry> materialRenderers_;
    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<scene::IMeshTools> meshTools_;
    core::rect<s32> viewPort_;
    core::dimension2d<u32> screenSize_;
    core::matrix4 transformation_;
    CFrameRateCounter frameRateCounter_;
    u32 primitivesDrawn_ = 0;
    u32 minHardwareBufferVertexCount_ = 500;
    u32 textureCreationFlags_ = TEXTURE_ALWAYS_32_BIT | TEXTURE_CREATE_MIP_MAPS;
    f32 fogStart_ = 50.0f;
    f32 fogEnd_ = 100.0f;
    f32 fogDensity_ = 0.01f;
    SColor fogColor_{0x00FFFFFF};
    SExposedWindowData windowData_;
    RefPtr<io::IAttributes> attributes_;
    SOverrideMaterial overrideMaterial_;
    SMaterial material2D_;
    SMaterial initMaterial2D_;
    bool material2DEnabled_ = false;
    EFogType fogType_ = FOG_LINEAR;
    bool pixelFog_ = false;
    bool rangeFog_ = false;
    bool zWriteOnTransparent_ = false;
    std::array<bool, FEATURE_COUNT> featureEnabled_;

private:
    /// The bodies of `getTexture`, `getTextureFromFile` and `createImageFromFile`, which run them inside the load
    /// boundary.
    ITexture* findOrLoadTexture(const io::path& fileName);
    ITexture* findOrLoadTexture(io::IReadFile* file);
    IImage* readImage(io::IReadFile* file);
    /// A texture named after the file, from the image the readers make of it; null when there is none.
    RefPtr<ITexture> loadTexture(io::IReadFile* file);
    /// The body of `addEmptyTexture` and `addTextureFromImage`: the driver's texture of the image, cached.
    ITexture* addTextureOf(IImage* image, const io::path& name, void* mipmapData);
    /// Lets the driver let go of a texture just made (an upload binds it) when memory runs out before the call
    /// that made it hands it out.
    auto unbindOnUnwind(const RefPtr<ITexture>& texture);

    using HardwareBufferLinks = std::map<const scene::IMeshBuffer*, std::unique_ptr<SHardwareBufferLink>>;
    /// Frees a link taken out of the record, or keeps it until the draw that may use it returns. Takes no memory.
    void letGoOfLink(HardwareBufferLinks::node_type link);

    core::array<RefPtr<ITexture>> textures_;
    core::Registry<IImageLoader> imageLoaders_;
    core::Registry<IImageWriter> imageWriters_;
    HardwareBufferLinks hardwareBuffers_;
    /// Links removed while a draw ran, which go once it returns; several may be of one mesh buffer.
    std::multimap<const scene::IMeshBuffer*, std::unique_ptr<SHardwareBufferLink>> retiredHardwareBuffers_;
    u32 drawDepth_ = 0;
    bool releasePending_ = false;
};

/// A null driver with a placeholder renderer for each built-in material type; one reference for the caller.
IVideoDriver* createNullDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize);

} // namespace kel::video
