/*
 * Answers calls to the video driver and texture interfaces with fixed results, so that code which
 * needs a driver or texture pointer can run without a graphics device. Setters keep nothing, so a
 * getter does not report what was set before it, and no call has to come before another. The
 * driver has no data members; the getters that return a reference hand out function-local statics,
 * which every driver object in the program shares. The driver never makes a StubTexture itself: a
 * test creates one and returns it from its own override.
 */
#pragma once

// A video driver and a texture that do nothing: every operation returns null, zero, false or a default value.
// Tests derive from them and override what they need.

#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"

namespace kel::video
{

// The parameters keep their names, so that each line reads as the interface does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class StubTexture : public ITexture
{
public:
    // The name is the one thing a caller can choose; it goes straight to the ITexture base, and
    // the size has no parameter here.
    explicit StubTexture(const io::path& name) : ITexture(name) {}

    // Null means that there are no pixels to reach, whatever the mode or level. Code under test
    // that writes through the result needs a subclass that returns real memory, and that subclass
    // must then override getPitch as well.
    void* lock(ETextureLockMode mode, u32 mipmapLevel) override { return nullptr; }
    // Does not depend on lock, so an unlock without a lock before it, or after one that returned
    // null, changes nothing.
    void unlock() override {}
    // Shares one member with getSize, so the two sizes agree until a subclass overrides one of
    // them. A test that needs an original size different from the actual one overrides both.
    const core::dimension2d<u32>& getOriginalSize() const override { return size_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }
    // The empty braces give the enumeration's zero value, not a value chosen to match a certain
    // driver. Code that branches on the driver type needs an override.
    EDriverType getDriverType() const override { return {}; }
    EColorFormat getColorFormat() const override { return {}; }
    // With a pitch of 0, a row offset computed as y * pitch is 0 for every row: row 3 gives 3 * 0
    // = 0, the same place as row 0.
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void* mipmapData) override {}

private:
    // Exists so that the size getters have an object to refer to which lives as long as the
    // texture. It is private and nothing here assigns it, so it stays as its default constructor
    // left it; a subclass that wants another size must keep its own member and override the
    // getters.
    core::dimension2d<u32> size_;
};

