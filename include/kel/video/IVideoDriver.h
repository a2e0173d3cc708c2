#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/array.h"
#include "kel/core/box3d.h"
#include "kel/core/dimension2d.h"
#include "kel/core/matrix4.h"
#include "kel/core/plane3d.h"
#include "kel/core/rect.h"
#include "kel/core/string.h"
#include "kel/core/triangle3d.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"
#include "kel/video/EColorFormat.h"
#include "kel/video/EDriverType.h"
#include "kel/video/EFogType.h"
#include "kel/video/EIndexType.h"
#include "kel/video/EPrimitiveType.h"
#include "kel/video/ERenderTarget.h"
#include "kel/video/ETextureCreationFlag.h"
#include "kel/video/ETransformationState.h"
#include "kel/video/EVideoDriverFeature.h"
#include "kel/video/IShaderProgramServices.h"
#include "kel/video/SExposedWindowData.h"
#include "kel/video/SLight.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SOverrideMaterial.h"
#include "kel/video/SRenderTarget.h"
#include "kel/video/SVertex.h"

namespace kel::io
{
class IAttributes;
class IReadFile;
class IWriteFile;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::scene
{
class IMesh;
class IMeshBuffer;
class IMeshTools;
class ISceneNode;
} // namespace kel::scene

namespace kel::video
{

class IImage;
class IImageLoader;
class IImageWriter;
class IMaterialRenderer;
class ITexture;
struct SHardwareBufferLink;

/// The one interface through which the device, the scene, the GUI and the mesh readers talk to a video driver.
///
/// The driver owns its textures, material renderers, image readers and writers, hardware buffers and mesh tools.
/// Operations that return one of those hand out no reference unless they say so; the `create...` operations
/// hand one reference to the caller. Every driver inherits the null driver's bookkeeping, so what is said here
/// holds for all of them; a driver that cannot do something answers false, null or 0.
class IVideoDriver : public virtual IReferenceCounted, public IShaderProgramServices
{
public:
    /// Starts a frame, clearing the named buffers. `sourceRect` (null: all) is the part of the back buffer that
    /// `endScene` presents; `windowData` names the window to present into. False when no frame can be drawn.
    virtual bool beginScene(bool clearBackBuffer = true, bool clearZBuffer = true, SColor color = SColor(0xFF000000),
                            const SExposedWindowData& windowData = SExposedWindowData(),
                            const core::rect<s32>* sourceRect = nullptr) = 0;
    /// Ends the frame: counts it, ages the hardware buffers and occlusion queries, and presents it.
    virtual bool endScene() = 0;

    /// True when the driver offers the feature and it is not switched off.
    virtual bool queryFeature(EVideoDriverFeature feature) const = 0;
    /// Switches a feature off (or on again): `queryFeature` then answers false for it.
    virtual void disableFeature(EVideoDriverFeature feature, bool disable = true) = 0;
    /// The driver's limits: "MaxTextures", "MaxSupportedTextures", "MaxLights", "MaxAnisotropy",
    /// "MaxMultipleRenderTargets", "MaxIndices", "MaxTextureSize", "Version" and what the driver adds.
    virtual const io::IAttributes& getDriverAttributes() const = 0;
    /// False unless the driver lost its device and needs to be created anew.
    virtual bool checkDriverStatus() = 0;

    virtual void setTransform(ETransformationState state, const core::matrix4& matrix) = 0;
    virtual const core::matrix4& getTransform(ETransformationState state) const = 0;

    virtual u32 getImageLoaderCount() const = 0;
    /// The reader at `index` (0 the first registered), or null.
    virtual IImageLoader* getImageLoader(u32 index) = 0;
    virtual u32 getImageWriterCount() const = 0;
    /// The writer at `index` (0 the first registered), or null.
    virtual IImageWriter* getImageWriter(u32 index) = 0;

    /// Makes a copy of the material current for the following draws.
    virtual void setMaterial(const SMaterial& material) = 0;

    /// The texture of that name (made absolute, or as given) from the cache; else the file is opened through the
    /// file system, read by the image readers, made a texture and cached. Null, with a logged reason, when it
    /// cannot be loaded.
    virtual ITexture* getTexture(const io::path& fileName) = 0;
    /// The texture named like the open file from the cache, else loaded from the file, which stays the
    /// caller's. Null when it cannot be loaded.
    virtual ITexture* getTextureFromFile(io::IReadFile* file) = 0;
    /// The cached texture at `index` of the cache's order, or null.
    virtual ITexture* getTextureByIndex(u32 index) = 0;
    virtual u32 getTextureCount() const = 0;
    /// Gives the texture a new name and keeps the cache in order.
    virtual void renameTexture(ITexture* texture, const io::path& newName) = 0;
    /// A new cached texture of that size with undefined texels. Null for an empty name or a floating-point
    /// format, and null with the name logged when memory cannot hold it.
    virtual ITexture* addEmptyTexture(const core::dimension2d<u32>& size, const io::path& name,
                                      EColorFormat format = A8R8G8B8) = 0;
    /// A new cached texture made from the image. `mipmapData` (null: the driver makes its own levels) holds
    /// the mip-map levels packed, level 1 first. Null for an empty name, a null image or when the driver cannot
    /// make it (when memory runs out, with the name logged).
    virtual ITexture* addTextureFromImage(const io::path& name, IImage* image, void* mipmapData = nullptr) = 0;
    /// A new cached texture to draw into (`setRenderTarget`); `COLOR_FORMAT_UNKNOWN` takes the frame buffer's
    /// format. Null when the driver cannot draw into textures. Memory that runs out throws `std::bad_alloc`,
    /// with the cache and the texture-creation flags as they were.
    virtual ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                             EColorFormat format = COLOR_FORMAT_UNKNOWN) = 0;
    /// Drops the cache's reference; a texture not in the cache is ignored. Every pointer to it may dangle
    /// afterwards. Called from a material renderer during a draw that binds the texture, it leaves the texture
    /// bound until that draw returns.
    virtual void removeTexture(ITexture* texture) = 0;
    /// Empties the cache, during a draw as `removeTexture` does.
    virtual void removeAllTextures() = 0;

    /// Frees the copy of the mesh buffer in graphics memory, if there is one; a copy that a draw uses (a material
    /// renderer of that draw asks) goes once the draw returns.
    virtual void removeHardwareBuffer(const scene::IMeshBuffer* meshBuffer) = 0;
    /// Frees every copy in graphics memory, as `removeHardwareBuffer` does.
    virtual void removeAllHardwareBuffers() = 0;

    /// Keeps an occlusion query for the node, drawn with `mesh`, or with the node's own mesh when null (mesh
    /// and animated mesh nodes only). The node and mesh are held.
    virtual void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh = nullptr) = 0;
    /// Forgets the node's query; one removed while it runs ends first.
    virtual void removeOcclusionQuery(scene::ISceneNode* node) = 0;
    virtual void removeAllOcclusionQueries() = 0;
    /// Draws the node's query mesh; with `visible` false nothing reaches the colour or depth of the frame.
    virtual void runOcclusionQuery(scene::ISceneNode* node, bool visible = false) = 0;
    virtual void runAllOcclusionQueries(bool visible = false) = 0;
    /// Fetches the query's result, waiting for it when `block`.
    virtual void updateOcclusionQuery(scene::ISceneNode* node, bool block = true) = 0;
    /// Updates every query that was run; a query not run for more than 1000 updates is removed.
    virtual void updateAllOcclusionQueries(bool block = true) = 0;
    /// The number of samples of the last result, or 0xFFFFFFFF while there is none.
    virtual u32 getOcclusionQueryResult(scene::ISceneNode* node) const = 0;