// Each method is marked override, so a changed signature in the interface stops the build here
// instead of leaving a stray method. A new pure virtual method in the interface needs a body here
// too, or this class and the tests derived from it become abstract. Where a name has several
// overloads, a subclass that overrides one hides the others for calls made through the subclass
// type; a using declaration brings them back. Calls through IVideoDriver are not affected.
class StubVideoDriver : public IVideoDriver
{
public:
    // The result is 0, not a negative number, so a caller that takes only negative values as
    // failure goes on as if a material had been added. The callback is neither stored nor called.
    // The default arguments count only for calls made through this class; a call through
    // IVideoDriver takes the defaults declared there, as C++ picks them by the static type.
    s32 addShaderMaterial(const c8* vertexShaderProgram = nullptr, const c8* pixelShaderProgram = nullptr,
                          IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
                          s32 userData = 0) override
    {
        return {};
    }
    // Neither file is read, so their positions stay where the caller left them, and null for
    // either is accepted.
    s32 addShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, io::IReadFile* pixelShaderProgram,
                                   IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
                                   s32 userData = 0) override
    {
        return {};
    }
    // The names are not opened or checked, so a path that does not exist gives the same 0 as one
    // that does.
    s32 addShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
                                   const io::path& pixelShaderProgramFileName,
                                   IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
                                   s32 userData = 0) override
    {
        return {};
    }
    s32 addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8* vertexShaderEntryPointName = "main",
                                   s32 vertexShaderTarget = 0, const c8* pixelShaderProgram = nullptr,
                                   const c8* pixelShaderEntryPointName = "main", s32 pixelShaderTarget = 0,
                                   const c8* geometryShaderProgram = nullptr,
                                   const c8* geometryShaderEntryPointName = "main", s32 geometryShaderTarget = 0,
                                   EPrimitiveType inputType = PRIMITIVE_TRIANGLES,
                                   EPrimitiveType outputType = PRIMITIVE_TRIANGLE_STRIP, u32 verticesOut = 0,
                                   IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
                                   s32 userData = 0, s32 shadingLanguage = 0) override
    {
        return {};
    }
    s32 addHighLevelShaderMaterialFromFiles(
        const io::path& vertexShaderProgramFileName, const c8* vertexShaderEntryPointName = "main",
        s32 vertexShaderTarget = 0, const io::path& pixelShaderProgramFileName = "",
        const c8* pixelShaderEntryPointName = "main", s32 pixelShaderTarget = 0,
        const io::path& geometryShaderProgramFileName = "", const c8* geometryShaderEntryPointName = "main",
        s32 geometryShaderTarget = 0, EPrimitiveType inputType = PRIMITIVE_TRIANGLES,
        EPrimitiveType outputType = PRIMITIVE_TRIANGLE_STRIP, u32 verticesOut = 0,
        IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID, s32 userData = 0,
        s32 shadingLanguage = 0) override
    {
        return {};
    }
    s32 addHighLevelShaderMaterialFromFiles(
        io::IReadFile* vertexShaderProgram, const c8* vertexShaderEntryPointName = "main", s32 vertexShaderTarget = 0,
        io::IReadFile* pixelShaderProgram = nullptr, const c8* pixelShaderEntryPointName = "main",
        s32 pixelShaderTarget = 0, io::IReadFile* geometryShaderProgram = nullptr,
        const c8* geometryShaderEntryPointName = "main", s32 geometryShaderTarget = 0,
        EPrimitiveType inputType = PRIMITIVE_TRIANGLES, EPrimitiveType outputType = PRIMITIVE_TRIANGLE_STRIP,
        u32 verticesOut = 0, IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
        s32 userData = 0, s32 shadingLanguage = 0) override
    {
        return {};
    }
    // Returns false, so a render loop that checks the result sees a scene that did not begin. A
    // test of what happens inside a frame must override this to return true.
    bool beginScene(bool clearBackBuffer = true, bool clearZBuffer = true, SColor color = SColor(0xFF000000),
                    const SExposedWindowData& windowData = SExposedWindowData(),
                    const core::rect<s32>* sourceRect = nullptr) override
    {
        return {};
    }
    bool endScene() override { return {}; }
    // Reports every feature as absent, which leads code that asks first into its fallback path. A
    // test of the other path overrides this and returns true for the features it needs.
    bool queryFeature(EVideoDriverFeature feature) const override { return {}; }
    void disableFeature(EVideoDriverFeature feature, bool disable = true) override {}
    // The interface asks for a reference, so the object has to outlive the call. The static handle
    // is filled on the first call and keeps the attributes until the program ends; later calls
    // return the same object.
    const io::IAttributes& getDriverAttributes() const override
    {
        static RefPtr<io::IAttributes> value = adopt(io::createAttributes());
        return *value;
    }
    bool checkDriverStatus() override { return {}; }
    void setTransform(ETransformationState state, const core::matrix4& matrix) override {}
    // The state is ignored: one matrix answers for all of them, and setTransform does not change
    // it. A test that checks a transform must record it in its own override of setTransform.
    const core::matrix4& getTransform(ETransformationState state) const override
    {
        static core::matrix4 value{};
        return value;
    }
    // Matches getImageLoader, which returns null for any index: a loop from 0 up to this count
    // runs no step and so never meets the null.
    u32 getImageLoaderCount() const override { return {}; }
    IImageLoader* getImageLoader(u32 index) override { return {}; }
    u32 getImageWriterCount() const override { return {}; }
    IImageWriter* getImageWriter(u32 index) override { return {}; }
    void setMaterial(const SMaterial& material) override {}
    // Null whether or not the name was added before, so code under test sees a texture that failed
    // to load.
    ITexture* getTexture(const io::path& fileName) override { return {}; }
    ITexture* getTextureFromFile(io::IReadFile* file) override { return {}; }
    ITexture* getTextureByIndex(u32 index) override { return {}; }
    u32 getTextureCount() const override { return {}; }
    void renameTexture(ITexture* texture, const io::path& newName) override {}
    // Returns null even for a valid size, so a caller that uses the new texture at once needs an
    // override that gives it one.
    ITexture* addEmptyTexture(const core::dimension2d<u32>& size, const io::path& name,
                              EColorFormat format = A8R8G8B8) override
    {
        return {};
    }
    ITexture* addTextureFromImage(const io::path& name, IImage* image, void* mipmapData = nullptr) override
    {
        return {};
    }
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                     EColorFormat format = COLOR_FORMAT_UNKNOWN) override
    {
        return {};
    }
    // Releases nothing. A subclass that keeps textures of its own has to override this and
    // removeAllTextures, or they stay until the subclass itself frees them.
    void removeTexture(ITexture* texture) override {}
    void removeAllTextures() override {}
    void removeHardwareBuffer(const scene::IMeshBuffer* meshBuffer) override {}
    void removeAllHardwareBuffers() override {}
    void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh = nullptr) override {}
    void removeOcclusionQuery(scene::ISceneNode* node) override {}
    void removeAllOcclusionQueries() override {}
    void runOcclusionQuery(scene::ISceneNode* node, bool visible = false) override {}
    void runAllOcclusionQueries(bool visible = false) override {}
    void updateOcclusionQuery(scene::ISceneNode* node, bool block = true) override {}
    void updateAllOcclusionQueries(bool block = true) override {}
    // The answer is 0 for any node, also after runOcclusionQuery and updateOcclusionQuery, since
    // neither records a query.
    u32 getOcclusionQueryResult(scene::ISceneNode* node) const override { return {}; }
    void applyColorKey(ITexture* texture, SColor color, bool zeroTexels = false) override {}
    void applyColorKeyAt(ITexture* texture, core::vector2d<s32> colorKeyPixel, bool zeroTexels = false) override {}
    void convertToNormalMap(ITexture* texture, f32 amplitude = 1.0f) override {}
    // False for any target, null included, so callers that check the result take the switch as
    // failed and may skip the drawing that follows.
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                         SColor color = SColor(0)) override
    {
        return {};
    }
    bool setRenderTarget(ERenderTarget target, bool clearTarget = true, bool clearZBuffer = true,
                         SColor color = SColor(0)) override
    {
        return {};
    }
    bool setRenderTarget(const core::array<SRenderTarget>& targets, bool clearBackBuffer = true,
                         bool clearZBuffer = true, SColor color = SColor(0)) override
    {
        return {};
    }
    void setViewPort(const core::rect<s32>& area) override {}
    // Not linked to setViewPort: the rectangle stays at its initial value after an area was set.
    const core::rect<s32>& getViewPort() const override
    {
        static core::rect<s32> value{};
        return value;
    }
    // The vertex and index pointers are never read, so null pointers or counts that do not match
    // the data do no harm here. A subclass that counts or records draws can start from this
    // method, but the other draw methods do not pass through it and need their own overrides.
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 EVertexType vertexType = VERTEX_STANDARD,
                                 EPrimitiveType primitiveType = PRIMITIVE_TRIANGLES,
                                 EIndexType indexType = INDEX_16_BIT) override
    {
    }
    void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                   EVertexType vertexType = VERTEX_STANDARD,
                                   EPrimitiveType primitiveType = PRIMITIVE_TRIANGLES,
                                   EIndexType indexType = INDEX_16_BIT) override
    {
    }
    void draw3DLine(const core::vector3df& start, const core::vector3df& end,
                    SColor color = SColor(0xFFFFFFFF)) override
    {
    }
    void draw3DTriangle(const core::triangle3df& triangle, SColor color = SColor(0xFFFFFFFF)) override {}
    void draw3DBox(const core::box3df& box, SColor color = SColor(0xFFFFFFFF)) override {}
    // The three overloads do not call one another, so a test that wants to catch every 2D image
    // draw overrides each of them and the two batch forms as well.
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination) override {}
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>* clip = nullptr, SColor color = SColor(0xFFFFFFFF),
                     bool useAlphaChannelOfTexture = false) override
    {
    }
    void draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& position,
                          const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                          s32 kerningWidth = 0, const core::rect<s32>* clip = nullptr,
                          SColor color = SColor(0xFFFFFFFF), bool useAlphaChannelOfTexture = false) override
    {
    }
    void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                          const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clip = nullptr,
                          SColor color = SColor(0xFFFFFFFF), bool useAlphaChannelOfTexture = false) override
    {
    }
    void draw2DImage(const ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>* clip = nullptr, const SColor* colors = nullptr,
                     bool useAlphaChannelOfTexture = false) override
    {
    }
    void draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip = nullptr) override {}
    void draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight, const core::rect<s32>* clip = nullptr) override
    {
    }
    void draw2DRectangleOutline(const core::rect<s32>& area, SColor color = SColor(0xFFFFFFFF)) override {}
    void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end,
                    SColor color = SColor(0xFFFFFFFF)) override
    {
    }
    void drawPixel(u32 x, u32 y, const SColor& color) override {}
    void draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color, s32 vertexCount) override {}
    void drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail = true,
                                 u32 debugDataVisible = 0) override
    {
    }
    void drawStencilShadow(bool clearStencilBuffer = false, SColor upperLeft = SColor(0xFF000000),
                           SColor upperRight = SColor(0xFF000000), SColor lowerLeft = SColor(0xFF000000),
                           SColor lowerRight = SColor(0xFF000000)) override
    {
    }
    // Does not forward to drawVertexPrimitiveList or to the hardware buffer methods, so overriding
    // those alone does not show mesh buffers that are drawn.
    void drawMeshBuffer(const scene::IMeshBuffer* meshBuffer) override {}
    void drawMeshBufferNormals(const scene::IMeshBuffer* meshBuffer, f32 length,
                               SColor color = SColor(0xFFFFFFFF)) override
    {
    }
    void setFog(SColor color = SColor(0x00FFFFFF), EFogType fogType = FOG_LINEAR, f32 start = 50.0f, f32 end = 100.0f,
                f32 density = 0.01f, bool pixelFog = false, bool rangeFog = false) override
    {
    }
    // Writes to none of its reference parameters: the caller's variables keep the values they had,
    // so they must be initialised before the call if they are read after it.
    void getFog(SColor& color, EFogType& fogType, f32& start, f32& end, f32& density, bool& pixelFog,
                bool& rangeFog) override
    {
    }
    EColorFormat getColorFormat() const override { return {}; }
    // Has its own static, apart from the one in getCurrentRenderTargetSize, and onResize changes
    // neither. A test that needs a certain screen size overrides both when the code may ask for
    // either.
    const core::dimension2d<u32>& getScreenSize() const override
    {
        static core::dimension2d<u32> value{};
        return value;
    }
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override
    {
        static core::dimension2d<u32> value{};
        return value;
    }
    s32 getFPS() const override { return {}; }
    // Stays 0 after any number of draw calls, as the draw methods count nothing.
    u32 getPrimitiveCountDrawn(u32 mode = 0) const override { return {}; }
    void removeAllDynamicLights() override {}
    // Returns 0 for each light while getDynamicLightCount also stays 0, so the result is no index
    // into a stored light.
    s32 addDynamicLight(const SLight& light) override { return {}; }
    u32 getMaxDynamicLightCount() const override { return {}; }
    u32 getDynamicLightCount() const override { return {}; }
    // Does not check the index: any value gives the same default light, even though the count is
    // 0.
    const SLight& getDynamicLight(u32 index) const override
    {
        static SLight value{};
        return value;
    }
    void setDynamicLightOn(u32 index, bool on) override {}
    // A null pointer, not an empty text, so a caller that builds a string from it or prints it
    // needs an override that returns a name.
    const wchar* getName() const override { return {}; }
    // The loader is not stored, so this driver gives it no longer life, and getImageLoaderCount
    // stays 0.
    void addImageLoader(IImageLoader* loader) override {}
    void addImageWriter(IImageWriter* writer) override {}
    // A limit of 0 puts any draw that is not empty above it: a caller that tests 1 > limit finds 1
    // > 0 true. Code that splits its work by this limit needs an override with a real number.
    u32 getMaxPrimitiveCount() const override { return {}; }
    void setTextureCreationFlag(u32 flag, bool enabled = true) override {}
    // False even for a flag just switched on with setTextureCreationFlag, so code that saves,
    // changes and restores a flag always saves false.
    bool getTextureCreationFlag(u32 flag) const override { return {}; }
    IImage* createImageFromFile(const io::path& fileName) override { return {}; }
    IImage* createImageFromFile(io::IReadFile* file) override { return {}; }
    bool writeImageToFile(IImage* image, const io::path& fileName, u32 parameter = 0) override { return {}; }
    bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 parameter = 0) override { return {}; }
    // Ignores both ownership flags and never touches the data, so the memory remains the caller's
    // to free even when the flags would hand it over.
    IImage* createImageFromData(EColorFormat format, const core::dimension2d<u32>& size, void* data,
                                bool ownForeignMemory = false, bool deleteMemoryWhenDropped = true) override
    {
        return {};
    }
    IImage* createImage(EColorFormat format, const core::dimension2d<u32>& size) override { return {}; }
    IImage* createImage(EColorFormat format, IImage* imageToCopy) override { return {}; }
    IImage* createImage(IImage* imageToCopy, const core::vector2d<s32>& position,
                        const core::dimension2d<u32>& size) override
    {
        return {};
    }
    IImage* createImageFromTexture(ITexture* texture, const core::vector2d<s32>& position,
                                   const core::dimension2d<u32>& size) override
    {
        return {};
    }
    void onResize(const core::dimension2d<u32>& size) override {}
    // Returns 0 and keeps no renderer, so passing that 0 to getMaterialRenderer gives null, in
    // line with a renderer count of 0.
    s32 addMaterialRenderer(IMaterialRenderer* renderer, const c8* name = nullptr) override { return {}; }
    IMaterialRenderer* getMaterialRenderer(u32 index) const override { return {}; }
    u32 getMaterialRendererCount() const override { return {}; }
    const c8* getMaterialRendererName(u32 index) const override { return {}; }
    void setMaterialRendererName(s32 index, const c8* name) override {}
    io::IAttributes* materialToAttributes(const SMaterial& material,
                                          const io::SAttributeReadWriteOptions* options = nullptr) override
    {
        return {};
    }
    // Leaves the material as it came in, so the caller goes on with the values it already held.
    void materialFromAttributes(SMaterial& material, io::IAttributes* attributes) override {}
    const SExposedWindowData& getWindowData() const override
    {
        static SExposedWindowData value{};
        return value;
    }
    EDriverType getDriverType() const override { return {}; }
    IShaderProgramServices* getShaderProgramServices() override { return {}; }
    scene::IMeshTools* getMeshTools() override { return {}; }
    void clearZBuffer() override {}
    IImage* createScreenShot(EColorFormat format = COLOR_FORMAT_UNKNOWN,
                             ERenderTarget target = RENDER_TARGET_FRAME_BUFFER) override
    {
        return {};
    }
    ITexture* findTexture(const io::path& fileName) override { return {}; }
    bool setClipPlane(u32 index, const core::plane3df& plane, bool enable = false) override { return {}; }
    void enableClipPlane(u32 index, bool enable) override {}
    void setMinHardwareBufferVertexCount(u32 count) override {}
    // Returns a reference that can be written to, and the object is static: a change made by one
    // test is still there for the next test in the same program, even with a new driver. Reset it
    // after use, or override this with a member.
    SOverrideMaterial& getOverrideMaterial() override
    {
        static SOverrideMaterial value{};
        return value;
    }
    // Also writable and shared for the whole run, so changes carry over between drivers;
    // enableMaterial2D has no effect on it.
    SMaterial& getMaterial2D() override
    {
        static SMaterial value{};
        return value;
    }
    void enableMaterial2D(bool enable = true) override {}
    core::stringc getVendorInfo() override { return {}; }
    void setAmbientLight(const SColorf& color) override {}
    void setZWriteOnTransparent(bool flag) override {}
    core::dimension2d<u32> getMaxTextureSize() const override { return {}; }
    // Writes nothing, so the destination keeps its old bytes. Code that reads the converted
    // colours afterwards needs an override that does the conversion.
    void convertColor(const void* source, EColorFormat sourceFormat, s32 count, void* destination,
                      EColorFormat destinationFormat) const override
    {
    }
    // Null here, false from shouldUseHardwareBuffer and null from createHardwareBuffer agree with
    // one another: no mesh buffer ever has a link. A subclass that changes one of them should look
    // at the others too.
    SHardwareBufferLink* getHardwareBuffer(const scene::IMeshBuffer* meshBuffer) override { return {}; }
    bool updateHardwareBuffer(SHardwareBufferLink* link) override { return {}; }
    void drawHardwareBuffer(SHardwareBufferLink* link) override {}
    // Does not free the link. A subclass whose createHardwareBuffer allocates links must override
    // this as well, or they leak.
    void deleteHardwareBuffer(SHardwareBufferLink* link) override {}
    SHardwareBufferLink* createHardwareBuffer(const scene::IMeshBuffer* meshBuffer) override { return {}; }
    void purgeUnusedHardwareBuffers() override {}
    bool shouldUseHardwareBuffer(const scene::IMeshBuffer* meshBuffer) const override { return {}; }
    ITexture* createRenderTargetTexture(const core::dimension2d<u32>& size, const c8* name = nullptr) override
    {
        return {};
    }
    // Null for any image; a subclass that returns a texture from here does not change
    // addTextureFromImage or getTexture, which do not call it.
    ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) override { return {}; }
};

#pragma GCC diagnostic pop

} // namespace kel::video