    /// Makes every texel of that colour transparent: 0 when `zeroTexels`, else the colour with alpha 0. For
    /// 16-bit `A1R5G5B5` and 32-bit `A8R8G8B8` textures; others are refused with a logged reason.
    virtual void applyColorKey(ITexture* texture, SColor color, bool zeroTexels = false) = 0;
    /// `applyColorKey` with the colour of the texel at `colorKeyPixel`.
    virtual void applyColorKeyAt(ITexture* texture, core::vector2d<s32> colorKeyPixel, bool zeroTexels = false) = 0;
    /// Turns a height map (red channel, or the channels' mean for 16-bit textures) into a tangent-space normal
    /// map; `amplitude` scales the heights.
    virtual void convertToNormalMap(ITexture* texture, f32 amplitude = 1.0f) = 0;

    /// Draws into the render texture from now on, or into the frame buffer for null. False when the driver
    /// cannot.
    virtual bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                                 SColor color = SColor(0)) = 0;
    /// Draws into one of the driver's own buffers from now on.
    virtual bool setRenderTarget(ERenderTarget target, bool clearTarget = true, bool clearZBuffer = true,
                                 SColor color = SColor(0)) = 0;
    /// Draws into several render textures at once.
    virtual bool setRenderTarget(const core::array<SRenderTarget>& targets, bool clearBackBuffer = true,
                                 bool clearZBuffer = true, SColor color = SColor(0)) = 0;

    /// The area of the render target drawn into, in pixels.
    virtual void setViewPort(const core::rect<s32>& area) = 0;
    virtual const core::rect<s32>& getViewPort() const = 0;

    /// Draws `primitiveCount` primitives of the index list over the vertex array. More than 65536 vertices
    /// with 16-bit indices are drawn but logged.
    virtual void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                         EVertexType vertexType = VERTEX_STANDARD,
                                         EPrimitiveType primitiveType = PRIMITIVE_TRIANGLES,
                                         EIndexType indexType = INDEX_16_BIT) = 0;
    /// As `drawVertexPrimitiveList`, the positions in screen pixels.
    virtual void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                           u32 primitiveCount, EVertexType vertexType = VERTEX_STANDARD,
                                           EPrimitiveType primitiveType = PRIMITIVE_TRIANGLES,
                                           EIndexType indexType = INDEX_16_BIT) = 0;
    /// A line in the current world transformation.
    virtual void draw3DLine(const core::vector3df& start, const core::vector3df& end,
                            SColor color = SColor(0xFFFFFFFF)) = 0;
    virtual void draw3DTriangle(const core::triangle3df& triangle, SColor color = SColor(0xFFFFFFFF)) = 0;
    /// The box's twelve edges.
    virtual void draw3DBox(const core::box3df& box, SColor color = SColor(0xFFFFFFFF)) = 0;

    /// The whole texture at `destination`, unscaled and opaque. Nothing for null.
    virtual void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination) = 0;
    /// The source rectangle of the texture at `destination`, inside `clip` (null: anywhere), modulated by
    /// `color`, blended by the texture's alpha when asked.
    virtual void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination,
                             const core::rect<s32>& source, const core::rect<s32>* clip = nullptr,
                             SColor color = SColor(0xFFFFFFFF), bool useAlphaChannelOfTexture = false) = 0;
    /// Draws the source rectangles named by `indices` side by side from `position` on, each `kerningWidth`
    /// pixels after the one before. Indices outside `sourceRects` are skipped.
    virtual void draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& position,
                                  const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                                  s32 kerningWidth = 0, const core::rect<s32>* clip = nullptr,
                                  SColor color = SColor(0xFFFFFFFF), bool useAlphaChannelOfTexture = false) = 0;
    /// Draws source rectangle i at position i, for as many as both arrays hold.
    virtual void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                                  const core::array<core::rect<s32>>& sourceRects,
                                  const core::rect<s32>* clip = nullptr, SColor color = SColor(0xFFFFFFFF),
                                  bool useAlphaChannelOfTexture = false) = 0;
    /// The source rectangle scaled into `destination`, with the corner colours upper left, lower left, lower
    /// right, upper right (null: white).
    virtual void draw2DImage(const ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                             const core::rect<s32>* clip = nullptr, const SColor* colors = nullptr,
                             bool useAlphaChannelOfTexture = false) = 0;
    /// A filled rectangle of one colour.
    virtual void draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip = nullptr) = 0;
    /// A filled rectangle shaded between four corner colours.
    virtual void draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                 SColor lowerRight, const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw2DRectangleOutline(const core::rect<s32>& area, SColor color = SColor(0xFFFFFFFF)) = 0;
    virtual void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end,
                            SColor color = SColor(0xFFFFFFFF)) = 0;
    virtual void drawPixel(u32 x, u32 y, const SColor& color) = 0;
    /// The outline of a regular polygon of `vertexCount` corners around `center`; nothing below 2 corners.
    virtual void draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color, s32 vertexCount) = 0;
    /// Adds a shadow volume (three world-space points a triangle) to the stencil buffer. `debugDataVisible`
    /// bits 4 and 8 show it, 8 as lines.
    virtual void drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail = true,
                                         u32 debugDataVisible = 0) = 0;
    /// Shades the stenciled area with the four corner colours.
    virtual void drawStencilShadow(bool clearStencilBuffer = false, SColor upperLeft = SColor(0xFF000000),
                                   SColor upperRight = SColor(0xFF000000), SColor lowerLeft = SColor(0xFF000000),
                                   SColor lowerRight = SColor(0xFF000000)) = 0;
    /// Draws the buffer as a triangle list with the current material. Nothing for null.
    virtual void drawMeshBuffer(const scene::IMeshBuffer* meshBuffer) = 0;
    /// Draws each vertex normal as a line of `length` (times the normal's own length unless the buffer's
    /// material normalises normals).
    virtual void drawMeshBufferNormals(const scene::IMeshBuffer* meshBuffer, f32 length,
                                       SColor color = SColor(0xFFFFFFFF)) = 0;

    /// Sets the fog that materials with `FogEnable` are drawn in; the defaults are the driver's at start.
    virtual void setFog(SColor color = SColor(0x00FFFFFF), EFogType fogType = FOG_LINEAR, f32 start = 50.0f,
                        f32 end = 100.0f, f32 density = 0.01f, bool pixelFog = false, bool rangeFog = false) = 0;
    virtual void getFog(SColor& color, EFogType& fogType, f32& start, f32& end, f32& density, bool& pixelFog,
                        bool& rangeFog) = 0;

    /// The frame buffer's format.
    virtual EColorFormat getColorFormat() const = 0;
    /// The window's size in pixels.
    virtual const core::dimension2d<u32>& getScreenSize() const = 0;
    /// The size of what is drawn into.
    virtual const core::dimension2d<u32>& getCurrentRenderTargetSize() const = 0;
    /// Frames per second over the last measuring window (60 before the first frame).
    virtual s32 getFPS() const = 0;
    /// Primitives drawn: mode 0 in the last frame, 1 per second, any other since the start.
    virtual u32 getPrimitiveCountDrawn(u32 mode = 0) const = 0;

    virtual void removeAllDynamicLights() = 0;
    /// Adds a copy of the light for this frame; returns its index.
    virtual s32 addDynamicLight(const SLight& light) = 0;
    /// The most lights the driver applies at once.
    virtual u32 getMaxDynamicLightCount() const = 0;
    virtual u32 getDynamicLightCount() const = 0;
    /// The light at `index`; a default light past the count.
    virtual const SLight& getDynamicLight(u32 index) const = 0;
    virtual void setDynamicLightOn(u32 index, bool on) = 0;

    /// The driver's name, for captions and logs.
    virtual const wchar* getName() const = 0;

    /// Adds a reader that is asked before all others. The driver holds it; null is ignored.
    virtual void addImageLoader(IImageLoader* loader) = 0;
    /// Adds a writer that is asked before all others. The driver holds it; null is ignored.
    virtual void addImageWriter(IImageWriter* writer) = 0;

    /// The most primitives one draw call may have.
    virtual u32 getMaxPrimitiveCount() const = 0;
    /// Switches `ETextureCreationFlag` bits for textures made from now on. Switching on one of the four
    /// exclusive bits alone switches the other three off.
    virtual void setTextureCreationFlag(u32 flag, bool enabled = true) = 0;
    /// True when any of the bits is on.
    virtual bool getTextureCreationFlag(u32 flag) const = 0;

    /// Reads an image through the file system and the image readers; null, with a logged reason, when it cannot
    /// be read. One reference for the caller.
    virtual IImage* createImageFromFile(const io::path& fileName) = 0;
    /// Reads an image from the open file, which stays the caller's; null when no reader reads it. One reference
    /// for the caller.
    virtual IImage* createImageFromFile(io::IReadFile* file) = 0;
    /// Writes the image with the writer of the name's extension; `parameter` is format specific (the JPEG
    /// quality). False when no writer wrote it; an existing file is left alone until a writer writes to it.
    /// Memory that runs out throws `std::bad_alloc`, with nothing kept; the file may then hold part of the image.
    virtual bool writeImageToFile(IImage* image, const io::path& fileName, u32 parameter = 0) = 0;
    /// Writes the image into the open file with the writer of the file name's extension; memory that runs out
    /// throws `std::bad_alloc` as above.
    virtual bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 parameter = 0) = 0;
    /// An image over the pixel data: used in place when `ownForeignMemory` (and freed with delete[] when
    /// dropped if `deleteMemoryWhenDropped`), else copied. Null for a floating-point format. One reference for
    /// the caller.
    virtual IImage* createImageFromData(EColorFormat format, const core::dimension2d<u32>& size, void* data,
                                        bool ownForeignMemory = false, bool deleteMemoryWhenDropped = true) = 0;
    /// An image with undefined pixels; null for a floating-point format. One reference for the caller.
    virtual IImage* createImage(EColorFormat format, const core::dimension2d<u32>& size) = 0;
    /// A converted copy of the image. Deprecated: create an empty image and use `copyTo`.
    virtual IImage* createImage(EColorFormat format, IImage* imageToCopy) = 0;
    /// An image of the source's size and format holding, at (0, 0), the part of the source from `position` of
    /// `size`. Deprecated: create an empty image and use `copyTo`.
    virtual IImage* createImage(IImage* imageToCopy, const core::vector2d<s32>& position,
                                const core::dimension2d<u32>& size) = 0;
    /// An image of the texels of level 0 from `position` of `size`, cut to the texture. Null when the texture
    /// cannot be locked. One reference for the caller.
    virtual IImage* createImageFromTexture(ITexture* texture, const core::vector2d<s32>& position,
                                           const core::dimension2d<u32>& size) = 0;

    /// Tells the driver that the window has a new size; a viewport covering the old window covers the new one.
    virtual void onResize(const core::dimension2d<u32>& size) = 0;

    /// Adds a renderer for a new material type and returns the type's number, or -1 for null. A null name gives
    /// the built-in type's name (the empty name from 24 on). The driver holds the renderer.
    virtual s32 addMaterialRenderer(IMaterialRenderer* renderer, const c8* name = nullptr) = 0;
    /// The renderer of a material type, or null.
    virtual IMaterialRenderer* getMaterialRenderer(u32 index) const = 0;
    virtual u32 getMaterialRendererCount() const = 0;
    /// The renderer's name, or null past the count.
    virtual const c8* getMaterialRendererName(u32 index) const = 0;
    /// Renames an added renderer; the 24 built-in names cannot change.
    virtual void setMaterialRendererName(s32 index, const c8* name) = 0;

    /// The material as named attributes, texture names made relative to the options' file when asked. One
    /// reference for the caller.
    virtual io::IAttributes* materialToAttributes(const SMaterial& material,
                                                  const io::SAttributeReadWriteOptions* options = nullptr) = 0;
    /// Sets the material from named attributes; settings without an attribute get their attribute's default.
    virtual void materialFromAttributes(SMaterial& material, io::IAttributes* attributes) = 0;

    /// The window handles given at the last `beginScene` or by the device.
    virtual const SExposedWindowData& getWindowData() const = 0;
    virtual EDriverType getDriverType() const = 0;
    /// The driver's shader material services.
    virtual IShaderProgramServices* getShaderProgramServices() = 0;
    /// The driver's mesh manipulation service, or null when there is none; no reference for the caller.
    virtual scene::IMeshTools* getMeshTools() = 0;
    virtual void clearZBuffer() = 0;
    /// A copy of what was drawn, opaque as the screen shows it (the buffer keeps its alpha for blending);
    /// `COLOR_FORMAT_UNKNOWN` takes the frame buffer's format. Null when the driver cannot read it. One
    /// reference for the caller.
    virtual IImage* createScreenShot(EColorFormat format = COLOR_FORMAT_UNKNOWN,
                                     ERenderTarget target = RENDER_TARGET_FRAME_BUFFER) = 0;
    /// The cached texture of that name (its internal form), or null.
    virtual ITexture* findTexture(const io::path& fileName) = 0;

    /// Sets a user clip plane; false when the driver has none of that index.
    virtual bool setClipPlane(u32 index, const core::plane3df& plane, bool enable = false) = 0;
    virtual void enableClipPlane(u32 index, bool enable) = 0;
    /// The smallest vertex count for which a mesh buffer gets a copy in graphics memory (500 at start).
    virtual void setMinHardwareBufferVertexCount(u32 count) = 0;
    /// The override material, to change in place.
    virtual SOverrideMaterial& getOverrideMaterial() = 0;
    /// The material of 2D drawing while it is enabled, to change in place.
    virtual SMaterial& getMaterial2D() = 0;
    virtual void enableMaterial2D(bool enable = true) = 0;
    /// The graphics library's vendor text.
    virtual core::stringc getVendorInfo() = 0;
    virtual void setAmbientLight(const SColorf& color) = 0;
    /// Lets transparent materials write depth.
    virtual void setZWriteOnTransparent(bool flag) = 0;
    /// The largest texture the driver makes, in texels.
    virtual core::dimension2d<u32> getMaxTextureSize() const = 0;
    /// Converts `count` pixels from one format to another; floating-point formats are not converted.
    virtual void convertColor(const void* source, EColorFormat sourceFormat, s32 count, void* destination,
                              EColorFormat destinationFormat) const = 0;

    /// The buffer's link to graphics memory, made when the buffer qualifies and there is none; null otherwise.
    virtual SHardwareBufferLink* getHardwareBuffer(const scene::IMeshBuffer* meshBuffer) = 0;
    /// Uploads what changed since the link's last upload; false when the driver keeps no copies.
    virtual bool updateHardwareBuffer(SHardwareBufferLink* link) = 0;
    virtual void drawHardwareBuffer(SHardwareBufferLink* link) = 0;
    /// Frees the link and its copy.
    virtual void deleteHardwareBuffer(SHardwareBufferLink* link) = 0;
    /// Makes, uploads and keeps a link for the buffer; null when the driver keeps no copies.
    virtual SHardwareBufferLink* createHardwareBuffer(const scene::IMeshBuffer* meshBuffer) = 0;
    /// Counts one frame for every link and frees those not drawn for more than 20000 frames.
    virtual void purgeUnusedHardwareBuffers() = 0;
    /// True when the buffer has a mapping hint and at least the minimum vertex count.
    virtual bool shouldUseHardwareBuffer(const scene::IMeshBuffer* meshBuffer) const = 0;

    /// `addRenderTargetTexture` with the frame buffer's format, and one reference for the caller; it may throw
    /// `std::bad_alloc` as that does. Deprecated.
    virtual ITexture* createRenderTargetTexture(const core::dimension2d<u32>& size, const c8* name = nullptr) = 0;
    /// Makes a texture of the driver's own kind from the image (read only). Not cached. One reference for the
    /// caller, or null.
    virtual ITexture* createDriverTexture(IImage* image, const io::path& name, void* mipmapData) = 0;
};

} // namespace kel::video
